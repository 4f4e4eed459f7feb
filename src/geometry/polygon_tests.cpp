// Point-in-polygon, orientation, segment crossings and polyline splitting.
#include "geometry/polygon_tests.h"

#include "geometry/point_arrays.h"
#include "geometry/vector_math.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double kClosedTolerance = 1e-6;
constexpr double kParallelTolerance = 1e-6;
// A crossing counts for parameters from 1e-6 to 1.000001. Where a polyline's vertex lies on the
// cutter, the segment ending there reports it and the one starting there does not, so it is not
// inserted twice.
constexpr double kFirstParameter = 1e-6;
constexpr double kLastParameter = 1.000001;

int SignOfY(double y)
{
    // Zero counts as above, so an outline passing through a vertex level with the test point is
    // counted once there.
    return y >= 0.0 ? 1 : -1;
}

// Whether the edge between two vertices, relative to the test point and on
// opposite sides of y = 0, meets y = 0 at positive x.
bool CrossesRayToTheRight(double x0, double y0, double x1, double y1)
{
    if (x0 > 0.0 && x1 > 0.0)
        return true;
    if (x0 <= 0.0 && x1 <= 0.0)
        return false;
    // The edge meets y = 0 at x = m / dy, so equal signs mean a positive x without a division.
    // From (-1, -1) to (3, 1) both dy and m are 2, and the edge meets the ray at x = 1.
    const double dy = y1 - y0;
    const double m = x0 * dy - y0 * (x1 - x0);
    return (dy > 0.0 && m > 0.0) || (dy < 0.0 && m < 0.0);
}

bool InParameterRange(double p)
{
    return p >= kFirstParameter && p <= kLastParameter;
}

} // namespace

int IsPointOutsidePolygon(const CPoint3D* points, int count, double x, double y)
{
    if (count < 1)
        return 1;
    const CPoint3D& first = points[0];
    const CPoint3D& last = points[count - 1];
    const bool open = std::fabs(first.x - last.x) + std::fabs(first.y - last.y) > kClosedTolerance;
    // An open outline gets one more edge, back to index 0: with four distinct corners n is 5 and k
    // = 4 wraps.
    const int n = open ? count + 1 : count;
    int crossings = 0;
    for (int k = 1; k < n; ++k) {
        const CPoint3D& a = points[k - 1];
        const CPoint3D& b = points[k == count ? 0 : k];
        const double x0 = a.x - x, y0 = a.y - y;
        const double x1 = b.x - x, y1 = b.y - y;
        if (SignOfY(y0) != SignOfY(y1) && CrossesRayToTheRight(x0, y0, x1, y1))
            ++crossings;
    }
    return crossings % 2 == 0 ? 1 : 0;
}

int PolygonOrientation(const CPoint3D* points, int count)
{
    if (count < 1)
        return 0;
    // The closing edge starts the sum, which is twice the signed area; if the last point repeats
    // the first, it adds nothing.
    double a = (points[count - 1].x - points[0].x) * (points[count - 1].y + points[0].y);
    for (int i = 0; i + 1 < count; ++i)
        a += (points[i].x - points[i + 1].x) * (points[i].y + points[i + 1].y);
    return a > 0.0 ? 1 : (a < 0.0 ? -1 : 0);
}

int IntersectSegments(CPoint3D a, CPoint3D b, CPoint3D c, CPoint3D d, CPoint3D* out)
{
    // Solves a + s(b - a) = c + t(d - c) by Cramer's rule. Taking e from d to c moves t to the
    // left side, and r is the determinant.
    const double d1x = b.x - a.x, d1y = b.y - a.y;
    const double ex = c.x - d.x, ey = c.y - d.y;
    const double r = d1x * ey - d1y * ex;
    if (std::fabs(r) < kParallelTolerance)
        return 0;
    const double s = (ey * (c.x - a.x) - ex * (c.y - a.y)) / r;
    const double t = (d1x * (c.y - a.y) - d1y * (c.x - a.x)) / r;
    if (!InParameterRange(s) || !InParameterRange(t))
        return 0;
    out->x = a.x + s * d1x;
    out->y = a.y + s * d1y;
    out->z = a.z;
    return 1;
}

int CompareDescendingX(const CPoint3D& a, const CPoint3D& b)
{
    return b.x > a.x ? 1 : (b.x < a.x ? -1 : 0);
}

int SortPointsAlongSegment(CPoint3D origin, CPoint3D* points, int count)
{
    if (count < 2)
        return 1;
    double angle;
    // The direction runs from a point towards the origin, so after the turn the origin has the
    // largest x and descending x means nearest first. With origin (0, 0), the points (0, 3) and
    // (0, 1) turn to x = -3 and -1, and the second goes first.
    VectorAngle(origin.x - points[1].x, origin.y - points[1].y, &angle);
    RotatePointsXY(points, count, -angle, origin);
    std::stable_sort(points, points + count,
        [](const CPoint3D& a, const CPoint3D& b) { return CompareDescendingX(a, b) < 0; });
    RotatePointsXY(points, count, angle, origin);
    return 1;
}

int SplitPolylineAtIntersections(const CPoint3D* points, int count, const CPoint3D* cutter,
    int cutterCount, std::vector<CPoint3D>& out, std::vector<int>& newIndices)
{
    // Only `out` is emptied; newIndices keeps what it held.
    out.clear();
    if (count < 1)
        return 0;
    std::vector<CPoint3D> crossings;
    int inserted = 0;
    for (int i = 0; i + 1 < count; ++i) {
        out.push_back(points[i]);
        crossings.clear();
        for (int k = 0; k + 1 < cutterCount; ++k) {
            CPoint3D p;
            if (IntersectSegments(points[i], points[i + 1], cutter[k], cutter[k + 1], &p))
                crossings.push_back(p);
        }
        // Crossings are found in the cutter's order, which need not be the order along this
        // segment.
        if (crossings.size() >= 2)
            SortPointsAlongSegment(points[i], crossings.data(), static_cast<int>(crossings.size()));
        for (CPoint3D p : crossings) {
            p.z = points[i].z;
            p.flag = 0.0;
            // Taken before the push, so it is the point's own index: two crossings on a single
            // segment give 1 and 2.
            newIndices.push_back(static_cast<int>(out.size()));
            out.push_back(p);
            ++inserted;
        }
    }
    out.push_back(points[count - 1]);
    return inserted > 0 ? 1 : 0;
}

void CopyPoints(const CPoint3D* source, int count, CPoint3D* destination)
{
    // A byte copy, so CPoint3D must stay trivially copyable; the two ranges may overlap.
    if (count > 0)
        std::memmove(destination, source, sizeof(CPoint3D) * static_cast<std::size_t>(count));
}

void MiddlePointOfRun(const CPoint3D* points, int first, int last, CPoint3D* out)
{
    if (last - first > 1) {
        *out = points[(first + last) / 2];
        return;
    }
    out->x = (points[first].x + points[last].x) / 2.0;
    out->y = (points[first].y + points[last].y) / 2.0;
}

void ScaleXYAboutPoint(CMatrix4* out, CPoint3D centre, double scaleX, double scaleY)
{
    CMatrix4 toOrigin, scale, back;
    // The product applies its rightmost factor first: centre to origin, scale, then back.
    toOrigin.SetTranslation(-centre.x, -centre.y, -centre.z);
    scale.SetScale(scaleX, scaleY, 1.0);
    back.SetTranslation(centre.x, centre.y, centre.z);
    *out = back * scale * toOrigin;
}
