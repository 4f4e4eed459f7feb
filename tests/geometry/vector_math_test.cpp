// Direction angles, sweeps, differences, box tests, 3-vectors and 3x3 matrices.
// Expected values were computed with numpy 1.24 when the tests were written.
#include "geometry/vector3.h"
#include "geometry/vector_math.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

// This is about 1.4e-14 more than 2 * pi, a gap wider than EXPECT_DOUBLE_EQ allows at this size.
// Expected angles that had a turn added or removed must therefore be worked out with this
// constant.
constexpr double kTurn = 6.2831853071796; // the program's rounded full turn

// Returns the output parameter as a value. The start value of -1 lies outside the range of a
// normalised angle, so an output left unwritten is noticed.
double Angle(double dx, double dy)
{
    double a = -1.0;
    VectorAngle(dx, dy, &a);
    return a;
}

double Sweep(double a1, double a2)
{
    double d = -1.0;
    AngleDifference(a1, a2, &d);
    return d;
}

// The length of the expected list decides how many components are read, so actual must hold at
// least that many. A tolerance of 0 asks for exact equality.
void ExpectVector(const double* actual, std::initializer_list<double> expected, double tolerance)
{
    int i = 0;
    for (double e : expected) {
        EXPECT_NEAR(actual[i], e, tolerance) << "component " << i;
        ++i;
    }
}

} // namespace

TEST(VectorAngle, NormalisesIntoOneRoundedTurn)
{
    constexpr double pi = std::numbers::pi;
    struct Case {
        // The zero vector has no direction and is given the angle 0. Only negative arctangents get
        // a turn added: (0, -1) starts as -pi/2, while (-3, 4) is already positive and stays as it
        // is.
        double dx, dy, expected;
    } cases[] = {
        { 0, 0, 0.0 }, { 2, 0, 0.0 }, { 0, 3, pi / 2 }, { -1, 0, pi },
        { 0, -1, 4.712388980384704 }, // numpy: 6.2831853071796 - pi/2
        { -1, -1, 3.9269908169872556 }, // numpy: arctan2(-1, -1) + 6.2831853071796
        { -3, 4, 2.214297435588181 }, // numpy: arctan2(4, -3)
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(Angle(c.dx, c.dy), c.expected) << c.dx << "," << c.dy;
    // Compared exactly, so even a slightly different value for the full turn would fail here.
    EXPECT_EQ(Angle(0, -1), kTurn - pi / 2);
}

TEST(AngleDifference, CounterClockwiseSweepWithOneCorrection)
{
    constexpr double pi = std::numbers::pi;
    struct Case {
        // A negative difference gets one turn added: from 2 to 1 is -1 + 6.283... = 5.283... A
        // difference above one turn loses one: from 0 to 7 is 7 - 6.283... = 0.717.
        double a1, a2, expected;
    } cases[] = {
        { pi, 0, 3.1415926535898073 }, // numpy: 0 - pi + 6.2831853071796
        { 0, kTurn, kTurn }, // the upper end is kept
        { 1, 2, 1 }, { 2, 1, 5.2831853071796 }, { 0, 7, 0.7168146928203996 },
        { 0, 20, 13.7168146928204 }, // only one turn is taken off
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(Sweep(c.a1, c.a2), c.expected) << c.a1 << " to " << c.a2;
}

TEST(Deltas, DifferencesFromFirstToSecondPointAndDistance)
{
    double dx, dy, dz, d;
    // The inputs form whole-number triangles, so exact comparison works: 3, 4 gives 5, and below
    // 2, 3, 6 gives the root of 49, which is 7.
    Delta2D(1, 2, 4, 6, &dx, &dy, &d);
    EXPECT_EQ(dx, 3);
    EXPECT_EQ(dy, 4);
    EXPECT_EQ(d, 5);
    Delta3D(1, 2, 3, 3, 5, 9, &dx, &dy, &dz, &d);
    EXPECT_EQ(dz, 6);
    EXPECT_EQ(d, 7);
    // The heights 100 and -100 must not enter the flat distance, which stays 5. dx is second minus
    // first, 1 - 4 = -3.
    PointDelta2D(CPoint3D(4, 6, 100), CPoint3D(1, 2, -100), &dx, &dy, &d);
    EXPECT_EQ(dx, -3);
    EXPECT_EQ(d, 5);
    PointDelta3D(CPoint3D(1, 2, 3), CPoint3D(3, 5, 9), &dx, &dy, &dz, &d);
    EXPECT_EQ(d, 7);
    EXPECT_EQ(PointDistance3D(CPoint3D(3, 5, 9), CPoint3D(1, 2, 3)), 7);
    Delta2D(1, 1, 1, 1, &dx, &dy, &d);
    EXPECT_EQ(d, 0.0);
}

TEST(PointInBox, CornersInAnyOrderEdgesIncluded)
{
    struct Case {
        // z matters to the 3D test alone. It stays within 0 to 1 in every row, so one expected
        // result serves both the flat and the 3D box.
        double x, y, z;
        int expected;
    } cases[] = {
        { 1, 1, 1, 1 },
        { 0, 2, 0.5, 1 },
        { 2, 0, 0, 1 },
        { 2.001, 1, 1, 0 },
        { 1, -0.001, 1, 0 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PointInBox2D(2, 2, 0, 0, c.x, c.y), c.expected) << c.x << "," << c.y;
        EXPECT_EQ(PointInBox2D(0, 0, 2, 2, c.x, c.y), c.expected);
        // The y and z ranges are given from high to low here while x runs upwards, so each axis
        // has to be ordered by itself.
        EXPECT_EQ(PointInBox3D(0, 2, 1, 2, 0, 0, c.x, c.y, c.z), c.expected);
    }
    // x and y are inside; z = 1.5 above the top at 1 is what rejects the point.
    EXPECT_EQ(PointInBox3D(0, 0, 0, 2, 2, 1, 1, 1, 1.5), 0);
}

TEST(Vector3, DotDistanceAndNormalisedSum)
{
    const double a[3] = { 1, 2, 3 }, b[3] = { -2, 0.5, 4 };
    EXPECT_EQ(DotProduct3(a, b), 11);
    EXPECT_EQ(DistanceSquared3(a, b), 9 + 2.25 + 1);

    double sum[3] = { 1, 4, 0 };
    const double add[3] = { 2, 0, 0 };
    // The sum replaces the first argument: (1, 4, 0) + (2, 0, 0) = (3, 4, 0), which has length 5
    // and becomes (0.6, 0.8, 0).
    AddAndNormalize3(sum, add);
    ExpectVector(sum, { 0.6, 0.8, 0 }, 1e-15);
    double zero[3] = { 1, -2, 3 };
    const double opposite[3] = { -1, 2, -3 };
    // Opposite vectors add up to zero, which has no direction. The result must be plain zeros and
    // not the NaN that dividing by the length would give.
    AddAndNormalize3(zero, opposite);
    ExpectVector(zero, { 0, 0, 0 }, 0);
}

TEST(Mat3, MultiplyAppliesTheSecondMatrixAfterTheFirst)
{
    double m[9] = { 1, 2, 0, 0, 1, 3, 4, 0, 1 };
    const double n[9] = { 0, 1, 0, -1, 0, 2, 1, 1, 1 };
    // The product overwrites m. The first row of n is (0, 1, 0), so the first row of the result is
    // the second row of the old m, (0, 1, 3); the reverse order would give something else.
    Mat3Multiply(m, n);
    ExpectVector(m, { 0, 1, 3, 7, -2, 2, 5, 3, 4 }, 0); // numpy: n @ m
    Mat3Identity(m);
    ExpectVector(m, { 1, 0, 0, 0, 1, 0, 0, 0, 1 }, 0);
}

TEST(Mat3, RotationBetweenDirections)
{
    // Expected rotations from Rodrigues' formula about u x v in numpy.
    const double x[3] = { 1, 0, 0 }, y[3] = { 0, 1, 0 }, minusX[3] = { -1, 0, 0 };
    // Both have length 1 (1/9 + 4/9 + 4/9 and 0.36 + 0.64) and lie along no axis, so all nine
    // elements of the matrix are put to the test.
    const double u[3] = { 1.0 / 3, 2.0 / 3, 2.0 / 3 }, v[3] = { 0, 0.6, -0.8 };
    struct Case {
        // Matrices are stored row by row and act on column vectors. For x to y the first column,
        // elements 0, 3 and 6, is (0, 1, 0), the image of x.
        const double *from, *to;
        std::initializer_list<double> expected;
    } cases[] = {
        { x, y, { 0, -1, 0, 1, 0, 0, 0, 0, 1 } },
        { x, x, { 1, 0, 0, 0, 1, 0, 0, 0, 1 } },
        { x, minusX, { -1, 0, 0, 0, -1, 0, 0, 0, -1 } },
        { u, v,
            { 0.8717948717948718, -0.4871794871794871, 0.051282051282051294, -0.08717948717948723,
                -0.05128205128205132, 0.9948717948717949, -0.482051282051282, -0.8717948717948718,
                -0.08717948717948709 } },
    };
    for (const Case& c : cases) {
        double m[9];
        Mat3RotationBetween(c.from, c.to, m);
        ExpectVector(m, c.expected, 1e-15);
    }
}

TEST(PolygonNormalUpward, UnitNormalPointingUp)
{
    // numpy: cross of two edges of the planar quad, turned up and normalised
    const CPoint3D tilted[4]
        = { CPoint3D(0, 0, 0), CPoint3D(0, 1, 1), CPoint3D(1, 1, 1), CPoint3D(1, 0, 0) };
    // No component of a unit vector can be 9, so a component left unwritten is noticed. The first
    // two edges are (0, 1, 1) and (1, 0, 0); their cross product (0, 1, -1) points down and is
    // reversed before it is scaled.
    double n[3] = { 9, 9, 9 };
    EXPECT_EQ(PolygonNormalUpward(tilted, 4, n), 1);
    ExpectVector(n, { 0, -0.7071067811865475, 0.7071067811865475 }, 1e-15);

    const CPoint3D clockwise[4]
        = { CPoint3D(0, 0, 0), CPoint3D(0, 1, 0), CPoint3D(1, 1, 0), CPoint3D(1, 0, 0) };
    EXPECT_EQ(PolygonNormalUpward(clockwise, 4, n), 1);
    ExpectVector(n, { 0, 0, 1 }, 0);

    const CPoint3D collinear[3] = { CPoint3D(0, 0, 0), CPoint3D(1, 1, 1), CPoint3D(2, 2, 2) };
    // When no plane is found the function returns 0 and leaves the output alone, so a caller must
    // look at the result before using the normal. Two points are too few even when the array holds
    // more.
    double untouched[3] = { 9, 9, 9 };
    EXPECT_EQ(PolygonNormalUpward(collinear, 3, untouched), 0);
    EXPECT_EQ(PolygonNormalUpward(clockwise, 2, untouched), 0);
    ExpectVector(untouched, { 9, 9, 9 }, 0);
}
