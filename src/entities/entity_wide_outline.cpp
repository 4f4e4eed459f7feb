// Outlines of lines drawn with a width: one offset side, the closed band
// around a polyline, the grown polygon, and an entity's band outline.
#include "context/view_port.h"
#include "entities/entity.h"
#include "geometry/entity_tessellation.h"
#include "geometry/offset_corner.h"
#include "geometry/polygon_tests.h"
#include "geometry/shape_boxes.h"
#include "geometry/spline_points.h"
#include "geometry/type_codes.h"

#include <algorithm>
#include <vector>

namespace {

// Compacts the input and builds the side at d (empty for fewer than two
// distinct points).
void OffsetSide(CPoint3D* points, int count, double d, std::vector<CPoint3D>& side)
{
    // Cleared first, so that a line too short to offset returns an empty side and not the caller's
    // old points.
    side.clear();
    const int n = CompactPolylinePoints(points, count);
    if (n >= 2)
        BuildOffsetSide(points, n, SameXY(points[0], points[n - 1]), d, side);
}

} // namespace

// The side lies half the width away: a width of 4 offsets by 2. The caller's array is compacted on
// the way, but the new length is not reported, only that of the side.
void OffsetPolylineLeft(
    CPoint3D* points, int count, double width, std::vector<CPoint3D>& side, int* outCount)
{
    OffsetSide(points, count, width / 2.0, side);
    if (outCount)
        *outCount = int(side.size());
}

void OffsetPolylineRight(
    CPoint3D* points, int count, double width, std::vector<CPoint3D>& side, int* outCount)
{
    OffsetSide(points, count, -width / 2.0, side);
    // The right side is turned round to run from the line's end back to its start, so that
    // appending it to the left side goes round the band without crossing it.
    std::reverse(side.begin(), side.end());
    if (outCount)
        *outCount = int(side.size());
}

void BuildWidePolylineOutline(
    CPoint3D* points, int count, double width, std::vector<CPoint3D>& outline, int* outCount)
{
    outline.clear();
    std::vector<CPoint3D> left, right;
    const int n = CompactPolylinePoints(points, count);
    if (n >= 2) {
        // Tested after compaction, because the last point kept is at n - 1, not at count - 1.
        const bool closed = SameXY(points[0], points[n - 1]);
        BuildOffsetSide(points, n, closed, width / 2.0, left);
        BuildOffsetSide(points, n, closed, -width / 2.0, right);
    }
    // A band needs both sides; if either is empty, the outline stays empty and the count is 0.
    if (!left.empty() && !right.empty()) {
        outline.assign(left.begin(), left.end());
        outline.insert(outline.end(), right.rbegin(), right.rend());
        // Repeats the first point to close the ring. With two points on each side the outline has
        // 2 + 2 + 1 = 5 points.
        outline.push_back(left.front());
    }
    if (outCount)
        *outCount = int(outline.size());
}

void OffsetClosedPolygon(std::vector<CPoint3D>& points, int* count, double width)
{
    if (!count || *count < 2 || *count > int(points.size()))
        return;
    int n = CompactPolylinePoints(points.data(), *count);
    if (n < 2)
        return;
    // Drops the leftovers behind the compacted points, so that the closing point added below lands
    // directly after the last one kept.
    points.resize(std::size_t(n));
    if (!SameXY(points.front(), points.back())) {
        points.push_back(points.front());
        ++n;
    }
    // A negative orientation means clockwise; without the reversal the offset to the right would
    // shrink the polygon instead of growing it.
    if (PolygonOrientation(points.data(), n) < 0)
        ReversePoints(points.data(), n);
    // Counter-clockwise, so the outside lies to the right.
    std::vector<CPoint3D> side;
    BuildOffsetSide(points.data(), n, true, -width / 2.0, side);
    if (side.size() < 2)
        return;
    points = side;
    *count = int(side.size());
}

void CEntity::GetWideLineOutline(
    std::vector<CPoint3D>& points, int* count, int* secondCount, CViewPort* view)
{
    // A negative count is raised to 0 before the cast, which would otherwise turn it into a huge
    // size.
    std::vector<CPoint3D> line(std::size_t(std::max<int>(m_pointCount, 0)));
    int n = GetPoints(line.data(), int(line.size()), 0);
    // A plain line is already a polyline; other kinds are first turned into one, at the view's
    // zoom, or with kNoView when there is no view.
    if (m_typeCode != kLineType)
        TessellateEntity(m_typeCode, line, &n, view ? ViewPortOf(view).GetZoomFactor() : kNoView);
    if (secondCount)
        *secondCount = 0;
    // The builder halves the width it is given, so the half width is doubled here: 1.5 is passed
    // as 3 and each side lies 1.5 from the line.
    BuildWidePolylineOutline(line.data(), n, 2.0 * GetHalfLineWidth(), points, count);
}
