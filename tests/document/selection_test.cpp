// The selection flags and list, group keys, extents and the delete-marked
// pass.
#include "doc_test_support.h"

#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/entity.h"
#include "entities/group.h"
#include "geometry/type_codes.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

// Drives a document through selecting, deselecting, key allocation, box taking and deletion, and
// checks the state each leaves behind. Selection lives in two places that have to agree: a flag
// byte on each entity, where bit 1 means selected and bit 2 previously selected, and a block of
// ints holding a count followed by ids. The parameterized part starts from one prepared drawing,
// applies a single edit, then compares the document's quick answers about marked entities with a
// full walk. The walk serves as the reference, so the expected ids are computed after the edit and
// not written down.
TEST(SelectionFlags, DeselectAllThenSelectPrevious)
{
    CKrdDoc doc;
    const int id = AddLine(doc, { { 0, 0, 0 }, { 1, 1, 0 } });
    doc.GetEntity(id)->Select(0);
    EXPECT_TRUE(doc.HasSelection());

    doc.DeselectAll(0);
    EXPECT_EQ(doc.GetEntityFlags(id), 0x42);
    EXPECT_EQ(doc.LockSelectionList()[0], 0);
    EXPECT_FALSE(doc.HasSelection());

    // Deselecting left 0x42: bit 2 for previously selected, with 0x40 beside it. Selecting again
    // trades bit 2 for bit 1 and keeps 0x40, which gives 0x41, and the id returns to the list that
    // was just emptied.
    doc.SelectPrevious(&doc);
    EXPECT_EQ(doc.GetEntityFlags(id), 0x41);
    const int* block = doc.LockSelectionList();
    EXPECT_EQ(block[0], 1);
    EXPECT_EQ(block[1], id);
}

TEST(SelectionFlags, DeselectWithOtherModesClearsOnlyThoseBits)
{
    CKrdDoc doc;
    const int id = AddLine(doc, { { 0, 0, 0 } });
    // The byte starts as 0x89. Taking away the mask 0x80 leaves 0x09, so a nonzero mode neither
    // deselects the entity nor sets the previously selected bit.
    doc.SetEntityFlags(id, 0x81 | 8);
    doc.DeselectAll(0x80);
    EXPECT_EQ(doc.GetEntityFlags(id), 0x09);
}

TEST(SelectionList, NeverStoresPastTwoHundredIds)
{
    CKrdDoc doc;
    std::vector<int> ids;
    for (int i = 0; i < 260; ++i) {
        ids.push_back(AddLine(doc, { { double(i), 0, 0 } }));
        doc.GetEntity(ids.back())->Select(0);
    }
    // The count goes on to 260 while the ids stop at slot 200, so a reader must not take block[0]
    // as the number of ids stored. Slot 0 is the count, which puts the 200th id, ids[199], at
    // block[200].
    const int* block = doc.LockSelectionList();
    EXPECT_EQ(block[0], 260);
    EXPECT_EQ(block[200], ids[199]);
    EXPECT_EQ(doc.CountSelected(), 260);
    EXPECT_EQ(doc.GetNthSelectedId(260), ids[259] + 1);
    // An ordinal past the number selected yields 0, which callers can tell from an id.
    EXPECT_EQ(doc.GetNthSelectedId(261), 0);
    // A rebuild differs from selecting one by one: it lists the newest entity first and limits the
    // count itself to 200. The pointer taken before it is read again, so the rebuild has to fill
    // the same block.
    doc.RebuildSelection();
    EXPECT_EQ(block[0], 200);
    EXPECT_EQ(block[1], ids.back());
}

TEST(GroupKeys, AllocateLowestFreeKey)
{
    CKrdDoc doc;
    // Asking for a key does not reserve it: no key counts as used until MarkGroupKeyUsed is
    // called, and a second request would give 1 again.
    EXPECT_EQ(doc.AllocGroupKey(), 1);
    EXPECT_FALSE(doc.AnyGroupKeyUsed());
    for (WORD key = 1; key <= 8; ++key)
        doc.MarkGroupKeyUsed(key);
    EXPECT_EQ(doc.AllocGroupKey(), 9);
    EXPECT_TRUE(doc.AnyGroupKeyUsed());
    // Key 3 is now a gap below the used keys 4 to 8, and the next request takes it before 9.
    doc.FreeGroupKey(3, FALSE);
    EXPECT_EQ(doc.AllocGroupKey(), 3);
    for (int key = 1; key <= CKrdDoc::kGroupKeyCapacity; ++key)
        doc.MarkGroupKeyUsed(WORD(key));
    // With every key up to the capacity taken the answer is 0, which therefore cannot serve as a
    // real key.
    EXPECT_EQ(doc.AllocGroupKey(), 0);
    doc.MarkGroupKeyUsed(CKrdDoc::kGroupKeyCapacity + 1); // ignored
    doc.ClearGroupKeys();
    EXPECT_EQ(doc.AllocGroupKey(), 1);
}

TEST(GroupKeys, FreeingClearsTheEntitiesKeys)
{
    CKrdDoc doc;
    const int a = AddLine(doc, { { 0, 0, 0 } });
    const int b = AddLine(doc, { { 0, 0, 0 } });
    doc.SetEntityGroupKey(a, 4);
    doc.SetEntityGroupKey(b, 5);
    doc.MarkGroupKeyUsed(4);
    // TRUE also resets the key on entities that carry it: a drops from 4 to 0, while b keeps 5.
    // Key 5 was put on an entity but not marked as used, so once 4 is freed no key counts as used.
    doc.FreeGroupKey(4, TRUE);
    EXPECT_EQ(doc.GetEntityGroupKey(a), 0);
    EXPECT_EQ(doc.GetEntityGroupKey(b), 5);
    EXPECT_FALSE(doc.AnyGroupKeyUsed());
}

TEST(Extents, DrawingAndSelectionBoxes)
{
    CKrdDoc doc;
    CPoint3D low, high;
    doc.GetDrawingExtents(&low, &high, FALSE, FALSE, TRUE);
    EXPECT_EQ(high.x, 0.01);
    doc.GetDrawingExtents(&low, &high, FALSE, TRUE, TRUE);
    EXPECT_EQ(high.x, 0.0);
    // The box of an empty drawing comes back inside out, low at 1e30 and high at -1e30, so a
    // caller has to test for that before using it as a size.
    doc.GetDrawingBox(&low, &high);
    EXPECT_EQ(low.x, 1e30);
    EXPECT_EQ(high.x, -1e30);

    AddLine(doc, { { 3, 4, 0 } });
    // A single point has no size, so the upper corner is pushed out by 0.01: 3 becomes 3.01 and 4
    // becomes 4.01, while the lower corner stays exact.
    doc.GetDrawingExtents(&low, &high, FALSE, FALSE, TRUE);
    EXPECT_EQ(low.x, 3.0);
    EXPECT_DOUBLE_EQ(high.x, 3.01);
    EXPECT_DOUBLE_EQ(high.y, 4.01);

    const int line = AddLine(doc, { { -2, 1, 0 }, { 8, 2, 0 } });
    doc.SetLayerFlags(1, 1); // hidden
    doc.GetDrawingExtents(&low, &high, FALSE, TRUE, FALSE);
    EXPECT_EQ(high.x, 0.0);
    doc.SetLayerFlags(1, 15);
    doc.GetEntity(line)->Select(0);
    doc.GetDrawingBox(&low, &high);
    EXPECT_EQ(low.x, -2.0);
    EXPECT_EQ(high.x, 8.0);
    doc.RecalcSelectionBox();
    CPoint3D centre;
    doc.GetSelectionBox(&low, &high, &centre);
    // Only the line from x = -2 to x = 8 is selected, so the centre lies at (-2 + 8) / 2 = 3.
    EXPECT_EQ(centre.x, 3.0);
}

TEST(Journal, DeleteFlaggedSparesSelectedAndJournaled)
{
    CKrdDoc doc;
    const int marked = AddLine(doc, { { 0, 0, 0 } });
    const int selected = AddLine(doc, { { 0, 0, 0 } });
    const int journaled = AddLine(doc, { { 0, 0, 0 } });
    doc.SetEntityFlags(marked, 0x81);
    doc.SetEntityFlags(selected, 0x01);
    doc.SetEntityFlags(journaled, 0x81);
    doc.SetEntityDeleted(journaled, 2);
    // Of the three, the first alone goes. The second lacks bit 0x80, and the third has it but
    // already carries the deletion state 2, which keeps it out of this pass.
    doc.DeleteFlaggedEntities(0x80);
    EXPECT_EQ(doc.GetEntity(marked), nullptr);
    EXPECT_NE(doc.GetEntity(selected), nullptr);
    EXPECT_NE(doc.GetEntity(journaled), nullptr);
    EXPECT_EQ(doc.GetLayerFlags(1) & 1, 1);
}

// The commands that clean up after themselves pass 0x81; what the user
// selected is not theirs to remove.
TEST(Journal, DeleteFlaggedWithTheCommandsMaskKeepsTheUsersSelection)
{
    const struct {
        BYTE flags;
        bool deleted;
    } cases[] = {
        { 0x81, true },
        { 0x80, true },
        { 0x01, false }, // selected by the user
        { 0x41, false }, // selected again by Select Previous
        { 0x03, false },
        { 0x00, false },
    };
    CKrdDoc doc;
    std::vector<int> ids;
    for (const auto& c : cases) {
        ids.push_back(AddLine(doc, { { 0, 0, 0 }, { 1, 1, 0 } }));
        doc.SetEntityFlags(ids.back(), c.flags);
    }
    // The mask shares bit 1 with the flags 0x01, 0x41 and 0x03, yet those entities stay: among
    // these cases bit 0x80 decides. A plain test of flags & mask would delete the user's
    // selection.
    doc.DeleteFlaggedEntities(0x81);
    for (std::size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(doc.GetEntity(ids[i]) == nullptr, cases[i].deleted)
            << "flag byte 0x" << std::hex << int(cases[i].flags);
}

// The selection's walks keep to the entities whose marks hold the selected or
// the previously selected bit. After each kind of change to the drawing,
// those entities must be what a walk of the whole drawing finds, in its
// order both ways, or the document must say it cannot tell.
namespace {

// The common starting point: eight upright lines at x = 0 to 7, with those at indexes 1, 3 and 5
// selected, so that marked and unmarked members alternate.
struct MarkedDrawing {
    CKrdDoc doc;
    std::vector<int> ids;
    MarkedDrawing()
    {
        for (int i = 0; i < 8; ++i)
            ids.push_back(AddLine(doc, { { double(i), 0, 0 }, { double(i), 1, 0 } }));
        for (const int i : { 1, 3, 5 })
            doc.GetEntity(ids[std::size_t(i)])->Select(0);
    }
    CGroup* GroupWithLine(BYTE lineMark)
    {
        CDrawEntity params(&doc);
        CGroup* group = doc.AddGroup(&params, nullptr);
        const CPoint3D point(20, 20, 0);
        // The id is read before the line is made, because AddLineToGroup's result is not used
        // here. Nothing that creates an entity may come between the two calls, or the mark would
        // land on the wrong one.
        const int line = doc.GetNextEntityID();
        doc.AddLineToGroup(&params, &point, 1, group);
        doc.SetEntityFlags(line, lineMark);
        return group;
    }
};

struct MarkEdit {
    const char* name;
    std::function<void(MarkedDrawing&)> edit;
    // The marked entities are all plain members of the root.
    bool plain;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in
// failures instead of its raw bytes.
void PrintTo(const MarkEdit& c, std::ostream* os)
{
    *os << c.name;
}

// The slow reference answer. The walk's position is kept in the document, so each walk is ended
// before the next begins. The default of 3 accepts selected or previously selected entities;
// passing 1 keeps the selected ones.
std::vector<int> MarkedByWalk(CKrdDoc& doc, bool backward, BYTE bits = 3)
{
    std::vector<int> ids;
    doc.BeginEntityWalk(doc.GetRootGroup(), FALSE, 0, nullptr, backward ? TRUE : FALSE);
    while (CEntity* entity = doc.NextWalkEntity())
        if (entity->GetMark() & bits)
            ids.push_back(entity->GetID());
    doc.EndEntityWalk(nullptr);
    return ids;
}

class MarkedMembers : public ::testing::TestWithParam<MarkEdit> { };

TEST_P(MarkedMembers, AreWhatTheWalkFinds)
{
    MarkedDrawing d;
    GetParam().edit(d);
    for (const bool backward : { false, true }) {
        std::vector<CEntity*> marked;
        const bool told = d.doc.CollectMarkedRootMembers(marked, backward);
        // The refusal is checked as strictly as the answer: when a marked entity is a group or
        // sits inside one, the call must return false, and there is then no list to compare.
        EXPECT_EQ(told, GetParam().plain) << (backward ? "backward" : "forward");
        if (!told)
            continue;
        std::vector<int> ids;
        for (const CEntity* entity : marked)
            ids.push_back(entity->GetID());
        EXPECT_EQ(ids, MarkedByWalk(d.doc, backward)) << (backward ? "backward" : "forward");
    }
    // The selected ones alone, from their own list: told whenever the marked
    // ones are (a group only previously selected does not stand in the way).
    for (const bool backward : { false, true }) {
        std::vector<CEntity*> marked;
        const bool told = d.doc.CollectMarkedRootMembers(marked, backward, true);
        // Reads as an implication: a plain case must be answered, while any other case may be
        // answered or refused. An answer that is given still has to match the walk.
        EXPECT_TRUE(told || !GetParam().plain) << (backward ? "backward" : "forward");
        if (!told)
            continue;
        std::vector<int> ids;
        for (const CEntity* entity : marked)
            ids.push_back(entity->GetID());
        EXPECT_EQ(ids, MarkedByWalk(d.doc, backward, 1)) << (backward ? "backward" : "forward");
    }
    // What the selection list and the first selected entity come to.
    std::vector<int> selected;
    // Walked backward because a rebuilt list runs from the newest entity to the oldest.
    for (const int id : MarkedByWalk(d.doc, true))
        if (d.doc.GetEntity(id)->GetMark() & 1)
            selected.push_back(id);
    d.doc.RebuildSelection();
    const int* block = d.doc.LockSelectionList();
    // The count can bound the range here, since these drawings hold far fewer than the 200 ids the
    // block can store.
    EXPECT_EQ(std::vector<int>(block + 1, block + 1 + block[0]), selected);
    EXPECT_EQ(d.doc.CountSelected(), int(selected.size()));
    d.doc.RefreshFirstSelectedEntity();
    CEntity* first = d.doc.GetFirstSelectedEntity();
    // The first selected entity is the first one met going backward; -1 stands for none on both
    // sides.
    EXPECT_EQ(first ? first->GetID() : -1, selected.empty() ? -1 : selected.front());
}

// Each edit runs on a fresh drawing. The last field says whether the marked entities are still
// direct, ungrouped members of the root, and so whether an answer is required.
const MarkEdit kMarkEdits[] = {
    { "Selected", [](MarkedDrawing&) {}, true },
    { "MarkedByFlags", [](MarkedDrawing& d) { d.doc.SetEntityFlags(d.ids[6], 1); }, true },
    { "Deselected", [](MarkedDrawing& d) { d.doc.DeselectAll(0); }, true },
    { "DeselectedTwice",
        [](MarkedDrawing& d) {
            d.doc.DeselectAll(0);
            d.doc.DeselectAll(0);
        },
        true },
    { "SelectedPrevious",
        [](MarkedDrawing& d) {
            d.doc.DeselectAll(0);
            d.doc.SetEntityFlags(d.ids[0], 1);
            d.doc.SelectPrevious(&d.doc);
        },
        true },
    // Selected again once the deselection has been looked at, with the
    // previously selected bit kept and without it.
    { "SelectedAgain",
        [](MarkedDrawing& d) {
            d.doc.DeselectAll(0);
            std::vector<CEntity*> marked;
            // Asking here makes the document look at its selected entities while none is left, so
            // the two selections that follow must be noticed anew.
            d.doc.CollectMarkedRootMembers(marked, false, true);
            d.doc.SetEntityFlags(d.ids[3], 3);
            d.doc.GetEntity(d.ids[5])->Select(0);
        },
        true },
    { "PreviouslySelectedGroupMember",
        [](MarkedDrawing& d) {
            d.GroupWithLine(2);
            d.doc.SetEntityFlags(d.ids[6], 1);
        },
        false },
    { "OtherBitsCleared",
        [](MarkedDrawing& d) {
            // 0x83 loses 0x80 and becomes 3, so this line stays marked along with the three
            // selected at the start.
            d.doc.SetEntityFlags(d.ids[7], 0x83);
            d.doc.DeselectAll(0x80);
        },
        true },
    { "ReorderedRoot",
        [](MarkedDrawing& d) {
            // No mark changes here, just the root's list of members, so an order remembered from
            // before would be caught.
            d.doc.GetRootGroup()->RemoveChildID(d.ids[1]);
            d.doc.GetRootGroup()->AddChildID(d.ids[1]);
        },
        true },
    { "SavedForUndo", [](MarkedDrawing& d) { d.doc.SaveEntityForUndo(d.ids[3]); }, true },
    { "Erased", [](MarkedDrawing& d) { d.doc.SetEntityDeleted(d.ids[5], 1); }, true },
    { "Deleted", [](MarkedDrawing& d) { d.doc.GetEntity(d.ids[5])->Delete(); }, true },
    { "EnteredMarked",
        [](MarkedDrawing& d) {
            CDrawEntity params(&d.doc);
            params.SetTypeCode(kLineType);
            params.SetPointCount(2);
            // The mark is set on the parameters, so the entity arrives selected without a later
            // call to select it.
            params.SetMark(1);
            const CPoint3D points[2] = { { 9, 0, 0 }, { 9, 1, 0 } };
            d.doc.AddEntityFromParams(&params, nullptr, points);
        },
        true },
    { "UnmarkedGroup", [](MarkedDrawing& d) { d.GroupWithLine(0); }, true },
    { "MarkedGroupMember", [](MarkedDrawing& d) { d.GroupWithLine(1); }, false },
    { "MarkedGroup", [](MarkedDrawing& d) { d.doc.SetEntityFlags(d.GroupWithLine(0)->GetID(), 1); },
        false },
};

// The names become part of the test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Edits, MarkedMembers, ::testing::ValuesIn(kMarkEdits),
    [](const ::testing::TestParamInfo<MarkEdit>& info) { return std::string(info.param.name); });

} // namespace

// Remembering the selection sets every entity's mark again: a closed group
// passes its own to its members, which keep nothing of theirs; entities
// outside groups keep their other bits.
TEST(SelectionFlags, RememberingTheSelectionSetsGroupsMarksOnTheirMembers)
{
    for (const bool withGroup : { false, true }) {
        MarkedDrawing d;
        d.doc.SetEntityFlags(d.ids[2], 0x40);
        int member = 0;
        if (withGroup) {
            CGroup* group = d.GroupWithLine(0);
            group->SetOwnsMembers(1);
            member = group->GetMemberIDs().front();
            // Gives the member a bit of its own to lose. The group's mark is 0, so remembering the
            // selection turns the member's 0x40 into 0x00, while the ungrouped line with the same
            // 0x40 keeps it.
            d.doc.SetEntityFlags(member, 0x40);
        }
        // With no document passed, the call remembers the selection instead of restoring it: a
        // selected line gains bit 2 beside bit 1 and reads 0x03.
        d.doc.SelectPrevious(nullptr);
        EXPECT_EQ(d.doc.GetEntityFlags(d.ids[1]), 0x03) << withGroup;
        EXPECT_EQ(d.doc.GetEntityFlags(d.ids[2]), 0x40) << withGroup;
        if (withGroup) {
            EXPECT_EQ(d.doc.GetEntityFlags(member), 0x00);
        }
    }
}
