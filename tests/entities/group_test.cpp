// Groups: the member list, names, closed and open groups passing operations
// to their members, extents, duplicates and destruction.
#include "../support/test_app_context.h"
#include "../support/test_view_port.h"
#include "document/krd_doc.h"
#include "entities/group.h"
#include "test_entity.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks that a group keeps its ordered list of member ids right and hands operations on to the
// entities behind those ids. The document holds the entities and a group lists them by id, so a
// list may name erased or absent ones, which several operations pass over. A closed group carries
// marks, colours, moves, drawing and deletion down to its members, an open group leaves them to
// the caller, and a cookie cut treats its cut-out apart. The tests build small nests in the
// fixture's document, act on a group and read the members back.
class GroupTest : public ::testing::Test {
protected:
    CKrdDoc doc;
};

using Ids = std::vector<int>;

void ExpectPoint(const CPoint3D& p, double x, double y, double z)
{
    EXPECT_DOUBLE_EQ(p.x, x);
    EXPECT_DOUBLE_EQ(p.y, y);
    EXPECT_DOUBLE_EQ(p.z, z);
}

CPoint3D FirstPoint(const CEntity* entity)
{
    CPoint3D p;
    // One point is asked for, to match the single-point buffer.
    entity->GetPoints(&p, 1, 0);
    return p;
}

} // namespace

TEST_F(GroupTest, MemberListOperations)
{
    CGroup group(&doc);
    group.AppendMemberIDs({ 4, 5, 6 });
    // -1 stands both for a member without a neighbour on that side and for an id that is not in
    // the list.
    EXPECT_EQ(group.GetChildIDBefore(4), -1);
    EXPECT_EQ(group.GetChildIDBefore(5), 4);
    EXPECT_EQ(group.GetChildIDAfter(6), -1);
    EXPECT_EQ(group.GetChildIDAfter(9), -1);
    // The first argument is the member to insert beside, the second the new id. When the first is
    // absent the call returns 0 and the new id is not added anywhere.
    EXPECT_EQ(group.InsertChildIDAfter(9, 10), 0);
    EXPECT_EQ(group.GetMemberIDs(), (Ids { 4, 5, 6 }));
    EXPECT_EQ(group.InsertChildIDAfter(6, 7), 1);
    EXPECT_EQ(group.InsertChildIDBefore(4, 3), 1);
    // The list is now 3 4 5 6 7 and takes a second 5 at its end, since adding does not look for
    // duplicates. Removing 5 then drops the earlier one, which leaves 3 4 6 7 5.
    group.AddChildID(5);
    group.RemoveChildID(5);
    EXPECT_EQ(group.GetMemberIDs(), (Ids { 3, 4, 6, 7, 5 }));
    group.RemoveChildID(42);
    EXPECT_EQ(group.GetMemberIDs().size(), 5u);
}

// Removals held and released end as the same removals made one at a time:
// the first occurrence of each goes, absent ids change nothing, and the list
// stays as it was until the last hold is released.
TEST_F(GroupTest, HeldRemovalsEndAsRemovalsOneAtATime)
{
    struct Case {
        const char* name;
        Ids list;
        Ids removed;
    };
    const Case cases[] = {
        { "some of a list", { 1, 2, 3, 4, 5, 6 }, { 5, 2, 6 } },
        { "all of it", { 1, 2, 3 }, { 3, 1, 2 } },
        { "absent ones", { 1, 2, 3 }, { 9, 2, 8 } },
        { "a repeated member", { 7, 1, 7, 2, 7 }, { 7 } },
        { "one removed twice", { 7, 1, 7, 2, 7 }, { 7, 7 } },
        { "nothing", { 1, 2 }, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGroup oneByOne(&doc);
        oneByOne.AppendMemberIDs(c.list);
        for (const int id : c.removed)
            oneByOne.RemoveChildID(id);

        CGroup held(&doc);
        held.AppendMemberIDs(c.list);
        // Read after the list is filled, so that only the removals below can account for a
        // difference.
        const std::uint64_t reorders = held.GetMemberReorders();
        // Holds nest: two are taken, so the first release must leave the list alone and the second
        // one applies the removals.
        held.HoldMemberRemovals();
        held.HoldMemberRemovals();
        for (const int id : c.removed)
            held.RemoveChildID(id);
        held.ReleaseMemberRemovals();
        EXPECT_EQ(held.GetMemberIDs(), c.list) << "an inner release";
        held.ReleaseMemberRemovals();
        EXPECT_EQ(held.GetMemberIDs(), oneByOne.GetMemberIDs());
        // What keeps positions in the list learns of a change, and only of one.
        EXPECT_EQ(held.GetMemberReorders() != reorders, held.GetMemberIDs() != c.list);
        // The hold is over: a removal goes at once.
        if (!held.GetMemberIDs().empty()) {
            const int last = held.GetMemberIDs().back();
            // The id is read from the end, but the first occurrence goes: after "a repeated
            // member" the list is 1 7 2 7, and removing 7 gives 1 2 7.
            held.RemoveChildID(last);
            oneByOne.RemoveChildID(last);
            EXPECT_EQ(held.GetMemberIDs(), oneByOne.GetMemberIDs());
        }
        held.ReleaseMemberRemovals(); // one too many changes nothing
        EXPECT_EQ(held.GetMemberIDs(), oneByOne.GetMemberIDs());
    }
}

TEST_F(GroupTest, MembersOfAClassSkipErasedAndMissingOnes)
{
    CGroup* group = AddTestGroup(doc, nullptr, 1);
    CTestEntity* a = AddTestEntity(doc, group);
    CGroup* inner = AddTestGroup(doc, group, 1);
    CTestEntity* erased = AddTestEntity(doc, group);
    erased->SetErased(TRUE);
    // An id that names no entity in the document, placed before the last member so that the search
    // has to get past it.
    group->AddChildID(999);
    CTestEntity* b = AddTestEntity(doc, group);
    b->SetFill("", 98);
    // The position is a cursor that each call moves on. The second search passes the inner group,
    // the erased entity and id 999 before it finds b; setting it to 0 starts again.
    int position = 0;
    EXPECT_EQ(group->GetNextMemberOfClass(position, RUNTIME_CLASS(CTestEntity)), a);
    EXPECT_EQ(group->GetNextMemberOfClass(position, RUNTIME_CLASS(CTestEntity)), b);
    EXPECT_EQ(group->GetNextMemberOfClass(position, RUNTIME_CLASS(CTestEntity)), nullptr);
    position = 0;
    EXPECT_EQ(group->GetNextMemberOfClass(position, RUNTIME_CLASS(CGroup)), inner);
    // The member is found by its fill kind 98 alone: the group has not been made a cookie cut.
    EXPECT_EQ(group->FindCookieCutMember(), b);
}

TEST_F(GroupTest, NamesOfGroupsAndCookieCuts)
{
    CGroup* group = AddTestGroup(doc, nullptr, 1);
    group->SetID(12);
    EXPECT_EQ(std::string(group->GetName()), "Group 12");
    CGroup* cut = AddTestGroup(doc, nullptr, 1);
    cut->SetCookieCut(1);
    cut->SetID(13);
    EXPECT_EQ(std::string(cut->GetName()), "CookieCut 13");
    EXPECT_EQ(cut->IsClosed(), 1);
    // This group was made to own its members and still answers 0, so IsClosed cannot be used in
    // place of GetOwnsMembers.
    EXPECT_EQ(group->IsClosed(), 0);
    // Being a cookie cut depends on owning the members; giving them up ends it.
    cut->SetOwnsMembers(0);
    EXPECT_FALSE(cut->IsCookieCut());
}

TEST_F(GroupTest, SetIdRenamesTheOwnerOfLiveMembers)
{
    CGroup* group = AddTestGroup(doc, nullptr, 1);
    CTestEntity* live = AddTestEntity(doc, group);
    CTestEntity* erased = AddTestEntity(doc, group);
    erased->SetErased(TRUE);
    group->SetID(40);
    EXPECT_EQ(group->GetID(), 40);
    EXPECT_EQ(live->GetOwnerID(), 40);
    // The erased member keeps the group's former id, 1, so its owner id no longer leads to this
    // group.
    EXPECT_EQ(erased->GetOwnerID(), 1);
}

TEST_F(GroupTest, ClosedGroupAddsItsAngleToTheMembers)
{
    CGroup* group = AddTestGroup(doc, nullptr, 1);
    CTestEntity* member = AddTestEntity(doc, group);
    member->SetAngle(0.2);
    group->SetAngle(0.5);
    // The member's own 0.2 is kept and the group's 0.5 comes on top of it.
    EXPECT_DOUBLE_EQ(member->GetAngle(), 0.7);
    EXPECT_DOUBLE_EQ(group->GetAngle(), 0.5);
    // Once the group is open its angle is its own affair, and the member stays at 0.7.
    group->SetOwnsMembers(0);
    group->SetAngle(0.1);
    EXPECT_DOUBLE_EQ(member->GetAngle(), 0.7);
}

TEST_F(GroupTest, OpenGroupLeavesItsMembersToTheCaller)
{
    TestViewPort view;
    doc.SetActiveView(&view);
    CGroup* group = AddTestGroup(doc, nullptr, 0);
    CTestEntity* member = AddTestEntity(doc, group, { { 1, 1, 1 } });
    CMatrix4 shift;
    shift.SetTranslation(5, 0, 0);
    group->TransformPoints(shift, 1, 1);
    group->Draw(nullptr, view.handle(), 0, 0);
    ExpectPoint(FirstPoint(member), 1, 1, 1);
    EXPECT_EQ(member->drawCount, 0);
    EXPECT_TRUE(view.forwardStack.empty());

    group->SetOwnsMembers(1);
    group->TransformPoints(shift, 1, 1);
    group->Draw(nullptr, view.handle(), 0, 0);
    ExpectPoint(FirstPoint(member), 6, 1, 1);
    // Two shifts of 5 were asked for but the point moved by 5 only: while open, the group did not
    // move its own reference point either.
    ExpectPoint(group->GetReferencePoint(), 5, 0, 0);
    EXPECT_EQ(member->drawCount, 1);
    // The group was drawn with 0 as its last argument, yet it passes its member 1.
    EXPECT_EQ(member->lastNoSelection, 1);
    EXPECT_TRUE(view.forwardStack.empty()); // popped again
    doc.SetActiveView(nullptr); // the view goes before the fixture's document
}

TEST_F(GroupTest, ClosedGroupMarksAndFillsEveryNestedEntity)
{
    CGroup* group = AddTestGroup(doc, nullptr, 1);
    CGroup* inner = AddTestGroup(doc, group, 1);
    CTestEntity* deep = AddTestEntity(doc, inner);
    CTestEntity* outside = AddTestEntity(doc, nullptr);
    group->SetMark(1);
    EXPECT_EQ(group->GetMark(), 1);
    EXPECT_EQ(inner->GetMark(), 1);
    EXPECT_EQ(deep->GetMark(), 1);
    EXPECT_EQ(outside->GetMark(), 0);
    group->SetFillKind(2);
    EXPECT_EQ(deep->GetFillKind(), 2);

    // A cookie cut keeps its members' fills; its members ignore the call.
    group->SetCookieCut(1);
    group->SetFillKind(1);
    EXPECT_EQ(group->GetFillKind(), 1);
    // The inner group still has the 2 it received while the outer group was plain.
    EXPECT_EQ(inner->GetFillKind(), 2);
    inner->SetFillKind(0);
    EXPECT_EQ(inner->GetFillKind(), 2);
}

TEST_F(GroupTest, ColourGoesToMembersOrToTheCutOut)
{
    CGroup* group = AddTestGroup(doc, nullptr, 1);
    CTestEntity* a = AddTestEntity(doc, group);
    CTestEntity* b = AddTestEntity(doc, group);
    group->SetColor(RGB(1, 0, 0));
    EXPECT_EQ(a->GetColor(), RGB(1, 0, 0));
    EXPECT_EQ(group->GetColor(), RGB(1, 0, 0));
    group->SetCookieCut(1);
    // Fill kind 98 makes b the cut-out, so from here on the group's colour goes to b alone and
    // neither a nor the group's own stored colour changes.
    b->SetFill("", 98);
    group->SetColor(RGB(0, 2, 0));
    EXPECT_EQ(b->GetColor(), RGB(0, 2, 0));
    EXPECT_EQ(a->GetColor(), RGB(1, 0, 0));
    EXPECT_EQ(group->GetColor(), RGB(1, 0, 0));
}

TEST_F(GroupTest, ExtentsComeFromLiveMembersAndGrowClosedOwners)
{
    CGroup* outer = AddTestGroup(doc, nullptr, 1);
    CGroup* inner = AddTestGroup(doc, outer, 1);
    AddTestEntity(doc, inner, { { 0, 0, 0 }, { 1, 2, 3 } });
    CTestEntity* erased = AddTestEntity(doc, inner, { { 50, 50, 50 } });
    erased->SetErased(TRUE);
    CGroup* empty = AddTestGroup(doc, inner, 1);
    inner->AddChildID(777); // not in the map
    // Adding a member grows its closed owners, so the point (50,50,50) was already counted while
    // it was live; recalculating drops it. The inner group goes first, as the outer one takes its
    // extents from it.
    inner->RecalcExtents(0, 0);
    outer->RecalcExtents(0, 0);
    CPoint3D minimum, maximum;
    inner->GetExtents(minimum, maximum);
    ExpectPoint(minimum, 0, 0, 0);
    // The empty group adds nothing: its inverted extents must not be united with the real ones.
    ExpectPoint(maximum, 1, 2, 3);
    // Recalculating sets the frame box along with the extents.
    inner->GetFrameBox(minimum, maximum);
    ExpectPoint(maximum, 1, 2, 3);

    // No recalculation follows: adding the entity alone must grow the extents through all three
    // closed groups, from the innermost up to the outer one.
    AddTestEntity(doc, empty, { { -4, 8, 1 } });
    outer->GetExtents(minimum, maximum);
    ExpectPoint(minimum, -4, 0, 0);
    ExpectPoint(maximum, 1, 8, 3);
    // The root group's id is 0: nothing grows above a top-level group.
    CPoint3D rootMin, rootMax;
    doc.GetRootGroup()->GetExtents(rootMin, rootMax);
    // Still the starting value for no extents, a minimum far above any real coordinate here.
    ExpectPoint(rootMin, 1e10, 1e10, 1e10);
}

TEST_F(GroupTest, MoveShiftsExtentsAndClosedMembers)
{
    CGroup* group = AddTestGroup(doc, nullptr, 1);
    CTestEntity* member = AddTestEntity(doc, group, { { 1, 1, 0 }, { 3, 2, 0 } });
    group->RecalcExtents(0, 0);
    group->MoveAndRedraw(CPoint3D(10, -1, 0), 1);
    ExpectPoint(FirstPoint(member), 11, 0, 0);
    CPoint3D minimum, maximum;
    group->GetExtents(minimum, maximum);
    // The stored extents move by the same (10,-1,0) as the points: (1,1)-(3,2) becomes
    // (11,0)-(13,1).
    ExpectPoint(minimum, 11, 0, 0);
    ExpectPoint(maximum, 13, 1, 0);
}

TEST_F(GroupTest, DuplicateListsExactlyTheCopiesOfItsMembers)
{
    CGroup* group = AddTestGroup(doc, nullptr, 1);
    group->SetRotation(0.1, 0.2, 0.3);
    CTestEntity* a = AddTestEntity(doc, group, { { 1, 2, 3 } });
    CGroup* open = AddTestGroup(doc, group, 0);
    AddTestEntity(doc, open, { { 4, 5, 6 } });
    CTestEntity* erased = AddTestEntity(doc, group);
    erased->SetErased(TRUE);
    const int before = doc.GetNextEntityID();
    // Building the group may have set the flag, so it is cleared to make sure that the duplicate
    // is what sets it.
    doc.SetModifiedFlag(FALSE);

    const int copyID = group->Duplicate(0);
    // The group's copy takes the first free id, before the copies of its members.
    ASSERT_EQ(copyID, before);
    EXPECT_EQ(group->GetUndoCopyID(), copyID);
    EXPECT_TRUE(doc.IsModified());
    auto* copy = static_cast<CGroup*>(doc.GetEntity(copyID));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetRotation(2), 0.3);
    EXPECT_EQ(copy->GetOwnsMembers(), 1);
    // a's copy, then the open group's copy, which lists its member's copy.
    ASSERT_EQ(copy->GetMemberIDs().size(), 2u);
    const CEntity* aCopy = doc.GetEntity(copy->GetMemberIDs()[0]);
    ExpectPoint(FirstPoint(aCopy), 1, 2, 3);
    // Members are linked to their copies as well, not just the group; restoring after an outline
    // relies on such links.
    EXPECT_EQ(a->GetUndoCopyID(), aCopy->GetID());
    auto* openCopy = static_cast<const CGroup*>(doc.GetEntity(copy->GetMemberIDs()[1]));
    ASSERT_EQ(openCopy->GetMemberIDs().size(), 1u);
    // The copy joins the same owner as the original, at the end of the list.
    EXPECT_EQ(doc.GetRootGroup()->GetMemberIDs().back(), copyID);
    // Four ids are used: the group, a, the open group and its member. The erased entity takes
    // none.
    EXPECT_EQ(doc.GetNextEntityID(), before + 4);
}

TEST_F(GroupTest, AttributesComeFromTheMemberAtTheSamePosition)
{
    CGroup* source = AddTestGroup(doc, nullptr, 1);
    AddTestEntity(doc, source)->SetColor(RGB(1, 1, 1));
    CGroup* target = AddTestGroup(doc, nullptr, 1);
    CTestEntity* first = AddTestEntity(doc, target);
    CTestEntity* second = AddTestEntity(doc, target);
    second->SetColor(RGB(7, 7, 7));
    // The source is closed, so its member turns from (1,1,1) to (3,3,3) before the attributes are
    // copied.
    source->SetColor(RGB(3, 3, 3));
    target->CopyAttributesFrom(source);
    EXPECT_EQ(target->GetColor(), RGB(3, 3, 3));
    EXPECT_EQ(first->GetColor(), RGB(3, 3, 3));
    // No member at its position: it keeps its colour (never the root's).
    EXPECT_EQ(second->GetColor(), RGB(7, 7, 7));
}

TEST_F(GroupTest, DrawOutlineRestoresFromTheUndoCopy)
{
    TestAppContext host;
    // Differs from the group's (4,4,4), so an outline colour left behind would show in the checks
    // below.
    host.rubberColor = RGB(0, 0, 9);
    CGroup* group = AddTestGroup(doc, nullptr, 1);
    CTestEntity* member = AddTestEntity(doc, group);
    group->SetColor(RGB(4, 4, 4));
    group->SetShadowStyle(3);
    // This must come before the outline, which takes the attributes back from the undo copies of
    // the group and its member.
    group->Duplicate(0);
    group->DrawOutline(nullptr, nullptr, 0);
    EXPECT_EQ(member->drawCount, 1);
    EXPECT_EQ(group->GetColor(), RGB(4, 4, 4));
    EXPECT_EQ(member->GetColor(), RGB(4, 4, 4));
    EXPECT_EQ(group->GetShadowStyle(), 3);
    EXPECT_FALSE(group->IsInProgress());
}

TEST_F(GroupTest, ClosedGroupDeletesItsMembersOpenGroupDoesNot)
{
    CGroup* closed = AddTestGroup(doc, nullptr, 1);
    // Ids are kept instead of pointers, because the entities are gone by the time they are looked
    // up.
    const int member = AddTestEntity(doc, closed)->GetID();
    CTestEntity* erased = AddTestEntity(doc, closed);
    erased->SetErased(TRUE);
    const int erasedID = erased->GetID();
    CGroup* open = AddTestGroup(doc, nullptr, 0);
    const int kept = AddTestEntity(doc, open)->GetID();
    closed->Delete();
    open->Delete();
    EXPECT_EQ(doc.GetEntity(member), nullptr);
    // Deletion reaches erased members too, unlike drawing, renaming and duplicating.
    EXPECT_EQ(doc.GetEntity(erasedID), nullptr);
    EXPECT_NE(doc.GetEntity(kept), nullptr);
    // Both groups have left the root's list, and the surviving entity has not been moved into it.
    EXPECT_TRUE(doc.GetRootGroup()->GetMemberIDs().empty());
}

// Each level of a nest owns what lies directly in it: a closed group inside
// another draws its own members under its own transform, and the outer walk
// does not draw them a second time.
TEST_F(GroupTest, NestedGroupsDrawEachMemberOnce)
{
    struct Nest {
        const char* name;
        std::vector<int> ownsMembers; // outermost first
    };
    const Nest nests[] = {
        { "two closed", { 1, 1 } },
        { "four closed", { 1, 1, 1, 1 } },
        { "closed, open, closed", { 1, 0, 1 } },
        { "closed, open, open", { 1, 0, 0 } },
    };
    TestViewPort view;
    doc.SetActiveView(&view);
    for (const Nest& nest : nests) {
        SCOPED_TRACE(nest.name);
        CGroup* outer = AddTestGroup(doc, nullptr, nest.ownsMembers.front());
        CGroup* inner = outer;
        // One entity is added directly in each group, so an index in this list is also the depth
        // of its group.
        std::vector<CTestEntity*> members { AddTestEntity(doc, outer) };
        for (std::size_t level = 1; level < nest.ownsMembers.size(); ++level) {
            inner = AddTestGroup(doc, inner, nest.ownsMembers[level]);
            members.push_back(AddTestEntity(doc, inner));
        }
        outer->Draw(nullptr, view.handle(), 0, 0);
        // Only the outermost group is drawn. In "closed, open, closed" the outer walk must pass
        // through the open group, which draws nothing itself, and leave the last level to the
        // closed group there.
        for (std::size_t level = 0; level < members.size(); ++level)
            EXPECT_EQ(members[level]->drawCount, 1) << "member at level " << level;
        // Each transform pushed for a closed level must be popped again, or the next nest would
        // start with leftovers.
        EXPECT_TRUE(view.forwardStack.empty());
    }
    // The local view is destroyed before the fixture's document, which must not keep pointing at
    // it.
    doc.SetActiveView(nullptr);
}
