// Line intersections with their classification, perpendicular feet and
// sideways offsets from a line.
#include "geometry/line_intersection.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "geometry/point3d.h"
#include "geometry/point_arrays.h"
#include "geometry/vector_math.h"

#include <algorithm>
#include <cmath>

namespace {

struct Tolerances {
    double on; // an end point lies on a line
    double in; // a point lies within a range or on an end point
};

// Device-unit tolerances at the current view's zoom; a zoom that cannot be
// divided by counts as 100 %.
Tolerances ScreenTolerances()
{
    const CViewPort* view = GetAppContext().GetCurrentView();
    double zoom = view ? view->GetZoomFactor() : 1.0;
    if (!(zoom > 0.0) || !std::isfinite(zoom))
        zoom = 1.0;
    return { 0.01 / zoom, 0.05 / zoom };
}

bool InRange(double a, double b, double v, double tolerance)
{
    return std::min(a, b) - tolerance <= v && v <= std::max(a, b) + tolerance;
}

// c x + d y = s through two points; a practically vertical line becomes x = x1.
struct LineEquation {
    double c, d, s;
};

LineEquation MakeLine(double x1, double y1, double x2, double y2)
{
    const double c = y2 - y1;
    const double d = x1 - x2;
    if (std::fabs(c) / 1e15 > std::fabs(d))
        return { 1.0, 0.0, x1 };
    return { c, d, x1 * y2 - y1 * x2 };
}

struct PlanePoint {
    double u, v;
};

// The collinear test in coordinates (u, v) where the line reads a u + b v = s
// and b is the larger coefficient: the flags of the overlap, or 0 when the
// ends of line 2 (p[2], p[3]) are not both on line 1 (p[0], p[1]).
int OverlapFlags(double a, double b, double s, const PlanePoint* p, Tolerances tol)
{
    for (int i = 2; i < 4; ++i) {
        if (!(std::fabs((s - p[i].u * a) / b - p[i].v) < tol.on))
            return 0;
    }
    int flags = kIntersectOnBoth;
    if (InRange(p[2].u, p[3].u, p[0].u, tol.in))
        flags |= kIntersectAtPoint1;
    if (InRange(p[2].u, p[3].u, p[1].u, tol.in))
        flags |= kIntersectAtPoint2;
    if (InRange(p[0].u, p[1].u, p[2].u, tol.in))
        flags |= kIntersectAtPoint3;
    if (InRange(p[0].u, p[1].u, p[3].u, tol.in))
        flags |= kIntersectAtPoint4;
    return flags;
}

int CollinearFlags(const LineEquation& line, const PlanePoint* xy, Tolerances tol)
{
    if (std::fabs(line.d) >= std::fabs(line.c))
        return OverlapFlags(line.c, line.d, line.s, xy, tol);
    const PlanePoint yx[4] = { { xy[0].v, xy[0].u }, { xy[1].v, xy[1].u }, { xy[2].v, xy[2].u },
        { xy[3].v, xy[3].u } };
    return OverlapFlags(line.d, line.c, line.s, yx, tol);
}

// The segment test on the line's dominant axis.
bool OnSegment(const LineEquation& line, PlanePoint a, PlanePoint b, PlanePoint p, double tol)
{
    if (std::fabs(line.d) > std::fabs(line.c))
        return InRange(a.u, b.u, p.u, tol);
    return InRange(a.v, b.v, p.v, tol);
}

int EndPointFlags(const PlanePoint* ends, PlanePoint p, double tol)
{
    int flags = kIntersectOnBoth;
    for (int i = 0; i < 4; ++i) {
        if (std::fabs(p.u - ends[i].u) < tol && std::fabs(p.v - ends[i].v) < tol)
            flags |= kIntersectAtPoint1 << i;
    }
    return flags;
}

} // namespace

int IntersectLines2D(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
    double y4, double* x, double* y, int collinearTest)
{
    if (std::fabs(x1 - x2) + std::fabs(y1 - y2) < 1e-6
        || std::fabs(x3 - x4) + std::fabs(y3 - y4) < 1e-6)
        return -1;
    const PlanePoint ends[4] = { { x1, y1 }, { x2, y2 }, { x3, y3 }, { x4, y4 } };
    const Tolerances tol = ScreenTolerances();
    const LineEquation line1 = MakeLine(x1, y1, x2, y2);
    if (collinearTest) {
        const int flags = CollinearFlags(line1, ends, tol);
        if (flags)
            return -flags;
    }
    const LineEquation line2 = MakeLine(x3, y3, x4, y4);
    const double det = line1.c * line2.d - line1.d * line2.c;
    if (std::fabs(det) < 1e-10)
        return -1;
    const PlanePoint p = { (line1.s * line2.d - line1.d * line2.s) / det,
        (line1.c * line2.s - line1.s * line2.c) / det };
    *x = p.u;
    *y = p.v;
    if (!OnSegment(line1, ends[0], ends[1], p, tol.in)
        || !OnSegment(line2, ends[2], ends[3], p, tol.in)) {
        return (std::fabs(x1 - p.u) >= 1e12 || std::fabs(y1 - p.v) >= 1e12) ? -1 : 0;
    }
    return EndPointFlags(ends, p, tol.in);
}

int IntersectLinesRotated(double x1, double y1, double x2, double y2, double x3, double y3,
    double x4, double y4, double* x, double* y)
{
    const double dx1 = x2 - x1, dy1 = y2 - y1, dx2 = x4 - x3, dy2 = y4 - y3;
    if ((dx1 == 0.0 && dy1 == 0.0) || (dx2 == 0.0 && dy2 == 0.0) || (dx1 == 0.0 && dx2 == 0.0))
        return -1;
    // Turn the reference segment (segment 1 unless it is vertical) horizontal.
    const bool firstIsReference = dx1 != 0.0;
    double angle;
    VectorAngle(firstIsReference ? dx1 : dx2, firstIsReference ? dy1 : dy2, &angle);
    CPoint3D p[4] = { { x1, y1, 0.0 }, { x2, y2, 0.0 }, { x3, y3, 0.0 }, { x4, y4, 0.0 } };
    RotatePointsAboutOrigin(p, 4, -angle);
    const CPoint3D* ref = firstIsReference ? p : p + 2;
    const CPoint3D* other = firstIsReference ? p + 2 : p;
    const double refDx = ref[1].x - ref[0].x, refDy = ref[1].y - ref[0].y;
    const double otherDx = other[1].x - other[0].x, otherDy = other[1].y - other[0].y;
    if (refDx == 0.0)
        return -1;
    CPoint3D hit(other[0].x, ref[0].y, 0.0);
    if (otherDx != 0.0) {
        // Rounding can leave the other segment flat while the slopes differ
        // just enough; no crossing can be computed then either.
        if (std::fabs(refDy / refDx - otherDy / otherDx) < 1e-15 || otherDy == 0.0)
            return -1;
        hit.x += otherDx * (hit.y - other[0].y) / otherDy;
    }
    RotatePointsAboutOrigin(&hit, 1, angle);
    // Axis-parallel segments keep their exact coordinates.
    if (dx1 == 0.0)
        hit.x = x1;
    if (dy1 == 0.0)
        hit.y = y1;
    if (dx2 == 0.0)
        hit.x = x3;
    if (dy2 == 0.0)
        hit.y = y3;
    *x = hit.x;
    *y = hit.y;
    return 0;
}

namespace {

constexpr double kFootTolerance = 1e-9;

bool Near(double a, double b)
{
    return std::fabs(a - b) < kFootTolerance;
}

// v lies clearly beyond both ends a and b on one side.
bool Beyond(double a, double b, double v)
{
    return std::fabs(v - a) > kFootTolerance && std::fabs(v - b) > kFootTolerance
        && ((v < a && v < b) || (v > a && v > b));
}

} // namespace

int PerpendicularFoot(
    double x1, double y1, double x2, double y2, double px, double py, double* fx, double* fy)
{
    const double dx = x2 - x1, dy = y2 - y1;
    if (dx == 0.0 && dy == 0.0) {
        *fx = x1;
        *fy = y1;
        return 1;
    }
    // Exact direction cosines for axis-parallel lines.
    double c = 0.0, s = 0.0;
    if (dx != 0.0 && dy != 0.0) {
        double a;
        VectorAngle(dx, dy, &a);
        c = std::cos(a);
        s = std::sin(a);
    } else if (dx != 0.0) {
        c = dx > 0.0 ? 1.0 : -1.0;
    } else {
        s = dy > 0.0 ? 1.0 : -1.0;
    }
    const double along = px * c + py * s;
    const double across = -x1 * s + y1 * c;
    const double footX = c * along - s * across;
    const double footY = s * along + c * across;
    *fx = footX;
    *fy = footY;
    if (Near(footX, x1) && Near(footY, y1))
        return 2;
    if (Near(footX, x2) && Near(footY, y2))
        return 3;
    if (Beyond(x1, x2, footX) || Beyond(y1, y2, footY))
        return 0;
    return 1;
}

void OffsetPointFromLine(double x1, double y1, double x2, double y2, double bx, double by,
    double rx, double ry, double distance, double* x, double* y)
{
    if (std::fabs(y1 - y2) <= 0.0005) {
        *x = bx;
        *y = y1 < ry ? by + distance : by - distance;
        return;
    }
    const double k = (x2 - x1) / (y1 - y2); // slope of the perpendicular
    if (std::fabs(k) < 0.0005) {
        *x = rx > x1 ? bx + distance : bx - distance;
        *y = by;
        return;
    }
    const double stepX = 10.0, stepY = 10.0 * k;
    const double scale = distance / std::sqrt(stepX * stepX + stepY * stepY);
    const double ax = bx - stepX * scale, ay = by - stepY * scale;
    const double cx = bx + stepX * scale, cy = by + stepY * scale;
    const double toFirst = std::sqrt((ax - rx) * (ax - rx) + (ay - ry) * (ay - ry));
    const double toSecond = std::sqrt((cx - rx) * (cx - rx) + (cy - ry) * (cy - ry));
    if (toFirst < toSecond) {
        *x = ax;
        *y = ay;
    } else {
        *x = cx;
        *y = cy;
    }
}
