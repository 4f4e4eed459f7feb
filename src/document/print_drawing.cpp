/*
 * Draws the marks and number of a printed panel and lays out folded cards. The card boxes are
 * plain arithmetic in world units with y upward, while the drawing functions work on the device
 * context they are given. A folded card runs the document's drawing pass up to twice, once for
 * each half of the sheet, and restores the context after each pass.
 */
#include "document/print_drawing.h"

#include "context/app_context.h"
#include "document/krd_doc.h"
#include "geometry/point3d.h"
#include "platform/dc.h"
#include "platform/gdi_objects.h"

#include <cstdio>

void DrawPanelMarks(CDC* dc, const CRect& box, int kind, int dpiX, int dpiY)
{
    if (kind != 1 && kind != 2)
        return;
    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    CPen* oldPen = dc->SelectObject(&pen);
    const int l = box.left, t = box.top, r = box.right, b = box.bottom;
    if (kind == 2) {
        dc->MoveTo(l, t);
        dc->LineTo(r, t);
        dc->LineTo(r, b);
        dc->LineTo(l, b);
        dc->LineTo(l, t);
    } else {
        const int ax = dpiX / 4, ay = dpiY / 4;
        const POINT corners[4] = { { l, t }, { r, t }, { l, b }, { r, b } };
        for (int i = 0; i < 4; ++i) {
            // The signs point each arm into the box: corner 1, the top right, gets sx -1 and sy 1,
            // so its arms run left and down.
            const int sx = i % 2 == 0 ? 1 : -1, sy = i < 2 ? 1 : -1;
            dc->MoveTo(corners[i].x + sx * ax, corners[i].y);
            dc->LineTo(corners[i].x, corners[i].y);
            dc->LineTo(corners[i].x, corners[i].y + sy * ay);
        }
    }
    // The old pen must go back before `pen` is destroyed on return.
    dc->SelectObject(oldPen);
}

void DrawPanelNumber(CDC* dc, int x, int y, int column, int row, int dpiY)
{
    CFont font;
    font.CreateFont(
        dpiY / 8, 0, 0, 0, FW_LIGHT, 0, 0, 0, ANSI_CHARSET, 0, 0, PROOF_QUALITY, 38, nullptr);
    CFont* oldFont = dc->SelectObject(&font);
    dc->SetBkColor(PaletteColor(255, 255, 255));
    dc->SetBkMode(OPAQUE);
    const UINT oldAlign = dc->SetTextAlign(TA_BOTTOM);
    char label[64];
    std::snprintf(label, sizeof label, " (%d,%d) ", column, row);
    dc->TextOut(x, y, CString(label));
    dc->SetTextAlign(oldAlign);
    dc->SelectObject(oldFont);
}

bool IsFoldedCard(const CKrdDoc& document)
{
    const int kind = document.GetPageLayoutKind();
    return kind == 4 || kind == 5;
}

// The left margin is used on both sides, which keeps the box centred on x = 0. For 8.5 by 11 paper
// with margins of 0.5 and a unit of 1 it runs from (-3.65, 10.4) to (3.65, 5.5).
void FoldedCardBox(double paperWidth, double paperHeight, double marginLeft, double marginTop,
    double unit, CPoint3D* topLeft, CPoint3D* bottomRight)
{
    *topLeft = CPoint3D(
        (-paperWidth / 2 + marginLeft + 0.1) * unit, (paperHeight - marginTop - 0.1) * unit, 0);
    *bottomRight = CPoint3D((paperWidth / 2 - marginLeft - 0.1) * unit, paperHeight / 2 * unit, 0);
}

void FoldedCardPrintable(double paperWidth, double paperHeight, double marginLeft, double marginTop,
    double marginRight, double marginBottom, double unit, CPoint3D* topLeft, CPoint3D* bottomRight)
{
    *topLeft = CPoint3D((-paperWidth / 2 + marginLeft) * unit, (paperHeight - marginTop) * unit, 0);
    *bottomRight = CPoint3D((paperWidth / 2 - marginRight) * unit, marginBottom * unit, 0);
}

void DrawFoldedCard(CKrdDoc& document, CDC* dc, CViewPort* view, const CRect& sheet,
    const CRect& clip, int flags, int selectedOnly)
{
    // Both halves share this edge, so they neither overlap nor leave a gap. With an odd height the
    // lower half gets the extra unit.
    const int middle = sheet.top + sheet.Height() / 2;
    const CRect upper(sheet.left, sheet.top, sheet.right, middle);
    const CRect lower(sheet.left, middle, sheet.right, sheet.bottom);

    CRect outside;
    if (outside.IntersectRect(lower, clip)) {
        const int saved = dc->SaveDC();
        dc->IntersectClipRect(&outside);
        document.DrawEntities(dc, view, nullptr, flags, selectedOnly, 0);
        // Without this the lower half's clip would remain, and the upper pass could draw nothing.
        dc->RestoreDC(saved);
    }
    CRect inside;
    if (inside.IntersectRect(upper, clip) && upper.Width() > 0 && upper.Height() > 0) {
        const int saved = dc->SaveDC();
        // Clipping takes logical coordinates, so it is set before the mapping is turned.
        dc->IntersectClipRect(&inside);
        // The upper half turned about its own middle lands on itself: what
        // the view puts at (x, y) is drawn at (l + r - x, t + b - y).
        dc->SetMapMode(MM_ANISOTROPIC);
        dc->SetWindowOrg(0, 0);
        dc->SetWindowExt(-upper.Width(), -upper.Height());
        dc->SetViewportExt(upper.Width(), upper.Height());
        // For an upper half of 100 by 50 at (0,0) the origin is (100,50), and the negative extents
        // send (10,5) to (90,45).
        dc->SetViewportOrg(upper.left + upper.right, upper.top + upper.bottom);
        document.DrawEntities(dc, view, nullptr, flags, selectedOnly, 0);
        dc->RestoreDC(saved);
    }
}
