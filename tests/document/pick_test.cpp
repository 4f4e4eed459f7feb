// The walk over lines made by the document, and picking the nearest entity
// within the tolerance.
#include "doc_test_support.h"

#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/entity_types.h"
#include "entities/group.h"
#include "geometry/type_codes.h"

#include "../support/test_view_port.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using Ids = std::vector<int>;

TEST(WalkOrder, GroupsComeBeforeTheirMembersBothWays)
{
    // Ids come from one running counter, so the ids of the two group members, which the calls do
    // not hand back here, are derived from the group's. Nothing else may be added between AddGroup
    // and the second AddLineToGroup, or x and y name the wrong entities.
    CKrdDoc doc;
    const std::vector<CPoint3D> points { { 0, 0, 0 }, { 1, 0, 0 } };
    const int a = AddLine(doc, points);
    CDrawEntity params;
    params.SetTypeCode(kGroupTypeCode);
    CGroup* g = doc.AddGroup(&params, nullptr);
    doc.AddLineToGroup(&params, points.data(), 2, g);
    doc.AddLineToGroup(&params, points.data(), 2, g);
    const int x = g->GetID() + 1;
    const int y = g->GetID() + 2;
    const int b = AddLine(doc, points);
    EXPECT_EQ(WalkIds(doc, 0, false), (Ids { a, g->GetID(), x, y, b }));
    // The backward walk is not the mirror image of the forward one. If the ids were a 1, group 2,
    // x 3, y 4, b 5, forward gives 1 2 3 4 5 and backward gives 5 2 4 3 1: siblings and members
    // reverse, but the group still precedes its members.
    EXPECT_EQ(WalkIds(doc, 0, true), (Ids { b, g->GetID(), y, x, a }));

    // Erased entities are skipped; hidden and locked ones are walked.
    doc.GetEntity(x)->SetErased(TRUE);
    doc.SetEntityLayer(b, 7);
    doc.SetLayerFlags(7, 1);
    doc.SetEntityLayer(a, 8);
    doc.SetLayerFlags(8, 2);
    EXPECT_EQ(WalkIds(doc, 0, false), (Ids { a, g->GetID(), y, b }));
    doc.GetEntity(g->GetID())->SetErased(TRUE);
    // y disappears with its group although it was never erased itself, so an erased group hides
    // its whole content from the walk.
    EXPECT_EQ(WalkIds(doc, 0, false), (Ids { a, b }));
}

namespace {

// One search in a fresh document. The expected entity is given as an index because the ids are
// known only after the document is built.
struct PickCase {
    const char* name;
    CPoint3D point;
    BYTE layerFlags; // of the layer the vertical line lies on
    // Search flags. In the cases 0x8000 makes a locked layer count as a miss and 0x800 accepts
    // selected entities only; with 0 the same locked line is found.
    int flags;
    int expected; // 0 none, 1 the horizontal line, 2 the vertical one
};

} // namespace

// The tolerance is inclusive, and distance is measured to the segment, not to its endless line.
// Past the end, (11.5, 1) is sqrt(1.5² + 1²), about 1.80, from the end (10, 0) and still hits. At
// (18.5, 0) the vertical line is 1.5 away and the horizontal one 8.5.
TEST(Picking, NearestWithinTheTolerance)
{
    // A horizontal line from (0, 0) to (10, 0) on layer 1 and a vertical one
    // from (20, -5) to (20, 5) on layer 3; the tolerance is 2.
    const PickCase cases[] = {
        { "on the line", { 5, 0, 0 }, 14, 0, 1 },
        { "near the line", { 5, 1.5, 0 }, 14, 0, 1 },
        { "at the tolerance", { 5, 2, 0 }, 14, 0, 1 },
        { "past the end", { 11.5, 1, 0 }, 14, 0, 1 },
        { "outside", { 5, 2.5, 0 }, 14, 0, 0 },
        { "between, nearer the second", { 18.5, 0, 0 }, 14, 0, 2 },
        { "invisible layer", { 20, 0, 0 }, 4, 0, 0 },
        { "locked layer", { 20, 0, 0 }, 2, 0x8000, 0 },
        { "locked layer, not asked", { 20, 0, 0 }, 2, 0, 2 },
        { "selected only", { 5, 0, 0 }, 14, 0x800, 0 },
    };
    for (const PickCase& c : cases) {
        SCOPED_TRACE(c.name);
        CKrdDoc doc;
        const int first = AddLine(doc, { { 0, 0, 0 }, { 10, 0, 0 } });
        const int second = AddLine(doc, { { 20, -5, 0 }, { 20, 5, 0 } });
        doc.SetEntityLayer(second, 3);
        // Only the vertical line's layer gets the flags. The layer cases pick at (20, 0), 10 away
        // from the horizontal line, so that line cannot step in and hide a miss.
        doc.SetLayerFlags(3, c.layerFlags);
        // A negative best distance means that nothing has been found yet.
        double best = -1.0;
        CEntity* entity = nullptr;
        doc.FindNearestInGroup(
            1, nullptr, c.point, 2.0, best, entity, c.flags, nullptr, nullptr, -1);
        // -1 stands for no entity on both sides, so one comparison covers hits and misses.
        const int expected = c.expected == 1 ? first : c.expected == 2 ? second : -1;
        EXPECT_EQ(entity ? entity->GetID() : -1, expected);
        if (entity) {
            EXPECT_GE(best, 0.0);
            EXPECT_LE(best, 2.0);
        }
    }
}

// The line and the arc are both within reach of the origin, so the filter alone decides which one
// comes back. Each search uses another mode and another filter: the kind string, the code string,
// and the id in the last argument, which is -1 where no id is asked for.
TEST(Picking, KindsAndIdFilters)
{
    CKrdDoc doc;
    const int line = AddLine(doc, { { 0, 0, 0 }, { 10, 0, 0 } });
    std::vector<CPoint3D> circle { { 0, 0, 0 }, { 1, 0, 0 } };
    // The next id has to be read before the arc is added, since it is the id the arc is about to
    // receive.
    const int arc = doc.GetNextEntityID();
    doc.AddEntity(kCircleArcType, circle.data(), 2, "");
    // Filters are zero-terminated strings of type codes, here 1 for a line and 16 for an arc.
    const char lines[] = { 1, 0 };
    const char arcs[] = { 16, 0 };
    double best = -1.0;
    CEntity* entity = nullptr;
    doc.FindNearestInGroup(2, nullptr, { 0, 0, 0 }, 1.0, best, entity, 0x80, nullptr, lines, -1);
    EXPECT_EQ(entity->GetID(), line);
    // Both results are reset before each search, so a leftover from the previous one can neither
    // compete with the new search nor satisfy its check.
    best = -1.0;
    entity = nullptr;
    doc.FindNearestInGroup(3, nullptr, { 0, 0, 0 }, 1.0, best, entity, 0, arcs, nullptr, -1);
    EXPECT_EQ(entity->GetID(), arc);
    best = -1.0;
    entity = nullptr;
    doc.FindNearestInGroup(1, nullptr, { 0, 0, 0 }, 1.0, best, entity, 0, nullptr, nullptr, line);
    EXPECT_EQ(entity->GetID(), line);
}

namespace {

// One search over a line whose type code is replaced. The distance also tells whether a hit is
// expected: a negative one means no entity.
struct GroupCodeCase {
    const char* name;
    int mode;
    BYTE code; // of the entity under the point
    const char* kinds;
    const char* codes;
    double distance; // the best distance, -1 when nothing is found
};

} // namespace

TEST(Picking, ModesOneAndTwoReadGroupCodesAsTheirKind)
{
    // The geometry stays a line through the point, so only the code decides. Modes 1 and 2 take a
    // code above 100 as the kind 100 below it: 116 as 16, 132 as 32, 103 as 3. Mode 3 compares the
    // code as stored, so 116 matches only a list holding 116. In the second row 16 in the kind
    // string does not admit 116, although the code string would.
    const char plus[] = "+";
    const char arcs[] = { 16, 0 };
    const char arcGroups[] = { char(116), 0 };
    const GroupCodeCase cases[] = {
        { "mode 2 counts 116 as an arc", 2, 116, plus, arcs, 0.0 },
        { "mode 2 tests the kind string first", 2, 116, arcs, arcs, -1.0 },
        { "mode 3 keeps the code", 3, 116, nullptr, arcs, -1.0 },
        { "mode 3 listing the code", 3, 116, nullptr, arcGroups, 0.0 },
        { "mode 1 takes 132 as a grid", 1, 132, plus, nullptr, 0.1 },
        { "mode 2 takes 103 as a text", 2, 103, plus, "\x03", 0.000001 },
    };
    for (const GroupCodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        CKrdDoc doc;
        const int id = AddLine(doc, { { 0, 0, 0 }, { 10, 0, 0 } });
        // The code is changed after the line is added, which leaves its points as they were.
        doc.SetEntityType(id, c.code);
        double best = -1.0;
        CEntity* entity = nullptr;
        doc.FindNearestInGroup(
            c.mode, nullptr, { 5, 0, 0 }, 1.0, best, entity, 0, c.codes, c.kinds, -1);
        EXPECT_EQ(entity ? entity->GetID() : -1, c.distance < 0.0 ? -1 : id);
        // On a miss this checks that the distance is still the initial -1. The grid and text rows
        // expect 0.1 and 0.000001 although the point lies exactly on the line, so these kinds do
        // not report the measured 0.
        EXPECT_DOUBLE_EQ(best, c.distance);
    }
}

TEST(Picking, FilteredSearchReadsGroupCodesAsTheirKind)
{
    // The hex escape ends at the plus sign, which is no hex digit, so the string holds two codes:
    // 1 and the plus sign.
    const char kinds[] = "\x01+";
    const char arcs[] = { 16, 0 };
    const struct {
        const char* name;
        int mode;
        BYTE code;
        bool found;
    } cases[] = {
        { "mode 1 line", 1, 1, true },
        { "mode 1 passes over 192 as a plain group", 1, 192, false },
        { "mode 1 passes over 132 as a grid", 1, 132, false },
        { "mode 2 counts 116 as an arc", 2, 116, true },
        { "mode 3 keeps the code", 3, 116, false },
    };
    // This search returns the entity itself and gives no distance. Code 132 is passed over in mode
    // 1 here, whereas FindNearestInGroup finds it in the same mode with the plus string alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CKrdDoc doc;
        const int id = AddLine(doc, { { 0, 0, 0 }, { 10, 0, 0 } });
        doc.SetEntityType(id, c.code);
        CEntity* entity
            = doc.FindNearestInGroupFiltered(c.mode, nullptr, { 5, 0, 0 }, 1.0, 0, arcs, kinds, -1);
        EXPECT_EQ(entity != nullptr, c.found);
    }
}

TEST(Picking, GravityTakesTheNearestKeyPoint)
{
    // The first line runs right through (5, 0), but its ends are 5 away, beyond the reach of 3.
    // The second line's start (4, 1) is sqrt(1 + 1), about 1.41, away and wins, so distance to the
    // outline does not count here, nor does the midpoint.
    CKrdDoc doc;
    AddLine(doc, { { 0, 0, 0 }, { 10, 0, 0 } });
    const int near = AddLine(doc, { { 4, 1, 0 }, { 4, 9, 0 } });
    double best = 5.0;
    CEntity* entity = nullptr;
    doc.FindNearestVisibleInGroup(nullptr, { 5, 0, 0 }, 3.0, best, entity);
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(entity->GetID(), near);
    EXPECT_DOUBLE_EQ(best, std::sqrt(2.0));
}

TEST(SnapModes, CommandsToSlots)
{
    // Slots do not follow the order of the command numbers: 15430 is below 15446 but has the later
    // slot.
    EXPECT_EQ(CKrdDoc::SnapCommandToIndex(15426), 0);
    EXPECT_EQ(CKrdDoc::SnapCommandToIndex(15446), 2);
    EXPECT_EQ(CKrdDoc::SnapCommandToIndex(10212), 18);
    EXPECT_EQ(CKrdDoc::SnapCommandToIndex(15430), 20);
}

// The pick measures run on the entity's own points in world units; the pick
// reaches the tolerance in device units over the view's zoom.
TEST(PickMeasures, OutlineSegmentAndMidpoint)
{
    CKrdDoc doc;
    // An L-shaped line: segment 0 runs along y = 0 and segment 1 goes up at x = 10.
    const int id = AddLine(doc, { { 0, 0, 0 }, { 10, 0, 0 }, { 10, 10, 0 } });
    CEntity& line = *doc.GetEntity(id);

    EXPECT_DOUBLE_EQ(CKrdDoc::HitTestEntity(nullptr, line, { 4, 1, 0 }, 2.0), 1.0);
    // The point is 3 away, beyond the tolerance of 2, and a miss is reported as -1, not as the
    // distance.
    EXPECT_EQ(CKrdDoc::HitTestEntity(nullptr, line, { 4, 3, 0 }, 2.0), -1.0);
    // (10, 4) lies on the outline, yet the result is 4, the way to the corner (10, 0): only the
    // line's points count, and the next one, (10, 10), is 6 away.
    EXPECT_DOUBLE_EQ(CKrdDoc::NearestKeyPointDistance(nullptr, line, { 10, 4, 0 }), 4.0);
    CPoint3D onOutline(12, 7, 0);
    // The point is passed in and out. It comes back as its foot on the segment, (12, 7) becoming
    // (10, 7), and the index counts from 0.
    EXPECT_EQ(CKrdDoc::NearestSegment(nullptr, line, onOutline), 1);
    EXPECT_EQ(onOutline.x, 10.0);
    EXPECT_EQ(onOutline.y, 7.0);

    TestViewPort zoomed;
    zoomed.zoom = 2.0; // 3 device units reach 1.5 world units
    // With a reach of 1.5 world units the first point, 1.4 from the line, hits and the second, 1.6
    // away, misses.
    CPoint3D near(5.0, 1.4, 0), far(5.0, 1.6, 0);
    int picked = 0, segment = 0;
    ASSERT_TRUE(doc.PickEntity(&zoomed, near, &picked, &segment, 0, 0.0, nullptr));
    EXPECT_EQ(picked, id);
    EXPECT_EQ(segment, 0);
    EXPECT_EQ(near.y, 0.0);
    EXPECT_FALSE(doc.PickEntity(&zoomed, far, &picked, &segment, 0, 0.0, nullptr));
    // A miss overwrites the id left by the previous pick.
    EXPECT_EQ(picked, -1);

    // The midpoint of segment 1 is (10, 5), half a unit away; that of segment 0 is (5, 0), much
    // farther off.
    CPoint3D snap(9.5, 5.0, 0);
    ASSERT_TRUE(doc.SnapMidpoint(nullptr, snap));
    EXPECT_EQ(snap.x, 10.0);
    EXPECT_EQ(snap.y, 5.0);
    CPoint3D nothing(50, 50, 0);
    EXPECT_FALSE(doc.SnapMidpoint(nullptr, nothing));
    // A failed snap leaves the caller's point as it was.
    EXPECT_EQ(nothing.x, 50.0);
}
