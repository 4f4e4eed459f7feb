// Circular and elliptic arcs as piecewise cubic Bezier control points: point
// 0, then two control points and an end point per segment.
#pragma once

#include "geometry/point3d.h"

#include <vector>

// Both write from out[0], growing `out` as needed (it never shrinks), and set
// *count to the number of points written.

// The counter-clockwise arc about `centre` from `start` to the direction of
// `end`: one segment per quarter turn and one for the rest. The first and last
// points are copies of start and end. A zero sweep, or coordinates that are
// not numbers, write nothing (count 0).
void ArcToBezierChain(
    CPoint3D start, CPoint3D end, CPoint3D centre, std::vector<CPoint3D>& out, int* count);

// The closed ellipse inscribed in the box with consecutive corners p0, p1,
// p2: 13 points, four quarter arcs from the end of the p1-p2 axis.
void EllipseBezierPoints(
    CPoint3D p0, CPoint3D p1, CPoint3D p2, std::vector<CPoint3D>& out, int* count);
