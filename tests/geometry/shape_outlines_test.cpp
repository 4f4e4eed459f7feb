// Shape outlines from their two box corners, and the Bezier arcs they are
// made of. Expected points were computed apart from the code with numpy, from
// the shapes' geometry (pentagram chords, tangents from the heart's tip, lobe
// circle crossings) rather than from the steps the code takes.
#include "../support/test_app_context.h"
#include "../support/test_view_port.h"
#include "geometry/bezier_arcs.h"
#include "geometry/curved_shapes.h"
#include "geometry/shape_outlines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Points = std::vector<CPoint3D>;

// The star settings and a current view whose regular-shape flag is given.
class ShapeHost {
public:
    // The generators get no settings or view as arguments, so a test sets these up by keeping a
    // host alive around its calls. The view is declared before the context, so it is built first
    // and destroyed last, and the pointer stored here holds for the context's whole life. A copied
    // host would still point at the view inside the one it was copied from.
    ShapeHost(int regular, int starPoints)
    {
        m_view.regularShape = regular;
        m_app.starPointCount = starPoints;
        m_app.currentView = &m_view;
    }

private:
    TestViewPort m_view;
    TestAppContext m_app;
};

// Only the first count points of out are the outline and the buffer may be longer, so its size
// just has to cover the expected points before they are indexed. z is not compared. A failing
// assert leaves this helper but not the calling test, which runs on.
void ExpectOutline(const Points& out, int count, const Points& expected, double tolerance)
{
    ASSERT_EQ(count, static_cast<int>(expected.size()));
    ASSERT_GE(out.size(), expected.size());
    for (int i = 0; i < count; ++i) {
        EXPECT_NEAR(out[i].x, expected[i].x, tolerance) << "point " << i;
        EXPECT_NEAR(out[i].y, expected[i].y, tolerance) << "point " << i;
    }
}

// The box every shape below is dragged in: 40 wide and 20 high, given from
// the bottom-right corner so that the routines must order it.
Points DraggedBox()
{
    return { { 40, 0, 0 }, { 0, 20, 0 } };
}

// The rounded constants of the code (pi as 3.1415926535898, 0.707 for the
// sine of 45 degrees) stay within this of the exact geometry.
constexpr double kTolerance = 1e-9;

// The box is squared to 40 by 40 from its top-left corner (0, 20), so the centre is (20, 0) and
// the tips lie 20 from it. The chain starts at the top tip and runs to the left: five tips, five
// notches and the top again make 11 points. The second tip is (20 - 20 cos 18, 20 sin 18) =
// (0.979, 6.180), with the angles in degrees.
const Points kStar5Regular = { { 20.0, 20.0, 0 }, { 15.509720234, 6.180339887, 0 },
    { 0.978869674, 6.180339887, 0 }, { 12.73457472, -2.360679775, 0 },
    { 8.244294954, -16.180339887, 0 }, { 20.0, -7.639320225, 0 },
    { 31.755705046, -16.180339887, 0 }, { 27.26542528, -2.360679775, 0 },
    { 39.021130326, 6.180339887, 0 }, { 24.490279766, 6.180339887, 0 }, { 20.0, 20.0, 0 } };
// The regular star squeezed in y alone: x is the same and y becomes 10 + y / 2, so the tips at
// 6.180 move to 13.090 and the lower ones at -16.180 to 1.910.
const Points kStar5 = { { 20.0, 20.0, 0 }, { 15.509720234, 13.090169944, 0 },
    { 0.978869674, 13.090169944, 0 }, { 12.73457472, 8.819660113, 0 },
    { 8.244294954, 1.909830056, 0 }, { 20.0, 6.180339887, 0 }, { 31.755705046, 1.909830056, 0 },
    { 27.26542528, 8.819660113, 0 }, { 39.021130326, 13.090169944, 0 },
    { 24.490279766, 13.090169944, 0 }, { 20.0, 20.0, 0 } };
// Centre (20, 0) and tips at 20 as for the regular pentagram, but the notches lie at 3/8 of that,
// 7.5: the first is (20 - 3.75, 6.495). Six tips, six notches and the closing point make 13.
const Points kStar6Regular
    = { { 20.0, 20.0, 0 }, { 16.25, 6.495190528, 0 }, { 2.679491924, 10.0, 0 }, { 12.5, 0.0, 0 },
          { 2.679491924, -10.0, 0 }, { 16.25, -6.495190528, 0 }, { 20.0, -20.0, 0 },
          { 23.75, -6.495190528, 0 }, { 37.320508076, -10.0, 0 }, { 27.5, 0.0, 0 },
          { 37.320508076, 10.0, 0 }, { 23.75, 6.495190528, 0 }, { 20.0, 20.0, 0 } };
// Eight rays come first, each a closed triangle of four points beginning and ending at its tip on
// the box's ellipse, then the disc as 13 Bezier points with half axes 10 and 5, half those of the
// box. That makes 8 * 4 + 13 = 45 points in one list with no separators, so whoever draws it has
// to split it by position.
const Points kSun
    = { { 40.0, 10.0, 0 }, { 34.142135624, 11.35281583, 0 }, { 34.142135624, 8.64718417, 0 },
          { 40.0, 10.0, 0 }, { 34.142135624, 17.071067812, 0 }, { 28.086829506, 15.956585247, 0 },
          { 31.913170494, 14.043414753, 0 }, { 34.142135624, 17.071067812, 0 }, { 20.0, 20.0, 0 },
          { 17.29436834, 17.071067812, 0 }, { 22.70563166, 17.071067812, 0 }, { 20.0, 20.0, 0 },
          { 5.857864376, 17.071067812, 0 }, { 8.086829506, 14.043414753, 0 },
          { 11.913170494, 15.956585247, 0 }, { 5.857864376, 17.071067812, 0 }, { 0.0, 10.0, 0 },
          { 5.857864376, 8.64718417, 0 }, { 5.857864376, 11.35281583, 0 }, { 0.0, 10.0, 0 },
          { 5.857864376, 2.928932188, 0 }, { 11.913170494, 4.043414753, 0 },
          { 8.086829506, 5.956585247, 0 }, { 5.857864376, 2.928932188, 0 }, { 20.0, 0.0, 0 },
          { 22.70563166, 2.928932188, 0 }, { 17.29436834, 2.928932188, 0 }, { 20.0, 0.0, 0 },
          { 34.142135624, 2.928932188, 0 }, { 31.913170494, 5.956585247, 0 },
          { 28.086829506, 4.043414753, 0 }, { 34.142135624, 2.928932188, 0 }, { 30.0, 10.0, 0 },
          { 30.0, 12.710166667, 0 }, { 25.420333333, 15.0, 0 }, { 20.0, 15.0, 0 },
          { 14.579666667, 15.0, 0 }, { 10.0, 12.710166667, 0 }, { 10.0, 10.0, 0 },
          { 10.0, 7.289833333, 0 }, { 14.579666667, 5.0, 0 }, { 20.0, 5.0, 0 },
          { 25.420333333, 5.0, 0 }, { 30.0, 7.289833333, 0 }, { 30.0, 10.0, 0 } };
// Four parts in one list: 13 Bezier points for the head, 13 for each eye, the right one first, and
// three for the mouth, 42 in all. An eye's half axes are 2.5 and 1.25, an eighth of the head's 20
// and 10.
const Points kFace = { { 40.0, 10.0, 0 }, { 40.0, 15.420333333, 0 }, { 30.840666667, 20.0, 0 },
    { 20.0, 20.0, 0 }, { 9.159333333, 20.0, 0 }, { 0.0, 15.420333333, 0 }, { 0.0, 10.0, 0 },
    { 0.0, 4.579666667, 0 }, { 9.159333333, 0.0, 0 }, { 20.0, 0.0, 0 }, { 30.840666667, 0.0, 0 },
    { 40.0, 4.579666667, 0 }, { 40.0, 10.0, 0 }, { 29.571067812, 13.535533906, 0 },
    { 29.571067812, 14.213075573, 0 }, { 28.426151145, 14.785533906, 0 },
    { 27.071067812, 14.785533906, 0 }, { 25.715984479, 14.785533906, 0 },
    { 24.571067812, 14.213075573, 0 }, { 24.571067812, 13.535533906, 0 },
    { 24.571067812, 12.857992239, 0 }, { 25.715984479, 12.285533906, 0 },
    { 27.071067812, 12.285533906, 0 }, { 28.426151145, 12.285533906, 0 },
    { 29.571067812, 12.857992239, 0 }, { 29.571067812, 13.535533906, 0 },
    { 15.428932188, 13.535533906, 0 }, { 15.428932188, 14.213075573, 0 },
    { 14.284015521, 14.785533906, 0 }, { 12.928932188, 14.785533906, 0 },
    { 11.573848855, 14.785533906, 0 }, { 10.428932188, 14.213075573, 0 },
    { 10.428932188, 13.535533906, 0 }, { 10.428932188, 12.857992239, 0 },
    { 11.573848855, 12.285533906, 0 }, { 12.928932188, 12.285533906, 0 },
    { 14.284015521, 12.285533906, 0 }, { 15.428932188, 12.857992239, 0 },
    { 15.428932188, 13.535533906, 0 }, { 10.340741737, 6.666666667, 0 }, { 20.0, 4.166666667, 0 },
    { 29.659258263, 6.666666667, 0 } };
// Eight cubic pieces sharing their ends, so 8 * 3 + 1 = 25 points: right lobe to the notch at (20,
// 17.91), left lobe, then the two straight sides through the tip (20, 1.25). The sides are cubics
// too, with control points at the thirds: 2.946 + (20 - 2.946) / 3 = 8.630. Control points may
// leave the box, as 41.17 does against its side at 40.
const Points kHeart = { { 37.054307272, 10.580234502, 0 }, { 41.168707377, 12.831180097, 0 },
    { 40.841422184, 16.469953583, 0 }, { 36.339530995, 18.527153636, 0 },
    { 31.837639807, 20.584353689, 0 }, { 24.560092833, 20.420711092, 0 },
    { 20.445692728, 18.169765498, 0 }, { 20.268883567, 18.073035041, 0 },
    { 20.164730807, 18.012455893, 0 }, { 20.0, 17.910533906, 0 }, { 16.166666667, 20.282287901, 0 },
    { 8.922440179, 20.666666667, 0 }, { 4.178932188, 18.75, 0 }, { -0.564575802, 16.833333333, 0 },
    { -1.333333333, 13.211220089, 0 }, { 2.5, 10.839466094, 0 }, { 2.664730807, 10.737544107, 0 },
    { 2.768883567, 10.676964959, 0 }, { 2.945692728, 10.580234502, 0 },
    { 8.630461819, 7.470156335, 0 }, { 14.315230909, 4.360078167, 0 }, { 20.0, 1.25, 0 },
    { 25.684769091, 4.360078167, 0 }, { 31.369538181, 7.470156335, 0 },
    { 37.054307272, 10.580234502, 0 } };
// The outer arc runs anticlockwise from the lower horn (0, -10) to the upper (0, 20), and the
// inner one comes back clockwise. The outer circle has centre (11.25, 5) and radius 18.75; its
// sweep of about 254 degrees takes three pieces, the inner half circle of radius 15 takes two. The
// shared horn is stored once: 5 * 3 + 1 = 16 points.
const Points kMoonChain = { { 0.0, -10.0, 0 }, { 8.131727984, -16.098795988, 0 },
    { 20.151204012, -14.381727984, 0 }, { 26.25, -6.25, 0 }, { 32.348795988, 1.881727984, 0 },
    { 30.631727984, 13.901204012, 0 }, { 22.5, 20.0, 0 }, { 15.6, 25.175, 0 }, { 6.9, 25.175, 0 },
    { 0.0, 20.0, 0 }, { 8.131727984, 20.0, 0 }, { 15.0, 13.131727984, 0 }, { 15.0, 5.0, 0 },
    { 15.0, -3.131727984, 0 }, { 8.131727984, -10.0, 0 }, { 0.0, -10.0, 0 } };
// An arc about (1, 2) with radius 10, from 30 to 130 degrees. The first piece ends after a full
// quarter, at 120 degrees, which is the point (-4, 10.66), and the second covers the 10 degrees
// left.
const Points kArc100 = { { 9.660254038, 7.0, 0 }, { 6.949678043, 11.69485534, 0 },
    { 0.69485534, 13.370830032, 0 }, { -4.0, 10.660254038, 0 }, { -4.578673003, 10.326157024, 0 },
    { -4.916009775, 10.089951273, 0 }, { -5.427876097, 9.660444431, 0 } };

} // namespace

TEST(ShapeOutlines, StarsFromTwoPoints)
{
    const struct {
        const char* what;
        int regular, starPoints;
        const Points* expected;
    } cases[] = {
        { "pentagram stretched to the box", 0, 5, &kStar5 },
        { "pentagram kept regular", 1, 5, &kStar5Regular },
        { "six points, inner corners at 3/8", 1, 6, &kStar6Regular },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ShapeHost host(c.regular, c.starPoints);
        // The box is the first two points of the output, as the commands pass it.
        Points out = DraggedBox();
        int count = 0;
        // Input and output share storage here. The generator has to take both corners before it
        // writes to or grows the vector, as growing may move the elements and leave the first
        // argument pointing at freed memory.
        ASSERT_EQ(GenerateStarPoints(out.data(), out, &count), 1);
        ExpectOutline(out, count, *c.expected, kTolerance);
    }
}

TEST(ShapeOutlines, StarsSunFaceAndHeartRefuseAFlatBox)
{
    ShapeHost host(0, 5);
    Points out;
    // The start value of -1 shows that a refusal leaves the count unwritten, which a start value
    // of 0 could not tell from a count set to zero.
    int count = -1;
    // The height is 0.00001 and not zero, so the refusal needs a tolerance: a plain comparison
    // with zero would let this box through.
    CPoint3D flat[2] = { { 0, 0, 0 }, { 40, 0.00001, 0 } };
    EXPECT_EQ(GenerateStarPoints(flat, out, &count), 0);
    EXPECT_EQ(GenerateSunPoints(flat, out, &count), 0);
    EXPECT_EQ(GenerateFacePoints(flat, out, &count), 0);
    EXPECT_EQ(GenerateHeartPoints(flat, out, &count), 0);
    EXPECT_EQ(count, -1);
    EXPECT_TRUE(out.empty());
    // The box below is a good 10 by 10 one, so here it is the star's point count of 1 that makes
    // the generator answer 0.
    ShapeHost oneTip(0, 1);
    CPoint3D box[2] = { { 0, 10, 0 }, { 10, 0, 0 } };
    EXPECT_EQ(GenerateStarPoints(box, out, &count), 0);
}

TEST(ShapeOutlines, FourPointStarSquaresItsBox)
{
    // No host is set up, as this star becomes square whatever the regular-shape setting is. The
    // array is not const because the generator writes the squared box back into it.
    CPoint3D box[2] = { { 0, 20, 0 }, { 40, 0, 0 } };
    Points out;
    int count = 0;
    ASSERT_EQ(GenerateFourPointStarPoints(box, out, &count), 1);
    // Side (40 + 20) / 2 = 30, notch d = 30 / 12 = 2.5.
    ExpectOutline(out, count,
        { { 15, 20, 0 }, { 12.5, 7.5, 0 }, { 0, 5, 0 }, { 12.5, 2.5, 0 }, { 15, -10, 0 },
            { 17.5, 2.5, 0 }, { 30, 5, 0 }, { 17.5, 7.5, 0 }, { 15, 20, 0 } },
        1e-12);
    // The top-left corner (0, 20) stays and the other is moved to a side of 30 from it: x = 0 + 30
    // and y = 20 - 30 = -10. A caller that needs the dragged corner afterwards must keep its own
    // copy.
    EXPECT_EQ(box[1].x, 30);
    EXPECT_EQ(box[1].y, -10);
}

TEST(ShapeOutlines, SunFaceAndHeartFromTwoPoints)
{
    ShapeHost host(0, 5);
    Points out = DraggedBox();
    int count = 0;
    ASSERT_EQ(GenerateSunPoints(out.data(), out, &count), 1);
    ExpectOutline(out, count, kSun, kTolerance);
    // The previous outline has overwritten the two corners at the front of the vector, so the box
    // has to be put back before each further shape.
    out = DraggedBox();
    ASSERT_EQ(GenerateFacePoints(out.data(), out, &count), 1);
    ExpectOutline(out, count, kFace, kTolerance);
    out = DraggedBox();
    ASSERT_EQ(GenerateHeartPoints(out.data(), out, &count), 1);
    ExpectOutline(out, count, kHeart, kTolerance);
}

TEST(ShapeOutlines, HeartLobesTouchTheLinesToTheTip)
{
    ShapeHost host(1, 5);
    // Half side 16: lobe radius 9, tip 14 below the centre (16, -16), notch
    // sqrt(32) above the lobe centres.
    const CPoint3D box[2] = { { 0, 0, 0 }, { 32, -32, 0 } };
    Points out;
    int count = 0;
    ASSERT_EQ(GenerateHeartPoints(box, out, &count), 1);
    // The chain ends with the straight side from the tip to the right lobe. As a cubic that side
    // takes the last four points, so the tip is at count - 4 and the tangent point f1 at count -
    // 1. c1 is the right lobe's centre, one radius of 9 in from the box's right and top sides: (32
    // - 9, 0 - 9).
    const CPoint3D tip = out[count - 4], f1 = out[count - 1], c1(23, -9, 0);
    EXPECT_NEAR(tip.x, 16, 1e-12);
    EXPECT_NEAR(tip.y, -30, 1e-12);
    EXPECT_NEAR(std::hypot(f1.x - c1.x, f1.y - c1.y), 9, 1e-9);
    // A tangent stands at right angles to the radius at the point it touches, so the dot product
    // of the radius to f1 and the line from f1 to the tip has to vanish.
    EXPECT_NEAR((f1.x - c1.x) * (tip.x - f1.x) + (f1.y - c1.y) * (tip.y - f1.y), 0, 1e-9)
        << "the line from the tip is tangent to the lobe";
    // The notch is searched for by place, since its index depends on how many pieces a lobe is cut
    // into. Each lobe centre is 7 to the side of the middle line, so the circles of radius 9 cross
    // it sqrt(81 - 49) = sqrt(32) above the centres.
    bool notch = false;
    for (int i = 0; i < count; ++i)
        notch |= std::fabs(out[i].x - 16) < 1e-9
            && std::fabs(out[i].y - (-9 + std::sqrt(32.0))) < 1e-9;
    EXPECT_TRUE(notch);
    EXPECT_EQ(out[0].x, f1.x);
    EXPECT_EQ(out[0].y, f1.y);
}

TEST(ShapeOutlines, BoxOutlines)
{
    // A regular box takes the mean of its two sides: 4 by 2 becomes 3 by 3, the first corner (5,
    // 5) stays and the other goes to (2, 8). With three points the first two are one side, and the
    // third is the corner next to the first; the fourth is (6, 8) + (-4, 3) = (2, 11).
    const struct {
        const char* what;
        int regular;
        Points in;
        Points expected;
    } cases[] = {
        { "two corners", 0, { { 5, 5, 0 }, { 1, 9, 0 } },
            { { 1, 9, 0 }, { 5, 9, 0 }, { 5, 5, 0 }, { 1, 5, 0 }, { 1, 9, 0 } } },
        { "two corners, regular", 1, { { 5, 5, 0 }, { 1, 7, 0 } },
            { { 2, 8, 0 }, { 5, 8, 0 }, { 5, 5, 0 }, { 2, 5, 0 }, { 2, 8, 0 } } },
        { "a side and the opposite side", 0, { { 0, 0, 0 }, { 6, 8, 0 }, { -4, 3, 0 } },
            { { 0, 0, 0 }, { 6, 8, 0 }, { 2, 11, 0 }, { -4, 3, 0 }, { 0, 0, 0 } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ShapeHost host(c.regular, 5);
        Points out;
        int count = 0;
        ASSERT_EQ(GenerateBoxOutline(c.in.data(), static_cast<int>(c.in.size()), out, &count), 1);
        ExpectOutline(out, count, c.expected, 1e-12);
    }
    Points out;
    int count = 0;
    const CPoint3D one(1, 1, 0);
    EXPECT_EQ(GenerateBoxOutline(&one, 1, out, &count), 0);
}

TEST(ShapeOutlines, MoonFromTheCommandsPoints)
{
    // The Moon command's points for the box (0, 20)-(40, 0): d = 30, horns at
    // the top-left corner and d below it, the outer arc through (d, 20 - d/2),
    // the inner through (d/2, 20 - d/2).
    Points moon = { { 15, 5, 0 }, { 0, 20, 0 }, { 30, 5, 0 }, { 0, -10, 0 } };
    // The count goes in as the number of command points and comes back as the length of the chain,
    // which replaces those points in the same vector.
    int count = 4;
    ASSERT_EQ(GenerateMoonPoints(moon, &count, 0), 1);
    ExpectOutline(moon, count, kMoonChain, kTolerance);

    // The inner arc's middle point now lies on the line x = 0 through both horns. Three points on
    // a line have no circle, so the moon is refused and the count keeps its 4.
    Points straight = { { 0, 5, 0 }, { 0, 20, 0 }, { 30, 5, 0 }, { 0, -10, 0 } };
    count = 4;
    EXPECT_EQ(GenerateMoonPoints(straight, &count, 1), 0) << "collinear inner arc";
    EXPECT_EQ(count, 4);
}

TEST(ArcToBezierChain, OneSegmentPerQuarterAndOneForTheRest)
{
    const struct {
        double sweep; // degrees
        int count;
    } cases[] = { { 90, 4 }, { 180, 7 }, { 100, 7 }, { 30, 4 }, { 270, 10 }, { 0, 0 } };
    // A chain of n pieces has 3n + 1 points, so 100 degrees gives 7 and 270 gives 10, while a zero
    // sweep gives none at all. A sweep of 90 worked out again from coordinates may come out a hair
    // above a quarter and still must not add a sliver of a piece.
    for (const auto& c : cases) {
        // The start angle of 0.3 radians keeps the ends of the pieces off the axes, where a
        // mistake in sine or cosine could hide behind a zero.
        const double a0 = 0.3, a1 = a0 + c.sweep * std::acos(-1.0) / 180;
        const CPoint3D centre(2, 3, 0);
        CPoint3D start(2 + 5 * std::cos(a0), 3 + 5 * std::sin(a0), 4);
        start.flag = 6;
        // Outside the start's radius; a zero sweep ends on the start itself.
        const CPoint3D end
            = c.sweep == 0 ? start : CPoint3D(2 + 7 * std::cos(a1), 3 + 7 * std::sin(a1), 0);
        Points out;
        int count = -1;
        ArcToBezierChain(start, end, centre, out, &count);
        ASSERT_EQ(count, c.count) << c.sweep;
        if (count == 0)
            continue;
        EXPECT_EQ(out[0].flag, 6) << "the first point is a copy of the start";
        // The end lies at radius 7 while the arc has the start's radius of 5, so an unchanged x
        // proves that the end is copied and not moved onto the circle. The loop below stops short
        // of this point for that reason.
        EXPECT_EQ(out[count - 1].x, end.x) << "the last point is a copy of the end";
        // Segment ends lie on the circle of the start's radius.
        for (int i = 3; i < count - 1; i += 3)
            EXPECT_NEAR(std::hypot(out[i].x - 2, out[i].y - 3), 5, 1e-9) << c.sweep;
    }
    Points out;
    int count = -1;
    ArcToBezierChain(
        CPoint3D(std::nan(""), 0, 0), CPoint3D(1, 0, 0), CPoint3D(0, 0, 0), out, &count);
    // Unlike the shape generators, which leave the count alone when they refuse, this routine sets
    // it to 0 for input it cannot use.
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(out.empty());
    ArcToBezierChain(
        CPoint3D(1 + 10 * std::cos(0.5235987755983), 2 + 10 * std::sin(0.5235987755983), 0),
        CPoint3D(1 + 10 * std::cos(2.2689280275926), 2 + 10 * std::sin(2.2689280275926), 0),
        CPoint3D(1, 2, 0), out, &count);
    ExpectOutline(out, count, kArc100, kTolerance);
}

TEST(EllipseBezierPoints, BoxWithAVerticalSecondSide)
{
    // p1 -> p2 runs straight down: the axis is taken at a quarter turn, so the
    // outline starts at the top of the box, not the bottom.
    Points out;
    int count = 0;
    EllipseBezierPoints(CPoint3D(0, 4, 0), CPoint3D(10, 4, 0), CPoint3D(10, 0, 0), out, &count);
    // Four quarter pieces with shared ends make 4 * 3 + 1 points. Point 3, the end of the first
    // quarter, is at the left of the box, so the outline runs anticlockwise from the top.
    ASSERT_EQ(count, 13);
    EXPECT_NEAR(out[0].x, 5, 1e-12);
    EXPECT_NEAR(out[0].y, 4, 1e-12);
    EXPECT_NEAR(out[3].x, 0, 1e-12);
    EXPECT_NEAR(out[3].y, 2, 1e-12);
    EXPECT_NEAR(out[1].x, 5 - 2.3 * 0.707 / 3 * 5, 1e-12) << "control point along the tangent";
    EXPECT_EQ(out[12].x, out[0].x);
}
