// The page drawn under every drawing.
#include "render/page_boundary.h"

#include "platform/dc.h"
#include "platform/kept_ink.h"
#include "render/polyline.h"
#include "render/render_view.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr COLORREF kPaletteRelative = 0x02000000;

COLORREF Inverted(COLORREF c)
{
    return RGB(BYTE(255 - GetRValue(c)), BYTE(255 - GetGValue(c)), BYTE(255 - GetBValue(c)));
}

// Each channel less 127, wrapping: a darker shade of light paper.
COLORREF Shaded(COLORREF c)
{
    return RGB(BYTE(GetRValue(c) - 127), BYTE(GetGValue(c) - 127), BYTE(GetBValue(c) - 127));
}

// The page's pens and brush, one kept for each part and each of the two
// looks (decorated or all paper): made each pass, they cost about a tenth of
// a click's repaint. Each part takes one a pass, so that none is replaced
// while another of the same pass is selected.
enum class PagePen { Border, Shadow, Margins };

CPen& PagePenFor(PagePen part, int style, int width, COLORREF colour)
{
    static auto* pens = new KeptInk<CPen, 2>[3];
    return pens[int(part)].For(
        colour, [style, width](COLORREF c) { return new CPen(style, width, c); });
}

CBrush& PaperBrush(COLORREF colour)
{
    static auto* brushes = new KeptInk<CBrush, 2>;
    return brushes->For(colour, [](COLORREF c) { return new CBrush(c); });
}

// The pixels a segment between two device points covers, grown by `grow`
// on every side for its pen.
CRect SegmentBand(CPoint a, CPoint b, int grow)
{
    CRect band(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1,
        std::max(a.y, b.y) + 1);
    band.InflateRect(grow, grow);
    return band;
}

// Whether the context shows anything of the lines between the device
// points: each segment's box, grown for the pen and the rounding of its ends
// (a clipped end lies on the segment). Ends off the number line count as
// shown.
bool ShowsAnySegment(CDC* dc, const CPoint3D* device, int count)
{
    // The clip's box first (grown for its rounding to logical units): a
    // segment beside it is not shown.
    CRect box;
    if (dc->GetClipBox(&box) == NULLREGION)
        return false;
    box.InflateRect(2, 2);
    for (int i = 0; i + 1 < count; ++i) {
        const CPoint3D& a = device[i];
        const CPoint3D& b = device[i + 1];
        if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x)
            || !std::isfinite(b.y))
            return true;
        const CRect band = SegmentBand(CPoint(RoundDevice(a.x), RoundDevice(a.y)),
            CPoint(RoundDevice(b.x), RoundDevice(b.y)), 2);
        CRect common;
        if (common.IntersectRect(band, box) && dc->RectVisible(&band))
            return true;
    }
    return false;
}

// The printer margins inside the page, and the card's fold line when its
// inside page is shown. Left out where the context shows nothing of them (a
// repaint of a few damaged rectangles inside the margins or off the page);
// a printer's context draws them always.
void DrawMargins(CDC* dc, CViewPort* view, const PageSetup& page, COLORREF colour)
{
    const double u = page.drawingUnit;
    const double left = page.origin.x + page.marginLeft * u;
    const double right = page.origin.x + (page.width - page.marginRight) * u;
    const double bottom = page.origin.y + page.marginBottom * u;
    const double top = page.origin.y + (page.height - page.marginTop) * u;
    const double z = page.origin.z;
    const CPoint3D outline[5] = { { left, bottom, z }, { right, bottom, z }, { right, top, z },
        { left, top, z }, { left, bottom, z } };
    const bool folded = (page.layoutKind == 4 || page.layoutKind == 5) && page.cardPage == 2;
    const double middle = (left + right) / 2.0;
    const CPoint3D fold[2] = { { middle, bottom, z }, { middle, top, z } };
    if (!dc->IsPrinting()) {
        CPoint3D device[5];
        ViewPortOf(view).WorldToDeviceCached(outline, device, 5);
        bool shown = ShowsAnySegment(dc, device, 5);
        if (!shown && folded) {
            ViewPortOf(view).WorldToDeviceCached(fold, device, 2);
            shown = ShowsAnySegment(dc, device, 2);
        }
        if (!shown)
            return;
    }
    CPen* old = dc->SelectObject(&PagePenFor(PagePen::Margins, PS_DOT, 1, colour));
    DrawClippedPolyline(dc, view, outline, 5, kCachedTransform);
    if (folded)
        DrawClippedPolyline(dc, view, fold, 2, kCachedTransform);
    dc->SelectObject(old);
}

// A wide piece of the page's shadow, from the current position: drawn only
// where the context shows something of it (a repaint of a few damaged
// rectangles seldom meets it); the position moves on either way.
void ShadowTo(CDC* dc, int x, int y, int width)
{
    const CRect band = SegmentBand(dc->GetCurrentPosition(), CPoint(x, y), width);
    if (dc->IsPrinting() || dc->RectVisible(&band))
        dc->LineTo(x, y);
    else
        dc->MoveTo(x, y);
}

} // namespace

void DrawPageBoundary(CDC* dc, CViewPort* view, int decorate)
{
    if (!dc)
        return;
    const PageSetup page = ViewPortOf(view).GetPageSetup();
    if (page.paperBoundaryHidden && decorate) {
        if (page.showGrid)
            ViewPortOf(view).DrawGrid(dc, page.gridType);
        return;
    }
    const double w = page.width * page.drawingUnit, h = page.height * page.drawingUnit;
    const CPoint3D& o = page.origin;
    const CPoint3D world[4] = { o, o.Offset(w, 0, 0), o.Offset(w, h, 0), o.Offset(0, h, 0) };
    CPoint3D device[4];
    ViewPortOf(view).WorldToDeviceCached(world, device, 4);
    ViewPortOf(view).SetPageDeviceRect(RECT { TruncateDevice(device[0].x),
        TruncateDevice(device[0].y), TruncateDevice(device[1].x), TruncateDevice(device[2].y) });

    const COLORREF paper = page.paperColour;
    const int x1 = RoundDevice(device[0].x), y1 = RoundDevice(device[0].y);
    const int x3 = RoundDevice(device[2].x), y3 = RoundDevice(device[2].y);
    CPen& border = PagePenFor(
        PagePen::Border, PS_SOLID, 1, decorate ? Inverted(paper) | kPaletteRelative : paper);
    CPen* oldPen = dc->SelectObject(&border);
    CBrush* oldBrush = dc->SelectObject(&PaperBrush(paper));
    dc->Rectangle(x1, y1, x3, y3);
    if (page.showGrid)
        ViewPortOf(view).DrawGrid(dc, page.gridType);

    constexpr int kShadowWidth = 4;
    dc->SelectObject(&PagePenFor(PagePen::Shadow, PS_SOLID, kShadowWidth,
        decorate ? Shaded(paper) | kPaletteRelative : paper));
    dc->MoveTo(x1 + 7, y1 + 2);
    ShadowTo(dc, x3 + 2, y1 + 2, kShadowWidth);
    ShadowTo(dc, x3 + 2, y3 + 6, kShadowWidth);
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);

    if (!page.showGrid)
        DrawMargins(dc, view, page, decorate ? 0x02808080 : paper);
}
