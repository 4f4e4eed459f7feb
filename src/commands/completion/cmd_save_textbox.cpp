// CKrdCmdSave: the box of formatted text, empty for typing or filled with a
// text of centred lines.
#include "commands/completion/krd_cmd_save.h"

#include "context/app_context.h"
#include "document/krd_doc.h"
#include "entities/group.h"
#include "geometry/shape_outlines.h"
#include "items/draw_item_entity.h"
#include "items/text_box_item.h"
#include "platform/resources.h"
#include "text/editing/txtbxctl.h"
#include "text/rich/formats.h"
#include "text/rich/frame.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <new>

namespace {

constexpr LONG kDefaultHeight = 300; // twips
constexpr const char* kFilledFace = "Times New Roman";
constexpr const char* kLineBreaks = "\r\n";
constexpr const char* kSpaces = " \t\v\f";

TextBoxStepHook g_stepHook = nullptr;

std::string Trimmed(const std::string& token)
{
    const auto first = token.find_first_not_of(kSpaces);
    if (first == std::string::npos)
        return {};
    const auto last = token.find_last_not_of(kSpaces);
    return token.substr(first, last - first + 1);
}

// The lines of the text; runs of line breaks are one separator.
std::vector<std::string> Tokens(const std::string& text)
{
    std::vector<std::string> tokens;
    std::size_t at = text.find_first_not_of(kLineBreaks);
    while (at != std::string::npos) {
        const std::size_t end = text.find_first_of(kLineBreaks, at);
        tokens.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? end : text.find_first_not_of(kLineBreaks, end);
    }
    return tokens;
}

void FillBox(CTextBoxItem& item, const std::string& text, const CTCharFormat* format)
{
    CTFrame* frame = item.GetFrame();
    if (!frame)
        throw std::bad_alloc();
    CTCharFormat chars;
    frame->GetSelCharFormat(chars);
    chars.dwMask |= CFM_SIZE | CFM_FACE;
    chars.yHeight = format ? format->yHeight : kDefaultHeight;
    chars.SetFaceName(kFilledFace);
    frame->SetSelCharFormat(chars);
    CTParaFormat paragraph;
    frame->GetSelParaFormat(paragraph);
    paragraph.dwMask |= PFM_ALIGNMENT;
    paragraph.wAlignment = PFA_CENTER;
    frame->SetSelParaFormat(paragraph);
    item.SetBorderStyle(CTextBoxItem::kBorderNone);
    item.SetFillColor(CTextBoxItem::kNoFill);
    const std::vector<std::string> tokens = Tokens(text);
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const std::string line = Trimmed(tokens[i]);
        if (!line.empty())
            frame->InsertText(line.c_str());
        if (i + 1 < tokens.size())
            frame->InsertParagraphBreak();
    }
    // A break inside a paragraph starts the next one in the plain format:
    // every paragraph of the box is centred.
    const int length = frame->GetTextLength();
    frame->SetSel(0, length);
    frame->SetSelParaFormat(paragraph);
    frame->SetSel(length, length);
    if (CTxtBxCtl* editor = item.GetEditor())
        editor->EndEdit();
}

} // namespace

void SetTextBoxStepHook(TextBoxStepHook hook)
{
    g_stepHook = hook;
}

int CKrdCmdSave::SaveTextBox(
    std::vector<CPoint3D>& points, int count, const std::string& text, const CTCharFormat* format)
{
    if (!m_document)
        return 0;
    count = std::clamp(count, 0, int(points.size()));
    if (GetAppContext().GetRectangleTwoPoint() && count > 2)
        count = 2;
    if (count < 2)
        return 0;
    std::vector<CPoint3D> outline;
    int n = 0;
    if (!GenerateBoxOutline(points.data(), count, outline, &n) || n < 4)
        return 0;
    // The item, its entity and the editor's view are all this drawing's,
    // whichever drawing the main frame shows.
    CTextBoxItem* item = nullptr;
    CDrawItemEntity* entity = nullptr;
    try {
        CViewPort* view = m_document->GetActiveView();
        item = new CTextBoxItem(m_document);
        item->CreateContents();
        entity
            = new CDrawItemEntity(m_document, m_document->GetRootGroup(), item, outline.data(), 4);
        if (g_stepHook)
            g_stepHook(*entity);
        entity->EditTextBox(view);
        if (!text.empty())
            FillBox(*item, text, format);
    } catch (const std::exception&) {
        // The entity goes with its item: it must not point at a deleted one.
        if (entity) {
            entity->SetItem(nullptr);
            entity->Delete();
        }
        delete item;
        AfxMessageBox("Failed to create the text box!", MB_OK);
        return 0;
    }
    return 1;
}
