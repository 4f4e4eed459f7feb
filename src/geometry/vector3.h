// Three-component vectors and 3x3 matrices for the 3-D chain-link, tube and
// arrow code. A vector is three doubles; a matrix is nine doubles row by row
// that maps column vectors (p' = M p).
#pragma once

#include "geometry/point3d.h"

double DotProduct3(const double* a, const double* b);
double DistanceSquared3(const double* a, const double* b);
// a := a + b, then scaled to unit length unless the sum is exactly zero.
void AddAndNormalize3(double* a, const double* b);

void Mat3Identity(double* m);
// m := n m (n applies after m).
void Mat3Multiply(double* m, const double* n);
// The rotation that turns the unit direction u onto the unit direction v;
// -I for opposite directions.
void Mat3RotationBetween(const double* u, const double* v, double* m);

// Unit Newell normal of a closed polygon, turned so that z >= 0. 0 (normal
// untouched) for 2 points or fewer or a zero normal, else 1.
int PolygonNormalUpward(const CPoint3D* points, int count, double* normal);
