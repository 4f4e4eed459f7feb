// The cursor of each command as a table: the ids and ranges, the rules that
// look at what the program is doing, and the sizing cursor by direction.
#include "commands/dispatch/command_cursor.h"
#include "platform/cursor.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace {

// Checks which cursor a command shows, which sizing cursor a direction gives and which commands
// draw feedback. Two tables each feed a parameterised test: a cursor row may alter a default
// CursorQuery through its Change, after which ChooseCommandCursor must return the row's kind and
// id, while an angle row goes straight to SizingCursorForAngle. One plain test sweeps the whole
// range of command ids to hold CursorReadsHandleBoxAngle against what ChooseCommandCursor does,
// and the last three ask IsInteractiveCommand. No test depends on another having run.
CommandCursor Standard(UINT id)
{
    return { CommandCursor::kStandard, id };
}

CommandCursor Resource(UINT id)
{
    return { CommandCursor::kResource, id };
}

const CommandCursor kArrow = Standard(IDC_ARROW);
// The id is compared as well as the kind, so a hidden cursor has to come back with id 0.
const CommandCursor kHidden { CommandCursor::kHidden, 0 };
// A default CommandCursor is the answer for leaving the cursor as it is: expected for command
// 3026, for a query without a document and for angles outside the bands.
const CommandCursor kUnchanged {};

using Change = std::function<void(CursorQuery&)>;

struct CursorCase {
    const char* name;
    WORD id;
    // Decides whether the program's state may override the command: under Modal, 10038 gives the
    // arrow at 0 and its own resource 1001 at 1.
    int force;
    // May be empty, written {} in the table; the query then keeps its defaults.
    Change change;
    CommandCursor expected;
};

// GoogleTest finds this through the namespace of the type and prints the row's name in failures
// instead of the raw bytes of the struct.
void PrintTo(const CursorCase& c, std::ostream* os)
{
    *os << c.name;
}

class CursorTable : public ::testing::TestWithParam<CursorCase> { };

TEST_P(CursorTable, ChoosesTheCursor)
{
    const CursorCase& c = GetParam();
    CursorQuery query;
    // Calling an empty std::function throws, so rows without a change skip the call.
    if (c.change)
        c.change(query);
    const CommandCursor chosen = ChooseCommandCursor(c.id, c.force, query);
    EXPECT_EQ(chosen.kind, c.expected.kind);
    EXPECT_EQ(chosen.id, c.expected.id);
}

Change Modal = [](CursorQuery& q) { q.modal = TRUE; };
Change Inactive = [](CursorQuery& q) { q.appActive = FALSE; };
Change Running(WORD id)
{
    // Captured by value, because the closure is kept in the table and outlives the parameter.
    return [id](CursorQuery& q) { q.currentCommand = id; };
}
Change Handle(int handle)
{
    return [handle](CursorQuery& q) { q.lastHitHandle = handle; };
}
Change BoxAngle(double degrees)
{
    return [degrees](CursorQuery& q) { q.handleBoxAngle = degrees; };
}
Change Crop(bool inView)
{
    // Crop mode alone does not decide, so both fields are set: 10038 with the cursor outside the
    // view still gives 1001, as it does without crop mode.
    return [inView](CursorQuery& q) {
        q.cropMode = TRUE;
        q.cursorInView = inView;
    };
}

// Row names become test names, so they must be unique and made of letters, digits or underscores.
// Several rows form pairs that differ in one input and so pin down one rule: 10388 gives the
// drawing cursor while it is the running command and resource 1012 when it is not. In the rotated
// rows the box angle enters the choice: 10489 gives the NWSE arrows at 60 degrees, and so does
// 10491 at 30.
INSTANTIATE_TEST_SUITE_P(Commands, CursorTable,
    ::testing::Values(CursorCase { "NoCommand", 0, 1, {}, kArrow },
        CursorCase { "UnnamedCommandDraws", 10025, 1, {}, Resource(kDrawingCursor) },
        CursorCase { "ZoomIn", 10038, 1, {}, Resource(1001) },
        CursorCase { "ZoomWindow", 10944, 1, {}, Resource(1003) },
        CursorCase { "Pan", 10041, 1, {}, Resource(4381) },
        CursorCase { "TextArt", 10110, 1, {}, Standard(IDC_IBEAM) },
        CursorCase { "OwnNumber", 1030, 1, {}, Resource(1030) },
        CursorCase { "StandardCross", 1024, 1, {}, Standard(IDC_CROSS) },
        CursorCase { "SameColorAsHides", 10338, 1, {}, kHidden },
        CursorCase { "SnapPickHides", 10594, 1, {}, kHidden },
        CursorCase { "LeftAlone", 3026, 1, {}, kUnchanged },
        CursorCase { "FileCommand", 57601, 1, {}, kArrow },
        CursorCase { "OptionCommandInRange", 10124, 1, {}, kArrow },
        CursorCase { "ModalShowsArrow", 10038, 0, Modal, kArrow },
        CursorCase { "ModalForced", 10038, 1, Modal, Resource(1001) },
        CursorCase { "InactiveShowsArrow", 10025, 0, Inactive, kArrow },
        CursorCase { "ActiveUnforced", 10025, 0, {}, Resource(kDrawingCursor) },
        CursorCase { "SelectWhileRecording", 10000, 1,
            [](CursorQuery& q) {
                // Recording and point selection are both on here. The answer 1011, not the 1015
                // that point selection gives by itself, shows that recording takes precedence.
                q.macroRecording = TRUE;
                q.pointSelect = TRUE;
            },
            Resource(1011) },
        CursorCase { "SelectPoints", 10000, 1, [](CursorQuery& q) { q.pointSelect = TRUE; },
            Resource(1015) },
        CursorCase { "SelectBoxUnderWay", 10000, 1, [](CursorQuery& q) { q.inputPointCount = 1; },
            Resource(kDrawingCursor) },
        CursorCase { "SelectIdle", 10000, 1, {}, kArrow },
        CursorCase {
            "TracingHides", 10025, 1, [](CursorQuery& q) { q.tracingState = 1; }, kHidden },
        CursorCase { "TabletSetUp", 10025, 1, [](CursorQuery& q) { q.tracingState = 3; }, kArrow },
        CursorCase {
            "NoDocument", 10038, 1, [](CursorQuery& q) { q.hasDocument = FALSE; }, kUnchanged },
        CursorCase { "CropResize", 10489, 1, Crop(true), Resource(4437) },
        CursorCase { "CropOther", 10025, 1, Crop(true), Resource(104) },
        CursorCase { "CropWrapFallsThrough", 10952, 1, Crop(true), Resource(1039) },
        CursorCase { "CropOutsideView", 10038, 1, Crop(false), Resource(1001) },
        CursorCase { "CopyRunning", 10168, 1, Running(10168), Resource(1042) },
        CursorCase { "MoveRunning", 10170, 1, Running(10170), Resource(1004) },
        CursorCase { "SelectionMove", 10342, 1, {}, Resource(1004) },
        CursorCase { "MovePointRunning", 10388, 1, Running(10388), Resource(kDrawingCursor) },
        CursorCase { "MovePointNotRunning", 10388, 1, {}, Resource(1012) },
        CursorCase { "AddPoint", 10627, 1, {}, Resource(1017) },
        CursorCase { "HitHandleCorner", 10382, 1, Handle(2), Standard(IDC_SIZENESW) },
        CursorCase { "HitHandleOtherCorner", 10382, 1, Handle(3), Standard(IDC_SIZENWSE) },
        CursorCase { "HitHandleTop", 10382, 1, Handle(6), Standard(IDC_SIZENS) },
        CursorCase { "HitHandleSide", 10382, 1, Handle(5), Standard(IDC_SIZEWE) },
        CursorCase { "RotatedCornerUpright", 10487, 1, {}, Standard(IDC_SIZENWSE) },
        CursorCase { "RotatedCornerAt60", 10489, 1, BoxAngle(60.0), Standard(IDC_SIZENWSE) },
        CursorCase { "RotatedEdgeAt30", 10491, 1, BoxAngle(30.0), Standard(IDC_SIZENWSE) },
        CursorCase { "RotatedEdgeBackwards", 10493, 1, BoxAngle(-80.0), Standard(IDC_SIZENS) },
        CursorCase { "EdgeWithoutQuickClicks", 10491, 1,
            [](CursorQuery& q) { q.quickClickExempt = TRUE; }, Resource(1012) },
        CursorCase { "UprightEdge", 10499, 1, {}, Standard(IDC_SIZENS) },
        CursorCase { "SlantHandle", 10505, 1, {}, Resource(1022) },
        CursorCase { "SmartSketch", 10998, 1, [](CursorQuery& q) { q.smartSketchCursor = 4417; },
            Resource(4417) }),
    [](const ::testing::TestParamInfo<CursorCase>& info) { return std::string(info.param.name); });

struct AngleCase {
    const char* name;
    double degrees;
    CommandCursor expected;
};

void PrintTo(const AngleCase& c, std::ostream* os)
{
    *os << c.name;
}

class SizingByAngle : public ::testing::TestWithParam<AngleCase> { };

// Every command whose cursor turns with the box answers that it reads the
// box's angle, whatever else the program is doing (the caller skips the
// selection's look-up for the others).
TEST(CursorBoxAngle, ReadOnlyWhereTheCommandSaysSo)
{
    struct State {
        const char* name;
        int force;
        Change change;
    };
    // Each state is a different way into the choice of cursor, so a command that turns its cursor
    // in just one of them is still caught.
    const State states[] = {
        { "plain", 1, {} },
        { "not forced", 0, {} },
        { "inactive", 0, Inactive },
        { "modal, forced", 1, Modal },
        { "quick click exempt", 1, [](CursorQuery& q) { q.quickClickExempt = TRUE; } },
        { "crop, outside the view", 1, Crop(false) },
    };
    int reading = 0;
    // An int counter, since a WORD would wrap from 0xFFFF to 0 and the loop would never end.
    for (int id = 0; id <= 0xFFFF; ++id) {
        const bool reads = CursorReadsHandleBoxAngle(WORD(id));
        reading += reads ? 1 : 0;
        for (const State& s : states) {
            // A new query for each state, so that neither the previous state's change nor the last
            // angle tried carries over.
            CursorQuery query;
            if (s.change)
                s.change(query);
            // Must be taken before the loop below overwrites the angle, as it is the answer the
            // turned ones are compared with.
            const CommandCursor upright = ChooseCommandCursor(WORD(id), s.force, query);
            for (double degrees : { 45.0, 90.0, 135.0, -60.0 }) {
                query.handleBoxAngle = degrees;
                const bool turns = !(ChooseCommandCursor(WORD(id), s.force, query) == upright);
                // The rule holds in one direction only: a command that claims to read the angle
                // may keep its cursor in these states, but one whose cursor changes with the angle
                // must claim it.
                EXPECT_TRUE(reads || !turns) << id << " " << s.name << " " << degrees;
            }
        }
    }
    // The eight handles of a box turn with it; few others do.
    for (int id = 10487; id <= 10494; ++id)
        EXPECT_TRUE(CursorReadsHandleBoxAngle(WORD(id))) << id;
    // Claiming every id would satisfy all the checks above; a limit of 63 claims rules that out.
    EXPECT_LT(reading, 64);
}

TEST_P(SizingByAngle, PicksTheBand)
{
    const CommandCursor chosen = SizingCursorForAngle(GetParam().degrees);
    EXPECT_EQ(chosen.kind, GetParam().expected.kind);
    EXPECT_EQ(chosen.id, GetParam().expected.id);
}

// A bound belongs to the band that starts there: 14.9 is still WE, 15.0 is already NESW.
// Directions half a turn apart share a cursor, as 75 and 255 both give NS. Angles are not wrapped:
// -1 and 360 lie outside the bands and leave the cursor unchanged.
INSTANTIATE_TEST_SUITE_P(Bands, SizingByAngle,
    ::testing::Values(AngleCase { "Zero", 0.0, Standard(IDC_SIZEWE) },
        AngleCase { "JustBelow15", 14.9, Standard(IDC_SIZEWE) },
        AngleCase { "At15", 15.0, Standard(IDC_SIZENESW) },
        AngleCase { "At75", 75.0, Standard(IDC_SIZENS) },
        AngleCase { "At105", 105.0, Standard(IDC_SIZENWSE) },
        AngleCase { "At165", 165.0, Standard(IDC_SIZEWE) },
        AngleCase { "At195", 195.0, Standard(IDC_SIZENESW) },
        AngleCase { "At255", 255.0, Standard(IDC_SIZENS) },
        AngleCase { "At285", 285.0, Standard(IDC_SIZENWSE) },
        AngleCase { "At345", 345.0, Standard(IDC_SIZEWE) },
        AngleCase { "Negative", -1.0, kUnchanged }, AngleCase { "FullTurn", 360.0, kUnchanged }),
    [](const ::testing::TestParamInfo<AngleCase>& info) { return std::string(info.param.name); });

TEST(InteractiveCommand, DrawingCommandsDrawFeedbackAndOptionCommandsDoNot)
{
    EXPECT_TRUE(IsInteractiveCommand(10025, 0)); // Line
    EXPECT_TRUE(IsInteractiveCommand(10080, 0)); // Zoom Window drags its box
    // Id 0, no command, stays non-interactive even with a point held.
    EXPECT_FALSE(IsInteractiveCommand(0, 1));
    EXPECT_FALSE(IsInteractiveCommand(10300, 0)); // Options...
    EXPECT_FALSE(IsInteractiveCommand(57601, 0)); // Open...
}

// The list is not the arrow cursors' table: Custom Color (10037) shows the
// arrow but draws its band, Resize and Slant drag with cursors of their own
// and draw none.
TEST(InteractiveCommand, ListsItsOwnCommandsRatherThanTheArrowCursors)
{
    EXPECT_TRUE(IsInteractiveCommand(10037, 0));
    EXPECT_TRUE(IsInteractiveCommand(10023, 0));
    EXPECT_FALSE(IsInteractiveCommand(10487, 0));
    // 10510 and 10511 are neighbours on either side of a bound: the first draws no band, the
    // second does.
    EXPECT_FALSE(IsInteractiveCommand(10510, 0));
    EXPECT_TRUE(IsInteractiveCommand(10511, 0));
    EXPECT_FALSE(IsInteractiveCommand(25500, 0));
    EXPECT_FALSE(IsInteractiveCommand(10171, 0)); // Rotate
    int without = 0;
    // 10000 is left out because its answer depends on the point count; with the 0 passed here it
    // would raise the total to 127.
    for (int id = 1; id <= 0xFFFF; ++id)
        if (id != 10000 && !IsInteractiveCommand(WORD(id), 0))
            ++without;
    // An exact total, so an id that enters or leaves the list fails here even if no other check
    // names it. A deliberate change of the list has to change this number too.
    EXPECT_EQ(without, 126);
}

// Object Select Mode draws its band once the running command holds a point,
// whether or not anything is selected.
TEST(InteractiveCommand, ObjectSelectModeCountsPointsNotTheSelection)
{
    EXPECT_FALSE(IsInteractiveCommand(10000, 0));
    // One point is the threshold; further points, as in the next line, change nothing.
    EXPECT_TRUE(IsInteractiveCommand(10000, 1));
    EXPECT_TRUE(IsInteractiveCommand(10000, 3));
}

} // namespace
