// The coverage mask behind every figure: whatever order pixels and spans come
// in, its runs come out row by row, left to right, disjoint, each pixel with
// the strongest cover put on it.
#include "platform/raster.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using gdi::Cover;
using gdi::Mask;

struct Put {
    int y, first, last; // a single pixel when first == last
    Cover cover;
};

struct MaskCase {
    std::string name;
    QRect box;
    std::vector<Put> puts;
};

void PrintTo(const MaskCase& c, std::ostream* os)
{
    *os << c.name;
}

using Pixels = std::map<std::pair<int, int>, int>; // (y, x) -> cover

// The strongest cover of each pixel of the box, worked out one by one.
Pixels Expected(const MaskCase& c)
{
    Pixels pixels;
    for (const Put& p : c.puts)
        for (int x = p.first; x <= p.last; ++x)
            if (c.box.contains(x, p.y)) {
                int& cover = pixels[{ p.y, x }];
                cover = std::max(cover, int(p.cover));
            }
    return pixels;
}

void Fill(Mask& mask, const MaskCase& c)
{
    for (const Put& p : c.puts) {
        if (p.first == p.last)
            mask.Set(p.first, p.y, p.cover);
        else
            mask.SetSpan(p.y, p.first, p.last, p.cover);
    }
}

// A star's fill in row order, then its outline as a thin line plots it:
// segments going up add their rows bottom first.
MaskCase FillThenOutline()
{
    MaskCase c { "fill_then_outline_going_up", QRect(0, 0, 40, 40), {} };
    for (int y = 5; y < 35; ++y)
        c.puts.push_back({ y, 20 - (y % 15), 20 + (y % 15), gdi::kBrush });
    for (int k = 0; k < 12; ++k)
        for (int y = 34; y >= 5; --y)
            c.puts.push_back({ y, (y * (k + 3) + 7 * k) % 40, (y * (k + 3) + 7 * k) % 40,
                k % 3 ? gdi::kPen : gdi::kGap });
    return c;
}

// More runs in one row than the row is sorted by insertion for, each new
// one to the left of the last and overlapping it.
MaskCase CrowdedRow()
{
    MaskCase c { "crowded_rows", QRect(-10, -5, 200, 12), {} };
    for (int y : { 3, -2, 3, 0 })
        for (int k = 40; k >= 0; --k)
            c.puts.push_back({ y, 4 * k - 3, 4 * k + 2, Cover(1 + (k + y + 9) % 3) });
    return c;
}

// A box far taller than its runs are many: sorted without dealing to rows.
MaskCase TallBox()
{
    MaskCase c { "tall_box", QRect(-5, -(1 << 20), 30, 1 << 21), {} };
    for (int k = 0; k < 40; ++k)
        c.puts.push_back({ (k % 2 ? 1 : -1) * k * 9973, k % 7, k % 7 + 3, Cover(1 + k % 3) });
    return c;
}

// Two ordered stretches: merged as they stand.
MaskCase TwoStretches()
{
    MaskCase c { "two_stretches", QRect(0, 0, 30, 30), {} };
    for (int y = 0; y < 30; y += 2)
        c.puts.push_back({ y, 2, 20, gdi::kBrush });
    for (int y = 1; y < 30; y += 3)
        c.puts.push_back({ y, 10, 25, gdi::kPen });
    return c;
}

// Pixels and spans anywhere, some outside the box.
MaskCase Scattered()
{
    MaskCase c { "scattered", QRect(-20, -10, 120, 70), {} };
    std::mt19937 random(7);
    for (int k = 0; k < 3000; ++k) {
        const int y = int(random() % 80) - 15, x = int(random() % 130) - 25;
        const int length = k % 4 ? 0 : int(random() % 30);
        c.puts.push_back({ y, x, x + length, Cover(1 + random() % 3) });
    }
    return c;
}

class MaskRuns : public ::testing::TestWithParam<MaskCase> { };

TEST_P(MaskRuns, ComeInOrderDisjointWithTheStrongestCover)
{
    const MaskCase& c = GetParam();
    Mask mask(c.box);
    Fill(mask, c);
    Pixels seen;
    int lastY = c.box.top() - 1, lastX = c.box.left() - 1;
    mask.ForEachRun([&](int y, int first, int last, Cover cover) {
        ASSERT_LE(first, last);
        ASSERT_TRUE(y > lastY || (y == lastY && first > lastX))
            << "run at " << y << ", " << first << " out of order";
        for (int x = first; x <= last; ++x)
            seen[{ y, x }] = int(cover);
        lastY = y;
        lastX = last;
    });
    EXPECT_EQ(seen, Expected(c));
}

// Layered runs, weakest first within a row where they overlap, leave each
// pixel with its strongest cover when painted over one another.
TEST_P(MaskRuns, LayeredRunsEndWithTheStrongestCover)
{
    const MaskCase& c = GetParam();
    Mask mask(c.box);
    Fill(mask, c);
    Pixels painted;
    int lastY = c.box.top() - 1;
    mask.ForEachRun(
        [&](int y, int first, int last, Cover cover) {
            ASSERT_GE(y, lastY);
            for (int x = first; x <= last; ++x)
                painted[{ y, x }] = int(cover);
            lastY = y;
        },
        true);
    EXPECT_EQ(painted, Expected(c));
}

INSTANTIATE_TEST_SUITE_P(Orders, MaskRuns,
    ::testing::Values(FillThenOutline(), CrowdedRow(), TallBox(), TwoStretches(), Scattered()),
    [](const ::testing::TestParamInfo<MaskCase>& info) { return info.param.name; });

// Masks hand their buffers on to the next: a new mask starts empty.
TEST(MaskBuffers, ANewMaskHoldsNothingOfTheOnesBefore)
{
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        {
            Mask a(QRect(0, 0, 50, 50));
            Mask b(QRect(0, 0, 50, 50));
            for (int y = 49; y >= 0; --y) {
                a.SetSpan(y, 0, 49, gdi::kPen);
                b.Set(y, y, gdi::kBrush);
            }
        }
        Mask fresh(QRect(0, 0, 50, 50));
        int runs = 0;
        fresh.ForEachRun([&](int, int, int, Cover) { ++runs; });
        EXPECT_EQ(runs, 0);
        fresh.Set(3, 4, gdi::kGap);
        fresh.ForEachRun([&](int y, int first, int last, Cover cover) {
            EXPECT_EQ(y, 4);
            EXPECT_EQ(first, 3);
            EXPECT_EQ(last, 3);
            EXPECT_EQ(cover, gdi::kGap);
        });
    }
}

} // namespace
