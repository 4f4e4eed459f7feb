// Line-curve, circle-circle and line-line intersections.
#include "view/curve_intersections.h"

#include "document/krd_doc.h"
#include "geometry/constants.h"
#include "geometry/ellipse_ratio.h"
#include "geometry/line_intersection.h"
#include "geometry/type_codes.h"
#include "geometry/vector_math.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace {

// An absolute tolerance in drawing coordinates, applied to x and y separately; it does not scale
// with the size of the curve.
constexpr double kNear = 0.001;
// Single-precision literals, kept as the doubles they were.
constexpr double kNudge = static_cast<double>(0.01f);
constexpr double kBeyondAxisEnd = static_cast<double>(1.00001f);

double Distance(double ax, double ay, double bx, double by)
{
    return std::hypot(bx - ax, by - ay);
}

double Distance(const CPoint3D& a, const CPoint3D& b)
{
    return Distance(a.x, a.y, b.x, b.y);
}

bool Close(const CPoint3D& a, const CPoint3D& b)
{
    return std::fabs(a.x - b.x) < kNear && std::fabs(a.y - b.y) < kNear;
}

double Angle(double dx, double dy)
{
    double a;
    VectorAngle(dx, dy, &a);
    return a;
}

// The bounds may come in either order. The margin keeps a horizontal or vertical segment, whose
// box has no thickness, from rejecting points that are off by rounding.
bool Between(double a, double b, double v)
{
    return std::min(a, b) - kNear <= v && v <= std::max(a, b) + kNear;
}

// The array always has seven slots, however few points are read, because EllipseParameters may
// write slots 5 and 6.
struct Curve {
    int type = 0;
    std::array<CPoint3D, 7> points {};
    int count = 0;
};

bool ReadCurve(const CKrdDoc& document, int id, Curve& curve)
{
    curve.type = document.GetEntityType(id);
    const int n = document.GetEntityPointCount(id);
    if (n < 3)
        return false;
    curve.count = std::min(n, 7);
    document.GetEntityPoints(id, 0, curve.count, curve.points.data());
    return true;
}

// Whether a point on the circle lies on the arc from s to f.
bool OnArc(const CPoint3D& c, CPoint3D s, CPoint3D f, const CPoint3D& p, int type)
{
    // The ends are accepted by position first, since rounding in the angles could put them just
    // outside the sweep.
    if (Close(p, s) || Close(p, f))
        return true;
    // A back arc runs the opposite way, so swapping its ends lets the same increasing-angle test
    // serve both kinds.
    if (type == kBackArcType)
        std::swap(s, f);
    const double start = Angle(s.x - c.x, s.y - c.y);
    double end = Angle(f.x - c.x, f.y - c.y);
    double at = Angle(p.x - c.x, p.y - c.y);
    // Angles that fall before the start move up one turn. With start 90 and end 0 degrees the end
    // becomes 360: a point at 180 is on the arc, while one at 45 becomes 405 and is not.
    if (end < start)
        end += kTwoPi;
    if (at < start)
        at += kTwoPi;
    return at <= end;
}

} // namespace

void EllipseParameters(int kind, CPoint3D* e, int n, double* ratio, double* sine, double* cosine)
{
    // The outputs keep the caller's values here, so a caller must preset them;
    // IntersectLineWithCurve presets ratio 1, which makes the curve a circle.
    if (n < 3 || (kind != kEllipseType && n < 7 && SameXY(e[2], e[1])))
        return;
    // With four points the axis end is in slot 3; it is copied to slot 5, where the six-point form
    // has it.
    if (n == 4) {
        e[5] = e[3];
        n = 6;
    }
    const CPoint3D c = e[0];
    const CPoint3D& axis = n >= 6 ? e[5] : e[1];
    double dx = axis.x - c.x, dy = axis.y - c.y;
    double r = std::hypot(dx, dy);
    // An axis without length has no direction, so its end is shifted slightly in the caller's
    // array. The tiny radius covers coordinates so large that the shift is lost in rounding.
    if (n < 6 && !(r > 0.0)) {
        e[1].x += kNudge;
        dx = e[1].x - c.x;
        dy = e[1].y - c.y;
        r = std::hypot(dx, dy);
        if (!(r > 0.0))
            r = 1e-10;
    }
    *ratio = 1.0;
    *sine = dy / r;
    *cosine = dx / r;
    if (n >= 7) {
        *ratio = Distance(c, e[6]) / r;
        return;
    }
    if (n < 6)
        e[5] = e[1];

    const double s = *sine, co = *cosine;
    auto components = [&](const CPoint3D& p, double& along, double& across) {
        const double x = p.x - c.x, y = p.y - c.y;
        along = x * co + y * s;
        across = y * co - x * s;
        // Nearly vertical or horizontal axes skip the rotation. The signs may then differ from the
        // general formula, which is harmless because only magnitudes and squares are used below.
        if (std::fabs(dx) < 1e-4) {
            along = y;
            across = x;
        } else if (std::fabs(dy) < 1e-4) {
            along = x;
            across = y;
        }
    };
    double along, across;
    components(e[2], along, across);
    const double a = across;
    // A point on the axis itself says nothing about the other semi-axis, so the point in slot 1 is
    // tried instead.
    if (std::fabs(across) < 1e-5) {
        if (n < 4)
            return;
        components(e[1], along, across);
    }
    // Close to the axis end the ratio would be a quotient of two near-zero values. Setting along
    // to r makes the r2 > along2 test fail, and the ratio stays 1.
    if (std::fabs(a) < 0.005 && std::fabs(std::fabs(along) / r - 1.0) < 0.005)
        along = r;
    const double r2 = r * r, along2 = along * along;
    const double q = r2 == 0.0 ? 1.0 : along2 / r2;
    if (q > kBeyondAxisEnd)
        return;
    // Solves the ellipse equation for the ratio. With r 5 and a point 3 along and 2 across, the
    // root is 4 and the ratio 0.5, giving a second semi-axis of 2.5.
    if (r2 > along2)
        *ratio = std::fabs(across) / std::sqrt(r2 - along2);
    e[6].x = c.x - r * *ratio * s;
    e[6].y = c.y + r * *ratio * co;
}

// An ellipse is mapped to a space where it is a circle, the line is intersected with that circle,
// and the points are tested there before being mapped back.
int IntersectLineWithCurve(const CKrdDoc& document, CLineCurveIntersection& query)
{
    Curve curve;
    if (!ReadCurve(document, query.entityId, curve))
        return 0;
    const int type = curve.type;
    if (type != kCircleArcType && type != kEllipseType && type != kBackArcType
        && type != kEllipseArcType)
        return 0;
    const CPoint3D c = curve.points[0];
    CPoint3D s = curve.points[1], f = curve.points[2];
    CPoint3D a = query.a, b = query.b;
    // The line now runs from the end farther from the centre, so which intersection becomes i1
    // does not depend on the order given. The unmapped ends are kept for the final projection.
    if (Distance(a, c) < Distance(b, c))
        std::swap(a, b);
    const CPoint3D lineA = a, lineB = b;

    double ratio = 1.0, sine = 0.0, cosine = 1.0;
    if (type != kCircleArcType)
        EllipseParameters(type, curve.points.data(), curve.count, &ratio, &sine, &cosine);
    const bool elliptic = ratio != 1.0;
    if (elliptic) {
        double factor;
        for (CPoint3D* p : { &a, &b, &s, &f })
            EllipseToCircleSpace(c, p, sine, cosine, ratio, &factor);
    }

    const double r = Distance(c, s);
    double hx, hy;
    PerpendicularFoot(a.x, a.y, b.x, b.y, c.x, c.y, &hx, &hy);
    const double h = Distance(hx, hy, c.x, c.y);
    // This is the sine of alpha below; above 1 the line passes outside the circle.
    const double hr = r == 0.0 ? 0.0 : h / r;
    if (std::fabs(hr) > 1.0)
        return 0;

    const double theta = Angle(b.x - a.x, b.y - a.y);
    const double phi = Angle(hx - c.x, hy - c.y);
    const double alpha = std::asin(hr);
    const double theta2 = phi > theta ? theta + kTwoPi : theta;
    // Beta gains half a turn when the foot lies right of the line's direction. For radius 5 about
    // the origin and a line from (10,3) to (0,3), theta is 180, phi 90 and beta 216.87 degrees,
    // which gives i1 (4,3) and i2 (-4,3).
    const double beta = phi + kPi > theta2 ? alpha + kPi : alpha;
    CPoint3D i1(c.x + r * std::cos(theta + beta), c.y + r * std::sin(theta + beta), 0.0);
    CPoint3D i2(
        c.x + r * std::cos(theta + kPi - beta), c.y + r * std::sin(theta + kPi - beta), 0.0);

    bool count1 = false, count2 = false;
    if (query.pick) {
        const CPoint3D o1(query.o1x, query.o1y, 0.0);
        if (Distance(i2, o1) < Distance(i1, o1))
            std::swap(i1, i2);
        // Picking skips the segment and arc tests, so a point on the line's extension can count.
        count1 = true;
    } else {
        const bool box1 = Between(a.x, b.x, i1.x) && Between(a.y, b.y, i1.y);
        const bool box2 = Between(a.x, b.x, i2.x) && Between(a.y, b.y, i2.y);
        // A circle whose stored start and end coincide is a full circle and needs no arc test.
        const bool arc = type == kBackArcType || type == kEllipseArcType
            || (type == kCircleArcType && !SameXY(s, f));
        if (box1 || box2) {
            if (arc) {
                count1 = (box1 && OnArc(c, s, f, i1, type)) || Close(i1, s) || Close(i1, f);
                count2 = (box2 && OnArc(c, s, f, i2, type)) || Close(i2, s) || Close(i2, f);
            } else {
                count1 = count2 = true;
            }
        }
    }

    if (elliptic) {
        CircleToEllipseSpace(c, &i1, sine, cosine, ratio);
        CircleToEllipseSpace(c, &i2, sine, cosine, ratio);
    }
    // The reference points are in drawing coordinates, so the distances are taken after mapping
    // back and before the query is overwritten.
    const double d1 = Distance(i1.x, i1.y, query.o1x, query.o1y);
    const double d2 = Distance(i2.x, i2.y, query.o2x, query.o2y);
    // The points go onto the line itself, which the round trip through the
    // ellipse's circle space may have left by a rounding error.
    for (CPoint3D* p : { &i1, &i2 })
        PerpendicularFoot(lineA.x, lineA.y, lineB.x, lineB.y, p->x, p->y, &p->x, &p->y);
    CPoint3D o1 = i1, o2 = i2;
    // After this swap o1 is a counting point whenever the function returns 1;
    // IntersectLineWithCircle relies on that and reads only o1.
    if (count2 && (d2 < d1 || !count1)) {
        std::swap(o1, o2);
        std::swap(count1, count2);
    }
    if (count1 && count2 && Close(o1, o2))
        count2 = false;
    query.o1x = o1.x;
    query.o1y = o1.y;
    query.o2x = o2.x;
    query.o2y = o2.y;
    return count1 || count2 ? 1 : 0;
}

int IntersectLineWithCircle(const CKrdDoc& document, const CPoint3D& a, const CPoint3D& b,
    int entityId, const CPoint3D& pick, CPoint3D* out, int pickFlag)
{
    // The pick serves as both references, so the nearer counting point comes out first. The z of
    // out is left alone.
    CLineCurveIntersection query { a, b, entityId, pick.x, pick.y, pick.x, pick.y, pickFlag };
    if (!IntersectLineWithCurve(document, query))
        return 0;
    out->x = query.o1x;
    out->y = query.o1y;
    return 1;
}

int IntersectTwoCircles(
    const CKrdDoc& document, int id1, int id2, double* x1, double* y1, double* x2, double* y2)
{
    if (document.GetEntityType(id1) != kCircleArcType
        || document.GetEntityType(id2) != kCircleArcType)
        return 0;
    // Only the centre and one rim point are read, so an arc takes part as its whole circle.
    if (document.GetEntityPointCount(id1) < 2 || document.GetEntityPointCount(id2) < 2)
        return 0;
    CPoint3D p1[2], p2[2];
    document.GetEntityPoints(id1, 0, 2, p1);
    document.GetEntityPoints(id2, 0, 2, p2);
    const CPoint3D c1 = p1[0], c2 = p2[0];
    const double r1 = Distance(c1, p1[1]), r2 = Distance(c2, p2[1]);
    const double d = Distance(c1, c2);
    // Equal circles on one centre pass the first two tests, so zero distance needs its own check
    // before d is used as a divisor.
    if (d > r1 + r2 || d < std::fabs(r1 - r2) || d == 0.0)
        return 0;
    // The law of cosines gives the angle q on either side of the centre line. With both radii 5
    // and d 8 the cosine is 0.8, so the points lie 4 along and 3 to each side.
    const double base = Angle(c2.x - c1.x, c2.y - c1.y);
    // Touching circles may put the cosine a rounding error beyond 1.
    const double q = std::acos(std::clamp((r1 * r1 + d * d - r2 * r2) / (2.0 * r1 * d), -1.0, 1.0));
    const CPoint3D plus(c1.x + r1 * std::cos(base + q), c1.y + r1 * std::sin(base + q), 0.0);
    const CPoint3D minus(c1.x + r1 * std::cos(base - q), c1.y + r1 * std::sin(base - q), 0.0);
    const CPoint3D k1(*x1, *y1, 0.0), k2(*x2, *y2, 0.0);
    // Each candidate is ranked by its summed distance to both picks; on a tie the plus point comes
    // first.
    const double sumPlus = Distance(plus, k1) + Distance(plus, k2);
    const double sumMinus = Distance(minus, k1) + Distance(minus, k2);
    const CPoint3D& first = sumMinus < sumPlus ? minus : plus;
    const CPoint3D& second = sumMinus < sumPlus ? plus : minus;
    *x1 = first.x;
    *y1 = first.y;
    *x2 = second.x;
    *y2 = second.y;
    return 1;
}

int IntersectCircles(
    const CKrdDoc& document, int id1, int id2, const CPoint3D& pick, const CPoint3D&, CPoint3D* out)
{
    // Passing one pick twice makes the ranking a plain nearest-point choice.
    double x1 = pick.x, y1 = pick.y, x2 = pick.x, y2 = pick.y;
    if (!IntersectTwoCircles(document, id1, id2, &x1, &y1, &x2, &y2))
        return 0;
    out->x = x1;
    out->y = y1;
    return 1;
}

int IntersectLineSegments(const CKrdDoc&, const CPoint3D& a1, const CPoint3D& a2,
    const CPoint3D& b1, const CPoint3D& b2, CPoint3D* out)
{
    double x, y;
    // Only a negative result means failure. The locals keep out unchanged in that case.
    if (IntersectLines2D(a1.x, a1.y, a2.x, a2.y, b1.x, b1.y, b2.x, b2.y, &x, &y, 0) < 0)
        return 0;
    out->x = x;
    out->y = y;
    return 1;
}
