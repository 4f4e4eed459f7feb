// The document core: the framework document's fields, the id map, the entity
// walk, layers, the selection list and the change journal.
#include "document/entity_walker.h"
#include "document/krd_doc.h"
#include "entities/group.h"
#include "platform/document.h"

#include "../entities/test_entity.h"
#include "../support/test_view_port.h"
#include "context/frame_context.h"
#include "geometry/type_codes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Ids = std::vector<int>;

// Builds small drawings from test entities and checks what the document keeps about them: ids,
// walks, layers, selection, journal and views. A walk is begun, asked for its next entity until it
// answers null, and ended. Begun walks nest, and NextWalkEntity serves the innermost one, so an
// inner walk must end before the outer one can go on. The walker classes do the same through their
// lifetime. Ids are compared as whole lists, which checks both choice and order.
Ids Walk(CKrdDoc& doc, CGroup* group, BOOL includeErased, int flags, BOOL backward)
{
    Ids ids;
    doc.BeginEntityWalk(group, includeErased, flags, nullptr, backward);
    while (CEntity* entity = doc.NextWalkEntity())
        ids.push_back(entity->GetID());
    doc.EndEntityWalk(nullptr);
    return ids;
}

// The block holds the count first and the ids after it. The count can pass the number of ids
// stored, as with 202 selected and 200 listed, so the copy is cut at the limit and does not read
// past the list.
Ids Listed(CKrdDoc& doc)
{
    const int* block = doc.LockSelectionList();
    Ids ids(block + 1, block + 1 + std::min(block[0], CKrdDoc::kMaxListedSelection));
    doc.UnlockSelectionList();
    return ids;
}

// Root members A, G, B; G holds x and y, in that order.
class WalkTest : public ::testing::Test {
protected:
    // A null group puts the entity in the root; creation order is the forward walk order.
    WalkTest()
    {
        a = AddTestEntity(doc, nullptr)->GetID();
        g = AddTestGroup(doc, nullptr, 0);
        x = AddTestEntity(doc, g)->GetID();
        y = AddTestEntity(doc, g)->GetID();
        b = AddTestEntity(doc, nullptr)->GetID();
    }

    CKrdDoc doc;
    CGroup* g;
    int a, x, y, b;
};

} // namespace

TEST(Document, PathTitleAndModifiedFlag)
{
    CKrdDoc doc;
    EXPECT_FALSE(doc.IsModified());
    doc.SetModifiedFlag();
    EXPECT_TRUE(doc.IsModified());
    doc.SetPathName("/home/user/drawings/plan.tsy");
    EXPECT_EQ(std::string(doc.GetPathName()), "/home/user/drawings/plan.tsy");
    // The title is taken from the last part of the path; a title set afterwards replaces it.
    EXPECT_EQ(std::string(doc.GetTitle()), "plan.tsy");
    doc.SetTitle("Drawing1");
    EXPECT_EQ(std::string(doc.GetTitle()), "Drawing1");
    EXPECT_TRUE(doc.IsKindOf(RUNTIME_CLASS(CDocument)));
}

TEST(Document, ANewDrawingRegeneratesInFullAndTellsTheTextEngine)
{
    CKrdDoc doc;
    EXPECT_EQ(doc.GetFullRedraw(), 1);
    EXPECT_EQ(doc.GetTextEngineFlag(), 1);
    EXPECT_EQ(doc.GetOffscreenDrawFlag(), 0);
    EXPECT_EQ(doc.GetDrawingInViews(), 0);
    EXPECT_FALSE(doc.IsDepthBufferValid());
    EXPECT_EQ(doc.GetPictureRect(), CRect(0, 0, 0, 0));
    EXPECT_EQ(doc.GetLastHitRecord()->id, 0);
}

TEST(Document, IdMapAndRootGroup)
{
    CKrdDoc doc;
    EXPECT_EQ(doc.GetNextEntityID(), 1);
    CGroup* root = doc.GetRootGroup();
    EXPECT_EQ(root->GetID(), 0);
    EXPECT_EQ(root->GetTypeCode(), 92);
    EXPECT_EQ(doc.GetEntity(0), root);
    // Both 0 and -1 answer with the root group, while -2 and an id not yet given out answer null.
    EXPECT_EQ(doc.GetEntity(-1), root);
    EXPECT_EQ(doc.GetEntity(-2), nullptr);
    EXPECT_EQ(doc.GetEntity(1), nullptr);

    CTestEntity* entity = AddTestEntity(doc, nullptr);
    EXPECT_EQ(entity->GetID(), 1);
    EXPECT_EQ(doc.GetNextEntityID(), 2);
    EXPECT_EQ(doc.GetEntity(1), entity);
    // A taken id is refused and the caller keeps its entity.
    CTestEntity other(&doc);
    // The refused entity lives on the stack, so the document must not take hold of it. Id 0
    // already belongs to the root group.
    EXPECT_FALSE(doc.RegisterEntity(1, &other));
    EXPECT_FALSE(doc.RegisterEntity(0, &other));
    EXPECT_EQ(doc.GetNextEntityID(), 2);
    EXPECT_EQ(doc.GetEntity(1), entity);
    // Ids are full ints; ids above the next id are not answered.
    doc.SetNextEntityID(70000);
    EXPECT_TRUE(doc.RegisterEntity(70000, new CTestEntity(&doc)));
    EXPECT_NE(doc.GetEntity(70000), nullptr);
    // 70000 - 65536 is 4464, the value the id would have if it were cut to 16 bits. It must stay a
    // different, unknown id.
    EXPECT_EQ(doc.GetEntity(70000 - 65536), nullptr);
}

TEST_F(WalkTest, ForwardGivesOldestFirstAndGroupsBeforeMembers)
{
    EXPECT_EQ(Walk(doc, doc.GetRootGroup(), FALSE, 0, FALSE), (Ids { a, g->GetID(), x, y, b }));
    // Backward is not the mirror image of forward: the members are reversed, but the group still
    // comes before them.
    EXPECT_EQ(Walk(doc, doc.GetRootGroup(), FALSE, 0, TRUE), (Ids { b, g->GetID(), y, x, a }));
}

TEST_F(WalkTest, FlagsDecideWhichGroupsAreEntered)
{
    // Flag 1 keeps the walk out of groups that own their members, so x and y drop out; with flag 0
    // the same group is entered.
    g->SetOwnsMembers(1);
    EXPECT_EQ(Walk(doc, doc.GetRootGroup(), FALSE, 1, FALSE), (Ids { a, g->GetID(), b }));
    EXPECT_EQ(Walk(doc, doc.GetRootGroup(), FALSE, 0, FALSE).size(), 5u);
    // Groups of other types are entered only with flag 4.
    g->SetTypeCode(kPlaneType);
    EXPECT_EQ(Walk(doc, doc.GetRootGroup(), FALSE, 0, FALSE), (Ids { a, g->GetID(), b }));
    EXPECT_EQ(Walk(doc, doc.GetRootGroup(), FALSE, 4, FALSE).size(), 5u);
    // 5 is 4 and 1 together: the type no longer bars the group, but owning its members does, which
    // leaves a, G and b.
    EXPECT_EQ(Walk(doc, doc.GetRootGroup(), FALSE, 5, FALSE).size(), 3u);
}

TEST_F(WalkTest, ErasedGroupHidesItsMembers)
{
    g->SetErased(TRUE);
    // x and y are not erased themselves; they vanish because their group is not entered.
    EXPECT_EQ(Walk(doc, doc.GetRootGroup(), FALSE, 0, FALSE), (Ids { a, b }));
    EXPECT_EQ(Walk(doc, doc.GetRootGroup(), TRUE, 0, FALSE).size(), 5u);
}

TEST_F(WalkTest, SnapshotSkipsRemovedAndIgnoresNewEntities)
{
    doc.BeginEntityWalk(doc.GetRootGroup(), FALSE, 0, nullptr, FALSE);
    Ids seen;
    while (CEntity* entity = doc.NextWalkEntity()) {
        seen.push_back(entity->GetID());
        if (entity->GetID() == a) {
            // x is deleted while it is still ahead in the walk, and the entity added next was not
            // there at the start. Neither may appear.
            doc.GetEntity(x)->Delete();
            AddTestEntity(doc, nullptr);
        }
    }
    doc.EndEntityWalk(nullptr);
    EXPECT_EQ(seen, (Ids { a, g->GetID(), y, b }));
}

TEST_F(WalkTest, NestedWalksFinishBeforeTheOuterContinues)
{
    Ids seen;
    CEntityWalker outer(&doc, doc.GetRootGroup(), FALSE, 1, nullptr);
    while (CEntity* entity = doc.NextWalkEntity()) {
        seen.push_back(entity->GetID());
        if (entity == g) {
            // Until its destructor ends it at the close of this block, NextWalkEntity serves the
            // inner walk; the outer one then goes on with x and y. Negative ids mark what the
            // inner walk gave.
            CGroupWalker inner(&doc, g, FALSE, 0, nullptr);
            while (CEntity* member = doc.NextWalkEntity())
                seen.push_back(-member->GetID());
        }
    }
    EXPECT_EQ(seen, (Ids { a, g->GetID(), -x, -y, x, y, b }));
    EXPECT_EQ(doc.NextWalkEntity(), nullptr);
}

TEST_F(WalkTest, GroupListingItselfIsNotEnteredAgain)
{
    // The group lists itself, the root group and an id that names nothing. The repeated group is
    // handed out once more but not entered, and the other two yield nothing.
    g->AddChildID(g->GetID());
    g->AddChildID(0);
    g->AddChildID(-5);
    EXPECT_EQ(Walk(doc, doc.GetRootGroup(), FALSE, 0, FALSE),
        (Ids { a, g->GetID(), x, y, g->GetID(), b }));
}

// What a visit changes in the drawing, done when the walk hands out
// `when`, and the ids the walk gives from then on.
struct WalkChange {
    const char* name;
    BOOL backward;
    // Acts on the fixture's drawing: root A, G (x, y), B.
    void (*change)(CKrdDoc& doc, CGroup* g, int a, int x, int y, int b);
    // The entity erased before the walk begins, or 0.
    char erasedFirst;
    // The entity that triggers the change: 'a', 'g', 'x' or 'b'.
    char when;
    // Ids as letters, in the order the walk gives them.
    const char* expected;
};

void PrintTo(const WalkChange& change, std::ostream* out)
{
    *out << change.name;
}

class WalkChangeTest : public WalkTest, public ::testing::WithParamInterface<WalkChange> { };

// The walk gives what the drawing held when it began, whatever its visits
// change in the lists, the flags and the id map it reads.
TEST_P(WalkChangeTest, AVisitChangesNothingTheWalkStillHasToGive)
{
    const WalkChange& c = GetParam();
    const std::pair<int, char> letters[]
        = { { a, 'a' }, { g->GetID(), 'g' }, { x, 'x' }, { y, 'y' }, { b, 'b' } };
    // An entity the fixture does not know becomes '?', so one added during the walk would spoil
    // the string.
    auto letter = [&](int id) {
        for (const auto& [known, name] : letters)
            if (known == id)
                return name;
        return '?';
    };
    // Erasing happens before the walk begins. A case with erasedFirst 0 matches no letter and
    // erases nothing.
    for (const auto& [id, name] : letters)
        if (name == c.erasedFirst)
            doc.GetEntity(id)->SetErased(TRUE);
    std::string seen;
    doc.BeginEntityWalk(doc.GetRootGroup(), FALSE, 0, nullptr, c.backward);
    while (CEntity* entity = doc.NextWalkEntity()) {
        seen += letter(entity->GetID());
        if (seen.back() == c.when)
            c.change(doc, g, a, x, y, b);
    }
    doc.EndEntityWalk(nullptr);
    EXPECT_EQ(seen, c.expected);
}

// An entity erased or unlisted during the walk is still given, and an added one is not. Deletion
// is the exception: a deleted y no longer exists, so agxyb becomes agxb. Lowering the next id to 2
// must not hide x, y and b either, though lookups by id refuse ids above it.
INSTANTIATE_TEST_SUITE_P(Document, WalkChangeTest,
    ::testing::Values(
        WalkChange { "EraseALaterEntity", FALSE,
            [](CKrdDoc& doc, CGroup*, int, int, int, int b) { doc.GetEntity(b)->SetErased(TRUE); },
            0, 'a', "agxyb" },
        WalkChange { "EraseALaterGroup", FALSE,
            [](CKrdDoc&, CGroup* g, int, int, int, int) { g->SetErased(TRUE); }, 0, 'a', "agxyb" },
        WalkChange { "BringBackAnErasedEntity", FALSE,
            [](CKrdDoc& doc, CGroup*, int, int y, int, int) { doc.GetEntity(y)->SetErased(FALSE); },
            'y', 'a', "agxb" },
        WalkChange { "EraseAndTakeOutInsideAGroup", FALSE,
            [](CKrdDoc& doc, CGroup* g, int, int, int, int b) {
                doc.GetEntity(b)->SetErased(TRUE);
                g->RemoveChildID(g->GetMemberIDs().back());
            },
            0, 'x', "agxyb" },
        WalkChange { "TakeAMemberOutOfItsGroup", FALSE,
            [](CKrdDoc&, CGroup* g, int, int, int y, int) { g->RemoveChildID(y); }, 0, 'a', "agxyb" },
        WalkChange { "PutAnEntityBeforeALaterOne", FALSE,
            [](CKrdDoc& doc, CGroup*, int, int, int, int b) {
                CEntity* added = AddTestEntity(doc, nullptr);
                // The new entity is moved from its place in the root's list to just before b,
                // where the walk goes after G and its members.
                doc.GetRootGroup()->RemoveChildID(added->GetID());
                doc.GetRootGroup()->InsertChildIDBefore(b, added->GetID());
            },
            0, 'g', "agxyb" },
        WalkChange { "AppendToTheGroupBeingWalked", FALSE,
            [](CKrdDoc& doc, CGroup* g, int, int, int, int) { AddTestEntity(doc, g); }, 0,
            'x', "agxyb" },
        WalkChange { "CloseALaterGroup", FALSE,
            [](CKrdDoc&, CGroup* g, int, int, int, int) {
                g->SetOwnsMembers(1);
                g->SetTypeCode(kPlaneType);
            },
            0, 'a', "agxyb" },
        WalkChange { "DeleteALaterGroupMember", FALSE,
            [](CKrdDoc& doc, CGroup*, int, int, int y, int) { doc.GetEntity(y)->Delete(); }, 0,
            'a', "agxb" },
        WalkChange { "LowerTheNextId", FALSE,
            [](CKrdDoc& doc, CGroup*, int, int, int, int) { doc.SetNextEntityID(2); }, 0,
            'a', "agxyb" },
        WalkChange { "EraseAnEarlierEntityBackward", TRUE,
            [](CKrdDoc& doc, CGroup*, int a, int, int, int) { doc.GetEntity(a)->SetErased(TRUE); },
            0, 'b', "bgyxa" },
        WalkChange { "AppendBackward", TRUE,
            [](CKrdDoc& doc, CGroup* g, int, int, int, int) {
                AddTestEntity(doc, nullptr);
                AddTestEntity(doc, g);
            },
            0, 'g', "bgyxa" }),
    [](const ::testing::TestParamInfo<WalkChange>& info) { return std::string(info.param.name); });

// A walk begun inside another enters the groups the outer one is inside,
// and a walk that stops inside a group leaves it to the walk around it.
TEST_F(WalkTest, AWalkInsideAnotherEntersTheGroupsTheOuterIsIn)
{
    CGroup* inner = AddTestGroup(doc, g, 0);
    const int z = AddTestEntity(doc, inner)->GetID();
    const Ids all { a, g->GetID(), x, y, inner->GetID(), z, b };
    Ids seen;
    Ids nested;
    doc.BeginEntityWalk(doc.GetRootGroup(), FALSE, 0, nullptr, FALSE);
    while (CEntity* entity = doc.NextWalkEntity()) {
        seen.push_back(entity->GetID());
        // Begun while the outer walk is inside both G and the inner group, which must not keep the
        // nested walk from entering them.
        if (entity->GetID() == z)
            nested = Walk(doc, doc.GetRootGroup(), FALSE, 0, FALSE);
    }
    doc.EndEntityWalk(nullptr);
    EXPECT_EQ(seen, all);
    EXPECT_EQ(nested, all);

    // G lists itself last: the outer walk, inside G, must not enter it again
    // after a walk inside it stopped within G.
    g->AddChildID(g->GetID());
    seen.clear();
    doc.BeginEntityWalk(doc.GetRootGroup(), FALSE, 0, nullptr, FALSE);
    while (CEntity* entity = doc.NextWalkEntity()) {
        seen.push_back(entity->GetID());
        if (entity->GetID() != x)
            continue;
        // Breaking off at y leaves this walk inside G. Its destructor ends it with the loop body,
        // and the outer walk must still know that it is in G itself.
        CEntityWalker stopped(&doc, doc.GetRootGroup(), FALSE, 0, nullptr);
        while (CEntity* other = doc.NextWalkEntity())
            if (other->GetID() == y)
                break;
    }
    doc.EndEntityWalk(nullptr);
    EXPECT_EQ(seen, (Ids { a, g->GetID(), x, y, inner->GetID(), z, g->GetID(), b }));
}

TEST_F(WalkTest, EndingAWalkTrimsTheViewsMatrixStacks)
{
    TestViewPort view;
    doc.SetActiveView(&view);
    CMatrix4 m;
    m.SetIdentity();
    // One pair is pushed before the walk and two during it, so ending the walk must bring each
    // stack from 3 back to 1.
    view.PushMatrices(m, m);
    doc.BeginEntityWalk(doc.GetRootGroup(), FALSE, 0, nullptr, FALSE);
    view.PushMatrices(m, m);
    view.PushMatrices(m, m);
    doc.EndEntityWalk(nullptr);
    EXPECT_EQ(view.forwardStack.size(), 1u);
    EXPECT_EQ(view.inverseStack.size(), 1u);
    doc.SetActiveView(nullptr); // the view goes before the fixture's document
}

TEST(Layers, MultipleLayerKeepsTheEditableBitsAside)
{
    CKrdDoc doc;
    EXPECT_EQ(doc.GetLayerFlags(0), 14);
    EXPECT_EQ(doc.GetLayerFlags(255), 14);
    // Layers run from 0 to 255; these numbers just outside answer 0.
    EXPECT_EQ(doc.GetLayerFlags(256), 0);
    EXPECT_EQ(doc.GetLayerFlags(-1), 0);
    EXPECT_EQ(doc.GetCurrentLayer(), 1);
    // Layer 5 is given 2 and 4. Switching multiple layers off takes the 4 away, so the flags read
    // 10, and switching it on brings the 4 back, giving 14.
    doc.SetLayerFlags(5, 2 | 4);
    doc.SetMultipleLayer(FALSE);
    EXPECT_EQ(doc.GetLayerFlags(5), 2 | 8);
    EXPECT_EQ(doc.GetLayerFlags(1), 14); // the current layer is left alone
    doc.SetMultipleLayer(TRUE);
    EXPECT_EQ(doc.GetLayerFlags(5), 2 | 4 | 8);
    EXPECT_TRUE(doc.GetMultipleLayer());
}

TEST(Selection, OverflowCountsAndRefillsFromTheWalk)
{
    CKrdDoc doc;
    Ids ids;
    for (int i = 0; i < 202; ++i) {
        CTestEntity* entity = AddTestEntity(doc, nullptr);
        entity->Select(0);
        ids.push_back(entity->GetID());
    }
    EXPECT_EQ(doc.LockSelectionList()[0], 202);
    EXPECT_EQ(Listed(doc), Ids(ids.begin(), ids.begin() + 200));
    // Removing a listed id while the count stays at 200 or more refills the
    // list in walk order.
    doc.GetEntity(ids[0])->SetMark(0);
    doc.UpdateSelectionList(ids[0], 0);
    EXPECT_EQ(doc.LockSelectionList()[0], 201);
    EXPECT_EQ(Listed(doc), Ids(ids.begin() + 1, ids.begin() + 201));
}

TEST(Selection, RebuildListsTheNewest200NewestFirst)
{
    CKrdDoc doc;
    Ids ids;
    for (int i = 0; i < 250; ++i) {
        CTestEntity* entity = AddTestEntity(doc, nullptr);
        entity->SetMark(1);
        ids.push_back(entity->GetID());
    }
    CTestEntity* unlisted = AddTestEntity(doc, nullptr);
    unlisted->SetTypeCode(kUnlistedPolylineType);
    unlisted->SetMark(1);
    doc.RebuildSelection();
    // The rebuild stops counting at 200, unlike selecting one by one. It lists ids[249] down to
    // ids[50]. The unlisted polyline is newer still and marked, but is left out.
    EXPECT_EQ(doc.LockSelectionList()[0], 200);
    const Ids listed = Listed(doc);
    EXPECT_EQ(listed.front(), ids.back());
    EXPECT_EQ(listed.back(), ids[50]);
    EXPECT_EQ(doc.GetFirstSelectedEntity(), doc.GetEntity(ids.back()));

    std::vector<CEntity*> collected;
    // None of the entities is a group, so asking for that class gives 0; a null class sets no
    // limit.
    EXPECT_EQ(doc.CollectLastCreated(collected, RUNTIME_CLASS(CGroup)), 0);
    EXPECT_EQ(doc.CollectLastCreated(collected, nullptr), 200);
}

// Counts the ends of member editing the document tells the main frame of.
class GroupEditingFrame : public CFrameContext {
public:
    GroupEditingFrame() { SetFrameContext(this); }
    ~GroupEditingFrame() override { SetFrameContext(nullptr); }
    void EndGroupEditing() override { ++ended; }
    int ended = 0;
};

TEST(Selection, ClosingAnOpenedGroup)
{
    // Declared before the document, so it is destroyed after it and stays registered as the frame
    // for the document's whole life.
    GroupEditingFrame services;
    CKrdDoc doc;
    CGroup* group = AddTestGroup(doc, nullptr, 0);
    AddTestEntity(doc, group, { { 1, 2, 3 } })->Select(0);
    doc.GetSelectedPointIndices() = { 0, 2 };
    doc.CloseOpenedGroup();
    EXPECT_EQ(services.ended, 1);
    EXPECT_TRUE(doc.GetSelectedPointIndices().empty());
    EXPECT_EQ(group->GetOwnsMembers(), 1);
    CPoint3D minimum, maximum;
    group->GetExtents(minimum, maximum);
    EXPECT_EQ(maximum.z, 3.0);
}

TEST(Journal, SetEntityDeletedRecordsKnownIds)
{
    CKrdDoc doc;
    CTestEntity* entity = AddTestEntity(doc, nullptr);
    entity->SetUndoRecorded(TRUE);
    EXPECT_EQ(doc.SetEntityDeleted(-3, 1), 0);
    EXPECT_EQ(doc.SetEntityDeleted(0, 1), 1); // never journals the root group
    EXPECT_FALSE(doc.GetRootGroup()->IsErased());
    // The second argument becomes the journal state. 3 leaves the entity unerased and clears the
    // undo mark, while 1 erases it.
    EXPECT_EQ(doc.SetEntityDeleted(entity->GetID(), 3), 1);
    EXPECT_FALSE(entity->IsErased());
    EXPECT_EQ(entity->GetJournalState(), 3);
    EXPECT_FALSE(entity->IsUndoRecorded());
    EXPECT_EQ(doc.SetEntityDeleted(entity->GetID(), 1), 1);
    EXPECT_TRUE(entity->IsErased());
    // Both calls add the id, so it is listed twice; -3 and the root group left no trace.
    EXPECT_EQ(doc.GetChangedEntityIDs(), (Ids { entity->GetID(), entity->GetID() }));
}

TEST(Views, UpdateViewWindowsRepaintsEveryView)
{
    // Declared before the document, so the views still exist when the document is destroyed.
    TestViewPort first, second;
    CKrdDoc doc;
    doc.AddView(&first);
    doc.AddView(&second);
    doc.UpdateViewWindows();
    EXPECT_EQ(first.updates, 1);
    EXPECT_EQ(second.updates, 1);
    EXPECT_EQ(doc.GetUpdatingViews(), 0);
    EXPECT_EQ(doc.GetActiveView(), nullptr);
}

TEST(Views, WalkerWithoutADocumentDoesNothing)
{
    // With a null document the walker has no walk to begin or end, and a new document with no walk
    // begun answers null.
    CEntityWalker walker(nullptr, nullptr, FALSE, 0, nullptr);
    CKrdDoc doc;
    EXPECT_EQ(doc.NextWalkEntity(), nullptr);
}
