// Text typed straight onto the drawing: Text Art (10110) by clicking and
// typing, an existing Text Art object opened in place (10105), the keys and
// characters of the typing, its caret, and the commit (10104) that turns the
// typed text into a Text Art object or rebuilds the edited one. The typing
// state itself is the document's CTextInput (text/editing/text_input.h).
#include "view/krd_view.h"

#include "commands/dispatch/command_input_spec.h"
#include "commands/dispatch/execute_flags.h"
#include "context/app_context.h"
#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/text_entity.h"
#include "platform/messages.h"
#include "text/editing/text_input.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr WORD kTextArt = 10110;
constexpr WORD kEditInPlace = 10105;
constexpr WORD kCommit = 10104;
constexpr WORD kCancel = 10070;
constexpr int kOrdinaryStart = 0x0008;
constexpr BYTE kTextArtType = 43;
// The command record's path holds the text, at most this many bytes.
constexpr std::size_t kMostPathText = 259;
// Old pieces of a rebuilt object are marked with this flag and deleted.
constexpr BYTE kRebuildMark = 8;
// Each character of a Text Art object has one record; a new one keeps its
// width and spacing factors at 1.
const CPoint3D kNewRecord(1.0, 1.0, 0.0);

bool IsTypingCommand(WORD command)
{
    return command == kTextArt || command == kEditInPlace;
}

// The text cut to the path's room, never inside a character.
std::string PathText(const std::string& text)
{
    if (text.size() <= kMostPathText)
        return text;
    std::size_t end = kMostPathText;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

} // namespace

CTextInput* CKrdView::ActiveTextInput() const
{
    CTextInput* input = CTextInput::Find(m_document);
    if (!input || input->GetState() == CTextInput::kIdle)
        return nullptr;
    // A typing the command driver ended some other way (another command,
    // a cancel) is over: its keys go back, nothing is drawn.
    if (!IsTypingCommand(m_document->GetCurrentCommand())) {
        input->EndTyping();
        return nullptr;
    }
    return input;
}

void CKrdView::OnTextArt()
{
    if (!m_document)
        return;
    if (CTextInput* input = ActiveTextInput()) {
        input->DrawInViews(0);
        input->InvalidateInViews();
        input->EndTyping();
    }
    GetAppContext().StartCommand(*m_document, kTextArt, kOrdinaryStart);
    if (m_document->GetCurrentCommand() != kTextArt)
        return;
    // Plain letters must reach the view as characters.
    CTextInput::Of(m_document)->UseTypingAccelerators();
}

BOOL CKrdView::TypingPress(WORD command, const CPoint3D& point)
{
    if (!m_document || !IsTypingCommand(command))
        return FALSE;
    CTextInput* input = CTextInput::Of(m_document);
    if (command == kTextArt && input->GetState() == CTextInput::kIdle) {
        input->SetCaretView(this);
        input->SetState(CTextInput::kTyping);
        input->SetText(std::string());
        input->SetInsertIndex(0);
        input->SetVertical(GetAppContext().GetVerticalText());
        input->SetAnchor(point);
        input->UseTypingAccelerators();
        TakeFocus();
        input->CreateCaret();
        StorePointInAllViews(point);
        m_document->AddCommandPoint(point);
        input->PlaceCaret();
        ShowCaret();
        return TRUE;
    }
    if ((command == kEditInPlace && !input->IsTyping())
        || (command == kTextArt && input->GetState() == CTextInput::kIdle))
        return FALSE;
    TakeFocus();
    if (input->HitTest(point)) {
        input->SetInsertIndex(input->CharPosFromPoint(point));
        UpdateTypingCaret();
    } else {
        GetFrameContext().PostCommand(kCommit, 0);
    }
    return TRUE;
}

void CKrdView::UpdateTypingCaret()
{
    CTextInput* input = CTextInput::Find(m_document);
    if (!input || input->GetCaretView() != this || !HasWindow())
        return;
    HideCaret();
    input->PlaceCaret();
    ShowCaret();
}

BOOL CKrdView::TypingChar(UINT nChar)
{
    if (!m_document)
        return FALSE;
    CTextInput* input = ActiveTextInput();
    if (!input || !input->IsTyping()) {
        // Esc is handled from its key; its character goes nowhere else.
        return nChar == VK_ESCAPE && m_document->GetCurrentCommand() == kTextArt;
    }
    switch (nChar) {
    case VK_BACK:
        if (input->GetInsertIndex() > 0) {
            input->DrawInViews(0);
            input->DeleteBefore();
            input->DrawInViews(1);
        }
        return TRUE;
    case VK_RETURN:
        // An edited object has one line: Enter commits it.
        if (input->GetState() == CTextInput::kTyping)
            input->SetState(CTextInput::kLineEnded);
        GetFrameContext().PostCommand(kCommit, 0);
        return TRUE;
    default:
        break;
    }
    if (nChar < 32)
        return TRUE;
    // Appending draws over what is there; an insertion moves what follows.
    if (input->GetInsertIndex() < int(input->GetText().size()))
        input->DrawInViews(0);
    input->InsertCharacter(nChar);
    input->DrawInViews(1);
    return TRUE;
}

BOOL CKrdView::TypingKey(UINT nChar)
{
    if (!m_document)
        return FALSE;
    if (nChar == VK_ESCAPE) {
        // Esc and Ctrl+[ type the same character: only the key is Esc.
        CTextInput* input = ActiveTextInput();
        if (!input && m_document->GetCurrentCommand() != kTextArt)
            return FALSE;
        CTextInput* any = input ? input : CTextInput::Of(m_document);
        if (input && input->IsTyping()) {
            // The text drawn in the paper's colour covers what lies under
            // it: the drawing is drawn there again.
            input->DrawInViews(0);
            input->InvalidateInViews();
        }
        any->EndTyping();
        GetFrameContext().PostCommand(kCancel, 0);
        return TRUE;
    }
    CTextInput* input = ActiveTextInput();
    if (!input)
        return FALSE;
    switch (nChar) {
    case VK_LEFT:
        if (input->MoveLeft())
            UpdateTypingCaret();
        return TRUE;
    case VK_RIGHT:
        if (input->MoveRight())
            UpdateTypingCaret();
        return TRUE;
    case VK_DELETE:
        if (input->GetInsertIndex() < int(input->GetText().size())) {
            input->DrawInViews(0);
            input->DeleteAfter();
            input->DrawInViews(1);
        }
        return TRUE;
    default:
        return FALSE;
    }
}

void CKrdView::DrawTypedText()
{
    if (CTextInput* input = ActiveTextInput())
        input->DrawInView(this, 1);
}

void CKrdView::MoveTypingCaretHere()
{
    CTextInput* input = ActiveTextInput();
    if (!input || !input->IsTyping() || input->GetCaretView() == this || !HasWindow())
        return;
    input->SetCaretView(this);
    input->CreateCaret();
    input->PlaceCaret();
    ShowCaret();
}

void CKrdView::LeaveTyping()
{
    CTextInput* input = CTextInput::Find(m_document);
    if (!input)
        return;
    const std::vector<CViewPort*>& views = m_document->GetViews();
    if (views.empty()) {
        if (input->GetCaretView() == this)
            input->EndTyping();
        CTextInput::Release(m_document);
        return;
    }
    if (input->GetCaretView() == this) {
        input->SetCaretView(views.front());
        if (input->IsTyping()) {
            input->CreateCaret();
            input->PlaceCaret();
            if (auto* window = dynamic_cast<CKrdView*>(views.front());
                window && window->HasWindow())
                window->ShowCaret();
        }
    }
}

void CKrdView::OnTextInputCommit()
{
    CTextInput* input = ActiveTextInput();
    if (!input)
        return;
    CKrdDoc* doc = m_document;
    const int state = input->GetState();
    if (state == CTextInput::kTyping || state == CTextInput::kLineEnded) {
        input->DrawInViews(0);
        doc->SetCommandFilePath(PathText(input->GetText()).c_str());
        // Nothing is typed while the object is made: the repaints it causes
        // must not draw the text again.
        input->SetState(CTextInput::kIdle);
        if (state == CTextInput::kTyping) {
            doc->ExecuteCommand(
                kTextArt, WORD(kCompleteFlag | kSelectNewFlag | kEndCommandFlag), 0, nullptr);
            input->SetUnderline(0);
            input->InvalidateInViews();
            input->EndTyping();
            return;
        }
        doc->ExecuteCommand(
            kTextArt, WORD(kCompleteFlag | kSelectNewFlag | kKeepRunningFlag), 0, nullptr);
        input->InvalidateInViews();
        if (doc->GetCurrentCommand() != kTextArt) {
            input->EndTyping();
            return;
        }
        // The next line: below by the line spacing, or right of a vertical
        // text by one text size.
        const CAppContext& app = GetAppContext();
        CPoint3D next = input->GetAnchor();
        if (input->GetVertical())
            next.x += app.GetTextSize();
        else
            next.y -= (app.GetTextLineSpacing() + 1.0) * app.GetTextSize();
        input->UseTypingAccelerators();
        input->SetCaretView(this);
        input->SetState(CTextInput::kTyping);
        input->SetText(std::string());
        input->SetInsertIndex(0);
        input->SetAnchor(next);
        input->CreateCaret();
        input->PlaceCaret();
        doc->AddCommandPoint(next);
        StorePointInAllViews(next);
        ShowCaret();
        return;
    }
    if (state == CTextInput::kEditing) {
        input->DrawInViews(0);
        RebuildEditedText(*input);
        input->SetState(CTextInput::kIdle);
        doc->ExecuteCommand(kEditInPlace, WORD(kImmediateFlag), 0, nullptr);
        input->InvalidateInViews();
        input->EndTyping();
    }
}

// The edited object is made anew with its new text: its records grow with
// the text, a two-line shape's lines stretch with the text's width, and the
// old object with its lines goes.
void CKrdView::RebuildEditedText(CTextInput& input)
{
    CKrdDoc* doc = m_document;
    auto* old = dynamic_cast<CTextEntity*>(doc->GetEntity(input.GetEntityID()));
    if (!old)
        return;
    const int startWidth = input.GetStartWidth();
    // A text that measured nothing when editing began gives no ratio: its
    // lines stay as they were.
    const double ratio = startWidth > 0 ? double(input.GetTextWidth()) / startWidth : 1.0;

    std::string text = input.GetText();
    const int length = int(text.size());
    if (input.GetFontSpec().empty())
        EncodeTextFont(text, input.GetFont());
    else
        text += input.GetFontSpec();

    std::vector<CPoint3D> records(std::size_t(std::max<int>(old->GetPointCount(), 0)));
    if (!records.empty())
        old->GetPoints(records.data(), int(records.size()), 0);
    if (length > int(records.size()))
        records.resize(std::size_t(length), kNewRecord);

    CTextEntity params;
    old->CopyTo(&params, 1);
    params.SetDocument(nullptr);
    const int newId = doc->GetNextEntityID();
    if (!doc->AddTextEntity(&params, text.c_str(), records.data(), int(records.size())))
        return;
    auto* art = dynamic_cast<CTextEntity*>(doc->GetEntity(newId));
    if (!art)
        return;
    art->SetTextArtFlags(old->GetTextArtFlags());
    art->SetCharacterSpacing(old->GetCharacterSpacing());

    // The members, in their order; the two lines of a two-line shape that
    // are single segments stretch from their first point.
    const int members = GetTextArtMemberCount(*doc, *old);
    std::vector<CDrawEntity*> lines;
    for (int position = 1; position <= members; ++position)
        lines.push_back(dynamic_cast<CDrawEntity*>(GetTextArtMember(*doc, *old, position)));
    const bool stretch = lines.size() == 2 && lines[0] && lines[1] && lines[0]->GetPointCount() == 2
        && lines[1]->GetPointCount() == 2;
    for (CDrawEntity* line : lines) {
        if (!line)
            continue;
        std::vector<CPoint3D> points(std::size_t(std::max<int>(line->GetPointCount(), 0)));
        if (!points.empty())
            line->GetPoints(points.data(), int(points.size()), 0);
        if (stretch) {
            for (std::size_t i = 1; i < points.size(); ++i) {
                points[i].x = points[0].x + (points[i].x - points[0].x) * ratio;
                points[i].y = points[0].y + (points[i].y - points[0].y) * ratio;
                points[i].z = 0.0;
            }
        }
        CDrawEntity member;
        line->CopyTo(&member, 0);
        member.SetDocument(nullptr);
        doc->AddTextDrawEntity(&member, "", points.data(), int(points.size()), art);
    }
    art->SetLineThickness(old->GetLineThickness());
    art->SetFillKind(old->GetFillKind());
    art->RecalcExtents(1, 0);

    HideCaret();
    // The old pieces are the object and its own lines, nothing else.
    doc->DeselectAll(kRebuildMark);
    doc->SetEntityFlags(old->GetID(), BYTE(doc->GetEntityFlags(old->GetID()) | kRebuildMark));
    for (CDrawEntity* line : lines) {
        if (line)
            doc->SetEntityFlags(
                line->GetID(), BYTE(doc->GetEntityFlags(line->GetID()) | kRebuildMark));
    }
    doc->EraseReplacedEntities(kRebuildMark);
    RedrawEntity(newId);
}

void CKrdView::OnEditTextInPlace()
{
    CKrdDoc* doc = m_document;
    if (!doc || !doc->HasSelection())
        return;
    int* list = doc->LockSelectionList();
    const int id = list[0] > 0 ? list[1] : 0;
    doc->UnlockSelectionList();
    CEntity* entity = doc->GetEntity(id);
    if (!entity || entity->GetTypeCode() != kTextArtType)
        return;
    GetAppContext().StartCommand(*doc, kEditInPlace, kOrdinaryStart);
    if (doc->GetCurrentCommand() != kEditInPlace)
        return;
    CTextInput* input = CTextInput::Of(doc);
    if (!input->BeginEditEntity(this, id))
        return;
    input->UseTypingAccelerators();
    doc->DeselectAll(1);
    RedrawEntity(id);
    TakeFocus();
    input->CreateCaret();
    ShowCaret();
    input->DrawInViews(1);
    input->SetInsertIndex(input->CharPosFromPoint(m_currentPoint));
    UpdateTypingCaret();
}
