// The axis ratio of ellipse input and the mapping to and from circle space.
#include "geometry/ellipse_ratio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// Checks how ellipse input becomes an axis ratio with the sine and cosine of the major axis, and
// how those three values carry a point into circle space and back. GetEllipseParameters works on
// the caller's vector, which it may extend and correct, so the tests look at the points as well as
// the outputs. Outputs start at -1 where a test must tell a written value from an untouched one.
TEST(GetEllipseParameters, ReadsRatioAndDirection)
{
    struct Case {
        const char* what;
        std::vector<CPoint3D> points;
        // With seven points the axis ends come from indexes 5 and 6: (0, -8) and (2, 0) about the
        // origin give 2 / 8 = 0.25 and a sine of -1.
        double ratio, sine, cosine;
    } cases[] = {
        { "three points", { { 0, 0, 0 }, { 10, 0, 0 }, { 0, 5, 0 } }, 0.5, 0, 1 },
        // (8, 3.6) lies on x^2/100 + y^2/36 = 1.
        { "vertical axis", { { 1, 1, 0 }, { 1, 11, 0 }, { 1 - 3.6, 1 + 8, 0 } }, 0.6, 1, 0 },
        { "beyond the axis end", { { 0, 0, 0 }, { 10, 0, 0 }, { 10.001, 3, 0 } }, 1, 0, 1 },
        { "snapped to the axis end", { { 0, 0, 0 }, { 10, 0, 0 }, { 9.96, 0.004, 0 } }, 1, 0, 1 },
        { "seven points",
            { { 0, 0, 0 }, { 1, 1, 0 }, { 2, 2, 0 }, {}, {}, { 0, -8, 0 }, { 2, 0, 0 } }, 0.25, -1,
            0 },
    };
    for (Case& c : cases) {
        double ratio = -1, sine = -1, cosine = -1;
        GetEllipseParameters(
            2, c.points, static_cast<int>(c.points.size()), &ratio, &sine, &cosine);
        EXPECT_NEAR(ratio, c.ratio, 1e-12) << c.what;
        EXPECT_NEAR(sine, c.sine, 1e-12) << c.what;
        EXPECT_NEAR(cosine, c.cosine, 1e-12) << c.what;
        ASSERT_GE(c.points.size(), 7u) << c.what;
    }
    std::vector<CPoint3D> points = { { 0, 0, 0 }, { 10, 0, 0 }, { 0, 5, 0 } };
    double ratio, sine, cosine;
    GetEllipseParameters(2, points, 3, &ratio, &sine, &cosine);
    // Three points went in, yet slots 5 and 6 now hold the ends of the major and minor axes.
    EXPECT_NEAR(points[6].x, 0, 1e-12);
    EXPECT_NEAR(points[6].y, 5, 1e-12);
    EXPECT_EQ(points[5].x, 10);
}

TEST(GetEllipseParameters, NudgesACentredMajorEndAndIgnoresDegenerateInput)
{
    // Centre and major end coincide and give no direction, so the end is moved 0.01 along x, which
    // makes the cosine 1.
    std::vector<CPoint3D> points = { { 3, 3, 0 }, { 3, 3, 0 }, { 3, 4, 0 } };
    double ratio = -1, sine = -1, cosine = -1;
    GetEllipseParameters(2, points, 3, &ratio, &sine, &cosine);
    EXPECT_DOUBLE_EQ(points[1].x, 3.01);
    EXPECT_NEAR(cosine, 1, 1e-12);

    // An arc whose ends coincide, too few points and a count the array does
    // not hold leave the outputs alone.
    std::vector<CPoint3D> arc = { { 0, 0, 0 }, { 5, 0, 0 }, { 5, 0, 0 } };
    ratio = sine = cosine = -1;
    GetEllipseParameters(7, arc, 3, &ratio, &sine, &cosine);
    GetEllipseParameters(2, arc, 2, &ratio, &sine, &cosine);
    GetEllipseParameters(2, arc, 9, &ratio, &sine, &cosine);
    EXPECT_EQ(ratio, -1);
    EXPECT_EQ(sine, -1);
}

TEST(EllipseToCircleSpace, MapsTheEllipseOntoItsCircleAndBack)
{
    const CPoint3D centre(2, -1, 0);
    const double angle = 0.7, ratio = 0.4;
    const double s = std::sin(angle), c = std::cos(angle);
    for (double t = 0.0; t < 6.2; t += 0.5) {
        // A point on the ellipse of semi-axes 5 and 2 turned by `angle`.
        const double ex = 5 * std::cos(t), ey = 2 * std::sin(t);
        CPoint3D p(centre.x + c * ex - s * ey, centre.y + s * ex + c * ey, 0);
        const CPoint3D original = p;
        double factor = 0;
        EllipseToCircleSpace(centre, &p, s, c, ratio, &factor);
        const double r = std::hypot(p.x - centre.x, p.y - centre.y);
        // Dividing the minor semi-axis by the ratio gives 2 / 0.4 = 5, so the radius is 5 whatever
        // t is.
        EXPECT_NEAR(r, 5, 1e-12);
        EXPECT_NEAR(factor, r / std::hypot(ex, ey), 1e-12);
        CircleToEllipseSpace(centre, &p, s, c, ratio);
        EXPECT_NEAR(p.x, original.x, 1e-12);
        EXPECT_NEAR(p.y, original.y, 1e-12);
    }
    CPoint3D at = centre;
    double factor = 9;
    // At the centre both distances are 0 and have no quotient; the factor is then 0, and starting
    // from 9 shows that it was written.
    EllipseToCircleSpace(centre, &at, s, c, ratio, &factor);
    EXPECT_EQ(factor, 0);
}
