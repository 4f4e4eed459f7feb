/*
 * Turns the picked points, in place, into a moved frame outline or moved handle points.
 * ComputeHandleTransform merges repeated picks, compares the segment H1-H2 with the first two
 * picks to get a turn and a scale, and applies both about H1 to the source points. Picks and
 * results share one array, so picks needed later are copied out before the results are written.
 */
#include "geometry/handle_transform.h"

#include "geometry/vector_math.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMergeDistance = 0.1;
constexpr double kDefaultHandleOffset = 10.0;

bool Near(const CPoint3D& a, const CPoint3D& b)
{
    return std::fabs(a.x - b.x) < kMergeDistance && std::fabs(a.y - b.y) < kMergeDistance;
}

// `from` moved by (to - minus) in x and y; z and the flag of `from`.
CPoint3D LaidOff(const CPoint3D& from, const CPoint3D& to, const CPoint3D& minus)
{
    CPoint3D p = from;
    p.x += to.x - minus.x;
    p.y += to.y - minus.y;
    return p;
}

void SetXY(CPoint3D& target, double x, double y)
{
    target.x = x;
    target.y = y;
}

} // namespace

void ComputeHandleTransform(
    HandleFrame frame, CPoint3D* points, int* count, int handlePoints, int scaleMode)
{
    if (!frame.corners || !frame.handles || !points || !count)
        return;
    CPoint3D* h = frame.handles;
    int n = std::max(*count, 0);
    // A repeated second pick also drops the later ones, because n = 1 skips the next test.
    if (n > 1 && Near(points[1], points[0]))
        n = 1;
    if (n > 2 && Near(points[2], points[1]))
        n = 2;
    const int picked = n;
    const CPoint3D third = picked > 2 ? points[2] : CPoint3D();
    const CPoint3D fourth = picked > 3 ? points[3] : CPoint3D();

    if (n < 2 && handlePoints) {
        if (frame.handleCount > 1) {
            points[1] = LaidOff(points[0], h[1], h[0]);
            n = 2;
            if (frame.handleCount > 2) {
                points[2] = LaidOff(points[1], h[2], h[1]);
                n = 3;
            }
        }
        *count = n;
        return;
    }

    if (frame.handleCount < 2)
        h[1] = h[0].Offset(kDefaultHandleOffset, 0.0, 0.0);
    if (frame.handleCount < 3)
        h[2] = h[0].Offset(0.0, kDefaultHandleOffset, 0.0);
    const CPoint3D t0 = points[0];
    // With one pick the second is laid off by H2 - H1, so there is no turn, the scale is 1 and the
    // frame is only shifted.
    const CPoint3D t1 = n < 2 ? LaidOff(t0, h[1], h[0]) : points[1];

    double dx = 0.0, dy = 0.0, handleLength = 0.0, pickLength = 0.0;
    PointDelta2D(h[0], h[1], &dx, &dy, &handleLength);
    double handleAngle = 0.0;
    VectorAngle(dx, dy, &handleAngle);
    PointDelta2D(t0, t1, &dx, &dy, &pickLength);
    double pickAngle = 0.0;
    VectorAngle(dx, dy, &pickAngle);
    // Handles 10 apart and picks 20 apart give scale 2; coinciding handles leave no length to
    // divide by, so the size is kept.
    const double scale = scaleMode == 1 || handleLength == 0.0 ? 1.0 : pickLength / handleLength;
    double turn = 0.0;
    AngleDifference(handleAngle, pickAngle, &turn);
    const double c = std::cos(turn), s = std::sin(turn);

    CPoint3D sources[5];
    int sourceCount = 0;
    if (handlePoints) {
        sources[0] = h[0];
        sources[1] = h[1];
        sourceCount = std::clamp(frame.handleCount, 0, 2);
    } else {
        const CPoint3D a = frame.corners[0], b = frame.corners[1];
        sources[0] = a;
        sources[1] = { b.x, a.y, a.z };
        sources[2] = b;
        sources[3] = { a.x, b.y, a.z };
        sources[4] = a;
        sourceCount = 5;
    }
    for (int i = 0; i < sourceCount; ++i) {
        // With scale 2 and turn +90 degrees, a corner 5 to the right of H1 has q = (10, 0) and
        // lands at t0 + (0, 10).
        const double qx = (sources[i].x - h[0].x) * scale, qy = (sources[i].y - h[0].y) * scale;
        SetXY(points[i], t0.x + qx * c - qy * s, t0.y + qy * c + qx * s);
    }
    *count = sourceCount;

    // A slanted frame: the third pick places corner 3, (A.x, B.y) before the
    // move, and the fourth pick, or the parallelogram the third completes,
    // places corner 2.
    if (!handlePoints && picked > 2) {
        // points[2] and points[3] still hold the moved corners here, so both must be read before
        // they are replaced. Moved corners (10, 5) and (0, 5) with a third pick at (2, 6) give
        // (12, 6).
        const CPoint3D opposite = picked == 3 ? LaidOff(third, points[2], points[3]) : fourth;
        points[2] = opposite;
        points[3] = third;
    }
}
