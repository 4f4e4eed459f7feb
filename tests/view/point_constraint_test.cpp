// The point locks as the click and the band apply them.
#include "view/point_constraint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// A high bit of its own, so it can be ORed with a direction lock such as 32 or 1; alone it fixes
// only the distance from the previous point.
constexpr int kLength = 0x8000;

struct LockCase {
    const char* name;
    int word;
    // The points already placed, oldest first. The last one is what the locks measure from, and
    // the one before it, where present, gives the previous segment.
    std::vector<CPoint3D> previous;
    CPoint3D cursor;
    CPoint3D expected;
    // Direction is expected for the angle locks, even with a length added, AxisOrLength for
    // horizontal, vertical and length alone, and Unchanged when the point stays put.
    LockResult result;
};

void PrintTo(const LockCase& c, std::ostream* os)
{
    *os << c.name;
}

class PointLock : public ::testing::TestWithParam<LockCase> { };

// The locked length is 10; the lock angle 90 degrees.
TEST_P(PointLock, PutsThePointWhereTheClickLands)
{
    const LockCase& c = GetParam();
    // Length and angle are filled in for every case, including "no_lock", so the bits in word
    // alone decide which of them apply.
    PointLocks locks;
    locks.word = c.word;
    locks.length = 10.0;
    locks.lockAngle = 90.0;
    CPoint3D p = c.cursor;
    // The cursors have z 0, so this distinct height shows that a lock moves the point in x and y
    // only.
    p.z = 7.0;
    EXPECT_EQ(ConstrainPointToLocks(c.previous.data(), int(c.previous.size()), p, locks), c.result);
    EXPECT_NEAR(p.x, c.expected.x, 1e-9);
    EXPECT_NEAR(p.y, c.expected.y, 1e-9);
    EXPECT_EQ(p.z, 7.0);
}

const double kCos120 = -0.5, kSin120 = std::sqrt(3.0) / 2.0;

// With 120 degrees and length 10, a cursor up left gives (-5, 8.66) and one down right the
// opposite (5, -8.66). In the length case on the previous point, the segment (0,0)-(3,4) has
// direction (0.6, 0.8), so the point goes 10 further to (3+6, 4+8) = (9, 12). For 256 the
// segment's 0 degrees plus 90 is a vertical through x = 10, onto which (14, 3) drops as (10, 3).
INSTANTIATE_TEST_SUITE_P(Locks, PointLock,
    ::testing::Values(LockCase { "angle_120_with_length_up_left", 32 | kLength, { { 0, 0, 0 } },
                          { -3, 4, 0 }, { 10 * kCos120, 10 * kSin120, 0 }, LockResult::Direction },
        LockCase { "angle_120_with_length_down_right_gives_300", 32 | kLength, { { 0, 0, 0 } },
            { 3, -4, 0 }, { -10 * kCos120, -10 * kSin120, 0 }, LockResult::Direction },
        LockCase { "horizontal_with_length_at_the_previous_x_goes_right", 1 | kLength,
            { { 5, 5, 0 } }, { 5, 9, 0 }, { 15, 5, 0 }, LockResult::AxisOrLength },
        LockCase { "horizontal_with_length_left", 1 | kLength, { { 5, 5, 0 } }, { 4, 9, 0 },
            { -5, 5, 0 }, LockResult::AxisOrLength },
        LockCase {
            "vertical", 16, { { 5, 5, 0 } }, { 8, 1, 0 }, { 5, 1, 0 }, LockResult::AxisOrLength },
        LockCase { "length_on_the_previous_point_takes_the_previous_segment", kLength,
            { { 0, 0, 0 }, { 3, 4, 0 } }, { 3, 4, 0 }, { 9, 12, 0 }, LockResult::AxisOrLength },
        LockCase { "length_on_the_previous_point_with_two_points_stays", kLength, { { 3, 4, 0 } },
            { 3, 4, 0 }, { 3, 4, 0 }, LockResult::Unchanged },
        LockCase { "length_along_the_cursor", kLength, { { 1, 1, 0 } }, { 4, 5, 0 }, { 7, 9, 0 },
            LockResult::AxisOrLength },
        // The turns start from the previous segment, not from the cursor.
        LockCase { "previous_angle_1024_follows_the_segment", 1024, { { 0, 0, 0 }, { 10, 0, 0 } },
            { 14, 3, 0 }, { 14, 0, 0 }, LockResult::Direction },
        LockCase { "previous_angle_plus_step_256", 256, { { 0, 0, 0 }, { 10, 0, 0 } }, { 14, 3, 0 },
            { 10, 3, 0 }, LockResult::Direction },
        LockCase { "previous_angle_minus_step_512", 512, { { 0, 0, 0 }, { 10, 0, 0 } },
            { 13, -6, 0 }, { 10, -6, 0 }, LockResult::Direction },
        LockCase { "previous_angle_without_a_segment", 1024, { { 0, 0, 0 } }, { 14, 3, 0 },
            { 14, 3, 0 }, LockResult::Unchanged },
        LockCase {
            "no_lock", 0, { { 0, 0, 0 } }, { 14, 3, 0 }, { 14, 3, 0 }, LockResult::Unchanged }),
    [](const ::testing::TestParamInfo<LockCase>& info) { return std::string(info.param.name); });

} // namespace
