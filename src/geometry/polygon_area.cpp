// Polygon area and centroid by a triangle fan.
#include "geometry/polygon_area.h"

#include <cmath>

namespace {

// Twice the signed area of the fan from the first point, and the sums of the
// triangles' corners weighted by their twice-areas. Each triangle's cross
// product is taken on differences from the first point, so an outline far
// from the origin keeps its digits.
struct FanSums {
    double twiceArea = 0.0;
    double x = 0.0;
    double y = 0.0;
};

FanSums SumFan(std::span<const CPoint3D> points)
{
    FanSums sums;
    for (size_t i = 1; i + 1 < points.size(); ++i) {
        const CPoint3D& a = points[0];
        const CPoint3D& b = points[i];
        const CPoint3D& c = points[i + 1];
        const double cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        sums.twiceArea += cross;
        sums.x += cross * (a.x + b.x + c.x);
        sums.y += cross * (a.y + b.y + c.y);
    }
    return sums;
}

} // namespace

void PolygonAreaCentroid(const CPoint3D* points, int count, double* area, double* x, double* y)
{
    const FanSums sums
        = points && count > 0 ? SumFan(std::span(points, size_t(count))) : FanSums {};
    if (area)
        *area = sums.twiceArea / 2.0;
    const bool flat = sums.twiceArea == 0.0;
    if (x)
        *x = flat ? 0.0 : sums.x / (3.0 * sums.twiceArea);
    if (y)
        *y = flat ? 0.0 : sums.y / (3.0 * sums.twiceArea);
}

double TriangleArea(double x1, double y1, double x2, double y2, double x3, double y3)
{
    return std::fabs(x1 * y2 + x2 * y3 + x3 * y1 - y2 * x3 - x1 * y3 - x2 * y1) * 0.5;
}

double PolygonArea(std::span<const CPoint3D> points)
{
    if (points.size() < 3)
        return 0.0;
    return std::fabs(SumFan(points.first(points.size() - 1)).twiceArea) / 2.0;
}
