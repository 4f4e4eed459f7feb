// Trim Double Lines on small junctions of two double lines of width 2: the
// horizontal pair on y = 0 and y = 2, the vertical pair on x = 0 and x = 2,
// the trim area from (-1, -1) to (3, 3).
#include "doc_test_support.h"

#include "../support/test_app_context.h"

#include "document/krd_doc.h"
#include "document/krd_trim_double.h"
#include "entities/entity.h"
#include "geometry/type_codes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Segment = std::pair<std::pair<double, double>, std::pair<double, double>>;

// Every drawing test runs the same way: Add draws the lines, Trim runs the command on the area,
// and Lines reads back what is shown. Results are compared as sorted segments, so neither the
// order in which the command creates lines nor the direction it draws them in can fail a test.
class TrimDoubleTest : public ::testing::Test {
protected:
    int Add(std::vector<CPoint3D> points) { return AddLine(doc, std::move(points)); }
    // The default corners leave one unit around the four crossings (0, 0), (2, 0), (0, 2) and (2,
    // 2), so the whole junction lies inside the area. The tests below take 1 as a finished trim
    // and 0 as a refusal.
    int Trim(CPoint3D a = { -1, -1, 0 }, CPoint3D b = { 3, 3, 0 })
    {
        const CPoint3D points[] = { a, b };
        return CKrdTrimDouble(&doc).TrimJunction(points, 2);
    }
    // The shown lines as sorted segments of their first and last points.
    std::vector<Segment> Lines()
    {
        std::vector<Segment> lines;
        // The expected lists do not name the lines that were replaced, so this walk has to pass
        // over erased entities.
        for (const int id : WalkIds(doc, 0, false)) {
            const int n = doc.GetEntityPointCount(id);
            std::vector<CPoint3D> p(static_cast<std::size_t>(n));
            doc.GetEntityPoints(id, 0, n, p.data());
            // Six decimals absorb the error of computed crossings: 1.9999999999 becomes 2 and
            // matches the literal in a case. Adding 0.0 turns a negative zero into a plain one, so
            // a failure does not print -0.
            const auto round = [](double v) { return std::round(v * 1e6) / 1e6 + 0.0; };
            std::pair<double, double> a { round(p.front().x), round(p.front().y) };
            std::pair<double, double> b { round(p.back().x), round(p.back().y) };
            // The smaller end goes first, by x and then y, so a line drawn from (10, 0) to (2, 0)
            // reads as (2, 0) to (10, 0).
            if (b < a)
                std::swap(a, b);
            lines.push_back({ a, b });
        }
        // Duplicates are kept, so a piece drawn twice makes the list longer and fails the
        // comparison.
        std::sort(lines.begin(), lines.end());
        return lines;
    }

    TestAppContext app;
    CKrdDoc doc;
};

// Puts the ends in the same order as Lines does; without that, an expected segment written the
// other way round would never match. It does not round, since the cases use whole numbers.
Segment S(double x0, double y0, double x1, double y1)
{
    std::pair<double, double> a { x0, y0 }, b { x1, y1 };
    if (b < a)
        std::swap(a, b);
    return { a, b };
}

// Works on its own copy, because the case it is given is a const test parameter. The order must be
// the one Lines sorts by.
std::vector<Segment> Sorted(std::vector<Segment> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

struct JunctionCase {
    const char* name;
    // Drawn in this order, which matters: Corner and CornerBuiltAgain hold the same four lines and
    // differ only in which vertical line comes first.
    std::vector<std::vector<CPoint3D>> lines;
    std::vector<Segment> expected;
};

void PrintTo(const JunctionCase& c, std::ostream* os)
{
    *os << c.name;
}

class TrimDoubleJunctions : public TrimDoubleTest,
                            public ::testing::WithParamInterface<JunctionCase> { };

TEST_P(TrimDoubleJunctions, GiveTheExpectedLines)
{
    const JunctionCase& c = GetParam();
    std::vector<int> ids;
    for (const auto& line : c.lines)
        ids.push_back(Add(line));
    // A refused trim stops the test here, so the untouched lines are not also reported as a wrong
    // result.
    ASSERT_EQ(Trim(), 1);
    EXPECT_EQ(Lines(), Sorted(c.expected));
}

// The three Tee cases expect the same five segments, whether the stem starts short of the bar at y
// = 2.5, beyond its near line at y = 1, or has one line running through to y = -5. The three
// Corner cases likewise share four segments. A change that makes the result depend on how the
// lines were first drawn shows up as one case differing from its siblings.
INSTANTIATE_TEST_SUITE_P(Junctions, TrimDoubleJunctions,
    ::testing::Values(
        // Both double lines pass through: each line is opened between its
        // two crossings, eight lines in all.
        JunctionCase { "Cross",
            { { { -10, 0, 0 }, { 10, 0, 0 } }, { { -10, 2, 0 }, { 10, 2, 0 } },
                { { 0, -10, 0 }, { 0, 10, 0 } }, { { 2, -10, 0 }, { 2, 10, 0 } } },
            { S(-10, 0, 0, 0), S(2, 0, 10, 0), S(-10, 2, 0, 2), S(2, 2, 10, 2), S(0, -10, 0, 0),
                S(0, 2, 0, 10), S(2, -10, 2, 0), S(2, 2, 2, 10) } },
        // The stem ends inside the area in front of the bar: its lines end
        // on the bar line met first, which is opened between them; the
        // other bar line stays whole.
        JunctionCase { "Tee",
            { { { -10, 0, 0 }, { 10, 0, 0 } }, { { -10, 2, 0 }, { 10, 2, 0 } },
                { { 0, 2.5, 0 }, { 0, 10, 0 } }, { { 2, 2.5, 0 }, { 2, 10, 0 } } },
            { S(-10, 0, 10, 0), S(-10, 2, 0, 2), S(2, 2, 10, 2), S(0, 2, 0, 10), S(2, 2, 2, 10) } },
        // One stem line runs on through the bar: its side away from the
        // other stem line's body goes.
        JunctionCase { "TeeStemLineThrough",
            { { { -10, 0, 0 }, { 10, 0, 0 } }, { { -10, 2, 0 }, { 10, 2, 0 } },
                { { 0, 2.5, 0 }, { 0, 10, 0 } }, { { 2, -5, 0 }, { 2, 10, 0 } } },
            { S(-10, 0, 10, 0), S(-10, 2, 0, 2), S(2, 2, 10, 2), S(0, 2, 0, 10), S(2, 2, 2, 10) } },
        // The stem runs into the bar past its near line: cut back to it.
        JunctionCase { "TeeOverlapping",
            { { { 0, 1, 0 }, { 0, 10, 0 } }, { { 2, 1, 0 }, { 2, 10, 0 } },
                { { -10, 0, 0 }, { 10, 0, 0 } }, { { -10, 2, 0 }, { 10, 2, 0 } } },
            { S(-10, 0, 10, 0), S(-10, 2, 0, 2), S(2, 2, 10, 2), S(0, 2, 0, 10), S(2, 2, 2, 10) } },
        // Both double lines end in the area: the inner lines meet at (0, 0),
        // the outer ones at (2, 2).
        JunctionCase { "Corner",
            { { { -10, 0, 0 }, { 1, 0, 0 } }, { { -10, 2, 0 }, { 1, 2, 0 } },
                { { 0, -10, 0 }, { 0, 1, 0 } }, { { 2, -10, 0 }, { 2, 1, 0 } } },
            { S(-10, 0, 0, 0), S(-10, 2, 2, 2), S(0, -10, 0, 0), S(2, -10, 2, 2) } },
        // The second pair in the other order: the first build crosses and
        // is made again with its lines exchanged.
        JunctionCase { "CornerBuiltAgain",
            { { { -10, 0, 0 }, { 1, 0, 0 } }, { { -10, 2, 0 }, { 1, 2, 0 } },
                { { 2, -10, 0 }, { 2, 1, 0 } }, { { 0, -10, 0 }, { 0, 1, 0 } } },
            { S(-10, 0, 0, 0), S(-10, 2, 2, 2), S(0, -10, 0, 0), S(2, -10, 2, 2) } },
        // The inner lines already meet end to end: only the outer ones are
        // joined.
        JunctionCase { "CornerOnePairJoined",
            { { { -10, 0, 0 }, { 0, 0, 0 } }, { { -10, 2, 0 }, { 1, 2, 0 } },
                { { 0, -10, 0 }, { 0, 0, 0 } }, { { 2, -10, 0 }, { 2, 1, 0 } } },
            { S(-10, 0, 0, 0), S(-10, 2, 2, 2), S(0, -10, 0, 0), S(2, -10, 2, 2) } }),
    [](const ::testing::TestParamInfo<JunctionCase>& info) {
        // The name becomes part of the test's name, so it must be unique within the list and hold
        // only letters and digits.
        return std::string(info.param.name);
    });

TEST_F(TrimDoubleTest, ReplacedLinesAreErasedAndNewOnesTakeTheCurrentAttributes)
{
    std::vector<int> ids { Add({ { -10, 0, 0 }, { 10, 0, 0 } }),
        Add({ { -10, 2, 0 }, { 10, 2, 0 } }), Add({ { 0, -10, 0 }, { 0, 10, 0 } }),
        Add({ { 2, -10, 0 }, { 2, 10, 0 } }) };
    // The old lines get a colour different from the current one set below, so a new line that
    // copied its colour from the line it replaces would be caught.
    for (const int id : ids)
        doc.SetEntityColor(id, 0x0000FF);
    app.currentColor = 0x00FF00;
    // New entities take their IDs from here on, which lets the test find them without a list from
    // the command.
    const int first = doc.GetNextEntityID();
    ASSERT_EQ(Trim(), 1);
    // The replaced lines are still found by ID: they are marked erased, not removed from the
    // document.
    for (const int id : ids)
        EXPECT_TRUE(doc.GetEntity(id)->IsErased());
    // Four lines opened into two pieces each make eight IDs. A helper entity created on the way
    // would take a ninth and fail here, and the loop below relies on exactly these eight existing.
    ASSERT_EQ(doc.GetNextEntityID(), first + 8);
    for (int id = first; id < first + 8; ++id)
        EXPECT_EQ(doc.GetEntityColor(id), 0x00FF00u);
}

// Needs no expected list: the drawing as it was before the call is the expectation.
struct RefusedCase {
    const char* name;
    std::vector<std::vector<CPoint3D>> lines;
};

void PrintTo(const RefusedCase& c, std::ostream* os)
{
    *os << c.name;
}

class TrimDoubleRefusals : public TrimDoubleTest,
                           public ::testing::WithParamInterface<RefusedCase> { };

TEST_P(TrimDoubleRefusals, ReturnZeroAndChangeNothing)
{
    for (const auto& line : GetParam().lines)
        Add(line);
    const std::vector<Segment> before = Lines();
    // Lines cannot show an entity that was created and erased again during a refused trim, but the
    // next ID would have moved on.
    const int next = doc.GetNextEntityID();
    EXPECT_EQ(Trim(), 0);
    EXPECT_EQ(Lines(), before);
    EXPECT_EQ(doc.GetNextEntityID(), next);
}

// About 0.2027, so over 10 units of height the slanted line moves about 2.027 sideways: it runs
// from (-0.027, -10) through (2, 0) to (4.027, 10).
const double kTan = std::tan(0.2);

// CornerBothPairsJoined is exactly the result of the Corner case fed back in, so trimming a
// finished corner a second time must refuse.
INSTANTIATE_TEST_SUITE_P(Refused, TrimDoubleRefusals,
    ::testing::Values(
        // Both pairs already joined: the corner is closed.
        RefusedCase { "CornerBothPairsJoined",
            { { { -10, 0, 0 }, { 0, 0, 0 } }, { { -10, 2, 0 }, { 2, 2, 0 } },
                { { 0, -10, 0 }, { 0, 0, 0 } }, { { 2, -10, 0 }, { 2, 2, 0 } } } },
        // The vertical pair's lines are 0.2 radians apart.
        RefusedCase { "PairTooFarFromParallel",
            { { { -10, 0, 0 }, { 10, 0, 0 } }, { { -10, 2, 0 }, { 10, 2, 0 } },
                { { 0, -10, 0 }, { 0, 10, 0 } },
                { { 2 - 10 * kTan, -10, 0 }, { 2 + 10 * kTan, 10, 0 } } } }),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// With both corners at (1, 1) the area has no width or height, and the call must return 0.
TEST_F(TrimDoubleTest, SameAreaCornersRefuse)
{
    Add({ { -10, 0, 0 }, { 10, 0, 0 } });
    EXPECT_EQ(Trim({ 1, 1, 0 }, { 1, 1, 0 }), 0);
}

struct SideCase {
    // The line runs through a and b; p and q are the two points whose sides are compared.
    CPoint3D a, b, p, q;
    int expected;
};

TEST(TrimDoubleHelpers, SideOfLine)
{
    // The result is 0 when p and q lie on the same side, 1 when the line parts them, -1 when p is
    // on the line, -2 when q is, and 27 when a and b coincide and give no direction. For the line
    // y = 0, (1, 1) and (5, -3) give 1. The vertical line has its own rows because a slope would
    // divide by zero there.
    const SideCase cases[] = {
        { { 0, 0, 0 }, { 10, 0, 0 }, { 1, 1, 0 }, { 5, 3, 0 }, 0 },
        { { 0, 0, 0 }, { 10, 0, 0 }, { 1, 1, 0 }, { 5, -3, 0 }, 1 },
        { { 0, 0, 0 }, { 0, 10, 0 }, { -1, 1, 0 }, { -5, 3, 0 }, 0 },
        { { 0, 0, 0 }, { 0, 10, 0 }, { -1, 1, 0 }, { 5, 3, 0 }, 1 },
        { { 0, 0, 0 }, { 10, 0, 0 }, { 1, 1, 0 }, { 5, 0, 0 }, -2 },
        { { 0, 0, 0 }, { 10, 0, 0 }, { 1, 0, 0 }, { 5, 1, 0 }, -1 },
        { { 0, 0, 0 }, { 0, 0, 0 }, { 1, 0, 0 }, { 5, 1, 0 }, 27 },
    };
    // The rows have no names, so a failure prints p and q to tell which one it was.
    for (const SideCase& c : cases)
        EXPECT_EQ(CKrdTrimDouble::SideOfLine(c.a, c.b, c.p, c.q), c.expected)
            << c.p.x << "," << c.p.y << " " << c.q.x << "," << c.q.y;
}

TEST(TrimDoubleHelpers, JunctionCodeFromKindAndFlags)
{
    // Each flag takes two bits of packed, the first lowest: { 1, 2, 0, 0 } gives 1 + 8 = 9 and {
    // 1, 1, 1, 1 } gives 1 + 4 + 16 + 64 = 0x55. A flag of 3 packs as 0, as the second row shows.
    // With kind 3, the code is 1 when just the first two flags are set, 2 when just the last two
    // are, and 3 when only one is.
    const struct {
        std::array<int, 4> flags;
        int kind;
        int code;
        int packed;
    } cases[] = {
        { { 0, 0, 0, 0 }, 3, 3, 0 },
        { { 3, 3, 0, 0 }, 3, 3, 0 },
        { { 1, 2, 0, 0 }, 3, 1, 1 | 2 << 2 },
        { { 0, 0, 2, 1 }, 3, 2, 2 << 4 | 1 << 6 },
        { { 1, 0, 0, 0 }, 3, 3, 1 },
        { { 1, 1, 1, 1 }, 1, 0, 0x55 },
        { { 1, 1, 0, 0 }, 2, 0, 0x05 },
        { { 0, 0, 2, 2 }, 2, 2, 0xA0 },
        { { 2, 2, 2, 2 }, 0, 0, 0xAA },
    };
    for (const auto& c : cases) {
        // No row expects -1, so a call that leaves packed unwritten fails.
        int packed = -1;
        EXPECT_EQ(CKrdTrimDouble::JunctionCode(c.flags, c.kind, &packed), c.code) << c.kind;
        EXPECT_EQ(packed, c.packed);
    }
}

TEST(TrimDoubleHelpers, PointOnSegmentAndSegmentInBox)
{
    double d = 0;
    // Off the end point by 0.0005, the point still counts as that end and gives 2 rather than 1.
    EXPECT_EQ(CKrdTrimDouble::IsPointOnSegment({ 0, 0, 0 }, { 10, 0, 0 }, { 0, 0.0005, 0 }, &d), 2);
    EXPECT_EQ(CKrdTrimDouble::IsPointOnSegment({ 0, 0, 0 }, { 10, 0, 0 }, { 5, 0, 0 }, &d), 1);
    EXPECT_EQ(CKrdTrimDouble::IsPointOnSegment({ 0, 0, 0 }, { 10, 0, 0 }, { 11, 0, 0 }, &d), -1);
    // A point beyond the end leaves this fixed large value in d, not its real distance of 1.
    EXPECT_EQ(d, 100000.0);
    EXPECT_EQ(CKrdTrimDouble::IsPointOnSegment({ 0, 0, 0 }, { 10, 1, 0 }, { 5, 0, 0 }, &d), 0);
    // At x = 5 the segment is at y = 0.5, so d is measured straight up in y. The perpendicular
    // distance would be about 0.4975, far outside the tolerance.
    EXPECT_NEAR(d, 0.5, 1e-12);
    const CPoint3D lo { 0, 0, 0 }, hi { 4, 4, 0 };
    EXPECT_EQ(CKrdTrimDouble::SegmentMeetsBox({ 1, 1, 0 }, { 2, 2, 0 }, lo, hi), 1);
    EXPECT_EQ(CKrdTrimDouble::SegmentMeetsBox({ -5, 2, 0 }, { 5, 2, 0 }, lo, hi), 1);
    EXPECT_EQ(CKrdTrimDouble::SegmentMeetsBox({ 2, -5, 0 }, { 2, 5, 0 }, lo, hi), 1);
    EXPECT_EQ(CKrdTrimDouble::SegmentMeetsBox({ -5, 6, 0 }, { 5, 6, 0 }, lo, hi), 0);
    // At x = 0 this segment is at y = -2.5 and at x = 4 at y = -0.5, so it passes below the box,
    // although its bounding rectangle touches the box along y = 0. Comparing rectangles alone
    // would wrongly give 1.
    EXPECT_EQ(CKrdTrimDouble::SegmentMeetsBox({ -5, -5, 0 }, { 5, 0, 0 }, lo, hi), 0);
    // The directions are almost opposite, about 3.04 radians apart. The result is the smaller
    // angle between the lines, about 0.0997, so the direction a line was drawn in does not matter.
    EXPECT_NEAR(
        CKrdTrimDouble::AcuteAngleBetween({ 0, 0, 0 }, { 1, 0, 0 }, { 0, 0, 0 }, { -1, 0.1, 0 }),
        std::atan(0.1), 1e-12);
}

} // namespace
