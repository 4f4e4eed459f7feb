// The command stack: collected points with their codes, texts and paths.
#include "../support/test_app_context.h"
#include "../support/test_view_port.h"
#include "document/krd_doc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Joins a document to a test view that records the markers drawn, and drives the stack of command
// records through it. Tests on this fixture push and pop records directly; those on CommandStart
// go through BeginCommand, which decides whether a record is added, replaced or taken over. Three
// things are watched side by side: the record on top, the current command and the input point
// counter, which can change independently of one another.
class CommandStack : public ::testing::Test {
protected:
    // The view is declared before the document, so it is destroyed after it and the pointer handed
    // over here stays valid for the document's whole life.
    CommandStack() { doc.SetActiveView(&view); }

    TestViewPort view;
    CKrdDoc doc;
};

} // namespace

TEST_F(CommandStack, EmptyStackReadsNothing)
{
    std::string path = "unchanged";
    EXPECT_FALSE(doc.GetCommandFilePath(path));
    EXPECT_EQ(path, "unchanged");
    // The count is -1 without a record, which tells this case apart from a record that has no
    // points yet and answers 0.
    EXPECT_EQ(doc.GetCommandPointCount(0), -1);
    EXPECT_EQ(doc.GetTopCommandId(0), 0);
    CPoint3D last;
    EXPECT_EQ(doc.GetCommandLastPoint(&last), 0);
    // Paths go to the first working path instead.
    doc.SetCommandFilePath("/tmp/a.tsy");
    EXPECT_EQ(doc.GetWorkPath(0), "/tmp/a.tsy");
}

TEST_F(CommandStack, RepeatedPositionsLoseTheirCode)
{
    doc.PushCommandRecord(10025, 0);
    doc.AddCommandPointWithCode({ 1, 2, 0 }, 1);
    doc.AddCommandPointWithCode({ 3, 4, 0 }, 0);
    // Same x and y as the first point but another z: this still counts as a repeat. The point is
    // stored with its own z and counted, but its code 1 becomes 0, and the three adds leave only
    // two markers.
    doc.AddCommandPointWithCode({ 1, 2, 9 }, 1);
    CPoint3D last;
    ASSERT_EQ(doc.GetCommandLastPoint(&last), 1);
    EXPECT_EQ(last.flag, 0.0);
    EXPECT_EQ(last.z, 9.0);
    EXPECT_EQ(doc.GetCommandPointCount(0), 3);
    EXPECT_EQ(doc.GetInputPointCount(), 3);
    EXPECT_EQ(view.markers.size(), 2u);
    // Clearing the record's points also sets the input counter back to 0.
    doc.SetCommandPoints(nullptr, 0);
    EXPECT_EQ(doc.GetInputPointCount(), 0);
}

TEST_F(CommandStack, NoMarkersWhilePanningSketchingOrTextArt)
{
    doc.PushCommandRecord(10041, 0);
    for (WORD command : { 10041, 10298, 10110 }) {
        // The choice of drawing a marker follows the current command, not the id of the record on
        // top, which stays 10041 throughout.
        doc.SetCurrentCommand(command);
        doc.AddCommandPoint({ 1, 1, 0 });
    }
    EXPECT_TRUE(view.markers.empty());
    doc.SetCurrentCommand(10025);
    // The position was passed three times before, yet a marker appears as soon as the current
    // command allows it.
    doc.AddCommandPoint({ 1, 1, 0 });
    EXPECT_EQ(view.markers.size(), 1u);
}

TEST_F(CommandStack, FifthTextIsOnlyCounted)
{
    // 0x4800 is 0x4000 plus 0x800. The two flag getters below each return their own bit in place,
    // not 1.
    doc.PushCommandRecord(10025, 0x4800);
    const char* names[] = { "one", "two", "three", "four", "five" };
    for (const char* name : names)
        doc.SetCommandText(name, -1);
    // Index -1 appends, while an index from 0 on replaces a text already there. Index 4 names no
    // stored text, so the next call changes nothing.
    doc.SetCommandText("TWO", 1);
    doc.SetCommandText("ignored", 4);
    std::vector<std::string> texts;
    EXPECT_EQ(doc.GetCommandTexts(texts, 10), 4);
    EXPECT_EQ(texts, (std::vector<std::string> { "one", "TWO", "three", "four" }));
    // The limit also shrinks the vector: its earlier four texts are replaced, not added to.
    EXPECT_EQ(doc.GetCommandTexts(texts, 2), 2);
    EXPECT_EQ(texts.size(), 2u);
    EXPECT_EQ(doc.IsTopCommandFlagged(), 0x800);
    EXPECT_EQ(doc.GetTopCommandFlag4000(), 0x4000);
}

// Index 1 reaches the top record, but only when another lies below it; with a single record it
// reads 0 and writes are refused. Index 0 reads the top record in either case.
TEST_F(CommandStack, IndexedAccessNeedsANestedCommand)
{
    doc.PushCommandRecord(10025, 0);
    EXPECT_EQ(doc.GetTopCommandId(1), 0);
    EXPECT_EQ(doc.SetTopCommandId(1, 10030), 0);
    doc.PushCommandRecord(10041, 0);
    EXPECT_EQ(doc.GetTopCommandId(1), 10041);
    EXPECT_EQ(doc.SetTopCommandFlags(1, 0x800), 1);
    EXPECT_EQ(doc.IsTopCommandFlagged2(), 0x800);
    doc.PopCommandRecord();
    // Still 10025, so the refused write of 10030 above left no trace.
    EXPECT_EQ(doc.GetTopCommandId(0), 10025);
}

// Paths and texts of any length are kept whole: a long path is never cut to
// another file's name, nor refused by one field and taken by another.
TEST_F(CommandStack, LongPathsAndTextsAreKeptWhole)
{
    // 5 + 300 + 4 = 309 characters, longer than a 260-character path buffer could hold.
    const std::string longPath = "/tmp/" + std::string(300, 'p') + ".tsy";
    const std::string longText(300, 't');
    doc.SetCommandFilePath(longPath.c_str());
    EXPECT_EQ(doc.GetWorkPath(0), longPath);
    doc.SetWorkPath(longPath.c_str(), 1);
    EXPECT_EQ(doc.GetWorkPath(1), longPath);

    // From here on a record exists, so the same path setter fills the record instead of the
    // working path.
    doc.PushCommandRecord(10025, 0);
    doc.SetCommandFilePath(longPath.c_str());
    doc.SetCommandText(longText.c_str(), -1);
    std::string path;
    EXPECT_TRUE(doc.GetCommandFilePath(path));
    EXPECT_EQ(path, longPath);
    std::vector<std::string> texts;
    EXPECT_EQ(doc.GetCommandTexts(texts, 1), 1);
    EXPECT_EQ(texts[0], longText);
}

// A leading star stands for the program directory. Exactly one slash joins the two parts, whether
// the directory ends in one, the rest starts with a slash or backslash, or neither does. A path
// without a star is stored as given.
TEST_F(CommandStack, StarPathsNameFilesBesideTheProgram)
{
    const struct {
        const char* directory;
        const char* path;
        const char* stored;
    } cases[] = {
        { "/opt/tessaly", "*LINES.DRW", "/opt/tessaly/LINES.DRW" },
        { "/opt/tessaly", "*\\LINES.DRW", "/opt/tessaly/LINES.DRW" },
        { "/opt/tessaly/", "*/LINES.DRW", "/opt/tessaly/LINES.DRW" },
        { "/", "*LINES.DRW", "/LINES.DRW" },
        { "/opt/tessaly", "/home/LINES.DRW", "/home/LINES.DRW" },
    };
    TestAppContext settings;
    doc.PushCommandRecord(10025, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        settings.programDirectory = c.directory;
        // The argument works both ways: the expanded path is written back into it, so the row's
        // text has to be copied first.
        std::string path = c.path;
        doc.SetCommandFilePathExpanded(path);
        EXPECT_EQ(path, c.stored);
        std::string stored;
        ASSERT_TRUE(doc.GetCommandFilePath(stored));
        EXPECT_EQ(stored, c.stored);
    }

    // With no command running the path goes to the working path.
    settings.programDirectory = "/opt/tessaly";
    doc.PopCommandRecord();
    std::string path = "*A.DRW";
    doc.SetCommandFilePathExpanded(path);
    EXPECT_EQ(doc.GetWorkPath(0), "/opt/tessaly/A.DRW");
}

namespace {

constexpr WORD kLine = 10025;
constexpr WORD kZoomIn = 10038;
constexpr WORD kAutomationPoint = 10445;

class CommandStart : public CommandStack {
protected:
    // Lists the record ids from the bottom of the stack to the top by popping them and inserting
    // each at the front. The stack is empty afterwards, so call it last.
    std::vector<WORD> StackIds()
    {
        std::vector<WORD> ids;
        while (doc.GetCommandDepth() > 0) {
            ids.insert(ids.begin(), doc.GetTopCommandId(0));
            doc.PopCommandRecord();
        }
        return ids;
    }
    // The point has to be set before the command starts, because the start is what moves it into a
    // record.
    void AutomationPoint(double x)
    {
        doc.SetAutomationPoint({ x, 0, 0 });
        doc.BeginCommand(kAutomationPoint, CKrdDoc::kAutomationStart, 0);
    }
};

} // namespace

// A plain start drops the earlier record with its points, its 0x800 flag and the input count,
// leaving one fresh record.
TEST_F(CommandStart, PlainStartEmptiesTheStack)
{
    doc.BeginCommand(kLine, 8, 0x800);
    doc.AddCommandPoint({ 1, 1, 0 });
    doc.BeginCommand(10030, 8, 0);
    EXPECT_EQ(doc.GetCommandDepth(), 1);
    EXPECT_EQ(doc.GetCurrentCommand(), 10030);
    EXPECT_EQ(doc.GetInputPointCount(), 0);
    EXPECT_EQ(doc.GetCommandPointCount(0), 0);
    EXPECT_EQ(doc.IsTopCommandFlagged(), 0);
    // The mark equals the next free id, so entities made from now on have ids at or above it.
    EXPECT_EQ(doc.GetCommandStartMark(), doc.GetNextEntityID());
}

TEST_F(CommandStart, NestedStartKeepsTheRunningRecord)
{
    doc.BeginCommand(kLine, 8, 0);
    doc.AddCommandPoint({ 1, 1, 0 });
    doc.AddCommandPoint({ 2, 2, 0 });
    doc.BeginCommand(kZoomIn, CKrdDoc::kNestedStart, 0x800);
    EXPECT_EQ(doc.GetCommandDepth(), 2);
    EXPECT_EQ(doc.GetCurrentCommand(), kZoomIn);
    // The input counter starts again for the nested command, although the record below still holds
    // its two points.
    EXPECT_EQ(doc.GetInputPointCount(), 0);
    EXPECT_EQ(doc.GetTopCommandId(1), kZoomIn);
    doc.PopCommandRecord();
    // The line below kept its points.
    EXPECT_EQ(doc.GetCommandPointCount(0), 2);
    EXPECT_EQ(doc.GetTopCommandId(0), kLine);

    // Resuming (the nested-record flag) only makes the command current.
    doc.BeginCommand(kLine, CCommandRecord::kNestedFlag | 0x10, 0);
    EXPECT_EQ(doc.GetCurrentCommand(), kLine);
    EXPECT_EQ(doc.GetCommandDepth(), 1);
    EXPECT_EQ(doc.GetCommandPointCount(0), 2);
}

TEST_F(CommandStart, NestedRecordCarriesItsFlags)
{
    doc.BeginCommand(kLine, 8, 0);
    doc.BeginCommand(kZoomIn, CKrdDoc::kNestedStart, 0x800);
    WORD id = 0;
    std::vector<CPoint3D> items(1);
    // The count and path start with odd values, so the checks below pass only if the call writes
    // both.
    int count = -1;
    std::string path = "x";
    doc.GetCommandRecord(&id, items.data(), &count, path);
    EXPECT_EQ(id, kZoomIn);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(path, "");
    // The flags word holds the start flags and the nested mark.
    EXPECT_EQ(doc.GetTopCommandFlags(), 0x800 | 0x200 | 0x40);
    doc.PopCommandRecord();
    // The first record's flags come back untouched, so the nested start wrote only to its own
    // record.
    EXPECT_EQ(doc.GetTopCommandFlags(), 8);
}

TEST_F(CommandStart, NestedStartWithoutRunningCommandIsPlain)
{
    doc.PushCommandRecord(kLine, 0);
    doc.PushCommandRecord(kLine, 0);
    // Whether a command is running is judged by the current command, not by the stack depth. With
    // 0 here the two records count as left over, and the nested start clears them like a plain
    // one.
    doc.SetCurrentCommand(0);
    doc.BeginCommand(kZoomIn, CKrdDoc::kNestedStart, 0);
    EXPECT_EQ(StackIds(), std::vector<WORD> { kZoomIn });
}

// Each automation point joins the pending record, the first one too: a
// drawing command started next takes them all.
TEST_F(CommandStart, AutomationPointsCollectInTheirOwnRecord)
{
    doc.BeginCommand(kLine, 8, 0);
    AutomationPoint(1);
    AutomationPoint(2);
    // The first point's start replaced the line's record and the second joined the new one, so the
    // depth stays 1.
    ASSERT_EQ(doc.GetCommandDepth(), 1);
    EXPECT_EQ(doc.GetTopCommandId(0), kAutomationPoint);
    EXPECT_EQ(doc.GetCommandPointCount(0), 2);
    CPoint3D point;
    doc.GetCommandPoint(&point, 1);
    EXPECT_EQ(point.x, 2.0);
    // Unlike a plain start, this one keeps the collected points: the pending record becomes the
    // line's, and the input counter stays at 2.
    doc.BeginCommand(kLine, CKrdDoc::kAutomationStart, 0);
    EXPECT_EQ(doc.GetTopCommandId(0), kLine);
    EXPECT_EQ(doc.GetCommandPointCount(0), 2);
    EXPECT_EQ(doc.GetInputPointCount(), 2);
}

TEST_F(CommandStart, AutomationPointsAppendAboveAnotherRecord)
{
    doc.BeginCommand(kLine, 8, 0);
    // With an automation record already on top, the points go into it and the line's record below
    // stays where it is.
    doc.PushCommandRecord(kAutomationPoint, 0);
    AutomationPoint(1);
    AutomationPoint(2);
    EXPECT_EQ(doc.GetCommandDepth(), 2);
    EXPECT_EQ(doc.GetCommandPointCount(0), 2);
    EXPECT_EQ(doc.GetInputPointCount(), 2);

    // An automation start of the line takes over the points and the counter.
    doc.BeginCommand(kLine, CKrdDoc::kAutomationStart, 0x800);
    EXPECT_EQ(doc.GetTopCommandId(1), kLine);
    EXPECT_EQ(doc.GetCommandPointCount(0), 2);
    EXPECT_EQ(doc.GetInputPointCount(), 2);
    // The start was given 0x800, but the record ends up with 0x4000 set and 0x800 clear.
    EXPECT_EQ(doc.GetTopCommandFlag4000(), 0x4000);
    EXPECT_EQ(doc.IsTopCommandFlagged(), 0);
    int count = 0;
    // The call below takes no size, so the array must already have room for the record's points.
    std::vector<CPoint3D> points(2);
    doc.GetCommandPoints(points.data(), &count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(points[1].x, 2.0);
}

// Only slot 1 is filled, yet two picks are reported: the count runs up to the last filled slot,
// and the gap at slot 0 reads as entity 0. Slot 4 is refused.
TEST_F(CommandStart, PicksAreKeptPerRecord)
{
    doc.BeginCommand(10428, 8, 0);
    CommandPick pick;
    pick.entityId = 7;
    pick.segmentIndex = 2;
    pick.pickPoint = { 1, 2, 0 };
    EXPECT_EQ(doc.SetCommandPick(1, pick), 1);
    EXPECT_EQ(doc.SetCommandPick(4, pick), 0);
    CommandPick picks[CCommandRecord::kPickCount];
    ASSERT_EQ(doc.GetCommandPicks(picks), 2);
    EXPECT_EQ(picks[0].entityId, 0);
    EXPECT_EQ(picks[1].entityId, 7);
    EXPECT_EQ(picks[1].segmentIndex, 2);
    EXPECT_EQ(picks[1].pickPoint.y, 2.0);
    // The nested record starts without picks and does not show those of the record below.
    doc.BeginCommand(kZoomIn, CKrdDoc::kNestedStart, 0);
    EXPECT_EQ(doc.GetCommandPicks(picks), 0);
}
