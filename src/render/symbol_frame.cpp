// Completing a symbol's placement frame and the mapping into it.
#include "render/symbol_frame.h"

#include "geometry/vector_math.h"

#include <algorithm>

namespace {

// Completes the missing corners of a four-point frame and derives from it the origin, base
// direction, scale and side slants that place a symbol. The steps build on each other: the base
// line comes first, the upper left corner stands on it, and the upper right corner is offset from
// the upper left. The base length over the symbol width gives the scale, which also sizes the
// frame height.
constexpr double kSmallest = 0.001;
constexpr int kFramePoints = 4;

CPoint3D Offset(const CPoint3D& point, double dx, double dy)
{
    CPoint3D moved = point;
    moved.x += dx;
    moved.y += dy;
    return moved;
}

} // namespace

void ComputeSymbolFrame(double width, double height, CPoint3D* points, int count, int scaleMode,
    SymbolFrameResult& result)
{
    const double w = width > 0.0 ? width : kSmallest;
    const double h = height > 0.0 ? height : kSmallest;
    int entered = std::clamp(count, 0, kFramePoints);
    CPoint3D& p0 = points[0];
    if (entered < 2)
        points[1] = Offset(p0, w, 0.0);
    result.originX = p0.x;
    result.originY = p0.y;

    double dx = 0.0;
    double dy = 0.0;
    double length = 0.0;
    PointDelta2D(p0, points[1], &dx, &dy, &length);
    if (length == 0.0)
        length = kSmallest;
    result.baseSin = dy / length;
    result.baseCos = dx / length;
    // Cutting entered back to 2 also makes the steps below recompute both upper corners, even when
    // the caller supplied them.
    if (scaleMode == 1 && entered >= 2) {
        // The symbol keeps its size: only the base line's direction counts.
        entered = 2;
        dx = w * result.baseCos;
        dy = w * result.baseSin;
        points[1] = Offset(p0, dx, dy);
        length = w;
    }
    result.baseLength = length;
    result.scale = length / w;
    const double frameHeight = h * result.scale;

    // The corner lies square to the left of the base: for a base of (10, 0) and a frame height of
    // 5 it is P0 + (0, 5), which gives leftX 0 and leftY 1.
    if (entered < 3)
        points[2] = Offset(p0, -frameHeight * dy / length, frameHeight * dx / length);
    result.leftX = (p0.x - points[2].x) / frameHeight;
    result.leftY = (points[2].y - p0.y) / frameHeight;
    if (entered < 4)
        points[3] = Offset(points[2], dx, dy);
    result.rightX = (points[1].x - points[3].x) / frameHeight;
    result.rightY = (points[3].y - points[1].y) / frameHeight;
}
