// Segment clipping against the rectangle (0, 0)-(100, 100).
#include "render/polyline.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>

namespace {

struct ClipCase {
    const char* name;
    CPoint3D p1, p2;
    int result;
    CPoint3D e1, e2; // expected points after the call
};

void PrintTo(const ClipCase& c, std::ostream* os)
{
    *os << c.name;
}

const ClipCase kCases[] = {
    { "inside", { 10, 10, 0 }, { 90, 90, 0 }, 0, { 10, 10, 0 }, { 90, 90, 0 } },
    // The inside first point is exchanged with the outside one, which is cut.
    { "first_inside", { 50, 50, 0 }, { 150, 50, 0 }, 0, { 100, 50, 0 }, { 50, 50, 0 } },
    // Cut at x = xmin first, then, still high, at y = ymax.
    { "corner_left_high", { -50, 200, 0 }, { 50, 50, 0 }, 0, { 50.0 / 3.0, 100, 0 },
        { 50, 50, 0 } },
    { "both_left_crossing_ymin", { -10, -50, 0 }, { -5, 50, 0 }, -1, { -10, -50, 0 },
        { -5, 50, 0 } },
    { "both_above", { 10, 120, 0 }, { 90, 130, 0 }, -1, { 10, 120, 0 }, { 90, 130, 0 } },
    { "vertical_through", { 50, -50, 0 }, { 50, 150, 0 }, 0, { 50, 100, 0 }, { 50, 0, 0 } },
    // Steeper than 1e20 counts as vertical; cut at the top and bottom only.
    { "near_vertical_through", { 50, -50, 0 }, { 50 + 1e-19, 150, 0 }, 0, { 50 + 1e-19, 100, 0 },
        { 50, 0, 0 } },
    // Counted as vertical yet lying only left of the rectangle: it must still
    // end, on the left edge.
    { "near_vertical_beside", { -1e-30, 50, 0 }, { 0, 60, 0 }, 0, { 0, 50, 0 }, { 0, 60, 0 } },
    { "steep_falling_beside", { -1e-30, 50, 0 }, { 0, 40, 0 }, 0, { 0, 50, 0 }, { 0, 40, 0 } },
};

class ClipSegment : public ::testing::TestWithParam<ClipCase> { };

TEST_P(ClipSegment, CutsToTheRectangle)
{
    const ClipCase& c = GetParam();
    CPoint3D p1 = c.p1, p2 = c.p2;
    p1.flag = 7.0;
    EXPECT_EQ(ClipSegmentToRect(p1, p2, 0, 0, 100, 100), c.result);
    EXPECT_NEAR(p1.x, c.e1.x, 1e-9);
    EXPECT_NEAR(p1.y, c.e1.y, 1e-9);
    EXPECT_NEAR(p2.x, c.e2.x, 1e-9);
    EXPECT_NEAR(p2.y, c.e2.y, 1e-9);
    // Whole records are exchanged; only x and y are cut.
    EXPECT_EQ(p1.flag + p2.flag, 7.0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClipSegment, ::testing::ValuesIn(kCases),
    [](const auto& info) { return info.param.name; });

TEST(ClipSegmentBadInput, NonFiniteCoordinatesEnd)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const CPoint3D cases[][2] = {
        { { nan, 50, 0 }, { 50, 50, 0 } },
        { { -inf, 50, 0 }, { 50, 50, 0 } },
        { { 50, inf, 0 }, { 50, -inf, 0 } },
        { { -inf, -inf, 0 }, { inf, inf, 0 } },
    };
    for (const auto& c : cases) {
        CPoint3D p1 = c[0], p2 = c[1];
        int result = ClipSegmentToRect(p1, p2, 0, 0, 100, 100);
        EXPECT_TRUE(result == 0 || result == -1);
    }
}

} // namespace
