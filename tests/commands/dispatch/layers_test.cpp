// The document's window services: the active view, the layer combo box,
// the layers in use, the Change Layer refusal and the display grid's steps.
#include "dispatch_fakes.h"

#include "document/krd_doc.h"
#include "entities/entity.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>

namespace {

using namespace map_fakes;

// Checks how a document answers for its window: which view it calls active, what the layer combo
// box shows and sets, and how far apart the grid lines stand. The fixture makes its document the
// application's active one and puts a recording frame in place of the real window, so a test sets
// the frame's bar, combo and selection, calls the document, then reads back layer flags, selection
// or focus moves. The grid tests reuse the fixture, with the application's spacing as input.
class LayersTest : public ::testing::Test {
protected:
    LayersTest() { app.activeDocument = &doc; }

    int AddLineOnLayer(int layer)
    {
        std::array<CPoint3D, 2> points { CPoint3D(0, 0, 0), CPoint3D(10, 0, 0) };
        doc.AddEntity(1, points.data(), 2, "");
        // AddEntity's result is not used here; the new line's id is the one just below the next
        // free id, so nothing may be added in between.
        const int id = doc.GetNextEntityID() - 1;
        doc.SetEntityLayer(id, BYTE(layer));
        return id;
    }

    QuietMessages quiet;
    RecordingApp app;
    RecordingFrame frame;
    CKrdDoc doc;
};

TEST_F(LayersTest, ADocumentWithOneViewAnswersItWhateverHasTheFocus)
{
    TestViewPort own, other, second;
    EXPECT_EQ(doc.GetActiveView(), nullptr);
    doc.AddView(&own);
    doc.SetActiveView(&other); // another document's view has the focus
    EXPECT_EQ(doc.GetActiveView(), &own);
    doc.AddView(&second);
    EXPECT_EQ(doc.GetActiveView(), &other);
    doc.RemoveView(&second);
    doc.RemoveView(&own);
    // With no views left the answer falls back to the view set as active, as it does with two;
    // only a single view overrides it.
    EXPECT_EQ(doc.GetActiveView(), &other);
}

TEST_F(LayersTest, UsageFollowsTheEntitiesAndSelectsTheCurrentLayer)
{
    AddLineOnLayer(5);
    doc.SetLayerFlags(9, BYTE(doc.GetLayerFlags(9) | 1)); // stale
    frame.hasBar = TRUE;
    frame.hasCombo = TRUE;
    doc.SetCurrentLayer(4);
    doc.UpdateLayerUsage();
    EXPECT_EQ(doc.GetLayerFlags(5) & 1, 1);
    // Usage is rebuilt from the entities, so bit 1 is cleared on layer 9, which holds none, as
    // well as set on layer 5.
    EXPECT_EQ(doc.GetLayerFlags(9) & 1, 0);
    EXPECT_EQ(frame.comboSelection, 4);
    EXPECT_EQ(doc.SyncLayerCombo(), 4);
    frame.hasCombo = FALSE;
    EXPECT_EQ(doc.SyncLayerCombo(), 0);
}

TEST_F(LayersTest, ChoosingAHiddenUsedLayerShowsIt)
{
    const int id = AddLineOnLayer(6);
    doc.SetLayerFlags(6, 1); // in use, hidden, not editable
    doc.SetLayerFlags(8, 0); // empty and hidden
    frame.hasBar = TRUE;
    frame.hasCombo = TRUE;

    frame.comboSelection = 6;
    doc.OnSelectCurrentLayer();
    EXPECT_EQ(doc.GetCurrentLayer(), 6);
    // Choosing the layer adds 2 and 4 to its flags: 1 becomes 7 here, and 0 becomes 6 for the
    // empty layer below.
    EXPECT_EQ(doc.GetLayerFlags(6), 7);
    EXPECT_EQ(frame.moves, std::vector<std::string> { "frame" });
    EXPECT_NE(doc.GetEntity(id), nullptr);

    frame.comboSelection = 8;
    doc.OnSelectCurrentLayer();
    EXPECT_EQ(doc.GetCurrentLayer(), 8);
    EXPECT_EQ(doc.GetLayerFlags(8), 6);
}

TEST_F(LayersTest, SingleLayerEditingFollowsTheChosenLayer)
{
    frame.hasBar = TRUE;
    frame.hasCombo = TRUE;
    doc.SetMultipleLayer(FALSE);
    frame.comboSelection = 3;
    doc.OnSelectCurrentLayer();
    EXPECT_EQ(doc.GetLayerFlags(3) & 4, 4);
    // Layer 1 was current before, so it loses bit 4 when layer 3 gains it.
    EXPECT_EQ(doc.GetLayerFlags(1) & 4, 0);
}

TEST_F(LayersTest, WithoutTheComboOnlyTheFocusMoves)
{
    doc.OnSelectCurrentLayer(); // no bar: nothing
    EXPECT_TRUE(frame.moves.empty());
    frame.hasBar = TRUE;
    frame.comboSelection = 3;
    doc.OnSelectCurrentLayer();
    EXPECT_EQ(doc.GetCurrentLayer(), 1);
    EXPECT_EQ(frame.moves, std::vector<std::string> { "frame" });
}

TEST_F(LayersTest, ChangeLayerIsRefusedUntilItsDialogExists)
{
    doc.OnChangeLayer();
    EXPECT_EQ(quiet.messages.beeps().size(), 1u);
    doc.OnCloseLayerDialog();
    EXPECT_EQ(quiet.messages.beeps().size(), 1u);
}

struct GridCase {
    const char* name;
    int type;
    bool fixed;
    double spacing; // the application's x spacing
    double zoom;
    double major;
    double minor;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// GridCase.
void PrintTo(const GridCase& c, std::ostream* os)
{
    *os << c.name;
}

class GridSteps : public LayersTest, public ::testing::WithParamInterface<GridCase> { };

// The view maps 26 pixels to 13 world units; the drawing unit is 2.
TEST_P(GridSteps, FollowTheSpaceType)
{
    const GridCase& c = GetParam();
    TestViewPort view;
    view.zoom = c.zoom;
    view.inverse.SetScale(0.5, 0.5, 1.0);
    doc.AddView(&view);
    doc.SetDrawingUnit(2.0);
    app.xGridSpaceFixed = c.spacing;
    doc.SetGridSpacing(-1.0);
    doc.SetSnapGridSpacing(-1.0);
    doc.SetGridFixed(c.fixed ? TRUE : FALSE);

    EXPECT_DOUBLE_EQ(doc.UpdateGridSteps(c.type), 0.0);
    EXPECT_DOUBLE_EQ(doc.GetGridSpacing(), c.major);
    EXPECT_DOUBLE_EQ(doc.GetSnapGridSpacing(), c.minor);
}

// With fixed spacing, type 0 gives 4 x 2 = 8 and half of that; type 1 doubles both. The
// three-pixel case gets 1 and 0.5 where 1 x 2 would give 2 and 1. Following the zoom, the spacing
// of 4 plays no part: 13 world units give 13 and 26.
INSTANTIATE_TEST_SUITE_P(Types, GridSteps,
    ::testing::Values(GridCase { "fixed type 0", 0, true, 4.0, 1.0, 8.0, 4.0 },
        GridCase { "fixed type 1", 1, true, 4.0, 1.0, 16.0, 8.0 },
        GridCase { "fixed type 2", 2, true, 4.0, 1.0, 16.0, 16.0 },
        GridCase { "other types keep the steps", 3, true, 4.0, 1.0, -1.0, -1.0 },
        GridCase { "closer than three pixels", 0, true, 1.0, 2.0, 1.0, 0.5 },
        GridCase { "following the zoom", 1, false, 4.0, 1.0, 26.0, 13.0 }));

TEST_F(LayersTest, TheGettersRecomputeTheSteps)
{
    doc.SetGridFixed(TRUE);
    doc.SetDrawingUnit(1.0);
    app.xGridSpaceFixed = 3.0;
    doc.SetGridSpacing(99.0); // as automation writes it
    // The 99 written above is replaced by 3 x 1, and the small step is half of it.
    EXPECT_DOUBLE_EQ(doc.GetGridStepLarge(), 3.0);
    EXPECT_DOUBLE_EQ(doc.GetGridStep(), 1.5);
}

} // namespace
