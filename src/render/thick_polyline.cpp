// The two offset sides of a thick polyline, its caps and its filled band.
#include "render/thick_polyline.h"

#include "geometry/offset_corner.h"
#include "platform/dc.h"
#include "render/line_settings.h"
#include "render/polyline.h"
#include "render/render_view.h"

#include <vector>

namespace {

// Joins the two sides into one ring: left forward, right backward, then the first left point
// again. Two sides of 3 points each give 7 vertices. left.front() needs a side that is not empty,
// which DrawThickSides checks first.
void FillBand(CDC* dc, const CViewPort* view, const std::vector<CPoint3D>& left,
    const std::vector<CPoint3D>& right)
{
    // Both buffers keep their capacity from call to call, so one call must finish before another
    // starts.
    static std::vector<CPoint3D> outline;
    static std::vector<POINT> device;
    outline.assign(left.begin(), left.end());
    outline.insert(outline.end(), right.rbegin(), right.rend());
    outline.push_back(left.front());
    device.resize(outline.size());
    ViewPortOf(view).WorldToDevicePoints(outline.data(), device.data(), int(outline.size()));
    dc->Polygon(device.data(), int(device.size()));
}

// A cap is a straight segment across the band, from the end of one side to the matching end of the
// other.
void DrawCap(CDC* dc, const CViewPort* view, const CPoint3D& a, const CPoint3D& b)
{
    CPoint3D cap[2] = { a, b };
    DrawClippedPolyline(dc, view, cap, 2, kExactTransform);
}

} // namespace

void DrawThickPolyline(CDC* dc, const CViewPort* view, CPoint3D* points, int count)
{
    if (!dc || !points || count < 2)
        return;
    int n = CompactPolylinePoints(points, count);
    if (n < 2)
        return;
    // Tested after compaction, with n rather than count, so the last point compared is the last
    // one kept.
    bool closed = SameXY(points[0], points[n - 1]);
    // Each side lies half the thickness from the line: a thickness of 5 gives offsets of 2.5 and
    // -2.5.
    double half = CurrentLineSettings().lineThickness / 2.0;
    // Sized from the input each call and kept, so no length is refused.
    static std::vector<CPoint3D> left, right;
    BuildOffsetSide(points, n, closed, half, left);
    BuildOffsetSide(points, n, closed, -half, right);
    DrawThickSides(dc, view, left, right, closed);
}

void DrawThickSides(CDC* dc, const CViewPort* view, const std::vector<CPoint3D>& left,
    const std::vector<CPoint3D>& right, bool closed)
{
    if (!dc || left.empty() || right.empty())
        return;
    // The filled band returns here, so caps and side lines belong to the unfilled form.
    if (ViewPortOf(view).GetFillWideLine()) {
        FillBand(dc, view, left, right);
        return;
    }
    if (!closed) {
        int caps = ThickLineEndCaps();
        if (caps & kStartCap)
            DrawCap(dc, view, left.front(), right.front());
        if (caps & kEndCap)
            DrawCap(dc, view, left.back(), right.back());
    }
    DrawClippedPolyline(dc, view, left.data(), int(left.size()), kExactTransform);
    DrawClippedPolyline(dc, view, right.data(), int(right.size()), kExactTransform);
}
