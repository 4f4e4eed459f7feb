/*
 * Draws a view's grid as short or long world segments, in a dotted fine pass and a solid coarser
 * one, or in a single pass. DrawGrid picks the divisors from the zoom and the document's spacing
 * type. Each pass then reads the area, origin and pixel size afresh, and turns them into ranges of
 * whole multiples of the step. The off-screen flag and the pen are changed for the drawing and put
 * back afterwards.
 */
#include "view/view_grid.h"

#include "context/app_context.h"
#include "context/frame_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "platform/dc.h"
#include "platform/gdi_objects.h"
#include "render/line_settings.h"
#include "render/polyline.h"
#include "view/krd_view.h"

#include <algorithm>
#include <cmath>

namespace {

// Fine steps per drawing unit before the zoom multiplies them. Spacing type 0 uses the number
// whole, type 1 half of it and type 2 a quarter: 4, 2 and 1 steps up to 100 %.
constexpr int kFineDivisor = 4;
constexpr int kTickPixels = 5;
constexpr double kLeastDotStepPixels = 3.0;

// What one pass of the grid reads of the document, the application, the
// main frame and the view.
struct GridFrame {
    double left = 0.0, bottom = 0.0, right = 0.0, top = 0.0; // the area
    double z = 0.0;
    double originX = 0.0, originY = 0.0;
    double unit = 0.0; // the drawing unit
    double pixel = 0.0; // world length of one device unit across
};

// Also turns away NaN and infinity, so a step that passes can be divided by.
bool IsPositive(double value)
{
    return std::isfinite(value) && value > 0.0;
}

GridFrame ReadFrame(CKrdDoc& doc, const CViewPort& view)
{
    GridFrame f;
    const CPoint3D origin = *doc.GetOriginPoint();
    f.originX = origin.x;
    f.originY = origin.y;
    f.z = origin.z;
    f.unit = doc.GetDrawingUnit();
    CPoint3D a, b;
    // Two neighbouring device points are mapped to the world and their distance taken, which works
    // at any zoom. The absolute value covers a view whose x runs backwards.
    view.DevicePointToWorld(POINT { 0, 0 }, &a);
    view.DevicePointToWorld(POINT { 1, 0 }, &b);
    f.pixel = std::fabs(b.x - a.x);
    if (GetFrameContext().GetNoPaperBoundary()) {
        const CPoint scroll = view.GetScrollPosition();
        const CRect client = view.GetClientRect();
        CPoint3D p1, p2;
        view.DevicePointToWorld(
            POINT { int(client.left + scroll.x), int(client.bottom + scroll.y) }, &p1);
        view.DevicePointToWorld(
            POINT { int(client.right + scroll.x), int(client.top + scroll.y) }, &p2);
        // Sorted by value, because world y may run against device y.
        f.left = std::min(p1.x, p2.x);
        f.right = std::max(p1.x, p2.x);
        f.bottom = std::min(p1.y, p2.y);
        f.top = std::max(p1.y, p2.y);
    } else {
        f.left = origin.x;
        f.bottom = origin.y;
        f.right = origin.x + doc.GetPageWidth() * f.unit;
        f.top = origin.y + doc.GetPageHeight() * f.unit;
    }
    return f;
}

// The whole multiples k of `step` from `origin` that fall strictly between
// `low` and `high`: [first, last], empty when last < first. Counted, not
// summed, so a step far below the coordinates' rounding still ends.
struct Span {
    long long first = 1, last = 0;
    long long Count() const { return last >= first ? last - first + 1 : 0; }
};

Span Positions(double origin, double step, double low, double high)
{
    Span span;
    // Floor and ceiling may take in one candidate too many at each end, and the loops below trim
    // them. With origin 0, step 10 and an area from 0 to 30, the range 0 to 3 shrinks to 1 to 2,
    // since the edges themselves are left out.
    const double a = std::floor((low - origin) / step);
    const double b = std::ceil((high - origin) / step);
    // Tested while still in floating point, before the casts. The 2 allows for the outer
    // candidates that are trimmed later.
    if (!std::isfinite(a) || !std::isfinite(b) || b - a > double(kMostGridLines) + 2.0)
        return span;
    span.first = (long long)a;
    span.last = (long long)b;
    while (span.first <= span.last && !(origin + double(span.first) * step > low))
        ++span.first;
    while (span.last >= span.first && !(origin + double(span.last) * step < high))
        --span.last;
    return span;
}

void Segment(CDC* dc, CViewPort* view, double x1, double y1, double x2, double y2, double z)
{
    CPoint3D line[2] = { { x1, y1, z }, { x2, y2, z } };
    DrawPolyline(dc, view, line, 2);
}

double GridStep(const CKrdDoc& doc, const GridFrame& f, int divisor)
{
    // Type 3 ignores the divisor: a unit of 10 and a spacing of 0.5 give a step of 5.
    if (doc.GetGridSpaceType() == 3)
        return f.unit * GetAppContext().xGridSpaceFixed;
    return divisor > 0 ? f.unit / divisor : 0.0;
}

// The dots' row step: the large grid step, doubled until it spans at least
// three device units. One that is no positive number gives none.
double DotStep(CKrdDoc& doc, const GridFrame& f)
{
    double step = doc.GetGridStepLarge();
    if (!IsPositive(step) || !IsPositive(f.pixel))
        return 0.0;
    const double least = kLeastDotStepPixels * f.pixel;
    // With a pixel of 2 the least step is 6, so a step of 1 becomes 2, 4 and then 8. The count
    // bounds the loop, and a step that is still too small or has overflowed gives 0.
    for (int i = 0; i < 1100 && step < least; ++i)
        step *= 2.0;
    return IsPositive(step) && step >= least ? step : 0.0;
}

// The pen must be built before it is selected, so `m_pen` has to stay declared before `m_old`. The
// destructor's body selects the old pen again before `m_pen` is destroyed.
class PenChoice {
public:
    PenChoice(CDC* dc, int style, COLORREF colour)
        : m_dc(dc)
        , m_pen(style, 1, colour)
        , m_old(dc->SelectObject(&m_pen))
    {
    }
    ~PenChoice() { m_dc->SelectObject(m_old); }
    PenChoice(const PenChoice&) = delete;
    PenChoice& operator=(const PenChoice&) = delete;

private:
    CDC* m_dc;
    CPen m_pen;
    CPen* m_old;
};

} // namespace

void GetGridSubdivision(const CViewPort* view, int* divisor)
{
    if (!divisor)
        return;
    const double zoom = ViewPortOf(view).GetZoomFactor() * 100.0;
    // The percentage is cut to a whole number, so 100.9 still counts as 100. Clamping keeps the
    // cast in range, and a zoom that is not finite leaves the divisor as it was.
    const long long z = std::isfinite(zoom) ? (long long)std::clamp(zoom, -1e15, 1e15) : 0;
    if (z <= 100)
        return;
    if (z <= 200)
        *divisor *= 2;
    else if (z <= 400)
        *divisor *= 4;
    else if (z <= 800)
        *divisor *= 8;
    else
        *divisor *= 16;
}

void DrawGridPattern(int gridType, CDC* dc, CViewPort* view, int divisor)
{
    CKrdDoc* doc = view ? view->GetDocument() : nullptr;
    if (!dc || !doc)
        return;
    const GridFrame f = ReadFrame(*doc, *view);
    const double step = GridStep(*doc, f, divisor);
    if (!IsPositive(step) || !IsPositive(f.pixel))
        return;
    // The columns of all three types use this step; only the rows of dots take their own.
    const Span xs = Positions(f.originX, step, f.left, f.right);
    auto x = [&](long long k) { return f.originX + double(k) * step; };
    switch (gridType) {
    case 1: {
        const Span ys = Positions(f.originY, step, f.bottom, f.top);
        for (long long k = xs.first; k <= xs.last; ++k)
            Segment(dc, view, x(k), f.bottom, x(k), f.top, f.z);
        for (long long k = ys.first; k <= ys.last; ++k) {
            const double y = f.originY + double(k) * step;
            Segment(dc, view, f.left, y, f.right, y, f.z);
        }
        break;
    }
    case 2: {
        // Ticks keep a length of five device units at any zoom. The horizontal pixel size serves
        // the vertical ticks as well.
        const double t = kTickPixels * f.pixel;
        const Span ys = Positions(f.originY, step, f.bottom, f.top);
        for (long long k = xs.first; k <= xs.last; ++k) {
            Segment(dc, view, x(k), f.bottom, x(k), f.bottom + t, f.z);
            Segment(dc, view, x(k), f.top, x(k), f.top - t, f.z);
        }
        for (long long k = ys.first; k <= ys.last; ++k) {
            const double y = f.originY + double(k) * step;
            Segment(dc, view, f.left, y, f.left + t, y, f.z);
            Segment(dc, view, f.right, y, f.right - t, y, f.z);
        }
        break;
    }
    case 3: {
        const double dotStep = DotStep(*doc, f);
        if (dotStep <= 0.0)
            return;
        const Span ys = Positions(f.originY, dotStep, f.bottom, f.top);
        // Each count may be within its own limit while the product is far too large, so the dots
        // together are held to ten million. Multiplying as doubles avoids integer overflow.
        if (double(xs.Count()) * double(ys.Count()) > double(kMostGridLines) * 100.0)
            return;
        for (long long j = ys.first; j <= ys.last; ++j) {
            const double y = f.originY + double(j) * dotStep;
            // A dot is a segment one device unit long.
            for (long long k = xs.first; k <= xs.last; ++k)
                Segment(dc, view, x(k), y, x(k) + f.pixel, y, f.z);
        }
        break;
    }
    default:
        break;
    }
}

void DrawFineGrid(int gridType, CDC* dc, CViewPort* view, int divisor)
{
    // Ticks and dots have no fine pass, so for them only the coarser call in DrawGrid draws.
    if (gridType != 1 || !dc)
        return;
    PenChoice pen(dc, PS_DOT, GetAppContext().GetGridColor());
    DrawGridPattern(gridType, dc, view, divisor);
}

void DrawGrid(int gridType, CDC* dc, CViewPort* view)
{
    CKrdDoc* doc = view ? view->GetDocument() : nullptr;
    if (!dc || !doc)
        return;
    // Kept so that the caller's flag can be put back at the end.
    const WORD pass = doc->GetOffscreenDrawFlag();
    doc->SetOffscreenDrawFlag(1);
    {
        // DrawFineGrid selects its dotted pen over this one and restores it on return, which makes
        // the pass that follows solid.
        PenChoice pen(dc, PS_SOLID, GetAppContext().GetGridColor());
        LineSettings& settings = CurrentLineSettings();
        settings.dashPattern = 0;
        settings.lineThickness = 0.0;
        int n = kFineDivisor;
        GetGridSubdivision(view, &n);
        // At 150 % `n` is 8. Type 0 then draws dotted lines at an eighth of the unit and solid
        // ones at a half, type 1 at a quarter and a half, and type 2 at a half and the whole unit.
        switch (doc->GetGridSpaceType()) {
        case 0:
            DrawFineGrid(gridType, dc, view, n);
            DrawGridPattern(gridType, dc, view, 2);
            break;
        case 1:
            DrawFineGrid(gridType, dc, view, n / 2);
            DrawGridPattern(gridType, dc, view, 2);
            break;
        case 2:
            DrawFineGrid(gridType, dc, view, n / 4);
            DrawGridPattern(gridType, dc, view, 1);
            break;
        default:
            DrawGridPattern(gridType, dc, view, n);
            break;
        }
    }
    doc->SetOffscreenDrawFlag(pass);
}

void CKrdView::DrawGrid(CDC* dc, int gridType)
{
    ::DrawGrid(gridType, dc, this);
}
