// The fit of the selection's pictures for other programs: the larger side of
// the selection's box spans 300 units, with a margin of 4 % of it; a box
// without extent never divides by zero; no picture without a selection or
// a view to zoom.
#include "document/krd_doc.h"
#include "document/selection_presentation.h"
#include "geometry/type_codes.h"

#include "../support/test_view_port.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(SelectionPresentation, TheLargerSideSpans300Units)
{
    const struct {
        const char* name;
        double zoom, width, height, want;
    } cases[] = {
        { "1000 by 500 at 100 %", 1.0, 1000, 500, 0.3 },
        { "500 by 1000 at 200 %", 2.0, 500, 1000, 0.6 },
        { "sides measured backwards", 1.0, -1000, -500, 0.3 },
        { "a small box zoomed in", 1.0, 30, 15, 10.0 },
        { "a horizontal line: no height", 1.0, 1000, 0, 0.3 },
        { "a vertical line: no width", 0.5, 0, 600, 0.25 },
        { "a point: neither side, the zoom stays", 1.5, 0, 0, 1.5 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const double zoom = PresentationZoom(c.zoom, c.width, c.height);
        ASSERT_TRUE(std::isfinite(zoom));
        EXPECT_NEAR(zoom, c.want, 1e-12);
    }
}

TEST(SelectionPresentation, TheMarginIsFourPercentOfTheLargerSide)
{
    const struct {
        int width, height, want;
    } cases[] = { { 300, 150, 12 }, { 150, 300, 12 }, { 299, 10, 11 }, { 24, 0, 0 }, { 0, 0, 0 },
        { -300, 20, 12 } };
    for (const auto& c : cases)
        EXPECT_EQ(PresentationMargin(c.width, c.height), c.want) << c.width << " x " << c.height;
}

// Nothing selected, or a view that cannot be zoomed: no picture, and the
// drawing's flags are as they were.
TEST(SelectionPresentation, NoPictureWithoutASelectionOrAViewToZoom)
{
    CKrdDoc doc;
    TestViewPort view;
    doc.AddView(&view);
    doc.SetActiveView(&view);
    CPoint3D line[2] = { { 0, 0, 0 }, { 100, 50, 0 } };
    ASSERT_TRUE(doc.AddEntity(kLineType, line, 2, ""));
    const int id = doc.GetNextEntityID() - 1;
    SelectionPresentation nothing = PresentSelection(doc);
    EXPECT_TRUE(nothing.image.isNull());
    EXPECT_TRUE(nothing.png.isEmpty());
    EXPECT_TRUE(nothing.svg.isEmpty());

    doc.SetEntityFlags(id, 1);
    doc.RebuildSelection();
    ASSERT_TRUE(doc.HasSelection());
    const SelectionPresentation fixed = PresentSelection(doc);
    EXPECT_TRUE(fixed.image.isNull());
    EXPECT_EQ(doc.GetOffscreenDrawFlag(), 0);
    EXPECT_EQ(doc.GetEmbeddedDrawing(), 0);
    doc.RemoveView(&view);
}

} // namespace
