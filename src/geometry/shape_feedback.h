// The outlines the shape commands show while their box is dragged: what the
// rubber band draws of a moon, a cloud, a rounded box and a clock.
#pragma once

#include "geometry/point3d.h"

#include <vector>

// The moon's crescent as Bezier control points (outer arc, then the inner
// one back without its last point), from the box of box[0..1]: the outer
// arc runs through the box's top-left corner, the point d to the right and
// d / 2 down, and the point d below the corner, with d the box's width when
// it is square, else the mean of width and height. 1, or 0 for a degenerate
// arc; *count receives the number of points.
int GenerateMoonFeedbackBezier(const CPoint3D box[2], std::vector<CPoint3D>& out, int* count);

// The cloud's eleven points (the last repeats the first) on an ellipse of
// three quarters of the box about its centre; with `regular` the box is the
// square of its mean side, hanging from the top-left corner.
void GenerateCloudFeedbackPoints(const CPoint3D box[2], int regular, CPoint3D out[11]);

// The rounded box between the minimum and maximum corners: four quarter
// ellipses (centre, start, end, counter-clockwise) whose radii are a tenth of
// the box, bottom-right first, and the four straight sides between them.
struct RoundBoxOutline {
    CPoint3D arcs[4][3];
    CPoint3D sides[4][2];
};
RoundBoxOutline GetRoundBoxOutline(const CPoint3D& minimum, const CPoint3D& maximum);

// The clock of the box of box[0..1], squared in place: the long hand towards
// three o'clock, the short one towards 120 degrees (closed kites of five
// points) and the twelve tick squares (closed, half size 8 world units).
struct ClockOutline {
    CPoint3D hands[2][5];
    CPoint3D ticks[12][5];
};
inline constexpr double kClockTickHalfSize = 8.0;
ClockOutline GetClockOutline(CPoint3D box[2]);

// The closed square of half size `d` about `centre`, from its lower right
// corner up.
void GetTickSquare(const CPoint3D& centre, double d, CPoint3D out[5]);
