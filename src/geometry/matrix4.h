// CMatrix4: the 4x4 transformation matrix of views, 3-D groups and entity
// transforms, and the 3x3 determinant its minors are computed with.
#pragma once

#include "geometry/point3d.h"

// Row-major; points are column vectors (p' = M p) and A * B applies B first,
// so a rotation about c is T(c) * R * T(-c). Affine matrices keep their
// translation in column 3.
class CMatrix4 {
public:
    // All zero: "unset" elements are never read as garbage.
    CMatrix4();
    explicit CMatrix4(double value);
    CMatrix4(double m00, double m01, double m02, double m03, double m10, double m11, double m12,
        double m13, double m20, double m21, double m22, double m23, double m30, double m31,
        double m32, double m33);

    double& operator()(int row, int col) { return m_m[row * 4 + col]; }
    double operator()(int row, int col) const { return m_m[row * 4 + col]; }
    // The sixteen elements, row by row.
    const double* data() const { return m_m; }

    // Each setter overwrites the whole matrix. Angles are radians,
    // counter-clockwise seen from the positive end of the axis.
    void SetIdentity();
    void SetTranslation(const CPoint3D& t);
    void SetTranslation(double x, double y, double z);
    void SetScale(const CPoint3D& s);
    void SetScale(double x, double y, double z);
    void SetRotationX(double angle);
    void SetRotationY(double angle);
    void SetRotationZ(double angle);

    CMatrix4 Adjugate() const;
    double Determinant() const;
    // Adjugate over determinant; a singular matrix (|det| < 1e-300) yields its
    // unscaled adjugate.
    CMatrix4 Inverse() const;
    // Gauss-Jordan with partial pivoting; stops with its partial result when a
    // pivot falls below 1e-5.
    CMatrix4 InverseGaussJordan() const;
    CMatrix4 Transpose() const;

    CMatrix4& operator+=(const CMatrix4& other);
    CMatrix4& operator-=(const CMatrix4& other);
    CMatrix4& operator*=(double factor);
    CMatrix4& operator/=(double divisor);

private:
    double m_m[16];
};

CMatrix4 operator*(const CMatrix4& a, const CMatrix4& b);
// M (x, y, z, flag); the result's flag holds w'. A flag of 0 ignores the
// translation (a direction), 1 applies it.
CPoint3D operator*(const CMatrix4& m, const CPoint3D& p);
// The point as a row vector: p M, the same as Transpose() * p.
CPoint3D operator*(const CPoint3D& p, const CMatrix4& m);
CMatrix4 operator*(const CMatrix4& m, double factor);
CMatrix4 operator*(double factor, const CMatrix4& m);
CMatrix4 operator/(const CMatrix4& m, double divisor);
CMatrix4 operator+(const CMatrix4& a, const CMatrix4& b);
CMatrix4 operator-(const CMatrix4& a, const CMatrix4& b);
CMatrix4 operator-(const CMatrix4& m);
// Exact comparison of all sixteen elements.
bool operator==(const CMatrix4& a, const CMatrix4& b);
bool operator!=(const CMatrix4& a, const CMatrix4& b);

// Determinant of a 3x3 matrix given as its three columns in order (nine
// doubles), expanded along the first row.
double Det3(const double* columns);
