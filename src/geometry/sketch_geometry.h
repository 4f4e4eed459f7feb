// Smart Sketch outlines (three-point pieces drawn as arcs or straight lines),
// the quarter-ellipse box of a back arc, and segment and arc midpoints.
#pragma once

#include "geometry/point3d.h"

#include <vector>

// Generators write over the defining points from slot 0, growing `points` as
// the outline needs (it never shrinks); *count is the number of defining
// points on entry and of outline points on return.

// Screen tests of a view at `zoomFactor` (device units per world unit, 1.0 =
// 100 %); kNoView (spline_points.h) is read as 1.0. Device coordinates are
// rounded to whole pixels before they are compared.
// 1 when the two points lie within `tolerance` device units in x and in y.
int ArePointsClose(double zoomFactor, const CPoint3D& a, const CPoint3D& b, double tolerance);
// 1 when the middle of three points lies within 1.5 device units of the line
// through the other two.
int IsThreePointArcFlat(double zoomFactor, const CPoint3D* points);

// Every second defining point is the middle of a three-point piece; a piece
// that looks flat at `zoomFactor` stays a straight segment, any other becomes
// the arc through its three points. Points closer than 0.01 in x and y to
// their predecessor are dropped. An unfinished last piece adds nothing.
void GenerateSmartSketchPoints(double zoomFactor, std::vector<CPoint3D>& points, int* count);
// The counter-clockwise arc of the definition (centre, start, end) in 36 steps
// per half turn.
void GenerateSketchArcPoints(std::vector<CPoint3D>& points, int* count);

// Rewrites points A, B (the ends of the vertical and the horizontal half axis
// of a quarter ellipse) into start, end and the two opposite corners of the
// ellipse's box; `points` grows to 4 and *count becomes 4. The type code is
// not read. Fewer than two points: nothing, *count kept.
void DefineEllipseByTwoPoints(int typeCode, std::vector<CPoint3D>& points, int* count);

// Middle of the segment in x and y; z and flag 0.
CPoint3D MidPoint(const CPoint3D& a, const CPoint3D& b);
// Middle generated point of the arc through the three points (18 steps per
// half turn); for collinear points, the middle point itself.
CPoint3D ArcMidPoint(const CPoint3D& a, const CPoint3D& b, const CPoint3D& c);
