// Smart Sketch outlines, flatness at a zoom, the back arc's box and midpoints.
// Arc points were computed with numpy (circumcentre by a linear solve,
// angles stepped from the start point) when the tests were written.
#include "geometry/sketch_geometry.h"
#include "geometry/spline_points.h"

#include "point_lists.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

void ExpectXY(const CPoint3D& p, XY expected, const char* what)
{
    EXPECT_NEAR(p.x, expected.x, 1e-9) << what;
    EXPECT_NEAR(p.y, expected.y, 1e-9) << what;
}

// The count goes in as the number of clicked points and comes back as the length of the outline.
// The buffer can be left longer than that, so it is cut to the count, and the tests can then use
// size() and back().
Points Sketch(double zoom, Points points)
{
    int count = static_cast<int>(points.size());
    GenerateSmartSketchPoints(zoom, points, &count);
    points.resize(count);
    return points;
}

TEST(ThreePointFlatness, MiddleOffsetIsMeasuredInDevicePixels)
{
    // The chord runs at 45 degrees; the middle point lies 1.0 world unit off it.
    const double off = 1.0 / std::sqrt(2.0);
    // The chord's middle is (5, 5), and the step (-off, off) at right angles to it has length
    // sqrt(0.5 + 0.5) = 1. The offset in pixels is therefore the zoom itself.
    const Points piece = Make({ { 0, 0 }, { 5 - off, 5 + off }, { 10, 10 } });
    // With an offset of 1.0 the limit lies between 1.4 and 1.6 pixels. Having no view counts as
    // flat, so a sketch without a zoom gets straight segments.
    const struct {
        double zoom;
        int flat;
    } cases[] = { { 1.0, 1 }, { 1.4, 1 }, { 1.6, 0 }, { 2.0, 0 }, { 0.5, 1 }, { kNoView, 1 } };
    for (const auto& c : cases)
        EXPECT_EQ(IsThreePointArcFlat(c.zoom, piece.data()), c.flat) << "zoom " << c.zoom;
}

TEST(ThreePointFlatness, PointsCloseComparesRoundedPixelsOnBothAxes)
{
    const CPoint3D a(0.0, 0.0, 0.0);
    // 1.4 rounds to 1 pixel on each axis, within the limit of 1.5, although the two points are
    // 1.98 apart in a straight line: the axes are compared one by one. 1.6 rounds to 2 and fails
    // on either axis, and 0.16 at zoom 10 does the same.
    EXPECT_EQ(ArePointsClose(1.0, a, CPoint3D(1.4, 1.4, 0.0), 1.5), 1);
    EXPECT_EQ(ArePointsClose(1.0, a, CPoint3D(1.6, 0.0, 0.0), 1.5), 0);
    EXPECT_EQ(ArePointsClose(1.0, a, CPoint3D(0.0, -1.6, 0.0), 1.5), 0);
    EXPECT_EQ(ArePointsClose(10.0, a, CPoint3D(0.16, 0.0, 0.0), 1.5), 0);
}

TEST(SmartSketch, CurvedPieceBecomesTheArcFromItsFirstToItsThirdPoint)
{
    // At zoom 10 the middle point is 10 pixels off the chord.
    const Points out = Sketch(10.0, Make({ { 0, 0 }, { 1, 1 }, { 2, 0 } }));
    // The half circle about (1, 0) is stepped by 5 degrees, so 180 / 5 + 1 = 37 points. Step 1 is
    // (1 - cos 5, sin 5) = (0.0038, 0.0872), with the angles in degrees.
    ASSERT_EQ(out.size(), 37u);
    ExpectXY(out[0], { 0.0, 0.0 }, "start");
    ExpectXY(out[1], { 0.003805301908254566, 0.0871557427476582 }, "step 1");
    ExpectXY(out[9], { 0.29289321881345254, 0.7071067811865477 }, "step 9");
    ExpectXY(out[18], { 1.0, 1.0 }, "top");
    ExpectXY(out[27], { 1.7071067811865477, 0.7071067811865476 }, "step 27");
    ExpectXY(out[35], { 1.9961946980917453, 0.08715574274765807 }, "step 35");
    ExpectXY(out[36], { 2.0, 0.0 }, "end");
}

TEST(SmartSketch, ArcGeneratedInTheOtherSenseIsNotReversed)
{
    // Through (1, -1) the way from the first to the third point is anticlockwise, through (1, 1)
    // it is clockwise. Both outlines have to begin at the first point, or the next piece would not
    // join on.
    const Points out = Sketch(10.0, Make({ { 0, 0 }, { 1, -1 }, { 2, 0 } }));
    ASSERT_EQ(out.size(), 37u);
    ExpectXY(out[0], { 0.0, 0.0 }, "start");
    ExpectXY(out[9], { 0.2928932188134523, -0.7071067811865475 }, "step 9");
    ExpectXY(out[18], { 1.0, -1.0 }, "bottom");
    ExpectXY(out[36], { 2.0, 0.0 }, "end");
}

TEST(SmartSketch, FlatnessDependsOnTheZoom)
{
    // One world unit off the chord: one pixel at 100 %, a straight segment.
    const Points out = Sketch(1.0, Make({ { 0, 0 }, { 1, 1 }, { 2, 0 } }));
    ASSERT_EQ(out.size(), 2u);
    ExpectXY(out[0], { 0, 0 }, "start");
    ExpectXY(out[1], { 2, 0 }, "end");
}

TEST(SmartSketch, ShortAndDegenerateInput)
{
    // Pieces share their end points: the first uses points 0 to 2, the next 2 to 4, and a point
    // left over is dropped. A new end is dropped only when it is near the last one in both x and
    // y: (0.006, 0.004) away goes, (0.02, 0.001) away stays.
    const struct {
        const char* name;
        std::vector<XY> in;
        std::vector<XY> out;
    } cases[] = {
        { "one point", { { 3, 4 } }, { { 3, 4 } } },
        { "two points keep the first", { { 3, 4 }, { 5, 6 } }, { { 3, 4 } } },
        { "collinear", { { 0, 0 }, { 1, 0 }, { 2, 0 } }, { { 0, 0 }, { 2, 0 } } },
        { "unfinished last piece", { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 3, 0 } },
            { { 0, 0 }, { 2, 0 } } },
        { "near duplicate dropped",
            { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 2.003, 0.002 }, { 2.006, 0.004 } },
            { { 0, 0 }, { 2, 0 } } },
        { "close in y only is kept",
            { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 2.01, 0.0 }, { 2.02, 0.001 } },
            { { 0, 0 }, { 2, 0 }, { 2.02, 0.001 } } },
    };
    for (const auto& c : cases) {
        const Points out = Sketch(1.0, Make(c.in));
        ASSERT_EQ(out.size(), c.out.size()) << c.name;
        for (std::size_t i = 0; i < out.size(); ++i)
            ExpectXY(out[i], c.out[i], c.name);
    }
}

TEST(SmartSketch, EmptyInputKeepsTheCount)
{
    Points points;
    // There is no first point to copy here, so the routine has to look at the count before it
    // reads the vector.
    int count = 0;
    GenerateSmartSketchPoints(1.0, points, &count);
    EXPECT_EQ(count, 0);
}

TEST(SmartSketch, LongSketchGrowsTheBufferPastFiveThousandPoints)
{
    // 1,000 half circles of radius 1 bulging up and down in turn.
    std::vector<XY> in { { 0, 0 } };
    for (int k = 0; k < 1000; ++k) {
        in.push_back({ 2.0 * k + 1.0, k % 2 ? -1.0 : 1.0 });
        in.push_back({ 2.0 * k + 2.0, 0.0 });
    }
    const Points out = Sketch(10.0, Make(in));
    // Each half circle adds 36 points to the shared start: 1000 * 36 + 1. A joint stored twice
    // would push the total past this.
    ASSERT_EQ(out.size(), 36001u);
    for (std::size_t i = 0; i < out.size(); ++i) {
        // Points 1 to 36 belong to piece 0 and point 37 opens piece 1, hence i - 1. Point 0 is
        // taken apart because i is unsigned and i - 1 would wrap round to a huge number.
        const int piece = i == 0 ? 0 : static_cast<int>((i - 1) / 36);
        const double cx = 2.0 * piece + 1.0;
        ASSERT_NEAR(std::hypot(out[i].x - cx, out[i].y), 1.0, 1e-9) << i;
        ASSERT_TRUE(piece % 2 ? out[i].y <= 1e-12 : out[i].y >= -1e-12) << i;
    }
    ExpectXY(out[18], { 1.0, 1.0 }, "first top");
    ExpectXY(out[36 + 18], { 3.0, -1.0 }, "second bottom");
    ExpectXY(out.back(), { 2000.0, 0.0 }, "end");
}

TEST(BackArcBox, TwoPointsGiveStartEndAndTheEllipseBox)
{
    // The two points span a quarter of an ellipse with its centre at (a.x, b.y): (3, 5) and (5, 6)
    // give the centre (3, 6), half axes 2 and 1 and the box (1, 5) to (5, 7). The end points are
    // swapped where needed so that the quarter runs anticlockwise from start to end, as when b is
    // up and to the left of a.
    const struct {
        XY a, b;
        XY p, q, r, s;
    } cases[] = {
        { { 0, 0 }, { 1, 1 }, { 0, 0 }, { 1, 1 }, { -1, 0 }, { 1, 2 } },
        { { 0, 0 }, { -1, 1 }, { -1, 1 }, { 0, 0 }, { -1, 0 }, { 1, 2 } },
        { { 0, 0 }, { 1, -2 }, { 1, -2 }, { 0, 0 }, { -1, -4 }, { 1, 0 } },
        { { 0, 0 }, { -1, -2 }, { 0, 0 }, { -1, -2 }, { -1, -4 }, { 1, 0 } },
        { { 3, 5 }, { 5, 6 }, { 3, 5 }, { 5, 6 }, { 1, 5 }, { 5, 7 } },
    };
    for (const auto& c : cases) {
        Points points = Make({ c.a, c.b });
        int count = 2;
        DefineEllipseByTwoPoints(5, points, &count);
        ASSERT_EQ(count, 4);
        ExpectXY(points[0], c.p, "start");
        ExpectXY(points[1], c.q, "end");
        ExpectXY(points[2], c.r, "box corner");
        ExpectXY(points[3], c.s, "opposite corner");
    }
}

TEST(BackArcBox, OnePointIsLeftAlone)
{
    Points points = Make({ { 1, 2 } });
    int count = 1;
    DefineEllipseByTwoPoints(5, points, &count);
    EXPECT_EQ(count, 1);
    ASSERT_EQ(points.size(), 1u);
    ExpectXY(points[0], { 1, 2 }, "kept");
}

TEST(Midpoints, SegmentMiddleDropsZAndFlag)
{
    CPoint3D a(1.0, 2.0, 7.0), b(4.0, -6.0, 9.0);
    a.flag = 3.0;
    const CPoint3D m = MidPoint(a, b);
    ExpectXY(m, { 2.5, -2.0 }, "middle");
    EXPECT_EQ(m.z, 0.0);
    EXPECT_EQ(m.flag, 0.0);
}

TEST(Midpoints, ArcMiddleIsTheMiddleGeneratedPoint)
{
    // The expected points fit steps of 10 degrees from the start with a shorter last step. For 95
    // degrees the 11 points lie at 0, 10 and so on to 90 and 95, and the middle one is at 50
    // degrees, (1.286, 1.532), not at the true half of 47.5. Points on one line give the middle
    // point passed in, (1, 0), not the mean 1.5.
    const struct {
        const char* name;
        XY a, b, c;
        XY mid;
    } cases[] = {
        { "half circle", { 0, 0 }, { 1, 1 }, { 2, 0 }, { 1, 1 } },
        { "120 degrees, 13 points", { 2, 0 }, { 1.7320508075688772, 1.0 },
            { -1.0, 1.7320508075688774 }, { 1.0, 1.732050807568877 } },
        { "the same given backwards", { -1.0, 1.7320508075688774 }, { 1.7320508075688772, 1.0 },
            { 2, 0 }, { 1.0, 1.732050807568877 } },
        { "95 degrees, 11 points", { 2, 0 }, { 1.4142135623730954, 1.4142135623730951 },
            { -0.17431148549531647, 1.992389396183491 },
            { 1.2855752193730783, 1.5320888862379558 } },
        { "collinear gives the middle point", { 0, 0 }, { 1, 0 }, { 3, 0 }, { 1, 0 } },
    };
    for (const auto& c : cases) {
        const CPoint3D m = ArcMidPoint(
            CPoint3D(c.a.x, c.a.y, 0), CPoint3D(c.b.x, c.b.y, 0), CPoint3D(c.c.x, c.c.y, 0));
        ExpectXY(m, c.mid, c.name);
    }
}

} // namespace
