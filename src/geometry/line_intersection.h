// Intersections of two lines, the foot of a perpendicular and a point offset
// sideways from a line, in the xy plane.
#pragma once

// Flags of a positive IntersectLines2D result (1 is always set); a collinear
// overlap returns their negated sum.
enum IntersectionFlags {
    kIntersectOnBoth = 1,
    kIntersectAtPoint1 = 2,
    kIntersectAtPoint2 = 4,
    kIntersectAtPoint3 = 8,
    kIntersectAtPoint4 = 16,
};

// Line 1 through (x1, y1)-(x2, y2) and line 2 through (x3, y3)-(x4, y4).
// -1: a degenerate or parallel line, or a miss at 1e12 or more from point 1;
//  0: the lines meet outside a segment (the point is written);
// >0: the point lies on both segments; flags tell the end points it meets.
// With collinearTest set, line 2 lying on line 1 gives -(1 + flags of the
// end points within the other segment's range) and writes no point.
// Tolerances are fixed on screen: 0.01 and 0.05 device units at the current
// view's zoom.
int IntersectLines2D(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
    double y4, double* x, double* y, int collinearTest);

// Intersection for the view's snap, keeping exact coordinates of axis-parallel
// segments. -1 when there is no single intersection, else 0.
int IntersectLinesRotated(double x1, double y1, double x2, double y2, double x3, double y3,
    double x4, double y4, double* x, double* y);

// Foot of the perpendicular from (px, py) onto the line through the two
// points: 1 within the segment, 2 at point 1, 3 at point 2, 0 outside.
int PerpendicularFoot(
    double x1, double y1, double x2, double y2, double px, double py, double* fx, double* fy);

// The point `distance` away from the base point (bx, by), perpendicular to the
// line (x1, y1)-(x2, y2), on the side of the reference point (rx, ry).
void OffsetPointFromLine(double x1, double y1, double x2, double y2, double bx, double by,
    double rx, double ry, double distance, double* x, double* y);
