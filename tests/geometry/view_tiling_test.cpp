/*
 * Checks how a drawing area is divided into view tiles, each with a corner, a size and a zoom, for
 * a numbered layout. A helper runs the calculation for a given width and height and gathers its
 * parallel output arrays in one value, from which the tests build rectangles. A table of layouts
 * is checked pixel by pixel for gaps and overlaps, while single tests pin exact rectangles and the
 * handling of remainders. The last test takes the area from a frame context, which must be
 * installed before the call and removed before its object is destroyed.
 */
#include "geometry/view_tiling.h"

#include "context/frame_context.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

// Entry i of each array describes the same tile, and entries from count onwards describe none.
// They start at zero, which lets a test see whether the calculation wrote beyond its count.
struct Tiles {
    int count = 0;
    std::array<CPoint, kMostTiles> at {};
    std::array<int, kMostTiles> heights {};
    std::array<int, kMostTiles> widths {};
    std::array<double, kMostTiles> zooms {};
    // The right and bottom edges are exclusive: a tile at 0 with width 500 covers columns 0 to
    // 499, and its neighbour starts at 500.
    CRect Rect(int i) const
    {
        const CPoint p = at[std::size_t(i)];
        return CRect(p.x, p.y, p.x + widths[std::size_t(i)], p.y + heights[std::size_t(i)]);
    }
};

// The heights are passed before the widths. Both are int pointers, so a swap would compile and
// silently exchange the two.
Tiles Layout(int width, int height, int layout)
{
    Tiles t;
    t.count = ComputeTileLayoutIn(
        width, height, layout, t.at.data(), t.heights.data(), t.widths.data(), t.zooms.data());
    return t;
}

TEST(TileLayout, FiveInAnOddAreaGivesTheRemaindersToTheRightAndBottom)
{
    const Tiles t = Layout(1001, 601, 5);
    ASSERT_EQ(t.count, 4);
    // The order is top left, bottom left, bottom right, top right. Halving 1001 gives 500 and
    // leaves 501 for the right column; halving 601 gives 300 and leaves 301 for the bottom row.
    const CSize sizes[] = { { 500, 300 }, { 500, 301 }, { 501, 301 }, { 501, 300 } };
    const CPoint corners[] = { { 0, 0 }, { 0, 300 }, { 500, 300 }, { 500, 0 } };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(t.widths[std::size_t(i)], sizes[i].cx);
        EXPECT_EQ(t.heights[std::size_t(i)], sizes[i].cy);
        EXPECT_EQ(t.at[std::size_t(i)], corners[i]);
    }
    // The whole array is compared, so the zeros after the fourth zoom show that unused entries
    // were not written.
    EXPECT_EQ(t.zooms, (std::array<double, kMostTiles> { 0.5, 0.5, 0.5, 1.0, 0.0, 0.0 }));
}

struct LayoutCase {
    int layout;
    int count;
    // Holds one zoom per tile in tile order, and therefore needs at least count entries.
    std::vector<double> zooms;
};

void PrintTo(const LayoutCase& c, std::ostream* os)
{
    *os << "layout " << c.layout;
}

class EveryLayout : public ::testing::TestWithParam<LayoutCase> { };

// Every layout covers the area exactly once, whatever the remainders of its
// divisions, and its main tile comes last at full zoom.
TEST_P(EveryLayout, TilesTheWholeAreaWithoutOverlap)
{
    const LayoutCase& c = GetParam();
    // The sizes leave different remainders: 1003 and 755 both leave 3 when divided by four, and 1
    // and 2 when divided by three, while 1200 divides evenly by both.
    for (const CSize area : { CSize(1001, 601), CSize(1200, 800), CSize(1003, 755) }) {
        SCOPED_TRACE(std::to_string(area.cx) + " x " + std::to_string(area.cy));
        const Tiles t = Layout(int(area.cx), int(area.cy), c.layout);
        // The loops below index the expected zooms by tile, so a wrong count has to end the test
        // here.
        ASSERT_EQ(t.count, c.count);
        std::vector<int> covered(std::size_t(area.cx * area.cy), 0);
        for (int i = 0; i < t.count; ++i) {
            const CRect r = t.Rect(i);
            // These bounds are asserted before any counting because a tile reaching outside the
            // area would write outside the covered vector.
            ASSERT_GE(r.left, 0);
            ASSERT_GE(r.top, 0);
            ASSERT_LE(r.right, area.cx);
            ASSERT_LE(r.bottom, area.cy);
            ASSERT_GT(r.Width(), 0);
            ASSERT_GT(r.Height(), 0);
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x)
                    ++covered[std::size_t(y * area.cx + x)];
        }
        // A count of 0 is a gap and 2 or more an overlap. The message turns the index back into a
        // position: x is the remainder by the width, y the quotient.
        for (std::size_t i = 0; i < covered.size(); ++i)
            ASSERT_EQ(covered[i], 1)
                << "at " << i % std::size_t(area.cx) << ", " << i / std::size_t(area.cx);
        for (int i = 0; i < t.count; ++i)
            EXPECT_EQ(t.zooms[std::size_t(i)], c.zooms[std::size_t(i)]) << "tile " << i;
    }
}

// Numbers outside 1 to 11, here 0, 12 and -1, give a single tile at full zoom.
INSTANTIATE_TEST_SUITE_P(TileLayout, EveryLayout,
    ::testing::Values(LayoutCase { 0, 1, { 1.0 } }, LayoutCase { 1, 2, { 1.0, 1.0 } },
        LayoutCase { 2, 2, { 1.0, 1.0 } }, LayoutCase { 3, 3, { 0.5, 0.5, 1.0 } },
        LayoutCase { 4, 3, { 0.5, 0.5, 1.0 } }, LayoutCase { 5, 4, { 0.5, 0.5, 0.5, 1.0 } },
        LayoutCase { 6, 4, { 0.25, 0.25, 0.25, 1.0 } },
        LayoutCase { 7, 4, { 0.25, 0.25, 0.25, 1.0 } },
        LayoutCase { 8, 5, { 0.25, 0.25, 0.25, 0.5, 1.0 } },
        LayoutCase { 9, 5, { 0.25, 0.25, 0.25, 0.5, 1.0 } },
        LayoutCase { 10, 6, { 0.25, 0.25, 0.25, 0.25, 0.5, 1.0 } },
        LayoutCase { 11, 6, { 0.25, 0.25, 0.25, 0.25, 0.5, 1.0 } }, LayoutCase { 12, 1, { 1.0 } },
        LayoutCase { -1, 1, { 1.0 } }),
    [](const ::testing::TestParamInfo<LayoutCase>& info) {
        // gtest allows only letters, digits and underscores in a test name, so the minus sign of
        // -1 is replaced by a word.
        return info.param.layout < 0 ? std::string("Negative")
                                     : "Layout" + std::to_string(info.param.layout);
    });

// The main tile of the tall layouts sits right of the column of small ones.
TEST(TileLayout, SevenPutsTheMainTileRightOfAColumnOfThree)
{
    // A third of each side gives 300 by 200 for the small tiles; the main tile takes the remaining
    // 600 columns at full height.
    const Tiles t = Layout(900, 600, 7);
    EXPECT_EQ(t.Rect(0), CRect(0, 0, 300, 200));
    EXPECT_EQ(t.Rect(1), CRect(0, 200, 300, 400));
    EXPECT_EQ(t.Rect(2), CRect(0, 400, 300, 600));
    EXPECT_EQ(t.Rect(3), CRect(300, 0, 900, 600));
}

// Stands in for the main frame with a fixed client area of odd width.
class ClientArea : public CFrameContext {
public:
    CRect GetMdiClientRect() const override { return CRect(0, 0, 801, 403); }
};

TEST(TileLayout, MeasuresTheMainFramesDrawingWindowArea)
{
    ClientArea frame;
    SetFrameContext(&frame);
    Tiles t;
    t.count = ComputeTileLayout(t.at.data(), t.heights.data(), t.widths.data(), t.zooms.data(), 2);
    // Removed before the assertions: a failing ASSERT returns at once and would leave the context
    // pointing at a destroyed local object.
    SetFrameContext(nullptr);
    ASSERT_EQ(t.count, 2);
    EXPECT_EQ(t.Rect(0), CRect(0, 0, 400, 403));
    EXPECT_EQ(t.Rect(1), CRect(400, 0, 801, 403));
}

} // namespace
