/*
 * Adjusts a new point to the direction and distance locks in force. CurrentPointLocks takes a
 * snapshot of the frame's settings, and ConstrainPointToLocks works from that snapshot and the
 * earlier points alone. The low bits of the lock word choose one direction rule, while the top bit
 * separately fixes the distance.
 */
#include "view/point_constraint.h"

#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "geometry/line_intersection.h"
#include "geometry/vector_math.h"

#include <cmath>

namespace {

constexpr int kDistanceLock = 0x8000;
constexpr double kDegree = 3.14159265358979323846 / 180.0;

} // namespace

PointLocks CurrentPointLocks(const CKrdDoc& document)
{
    const CFrameContext& frame = GetFrameContext();
    PointLocks locks;
    locks.word = frame.GetAngleLockMode();
    locks.lastAngle = frame.GetLastAngle();
    locks.lockAngle = frame.GetLockAngle();
    locks.length = frame.GetLastDistance() * document.GetDrawingUnit();
    return locks;
}

LockResult ConstrainPointToLocks(
    const CPoint3D* previous, int count, CPoint3D& p, const PointLocks& locks)
{
    if (!previous || count < 1)
        return LockResult::Unchanged;
    const CPoint3D& prev = previous[count - 1];
    const bool fixed = (locks.word & kDistanceLock) != 0;
    // The word 0x8010 splits into a fixed distance and mode 16, the vertical lock. A mode that
    // matches no case, such as two direction bits together, falls through to the distance rule at
    // the end.
    const int mode = locks.word & 0x7FFF;
    const double fixedLength = locks.length;

    switch (mode) {
    case 1:
        p.y = prev.y;
        // The cursor only chooses the side: from x = 100 with length 50, a cursor at 80 gives 50,
        // and one at 100 or beyond gives 150.
        if (fixed)
            p.x = p.x >= prev.x ? prev.x + fixedLength : prev.x - fixedLength;
        return LockResult::AxisOrLength;
    case 16:
        p.x = prev.x;
        if (fixed)
            p.y = p.y >= prev.y ? prev.y + fixedLength : prev.y - fixedLength;
        return LockResult::AxisOrLength;
    case 2:
    case 4:
    case 8:
    case 32:
    case 64:
    case 128:
    case 256:
    case 512:
    case 1024:
    case 2048: {
        // The turns from the previous segment need one.
        if ((mode == 256 || mode == 512 || mode == 1024) && count < 2)
            return LockResult::Unchanged;
        double dx = 0.0, dy = 0.0, length = 0.0;
        PointDelta2D(prev, p, &dx, &dy, &length);
        if (fixed)
            length = fixedLength;
        double angle = 0.0;
        switch (mode) {
        case 2:
            angle = 30 * kDegree;
            break;
        case 4:
            angle = 45 * kDegree;
            break;
        case 8:
            angle = 60 * kDegree;
            break;
        case 32:
            angle = 120 * kDegree;
            break;
        case 64:
            angle = 135 * kDegree;
            break;
        case 128:
            angle = 150 * kDegree;
            break;
        case 2048:
            angle = locks.lastAngle * kDegree;
            break;
        default: {
            // The angle points from the last point back to the one before. That serves because the
            // foot is sought on a whole line: after a segment running right it is 180 degrees, and
            // adding 30 gives 210, the same line as 30.
            const CPoint3D& before = previous[count - 2];
            VectorAngle(before.x - prev.x, before.y - prev.y, &angle);
            if (mode == 256)
                angle += locks.lockAngle * kDegree;
            else if (mode == 512)
                angle -= locks.lockAngle * kDegree;
            break;
        }
        }
        double fx = prev.x, fy = prev.y;
        // The second point only gives the line its direction; the cursor drops square onto it, on
        // either side of the previous point.
        PerpendicularFoot(prev.x, prev.y, prev.x + length * std::cos(angle),
            prev.y + length * std::sin(angle), p.x, p.y, &fx, &fy);
        p.x = fx;
        p.y = fy;
        if (fixed) {
            // The foot decides the signs, the locked length the sizes. At 60 degrees and length
            // 10, a foot to the lower left moves the point by -5 and about -8.66.
            const double ax = std::fabs(fixedLength * std::cos(angle));
            const double ay = std::fabs(fixedLength * std::sin(angle));
            p.x = prev.x + (fx - prev.x < 0 ? -ax : ax);
            p.y = prev.y + (fy - prev.y < 0 ? -ay : ay);
        }
        return LockResult::Direction;
    }
    default:
        break;
    }
    if (!fixed)
        return LockResult::Unchanged;
    double dx = 0.0, dy = 0.0, length = 0.0;
    PointDelta2D(prev, p, &dx, &dy, &length);
    // A cursor resting on the previous point has no direction, so the previous segment is
    // continued instead. If that has no length either, the point stays, which also avoids dividing
    // by zero.
    if (length < 0.0001 && count >= 2)
        PointDelta2D(previous[count - 2], prev, &dx, &dy, &length);
    if (length < 0.0001)
        return LockResult::Unchanged;
    p.x = prev.x + dx / length * fixedLength;
    p.y = prev.y + dy / length * fixedLength;
    return LockResult::AxisOrLength;
}
