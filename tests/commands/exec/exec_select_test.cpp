// Picking and window selection as tables of cases, selection by type with
// group keys, Select All, and the outline the window tests measure.
#include "exec_test_support.h"

#include "commands/exec/exec_select_support.h"
#include "commands/exec/krd_cmd_exec.h"
#include "entities/draw_entity.h"
#include "entities/entity.h"
#include "entities/entity_types.h"
#include "entities/group.h"
#include "geometry/type_codes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Ids = std::vector<int>;

// The drawing of the tables: A a horizontal line from (10, 10) to (30, 10),
// B a diagonal from (50, 50) to (70, 70), C a line from (100, 100) to
// (120, 100) on layer 5, which is visible but locked.
class SelectionTest : public ExecTest {
protected:
    SelectionTest()
    {
        a = Line({ { 10, 10, 0 }, { 30, 10, 0 } });
        b = Line({ { 50, 50, 0 }, { 70, 70, 0 } });
        c = Line({ { 100, 100, 0 }, { 120, 100, 0 } });
        doc.SetEntityLayer(c, 5);
        doc.SetLayerFlags(5, 2);
    }
    // Letters to ids: "AB" is { a, b }.
    Ids IdsOf(const std::string& letters) const
    {
        Ids ids;
        for (const char letter : letters)
            ids.push_back(letter == 'A' ? a : letter == 'B' ? b : c);
        return ids;
    }

    int a = 0;
    int b = 0;
    int c = 0;
};

struct PickCase {
    const char* name;
    const char* before; // selected before the click
    CPoint3D point;
    int keyState;
    const char* after;
};

void PrintTo(const PickCase& c, std::ostream* os)
{
    *os << c.name;
}

class PickAtPointTest : public SelectionTest, public ::testing::WithParamInterface<PickCase> {
protected:
    static std::vector<CRect> Distinct(std::vector<CRect> rects)
    {
        std::sort(rects.begin(), rects.end(), [](const CRect& a, const CRect& b) {
            return std::tie(a.left, a.top, a.right, a.bottom)
                < std::tie(b.left, b.top, b.right, b.bottom);
        });
        rects.erase(std::unique(rects.begin(), rects.end()), rects.end());
        return rects;
    }
};

TEST_P(PickAtPointTest, SelectsTogglesOrClears)
{
    const PickCase& c = GetParam();
    Select(IdsOf(c.before));
    CEntity* firstBefore = doc.GetFirstSelectedEntity();
    const CHandleRecord recordBefore = *doc.GetHandlePoints();
    const bool marksBefore = doc.HasSelection() && recordBefore.count > 0;
    frame.counts.clear();
    view.invalidated.clear();
    view.updates = 0;
    EXPECT_EQ(Run(10157, { c.point }, c.keyState), 1);
    EXPECT_EQ(Selected(), IdsOf(c.after));
    // The frame hears the count the pick leaves, once.
    EXPECT_EQ(frame.counts, std::vector<int> { int(std::string(c.after).size()) });
    // The view is given the rectangles of the entities whose selection
    // changed, of the first selected one after and of the one before when
    // that changed, as each gives them on its own, and where the handle
    // record's marks stood and stand (they are drawn with the selection, and
    // each click moves them), and repaints once.
    std::vector<CEntity*> changed;
    for (const char letter : std::string("ABC"))
        if ((std::string(c.before).find(letter) == std::string::npos)
            != (std::string(c.after).find(letter) == std::string::npos))
            changed.push_back(doc.GetEntity(IdsOf(std::string(1, letter))[0]));
    CEntity* firstAfter = doc.GetFirstSelectedEntity();
    if (firstAfter)
        changed.push_back(firstAfter);
    if (firstBefore && firstBefore != firstAfter)
        changed.push_back(firstBefore);
    const std::vector<CRect> given = Distinct(view.invalidated);
    view.invalidated.clear();
    GiveAsAPick(changed, recordBefore, marksBefore);
    EXPECT_EQ(given, Distinct(view.invalidated));
    EXPECT_EQ(view.updates, changed.empty() ? 0 : 1);
    // The pick leaves one reference point where the user clicked.
    if (std::string(c.after).empty()) {
        EXPECT_FALSE(doc.HasSelection());
    } else {
        EXPECT_EQ(doc.GetHandlePoints()->count, 1);
        EXPECT_DOUBLE_EQ(doc.GetHandlePoints()->points[0].x, c.point.x);
        EXPECT_EQ(doc.GetHitEntity(), doc.GetFirstSelectedEntity());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PickAtPointTest,
    ::testing::Values(PickCase { "click on A", "", { 20, 10, 0 }, 0, "A" },
        PickCase { "click on B replaces A", "A", { 60, 60, 0 }, 0, "B" },
        PickCase { "Shift-click on B adds it", "A", { 60, 60, 0 }, kShiftKeyState, "AB" },
        PickCase { "Shift-click on A releases it", "AB", { 20, 10, 0 }, kShiftKeyState, "B" },
        PickCase { "click on nothing clears", "AB", { 150, 20, 0 }, 0, "" },
        PickCase { "click on a locked line finds nothing", "", { 110, 100, 0 }, 0, "" }));

TEST_F(SelectionTest, PickingAnOpenLineAloneTurnsOnPointSelect)
{
    Run(10157, { { 20, 10, 0 } });
    EXPECT_EQ(app.GetPointSelectMode(), 1);
    Run(10157, { { 150, 20, 0 } });
    EXPECT_EQ(app.GetPointSelectMode(), 0);
}

struct WindowCase {
    const char* name;
    const char* before;
    CPoint3D first;
    CPoint3D second;
    int keyState;
    const char* after;
};

void PrintTo(const WindowCase& c, std::ostream* os)
{
    *os << c.name;
}

class SelectByWindowTest : public SelectionTest,
                           public ::testing::WithParamInterface<WindowCase> { };

TEST_P(SelectByWindowTest, EnclosureCrossingAndShift)
{
    const WindowCase& c = GetParam();
    Select(IdsOf(c.before));
    EXPECT_EQ(Run(10158, { c.first, c.second }, c.keyState), 1);
    EXPECT_EQ(Selected(), IdsOf(c.after));
}

INSTANTIATE_TEST_SUITE_P(Cases, SelectByWindowTest,
    ::testing::Values(
        WindowCase { "enclosure takes A whole", "", { 5, 5, 0 }, { 35, 15, 0 }, 0, "A" },
        WindowCase { "corners in either order", "", { 35, 15, 0 }, { 5, 5, 0 }, 0, "A" },
        WindowCase { "enclosure leaves A half inside", "", { 5, 5, 0 }, { 20, 15, 0 }, 0, "" },
        WindowCase {
            "crossing takes A half inside", "", { 5, 5, 0 }, { 20, 15, 0 }, kControlKeyState, "A" },
        WindowCase { "crossing misses what it does not touch", "", { 35, 5, 0 }, { 45, 45, 0 },
            kControlKeyState, "" },
        WindowCase { "enclosure over both", "", { 0, 0, 0 }, { 80, 80, 0 }, 0, "AB" },
        WindowCase {
            "without Shift the old selection goes", "B", { 5, 5, 0 }, { 35, 15, 0 }, 0, "A" },
        WindowCase {
            "Shift adds to the selection", "B", { 5, 5, 0 }, { 35, 15, 0 }, kShiftKeyState, "AB" },
        WindowCase {
            "Shift toggles what is inside", "AB", { 5, 5, 0 }, { 35, 15, 0 }, kShiftKeyState, "B" },
        WindowCase { "a locked line is not taken", "", { 95, 95, 0 }, { 125, 105, 0 }, 0, "" },
        WindowCase {
            "crossing a locked line", "", { 95, 95, 0 }, { 125, 105, 0 }, kControlKeyState, "" }));

TEST_F(SelectionTest, AWindowOfOnePointChangesNothing)
{
    Select({ b });
    CKrdCmdExec exec(&doc);
    CPoint3D corner(0, 0, 0);
    exec.SelectByWindow(&corner, 1, 0);
    EXPECT_EQ(Selected(), Ids { b });
}

TEST_F(SelectionTest, AWindowSetsTheReferencePointAtItsMiddleUnlessShiftAdds)
{
    Run(10158, { { 0, 0, 0 }, { 80, 80, 0 } });
    ASSERT_EQ(doc.GetHandlePoints()->count, 1);
    EXPECT_DOUBLE_EQ(doc.GetHandlePoints()->points[0].x, 40.0);
    EXPECT_DOUBLE_EQ(doc.GetHandlePoints()->points[0].y, 40.0);
    Run(10158, { { 5, 5, 0 }, { 35, 15, 0 } }, kShiftKeyState);
    EXPECT_DOUBLE_EQ(doc.GetHandlePoints()->points[0].x, 40.0);
}

TEST_F(SelectionTest, ACrossingWindowOverAMarkedEntityEndsWithNothingSelected)
{
    doc.GetEntity(a)->SetMark(0x10);
    Run(10158, { { 0, 0, 0 }, { 80, 80, 0 } }, kControlKeyState);
    EXPECT_EQ(Selected(), Ids {});
    EXPECT_EQ(doc.GetHandlePoints()->count, 0);
}

TEST_F(SelectionTest, PointSelectModeTakesTheWindowAsVerticesOfTheOpenedLine)
{
    const int zigzag = Line({ { 0, 150, 0 }, { 10, 160, 0 }, { 20, 150, 0 }, { 30, 160, 0 } });
    Run(10157, { { 10, 160, 0 } });
    ASSERT_EQ(app.GetPointSelectMode(), 1);
    ASSERT_EQ(doc.GetPointEditEntityID(), zigzag);
    Run(10158, { { 5, 140, 0 }, { 25, 170, 0 } });
    EXPECT_EQ(doc.GetSelectedPointIndices(), (std::vector<int> { 1, 2 }));
    // With Shift the vertices inside toggle and those outside are released.
    Run(10158, { { 15, 140, 0 }, { 35, 170, 0 } }, kShiftKeyState);
    EXPECT_EQ(doc.GetSelectedPointIndices(), (std::vector<int> { 3 }));
    EXPECT_EQ(Selected(), Ids { zigzag });
}

// A group key pulls in the rest of its group, but not what the user could
// not select one by one: entities on hidden or locked layers, or erased.
TEST_F(ExecTest, AGroupKeyPullsInOnlySelectableMembers)
{
    const int keyed = Line({ { 0, 0, 0 }, { 1, 0, 0 } });
    const int hidden = Line({ { 0, 1, 0 }, { 1, 1, 0 } });
    const int locked = Line({ { 0, 2, 0 }, { 1, 2, 0 } });
    const int erased = Line({ { 0, 3, 0 }, { 1, 3, 0 } });
    const int loose = Line({ { 0, 4, 0 }, { 1, 4, 0 } });
    for (const int id : { keyed, hidden, locked, erased })
        doc.SetEntityGroupKey(id, 7);
    doc.SetEntityLayer(hidden, 5);
    doc.SetLayerFlags(5, 4);
    doc.SetEntityLayer(locked, 6);
    doc.SetLayerFlags(6, 2);
    doc.GetEntity(erased)->SetErased(TRUE);

    BYTE mask[kSelectTypeMaskSize] = {};
    mask[kLineType] = 1;
    CKrdCmdExec(&doc).SelectByTypeMask(mask);
    EXPECT_EQ(Selected(), (Ids { keyed, loose }));
    EXPECT_EQ(doc.GetEntity(erased)->GetMark() & 1, 0);
    EXPECT_EQ(doc.GetHandlePoints()->count, 1);
    EXPECT_DOUBLE_EQ(doc.GetHandlePoints()->points[0].y, 2.0);
}

TEST_F(ExecTest, RepeatSelectByTypeUsesAndEmptiesTheApplicationsMask)
{
    const int line = Line({ { 0, 0, 0 }, { 1, 0, 0 } });
    // The start empties the mask; the types given with the command (its
    // parameter) fill it afterwards.
    app.StartCommand(doc, 10122, 8);
    app.GetSelectTypeMask()[kLineType] = 1;
    EXPECT_EQ(doc.RunImmediateCommand(10122, 0), 1);
    EXPECT_EQ(Selected(), Ids { line });
    const BYTE* mask = app.GetSelectTypeMask();
    EXPECT_TRUE(std::all_of(mask, mask + kSelectTypeMaskSize, [](BYTE b) { return b == 0; }));
}

TEST(SelectTypeMask, TheBezierBoxSelectsAllThreeBezierKinds)
{
    BYTE mask[kSelectTypeMaskSize];
    BuildSelectTypeMask(mask, [](int control) { return control == 3223 || control == 3233; });
    std::vector<int> codes;
    for (int code = 0; code < kSelectTypeMaskSize; ++code) {
        if (mask[code])
            codes.push_back(code);
    }
    EXPECT_EQ(
        codes, (std::vector<int> { kBezierType, kBezierCurveType, kPictureType, kNewBezierType }));
}

// The selection list keeps 200 ids; the count reported to the frame and the
// entities selected are not limited by it.
TEST_F(ExecTest, SelectAllTakesEverySelectableEntityPastTheListedTwoHundred)
{
    Ids lines;
    for (int i = 0; i < 250; ++i)
        lines.push_back(Line({ { double(i), 0, 0 }, { double(i), 10, 0 } }));
    const int hidden = Line({ { 0, 50, 0 }, { 1, 50, 0 } });
    doc.SetEntityLayer(hidden, 5);
    doc.SetLayerFlags(5, 4);
    const int locked = Line({ { 0, 60, 0 }, { 1, 60, 0 } });
    doc.SetEntityLayer(locked, 6);
    doc.SetLayerFlags(6, 2);

    EXPECT_EQ(Run(10133), 1);
    EXPECT_EQ(Selected(), lines);
    EXPECT_EQ(doc.LockSelectionList()[0], CKrdDoc::kMaxListedSelection);
    ASSERT_FALSE(frame.counts.empty());
    EXPECT_EQ(frame.counts.back(), 250);
    ASSERT_EQ(doc.GetHandlePoints()->count, 1);
    EXPECT_DOUBLE_EQ(doc.GetHandlePoints()->points[0].x, 124.5);
    EXPECT_DOUBLE_EQ(doc.GetHandlePoints()->points[0].y, 5.0);
}

// A drawing file can hold an entity of the group type that is no group:
// selecting it marks it as any other entity, it is not taken for a group.
TEST_F(ExecTest, AnEntityOfTheGroupTypeThatIsNoGroupIsSelectedAlone)
{
    const int line = Line({ { 0, 0, 0 }, { 10, 0, 0 } });
    CDrawEntity params(&doc);
    params.SetTypeCode(kGroupTypeCode);
    params.SetPointCount(2);
    const CPoint3D points[] = { { 20, 0, 0 }, { 30, 0, 0 } };
    const int odd = doc.GetNextEntityID();
    ASSERT_TRUE(doc.AddEntityFromParams(&params, "", points));
    ASSERT_EQ(dynamic_cast<CGroup*>(doc.GetEntity(odd)), nullptr);

    const CPoint onIt(25, 200);
    EXPECT_EQ(CKrdCmdExec(&doc).SelectEntity(&view, odd, 1, -1, &onIt), 1);
    EXPECT_EQ(Selected(), Ids { odd });
    EXPECT_EQ(doc.GetEntity(line)->GetMark(), 0);
}

// A window takes as many entities as lie in it.
TEST_F(ExecTest, AWindowSelectsMoreEntitiesThanTheListHolds)
{
    for (int i = 0; i < 300; ++i)
        Line({ { 10 + i * 0.5, 10, 0 }, { 10 + i * 0.5, 20, 0 } });
    Run(10158, { { 0, 0, 0 }, { 190, 30, 0 } });
    EXPECT_EQ(Selected().size(), 300u);
    EXPECT_EQ(frame.counts.back(), 300);
}

// An outline holds every point of the entity, however many: no fixed block.
TEST_F(ExecTest, TheOutlineOfALongLineHoldsAllItsPoints)
{
    std::vector<CPoint3D> points;
    for (int i = 0; i < CKrdDoc::kMaxLinePoints; ++i)
        points.emplace_back(i, i % 7, 0);
    const int line = Line(points);
    std::vector<CPoint3D> outline;
    EXPECT_EQ(CKrdCmdExec(&doc).GetEntityOutline(line, outline), 1);
    ASSERT_EQ(outline.size(), points.size());
    EXPECT_DOUBLE_EQ(outline.back().x, CKrdDoc::kMaxLinePoints - 1);

    CPoint3D low;
    CPoint3D high;
    CKrdCmdExec(&doc).GetEntityExtent(&view, line, outline, &low, &high);
    // Device y runs down from 200.
    EXPECT_DOUBLE_EQ(low.x, 0.0);
    EXPECT_DOUBLE_EQ(high.x, CKrdDoc::kMaxLinePoints - 1);
    EXPECT_DOUBLE_EQ(low.y, 194.0);
    EXPECT_DOUBLE_EQ(high.y, 200.0);
}

} // namespace

// The count the frame is told after the selection list is rebuilt is every
// selected entity the walk reaches: an entity of the unlisted kind counts,
// though the list leaves it out; an erased one and the members of a closed
// group do not.
TEST_F(ExecTest, TheRebuiltSelectionTellsTheFrameEverySelectedEntity)
{
    const Ids lines = { Line({ { 0, 0, 0 }, { 10, 0, 0 } }), Line({ { 0, 5, 0 }, { 10, 5, 0 } }),
        Line({ { 0, 9, 0 }, { 10, 9, 0 } }) };
    doc.GetEntity(lines[1])->SetTypeCode(kUnlistedPolylineType);
    doc.GetEntity(lines[2])->SetErased(TRUE);
    CDrawEntity params(&doc);
    params.SetTypeCode(kGroupTypeCode);
    CGroup* closed = doc.AddGroup(&params, nullptr);
    const CPoint3D member[2] = { CPoint3D(20, 0, 0), CPoint3D(30, 0, 0) };
    doc.AddLineToGroup(&params, member, 2, closed);
    closed->SetOwnsMembers(1);
    for (int id : lines)
        doc.GetEntity(id)->SetMark(1);
    closed->SetMark(1);

    doc.RebuildSelection();
    ASSERT_FALSE(frame.counts.empty());
    const int rebuilt = frame.counts.back();
    doc.ReportSelectionCount();
    EXPECT_EQ(rebuilt, 3); // the two lines and the group
    EXPECT_EQ(frame.counts.back(), rebuilt);
    EXPECT_EQ(doc.LockSelectionList()[0], 2);
    doc.UnlockSelectionList();
}
