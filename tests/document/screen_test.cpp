// Group keys of read and copied ranges, the redraw of Select Previous, the
// extents of the drawing as drawn in a view, the selection handles and the
// rectangles changed entities invalidate in the views.
#include "doc_test_support.h"
#include "fake_doc_services.h"

#include "../entities/test_entity.h"
#include "../support/test_view_port.h"
#include "document/entity_walker.h"
#include "document/krd_doc.h"
#include "entities/entity_types.h"
#include "entities/group.h"
#include "entities/view_update_batch.h"
#include "geometry/matrix4.h"
#include "geometry/type_codes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <tuple>
#include <vector>

namespace {

// Lines whose group keys are the given ones, ids from 1.
std::vector<int> LinesWithKeys(CKrdDoc& doc, const std::vector<int>& keys)
{
    std::vector<int> ids;
    for (int key : keys) {
        ids.push_back(AddLine(doc, { { 0, 0, 0 }, { 1, 1, 0 } }));
        doc.SetEntityGroupKey(ids.back(), WORD(key));
    }
    return ids;
}

std::vector<int> KeysOf(CKrdDoc& doc, const std::vector<int>& ids)
{
    std::vector<int> keys;
    for (int id : ids)
        keys.push_back(doc.GetEntityGroupKey(id));
    return keys;
}

} // namespace

TEST(GroupKeys, ImportedKeysShareFreshOnesByTheirLow14Bits)
{
    CKrdDoc doc;
    doc.MarkGroupKeyUsed(1);
    // 0x4005 and 5 agree in their low 14 bits; the last entity is outside the
    // range.
    const std::vector<int> ids = LinesWithKeys(doc, { 5, 0, 7, 0x4005, 2, 5 });
    doc.RenumberImportedGroupKeys(ids[0], ids[4] + 1);
    EXPECT_EQ(KeysOf(doc, ids), (std::vector<int> { 2, 0, 3, 2, 4, 5 }));
    for (int id : ids)
        EXPECT_EQ(doc.GetEntityFlags(id) & 0x80, 0) << id;
    EXPECT_EQ(doc.AllocGroupKey(), 5);
}

TEST(GroupKeys, RenumberingDoesNotMergeAFreshKeyWithAnOldOne)
{
    CKrdDoc doc;
    // The first group gets key 1, which the second group carried before.
    const std::vector<int> ids = LinesWithKeys(doc, { 9, 1, 9, 1 });
    doc.RenumberImportedGroupKeys(ids.front(), ids.back() + 1);
    EXPECT_EQ(KeysOf(doc, ids), (std::vector<int> { 1, 2, 1, 2 }));
}

TEST(GroupKeys, CopiesLeaveTheirOriginalsGroups)
{
    CKrdDoc doc;
    doc.MarkGroupKeyUsed(1);
    doc.MarkGroupKeyUsed(4);
    const std::vector<int> ids = LinesWithKeys(doc, { 4, 1, 4, 0, 1 });
    doc.GetEntity(ids[4])->SetErased(TRUE);
    for (int id : ids)
        doc.SetEntityFlags(id, 0x41);
    doc.ReassignGroupKeys(ids.front(), ids.back());
    // The erased copy keeps its key; the range ends unselected.
    EXPECT_EQ(KeysOf(doc, ids), (std::vector<int> { 2, 3, 2, 0, 1 }));
    for (int id : ids)
        EXPECT_EQ(doc.GetEntityFlags(id), 0) << id;
}

TEST(GroupKeys, WildRangesStopAtTheIdsThatExist)
{
    CKrdDoc doc;
    const std::vector<int> ids = LinesWithKeys(doc, { 3, 3 });
    doc.ReassignGroupKeys(INT_MIN, INT_MAX);
    EXPECT_EQ(KeysOf(doc, ids), (std::vector<int> { 1, 1 }));
    doc.RenumberImportedGroupKeys(INT_MIN, INT_MAX);
    EXPECT_EQ(KeysOf(doc, ids), (std::vector<int> { 2, 2 }));
}

TEST(SelectionFlags, SelectPreviousRedrawsTheChangedSelection)
{
    TestViewPort view;
    CKrdDoc doc;
    doc.AddView(&view);
    const int a = AddLine(doc, { { 0, 0, 0 }, { 1, 1, 0 } });
    const int b = AddLine(doc, { { 2, 0, 0 }, { 3, 1, 0 } });
    doc.GetEntity(a)->Select(0);
    doc.DeselectAll(0);
    doc.SetModifiedFlag(FALSE);

    // The view draws the entity whose selection changed back, in its own
    // colours.
    doc.SelectPrevious(&doc);
    EXPECT_EQ(view.drawnInWindow, (std::vector<std::pair<int, bool>> { { a, false } }));
    EXPECT_EQ(doc.GetEntityFlags(a), 0x41);
    EXPECT_EQ(doc.GetEntityFlags(b), 0);
    // The points went back unchanged.
    EXPECT_TRUE(doc.IsModified());
    CPoint3D points[2];
    int count = 0;
    doc.GetAllEntityPoints(a, points, &count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(points[1].x, 1.0);

    // Nothing changes, nothing is redrawn.
    doc.SetEntityFlags(a, 0);
    doc.SetEntityFlags(b, 0);
    doc.SelectPrevious(&doc);
    EXPECT_EQ(view.drawnInWindow.size(), 1u);
}

namespace {

class ScreenExtents : public ::testing::Test {
protected:
    ScreenExtents()
    {
        doc.SetActiveView(&view);
        doc.AddView(&view);
        first = AddBox(doc, nullptr, 10, 20, 30, 40);
        second = AddBox(doc, nullptr, 50, 5, 60, 25);
        hidden = AddBox(doc, nullptr, 0, 0, 100, 100);
        hidden->SetLayer(9);
        doc.SetLayerFlags(9, 1);
    }

    TestViewPort view;
    CKrdDoc doc;
    CBoxEntity* first;
    CBoxEntity* second;
    CBoxEntity* hidden;
};

} // namespace

TEST_F(ScreenExtents, VisibleEntitiesSelectedOrClipped)
{
    const CRect untouched(-1, -1, -1, -1);
    const CRect clip(0, 0, 55, 100);
    const struct {
        const char* name;
        BOOL selectedOnly;
        const CRect* clip;
        bool counted;
        CRect expected;
    } cases[] = {
        { "all visible", FALSE, nullptr, true, { 10, 5, 61, 41 } },
        { "selected only", TRUE, nullptr, true, { 50, 5, 61, 26 } },
        { "clipped", FALSE, &clip, true, { 10, 5, 55, 41 } },
    };
    second->Select(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRect rect = untouched;
        EXPECT_EQ(doc.GetScreenExtents(&rect, c.selectedOnly, nullptr, c.clip), TRUE);
        EXPECT_EQ(rect, c.expected);
    }
    // A clip rectangle that meets nothing leaves the caller's rectangle.
    const CRect far(200, 200, 300, 300);
    CRect rect = untouched;
    EXPECT_EQ(doc.GetScreenExtents(&rect, FALSE, nullptr, &far), FALSE);
    EXPECT_EQ(rect, untouched);
}

TEST_F(ScreenExtents, DerivedForms)
{
    view.inverse.SetScale(0.5, 0.5, 1.0);
    CPoint3D low;
    CPoint3D high;
    doc.GetScreenExtentsPoints(nullptr, &low, &high, FALSE);
    EXPECT_EQ(low.x, 10.0);
    EXPECT_EQ(low.y, 5.0);
    EXPECT_EQ(high.x, 61.0);
    EXPECT_EQ(high.z, 0.0);
    doc.GetScreenExtentsWorld(nullptr, &low, &high, FALSE);
    EXPECT_EQ(low.x, 5.0);
    EXPECT_EQ(high.y, 20.5);
    double corners[4];
    doc.GetScreenExtentsCorners(nullptr, corners, FALSE);
    EXPECT_EQ(corners[0], 5.0);
    EXPECT_EQ(corners[1], 2.5);
    EXPECT_EQ(corners[2], 30.5);
    EXPECT_EQ(corners[3], 20.5);
    double sides[4];
    doc.GetScreenExtentsRect(nullptr, sides, TRUE);
    // Nothing selected: the empty box at the origin.
    EXPECT_EQ(sides[0], 0.0);
    EXPECT_EQ(sides[3], 0.0);
}

TEST_F(ScreenExtents, RefreshingTheHandlesRepaintsAroundTheFrame)
{
    view.scroll = CPoint(100, 0);
    view.handleFrame = CRect(110, 10, 120, 20);
    view.dragged = TRUE;
    CGroup* group = AddTestGroup(doc, nullptr, 1);
    AddBox(doc, group, 0, 0, 10, 4);
    group->RecalcExtents(1, 0);
    group->Select(0);

    doc.RefreshSelectionHandles();
    ASSERT_EQ(view.invalidated.size(), 2u);
    EXPECT_EQ(view.invalidated[0], CRect(4, 4, 26, 26));
    // The dragged frame takes 15 more pixels once.
    EXPECT_EQ(view.invalidated[1], CRect(-11, -11, 41, 41));
    EXPECT_FALSE(view.dragged);
    EXPECT_EQ(view.handleRecalcs, 1);
    EXPECT_EQ(view.updates, 1);
    EXPECT_EQ(doc.GetUpdatingViews(), 0);
    // The selected group's reference point moved to its centre.
    EXPECT_EQ(group->GetReferencePoint().x, 5.0);
    EXPECT_EQ(group->GetReferencePoint().y, 2.0);
}

namespace {

// Lines in the drawing and in two groups, the inner one within the outer,
// each group turned about its own centre; two views that show them.
class ViewedLines : public ::testing::Test {
protected:
    ViewedLines()
    {
        doc.SetActiveView(&view);
        doc.AddView(&view);
        doc.AddView(&other);
        other.scroll = CPoint(-25, 40);
        loose = AddLine(doc, { { 10, 20, 0 }, { 60, 35, 0 } });
        CDrawEntity params;
        params.SetTypeCode(kGroupTypeCode);
        outer = doc.AddGroup(&params, nullptr);
        const CPoint3D a[2] = { CPoint3D(200, 0, 0), CPoint3D(240, 10, 0) };
        doc.AddLineToGroup(&params, a, 2, outer);
        inner = doc.AddGroup(&params, outer);
        const CPoint3D b[2] = { CPoint3D(-30, 60, 0), CPoint3D(-10, 90, 0) };
        doc.AddLineToGroup(&params, b, 2, inner);
        last = AddLine(doc, { { 70, 70, 0 }, { 80, 75, 0 } });
        // A walk enters the outer group and takes the inner one whole.
        outer->SetOwnsMembers(0);
        inner->SetOwnsMembers(1);
        inner->RecalcExtents(1, 0);
        outer->RecalcExtents(1, 0);
    }

    void Turn(CGroup* group, double angle, CPoint3D centre)
    {
        group->SetRotation(0.0, 0.0, angle);
        centre.flag = 1.0;
        group->SetReferencePoint(centre);
    }

    TestViewPort view;
    TestViewPort other;
    CKrdDoc doc;
    int loose = 0;
    int last = 0;
    CGroup* outer = nullptr;
    CGroup* inner = nullptr;
};

// A view that notes how many rectangles it had been given at each repaint.
class UpdateCountingView : public TestViewPort {
public:
    void UpdateWindow() override
    {
        TestViewPort::UpdateWindow();
        heldAtUpdate.push_back(invalidated.size());
    }
    std::vector<std::size_t> heldAtUpdate;
};

} // namespace

// Fit to Window measures every entity in one walk that composes each group's
// transform once: the extents are those the same walk gives when each entity
// is asked alone.
TEST_F(ViewedLines, ScreenExtentsOfAllAreEachEntitysOwnRectanglesUnited)
{
    const struct {
        const char* name;
        double outerAngle;
        double innerAngle;
        double zoom;
        CPoint scroll;
    } cases[] = {
        { "plain", 0.0, 0.0, 1.0, CPoint(0, 0) },
        { "a turned group", 0.5, 0.0, 1.0, CPoint(0, 0) },
        { "a turned group in a turned group", 0.5, -1.2, 1.0, CPoint(0, 0) },
        { "zoomed and scrolled", 0.5, -1.2, 2.5, CPoint(40, -15) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Turn(outer, c.outerAngle, CPoint3D(220, 5, 0));
        Turn(inner, c.innerAngle, CPoint3D(-20, 75, 0));
        view.forward.SetScale(c.zoom, c.zoom, 1.0);
        view.scroll = c.scroll;
        CRect expected(0, 0, 0, 0);
        int taken = 0;
        {
            CEntityWalker walk(
                &doc, doc.GetRootGroup(), FALSE, CKrdDoc::kWalkSkipClosedGroups, &view);
            while (CEntity* entity = doc.NextWalkEntity()) {
                CRect own;
                entity->GetScreenRect(&own, &view, 1);
                if (taken++ == 0)
                    expected = own;
                else
                    expected.UnionRect(expected, own);
            }
        }
        ASSERT_GE(taken, 4);
        CRect rect(-1, -1, -1, -1);
        EXPECT_EQ(doc.GetScreenExtents(&rect, FALSE, nullptr, nullptr), TRUE);
        EXPECT_EQ(rect, expected);
    }
}

// The rectangles entities invalidate while a gathering is open reach each
// view when it ends, as they would have one by one; a repaint asked meanwhile
// gets what waits for its view first.
TEST_F(ViewedLines, GatheredRectanglesReachEachViewAtTheEndInTheirOrder)
{
    Turn(outer, 0.5, CPoint3D(220, 5, 0));
    const CPoint3D box[2] = { CPoint3D(0, 0, 0), CPoint3D(300, 100, 0) };
    const auto invalidate = [&] {
        doc.GetEntity(loose)->InvalidateInViews(nullptr, 0);
        outer->InvalidateInViews(nullptr, 0);
        doc.GetEntity(last)->InvalidateInViews(box, 0);
    };
    invalidate();
    const std::vector<CRect> mine = view.invalidated;
    const std::vector<CRect> others = other.invalidated;
    ASSERT_EQ(mine.size(), 3u);
    ASSERT_NE(mine, others);
    view.invalidated.clear();
    other.invalidated.clear();

    {
        const CDrawingRectGathering gathering(&doc);
        {
            const CDrawingRectGathering nested(&doc);
            invalidate();
        }
        EXPECT_TRUE(view.invalidated.empty());
        EXPECT_TRUE(other.invalidated.empty());
        // One for another drawing leaves these rectangles alone.
        CKrdDoc another;
        const CDrawingRectGathering elsewhere(&another);
        EXPECT_TRUE(view.invalidated.empty());
    }
    EXPECT_EQ(view.invalidated, mine);
    EXPECT_EQ(other.invalidated, others);
    EXPECT_EQ(view.updates, 0);
    EXPECT_EQ(doc.GetUpdatingViews(), 0);

    // A gathering for another drawing leaves this one's immediate.
    view.invalidated.clear();
    {
        CKrdDoc another;
        const CDrawingRectGathering elsewhere(&another);
        doc.GetEntity(loose)->InvalidateInViews(nullptr, 0);
        EXPECT_EQ(view.invalidated, std::vector<CRect> { mine[0] });
    }
}

// Deselecting gives each view the rectangle of every entity it deselects,
// as the entity gives it on its own, and then repaints each view once, for
// lines alone and for a group with its members.
TEST_F(ViewedLines, DeselectingGivesEachRectangleAndRepaintsEachViewOnce)
{
    Turn(outer, 0.5, CPoint3D(220, 5, 0));
    const struct {
        const char* name;
        std::vector<CEntity*> selected;
    } cases[] = {
        { "one line", { doc.GetEntity(loose) } },
        { "two lines", { doc.GetEntity(loose), doc.GetEntity(last) } },
        { "a group", { inner } },
        { "a line and a group", { doc.GetEntity(last), inner } },
    };
    const auto distinct = [](std::vector<CRect> rects) {
        std::sort(rects.begin(), rects.end(), [](const CRect& a, const CRect& b) {
            return std::tie(a.left, a.top, a.right, a.bottom)
                < std::tie(b.left, b.top, b.right, b.bottom);
        });
        rects.erase(std::unique(rects.begin(), rects.end()), rects.end());
        return rects;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (CEntity* entity : c.selected)
            entity->Select(0);
        ASSERT_TRUE(doc.HasSelection());
        for (TestViewPort* port : { &view, &other }) {
            port->invalidated.clear();
            port->updates = 0;
        }
        // The rectangles each selected entity and member gives on its own.
        std::vector<CEntity*> marked;
        {
            CEntityWalker walk(&doc, doc.GetRootGroup(), FALSE, 0, nullptr);
            while (CEntity* entity = doc.NextWalkEntity())
                if (entity->GetMark() & 1)
                    marked.push_back(entity);
        }
        for (CEntity* entity : marked)
            entity->InvalidateInViews(nullptr, 0);
        const std::vector<CRect> mine = distinct(view.invalidated);
        const std::vector<CRect> others = distinct(other.invalidated);
        ASSERT_EQ(view.updates, 0);
        view.invalidated.clear();
        other.invalidated.clear();

        doc.DeselectAll(0);
        EXPECT_FALSE(doc.HasSelection());
        EXPECT_EQ(distinct(view.invalidated), mine);
        EXPECT_EQ(distinct(other.invalidated), others);
        EXPECT_EQ(view.updates, 1);
        EXPECT_EQ(other.updates, 1);
        EXPECT_EQ(doc.GetUpdatingViews(), 0);
    }
}

TEST(DrawingRectGathering, ARepaintAskedMeanwhileGetsWhatWaitsFirst)
{
    UpdateCountingView view;
    CKrdDoc doc;
    doc.SetActiveView(&view);
    doc.AddView(&view);
    const int a = AddLine(doc, { { 10, 20, 0 }, { 60, 35, 0 } });
    const int b = AddLine(doc, { { 100, 20, 0 }, { 160, 35, 0 } });
    const int c = AddLine(doc, { { 300, 20, 0 }, { 360, 35, 0 } });
    {
        const CDrawingRectGathering gathering(&doc);
        doc.GetEntity(a)->InvalidateInViews(nullptr, 0);
        // An entity's own repaint.
        doc.GetEntity(b)->InvalidateInViews(nullptr, 1);
        EXPECT_EQ(view.heldAtUpdate, std::vector<std::size_t> { 2 });
        // Repaints held for the end of a click get theirs at its end too.
        {
            const CViewUpdateBatch batch(&doc);
            doc.GetEntity(c)->InvalidateInViews(nullptr, 1);
            EXPECT_EQ(view.heldAtUpdate.size(), 1u);
        }
        EXPECT_EQ(view.heldAtUpdate, (std::vector<std::size_t> { 2, 3 }));
    }
    // Nothing was left to give.
    EXPECT_EQ(view.invalidated.size(), 3u);
}

// Rectangles gathered again between two counts: each view gets again the
// ones it was given in between, in their order; a view that gave its first
// after the first count gets all of its own. Nothing is gathered again once
// what waited was given meanwhile, by a gathering of another drawing or
// with none open.
TEST(DrawingRectGathering, RectanglesGatheredAgainBetweenTwoCounts)
{
    TestViewPort first, second;
    CKrdDoc doc;
    doc.SetActiveView(&first);
    doc.AddView(&first);
    doc.AddView(&second);
    const CRect r[5] = { { 0, 0, 10, 10 }, { 20, 0, 30, 10 }, { 40, 0, 50, 10 },
        { 60, 0, 70, 10 }, { 80, 0, 90, 10 } };
    enum class Meanwhile { nothing, delivered, otherDrawing, closed };
    const struct {
        const char* name;
        Meanwhile meanwhile;
        bool again;
        std::vector<CRect> firstGets;
        std::vector<CRect> secondGets;
    } cases[] = {
        { "both views", Meanwhile::nothing, true, { r[0], r[1], r[3], r[1], r[3] },
            { r[2], r[4], r[2], r[4] } },
        { "what waited given meanwhile", Meanwhile::delivered, false, { r[0], r[1], r[3] },
            { r[2], r[4] } },
        { "asked for another drawing", Meanwhile::otherDrawing, false, { r[0], r[1], r[3] },
            { r[2], r[4] } },
        { "no gathering open", Meanwhile::closed, false, { r[0], r[1], r[3], r[4], r[4], r[4] },
            { r[2], r[4], r[4], r[4] } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        first.invalidated.clear();
        second.invalidated.clear();
        CDrawingRectGathering::Count from, to;
        {
            const CDrawingRectGathering gathering(&doc);
            CDrawingRectGathering::InvalidateDrawingRect(&doc, &first, r[0]);
            from = CDrawingRectGathering::Waiting(&doc);
            CDrawingRectGathering::InvalidateDrawingRect(&doc, &first, r[1]);
            CDrawingRectGathering::InvalidateDrawingRect(&doc, &second, r[2]);
            CDrawingRectGathering::InvalidateDrawingRect(&doc, &first, r[3]);
            CDrawingRectGathering::InvalidateDrawingRect(&doc, &second, r[4]);
            to = CDrawingRectGathering::Waiting(&doc);
            EXPECT_TRUE(to.open);
            EXPECT_EQ(to.views, 2u);
            CKrdDoc another;
            if (c.meanwhile == Meanwhile::delivered) {
                CDrawingRectGathering::Deliver(&first);
                CDrawingRectGathering::Deliver(&second);
            }
            if (c.meanwhile != Meanwhile::closed) {
                CKrdDoc* asked = c.meanwhile == Meanwhile::otherDrawing ? &another : &doc;
                EXPECT_EQ(CDrawingRectGathering::GatherAgain(asked, from, to), c.again);
            }
        }
        if (c.meanwhile == Meanwhile::closed) {
            EXPECT_FALSE(CDrawingRectGathering::Waiting(&doc).open);
            EXPECT_FALSE(CDrawingRectGathering::GatherAgain(&doc, from, to));
            // A gathering opened afresh, as full as the one before, holds
            // nothing of it.
            const CDrawingRectGathering again(&doc);
            for (int i = 0; i < 3; ++i)
                CDrawingRectGathering::InvalidateDrawingRect(&doc, &first, r[4]);
            for (int i = 0; i < 2; ++i)
                CDrawingRectGathering::InvalidateDrawingRect(&doc, &second, r[4]);
            EXPECT_FALSE(CDrawingRectGathering::GatherAgain(&doc, from, to));
        }
        EXPECT_EQ(first.invalidated, c.firstGets);
        EXPECT_EQ(second.invalidated, c.secondGets);
    }
}

// A move of the selection tells whether it moved every selected entity of
// the drawing's own members, whose extents it then took last: only then may
// the handles' refresh leave their extents as they are.
TEST(SelectionMove, MovedEverySelectedMemberOrNot)
{
    const struct {
        const char* name;
        bool unlistedSelected; // a selected polyline no drag moves
        bool groupSelected;
        bool erasedSelected;
        BOOL expected;
    } cases[] = {
        { "lines only", false, false, false, TRUE },
        { "an erased one among them", false, false, true, TRUE },
        { "a polyline no drag moves", true, false, false, FALSE },
        { "a group", false, true, false, FALSE },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestViewPort view;
        CKrdDoc doc;
        doc.SetActiveView(&view);
        doc.AddView(&view);
        const int a = AddLine(doc, { { 0, 0, 0 }, { 10, 5, 0 } });
        const int b = AddLine(doc, { { 20, 0, 0 }, { 30, 5, 0 } });
        const int unlisted = AddLine(doc, { { 40, 0, 0 }, { 50, 5, 0 } });
        doc.GetEntity(unlisted)->SetTypeCode(kUnlistedPolylineType);
        CGroup* group = AddTestGroup(doc, nullptr, 1);
        AddBox(doc, group, 60, 0, 70, 5);
        group->RecalcExtents(1, 0);
        doc.GetEntity(a)->Select(0);
        doc.GetEntity(b)->Select(0);
        if (c.unlistedSelected)
            doc.GetEntity(unlisted)->Select(0);
        if (c.groupSelected)
            group->Select(0);
        if (c.erasedSelected)
            doc.GetEntity(b)->SetErased(TRUE);
        CMatrix4 move;
        move.SetTranslation(5.0, 3.0, 0.0);
        EXPECT_EQ(doc.TransformSelection(move), c.expected);
        CPoint3D low, high;
        doc.GetEntity(a)->GetExtents(low, high);
        EXPECT_EQ(low.x, 5.0);
        EXPECT_EQ(high.y, 8.0);
    }
}

// A drop invalidates each moved entity where the drag's feedback left it,
// where it stood and where it lands, in that order. The feedback moves the
// points alone, so an entity's extents are usually still those of where it
// stood: its rectangles there are then those of the feedback's place given
// again; where its extents were taken at the feedback's place (or it is
// angled) they are taken anew.
TEST(SelectionMove, TheDropGivesTheRectanglesOfEachPlace)
{
    const struct {
        const char* name;
        bool fedBack;         // the feedback moved the lines first
        bool extentsTaken;    // ... and their extents were taken there
        CPoint3D feedback;    // its move
        CPoint3D drop;        // the drop's move
        double angle;         // the second line's
    } cases[] = {
        { "the feedback's move, extents where they stood", true, false, { 5, 3, 0 }, { 5, 3, 0 },
            0.0 },
        { "dropped past the feedback", true, false, { 5, 3, 0 }, { 9, -4, 0 }, 0.0 },
        { "extents taken where the feedback left them", true, true, { 5, 3, 0 }, { 5, 3, 0 },
            0.0 },
        { "extents taken a hair from where they stood", true, true, { 0, 0.25, 0 }, { 7, 2, 0 },
            0.0 },
        { "no feedback before the drop", false, false, {}, { 7, 2, 0 }, 0.0 },
        { "an angled line, extents where they stood", true, false, { 5, 3, 0 }, { 5, 3, 0 }, 0.4 },
        { "an angled line, extents taken at the feedback", true, true, { 5, 3, 0 }, { -6, 8, 0 },
            0.4 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestViewPort view;
        view.forward = CMatrix4(4, 0, 0, 30, 0, -4, 0, 420, 0, 0, 1, 0, 0, 0, 0, 1);
        CKrdDoc doc;
        doc.SetActiveView(&view);
        doc.AddView(&view);
        const int ids[2] = { AddLine(doc, { { 0, 0, 0 }, { 10, 5, 0 } }),
            AddLine(doc, { { 20, 0, 0 }, { 30, 5, 0 } }) };
        doc.GetEntity(ids[1])->SetAngle(c.angle);
        const auto rectOf = [&](CEntity& entity) {
            CRect rect(0, 0, 0, 0);
            entity.GetScreenRect(&rect, &view, 1);
            rect.InflateRect(6, 6);
            return rect;
        };
        std::vector<CRect> expected;
        CEntity* copies[2] = {};
        for (int i = 0; i < 2; ++i) {
            CEntity* line = doc.GetEntity(ids[i]);
            line->RecalcExtents(1, 1);
            line->Select(0);
            // The copy the command saved at its start, erased.
            const int copy = line->Duplicate(line->GetOwnerID());
            ASSERT_GT(copy, 0);
            copies[i] = doc.GetEntity(copy);
            copies[i]->SetErased(TRUE);
            if (c.fedBack) {
                // As the feedback moves it.
                CMatrix4 feedback;
                feedback.SetTranslation(c.feedback.x, c.feedback.y, 0.0);
                line->CopyPointsFrom(copy);
                line->TransformPoints(feedback, 0, 0);
                if (c.extentsTaken)
                    line->RecalcExtents(1, 1);
            }
        }
        for (int i = 0; i < 2; ++i) {
            CEntity* line = doc.GetEntity(ids[i]);
            expected.push_back(rectOf(*line));
            // Where it stood: its points back from the copy, the rest as
            // the feedback left it (an angled line's reference point moved).
            const int kept = line->GetUndoCopyID();
            CEntity* twin = doc.GetEntity(line->Duplicate(line->GetOwnerID()));
            line->SetUndoCopyID(kept);
            ASSERT_TRUE(twin);
            twin->SetMark(0);
            twin->SetErased(TRUE);
            twin->CopyPointsFrom(copies[i]->GetID());
            twin->RecalcExtents(1, 1);
            expected.push_back(rectOf(*twin));
        }
        CMatrix4 drop;
        drop.SetTranslation(c.drop.x, c.drop.y, 0.0);
        view.invalidated.clear();
        EXPECT_TRUE(doc.TransformSelection(drop));
        for (int i = 0; i < 2; ++i)
            expected.insert(expected.begin() + 3 * i + 2, rectOf(*doc.GetEntity(ids[i])));
        EXPECT_EQ(view.invalidated, expected);
        CPoint3D low, high;
        doc.GetEntity(ids[0])->GetExtents(low, high);
        EXPECT_EQ(low.x, c.drop.x);
        EXPECT_EQ(high.y, 5.0 + c.drop.y);
    }
}
