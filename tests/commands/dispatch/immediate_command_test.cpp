// The immediate run: commands without a row succeed, rows whose object is
// not built refuse with their reason, the command-succeeded mark silences
// the report, Cut's current command ids, and the document's own rows.
#include "dispatch_test_support.h"

#include "commands/dispatch/completion_rows.h"
#include "commands/dispatch/immediate_rows.h"
#include "geometry/type_codes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ImmediateCommandTest : public DispatchTest { };

TEST_F(ImmediateCommandTest, ACommandWithoutARowSucceedsAndJournalsNothing)
{
    Start(10040);
    EXPECT_EQ(doc.RunImmediateCommand(10040, 0), 1);
    EXPECT_TRUE(app.failures.empty());
    EXPECT_TRUE(doc.GetChangedEntityIDs().empty());
}

TEST_F(ImmediateCommandTest, RowsWaitingForTheirObjectRefuseWithTheirReason)
{
    const struct {
        WORD id;
        const char* target;
    } cases[] = { { 10197, "the keyboard page of the Options sheet" },
        { 10115, "the DWG exchange" }, { 57639, "the view's paste special" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        app.failures.clear();
        doc.SetCommandSucceeded(0);
        ASSERT_NE(GetImmediateWaitingTarget(c.id), nullptr);
        EXPECT_EQ(std::string(GetImmediateWaitingTarget(c.id)), c.target);
        Start(c.id);
        EXPECT_EQ(doc.RunImmediateCommand(c.id, 0), 0);
        EXPECT_EQ(app.failures, std::vector<int> { int(kNotAvailableString) });
    }
}

TEST_F(ImmediateCommandTest, TheSucceededMarkSilencesTheReportOnceAndIsCleared)
{
    Start(10108);
    doc.SetCommandSucceeded(1);
    EXPECT_EQ(doc.RunImmediateCommand(10108, 0), 0);
    EXPECT_TRUE(app.failures.empty());
    EXPECT_EQ(doc.GetCommandSucceeded(), 0);
    EXPECT_EQ(doc.RunImmediateCommand(10108, 0), 0);
    EXPECT_EQ(app.failures.size(), 1u);
}

TEST_F(ImmediateCommandTest, SizeAndPositionWithoutASelectionReturnsAtOnce)
{
    Start(10152);
    doc.SetCommandSucceeded(1);
    EXPECT_EQ(doc.RunImmediateCommand(10152, 0), 1);
    EXPECT_TRUE(app.failures.empty());
    // The mark is left for the command that set it.
    EXPECT_EQ(doc.GetCommandSucceeded(), 1);
}

TEST_F(ImmediateCommandTest, CutCopiesAsCopyAndErasesAsCut)
{
    std::vector<WORD> seen;
    const int result = RunCutSequence(
        doc,
        [&] {
            seen.push_back(doc.GetCurrentCommand());
            return 1;
        },
        [&] {
            seen.push_back(doc.GetCurrentCommand());
            return 7;
        });
    EXPECT_EQ(seen, (std::vector<WORD> { 57634, 57635 }));
    EXPECT_EQ(result, 7);
    EXPECT_EQ(doc.GetCurrentCommand(), 57635);

    // The document's Cut ends as Cut whatever its two steps did.
    Start(57635);
    doc.SetCommandSucceeded(0);
    EXPECT_EQ(doc.RunImmediateCommand(57635, 0), 1);
    EXPECT_EQ(doc.GetCurrentCommand(), 57635);
}

TEST_F(ImmediateCommandTest, TheDocumentsOwnRowsAreCarriedOut)
{
    Start(10127, { CPoint3D(12, 34, 5) });
    EXPECT_EQ(doc.RunImmediateCommand(10127, 0), 1);
    EXPECT_EQ(doc.GetOriginPoint()->x, 12);
    EXPECT_EQ(doc.GetOriginPoint()->y, 34);

    Start(10373, { CPoint3D(7, 8, 0) });
    EXPECT_EQ(doc.RunImmediateCommand(10373, 0), 1);
    EXPECT_EQ(app.beginningPoint.x, 7);

    Start(10166, { CPoint3D(1, 2, 0), CPoint3D(1, 2, 0) });
    EXPECT_EQ(doc.RunImmediateCommand(10166, 0), 1);
    EXPECT_EQ(doc.GetHandlePoints()->count, 1);
    EXPECT_TRUE(app.failures.empty());
}

// Run through ExecuteCommand, a failed immediate command keeps the
// document's modified flag as it was.
TEST_F(ImmediateCommandTest, AFailedCommandLeavesTheModifiedFlag)
{
    doc.SetModifiedFlag(TRUE);
    Start(10133);
    doc.ExecuteCommand(10133, 0x2000);
    EXPECT_TRUE(doc.IsModified());
    doc.SetModifiedFlag(FALSE);
    Start(10133);
    doc.ExecuteCommand(10133, 0x2000);
    EXPECT_FALSE(doc.IsModified());
}

} // namespace
