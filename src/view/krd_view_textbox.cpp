// Text boxes edited in the view: opening the editor with a click or a double
// click, ending it with a press elsewhere, taking it up again on activation
// and focus, and routing the format commands to it.
#include "view/krd_view.h"

#include "document/krd_doc.h"
#include "items/draw_item_entity.h"
#include "items/text_box_item.h"
#include "platform/cmd_target.h"
#include "platform/control_bar.h"
#include "platform/frame.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/win_app.h"
#include "text/editing/format_bar.h"
#include "text/editing/txtbxctl.h"
#include "text/rich/formats.h"
#include "text/rich/frame.h"
#include "ui/framework/color_picker.h"
#include "ui/framework/date_time_dlg.h"

#include <cstdlib>

namespace {

// OpenSelectedTextBox opens an editor only while this is the document's current command.
constexpr WORD kIdle = 10000;

constexpr UINT kFont = 10778;
constexpr UINT kColor = 10779;
constexpr UINT kBold = 10780;
constexpr UINT kItalic = 10781;
constexpr UINT kUnderline = 10782;
constexpr UINT kColorToo = 10783;
constexpr UINT kAlignLeft = 10784;
constexpr UINT kCenter = 10785;
constexpr UINT kAlignRight = 10786;
constexpr UINT kJustify = 10787;
// These three must stay consecutive, because the baseline kind is the id minus kNormalText: 10840
// gives 0, 10841 gives 1 and 10842 gives 2.
constexpr UINT kNormalText = 10840;
constexpr UINT kSuperscript = 10841;
constexpr UINT kSubscript = 10842;
constexpr UINT kDateTime = 9;
constexpr UINT kBullets = 23;
constexpr UINT kIncreaseSize = 10793;
constexpr UINT kDecreaseSize = 10794;
constexpr UINT kPasteFormatted = 10772;
constexpr UINT kPropertyBar = 10947;
constexpr UINT kTextBoxOption = 10775;

// A null entity, one of another class and a draw item without a text box all give null, so callers
// need a single test.
CDrawItemEntity* AsTextBoxEntity(CEntity* entity)
{
    auto* item = dynamic_cast<CDrawItemEntity*>(entity);
    return item && item->GetTextBoxItem() ? item : nullptr;
}

// The main frame's text format bar, when it has a window.
CWnd* TextFormatBar()
{
    auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    CControlBar* bar = frame ? frame->GetControlBar(CTextFormatBar::kBarId) : nullptr;
    return bar && bar->GetSafeHwnd() ? bar : nullptr;
}

// The main frame's property bar, when it shows a button for `command`.
CWnd* PropertyBarWith(UINT command)
{
    auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    auto* bar = frame ? dynamic_cast<CToolBar*>(frame->GetControlBar(kPropertyBar)) : nullptr;
    return bar && bar->GetSafeHwnd() && bar->IsWindowVisible() && bar->CommandToIndex(command) >= 0
        ? bar
        : nullptr;
}

// The message is posted, so the bar acts on it after the current handler has returned. Without a
// bar window the request is dropped.
void PostToFormatBar(UINT message, LPARAM lParam)
{
    if (CWnd* bar = TextFormatBar())
        bar->PostMessage(message, 0, lParam);
}

} // namespace

// The editor is looked up on each call and may be null. Callers that need it on screen also check
// its window and visibility, since an editor can exist while hidden.
CTxtBxCtl* CKrdView::GetTextBoxEditor() const
{
    return CTxtBxCtl::GetViewEditor(this);
}

void CKrdView::EndTextBoxEditOnPress()
{
    CTxtBxCtl* editor = GetTextBoxEditor();
    if (editor && editor->GetSafeHwnd() && editor->IsWindowVisible())
        editor->EndEdit();
}

BOOL CKrdView::OpenTextBoxAtRelease(CPoint point)
{
    // The release must be at the very point of the press, so a drag does not open the editor.
    if (!m_document || point != GetPressPosition())
        return FALSE;
    CDrawItemEntity* entity
        = AsTextBoxEntity(m_document->FindSelectedEntityOfClass(RUNTIME_CLASS(CDrawItemEntity)));
    if (!entity || !entity->EditTextBoxAt(this, point))
        return FALSE;
    // The press's handle command, when it has not run yet, would end the
    // editing that just began.
    m_dropPostedHandle = m_postedHandle != 0 ? 1 : 0;
    // Keeps a copy of the press that opened the editor, as recorded by EatSecondClickOfOpening, so
    // that the next press can be compared with it in IsSecondClickOfOpening.
    m_openingPressValid = 1;
    m_openingPressTime = m_lastPressTime;
    m_openingPressScreen = m_lastPressScreen;
    return TRUE;
}

BOOL CKrdView::IsSecondClickOfOpening(CPoint point)
{
    if (!m_openingPressValid)
        return FALSE;
    // Cleared before the tests, so only the first press after the opening can count as its second
    // click, whether it passes or not.
    m_openingPressValid = 0;
    CPoint screen = point;
    ClientToScreen(&screen);
    // The press pairs with the opening one as the window system pairs two
    // presses into a double click: soon enough and near enough on the
    // screen (the drawing may have moved under it).
    const int distance = GetDoubleClickDistance();
    // The unsigned difference stays right when the message clock wraps: from 0xFFFFFF00 to
    // 0x00000064 it is 0x164, or 356 milliseconds.
    if (ULONG(GetMessageTime() - m_openingPressTime) > GetDoubleClickTime()
        || std::abs(screen.x - m_openingPressScreen.x) > distance
        || std::abs(screen.y - m_openingPressScreen.y) > distance)
        return FALSE;
    // An editor that has been closed or hidden since the opening leaves nothing to protect, so the
    // press is then an ordinary one.
    CTxtBxCtl* editor = GetTextBoxEditor();
    return editor && editor->GetSafeHwnd() && editor->IsWindowVisible() ? TRUE : FALSE;
}

BOOL CKrdView::EatSecondClickOfOpening(CPoint point)
{
    m_eatDoubleClick = 0;
    const BOOL second = IsSecondClickOfOpening(point);
    // Time and screen position are recorded for an ordinary press too, because that press may open
    // a text box when it is released.
    m_lastPressTime = GetMessageTime();
    m_lastPressScreen = point;
    ClientToScreen(&m_lastPressScreen);
    if (!second)
        return FALSE;
    // The press is swallowed whole: EatReleaseAfterBarField takes the matching left release, and
    // m_eatDoubleClick stays set until the next press comes through here.
    m_eatenButton = MK_LBUTTON;
    m_eatDoubleClick = 1;
    return TRUE;
}

BOOL CKrdView::OpenTextBoxUnder(CPoint point)
{
    if (!m_document || !m_document->GetRootGroup())
        return FALSE;
    CDrawItemEntity* front = nullptr;
    m_document->BeginEntityWalk(m_document->GetRootGroup(), FALSE, 0, this, FALSE);
    // The walk runs to its end without stopping at a hit, so among overlapping boxes the last one
    // visited wins. It also means EndEntityWalk is reached on every path.
    while (CEntity* entity = m_document->NextWalkEntity()) {
        CDrawItemEntity* box = AsTextBoxEntity(entity);
        if (box && !box->IsErased() && box->IsTextBoxAt(this, point))
            front = box;
    }
    m_document->EndEntityWalk(this);
    if (!front)
        return FALSE;
    // The editor is opened after the walk has been closed, so nothing that editing changes can
    // disturb the walk.
    front->EditTextBox(this);
    return TRUE;
}

void CKrdView::OpenSelectedTextBox()
{
    if (!m_document || m_document->GetCurrentCommand() != kIdle)
        return;
    if (CDrawItemEntity* entity
        = AsTextBoxEntity(m_document->FindSelectedEntityOfClass(RUNTIME_CLASS(CDrawEntity))))
        entity->EditTextBox(this);
}

// Begins editing again on the box the editor already belongs to, with this view as its view.
// Unlike FocusTextBoxEditor it accepts a hidden editor, as long as the window and its item exist.
void CKrdView::ResumeTextBoxEdit()
{
    CTxtBxCtl* editor = GetTextBoxEditor();
    if (!editor || !editor->GetSafeHwnd() || !editor->GetItem())
        return;
    CTextBoxItem* item = editor->GetItem();
    if (CDrawItemEntity* entity = item->GetEditEntity())
        item->BeginEdit(entity, this);
}

// The result tells the caller whether the editor took the focus; FALSE means there was no visible
// editor to give it to.
BOOL CKrdView::FocusTextBoxEditor()
{
    CTxtBxCtl* editor = GetTextBoxEditor();
    if (!editor || !editor->GetSafeHwnd() || !editor->IsWindowVisible())
        return FALSE;
    editor->SetFocus();
    return TRUE;
}

void CKrdView::RefreshTextBoxEditor()
{
    CTxtBxCtl* editor = GetTextBoxEditor();
    if (!editor || !editor->GetSafeHwnd())
        return;
    // The editor does not outlive its box: a box erased or gone from the
    // drawing ends its editing.
    CTextBoxItem* item = editor->GetItem();
    // A missing item counts as a missing entity, so a visible editor without an item is ended by
    // the test below.
    CDrawItemEntity* entity = item ? item->GetEditEntity() : nullptr;
    if (editor->IsWindowVisible()
        && (!entity || entity->IsErased() || !m_document
            || m_document->GetEntity(entity->GetID()) != entity)) {
        // The id is looked up and the pointers compared, so a box that left the document, or whose
        // id now belongs to another entity, ends the editing as an erased one does.
        editor->EndEdit();
        return;
    }
    // The editor follows its box when the view zoomed or scrolled.
    if (editor->IsWindowVisible() && item->GetEditView() == this) {
        // The item cannot be null here, because a visible editor without an item has already
        // returned above.
        CRect wanted = item->FrameRect(entity, this);
        const CPoint scroll = GetScrollPosition();
        // The frame rectangle does not include scrolling, so the scroll position is taken off: a
        // left edge at 300 with the view scrolled by 120 belongs at 180 in the client area.
        wanted.OffsetRect(-scroll.x, -scroll.y);
        CRect now;
        editor->GetWindowRect(&now);
        ScreenToClient(&now);
        if (wanted != now) {
            // The old layout is discarded before the editor is placed, so it is not reused for the
            // new rectangle. An editor already in the right place skips this and is only
            // repainted.
            item->InvalidateLayout();
            item->PositionEditor(entity, this);
            return;
        }
    }
    editor->Invalidate(TRUE);
    editor->UpdateWindow();
}

// Formatting works on the open editor, so without one the command does nothing, the same condition
// under which OnUpdateTextBoxFormat greys it.
void CKrdView::OnTextBoxFormatCommand(UINT id)
{
    CTxtBxCtl* editor = GetTextBoxEditor();
    if (!editor)
        return;
    switch (id) {
    case kFont:
        editor->OnFont();
        break;
    case kColor:
    case kColorToo:
        editor->OnColor();
        break;
    case kBold:
        editor->ToggleCharEffect(CFM_BOLD, CFE_BOLD);
        break;
    case kItalic:
        editor->ToggleCharEffect(CFM_ITALIC, CFE_ITALIC);
        break;
    case kUnderline:
        editor->ToggleCharEffect(CFM_UNDERLINE, CFE_UNDERLINE);
        break;
    case kAlignLeft:
        editor->SetParaAlignment(PFA_LEFT);
        break;
    case kCenter:
        editor->SetParaAlignment(PFA_CENTER);
        break;
    case kAlignRight:
        editor->SetParaAlignment(PFA_RIGHT);
        break;
    case kJustify:
        editor->SetParaAlignment(PFA_JUSTIFY);
        break;
    case kNormalText:
    case kSuperscript:
    case kSubscript:
        editor->SetBaselineKind(int(id - kNormalText));
        break;
    case kDateTime:
        InsertDateTime(*editor);
        break;
    case kIncreaseSize:
        // The size steps go to the format bar and not to the editor, and run only when the bar
        // gets the posted message.
        PostToFormatBar(CTextFormatBar::IncreaseFontSizeMessage(), 0);
        break;
    case kDecreaseSize:
        PostToFormatBar(CTextFormatBar::DecreaseFontSizeMessage(), 0);
        break;
    case kBullets:
        editor->OnBullets();
        break;
    default:
        break;
    }
}

void CKrdView::OnUpdateTextBoxFormat(CCmdUI* cmdUI)
{
    CTxtBxCtl* editor = GetTextBoxEditor();
    if (!editor) {
        cmdUI->Enable(FALSE);
        return;
    }
    switch (cmdUI->m_nID) {
    case kBold:
        editor->UpdateCharEffect(cmdUI, CFM_BOLD, CFE_BOLD);
        break;
    case kItalic:
        editor->UpdateCharEffect(cmdUI, CFM_ITALIC, CFE_ITALIC);
        break;
    case kUnderline:
        editor->UpdateCharEffect(cmdUI, CFM_UNDERLINE, CFE_UNDERLINE);
        break;
    case kAlignLeft:
        editor->UpdateParaAlignment(cmdUI, PFA_LEFT);
        break;
    case kCenter:
        editor->UpdateParaAlignment(cmdUI, PFA_CENTER);
        break;
    case kAlignRight:
        editor->UpdateParaAlignment(cmdUI, PFA_RIGHT);
        break;
    case kJustify:
        editor->UpdateParaAlignment(cmdUI, PFA_JUSTIFY);
        break;
    case kNormalText:
    case kSuperscript:
    case kSubscript:
        editor->UpdateBaselineKind(cmdUI, int(cmdUI->m_nID - kNormalText));
        break;
    case kBullets:
        editor->OnUpdateBullets(cmdUI);
        break;
    case kIncreaseSize:
    case kDecreaseSize:
        editor->OnUpdateFontSize(cmdUI);
        break;
    // Commands without a state to show, such as the font, colour and date commands, are simply
    // enabled while an editor exists.
    default:
        cmdUI->Enable(TRUE);
        break;
    }
}

void CKrdView::OnTextBoxInert(UINT id)
{
    (void)id;
}

void CKrdView::OnUpdateTextBoxClipboard(CCmdUI* cmdUI)
{
    CTxtBxCtl* editor = GetTextBoxEditor();
    switch (cmdUI->m_nID) {
    case kPasteFormatted:
        cmdUI->Enable(editor && TextBoxCanPaste(editor));
        break;
    case kTextBoxOption:
        // With an editor present the item's state is left as it was; this handler only ever
        // disables it.
        if (!editor)
            cmdUI->Enable(FALSE);
        break;
    default:
        cmdUI->Enable(FALSE);
        break;
    }
}

// The box being edited comes before the selected one. If the editor has an item without an entity
// the result is null, and the selection is not used in its place.
CDrawItemEntity* CKrdView::TargetTextBoxEntity() const
{
    if (CTxtBxCtl* editor = GetTextBoxEditor()) {
        if (CTextBoxItem* item = editor->GetItem())
            return item->GetEditEntity();
    }
    if (!m_document)
        return nullptr;
    return AsTextBoxEntity(m_document->FindSelectedEntityOfClass(RUNTIME_CLASS(CDrawItemEntity)));
}

void CKrdView::OnToggleTextWrapping()
{
    CDrawItemEntity* entity = TargetTextBoxEntity();
    if (!entity)
        return;
    // A wrap value other than zero counts as on, so the toggle stores only 0 or 1.
    entity->SetTextWrap(entity->GetTextWrap() ? 0 : 1);
    entity->InvalidateInViews(nullptr, 1);
}

void CKrdView::OnUpdateTextWrapping(CCmdUI* cmdUI)
{
    // With no target box the item's check mark is not touched.
    if (const CDrawItemEntity* entity = TargetTextBoxEntity())
        cmdUI->SetCheck(entity->GetTextWrap() ? 1 : 0);
}

void CKrdView::InsertDateTime(CTxtBxCtl& editor)
{
    CDateTimeDlg dialog(this);
    // Cancelling the dialog or choosing nothing leaves the text and its selection as they were.
    if (dialog.DoModal() != IDOK || dialog.m_chosenText.IsEmpty())
        return;
    // The dialog may have ended the editing meanwhile.
    if (GetTextBoxEditor() != &editor)
        return;
    CTFrame* frame = editor.GetFrame();
    if (!frame)
        return;
    // The new text replaces the selection, which is why the selection is cleared before the
    // insertion.
    if (frame->HasSelection())
        frame->Clear();
    frame->InsertText(dialog.m_chosenText.GetString());
    RefreshTextBoxEditor();
}

void CKrdView::OnFontColor()
{
    PostToFormatBar(GetColorPickerMessages().dropDown, CTextFormatBar::kFontColor);
}

// The fill colour's popup: the format bar is the one bar with that button
// (the property bar has no window yet).
void CKrdView::OnFillColor()
{
    // A box that is not being edited: the property bar's Fill Color button
    // (the format bar shows only while a box is edited).
    if (!GetTextBoxEditor())
        if (CWnd* bar = PropertyBarWith(CTextFormatBar::kFillColor)) {
            bar->PostMessage(GetColorPickerMessages().dropDown, 0, CTextFormatBar::kFillColor);
            return;
        }
    PostToFormatBar(GetColorPickerMessages().dropDown, CTextFormatBar::kFillColor);
}

void CKrdView::TakeFocusFromBar()
{
    // The focus change can send NM_KILLFOCUS to OnBarNotify while TakeFocus is still running. The
    // flag tells it that the view took the focus itself, so no press is left waiting to be eaten,
    // even with a mouse button down.
    m_takingFocusFromBar = 1;
    TakeFocus();
    m_takingFocusFromBar = 0;
    m_barFocus = 0;
}

// The first press after a bar field had the focus only brings the focus back to the view. The
// caller must drop a press that returns TRUE, and its release is caught by
// EatReleaseAfterBarField.
BOOL CKrdView::EatPressAfterBarField(UINT button)
{
    if (!m_barFocus)
        return FALSE;
    TakeFocusFromBar();
    m_eatenButton = button;
    return TRUE;
}

BOOL CKrdView::EatReleaseAfterBarField(UINT button)
{
    // Only the button whose press was eaten matches: after an eaten right press, a left release
    // still goes through. The record is cleared on a match, so one press eats one release.
    if (m_eatenButton != button)
        return FALSE;
    m_eatenButton = 0;
    return TRUE;
}

// Returns 1 when a request was answered and 0 otherwise. Character formats need the format bar and
// an open editor, while border and fill also work on a selected box that is not being edited.
LRESULT CKrdView::OnBarNotify(NMHDR* header)
{
    if (!header || (header->idFrom != CTextFormatBar::kBarId && header->idFrom != kPropertyBar))
        return 0;
    const bool formatBar = header->idFrom == CTextFormatBar::kBarId;
    CTxtBxCtl* editor = GetTextBoxEditor();
    switch (header->code) {
    case FBN_GET_CHAR_FORMAT:
        if (!formatBar || !editor)
            return 0;
        reinterpret_cast<FormatBarCharNotify*>(header)->cf = editor->GetSelCharFormat();
        return 1;
    case FBN_SET_CHAR_FORMAT:
        if (!formatBar || !editor)
            return 0;
        editor->SetSelCharFormat(reinterpret_cast<FormatBarCharNotify*>(header)->cf);
        return 1;
    case NM_SETFOCUS:
        // Remembers that a bar field has the focus, which makes EatPressAfterBarField swallow the
        // next press on the view.
        m_barFocus = 1;
        return 0;
    case NM_KILLFOCUS:
        // A press on this view moves the focus here before the view sees
        // the press: the field has lost it to that press, which is still
        // to be eaten. Focus given to the view any other way ends it.
        m_barFocus = !m_takingFocusFromBar && HasWindow() && CWnd::GetFocus() == this
                && (GetKeyState(VK_LBUTTON) < 0 || GetKeyState(VK_RBUTTON) < 0)
            ? 1
            : 0;
        return 0;
    case NM_RETURN:
        // Enter in a bar field hands the focus back to the view with no press involved, so
        // m_barFocus ends at 0 and the next click works normally.
        TakeFocusFromBar();
        return 0;
    case FBN_GET_BORDER_STYLE:
    case FBN_SET_BORDER_STYLE:
    case FBN_GET_FILL_COLOR:
    case FBN_SET_FILL_COLOR:
        break;
    default:
        return 0;
    }
    CDrawItemEntity* entity = TargetTextBoxEntity();
    CTextBoxItem* item = entity ? entity->GetTextBoxItem() : nullptr;
    if (!item)
        return 0;
    // A reference into the sender's own structure: the get cases answer by writing to it and the
    // set cases read the new value from it.
    DWORD& value = reinterpret_cast<FormatBarValueNotify*>(header)->value;
    switch (header->code) {
    case FBN_GET_BORDER_STYLE:
        value = DWORD(item->GetBorderStyle());
        return 1;
    case FBN_GET_FILL_COLOR:
        value = DWORD(item->GetFillColor());
        return 1;
    case FBN_SET_BORDER_STYLE:
        item->SetBorderStyle(int(value));
        break;
    // Only FBN_SET_FILL_COLOR arrives here, since the first switch lets four codes through and the
    // other three have cases above. An open editor takes the colour itself; otherwise the item
    // does.
    default:
        if (editor)
            editor->SetFillColor(COLORREF(value));
        else
            item->SetFillColor(COLORREF(value));
        break;
    }
    // Only the two set codes get this far, because the get codes have returned, so reading a value
    // does not mark the box as changed.
    item->OnContentsChanged(entity, 1);
    RefreshTextBoxEditor();
    return 1;
}
