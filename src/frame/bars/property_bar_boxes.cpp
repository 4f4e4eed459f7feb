// The property bar's boxes: the Text Art kind's font name and size, the
// text box kind's border style, what they show of the selection and what a
// choice in them does to it.
#include "frame/bars/swatch_bar.h"

#include "context/app_context.h"
#include "document/krd_doc.h"
#include "entities/text_entity.h"
#include "frame/main_frame.h"
#include "platform/resources.h"
#include "text/editing/format_bar.h"
#include "ui/framework/color_picker.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEvent>

#include <algorithm>
#include <cstring>

namespace {

// Links the property bar's combo boxes and fill swatch with the selection, in both directions.
// RefreshTextControls and QueryOwnerState bring the selection's state into the boxes;
// notifications from the boxes pass through WindowProc and BoxNotification to the apply methods.
// Font name and size become commands to the main frame, with their value left in the application
// context, while border style and fill colour travel in a WM_NOTIFY record. The font boxes and the
// border box replace each other, as creating either kind first destroys all boxes. m_sizeApplied
// keeps one size choice from being applied twice.
constexpr UINT kApplyFontCommand = 10795;
constexpr UINT kScaleTextCommand = 10796;
// The size list: points.
constexpr int kSizeList[]
    = { 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 60, 72, 96, 128 };
constexpr int kDroppedList = 200;
// A box's list opened and closed (the combo box's drop-down and close-up
// notifications).
constexpr UINT kListOpened = 7;
constexpr UINT kListClosed = 8;

// The box's own widget holds the focus, or a child of it (the edit field).
bool HoldsFocus(const CWnd& box)
{
    if (!box.GetSafeHwnd())
        return false;
    const CWnd* focus = CWnd::GetFocus();
    if (focus == &box)
        return true;
    // isAncestorOf is false for the widget itself, so this part finds only a focused child, while
    // the test above covers the box.
    QWidget* widget = box.GetWidget();
    QWidget* focusWidget = QApplication::focusWidget();
    return widget && focusWidget && widget->isAncestorOf(focusWidget);
}

// A size the box refuses: below 1 point or above 1638.
bool IsTooSmallOrLarge(LONG twips)
{
    // There are 20 twips to a point: 19 is refused, 20 (1 point) and 32760 (1638 points) pass.
    // Zero is refused too, but negative values pass and must be handled by the caller.
    return (twips >= 0 && twips < 20) || twips > 32760;
}

// Watches a box's list as it opens (the size list is filled then) and
// closes.
class BoxListWatch : public QObject {
public:
    // Keeps the bar's handle and the box's id rather than pointers, so that each event can check
    // whether both still exist.
    BoxListWatch(HWND bar, UINT id, QObject* parent)
        : QObject(parent)
        , m_bar(bar)
        , m_id(id)
    {
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Each path returns false, so the list still gets its own show and hide events.
        if (event->type() != QEvent::Show && event->type() != QEvent::Hide)
            return false;
        auto* bar = dynamic_cast<CPropertyBar*>(CWnd::FromHandle(m_bar));
        CWnd* box = bar ? bar->GetDlgItem(int(m_id)) : nullptr;
        if (!box)
            return false;
        // Opening is sent, so the sizes are in place before the list handles its show event.
        // Closing is posted, so it is handled after the combo box has finished hiding the list.
        if (event->type() == QEvent::Show && m_id == CPropertyBar::kFontSizeId)
            bar->SendMessage(
                WM_COMMAND, MAKEWPARAM(WORD(m_id), WORD(kListOpened)), LPARAM(box->m_hWnd));
        else if (event->type() == QEvent::Hide)
            bar->PostMessage(
                WM_COMMAND, MAKEWPARAM(WORD(m_id), WORD(kListClosed)), LPARAM(box->m_hWnd));
        return false;
    }

private:
    HWND m_bar;
    UINT m_id;
};

void WatchList(CPropertyBar& bar, CComboBox& box, UINT id)
{
    // The list stands in a window of its own, which is where show and hide arrive. The watcher
    // belongs to the combo box and is deleted with it, so every newly created box has to be
    // watched again.
    if (auto* combo = qobject_cast<QComboBox*>(box.GetControlWidget()))
        combo->view()->window()->installEventFilter(new BoxListWatch(bar.GetSafeHwnd(), id, combo));
}

// The current drawing and its first selected text (null for none).
CKrdDoc* CurrentDocument()
{
    CMainFrame* frame = GetMainFrame();
    return frame ? frame->GetCurrentDocument() : nullptr;
}

CTextEntity* SelectedText(CKrdDoc* document)
{
    return document ? dynamic_cast<CTextEntity*>(
               document->FindSelectedEntityOfClass(RUNTIME_CLASS(CTextEntity)))
                    : nullptr;
}

} // namespace

CPropertyBar::CPropertyBar() = default;
CPropertyBar::~CPropertyBar() = default;

bool CPropertyBar::BoxHasFocus() const
{
    // A box of the kind not in use has no window and counts as unfocused.
    return HoldsFocus(m_fontName) || HoldsFocus(m_fontSize) || HoldsFocus(m_borderStyle);
}

void CPropertyBar::DestroyBoxes()
{
    for (CComboBox* box : { static_cast<CComboBox*>(&m_fontName),
             static_cast<CComboBox*>(&m_fontSize), static_cast<CComboBox*>(&m_borderStyle) })
        if (box->GetSafeHwnd())
            box->DestroyWindow();
    // A size remembered from an earlier box would otherwise suppress the same size chosen in the
    // new one.
    m_sizeApplied.Empty();
}

void CPropertyBar::PlaceBox(CComboBox& box, UINT id)
{
    // The box must already exist, as its window gives the width. The button becomes a separator of
    // that width but keeps the id, so it can be found again; a bar without the id is left
    // unchanged.
    const int index = CommandToIndex(id);
    if (index < 0)
        return;
    CRect rect;
    box.GetWindowRect(&rect);
    SetButtonInfo(index, id, TBBS_SEPARATOR, rect.Width());
}

BOOL CPropertyBar::CreateFontControls()
{
    DestroyBoxes();
    // Widths follow the GUI font: with characters 7 pixels wide the name box is 140, its open list
    // at least 336 and the size box 70.
    m_guiChar = GetGuiFontCharSize();
    const int w = m_guiChar.cx;
    if (!m_fontName.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWN
                | CBS_AUTOHSCROLL | CBS_OWNERDRAWFIXED | CBS_SORT | CBS_HASSTRINGS,
            CRect(0, 0, 20 * w, kDroppedList), this, kFontNameId))
        return FALSE;
    m_fontName.LimitText(32);
    if (auto* combo = qobject_cast<QComboBox*>(m_fontName.GetControlWidget()))
        combo->view()->setMinimumWidth(48 * w);
    if (!m_fontSize.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWN,
            CRect(0, 0, 10 * w, kDroppedList), this, kFontSizeId))
        return FALSE;
    // A typed size is the size typed, not completed from the list.
    if (auto* combo = qobject_cast<QComboBox*>(m_fontSize.GetControlWidget()))
        combo->setCompleter(nullptr);
    m_fontName.FillFonts();
    // A list with no entries would not open.
    FillSizeEntries();
    // Leaves room inside the button height: a 30 pixel button with 24 pixel images gives 20, a 22
    // pixel button with 16 pixel images gives 14, and the result is never below 8.
    const int itemHeight
        = std::max(8, int(GetButtonSize().cy) - (GetImageSize().cx >= 24 ? 10 : 8));
    m_fontSize.SetItemHeight(-1, UINT(itemHeight));
    m_fontName.SetItemHeight(-1, UINT(itemHeight));
    WatchList(*this, m_fontName, kFontNameId);
    WatchList(*this, m_fontSize, kFontSizeId);
    PlaceBox(m_fontName, kFontNameId);
    PlaceBox(m_fontSize, kFontSizeId);
    // Comes last because it does nothing until both boxes exist, and the size entries must be in
    // before a size is shown.
    RefreshTextControls();
    return TRUE;
}

BOOL CPropertyBar::CreateBorderStyleControl()
{
    DestroyBoxes();
    m_guiChar = GetGuiFontCharSize();
    if (!m_borderStyle.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST
                | CBS_AUTOHSCROLL | CBS_OWNERDRAWFIXED,
            CRect(0, 0, 15 * m_guiChar.cx, kDroppedList), this, kBorderStyleId))
        return FALSE;
    m_borderStyle.AddStyles();
    const int itemHeight
        = std::max(8, int(GetButtonSize().cy) - (GetImageSize().cx >= 24 ? 10 : 8));
    m_borderStyle.SetItemHeight(-1, UINT(itemHeight));
    WatchList(*this, m_borderStyle, kBorderStyleId);
    PlaceBox(m_borderStyle, kBorderStyleId);
    DWORD style = 0;
    // An owner that does not answer has no border style to offer, so the box is disabled. The fill
    // colour is asked for separately and may be answered even then.
    if (NotifyOwner(FBN_GET_BORDER_STYLE, style)) {
        m_borderStyle.EnableWindow(TRUE);
        m_borderStyle.SelectStyle(int(style));
    } else {
        m_borderStyle.EnableWindow(FALSE);
    }
    DWORD fill = 0;
    if (NotifyOwner(FBN_GET_FILL_COLOR, fill)) {
        m_fillColour = COLORREF(fill);
        PaintFillSwatch();
    }
    return TRUE;
}

void CPropertyBar::QueryOwnerState()
{
    // Only the text box kind has this box; for the other kinds the owner is not asked.
    if (!m_borderStyle.GetSafeHwnd())
        return;
    DWORD style = 0;
    if (NotifyOwner(FBN_GET_BORDER_STYLE, style)) {
        m_borderStyle.EnableWindow(TRUE);
        // Style and colour are set only when they differ, so repeated queries neither disturb the
        // box nor repaint the swatch.
        if (m_borderStyle.GetStyle() != int(style))
            m_borderStyle.SelectStyle(int(style));
    } else {
        m_borderStyle.EnableWindow(FALSE);
    }
    DWORD fill = 0;
    if (NotifyOwner(FBN_GET_FILL_COLOR, fill) && COLORREF(fill) != m_fillColour) {
        m_fillColour = COLORREF(fill);
        PaintFillSwatch();
    }
}

BOOL CPropertyBar::NotifyOwner(int code, DWORD& value)
{
    // `value` goes both ways: a set code carries it to the owner, a get code brings the answer
    // back. The record lives on the stack, so it has to be sent, not posted. Without a frame the
    // value comes back unchanged and the result is FALSE.
    FormatBarValueNotify record;
    const UINT id = UINT(GetDlgCtrlID());
    record.hdr = { m_hWnd, id, code };
    record.value = value;
    CMainFrame* frame = GetMainFrame();
    const LRESULT answered = frame ? frame->SendMessage(WM_NOTIFY, WPARAM(id), LPARAM(&record)) : 0;
    value = record.value;
    return answered != 0;
}

void CPropertyBar::RefreshTextControls()
{
    if (!m_fontName.GetSafeHwnd() || !m_fontSize.GetSafeHwnd())
        return;
    CKrdDoc* document = CurrentDocument();
    // Without a drawing both boxes are emptied; with a drawing but no selected text they keep what
    // they show.
    if (!document) {
        if (!m_fontName.GetText().IsEmpty())
            m_fontName.SelectText("", TRUE);
        m_fontSize.SetTwips(CFontSizeCombo::kEmpty);
        return;
    }
    CTextEntity* text = SelectedText(document);
    if (!text)
        return;
    const LOGFONT font = GetTextFont(*text);
    const CString face(font.lfFaceName);
    // Asked at every update of the bars: the boxes change only when the
    // text's font does.
    if (m_fontName.GetText() != face)
        m_fontName.SelectFont(face, font.lfCharSet);
    // The box counts in twips, so a 12 point text is shown from 240.
    m_fontSize.SetTwips(LONG(text->GetPointSize()) * 20);
}

void CPropertyBar::ApplyFontName()
{
    CString typed = m_fontName.GetText();
    m_fontName.SelectText(typed, FALSE);
    // Read again after SelectText, so that the text looked up is what the box now shows. A name
    // without an exact entry in the list sends no command.
    const CString text = m_fontName.GetText();
    if (!text.IsEmpty()) {
        const int exact = m_fontName.FindStringExact(-1, text);
        const CFontListEntry* entry = exact >= 0 ? m_fontName.GetEntry(exact) : nullptr;
        CTextEntity* selected = SelectedText(CurrentDocument());
        const LOGFONT current = selected ? GetTextFont(*selected) : LOGFONT {};
        // The text's own face again (the box left without a change) is no
        // change.
        const bool same = selected && entry && entry->faceName == current.lfFaceName
            && (entry->charSet == current.lfCharSet || current.lfCharSet == DEFAULT_CHARSET);
        if (entry && !same) {
            LOGFONT font {};
            // One byte less than the array is copied into a zeroed record, so a long name is cut
            // but still terminated.
            std::strncpy(font.lfFaceName, entry->faceName.GetString(), sizeof font.lfFaceName - 1);
            font.lfCharSet = entry->charSet;
            font.lfPitchAndFamily = entry->pitchAndFamily;
            // The font is the application's for the length of the command
            // that gives it to the selected texts.
            CAppContext& app = GetAppContext();
            LOGFONT saved {};
            // The command must be sent, not posted: the saved font returns right after it, and a
            // command run later would find that one instead.
            app.GetCurrentFont(saved);
            app.SetDefaultFont(font);
            if (CMainFrame* frame = GetMainFrame(); frame && CurrentDocument())
                frame->SendMessage(WM_COMMAND, kApplyFontCommand, 0);
            app.SetDefaultFont(saved);
        }
    }
    m_fontName.Invalidate(FALSE);
}

void CPropertyBar::FillSizeList()
{
    // Read before the entries are rebuilt, because clearing the list clears the edit field as
    // well. Text that is no valid size is reported and replaced by the last good size.
    LONG twips = m_fontSize.GetTwips();
    if (twips == CFontSizeCombo::kNotANumber || IsTooSmallOrLarge(twips)) {
        AfxMessageBox(twips == CFontSizeCombo::kNotANumber ? kNotANumberString : kOutOfRangeString,
            MB_OK | MB_ICONINFORMATION);
        twips = m_fontSize.GetLastTwips();
    }
    FillSizeEntries();
    m_fontSize.SetTwips(twips);
}

void CPropertyBar::FillSizeEntries()
{
    m_fontSize.ResetContent();
    for (int points : kSizeList) {
        CString entry;
        entry.Format("%d", points);
        m_fontSize.AddString(entry);
    }
}

void CPropertyBar::ApplyFontSize()
{
    // Size changes are passed on as a scale factor, not as a size. Invalid text is reported and
    // the last good size is shown again, with no command sent.
    const LONG twips = m_fontSize.GetTwips();
    if (twips == CFontSizeCombo::kNotANumber || IsTooSmallOrLarge(twips)) {
        AfxMessageBox(twips == CFontSizeCombo::kNotANumber ? kNotANumberString : kOutOfRangeString,
            MB_OK | MB_ICONINFORMATION);
        m_fontSize.SetTwips(m_fontSize.GetLastTwips());
        return;
    }
    if (twips == CFontSizeCombo::kEmpty || twips <= 0)
        return;
    CKrdDoc* document = CurrentDocument();
    CTextEntity* text = SelectedText(document);
    CMainFrame* frame = GetMainFrame();
    const int points = text ? text->GetPointSize() : 0;
    // No selected text gives 0 points, which also keeps the division below from a zero divisor. A
    // 12 point text with 240 twips in the box is already right, so nothing is sent.
    if (!frame || points <= 0 || LONG(points) * 20 == twips)
        return;
    // Typing 18 for a 12 point text gives 360 / 20 / 12 = 1.5. The command is posted, so the
    // factor has to stay in the application context until it runs; it is not restored here as the
    // font is.
    GetAppContext().SetTextScale(double(twips) / 20.0 / double(points));
    frame->PostMessage(WM_COMMAND, kScaleTextCommand, 0);
    m_fontSize.Invalidate(FALSE);
}

void CPropertyBar::ApplyBorderStyle()
{
    DWORD style = DWORD(m_borderStyle.GetStyle());
    // Style 0 counts as no choice and is not sent to the owner.
    if (style)
        NotifyOwner(FBN_SET_BORDER_STYLE, style);
}

void CPropertyBar::DropDownColour(UINT command)
{
    const int index = CommandToIndex(command);
    CRect rect;
    // Only the fill button has a colour list, and its rectangle is needed to place it: the list
    // opens at the button's lower left corner, in screen coordinates.
    if (command != kFillColorButton || index < 0 || !GetItemRect(index, &rect))
        return;
    ClientToScreen(&rect);
    auto* popup = new CColorPopup(m_fillColour, TRUE, this, int(kFillColorButton));
    popup->Popup(rect.left, rect.bottom, kColorPopupTemplate);
    if (CWnd* parent = GetParent())
        parent->SendMessage(
            GetColorPickerMessages().dropDown, WPARAM(m_fillColour), LPARAM(GetDlgCtrlID()));
}

void CPropertyBar::ApplyFillColour(COLORREF colour)
{
    // Stored first, so the swatch is painted in the new colour and a later QueryOwnerState that
    // gets the same colour back has nothing to do.
    m_fillColour = colour;
    DWORD value = DWORD(colour);
    NotifyOwner(FBN_SET_FILL_COLOR, value);
    PaintFillSwatch();
    Invalidate(TRUE);
    UpdateWindow();
}

void CPropertyBar::BoxNotification(UINT id, UINT code)
{
    switch (code) {
    case kListOpened:
        if (id == kFontSizeId)
            FillSizeList();
        break;
    case CBN_SETFOCUS:
        // Coming back to a box starts a new change, so the same size can be applied again, for
        // example to another text.
        m_sizeApplied.Empty();
        break;
    case CBN_SELCHANGE:
    case CBN_KILLFOCUS:
        // A size chosen from the list and the box left, or typed and the box
        // left (the combo box then reports the entry it shows), is one
        // change: the same size again, before the box has the keyboard
        // again, is none.
        if (id == kFontSizeId) {
            const CString text = m_fontSize.GetText();
            // Choosing 24 applies it and remembers "24"; leaving the box then reports "24" again
            // and stops here. Empty text is not treated as a repeat.
            if (!m_sizeApplied.IsEmpty() && m_sizeApplied == text)
                break;
            // Remembered before it is applied, since the message box in ApplyFontSize can take the
            // focus and bring another notification.
            m_sizeApplied = text;
        }
        // A choice from a list applies at once; typing applies on leaving.
        if (id == kFontNameId)
            ApplyFontName();
        else if (id == kFontSizeId)
            ApplyFontSize();
        else if (id == kBorderStyleId)
            ApplyBorderStyle();
        break;
    default:
        break;
    }
}

void CPropertyBar::BoxKey(UINT vk, UINT id)
{
    CMainFrame* frame = GetMainFrame();
    // The border style box has no partner, so Tab does nothing there.
    if (vk == VK_TAB && id != kBorderStyleId) {
        // The other box of the pair.
        (id == kFontNameId ? static_cast<CWnd&>(m_fontSize) : static_cast<CWnd&>(m_fontName))
            .SetFocus();
        return;
    }
    // Has to come before the focus moves: leaving the box applies what it shows, and with a text
    // selected that is now the text's own font and size, which changes nothing.
    if (vk == VK_ESCAPE)
        RefreshTextControls(); // what was typed is dropped
    // Enter applies as leaving the box does; the drawing has the keyboard
    // again.
    if ((vk == VK_RETURN || vk == VK_ESCAPE) && frame)
        if (CWnd* view = dynamic_cast<CWnd*>(frame->GetCurrentView()))
            view->SetFocus();
}

LRESULT CPropertyBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A control's notification has its window in lParam, the box's id in the low word of wParam
    // and the code in the high word. Those of the three boxes end here and do not reach the base
    // class.
    if (message == WM_COMMAND && lParam) {
        const UINT id = LOWORD(DWORD(wParam));
        if (id == kFontNameId || id == kFontSizeId || id == kBorderStyleId) {
            BoxNotification(id, HIWORD(DWORD(wParam)));
            return 0;
        }
    }
    // The key comes in wParam and the id of the box it was pressed in comes in lParam.
    if (message == kFormatComboKey) {
        BoxKey(UINT(wParam), UINT(lParam));
        return 0;
    }
    const ColorPickerMessages& colours = GetColorPickerMessages();
    // The picker's message values are read at run time, so they are compared one by one instead of
    // in a switch.
    if (message == colours.dropDown) {
        DropDownColour(UINT(lParam));
        return 1;
    }
    // Both messages carry the colour in wParam and the button in lParam. One for another button is
    // answered as handled but changes nothing.
    if (message == colours.selectionEndOK || message == colours.moreColor) {
        if (UINT(lParam) == kFillColorButton)
            ApplyFillColour(COLORREF(wParam));
        return 1;
    }
    return CColorSwatchBar::WindowProc(message, wParam, lParam);
}
