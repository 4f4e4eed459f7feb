// Outlines of the moon and the round box from their stored defining points,
// and the arc and ellipse definition steps the round box goes through.
#pragma once

#include "geometry/point3d.h"

#include <vector>

// These work in place: points[0..*count) hold the defining points on entry
// and the outline on return; `points` grows as needed and never shrinks.
// Refused input (too few points) changes nothing and returns 0.

// The moon's points: 0 on the inner arc, 1 and 3 the horn tips, 2 on the
// outer arc. The crescent as a closed Bezier chain, outer arc first; with
// `tessellate` set, that chain as a polyline. 0 when an arc is degenerate.
int GenerateMoonPoints(std::vector<CPoint3D>& points, int* count, int tessellate);

// The round box's six points: four corners counter-clockwise from the one
// whose rounding point follows, a closing copy of the first corner, and the
// rounding point, whose distance from the first corner sets the radius. The
// outline is closed and runs the way the corners do. A radius point within 3
// units of the corner in x or y leaves the plain corners (count less 1).
int GenerateRoundBoxPoints(std::vector<CPoint3D>& points, int* count);

// (centre, start, end) becomes the arc definition (centre, start, end as
// generated, a direction point on the arc); count 4. 0 below 3 points.
int CircleArcToDefinition(std::vector<CPoint3D>& points, int* count);

// The outline of a seven-point ellipse definition (centre, arc start, arc end,
// -, -, axis end, second-axis end): the full ellipse for type 2, the arc
// clockwise for type 5 (back arc) and counter-clockwise otherwise, 18 steps a
// half turn. 0 below 7 points or for a flat ellipse.
int GenerateDefinedEllipsePoints(int typeCode, std::vector<CPoint3D>& points, int* count);
