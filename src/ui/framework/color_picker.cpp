/*
 * Lets the user pick a colour from a button that drops down a popup with a grid of table colours.
 * The grid posts the chosen cell to the popup, which sends one final message to the button and
 * then closes itself. The button stores the colour and tells its own parent, first that the popup
 * closed and then how it ended. The popup lives on the heap and deletes itself with its window, so
 * the button remembers its handle and not a pointer. The colour table and the custom chooser are
 * shared by all pickers and should be set before one is used.
 */
#include "ui/framework/color_picker.h"

#include "geometry/draw_3d_frame.h"
#include "platform/cstring_qt.h"
#include "platform/ddx.h"
#include "platform/sys_colors.h"

#include <QColor>
#include <QColorDialog>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace {

// Both start out null: without a table the grid paints no cells, and without a chooser MoreColors
// falls back to ChooseWithQt.
ColorTableSource s_tableSource = nullptr;
CustomColorChooser s_chooser = nullptr;

// The popup's private message that closes it once the handler that chose
// has returned (the chosen control must not go while it still runs).
constexpr UINT kClosePopup = WM_USER + 0x2A0;

// Runs Qt's colour dialog and returns when it closes. On cancel it returns false and leaves chosen
// untouched, so the caller needs a value of its own ready.
bool ChooseWithQt(COLORREF initial, CWnd* parent, COLORREF& chosen)
{
    const QColor start(GetRValue(initial), GetGValue(initial), GetBValue(initial));
    QColorDialog dialog(start, parent ? parent->GetWidget() : nullptr);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QColor c = dialog.selectedColor();
    chosen = RGB(BYTE(c.red()), BYTE(c.green()), BYTE(c.blue()));
    return true;
}

CRect ScreenRect()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return CRect(0, 0, 1024, 768);
    const QRect r = screen->geometry();
    // QRect counts its last pixel as inside while CRect's right and bottom lie one past it: a
    // screen 1920 wide has right() 1919 and needs 1920 here.
    return CRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
}

// A colour with its palette flag taken off, as the screen shows it.
COLORREF Plain(COLORREF c)
{
    return c & 0x00FFFFFF;
}

} // namespace

const ColorPickerMessages& GetColorPickerMessages()
{
    // Registered once, on first use. The numbers are known only at run time, so the window
    // procedures compare them with if and cannot use case labels.
    static const ColorPickerMessages messages {
        RegisterWindowMessage("TessalySelectionChange"),
        RegisterWindowMessage("TessalyDropDown"),
        RegisterWindowMessage("TessalyCloseUp"),
        RegisterWindowMessage("TessalySelectionEndOK"),
        RegisterWindowMessage("TessalySelectionEndCancel"),
        RegisterWindowMessage("TessalyMoreColor"),
    };
    return messages;
}

void SetColorTableSource(ColorTableSource source)
{
    s_tableSource = source;
}
ColorTableSource GetColorTableSource()
{
    return s_tableSource;
}
void SetCustomColorChooser(CustomColorChooser chooser)
{
    s_chooser = chooser;
}

// --- CColorGridList ---------------------------------------------------------

void CColorGridList::SetCellSize(BOOL large)
{
    m_cell = large ? CSize(15, 15) : CSize(12, 12);
    m_separator = large ? CSize(120, 20) : CSize(96, 12);
    Invalidate(FALSE);
}

int CColorGridList::CellAt(CPoint point) const
{
    // Tested before dividing, because integer division rounds toward zero: -5 / 12 is 0 and would
    // count as the first column.
    if (point.x < 0 || point.y < 0)
        return -1;
    const int column = point.x / m_cell.cx;
    const int row = point.y / m_cell.cy;
    if (column >= kColumns || row >= kRows)
        return -1;
    // Cells are numbered down each column and then on to the next; OnPaint undoes this with i /
    // kRows and i % kRows, so the two must change together.
    return column * kRows + row;
}

void CColorGridList::SetCurSel(int index)
{
    // An index outside the grid clears the selection.
    m_selected = index >= 0 && index < kColumns * kRows ? index : -1;
    Invalidate(FALSE);
}

void CColorGridList::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    dc.FillSolidRect(&client, face);
    // Without the colour table the cells stay blank.
    const ColorTableSource source = s_tableSource;
    if (!source)
        return;
    for (int i = 0; i < kColumns * kRows; ++i) {
        const int left = (i / kRows) * m_cell.cx;
        const int top = (i % kRows) * m_cell.cy;
        // Each cell is drawn one pixel in from its edges, so a 15-pixel cell gets a 13-pixel patch
        // and neighbours stay two pixels apart.
        dc.FillSolidRect(
            left + 1, top + 1, m_cell.cx - 2, m_cell.cy - 2, Plain(source(ColorGridEntry(i))));
        Draw3DFrame(&dc, left + 1, top + 1, left + m_cell.cx - 1, top + m_cell.cy - 1,
            i == m_selected ? UINT(kFramePressed) : 0u, 1);
    }
}

void CColorGridList::OnLButtonDown(UINT, CPoint point)
{
    const int cell = CellAt(point);
    if (cell < 0)
        return;
    SetCurSel(cell);
    // Posted and not sent, so this handler has returned before the popup acts on the choice and
    // starts to close.
    if (CWnd* parent = GetParent())
        parent->PostMessage(kColorGridChosen, WPARAM(cell), 0);
}

// Arrow keys only move the selection; Enter or Space reports it. Because cells run down the
// columns, left and right step by kRows and up and down by 1, crossing into the next column at the
// ends. Steps past either end stop at the first or last cell.
void CColorGridList::OnKeyDown(UINT nChar, UINT, UINT)
{
    int cell = m_selected < 0 ? 0 : m_selected;
    switch (nChar) {
    case VK_LEFT:
        cell = std::max(0, cell - kRows);
        break;
    case VK_RIGHT:
        cell = std::min(kColumns * kRows - 1, cell + kRows);
        break;
    case VK_UP:
        cell = std::max(0, cell - 1);
        break;
    case VK_DOWN:
        cell = std::min(kColumns * kRows - 1, cell + 1);
        break;
    case VK_RETURN:
    case VK_SPACE:
        // With nothing selected there is nothing to report, and the popup stays open.
        if (m_selected >= 0)
            if (CWnd* parent = GetParent())
                parent->PostMessage(kColorGridChosen, WPARAM(m_selected), 0);
        return;
    case VK_ESCAPE:
        if (CWnd* parent = GetParent())
            parent->PostMessage(GetColorPickerMessages().selectionEndCancel, 0, 0);
        return;
    default:
        return;
    }
    SetCurSel(cell);
}

void CColorGridList::OnKillFocus(CWnd* newWnd)
{
    CWnd* parent = GetParent();
    if (!parent || !newWnd)
        return; // the focus left the program: the popup stays
    // Moving to one of the popup's own buttons or to the popup itself is no cancel; without this
    // test those buttons would close it before their click counted.
    if (newWnd->GetParent() == parent || newWnd == parent)
        return;
    parent->PostMessage(GetColorPickerMessages().selectionEndCancel, 0, LPARAM(newWnd->m_hWnd));
}

// --- CColorPopup ------------------------------------------------------------

CColorPopup::CColorPopup(COLORREF initial, BOOL noFill, CWnd* owner, int kind)
    : m_kind(kind)
    , m_owner(owner ? owner->m_hWnd : nullptr)
    , m_initial(initial)
    , m_chosen(initial)
    , m_noFill(noFill)
{
}

// Moves the popup left until it fits the screen's width, but not past 0. If it would run off the
// bottom it flips above the owner: with at.y on the owner's bottom edge, its own bottom then lies
// on the owner's top edge.
CPoint CColorPopup::Place(CPoint at, const CRect& screen, int ownerHeight)
{
    CPoint p = at;
    if (p.x + kWidth > screen.right)
        p.x = screen.right - kWidth;
    if (p.x < 0)
        p.x = 0;
    if (p.y + kHeight > screen.bottom)
        p.y -= ownerHeight + kHeight;
    return p;
}

// Creates and shows the popup, using the owner as parent when none is given. After FALSE the
// object no longer exists, so the caller must not touch its pointer again.
BOOL CColorPopup::Popup(int x, int y, UINT, CWnd* parent)
{
    CWnd* owner = CWnd::FromHandle(m_owner);
    if (!parent)
        parent = owner;
    int ownerHeight = 0;
    if (owner) {
        CRect r;
        owner->GetWindowRect(&r);
        ownerHeight = r.Height();
    }
    const CPoint at = Place(CPoint(x, y), ScreenRect(), ownerHeight);
    // A creation that fails after the window was begun tears it down, which
    // deletes the popup; otherwise it is deleted here. Either way it is gone.
    bool gone = false;
    m_goneFlag = &gone;
    if (!CreateEx(0, nullptr, "", WS_POPUP | WS_BORDER,
            CRect(at.x, at.y, at.x + kWidth, at.y + kHeight), parent, 0)) {
        if (!gone)
            delete this;
        return FALSE;
    }
    // The flag is a local of this call, so the pointer to it must be cleared before returning.
    m_goneFlag = nullptr;
    ShowWindow(SW_SHOW);
    // The grid needs the focus for its arrow keys, and losing it is what closes the popup on a
    // click elsewhere.
    m_grid.SetFocus();
    return TRUE;
}

// Any child that cannot be created returns -1, which makes the whole creation fail and CreateEx
// return FALSE in Popup.
int CColorPopup::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    SetBackgroundColor(GetSysColor(COLOR_BTNFACE));
    const int gridLeft = (kWidth - 120) / 2;
    const int gridSide = CColorGridList::kColumns * m_grid.GetCellSize().cx;
    if (!m_grid.Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP,
            CRect(gridLeft, 3, gridLeft + gridSide, 3 + gridSide), this, kColorGridId))
        return -1;
    const int buttonTop = 3 + gridSide + 15;
    const CRect button(gridLeft, buttonTop, gridLeft + 120, buttonTop + 30);
    // The wide button is always created but stays hidden when No Fill is offered. Two buttons of
    // 56 then share its 120 pixels, with 8 left between them.
    if (!m_more.Create("More Colors...", WS_CHILD | (m_noFill ? 0 : WS_VISIBLE) | WS_TABSTOP,
            button, this, kMoreColorsId))
        return -1;
    if (m_noFill) {
        if (!m_noFillButton.Create("No Fill", WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                CRect(button.left, button.top, button.left + 56, button.top + 24), this, kNoFillId)
            || !m_moreSmall.Create("More...", WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                CRect(button.right - 56, button.top, button.right, button.top + 24), this, kMoreId))
            return -1;
    }
    return 0;
}

void CColorPopup::OnPaint()
{
    CPaintDC dc(this);
    // The separator line under the grid.
    const int gridLeft = (kWidth - 120) / 2;
    // Eight pixels into the 15-pixel gap that OnCreate leaves between grid and buttons; both
    // methods work out the position separately and must agree. The dark line over a light one
    // looks engraved.
    const int y = 3 + CColorGridList::kColumns * m_grid.GetCellSize().cx + 8;
    dc.FillSolidRect(gridLeft, y, 120, 1, GetSysColor(COLOR_BTNSHADOW));
    dc.FillSolidRect(gridLeft, y + 1, 120, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
}

BOOL CColorPopup::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    // A non-zero lParam means the command came from a control and not from a menu or an
    // accelerator.
    if (HIWORD(wParam) == BN_CLICKED && lParam) {
        if (id == kNoFillId) {
            m_chosen = m_initial = kNoFillColor;
            Finish(GetColorPickerMessages().selectionEndOK, kNoFillColor);
            return TRUE;
        }
        if (id == kMoreColorsId || id == kMoreId) {
            // The dialog runs after the click has returned.
            PostMessage(kClosePopup, 1, 0);
            return TRUE;
        }
    }
    return CWnd::OnCommand(wParam, lParam);
}

void CColorPopup::OnKeyDown(UINT nChar, UINT, UINT)
{
    if (nChar == VK_ESCAPE)
        Finish(GetColorPickerMessages().selectionEndCancel, m_initial);
}

void CColorPopup::MoreColors()
{
    CWnd* owner = CWnd::FromHandle(m_owner);
    // The top-most enabled window of the owner's chain is disabled while the
    // dialog runs, so nothing else is clicked meanwhile.
    CWnd* top = nullptr;
    // The walk goes on to the end of the parent chain, so the last enabled window found is the
    // outermost one.
    for (CWnd* w = owner; w; w = w->GetParent())
        if (w->IsWindowEnabled())
            top = w;
    if (top)
        top->EnableWindow(FALSE);
    COLORREF chosen = m_initial;
    const bool ok = (s_chooser ? s_chooser : ChooseWithQt)(m_initial, this, chosen);
    // The window may have been destroyed while the dialog ran, so its handle is checked before it
    // is enabled again.
    if (top && IsWindow(top->m_hWnd))
        top->EnableWindow(TRUE);
    // A cancelled dialog also ends with moreColor, but carries the initial colour, so the button
    // keeps the one it had.
    m_chosen = ok ? chosen : m_initial;
    Finish(GetColorPickerMessages().moreColor, m_chosen);
}

void CColorPopup::Finish(UINT message, COLORREF colour)
{
    // Only the first outcome counts. The flag is set before the send because the owner's handler
    // can bring on further messages, such as a cancel from a lost focus, which would otherwise
    // report a second result.
    if (m_finished)
        return;
    m_finished = true;
    // Sent, so the owner has handled the result before the popup goes; the closing is posted, so
    // the handler that called Finish can return first.
    if (m_owner)
        ::SendMessage(m_owner, message, WPARAM(colour), LPARAM(m_kind));
    PostMessage(kClosePopup, 0, 0);
}

LRESULT CColorPopup::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const ColorPickerMessages& m = GetColorPickerMessages();
    if (message == kColorGridChosen) {
        const int cell = int(wParam);
        const ColorTableSource source = s_tableSource;
        // Without a table the choice is reported as colour 0, black.
        const COLORREF colour = source ? source(ColorGridEntry(cell)) : 0;
        m_chosen = m_initial = colour;
        Finish(m.selectionEndOK, colour);
        return 0;
    }
    if (message == m.selectionEndCancel) {
        m_chosen = m_initial;
        Finish(m.selectionEndCancel, m_initial);
        return 0;
    }
    if (message == kClosePopup) {
        // A 1 asks for the colour dialog first; MoreColors then calls Finish, which posts the 0
        // that destroys the window. If a result has already been sent, the 1 closes the popup as
        // well.
        if (wParam == 1 && !m_finished) {
            MoreColors();
            return 0;
        }
        DestroyWindow();
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CColorPopup::PostNcDestroy()
{
    // The last message of the window's life frees the object, so a popup must be made with new.
    delete this;
}

// --- CColorButton -----------------------------------------------------------

CColorButton::CColorButton()
    : m_color1(GetSysColor(COLOR_BTNFACE))
    , m_color2(GetSysColor(COLOR_BTNTEXT))
{
}

BOOL CColorButton::Create(LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(nullptr, text, style | WS_CHILD, rect, parent, id);
}

int CColorButton::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    Fit();
    return 0;
}

// Sets the button's height and arrow and keeps a least width. With s at 16 the least width is 2 *
// 2 + 2 * 16 = 36 and the height is 20 whatever was asked for. At a width of 100 the arrow runs
// from 82 to 98.
void CColorButton::Fit()
{
    // Edge 2 pixels, thumbs 16: the arrow is a 16-pixel square.
    constexpr int edge = 2;
    constexpr int s = std::max(5 * edge, 16);
    CRect r;
    GetWindowRect(&r);
    // A child window is moved in its parent's coordinates, while GetWindowRect gives those of the
    // screen.
    if (CWnd* parent = GetParent())
        parent->ScreenToClient(&r);
    const int width = std::max<int>(r.Width(), 2 * edge + 2 * s);
    const int height = s + 2 * edge;
    MoveWindow(r.left, r.top, width, height, TRUE);
    m_arrow = CRect(width - s - edge, edge, width - edge, height - edge);
}

void CColorButton::SetColor(COLORREF colour)
{
    (m_slotMode == 1 ? m_color2 : m_color1) = colour;
    // Before the window exists the colour is only stored, and the first paint shows it.
    if (m_hWnd) {
        Invalidate(TRUE);
        UpdateWindow();
    }
}

void CColorButton::OnPaint()
{
    CPaintDC dc(this);
    CRect r;
    GetClientRect(&r);
    const bool pushed = m_popupOpen;
    // The arrow as a scroll bar's down arrow.
    dc.FillSolidRect(&m_arrow, GetSysColor(COLOR_BTNFACE));
    Draw3DFrame(&dc, m_arrow.left, m_arrow.top, m_arrow.right, m_arrow.bottom,
        pushed ? UINT(kFramePressed) : 0u, 1);
    const CPoint mid((m_arrow.left + m_arrow.right) / 2, (m_arrow.top + m_arrow.bottom) / 2);
    const POINT tri[3]
        = { { mid.x - 4, mid.y - 2 }, { mid.x + 4, mid.y - 2 }, { mid.x, mid.y + 2 } };
    CBrush black(RGB(0, 0, 0));
    CBrush* oldBrush = dc.SelectObject(&black);
    dc.Polygon(tri, 3);
    dc.SelectObject(oldBrush);
    Draw3DFrame(&dc, r.left, r.top, r.right, r.bottom, 0, -2);
    CRect inside(r.left + 2, r.top + 2, m_arrow.left, r.bottom - 2);
    // With no fill chosen, the inside keeps the background it already has.
    if (m_color1 != kNoFillColor)
        dc.FillSolidRect(&inside, Plain(m_color1));
    CString text;
    GetWindowText(text);
    if (!text.IsEmpty()) {
        // Picks a readable text colour from the sum of the three parts, at most 765: yellow gives
        // 510 and black text, pure blue 255 and white text.
        const int sum = GetRValue(m_color1) + GetGValue(m_color1) + GetBValue(m_color1);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(sum >= 384 ? RGB(0, 0, 0) : RGB(255, 255, 255));
        dc.DrawText(text, &inside, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    if (CWnd::GetFocus() == this) {
        CRect focus = r;
        focus.DeflateRect(1, 1);
        dc.DrawFocusRect(&focus);
    }
}

CColorPopup* CColorButton::GetPopup() const
{
    // Looked up by handle each time, so a popup that is already gone gives null and not a dangling
    // pointer.
    return dynamic_cast<CColorPopup*>(CWnd::FromHandle(m_popup));
}

void CColorButton::OpenPopup()
{
    // Both the flag and a living popup are needed to refuse, so a flag left over from a vanished
    // popup does not block the button.
    if (m_popupOpen && GetPopup())
        return;
    m_popupOpen = TRUE;
    CRect r;
    GetWindowRect(&r);
    auto* popup = new CColorPopup(GetColor(), m_noFill, this, 0);
    // A failed popup has deleted itself, so only the flag is taken back.
    if (!popup->Popup(r.left, r.bottom, kColorPopupTemplate)) {
        m_popupOpen = FALSE;
        return;
    }
    m_popup = popup->m_hWnd;
    Invalidate(FALSE);
    TellParent(GetColorPickerMessages().dropDown, GetColor());
}

void CColorButton::OnLButtonDown(UINT, CPoint)
{
    OpenPopup();
}

void CColorButton::OnKeyDown(UINT nChar, UINT, UINT)
{
    if (nChar == VK_SPACE || nChar == VK_RETURN || nChar == VK_DOWN)
        OpenPopup();
}

void CColorButton::TellParent(UINT message, COLORREF colour)
{
    // The control id in lParam lets a parent with several colour buttons tell them apart.
    if (CWnd* parent = GetParent())
        parent->SendMessage(message, WPARAM(colour), LPARAM(GetDlgCtrlID()));
}

LRESULT CColorButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const ColorPickerMessages& m = GetColorPickerMessages();
    const COLORREF colour = COLORREF(wParam);
    // A colour from the dialog reaches the parent as selectionEndOK too, so the parent handles one
    // message for both ways of choosing.
    if (message == m.selectionEndOK || message == m.moreColor) {
        // The popup state is cleared before the parent is told, so a handler there sees the button
        // closed and can open it again.
        m_popupOpen = FALSE;
        m_popup = nullptr;
        SetColor(colour);
        TellParent(m.closeUp, colour);
        TellParent(m.selectionEndOK, colour);
        return 0;
    }
    if (message == m.selectionEndCancel) {
        m_popupOpen = FALSE;
        m_popup = nullptr;
        // The cancel carries the colour the popup started with, which undoes anything shown by
        // selectionChange while tracking.
        SetColor(colour);
        TellParent(m.closeUp, colour);
        TellParent(m.selectionEndCancel, colour);
        return 0;
    }
    if (message == m.selectionChange) {
        // Without tracking, a passing colour is only handed on to the parent and the button keeps
        // its own.
        if (m_track)
            SetColor(colour);
        TellParent(m.selectionChange, colour);
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void DDX_ColorButton(CDataExchange* dx, int id, COLORREF& colour)
{
    auto* button = dynamic_cast<CColorButton*>(dx->PrepareCtrl(id));
    // If the control is missing or of another class, nothing is exchanged and colour keeps its
    // value.
    if (!button)
        return;
    if (dx->m_bSaveAndValidate)
        colour = button->GetColor();
    else
        button->SetColor(colour);
}
