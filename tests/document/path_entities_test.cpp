// Paths picked in a drawing: the end a pick lies nearer, the pairing of two
// picked paths, and a path's points and lengths with their limits.
#include "document/path_entities.h"

#include "doc_test_support.h"

#include "../support/test_app_context.h"
#include "document/krd_doc.h"
#include "geometry/path_mapping.h"
#include "geometry/type_codes.h"
#include "platform/resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace {

class PathEntities : public ::testing::Test {
protected:
    PathEntities()
    {
        app.activeDocument = &doc;
        previous = SetMessageHandler(&messages);
    }
    ~PathEntities() override { SetMessageHandler(previous); }

    int Add(int type, std::vector<CPoint3D> points)
    {
        const int id = doc.GetNextEntityID();
        EXPECT_TRUE(doc.AddEntity(type, points.data(), int(points.size()), ""));
        return id;
    }
    static std::vector<CPoint3D> Straight(int n, double step)
    {
        std::vector<CPoint3D> points;
        for (int i = 0; i < n; ++i)
            points.emplace_back(i * step, 0, 0);
        return points;
    }

    TestAppContext app;
    CKrdDoc doc;
    RecordingMessageHandler messages;
    MessageHandler* previous = nullptr;
};

struct EndCase {
    const char* name;
    int type;
    std::vector<CPoint3D> points;
    CPoint3D pick;
    int end;
};

void PrintTo(const EndCase& c, std::ostream* os)
{
    *os << c.name;
}

class PickedEnd : public PathEntities, public ::testing::WithParamInterface<EndCase> { };

TEST_P(PickedEnd, IsTheEndThePickLiesNearer)
{
    const EndCase& c = GetParam();
    const int id = Add(c.type, c.points);
    std::vector<CPoint3D> points { c.pick };
    int picked = 0;
    EXPECT_EQ(PickPathEntityEnd(points, &picked), c.end);
    EXPECT_EQ(picked, id);
    // The entity's points come back in the array.
    ASSERT_EQ(points.size(), c.points.size());
    EXPECT_EQ(points.back().x, c.points.back().x);
    EXPECT_EQ(points.back().y, c.points.back().y);
}

const double kDiagonal = 10 * std::sqrt(0.5);
// A quarter arc from (10, 0) to (0, 10) about the origin.
const std::vector<CPoint3D> kQuarter { { 0, 0, 0 }, { 10, 0, 0 }, { 0, 10, 0 },
    { kDiagonal, kDiagonal, 0 } };

const EndCase kEndCases[] = {
    { "line_nearer_its_last_point", kLineType, { { 0, 0, 0 }, { 10, 0, 0 } }, { 9, 1, 0 }, 2 },
    { "line_exactly_halfway", kLineType, { { 0, 0, 0 }, { 10, 0, 0 } }, { 5, 1, 0 }, 1 },
    { "line_nearer_its_first_point", kLineType, { { 0, 0, 0 }, { 10, 0, 0 }, { 20, 5, 0 } },
        { 2, 1, 0 }, 1 },
    { "arc_halfway_between_start_and_end", kCircleArcType, kQuarter, { kDiagonal, kDiagonal, 0 },
        1 },
    { "arc_halfway_round_the_other_way", kCircleArcType, kQuarter, { -kDiagonal, -kDiagonal, 0 },
        2 },
    { "arc_nearer_its_end", kCircleArcType, kQuarter, { 1.5, 9.8, 0 }, 2 },
    { "arc_nearer_its_start", kCircleArcType, kQuarter, { 9.8, 1.5, 0 }, 1 },
};

INSTANTIATE_TEST_SUITE_P(Cases, PickedEnd, ::testing::ValuesIn(kEndCases),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

} // namespace

TEST_F(PathEntities, APickOnNothingRecordsWhyAndLeavesThePointsAlone)
{
    Add(kLineType, { { 0, 0, 0 }, { 10, 0, 0 } });
    // A text is no path, and nothing else lies near.
    Add(kTextType, { { 0, 100, 0 }, { 10, 100, 0 } });
    for (const CPoint3D& pick : { CPoint3D(5, 100, 0), CPoint3D(500, 500, 0) }) {
        app.SetCommandErrorId(0);
        std::vector<CPoint3D> points { pick };
        int id = 7;
        EXPECT_EQ(PickPathEntityEnd(points, &id), 0);
        EXPECT_EQ(id, -1);
        EXPECT_EQ(app.GetCommandErrorId(), 64383);
        ASSERT_EQ(points.size(), 1u);
        EXPECT_EQ(points[0].x, pick.x);
    }
    // No drawing to pick in.
    app.activeDocument = nullptr;
    std::vector<CPoint3D> points { { 5, 0, 0 } };
    int id = 0;
    EXPECT_EQ(PickPathEntityEnd(points, &id), 0);
}

TEST_F(PathEntities, TwoPickedPathsArePairedByTheirChords)
{
    const int first = Add(kLineType, { { 0, 0, 0 }, { 5, 0, 0 }, { 10, 0, 0 } });
    const int same = Add(kLineType, { { 0, 20, 0 }, { 10, 20, 0 } });
    const int reversed = Add(kLineType, { { 10, 40, 0 }, { 0, 40, 0 } });
    const struct {
        const char* name;
        CPoint3D firstPick;
        CPoint3D secondPick;
        int secondId;
        int end;
        int pairing;
        CPoint3D chordStart;
        CPoint3D chordEnd;
    } cases[] = {
        { "parallel, same way", { 1, 0, 0 }, { 5, 20, 0 }, same, 1, 1, { 0, 0, 0 }, { 10, 0, 0 } },
        { "second drawn the other way", { 1, 0, 0 }, { 5, 40, 0 }, reversed, 1, 2, { 0, 0, 0 },
            { 10, 0, 0 } },
        { "first picked at its end", { 9, 0, 0 }, { 5, 20, 0 }, same, 2, 2, { 10, 0, 0 },
            { 0, 0, 0 } },
        { "both against their drawing", { 9, 0, 0 }, { 5, 40, 0 }, reversed, 2, 1, { 10, 0, 0 },
            { 0, 0, 0 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CPoint3D> points { c.firstPick, c.secondPick };
        int firstId = 0, secondId = 0, end = 0, pairing = 0;
        ASSERT_EQ(GetPickedPathPoints(points, &firstId, &secondId, &end, &pairing), 1);
        EXPECT_EQ(firstId, first);
        EXPECT_EQ(secondId, c.secondId);
        EXPECT_EQ(end, c.end);
        EXPECT_EQ(pairing, c.pairing);
        ASSERT_EQ(points.size(), 3u);
        EXPECT_EQ(points[0].x, c.chordStart.x);
        EXPECT_EQ(points[1].x, c.chordEnd.x);
    }

    app.SetCommandErrorId(0);
    std::vector<CPoint3D> points { { 1, 0, 0 }, { 300, 300, 0 } };
    int firstId = 0, secondId = 0, end = 0, pairing = 0;
    EXPECT_EQ(GetPickedPathPoints(points, &firstId, &secondId, &end, &pairing), 0);
    EXPECT_EQ(secondId, -1);
    EXPECT_EQ(app.GetCommandErrorId(), 64383);
}

// The second path of a pair may have any number of points: it is held in a
// buffer of its own size, not a shared block of fixed size.
TEST_F(PathEntities, ALongSecondPathIsPairedWhole)
{
    Add(kLineType, { { 0, 0, 0 }, { 10, 0, 0 } });
    std::vector<CPoint3D> longLine = Straight(20000, 0.001);
    for (CPoint3D& p : longLine)
        p.y = 20;
    std::reverse(longLine.begin(), longLine.end());
    const int second = Add(kLineType, longLine);
    std::vector<CPoint3D> points { { 1, 0, 0 }, { 19.99, 20, 0 } };
    int firstId = 0, secondId = 0, end = 0, pairing = 0;
    ASSERT_EQ(GetPickedPathPoints(points, &firstId, &secondId, &end, &pairing), 1);
    EXPECT_EQ(secondId, second);
    // Drawn from (19.999, 20) back to (0, 20): against the first line.
    EXPECT_EQ(pairing, 2);
}

TEST_F(PathEntities, AlineGivesItsPointsAndTheirLengthsFromTheStartIndex)
{
    const int id = Add(kLineType, { { 0, 0, 0 }, { 3, 4, 0 }, { 3, 10, 0 } });
    for (const int reverse : { 0, 1 }) {
        SCOPED_TRACE(reverse);
        std::vector<CPoint3D> buffer(2, CPoint3D(-1, -1, -1));
        int count = 0, start = 0, table = 0, message = -1;
        ASSERT_EQ(GetEntityPathPoints(id, &count, &start, &table, buffer, 2, reverse, kPlaneLengths,
                      nullptr, &message),
            1);
        EXPECT_EQ(message, 0);
        EXPECT_EQ(count, 3);
        EXPECT_EQ(start, 2);
        EXPECT_EQ(table, 5);
        ASSERT_GE(buffer.size(), 8u);
        EXPECT_EQ(buffer[0].x, -1);
        EXPECT_EQ(buffer[2].y, reverse ? 10 : 0);
        EXPECT_EQ(buffer[4].y, reverse ? 0 : 10);
        EXPECT_DOUBLE_EQ(buffer[5].x, 0);
        EXPECT_DOUBLE_EQ(buffer[6].x, reverse ? 6 : 5);
        EXPECT_DOUBLE_EQ(buffer[7].x, 11);
        EXPECT_DOUBLE_EQ(buffer[7].y, reverse ? 5 : 6);
    }
    // A member line (its code + 100) is taken as a line.
    doc.SetEntityType(id, BYTE(kLineType + kGroupedTypeOffset));
    std::vector<CPoint3D> buffer;
    int count = 0, start = 0, table = 0, message = -1;
    EXPECT_EQ(GetEntityPathPoints(
                  id, &count, &start, &table, buffer, 0, 0, kLengthsAlongX, &doc, &message),
        1);
    EXPECT_EQ(count, 3);
    EXPECT_DOUBLE_EQ(buffer[5].x, 3);
}

TEST_F(PathEntities, AnArcIsGeneratedAlongItsCircle)
{
    const int id = Add(kCircleArcType, kQuarter);
    std::vector<CPoint3D> buffer;
    int count = 0, start = 0, table = 0, message = -1;
    ASSERT_EQ(GetEntityPathPoints(
                  id, &count, &start, &table, buffer, 0, 0, kPlaneLengths, nullptr, &message),
        1);
    ASSERT_GT(count, 4);
    for (int i = 0; i < count; ++i)
        EXPECT_NEAR(std::hypot(buffer[std::size_t(i)].x, buffer[std::size_t(i)].y), 10, 1e-9);
    EXPECT_NEAR(buffer[0].x, 10, 1e-9);
    EXPECT_NEAR(buffer[std::size_t(count - 1)].y, 10, 1e-9);
    // The chords of a quarter circle fall short of its arc by little.
    EXPECT_NEAR(buffer[std::size_t(table + count - 1)].x, 5 * 3.14159265358979, 0.05);
}

TEST_F(PathEntities, KindsThatAreNoPathGiveNothing)
{
    const int text = Add(kTextType, { { 0, 0, 0 }, { 10, 0, 0 } });
    // A back arc is picked as a path's neighbour but is no path itself.
    const int backArc = Add(kBackArcType, kQuarter);
    for (const int id : { text, backArc, 9999 }) {
        SCOPED_TRACE(id);
        std::vector<CPoint3D> buffer;
        int count = -1, start = 0, table = 0, message = -1;
        EXPECT_EQ(GetEntityPathPoints(
                      id, &count, &start, &table, buffer, 0, 0, kPlaneLengths, &doc, &message),
            0);
        EXPECT_EQ(message, 0);
        EXPECT_EQ(count, 0);
    }
}

// The limits: a line of 1,249 points is a path, one of 1,250 is refused with
// the message, which goes back to the caller instead of being shown (text
// laid along a path draws without a word); so is a path whose table would
// reach the 2,500th entry of the buffer.
TEST_F(PathEntities, TooManyPointsAreRefusedWithTheMessageForTheCaller)
{
    const struct {
        const char* name;
        int points;
        int start;
        int result;
    } cases[] = {
        { "1,249 points", 1249, 0, 1 },
        { "1,250 points", 1250, 0, 0 },
        { "1,000 points from 499 on", 1000, 499, 1 },
        { "1,000 points from 500 on", 1000, 500, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int id = Add(kLineType, Straight(c.points, 0.5));
        std::vector<CPoint3D> buffer;
        int count = 0, start = 0, table = 0, message = -1;
        EXPECT_EQ(GetEntityPathPoints(id, &count, &start, &table, buffer, c.start, 0, kPlaneLengths,
                      nullptr, &message),
            c.result);
        EXPECT_EQ(message, c.result ? 0 : kTooManyPathPointsMessage);
        if (c.result) {
            EXPECT_EQ(count, c.points);
            EXPECT_DOUBLE_EQ(buffer[std::size_t(table + count - 1)].x, (c.points - 1) * 0.5);
        }
    }
    EXPECT_TRUE(messages.requests().empty());
}
