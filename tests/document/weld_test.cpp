// Weld: the union of two closed outlines in place of the two, its checks and
// messages, what a failed weld leaves behind, and Weld Group. The expected
// outlines were computed with Shapely's union.
#include "doc_test_support.h"

#include "document/krd_doc.h"
#include "document/krd_merge.h"
#include "entities/entity.h"
#include "entities/entity_types.h"
#include "entities/group.h"
#include "geometry/type_codes.h"
#include "platform/resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Each test builds outlines in a fresh document, runs one of these three commands through
// CKrdMerge, and then inspects the entities that remain and the messages that were recorded. kWeed
// names its two outlines by entity id, kWeldTwo by a picked point on each, and kWeldGroup by two
// corners of a window. The helpers below reduce a result to plain corner lists, so that it can be
// compared without regard to where an outline starts or which way it runs. Ids are read from
// GetNextEntityID before the weld, so that whatever it added can be found afterwards.
constexpr WORD kWeldTwo = 10473;
constexpr WORD kWeed = 10476;
constexpr WORD kWeldGroup = 10671;

using Ring = std::vector<std::pair<double, double>>;

// Five points, the last a copy of the first, because a polyline counts as a closed outline by its
// ends meeting. With x0 < x1 and y0 < y1 the box runs counter-clockwise.
std::vector<CPoint3D> Box(double x0, double y0, double x1, double y1)
{
    return { { x0, y0, 0 }, { x1, y0, 0 }, { x1, y1, 0 }, { x0, y1, 0 }, { x0, y0, 0 } };
}

// The case tables list each corner once, and the closing point is added here. The ring must not be
// empty, since its first point is read.
std::vector<CPoint3D> Closed(const Ring& ring)
{
    std::vector<CPoint3D> points;
    for (const auto& [x, y] : ring)
        points.push_back({ x, y, 0 });
    points.push_back(points.front());
    return points;
}

std::vector<CPoint3D> PointsOf(const CEntity& entity)
{
    // The buffer is sized from GetPointCount before GetAllPoints writes into it, with a negative
    // count taken as zero. An entity without points is not asked for them.
    std::vector<CPoint3D> points(std::size_t(std::max<int>(entity.GetPointCount(), 0)));
    int n = 0;
    if (!points.empty())
        entity.GetAllPoints(points.data(), &n);
    // The count reported by GetAllPoints decides how many points are kept, so no unwritten tail
    // reaches a comparison.
    points.resize(std::size_t(std::max(n, 0)));
    return points;
}

// The corners of a closed polyline: repeated and straight-through points
// and the closing point left out.
Ring Corners(std::vector<CPoint3D> points)
{
    const auto same = [](const CPoint3D& a, const CPoint3D& b) {
        return std::fabs(a.x - b.x) < 1e-9 && std::fabs(a.y - b.y) < 1e-9;
    };
    std::vector<CPoint3D> kept;
    for (const CPoint3D& p : points)
        if (kept.empty() || !same(kept.back(), p))
            kept.push_back(p);
    // An outline ends on its own first point. Left in, that point would count as an extra corner
    // and the sizes compared in SameRing would differ.
    if (kept.size() > 1 && same(kept.front(), kept.back()))
        kept.pop_back();
    // Removing a point gives its neighbours a new neighbour, so the scan starts again after each
    // removal and ends when a whole pass removes nothing. It also stops at two points, where no
    // corner is left to test.
    for (bool removed = true; removed && kept.size() > 2;) {
        removed = false;
        for (std::size_t i = 0; i < kept.size(); ++i) {
            const CPoint3D& a = kept[(i + kept.size() - 1) % kept.size()];
            const CPoint3D& b = kept[i];
            const CPoint3D& c = kept[(i + 1) % kept.size()];
            // The cross product of the edges into and out of b is zero when the three points lie
            // on one line. For (0,0), (5,0), (10,0) it is 5*0 - 0*5 = 0 and the middle point goes;
            // for (0,0), (10,0), (10,10) it is 10*10 - 0*0 = 100 and the corner stays.
            const double cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
            if (std::fabs(cross) < 1e-9) {
                kept.erase(kept.begin() + std::ptrdiff_t(i));
                removed = true;
                break;
            }
        }
    }
    Ring ring;
    for (const CPoint3D& p : kept)
        ring.emplace_back(p.x, p.y);
    return ring;
}

// The points of an open piece, repeated ones left out.
Ring Path(const std::vector<CPoint3D>& points)
{
    // Only neighbouring repeats are dropped, and by exact comparison. Unlike Corners, this keeps
    // straight-through points and both ends, so an open piece with an extra point along a side
    // does not match.
    Ring path;
    for (const CPoint3D& p : points)
        if (path.empty() || path.back() != std::make_pair(p.x, p.y))
            path.emplace_back(p.x, p.y);
    return path;
}

// An open piece has two possible directions but no free starting point, so it is compared forwards
// and then reversed. The copy taken by value is what gets reversed.
bool SamePath(Ring got, const Ring& want)
{
    if (got == want)
        return true;
    std::reverse(got.begin(), got.end());
    return got == want;
}

// The same cycle of corners, from any start and in either direction.
bool SameRing(const Ring& got, const Ring& want)
{
    if (got.size() != want.size())
        return false;
    // Two empty rings are of equal size but still give false, because the loop over starting
    // corners never runs. A result without points therefore cannot pass as a match.
    const std::size_t n = want.size();
    const auto near = [](const std::pair<double, double>& a, const std::pair<double, double>& b) {
        return std::fabs(a.first - b.first) < 1e-7 && std::fabs(a.second - b.second) < 1e-7;
    };
    for (std::size_t start = 0; start < n; ++start) {
        for (const int step : { 1, -1 }) {
            bool all = true;
            for (std::size_t i = 0; i < n && all; ++i) {
                // For step -1 the cast wraps, and the unsigned sum comes out as start + n - i,
                // which stays positive because i < n. With n = 4 and start = 1 the indices run 1,
                // 0, 3, 2.
                const std::size_t j = (start + n + std::size_t(step) * i) % n;
                all = near(got[i], want[(j + n) % n]);
            }
            if (all)
                return true;
        }
    }
    return false;
}

std::string Show(const Ring& ring)
{
    std::string text;
    for (const auto& [x, y] : ring)
        text += "(" + std::to_string(x) + ", " + std::to_string(y) + ") ";
    return text;
}

// The entities a person sees: not erased, reached by a walk of the root.
std::vector<CEntity*> Visible(CKrdDoc& doc)
{
    // Ids in the root's list may belong to erased entities or to none, so both are filtered out.
    // The tests count on a welded group appearing here as one entry, with its members reached
    // through LiveMembers.
    std::vector<CEntity*> list;
    for (const int id : doc.GetRootGroup()->GetMemberIDs())
        if (CEntity* e = doc.GetEntity(id); e && !e->IsErased())
            list.push_back(e);
    return list;
}

std::vector<CEntity*> LiveMembers(CKrdDoc& doc, const CGroup& group)
{
    std::vector<CEntity*> list;
    for (const int id : group.GetMemberIDs())
        if (CEntity* e = doc.GetEntity(id); e && !e->IsErased())
            list.push_back(e);
    return list;
}

int AddCircle(CKrdDoc& doc, double cx, double cy, double r)
{
    // A circle is stored as centre, start and end, with start and end equal; different ends would
    // make it an arc. The id is read before AddEntity, while it is still the next one to be given
    // out.
    std::vector<CPoint3D> points { { cx, cy, 0 }, { cx + r, cy, 0 }, { cx + r, cy, 0 } };
    const int id = doc.GetNextEntityID();
    doc.AddEntity(kCircleArcType, points.data(), 3, "");
    return id;
}

// The sweep of a counter-clockwise arc (centre, start, end) in degrees.
double SweepDegrees(const std::vector<CPoint3D>& arc)
{
    double a1 = std::atan2(arc[1].y - arc[0].y, arc[1].x - arc[0].x);
    double a2 = std::atan2(arc[2].y - arc[0].y, arc[2].x - arc[0].x);
    double sweep = a2 - a1;
    // atan2 gives angles from -180 to 180 degrees, so an arc across that seam has a negative
    // difference and needs a full turn added. From 60 to -60 degrees the difference is -120, which
    // becomes 240. Equal ends come out as a full 360, not 0.
    while (sweep <= 0)
        sweep += 2 * std::numbers::pi;
    return sweep * 180 / std::numbers::pi;
}

class WeldTest : public ::testing::Test {
protected:
    // The handler belongs to the fixture, so TearDown must put the previous one back before the
    // fixture is destroyed. Otherwise the global setting would point at a dead object.
    void SetUp() override { previous = SetMessageHandler(&messages); }
    void TearDown() override { SetMessageHandler(previous); }

    // Welds two entities named by id. The points are passed only to fill the argument list, so
    // tests using this do not depend on picking. It returns Weld's own result, 1 for success, and
    // stores the result id in lastResult.
    int Weed(int first, int second)
    {
        CKrdMerge merge(&doc);
        const CPoint3D points[2];
        const int count = 2;
        const int result = merge.Weld(kWeed, points, &count, 0, first, second);
        lastResult = merge.GetResultId();
        return result;
    }
    // Welds by two picks, each of which should lie on one outline and away from the other, or the
    // pick could find the wrong entity.
    int WeldTwo(CPoint3D first, CPoint3D second)
    {
        CKrdMerge merge(&doc);
        const CPoint3D points[2] = { first, second };
        const int count = 2;
        const int result = merge.Weld(kWeldTwo, points, &count, 1);
        lastResult = merge.GetResultId();
        return result;
    }
    // The texts come in the order they were raised. Tests compare the whole list, so an extra,
    // missing or reordered message fails them.
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> texts;
        for (const auto& request : messages.requests())
            texts.emplace_back(static_cast<const char*>(request.text));
        return texts;
    }
    // No entity made at or after `start` is left in the map.
    bool NothingFrom(int start) const
    {
        // `start` has to be read after the test's own entities are added and before the weld runs.
        // This asks for more than erasure: an entity that is still in the map but marked erased
        // also counts as left over.
        for (int id = start; id < doc.GetNextEntityID(); ++id)
            if (doc.GetEntity(id))
                return false;
        return true;
    }

    CKrdDoc doc;
    RecordingMessageHandler messages;
    MessageHandler* previous = nullptr;
    // Overwritten by each Weed or WeldTwo call, failed ones included, so it must be read before
    // the next weld.
    int lastResult = 0;
};

// Rings are written without the closing point, and their start and direction do not matter. An
// empty hole means the result must be a single polyline; otherwise it must be a group of exactly
// two outlines.
struct UnionCase {
    const char* name;
    Ring first;
    Ring second;
    Ring outline; // Shapely's exterior
    Ring hole; // and its interior, when there is one
};

// GoogleTest finds this overload by argument lookup and uses it to show the parameter in failure
// messages, so the case is named instead of dumped.
void PrintTo(const UnionCase& c, std::ostream* os)
{
    *os << c.name;
}

class WeldUnion : public WeldTest, public ::testing::WithParamInterface<UnionCase> { };

TEST_P(WeldUnion, GivesShapelysUnionInPlaceOfBoth)
{
    const UnionCase& c = GetParam();
    const int a = AddLine(doc, Closed(c.first));
    const int b = AddLine(doc, Closed(c.second));
    ASSERT_EQ(Weed(a, b), 1);
    // Both sources can still be looked up after the weld: they are marked erased and stay in the
    // map. Tests that look for leftovers must allow for them.
    EXPECT_TRUE(doc.GetEntity(a)->IsErased());
    EXPECT_TRUE(doc.GetEntity(b)->IsErased());
    EXPECT_EQ(doc.GetEntity(a)->GetJournalState(), 1);
    EXPECT_EQ(doc.GetEntity(b)->GetJournalState(), 1);
    // The root must show the result and nothing else. The loop below can start at b + 1 because b
    // was the last entity added before the weld; anything from there on has to be the result or be
    // owned by it.
    const std::vector<CEntity*> shown = Visible(doc);
    ASSERT_EQ(shown.size(), 1u);
    CEntity* result = shown.front();
    EXPECT_EQ(result->GetID(), lastResult);
    EXPECT_EQ(result->GetJournalState(), 2);
    // The pieces served only to be joined.
    for (int id = b + 1; id < doc.GetNextEntityID(); ++id)
        if (CEntity* e = doc.GetEntity(id); e && e != result && e->GetOwnerID() != result->GetID())
            ADD_FAILURE() << "left over entity " << id;
    // Without a hole the joined outline has to be one polyline and not a group with a single
    // member.
    if (c.hole.empty()) {
        ASSERT_EQ(result->GetTypeCode(), kLineType);
        const Ring got = Corners(PointsOf(*result));
        EXPECT_TRUE(SameRing(got, c.outline)) << Show(got);
        return;
    }
    ASSERT_EQ(result->GetTypeCode(), kGroupTypeCode);
    auto& group = static_cast<CGroup&>(*result);
    EXPECT_EQ(group.GetUserGroup(), 1);
    const std::vector<CEntity*> members = LiveMembers(doc, group);
    ASSERT_EQ(members.size(), 2u);
    int outlines = 0;
    int holes = 0;
    // Member order is not fixed, so each member is tried against both rings and the matches are
    // counted. One match for each ring rules out the same outline appearing twice.
    for (CEntity* member : members) {
        const Ring got = Corners(PointsOf(*member));
        outlines += SameRing(got, c.outline);
        holes += SameRing(got, c.hole);
    }
    EXPECT_EQ(outlines, 1);
    EXPECT_EQ(holes, 1);
}

// In the first case the squares cross at (10,5) and (5,10), and the two corners lying inside the
// other square, (10,10) and (5,5), drop out, leaving eight corners. In the last, the bar's lower
// edge at y = 15 closes the U's notch, which spans x 10 to 20 above y = 10, and so leaves a hole
// five units high.
INSTANTIATE_TEST_SUITE_P(Squares, WeldUnion,
    ::testing::Values(
        UnionCase { "OverlapAtOneCorner", { { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 } },
            { { 5, 5 }, { 15, 5 }, { 15, 15 }, { 5, 15 } },
            { { 10, 0 }, { 0, 0 }, { 0, 10 }, { 5, 10 }, { 5, 15 }, { 15, 15 }, { 15, 5 },
                { 10, 5 } },
            {} },
        UnionCase { "SecondDrawnClockwise", { { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 } },
            { { 5, 5 }, { 5, 15 }, { 15, 15 }, { 15, 5 } },
            { { 10, 0 }, { 0, 0 }, { 0, 10 }, { 5, 10 }, { 5, 15 }, { 15, 15 }, { 15, 5 },
                { 10, 5 } },
            {} },
        UnionCase { "SharingPartOfAnEdge", { { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 } },
            { { 10, 2 }, { 20, 2 }, { 20, 8 }, { 10, 8 } },
            { { 10, 0 }, { 0, 0 }, { 0, 10 }, { 10, 10 }, { 10, 8 }, { 20, 8 }, { 20, 2 },
                { 10, 2 } },
            {} },
        UnionCase { "Cross", { { 0, 4 }, { 20, 4 }, { 20, 6 }, { 0, 6 } },
            { { 9, 0 }, { 11, 0 }, { 11, 10 }, { 9, 10 } },
            { { 20, 6 }, { 20, 4 }, { 11, 4 }, { 11, 0 }, { 9, 0 }, { 9, 4 }, { 0, 4 }, { 0, 6 },
                { 9, 6 }, { 9, 10 }, { 11, 10 }, { 11, 6 } },
            {} },
        UnionCase { "FirstVertexInside", { { 12, 12 }, { 5, 12 }, { 5, 5 }, { 12, 5 } },
            { { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 } },
            { { 10, 0 }, { 0, 0 }, { 0, 10 }, { 5, 10 }, { 5, 12 }, { 12, 12 }, { 12, 5 },
                { 10, 5 } },
            {} },
        UnionCase { "UWithABarMakesAHole",
            { { 0, 0 }, { 30, 0 }, { 30, 20 }, { 20, 20 }, { 20, 10 }, { 10, 10 }, { 10, 20 },
                { 0, 20 } },
            { { -5, 15 }, { 35, 15 }, { 35, 25 }, { -5, 25 } },
            { { 30, 0 }, { 0, 0 }, { 0, 15 }, { -5, 15 }, { -5, 25 }, { 35, 25 }, { 35, 15 },
                { 30, 15 } },
            { { 10, 10 }, { 20, 10 }, { 20, 15 }, { 10, 15 } } }),
    [](const ::testing::TestParamInfo<UnionCase>& info) { return std::string(info.param.name); });

// The misses are added to the last point of a closed square. `closed` serves twice, as the
// expected answer of IsClosedOutline and as the expected return value of the weld.
struct ClosedCase {
    const char* name;
    double missX;
    double missY;
    int closed;
};

void PrintTo(const ClosedCase& c, std::ostream* os)
{
    *os << c.name;
}

class WeldClosedTest : public WeldTest, public ::testing::WithParamInterface<ClosedCase> { };

// The ends of a polyline count as met when both misses are below 0.1 and
// their product below 0.001.
TEST_P(WeldClosedTest, MissedEndsDecideWhetherTheWeldRuns)
{
    const ClosedCase& c = GetParam();
    std::vector<CPoint3D> open = Box(0, 0, 10, 10);
    open.back().x += c.missX;
    open.back().y += c.missY;
    EXPECT_EQ(CKrdMerge::IsClosedOutline(kLineType, open), c.closed);

    const int a = AddLine(doc, open);
    const int b = AddLine(doc, Box(5, 5, 15, 15));
    const int start = doc.GetNextEntityID();
    // The picks lie on the far left and far right sides, well away from the gap at the origin and
    // from the area where the squares overlap, so the gap alone decides the outcome.
    EXPECT_EQ(WeldTwo({ 0, 3, 0 }, { 15, 12, 0 }), c.closed);
    if (c.closed) {
        EXPECT_TRUE(Messages().empty());
        EXPECT_TRUE(doc.GetEntity(a)->IsErased());
        return;
    }
    EXPECT_EQ(Messages(), std::vector<std::string> { "Selected object(s) not closed." });
    EXPECT_FALSE(doc.GetEntity(a)->IsErased());
    EXPECT_FALSE(doc.GetEntity(b)->IsErased());
    EXPECT_TRUE(NothingFrom(start));
}

INSTANTIATE_TEST_SUITE_P(Misses, WeldClosedTest,
    ::testing::Values(ClosedCase { "Misses005And005", 0.05, 0.05, 0 },
        ClosedCase { "Misses002And002", 0.02, 0.02, 1 },
        ClosedCase { "Misses009AlongX", 0.09, 0.001, 1 },
        ClosedCase { "Misses01AlongX", 0.1, 0.0, 0 }),
    [](const ::testing::TestParamInfo<ClosedCase>& info) { return std::string(info.param.name); });

// The type code decides how the points are read. The same three points are open as an arc and
// closed as an ellipse, and a text is never closed here even when its points form a closed box.
TEST_F(WeldTest, ClosedTestOfCirclesAndArcs)
{
    const std::vector<CPoint3D> circle { { 0, 0, 0 }, { 5, 0, 0 }, { 5, 0, 0 } };
    const std::vector<CPoint3D> arc { { 0, 0, 0 }, { 5, 0, 0 }, { 0, 5, 0 } };
    EXPECT_EQ(CKrdMerge::IsClosedOutline(kCircleArcType, circle), 1);
    EXPECT_EQ(CKrdMerge::IsClosedOutline(kCircleArcType, arc), 0);
    EXPECT_EQ(CKrdMerge::IsClosedOutline(kEllipseType, arc), 1);
    EXPECT_EQ(CKrdMerge::IsClosedOutline(kTextType, Box(0, 0, 1, 1)), 0);
}

TEST_F(WeldTest, AnArcIsNotClosed)
{
    std::vector<CPoint3D> arc { { 20, 5, 0 }, { 25, 5, 0 }, { 20, 10, 0 } };
    doc.AddEntity(kCircleArcType, arc.data(), 3, "");
    AddLine(doc, Box(0, 0, 10, 10));
    // The first pick is the arc's start point and the second is on the square's left side. The
    // closed check stops the weld with its own message, and no "Command failed!" follows as it
    // does for disjoint shapes.
    EXPECT_EQ(WeldTwo({ 25, 5, 0 }, { 0, 5, 0 }), 0);
    EXPECT_EQ(Messages(), std::vector<std::string> { "Selected object(s) not closed." });
}

TEST_F(WeldTest, DisjointShapesSayTheyDoNotIntersectThenThatTheCommandFailed)
{
    const int a = AddLine(doc, Box(0, 0, 10, 10));
    const int b = AddLine(doc, Box(30, 0, 40, 10));
    const int start = doc.GetNextEntityID();
    EXPECT_EQ(WeldTwo({ 0, 5, 0 }, { 40, 5, 0 }), 0);
    EXPECT_EQ(Messages(),
        (std::vector<std::string> { "Selected objects do not intersect.", "Command failed!" }));
    EXPECT_FALSE(doc.GetEntity(a)->IsErased());
    EXPECT_FALSE(doc.GetEntity(b)->IsErased());
    // Bit 0x40 of the mark must be clear again after a failed weld, so that the sources are left
    // as they were.
    EXPECT_EQ(doc.GetEntity(a)->GetMark() & 0x40, 0);
    EXPECT_TRUE(NothingFrom(start));
}

// The weld needs outlines that cross. The inner square keeps two units of distance on every side,
// so the areas overlap but there is no crossing to start from.
TEST_F(WeldTest, ASquareInsideAnotherDoesNotIntersect)
{
    AddLine(doc, Box(0, 0, 10, 10));
    AddLine(doc, Box(2, 2, 8, 8));
    EXPECT_EQ(WeldTwo({ 0, 5, 0 }, { 2, 5, 0 }), 0);
    EXPECT_EQ(Messages().front(), "Selected objects do not intersect.");
}

TEST_F(WeldTest, TwoClicksOnTheSameShapeDoNothing)
{
    const int a = AddLine(doc, Box(0, 0, 10, 10));
    AddLine(doc, Box(5, 5, 15, 15));
    const int start = doc.GetNextEntityID();
    // Both picks are on the left side of the first square, at y = 3 and y = 7, so they find the
    // same entity. This is a silent refusal.
    EXPECT_EQ(WeldTwo({ 0, 3, 0 }, { 0, 7, 0 }), 0);
    EXPECT_TRUE(Messages().empty());
    EXPECT_FALSE(doc.GetEntity(a)->IsErased());
    // Stricter than NothingFrom: the next id has not moved, so no entity was created even for a
    // moment.
    EXPECT_EQ(doc.GetNextEntityID(), start);
}

// Radius 10 and centres 10 apart put the crossings at x = 5, y = ±sqrt(100 - 25) = ±8.66. Seen
// from its own centre, each circle has 120 degrees inside the other, which leaves 240 outside. The
// arcs are not joined into one entity, so the result is a group.
TEST_F(WeldTest, EqualCirclesOneRadiusApartGiveTwoArcsOf240Degrees)
{
    const int a = AddCircle(doc, 0, 0, 10);
    const int b = AddCircle(doc, 10, 0, 10);
    ASSERT_EQ(Weed(a, b), 1);
    EXPECT_TRUE(doc.GetEntity(a)->IsErased());
    EXPECT_TRUE(doc.GetEntity(b)->IsErased());
    CEntity* result = doc.GetEntity(lastResult);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->GetTypeCode(), kGroupTypeCode);
    auto& group = static_cast<CGroup&>(*result);
    EXPECT_EQ(group.GetUserGroup(), 1);
    const std::vector<CEntity*> arcs = LiveMembers(doc, group);
    ASSERT_EQ(arcs.size(), 2u);
    for (CEntity* arc : arcs) {
        ASSERT_EQ(arc->GetTypeCode(), kCircleArcType);
        const std::vector<CPoint3D> points = PointsOf(*arc);
        EXPECT_NEAR(SweepDegrees(points), 240.0, 1e-9);
        // Both ends are where the circles meet.
        for (int i : { 1, 2 }) {
            EXPECT_NEAR(points[std::size_t(i)].x, 5.0, 1e-9);
            EXPECT_NEAR(std::fabs(points[std::size_t(i)].y), std::sqrt(75.0), 1e-9);
        }
    }
    EXPECT_EQ(Visible(doc).size(), 1u);
}

// The circles end at x = 5 and begin at x = 15. They fail with the same two messages as disjoint
// polylines.
TEST_F(WeldTest, CirclesThatDoNotMeetFail)
{
    AddCircle(doc, 0, 0, 5);
    AddCircle(doc, 20, 0, 5);
    EXPECT_EQ(WeldTwo({ 5, 0, 0 }, { 25, 0, 0 }), 0);
    EXPECT_EQ(Messages(),
        (std::vector<std::string> { "Selected objects do not intersect.", "Command failed!" }));
}

// The circle's centre lies on the side x = 10, so it crosses at y = 5 - 3 = 2 and y = 5 + 3 = 8,
// and exactly half of it is outside. The circle is passed first here, and the pieces must not
// depend on that order.
TEST_F(WeldTest, RectangleAndCircleKeepTheirOutsidePiecesInOneGroup)
{
    const int rectangle = AddLine(doc, Box(0, 0, 10, 10));
    const int circle = AddCircle(doc, 10, 5, 3);
    ASSERT_EQ(Weed(circle, rectangle), 1);
    CEntity* result = doc.GetEntity(lastResult);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->GetTypeCode(), kGroupTypeCode);
    EXPECT_EQ(static_cast<CGroup&>(*result).GetUserGroup(), 1);
    const std::vector<CEntity*> members = LiveMembers(doc, static_cast<CGroup&>(*result));
    ASSERT_EQ(members.size(), 2u);
    // Either order of members is accepted. If both had the same type, one of these would fall back
    // to members[1] and fail the type check that follows.
    const CEntity* line = members[0]->GetTypeCode() == kLineType ? members[0] : members[1];
    const CEntity* arc = members[0]->GetTypeCode() == kCircleArcType ? members[0] : members[1];
    ASSERT_EQ(line->GetTypeCode(), kLineType);
    ASSERT_EQ(arc->GetTypeCode(), kCircleArcType);
    // The rectangle from (10, 2) round to (10, 8); the arc bulges outside.
    const Ring got = Path(PointsOf(*line));
    // SamePath compares exactly, so the crossing points must come out as (10,2) and (10,8) to the
    // last bit.
    EXPECT_TRUE(SamePath(got, { { 10, 2 }, { 10, 0 }, { 0, 0 }, { 0, 10 }, { 10, 10 }, { 10, 8 } }))
        << Show(got);
    const std::vector<CPoint3D> points = PointsOf(*arc);
    EXPECT_NEAR(points[1].x, 10, 1e-9);
    EXPECT_NEAR(points[1].y, 2, 1e-9);
    EXPECT_NEAR(points[2].x, 10, 1e-9);
    EXPECT_NEAR(points[2].y, 8, 1e-9);
    EXPECT_NEAR(SweepDegrees(points), 180.0, 1e-9);
    EXPECT_TRUE(doc.GetEntity(rectangle)->IsErased());
    EXPECT_TRUE(doc.GetEntity(circle)->IsErased());
}

TEST_F(WeldTest, TheStretchOfASideInsideTheCircleBelongsToNoPiece)
{
    AddLine(doc, Box(0, 0, 10, 10));
    const int circle = AddCircle(doc, 5, 10, 2);
    // Id 1 is the rectangle, the first entity added to the fixture's new document. Adding anything
    // before it would make this weld a different pair.
    ASSERT_EQ(Weed(1, circle), 1);
    const std::vector<CEntity*> members
        = LiveMembers(doc, static_cast<CGroup&>(*doc.GetEntity(lastResult)));
    ASSERT_EQ(members.size(), 2u);
    for (CEntity* member : members) {
        // Only the polyline piece is checked. The circle meets the side y = 10 at x = 5 - 2 = 3
        // and x = 5 + 2 = 7, so no point may lie strictly between those two on that side.
        if (member->GetTypeCode() != kLineType)
            continue;
        for (const CPoint3D& p : PointsOf(*member))
            EXPECT_FALSE(p.y == 10 && p.x > 3 + 1e-9 && p.x < 7 - 1e-9) << p.x;
        const Ring got = Path(PointsOf(*member));
        EXPECT_TRUE(
            SamePath(got, { { 3, 10 }, { 0, 10 }, { 0, 0 }, { 10, 0 }, { 10, 10 }, { 7, 10 } }))
            << Show(got);
    }
}

// A closed curve of four Bezier spans round (0, 0), and a rectangle across
// its right side.
std::vector<CPoint3D> BezierRound()
{
    // 0.5523 is the usual handle length for drawing a quarter circle of radius 1 as a cubic
    // Bezier, scaled here to radius 5. Four spans sharing their end points need 4 * 3 + 1 = 13
    // points, with the curve passing through every third one.
    const double k = 5 * 0.5523;
    return { { 5, 0, 0 }, { 5, k, 0 }, { k, 5, 0 }, { 0, 5, 0 }, { -k, 5, 0 }, { -5, k, 0 },
        { -5, 0, 0 }, { -5, -k, 0 }, { -k, -5, 0 }, { 0, -5, 0 }, { k, -5, 0 }, { 5, -k, 0 },
        { 5, 0, 0 } };
}

TEST_F(WeldTest, ClosedBezierAndRectangleGiveANewBezierCurvePiece)
{
    std::vector<CPoint3D> curve = BezierRound();
    const int bezier = doc.GetNextEntityID();
    doc.AddEntity(kNewBezierType, curve.data(), int(curve.size()), "");
    // The rectangle covers the curve's start and end at (5,0), so the seam falls in the part that
    // is dropped. The kept piece runs from about (4.58, 2) round the left side to about (4.58,
    // -2).
    const int rectangle = AddLine(doc, Box(3, -2, 12, 2));
    ASSERT_EQ(Weed(bezier, rectangle), 1);
    CEntity* result = doc.GetEntity(lastResult);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->GetTypeCode(), kGroupTypeCode);
    EXPECT_EQ(static_cast<CGroup&>(*result).GetUserGroup(), 1);
    int beziers = 0;
    int lines = 0;
    for (CEntity* member : LiveMembers(doc, static_cast<CGroup&>(*result))) {
        if (member->GetTypeCode() == kNewBezierType) {
            ++beziers;
            // It keeps the control points between its fitted ends.
            const std::vector<CPoint3D> points = PointsOf(*member);
            // (-5,0) is an end shared by two spans on the far side. The exact comparison shows
            // that the original control point was carried over, not recomputed from the polyline
            // copy.
            EXPECT_NE(std::find_if(points.begin(), points.end(),
                          [](const CPoint3D& p) { return p.x == -5 && p.y == 0; }),
                points.end());
        } else if (member->GetTypeCode() == kLineType) {
            ++lines;
        }
    }
    EXPECT_EQ(beziers, 1);
    EXPECT_EQ(lines, 1);
    EXPECT_TRUE(doc.GetEntity(bezier)->IsErased());
    EXPECT_TRUE(doc.GetEntity(rectangle)->IsErased());
    // The polyline copy the weld worked on is gone.
    EXPECT_EQ(Visible(doc).size(), 1u);
    // Ids after the rectangle were given out by the weld. Those still in the map must be the
    // result group or owned by it.
    for (int id = rectangle + 1; id < doc.GetNextEntityID(); ++id) {
        if (CEntity* e = doc.GetEntity(id)) {
            EXPECT_TRUE(id == lastResult || e->GetOwnerID() == lastResult) << id;
        }
    }
}

TEST_F(WeldTest, ClosedCurveAndRectangleGiveACurvePieceThroughItsOwnPoints)
{
    // A closed curve through eight points round (0, 0).
    std::vector<CPoint3D> curve;
    for (int i = 0; i <= 8; ++i) {
        // The remainder makes the ninth point use angle 0 again, so it equals the first exactly
        // and the curve is closed. Computing the angle for i = 8 directly would leave a rounding
        // difference.
        const double a = i % 8 * std::numbers::pi / 4;
        curve.push_back({ 5 * std::cos(a), 5 * std::sin(a), 0 });
    }
    const int source = doc.GetNextEntityID();
    doc.AddEntity(kCurveType, curve.data(), int(curve.size()), "");
    const int rectangle = AddLine(doc, Box(3, -2, 12, 2));
    ASSERT_EQ(Weed(source, rectangle), 1);
    CEntity* result = doc.GetEntity(lastResult);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->GetTypeCode(), kGroupTypeCode);
    int curves = 0;
    for (CEntity* member : LiveMembers(doc, static_cast<CGroup&>(*result))) {
        if (member->GetTypeCode() != kCurveType)
            continue;
        ++curves;
        // The kept part runs round the left: it keeps the curve's own
        // points there and none from inside the rectangle.
        const std::vector<CPoint3D> points = PointsOf(*member);
        // The fifth point is computed from the sine and cosine of pi, so its y is tiny but not
        // zero. That is why this search uses a tolerance where the Bezier test compares exactly.
        EXPECT_NE(std::find_if(points.begin(), points.end(),
                      [](const CPoint3D& p) {
                          return std::fabs(p.x + 5) < 1e-9 && std::fabs(p.y) < 1e-9;
                      }),
            points.end());
        for (const CPoint3D& p : points)
            EXPECT_FALSE(p.x > 3 + 1e-9 && std::fabs(p.y) < 2 - 1e-9) << p.x << ", " << p.y;
    }
    EXPECT_EQ(curves, 1);
    EXPECT_TRUE(doc.GetEntity(source)->IsErased());
    EXPECT_EQ(Visible(doc).size(), 1u);
}

struct PreparedCase {
    const char* name;
    // Chooses what the weld has to prepare before it can look for crossings.
    int kind; // 0 a key group of two halves, 1 a curve, 2 a New Bezier Curve
};

void PrintTo(const PreparedCase& c, std::ostream* os)
{
    *os << c.name;
}

class WeldFailureTest : public WeldTest, public ::testing::WithParamInterface<PreparedCase> { };

// What the weld made to work on (the joined key group, the polyline copy of
// a curve) goes again when the outlines do not meet.
TEST_P(WeldFailureTest, AFailedWeldRemovesWhatItPrepared)
{
    // `first` is the one id handed to Weed, while `sources` lists every entity that must survive.
    // They differ only for the key group, where naming one half brings in the other.
    int first = 0;
    std::vector<int> sources;
    switch (GetParam().kind) {
    case 0: {
        // The halves meet at (10,10) and at (0,0). Neither is closed alone, so they form an
        // outline only once joined through their shared key.
        first = AddLine(doc, { { 0, 0, 0 }, { 10, 0, 0 }, { 10, 10, 0 } });
        const int other = AddLine(doc, { { 10, 10, 0 }, { 0, 10, 0 }, { 0, 0, 0 } });
        doc.SetEntityGroupKey(first, 7);
        doc.SetEntityGroupKey(other, 7);
        sources = { first, other };
        break;
    }
    case 1: {
        std::vector<CPoint3D> curve = Box(0, 0, 10, 10);
        first = doc.GetNextEntityID();
        doc.AddEntity(kCurveType, curve.data(), int(curve.size()), "");
        sources = { first };
        break;
    }
    default: {
        std::vector<CPoint3D> curve = BezierRound();
        first = doc.GetNextEntityID();
        doc.AddEntity(kNewBezierType, curve.data(), int(curve.size()), "");
        sources = { first };
        break;
    }
    }
    // Placed far from all the prepared shapes, so the weld gets past its preparation and fails for
    // want of a crossing.
    const int far = AddLine(doc, Box(50, 50, 60, 60));
    const int start = doc.GetNextEntityID();
    EXPECT_EQ(Weed(first, far), 0);
    EXPECT_TRUE(NothingFrom(start));
    for (const int id : sources) {
        EXPECT_FALSE(doc.GetEntity(id)->IsErased());
        EXPECT_EQ(doc.GetEntity(id)->GetMark() & 0x40, 0);
    }
    // The sources plus the far square: three for the key group and two for the curves. This also
    // catches a source that was taken out of the root without being marked erased.
    EXPECT_EQ(Visible(doc).size(), sources.size() + 1);
}

// The case name becomes part of the test name, so it must be unique in the list and made of
// letters and digits only.
INSTANTIATE_TEST_SUITE_P(Prepared, WeldFailureTest,
    ::testing::Values(PreparedCase { "KeyGroup", 0 }, PreparedCase { "Curve", 1 },
        PreparedCase { "NewBezierCurve", 2 }),
    [](const ::testing::TestParamInfo<PreparedCase>& info) {
        return std::string(info.param.name);
    });

TEST_F(WeldTest, AKeyGroupIsWeldedAsOneOutlineAndAllItsMembersGo)
{
    const int half = AddLine(doc, { { 0, 0, 0 }, { 10, 0, 0 }, { 10, 10, 0 } });
    const int other = AddLine(doc, { { 10, 10, 0 }, { 0, 10, 0 }, { 0, 0, 0 } });
    doc.SetEntityGroupKey(half, 7);
    doc.SetEntityGroupKey(other, 7);
    const int square = AddLine(doc, Box(5, 5, 15, 15));
    // Only one half is named, yet both halves are erased and the outcome is the same
    // eight-cornered outline as for two whole squares overlapping at a corner.
    ASSERT_EQ(Weed(half, square), 1);
    EXPECT_TRUE(doc.GetEntity(half)->IsErased());
    EXPECT_TRUE(doc.GetEntity(other)->IsErased());
    EXPECT_TRUE(doc.GetEntity(square)->IsErased());
    const std::vector<CEntity*> shown = Visible(doc);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(SameRing(Corners(PointsOf(*shown.front())),
        { { 10, 0 }, { 0, 0 }, { 0, 10 }, { 5, 10 }, { 5, 15 }, { 15, 15 }, { 15, 5 },
            { 10, 5 } }));
}

// The third square overlaps the second at x 12 to 15, y 5 to 8, but misses the first, which ends
// at x = 10. A single outline is therefore possible only if the result of one weld goes into the
// next.
TEST_F(WeldTest, WeldGroupOverThreeSquaresGivesTheirUnion)
{
    const int a = AddLine(doc, Box(0, 0, 10, 10));
    const int b = AddLine(doc, Box(5, 5, 15, 15));
    const int c = AddLine(doc, Box(12, 0, 20, 8));
    CKrdMerge merge(&doc);
    // Opposite corners of a window that encloses all three squares with a margin.
    const CPoint3D corners[2] = { { -1, -1, 0 }, { 21, 16, 0 } };
    const int count = 2;
    ASSERT_EQ(merge.WeldGroup(kWeldGroup, corners, &count, 0), 1);
    for (const int id : { a, b, c })
        EXPECT_TRUE(doc.GetEntity(id)->IsErased()) << id;
    const std::vector<CEntity*> shown = Visible(doc);
    ASSERT_EQ(shown.size(), 1u);
    // Shapely: box(0,0,10,10) | box(5,5,15,15) | box(12,0,20,8).
    const Ring got = Corners(PointsOf(*shown.front()));
    EXPECT_TRUE(SameRing(got,
        { { 10, 0 }, { 0, 0 }, { 0, 10 }, { 5, 10 }, { 5, 15 }, { 15, 15 }, { 15, 8 }, { 20, 8 },
            { 20, 0 }, { 12, 0 }, { 12, 5 }, { 10, 5 } }))
        << Show(got);
    // The first weld's result, taken in by the second, is not kept to come
    // back on Undo: only the three squares are erased entities.
    int erased = 0;
    for (int id = 1; id < doc.GetNextEntityID(); ++id)
        if (CEntity* e = doc.GetEntity(id); e && e->IsErased())
            ++erased;
    // An intermediate outline left in the map as an erased entity would make this four.
    EXPECT_EQ(erased, 3);
}

// The first two circles together span x -10 to 20 and the third 35 to 45, so it meets neither.
// WeldGroup still succeeds and stays silent about the shape it could not join, where a weld of two
// would report a failure.
TEST_F(WeldTest, WeldGroupLeavesAThirdCircleBesideTheGroupOfTwo)
{
    const int a = AddCircle(doc, 0, 0, 10);
    const int b = AddCircle(doc, 10, 0, 10);
    const int c = AddCircle(doc, 40, 0, 5);
    CKrdMerge merge(&doc);
    const CPoint3D corners[2] = { { -20, -20, 0 }, { 50, 20, 0 } };
    const int count = 2;
    ASSERT_EQ(merge.WeldGroup(kWeldGroup, corners, &count, 1), 1);
    EXPECT_TRUE(doc.GetEntity(a)->IsErased());
    EXPECT_TRUE(doc.GetEntity(b)->IsErased());
    EXPECT_FALSE(doc.GetEntity(c)->IsErased());
    EXPECT_EQ(Visible(doc).size(), 2u);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(WeldTest, WeldGroupWeldsNoPairOfOneKey)
{
    const int a = AddLine(doc, Box(0, 0, 10, 10));
    const int b = AddLine(doc, Box(5, 5, 15, 15));
    doc.SetEntityGroupKey(a, 3);
    doc.SetEntityGroupKey(b, 3);
    CKrdMerge merge(&doc);
    const CPoint3D corners[2] = { { -1, -1, 0 }, { 16, 16, 0 } };
    const int count = 2;
    // The squares overlap, but their shared key makes them one group with nothing to weld to. The
    // call still returns 1, so that value does not prove anything was welded.
    EXPECT_EQ(merge.WeldGroup(kWeldGroup, corners, &count, 1), 1);
    EXPECT_FALSE(doc.GetEntity(a)->IsErased());
    EXPECT_FALSE(doc.GetEntity(b)->IsErased());
    const int one = 1;
    // Zero is kept for calls that cannot run: another command's number, or a single window corner
    // where two are needed.
    EXPECT_EQ(merge.WeldGroup(kWeldTwo, corners, &count, 1), 0);
    EXPECT_EQ(merge.WeldGroup(kWeldGroup, corners, &one, 1), 0);
}

// The points (10,5) and (5,0) lie exactly on the right and bottom edges and count as inside. The
// last case, half a unit above the top edge, shows that including the edge does not widen the
// outline by that much.
TEST_F(WeldTest, PointInOutlineCountsEdgesAsInside)
{
    const std::vector<CPoint3D> square = Box(0, 0, 10, 10);
    const struct {
        CPoint3D point;
        int inside;
    } cases[] = { { { 5, 5, 0 }, 1 }, { { 15, 5, 0 }, 0 }, { { 10, 5, 0 }, 1 }, { { 5, 0, 0 }, 1 },
        { { -1, 5, 0 }, 0 }, { { 5, 10.5, 0 }, 0 } };
    for (const auto& c : cases)
        EXPECT_EQ(CKrdMerge::PointInOutline(square, c.point), c.inside)
            << c.point.x << ", " << c.point.y;
}

} // namespace
