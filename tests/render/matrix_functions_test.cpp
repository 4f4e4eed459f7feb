// The plain matrix functions. Reference values were computed with numpy
// (matmul, linalg.inv, linalg.det, Rodrigues' formula) when the tests were written.
#include "render/matrix_functions.h"

#include <gtest/gtest.h>

#include <numbers>
#include <vector>

namespace {

// Runs each matrix, vector and scalar helper on small fixed inputs and compares the result with a
// stored or hand-worked value. The 4x4 tests share the constants below; since several helpers
// write their result over their first argument, a test copies a constant into a local matrix
// before such a call. The expected matrices are flat arrays in row order, which one comparison
// helper walks beside the 4x4 result. Degenerate input is covered too, because there the helpers
// return a fallback and do not report an error.
const double kA[4][4] = { { 2.0, -1.0, 0.5, 3.0 }, { 0.25, 4.0, -2.0, 1.0 },
    { 1.5, 0.0, 3.0, -1.0 }, { 0.0, 0.5, 1.0, 2.0 } };
const double kB[4][4] = { { 1.0, 2.0, 0.0, -1.0 }, { 0.0, 1.0, 3.0, 2.0 }, { -2.0, 0.5, 1.0, 0.0 },
    { 1.0, 0.0, -1.0, 1.0 } };
// Row 0 of A times column 0 of B gives the first element: 2*1 + -1*0 + 0.5*-2 + 3*1 = 4.
const double kAB[16]
    = { 4.0, 3.25, -5.5, -1.0, 5.25, 3.5, 9.0, 8.75, -5.5, 4.5, 4.0, -2.5, 0.0, 1.0, 0.5, 3.0 };
// The same factors in the other order: 1*2 + 2*0.25 + 0*1.5 + -1*0 = 2.5, so swapped operands
// cannot pass.
const double kBA[16]
    = { 2.5, 6.5, -4.5, 3.0, 4.75, 5.0, 9.0, 2.0, -2.375, 4.0, 1.0, -6.5, 0.5, -0.5, -1.5, 6.0 };
const double kInvA[16]
    = { 0.33409263477600615, 0.1427486712224753, 0.19741837509491267, -0.47380410022779046,
          -0.11237661351556566, 0.20652999240698558, 0.11541381928625664, 0.12300683371298407,
          -0.1351556567957479, -0.07593014426727411, 0.19286256643887625, 0.3371298405466971,
          0.09567198177676538, -0.01366742596810934, -0.12528473804100226, 0.3006833712984055 };
const double kInvB[16] = { 0.075, 0.125, -0.55, -0.175, 0.4, 0.0, 0.4, 0.4, -0.05, 0.25, -0.3,
    -0.55, -0.125, 0.125, 0.25, 0.625 };

// The flat index is split into row i / 4 and column i % 4, so element 6 is m[1][2]. The tolerance
// is absolute, not relative.
void ExpectMatrix(const double m[4][4], const double* expected, double tolerance = 1e-12)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(m[i / 4][i % 4], expected[i], tolerance) << "element " << i;
}

void ExpectIdentity(const double m[4][4])
{
    const double identity[16] = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
    ExpectMatrix(m, identity);
}

TEST(MatrixProduct, MultiplyAndPreMultiplyMatchNumpy)
{
    double m[4][4];
    Mat4Copy(kA, m);
    Mat4Multiply(m, kB);
    ExpectMatrix(m, kAB);
    // The product above overwrote m, so A has to be copied in again before the second product.
    Mat4Copy(kA, m);
    Mat4PreMultiply(m, kB);
    ExpectMatrix(m, kBA);
}

TEST(MatrixProduct, VectorsOnEitherSide)
{
    const double v[4] = { 1.0, -2.0, 0.5, 1.0 };
    double out[4];
    Mat4MulVector(kA, v, out);
    // A acts on a column vector: row 0 gives 2*1 + -1*-2 + 0.5*0.5 + 3*1 = 7.25.
    EXPECT_EQ(std::vector<double>(out, out + 4), (std::vector<double> { 7.25, -7.75, 2.0, 1.5 }));
    // The return value is the matrix pointer that was passed in, not the output vector.
    EXPECT_EQ(Mat4MulPoint(kA, v, out), kA);
    EXPECT_EQ(out[1], -7.75);
    Mat4TransposeMulVector(kA, v, out);
    // Here the columns of A are used: column 0 gives 2*1 + 0.25*-2 + 1.5*0.5 + 0*1 = 2.25.
    EXPECT_EQ(std::vector<double>(out, out + 4), (std::vector<double> { 2.25, -8.5, 7.0, 2.5 }));
}

TEST(MatrixProduct, ScaleFirstThenTranslate)
{
    const double shift[3] = { 1, 0, 0 }, factors[3] = { 2, 2, 2 };
    double t[4][4], s[4][4], out[4];
    Mat4Translation(shift, t);
    Mat4Scaling(factors, s);
    // t becomes t * s, so the right-hand factor reaches the point first: x = 1 is scaled to 2 and
    // then shifted to 3. The other order would give 4.
    Mat4Multiply(t, s);
    const double p[4] = { 1, 0, 0, 1 };
    Mat4MulVector(t, p, out);
    EXPECT_EQ(std::vector<double>(out, out + 4), (std::vector<double> { 3, 0, 0, 1 }));
    // This variant puts the shift in the bottom row, for row vectors, and leaves the last column
    // without it.
    Mat4TranslationRow(shift, t);
    EXPECT_EQ(t[3][0], 1.0);
    EXPECT_EQ(t[0][3], 0.0);
}

TEST(MatrixProduct, Mat3PreMultiplyMatchesNumpy)
{
    double a[3][3] = { { 2.0, -1.0, 0.5 }, { 0.25, 4.0, -2.0 }, { 1.5, 0.0, 3.0 } };
    const double b[3][3] = { { 1.0, 2.0, 0.0 }, { 0.0, 1.0, 3.0 }, { -2.0, 0.5, 1.0 } };
    const double expected[9] = { 2.5, 7.0, -3.5, 4.75, 4.0, 7.0, -2.375, 4.0, 1.0 };
    // The result b * a replaces a, which is why a is not const.
    Mat3PreMultiply(a, b);
    for (int i = 0; i < 9; ++i)
        EXPECT_DOUBLE_EQ(a[i / 3][i % 3], expected[i]);
}

TEST(MatrixInverse, BothMethodsMatchNumpy)
{
    EXPECT_NEAR(Mat4Determinant(kA), 82.3125, 1e-12);
    EXPECT_NEAR(Mat4Determinant(kB), -20.0, 1e-12);
    double out[4][4];
    Mat4Invert(kA, out);
    ExpectMatrix(out, kInvA);
    Mat4InvertGaussJordan(kA, out);
    ExpectMatrix(out, kInvA);
    Mat4Invert(kB, out);
    ExpectMatrix(out, kInvB);
    Mat4InvertGaussJordan(kB, out);
    ExpectMatrix(out, kInvB);
}

TEST(MatrixInverse, AdjugateTimesMatrixIsDeterminant)
{
    double adj[4][4];
    Mat4Adjugate(kA, adj);
    // The adjugate times its matrix is the determinant times the identity, so dividing by 82.3125
    // must leave the identity.
    Mat4Multiply(adj, kA);
    double scaled[4][4];
    Mat4Scaled(1.0 / 82.3125, adj, scaled);
    ExpectIdentity(scaled);
}

TEST(MatrixInverse, SingularInputs)
{
    const double scale[3] = { 2, 2, 2 };
    double m[4][4], out[4][4];
    Mat4Scaling(scale, m);
    // An invertible matrix comes first: the diagonal 2, 2, 2, 1 inverts to 0.5, 0.5, 0.5, 1.
    Mat4Invert(m, out);
    const double half[16] = { 0.5, 0, 0, 0, 0, 0.5, 0, 0, 0, 0, 0.5, 0, 0, 0, 0, 1 };
    ExpectMatrix(out, half);

    // A zero row: the inverse falls back to a copy.
    Mat4Copy(kA, m);
    // With a zero row the determinant is 0 and no inverse exists.
    m[2][0] = m[2][1] = m[2][2] = m[2][3] = 0.0;
    Mat4Invert(m, out);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(out[i / 4][i % 4], m[i / 4][i % 4]);

    // A zero first column stops elimination before it touches the output.
    Mat4Copy(kA, m);
    m[0][0] = m[1][0] = m[2][0] = m[3][0] = 0.0;
    // out still holds the copy from the previous call, so the identity found below must have been
    // written by this one.
    Mat4InvertGaussJordan(m, out);
    ExpectIdentity(out);
}

TEST(MatrixRotation, AboutAxesAndAnArbitraryAxis)
{
    double m[4][4], out[4];
    const double x[4] = { 1, 0, 0, 1 };
    EXPECT_EQ(Mat4RotationZ(std::numbers::pi / 2, m), m);
    Mat4MulVector(m, x, out);
    // The cosine of the double nearest pi / 2 is not exactly 0, hence the small tolerance.
    EXPECT_NEAR(out[0], 0, 1e-15);
    EXPECT_NEAR(out[1], 1, 1e-15);

    Mat4RotationAboutAxis({ 0, 0, 0 }, { 0, 0, 1 }, std::numbers::pi / 2, m);
    Mat4MulVector(m, x, out);
    EXPECT_NEAR(out[0], 0, 1e-15);
    EXPECT_NEAR(out[1], 1, 1e-15);
    EXPECT_NEAR(Mat4Determinant(m), 1.0, 1e-15);

    // 0.7 rad about (1, 2, 2) / 3, from numpy's Rodrigues rotation.
    const double r[9] = { 0.7909708331417677, -0.3772211664439026, 0.4817357498730187,
        0.4817357498730187, 0.8693567707136048, -0.11022464565011417, -0.3772211664439026,
        0.3192538125083465, 0.8693567707136048 };
    // The axis is given by two points, here with direction (1, 2, 2) and length 3, so it must be
    // normalised. It misses the origin, but only the 3x3 part and the corner element are checked.
    Mat4RotationAboutAxis({ 1, 1, 1 }, { 2, 3, 3 }, 0.7, m);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(m[i / 3][i % 3], r[i], 1e-15) << i;
    EXPECT_EQ(m[3][3], 1.0);

    // About +x it is RotationX of the same angle.
    double rx[4][4];
    Mat4RotationX(0.3, rx);
    Mat4RotationAboutAxis({ 0, 0, 0 }, { 1, 0, 0 }, 0.3, m);
    ExpectMatrix(m, &rx[0][0], 1e-15);
    double ry[4][4];
    Mat4RotationY(0.3, ry);
    Mat4RotationAboutAxis({ 0, 0, 0 }, { 0, 1, 0 }, 0.3, m);
    ExpectMatrix(m, &ry[0][0], 1e-15);
}

TEST(MatrixVectors, NormaliseCrossAndAngles)
{
    double out[3] = { 9, 9, 9 };
    const double tiny[3] = { 1e-11, 0, 0 }, v[3] = { 3, 0, 4 };
    // A vector this short is not normalised and the output keeps its old contents, so callers must
    // set it beforehand.
    NormalizeVector3(tiny, out);
    EXPECT_EQ(out[0], 9.0);
    NormalizeVector3(v, out);
    EXPECT_DOUBLE_EQ(out[0], 0.6);
    EXPECT_DOUBLE_EQ(out[2], 0.8);

    const double a[3] = { 1, 0, 0 }, b[3] = { 0, 1, 0 };
    CrossProduct3(a, b, out);
    EXPECT_EQ(std::vector<double>(out, out + 3), (std::vector<double> { 0, 0, 1 }));

    double ax = 7, ay = 7;
    const double w[3] = { 1, -2, 0.5 };
    VectorDirectionAngles(w, &ax, &ay);
    // The angles equal atan2(-2, 0.5) and atan2(1, 0.5).
    EXPECT_NEAR(ax, -1.3258176636680323, 1e-15);
    EXPECT_NEAR(ay, 1.1071487177940904, 1e-15);
    const double zero[3] = { 0, 0, 0 };
    // A zero vector still writes both outputs, replacing the angles left by the call above.
    VectorDirectionAngles(zero, &ax, &ay);
    EXPECT_EQ(ax, 0.0);
    EXPECT_EQ(ay, 0.0);
}

TEST(MatrixScalars, ClampMagnitudeAndSmallHelpers)
{
    // Magnitudes are held between 1e-300 and 1e300 with the sign kept. Zero becomes the negative
    // minimum, so a result can be a divisor.
    const double cases[][2] = { { 0.0, -1e-300 }, { -5e300, -1e300 }, { 5e300, 1e300 },
        { 1e-301, 1e-300 }, { -1e-301, -1e-300 }, { 42.0, 42.0 } };
    for (const auto& c : cases)
        EXPECT_EQ(ClampMagnitude(c[0]), c[1]) << c[0];
    EXPECT_EQ(Det2(1, 2, 3, 4), -2.0);
    const int values[] = { 4, 5, 0, 7 };
    // Counting stops at the first zero or at the given limit, whichever comes first; a null array
    // counts as empty.
    EXPECT_EQ(IntArrayLength(values, 4), 2);
    EXPECT_EQ(IntArrayLength(values, 1), 1);
    EXPECT_EQ(IntArrayLength(nullptr, 4), 0);
    double m[4][4];
    Mat4Set(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, m);
    double t[4][4];
    Mat4Transpose(m, t);
    // The values are set row by row, so 13 starts the last row and lands at the end of the first
    // row once transposed.
    EXPECT_EQ(t[0][3], 13.0);
    EXPECT_EQ(t[3][0], 4.0);
}

} // namespace
