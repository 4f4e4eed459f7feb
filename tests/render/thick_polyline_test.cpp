// Offset corners and thick polylines, compared with the outline drawn by hand.
#include "geometry/offset_corner.h"
#include "render/polyline.h"
#include "render/thick_polyline.h"
#include "render_test_support.h"

#include <cmath>
#include <numbers>
#include <ostream>
#include <vector>

namespace {

using render_test::Canvas;
using render_test::RenderTest;

// Compares x and y only, so a wrong z passes unnoticed; a test that cares about z has to check it
// itself, as the spike test does.
void ExpectXY(const CPoint3D& p, double x, double y)
{
    EXPECT_NEAR(p.x, x, 1e-9);
    EXPECT_NEAR(p.y, y, 1e-9);
}

// One corner: travel runs p0 to p1 to p2, and p2 equal to p1 means no segment leaves the corner.
// The sign of d picks the side. Going along +x, a positive d moves towards +y. Going down in
// vertical_down the same sign moves towards +x, so x = 5 becomes 5 + 2 = 7.
struct CornerCase {
    const char* name;
    CPoint3D p0, p1, p2;
    double d;
    std::vector<CPoint3D> expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in a failure instead
// of the raw bytes of the struct.
void PrintTo(const CornerCase& c, std::ostream* os)
{
    *os << c.name;
}

// In the two right-angle cases the corner is where the two offset lines cross: y = 1 with x = 9 on
// the inside, y = -1 with x = 11 on the outside. The case names become test names, so they must be
// unique and hold only letters, digits and underscores.
const CornerCase kCorners[] = {
    { "no_outgoing", { 0, 0, 0 }, { 10, 0, 0 }, { 10, 0, 0 }, 2, { { 0, 2, 0 }, { 10, 2, 0 } } },
    { "inner_side_trimmed", { 0, 0, 0 }, { 10, 0, 0 }, { 10, 10, 0 }, 1,
        { { 0, 1, 0 }, { 9, 1, 0 }, { 9, 10, 0 } } },
    { "outer_side_mitred", { 0, 0, 0 }, { 10, 0, 0 }, { 10, 10, 0 }, -1,
        { { 0, -1, 0 }, { 11, -1, 0 }, { 11, 10, 0 } } },
    { "straight_on", { 0, 0, 0 }, { 10, 0, 0 }, { 20, 0, 0 }, 1,
        { { 0, 1, 0 }, { 10, 1, 0 }, { 20, 1, 0 } } },
    { "vertical_down", { 5, 10, 0 }, { 5, 0, 0 }, { 5, 0, 0 }, 2, { { 7, 10, 0 }, { 7, 0, 0 } } },
};

class OffsetCorner : public ::testing::TestWithParam<CornerCase> { };

TEST_P(OffsetCorner, GivesTheSidePoints)
{
    const CornerCase& c = GetParam();
    // Four entries are needed: a bevelled corner gives four points, as the spike test below shows.
    CPoint3D out[4];
    int count = 0;
    EXPECT_EQ(OffsetCornerPoints(c.p0, c.p1, c.p2, out, c.d, &count), 1);
    // This has to stop the test, because the loop runs to count and would read past expected if
    // more points came back.
    ASSERT_EQ(count, int(c.expected.size()));
    for (int i = 0; i < count; ++i)
        ExpectXY(out[i], c.expected[std::size_t(i)].x, c.expected[std::size_t(i)].y);
}

INSTANTIATE_TEST_SUITE_P(Cases, OffsetCorner, ::testing::ValuesIn(kCorners),
    [](const auto& info) { return info.param.name; });

TEST(OffsetCornerSpike, OuterMitreIsCutToABevel)
{
    // A 20-degree spike: the mitre would reach 5 / tan(10 deg) past the corner.
    const double turn = 160.0 * std::numbers::pi / 180.0;
    // Only p0 has a height, so that the check on out[0] can tell that the first side point takes
    // its z from p0.
    CPoint3D p0(0, 0, 3), p1(100, 0, 0), p2(100 + 100 * std::cos(turn), 100 * std::sin(turn), 0);
    CPoint3D out[4];
    int count = 0;
    OffsetCornerPoints(p0, p1, p2, out, -5, &count);
    ASSERT_EQ(count, 4);
    ExpectXY(out[0], 0, -5);
    EXPECT_EQ(out[0].z, 3.0);
    // The limit is 1.5 half widths past the corner: 100 + 1.5 * 5 = 107.5, where the full mitre
    // would lie at about 100 + 28.4.
    ExpectXY(out[1], 107.5, -5);
    // B0 is pulled 1.5 half widths along its own side towards the mitre point.
    double bx = 100 + 5 * std::sin(turn), by = -5 * std::cos(turn);
    EXPECT_NEAR(std::hypot(out[2].x - bx, out[2].y - by), 7.5, 1e-9);
    // The bevel is the end-to-end gap shrunk by the same fraction.
    const double tenDegrees = 10.0 * std::numbers::pi / 180.0, reach = 5 / std::tan(tenDegrees);
    // Before the cut the two side ends lie 10 * cos(10 deg) = 9.85 apart, and at the mitre point
    // the gap is zero. Going 7.5 of the 28.36 towards it leaves 20.86 / 28.36 of the gap, about
    // 7.24.
    EXPECT_NEAR(std::hypot(out[2].x - out[1].x, out[2].y - out[1].y),
        10 * std::cos(tenDegrees) * (reach - 7.5) / reach, 1e-9);
    // The inner side meets at the crossing of its offset segments.
    OffsetCornerPoints(p0, p1, p2, out, 5, &count);
    // The limit applies to the outer side alone: the inner corner stays one point at about x =
    // 71.6, although it lies just as far from p1.
    EXPECT_EQ(count, 3);
    ExpectXY(out[1], 100 - reach, 5);
}

using ThickTest = RenderTest;

// Draws the expected outline pieces as GDI polylines.
QImage Expected(const std::vector<std::vector<POINT>>& pieces)
{
    // GDI leaves out the last pixel of a polyline, so the direction of each piece counts when a
    // picture is compared pixel by pixel. A piece given backwards can light an end pixel that the
    // drawing under test leaves blank.
    Canvas canvas;
    for (const auto& piece : pieces)
        canvas.dc.Polyline(piece.data(), int(piece.size()));
    return canvas.image;
}

TEST_F(ThickTest, TwoPointBandWithTheCapsAsked)
{
    const std::vector<POINT> left { { 10, 25 }, { 50, 25 } }, right { { 10, 15 }, { 50, 15 } };
    const std::vector<POINT> start { { 10, 25 }, { 10, 15 } }, end { { 50, 25 }, { 50, 15 } };
    struct Case {
        int caps;
        std::vector<std::vector<POINT>> pieces;
    };
    // The caps are independent bits. Without one, that end of the band stays open and only the two
    // sides show, each half the thickness from the centre line: y = 20 + 5 and 20 - 5.
    const Case cases[] = { { 0, { left, right } }, { kStartCap, { left, right, start } },
        { kEndCap, { left, right, end } }, { kStartCap | kEndCap, { left, right, start, end } } };
    CurrentLineSettings().lineThickness = 10;
    for (const Case& c : cases) {
        // The caps are shared state behind a reference, not an argument of DrawPolyline, so they
        // must be set before each drawing.
        ThickLineEndCaps() = c.caps;
        Canvas canvas;
        // Built anew for each case, since DrawPolyline may compact the caller's array in place.
        CPoint3D points[] = { { 10, 20, 0 }, { 50, 20, 0 } };
        DrawPolyline(&canvas.dc, &view, points, 2);
        EXPECT_EQ(canvas.image, Expected(c.pieces)) << "caps " << c.caps;
    }
}

// The caps are not set here, yet the expected picture has a stroke across both ends, so the test
// relies on both caps being on when it starts.
TEST_F(ThickTest, RightAngleIsMitred)
{
    CurrentLineSettings().lineThickness = 6;
    Canvas canvas;
    CPoint3D points[] = { { 10, 10, 0 }, { 40, 10, 0 }, { 40, 40, 0 } };
    DrawPolyline(&canvas.dc, &view, points, 3);
    // The outer corner lies sqrt(2) half widths out, within the limit.
    EXPECT_EQ(canvas.image,
        Expected({ { { 10, 13 }, { 10, 7 } }, { { 37, 40 }, { 43, 40 } },
            { { 10, 13 }, { 37, 13 }, { 37, 40 } }, { { 10, 7 }, { 43, 7 }, { 43, 40 } } }));
}

// The same 20-degree spike as above, now through the whole drawing path. The bevel runs from
// (77.5, 25) to about (78.8, 32.1), which is why the ink ends at column 79 and the two probed
// pixels lie on its way.
TEST_F(ThickTest, SpikeIsBevelled)
{
    CurrentLineSettings().lineThickness = 10;
    const double turn = 160.0 * std::numbers::pi / 180.0;
    Canvas canvas;
    CPoint3D points[] = { { 10, 30, 0 }, { 70, 30, 0 },
        { 70 + 60 * std::cos(turn), 30 + 60 * std::sin(turn), 0 } };
    DrawPolyline(&canvas.dc, &view, points, 3);
    // Cut 7.5 past the corner, where a full mitre would reach x = 98.
    EXPECT_EQ(canvas.InkBox().right(), 79);
    EXPECT_TRUE(canvas.Inked(77, 25));
    EXPECT_TRUE(canvas.Inked(78, 28));
}

// A closed square from (10, 10), counter-clockwise on screen, its sides cut
// into segments `step` long.
std::vector<CPoint3D> Square(int pointsPerSide, double step)
{
    const double side = pointsPerSide * step;
    const double dx[] = { step, 0, -step, 0 }, dy[] = { 0, step, 0, -step };
    std::vector<CPoint3D> points;
    CPoint3D corner(10, 10, 0);
    // Each side adds its first corner but not its last, which the next side adds. No corner is
    // doubled, and the total is 4 * pointsPerSide + 1 with the closing point.
    for (int s = 0; s < 4; ++s) {
        for (int i = 0; i < pointsPerSide; ++i)
            points.push_back(corner.Offset(dx[s] * i, dy[s] * i, 0));
        // Dividing by step leaves a unit direction, so the corner moves by one whole side,
        // computed apart from the points. With the steps used here the sums are exact and the path
        // ends precisely on (10, 10).
        corner.Translate(dx[s] / step * side, dy[s] / step * side, 0);
    }
    points.push_back(corner);
    return points;
}

// The outlines of a square band 4 wide around the square of that side.
QImage TwoSquares(int side, int imageSize)
{
    Canvas canvas(imageSize, imageSize);
    // With no brush the rectangles leave just their outlines, as an unfilled band does.
    canvas.dc.SelectStockObject(HOLLOW_BRUSH);
    // Rectangle leaves out its right and bottom edges, hence the extra one. For a side of 30 the
    // outer outline runs from 8 to 42 and the inner one from 12 to 38, each 2 away from the path
    // from 10 to 40.
    canvas.dc.Rectangle(8, 8, side + 13, side + 13);
    canvas.dc.Rectangle(12, 12, side + 9, side + 9);
    return canvas.image;
}

// A path that ends on its first point is treated as closed: the corner at (10, 10) is mitred like
// the other three, and no stroke crosses the band there.
TEST_F(ThickTest, ClosedSquareIsMitredAllRoundWithoutCaps)
{
    CurrentLineSettings().lineThickness = 4;
    Canvas canvas(100, 100);
    std::vector<CPoint3D> points = Square(1, 30);
    DrawPolyline(&canvas.dc, &view, points.data(), int(points.size()));
    EXPECT_EQ(canvas.image, TwoSquares(30, 100));
}

TEST_F(ThickTest, TwoThousandSegmentsDrawWhole)
{
    // Each side holds more than 2,000 points, well past a fixed 500-point
    // side. The segments are longer than the half width: shorter ones next to
    // a corner would leave their own small ears on the inner side.
    CurrentLineSettings().lineThickness = 4;
    Canvas canvas(1300, 1300);
    std::vector<CPoint3D> points = Square(500, 2.5);
    // Four sides of 500 points and the closing one; a side is 500 * 2.5 = 1250 long, the size
    // given to TwoSquares.
    ASSERT_EQ(points.size(), 2001u);
    DrawPolyline(&canvas.dc, &view, points.data(), int(points.size()));
    EXPECT_EQ(canvas.image, TwoSquares(1250, 1300));
}

// The points run from x = 5 to 5 + 2000 * 0.045 = 95. With a half width of 1.5 the ink should span
// about 3.5 to 96.5; a drawing that stopped early would miss the right bound.
TEST_F(ThickTest, ZigzagOfTwoThousandSegmentsReachesItsEnd)
{
    CurrentLineSettings().lineThickness = 3;
    std::vector<CPoint3D> points;
    for (int i = 0; i <= 2000; ++i)
        points.push_back({ 5 + i * 0.045, (i % 2) ? 20.0 : 40.0, 0 });
    Canvas canvas;
    DrawPolyline(&canvas.dc, &view, points.data(), int(points.size()));
    QRect box = canvas.InkBox();
    EXPECT_GE(box.left(), 3);
    EXPECT_LE(box.left(), 5);
    EXPECT_GE(box.right(), 95);
    EXPECT_LE(box.right(), 97);
}

TEST_F(ThickTest, FillFlagFillsTheBandAndIgnoresTheCaps)
{
    CurrentLineSettings().lineThickness = 10;
    view.fillWideLine = 1;
    for (int caps : { 0, kStartCap | kEndCap }) {
        ThickLineEndCaps() = caps;
        Canvas canvas;
        // The band is filled with the brush selected into the device context, so the brush must be
        // black for the count below.
        canvas.dc.SelectStockObject(BLACK_BRUSH);
        CPoint3D points[] = { { 10, 20, 0 }, { 50, 20, 0 } };
        DrawPolyline(&canvas.dc, &view, points, 2);
        ASSERT_EQ(canvas.InkBox(), QRect(QPoint(10, 15), QPoint(50, 25)));
        int black = 0;
        for (int y = 15; y <= 25; ++y)
            for (int x = 10; x <= 50; ++x)
                black += canvas.image.pixel(x, y) == render_test::kBlack;
        // The box alone would also fit a hollow band. Counting shows that each pixel is black;
        // both edges belong to the band, so it is 41 by 11 and not 40 by 10.
        EXPECT_EQ(black, 41 * 11);
    }
}

TEST_F(ThickTest, DuplicatePointsAreCompactedAway)
{
    CurrentLineSettings().lineThickness = 10;
    Canvas plain, doubled;
    CPoint3D two[] = { { 10, 20, 0 }, { 50, 20, 0 } };
    DrawPolyline(&plain.dc, &view, two, 2);
    // The second point differs from the first in z alone and still counts as a duplicate. The
    // point at x = 30 is kept, but lies on the straight line and so leaves no mark in the outline.
    CPoint3D points[]
        = { { 10, 20, 0 }, { 10, 20, 1 }, { 30, 20, 0 }, { 30, 20, 0 }, { 50, 20, 0 } };
    DrawPolyline(&doubled.dc, &view, points, 5);
    EXPECT_EQ(doubled.image, plain.image);
    // The compaction happens in the caller's own array, so callers must not expect their points to
    // be unchanged after drawing.
    ExpectXY(points[1], 30, 20);
    ExpectXY(points[2], 50, 20);
}

TEST_F(ThickTest, OneDistinctPointDrawsNothing)
{
    CurrentLineSettings().lineThickness = 10;
    Canvas canvas;
    CPoint3D points[] = { { 10, 20, 0 }, { 10, 20, 0 }, { 10, 20, 0 } };
    // Calls the thick drawing directly. Once the duplicates are gone there is no segment to give a
    // direction, so neither sides nor caps can be drawn.
    DrawThickPolyline(&canvas.dc, &view, points, 3);
    EXPECT_TRUE(canvas.InkBox().isNull());
}

} // namespace
