// Construction, products, determinant and the two inverses of CMatrix4.
#include "geometry/matrix4.h"
#include "geometry/matrix_point.h"

#include <cmath>
#include <utility>

// Builds, combines and inverts 4x4 matrices held as sixteen doubles in row order. The transform
// setters start from the identity and then write their few elements, while the free arithmetic
// operators mostly copy an operand and let the compound operators do the work. There are two
// independent ways to an inverse: one goes through Det3, the minors, the adjugate and the
// determinant, the other reduces a working copy by row operations. Neither reports failure, so a
// caller gets a matrix back even when no inverse could be formed.
CMatrix4::CMatrix4()
    : CMatrix4(0.0)
{
}

// Fills all sixteen elements, not just the diagonal, so CMatrix4(1.0) is not the identity.
CMatrix4::CMatrix4(double value)
{
    for (double& e : m_m)
        e = value;
}

CMatrix4::CMatrix4(double m00, double m01, double m02, double m03, double m10, double m11,
    double m12, double m13, double m20, double m21, double m22, double m23, double m30, double m31,
    double m32, double m33)
    : m_m { m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23, m30, m31, m32, m33 }
{
}

void CMatrix4::SetIdentity()
{
    // Row and column are equal at indices 0, 5, 10 and 15, the multiples of 5.
    for (int i = 0; i < 16; ++i)
        m_m[i] = (i % 5 == 0) ? 1.0 : 0.0;
}

void CMatrix4::SetTranslation(const CPoint3D& t)
{
    SetTranslation(t.x, t.y, t.z);
}

void CMatrix4::SetTranslation(double x, double y, double z)
{
    // Clears what the matrix held before, so setters do not accumulate; transforms are combined
    // with operator*.
    SetIdentity();
    (*this)(0, 3) = x;
    (*this)(1, 3) = y;
    (*this)(2, 3) = z;
}

void CMatrix4::SetScale(const CPoint3D& s)
{
    SetScale(s.x, s.y, s.z);
}

void CMatrix4::SetScale(double x, double y, double z)
{
    SetIdentity();
    (*this)(0, 0) = x;
    (*this)(1, 1) = y;
    (*this)(2, 2) = z;
}

// A quarter turn takes the y axis to the z axis: (0, 1, 0) becomes (0, 0, 1).
void CMatrix4::SetRotationX(double angle)
{
    SetIdentity();
    const double c = std::cos(angle), s = std::sin(angle);
    (*this)(1, 1) = c;
    (*this)(1, 2) = -s;
    (*this)(2, 1) = s;
    (*this)(2, 2) = c;
}

// The sine signs sit the other way round than for X and Z, because a positive turn about y takes z
// towards x.
void CMatrix4::SetRotationY(double angle)
{
    SetIdentity();
    const double c = std::cos(angle), s = std::sin(angle);
    (*this)(0, 0) = c;
    (*this)(0, 2) = s;
    (*this)(2, 0) = -s;
    (*this)(2, 2) = c;
}

void CMatrix4::SetRotationZ(double angle)
{
    SetIdentity();
    const double c = std::cos(angle), s = std::sin(angle);
    (*this)(0, 0) = c;
    (*this)(0, 1) = -s;
    (*this)(1, 0) = s;
    (*this)(1, 1) = c;
}

double Det3(const double* c)
{
    // Row 0 of the matrix is c[0], c[3], c[6].
    return c[0] * (c[4] * c[8] - c[7] * c[5]) - c[3] * (c[1] * c[8] - c[7] * c[2])
        + c[6] * (c[1] * c[5] - c[4] * c[2]);
}

namespace {

// The 3x3 minor of m without the given row and column, as Det3 wants it.
double Minor(const CMatrix4& m, int skipRow, int skipCol)
{
    double columns[9];
    int k = 0;
    // Columns form the outer loop because Det3 expects its nine values column by column.
    for (int col = 0; col < 4; ++col) {
        if (col == skipCol)
            continue;
        for (int row = 0; row < 4; ++row) {
            if (row != skipRow)
                columns[k++] = m(row, col);
        }
    }
    return Det3(columns);
}

} // namespace

CMatrix4 CMatrix4::Adjugate() const
{
    CMatrix4 result;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            const double sign = ((i + j) % 2 == 0) ? 1.0 : -1.0;
            // The swapped indices j, i transpose the cofactors, which makes the product with the
            // original matrix equal determinant times identity. For example, result(0, 1) is minus
            // the minor without row 1 and column 0.
            result(i, j) = sign * Minor(*this, j, i);
        }
    }
    return result;
}

double CMatrix4::Determinant() const
{
    const CMatrix4& m = *this;
    return m(0, 0) * Minor(m, 0, 0) - m(0, 1) * Minor(m, 0, 1) + m(0, 2) * Minor(m, 0, 2)
        - m(0, 3) * Minor(m, 0, 3);
}

CMatrix4 CMatrix4::Inverse() const
{
    CMatrix4 result = Adjugate();
    const double d = Determinant();
    // Avoids dividing by zero or a vanishing determinant; a caller that must tell this case apart
    // has to test Determinant() itself.
    if (std::fabs(d) < 1e-300)
        return result;
    return result / d;
}

namespace {

// An absolute limit that ignores the size of the matrix. A uniform scale of 1e-6 stops the
// Gauss-Jordan inverse at its first column, while Inverse() still divides, its determinant being
// about 1e-18.
constexpr double kSmallestPivot = 0.00001;

void SwapRows(CMatrix4& m, int a, int b)
{
    for (int col = 0; col < 4; ++col)
        std::swap(m(a, col), m(b, col));
}

void DivideRow(CMatrix4& m, int row, double divisor)
{
    for (int col = 0; col < 4; ++col)
        m(row, col) /= divisor;
}

// row `target` += factor * row `source`
void AddRowMultiple(CMatrix4& m, int target, int source, double factor)
{
    for (int col = 0; col < 4; ++col)
        m(target, col) += factor * m(source, col);
}

// Looks only at row q and below, since the rows above already hold finished pivots. The largest
// magnitude keeps rounding errors small; on a tie the upper row stays.
int PivotRow(const CMatrix4& w, int q)
{
    int best = q;
    for (int row = q + 1; row < 4; ++row) {
        if (std::fabs(w(row, q)) > std::fabs(w(best, q)))
            best = row;
    }
    return best;
}

// Divides pivot row q by its pivot and clears column q in the given rows of
// both matrices; false when the pivot is too small to divide by.
bool EliminateColumn(CMatrix4& w, CMatrix4& r, int q, int firstRow, int lastRow)
{
    const double pivot = w(q, q);
    if (std::fabs(pivot) < kSmallestPivot)
        return false;
    DivideRow(w, q, pivot);
    DivideRow(r, q, pivot);
    for (int row = firstRow; row <= lastRow; ++row) {
        // Read before the row changes, because the first call clears w(row, q) and the second
        // needs the same factor. With pivot 4 and 8 below it, the pivot row is divided to 1 and
        // the factor -8 turns the 8 into 0.
        const double factor = -w(row, q);
        AddRowMultiple(w, row, q, factor);
        AddRowMultiple(r, row, q, factor);
    }
    return true;
}

} // namespace

// Each row operation on w is repeated on r, which starts as the identity; once w has become the
// identity, r is the inverse. Leaving out a step on either matrix would break that.
CMatrix4 CMatrix4::InverseGaussJordan() const
{
    CMatrix4 w = *this;
    CMatrix4 r;
    r.SetIdentity();
    // The downward pass clears the entries below the diagonal in columns 0 to 2; column 3 has
    // none.
    for (int q = 0; q < 3; ++q) {
        const int pivot = PivotRow(w, q);
        if (pivot != q) {
            SwapRows(w, pivot, q);
            SwapRows(r, pivot, q);
        }
        if (!EliminateColumn(w, r, q, q + 1, 3))
            return r;
    }
    // The last pivot is tested like the others rather than divided blindly.
    for (int q = 3; q >= 1; --q) {
        // The upward pass clears the entries above the diagonal. Rows 1 and 2 already have pivot
        // 1, so only row 3 is really divided here.
        if (!EliminateColumn(w, r, q, 0, q - 1))
            return r;
    }
    return r;
}

CMatrix4 CMatrix4::Transpose() const
{
    CMatrix4 result;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j)
            result(i, j) = (*this)(j, i);
    }
    return result;
}

CMatrix4& CMatrix4::operator+=(const CMatrix4& other)
{
    for (int i = 0; i < 16; ++i)
        m_m[i] += other.m_m[i];
    return *this;
}

CMatrix4& CMatrix4::operator-=(const CMatrix4& other)
{
    for (int i = 0; i < 16; ++i)
        m_m[i] -= other.m_m[i];
    return *this;
}

CMatrix4& CMatrix4::operator*=(double factor)
{
    for (double& e : m_m)
        e *= factor;
    return *this;
}

CMatrix4& CMatrix4::operator/=(double divisor)
{
    for (double& e : m_m)
        e /= divisor;
    return *this;
}

CMatrix4 operator*(const CMatrix4& a, const CMatrix4& b)
{
    // Collected in a separate matrix, so m = m * n does not read elements already overwritten.
    CMatrix4 result;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += a(i, k) * b(k, j);
            result(i, j) = sum;
        }
    }
    return result;
}

CPoint3D operator*(const CMatrix4& m, const CPoint3D& p)
{
    return MultiplyPoint(m, p.x, p.y, p.z, p.flag);
}

// Translation sits in column 3, so here it reaches the flag and not x, y or z: (1, 2, 3) with flag
// 1 times a translation by (5, 0, 0) keeps x = 1 and gets flag 6.
CPoint3D operator*(const CPoint3D& p, const CMatrix4& m)
{
    return m.Transpose() * p;
}

CMatrix4 operator*(const CMatrix4& m, double factor)
{
    CMatrix4 result = m;
    result *= factor;
    return result;
}

CMatrix4 operator*(double factor, const CMatrix4& m)
{
    return m * factor;
}

CMatrix4 operator/(const CMatrix4& m, double divisor)
{
    CMatrix4 result = m;
    result /= divisor;
    return result;
}

CMatrix4 operator+(const CMatrix4& a, const CMatrix4& b)
{
    CMatrix4 result = a;
    result += b;
    return result;
}

CMatrix4 operator-(const CMatrix4& a, const CMatrix4& b)
{
    CMatrix4 result = a;
    result -= b;
    return result;
}

// Negates the bottom row too; this is the arithmetic negative, not the reverse transform.
CMatrix4 operator-(const CMatrix4& m)
{
    return m * -1.0;
}

// There is no tolerance, so matrices that should agree but were computed by different routes may
// differ by rounding. A NaN element makes a matrix unequal even to itself.
bool operator==(const CMatrix4& a, const CMatrix4& b)
{
    for (int i = 0; i < 16; ++i) {
        if (a.data()[i] != b.data()[i])
            return false;
    }
    return true;
}

bool operator!=(const CMatrix4& a, const CMatrix4& b)
{
    return !(a == b);
}
