// Builders of the four-point arc definition (centre, start, end, direction
// point) and the seven-point ellipse definition from the points the arc,
// circle and ellipse commands collect.
#pragma once

#include "geometry/point3d.h"

#include <vector>

// Command ids whose input the builders read differently.
inline constexpr int kCircleEllipseCommand = 10200;
inline constexpr int kEllipticalArcCommand = 10305;
inline constexpr int kCircle3Command = 10075;
inline constexpr int kArc3Command = 10076;

// Each builder reads points[0..*count), grows `points` when the definition
// needs more slots, and returns 1 with the definition and its count, or 0 for
// degenerate input (the points may then be partly rewritten).

// Arc-4: centre, beginning, end.
int DefineArcByCenterAndEnds(std::vector<CPoint3D>& points, int* count);
// Arc: centre, beginning; span in radians (negative runs clockwise).
int DefineArcBySpanAngle(std::vector<CPoint3D>& points, int* count, double span);
// Arc-5: beginning, end, a point fixing the centre's distance from the chord.
int DefineArcByEndsAndPoint(std::vector<CPoint3D>& points, int* count);
// Arc-6: two points of the tangent at the beginning, a direction point;
// radius and length are the host's arc settings.
int DefineArcByTangentRadiusLength(std::vector<CPoint3D>& points, int* count);
// Quarter Circle and Semi-Circle: beginning, end.
int DefineQuarterCircle(std::vector<CPoint3D>& points, int* count);
int DefineSemiCircle(std::vector<CPoint3D>& points, int* count);
// Circle-3 (a full circle) and Arc-3 (the arc through the middle point):
// three points on the circle.
int DefineArcByThreePoints(int commandId, std::vector<CPoint3D>& points, int* count);
// Arc-2: beginning, end, optional side point; the given radius.
int DefineArcByEndsAndRadius(std::vector<CPoint3D>& points, int* count, double radius);
// Centre, rim point, optional third point: a full circle.
int DefineCircleByCenter(std::vector<CPoint3D>& points, int* count);
// Any ellipse input of 2 to 7 points becomes the seven-point definition (two
// points become a four-point circle).
int NormalizeEllipseDefinition(int commandId, std::vector<CPoint3D>& points, int* count);

// Puts the third point at the distance of the second from the first, on the
// ray from the first through the third. Nothing for count < 3 or coinciding
// first points.
void FitThirdPointToRadius(CPoint3D* points, int count);
// The same on separate coordinate arrays (point i is x[i], y[i], z[i]), in 3-D.
void FitThirdPointToRadius3D(double* x, double* y, double* z, int count);
void FitThirdPointToRadius3DFloat(float* x, float* y, float* z, int count);
