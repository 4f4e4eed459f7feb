// Thin and dashed polylines drawn into images through a 1:1 view.
#include "render/polyline.h"
#include "render/render_view.h"
#include "render_test_support.h"

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using render_test::Canvas;
using render_test::RenderTest;

using PolylineTest = RenderTest;

// Which x of row y carry ink, as a string of '#' and '.'.
std::string Row(const Canvas& canvas, int y, int x0, int x1)
{
    std::string row;
    for (int x = x0; x <= x1; ++x)
        row += canvas.Inked(x, y) ? '#' : '.';
    return row;
}

// Device rounding takes halves up and pins to +-2^30, NaN low: the drawn
// lines' ends, so one value off moves a pixel.
TEST(DeviceRounding, HalvesGoUpAndTheLimitsPin)
{
    constexpr double kInf = std::numeric_limits<double>::infinity();
    constexpr int kPin = 1 << 30;
    const double limit = double(kPin);
    struct Case {
        double v;
        int rounded;
    };
    const Case cases[] = { { 0.0, 0 }, { -0.0, 0 }, { 0.49, 0 }, { 0.5, 1 }, { 2.5, 3 },
        { -0.5, 0 }, { -0.51, -1 }, { -2.5, -2 }, { -3.49, -3 }, { -3.51, -4 }, { 7.0, 7 },
        { -7.0, -7 }, { 0.49999999999999994, 1 }, { 1e300, kPin }, { -1e300, -kPin },
        { kInf, kPin }, { -kInf, -kPin }, { std::nan(""), -kPin }, { limit - 0.5, kPin },
        { limit - 0.6, kPin - 1 }, { 0.5 - limit, 1 - kPin }, { 0.4 - limit, -kPin },
        { -limit - 5.0, -kPin } };
    for (const Case& c : cases)
        EXPECT_EQ(RoundDevice(c.v), c.rounded) << "value " << c.v;
    // Anywhere in range it is the rounding of the floor of v + 0.5.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> near(-40.0, 40.0), far(-1.5 * limit, 1.5 * limit);
    for (int i = 0; i < 20000; ++i) {
        const double v = i % 2 ? near(random) : far(random);
        const double halves = std::round(near(random)) / 2.0;
        EXPECT_EQ(RoundDevice(v), TruncateDevice(std::floor(v + 0.5))) << "value " << v;
        EXPECT_EQ(RoundDevice(halves), TruncateDevice(std::floor(halves + 0.5)))
            << "value " << halves;
    }
}

TEST_F(PolylineTest, ThinLineLeavesOutItsLastPixel)
{
    Canvas canvas;
    CPoint3D points[] = { { 5, 10, 0 }, { 20, 10, 0 }, { 20, 30, 0 } };
    DrawPolyline(&canvas.dc, &view, points, 3);
    EXPECT_EQ(canvas.InkBox(), QRect(QPoint(5, 10), QPoint(20, 29)));
    EXPECT_TRUE(canvas.Inked(20, 10));
    EXPECT_FALSE(canvas.Inked(20, 30));
}

TEST_F(PolylineTest, PolylinesOfAnyLengthAreDrawn)
{
    // 20,000 points, far past what a fixed work block would hold.
    std::vector<CPoint3D> points;
    for (int i = 0; i < 20000; ++i)
        points.push_back({ 2 + i * 0.0048, 7 + (i % 2) * 0.2, 0 });
    Canvas many, two;
    DrawPolyline(&many.dc, &view, points.data(), int(points.size()));
    CPoint3D ends[] = { points.front(), points.back() };
    DrawPolyline(&two.dc, &view, ends, 2);
    EXPECT_EQ(many.InkBox(), QRect(QPoint(2, 7), QPoint(97, 7)));
    EXPECT_EQ(many.image, two.image);
}

TEST_F(PolylineTest, FarOffPointsStillDrawTheVisiblePart)
{
    Canvas canvas;
    CPoint3D points[] = { { -1e15, 20, 0 }, { 1e15, 20, 0 }, { 1e300, 1e300, 0 } };
    DrawPolyline(&canvas.dc, &view, points, 3);
    EXPECT_EQ(Row(canvas, 20, 0, 99), std::string(100, '#'));
}

TEST_F(PolylineTest, ThicknessAboveTwoPixelsDrawsABand)
{
    struct Case {
        double thickness, zoom;
        int height; // of the ink
    };
    const Case cases[] = { { 2.0, 1.0, 1 }, { 2.5, 1.0, 3 }, { 1.0, 2.0, 1 }, { 1.5, 2.0, 3 } };
    for (const Case& c : cases) {
        Canvas canvas;
        view.zoom = c.zoom;
        CurrentLineSettings().lineThickness = c.thickness;
        CPoint3D points[] = { { 10, 20, 0 }, { 60, 20, 0 } };
        DrawPolyline(&canvas.dc, &view, points, 2);
        EXPECT_EQ(canvas.InkBox().height(), c.height) << c.thickness << " at " << c.zoom;
    }
}

class DashTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        CurrentLineSettings().dashPattern = 1;
        CurrentLineSettings().dashUnit = 33.0; // one pattern unit per world unit
    }
};

TEST_F(DashTest, PatternIsCarriedAcrossTheVertex)
{
    Canvas canvas;
    CPoint3D points[] = { { 0, 5, 0 }, { 10, 5, 0 }, { 50, 5, 0 } };
    DrawPolyline(&canvas.dc, &view, points, 3);
    // Dashes 0..10 and 10..21, a gap to 33, then a dash cut at the end (50);
    // thin lines leave out their last pixel.
    EXPECT_EQ(Row(canvas, 5, 0, 52), "#####################............#################...");
    EXPECT_EQ(canvas.InkBox().height(), 1);
    EXPECT_EQ(CurrentLineSettings().dashElement, 0);
    EXPECT_DOUBLE_EQ(CurrentLineSettings().dashCarry, 4.0);
}

TEST_F(DashTest, PhaseContinuesFromCallToCall)
{
    Canvas once, split;
    CPoint3D points[] = { { 0, 5, 0 }, { 10, 5, 0 }, { 50, 5, 0 }, { 50, 40, 0 } };
    DrawPolyline(&once.dc, &view, points, 4);
    CurrentLineSettings().dashElement = 0;
    CurrentLineSettings().dashCarry = 0.0;
    DrawPolyline(&split.dc, &view, points, 2);
    DrawPolyline(&split.dc, &view, points + 1, 2);
    DrawPolyline(&split.dc, &view, points + 2, 2);
    EXPECT_EQ(once.image, split.image);
    // The cut dash's remaining 4 continues down the last segment, then a gap.
    EXPECT_TRUE(once.Inked(50, 8));
    EXPECT_FALSE(once.Inked(50, 10));
}

TEST_F(DashTest, ShortSegmentsOnlyUseUpTheCarry)
{
    Canvas canvas;
    // After 0..10 the dash has 11 left; 10..15 and 15..18 are drawn whole.
    CPoint3D points[] = { { 0, 5, 0 }, { 10, 5, 0 }, { 15, 5, 0 }, { 18, 5, 0 }, { 18, 5, 0 } };
    DrawPolyline(&canvas.dc, &view, points, 5);
    EXPECT_EQ(Row(canvas, 5, 0, 19), "##################..");
    EXPECT_DOUBLE_EQ(CurrentLineSettings().dashCarry, 3.0);
    EXPECT_EQ(CurrentLineSettings().dashElement, 0);
}

TEST_F(DashTest, UnusablePatternsDrawSolid)
{
    struct Case {
        int pattern;
        double unit, zoom;
    };
    const Case cases[] = { { 13, 33.0, 1.0 }, { -1, 33.0, 1.0 }, { 1, 4.9, 1.0 }, { 1, 9.0, 0.5 } };
    for (const Case& c : cases) {
        Canvas canvas;
        CurrentLineSettings().dashPattern = c.pattern;
        CurrentLineSettings().dashUnit = c.unit;
        view.zoom = c.zoom;
        CPoint3D points[] = { { 0, 5, 0 }, { 80, 5, 0 } };
        DrawPolyline(&canvas.dc, &view, points, 2);
        EXPECT_EQ(Row(canvas, 5, 0, 79), std::string(80, '#')) << c.pattern << " " << c.unit;
    }
}

TEST_F(DashTest, ThickDashesAreBands)
{
    Canvas canvas;
    CurrentLineSettings().lineThickness = 6.0;
    CPoint3D points[] = { { 0, 20, 0 }, { 10, 20, 0 }, { 50, 20, 0 } };
    DrawPolyline(&canvas.dc, &view, points, 3);
    // Each dash piece is a capped band from y 17 to 23; the gap stays clear.
    EXPECT_EQ(canvas.InkBox(), QRect(QPoint(0, 17), QPoint(50, 23)));
    EXPECT_EQ(Row(canvas, 17, 0, 52), "#####################............#################...");
    EXPECT_EQ(Row(canvas, 20, 0, 52), "#.........#..........#...........#................#..");
}

TEST_F(DashTest, LongSegmentWithTinyDashEnds)
{
    // Five-pixel cycles along a billion units: the walk stops after its
    // budget of elements, leaving no carry for the next segment.
    Canvas canvas;
    CurrentLineSettings().dashUnit = 5.0;
    CPoint3D points[] = { { 0, 5, 0 }, { 1e9, 5, 0 } };
    DrawPolyline(&canvas.dc, &view, points, 2);
    EXPECT_EQ(CurrentLineSettings().dashElement, kMaxDashSteps % 2);
    EXPECT_EQ(CurrentLineSettings().dashCarry, 0.0);
    EXPECT_EQ(Row(canvas, 5, 0, 11), "###..###..##");
}

TEST_F(PolylineTest, BadArgumentsDrawNothing)
{
    Canvas canvas;
    CPoint3D points[] = { { 0, 5, 0 }, { 50, 5, 0 } };
    DrawPolyline(nullptr, &view, points, 2);
    DrawPolyline(&canvas.dc, &view, nullptr, 2);
    DrawPolyline(&canvas.dc, &view, points, 1);
    DrawPolyline(&canvas.dc, &view, points, -3);
    EXPECT_TRUE(canvas.InkBox().isNull());
}

} // namespace
