// The interactive tool bar base, the palette bars, the tool palettes and the
// Standard bar with its zoom box.
#include "frame/bars/palette_bar.h"

#include "frame/bars/bar_support.h"
#include "context/app_context.h"
#include "frame/main_frame.h"
#include "platform/resources.h"
#include "view/krd_view.h"
#include "view/zoom_combo.h"

#include <QComboBox>
#include <QFont>
#include <QLayout>
#include <QTimer>
#include <QToolBar>
#include <QWidget>

// Builds the frame's interactive bars on CToolBar: it loads a strip in the current button size,
// wraps the buttons into rows, offers the toolbar menu on a right click and hides a pop-up palette
// after a pick. The Standard bar adds a zoom box, whose notifications reach WindowProc and go on
// through ZoomNotification to the active view. Typed zoom text waits behind m_typedZoomPending: an
// edit sets the flag, and losing the focus applies the text once. A strip must be loaded before
// the zoom box is built, because the box takes its measures from the image size.
IMPLEMENT_DYNAMIC(CKdToolBar, CToolBar)
IMPLEMENT_DYNAMIC(CPaletteBar, CToolBar)

namespace {

constexpr UINT kStandardBar = 4266;
constexpr int kDroppedZoomList = 195;
constexpr UINT kSelEndCancel = 10; // the list closed without a choice
// "Please enter a number between %.0lf and %.0lf"
constexpr UINT kRangeMessage = 64054;

// The order is part of the contract: the chosen index goes to ApplyZoomComboChoice as it is, and
// kZoomDefault (6) must stay the index of "100%".
const char* const kZoomEntries[] = { "Last", "All", "Paper", "500%", "200%", "150%", "100%",
    "75%", "50%", "20%", "10%" };

// The bar's buttons stand `borders` pixels in from its edges.
void ApplyBorders(CToolBar& bar, const CRect& borders)
{
    // A bar without a widget or a layout is left alone, so the call belongs after the window is
    // created.
    if (QWidget* w = bar.GetWidget(); w && w->layout())
        w->layout()->setContentsMargins(borders.left, borders.top, borders.right, borders.bottom);
}

} // namespace

// --- CKdToolBar ---------------------------------------------------------------

CKdToolBar::CKdToolBar() = default;
CKdToolBar::~CKdToolBar() = default;

int CKdToolBar::OnCreate(LPCREATESTRUCT cs)
{
    if (CToolBar::OnCreate(cs) == -1)
        return -1;
    ApplyBorders(*this, m_borders);
    return 0;
}

int CKdToolBar::ButtonFromPoint(int x, int y) const
{
    // A separator under the point does not end the search, but a button with command 0 does, with
    // -1.
    for (int i = 0; i < GetCount(); ++i) {
        CRect rect;
        if (!GetItemRect(i, &rect))
            continue;
        if (!rect.PtInRect(CPoint(x, y)) || (GetButtonStyle(i) & TBBS_SEPARATOR))
            continue;
        return GetItemID(i) != 0 ? i : -1;
    }
    return -1;
}

void CKdToolBar::InvalidateButton(int index)
{
    CRect rect;
    if (GetItemRect(index, &rect))
        InvalidateRect(&rect, FALSE);
}

void CKdToolBar::OnRButtonDown(UINT, CPoint point)
{
    ShowToolbarsMenu(this, point);
}

// --- CPaletteBar ----------------------------------------------------------------

CPaletteBar::CPaletteBar() = default;
CPaletteBar::~CPaletteBar() = default;

BOOL CPaletteBar::LoadStrip(UINT id)
{
    // A negative id means that the current size set has no strip for this bar; nothing has been
    // changed by then.
    const int strip = GetToolbarBitmapId(int(id));
    if (strip < 0)
        return FALSE;
    SIZE button {};
    SIZE image {};
    GetToolbarButtonSizes(&button, &image);
    // The sizes go in before the bitmap, since the strip is cut into cells by the image size.
    SetSizes(button, image);
    if (!LoadBitmap(UINT(strip)))
        return FALSE;
    SetBarStyle(GetBarStyle() | CBRS_GRIPPER);
    return TRUE;
}

BOOL CPaletteBar::LoadBarBitmap()
{
    return LoadStrip(UINT(GetDlgCtrlID()));
}

void CPaletteBar::SetColumns(int n)
{
    m_columns = n;
    for (int i = 0; i < GetCount(); ++i) {
        const UINT style = GetButtonStyle(i);
        // With n = 3 the buttons 2, 5 and 8 end their rows. Zero or a negative n clears every
        // wrap, and testing n first keeps the remainder from dividing by zero.
        const bool wrap = n > 0 && (i + 1) % n == 0;
        SetButtonStyle(i, wrap ? style | TBBS_WRAPPED : style & ~TBBS_WRAPPED);
    }
    Invalidate(TRUE);
}

void CPaletteBar::InvalidateButton(int index)
{
    CRect rect;
    if (GetItemRect(index, &rect))
        InvalidateRect(&rect, FALSE);
}

void CPaletteBar::OnRButtonDown(UINT, CPoint point)
{
    ShowToolbarsMenu(this, point);
}

BOOL CPaletteBar::AcceptsClick()
{
    // Without a main frame there is nothing modal to respect, and the click is accepted.
    const CMainFrame* frame = GetMainFrame();
    if (frame && frame->IsModal()) {
        MessageBeep(UINT(-1));
        return FALSE;
    }
    return TRUE;
}

// --- CToolPaletteBar ---------------------------------------------------------------

CToolPaletteBar::CToolPaletteBar() = default;

int CToolPaletteBar::OnCreate(LPCREATESTRUCT cs)
{
    if (CPaletteBar::OnCreate(cs) == -1)
        return -1;
    ApplyBorders(*this, m_borders);
    return 0;
}

void CToolPaletteBar::OnButtonPicked(int)
{
    if (!IsPopup())
        return;
    // After the button has finished with its click.
    const HWND self = GetSafeHwnd();
    // The lambda keeps the handle, not the pointer, and looks the bar up again, as it may have
    // gone by then. Pop-up state and visibility are tested again because either can change before
    // the timer fires.
    QTimer::singleShot(0, GetWidget(), [self] {
        auto* bar = dynamic_cast<CToolPaletteBar*>(CWnd::FromHandle(self));
        CMainFrame* frame = GetMainFrame();
        if (bar && frame && bar->IsPopup() && bar->IsWindowVisible())
            frame->ShowControlBar(bar, FALSE, FALSE);
    });
}

// --- CSmartmouseBar ---------------------------------------------------------------

const std::vector<UINT>& CSmartmouseBar::SnapButtons()
{
    // One button a snap mode; the smart-mouse list names the "nearest"
    // mode 10072 by the bar's 15425.
    static const std::vector<UINT> buttons { 15426, 15427, 15438, 15425, 15429, 15433, 15431,
        15432, 15428, 15439, 15440, 15441, 15442, 15443, 15444, 15445, 10071, 10315, 10212, 15437 };
    return buttons;
}

void CSmartmouseBar::OnUpdateCmdUI(CFrameWnd* target, BOOL)
{
    constexpr UINT kNearest = 10072;
    constexpr UINT kNearestButton = 15425;
    // The style is written only where the check box bit is missing, so repeated updates leave the
    // buttons alone.
    for (int i = 0; i < GetCount(); ++i) {
        const UINT style = GetButtonStyle(i);
        if (!(style & TBBS_SEPARATOR) && !(style & TBBS_CHECKBOX))
            SetButtonStyle(i, style | TBBS_CHECKBOX);
    }
    // Sorts the buttons into the priority order by swapping, with everything before `position`
    // already placed. For priorities 15427, 15426 on a bar starting 15426, 15427, the first step
    // swaps buttons 0 and 1, and the second finds 15426 at 1 and only moves on. A bar already in
    // order is not touched.
    int position = 0;
    for (int command : GetAppContext().smartMousePriority) {
        const UINT id = UINT(command) == kNearest ? kNearestButton : UINT(command);
        const int at = CommandToIndex(id);
        // The first command without a button ends the sorting; the buttons from `position` on keep
        // their order.
        if (at < 0)
            break;
        if (at < position)
            continue; // named twice (10072 and 15425): already in place
        if (at != position && position < GetCount()) {
            // Both buttons are read before either is written, or the first write would lose the
            // one it replaces. With two buttons a row, swapping 1 and 2 leaves the wrap at 1,
            // whichever button stands there.
            UINT idA = 0, styleA = 0, idB = 0, styleB = 0;
            int imageA = 0, imageB = 0;
            GetButtonInfo(position, idA, styleA, imageA);
            GetButtonInfo(at, idB, styleB, imageB);
            // A row's end stays where it is; the rest goes with the button.
            SetButtonInfo(position, idB, (styleB & ~TBBS_WRAPPED) | (styleA & TBBS_WRAPPED), imageB);
            SetButtonInfo(at, idA, (styleA & ~TBBS_WRAPPED) | (styleB & TBBS_WRAPPED), imageA);
        }
        ++position;
    }
    // FALSE is passed whatever the caller asked, so a snap button is not disabled for want of a
    // handler.
    CPaletteBar::OnUpdateCmdUI(target, FALSE);
}

// --- CStandardBar ---------------------------------------------------------------------

CStandardBar::CStandardBar() = default;
CStandardBar::~CStandardBar()
{
    // The window goes while m_zoom and this class's overrides still exist; in the base destructor
    // both would be gone.
    if (m_hWnd)
        DestroyWindow();
}

BOOL CStandardBar::LoadBarBitmap()
{
    if (!LoadStrip(kStandardBar))
        return FALSE;
    BuildZoomCombo();
    SetWindowText("Standard");
    EnableDocking(CBRS_ALIGN_ANY);
    return TRUE;
}

BOOL CStandardBar::BuildZoomCombo()
{
    // Each strip load builds the box anew, because its width, height and font depend on the image
    // size.
    if (m_zoom.GetSafeHwnd())
        m_zoom.DestroyWindow();
    const bool large = GetImageSize().cx >= 24;
    const int width = large ? 75 : 70;
    const int itemHeight = large ? 25 : 16;
    const int fontHeight = large ? 12 : 10;
    const CRect rect(0, 0, width, kDroppedZoomList);
    if (!m_zoom.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWN, rect, this,
            kZoomCombo))
        return FALSE;
    QFont font(QString::fromUtf8(LoadStringOr(102, "Arial").GetString()));
    font.setPixelSize(fontHeight);
    font.setWeight(QFont::Thin);
    if (QWidget* control = m_zoom.GetControlWidget()) {
        control->setFont(font);
        // What is typed stays as typed: "50" is not completed to "500%".
        if (auto* combo = qobject_cast<QComboBox*>(control))
            combo->setCompleter(nullptr);
    }
    // Index -1 sets the height of the closed box's field, not of the list's rows.
    m_zoom.SetItemHeight(-1, UINT(itemHeight));
    for (const char* entry : kZoomEntries)
        m_zoom.AddString(entry);
    m_zoom.SetCurSel(kZoomDefault);
    m_typedZoomPending = FALSE;
    // The box takes the place of a separator as wide as it, after the
    // bar's last button.
    CRect client;
    m_zoom.GetClientRect(&client);
    // Only the first build appends: a bar of 20 buttons gets a separator at 20 and the box's place
    // at 21, which m_zoomSlot remembers. Later builds reuse that slot, so the bar does not grow.
    if (m_zoomSlot < 0 || m_zoomSlot >= GetCount()) {
        std::vector<UINT> ids;
        for (int i = 0; i < GetCount(); ++i)
            ids.push_back(GetItemID(i));
        ids.push_back(ID_SEPARATOR);
        ids.push_back(kZoomCombo);
        // The pictures keep their cells: the strip's order is the bar's.
        SetButtons(ids.data(), int(ids.size()));
        m_zoomSlot = int(ids.size()) - 1;
    }
    const int index = m_zoomSlot;
    // For a separator the last argument is a width in pixels, not a picture cell.
    SetButtonInfo(index, kZoomCombo, TBBS_SEPARATOR, client.Width());
    return TRUE;
}

BOOL CStandardBar::IsTypingZoom() const
{
    if (!m_zoom.GetSafeHwnd())
        return FALSE;
    // The focus may be in a child of the box, such as its edit field, so the parents are searched
    // too.
    for (const CWnd* w = CWnd::GetFocus(); w; w = w->GetParent())
        if (w == &m_zoom)
            return TRUE;
    return FALSE;
}

void CStandardBar::ZoomNotification(UINT code)
{
    CMainFrame* frame = GetMainFrame();
    auto* view = frame ? dynamic_cast<CKrdView*>(frame->GetCurrentView()) : nullptr;
    switch (code) {
    case CBN_SELCHANGE:
        if (view)
            ApplyZoomComboChoice(*view, m_zoom.GetCurSel());
        break;
    case CBN_EDITCHANGE:
        m_typedZoomPending = TRUE;
        break;
    case CBN_KILLFOCUS:
        if (m_typedZoomPending) {
            // Cleared before the text is applied, since the message box in ShowTypedZoom can move
            // the focus again.
            m_typedZoomPending = FALSE;
            // Typing leaves no entry of the list chosen: the typed text
            // counts.
            CString text;
            m_zoom.GetWindowText(text);
            if (view)
                ShowTypedZoom(*view, text);
        }
        break;
    case kSelEndCancel:
        // With typed text pending the focus stays in the box, and the text is still applied on
        // leaving it.
        if (!m_typedZoomPending && view) {
            view->TakeFocus();
            view->UpdateRulers();
        }
        break;
    default:
        break;
    }
}

// The zoom the view took is what the box shows, not what was typed (a
// zoom beyond the view's range is brought into it); a text that is no
// number says so.
void CStandardBar::ShowTypedZoom(CKrdView& view, const CString& text)
{
    bool read = false;
    const double zoom = ApplyTypedZoom(view, text, &read);
    // The box is rewritten before the text is judged, so it shows a real zoom even after a refused
    // entry. Blank text is replaced in this way without a message.
    m_zoom.SetWindowText(ZoomComboText(zoom).c_str());
    CString typed = text;
    typed.Trim();
    if (read || typed.IsEmpty())
        return;
    CString format;
    if (!LoadString(kRangeMessage, format))
        return;
    CString message;
    message.Format(format.GetString(), double(kLeastZoomPercent), double(kMostZoomPercent));
    CMainFrame* frame = GetMainFrame();
    // The former modal state is put back afterwards, so a frame that was already modal stays
    // modal.
    const BOOL wasModal = frame ? frame->SetModalActive(TRUE) : FALSE;
    AfxMessageBox(message.GetString(), MB_OK | MB_ICONEXCLAMATION);
    if (frame)
        frame->SetModalActive(wasModal);
}

LRESULT CStandardBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A nonzero lParam marks a notification from a control; a menu or accelerator command sends 0
    // and goes to the base class.
    if (message == WM_COMMAND && LOWORD(DWORD(wParam)) == kZoomCombo && lParam != 0) {
        ZoomNotification(HIWORD(DWORD(wParam)));
        return 0;
    }
    return CPaletteBar::WindowProc(message, wParam, lParam);
}
