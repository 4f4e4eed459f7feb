// Ellipse axes from defining points, and the mapping to and from circle space.
#include "geometry/ellipse_ratio.h"

#include "geometry/ellipse_axes.h"
#include "geometry/type_codes.h"
#include "geometry/vector_math.h"

#include <cmath>

namespace {

// The literal tolerances were single-precision values; keep them as such.
constexpr double kBeyondAxisEnd = static_cast<double>(1.00001f);
constexpr double kAxisParallel = 1e-4;
constexpr double kOnAxisLine = 1e-5;
constexpr double kSnapToAxisEnd = 0.005;

struct AxisComponents {
    double along, across;
};

// Components of p relative to the centre in the first axis's frame; an axis
// parallel to x or y takes them straight from the coordinates.
AxisComponents ComponentsOf(
    const CPoint3D& c, const CPoint3D& p, double dx, double dy, const EllipseAxes& axes)
{
    const double rx = p.x - c.x, ry = p.y - c.y;
    // These shortcuts may lose a sign, which does not matter here: FitEllipseAxes uses along
    // squared or as a magnitude and across as a magnitude.
    if (std::fabs(dy) < kAxisParallel)
        return { rx, ry };
    if (std::fabs(dx) < kAxisParallel)
        return { ry, rx };
    return { rx * axes.cosine + ry * axes.sine, ry * axes.cosine - rx * axes.sine };
}

} // namespace

EllipseFit FitEllipseAxes(std::vector<CPoint3D>& points, int count, EllipseAxes* axes)
{
    const CPoint3D& c = points[0];
    const int axisEnd = count >= 6 ? 5 : 1;
    double dx, dy, a;
    PointDelta2D(c, points[axisEnd], &dx, &dy, &a);
    if (axisEnd == 1 && a == 0.0) {
        points[1].x += 0.01;
        PointDelta2D(c, points[1], &dx, &dy, &a);
    }
    // Keeps the divisions by a defined when slot 5 lies on the centre.
    if (a <= 0.0)
        a = 1e-10;
    *axes = { a, dy / a, dx / a, 1.0 };
    if (count >= 7) {
        double ex, ey, b;
        PointDelta2D(c, points[6], &ex, &ey, &b);
        axes->ratio = b / a;
        return EllipseFit::kFitted;
    }
    // Slots 5 and 6 end up as the two axis ends, the layout the seven-point branch reads.
    if (count < 6)
        points[5] = points[1];
    AxisComponents p = ComponentsOf(c, points[2], dx, dy, *axes);
    // A third point on the axis line says nothing about the other axis. Three points end here;
    // five or six try point 1 instead.
    if (std::fabs(p.across) < kOnAxisLine) {
        if (count < 4)
            return EllipseFit::kOnAxis;
        p = ComponentsOf(c, points[1], dx, dy, *axes);
    }
    const double crossOfPoint2
        = (points[2].y - c.y) * axes->cosine - (points[2].x - c.x) * axes->sine;
    // A point within the tolerance of the axis end counts as the end itself: along2 then equals
    // a2, no square root is taken and the ratio stays 1.0.
    if (std::fabs(crossOfPoint2) < kSnapToAxisEnd
        && std::fabs(std::fabs(p.along / a) - 1.0) < kSnapToAxisEnd)
        p.along = a;
    const double a2 = a * a, along2 = p.along * p.along;
    const double q = a2 > 0.0 ? along2 / a2 : 1.0;
    if (q > kBeyondAxisEnd)
        return EllipseFit::kBeyondAxisEnd;
    // Solves along²/a² + across²/b² = 1 for b / a. With a 10, along 6 and across 4 the root is 8,
    // the ratio 0.5 and b 5.
    if (a2 > along2)
        axes->ratio = std::fabs(p.across) / std::sqrt(a2 - along2);
    const double b = a * axes->ratio;
    points[6].x = c.x - b * axes->sine;
    points[6].y = c.y + b * axes->cosine;
    return EllipseFit::kFitted;
}

void GetEllipseParameters(int typeCode, std::vector<CPoint3D>& points, int count, double* ratio,
    double* sine, double* cosine)
{
    if (count <= 2 || static_cast<int>(points.size()) < count)
        return;
    // Done before the fit, which writes slots 5 and 6 and holds a reference to slot 0.
    if (points.size() < 7)
        points.resize(7);
    if (typeCode != kEllipseType && count <= 6 && std::fabs(points[1].x - points[2].x) < 1e-8
        && std::fabs(points[1].y - points[2].y) < 1e-8)
        return;
    if (count == 4) {
        points[5] = points[3];
        count = 6;
    }
    EllipseAxes axes;
    // The fit's result is not looked at: a failed fit still hands out the axis direction with
    // ratio 1.0.
    FitEllipseAxes(points, count, &axes);
    *ratio = axes.ratio;
    *sine = axes.sine;
    *cosine = axes.cosine;
}

void EllipseToCircleSpace(CPoint3D centre, CPoint3D* point, double sine, double cosine,
    double ratio, double* distanceFactor)
{
    const CPoint3D original = *point;
    const double rx = point->x - centre.x, ry = point->y - centre.y;
    // With centre (0, 0), sine 0, cosine 1 and ratio 0.5, (0, 5) goes to (0, 10) and the factor is
    // 2. The first axis ends up along x; the ratio must not be 0.
    point->x = centre.x + rx * cosine + ry * sine;
    point->y = centre.y + (ry * cosine - rx * sine) / ratio;
    double dx, dy, before, after;
    PointDelta2D(centre, original, &dx, &dy, &before);
    PointDelta2D(centre, *point, &dx, &dy, &after);
    *distanceFactor = before == 0.0 ? 0.0 : after / before;
}

void CircleToEllipseSpace(
    CPoint3D centre, CPoint3D* point, double sine, double cosine, double ratio)
{
    const double rx = point->x - centre.x;
    // The stretch is undone before the rotation, the reverse of the order in EllipseToCircleSpace.
    const double ry = (point->y - centre.y) * ratio;
    point->x = centre.x + rx * cosine - ry * sine;
    point->y = centre.y + rx * sine + ry * cosine;
}
