// Mapping the selection's drawing-handle frame onto the points the user
// picked: what Move by points and Mirror apply, and what their rubber band
// draws.
#pragma once

#include "geometry/point3d.h"

// The document's drawing-handle record as this mapping reads it: the
// frame's corners A and B, how many of the handles H1 to H3 are valid (0 to
// 3) and the handles themselves. H1 is the reference point of a drag. A
// missing H2 is taken as H1 + (10, 0) and a missing H3 as H1 + (0, 10), and
// those defaults are written into `handles`.
struct HandleFrame {
    const CPoint3D* corners; // A, B
    int handleCount;
    CPoint3D* handles; // H1, H2, H3
};

// Maps the frame onto the picks points[0..*count): the first pick takes H1,
// the direction and distance from the first to the second give the turn and
// the scale (no scale with scale mode 1), picks closer than 0.1 in x and y
// are one. Only x and y of the points are written; `points` holds at least 5.
//
// With `handlePoints` clear the result is the moved frame, closed:
// points[0..4], *count 5; a third pick places the frame's fourth corner and
// a fourth pick (else the completed parallelogram) its third, so that the
// frame can be slanted.
// With `handlePoints` set the result is the moved H1 and H2 (*count the
// handle count, at most 2); one pick is completed from the handles instead
// (H2 - H1 and H3 - H2 laid off from it) and nothing else is computed.
void ComputeHandleTransform(
    HandleFrame frame, CPoint3D* points, int* count, int handlePoints, int scaleMode);
