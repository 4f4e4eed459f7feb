// Plane vector math: direction angles, angle sweeps, coordinate differences
// and distances, and inclusive point-in-box tests.
#pragma once

#include "geometry/point3d.h"

// Direction of (dx, dy) in [0, 2 pi) (with the program's rounded 2 pi); 0 for
// the zero vector.
void VectorAngle(double dx, double dy, double* angle);
// Counter-clockwise sweep from a1 to a2, brought into [0, 2 pi] by at most one
// full turn, so the inputs should lie within a turn of each other.
void AngleDifference(double a1, double a2, double* diff);

// Differences from the first point to the second and their distance.
void Delta2D(double x1, double y1, double x2, double y2, double* dx, double* dy, double* distance);
void Delta3D(double x1, double y1, double z1, double x2, double y2, double z2, double* dx,
    double* dy, double* dz, double* distance);
// The same for points; the 2-D form ignores z.
void PointDelta2D(CPoint3D a, CPoint3D b, double* dx, double* dy, double* distance);
void PointDelta3D(CPoint3D a, CPoint3D b, double* dx, double* dy, double* dz, double* distance);
double PointDistance3D(CPoint3D a, CPoint3D b);

// 1 when the point lies in the box spanned by the two corners (given in any
// order, edges included), else 0.
int PointInBox2D(double x1, double y1, double x2, double y2, double x, double y);
int PointInBox3D(
    double x1, double y1, double z1, double x2, double y2, double z2, double x, double y, double z);
