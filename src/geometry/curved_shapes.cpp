// Moon and round-box outlines.
#include "geometry/curved_shapes.h"

#include "geometry/arc_definitions.h"
#include "geometry/arc_points.h"
#include "geometry/bezier_arcs.h"
#include "geometry/point_arrays.h"
#include "geometry/polygon_tests.h"
#include "geometry/shape_boxes.h"
#include "geometry/spline_points.h"
#include "geometry/vector_math.h"

#include <algorithm>
#include <cmath>

namespace {

// The Bezier chain of the counter-clockwise arc from a through b to c.
int ArcChainThrough(CPoint3D a, CPoint3D b, CPoint3D c, std::vector<CPoint3D>& chain, int* n)
{
    // The definition is rewritten in place as centre, start, end, which is why the chain call
    // reads slots 1, 2 and 0.
    std::vector<CPoint3D> arc = { a, b, c };
    int count = 3;
    if (!DefineArcByThreePoints(kArc3Command, arc, &count))
        return 0;
    ArcToBezierChain(arc[1], arc[2], arc[0], chain, n);
    return *n > 0 ? 1 : 0;
}

// The array never shrinks, so slots past *count may hold old points.
void Store(const std::vector<CPoint3D>& outline, std::vector<CPoint3D>& points, int* count)
{
    if (points.size() < outline.size())
        points.resize(outline.size());
    std::copy(outline.begin(), outline.end(), points.begin());
    *count = static_cast<int>(outline.size());
}

// Copying the base carries over whatever else the point holds.
CPoint3D At(const CPoint3D& base, double x, double y)
{
    CPoint3D p = base;
    p.x = x;
    p.y = y;
    return p;
}

// Centre and the two ends of corner i's quarter circle, in the frame where
// the box's first side is horizontal.
void CornerArc(const CPoint3D& p, int i, double rx, double ry, CPoint3D* arc)
{
    // rx and ry carry signs, so the tables work for any direction of the box. With corner 0 at
    // (100, 0) and rx = ry = 10, the centre is (90, 10) and the arc runs from (90, 0) to (100,
    // 10).
    const double sx[4] = { -rx, -rx, rx, rx }, sy[4] = { ry, -ry, -ry, ry };
    const double cx = p.x + sx[i], cy = p.y + sy[i];
    arc[0] = At(p, cx, cy);
    // Corners 0 and 2 start on the horizontal side, 1 and 3 on the vertical.
    if (i % 2 == 0) {
        arc[1] = At(p, cx, p.y);
        arc[2] = At(p, p.x, cy);
    } else {
        arc[1] = At(p, p.x, cy);
        arc[2] = At(p, cx, p.y);
    }
}

// The corner's arc points, running from its first end to its second.
std::vector<CPoint3D> CornerPoints(CPoint3D* arc, const CPoint3D& pivot, double angle)
{
    // The generators run counter-clockwise. A clockwise corner has its ends swapped for them, and
    // its points are reversed afterwards so that they still run from first end to second.
    const bool reversed = PolygonOrientation(arc, 3) < 0;
    if (reversed)
        ReversePoints(arc + 1, 2);
    RotatePointsXY(arc, 3, angle, pivot);
    std::vector<CPoint3D> points(arc, arc + 3);
    // Each step needs the layout and count left by the one before, so the chain stops at the first
    // failure and the corner comes back empty.
    int n = 3;
    if (!CircleArcToDefinition(points, &n)
        || !NormalizeEllipseDefinition(kEllipseArcType, points, &n)
        || !GenerateDefinedEllipsePoints(kEllipseArcType, points, &n))
        return {};
    // The array may be longer than the outline; without the cut, leftover slots would enter the
    // box outline.
    points.resize(n);
    if (reversed)
        ReversePoints(points.data(), n);
    return points;
}

} // namespace

// Points 1 and 3 are the tips both arcs share, point 2 lies on the outer arc and point 0 on the
// inner. The chains are built in local arrays, so a failed arc leaves the caller's points alone.
int GenerateMoonPoints(std::vector<CPoint3D>& points, int* count, int tessellate)
{
    if (*count < 4 || points.size() < 4)
        return 0;
    std::vector<CPoint3D> outer, inner;
    int n1 = 0, n2 = 0;
    if (!ArcChainThrough(points[1], points[2], points[3], outer, &n1)
        || !ArcChainThrough(points[1], points[0], points[3], inner, &n2))
        return 0;
    // The inner arc back to the start, without the end both arcs share.
    outer.resize(n1);
    // Read backwards, a Bezier chain is still a valid one. Two arcs of two segments each, 7 points
    // apiece, give 7 + 6 = 13 points, a closed chain of four segments.
    for (int i = n2 - 2; i >= 0; --i)
        outer.push_back(inner[i]);
    Store(outer, points, count);
    if (tessellate == 1)
        GenerateBezierCurvePoints(kNoView, points, count, kPiecewiseBezier);
    return 1;
}

// Points 0 to 3 are the corners and point 5 sets the rounding by its offset from corner 0. The box
// is turned level about corner 3, and each corner arc is turned back before its points are
// generated.
int GenerateRoundBoxPoints(std::vector<CPoint3D>& points, int* count)
{
    if (*count < 6 || points.size() < 6)
        return 0;
    CPoint3D p[6];
    std::copy(points.begin(), points.begin() + 6, p);
    double angle;
    VectorAngle(p[0].x - p[3].x, p[0].y - p[3].y, &angle);
    const CPoint3D pivot = p[3];
    RotatePointsXY(p, 6, -angle, pivot);
    const double dx = p[0].x - p[5].x, dy = p[5].y - p[0].y;
    // Too little rounding: the points stay as they are and only the last one is dropped from the
    // count.
    if (std::fabs(dx) < 3.0 || std::fabs(dy) < 3.0) {
        *count -= 1;
        return 1;
    }
    // The smaller offset serves both axes, so corners are circular: dx = 12, dy = -5 gives rx = 5,
    // ry = -5.
    const double rad = std::min(std::fabs(dx), std::fabs(dy));
    const double rx = std::copysign(rad, dx), ry = std::copysign(rad, dy);
    std::vector<CPoint3D> outline;
    for (int i = 0; i < 4; ++i) {
        CPoint3D arc[3];
        CornerArc(p[i], i, rx, ry, arc);
        const std::vector<CPoint3D> corner = CornerPoints(arc, pivot, angle);
        outline.insert(outline.end(), corner.begin(), corner.end());
    }
    if (outline.empty())
        return 0;
    // Repeats the first point to close the outline; the straight sides are the gaps between one
    // corner's last point and the next one's first.
    outline.push_back(outline.front());
    Store(outline, points, count);
    return 1;
}

int CircleArcToDefinition(std::vector<CPoint3D>& points, int* count)
{
    if (*count < 3 || points.size() < 3)
        return 0;
    // Saved first, because the generator writes over the definition from slot 0.
    const CPoint3D centre = points[0], start = points[1];
    GenerateCircleArcPoints(points, count, 18);
    if (points.size() < 4)
        points.resize(4);
    // The last outline point lies on the circle even when the given end does not. Slot 3 is
    // counted but not set here.
    const CPoint3D end = points[*count - 1];
    points[0] = centre;
    points[1] = start;
    points[2] = end;
    *count = 4;
    return 1;
}

// Reads slot 0 as centre, 1 and 2 as start and end, and 5 and 6 as the ends of the two axes.
int GenerateDefinedEllipsePoints(int typeCode, std::vector<CPoint3D>& points, int* count)
{
    if (*count < 7 || points.size() < 7)
        return 0;
    const CPoint3D c = points[0], p1 = points[1], p2 = points[2];
    double dx, dy, a, second;
    PointDelta2D(c, points[5], &dx, &dy, &a);
    if (!(a > 0.0))
        a = static_cast<double>(1e-10f);
    const double cosine = dx / a, sine = dy / a;
    PointDelta2D(c, points[6], &dx, &dy, &second);
    const double k = second / a;
    // Stops before anything is written; angleOf also divides by k.
    if (!(k > 0.0))
        return 0;
    // Turns the point into the axes' frame and stretches y so the ellipse becomes a circle. With a
    // = 10 and k = 0.5, (7.07, 3.54) becomes (7.07, 7.07), an eighth of a turn.
    const auto angleOf = [&](const CPoint3D& p) {
        const double x = (p.x - c.x) * cosine + (p.y - c.y) * sine;
        const double y = (p.y - c.y) * cosine - (p.x - c.x) * sine;
        double angle;
        VectorAngle(x, y / k, &angle);
        return angle;
    };
    const double start = angleOf(p1);
    // Equal angles ask the generator for a full turn, so a whole ellipse ignores slot 2.
    const double end = typeCode == kEllipseType ? start : angleOf(p2);
    GenerateEllipticArcPoints(a, typeCode == kBackArcType ? 1 : 0, k, start, end, c.x, c.y, c.z,
        cosine, sine, points, count, 18);
    return 1;
}
