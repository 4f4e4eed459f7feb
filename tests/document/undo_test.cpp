// Undo steps from the command journal: what a step records, and the history
// of 100 steps that deletes what falls off its front.
#include "../entities/test_entity.h"

#include "document/krd_doc.h"
#include "entities/group.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kErase = 10111;
constexpr int kLine = 10025;

class UndoSteps : public ::testing::Test {
protected:
    int NewEntity() { return AddTestEntity(doc, nullptr, { { 0, 0, 0 }, { 1, 1, 0 } })->GetID(); }

    // The journal of one command, recorded as its step.
    void Record(const std::vector<std::pair<int, int>>& journal, int command)
    {
        std::vector<int> ids;
        for (const auto& [id, state] : journal) {
            doc.SetEntityDeleted(id, state);
            ids.push_back(id);
        }
        doc.RecordUndoStep(ids, command);
    }

    CKrdDoc doc;
};

TEST_F(UndoSteps, StepRecordsEachEntityOnce)
{
    const int erased = NewEntity();
    const int created = NewEntity();
    const int untouched = NewEntity();
    std::vector<int> ids { erased, created, erased, untouched };
    doc.SetEntityDeleted(erased, 1);
    doc.SetEntityDeleted(created, 2);
    doc.RecordUndoStep(ids, 0x10000 + kErase);
    ASSERT_EQ(doc.GetUndoSteps().size(), 1u);
    const CUndoStep& step = doc.GetUndoSteps().back();
    ASSERT_EQ(step.size(), 2u);
    EXPECT_EQ(step[0].firstId, erased);
    EXPECT_EQ(step[0].action, 1);
    EXPECT_EQ(step[0].commandId, kErase);
    EXPECT_EQ(step[1].firstId, created);
    EXPECT_EQ(step[1].action, 2);
    EXPECT_TRUE(doc.GetEntity(erased)->IsErased());

    // Recorded entities and entities without a journal state push nothing.
    doc.RecordUndoStep(ids, kErase);
    EXPECT_EQ(doc.GetUndoSteps().size(), 1u);
    // Journalled again by a later command, the entity is recorded again.
    Record({ { created, 2 } }, kLine);
    EXPECT_EQ(doc.GetUndoSteps().size(), 2u);
}

TEST_F(UndoSteps, ChangeRecordsTheSavedCopy)
{
    const int changed = NewEntity();
    doc.SaveEntityForUndo(changed);
    const int copy = doc.GetEntity(changed)->GetUndoCopyID();
    ASSERT_GT(copy, changed);
    doc.RecordUndoStep(doc.GetChangedEntityIDs(), 10171);
    ASSERT_EQ(doc.GetUndoSteps().size(), 1u);
    const CUndoStep& step = doc.GetUndoSteps().back();
    ASSERT_EQ(step.size(), 2u);
    EXPECT_EQ(step[0].firstId, copy);
    EXPECT_EQ(step[0].action, 1);
    EXPECT_EQ(step[1].firstId, copy);
    EXPECT_EQ(step[1].action, 3);
    EXPECT_EQ(step[1].secondId, changed);
}

TEST_F(UndoSteps, ChangeWithoutItsGroupLeavesTheRestOfTheStep)
{
    CGroup* group = AddTestGroup(doc, nullptr, 0);
    const int member = AddTestEntity(doc, group, { { 0, 0, 0 } })->GetID();
    const int created = NewEntity();
    // The plain group goes and leaves its member behind, owned by nothing.
    group->Delete();
    ASSERT_EQ(doc.GetEntity(member)->GetOwnerGroup(), nullptr);

    Record({ { member, 3 }, { created, 2 } }, kLine);
    ASSERT_EQ(doc.GetUndoSteps().size(), 1u);
    const CUndoStep& step = doc.GetUndoSteps().back();
    ASSERT_EQ(step.size(), 1u);
    EXPECT_EQ(step[0].firstId, created);
    EXPECT_EQ(step[0].action, 2);
}

TEST_F(UndoSteps, OldestStepFallsOffAtStep101)
{
    const int erased = NewEntity();
    const int created = NewEntity();
    const int changed = NewEntity();
    doc.SaveEntityForUndo(changed);
    const int copy = doc.GetEntity(changed)->GetUndoCopyID();
    // An erased group goes with its members.
    CGroup* group = AddTestGroup(doc, nullptr, 0);
    const int groupId = group->GetID();
    const int member = AddTestEntity(doc, group, { { 0, 0, 0 } })->GetID();
    doc.SetEntityDeleted(erased, 1);
    doc.SetEntityDeleted(created, 2);
    doc.SetEntityDeleted(groupId, 1);
    doc.RecordUndoStep(doc.GetChangedEntityIDs(), kErase);

    for (std::size_t n = 2; n <= CKrdDoc::kUndoHistory; ++n)
        Record({ { NewEntity(), 2 } }, kLine);
    EXPECT_EQ(doc.GetUndoSteps().size(), 100u);
    EXPECT_NE(doc.GetEntity(erased), nullptr);
    EXPECT_NE(doc.GetEntity(copy), nullptr);

    Record({ { NewEntity(), 2 } }, kLine);
    EXPECT_EQ(doc.GetUndoSteps().size(), 100u);
    EXPECT_EQ(doc.GetUndoSteps().front()[0].commandId, kLine);
    EXPECT_EQ(doc.GetEntity(erased), nullptr);
    EXPECT_EQ(doc.GetEntity(copy), nullptr);
    EXPECT_EQ(doc.GetEntity(groupId), nullptr);
    EXPECT_EQ(doc.GetEntity(member), nullptr);
    // What the step recorded as created and the changed entity itself stay.
    EXPECT_NE(doc.GetEntity(created), nullptr);
    EXPECT_NE(doc.GetEntity(changed), nullptr);
}

// An entity that a kept step still names stays when an older step naming it
// falls off: here the line an older step erased was shown again and erased
// by a newer step, whose Undo must find it.
TEST_F(UndoSteps, TheOldestStepNeverDeletesWhatAKeptStepNames)
{
    const int line = NewEntity();
    CGroup* group = AddTestGroup(doc, nullptr, 0);
    const int member = AddTestEntity(doc, group, { { 0, 0, 0 } })->GetID();
    Record({ { line, 1 }, { group->GetID(), 1 } }, kErase);
    doc.GetEntity(line)->SetErased(FALSE);
    Record({ { line, 1 }, { member, 1 } }, kErase);
    for (std::size_t n = 3; n <= CKrdDoc::kUndoHistory + 1; ++n)
        Record({ { NewEntity(), 2 } }, kLine);
    ASSERT_EQ(doc.GetUndoSteps().size(), 100u);
    ASSERT_EQ(doc.GetUndoSteps().front()[0].firstId, line);
    EXPECT_NE(doc.GetEntity(line), nullptr);
    EXPECT_NE(doc.GetEntity(member), nullptr);
}

TEST_F(UndoSteps, CommitOnlyForChangingAndCreatingCommands)
{
    const int created = NewEntity();
    doc.JournalNewEntities(kLine, created);
    doc.CommitUndoStep(10063); // Fit to Window changes nothing
    EXPECT_TRUE(doc.GetUndoSteps().empty());
    doc.CommitUndoStep(kLine);
    ASSERT_EQ(doc.GetUndoSteps().size(), 1u);
    EXPECT_EQ(doc.GetUndoSteps().back()[0].firstId, created);
}

} // namespace
