// Where Mirror and Flip put their axis, and the extreme points Pulse and
// Film join to their images.
#include "geometry/mirror_axis.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct AxisCase {
    const char* name;
    WORD id;
    CPoint3D axis;
    int axisCode;
    bool copy;
};

void PrintTo(const AxisCase& c, std::ostream* os)
{
    *os << c.name;
}

class MirrorAxisTest : public ::testing::TestWithParam<AxisCase> { };

// The object's centre (3, 4), the cursor 10 right and 6 down of it: the
// axis lies halfway, 5 right (or 3 down).
TEST_P(MirrorAxisTest, LiesHalfwayBetweenTheCentreAndTheCursor)
{
    const AxisCase& c = GetParam();
    const CPoint3D k = MirrorAxisPoint(c.id, CPoint3D(3, 4, 7), CPoint3D(13, -2, 0));
    EXPECT_DOUBLE_EQ(k.x, c.axis.x);
    EXPECT_DOUBLE_EQ(k.y, c.axis.y);
    EXPECT_DOUBLE_EQ(k.z, 0.0);
    EXPECT_EQ(MirrorAxisOf(c.id), c.axisCode);
    EXPECT_EQ(MirrorKeepsCopy(c.id), c.copy);
    EXPECT_TRUE(IsMirrorFlipCommand(c.id));
}

INSTANTIATE_TEST_SUITE_P(Commands, MirrorAxisTest,
    ::testing::Values(AxisCase { "MirrorRight", 10932, { 8, 4, 0 }, 1, true },
        AxisCase { "MirrorLeft", 10933, { 8, 4, 0 }, 1, true },
        AxisCase { "MirrorDown", 10934, { 3, 1, 0 }, 0, true },
        AxisCase { "MirrorUp", 10935, { 3, 1, 0 }, 0, true },
        AxisCase { "FlipRight", 10936, { 8, 4, 0 }, 1, false },
        AxisCase { "FlipLeft", 10937, { 8, 4, 0 }, 1, false },
        AxisCase { "FlipDown", 10938, { 3, 1, 0 }, 0, false },
        AxisCase { "FlipUp", 10939, { 3, 1, 0 }, 0, false }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MirrorAxis, OnlyTheEightCommands)
{
    EXPECT_FALSE(IsMirrorFlipCommand(10931));
    EXPECT_FALSE(IsMirrorFlipCommand(10940));
}

TEST(OutlineExtremes, NearestToTheReferenceOnEachSide)
{
    // A diamond inside the box (0, 0)-(4, 4) with a second top point.
    const CPoint3D outline[6]
        = { { 2, 0, 0 }, { 4, 2, 0 }, { 3, 4, 0 }, { 1, 4, 0 }, { 0, 2, 0 }, { 2, 0, 0 } };
    const OutlineExtremes e = FindOutlineExtremePoints(
        CPoint3D(0.5, 0, 0), CPoint3D(0, 0, 0), CPoint3D(4, 4, 0), outline, 6);
    EXPECT_EQ(e.top, 3); // 0.5 from x 1, against 2.5 from x 3
    EXPECT_EQ(e.bottom, 0); // the earlier of two equal points
    EXPECT_EQ(e.left, 4);
    EXPECT_EQ(e.right, 1);
}

TEST(OutlineExtremes, APointOnTwoSidesServesBoth)
{
    const CPoint3D outline[3] = { { 0, 4, 0 }, { 4, 0, 0 }, { 2, 2, 0 } };
    const OutlineExtremes e = FindOutlineExtremePoints(
        CPoint3D(0, 4, 0), CPoint3D(0, 0, 0), CPoint3D(4, 4, 0), outline, 3);
    EXPECT_EQ(e.top, 0);
    EXPECT_EQ(e.left, 0);
    EXPECT_EQ(e.right, 1);
    EXPECT_EQ(e.bottom, 1);
}

} // namespace
