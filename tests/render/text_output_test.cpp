// Text output: font tags, text boxes, fitted text lines and their fallback
// outlines, attribute texts drawn by their entities, texts on arcs, glyph
// outlines, and the 16.16 and coordinate-range helpers.
#include "render_test_support.h"

#include "../support/qt_environment.h"
#include "../support/test_app_context.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/text_entity.h"
#include "geometry/number_format.h"
#include "geometry/type_codes.h"
#include "platform/glyph_outline.h"
#include "render/polyline.h"
#include "render/text_output.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Text goes through Qt's fonts.
const bool kQtRegistered = test_support::RegisterQtEnvironment();

using render_test::Canvas;
using render_test::kWhite;

std::string Tag(const char* digits, const std::string& face)
{
    return std::string(1, kFontTagMarker) + digits + face;
}

// --- Font tags -------------------------------------------------------------

struct TagCase {
    const char* name;
    std::string text;
    std::string visible;
    LONG weight;
    int italic;
    int charSet;
    int pitchAndFamily;
    std::string face;
};

void PrintTo(const TagCase& c, std::ostream* os)
{
    *os << c.name;
}

class DecodeTag : public ::testing::TestWithParam<TagCase> { };

TEST_P(DecodeTag, CutsTheTagAndDescribesTheFont)
{
    const TagCase& c = GetParam();
    TestAppContext app;
    CString text(c.text);
    LOGFONT font;
    std::memset(&font, 0x5A, sizeof font);
    DecodeFontTag(text, &font);
    EXPECT_EQ(std::string(text.GetString()), c.visible);
    EXPECT_EQ(font.lfWeight, c.weight);
    EXPECT_EQ(font.lfItalic, c.italic);
    EXPECT_EQ(font.lfCharSet, c.charSet);
    EXPECT_EQ(font.lfPitchAndFamily, c.pitchAndFamily);
    EXPECT_EQ(std::string(font.lfFaceName), c.face);
    EXPECT_LT(std::strlen(font.lfFaceName), std::size_t(LF_FACESIZE));
    // Everything else starts from nothing.
    EXPECT_EQ(font.lfHeight, 0);
    EXPECT_EQ(font.lfWidth, 0);
    EXPECT_EQ(font.lfEscapement, 0);
    EXPECT_EQ(font.lfOrientation, 0);
    EXPECT_EQ(font.lfUnderline, 0);
    EXPECT_EQ(font.lfStrikeOut, 0);
    EXPECT_EQ(font.lfOutPrecision, 0);
    EXPECT_EQ(font.lfClipPrecision, 0);
    EXPECT_EQ(font.lfQuality, 0);
}

const std::string kLongAscii(40, 'F');
// 30 letters then a two-byte character: byte 31 is inside it.
const std::string kThirtyThenE = std::string(30, 'A') + "\xC3\xA9" + "BBB";

INSTANTIATE_TEST_SUITE_P(Tags, DecodeTag,
    ::testing::Values(
        TagCase { "Plain", "Hello" + Tag("4000000034", "Arial"), "Hello", 400, 0, 0, 34, "Arial" },
        TagCase { "BoldItalicGreek", "Bold" + Tag("7001161018", "Times New Roman"), "Bold", 700, 1,
            161, 18, "Times New Roman" },
        TagCase { "TagAlone", Tag("4000000000", "DejaVu Sans"), "", 400, 0, 0, 0, "DejaVu Sans" },
        TagCase { "NoTagPlainApplication", "Hello", "Hello", 0, 0, 0, 0, "" },
        TagCase { "ShortTag", "Hi" + Tag("40", ""), "Hi", 400, 0, 0, 0, "" },
        TagCase { "NotDigits", "x" + Tag("4x0?000255", "F"), "x", 400, 0, 0, 255, "F" },
        TagCase { "LongFaceCut", "x" + Tag("4000000000", kLongAscii), "x", 400, 0, 0, 0,
            std::string(31, 'F') },
        TagCase { "LongFaceCutBeforeCharacter", "x" + Tag("4000000000", kThirtyThenE), "x", 400, 0,
            0, 0, std::string(30, 'A') }),
    [](const ::testing::TestParamInfo<TagCase>& info) { return std::string(info.param.name); });

// An application whose current font is Liberation Serif, bold.
class TaggingApp : public TestAppContext {
public:
    void AppendFontTag(CString& text) const override
    {
        if (text.Find(kFontTagMarker) < 0)
            text += CString(Tag("7000000018", "Liberation Serif"));
    }
};

TEST(DecodeTagFromApplication, ATextWithoutTagTakesTheCurrentFont)
{
    TaggingApp app;
    CString text("Plain");
    LOGFONT font {};
    DecodeFontTag(text, &font);
    EXPECT_STREQ(text.GetString(), "Plain");
    EXPECT_EQ(font.lfWeight, 700);
    EXPECT_STREQ(font.lfFaceName, "Liberation Serif");

    CString tagged(CString("Own") + CString(Tag("4000000000", "DejaVu Sans")));
    DecodeFontTag(tagged, &font);
    EXPECT_STREQ(font.lfFaceName, "DejaVu Sans");
    EXPECT_EQ(font.lfWeight, 400);
}

// --- Fixed point and the coordinate range ------------------------------------

struct FixedCase {
    double value;
    int expected;
};

TEST(ToFixed16, TruncatesTowardZero)
{
    const FixedCase cases[] = { { 1.0, 65536 }, { -0.5, -32768 }, { 0.0, 0 }, { 1.5, 98304 },
        { -1.0 / 65536.0 * 1.5, -1 }, { 2.75, 180224 } };
    for (const FixedCase& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(ToFixed16(c.value), c.expected);
        EXPECT_EQ(LastFixed16(), c.expected);
    }
}

struct RangeCase {
    const char* name;
    POINT point;
    int outside;
};

TEST(IsOutsideGdiRange, FlagsPointsWithinTenOfTheEdge)
{
    const RangeCase cases[] = {
        { "x 32757", { 32757, 0 }, 0 },
        { "x 32758", { 32758, 0 }, 1 },
        { "x -32758", { -32758, 0 }, 0 },
        { "x -32759", { -32759, 0 }, 1 },
        { "y 32757", { 0, 32757 }, 0 },
        { "y 32758", { 0, 32758 }, 1 },
        { "y -32759", { 0, -32759 }, 1 },
        { "far out", { 2000000000, 0 }, 1 },
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsOutsideGdiRange(&c.point, 1), c.outside);
    }
    const POINT several[3] = { { 0, 0 }, { 100, 100 }, { 0, 32758 } };
    EXPECT_EQ(IsOutsideGdiRange(several, 2), 0);
    EXPECT_EQ(IsOutsideGdiRange(several, 3), 1);
    EXPECT_EQ(IsOutsideGdiRange(several, 0), 0);
}

// --- Text boxes ------------------------------------------------------------

class TextBox : public render_test::RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        CString text(CString("HHHH") + CString(Tag("4000000000", "DejaVu Sans")));
        DecodeFontTag(text, &TextFontRecord());
    }
    TestAppContext app;
};

void ExpectPoint(const CPoint3D& p, double x, double y, double tolerance = 1e-9)
{
    EXPECT_NEAR(p.x, x, tolerance);
    EXPECT_NEAR(p.y, y, tolerance);
    EXPECT_EQ(p.z, 0.0);
}

// The point given is where the justification puts it: the start, the
// middle or the end of the baseline; the box has the same length each way.
TEST_F(TextBox, OnePointByJustification)
{
    double lengths[3] = {};
    for (int justification = 0; justification < 3; ++justification) {
        SCOPED_TRACE(justification);
        CurrentLineSettings().dashPattern = justification;
        CurrentLineSettings().dashUnit = 10.0; // attribute height
        CurrentLineSettings().lineThickness = 0.0; // attribute angle
        CPoint3D pts[5] = { CPoint3D(100.0, 50.0, 7.0) };
        int count = 1;
        ComputeTextBox(&view, kAttributeType, "HHHH", pts, &count);
        EXPECT_EQ(count, 4);
        const double length = pts[1].x - pts[0].x;
        lengths[justification] = length;
        EXPECT_GT(length, 10.0);
        const double anchor = justification == 0 ? pts[0].x
            : justification == 1                 ? (pts[0].x + pts[1].x) / 2.0
                                                 : pts[1].x;
        EXPECT_NEAR(anchor, 100.0, 1e-9);
        ExpectPoint(pts[0], pts[0].x, 50.0);
        ExpectPoint(pts[1], pts[1].x, 50.0);
        ExpectPoint(pts[2], pts[0].x, 60.0);
        ExpectPoint(pts[3], pts[1].x, 60.0);
    }
    EXPECT_NEAR(lengths[1], lengths[0], 1e-9);
    EXPECT_NEAR(lengths[2], lengths[0], 1e-9);
}

// The length is the text's own advance at the box height: twice the
// letters, twice the length; a narrow letter is shorter than a wide one.
TEST_F(TextBox, OnePointLengthFollowsTheLetters)
{
    CurrentLineSettings().dashUnit = 10.0;
    auto lengthOf = [&](const char* text) {
        CPoint3D pts[5] = { CPoint3D(0.0, 0.0, 0.0) };
        int count = 1;
        ComputeTextBox(&view, kAttributeType, text, pts, &count);
        return pts[1].x - pts[0].x;
    };
    EXPECT_NEAR(lengthOf("HHHH"), 2.0 * lengthOf("HH"), 1e-9);
    EXPECT_LT(lengthOf("iiii"), lengthOf("WWWW"));
    EXPECT_EQ(lengthOf(""), 0.0);
}

// The attribute's angle turns the box; a text takes the application's size
// and angle instead.
TEST_F(TextBox, OnePointAngleAndHeightByKind)
{
    app.SetTextSize(20.0);
    app.SetTextAngle(90.0);
    CurrentLineSettings().dashUnit = 10.0;
    CurrentLineSettings().lineThickness = 180.0;
    CPoint3D attribute[5] = { CPoint3D(0.0, 0.0, 0.0) };
    int count = 1;
    ComputeTextBox(&view, kAttributeType, "HH", attribute, &count);
    EXPECT_LT(attribute[1].x, -1.0);
    EXPECT_NEAR(attribute[1].y, 0.0, 1e-9);
    EXPECT_NEAR(attribute[2].y, -10.0, 1e-9);

    CPoint3D text[5] = { CPoint3D(0.0, 0.0, 0.0) };
    count = 1;
    ComputeTextBox(&view, kTextType, "HH", text, &count);
    EXPECT_NEAR(text[1].x, 0.0, 1e-9);
    EXPECT_GT(text[1].y, 1.0);
    EXPECT_NEAR(text[2].x, -20.0, 1e-9);
    EXPECT_NEAR(text[2].y, 0.0, 1e-9);
}

struct ThreePointCase {
    const char* name;
    int justification;
    CPoint3D given[3];
    CPoint3D box[4];
};

// Three points measure nothing: the height is p0-p2, the length p0-p1, the
// box is squared on the baseline and placed by the justification.
TEST_F(TextBox, ThreePoints)
{
    const ThreePointCase cases[] = {
        { "left", 0, { { 0, 0, 0 }, { 30, 0, 0 }, { 3, 4, 0 } },
            { { 0, 0, 0 }, { 30, 0, 0 }, { 0, 5, 0 }, { 30, 5, 0 } } },
        { "centred", 1, { { 0, 0, 0 }, { 30, 0, 0 }, { 0, 5, 0 } },
            { { -15, 0, 0 }, { 15, 0, 0 }, { -15, 5, 0 }, { 15, 5, 0 } } },
        { "right", 2, { { 0, 0, 0 }, { 30, 0, 0 }, { 0, 5, 0 } },
            { { -30, 0, 0 }, { 0, 0, 0 }, { -30, 5, 0 }, { 0, 5, 0 } } },
        { "upward", 0, { { 10, 10, 0 }, { 10, 20, 0 }, { 8, 10, 0 } },
            { { 10, 10, 0 }, { 10, 20, 0 }, { 8, 10, 0 }, { 8, 20, 0 } } },
    };
    for (const ThreePointCase& c : cases) {
        SCOPED_TRACE(c.name);
        CurrentLineSettings().dashPattern = c.justification;
        CPoint3D pts[5] = { c.given[0], c.given[1], c.given[2] };
        int count = 3;
        ComputeTextBox(&view, kTextType, "a text of any length", pts, &count);
        EXPECT_EQ(count, 4);
        for (int i = 0; i < 4; ++i)
            ExpectPoint(pts[i], c.box[i].x, c.box[i].y, 1e-9);
    }
}

TEST_F(TextBox, FourOrMorePointsAreLeftAsTheyAre)
{
    for (int given : { 4, 5 }) {
        SCOPED_TRACE(given);
        CPoint3D pts[5] = { { 1, 2, 3 }, { 4, 5, 6 }, { 7, 8, 9 }, { 10, 11, 12 }, { 13, 14, 15 } };
        int count = given;
        ComputeTextBox(&view, kTextType, "HH", pts, &count);
        EXPECT_EQ(count, given);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(pts[i].x, 1.0 + 3 * i);
            EXPECT_EQ(pts[i].z, 3.0 + 3 * i);
        }
    }
}

// --- Fitted lines on a canvas ------------------------------------------------

// A 200 x 100 canvas, device y = 100 - world y.
class FittedLine : public render_test::RenderTest {
protected:
    FittedLine()
        : canvas(200, 100)
    {
        view.FlipY(100);
    }
    // The outline p0, p1, p3, p2 of a box from (x0, y0), `width` by
    // `height`, drawn alone on a canvas of its own.
    QRect OutlineInk(double x0, double y0, double width, double height)
    {
        Canvas outline(200, 100);
        CPoint3D ring[5] = { { x0, y0, 0 }, { x0 + width, y0, 0 }, { x0 + width, y0 + height, 0 },
            { x0, y0 + height, 0 }, { x0, y0, 0 } };
        DrawPolyline(&outline.dc, &view, ring, 5);
        return outline.InkBox();
    }
    TestAppContext app;
    Canvas canvas;
};

struct LineCase {
    const char* name;
    std::string text;
    double height;
    double width;
    bool outline; // the box outline stands in for the text
};

void PrintTo(const LineCase& c, std::ostream* os)
{
    *os << c.name;
}

class FittedLineCases : public FittedLine, public ::testing::WithParamInterface<LineCase> { };

TEST_P(FittedLineCases, TextOrItsBox)
{
    const LineCase& c = GetParam();
    CPoint3D pts[5] = { { 20, 30, 0 }, { 20 + c.width, 30, 0 }, { 20, 30 + c.height, 0 },
        { 20 + c.width, 30 + c.height, 0 } };
    CDrawEntity entity(nullptr);
    entity.SetTypeCode(kTextType);
    CurrentLineSettings().dashPattern = 2;
    DrawTextLine(&canvas.dc, &view, CString(c.text), pts, entity, 4);
    EXPECT_EQ(CurrentLineSettings().dashPattern, 0);
    const QRect ink = canvas.InkBox();
    const QRect outline = OutlineInk(20, 30, c.width, c.height);
    if (c.outline) {
        EXPECT_EQ(ink, outline);
        // The ring leaves the box's corners in outline order.
        EXPECT_EQ(pts[4].x, pts[0].x);
        EXPECT_EQ(pts[2].x, 20 + c.width);
    } else {
        ASSERT_FALSE(ink.isNull());
        // The letters fill the box: capital height up from the baseline,
        // the length along it less the side bearings of the end letters.
        EXPECT_GE(ink.left(), outline.left());
        EXPECT_LE(ink.right(), outline.right() + 1);
        EXPECT_GT(ink.width(), outline.width() * 85 / 100);
        EXPECT_NEAR(ink.top(), outline.top(), 2);
        EXPECT_NEAR(ink.bottom(), outline.bottom(), 1);
        // Letters, not a frame: the box's bottom edge is not all ink.
        int row = 0;
        for (int x = outline.left(); x <= outline.right(); ++x)
            row += canvas.Inked(x, outline.bottom()) ? 1 : 0;
        EXPECT_LT(row, outline.width() * 9 / 10);
    }
}

const std::string kDejaVu = Tag("4000000000", "DejaVu Sans");

INSTANTIATE_TEST_SUITE_P(Lines, FittedLineCases,
    ::testing::Values(LineCase { "Readable", "HOHO" + kDejaVu, 20.0, 100.0, false },
        LineCase { "Wide", "HIT" + kDejaVu, 30.0, 150.0, false },
        LineCase { "TooLow", "EEEE" + kDejaVu, 1.5, 100.0, true },
        LineCase { "TooNarrow", "EEEEEEEEEE" + kDejaVu, 20.0, 12.0, true },
        LineCase { "TagAlone", kDejaVu, 20.0, 100.0, true },
        LineCase { "TagAloneNoLength", kDejaVu, 20.0, 0.0, true }),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

// A line turned a quarter: the letters stand along the y axis.
TEST_F(FittedLine, TurnedBoxTurnsTheLetters)
{
    CPoint3D pts[5] = { { 100, 10, 0 }, { 100, 90, 0 }, { 80, 10, 0 }, { 80, 90, 0 } };
    CDrawEntity entity(nullptr);
    entity.SetTypeCode(kTextType);
    DrawTextLine(&canvas.dc, &view, CString("EEEE" + kDejaVu), pts, entity, 4);
    const QRect ink = canvas.InkBox();
    ASSERT_FALSE(ink.isNull());
    EXPECT_GT(ink.height(), 3 * ink.width());
    EXPECT_NEAR(ink.right(), 100, 2);
    EXPECT_NEAR(ink.left(), 80, 2);
}

// --- Attribute texts drawn by their entity -----------------------------------

class AttributeText : public render_test::RenderTest {
protected:
    AttributeText()
        : canvas(300, 100)
    {
        view.FlipY(100);
        view.document = &doc;
        doc.AddView(&view);
        app.activeDocument = &doc;
        app.currentColor = RGB(0, 0, 255);
        // Show Attributes on, as the user turns it on.
        doc.SetShowAttribute(TRUE, FALSE);
    }
    ~AttributeText() override { doc.RemoveView(&view); }

    CDrawEntity& Add(const std::string& text, std::vector<CPoint3D> points, int justification,
        double height, double angle)
    {
        const int id = doc.GetNextEntityID();
        EXPECT_EQ(
            doc.AddEntity(kAttributeType, points.data(), int(points.size()), text.c_str()), 1);
        auto* entity = dynamic_cast<CDrawEntity*>(doc.GetEntity(id));
        EXPECT_NE(entity, nullptr);
        entity->SetLineType(static_cast<signed char>(justification));
        entity->SetLineScale(float(height));
        entity->SetLineThickness(float(angle));
        return *entity;
    }
    int BlueCount() const
    {
        int n = 0;
        for (int y = 0; y < canvas.image.height(); ++y)
            for (int x = 0; x < canvas.image.width(); ++x)
                n += canvas.image.pixel(x, y) == 0xFF0000FF ? 1 : 0;
        return n;
    }

    TestAppContext app;
    CKrdDoc doc;
    Canvas canvas;
};

// The text stands at the first point as its justification says, in the
// entity's colour, as high as the attribute's height.
TEST_F(AttributeText, DrawsAtItsPointByJustification)
{
    for (int justification = 0; justification < 3; ++justification) {
        SCOPED_TRACE(justification);
        canvas.image.fill(kWhite);
        CDrawEntity& entity = Add("EEEE" + kDejaVu, { { 150, 30, 0 } }, justification, 20.0, 0.0);
        entity.Draw(&canvas.dc, &view, 0, 1);
        const QRect ink = canvas.InkBox();
        ASSERT_FALSE(ink.isNull());
        EXPECT_GT(BlueCount(), 50);
        EXPECT_NEAR(ink.bottom(), 70, 1);
        EXPECT_NEAR(ink.top(), 50, 2);
        const double anchor = justification == 0 ? ink.left()
            : justification == 1                 ? (ink.left() + ink.right()) / 2.0
                                                 : ink.right();
        EXPECT_NEAR(anchor, 150, 3);
    }
}

TEST_F(AttributeText, HiddenAttributesDrawNothing)
{
    CDrawEntity& entity = Add("EEEE" + kDejaVu, { { 150, 30, 0 } }, 0, 20.0, 0.0);
    doc.SetShowAttribute(FALSE, FALSE);
    entity.Draw(&canvas.dc, &view, 0, 1);
    EXPECT_TRUE(canvas.InkBox().isNull());
    doc.SetShowAttribute(TRUE, FALSE);
    entity.Draw(&canvas.dc, &view, 0, 1);
    EXPECT_FALSE(canvas.InkBox().isNull());
}

// With three or more points the field codes are measured on the points after
// the first; with two they stay as typed.
TEST_F(AttributeText, FieldCodesNeedMoreThanTwoPoints)
{
    const std::vector<CPoint3D> measured = { { 20, 30, 0 }, { 23, 34, 0 } };
    std::string expanded = "{LENGTH}";
    ExpandTextFieldCodes(expanded, measured);
    ASSERT_NE(expanded, "{LENGTH}");
    auto draw = [&](const std::string& text, std::vector<CPoint3D> points) {
        canvas.image.fill(kWhite);
        Add(text + kDejaVu, std::move(points), 0, 10.0, 0.0).Draw(&canvas.dc, &view, 0, 1);
        return canvas.image.copy();
    };
    const QImage two = draw("{LENGTH}", { { 10, 30, 0 }, { 20, 30, 0 } });
    const QImage typed = draw("{LENGTH}", { { 10, 30, 0 } });
    const QImage three = draw("{LENGTH}", { { 10, 30, 0 }, measured[0], measured[1] });
    const QImage value = draw(expanded, { { 10, 30, 0 } });
    EXPECT_FALSE(Canvas::InkBoxOf(typed).isNull());
    EXPECT_TRUE(two == typed);
    EXPECT_TRUE(three == value);
    EXPECT_FALSE(three == typed);
}

TEST_F(AttributeText, TagAloneDrawsItsBoxOutline)
{
    CDrawEntity& entity = Add(kDejaVu, { { 150, 30, 0 } }, 0, 20.0, 0.0);
    entity.Draw(&canvas.dc, &view, 0, 1);
    const QRect ink = canvas.InkBox();
    // No length: the box is its upright side.
    EXPECT_EQ(ink, QRect(150, 50, 1, 21));
}

// --- Text along an arc ---------------------------------------------------------

class ArcText : public render_test::RenderTest {
protected:
    ArcText()
        : canvas(200, 200)
    {
        view.FlipY(200);
        CurrentLineSettings().dashUnit = 1.0;
    }
    TestAppContext app;
    Canvas canvas;
};

// Ink pixels' mean distance from the centre (100, 100) on the canvas.
double MeanRadius(const QImage& image)
{
    double sum = 0.0;
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != kWhite) {
                sum += std::hypot(x + 0.5 - 100.0, y + 0.5 - 100.0);
                ++n;
            }
    return n ? sum / n : 0.0;
}

// Counter-clockwise points: the text reads counter-clockwise inside the
// arc; clockwise points: clockwise over the outside.
TEST_F(ArcText, SideFollowsTheOrderOfThePoints)
{
    const CPoint3D counter[3] = { { 160, 100, 0 }, { 100, 160, 0 }, { 40, 100, 0 } };
    CPoint3D pts[7] = { counter[0], counter[1], counter[2] };
    DrawArcText(&canvas.dc, &view, CString("MMMMM" + kDejaVu), pts, 3);
    const double inside = MeanRadius(canvas.image);
    EXPECT_GT(inside, 30.0);
    EXPECT_LT(inside, 60.0);
    EXPECT_LT(canvas.InkBox().bottom(), 100);

    canvas.image.fill(kWhite);
    CPoint3D reversed[7] = { counter[2], counter[1], counter[0] };
    DrawArcText(&canvas.dc, &view, CString("MMMMM" + kDejaVu), reversed, 3);
    const double outside = MeanRadius(canvas.image);
    EXPECT_GT(outside, 60.0);
    EXPECT_LT(outside, 95.0);
}

// One character of a TrueType face stands on the middle of the arc.
TEST_F(ArcText, OneCharacterIsCentred)
{
    // Low letters: the fitted width fills the arc, the height stays small.
    CurrentLineSettings().dashUnit = 0.2;
    CPoint3D pts[7] = { { 160, 100, 0 }, { 100, 160, 0 }, { 40, 100, 0 } };
    DrawArcText(&canvas.dc, &view, CString("W" + kDejaVu), pts, 3);
    const QRect ink = canvas.InkBox();
    ASSERT_FALSE(ink.isNull());
    EXPECT_NEAR((ink.left() + ink.right() + 1) / 2.0, 100.0, 2.0);
    EXPECT_EQ(CurrentLineSettings().dashPattern, 1);
}

struct ArcNothingCase {
    const char* name;
    std::string text;
    CPoint3D pts[3];
};

// Nothing to draw: a tag alone, points in a line, an arc shorter than a
// device unit, too few points.
TEST_F(ArcText, DrawsNothing)
{
    const ArcNothingCase cases[] = {
        { "tag alone", kDejaVu, { { 160, 100, 0 }, { 100, 160, 0 }, { 40, 100, 0 } } },
        { "in a line", "MM" + kDejaVu, { { 10, 10, 0 }, { 20, 20, 0 }, { 30, 30, 0 } } },
        { "too short", "MM" + kDejaVu,
            { { 100, 100, 0 }, { 100.1, 100.1, 0 }, { 100.2, 100, 0 } } },
    };
    for (const ArcNothingCase& c : cases) {
        SCOPED_TRACE(c.name);
        CPoint3D pts[7] = { c.pts[0], c.pts[1], c.pts[2] };
        DrawArcText(&canvas.dc, &view, CString(c.text), pts, 3);
        EXPECT_TRUE(canvas.InkBox().isNull());
    }
    CPoint3D two[7] = { { 160, 100, 0 }, { 100, 160, 0 } };
    DrawArcText(&canvas.dc, &view, CString("MM" + kDejaVu), two, 2);
    EXPECT_TRUE(canvas.InkBox().isNull());
}

// Three points become centre, start, end, the first point and a side handle.
TEST_F(ArcText, RewritesThePointsAsAnArc)
{
    CPoint3D pts[7] = { { 160, 100, 0 }, { 100, 160, 0 }, { 40, 100, 0 } };
    int count = 3;
    CString text("MM");
    DrawTextOnArc(&canvas.dc, &view, text, pts, &count, 1);
    EXPECT_EQ(count, 7);
    ExpectPoint(pts[0], 100, 100, 1e-6);
    ExpectPoint(pts[1], 160, 100, 1e-6);
    ExpectPoint(pts[2], 40, 100, 1e-6);
    EXPECT_NEAR(pts[3].x, 160, 1e-9);
    ExpectPoint(pts[6], 130, 100, 1e-6);

    // Given clockwise the text runs over the outside: the side handle lies
    // outside, and the ends move out by two character steps of arc (the half
    // circle of radius 60 over two characters: 2 x 60 pi / 2).
    CPoint3D clockwise[7] = { { 40, 100, 0 }, { 100, 160, 0 }, { 160, 100, 0 } };
    count = 3;
    DrawTextOnArc(&canvas.dc, &view, text, clockwise, &count, 1);
    EXPECT_EQ(count, 7);
    ExpectPoint(clockwise[0], 100, 100, 1e-6);
    const double out = 60.0 + 60.0 * 3.1415926535898;
    ExpectPoint(clockwise[1], 100 + out, 100, 1e-6);
    ExpectPoint(clockwise[2], 100 - out, 100, 1e-6);
    EXPECT_NEAR(clockwise[3].x, 40, 1e-9);
    ExpectPoint(clockwise[6], 190, 100, 1e-6);
}

// --- Glyph outlines ------------------------------------------------------------

class GlyphOutlines : public render_test::RenderTest {
protected:
    GlyphOutlines()
        : canvas(200, 100)
    {
        view.FlipY(100);
        view.document = &doc;
        doc.AddView(&view);
        app.activeDocument = &doc;
    }
    ~GlyphOutlines() override { doc.RemoveView(&view); }
    TestAppContext app;
    CKrdDoc doc;
    Canvas canvas;
};

// "H" fitted into its box: its black box is the box's height and its
// advance the box's length.
TEST_F(GlyphOutlines, FittedIntoTheBox)
{
    CPoint3D pts[5] = { { 20, 20, 0 }, { 180, 20, 0 }, { 20, 80, 0 }, { 180, 80, 0 } };
    DrawFittedTextOutlines(&canvas.dc, &view, CString("H" + kDejaVu), pts, 4);
    const QRect ink = canvas.InkBox();
    ASSERT_FALSE(ink.isNull());
    EXPECT_NEAR(ink.top(), 20, 1);
    EXPECT_NEAR(ink.bottom(), 80, 1);
    EXPECT_GT(ink.left(), 20);
    EXPECT_LT(ink.right(), 180);
    EXPECT_GT(ink.width(), 100);
    // An outline, not a filled letter: the middle of a stem is empty.
    EXPECT_FALSE(canvas.Inked(ink.left() + 5, 30));
}

// Outlines as entities: "O" is two closed vectors (outside and hole), each
// a single joined polyline in the drawing colour, no line type.
TEST_F(GlyphOutlines, AddedAsEntities)
{
    CurrentLineSettings().drawColour = RGB(0, 128, 0);
    CString text("O" + kDejaVu);
    DecodeFontTag(text, &TextFontRecord());
    const CPoint3D pts[4] = { { 0, 0, 0 }, { 100, 0, 0 }, { 0, 50, 0 }, { 100, 50, 0 } };
    const int before = doc.GetNextEntityID();
    DrawTextOutlinesInBox(nullptr, &view, text, pts, 4, kOutlineAddEntities);
    const int after = doc.GetNextEntityID();
    ASSERT_EQ(after - before, 2);
    for (int id = before; id < after; ++id) {
        auto* entity = dynamic_cast<CDrawEntity*>(doc.GetEntity(id));
        ASSERT_NE(entity, nullptr);
        EXPECT_EQ(entity->GetTypeCode(), kLineType);
        EXPECT_EQ(entity->GetColor(), RGB(0, 128, 0));
        EXPECT_EQ(entity->GetLineType(), 0);
        std::vector<CPoint3D> points(std::size_t(entity->GetPointCount()));
        int n = 0;
        entity->GetAllPoints(points.data(), &n);
        ASSERT_GT(n, 20);
        EXPECT_EQ(points[0].x, points[std::size_t(n) - 1].x);
        EXPECT_EQ(points[0].y, points[std::size_t(n) - 1].y);
    }
}

// Along an arc every piece stands on its own, spread over the sweep; a space
// only moves on.
TEST_F(GlyphOutlines, AlongAnArc)
{
    CurrentLineSettings().dashUnit = 1.0;
    CPoint3D pts[7] = { { 100, 0, 0 }, { 180, 0, 0 }, { 20, 0, 0 }, { 180, 0, 0 } };
    Canvas withSpace(200, 100);
    DrawArcTextOutlines(&canvas.dc, &view, CString("II" + kDejaVu), pts, 4);
    DrawArcTextOutlines(&withSpace.dc, &view, CString("I I" + kDejaVu), pts, 4);
    const QRect ink = canvas.InkBox();
    ASSERT_FALSE(ink.isNull());
    // The two strokes take the two quarters of the half circle.
    EXPECT_FALSE(canvas.Inked(100, 100 - 75));
    EXPECT_LT(ink.left(), 70);
    EXPECT_GT(ink.right(), 130);
    EXPECT_NE(Canvas::InkBoxOf(withSpace.image), ink);
    EXPECT_FALSE(withSpace.image == canvas.image);
}

// A polyline joined from many pieces keeps every point.
TEST(JoinOutlinePieces, GrowsWithTheOutline)
{
    std::vector<CPoint3D> line;
    const int pieces = 400;
    for (int i = 0; i < pieces; ++i) {
        std::vector<CPoint3D> piece;
        for (int k = 0; k <= 10; ++k)
            piece.emplace_back(i * 10 + k, 0.0, 0.0);
        // Every other piece comes reversed.
        if (i % 2)
            std::reverse(piece.begin(), piece.end());
        ASSERT_TRUE(JoinOutlinePiece(line, piece));
    }
    ASSERT_EQ(line.size(), std::size_t(pieces * 10 + 1));
    for (std::size_t i = 0; i < line.size(); ++i)
        ASSERT_EQ(line[i].x, double(i));
    std::vector<CPoint3D> apart = { { 99999, 1, 0 }, { 99999, 2, 0 } };
    EXPECT_FALSE(JoinOutlinePiece(line, apart));
}

} // namespace

namespace {

// --- Texts of a drawing drawn for its embedded item ------------------------

class EmbeddedText : public render_test::RenderTest {
protected:
    EmbeddedText()
        : canvas(200, 200)
    {
        view.FlipY(200);
        view.document = &doc;
        doc.AddView(&view);
        app.activeDocument = &doc;
        doc.SetEmbeddedDrawing(1);
    }
    ~EmbeddedText() override { doc.RemoveView(&view); }

    CTextEntity& AddText(int type, const std::string& text, std::vector<CPoint3D> points)
    {
        CDrawEntity params;
        params.SetTypeCode(BYTE(type));
        const int id = doc.GetNextEntityID();
        EXPECT_EQ(doc.AddTextEntity(&params, text.c_str(), points.data(), int(points.size())), 1);
        auto* entity = dynamic_cast<CTextEntity*>(doc.GetEntity(id));
        EXPECT_NE(entity, nullptr);
        entity->SetFillColor(RGB(0, 0, 255), 0);
        return *entity;
    }
    int Count(QRgb colour) const
    {
        int n = 0;
        for (int y = 0; y < canvas.image.height(); ++y)
            for (int x = 0; x < canvas.image.width(); ++x)
                n += canvas.image.pixel(x, y) == colour ? 1 : 0;
        return n;
    }

    TestAppContext app;
    CKrdDoc doc;
    Canvas canvas;
};

// A plain text in an upright box is written in a font fitted to the box, in
// the text's colour; the stored box is not changed by drawing.
TEST_F(EmbeddedText, PlainTextFillsItsBox)
{
    CTextEntity& text = AddText(kTextType, "HOHO" + kDejaVu,
        { { 20, 100, 0 }, { 180, 100, 0 }, { 20, 140, 0 }, { 180, 140, 0 } });
    text.Draw(&canvas.dc, &view, 0, 1);
    const QRect ink = canvas.InkBox();
    ASSERT_FALSE(ink.isNull());
    EXPECT_NEAR(ink.bottom(), 100, 1);
    EXPECT_NEAR(ink.top(), 60, 2);
    EXPECT_GE(ink.left(), 20);
    EXPECT_GT(ink.width(), 130);
    EXPECT_GT(Count(0xFF0000FF), 200);
    std::vector<CPoint3D> stored(4);
    int n = 0;
    text.GetAllPoints(stored.data(), &n);
    EXPECT_EQ(n, 4);
    EXPECT_EQ(stored[2].y, 140.0);
}

// A text on an arc spreads its letters over the arc.
TEST_F(EmbeddedText, ArcTextFollowsItsArc)
{
    CurrentLineSettings().dashUnit = 5.0; // whatever the last entity left
    CTextEntity& text = AddText(kTextArcType, "MMMMMM" + kDejaVu,
        { { 100, 100, 0 }, { 160, 100, 0 }, { 40, 100, 0 }, { 160, 100, 0 } });
    text.Draw(&canvas.dc, &view, 0, 1);
    const QRect ink = canvas.InkBox();
    ASSERT_FALSE(ink.isNull());
    // Inside the upper half circle, left to right.
    EXPECT_LT(ink.bottom(), 104);
    EXPECT_LT(ink.left(), 70);
    EXPECT_GT(ink.right(), 130);
    EXPECT_GT(MeanRadius(canvas.image), 25.0);
    EXPECT_LT(MeanRadius(canvas.image), 60.0);
}

} // namespace

namespace {

// Zoomed far in, or far away: a text many times the window's size, or one
// whose device points lie beyond the integer range, draws what shows (or
// nothing) quickly and without overflow.
TEST_F(FittedLine, HugeOrFarTextsStayBounded)
{
    struct Case {
        const char* name;
        double x0;
        double height;
        double width;
    };
    const Case cases[] = {
        { "far", 1e15, 20.0, 100.0 },
        { "far left", -1e15, 20.0, 100.0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPoint3D pts[5] = { { c.x0, 30, 0 }, { c.x0 + c.width, 30, 0 }, { c.x0, 30 + c.height, 0 },
            { c.x0 + c.width, 30 + c.height, 0 } };
        CDrawEntity entity(nullptr);
        entity.SetTypeCode(kTextType);
        DrawTextLine(&canvas.dc, &view, CString("HOHO" + kDejaVu), pts, entity, 4);
    }
    EXPECT_TRUE(canvas.InkBox().isNull());
    // A box beyond any font: its outline, whose bottom edge crosses the
    // window.
    CPoint3D beyond[5] = { { -1e9, 30, 0 }, { 3e9, 30, 0 }, { -1e9, 1e9, 0 }, { 3e9, 1e9, 0 } };
    CDrawEntity text(nullptr);
    text.SetTypeCode(kTextType);
    DrawTextLine(&canvas.dc, &view, CString("HOHO" + kDejaVu), beyond, text, 4);
    EXPECT_EQ(canvas.InkBox(), QRect(0, 70, 200, 1));
    canvas.image.fill(kWhite);
    // A letter far larger than the window: its stem covers it.
    CPoint3D big[5] = { { -100, -50, 0 }, { 300, -50, 0 }, { -100, 3000, 0 }, { 300, 3000, 0 } };
    CDrawEntity entity(nullptr);
    entity.SetTypeCode(kTextType);
    DrawTextLine(&canvas.dc, &view, CString("I" + kDejaVu), big, entity, 4);
    EXPECT_TRUE(canvas.Inked(100, 50));
    // A huge arc: nothing, quickly.
    Canvas arc(200, 100);
    CurrentLineSettings().dashUnit = 1.0;
    CPoint3D around[7] = { { 0, 0, 0 }, { 1e12, 0, 0 }, { -1e12, 0, 0 } };
    DrawArcText(&arc.dc, &view, CString("MM" + kDejaVu), around, 3);
    EXPECT_TRUE(arc.InkBox().isNull());
}

} // namespace
