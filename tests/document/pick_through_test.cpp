// Clicking through a stack of entities, collecting the entities under a
// point, the nearest entity of a list, the filtered search, lookups by class
// and the snap-mode switches.
#include "doc_test_support.h"
#include "fake_doc_services.h"

#include "../entities/test_entity.h"
#include "../support/test_app_context.h"
#include "../support/test_view_port.h"
#include "document/krd_doc.h"
#include "entities/group.h"

#include <gtest/gtest.h>

#include <vector>

using Ids = std::vector<int>;

namespace {

// Makes exactly the listed entities selected. It overwrites the whole flag word of every id handed
// out so far, so other flags are lost too, and nothing carries over from the previous case.
void SelectOnly(CKrdDoc& doc, const Ids& selected)
{
    for (int id = 1; id < doc.GetNextEntityID(); ++id)
        doc.SetEntityFlags(id, 0);
    for (int id : selected)
        doc.SetEntityFlags(id, 1);
    // The flags were set directly on the entities, so the document's selection is rebuilt from
    // them last, once all are in place.
    doc.RebuildSelection();
}

} // namespace

TEST(ClickThrough, TheEntityBelowTheSelectionWins)
{
    // The later box lies on top. (10, 10) is inside both boxes and (2, 2) only inside the lower
    // one. Repeated clicks thus step down from the selected entity and start again at the top once
    // nothing lies below it.
    CKrdDoc doc;
    const int lower = AddBox(doc, nullptr, 0, 0, 20, 20)->GetID();
    const int upper = AddBox(doc, nullptr, 5, 5, 15, 15)->GetID();
    const struct {
        const char* name;
        Ids selected;
        CPoint point;
        int expected;
    } cases[] = {
        { "no selection: the topmost", {}, { 10, 10 }, upper },
        { "below the selected one", { upper }, { 10, 10 }, lower },
        { "nothing below: the topmost again", { lower }, { 10, 10 }, upper },
        { "the selected one is not under the point", { upper }, { 2, 2 }, lower },
        { "nothing there", { upper }, { 30, 30 }, -1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SelectOnly(doc, c.selected);
        // This overload takes the point as two integers and returns the id, or -1 when nothing is
        // hit.
        EXPECT_EQ(doc.PickEntity(c.point.x, c.point.y, nullptr, 0), c.expected);
    }
    // An entity on a locked layer is never picked.
    SelectOnly(doc, { upper });
    doc.SetEntityLayer(lower, 4);
    doc.SetLayerFlags(4, 2);
    // With the upper box selected the lower one would be next, as in the second case. Its locked
    // layer takes it out, so the pick wraps round to the upper box.
    EXPECT_EQ(doc.PickEntity(10, 10, nullptr, 0), upper);
}

// Apart from the one at (30, 30), the boxes share one extent that contains the point, so type
// code, closed state, fill and layer decide which are collected.
TEST(CollectAtPoint, EachKindByItsOwnTest)
{
    TestViewPort view;
    CKrdDoc doc;
    doc.SetActiveView(&view);
    // Builds one box of the given code, closed state and fill and returns its id. Boxes whose id
    // is not kept below are those expected to be left out.
    const auto add = [&](BYTE code, int closed, BYTE fill) {
        CBoxEntity* box = AddBox(doc, nullptr, 0, 0, 20, 20);
        box->SetTypeCode(code);
        box->closed = closed;
        box->SetFill("", fill);
        return box->GetID();
    };
    const int open = add(1, 0, 0);
    const int unfilled = add(1, 1, 0);
    add(1, 1, 1); // filled, the point outside its region
    const int filledInRegion = add(1, 1, 1);
    const int filledWideLine = add(1, 1, 1);
    // This one is closed and filled, and is in neither hit list of the view, just like the first
    // filled box above. It is still collected, so its code exempts it from the region test.
    const int textArt = add(43, 1, 1);
    add(32, 1, 0); // a grid, the point outside its region
    const int gridInRegion = add(32, 1, 0);
    const int drawItem = add(93, 0, 0);
    AddBox(doc, nullptr, 30, 30, 40, 40);
    const int locked = add(1, 0, 0);
    doc.SetEntityLayer(locked, 4);
    doc.SetLayerFlags(4, 2);
    // The view answers the region and wide-line tests from these id lists, so the cases need no
    // real drawing. A filled entity is collected if either test hits.
    view.inRegion = { filledInRegion, gridInRegion };
    view.wideLineHit = { filledWideLine };

    // The list starts with a foreign id to show that the call appends and keeps what is there.
    Ids ids { 99 };
    doc.CollectEntitiesAtPoint(nullptr, 10, 10, ids, nullptr);
    EXPECT_EQ(ids,
        (Ids {
            99, open, unfilled, filledInRegion, filledWideLine, textArt, gridInRegion, drawItem }));

    // Clearing is needed because the call appends. No group exists here, so filtering by that
    // class must leave the list empty.
    ids.clear();
    doc.CollectEntitiesAtPoint(nullptr, 10, 10, ids, RUNTIME_CLASS(CGroup));
    EXPECT_TRUE(ids.empty());
}

TEST(NearestInList, EightPixelsAtTheViewsZoom)
{
    TestViewPort view;
    view.zoom = 2.0;
    // Device (100, 8) is world (50, 4). The 8 pixels over a zoom of 2 reach 4 world units, so it
    // just hits; (100, 9) gives 4.5 and misses.
    view.inverse.SetScale(0.5, 0.5, 1.0); // world = device / 2
    CKrdDoc doc;
    doc.SetActiveView(&view);
    const int line = AddLine(doc, { { 0, 0, 0 }, { 100, 0, 0 } });
    // The twin covers the first line exactly, so both are equally near and only the order in the
    // list can decide between them.
    const int twin = AddLine(doc, { { 0, 0, 0 }, { 100, 0, 0 } });
    // The area case picks at world (50, 0), far outside this box. It still wins over the line that
    // passes through the point, so a filled area in the list is taken without measuring.
    CBoxEntity* area = AddBox(doc, nullptr, 200, 200, 210, 210);
    area->closed = 1;
    area->SetFill("", 1);
    const struct {
        const char* name;
        Ids list;
        CPoint device;
        int expected;
    } cases[] = {
        { "at the tolerance", { line }, { 100, 8 }, line },
        { "past it", { line }, { 100, 9 }, -1 },
        { "the first within the tolerance ends the search", { twin, line }, { 100, 2 }, twin },
        { "an area wins at once", { area->GetID(), line }, { 100, 0 }, area->GetID() },
        { "unknown ids are passed over", { 12345, line }, { 100, 0 }, line },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A start value that is no result shows that a miss really writes -1.
        int picked = 77;
        doc.PickNearestInList(c.device.x, c.device.y, c.list, &picked);
        EXPECT_EQ(picked, c.expected);
    }
}

TEST(FilteredSearch, FirstQualifyingMemberWithoutMeasuring)
{
    // Two identical boxes, of which the newer is expected: members are tried from the newest back,
    // and the first that qualifies ends the search.
    CKrdDoc doc;
    AddBox(doc, nullptr, 0, 0, 10, 10);
    const int newer = AddBox(doc, nullptr, 0, 0, 10, 10)->GetID();
    CGroup* group = AddTestGroup(doc, nullptr, 0);
    const int inner = AddBox(doc, group, 50, 50, 60, 60)->GetID();
    // The extents are brought up to date after the member is added, so that the group covers (55,
    // 55) when the searches look into it.
    group->RecalcExtents(1, 0);

    CEntity* found = doc.FindNearestInGroupFiltered(1, nullptr, { 5, 5, 0 }, 1, 0, "", "", -1);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetID(), newer);
    // The first mode passes over plain groups; the code-list modes enter them.
    EXPECT_EQ(doc.FindNearestInGroupFiltered(1, nullptr, { 55, 55, 0 }, 1, 0, "", "", -1), nullptr);
    found = doc.FindNearestInGroupFiltered(2, nullptr, { 55, 55, 0 }, 1, 0x80, "", "", -1);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetID(), inner);
    // In mode 3 the list has to name the container as well as the member: 92 lets the search enter
    // the group and 1 accepts the box inside.
    const char groupsAndLines[] = { 92, 1, 0 };
    found = doc.FindNearestInGroupFiltered(3, nullptr, { 55, 55, 0 }, 1, 0, groupsAndLines, "", -1);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetID(), inner);
    // A group outside the code list is not entered.
    const char lines[] = { 1, 0 };
    EXPECT_EQ(
        doc.FindNearestInGroupFiltered(3, nullptr, { 55, 55, 0 }, 1, 0, lines, "", -1), nullptr);
}

TEST(Picking, APlainGroupStandsByItsText)
{
    CKrdDoc doc;
    CGroup* group = AddTestGroup(doc, nullptr, 0);
    // The id is kept because the last case expects the second box as text + 1, so the two boxes
    // must be added directly one after the other.
    const int text = AddBox(doc, group, 0, 0, 10, 2)->GetID();
    // Code 3 makes this box the group's text. In mode 2 the group is then represented by it alone,
    // and a point on the other box finds nothing.
    doc.SetEntityType(text, 3);
    AddBox(doc, group, 0, 20, 10, 30);
    group->RecalcExtents(1, 0);
    const struct {
        const char* name;
        int mode;
        CPoint3D point;
        int expected; // -1 none
        double distance;
    } cases[] = {
        { "the text is hit", 2, { 5, 1, 0 }, text, 0.000001 },
        { "the group's other members are not searched", 2, { 5, 25, 0 }, -1, -1.0 },
        { "the first mode enters the group", 1, { 5, 25, 0 }, text + 1, 0.0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        double best = -1.0;
        CEntity* entity = nullptr;
        // Mode 1 enters the plain group here, with flag 0x80, while the filtered search above
        // passes over one in mode 1 with flags 0.
        doc.FindNearestInGroup(c.mode, nullptr, c.point, 1.0, best, entity, 0x80, "", "", -1);
        EXPECT_EQ(entity ? entity->GetID() : -1, c.expected);
        EXPECT_EQ(best, c.distance);
    }
}

TEST(Lookups, SelectedEntityAndRootMemberByClass)
{
    CKrdDoc doc;
    const int a = AddLine(doc, { { 0, 0, 0 } });
    CGroup* group = AddTestGroup(doc, nullptr, 1);
    const int b = AddLine(doc, { { 0, 0, 0 } });
    const int c = AddLine(doc, { { 0, 0, 0 } });
    // This line has the selected bit 1 and also 0x40, and the lookup passes over it. Of the two
    // remaining lines the older, b, is returned.
    doc.SetEntityFlags(a, 0x41);
    doc.SetEntityFlags(b, 1);
    doc.SetEntityFlags(c, 1);
    EXPECT_EQ(doc.FindSelectedEntityOfClass(RUNTIME_CLASS(CDrawEntity))->GetID(), b);
    EXPECT_EQ(doc.FindSelectedEntityOfClass(RUNTIME_CLASS(CGroup)), nullptr);

    // With c erased the root lookup settles on b, not on a, which is older and also sits at the
    // root.
    doc.GetEntity(c)->SetErased(TRUE);
    EXPECT_EQ(doc.FindRootMemberOfClass(RUNTIME_CLASS(CDrawEntity))->GetID(), b);
    EXPECT_EQ(doc.FindRootMemberOfClass(RUNTIME_CLASS(CGroup)), group);
}

TEST(SnapModes, SwitchedOnFromTheSmartMouseList)
{
    TestAppContext settings;
    // The three commands belong to slots 0, 16 and 20, which are the ones checked below.
    settings.smartMousePriority = { 15426, 10071, 15430 };
    CKrdDoc doc;
    doc.LoadSnapModes();
    for (int slot = 0; slot < CKrdDoc::kSnapModes; ++slot)
        EXPECT_EQ(doc.GetSnapMode(slot), slot == 0 || slot == 16 || slot == 20 ? 1 : 0) << slot;
    // The cleared switch overrides the list: loading again with the same commands leaves every
    // slot off.
    doc.SetSnapModesCleared(TRUE);
    doc.LoadSnapModes();
    for (int slot = 0; slot < CKrdDoc::kSnapModes; ++slot)
        EXPECT_EQ(doc.GetSnapMode(slot), 0) << slot;
}
