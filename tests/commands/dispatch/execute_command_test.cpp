// Ending a command: the line that keeps running or ends, the undo step it
// leaves, the command below that resumes, the last repeatable command and
// the classifications that decide the undo step and the view's release.
#include "dispatch_test_support.h"

#include "document/command_classes.h"
#include "entities/entity.h"
#include "geometry/type_codes.h"

#include <gtest/gtest.h>

namespace {

const CPoint3D kFrom(10, 20, 0);
const CPoint3D kTo(110, 70, 0);

class ExecuteCommandTest : public DispatchTest { };

TEST_F(ExecuteCommandTest, ALineThatKeepsRunningLeavesItsLineSelectedAndItsRecordEmpty)
{
    app.selectAsCreated = 1;
    Start(10025, { kFrom, kTo });
    const int id = doc.GetNextEntityID();
    doc.ExecuteCommand(10025, 0x0023);

    ASSERT_EQ(EntityCount(), 1);
    CEntity* line = doc.GetEntity(id);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetTypeCode(), kLineType);
    EXPECT_EQ(line->GetPointCount(), 2);
    EXPECT_EQ(line->GetMark() & 1, 1);
    EXPECT_EQ(doc.LockSelectionList()[0], 1);
    EXPECT_EQ(doc.LockSelectionList()[1], id);
    // The line's first point is the reference point of the selection.
    EXPECT_EQ(doc.GetHandlePoints()->count, 1);
    EXPECT_EQ(doc.GetHandlePoints()->points[0].x, kFrom.x);

    ASSERT_EQ(doc.GetUndoSteps().size(), 1u);
    ASSERT_EQ(doc.GetUndoSteps()[0].size(), 1u);
    const CUndoRecord& record = doc.GetUndoSteps()[0][0];
    EXPECT_EQ(record.firstId, id);
    EXPECT_EQ(record.action, 2);
    EXPECT_EQ(record.commandId, 10025);

    EXPECT_EQ(doc.GetCommandDepth(), 1);
    EXPECT_EQ(doc.GetTopCommandId(0), 10025);
    EXPECT_EQ(doc.GetCommandPointCount(0), 0);
    EXPECT_EQ(doc.GetCurrentCommand(), 10025);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(app.failures.empty());
}

TEST_F(ExecuteCommandTest, ALineEndedWithTheDefaultFlagsLeavesTheIdleCommand)
{
    Start(10025, { kFrom, kTo });
    const int id = doc.GetNextEntityID();
    doc.ExecuteCommand(10025, 0x000B);

    ASSERT_EQ(EntityCount(), 1);
    EXPECT_EQ(doc.GetEntity(id)->GetTypeCode(), kLineType);
    // "SelectAsCreated" is off: the old selection stays, the line is not added.
    EXPECT_EQ(doc.GetEntity(id)->GetMark() & 1, 0);
    ASSERT_EQ(doc.GetUndoSteps().size(), 1u);
    EXPECT_EQ(doc.GetUndoSteps()[0][0].firstId, id);
    EXPECT_EQ(doc.GetUndoSteps()[0][0].action, 2);
    EXPECT_EQ(doc.GetUndoSteps()[0][0].commandId, 10025);

    EXPECT_EQ(doc.GetCommandDepth(), 1);
    EXPECT_EQ(doc.GetTopCommandId(0), 0);
    EXPECT_EQ(doc.GetCurrentCommand(), CKrdDoc::kIdleCommand);
    EXPECT_EQ(doc.GetInputPointCount(), 0);
    EXPECT_EQ(frame.pressed, std::vector<WORD> { CKrdDoc::kIdleCommand });
    ASSERT_FALSE(frame.prompts.empty());
    EXPECT_EQ(frame.prompts.back(), CKrdDoc::kIdleCommand);
    EXPECT_EQ(doc.GetLastCommand(), 10025);
}

// Each run of a line that keeps running is its own undo step: undoing the
// second line must not take the first one with it.
TEST_F(ExecuteCommandTest, EveryRunOfAKeptLineIsAnUndoStepOfItsOwn)
{
    app.selectAsCreated = 1;
    Start(10025, { kFrom, kTo });
    const int first = doc.GetNextEntityID();
    doc.ExecuteCommand(10025, 0x0023);
    doc.AddCommandPoint(kTo);
    doc.AddCommandPoint(kFrom);
    const int second = doc.GetNextEntityID();
    doc.ExecuteCommand(10025, 0x0023);

    ASSERT_EQ(doc.GetUndoSteps().size(), 2u);
    ASSERT_EQ(doc.GetUndoSteps()[1].size(), 1u);
    EXPECT_EQ(doc.GetUndoSteps()[1][0].firstId, second);
    // Only the new line is selected.
    EXPECT_EQ(doc.GetEntity(first)->GetMark() & 1, 0);
    EXPECT_EQ(doc.GetEntity(second)->GetMark() & 1, 1);
}

// A solid command that made no solid selects nothing new, not the drawing.
TEST_F(ExecuteCommandTest, ASolidCommandWithoutItsSolidLeavesTheDrawingUnselected)
{
    app.selectAsCreated = 1;
    Start(10025, { kFrom, kTo });
    doc.ExecuteCommand(10025, 0x000B);
    doc.DeselectAll(1);
    Start(10673, { kFrom, kTo });
    doc.ExecuteCommand(10673, 0x0003);

    EXPECT_EQ(app.failures.size(), 1u);
    EXPECT_EQ(doc.GetEntity(doc.GetNextEntityID() - 1)->GetMark() & 1, 0);
    EXPECT_EQ(doc.LockSelectionList()[0], 0);
}

TEST_F(ExecuteCommandTest, TheNestedRecordResumesWithItsPoints)
{
    Start(10025, { kFrom });
    Start(10040, {}, CKrdDoc::kNestedStart);
    ASSERT_EQ(doc.GetCommandDepth(), 2);
    doc.ExecuteCommand(10040, 0x2000);

    EXPECT_EQ(doc.GetCommandDepth(), 1);
    EXPECT_EQ(doc.GetCurrentCommand(), 10025);
    EXPECT_EQ(doc.GetInputPointCount(), 1);
    ASSERT_EQ(app.startedCommands.size(), 3u);
    EXPECT_EQ(app.startedCommands[2].id, 10025);
    EXPECT_EQ(app.startedCommands[2].flags, 8 | 0x10000);
    EXPECT_TRUE(frame.pressed.empty());
}

TEST_F(ExecuteCommandTest, MergeResumesAsItsContinuation)
{
    Start(10132);
    Start(10040, {}, CKrdDoc::kNestedStart);
    doc.ExecuteCommand(10040, 0x2000);

    ASSERT_EQ(app.startedCommands.size(), 3u);
    EXPECT_EQ(app.startedCommands[2].id, 10043);
    EXPECT_EQ(doc.GetCurrentCommand(), 10043);
}

TEST_F(ExecuteCommandTest, EndAllEmptiesTheStackUnderANestedCommand)
{
    Start(10025, { kFrom });
    Start(10040, {}, CKrdDoc::kNestedStart);
    doc.ExecuteCommand(10040, 0x2008);

    EXPECT_EQ(doc.GetCommandDepth(), 1);
    EXPECT_EQ(doc.GetTopCommandId(0), 0);
    EXPECT_EQ(doc.GetCurrentCommand(), CKrdDoc::kIdleCommand);
    EXPECT_EQ(app.startedCommands.size(), 2u);
}

TEST_F(ExecuteCommandTest, AQueuedNextCommandIsPostedAndNothingIsIdle)
{
    app.SetNextCommand(10030);
    Start(10040);
    doc.ExecuteCommand(10040, 0x2000);

    ASSERT_EQ(frame.posted.size(), 1u);
    EXPECT_EQ(frame.posted[0].command, 10030);
    EXPECT_EQ(frame.posted[0].code, 0);
    EXPECT_EQ(app.GetNextCommand(), 0);
    EXPECT_EQ(doc.GetCurrentCommand(), 0);
}

TEST_F(ExecuteCommandTest, SomeCommandsNeverBecomeTheLastRepeatableOne)
{
    Start(10025, { kFrom, kTo });
    doc.ExecuteCommand(10025, 0x000B);
    ASSERT_EQ(doc.GetLastCommand(), 10025);
    for (const WORD id : { WORD(57643), WORD(10125), WORD(CKrdDoc::kIdleCommand), WORD(10105) }) {
        Start(id);
        doc.ExecuteCommand(id, 0x2000);
        EXPECT_EQ(doc.GetLastCommand(), 10025) << id;
    }
    // Reset base leaves it too.
    Start(10040);
    doc.ExecuteCommand(10040, 0x2080);
    EXPECT_EQ(doc.GetLastCommand(), 10025);
    // Zoom Previous inside the text box editor does not replace it.
    Start(15448);
    doc.ExecuteCommand(15448, 0x2000);
    ASSERT_EQ(doc.GetLastCommand(), 15448);
    Start(10081);
    doc.ExecuteCommand(10081, 0x2000);
    EXPECT_EQ(doc.GetLastCommand(), 15448);
}

TEST_F(ExecuteCommandTest, AnAutomationCommandSetsTheCompletionFlag)
{
    Start(10025, { kFrom, kTo }, CKrdDoc::kAutomationStart);
    doc.ExecuteCommand(10025, 0x000B);
    EXPECT_EQ(doc.GetAutomationDone(), 1);
    // Nor does an automation command become the last repeatable one.
    EXPECT_EQ(doc.GetLastCommand(), 0);
}

TEST_F(ExecuteCommandTest, AnAwaitedCommandHandsTheWaitOnOrEndsIt)
{
    WORD handOver = 0;
    Start(10025, { kFrom, kTo }, 8 | 0x0800);
    doc.ExecuteCommand(10025, 0x000B, 0, &handOver);
    // The command about to start takes over the program's wait.
    EXPECT_EQ(handOver, 0x0800);

    handOver = 0x0800;
    Start(10025, { kFrom, kTo }, 8 | 0x0800);
    doc.ExecuteCommand(10025, 0x000B, 0, &handOver);
    EXPECT_EQ(handOver, 0);
}

struct ClassCase {
    int id;
    bool changing, creating, arrowHead, pictureAdjust, shapeDrawing;
};

TEST(CommandClassesTest, EachListNamesItsCommands)
{
    const ClassCase cases[] = {
        { 10038, true, false, false, false, false }, // Zoom In
        { 10230, true, false, false, false, false }, // first palette colour
        { 10293, true, false, false, false, false }, // last palette colour
        { 57635, true, false, false, false, false }, // Cut
        { 10168, true, true, false, false, false }, // Duplicate
        { 10702, true, true, false, false, false }, // Group Objects
        { 10171, true, false, false, false, true }, // Rotate
        { 11172, true, false, true, false, false }, // Normal Arrow Head
        { 11183, true, false, true, false, false }, // Hollow 60 degree arrow
        { 10882, true, false, false, true, false }, // Transparent color
        { 10890, true, false, false, true, false },
        { 10025, false, true, false, false, true }, // Line
        { 10026, false, true, false, false, false }, // Curve
        { 10673, false, true, false, false, true }, // Box
        { 10753, false, false, false, false, true }, // 4 Point Star
        { 11215, false, false, false, false, true }, // Edit Child
        { 57637, false, true, false, false, true }, // Paste
        { 15435, false, true, false, false, false }, // extrusion
        { 10045, false, true, false, false, false }, // Hatch
        { 10047, false, true, false, false, false }, // Hatch Fill
        { 10043, false, true, false, false, false }, // Merge's placement
        { 10105, false, true, false, false, false }, // Text Art edited in place
        { 10110, false, true, false, false, false }, // Text Art typed on the drawing
        { 10113, false, true, false, false, false }, // Text Arc
        { 10114, false, true, false, false, false }, // Attribute
        { 10457, false, true, false, false, false }, // Text Line-2
        { 10467, false, true, false, false, false }, // Balloon Text
        { 10469, false, true, false, false, false }, // Text Patch-2
        { 10000, false, false, false, false, false }, // Object Select Mode
        { 10889, false, false, false, false, false }, // between the picture filters
        { 11184, false, false, false, false, false }, // Select Color
        { 57643, false, false, false, false, false }, // Undo
    };
    for (const ClassCase& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(IsEntityChangingCommand(c.id), c.changing);
        EXPECT_EQ(IsEntityCreatingCommand(c.id), c.creating);
        EXPECT_EQ(IsArrowHeadCommand(c.id), c.arrowHead);
        EXPECT_EQ(IsPictureAdjustCommand(c.id), c.pictureAdjust);
        EXPECT_EQ(IsShapeDrawingCommand(c.id), c.shapeDrawing);
    }
}

TEST(CommandClassesTest, TheListsHaveTheirSizes)
{
    int changing = 0, creating = 0, shapes = 0;
    for (int id = 0; id < 65536; ++id) {
        changing += IsEntityChangingCommand(id) && !IsArrowHeadCommand(id)
            && !IsPictureAdjustCommand(id);
        creating += IsEntityCreatingCommand(id);
        shapes += IsShapeDrawingCommand(id);
    }
    // Ungroup (10703) is not among them: it saves its members itself.
    EXPECT_EQ(changing, 173);
    // 55, and Section Cutoff, Section Delete, the two Extend commands, the
    // three hatch commands, Trim Double Lines, the four corner commands, Weld
    // Two, Weld Group, Erase Last, Merge's placement, Character Spacing and
    // Load Bitmap, which are listed so that their changes can be undone; the
    // twelve text commands.
    EXPECT_EQ(creating, 85);
    EXPECT_EQ(shapes, 28);
}

} // namespace
