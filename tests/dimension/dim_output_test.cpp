// The output routines the dimension kinds share: the text box with its
// tolerance line, the linear rubber band, dimension texts drawn (pictures
// against the font file) and arrowheads drawn or emitted as Arrow entities.
#include "dimension/kd_dim.h"

#include "entities/explode_primitives.h"
#include "geometry/type_codes.h"
#include "platform/dc.h"

#include "../text/text_test_support.h"
#include "dim_test_support.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using dim_test::DimTest;
using text_test::Canvas;

// One text box case. The two widths matter only as a ratio: 40 and 20 give 0.5, so the box must
// come out 1.5 times as long as the measured one.
struct FitCase {
    const char* name;
    int alignment;
    double mainWidth;
    double tolerWidth;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FitCase. Failure messages then show the case name instead of raw bytes.
void PrintTo(const FitCase& c, std::ostream* os)
{
    *os << c.name;
}

class DimFitTest : public DimTest, public ::testing::WithParamInterface<FitCase> { };

// Distance in the drawing plane; z is ignored.
double Length(const CPoint3D& a, const CPoint3D& b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

TEST_P(DimFitTest, LengthensTheMeasuredBoxByTheTolerance)
{
    const FitCase& c = GetParam();
    CKdDim dim(&doc, &view, "", nullptr);
    // The up point lies diagonally from the base, so the baseline is tilted too. A routine that
    // only handled horizontal text would fail here.
    const CPoint3D base(200, 100, 0), up(180, 120, 0);
    CPoint3D measured[5] = { base, up };
    // MeasureText turns the same two points into the reference box without a tolerance,
    // overwriting the up point in measured[1] with the end of the baseline.
    dim.MeasureText(measured, 2, "48.2", c.alignment);
    CPoint3D box[5];
    dim.FitTextBox(base.x, base.y, up.x, up.y, box, "48.2", c.alignment, c.mainWidth, c.tolerWidth);

    // A main width of zero has no usable ratio, so the box is expected to keep its measured
    // length.
    const double r = c.mainWidth != 0 ? c.tolerWidth / c.mainWidth : 0.0;
    const double width = Length(measured[0], measured[1]);
    // Stops the test before the divisions by width below if nothing was measured.
    ASSERT_GT(width, 10);
    EXPECT_NEAR(Length(box[0], box[1]), width * (1 + r), 1e-9);
    EXPECT_NEAR(Length(box[3], box[2]), width * (1 + r), 1e-9);
    // Corners run round the box: 0 and 1 along the base, 2 and 3 back along the top. Side 0 to 3
    // therefore keeps the text height, and point 4 repeats point 0 to close the outline.
    EXPECT_NEAR(Length(box[0], box[3]), Length(base, up), 1e-9);
    EXPECT_DOUBLE_EQ(box[4].x, box[0].x);
    EXPECT_DOUBLE_EQ(box[4].y, box[0].y);
    // Where the box lies against the base point, as the alignment says.
    const double dx = (measured[1].x - measured[0].x) / width;
    const double dy = (measured[1].y - measured[0].y) / width;
    // Signed distance from the base point to the box start, projected on the unit vector of the
    // baseline. With a ratio of 0.5 it is 0 for alignment 0, -0.75 widths for 1 and -1.5 widths
    // for 2.
    const double start = (box[0].x - base.x) * dx + (box[0].y - base.y) * dy;
    const double expectedStart = c.alignment == 0 ? 0.0
        : c.alignment == 1                        ? -width * (1 + r) / 2
                                                  : -width * (1 + r);
    EXPECT_NEAR(start, expectedStart, 1e-9);
    // Also reached by the cases with a main width of zero, which must match the measured box
    // corner for corner.
    if (r == 0) {
        for (int i = 0; i < 5; ++i) {
            EXPECT_NEAR(box[i].x, measured[i].x, 1e-9) << i;
            EXPECT_NEAR(box[i].y, measured[i].y, 1e-9) << i;
        }
    }
}

// CentreTwice has a tolerance wider than the main text: 20 / 10 gives 2, so the box triples in
// length. The lambda supplies the test name suffixes, which must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Boxes, DimFitTest,
    ::testing::Values(FitCase { "LeftNoTolerance", 0, 50, 0 },
        FitCase { "CentreNoTolerance", 1, 50, 0 }, FitCase { "RightNoTolerance", 2, 50, 0 },
        FitCase { "LeftHalf", 0, 40, 20 }, FitCase { "CentreHalf", 1, 40, 20 },
        FitCase { "CentreTwice", 1, 10, 20 }, FitCase { "RightHalf", 2, 40, 20 },
        FitCase { "MainWidthZeroCentre", 1, 0, 20 }, FitCase { "MainWidthZeroRight", 2, 0, 20 }),
    [](const ::testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

TEST_F(DimTest, FitTextBoxWithAnOtherAlignmentTakesOnlyThePoints)
{
    CKdDim dim(&doc, &view, "", nullptr);
    CPoint3D box[5];
    for (int i = 0; i < 5; ++i)
        box[i] = CPoint3D(-1, -1, 0);
    // Alignment 3 is none of the handled values 0, 1 and 2. The base and up points go to box[0]
    // and box[1], and box[2] must keep its -1 marker.
    dim.FitTextBox(1, 2, 3, 4, box, "5", 3, 10, 1);
    EXPECT_EQ(box[0].x, 1);
    EXPECT_EQ(box[1].y, 4);
    EXPECT_EQ(box[2].x, -1);
}

class DimCanvasTest : public DimTest {
protected:
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 200;
    // At zoom 1 one drawing unit is one pixel. Device y runs downwards, so the tests look for a
    // point at height y in row kHeight - y.
    DimCanvasTest() { text_test::SetZoom(view, 1.0, kHeight); }
    // Filled heads take the selected brush; it outlives the canvas's
    // device context.
    CBrush black { RGB(0, 0, 0) };
    // Must stay declared after the brush: members are destroyed in reverse order, so the canvas
    // goes first.
    Canvas canvas { kWidth, kHeight };
};

TEST_F(DimCanvasTest, PreviewWithPiecesOfNoLengthDrawsOnlyTheBox)
{
    CKdDim dim(&doc, &view, "", nullptr);
    CPoint3D points[12];
    for (int i : { 6, 7, 8, 9 })
        points[i] = CPoint3D(20, 20, 0);
    // Points 10 and 11 are the base and up points of the text, 30 units apart, which puts the box
    // in rows 70 to 100.
    points[10] = CPoint3D(200, 100, 0);
    points[11] = CPoint3D(200, 130, 0);
    dim.DrawLinearPreview(&canvas.dc, points, "10.5", 1, 1, 0);
    const QRect ink = canvas.InkBox();
    // The box, centred on x 200, 30 high; nothing at the pieces' place.
    EXPECT_NEAR(ink.top(), kHeight - 130, 1);
    EXPECT_NEAR(ink.bottom(), kHeight - 100, 1);
    EXPECT_NEAR((ink.left() + ink.right()) / 2.0, 200, 1.5);
    EXPECT_FALSE(canvas.Inked(20, kHeight - 20));
    // The preview writes the text box into points 0 to 4, with the last closing the outline.
    EXPECT_NEAR(points[4].x, points[0].x, 1e-12);

    // A fresh canvas, so ink from the first preview cannot satisfy the check. Only piece 6 to 7
    // now has a length; pixel 40 is its middle.
    Canvas withPieces(kWidth, kHeight);
    points[6] = CPoint3D(20, 20, 0), points[7] = CPoint3D(60, 20, 0);
    points[10] = CPoint3D(200, 100, 0), points[11] = CPoint3D(200, 130, 0);
    dim.DrawLinearPreview(&withPieces.dc, points, "10.5", 1, 1, 0);
    EXPECT_TRUE(withPieces.Inked(40, kHeight - 20));
}

// A text under 3 device pixels high is its box; above, its glyphs as the
// font file draws them.
TEST_F(DimCanvasTest, SmallTextIsItsBox)
{
    CKdDim dim(&doc, &view, "", nullptr);
    dim.m_nTextAlign = 0;
    // The height of 2.5 units is 2.5 pixels at this zoom, just under the limit.
    CPoint3D box[5] = { CPoint3D(100, 100, 0), CPoint3D(100, 102.5, 0) };
    int count = 2;
    dim.DrawDimensionText(&canvas.dc, box, &count, "1234567");
    // The count is passed in as 2 points and comes back as the 4 box corners.
    EXPECT_EQ(count, 4);
    const QRect ink = canvas.InkBox();
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_NEAR(ink.left(), 100, 1);
    EXPECT_NEAR(ink.width(), Length(box[0], box[1]), 2);
    EXPECT_LE(ink.height(), 4);
    // A rectangle: no column along it without ink, as glyphs would leave.
    for (int x = ink.left(); x <= ink.right(); ++x) {
        // Scans one pixel column over the full height of the ink.
        bool inked = false;
        for (int y = ink.top(); y <= ink.bottom(); ++y)
            inked = inked || canvas.Inked(x, y);
        EXPECT_TRUE(inked) << x;
    }
}

TEST_F(DimCanvasTest, TextAboveThreePixelsIsDrawnInGlyphs)
{
    CKdDim dim(&doc, &view, "", nullptr);
    dim.m_nTextAlign = 0;
    CPoint3D box[5] = { CPoint3D(40, 60, 0), CPoint3D(40, 120, 0) };
    int count = 2;
    dim.DrawDimensionText(&canvas.dc, box, &count, "25.4");
    const double capital = text_test::ReferenceCapitalHeight("Liberation Sans");
    ASSERT_GT(capital, 0);
    // The reference outline is scaled so that a capital fills the 60 units between the two points,
    // with its baseline in row 140.
    const QImage expected = text_test::ExpectedImage(
        text_test::ExpectedTextPath("Liberation Sans", "25.4", 60.0 / capital, 40, kHeight - 60),
        kWidth, kHeight);
    // A blank or nearly blank canvas fails here, before the pictures are compared.
    ASSERT_GT(canvas.Ink(), 300);
    EXPECT_LT(text_test::Mismatch(canvas.image, expected), 0.02);
    // Box points: base start, base end, top start, top end.
    EXPECT_NEAR(box[2].y, 120, 1e-9);
    // Index 2 is the corner above the start here, whereas FitTextBox puts that corner at index 3.
    EXPECT_NEAR(box[2].x, 40, 1e-9);
}

TEST_F(DimCanvasTest, EmptyTextDrawsNothing)
{
    CKdDim dim(&doc, &view, "", nullptr);
    CPoint3D box[5] = { CPoint3D(40, 60, 0), CPoint3D(40, 120, 0) };
    int count = 2;
    dim.DrawDimensionText(&canvas.dc, box, &count, "");
    EXPECT_EQ(canvas.Ink(), 0);
    // The count stays at 2, showing that no box was worked out.
    EXPECT_EQ(count, 2);
}

// Arrowheads: drawn with the rendering layer's routine, or emitted as Arrow
// entities that draw the same and explode into outlines.
TEST_F(DimCanvasTest, EmittedArrowKeepsItsFormAndCode)
{
    doc.AddView(&view);
    CKdDim dim(&doc, &view, "", nullptr);
    // With emitting on, OutputArrow adds an entity to the document, so it can be given a null
    // device context.
    dim.m_bEmit = 1;
    dim.m_nArrowType = 4;
    // Read before the call, because this is the id the new arrow will receive.
    const int id = doc.GetNextEntityID();
    ASSERT_EQ(dim.OutputArrow(nullptr, CPoint3D(50, 100, 0), CPoint3D(250, 100, 0), 60.0), 1);
    CEntity* arrow = doc.GetEntity(id);
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->GetTypeCode(), kArrowType);
    EXPECT_EQ(arrow->GetLineType(), 4);
    ASSERT_EQ(arrow->GetPointCount(), 4);
    CPoint3D points[4];
    doc.GetEntityPointRange(id, 0, points, 4);
    EXPECT_EQ(points[1].x, 250);
    // The head size is stored as the distance between points 2 and 3, not as a separate number.
    EXPECT_DOUBLE_EQ(Length(points[2], points[3]), 60.0);

    // Drawn, the head is filled: the middle of the triangle is inked.
    canvas.dc.SelectObject(&black);
    arrow->Draw(&canvas.dc, &view, 0, 1);
    // 25 pixels behind the tip and 4 below the shaft, so only a filled head can ink it. The next
    // check, at x 100, sees the shaft alone.
    EXPECT_TRUE(canvas.Inked(225, kHeight - 100 + 4));
    EXPECT_TRUE(canvas.Inked(100, kHeight - 100));

    // Exploded with no device context: the shaft and the outline of the
    // hollow twin, a closed triangle.
    const int before = doc.GetNextEntityID();
    // The explode routine takes its type codes as a string, here a single character.
    ExplodeToPrimitives(std::string { char(kArrowType) }.c_str(), 0, &doc);
    // Two new entities: the shaft has id before, the head before + 1.
    ASSERT_EQ(doc.GetNextEntityID(), before + 2);
    CEntity* head = doc.GetEntity(before + 1);
    ASSERT_EQ(head->GetPointCount(), 4);
    CPoint3D outline[4];
    doc.GetEntityPointRange(before + 1, 0, outline, 4);
    EXPECT_EQ(outline[0].x, outline[3].x);
    EXPECT_EQ(outline[0].y, outline[3].y);
    EXPECT_NEAR(outline[1].x, 250, 1e-9);
    // Outline points 0 and 2 are the back corners with the tip at 1. Each lies 0.2 times the size
    // off the shaft, so size 60 gives 12 on either side and 24 across.
    EXPECT_NEAR(Length(outline[0], outline[2]), 2 * 0.2 * 60.0, 1e-9);
    doc.RemoveView(&view);
}

struct ArrowDrawCase {
    const char* name;
    int code;
    double size;
    bool headInked; // a pixel inside the head, off the shaft
};

void PrintTo(const ArrowDrawCase& c, std::ostream* os)
{
    *os << c.name;
}

// Adds the case parameter to the canvas fixture, so each case draws on its own empty canvas.
class DimArrowDrawTest : public DimCanvasTest,
                         public ::testing::WithParamInterface<ArrowDrawCase> { };

TEST_P(DimArrowDrawTest, DrawsTheHeadOfTheCode)
{
    const ArrowDrawCase& c = GetParam();
    CKdDim dim(&doc, &view, "", nullptr);
    dim.m_nArrowType = c.code;
    // Selected for every code, so the hollow head must stay empty even with a black brush in the
    // device context.
    canvas.dc.SelectObject(&black);
    EXPECT_EQ(dim.OutputArrow(&canvas.dc, CPoint3D(50, 100, 0), CPoint3D(250, 100, 0), c.size), 1);
    EXPECT_TRUE(canvas.Inked(150, kHeight - 100));
    EXPECT_EQ(canvas.Inked(225, kHeight - 100 + 4), c.headInked);
    if (c.size < 0.01) {
        // The shaft alone: one row of pixels.
        EXPECT_LE(canvas.InkBox().height(), 2);
    }
}

// Code 4 appears twice, with sizes 60 and 0.005: the head depends on the size as well as the code,
// and below the smallest size only the shaft remains.
INSTANTIATE_TEST_SUITE_P(Codes, DimArrowDrawTest,
    ::testing::Values(ArrowDrawCase { "FilledShort", 4, 60.0, true },
        ArrowDrawCase { "HollowShort", 8, 60.0, false }, ArrowDrawCase { "None", 6, 60.0, false },
        ArrowDrawCase { "FilledUnderTheSmallestSize", 4, 0.005, false }),
    [](const ::testing::TestParamInfo<ArrowDrawCase>& info) {
        return std::string(info.param.name);
    });

TEST_F(DimTest, EmittingWithoutADocumentFails)
{
    CKdDim dim(nullptr, &view, "", nullptr);
    dim.m_bEmit = 1;
    // An emitted arrow needs a document to hold it; without one the result is 0 rather than 1.
    EXPECT_EQ(dim.OutputArrow(nullptr, CPoint3D(0, 0, 0), CPoint3D(1, 0, 0), 1.0), 0);
}

} // namespace
