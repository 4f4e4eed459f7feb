// The plain 4x4 matrix, vector and determinant functions.
#include "render/matrix_functions.h"

#include "geometry/matrix4.h"

#include <cmath>
#include <utility>

namespace {

// Determinant of m without row `row` and column `col`.
double MinorDet(const double m[4][4], int row, int col)
{
    // The kept entries are gathered column by column. A determinant is the same for a matrix and
    // its transpose, so this order gives the same minor as going row by row.
    double columns[9];
    int k = 0;
    for (int c = 0; c < 4; ++c) {
        if (c == col)
            continue;
        for (int r = 0; r < 4; ++r)
            if (r != row)
                columns[k++] = m[r][c];
    }
    return Det3(columns);
}

// row[target] += factor * row[source], in both matrices.
void AddRow(double a[4][4], double out[4][4], int target, int source, double factor)
{
    // The factor is passed by value: the caller hands over -a[r][p], and this loop overwrites that
    // element when c reaches p.
    for (int c = 0; c < 4; ++c) {
        a[target][c] += factor * a[source][c];
        out[target][c] += factor * out[source][c];
    }
}

void DivideRow(double a[4][4], double out[4][4], int row, double divisor)
{
    // Taking the divisor by value matters, since the caller passes a[p][p] and the loop turns that
    // element into 1 partway through the row.
    for (int c = 0; c < 4; ++c) {
        a[row][c] /= divisor;
        out[row][c] /= divisor;
    }
}

// Picks and swaps in the largest pivot of column p; false when it is too small.
bool PivotDown(double a[4][4], double out[4][4], int p)
{
    // The search starts at row p because the rows above already hold finished pivots. On a tie the
    // upper row stays.
    int best = p;
    for (int r = p + 1; r < 4; ++r)
        if (std::fabs(a[r][p]) > std::fabs(a[best][p]))
            best = r;
    // Both matrices swap the same rows, otherwise `out` would no longer record the steps done on
    // `a`.
    if (best != p) {
        std::swap(a[best], a[p]);
        std::swap(out[best], out[p]);
    }
    return std::fabs(a[p][p]) >= 0.00001;
}

} // namespace

void Mat4Set(double m00, double m01, double m02, double m03, double m10, double m11, double m12,
    double m13, double m20, double m21, double m22, double m23, double m30, double m31, double m32,
    double m33, double out[4][4])
{
    // Value i lands in row i / 4, column i % 4: m12 is value 6, so it goes to row 1, column 2.
    const double values[16]
        = { m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23, m30, m31, m32, m33 };
    for (int i = 0; i < 16; ++i)
        out[i / 4][i % 4] = values[i];
}

void Mat4Identity(double m[4][4])
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m[r][c] = r == c ? 1.0 : 0.0;
}

void Mat4Copy(const double source[4][4], double destination[4][4])
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            destination[r][c] = source[r][c];
}

void Mat4Scaled(double s, const double m[4][4], double out[4][4])
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[r][c] = s * m[r][c];
}

void Mat4Transpose(const double m[4][4], double out[4][4])
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[r][c] = m[c][r];
}

void Mat4Multiply(double a[4][4], const double b[4][4])
{
    // The product is built apart because a row of `a` is still read for the later columns. Only
    // the finished result replaces `a`.
    double product[4][4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += a[r][k] * b[k][c];
            product[r][c] = sum;
        }
    Mat4Copy(product, a);
}

void Mat4PreMultiply(double a[4][4], const double b[4][4])
{
    // Starting from a copy of b lets Mat4Multiply form b a without changing b.
    double product[4][4];
    Mat4Copy(b, product);
    Mat4Multiply(product, a);
    Mat4Copy(product, a);
}

void Mat4RotationAboutAxis(CPoint3D first, CPoint3D second, double angle, double out[4][4])
{
    // This axis points from `second` to `first`, and the sine terms below turn by -angle about it;
    // the two reversals cancel. With first (0,0,0) and second (0,0,1), z is -1 and the result
    // equals Mat4RotationZ. Only the direction counts: the axis runs through the origin.
    double ax = first.x - second.x, ay = first.y - second.y, az = first.z - second.z;
    double length = std::sqrt(ax * ax + ay * ay + az * az);
    // Coinciding points would make this 0 / 0 and fill the rotation block with NaN.
    double x = ax / length, y = ay / length, z = az / length;
    double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
    Mat4Set(x * x + (1 - x * x) * c, x * y * t + z * s, x * z * t - y * s, 0.0, //
        x * y * t - z * s, y * y + (1 - y * y) * c, y * z * t + x * s, 0.0, //
        x * z * t + y * s, y * z * t - x * s, z * z + (1 - z * z) * c, 0.0, //
        0.0, 0.0, 0.0, 1.0, out);
}

void Mat4RotationX(double angle, double out[4][4])
{
    double c = std::cos(angle), s = std::sin(angle);
    // A quarter turn takes (0,1,0) to (0,0,1).
    Mat4Set(1, 0, 0, 0, 0, c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, out);
}

void Mat4RotationY(double angle, double out[4][4])
{
    double c = std::cos(angle), s = std::sin(angle);
    // The positive sine stands in the upper right, unlike in the X and Z turns, because a positive
    // turn about Y carries the z axis towards x.
    Mat4Set(c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0, 0, 0, 0, 1, out);
}

Mat4Row* Mat4RotationZ(double angle, double out[4][4])
{
    double c = std::cos(angle), s = std::sin(angle);
    Mat4Set(c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, out);
    // Handing back `out` lets a caller use the matrix within an expression; the storage remains
    // the caller's.
    return out;
}

void Mat4Translation(const double v[3], double out[4][4])
{
    // Column 3 is multiplied by the fourth coordinate, so points with 1 there are shifted and
    // directions with 0 are not.
    Mat4Identity(out);
    for (int i = 0; i < 3; ++i)
        out[i][3] = v[i];
}

void Mat4TranslationRow(const double v[3], double out[4][4])
{
    // This layout suits Mat4TransposeMulVector. Mat4MulVector would add the shift to the fourth
    // coordinate instead.
    Mat4Identity(out);
    for (int i = 0; i < 3; ++i)
        out[3][i] = v[i];
}

void Mat4Scaling(const double factors[3], double out[4][4])
{
    Mat4Identity(out);
    for (int i = 0; i < 3; ++i)
        out[i][i] = factors[i];
}

void Mat4MulVector(const double m[4][4], const double v[4], double out[4])
{
    // `out` must be separate from v: out[0] is written before v[0] is read for the next row.
    for (int i = 0; i < 4; ++i)
        out[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2] + m[i][3] * v[3];
}

const Mat4Row* Mat4MulPoint(const double m[4][4], const double v[4], double out[4])
{
    Mat4MulVector(m, v, out);
    return m;
}

void Mat4TransposeMulVector(const double m[4][4], const double v[4], double out[4])
{
    // Reading down the columns of m saves building its transpose.
    for (int i = 0; i < 4; ++i)
        out[i] = m[0][i] * v[0] + m[1][i] * v[1] + m[2][i] * v[2] + m[3][i] * v[3];
}

void CrossProduct3(const double a[3], const double b[3], double out[3])
{
    // The order of the arguments sets the sign: x cross y gives +z, y cross x gives -z. Parallel
    // vectors give zero.
    out[0] = a[1] * b[2] - b[1] * a[2];
    out[1] = a[2] * b[0] - b[2] * a[0];
    out[2] = a[0] * b[1] - b[0] * a[1];
}

void NormalizeVector3(const double v[3], double out[3])
{
    double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // The negated test also catches a NaN length. A caller that needs a defined result for short
    // vectors must fill `out` beforehand.
    if (!(length > 1e-10))
        return;
    for (int i = 0; i < 3; ++i)
        out[i] = v[i] / length;
}

void VectorDirectionAngles(const double v[3], double* aboutX, double* aboutY)
{
    // Both angles lie within a quarter turn of 0, so the sign of z is lost: (0,1,1) and (0,1,-1)
    // both give pi/4 about X.
    double yz = std::sqrt(v[1] * v[1] + v[2] * v[2]);
    double xz = std::sqrt(v[0] * v[0] + v[2] * v[2]);
    *aboutX = yz == 0.0 ? 0.0 : std::asin(v[1] / yz);
    *aboutY = xz == 0.0 ? 0.0 : std::asin(v[0] / xz);
}

double ClampMagnitude(double value)
{
    // Zero therefore comes out as -1e-300, and an infinity as 1e300 with its sign. NaN fails both
    // tests below and is returned as it is.
    double sign = value > 0.0 ? 1.0 : -1.0;
    double magnitude = std::fabs(value);
    if (magnitude > 1e300)
        return sign * 1e300;
    if (magnitude < 1e-300)
        return sign * 1e-300;
    return value;
}

double Det2(double a, double b, double c, double d)
{
    return a * d - b * c;
}

double Mat4Determinant(const double m[4][4])
{
    double det = 0.0;
    for (int j = 0; j < 4; ++j)
        det += (j % 2 == 0 ? 1.0 : -1.0) * m[0][j] * MinorDet(m, 0, j);
    return det;
}

void Mat4Adjugate(const double m[4][4], double out[4][4])
{
    // The cofactor of (i, j) is stored at (j, i), which does the transposing. The minors keep
    // reading m, so `out` cannot share its storage.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out[j][i] = ((i + j) % 2 == 0 ? 1.0 : -1.0) * MinorDet(m, i, j);
}

void Mat4Invert(const double m[4][4], double out[4][4])
{
    double det = Mat4Determinant(m);
    // Written as a negation so that a NaN determinant also takes the copy.
    if (!(std::fabs(det) >= 1e-300)) {
        Mat4Copy(m, out);
        return;
    }
    Mat4Adjugate(m, out);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[r][c] /= det;
}

void Mat4InvertGaussJordan(const double m[4][4], double out[4][4])
{
    // The row steps that turn this copy into the identity turn `out`, which starts as the
    // identity, into the inverse.
    double a[4][4];
    Mat4Copy(m, a);
    Mat4Identity(out);
    // Column 3 has no rows below it to swap with or clear, so its pivot waits for the backward
    // pass.
    for (int p = 0; p < 3; ++p) {
        if (!PivotDown(a, out, p))
            return;
        // Once the pivot is 1, adding -a[r][p] times this row clears column p exactly.
        DivideRow(a, out, p, a[p][p]);
        for (int r = p + 1; r < 4; ++r)
            AddRow(a, out, r, p, -a[r][p]);
    }
    // Going upwards, row p of `a` holds only its pivot by the time it is used, so clearing the
    // column above disturbs no other column of `a`. The division changes something only for p = 3;
    // the other pivots are already 1.
    for (int p = 3; p >= 1; --p) {
        DivideRow(a, out, p, a[p][p]);
        for (int r = 0; r < p; ++r)
            AddRow(a, out, r, p, -a[r][p]);
    }
}

void Mat3PreMultiply(double a[3][3], const double b[3][3])
{
    double product[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            product[r][c] = b[r][0] * a[0][c] + b[r][1] * a[1][c] + b[r][2] * a[2][c];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            a[r][c] = product[r][c];
}

int IntArrayLength(const int* values, int capacity)
{
    int n = 0;
    // The order of the tests guards the read: null first, then the bound. {5, 7, 0, 9} with
    // capacity 4 gives 2, with capacity 1 gives 1.
    while (values && n < capacity && values[n] != 0)
        ++n;
    return n;
}
