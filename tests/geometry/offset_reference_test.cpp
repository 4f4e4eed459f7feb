// The offset routine against its slow yardstick on a table of outlines, and
// the offset of finely drawn circles.
#include "geometry/entity_tessellation.h"
#include "geometry/offset_polyline.h"
#include "geometry/shape_outlines.h"
#include "geometry/spline_points.h"

#include "offset_reference.h"
#include "point_lists.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

// Radians in one full circle.
constexpr double kTurn = 6.283185307179586;

// The callback gets both the angle and the index, so a radius can vary smoothly (the wavy ring) or
// alternate between vertices (the stars). Points run counter-clockwise from the positive x axis,
// and the first is not repeated at the end.
Points Polar(int n, double (*radius)(double angle, int i))
{
    Points points;
    for (int i = 0; i < n; ++i) {
        const double a = kTurn * i / n;
        const double r = radius(a, i);
        points.emplace_back(r * std::cos(a), r * std::sin(a), 0.0);
    }
    return points;
}

// Turns a counter-clockwise outline clockwise and also makes the last vertex the first, so the
// offset side and the starting point both change.
Points Reversed(Points points)
{
    return Points(points.rbegin(), points.rend());
}

// Uniform in [0, 1) from the generator's raw output, the same on every
// standard library.
double Unit(std::mt19937& random)
{
    // The raw output is at most 2^32 - 1, so dividing by 2^32 stays below 1. A standard
    // distribution object may map the same output differently in each library.
    return static_cast<double>(random()) / 4294967296.0;
}

// A polygon around the origin with its vertices at random radii, in order of
// angle: concave in many places but never crossing itself.
Points RandomStarShaped(std::mt19937& random, int n)
{
    Points points;
    for (int i = 0; i < n; ++i) {
        // The random shift stays under 0.8 of a slot, so angles strictly rise and the outline
        // cannot cross itself. With n = 8 a slot is 45 degrees and the shift is below 36.
        const double a = kTurn * (i + 0.8 * Unit(random)) / n;
        const double r = 20.0 + 60.0 * Unit(random);
        points.emplace_back(r * std::cos(a), r * std::sin(a), 0.0);
    }
    return points;
}

// Vertices anywhere in a square: an outline that crosses itself often.
Points RandomScatter(std::mt19937& random, int n)
{
    Points points;
    for (int i = 0; i < n; ++i)
        points.emplace_back(100.0 * Unit(random), 100.0 * Unit(random), 0.0);
    return points;
}

// Out along one spiral and back along another a little further out.
Points SpiralBand(int turns, int perTurn)
{
    Points out, back;
    const int n = turns * perTurn;
    for (int i = 0; i <= n; ++i) {
        const double a = kTurn * i / perTurn;
        // The radius grows by about 18.85 per turn and the way back runs 4 further out, leaving a
        // gap of about 14.85 between windings. Distances of 3 and 9 exceed half the band's width,
        // and 9 also exceeds half the gap.
        const double r = 5.0 + 3.0 * a;
        out.emplace_back(r * std::cos(a), r * std::sin(a), 0.0);
        back.emplace_back((r + 4.0) * std::cos(a), (r + 4.0) * std::sin(a), 0.0);
    }
    // Appending the outer spiral backwards joins the two at their outer ends, so the points form
    // one loop rather than two strands.
    out.insert(out.end(), back.rbegin(), back.rend());
    return out;
}

struct Shape {
    std::string name;
    Points points;
};

// The outlines leave out the closing point, so the same list serves for the closed and the open
// cases.
std::vector<Shape> Shapes()
{
    std::vector<Shape> shapes = {
        { "square", Make({ { 0, 0 }, { 40, 0 }, { 40, 40 }, { 0, 40 } }) },
        { "heptagon", Polar(7, [](double, int) { return 30.0; }) },
        { "circle of 400", Polar(400, [](double, int) { return 100.0; }) },
        { "notch",
            Make({ { 0, 0 }, { 0, 40 }, { 18, 40 }, { 18, 16 }, { 22, 16 }, { 22, 40 }, { 40, 40 },
                { 40, 0 } }) },
        { "rooms",
            Make({ { 0, 0 }, { 24, 0 }, { 24, 9 }, { 48, 9 }, { 48, 0 }, { 72, 0 }, { 72, 24 },
                { 48, 24 }, { 48, 15 }, { 24, 15 }, { 24, 24 }, { 0, 24 } }) },
        // Two squares meeting at a corner, the outline passing it twice.
        { "corner-touching squares",
            Make({ { 0, 0 }, { 20, 0 }, { 20, 20 }, { 40, 20 }, { 40, 40 }, { 20, 40 }, { 20, 20 },
                { 0, 20 } }) },
        // A keyhole whose slot closes to a single point of contact.
        { "keyhole",
            Make({ { 0, 0 }, { 40, 0 }, { 40, 40 }, { 20, 40 }, { 20, 20 }, { 20, 40 },
                { 0, 40 } }) },
        { "five-point star", Polar(10, [](double, int i) { return i % 2 ? 16.0 : 40.0; }) },
        { "deep twelve-point star", Polar(24, [](double, int i) { return i % 2 ? 6.0 : 50.0; }) },
        { "pentagram",
            Make({ { 0, 40 }, { 23.5, -32.4 }, { -38, 12.4 }, { 38, 12.4 }, { -23.5, -32.4 } }) },
        { "wavy ring",
            Polar(1000, [](double a, int) { return 100.0 + 8.0 * std::sin(40.0 * a); }) },
        { "spiral band", SpiralBand(3, 60) },
        // Each repeat lies within 1e-5 of the point before it, the second
        // not of the corner: both go from a contour outline.
        { "square with repeats",
            Make({ { 0, 0 }, { 40, 0 }, { 40, 40 }, { 40, 40 + 6e-6 }, { 40, 40 + 12e-6 },
                { 0, 40 } }) },
        { "zigzag",
            Make({ { 0, 0 }, { 5, 10 }, { 10, 0 }, { 15, 10 }, { 20, 0 }, { 25, 10 }, { 30, 0 },
                { 30, -20 } }) },
    };
    // About 2.4 turns with the radius growing from 2 to 46.85. When it is treated as closed, the
    // joining segment cuts across the windings.
    Points openSpiral;
    for (int i = 0; i < 300; ++i) {
        const double a = 0.05 * i;
        openSpiral.emplace_back((2 + 3 * a) * std::cos(a), (2 + 3 * a) * std::sin(a), 0.0);
    }
    shapes.push_back({ "spiral", openSpiral });
    // One generator with a fixed seed feeds all the random shapes in turn, so changing a size or
    // the order here also changes the shapes drawn after it.
    std::mt19937 random(13);
    for (int n : { 8, 30, 200 })
        shapes.push_back(
            { "random star-shaped " + std::to_string(n), RandomStarShaped(random, n) });
    for (int n : { 6, 20, 100 })
        shapes.push_back({ "random scatter " + std::to_string(n), RandomScatter(random, n) });
    return shapes;
}

struct OffsetCase {
    std::string name;
    Points points;
    int closed;
    double distance;
};

// GoogleTest finds this by argument lookup and prints the name for a failing case instead of the
// raw bytes of the struct.
void PrintTo(const OffsetCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<OffsetCase> OffsetCases()
{
    std::vector<OffsetCase> cases;
    for (const Shape& shape : Shapes()) {
        // Each shape runs in both directions, closed and open, at six signed distances: 24 cases a
        // shape, 504 for the 21 shapes.
        for (const bool reverse : { false, true }) {
            for (const int closed : { 1, 0 }) {
                for (const double d : { 0.5, 3.0, 9.0, -0.5, -3.0, -9.0 }) {
                    std::string name = shape.name + (reverse ? " reversed" : "")
                        + (closed ? " closed" : " open") + " at " + std::to_string(d);
                    cases.push_back({ std::move(name),
                        reverse ? Reversed(shape.points) : shape.points, closed, d });
                }
            }
        }
    }
    return cases;
}

class OffsetMatchesReference : public testing::TestWithParam<OffsetCase> { };

TEST_P(OffsetMatchesReference, SamePoints)
{
    const OffsetCase& c = GetParam();
    const int count = static_cast<int>(c.points.size());
    // Both lists start with the same stale point, so a routine that clears its result and one that
    // appends to it would not compare equal.
    Points expected = Make({ { -1, -1 } }), actual = expected;
    const int expectedDone
        = ReferenceOffsetPolyline(c.points.data(), count, expected, c.closed, c.distance);
    // The return values must agree too, so an input that one routine refuses has to be refused by
    // the other.
    ASSERT_EQ(OffsetPolyline(c.points.data(), count, actual, c.closed, c.distance), expectedDone);
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        const CPoint3D& a = actual[i];
        const CPoint3D& e = expected[i];
        // Compared exactly, without a tolerance: the faster routine must arrive at the same
        // doubles and the same flag, so even reordering its arithmetic can fail here.
        ASSERT_TRUE(a.x == e.x && a.y == e.y && a.z == e.z && a.flag == e.flag)
            << "point " << i << ": " << a.x << ", " << a.y << " code " << a.flag << " instead of "
            << e.x << ", " << e.y << " code " << e.flag;
    }
}

TEST_P(OffsetMatchesReference, SameContourPieces)
{
    const OffsetCase& c = GetParam();
    const int count = static_cast<int>(c.points.size());
    // The contour routines take a side and a size instead of a signed distance: -3.0 becomes the
    // right side at 3.0.
    const int side = c.distance < 0.0 ? kContourRight : kContourLeft;
    // This is the routine's own reverse argument, separate from the cases whose vertices were
    // already put in reverse order.
    for (const int reverse : { 0, 1 }) {
        SCOPED_TRACE(reverse ? "reversed" : "in order");
        std::vector<Points> expected, actual;
        // The sink copies each piece into its own list, so the number of pieces, their order and
        // their points can be compared after both routines have run.
        ReferenceContourOutline([&](const CPoint3D* p, int n) { expected.emplace_back(p, p + n); },
            c.points.data(), count, c.closed, std::fabs(c.distance), side, reverse);
        MakeContourOutline([&](const CPoint3D* p, int n) { actual.emplace_back(p, p + n); },
            c.points.data(), count, c.closed, std::fabs(c.distance), side, reverse);
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t k = 0; k < actual.size(); ++k) {
            ASSERT_EQ(actual[k].size(), expected[k].size()) << "piece " << k;
            for (std::size_t i = 0; i < actual[k].size(); ++i) {
                const CPoint3D& a = actual[k][i];
                const CPoint3D& e = expected[k][i];
                ASSERT_TRUE(a.x == e.x && a.y == e.y && a.z == e.z && a.flag == e.flag)
                    << "piece " << k << " point " << i << ": " << a.x << ", " << a.y
                    << " instead of " << e.x << ", " << e.y;
            }
        }
    }
}

// Test names may hold only letters, digits and underscores, and must differ within the suite.
// "square closed at -0.500000" becomes "square_closed_at__0_500000"; the doubled underscore left
// by the minus sign keeps it apart from the positive distance.
std::string CaseName(const testing::TestParamInfo<OffsetCase>& info)
{
    std::string name;
    for (const char ch : info.param.name)
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(
    Outlines, OffsetMatchesReference, testing::ValuesIn(OffsetCases()), CaseName);

// A circle of radius 100 drawn with 16,000 points turns by only about 6e-7
// (in doubled area) at each vertex: its corners are real turns all the same.
struct CircleCase {
    const char* name;
    bool clockwise;
    // Positive moves to the left of the direction of travel: into a counter-clockwise circle (100
    // to 98) and out of a clockwise one (100 to 102).
    double distance;
    double radius;
};

void PrintTo(const CircleCase& c, std::ostream* os)
{
    *os << c.name;
}

class FineCircleOffset : public testing::TestWithParam<CircleCase> { };

TEST_P(FineCircleOffset, IsTheConcentricCircle)
{
    const CircleCase& c = GetParam();
    const int n = 16000;
    Points circle = Polar(n, [](double, int) { return 100.0; });
    if (c.clockwise)
        circle = Reversed(circle);
    Points result;
    ASSERT_EQ(OffsetPolyline(circle.data(), n, result, 1, c.distance), 1);
    // A few points may go, but if the tiny turns were taken for straight runs, far more of the
    // 16,000 would be missing.
    ASSERT_GE(result.size(), static_cast<std::size_t>(n - 10));
    // A closed result ends on an exact copy of its first point.
    EXPECT_EQ(result.front().x, result.back().x);
    EXPECT_EQ(result.front().y, result.back().y);
    // On the circle of the expected radius and all the way round: no step
    // between neighbours longer than a few source segments.
    double longestStep = 0.0;
    for (std::size_t i = 0; i < result.size(); ++i) {
        // This looks at the vertices only; a result that skipped part of the circle would still
        // pass here, which is why the step length is measured as well.
        ASSERT_NEAR(std::hypot(result[i].x, result[i].y), c.radius, 1e-5) << "point " << i;
        if (i > 0)
            longestStep = std::fmax(longestStep,
                std::hypot(result[i].x - result[i - 1].x, result[i].y - result[i - 1].y));
    }
    // At radius 102 a source segment grows to about 0.040, so the limit is about 0.120.
    EXPECT_LT(longestStep, 3 * kTurn * c.radius / n);
}

INSTANTIATE_TEST_SUITE_P(Radius100, FineCircleOffset,
    testing::Values(CircleCase { "counter-clockwise outward", false, -2.0, 102.0 },
        CircleCase { "counter-clockwise inward", false, 2.0, 98.0 },
        CircleCase { "clockwise outward", true, 2.0, 102.0 },
        CircleCase { "clockwise inward", true, -2.0, 98.0 }),
    [](const testing::TestParamInfo<CircleCase>& info) {
        // Spaces and hyphens are not allowed in test names, so the first case is listed as
        // "counter_clockwise_outward".
        std::string name;
        for (const char* p = info.param.name; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

// Measures to the segments as given, with no joining segment from last to first, so a closed
// outline must repeat its first point. Fewer than two points give 1e300.
double DistanceToPolyline(double x, double y, const Points& line)
{
    double best = 1e300;
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        const double sx = line[i + 1].x - line[i].x, sy = line[i + 1].y - line[i].y;
        const double length2 = sx * sx + sy * sy;
        // The foot of the perpendicular as a fraction of the segment; a zero-length segment takes
        // 0 to avoid dividing by zero.
        double t = length2 > 0.0 ? ((x - line[i].x) * sx + (y - line[i].y) * sy) / length2 : 0.0;
        // Beyond either end the nearest point is the end itself. For the segment (0, 0) to (10, 0)
        // and the point (13, 4), t goes from 1.3 to 1 and the distance is 5.
        t = std::fmax(0.0, std::fmin(1.0, t));
        best = std::fmin(best, std::hypot(x - line[i].x - t * sx, y - line[i].y - t * sy));
    }
    return best;
}

// A heart drawn as a drawing shows it, 13 units tall: its cusp bends through
// segments a few hundredths long, and the inner offset there must still keep
// its distance from the outline all along.
TEST(OffsetPolyline, InnerOffsetOfAFineBendKeepsItsDistance)
{
    const Points box = Make({ { 840, 13 }, { 860.8, 0 } });
    Points heart;
    int count = 0;
    ASSERT_EQ(GenerateHeartPoints(box.data(), heart, &count), 1);
    // Cut to the reported count before and after tessellation, so that no entries beyond it are
    // taken for outline points.
    heart.resize(count);
    TessellateEntity(36 /* heart */, heart, &count, kNoView);
    heart.resize(count);
    ASSERT_GT(count, 40);
    // The distance check relies on this repeated point; without it the closing segment would not
    // be measured.
    ASSERT_TRUE(SameXY(heart.front(), heart.back()));
    Points result;
    ASSERT_EQ(OffsetPolyline(heart.data(), count, result, 1, 1.5), 1);
    for (std::size_t i = 0; i + 1 < result.size(); ++i) {
        // Both ends and the three quarter points are sampled, because a segment can cut too close
        // to the outline between two ends that keep their distance.
        for (int step = 0; step <= 4; ++step) {
            const double x = result[i].x + (result[i + 1].x - result[i].x) * step / 4;
            const double y = result[i].y + (result[i + 1].y - result[i].y) * step / 4;
            ASSERT_GT(DistanceToPolyline(x, y, heart), 1.5 - 1e-9) << "segment " << i;
        }
    }
}

} // namespace
