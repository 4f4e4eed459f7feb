// Wide-line outlines: the tessellated outline offset to both sides.
#include "geometry/wide_line_outline.h"

#include "geometry/entity_tessellation.h"
#include "geometry/offset_polyline.h"
#include "geometry/spline_points.h"
#include "geometry/type_codes.h"

#include <algorithm>
#include <cstddef>

namespace {

constexpr int kWorkPoints = 1000;
constexpr double kThinDeviceWidth = 3.0;

// The entity's outline as its drawing would tessellate it.
std::vector<CPoint3D> Tessellated(const WideLineEntity& entity, double zoomFactor, int* count)
{
    const int n = std::max(entity.count, 0);
    const int room = entity.typeCode == kLineType ? n : std::max(n, kWorkPoints);
    std::vector<CPoint3D> work(static_cast<std::size_t>(room));
    std::copy(entity.points, entity.points + n, work.begin());
    *count = n;
    TessellateEntity(static_cast<WORD>(entity.typeCode), work, count, zoomFactor);
    return work;
}

} // namespace

int BuildWideLineOutline(
    const WideLineEntity& entity, std::vector<CPoint3D>& output, int* count, double zoomFactor)
{
    double half = entity.thickness / 2.0;
    if (entity.smartLine) {
        half = entity.smartHalfWidth;
    } else {
        const double zoom = zoomFactor == kNoView ? 1.0 : zoomFactor;
        if (kThinDeviceWidth / zoom > entity.thickness)
            return 0;
    }
    int m = 0;
    std::vector<CPoint3D> line = Tessellated(entity, zoomFactor, &m);
    const int closed = m >= 3 && SameXY(line[0], line[m - 1]);
    std::vector<CPoint3D> left, right;
    if (!OffsetPolyline(line.data(), m, left, closed, half))
        return 0;
    std::reverse(line.begin(), line.begin() + m);
    if (!OffsetPolyline(line.data(), m, right, closed, half))
        return 0;
    const std::size_t total = left.size() + right.size();
    if (output.size() < total)
        output.resize(total);
    std::copy(right.begin(), right.end(), std::copy(left.begin(), left.end(), output.begin()));
    *count = static_cast<int>(total);
    return 1;
}
