/*
 * Offers twelve window layouts as picture buttons and keeps the chosen index in the public
 * m_layout. OnInitDialog turns an index outside 0 to 11 into 0 before the buttons are used. A
 * click reaches OnCommand, which moves m_layout and repaints the old and the new button. Each
 * repaint arrives in OnDrawItem, which draws the tiles through DrawLayout and inverts the button
 * whose index equals m_layout, so that field is the only record of the selection.
 */
#include "view/default_views_dlg.h"

#include "context/frame_context.h"
#include "geometry/draw_3d_frame.h"
#include "geometry/view_tiling.h"
#include "platform/dc.h"
#include "platform/dialog_controls.h"
#include "platform/gdi_objects.h"

#include <algorithm>

namespace {

constexpr COLORREF kWhite = 0x02FFFFFF;
constexpr COLORREF kTileEdge = 0x02000000;
constexpr COLORREF kMainTile = 0x02C0C0C0;
constexpr UINT kClicked = 0; // BN_CLICKED

// The layout's tiles drawn into `area` as the program lays its windows out
// in an area of that shape (the main, largest tile shaded).
void DrawLayout(CDC& dc, const CRect& area, int layout)
{
    if (area.Width() < 4 || area.Height() < 4)
        return;
    CPoint positions[kMostTiles];
    int heights[kMostTiles] = {};
    int widths[kMostTiles] = {};
    double zooms[kMostTiles] = {};
    // The arrays hold kMostTiles entries, so the count is clamped before it bounds the loop. A
    // result of 0 or less draws no tiles.
    const int count = std::clamp(
        ComputeTileLayoutIn(area.Width(), area.Height(), layout, positions, heights, widths, zooms),
        0, kMostTiles);
    CPen pen(PS_SOLID, 1, kTileEdge);
    CPen* oldPen = dc.SelectObject(&pen);
    for (int i = 0; i < count; ++i) {
        // The last tile computed is the main one. With 4 tiles, index 3 is shaded and 0 to 2 stay
        // white.
        CBrush brush(i == count - 1 ? kMainTile : kWhite);
        CBrush* oldBrush = dc.SelectObject(&brush);
        const int left = area.left + positions[i].x;
        const int top = area.top + positions[i].y;
        dc.Rectangle(left, top, std::min(left + widths[i], int(area.right)),
            std::min(top + heights[i], int(area.bottom)));
        // The brush is destroyed at the end of each pass, so it must be out of the device context
        // by then.
        dc.SelectObject(oldBrush);
    }
    dc.SelectObject(oldPen);
}

} // namespace

CDefaultViewsDlg::CDefaultViewsDlg(CWnd* parent)
    : CDialog(IDD, parent)
{
}

BOOL CDefaultViewsDlg::OnInitDialog()
{
    if (m_layout < 0 || m_layout >= kLayouts)
        m_layout = 0;
    GetFrameContext().CenterWindowOnFrame(this);
    // No data exchange: the buttons show the choice.
    return TRUE;
}

BOOL CDefaultViewsDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(DWORD(wParam));
    if (HIWORD(DWORD(wParam)) == kClicked && id >= IDC_FIRST_LAYOUT
        && id < IDC_FIRST_LAYOUT + kLayouts) {
        const int previous = m_layout;
        m_layout = id - IDC_FIRST_LAYOUT;
        // m_layout has already moved, so the previous button repaints plain and the new one
        // inverted. Clicking the chosen button again repaints it twice with the same result.
        RedrawButton(previous);
        RedrawButton(m_layout);
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CDefaultViewsDlg::RedrawButton(int layout)
{
    if (layout < 0 || layout >= kLayouts)
        return;
    if (CWnd* button = GetDlgItem(IDC_FIRST_LAYOUT + layout)) {
        button->Invalidate(TRUE);
        button->UpdateWindow();
    }
}

void CDefaultViewsDlg::OnDrawItem(int id, LPDRAWITEMSTRUCT dis)
{
    const int layout = id - IDC_FIRST_LAYOUT;
    if (!dis || !dis->pDC || layout < 0 || layout >= kLayouts) {
        CDialog::OnDrawItem(id, dis);
        return;
    }
    CDC& dc = *dis->pDC;
    const CRect rect(dis->rcItem);
    dc.FillSolidRect(&rect, kWhite);
    // The picture keeps the drawing area's shape, 4 pixels in from the frame.
    CRect picture = rect;
    picture.DeflateRect(5, 5);
    DrawLayout(dc, picture, layout);
    Draw3DFrame(&dc, rect.left, rect.top, rect.right, rect.bottom, dis->itemState, 2);
    // Inverting comes last so that it covers the background, tiles and frame together.
    if (layout == m_layout)
        dc.InvertRect(&rect);
}
