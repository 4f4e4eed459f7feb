// Bezier drawing.
#include "render/bezier.h"

#include "geometry/spline_points.h"
#include "geometry/type_codes.h"
#include "platform/dc.h"
#include "render/line_settings.h"
#include "render/polyline.h"
#include "render/render_view.h"
#include "render/smart_line.h"

#include <algorithm>

namespace {

// Device coordinates PolyBezier takes; the margin keeps the pen inside.
constexpr int kDeviceLimit = 32767;
constexpr int kDeviceMargin = 10;

void DrawLine(
    CDC* dc, const CViewPort* view, CPoint3D* points, int count, const LineTypeChoice& line)
{
    if (line.patterned)
        DrawPatternedLine(line, kLineType, points, count, view, dc);
    else
        DrawPolyline(dc, view, points, count);
}

// With the margin, a coordinate may run from -32758 to 32757. One point outside is enough to send
// the whole curve to tessellation in DrawBezierCurve.
bool FitsPolyBezier(const std::vector<POINT>& device)
{
    return std::all_of(device.begin(), device.end(), [](const POINT& p) {
        return p.x - kDeviceMargin >= -kDeviceLimit - 1 && p.y - kDeviceMargin >= -kDeviceLimit - 1
            && p.x + kDeviceMargin <= kDeviceLimit && p.y + kDeviceMargin <= kDeviceLimit;
    });
}

// Segments count from 1. An open chain of three gets the start cap, no cap and the end cap in
// turn; a single segment gets both.
int SegmentCaps(bool closed, int segment, bool more)
{
    if (closed)
        return 0;
    if (segment == 1)
        return more ? kStartCap : kStartCap | kEndCap;
    return more ? 0 : kEndCap;
}

} // namespace

void DrawBezier(CDC* dc, const CViewPort* view, std::vector<CPoint3D>& points, int count)
{
    if (!dc || count > int(points.size()))
        return;
    int n = count;
    if (GenerateBezierPoints(ViewPortOf(view).GetZoomFactor(), points, &n))
        DrawPolyline(dc, view, points.data(), n);
}

void DrawSmoothBezierCurve(CDC* dc, const CViewPort* view, std::vector<CPoint3D>& points, int count,
    const LineTypeChoice& line)
{
    if (!dc || count < 2 || count > int(points.size()))
        return;
    // The generator replaces points with the output of one segment, so the definition is kept here
    // and copied back before each pass.
    const std::vector<CPoint3D> saved(points.begin(), points.begin() + count);
    // The comparison is exact and covers anchor and handle: a chain that returns to its first
    // anchor with another handle counts as open.
    const bool closed = count >= 4 && points[0].x == points[count - 2].x
        && points[0].y == points[count - 2].y && points[1].x == points[count - 1].x
        && points[1].y == points[count - 1].y;
    const double zoom = ViewPortOf(view).GetZoomFactor();
    int more = 0, segment = 0;
    do {
        std::copy(saved.begin(), saved.end(), points.begin());
        int n = count;
        // In a do loop, continue goes on to the while test, so a segment that yields no points is
        // skipped and the loop still ends once more is 0.
        if (!GenerateSmoothBezierSegment(zoom, points, 0, &n, &more, &segment))
            continue;
        // The caps are a shared setting, not an argument, so they must be set before each segment
        // is drawn and put back to both after the loop.
        ThickLineEndCaps() = SegmentCaps(closed, segment, more != 0);
        DrawLine(dc, view, points.data(), n, line);
    } while (more);
    ThickLineEndCaps() = kStartCap | kEndCap;
}

void DrawBezierCurve(CDC* dc, const CViewPort* view, const std::vector<CPoint3D>& points, int count,
    const LineTypeChoice& line)
{
    if (!dc || count < 2 || count > int(points.size()))
        return;
    ThickLineEndCaps() = 0;
    std::vector<POINT> device(static_cast<std::size_t>(count));
    ViewPortOf(view).WorldToDevicePoints(points.data(), device.data(), count);
    if (!line.patterned && FitsPolyBezier(device)) {
        dc->PolyBezier(device.data(), count);
    } else {
        // Tessellation overwrites its input and the caller's points are const, hence the working
        // copy.
        std::vector<CPoint3D> work(points.begin(), points.begin() + count);
        int n = count;
        GenerateBezierCurvePoints(ViewPortOf(view).GetZoomFactor(), work, &n, kPiecewiseBezier);
        DrawLine(dc, view, work.data(), n, line);
    }
    ThickLineEndCaps() = kStartCap | kEndCap;
}
