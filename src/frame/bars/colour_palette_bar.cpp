// The colour palettes: their colour grid, its separator strip and the picks.
#include "frame/bars/colour_palette_bar.h"

#include "context/app_context.h"
#include "document/krd_doc.h"
#include "frame/main_frame.h"
#include "geometry/draw_3d_frame.h"
#include "platform/sys_colors.h"
#include "ui/framework/color_picker.h"

#include <QTimer>
#include <QWidget>

namespace {

// Shows the frame's colours as a grid of cells and acts on the cell the user picks. A click or key
// in the grid posts the cell number to the bar, whose WindowProc hands it to Pick; by the mode,
// Pick either tells the main frame or runs a command on the selection, and then hides a pop-up
// bar. Colours are read from the frame at each paint and each pick, so no copy has to be kept in
// step. The grid and strip windows are built anew on each load of the bar's bitmap, since their
// size depends on the image size then in force.
constexpr UINT kChangeColor = 10407;
constexpr UINT kChangeOutlineColor = 10410;

// The grid's and the strip's geometry in the two button sets.
struct PaletteGeometry {
    int cell;
    int side; // the grid's width and height
    int stripHeight;
};
// The side must stay eight cells long, 15 * 8 = 120 and 12 * 8 = 96, or the grid window would cut
// cells off or show a bare margin.
constexpr PaletteGeometry kLarge { 15, 120, 20 };
constexpr PaletteGeometry kSmall { 12, 96, 11 };

COLORREF CellColour(int cell)
{
    // Cell 9 (row 1, column 1) reads entry 11. Without a main frame there is no table, and each
    // cell gets the same stand-by colour.
    const CMainFrame* frame = GetMainFrame();
    return frame ? frame->GetPaletteColor(CColourPaletteGrid::EntryOfCell(cell))
                 : PaletteColor(0, 0, 0);
}

bool SameRgb(COLORREF a, COLORREF b)
{
    // The top byte of a COLORREF can hold a palette flag, so only the low 24 bits are compared.
    return (a & 0xFFFFFF) == (b & 0xFFFFFF);
}

} // namespace

// --- CColourPaletteGrid ---------------------------------------------------------

void CColourPaletteGrid::SetCellSize(int side)
{
    // At least 1, because CellAt divides by it.
    m_side = side > 0 ? side : 1;
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

int CColourPaletteGrid::CellAt(CPoint point) const
{
    // Needed before the division, which rounds towards zero: x = -5 would otherwise count as
    // column 0.
    if (point.x < 0 || point.y < 0)
        return -1;
    const int column = point.x / m_side;
    const int row = point.y / m_side;
    if (column >= kSide || row >= kSide)
        return -1;
    // With 15-pixel cells the point (40, 20) is column 2, row 1, so cell 10.
    return row * kSide + column;
}

void CColourPaletteGrid::SetCurSel(int cell)
{
    m_selected = cell >= 0 && cell < kCells ? cell : -1;
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

void CColourPaletteGrid::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
    for (int cell = 0; cell < kCells; ++cell) {
        const int left = (cell % kSide) * m_side;
        const int top = (cell / kSide) * m_side;
        // The fill comes before the frame because both start from the same rectangle, one pixel
        // inside the cell; the other order would paint the frame over.
        dc.FillSolidRect(left + 1, top + 1, m_side - 2, m_side - 2, CellColour(cell) & 0xFFFFFF);
        Draw3DFrame(&dc, left + 1, top + 1, left + m_side - 1, top + m_side - 1,
            cell == m_selected ? UINT(kFramePressed) : 0u, 1);
    }
}

void CColourPaletteGrid::OnLButtonDown(UINT, CPoint point)
{
    const int cell = CellAt(point);
    if (cell < 0)
        return;
    // The arrow keys reach OnKeyDown only while the grid has the focus.
    SetFocus();
    SetCurSel(cell);
    Report(cell);
}

void CColourPaletteGrid::OnKeyDown(UINT nChar, UINT, UINT)
{
    // With nothing selected the arrows count from cell 0, so Right selects cell 1 and Left cell 0.
    int cell = m_selected < 0 ? 0 : m_selected;
    switch (nChar) {
    case VK_LEFT:
        // The arrows stop at the edges and do not wrap: Left on cell 8 stays there instead of
        // going to cell 7 in the row above.
        cell = cell % kSide > 0 ? cell - 1 : cell;
        break;
    case VK_RIGHT:
        cell = cell % kSide < kSide - 1 ? cell + 1 : cell;
        break;
    case VK_UP:
        cell = cell >= kSide ? cell - kSide : cell;
        break;
    case VK_DOWN:
        cell = cell + kSide < kCells ? cell + kSide : cell;
        break;
    case VK_RETURN:
    case VK_SPACE:
        if (m_selected >= 0)
            Report(m_selected);
        return;
    default:
        return;
    }
    // Moving the selection reports nothing; the colour is picked only with Enter or Space.
    SetCurSel(cell);
}

void CColourPaletteGrid::Report(int cell)
{
    // Posted: the pick may hide the palette, which must not happen while
    // the grid's own handler still runs.
    if (CWnd* parent = GetParent())
        parent->PostMessage(kColorGridChosen, WPARAM(cell), 0);
}

// --- CColourPaletteStrip ----------------------------------------------------------

void CColourPaletteStrip::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
    // For a height of 20 the dark line is row 9 and the light one row 10, which together look like
    // a groove.
    const int y = client.Height() / 2;
    dc.FillSolidRect(0, y - 1, client.Width(), 1, GetSysColor(COLOR_BTNSHADOW));
    dc.FillSolidRect(0, y, client.Width(), 1, GetSysColor(COLOR_BTNHIGHLIGHT));
}

// --- CColorPaletteBar ---------------------------------------------------------------

CColorPaletteBar::CColorPaletteBar(int mode)
    : m_mode(mode)
{
}

BOOL CColorPaletteBar::LoadBarBitmap()
{
    // The base class goes first, as BuildControls reads the image size and the button count.
    if (!CPaletteBar::LoadBarBitmap())
        return FALSE;
    // Without its grid the bar still shows its buttons.
    BuildControls();
    return TRUE;
}

BOOL CColorPaletteBar::BuildControls()
{
    // A later load finds the windows of the previous one; they must go before Create can make new
    // ones on the same objects.
    if (m_grid.GetSafeHwnd())
        m_grid.DestroyWindow();
    if (m_strip.GetSafeHwnd())
        m_strip.DestroyWindow();
    const PaletteGeometry& g = GetImageSize().cx >= 24 ? kLarge : kSmall;
    m_grid.SetCellSize(g.cell);
    if (!m_grid.Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, g.side, g.side),
            this, kGridId)
        || !m_strip.Create(
            nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, g.side, g.stripHeight), this, kStripId))
        return FALSE;
    m_grid.SetCurSel(-1);
    SelectColour(GetAppContext().GetCurrentColor());
    // The grid is the first row, the strip the second, the palette's own
    // buttons follow below.
    if (GetCount() < kFirstOwnButton)
        return FALSE;
    // For a separator the last argument is its width, so each of these two keeps a whole row free
    // for its window.
    SetButtonInfo(0, kGridId, TBBS_SEPARATOR | TBBS_WRAPPED, g.side);
    SetButtonInfo(1, kStripId, TBBS_SEPARATOR | TBBS_WRAPPED, g.side);
    return TRUE;
}

void CColorPaletteBar::SelectColour(COLORREF colour, bool any)
{
    // The loop runs on after a match, so of several equal cells the last is selected.
    int found = -1;
    if (any)
        for (int cell = 0; cell < CColourPaletteGrid::kCells; ++cell)
            if (SameRgb(CellColour(cell), colour))
                found = cell;
    m_grid.SetCurSel(found);
}

void CColorPaletteBar::SetOwnCommands(const std::vector<UINT>& commands)
{
    for (std::size_t k = 0; k < commands.size(); ++k) {
        const int index = kFirstOwnButton + int(k);
        if (index >= GetCount())
            break;
        UINT id = 0;
        UINT style = 0;
        int image = 0;
        GetButtonInfo(index, id, style, image);
        if (id != commands[k])
            SetButtonInfo(index, commands[k], style, image);
    }
}

void CColorPaletteBar::Pick(int cell)
{
    CMainFrame* frame = GetMainFrame();
    if (!frame || cell < 0 || cell >= CColourPaletteGrid::kCells)
        return;
    // Kept for the check at the end: the messages sent below run other handlers before they
    // return, and those could destroy this bar.
    const HWND self = GetSafeHwnd();
    switch (m_mode) {
    case kCurrentFillColour:
        frame->SendMessage(CMainFrame::kFillColourPickMessage, WPARAM(cell), 0);
        break;
    case kCurrentColour:
        // The frame's handling recolours a selection's outlines itself.
        frame->SendMessage(CMainFrame::kLineColourPickMessage, WPARAM(cell), 0);
        break;
    default: {
        // WM_COMMAND carries no colour, so the picked one is made the current colour while the
        // command runs. It has to be sent, not posted, because the old colour is put back straight
        // afterwards.
        CAppContext& app = GetAppContext();
        const COLORREF kept = app.GetCurrentColor();
        app.SetCurrentColor(CellColour(cell));
        CKrdDoc* document = frame->GetCurrentDocument();
        if (document && document->HasSelection())
            frame->SendMessage(
                WM_COMMAND, m_mode == kSelectionOutline ? kChangeOutlineColor : kChangeColor, 0);
        app.SetCurrentColor(kept);
        break;
    }
    }
    if (CWnd::FromHandle(self) == this)
        HideIfPopup();
}

void CColorPaletteBar::HideIfPopup()
{
    CMainFrame* frame = GetMainFrame();
    if (frame && IsPopup() && IsWindowVisible())
        frame->ShowControlBar(this, FALSE, FALSE);
}

LRESULT CColorPaletteBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kColorGridChosen) {
        Pick(int(wParam));
        return 0;
    }
    return CPaletteBar::WindowProc(message, wParam, lParam);
}

void CColorPaletteBar::OnButtonPicked(int)
{
    if (!IsPopup())
        return;
    // After the button has finished with its click.
    const HWND self = GetSafeHwnd();
    QTimer::singleShot(0, GetWidget(), [self] {
        if (auto* bar = dynamic_cast<CColorPaletteBar*>(CWnd::FromHandle(self)))
            bar->HideIfPopup();
    });
}
