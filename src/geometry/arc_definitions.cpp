// Arc, circle and ellipse definitions from the points of their commands.
#include "geometry/arc_definitions.h"

#include "context/app_context.h"
#include "geometry/arc_points.h"
#include "geometry/constants.h"
#include "geometry/ellipse_axes.h"
#include "geometry/line_intersection.h"
#include "geometry/point_arrays.h"
#include "geometry/vector_math.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Radians: 45 degrees, and 315 degrees as the same turn the other way round.
constexpr double kEighthTurn = 0.78539816339745;
constexpr double kSevenEighthsTurn = 5.49778714378215;
constexpr double kSidePointDistance = 10.0;

// Refuses a count the array does not hold and makes room for `slots`.
bool Prepare(std::vector<CPoint3D>& points, int count, std::size_t slots)
{
    // The builders test this before they compare any points, so a count larger than the array is
    // refused before an element is read.
    if (count < 0 || static_cast<int>(points.size()) < count)
        return false;
    // Growing can move the storage, so pointers from points.data() must be taken after this call.
    if (points.size() < slots)
        points.resize(slots);
    return true;
}

double AngleOf(const CPoint3D& centre, const CPoint3D& p)
{
    double angle;
    VectorAngle(p.x - centre.x, p.y - centre.y, &angle);
    return angle;
}

double Radius(const CPoint3D& centre, const CPoint3D& p)
{
    return std::hypot(p.x - centre.x, p.y - centre.y);
}

CPoint3D AtAngle(const CPoint3D& centre, double r, double angle)
{
    return CPoint3D(centre.x + r * std::cos(angle), centre.y + r * std::sin(angle), centre.z);
}

// The centre of the Arc-6 arc and its ends, in the frame where the tangent
// runs along +x from its first point.
int TangentArcInFrame(CPoint3D* p, double r, double span)
{
    // p[0] only gave the tangent its direction; the arc touches the tangent at p[1], so the centre
    // lies straight above or below that point, on the side of the direction point.
    const CPoint3D start = p[1], direction = p[2];
    const bool above = direction.y > start.y;
    const CPoint3D centre(start.x, start.y + (above ? r : -r), start.z);
    const double a = AngleOf(centre, start);
    CPoint3D from = start, to = start;
    // Arcs are stored counter-clockwise from p[1] to p[2]. From the bottom of a circle that way
    // leads towards +x, from the top towards -x; when the direction point lies the other way, the
    // tangent point becomes the arc's end instead. With r = 5, start (0,0), direction (3,2) and a
    // quarter-turn span, the centre is (0,5) and the end (5,5).
    const bool forward = above ? direction.x >= start.x : direction.x <= start.x;
    if (forward)
        to = AtAngle(centre, r, a + span);
    else
        from = AtAngle(centre, r, a - span);
    if (SameXY(centre, from) || SameXY(centre, to))
        return 0;
    p[0] = centre;
    p[1] = from;
    p[2] = to;
    return 1;
}

// Makes the second-axis point of five-point input exactly perpendicular to
// the first axis through the centre.
void SquareSecondAxis(std::vector<CPoint3D>& points)
{
    // With the first axis turned onto +x, setting x to the centre's drops the part of the second
    // axis that runs along the first: centre (0,0), axis end (4,0) and point (1,2) give (0,2).
    const CPoint3D c = points[0];
    const double angle = AngleOf(c, points[3]);
    RotatePointsXY(&points[4], 1, -angle, c);
    points[4].x = c.x;
    RotatePointsXY(&points[4], 1, angle, c);
}

// Moves the arc ends of an elliptic arc exactly onto the ellipse.
void SnapArcEnds(std::vector<CPoint3D>& points, int count)
{
    // GenerateEllipsePoints writes the outline over its input, so the definition is saved first;
    // the outline's first and last points are the arc ends wanted.
    const std::vector<CPoint3D> definition(points.begin(), points.begin() + 7);
    int n = count;
    std::vector<CPoint3D> result = definition;
    if (GenerateEllipsePoints(kEllipseArcType, points, &n, 18)) {
        result[1] = points[0];
        result[2] = points[n - 1];
    }
    // Done even when no outline was built, since a refused call may already have changed some
    // slots. Outline points past the seventh can remain in the vector and are excluded by the
    // caller's count.
    std::copy(result.begin(), result.end(), points.begin());
}

} // namespace

int DefineArcByCenterAndEnds(std::vector<CPoint3D>& points, int* count)
{
    if (*count < 3 || !Prepare(points, *count, 4) || SameXY(points[0], points[1]))
        return 0;
    const CPoint3D c = points[0];
    const double r = Radius(c, points[1]);
    const double a0 = AngleOf(c, points[1]), a1 = AngleOf(c, points[2]);
    // Only the angle of the given end counts: centre (0,0), beginning (5,0) and end (0,9) put the
    // end at (0,5).
    points[2] = AtAngle(c, r, a1);
    points[3] = AtAngle(c, 2.0 * r, a1 + (a1 - a0) / 4.0);
    *count = 4;
    FitThirdPointToRadius(points.data(), 4);
    return 1;
}

int DefineArcBySpanAngle(std::vector<CPoint3D>& points, int* count, double span)
{
    if (*count < 2 || !Prepare(points, *count, 4) || SameXY(points[0], points[1]))
        return 0;
    const CPoint3D c = points[0];
    const double r = Radius(c, points[1]);
    const double a0 = AngleOf(c, points[1]);
    points[2] = AtAngle(c, r, a0 + span);
    points[3] = AtAngle(c, 2.0 * r, a0 / 4.0 + span);
    // A clockwise span is stored as the same arc run counter-clockwise, so the ends trade places:
    // from (1,0) by minus a quarter turn, the arc begins at (0,-1) and ends at (1,0).
    if (span < 0.0)
        std::swap(points[1], points[2]);
    *count = 4;
    return 1;
}

int DefineArcByEndsAndPoint(std::vector<CPoint3D>& points, int* count)
{
    if (*count < 3 || !Prepare(points, *count, 4) || SameXY(points[0], points[1]))
        return 0;
    const CPoint3D pivot = points[0];
    const double angle = AngleOf(pivot, points[1]);
    RotatePointsXY(points.data(), 3, -angle, pivot);
    // With the chord on the x axis, the centre takes its x from the chord's middle and its y from
    // the third point: (0,0), (6,0), (2,4) give centre (3,4) and radius 5. A third point below the
    // chord, at y = -4, gives the long arc of about 286 degrees instead of 74.
    const CPoint3D centre((points[0].x + points[1].x) / 2.0, points[2].y, points[0].z);
    // Shifted from the back, so each point is copied before its slot is overwritten.
    points[2] = points[1];
    points[1] = points[0];
    points[0] = centre;
    RotatePointsXY(points.data(), 3, angle, pivot);
    *count = 3;
    return DefineArcByCenterAndEnds(points, count);
}

int DefineArcByTangentRadiusLength(std::vector<CPoint3D>& points, int* count)
{
    if (*count < 3 || !Prepare(points, *count, 4) || SameXY(points[0], points[1]))
        return 0;
    const double r = GetAppContext().GetArcRadius();
    double length = GetAppContext().GetArcLength();
    // Written this way round, the test also refuses a NaN radius, and it must come before the
    // division by r.
    if (!(r > 0.0))
        return 0;
    // Caps the arc at one full turn: radius 5 with length 40 is cut to about 31.4.
    if (kTwoPi * r < length)
        length = kTwoPi * r;
    const CPoint3D pivot = points[0];
    const double angle = AngleOf(pivot, points[1]);
    RotatePointsXY(points.data(), 3, -angle, pivot);
    const int built = TangentArcInFrame(points.data(), r, length / r);
    RotatePointsXY(points.data(), 3, angle, pivot);
    if (!built)
        return 0;
    *count = 3;
    return DefineArcByCenterAndEnds(points, count);
}

int DefineQuarterCircle(std::vector<CPoint3D>& points, int* count)
{
    if (*count < 2 || !Prepare(points, *count, 4) || SameXY(points[0], points[1]))
        return 0;
    const CPoint3D b = points[0], e = points[1];
    CPoint3D e1 = e, b1 = b;
    // The two lines leave the chord's ends at 45 degrees on the same side and meet in a right
    // angle, which is the centre: (0,0) and (2,0) give (1,1).
    RotatePointsXY(&e1, 1, kEighthTurn, b);
    RotatePointsXY(&b1, 1, kSevenEighthsTurn, e);
    CPoint3D centre;
    if (IntersectLines2D(b.x, b.y, e1.x, e1.y, e.x, e.y, b1.x, b1.y, &centre.x, &centre.y, 0) < 0)
        return 0;
    points[0] = centre;
    points[1] = b;
    points[2] = e;
    *count = 3;
    return DefineArcByCenterAndEnds(points, count);
}

int DefineSemiCircle(std::vector<CPoint3D>& points, int* count)
{
    if (*count < 2 || !Prepare(points, *count, 4) || SameXY(points[0], points[1]))
        return 0;
    const CPoint3D b = points[0], e = points[1];
    // The arc runs counter-clockwise from beginning to end, so (0,0) to (2,0) gives the lower half
    // and swapping the two points gives the upper one.
    points[0] = CPoint3D((b.x + e.x) / 2.0, (b.y + e.y) / 2.0, 0.0);
    points[1] = b;
    points[2] = e;
    *count = 3;
    return DefineArcByCenterAndEnds(points, count);
}

int DefineArcByThreePoints(int commandId, std::vector<CPoint3D>& points, int* count)
{
    if (*count < 3 || !Prepare(points, *count, 4))
        return 0;
    const CPoint3D a = points[0], b = points[1], c = points[2];
    // The centre is where the perpendicular bisectors of a-b and b-c meet; each is given by the
    // chord's middle and that middle moved by half the chord turned 90 degrees. Points on one line
    // have parallel bisectors and therefore no centre.
    const double m1x = (a.x + b.x) / 2.0, m1y = (a.y + b.y) / 2.0;
    const double m2x = (b.x + c.x) / 2.0, m2y = (b.y + c.y) / 2.0;
    CPoint3D centre;
    if (IntersectLines2D(m1x, m1y, m1x - (b.y - a.y) / 2.0, m1y + (b.x - a.x) / 2.0, m2x, m2y,
            m2x - (c.y - b.y) / 2.0, m2y + (c.x - b.x) / 2.0, &centre.x, &centre.y, 0)
        < 0)
        return 0;
    points[0] = centre;
    points[1] = a;
    points[2] = c;
    points[3] = b;
    if (commandId == kArc3Command) {
        double toEnd, toMiddle;
        AngleDifference(AngleOf(centre, a), AngleOf(centre, c), &toEnd);
        AngleDifference(AngleOf(centre, a), AngleOf(centre, b), &toMiddle);
        // If the end comes before the middle point on the way round from a, the arc would miss b,
        // so the ends are swapped. With a at 0, c at 90 and b at 180 degrees, the arc then runs
        // from 90 through 180 to 360.
        if (toEnd < toMiddle)
            std::swap(points[1], points[2]);
    } else {
        // An end equal to the beginning makes the outline code add a full turn, hence a circle.
        points[2] = points[1];
    }
    if (SameXY(centre, points[1]))
        return 0;
    *count = 4;
    FitThirdPointToRadius(points.data(), 4);
    return 1;
}

int DefineArcByEndsAndRadius(std::vector<CPoint3D>& points, int* count, double radius)
{
    int n = *count;
    if (n < 2 || !Prepare(points, n, 4) || SameXY(points[0], points[1]))
        return 0;
    const CPoint3D b = points[0], e = points[1];
    // A side point on top of the end says nothing about the side, so it counts as not given and
    // one is made up to the left of the chord: (0,0) to (6,0) gives (6,10).
    if (n >= 3 && SameXY(points[2], e))
        n = 2;
    double dx, dy, chord;
    PointDelta2D(b, e, &dx, &dy, &chord);
    const CPoint3D side = n >= 3 ? points[2]
                                 : CPoint3D(e.x - dy / chord * kSidePointDistance,
                                     e.y + dx / chord * kSidePointDistance, e.z);
    // A chord longer than the diameter fits no such circle; refusing it also keeps the asin
    // argument below within 1.
    if (chord / 2.0 > radius || radius == 0.0)
        return 0;
    // Distance from the chord's middle to the centre: chord 6 and radius 5 give 4.
    const double distance = radius * std::cos(std::asin(chord / (2.0 * radius)));
    CPoint3D centre;
    OffsetPointFromLine(b.x, b.y, e.x, e.y, (b.x + e.x) / 2.0, (b.y + e.y) / 2.0, side.x, side.y,
        distance, &centre.x, &centre.y);
    points[0] = centre;
    points[1] = b;
    points[2] = e;
    points[3] = side;
    *count = 4;
    FitThirdPointToRadius(points.data(), 4);
    return 1;
}

int DefineCircleByCenter(std::vector<CPoint3D>& points, int* count)
{
    int n = *count;
    if (n < 2 || !Prepare(points, n, 4) || SameXY(points[0], points[1]))
        return 0;
    if (n >= 3 && SameXY(points[2], points[1]))
        n = 2;
    if (n < 3) {
        // The rim point, moved off the circle across its larger offset.
        CPoint3D direction = points[1];
        // Changing the coordinate with the smaller offset keeps the new point off the line through
        // centre and rim: centre (0,0) and rim (5,1) give (5,11).
        if (std::fabs(points[1].x - points[0].x) >= std::fabs(points[1].y - points[0].y))
            direction.y += kSidePointDistance;
        else
            direction.x += kSidePointDistance;
        points[3] = direction;
    } else {
        points[3] = points[2];
    }
    // Must follow the copy of points[2] into points[3], which would otherwise lose the given third
    // point.
    points[2] = points[1];
    *count = 4;
    return 1;
}

int NormalizeEllipseDefinition(int commandId, std::vector<CPoint3D>& points, int* count)
{
    int n = *count;
    if (n == 2)
        return DefineCircleByCenter(points, count);
    if (n < 2 || !Prepare(points, n, 7))
        return 0;
    n = std::min(n, 7);
    if (n == 5)
        SquareSecondAxis(points);
    if (n <= 6 && commandId != kCircleEllipseCommand && SameXY(points[1], points[2]))
        return 0;
    // Four- and five-point input has its axis points in slots 3 and 4; copying them to 5 and 6
    // turns it into the six- or seven-point form.
    if (n == 4 || n == 5) {
        points[5] = points[3];
        if (n == 5)
            points[6] = points[4];
        n += 2;
    }
    EllipseAxes axes;
    if (FitEllipseAxes(points, n, &axes) != EllipseFit::kFitted)
        return 0;
    if (commandId == kEllipticalArcCommand)
        SnapArcEnds(points, n);
    *count = 7;
    return 1;
}

void FitThirdPointToRadius(CPoint3D* points, int count)
{
    if (count < 3 || SameXY(points[0], points[1]))
        return;
    const double r = Radius(points[0], points[1]), d = Radius(points[0], points[2]);
    // A third point on the centre has no ray to move along and stays where it is.
    if (d == 0.0)
        return;
    // Scales the offset by r / d and leaves z alone: centre (0,0), second point (5,0) and third
    // (6,8) have r = 5 and d = 10, giving (3,4).
    points[2].x = points[0].x + (points[2].x - points[0].x) * r / d;
    points[2].y = points[0].y + (points[2].y - points[0].y) * r / d;
}

namespace {

template <typename T> void FitThirdPointToRadius3DOf(T* x, T* y, T* z, int count)
{
    // Compares exactly, where the 2-D version uses SameXY.
    if (count < 3 || (x[0] == x[1] && y[0] == y[1] && z[0] == z[1]))
        return;
    // Squares are formed in double, so a float difference of 1e20 does not overflow when squared.
    const double r = std::sqrt(double(x[1] - x[0]) * (x[1] - x[0])
        + double(y[1] - y[0]) * (y[1] - y[0]) + double(z[1] - z[0]) * (z[1] - z[0]));
    const double d = std::sqrt(double(x[2] - x[0]) * (x[2] - x[0])
        + double(y[2] - y[0]) * (y[2] - y[0]) + double(z[2] - z[0]) * (z[2] - z[0]));
    if (d == 0.0)
        return;
    x[2] = static_cast<T>(x[0] + (x[2] - x[0]) * r / d);
    y[2] = static_cast<T>(y[0] + (y[2] - y[0]) * r / d);
    z[2] = static_cast<T>(z[0] + (z[2] - z[0]) * r / d);
}

} // namespace

void FitThirdPointToRadius3D(double* x, double* y, double* z, int count)
{
    FitThirdPointToRadius3DOf(x, y, z, count);
}

void FitThirdPointToRadius3DFloat(float* x, float* y, float* z, int count)
{
    FitThirdPointToRadius3DOf(x, y, z, count);
}
