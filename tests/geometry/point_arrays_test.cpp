// Rotating point arrays, regular polygons, three-point rectangles, the Newell
// normal and the texture table. Expected values of non-trivial cases were
// computed with numpy 1.24 when the tests were written.
#include "geometry/point_arrays.h"
#include "geometry/texture_info.h"

#include "../support/test_app_context.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace {

using XY = std::pair<double, double>;

// Gives a point a recognisable z and flag, so a test can see whether they survive.
CPoint3D Marked(double x, double y, double z, double flag)
{
    CPoint3D p(x, y, z);
    p.flag = flag;
    return p;
}

// Looks at as many points as expected holds, so the array must be at least that long. It ignores z
// and flag, and a tolerance of 0 demands equality.
void ExpectXY(const CPoint3D* points, const std::vector<XY>& expected, double tolerance)
{
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(points[i].x, expected[i].first, tolerance) << "point " << i;
        EXPECT_NEAR(points[i].y, expected[i].second, tolerance) << "point " << i;
    }
}

} // namespace

TEST(RotatePointsXY, TurnsAboutTheCentreKeepingZAndFlag)
{
    // The centre's z of 99 must not matter. The first point lies at (1, 0) from the centre, so it
    // turns to (cos 0.5, sin 0.5), about (0.878, 0.479), and adding (2, 1) gives (2.878, 1.479).
    CPoint3D points[2] = { Marked(3, 1, 7, 1), Marked(-1.5, 4, -2, 2) };
    EXPECT_EQ(RotatePointsXY(points, 2, 0.5, CPoint3D(2, 1, 99)), points);
    // numpy: c + R(0.5) (p - c)
    ExpectXY(points,
        { { 2.8775825618903728, 1.479425538604203 }, { -2.509815582428913, 1.954758300556407 } },
        1e-15);
    EXPECT_EQ(points[0].z, 7);
    EXPECT_EQ(points[1].flag, 2);

    CPoint3D p = Marked(1, 0, 0, 0);
    // atan2(1, 0) is a quarter turn; negated it runs clockwise and takes (1, 0) to (0, -1). The
    // cosine of the rounded angle is not exactly 0, hence the small tolerance.
    RotatePointsAboutOrigin(&p, 1, -std::atan2(1.0, 0.0));
    ExpectXY(&p, { { 0, -1 } }, 1e-15);
    // A count of 0 yields null, not the array.
    EXPECT_EQ(RotatePointsXY(points, 0, 1.0, CPoint3D()), nullptr);
}

TEST(GenerateRegularPolygonPoints, BuildsClosedPolygonsCounterClockwise)
{
    // The command decides what the two points mean. For kPolygonCommand they are the ends of one
    // side; for kPolygon2Command the first is the centre and the second a vertex, or a side's
    // midpoint when the orientation is 1. In the triangle row the midpoint is 1 away from the
    // centre, so the vertices lie at 1 / cos 60 = 2.
    struct Case {
        const char* what;
        int command, orientation, sides;
        XY first, second;
        std::vector<XY> expected;
    } cases[] = {
        { "square on a side", kPolygonCommand, 0, 4, { 0, 0 }, { 1, 0 },
            { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 }, { 0, 0 } } },
        { "the orientation option is Polygon-2's only", kPolygonCommand, 1, 4, { 0, 0 }, { 1, 0 },
            { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 }, { 0, 0 } } },
        // numpy: (cos, sin) of k * 60 degrees for k = -1 .. 4
        { "hexagon about a centre", kPolygon2Command, 0, 6, { 0, 0 }, { 1, 0 },
            { { 0.5000000000000001, -0.8660254037844385 }, { 1, 0 },
                { 0.5000000000000001, 0.8660254037844385 },
                { -0.4999999999999997, 0.8660254037844387 }, { -1, 0 },
                { -0.5000000000000003, -0.8660254037844383 },
                { 0.5000000000000001, -0.8660254037844385 } } },
        { "square about a side midpoint", kPolygon2Command, 1, 4, { 0, 0 }, { 1, 0 },
            { { 1, -1 }, { 1, 1 }, { -1, 1 }, { -1, -1 }, { 1, -1 } } },
        // numpy: (2, 3) + 2 (cos, sin) of 30, 150 and 270 degrees
        { "triangle about a side midpoint", kPolygon2Command, 1, 3, { 2, 3 }, { 2, 4 },
            { { 3.732050807568877, 4.0 }, { 0.2679491924311228, 4.0 }, { 1.9999999999999996, 1.0 },
                { 3.732050807568877, 4.0 } } },
    };
    for (const Case& c : cases) {
        // The orientation is not an argument, so it has to be set on the context before the call.
        // A new context per row keeps one setting from reaching the next.
        TestAppContext app;
        app.polygonOrientation = BYTE(c.orientation);
        // The polygon is written over the two input points, so the array needs room for sides + 1
        // points from the start. Every slot gets the same z and flag, which the generated vertices
        // must still show.
        std::vector<CPoint3D> points(c.expected.size(), Marked(0, 0, 5, 2));
        points[0].x = c.first.first;
        points[0].y = c.first.second;
        points[1].x = c.second.first;
        points[1].y = c.second.second;
        // Goes in as the number of given points and comes back as the number of vertices plus the
        // repeated first one, 7 for the hexagon.
        int count = 2;
        ASSERT_EQ(GenerateRegularPolygonPoints(c.command, points.data(), &count, c.sides), 1)
            << c.what;
        EXPECT_EQ(count, c.sides + 1) << c.what;
        ExpectXY(points.data(), c.expected, 1e-12);
        EXPECT_EQ(points[2].z, 5) << c.what;
        EXPECT_EQ(points[2].flag, 2) << c.what;
    }
}

TEST(GenerateRegularPolygonPoints, RefusesWhatMakesNoPolygon)
{
    // The rows are a single point, two coinciding points, and side counts of 2, 0 and -3, all
    // below the minimum of 3.
    struct Case {
        int count, sides;
        XY second;
    } cases[] = { { 1, 5, { 1, 0 } }, { 2, 5, { 0, 0 } }, { 2, 2, { 1, 0 } }, { 2, 0, { 1, 0 } },
        { 2, -3, { 1, 0 } } };
    for (const Case& c : cases) {
        CPoint3D points[8] = { CPoint3D(0, 0, 0), CPoint3D(c.second.first, c.second.second, 0) };
        int count = c.count;
        EXPECT_EQ(GenerateRegularPolygonPoints(kPolygonCommand, points, &count, c.sides), 0);
        EXPECT_EQ(count, c.count);
        // A refusal must leave the array alone: both inputs are unchanged and the third slot is
        // still zero.
        ExpectXY(points, { { 0, 0 }, c.second, { 0, 0 } }, 0);
    }
}

TEST(GenerateRectanglePoints, OutlineThenFirstTwoEdgesAgain)
{
    // The third point only sets the height, here 3; its x of 1 appears in no corner. With corners
    // A, B, C, D the output runs A, B, C, D, D, A, B, C, so D stands twice in a row and the array
    // must hold eight points.
    CPoint3D points[8] = { Marked(0, 0, 4, 1), Marked(4, 0, 4, 1), Marked(1, 3, 4, 1) };
    for (int i = 3; i < 8; ++i)
        points[i] = Marked(0, 0, 4, 1);
    // Purely an output: it starts at 0 although three points are supplied.
    int count = 0;
    GenerateRectanglePoints(points, &count);
    EXPECT_EQ(count, 8);
    ExpectXY(points,
        { { 0, 0 }, { 4, 0 }, { 4, 3 }, { 0, 3 }, { 0, 3 }, { 0, 0 }, { 4, 0 }, { 4, 3 } }, 0);
    EXPECT_EQ(points[7].z, 4);
    EXPECT_EQ(points[7].flag, 1);
}

TEST(GenerateRectanglePoints, TurnsWithItsFirstSide)
{
    // numpy: corners p1, p2, p2 + h n, p1 + h n with n the unit left normal of
    // the first side and h the third point's distance along it (3.8).
    const XY a { 1, 1 }, b { 4, 5 }, c { 0.96, 7.279999999999999 }, d { -2.04, 3.28 };
    // The first side is (3, 4) with length 5, so its left normal is (-0.8, 0.6). The third point
    // lies at (-1, 5) from the first, and 0.8 + 3 = 3.8 is the height.
    CPoint3D points[8] = { CPoint3D(1, 1, 0), CPoint3D(4, 5, 0), CPoint3D(0, 6, 0) };
    int count = 0;
    GenerateRectanglePoints(points, &count);
    ExpectXY(points, { a, b, c, d, d, a, b, c }, 1e-12);
}

TEST(GenerateRectanglePoints, ThirdPointOnTheFirstSideGivesZeroHeight)
{
    // The third point is the middle of the first side, so the rectangle collapses onto its line.
    // The loop covers all eight points, and one left at (0, 0) would give 0 instead of 1.
    CPoint3D points[8] = { CPoint3D(1, 1, 0), CPoint3D(4, 5, 0), CPoint3D(2.5, 3, 0) };
    int count = 0;
    GenerateRectanglePoints(points, &count);
    for (const CPoint3D& p : points) // on the line 4x - 3y = 1
        EXPECT_NEAR(4 * p.x - 3 * p.y, 1.0, 1e-12);
}

TEST(PolygonNormal, NewellVectorAndUnitNormal)
{
    const CPoint3D square[4]
        = { CPoint3D(0, 0, 0), CPoint3D(1, 0, 0), CPoint3D(1, 1, 0), CPoint3D(0, 1, 0) };
    double n[3];
    EXPECT_EQ(PolygonNormal(square, 4, n, 0), 1);
    // Without normalising, the length is twice the polygon's area, 2 for the unit square, and a
    // counter-clockwise outline points towards +z.
    EXPECT_EQ(n[2], 2);
    EXPECT_EQ(PolygonNormal(square, 4, n, 1), 1);
    EXPECT_EQ(n[2], 1);

    // numpy.cross of the triangle's edges: (6, 3, 2), length 7
    const CPoint3D triangle[3] = { CPoint3D(1, 0, 0), CPoint3D(0, 2, 0), CPoint3D(0, 0, 3) };
    EXPECT_EQ(PolygonNormal(triangle, 3, n, 0), 1);
    EXPECT_NEAR(n[0], 6, 1e-15);
    EXPECT_NEAR(n[1], 3, 1e-15);
    EXPECT_NEAR(n[2], 2, 1e-15);
    EXPECT_EQ(PolygonNormal(triangle, 3, n, 1), 1);
    EXPECT_NEAR(n[0], 0.8571428571428571, 1e-15);

    // Collinear points give a zero vector, which has no direction to normalise, so the result is
    // 0. So it is for no points at all, even without normalising.
    const CPoint3D collinear[3] = { CPoint3D(0, 0, 0), CPoint3D(1, 1, 1), CPoint3D(3, 3, 3) };
    EXPECT_EQ(PolygonNormal(collinear, 3, n, 1), 0);
    EXPECT_EQ(PolygonNormal(collinear, 0, n, 0), 0);
}

TEST(GetTextureInfo, NamesAndResourceIds)
{
    // The ids do not form one run, and the rows sit at its ends and breaks. Rows 5, 6, 8 and 15
    // are the number plus 139; rows 17, 28, 31 and 50 are the number plus 138, since 16 takes no
    // place in the run. Numbers 7, 16, 29 and 30 have ids outside it.
    struct Case {
        int number;
        const char* name;
        UINT id;
    } cases[] = {
        { 1, "Texture1", 4278 },
        { 4, "Texture4", 4281 },
        { 5, "Texture5", 144 },
        { 6, "Texture6", 145 },
        { 7, "Texture7", 5365 },
        { 8, "Texture8", 147 },
        { 15, "Texture15", 154 },
        { 16, "Texture16", 5362 },
        { 17, "Texture17", 155 },
        { 28, "Texture28", 166 },
        { 29, "Texture29", 5363 },
        { 30, "Texture30", 5364 },
        { 31, "Texture31", 169 },
        { 50, "Texture50", 188 },
    };
    for (const Case& c : cases) {
        TextureInfo info;
        ASSERT_EQ(GetTextureInfo(c.number, &info), 1);
        EXPECT_EQ(info.bitmapId, c.id) << c.number;
        EXPECT_EQ(info.name, c.name);
    }
    // Valid numbers are 1 to 50. Outside them the call returns 0 and must leave the preset name
    // and id as they were.
    for (int number : { 0, 51, -1 }) {
        TextureInfo info { "kept", 7 };
        EXPECT_EQ(GetTextureInfo(number, &info), 0);
        EXPECT_EQ(info.name, "kept");
        EXPECT_EQ(info.bitmapId, 7u);
    }
}
