// Bezier control points of circular arcs and of ellipses in a box.
#include "geometry/bezier_arcs.h"

#include "geometry/constants.h"
#include "geometry/point_arrays.h"
#include "geometry/vector_math.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kQuarterTurn = kPi / 2.0;
// A circular arc of angle a gets its control points this far along the
// tangents, times r sin(a / 2); the quarter ellipse uses it times 0.707.
constexpr double kArcHandle = 2.3 / 3.0;
constexpr double kQuarterEllipseHandle = 2.3 * 0.707 / 3.0;

// Start, two control points and end of one arc segment of `angle`, starting
// on the +x axis of `centre`.
void SegmentTemplate(CPoint3D centre, double r, double angle, CPoint3D* t)
{
    const double h = kArcHandle * r * std::sin(angle / 2.0);
    const double c = std::cos(angle), s = std::sin(angle);
    const double xy[4][2]
        = { { r, 0.0 }, { r, h }, { r * c + h * s, r * s - h * c }, { r * c, r * s } };
    for (int i = 0; i < 4; ++i)
        t[i] = CPoint3D(centre.x + xy[i][0], centre.y + xy[i][1], 0.0);
}

void AppendSegment(const CPoint3D* t, bool first, std::vector<CPoint3D>& chain)
{
    chain.insert(chain.end(), first ? t : t + 1, t + 4);
}

} // namespace

void ArcToBezierChain(
    CPoint3D start, CPoint3D end, CPoint3D centre, std::vector<CPoint3D>& out, int* count)
{
    double dx, dy, r, a0, a1, sweep;
    Delta2D(centre.x, centre.y, start.x, start.y, &dx, &dy, &r);
    VectorAngle(dx, dy, &a0);
    VectorAngle(end.x - centre.x, end.y - centre.y, &a1);
    AngleDifference(a0, a1, &sweep);
    *count = 0;
    // Points that are not numbers give no sweep to split into quarters.
    if (!(sweep >= 0.0 && sweep <= kTwoPi))
        return;
    const int quarters = static_cast<int>(std::floor(sweep * 2.0 / kPi));
    const double rest = sweep - quarters * kPi / 2.0;

    std::vector<CPoint3D> chain;
    CPoint3D t[4];
    SegmentTemplate(centre, r, kQuarterTurn, t);
    for (int q = 0; q < quarters; ++q) {
        AppendSegment(t, chain.empty(), chain);
        RotatePointsXY(t, 4, kQuarterTurn, centre);
    }
    if (std::fabs(rest) > 0.0001) {
        SegmentTemplate(centre, r, rest, t);
        RotatePointsXY(t, 4, quarters * kPi / 2.0, centre);
        AppendSegment(t, chain.empty(), chain);
    }
    *count = static_cast<int>(chain.size());
    if (chain.empty())
        return;
    RotatePointsXY(chain.data(), *count, a0, centre);
    chain.front() = start;
    chain.back() = end;
    if (out.size() < chain.size())
        out.resize(chain.size());
    std::copy(chain.begin(), chain.end(), out.begin());
}

void EllipseBezierPoints(
    CPoint3D p0, CPoint3D p1, CPoint3D p2, std::vector<CPoint3D>& out, int* count)
{
    CPoint3D m = p0;
    m.x = (p0.x + p2.x) / 2.0;
    m.y = (p0.y + p2.y) / 2.0;
    double dx, dy, width, height, angle;
    Delta2D(p1.x, p1.y, p2.x, p2.y, &dx, &dy, &width);
    Delta2D(p0.x, p0.y, p1.x, p1.y, &dx, &dy, &height);
    if (std::fabs(p2.x - p1.x) < 1e-6)
        angle = kQuarterTurn;
    else
        VectorAngle(p2.x - p1.x, p2.y - p1.y, &angle);
    const double a = width / 2.0, b = height / 2.0;
    const double kx = kQuarterEllipseHandle * a, ky = kQuarterEllipseHandle * b;
    const double xy[13][2] = { { a, 0 }, { a, ky }, { kx, b }, { 0, b }, { -kx, b }, { -a, ky },
        { -a, 0 }, { -a, -ky }, { -kx, -b }, { 0, -b }, { kx, -b }, { a, -ky }, { a, 0 } };
    if (out.size() < 13)
        out.resize(13);
    for (int i = 0; i < 13; ++i) {
        out[i] = m;
        out[i].x += xy[i][0];
        out[i].y += xy[i][1];
    }
    RotatePointsXY(out.data(), 13, angle, m);
    *count = 13;
}
