// Circle, arc and ellipse point generation: the outlines of the four-point
// arc definition and the seven-point ellipse definition, and arc extents.
#pragma once

#include "geometry/point3d.h"
#include "geometry/type_codes.h"

#include <vector>

// Generators write their points over the definition, from slot 0, growing
// `points` when the outline needs more room than it has (it never shrinks);
// *count is the number of defining points on entry and of outline points on
// return. Degenerate input writes nothing and keeps the count. Only x, y and
// z (0.0) are written; each point's flag is left to the array's owner.

// The elliptic arc of semi-axis `radius` and axis ratio `ratio` from
// startAngle to endAngle (equal angles: a full turn), counter-clockwise for
// direction 0, clockwise for 1, in `steps` steps per half turn, rotated by the
// angle of (cosine, sine) and placed at (cx, cy). cz is not used.
void GenerateEllipticArcPoints(double radius, int direction, double ratio, double startAngle,
    double endAngle, double cx, double cy, double cz, double cosine, double sine,
    std::vector<CPoint3D>& points, int* count, int steps);

// The counter-clockwise arc of the definition (centre, start, end). A zero
// radius moves the start 0.01 along x in the caller's array first.
void GenerateCenterArcPoints(std::vector<CPoint3D>& points, int* count, int steps);

// Circles and circular arcs: a definition of two points is a full circle.
void GenerateCircleArcPoints(std::vector<CPoint3D>& points, int* count, int steps);

// The outline of an ellipse (type 2), back arc (5) or elliptic arc (7): 1
// when points were written, else 0.
int GenerateEllipsePoints(int typeCode, std::vector<CPoint3D>& points, int* count, int steps);

// Of the arc definition (centre, start, end): 1, with slot 3 = (min x, min y)
// and slot 4 = (max x, max y) of the arc; 0 for a zero radius.
int ComputeArcExtents(std::vector<CPoint3D>& points);
