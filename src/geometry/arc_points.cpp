// Circle, arc and ellipse outlines and arc extents.
#include "geometry/arc_points.h"

#include "geometry/constants.h"
#include "geometry/ellipse_axes.h"
#include "geometry/vector_math.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Single-precision literals of the original tolerances.
constexpr double kNearEnd = static_cast<double>(0.01f);
constexpr double kCircleRatio = 1e-4;
constexpr int kCircleSteps = 18;
constexpr int kExtentSteps = 190;
// A sweep of more angles than this is no outline anybody draws: only its
// end is given.
constexpr double kMostSweepSteps = 1e9;

struct XY {
    double x, y;
};

// Angles from start to end in steps, the end angle last. Direction 0 runs
// counter-clockwise, 1 clockwise; an end at or behind the start adds a turn.
// The steps are added up as they always were (an added step can fall short
// of the end where a counted one reaches it, keeping a point near the end),
// but never more of them than the sweep holds: a step below the rounding gap
// of the angle cannot keep the sweep going.
template <typename Emit>
void SweepAngles(double start, double end, double step, int direction, Emit emit)
{
    if (direction == 0) {
        if (end <= start)
            end += kTwoPi;
    } else {
        if (end >= start)
            end -= kTwoPi;
    }
    const double steps = std::fabs(end - start) / step;
    if (steps > 0.0 && steps < kMostSweepSteps) {
        // One more than the quotient, which may round down.
        const int most = int(steps) + 2;
        double angle = start;
        for (int j = 0; j < most && (direction == 0 ? angle < end : angle > end); ++j) {
            emit(angle);
            angle = direction == 0 ? angle + step : angle - step;
        }
    }
    emit(end);
}

void Place(const std::vector<XY>& frame, double cx, double cy, double cosine, double sine,
    std::vector<CPoint3D>& points)
{
    if (points.size() < frame.size())
        points.resize(frame.size());
    for (std::size_t i = 0; i < frame.size(); ++i) {
        points[i].x = cx + cosine * frame[i].x - sine * frame[i].y;
        points[i].y = cy + sine * frame[i].x + cosine * frame[i].y;
        points[i].z = 0.0;
    }
}

// X' and Y' of p in the frame of the ellipse's first axis.
XY InAxisFrame(const CPoint3D& c, const CPoint3D& p, const EllipseAxes& axes)
{
    const double rx = p.x - c.x, ry = p.y - c.y;
    return { rx * axes.cosine + ry * axes.sine, ry * axes.cosine - rx * axes.sine };
}

double AngleOnEllipse(const CPoint3D& c, const CPoint3D& p, const EllipseAxes& axes)
{
    const XY f = InAxisFrame(c, p, axes);
    double angle;
    VectorAngle(f.x, f.y / axes.ratio, &angle);
    return angle;
}

// A ratio this close to 1 is drawn as a circle, always in 10-degree steps.
int GenerateAsCircle(int typeCode, std::vector<CPoint3D>& points, int* count)
{
    if (typeCode == kEllipseType)
        points[2] = points[1];
    else if (typeCode == kBackArcType)
        std::swap(points[1], points[2]);
    *count = 3;
    if (SameXY(points[0], points[1]))
        return 0;
    GenerateCircleArcPoints(points, count, kCircleSteps);
    return 1;
}

} // namespace

void GenerateEllipticArcPoints(double radius, int direction, double ratio, double startAngle,
    double endAngle, double cx, double cy, double /*cz*/, double cosine, double sine,
    std::vector<CPoint3D>& points, int* count, int steps)
{
    // Callers pass angles within a turn; a wild sweep would never end.
    if (!(radius > 0.0) || steps < 1 || !(std::fabs(endAngle - startAngle) <= 2 * kTwoPi))
        return;
    std::vector<XY> frame;
    frame.reserve(2 * static_cast<std::size_t>(steps) + 2);
    SweepAngles(startAngle, endAngle, kPi / steps, direction, [&](double angle) {
        frame.push_back({ radius * std::cos(angle), ratio * radius * std::sin(angle) });
    });
    const std::size_t n = frame.size();
    if (n >= 2
        && std::hypot(frame[n - 1].x - frame[n - 2].x, frame[n - 1].y - frame[n - 2].y)
            < kNearEnd) {
        frame[n - 2] = frame[n - 1];
        frame.pop_back();
    }
    if (startAngle == endAngle)
        frame.back() = frame.front();
    Place(frame, cx, cy, cosine, sine, points);
    *count = static_cast<int>(frame.size());
}

void GenerateCenterArcPoints(std::vector<CPoint3D>& points, int* count, int steps)
{
    if (*count < 3 || static_cast<int>(points.size()) < 3)
        return;
    const CPoint3D c = points[0];
    double dx, dy, r;
    PointDelta2D(c, points[1], &dx, &dy, &r);
    double start, end;
    VectorAngle(dx, dy, &start);
    if (r <= 0.0) {
        points[1].x += 0.01;
        PointDelta2D(c, points[1], &dx, &dy, &r);
    }
    VectorAngle(points[2].x - c.x, points[2].y - c.y, &end);
    GenerateEllipticArcPoints(r, 0, 1.0, start, end, c.x, c.y, c.z, 1.0, 0.0, points, count, steps);
}

void GenerateCircleArcPoints(std::vector<CPoint3D>& points, int* count, int steps)
{
    if (*count < 2 || static_cast<int>(points.size()) < *count || SameXY(points[0], points[1]))
        return;
    if (*count == 2) {
        if (points.size() < 3)
            points.resize(3);
        points[2] = points[1];
        *count = 3;
    }
    GenerateCenterArcPoints(points, count, steps);
}

int GenerateEllipsePoints(int typeCode, std::vector<CPoint3D>& points, int* count, int steps)
{
    int n = *count;
    if (n < 3 || static_cast<int>(points.size()) < n)
        return 0;
    if (n < 7 && typeCode != kEllipseType && SameXY(points[1], points[2]))
        return 0;
    if (points.size() < 7)
        points.resize(7);
    if (n == 4) {
        points[5] = points[3];
        n = 6;
    }
    EllipseAxes axes;
    if (FitEllipseAxes(points, n, &axes) != EllipseFit::kFitted)
        return 0;
    if (std::fabs(axes.ratio - 1.0) < kCircleRatio) {
        return GenerateAsCircle(typeCode, points, count);
    }
    if (axes.ratio <= 0.0)
        return 0;
    const CPoint3D c = points[0];
    const double start = n < 6 ? 0.0 : AngleOnEllipse(c, points[1], axes);
    const double end = typeCode == kEllipseType ? start : AngleOnEllipse(c, points[2], axes);
    // The axis is never shorter than 1e-10 and the angles lie within a turn,
    // so the arc is written whenever the step count is usable.
    if (steps < 1)
        return 0;
    GenerateEllipticArcPoints(axes.a, typeCode == kBackArcType ? 1 : 0, axes.ratio, start, end, c.x,
        c.y, 0.0, axes.cosine, axes.sine, points, count, steps);
    return 1;
}

int ComputeArcExtents(std::vector<CPoint3D>& points)
{
    if (points.size() < 3)
        return 0;
    const CPoint3D c = points[0];
    double dx, dy, r;
    PointDelta2D(c, points[1], &dx, &dy, &r);
    if (r <= 0.0)
        return 0;
    double start, end;
    VectorAngle(dx, dy, &start);
    VectorAngle(points[2].x - c.x, points[2].y - c.y, &end);
    CPoint3D low(1e20, 1e20, 0.0), high(-1e20, -1e20, 0.0);
    SweepAngles(start, end, kTwoPi / kExtentSteps, 0, [&](double angle) {
        const double x = c.x + r * std::cos(angle), y = c.y + r * std::sin(angle);
        low.x = std::min(low.x, x);
        low.y = std::min(low.y, y);
        high.x = std::max(high.x, x);
        high.y = std::max(high.y, y);
    });
    if (points.size() < 5)
        points.resize(5);
    points[3] = low;
    points[4] = high;
    return 1;
}
