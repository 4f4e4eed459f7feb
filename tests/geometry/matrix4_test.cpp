// The 4x4 matrix: setters, products, determinant, adjugate and both inverses.
// Expected values were computed with numpy 1.24 when the tests were written.
#include "geometry/matrix4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// Checks the matrix against precomputed results, with kA as the general example that most tests
// share. Its entries are multiples of 1/4, so sums and products are exact in a double and can be
// compared with ==, while results that involve division or trigonometry go through ExpectNear.
// Points are column vectors when they stand to the right of a matrix, with their fourth coordinate
// kept in flag; Homogeneous sets it and ExpectPoint checks it. The two inverses are tested
// separately, because they answer differently for a singular matrix, and then against each other.
const CMatrix4 kA(
    2.0, -1.0, 0.5, 3.0, 0.25, 4.0, -2.0, 1.0, 1.5, 0.0, 3.0, -1.0, 0.0, 2.0, 1.0, 5.0);

CMatrix4 Identity()
{
    CMatrix4 m;
    m.SetIdentity();
    return m;
}

CMatrix4 Translation(double x, double y, double z)
{
    CMatrix4 m;
    m.SetTranslation(x, y, z);
    return m;
}

// Compares element by element, so that a failure names the row and column. The matrix's own == has
// no tolerance and serves for exact results.
void ExpectNear(const CMatrix4& actual, const CMatrix4& expected, double tolerance)
{
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(actual(i, j), expected(i, j), tolerance) << "element " << i << "," << j;
    }
}

void ExpectPoint(const CPoint3D& p, double x, double y, double z, double w)
{
    EXPECT_NEAR(p.x, x, 1e-12);
    EXPECT_NEAR(p.y, y, 1e-12);
    EXPECT_NEAR(p.z, z, 1e-12);
    // flag holds the homogeneous w, so an error in the last matrix row shows up here.
    EXPECT_NEAR(p.flag, w, 1e-12);
}

CPoint3D Homogeneous(double x, double y, double z, double w)
{
    CPoint3D p(x, y, z);
    // The constructor call takes three coordinates, so w has to be set afterwards.
    p.flag = w;
    return p;
}

} // namespace

TEST(CMatrix4, ConstructorsFillRowByRow)
{
    // The fourth constructor argument lands in row 0, column 3, and the fifth starts row 1. kA is
    // not symmetric, so a column-wise fill would fail here.
    EXPECT_EQ(kA(0, 3), 3.0);
    EXPECT_EQ(kA(1, 0), 0.25);
    EXPECT_EQ(kA(3, 1), 2.0);
    // A default matrix is zero, not the identity; SetIdentity has to be called for that.
    EXPECT_EQ(CMatrix4(), CMatrix4(0.0));
    // A single number fills the elements off the diagonal too, so CMatrix4(1.0) is not the
    // identity.
    EXPECT_EQ(CMatrix4(2.5)(2, 1), 2.5);
    EXPECT_EQ(Identity(), CMatrix4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));
    CMatrix4 scale;
    scale.SetScale(CPoint3D(2, 3, 4));
    EXPECT_EQ(scale, CMatrix4(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1));
}

TEST(CMatrix4, EqualityIsExact)
{
    CMatrix4 b = kA;
    EXPECT_TRUE(b == kA);
    // Moves one element to the next representable double, the smallest change there is, which ==
    // must still notice.
    b(2, 2) = std::nextafter(b(2, 2), 10.0);
    EXPECT_TRUE(b != kA);
    EXPECT_FALSE(b == kA);
}

TEST(CMatrix4, ProductsWithMatricesAndPoints)
{
    const CMatrix4 b(
        1.0, 0.0, -3.0, 2.0, 0.5, -2.0, 1.0, 0.0, 4.0, 1.0, 0.0, -1.5, -1.0, 0.75, 2.0, 1.0);
    // numpy: A @ B
    EXPECT_EQ(kA * b,
        CMatrix4(0.5, 4.75, -1.0, 6.25, -6.75, -9.25, 5.25, 4.5, 14.5, 2.25, -6.5, -2.5, 0.0, 0.75,
            12.0, 3.5));
    // numpy: A @ p for w = 1 and w = 0 (a direction ignores column 3), p @ A
    ExpectPoint(kA * Homogeneous(1.5, -2.0, 0.25, 1.0), 8.125, -7.125, 2.0, 1.25);
    // With w = 0 the translation column drops out: x is 3 + 2 + 0.125 = 5.125, against 8.125 with
    // w = 1, where the 3 of column 3 is added.
    ExpectPoint(kA * Homogeneous(1.5, -2.0, 0.25, 0.0), 5.125, -8.125, 3.0, -3.75);
    // With the point on the left it is a row vector and meets the columns of the matrix: x is 3 -
    // 0.5 + 0.375 = 2.875.
    ExpectPoint(Homogeneous(1.5, -2.0, 0.25, 1.0) * kA, 2.875, -7.5, 6.5, 7.25);
}

TEST(CMatrix4, RotationsTurnCounterClockwiseAboutTheirAxis)
{
    struct Case {
        // A pointer to the setter lets one loop check the three axes. Each row turns one axis onto
        // the next by 90 degrees; a transposed matrix would give the opposite sign.
        void (CMatrix4::*set)(double);
        CPoint3D from, to;
    } cases[] = {
        { &CMatrix4::SetRotationX, CPoint3D(0, 1, 0), CPoint3D(0, 0, 1) },
        { &CMatrix4::SetRotationY, CPoint3D(0, 0, 1), CPoint3D(1, 0, 0) },
        { &CMatrix4::SetRotationZ, CPoint3D(1, 0, 0), CPoint3D(0, 1, 0) },
    };
    for (const Case& c : cases) {
        CMatrix4 m;
        (m.*c.set)(std::numbers::pi / 2);
        ExpectPoint(
            m * Homogeneous(c.from.x, c.from.y, c.from.z, 1.0), c.to.x, c.to.y, c.to.z, 1.0);
    }
}

TEST(CMatrix4, RotationAboutAPointIsTranslateRotateTranslateBack)
{
    const CPoint3D c(2.0, -1.0, 0.5);
    CMatrix4 rotation;
    rotation.SetRotationX(0.9);
    // The rightmost factor acts first: the centre moves to the origin, the rotation follows, then
    // the way back. In the other order the centre itself would move, which the next check rules
    // out.
    const CMatrix4 about = Translation(c.x, c.y, c.z) * rotation * Translation(-c.x, -c.y, -c.z);
    ExpectPoint(about * Homogeneous(c.x, c.y, c.z, 1.0), c.x, c.y, c.z, 1.0);
    // numpy: T(c) @ Rx(0.9) @ T(-c) @ (3, 1, -2, 1)
    ExpectPoint(
        about * Homogeneous(3.0, 1.0, -2.0, 1.0), 3.0, 2.2015372106100375, 0.5126288985783061, 1.0);
}

TEST(CMatrix4, DeterminantAndAdjugateOfAGeneralMatrix)
{
    // numpy.linalg.det(A) and det(A) * inv(A), rounded to the dyadic values
    // they approximate (all inputs are multiples of 1/4).
    EXPECT_NEAR(kA.Determinant(), 171.75, 1e-12);
    // The adjugate is the transposed cofactor matrix, so the matrix times its adjugate is the
    // determinant on the diagonal. Row 0 of kA times column 0 here is 124 + 20.5 - 13.25 + 40.5 =
    // 171.75.
    ExpectNear(kA.Adjugate(),
        CMatrix4(62, 35, 26, -39, -20.5, 32.75, 21.875, 10.125, -26.5, -20.5, 38.75, 27.75, 13.5,
            -9, -16.5, 24.75),
        1e-12);
}

TEST(CMatrix4, InverseOfSpecialMatrices)
{
    CMatrix4 rotation, scale, halfScale;
    rotation.SetRotationZ(0.7);
    scale.SetScale(2, 2, 2);
    halfScale.SetScale(0.5, 0.5, 0.5);
    EXPECT_EQ(Identity().Inverse(), Identity());
    EXPECT_EQ(Translation(3, -4, 5).Inverse(), Translation(-3, 4, -5));
    EXPECT_EQ(scale.Inverse(), halfScale);
    // The zero matrix has no inverse and comes back as zero, with no division by its determinant.
    EXPECT_EQ(CMatrix4(0.0).Inverse(), CMatrix4(0.0));
    // numpy.linalg.inv of Rz(0.7)
    ExpectNear(rotation.Inverse(),
        CMatrix4(0.7648421872844884, 0.6442176872376908, 0, 0, -0.6442176872376909,
            0.7648421872844884, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1),
        1e-15);
}

// Inverse agrees with the adjugate divided by the determinant: the first element is 62 / 171.75 =
// 0.36099.
TEST(CMatrix4, InverseOfAGeneralMatrix)
{
    // numpy.linalg.inv(A)
    ExpectNear(kA.Inverse(),
        CMatrix4(0.3609898107714702, 0.20378457059679767, 0.1513828238719068, -0.22707423580786026,
            -0.11935953420669577, 0.19068413391557493, 0.12736535662299853, 0.05895196506550219,
            -0.15429403202328967, -0.1193595342066958, 0.22561863173216887, 0.16157205240174674,
            0.07860262008733623, -0.052401746724890834, -0.09606986899563318, 0.14410480349344978),
        1e-14);
}

// Inverse gives no sign of failure for a singular matrix: it returns the undivided adjugate. A
// caller who needs to know has to look at Determinant.
TEST(CMatrix4, InverseOfASingularMatrixIsItsAdjugate)
{
    // Row 3 is row 0 plus row 1. Cofactors from numpy.linalg.det of each
    // minor, rounded to the integers they approximate.
    const CMatrix4 s(1, 2, 0, 1, 0, 1, 3, -1, 2, 0, 1, 1, 1, 3, 3, 0);
    // With small integer entries the determinant comes out as exactly 0, so the singular branch is
    // taken without relying on a tolerance.
    EXPECT_EQ(s.Determinant(), 0.0);
    ExpectNear(s.Inverse(), CMatrix4(9, 9, 0, -9, 2, 2, 0, -2, -5, -5, 0, 5, -13, -13, 0, 13), 0.0);
}

TEST(CMatrix4, GaussJordanInverseNeedsPivoting)
{
    // G(0, 0) is 0, so the first column must pivot. numpy.linalg.inv(G)
    const CMatrix4 g(0, 2, 1, -1, 3, 1, 0, 2, 1, -1, 4, 0.5, 2, 0, 1, 1);
    const CMatrix4 expected(0.125, -0.75, -0.5, 1.875, 0.29166666666666663, 0.5833333333333334,
        0.1666666666666667, -0.9583333333333336, 0.08333333333333331, 0.16666666666666669,
        0.3333333333333333, -0.41666666666666674, -0.33333333333333337, 1.3333333333333335,
        0.6666666666666667, -2.333333333333334);
    ExpectNear(g.InverseGaussJordan(), expected, 1e-14);
    // Two separate methods must agree on the same matrix, so a mistake in one of them shows even
    // without a precomputed table.
    ExpectNear(kA.InverseGaussJordan(), kA.Inverse(), 1e-14);
}

TEST(CMatrix4, GaussJordanStopsOnATinyPivotWithoutDividingByIt)
{
    const CMatrix4 singular(1, 2, 0, 1, 0, 1, 3, -1, 2, 0, 1, 1, 1, 3, 3, 0);
    // The first three columns reduce normally here and the zero pivot appears in the last one, so
    // the check must also cover the final step.
    const CMatrix4 lastPivotZero(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0);
    for (const CMatrix4& m : { singular, lastPivotZero, CMatrix4(0.0) }) {
        const CMatrix4 r = m.InverseGaussJordan();
        // Finite elements are what is promised for a singular matrix, not meaningful ones;
        // dividing by a zero pivot would leave infinities or NaN.
        for (int i = 0; i < 16; ++i)
            EXPECT_TRUE(std::isfinite(r.data()[i]));
    }
    // No pivot is found in the first column, so the result is still the identity that the
    // elimination starts from.
    EXPECT_EQ(CMatrix4(0.0).InverseGaussJordan(), Identity());
}

TEST(CMatrix4, ElementWiseOperations)
{
    // Doubling and halving change just the exponent of a double, so these comparisons can be
    // exact.
    const CMatrix4 twice = kA * 2.0;
    EXPECT_EQ(twice(1, 0), 0.5);
    EXPECT_EQ(2.0 * kA, twice);
    EXPECT_EQ(twice / 2.0, kA);
    EXPECT_EQ(kA + kA, twice);
    EXPECT_EQ(twice - kA, kA);
    EXPECT_EQ((-kA)(0, 1), 1.0);
    // kA(0, 3) is 3 and kA(3, 0) is 0, so a transpose that left the matrix unchanged would fail
    // both checks.
    EXPECT_EQ(kA.Transpose()(3, 0), 3.0);
    EXPECT_EQ(kA.Transpose()(0, 3), 0.0);
    CMatrix4 m = kA;
    // The compound operators run in sequence on one matrix: 2A, back to A, then 4A, then 2A.
    m += kA;
    m -= kA;
    m *= 4.0;
    m /= 2.0;
    EXPECT_EQ(m, twice);
}
