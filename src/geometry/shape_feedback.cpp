/*
 * Computes preview outlines from two box corners, as plain points or Bezier control points,
 * without drawing anything. The moon and the cloud normalise a private copy of the box, while the
 * clock squares the caller's box and takes its centre and radius from the result. The moon passes
 * through the arc definition and Bezier conversion helpers and can therefore fail; the other
 * outlines are direct arithmetic. The clock builds its ticks with the same square routine that is
 * offered to callers.
 */
#include "geometry/shape_feedback.h"

#include "geometry/arc_definitions.h"
#include "geometry/bezier_arcs.h"
#include "geometry/shape_boxes.h"

#include <cmath>

namespace {

constexpr double kPi = 3.1415926535898;

} // namespace

int GenerateMoonFeedbackBezier(const CPoint3D box[2], std::vector<CPoint3D>& out, int* count)
{
    *count = 0;
    CPoint3D corners[2] = { box[0], box[1] };
    double w = 0.0, h = 0.0;
    NormalizeBox(corners, &w, &h);
    const double d = w != h ? (w + h) / 2.0 : w;
    const double x0 = corners[0].x, y0 = corners[0].y, z = corners[0].z;
    // Both arcs share their end points on the left edge and differ only in how far the middle
    // point bulges. A bulge of d / 2 gives a half circle of radius d / 2, a bulge of d an arc of
    // radius 5d / 8. If no arc can be defined, the chain count stays 0.
    const auto arc = [&](double middleX, std::vector<CPoint3D>& chain, int* chainCount) {
        std::vector<CPoint3D> three { { x0, y0, z }, { middleX, y0 - d / 2.0, z },
            { x0, y0 - d, z } };
        int n = 3;
        *chainCount = 0;
        if (DefineArcByThreePoints(kArc3Command, three, &n) && n >= 3)
            ArcToBezierChain(three[1], three[2], three[0], chain, chainCount);
    };
    std::vector<CPoint3D> inner;
    int outerCount = 0, innerCount = 0;
    arc(x0 + d, out, &outerCount);
    arc(x0 + d / 2.0, inner, &innerCount);
    if (outerCount < 1)
        return 0;
    out.resize(std::size_t(outerCount));
    // The inner chain's last point coincides with the outer chain's last, so the walk back starts
    // one before it: 7 inner points add indexes 5 down to 0. An empty inner chain adds nothing.
    for (int i = innerCount - 2; i >= 0; --i)
        out.push_back(inner[std::size_t(i)]);
    *count = int(out.size());
    return 1;
}

void GenerateCloudFeedbackPoints(const CPoint3D box[2], int regular, CPoint3D out[11])
{
    CPoint3D corners[2] = { box[0], box[1] };
    double w = 0.0, h = 0.0;
    NormalizeBox(corners, &w, &h);
    if (regular)
        w = h = (w + h) / 2.0;
    const double a = w / 2.0, b = h / 2.0;
    const CPoint3D centre(corners[0].x + a, corners[0].y - b, corners[0].z);
    const double ra = 3.0 * a / 4.0, rb = 3.0 * b / 4.0;
    for (int i = 0; i < 10; ++i) {
        // The angles in degrees are 0, 45, 90, then 120, 150, 180, then -120, -90, -60, -30, so
        // the points run once round counter-clockwise with uneven gaps.
        const double t = i < 3 ? i * kPi / 4.0 : i < 6 ? (i + 1) * kPi / 6.0 : (i - 10) * kPi / 6.0;
        out[i] = CPoint3D(centre.x + ra * std::cos(t), centre.y + rb * std::sin(t), centre.z);
    }
    out[10] = out[0];
}

RoundBoxOutline GetRoundBoxOutline(const CPoint3D& minimum, const CPoint3D& maximum)
{
    const double mx = minimum.x, my = minimum.y, Mx = maximum.x, My = maximum.y;
    const double z = minimum.z;
    const double dx = (Mx - mx) / 10.0, dy = (My - my) / 10.0;
    const auto p = [z](double x, double y) { return CPoint3D(x, y, z); };
    RoundBoxOutline outline {};
    const CPoint3D arcs[4][3] = {
        { p(Mx - dx, my + dy), p(Mx - dx, my), p(Mx, my + dy) },
        { p(Mx - dx, My - dy), p(Mx, My - dy), p(Mx - dx, My) },
        { p(mx + dx, My - dy), p(mx + dx, My), p(mx, My - dy) },
        { p(mx + dx, my + dy), p(mx, my + dy), p(mx + dx, my) },
    };
    // Side i starts where arc i ends and stops where the next arc starts, so arcs and sides taken
    // in turn close the outline. Changing the order of one table means changing the other.
    const CPoint3D sides[4][2] = {
        { p(Mx, my + dy), p(Mx, My - dy) },
        { p(Mx - dx, My), p(mx + dx, My) },
        { p(mx, My - dy), p(mx, my + dy) },
        { p(mx + dx, my), p(Mx - dx, my) },
    };
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 3; ++j)
            outline.arcs[i][j] = arcs[i][j];
        for (int j = 0; j < 2; ++j)
            outline.sides[i][j] = sides[i][j];
    }
    return outline;
}

void GetTickSquare(const CPoint3D& centre, double d, CPoint3D out[5])
{
    const double x = centre.x, y = centre.y, z = centre.z;
    out[0] = CPoint3D(x + d, y - d, z);
    out[1] = CPoint3D(x + d, y + d, z);
    out[2] = CPoint3D(x - d, y + d, z);
    out[3] = CPoint3D(x - d, y - d, z);
    out[4] = out[0];
}

ClockOutline GetClockOutline(CPoint3D box[2])
{
    ClockOutline clock {};
    CPoint3D k;
    const double r = GetSquareBoxCenter(box, &k);
    // (tx, ty) is the tip's offset from the centre; the tail and the two side corners lie at 1 / f
    // of that distance. With r = 80 and f = 8 the tip is 80 away and the other corners 10.
    const auto kite = [&k](double tx, double ty, double f, CPoint3D out[5]) {
        const double z = k.z;
        out[0] = CPoint3D(k.x + tx, k.y + ty, z);
        out[1] = CPoint3D(k.x + ty / f, k.y - tx / f, z);
        out[2] = CPoint3D(k.x - tx / f, k.y - ty / f, z);
        out[3] = CPoint3D(k.x - ty / f, k.y + tx / f, z);
        out[4] = out[0];
    };
    kite(r, 0.0, 8.0, clock.hands[0]);
    // sin 60 equals sin 120, so both terms point to 120 degrees. Half the length with half the
    // divisor makes this hand as wide as the long one.
    kite(r / 2.0 * std::cos(120.0 * kPi / 180.0), r / 2.0 * std::sin(60.0 * kPi / 180.0), 4.0,
        clock.hands[1]);
    for (int i = 0; i < 12; ++i) {
        const CPoint3D centre(
            k.x + r * std::cos(i * kPi / 6.0), k.y + r * std::sin(i * kPi / 6.0), k.z);
        GetTickSquare(centre, kClockTickHalfSize, clock.ticks[i]);
    }
    return clock;
}
