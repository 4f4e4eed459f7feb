// Smart Sketch outlines, the back arc's quarter-ellipse box and midpoints.
#include "geometry/sketch_geometry.h"

#include "geometry/arc_definitions.h"
#include "geometry/arc_points.h"
#include "geometry/spline_points.h"
#include "geometry/vector_math.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

// Compared with differences of rounded device coordinates, which are whole numbers, so 1 passes
// and 2 does not.
constexpr double kFlatTolerance = 1.5;
constexpr double kDuplicateDistance = 0.01;
constexpr int kSketchArcSteps = 36;
constexpr int kMidArcSteps = 18;

double DeviceScale(double zoomFactor)
{
    return zoomFactor == kNoView ? 1.0 : zoomFactor;
}

double ToDevice(double zoomFactor, double world)
{
    return std::round(world * DeviceScale(zoomFactor));
}

bool NearDuplicate(const CPoint3D& a, const CPoint3D& b)
{
    return std::fabs(a.x - b.x) < kDuplicateDistance && std::fabs(a.y - b.y) < kDuplicateDistance;
}

// Appends the arc through the window's three points, from its first point
// towards its third, without the arc's last point.
void AppendPieceArc(double zoomFactor, const CPoint3D* window, std::vector<CPoint3D>& out)
{
    std::vector<CPoint3D> arc(window, window + 3);
    int n = 3;
    // Without an arc nothing is added, and the piece becomes a straight line to the end point that
    // the caller appends.
    if (!DefineArcByThreePoints(kArc3Command, arc, &n))
        return;
    GenerateSketchArcPoints(arc, &n);
    // The generated arc may run from the window's third point to its first; it is then reversed so
    // that the outline keeps the drawing direction.
    if (ArePointsClose(zoomFactor, arc[0], window[2], kFlatTolerance))
        std::reverse(arc.begin(), arc.begin() + n);
    // The last point is left out because the caller adds the exact input point in its place.
    out.insert(out.end(), arc.begin(), arc.begin() + (n - 1));
}

// Drops every point that lies within 0.01 in x and y of the point before it
// in the input, keeping the first.
int DropNearDuplicates(std::vector<CPoint3D>& points, int n)
{
    // Needs at least one point, since points[0] is read. Writing in place is sound because kept
    // never passes i. Each point is compared with its input neighbour, not the last one kept, so x
    // values 0, 0.006, 0.012 at one y collapse to the first.
    int kept = std::min(n, 1);
    CPoint3D previous = points[0];
    for (int i = 1; i < n; ++i) {
        const CPoint3D current = points[i];
        if (!NearDuplicate(current, previous))
            points[kept++] = current;
        previous = current;
    }
    return kept;
}

} // namespace

int ArePointsClose(double zoomFactor, const CPoint3D& a, const CPoint3D& b, double tolerance)
{
    return std::fabs(ToDevice(zoomFactor, a.x) - ToDevice(zoomFactor, b.x)) <= tolerance
        && std::fabs(ToDevice(zoomFactor, a.y) - ToDevice(zoomFactor, b.y)) <= tolerance;
}

int IsThreePointArcFlat(double zoomFactor, const CPoint3D* points)
{
    const CPoint3D& first = points[0];
    double angle;
    VectorAngle(points[2].x - first.x, points[2].y - first.y, &angle);
    // The middle point turned about the first by -angle puts the chord on y = first.y.
    const double dx = points[1].x - first.x, dy = points[1].y - first.y;
    const double c = std::cos(angle), s = std::sin(angle);
    const CPoint3D middle(first.x + dx * c + dy * s, first.y - dx * s + dy * c, 0.0);
    // Both points share the same x, so only the middle's distance from the chord counts. At scale
    // 1, with the chord from (0, 0) to (10, 0), a middle at (5, 1) is flat and one at (5, 2) is
    // not.
    return ArePointsClose(zoomFactor, CPoint3D(middle.x, first.y, 0.0), middle, kFlatTolerance);
}

void GenerateSmartSketchPoints(double zoomFactor, std::vector<CPoint3D>& points, int* count)
{
    const int n = std::min(*count, static_cast<int>(points.size()));
    if (n < 1)
        return;
    std::vector<CPoint3D> out;
    out.reserve(static_cast<std::size_t>(n) * 2);
    out.push_back(points[0]);
    CPoint3D window[3];
    int inWindow = 0;
    for (int i = 0; i < n; ++i) {
        window[inWindow++] = points[i];
        if (inWindow < 3)
            continue;
        // A flat piece contributes just its end point, which gives a straight line.
        if (!IsThreePointArcFlat(zoomFactor, window))
            AppendPieceArc(zoomFactor, window, out);
        out.push_back(points[i]);
        // The end of one piece starts the next, so five points form the pieces 0 to 2 and 2 to 4.
        window[0] = points[i];
        inWindow = 1;
    }
    if (points.size() < out.size())
        points.resize(out.size());
    std::copy(out.begin(), out.end(), points.begin());
    *count = DropNearDuplicates(points, static_cast<int>(out.size()));
}

void GenerateSketchArcPoints(std::vector<CPoint3D>& points, int* count)
{
    GenerateCenterArcPoints(points, count, kSketchArcSteps);
}

void DefineEllipseByTwoPoints(int /*typeCode*/, std::vector<CPoint3D>& points, int* count)
{
    if (*count < 2 || points.size() < 2)
        return;
    // Copies are needed because the slots are overwritten below. The box is centred on (a.x, b.y),
    // which makes a the top or bottom of the ellipse and b its left or right end.
    const CPoint3D a = points[0], b = points[1];
    const double dx = std::fabs(a.x - b.x), dy = std::fabs(a.y - b.y);
    CPoint3D r(a.x - dx, 0.0, 0.0), s(a.x + dx, 0.0, 0.0);
    bool aFirst;
    if (b.y < a.y) {
        r.y = b.y - dy;
        s.y = a.y;
        aFirst = b.x < a.x;
    } else {
        r.y = a.y;
        s.y = b.y + dy;
        aFirst = b.x > a.x;
    }
    if (points.size() < 4)
        points.resize(4);
    // The order makes the quarter run counter-clockwise. For a = (0, 0) and b = (4, -3) the box is
    // (-4, -6) to (4, 0), and b comes first, from the right end to the top.
    points[0] = aFirst ? a : b;
    points[1] = aFirst ? b : a;
    points[2] = r;
    points[3] = s;
    *count = 4;
}

CPoint3D MidPoint(const CPoint3D& a, const CPoint3D& b)
{
    return CPoint3D((a.x + b.x) / 2.0, (a.y + b.y) / 2.0, 0.0);
}

CPoint3D ArcMidPoint(const CPoint3D& a, const CPoint3D& b, const CPoint3D& c)
{
    std::vector<CPoint3D> arc { a, b, c };
    int n = 3;
    // When no arc can be defined, the given middle point b is the answer.
    if (!DefineArcByThreePoints(kArc3Command, arc, &n))
        return b;
    GenerateCircleArcPoints(arc, &n, kMidArcSteps);
    // The generated points replace the definition and n becomes their number, so n / 2 picks the
    // middle one: index 9 of 19.
    return arc[n / 2];
}
