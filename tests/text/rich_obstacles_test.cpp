// Obstacles of a text box: the free spans of a band and how far a line
// moves down past them.
#include "rich_support.h"
#include "text/rich/rect_list.h"

#include "platform/gdi_objects.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Fills rectangle lists through Add or from a region and compares their results with exact
// numbers. One parameterized body runs the table of bands and compares the free spans it gets; the
// remaining tests cover the clearance below a position, reading a region, and moving or mapping
// the stored rectangles. Initializing this constant registers the shared environment before the
// tests start, so nothing needs to read it.
[[maybe_unused]] const bool g_env = rich_test::RegisterEnvironment();

using Spans = std::vector<std::pair<int, int>>;

struct SpanCase {
    const char* name;
    std::vector<CRect> obstacles;
    Spans expected; // left and right edge of each span
};

// GoogleTest finds this overload through the type's namespace and prints the case name instead of
// the bytes of the struct.
void PrintTo(const SpanCase& c, std::ostream* os)
{
    *os << c.name;
}

// Bands run from y 10 to 30 across the bounds 0..200.
const CRect kBounds(0, 0, 200, 400);

const SpanCase kSpanCases[] = {
    { "NoObstacle", {}, { { 0, 200 } } },
    { "ObstacleAboveTheBand", { CRect(50, 0, 80, 10) }, { { 0, 200 } } },
    { "ObstacleBelowTheBand", { CRect(50, 30, 80, 60) }, { { 0, 200 } } },
    { "Middle", { CRect(80, 0, 120, 100) }, { { 0, 80 }, { 120, 200 } } },
    { "TwoOverlappingMerge", { CRect(60, 0, 100, 100), CRect(90, 20, 130, 25) },
        { { 0, 60 }, { 130, 200 } } },
    { "OverlapFoundOnlyAfterSorting",
        { CRect(150, 0, 170, 50), CRect(40, 0, 60, 50), CRect(55, 0, 155, 50) },
        { { 0, 40 }, { 170, 200 } } },
    { "TwoApart", { CRect(120, 0, 140, 100), CRect(40, 0, 60, 100) },
        { { 0, 40 }, { 60, 120 }, { 140, 200 } } },
    { "CoversTheLeft", { CRect(-10, 0, 70, 100) }, { { 70, 200 } } },
    { "StartsAtTheLeftEdge", { CRect(0, 0, 70, 100) }, { { 70, 200 } } },
    { "CoversTheRight", { CRect(150, 0, 260, 100) }, { { 0, 150 } } },
    { "CoversTheWholeBand", { CRect(-5, 0, 205, 100) }, { { 200, 200 } } }, // no room
    { "LeftAndRight", { CRect(0, 0, 30, 100), CRect(170, 0, 200, 100) }, { { 30, 170 } } },
};

class RichFreeSpans : public ::testing::TestWithParam<SpanCase> { };

TEST_P(RichFreeSpans, LeaveTheRightSpansFree)
{
    const SpanCase& c = GetParam();
    CTRectList obstacles;
    for (const CRect& r : c.obstacles)
        obstacles.Add(r);
    CTRectList spans;
    spans.Add(CRect(1, 2, 3, 4)); // cleared first
    // The second argument is a height, so top 10 and height 20 give the bottom of 30 expected
    // below.
    obstacles.GetFreeSpans(10, 20, kBounds, spans);
    Spans got;
    for (const CRect& s : spans.Rects()) {
        got.emplace_back(s.left, s.right);
        EXPECT_EQ(s.top, 10);
        EXPECT_EQ(s.bottom, 30);
    }
    EXPECT_EQ(got, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, RichFreeSpans, ::testing::ValuesIn(kSpanCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RichObstacles, ClearanceBelowReachesJustPastTheObstacles)
{
    CTRectList obstacles;
    // With nothing to pass, the result is 1 rather than 0.
    EXPECT_EQ(obstacles.ClearanceBelow(10), 1);
    obstacles.Add(CRect(-5, 0, 205, 50));
    obstacles.Add(CRect(0, 5, 10, 70));
    obstacles.Add(CRect(0, 100, 10, 170));
    // The distance is bottom - y + 1: 70 - 10 + 1 = 61, where the first rectangle alone would give
    // 50 - 10 + 1 = 41.
    EXPECT_EQ(obstacles.ClearanceBelow(10), 61) << "the deeper of the two spanning it";
    EXPECT_EQ(obstacles.ClearanceBelow(60), 11);
    EXPECT_EQ(obstacles.ClearanceBelow(70), 1) << "the bottom edge still counts";
    EXPECT_EQ(obstacles.ClearanceBelow(80), 1) << "none spans it";
    EXPECT_EQ(obstacles.ClearanceBelow(-1), 1);
}

TEST(RichObstacles, ARegionGivesItsRectangles)
{
    CRgn empty;
    ASSERT_TRUE(empty.CreateRectRgn(0, 0, 0, 0));
    EXPECT_TRUE(CTRectList(empty).IsEmpty());

    CRgn a, b, both;
    ASSERT_TRUE(a.CreateRectRgn(10, 10, 50, 20));
    ASSERT_TRUE(b.CreateRectRgn(0, 40, 30, 60));
    both.CombineRgn(&a, &b, RGN_OR);
    CTRectList list(both);
    // The two areas share no rows, so the region keeps them as separate rectangles, the upper one
    // first.
    ASSERT_EQ(list.GetSize(), 2u);
    EXPECT_EQ(list[0], CRect(10, 10, 50, 20));
    EXPECT_EQ(list[1], CRect(0, 40, 30, 60));
}

TEST(RichObstacles, MovesAndMapsEveryRectangle)
{
    CTRectList list;
    list.Add(CRect(10, 20, 30, 40));
    list.Add(CRect(0, 0, 5, 5));
    list.Offset(-10, 5);
    EXPECT_EQ(list[0], CRect(0, 25, 20, 45));
    EXPECT_EQ(list[1], CRect(-10, 5, -5, 10));

    rich_test::Canvas canvas;
    canvas.dc.SetViewportOrg(100, 50); // device = logical + (100, 50)
    // Window and viewport extents are equal in the canvas, so mapping only shifts: left 0 becomes
    // 100 and top 25 becomes 75.
    list.LPtoDP(canvas.dc);
    EXPECT_EQ(list[0], CRect(100, 75, 120, 95));
    list.DPtoLP(canvas.dc);
    EXPECT_EQ(list[1], CRect(-10, 5, -5, 10));

    list.Sort();
    EXPECT_EQ(list[0].left, -10);
}

} // namespace
