// Outlines of the ready-made shapes drawn by dragging a box: stars, sun,
// face, heart and the plain box.
#pragma once

#include "geometry/point3d.h"

#include <vector>

// Each writes from out[0], growing `out` as needed (it never shrinks), sets
// *count and returns 1, or returns 0 and writes nothing for degenerate input.
// `box` is two corners, read before anything is written, so it may lie in
// `out`. Round parts are piecewise cubic Bezier control points,
// straight parts polyline corners. The generators that build a shape in a
// square stretch it to the box unless the host's regular-shape flag is set.

// The star of the host's star point count N (at least 2): 2N + 1 corners,
// tips and inner corners alternating, from the top tip. The box is squared
// in place (first corner top-left). Star, sun, face and heart refuse a box
// without width or height.
int GenerateStarPoints(CPoint3D* box, std::vector<CPoint3D>& out, int* count);
// The four-point star's 9 corners in the square of the box's mean side (the
// box is made that square in place unless it is one); never stretched. A
// side of 0 is refused.
int GenerateFourPointStarPoints(CPoint3D* box, std::vector<CPoint3D>& out, int* count);
// 45 points: eight 4-point rays (polylines), then the 13-point disc (Bezier).
// The box is squared in place.
int GenerateSunPoints(CPoint3D* box, std::vector<CPoint3D>& out, int* count);
// 42 points: head, right eye and left eye (13-point Bezier ellipses), then
// the three corners of the mouth. The box is squared in place.
int GenerateFacePoints(CPoint3D* box, std::vector<CPoint3D>& out, int* count);
// The heart as one closed Bezier chain: two lobes, then straight segments to
// the tip and back. The box is not changed.
int GenerateHeartPoints(const CPoint3D* box, std::vector<CPoint3D>& out, int* count);
// The closed rectangle (5 points): of two corners (squared with the
// regular-shape flag), or of three points (a side, then a point on the
// opposite side). Fewer than two points are refused.
int GenerateBoxOutline(
    const CPoint3D* points, int count, std::vector<CPoint3D>& out, int* outCount);
