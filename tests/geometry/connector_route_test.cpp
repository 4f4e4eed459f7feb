// How a connector's end snaps onto an object's side and how its route goes
// around: the expected routes were worked out by hand from the attachment
// frames and checked with a separate Python script (world coordinates).
#include "geometry/connector_route.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Checks connector geometry on hand-placed points: snapping a point to a side of a box, placing it
// along a side by a fraction, turning coordinates into a side's frame and back, building the
// detour between two attached ends, and telling whether a route stays clear of a box. Each TEST_P
// passes one row of its table to the functions and compares the results. The side constants also
// serve as array indexes, in the order left, right, bottom, top, so the expected values rest on
// that order.
struct SnapCase {
    const char* name;
    CPoint3D point;
    int side;
    CPoint3D snapped;
};

void PrintTo(const SnapCase& c, std::ostream* os)
{
    *os << c.name;
}

class SnapToSide : public ::testing::TestWithParam<SnapCase> { };

// The box from (0, 0) to (10, 10), a drawing unit of 1 (the limit half of it).
TEST_P(SnapToSide, MovesThePointOntoTheNearestSideWithinHalfAUnit)
{
    const SnapCase& c = GetParam();
    CPoint3D point = c.point;
    EXPECT_EQ(SnapPointToBoxSide(point, { 0.0, 0.0, 0.0 }, { 10.0, 10.0, 0.0 }, 0.5), c.side);
    EXPECT_DOUBLE_EQ(point.x, c.snapped.x);
    EXPECT_DOUBLE_EQ(point.y, c.snapped.y);
}

// 10.4 is 0.4 from the right side and snaps; 10.6 is 0.6 away and stays. At (9.75, 0.25) right and
// bottom are both exactly 0.25 away, and right wins. (10.3, -0.3) is near the lines of two sides
// but beyond the ends of both, so it is left unmoved.
INSTANTIATE_TEST_SUITE_P(Points, SnapToSide,
    ::testing::Values(
        SnapCase { "point_four_right_snaps", { 10.4, 5.0, 0.0 }, kSideRight, { 10.0, 5.0, 0.0 } },
        SnapCase { "point_six_right_stays", { 10.6, 5.0, 0.0 }, kNoSide, { 10.6, 5.0, 0.0 } },
        SnapCase {
            "tie_bottom_right_takes_right", { 9.75, 0.25, 0.0 }, kSideRight, { 10.0, 0.25, 0.0 } },
        SnapCase {
            "tie_bottom_left_takes_left", { 0.25, 0.25, 0.0 }, kSideLeft, { 0.0, 0.25, 0.0 } },
        SnapCase { "below_snaps_bottom", { 5.0, -0.2, 0.0 }, kSideBottom, { 5.0, 0.0, 0.0 } },
        SnapCase {
            "beyond_the_corner_has_no_side", { 10.3, -0.3, 0.0 }, kNoSide, { 10.3, -0.3, 0.0 } }),
    [](const ::testing::TestParamInfo<SnapCase>& info) { return std::string(info.param.name); });

struct RouteCase {
    const char* name;
    ConnectorAttach start;
    ConnectorAttach end;
    std::vector<std::pair<double, double>> route;
};

void PrintTo(const RouteCase& c, std::ostream* os)
{
    *os << c.name;
}

class Detour : public ::testing::TestWithParam<RouteCase> { };

TEST_P(Detour, FollowsTheShapeOfTheSides)
{
    const RouteCase& c = GetParam();
    CPoint3D out[6];
    const int n = BuildConnectorDetour(c.start, c.end, out);
    // This has to stop the test, since the loop indexes the expected route up to n.
    ASSERT_EQ(n, int(c.route.size()));
    for (int i = 0; i < n; ++i) {
        EXPECT_NEAR(out[i].x, c.route[std::size_t(i)].first, 1e-12) << i;
        EXPECT_NEAR(out[i].y, c.route[std::size_t(i)].second, 1e-12) << i;
    }
}

// Routes that double back first step 4 units clear of a side. Over the top, the crossing lies 4
// past the higher end: 10 + 4 = 14, or 0 + 4 = 4 when the end is lower than the start. A loop from
// top to bottom crosses halfway when the ends are far apart, at 50 for 100, but at 20 for 30,
// where halfway would be 15. In side_top_to_right_close_below_left, 4 out from the end would be x
// = -6, so the start's own 4 decides.
INSTANTIATE_TEST_SUITE_P(Sides, Detour,
    ::testing::Values(RouteCase { "over_top_to_top_thirty_right_ten_up", { kSideTop, 0, 0 },
                          { kSideTop, 30, 10 }, { { 0, 0 }, { 0, 14 }, { 30, 14 }, { 30, 10 } } },
        RouteCase { "loop_top_to_top_ten_right_higher", { kSideTop, 0, 0 }, { kSideTop, 10, 5 },
            { { 0, 0 }, { 0, 4 }, { -20, 4 }, { -20, 9 }, { 10, 9 }, { 10, 5 } } },
        RouteCase { "loop_top_to_top_ten_right_lower", { kSideTop, 0, 0 }, { kSideTop, 10, -5 },
            { { 0, 0 }, { 0, 4 }, { 20, 4 }, { 20, -1 }, { 10, -1 }, { 10, -5 } } },
        RouteCase { "step_right_to_left", { kSideRight, 0, 0 }, { kSideLeft, 50, 30 },
            { { 0, 0 }, { 4, 0 }, { 4, 30 }, { 50, 30 } } },
        RouteCase { "corner_top_to_left", { kSideTop, 0, 0 }, { kSideLeft, 30, 20 },
            { { 0, 0 }, { 0, 20 }, { 30, 20 } } },
        RouteCase { "loop_top_to_bottom_hundred_right", { kSideTop, 0, 0 },
            { kSideBottom, 100, -30 },
            { { 0, 0 }, { 0, 4 }, { 50, 4 }, { 50, -34 }, { 100, -34 }, { 100, -30 } } },
        RouteCase { "loop_top_to_bottom_hundred_left", { kSideTop, 0, 0 },
            { kSideBottom, -100, -30 },
            { { 0, 0 }, { 0, 4 }, { -50, 4 }, { -50, -34 }, { -100, -34 }, { -100, -30 } } },
        RouteCase { "loop_top_to_bottom_thirty_right", { kSideTop, 0, 0 }, { kSideBottom, 30, -30 },
            { { 0, 0 }, { 0, 4 }, { 20, 4 }, { 20, -34 }, { 30, -34 }, { 30, -30 } } },
        RouteCase { "side_bottom_to_right_turned", { kSideBottom, 10, 10 }, { kSideRight, 40, -20 },
            { { 10, 10 }, { 10, 6 }, { 44, 6 }, { 44, -20 }, { 40, -20 } } },
        RouteCase { "over_top_to_top_thirty_right_ten_down", { kSideTop, 0, 0 },
            { kSideTop, 30, -10 }, { { 0, 0 }, { 0, 4 }, { 30, 4 }, { 30, -10 } } },
        RouteCase { "corner_top_to_right_up_left", { kSideTop, 0, 0 }, { kSideRight, -30, 20 },
            { { 0, 0 }, { 0, 20 }, { -30, 20 } } },
        RouteCase { "side_top_to_right_beyond_it", { kSideTop, 0, 0 }, { kSideRight, 30, 20 },
            { { 0, 0 }, { 0, 4 }, { 34, 4 }, { 34, 20 }, { 30, 20 } } },
        RouteCase { "side_top_to_right_close_below_left", { kSideTop, 0, 0 },
            { kSideRight, -10, -5 }, { { 0, 0 }, { 0, 4 }, { 4, 4 }, { 4, -5 }, { -10, -5 } } },
        RouteCase { "side_top_to_left_close_below_right", { kSideTop, 0, 0 }, { kSideLeft, 10, -5 },
            { { 0, 0 }, { 0, 4 }, { -4, 4 }, { -4, -5 }, { 10, -5 } } },
        RouteCase { "side_left_to_bottom_turned", { kSideLeft, 0, 0 }, { kSideBottom, -30, -40 },
            { { 0, 0 }, { -4, 0 }, { -4, -44 }, { -30, -44 }, { -30, -40 } } }),
    [](const ::testing::TestParamInfo<RouteCase>& info) { return std::string(info.param.name); });

TEST(AttachFrame, TurnsThereAndBackForEverySide)
{
    for (int side = 0; side < 4; ++side) {
        const ConnectorAttach attach { side, 3.0, -7.0 };
        CPoint3D p(11.0, 2.5, 9.0);
        TransformAttachFrame(0, attach, p);
        // One unit straight out of the side is v = 1.
        CPoint3D out(0.0, 1.0, 0.0);
        TransformAttachFrame(1, attach, out);
        // Outward directions by side index: for side 3, the top, one unit out from (3, -7) is (3,
        // -6).
        const double dx[4] = { -1, 1, 0, 0 }, dy[4] = { 0, 0, -1, 1 };
        EXPECT_DOUBLE_EQ(out.x, 3.0 + dx[side]) << side;
        EXPECT_DOUBLE_EQ(out.y, -7.0 + dy[side]) << side;
        TransformAttachFrame(1, attach, p);
        EXPECT_DOUBLE_EQ(p.x, 11.0) << side;
        EXPECT_DOUBLE_EQ(p.y, 2.5) << side;
        EXPECT_EQ(p.z, 9.0) << side;
    }
}

struct SideCase {
    const char* name;
    int side;
    double x, y;
    double along;
};

void PrintTo(const SideCase& c, std::ostream* os)
{
    *os << c.name;
}

class PlaceOnSide : public ::testing::TestWithParam<SideCase> { };

// The box from (10, 30) to (50, 50).
TEST_P(PlaceOnSide, GoesThereAndBackAsAFraction)
{
    const SideCase& c = GetParam();
    // The box is given as left, top, width and height with y growing upward, so its bottom is 50 -
    // 20 = 30.
    const EntityBox box { 10.0, 50.0, 40.0, 20.0 };
    EXPECT_DOUBLE_EQ(FractionAlongSide(box, c.side, c.x, c.y), c.along);
    CPoint3D point(0.0, 0.0, 7.0);
    // A place past an end does not come back as given: (70, 30) is held to 1.0 and returns as the
    // corner (50, 30).
    PointOnSide(box, c.side, c.along, point);
    const double xs[4] = { 10, 50, 10 + 40 * c.along, 10 + 40 * c.along };
    const double ys[4] = { 30 + 20 * c.along, 30 + 20 * c.along, 30, 50 };
    EXPECT_DOUBLE_EQ(point.x, xs[c.side]);
    EXPECT_DOUBLE_EQ(point.y, ys[c.side]);
    EXPECT_EQ(point.z, 7.0);
}

// Fractions run rightward and upward: y = 35 on the left gives (35 - 30) / 20 = 0.25. x = 70 would
// give 1.5 and is held to 1, and a NaN coordinate gives 0.5, so the point placed from it is still
// finite.
INSTANTIATE_TEST_SUITE_P(Sides, PlaceOnSide,
    ::testing::Values(SideCase { "bottom_quarter", kSideBottom, 20, 30, 0.25 },
        SideCase { "top_right_end", kSideTop, 50, 50, 1.0 },
        SideCase { "left_quarter_up", kSideLeft, 10, 35, 0.25 },
        SideCase { "right_three_quarters_up", kSideRight, 50, 45, 0.75 },
        SideCase { "beyond_the_end_is_held_to_it", kSideBottom, 70, 30, 1.0 },
        SideCase { "before_the_start_is_held_to_it", kSideRight, 50, -5, 0.0 },
        SideCase { "not_a_number_takes_the_middle", kSideTop, std::nan(""), 50, 0.5 }),
    [](const ::testing::TestParamInfo<SideCase>& info) { return std::string(info.param.name); });

// With width and height 0 a plain division would be 0 / 0, which is not a number.
TEST(PlaceOnSide, ASideOfNoLengthTakesItsMiddle)
{
    const EntityBox flat { 10.0, 50.0, 0.0, 0.0 };
    for (int side = 0; side < 4; ++side)
        EXPECT_EQ(FractionAlongSide(flat, side, 10.0, 50.0), 0.5) << side;
}

TEST(RouteClear, TouchingTheShrunkBoxIsInTheWay)
{
    const EntityBox box { 0.0, 10.0, 10.0, 10.0 };
    const CPoint3D beside[2] = { { 9.6, 20.0, 0 }, { 30.0, 30.0, 0 } };
    EXPECT_TRUE(IsRouteClear(beside, 2, box, 0.5));
    // Shrunk by 0.5, the box ends at x = 9.5. The line itself crosses y = 9.5 near x = 13.8, away
    // from the box, so what touches is the route's extent, x from 9.5 to 30 and y from -30 to 30.
    // Extents that share only an edge count as in the way.
    const CPoint3D touching[2] = { { 9.5, 20.0, 0 }, { 30.0, -30.0, 0 } };
    EXPECT_FALSE(IsRouteClear(touching, 2, box, 0.5));
}

} // namespace
