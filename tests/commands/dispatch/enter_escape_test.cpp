// Enter, Esc and the focus keys: stepping back points, cancelling, ending
// with too few points, the rubber bands they take off, and where the
// keyboard focus goes.
#include "dispatch_fakes.h"

#include "document/krd_doc.h"
#include "entities/entity.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace map_fakes;

constexpr WORD kLine = 10025;
constexpr WORD kIdle = 10000;

// Works the keys on the document directly, with fakes around it. The frame's focus starts in the
// view, so a test that sets no focus tests the key as pressed in the drawing.
class EnterEscapeTest : public ::testing::Test {
protected:
    EnterEscapeTest()
    {
        app.activeDocument = &doc;
        doc.AddView(&view);
    }

    // A running command with `count` points clicked along the x axis.
    void Run(WORD command, int count)
    {
        // The command is begun on the document itself and not through the application, so the
        // application's list of starts stays empty. It is made current before the points are
        // added.
        doc.BeginCommand(command, 8, 0);
        doc.SetCurrentCommand(command);
        for (int n = 0; n < count; ++n)
            doc.AddCommandPoint(CPoint3D(100.0 * n, 0, 0));
        // Leaves only the markers drawn after the setup for the tests to count.
        view.markers.clear();
    }

    QuietMessages quiet;
    RecordingApp app;
    RecordingFrame frame;
    CKrdDoc doc;
    BandView view;
};

TEST_F(EnterEscapeTest, EscapeStepsBackOnePointThenCancels)
{
    const int nextId = doc.GetNextEntityID();
    Run(kLine, 2);

    // Each Esc takes one point: two become one, one becomes none, and the command is still
    // running. Only the third Esc, which finds no point left, ends it.
    doc.OnCancelCommand();
    EXPECT_EQ(doc.GetCurrentCommand(), kLine);
    EXPECT_EQ(doc.GetCommandPointCount(0), 1);
    EXPECT_EQ(doc.GetInputPointCount(), 1);
    // The band is taken off and put back, and the marker of the point
    // that went is drawn over.
    ASSERT_EQ(view.bands.size(), 2u);
    EXPECT_EQ(view.bands[0].mode, 0);
    EXPECT_EQ(view.bands[1].mode, -1);
    ASSERT_EQ(view.markers.size(), 1u);
    // The points lie at x 0 and 100, so this is the marker of the second one.
    EXPECT_EQ(view.markers[0].x, 100.0);

    doc.OnCancelCommand();
    EXPECT_EQ(doc.GetCurrentCommand(), kLine);
    EXPECT_EQ(doc.GetInputPointCount(), 0);

    doc.OnCancelCommand();
    EXPECT_EQ(doc.GetCurrentCommand(), kIdle);
    EXPECT_EQ(doc.GetNextEntityID(), nextId);
}

TEST_F(EnterEscapeTest, EscapeLowersThePickCountWithThePoints)
{
    Run(kLine, 1);
    // Pick 1 belongs to the only point. When Esc takes that point, the count of picks must fall to
    // 0 with it, or a pick without a point would be left.
    doc.SetCommandPick(1, CommandPick { 7, CPoint3D(), 0, CPoint3D() });
    doc.OnCancelCommand();
    std::array<CommandPick, 4> picks;
    EXPECT_EQ(doc.GetCommandPicks(picks.data()), 0);
}

TEST_F(EnterEscapeTest, SmartSketchStepsBackTwoPointsAndSketchNone)
{
    // Esc takes two of the three points here and leaves one. The other command below keeps all
    // three and goes on running.
    Run(10998, 3);
    doc.OnCancelCommand();
    EXPECT_EQ(doc.GetCurrentCommand(), 10998);
    EXPECT_EQ(doc.GetInputPointCount(), 1);

    Run(10298, 3);
    doc.OnCancelCommand();
    EXPECT_EQ(doc.GetCurrentCommand(), 10298);
    EXPECT_EQ(doc.GetInputPointCount(), 3);
}

TEST_F(EnterEscapeTest, EscapeWhileIdleClearsTheSelection)
{
    std::array<CPoint3D, 2> points { CPoint3D(0, 0, 0), CPoint3D(10, 0, 0) };
    doc.AddEntity(1, points.data(), 2, "");
    const int id = doc.GetNextEntityID() - 1;
    // The mark on the entity and the document's selection list are set separately, so both are set
    // here and both are checked after Esc.
    doc.GetEntity(id)->SetMark(1);
    doc.UpdateSelectionList(id, 1);
    ASSERT_TRUE(doc.HasSelection());

    doc.OnCancelCommand();
    EXPECT_FALSE(doc.HasSelection());
    EXPECT_EQ(doc.GetEntity(id)->GetMark() & 1, 0);
}

TEST_F(EnterEscapeTest, KeysThatDoNothingOutsideTheView)
{
    // The same two points must outlast every key press below, so a single one that acted would
    // show in the count at the end.
    Run(kLine, 2);
    frame.focus = CFrameContext::FocusPlace::None;
    doc.OnCancelCommand();
    frame.focus = CFrameContext::FocusPlace::CoordinateBar;
    doc.OnCancelCommand();
    doc.OnFinishCommand();
    // Enter elsewhere only returns the focus to the view.
    frame.focus = CFrameContext::FocusPlace::Elsewhere;
    doc.OnFinishCommand();
    frame.focus = CFrameContext::FocusPlace::Ribbon;
    doc.OnFinishCommand();
    EXPECT_EQ(doc.GetCurrentCommand(), kLine);
    EXPECT_EQ(doc.GetInputPointCount(), 2);
    // Enter in the ribbon of a Line gives up before the ribbon values are read, unlike in a text
    // command, where it reads them and finishes.
    EXPECT_TRUE(app.ribbonReads.empty());
}

// Esc in the coordinate bar drops the coordinates locked from it (the view
// takes the focus back with them); the command goes on.
TEST_F(EnterEscapeTest, EscapeInTheCoordinateBarClearsItsLocks)
{
    Run(kLine, 2);
    frame.focus = CFrameContext::FocusPlace::CoordinateBar;
    doc.OnCancelCommand();
    EXPECT_EQ(view.locksCleared, 1);
    EXPECT_EQ(doc.GetInputPointCount(), 2);
    // Back in the view the same key steps back a point as usual and leaves the locks alone, so the
    // count stays at 1.
    frame.focus = CFrameContext::FocusPlace::View;
    doc.OnCancelCommand();
    EXPECT_EQ(view.locksCleared, 1);
}

// A selection dragged out of the view is not dragged any more after Esc,
// wherever the focus is.
TEST_F(EnterEscapeTest, EscapeEndsADragOutOfTheView)
{
    Run(10342, 0);
    doc.SetDragOutFlag(1);
    // With this focus Esc does not step back or cancel, yet the flag must still be dropped.
    frame.focus = CFrameContext::FocusPlace::None;
    doc.OnCancelCommand();
    EXPECT_EQ(doc.GetDragOutFlag(), 0);
}

// The ghost frame a drag of the selection leaves goes with its copy at any
// Esc that reaches the running command, also one that only steps back.
TEST_F(EnterEscapeTest, EscapeTakesTheGhostFrameAway)
{
    CPoint3D box[2] = { CPoint3D(0, 0, 0), CPoint3D(50, 40, 0) };
    ASSERT_TRUE(doc.AddEntity(1, box, 2, ""));
    const int line = doc.GetNextEntityID() - 1;
    doc.SetEntityFlags(line, 1);
    doc.UpdateSelectionList(line, 1);
    doc.CreateDragGhost();
    const int ghost = doc.GetRememberedEntityID();
    // Ids are given out in rising order, so the ghost must come after the line and its copy after
    // the ghost. This proves that both were really made before Esc is asked to remove them.
    ASSERT_GT(ghost, line);
    const int copy = doc.GetEntity(ghost)->GetUndoCopyID();
    ASSERT_GT(copy, ghost);

    Run(kLine, 2);
    doc.OnCancelCommand();
    // One of two points is left: Esc only stepped back, and the ghost must go all the same.
    EXPECT_EQ(doc.GetInputPointCount(), 1);
    EXPECT_EQ(doc.GetRememberedEntityID(), -1);
    EXPECT_EQ(doc.GetEntity(ghost), nullptr);
    EXPECT_EQ(doc.GetEntity(copy), nullptr);
    // The selected line that the ghost was made from stays in the drawing.
    EXPECT_NE(doc.GetEntity(line), nullptr);
}

TEST_F(EnterEscapeTest, EnterWithTooFewPointsEndsWithoutCompleting)
{
    const int nextId = doc.GetNextEntityID();
    Run(kLine, 1);
    doc.OnFinishCommand();
    EXPECT_EQ(doc.GetCurrentCommand(), kIdle);
    EXPECT_EQ(doc.GetNextEntityID(), nextId);
    ASSERT_FALSE(frame.released.empty());
    EXPECT_EQ(frame.released.front(), 3);
    // The band is taken off once and not drawn again, as no command is left to show it. A step
    // back gives a second band with mode -1.
    ASSERT_EQ(view.bands.size(), 1u);
    EXPECT_EQ(view.bands[0].mode, 0);
}

TEST_F(EnterEscapeTest, EnterInATextRibbonFinishesTheCommand)
{
    Run(10113, 0); // Text Arc
    // Enter counts in the ribbon here even though no point has been given: the values are read
    // once and the command ends.
    frame.focus = CFrameContext::FocusPlace::Ribbon;
    doc.OnFinishCommand();
    EXPECT_EQ(app.ribbonReads, std::vector<WORD> { 10113 });
    EXPECT_EQ(doc.GetCurrentCommand(), kIdle);
}

TEST_F(EnterEscapeTest, InvalidRibbonValuesRefuseEnter)
{
    Run(kLine, 2);
    // The fake still records the read but returns 0. Enter must then leave the command and its two
    // points as they were, so that the values can be corrected and Enter pressed again.
    app.ribbonValid = false;
    doc.OnFinishCommand();
    EXPECT_EQ(doc.GetCurrentCommand(), kLine);
    EXPECT_EQ(doc.GetInputPointCount(), 2);
    // The ribbon is checked before the band is touched; otherwise a refused Enter would take the
    // band off a command that is still running.
    EXPECT_TRUE(view.bands.empty());
}

TEST_F(EnterEscapeTest, TextArtDrawsNoBandBeforeItsFirstPoint)
{
    // No reference point is set yet, so there is no band to take off and nothing may be drawn.
    doc.EraseCommandRubberBand(10838);
    EXPECT_TRUE(view.bands.empty());
    const CPoint3D reference(5, 5, 0);
    doc.SetReferencePoints(&reference, 1);
    doc.EraseCommandRubberBand(10838);
    doc.EraseCommandRubberBand(kLine);
    // With a reference point both calls reach the view, one for each command; the first call above
    // added none.
    EXPECT_EQ(view.bands.size(), 2u);
}

TEST_F(EnterEscapeTest, CancellingASolidTakesItsEntitiesAway)
{
    std::array<CPoint3D, 2> points { CPoint3D(0, 0, 0), CPoint3D(10, 0, 0) };
    doc.AddEntity(1, points.data(), 2, "");
    Run(10673, 0); // Box
    // Entities from this id on belong to the command. The line added before it has a lower id, so
    // cancelling takes the two that follow and leaves one of three.
    doc.SetCommandStartId(doc.GetNextEntityID());
    doc.AddEntity(1, points.data(), 2, "");
    doc.AddEntity(1, points.data(), 2, "");
    ASSERT_EQ(doc.GetEntityCount(), 3);

    doc.OnCancelCommand();
    EXPECT_EQ(doc.GetEntityCount(), 1);
    EXPECT_EQ(doc.GetCommandStartId(), -1);
    EXPECT_EQ(doc.GetCurrentCommand(), kIdle);
}

// The first two flags say which bars are visible, focus says where the key is pressed, and moves
// lists what the frame must be asked to do.
struct CycleCase {
    const char* name;
    bool ribbon;
    bool bar;
    CFrameContext::FocusPlace focus;
    std::vector<std::string> moves;
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of CycleCase. A
// failing case is then shown by its name and not as raw bytes.
void PrintTo(const CycleCase& c, std::ostream* os)
{
    *os << c.name;
}

using Place = CFrameContext::FocusPlace;

class CycleFocus : public EnterEscapeTest, public ::testing::WithParamInterface<CycleCase> { };

TEST_P(CycleFocus, MovesTheFocusOn)
{
    const CycleCase& c = GetParam();
    frame.ribbonVisible = c.ribbon;
    frame.barVisible = c.bar;
    frame.focus = c.focus;
    doc.OnCycleFocus();
    EXPECT_EQ(frame.moves, c.moves);
}

// The focus goes from the ribbon to the bar to the frame, passing over what is hidden. From the
// view it goes to the first that is visible, the ribbon before the bar, and to the frame when
// there is neither.
INSTANTIATE_TEST_SUITE_P(Keys, CycleFocus,
    ::testing::Values(CycleCase { "both, ribbon to bar", true, true, Place::Ribbon, { "bar" } },
        CycleCase { "both, bar to frame", true, true, Place::CoordinateBar, { "frame" } },
        CycleCase { "both, view to ribbon", true, true, Place::View, { "ribbon" } },
        CycleCase { "ribbon, ribbon to frame", true, false, Place::Ribbon, { "frame" } },
        CycleCase { "ribbon, view to ribbon", true, false, Place::View, { "ribbon" } },
        CycleCase { "bar, bar to frame", false, true, Place::CoordinateBar, { "frame" } },
        CycleCase { "bar, view to bar", false, true, Place::View, { "bar" } },
        CycleCase { "neither", false, false, Place::View, { "frame" } }));

TEST_F(EnterEscapeTest, SpaceShowsAndFocusesTheCoordinateBar)
{
    doc.OnFocusCoordinateBar();
    EXPECT_TRUE(frame.moves.empty()); // no bar window

    // The bar exists but is hidden, so a command is posted to the frame and the focus goes to the
    // bar in the same call.
    frame.hasBar = TRUE;
    doc.OnFocusCoordinateBar();
    ASSERT_EQ(frame.posted.size(), 1u);
    EXPECT_EQ(frame.posted[0].first, 10034);
    EXPECT_EQ(frame.moves, std::vector<std::string> { "bar" });

    // The fake only records the posted command and the move, so the test has to set what they
    // would have changed. From the visible, focused bar the key leads back to the frame and posts
    // nothing more.
    frame.barVisible = TRUE;
    frame.focus = Place::CoordinateBar;
    doc.OnFocusCoordinateBar();
    EXPECT_EQ(frame.moves, (std::vector<std::string> { "bar", "frame" }));
    EXPECT_EQ(frame.posted.size(), 1u);
}

TEST_F(EnterEscapeTest, LayerComboKeysRestoreTheRememberedLayer)
{
    frame.hasBar = TRUE;
    frame.hasCombo = TRUE;
    frame.rememberedSelection = 7;
    doc.OnRestoreLayerCombo();
    EXPECT_EQ(doc.GetCurrentLayer(), 1); // not entered: nothing but the reset
    EXPECT_TRUE(frame.moves.empty());

    // With a state other than 0 the remembered selection 7 becomes the current layer, the state
    // goes back to 0 and the focus leaves for the frame. With state 0 above, the layer stayed at
    // 1.
    frame.comboState = 3;
    doc.OnRestoreLayerCombo();
    EXPECT_EQ(doc.GetCurrentLayer(), 7);
    EXPECT_EQ(frame.comboState, 0);
    EXPECT_EQ(frame.moves.front(), "frame");

    // Drops the moves recorded so far, so that the check below sees only what leaving the combo
    // does.
    frame.moves.clear();
    doc.OnLeaveLayerCombo();
    EXPECT_EQ(frame.moves, std::vector<std::string> { "frame" });
}

} // namespace
