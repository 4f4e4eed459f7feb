// Plain functions on 4x4 matrices of doubles in CMatrix4's layout: row-major,
// column vectors multiplied on the right (p' = M p), translation in column 3,
// angles in radians, counter-clockwise seen from the positive end of an axis.
// Outputs come last and must not alias an input, except where a function
// changes its first argument in place.
#pragma once

#include "geometry/point3d.h"

using Mat4Row = double[4];

// Sixteen values, row by row.
void Mat4Set(double m00, double m01, double m02, double m03, double m10, double m11, double m12,
    double m13, double m20, double m21, double m22, double m23, double m30, double m31, double m32,
    double m33, double out[4][4]);
void Mat4Identity(double m[4][4]);
void Mat4Copy(const double source[4][4], double destination[4][4]);
void Mat4Scaled(double s, const double m[4][4], double out[4][4]);
void Mat4Transpose(const double m[4][4], double out[4][4]);
// a := a b (b applies first to a point).
void Mat4Multiply(double a[4][4], const double b[4][4]);
// a := b a.
void Mat4PreMultiply(double a[4][4], const double b[4][4]);

// Counter-clockwise about the direction from `first` to `second` (x, y, z
// read); the points must differ.
void Mat4RotationAboutAxis(CPoint3D first, CPoint3D second, double angle, double out[4][4]);
void Mat4RotationX(double angle, double out[4][4]);
void Mat4RotationY(double angle, double out[4][4]);
Mat4Row* Mat4RotationZ(double angle, double out[4][4]);
// The identity with the vector in column 3, or in row 3 for row vectors.
void Mat4Translation(const double v[3], double out[4][4]);
void Mat4TranslationRow(const double v[3], double out[4][4]);
void Mat4Scaling(const double factors[3], double out[4][4]);

// out = m v.
void Mat4MulVector(const double m[4][4], const double v[4], double out[4]);
// The same product; returns m.
const Mat4Row* Mat4MulPoint(const double m[4][4], const double v[4], double out[4]);
// out = v m, v taken as a row vector.
void Mat4TransposeMulVector(const double m[4][4], const double v[4], double out[4]);

void CrossProduct3(const double a[3], const double b[3], double out[3]);
// Leaves `out` alone when the length is not above 1e-10.
void NormalizeVector3(const double v[3], double out[3]);
// asin(y / |(y, z)|) and asin(x / |(x, z)|); 0 for a zero projection.
void VectorDirectionAngles(const double v[3], double* aboutX, double* aboutY);
// Keeps the magnitude within [1e-300, 1e300]; zero counts as negative.
double ClampMagnitude(double value);

double Det2(double a, double b, double c, double d);
// Cofactor expansion along row 0, minors through Det3.
double Mat4Determinant(const double m[4][4]);
// Transposed cofactors.
void Mat4Adjugate(const double m[4][4], double out[4][4]);
// Adjugate over determinant; a copy of m when |det| < 1e-300.
void Mat4Invert(const double m[4][4], double out[4][4]);
// Partial pivoting; stops with the output as it stands when a pivot of the
// first three columns falls below 1e-5.
void Mat4InvertGaussJordan(const double m[4][4], double out[4][4]);

// a := b a, for 3x3 row-major matrices.
void Mat3PreMultiply(double a[3][3], const double b[3][3]);

// Entries before the first 0, looking at no more than `capacity` of them.
int IntArrayLength(const int* values, int capacity);
