// The main frame's point locks applied to a new point: the click's
// correction and the rubber band's follow one rule, so that the band shows
// where the click will land.
#pragma once

#include "geometry/point3d.h"

class CKrdDoc;

// The lock word (Horizontal 1, Vertical 16, fixed angles 2, 4, 8, 32, 64,
// 128, the previous segment's angle 1024 with 256 more and 512 less by the
// lock angle, the last angle 2048, bit 0x8000 the last distance), its angles
// in degrees and the locked length in world units.
struct PointLocks {
    int word = 0;
    double lastAngle = 0.0;
    double lockAngle = 0.0;
    double length = 0.0;
};

// The main frame's locks, the distance turned to world units by the
// document's drawing unit.
PointLocks CurrentPointLocks(const CKrdDoc& document);

// How ConstrainPointToLocks moved the point.
enum class LockResult {
    Unchanged,
    // Along an axis or to the locked length along its own direction.
    AxisOrLength,
    // Onto a line at a locked angle.
    Direction,
};

// Moves `p` by the locks from the last of the `count` points before it
// (`previous[count - 1]`); the one before that gives the previous segment.
// x and y change, never z.
LockResult ConstrainPointToLocks(
    const CPoint3D* previous, int count, CPoint3D& p, const PointLocks& locks);
