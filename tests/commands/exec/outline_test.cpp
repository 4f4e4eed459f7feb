// Text outline and inline on glyph contours given as polygons, compared with
// Shapely's mitred buffers; the paint that leaves the document as it was;
// Text Contour's selection check.
#include "../../support/command_app_context.h"
#include "../../support/test_view_port.h"
#include "contour_geometry.h"

#include "commands/exec/krd_cmd_exec.h"
#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "geometry/type_codes.h"
#include "platform/dc.h"
#include "platform/resources.h"

#include <QImage>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using contour_test::Hausdorff;
using contour_test::IsClosed;
using contour_test::Ring;
using contour_test::Rings;
using Glyphs = std::vector<CKrdCmdExec::ContourList>;

Ring Rect(double x0, double y0, double x1, double y1, bool clockwise)
{
    Ring ring { { x0, y0, 0 }, { x0, y1, 0 }, { x1, y1, 0 }, { x1, y0, 0 }, { x0, y0, 0 } };
    if (!clockwise)
        ring = Ring(ring.rbegin(), ring.rend());
    return ring;
}

struct TextCase {
    const char* name;
    Glyphs glyphs;
    int outside;
    double distance;
    Rings expected; // empty: no contour at all
};

void PrintTo(const TextCase& c, std::ostream* os)
{
    *os << c.name;
}

// The expected rings are the boundaries of Shapely's mitred buffers
// (join_style=2, mitre_limit=100): of the union of the characters'
// buffers for an outline, of the glyph polygon with its holes buffered by
// the negative distance for an inline.
const TextCase kTextCases[] = {
    // Two characters 1 apart, outlined at 1: their outlines merge and the
    // parts inside each other go.
    { "neighbours_merge", { { Rect(0, 0, 4, 4, true) }, { Rect(5, 0, 9, 3, false) } }, 1, 1.0,
        { { { 10, 4, 0 }, { 10, -1, 0 }, { -1, -1, 0 }, { -1, 5, 0 }, { 5, 5, 0 }, { 5, 4, 0 },
            { 10, 4, 0 } } } },
    // An L on its own: one contour around it.
    { "l_outline",
        { { { { 0, 0, 0 }, { 0, 3, 0 }, { 1, 3, 0 }, { 1, 1, 0 }, { 4, 1, 0 }, { 4, 0, 0 },
            { 0, 0, 0 } } } },
        1, 0.25,
        { { { -0.25, -0.25, 0 }, { 4.25, -0.25, 0 }, { 4.25, 1.25, 0 }, { 1.25, 1.25, 0 },
            { 1.25, 3.25, 0 }, { -0.25, 3.25, 0 }, { -0.25, -0.25, 0 } } } },
    // An O with a thin left, top and bottom stroke: at 1.2 only the right
    // stroke keeps an inline, made of parts of the body's and the hole's.
    { "o_inline_cut", { { Rect(0, 0, 10, 10, true), Rect(2, 2, 7, 8, false) } }, 0, 1.2,
        { { { 8.2, 8.8, 0 }, { 8.8, 8.8, 0 }, { 8.8, 1.2, 0 }, { 8.2, 1.2, 0 },
            { 8.2, 8.8, 0 } } } },
    // The same O at 2.5: no stroke is wide enough.
    { "o_inline_gone", { { Rect(0, 0, 10, 10, true), Rect(2, 2, 7, 8, false) } }, 0, 2.5, {} },
    // A B whose holes stay apart at 0.5: the body and both holes.
    { "b_inline",
        { { Rect(0, 0, 10, 20, true), Rect(2, 2, 8, 9, false), Rect(2, 11, 8, 18, false) } }, 0,
        0.5,
        { { { 0.5, 0.5, 0 }, { 0.5, 19.5, 0 }, { 9.5, 19.5, 0 }, { 9.5, 0.5, 0 }, { 0.5, 0.5, 0 } },
            { { 1.5, 1.5, 0 }, { 8.5, 1.5, 0 }, { 8.5, 9.5, 0 }, { 1.5, 9.5, 0 }, { 1.5, 1.5, 0 } },
            { { 1.5, 10.5, 0 }, { 8.5, 10.5, 0 }, { 8.5, 18.5, 0 }, { 1.5, 18.5, 0 },
                { 1.5, 10.5, 0 } } } },
    // A B with a wide right stroke whose holes' inlines touch at 1: the
    // letter gets no inline at all (a buffer would keep the right stroke).
    { "b_holes_touch",
        { { Rect(0, 0, 14, 20, true), Rect(2, 2, 8, 9.4, false), Rect(2, 10.6, 8, 18, false) } }, 0,
        1.0, {} },
};

class TextOutlineTest : public ::testing::TestWithParam<TextCase> { };

TEST_P(TextOutlineTest, MatchesTheMitredBuffer)
{
    const TextCase& c = GetParam();
    Rings result;
    CKrdCmdExec::BuildTextContourGeometry(c.glyphs, c.distance, c.outside, result);
    if (c.expected.empty()) {
        EXPECT_TRUE(result.empty()) << result.size() << " polylines left";
        return;
    }
    ASSERT_EQ(result.size(), c.expected.size());
    for (const Ring& ring : result)
        EXPECT_TRUE(IsClosed(ring));
    EXPECT_LT(Hausdorff(result, c.expected), 1e-6);
}

TEST_P(TextOutlineTest, TheDirectionOfTheContoursMakesNoDifference)
{
    const TextCase& c = GetParam();
    Glyphs reversed = c.glyphs;
    for (CKrdCmdExec::ContourList& glyph : reversed) {
        for (Ring& ring : glyph)
            ring = Ring(ring.rbegin(), ring.rend());
    }
    Rings result;
    CKrdCmdExec::BuildTextContourGeometry(reversed, c.distance, c.outside, result);
    ASSERT_EQ(result.size(), c.expected.size());
    if (!c.expected.empty()) {
        EXPECT_LT(Hausdorff(result, c.expected), 1e-6);
    }
}

INSTANTIATE_TEST_SUITE_P(Letters, TextOutlineTest, ::testing::ValuesIn(kTextCases),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST(OutlineClipping, TouchAndClip)
{
    const Ring a = Rect(0, 0, 4, 4, true);
    EXPECT_EQ(CKrdCmdExec::OutlinesTouch(a, Rect(3, 3, 6, 6, true)), 1);
    EXPECT_EQ(CKrdCmdExec::OutlinesTouch(a, Rect(1, 1, 2, 2, true)), 1); // inside
    EXPECT_EQ(CKrdCmdExec::OutlinesTouch(a, Rect(5, 0, 6, 4, true)), 0);

    // The square keeps the parts outside the other: an L of three sides
    // and two halves.
    Rings kept;
    EXPECT_EQ(CKrdCmdExec::ClipOutline(a, { Rect(2, 2, 6, 6, true) }, 0, kept), 1);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_LT(
        Hausdorff(kept, { { { 2, 4, 0 }, { 0, 4, 0 }, { 0, 0, 0 }, { 4, 0, 0 }, { 4, 2, 0 } } }),
        1e-12);
    // Inside the other: the corner.
    kept.clear();
    EXPECT_EQ(CKrdCmdExec::ClipOutline(a, { Rect(2, 2, 6, 6, true) }, 1, kept), 1);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_LT(Hausdorff(kept, { { { 4, 2, 0 }, { 4, 4, 0 }, { 2, 4, 0 } } }), 1e-12);
    // Not crossed and outside: kept whole; not crossed and inside: gone.
    kept.clear();
    EXPECT_EQ(CKrdCmdExec::ClipOutline(a, { Rect(10, 10, 12, 12, true) }, 0, kept), 0);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(Hausdorff(kept, { a }), 0.0);
    kept.clear();
    EXPECT_EQ(CKrdCmdExec::ClipOutline(a, { Rect(-1, -1, 5, 5, true) }, 0, kept), 0);
    EXPECT_TRUE(kept.empty());
}

class TextPaintTest : public ::testing::Test {
protected:
    TextPaintTest() { doc.SetActiveView(&view); }

    CommandAppContext app;
    CFrameContext frame;
    CKrdDoc doc;
    TestViewPort view;
};

TEST_F(TextPaintTest, APaintLeavesTheDocumentAsItWas)
{
    const int line = doc.GetNextEntityID();
    CPoint3D points[] = { { 0, 0, 0 }, { 50, 50, 0 } };
    doc.AddEntity(kLineType, points, 2, "");
    doc.SetModifiedFlag(FALSE);
    const int next = doc.GetNextEntityID();
    const int count = doc.GetEntityCount();
    const int total = doc.GetTotalPoints();

    QImage image(200, 200, QImage::Format_ARGB32);
    image.fill(Qt::white);
    CDC dc;
    dc.AttachImage(&image);
    const Glyphs glyphs { { Rect(20, 20, 60, 60, true), Rect(30, 30, 50, 50, false) } };
    Rings drawn;
    EXPECT_EQ(CKrdCmdExec(&doc).DrawTextOutlineEntities(
                  glyphs, 4.0, 1, RGB(255, 0, 0), 0, &view, &dc, 0, &drawn),
        1);
    EXPECT_EQ(drawn.size(), 2u);
    EXPECT_EQ(doc.GetNextEntityID(), next);
    EXPECT_EQ(doc.GetEntityCount(), count);
    EXPECT_EQ(doc.GetTotalPoints(), total);
    EXPECT_FALSE(doc.IsModified());
    ASSERT_NE(doc.GetEntity(line), nullptr);
    // Something red was drawn.
    bool red = false;
    for (int y = 0; y < image.height() && !red; ++y) {
        for (int x = 0; x < image.width() && !red; ++x)
            red = image.pixel(x, y) == qRgb(255, 0, 0);
    }
    EXPECT_TRUE(red);
}

TEST_F(TextPaintTest, KeptContoursBecomeLinesOfTheColour)
{
    const int next = doc.GetNextEntityID();
    const Glyphs glyphs { { Rect(20, 20, 60, 60, true), Rect(30, 30, 50, 50, false) } };
    EXPECT_EQ(CKrdCmdExec(&doc).DrawTextOutlineEntities(
                  glyphs, 4.0, 0, RGB(0, 0, 255), 1, &view, nullptr, 0),
        1);
    ASSERT_EQ(doc.GetNextEntityID(), next + 2);
    for (int id = next; id < next + 2; ++id) {
        EXPECT_EQ(doc.GetEntityType(id), kLineType);
        EXPECT_EQ(doc.GetEntity(id)->GetColor(), RGB(0, 0, 255));
    }
}

class TextContourTest : public TextPaintTest {
protected:
    TextContourTest() { SetMessageHandler(&messages); }
    ~TextContourTest() override { SetMessageHandler(nullptr); }

    RecordingMessageHandler messages;
};

TEST_F(TextContourTest, WithoutTextArtSelectedTheEmptyMessageShows)
{
    EXPECT_EQ(CKrdCmdExec(&doc).TextContour(10472, nullptr, 0), 1);
    ASSERT_EQ(messages.requests().size(), 1u);
    EXPECT_EQ(messages.requests()[0].type & 0xF, UINT(MB_OK));

    // A selected line is no text either.
    CPoint3D points[] = { { 0, 0, 0 }, { 5, 5, 0 } };
    const int line = doc.GetNextEntityID();
    doc.AddEntity(kLineType, points, 2, "");
    doc.UpdateSelectionList(line, 1);
    doc.GetEntity(line)->SetMark(1);
    EXPECT_EQ(CKrdCmdExec(&doc).TextContour(10472, nullptr, 0), 1);
    EXPECT_EQ(messages.requests().size(), 2u);

    // A text art object: nothing is shown.
    doc.SetEntityType(line, BYTE(kTextArtType));
    EXPECT_EQ(CKrdCmdExec(&doc).TextContour(10472, nullptr, 0), 1);
    EXPECT_EQ(messages.requests().size(), 2u);
}

} // namespace

namespace {

TEST_F(TextContourTest, TheImmediateRunCallsIt)
{
    app.StartCommand(doc, 10472, 8);
    EXPECT_EQ(doc.RunImmediateCommand(10472, 0), 1);
    EXPECT_EQ(messages.requests().size(), 1u);
    EXPECT_TRUE(app.failures.empty());
}

} // namespace
