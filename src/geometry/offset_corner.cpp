// The mitred or bevelled offset of one polyline corner.
#include "geometry/offset_corner.h"

#include "geometry/line_intersection.h"
#include "geometry/vector_math.h"

#include <cmath>

namespace {

// How far past the segment ends a mitre may reach, in half thicknesses.
constexpr double kMitreLimit = 1.5;

struct Direction {
    double c = 0.0;
    double s = 0.0;
};

// Axis-parallel segments get exact directions, so their sides stay exact.
// Others are the segment's vector over its length: a corner costs a square
// root, not an angle and its sine and cosine.
Direction DirectionOf(const CPoint3D& from, const CPoint3D& to)
{
    double dx = to.x - from.x, dy = to.y - from.y;
    if (dx == 0.0)
        return { 0.0, dy > 0.0 ? 1.0 : -1.0 };
    if (dy == 0.0)
        return { dx > 0.0 ? 1.0 : -1.0, 0.0 };
    const double length = std::hypot(dx, dy);
    return { dx / length, dy / length };
}

CPoint3D Shifted(const CPoint3D& p, Direction dir, double d)
{
    CPoint3D q = p;
    q.x -= d * dir.s;
    q.y += d * dir.c;
    return q;
}

// The whole way lands exactly on (x, y), so both sides of a mitre compare equal.
CPoint3D Towards(const CPoint3D& from, double x, double y, double fraction)
{
    CPoint3D p = from;
    p.x = fraction >= 1.0 ? x : p.x + (x - from.x) * fraction;
    p.y = fraction >= 1.0 ? y : p.y + (y - from.y) * fraction;
    return p;
}

} // namespace

int OffsetCornerPoints(const CPoint3D& p0, const CPoint3D& p1, const CPoint3D& p2, CPoint3D out[4],
    double d, int* count)
{
    Direction in = DirectionOf(p0, p1);
    CPoint3D a0 = Shifted(p0, in, d), a1 = Shifted(p1, in, d);
    out[0] = a0;
    out[1] = a1;
    if (SameXY(p1, p2)) {
        *count = 2;
        return 1;
    }
    Direction outgoing = DirectionOf(p1, p2);
    CPoint3D b0 = Shifted(p1, outgoing, d), b1 = Shifted(p2, outgoing, d);
    double x = 0.0, y = 0.0;
    if (IntersectLines2D(a0.x, a0.y, a1.x, a1.y, b0.x, b0.y, b1.x, b1.y, &x, &y, 0) < 0) {
        b0 = a1;
    } else if (PointInBox2D(a0.x, a0.y, a1.x, a1.y, x, y)) {
        a1 = Towards(a1, x, y, 1.0);
        b0 = Towards(b0, x, y, 1.0);
    } else {
        double reach = kMitreLimit * std::fabs(d);
        double distance = std::hypot(x - a1.x, y - a1.y);
        double fraction = reach >= distance ? 1.0 : reach / distance;
        a1 = Towards(a1, x, y, fraction);
        b0 = Towards(b0, x, y, fraction);
    }
    out[1] = a1;
    if (SameXY(a1, b0)) {
        out[2] = b1;
        *count = 3;
    } else {
        out[2] = b0;
        out[3] = b1;
        *count = 4;
    }
    return 1;
}

int CompactPolylinePoints(CPoint3D* points, int count)
{
    if (!points || count < 1)
        return 0;
    int kept = 1;
    for (int i = 1; i < count; ++i) {
        if (!SameXY(points[i], points[kept - 1]))
            points[kept++] = points[i];
    }
    return kept;
}

void BuildOffsetSide(const CPoint3D* p, int n, bool closed, double d, std::vector<CPoint3D>& side)
{
    side.clear();
    if (!p || n < 2)
        return;
    CPoint3D out[4];
    int k = 0;
    for (int i = 0; i + 1 < n; ++i) {
        const CPoint3D& third = i + 2 < n ? p[i + 2] : p[i + 1];
        OffsetCornerPoints(p[i], p[i + 1], third, out, d, &k);
        if (i == 0) {
            side.assign(out, out + k);
        } else {
            side.pop_back();
            side.insert(side.end(), out + 1, out + k);
        }
    }
    if (!closed)
        return;
    // The closing corner: the incoming side ends at out[1], the outgoing one
    // starts at out[2] when the corner is bevelled.
    OffsetCornerPoints(p[n - 2], p[0], p[1], out, d, &k);
    side.back() = out[1];
    if (k < 4) {
        side.front() = out[1];
    } else {
        side.front() = out[2];
        side.push_back(out[2]);
    }
}
