// Plain texts drawn through the glyph renderer against the picture QPainter
// fills from the same font file, at zoom 1 and 2; the letter O a ring, the
// dot and stem of i both there; the glyph region; outline regions built from
// contours in either order; the row filler's gradient and its single row.
#include "text/kd_text.h"

#include "document/krd_doc.h"
#include "entities/text_entity.h"
#include "geometry/type_codes.h"
#include "platform/glyph_outline.h"

#include "glyph_reference.h"
#include "text_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using text_test::Canvas;
using text_test::TextEngineTest;
using text_test::WithFont;

constexpr int kWidth = 400;
constexpr int kHeight = 240;
constexpr double kTextHeight = 40.0;
// World y runs up and device y down, so the base point lands on row 240 - 60 = 180 at zoom 1 and,
// scaled with x, at (20, 120) at zoom 2. Text 40 units high then reaches row 40, still on the
// canvas.
const CPoint3D kBaseline(10, 60, 0);

class GlyphRendererTest : public TextEngineTest {
protected:
    // A plain text with its base point at kBaseline, drawn as the drawing
    // pass draws it.
    CTextEntity* AddText(const std::string& text, COLORREF color = RGB(0, 0, 0))
    {
        // The height travels through the settings, not through the entity parameters, which carry
        // just the type and the colour here.
        settings.SetTextSize(kTextHeight);
        CDrawEntity params;
        params.SetTypeCode(BYTE(kTextType));
        params.SetColor(color);
        // AddTextEntity reports success and not an id, so the id the entity will get is read
        // before the call. Reading it afterwards would give the next free one.
        const int id = doc.GetNextEntityID();
        CPoint3D point = kBaseline;
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and this
        // method must return a pointer.
        EXPECT_EQ(doc.AddTextEntity(&params, text.c_str(), &point, 1), 1);
        return dynamic_cast<CTextEntity*>(doc.GetEntity(id));
    }
    // Device pixels per font unit of the 1000-unit em at this zoom.
    static double Scale(double zoom)
    {
        GLYPHMETRICS h {};
        // Text height means the height of the capital H, not of the em, so the scale comes from
        // the H's black box. With an H 800 units high the factor would be 40 / 800 = 0.05 at zoom
        // 1 and 0.1 at zoom 2.
        GetGlyphOutline(text_test::FontLog("Liberation Sans", 400, 0), 'H', GGO_METRICS, &h, 0,
            nullptr, nullptr);
        return zoom * kTextHeight / h.gmBlackBoxY;
    }
    QImage Expected(const std::string& text, double zoom)
    {
        // The path is built straight in device pixels: the scale already holds the zoom, and the
        // origin is flipped here by subtracting the zoomed y from the canvas height.
        const QPainterPath path = text_test::ExpectedTextPath(
            "Liberation Sans", text, Scale(zoom), kBaseline.x * zoom, kHeight - kBaseline.y * zoom);
        return text_test::ExpectedImage(path, kWidth, kHeight);
    }
};

struct ZoomCase {
    const char* name;
    const char* text;
    double zoom;
};

// gtest finds this overload by argument lookup and prints the case name in failure messages;
// without it the struct would be shown as raw bytes.
void PrintTo(const ZoomCase& c, std::ostream* os)
{
    *os << c.name;
}

class GlyphImageTest : public GlyphRendererTest, public ::testing::WithParamInterface<ZoomCase> { };

TEST_P(GlyphImageTest, DrawsThePictureOfTheFontsOutlines)
{
    const ZoomCase& c = GetParam();
    text_test::SetZoom(view, c.zoom, kHeight);
    CTextEntity* text = AddText(WithFont(c.text, "Liberation Sans"));
    ASSERT_NE(text, nullptr);
    Canvas canvas(kWidth, kHeight);
    text->Draw(&canvas.dc, &view, 0, 1);
    const QImage expected = Expected(c.text, c.zoom);
    // Ink is demanded before the pictures are compared: the strokes of a single i cover so little
    // of the canvas that a small mismatch alone would not prove that something was drawn.
    ASSERT_GT(canvas.Ink(), 100);
    EXPECT_LT(text_test::Mismatch(canvas.image, expected), 0.005);
    const QRect box = canvas.InkBox();
    // Starts as a null rectangle. Qt's union of a null rectangle with another is the other one, so
    // the first inked pixel sets the box and later ones stretch it.
    QRect want;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (expected.pixel(x, y) != text_test::kWhite)
                want |= QRect(x, y, 1, 1);
    // The four edges are compared as well as the pixels, since a thin part shifted or a few stray
    // dots far from the text would hardly move the overall mismatch. One pixel of play allows for
    // rounding.
    EXPECT_NEAR(box.left(), want.left(), 1);
    EXPECT_NEAR(box.right(), want.right(), 1);
    EXPECT_NEAR(box.top(), want.top(), 1);
    EXPECT_NEAR(box.bottom(), want.bottom(), 1);
}

// The last argument turns the case name into the test's name, so the names may hold just letters,
// digits and underscores and must differ from one another.
INSTANTIATE_TEST_SUITE_P(Texts, GlyphImageTest,
    ::testing::Values(ZoomCase { "AgO_Zoom1", "AgO", 1.0 }, ZoomCase { "AgO_Zoom2", "AgO", 2.0 },
        ZoomCase { "i_Zoom1", "i", 1.0 }, ZoomCase { "i_Zoom2", "i", 2.0 }),
    [](const auto& info) { return std::string(info.param.name); });

// Runs of ink down one column.
int InkRuns(const Canvas& canvas, int x)
{
    int runs = 0;
    bool inside = false;
    for (int y = 0; y < canvas.image.height(); ++y) {
        const bool inked = canvas.Inked(x, y);
        // Adds one where bare paper turns to ink. A column of bare, ink, ink, bare, ink gives 2,
        // and a run that reaches the last row is counted too, because runs are counted at their
        // start.
        runs += inked && !inside;
        inside = inked;
    }
    return runs;
}

TEST_F(GlyphRendererTest, LetterOIsARing)
{
    CTextEntity* text = AddText(WithFont("O", "Liberation Sans"));
    Canvas canvas(kWidth, kHeight);
    text->Draw(&canvas.dc, &view, 0, 1);
    const QRect box = canvas.InkBox();
    // The probes below sit two pixels inside the box and at its middle; a glyph narrower than this
    // could have them fall on the same stroke.
    ASSERT_GT(box.width(), 20);
    EXPECT_FALSE(canvas.Inked(box.center().x(), box.center().y()));
    // Two pixels in from the edge, so that rounding of the outermost column does not decide the
    // result. At half height the bowl of the O reaches its full width.
    EXPECT_TRUE(canvas.Inked(box.left() + 2, box.center().y()));
    EXPECT_TRUE(canvas.Inked(box.right() - 2, box.center().y()));
    // The middle column crosses the top arc and the bottom arc. A disc with its counter filled
    // would give one run.
    EXPECT_EQ(InkRuns(canvas, box.center().x()), 2);
}

TEST_F(GlyphRendererTest, DotAndStemOfIAreUnited)
{
    CTextEntity* text = AddText(WithFont("i", "Liberation Sans"));
    Canvas canvas(kWidth, kHeight);
    text->Draw(&canvas.dc, &view, 0, 1);
    const QRect box = canvas.InkBox();
    ASSERT_GT(box.height(), 20);
    // One run for the dot and one for the stem. A single run would mean that one of the two
    // contours was lost or that the gap between them was painted over.
    EXPECT_EQ(InkRuns(canvas, box.center().x()), 2);
}

TEST_F(GlyphRendererTest, TextDrawsInItsColourAndErasesInThePapers)
{
    CTextEntity* text = AddText(WithFont("H", "Liberation Sans"), RGB(200, 0, 0));
    Canvas canvas(kWidth, kHeight);
    text->Draw(&canvas.dc, &view, 0, 1);
    const QRect box = canvas.InkBox();
    ASSERT_FALSE(box.isEmpty());
    // The left stem of the H covers this pixel at half height. The colour must match exactly, so a
    // blended edge pixel would not do.
    EXPECT_EQ(canvas.image.pixel(box.left() + 1, box.center().y()), qRgb(200, 0, 0));
    // The same call with 1 as its third argument erases. No ink may remain, so erasing has to
    // cover the very pixels that drawing touched.
    text->Draw(&canvas.dc, &view, 1, 1);
    EXPECT_EQ(canvas.Ink(), 0);
}

// A filled text paints its glyph region in the fill colour.
TEST_F(GlyphRendererTest, FilledTextPaintsItsGlyphRegion)
{
    // Line colour and fill colour differ, so the pixel read below shows which of the two painted
    // the inside of the stroke.
    CTextEntity* text = AddText(WithFont("O", "Liberation Sans"), RGB(0, 0, 0));
    text->SetFillKind(1);
    text->SetFillColor(RGB(0, 0, 200), 0);
    Canvas canvas(kWidth, kHeight);
    text->Draw(&canvas.dc, &view, 0, 1);
    const QRect box = canvas.InkBox();
    ASSERT_GT(box.width(), 20);
    EXPECT_EQ(canvas.image.pixel(box.left() + 2, box.center().y()), qRgb(0, 0, 200));
    // The counter of the O stays paper: the fill follows the region with its hole, not the outer
    // contour alone.
    EXPECT_FALSE(canvas.Inked(box.center().x(), box.center().y()));
}

// The region a plain text is picked and filled by is its glyphs.
TEST_F(GlyphRendererTest, ScreenRegionIsTheGlyphs)
{
    CTextEntity* text = AddText(WithFont("O", "Liberation Sans"));
    Canvas canvas(kWidth, kHeight);
    text->Draw(&canvas.dc, &view, 0, 1);
    const QRect box = canvas.InkBox();
    CRgn* region = text->BuildScreenRegion(nullptr, &view);
    ASSERT_NE(region, nullptr);
    // The handle is checked before the hit tests, because a region without one could pass the "not
    // inside" probe for the wrong reason.
    ASSERT_TRUE(region->GetSafeHandle());
    EXPECT_TRUE(region->PtInRegion(box.left() + 2, box.center().y()));
    EXPECT_FALSE(region->PtInRegion(box.center().x(), box.center().y()));
    CRect regionBox;
    region->GetRgnBox(&regionBox);
    EXPECT_NEAR(regionBox.left, box.left(), 1);
    // QRect's bottom is the last row inside, while a region box ends one past it, hence the + 1:
    // ink down to row 180 gives a region bottom of 181. The left edge is inclusive in both.
    EXPECT_NEAR(regionBox.bottom, box.bottom() + 1, 1);
}

// Closed squares as cubic contours (straight segments).
std::vector<CPoint3D> Square(double x0, double y0, double x1, double y1)
{
    // Both squares of a case run round the same way, so a hole cannot come from opposite winding;
    // the region builder has to find it from the contours themselves.
    const CPoint3D corners[5]
        = { { x0, y0, 0 }, { x1, y0, 0 }, { x1, y1, 0 }, { x0, y1, 0 }, { x0, y0, 0 } };
    std::vector<CPoint3D> points { corners[0] };
    for (int i = 1; i < 5; ++i) {
        // The midpoint serves as both control points. From (10, 10) to (60, 10) it is (35, 10),
        // which lies on the chord, so the cubic is a straight line. Four sides give 1 + 4 * 3 = 13
        // points, the last equal to the first.
        const CPoint3D m(
            (corners[i - 1].x + corners[i].x) / 2, (corners[i - 1].y + corners[i].y) / 2, 0);
        points.insert(points.end(), { m, m, corners[i] });
    }
    return points;
}

struct RegionCase {
    const char* name;
    std::vector<std::vector<CPoint3D>> contours;
    // Device points and whether each is in the region.
    std::vector<std::pair<POINT, bool>> probes;
};

void PrintTo(const RegionCase& c, std::ostream* os)
{
    *os << c.name;
}

class OutlineRegionTest : public TextEngineTest,
                          public ::testing::WithParamInterface<RegionCase> { };

TEST_P(OutlineRegionTest, ContoursAddOrCutHoles)
{
    const RegionCase& c = GetParam();
    // The engine's own text plays no part in the result: the contours are passed in as arguments.
    CKdText engine(&doc, &view, WithFont("x", "Liberation Sans").c_str(), 0, nullptr, 0, 0);
    std::vector<CPoint3D> points;
    std::vector<int> sizes;
    for (const auto& contour : c.contours) {
        // The contours lie end to end in one array and the sizes tell where each stops, here 13
        // and 13, so both must be filled in the same order.
        points.insert(points.end(), contour.begin(), contour.end());
        sizes.push_back(int(contour.size()));
    }
    CRgn region;
    engine.BuildOutlineRegion(
        nullptr, &view, int(sizes.size()), sizes.data(), points.data(), &region);
    // PtInRegion returns an integer BOOL, so it is compared with 0 to get a bool that can be
    // matched with the expected one.
    for (const auto& [point, inside] : c.probes)
        EXPECT_EQ(region.PtInRegion(point) != 0, inside) << point.x << "," << point.y;
}

// In the nested cases x = 15 lies between the outer edge at 10 and the inner one at 25, x = 35 in
// the hole and x = 70 outside. Side by side, both squares must survive, with the gap at x = 35
// left out.
INSTANTIATE_TEST_SUITE_P(Contours, OutlineRegionTest,
    ::testing::Values(
        RegionCase { "OuterThenInner", { Square(10, 10, 60, 60), Square(25, 25, 45, 45) },
            { { { 15, 35 }, true }, { { 35, 35 }, false }, { { 70, 35 }, false } } },
        RegionCase { "InnerThenOuter", { Square(25, 25, 45, 45), Square(10, 10, 60, 60) },
            { { { 15, 35 }, true }, { { 35, 35 }, false }, { { 70, 35 }, false } } },
        RegionCase { "SideBySide", { Square(10, 10, 30, 30), Square(40, 10, 60, 30) },
            { { { 20, 20 }, true }, { { 50, 20 }, true }, { { 35, 20 }, false } } }),
    [](const auto& info) { return std::string(info.param.name); });

// --- How finely glyph curves are flattened ----------------------------------------------

class PrintingDC : public CDC {
public:
    // The one difference from a screen context: drawing still goes to an image, but code that asks
    // whether it is printing takes the printer's path.
    BOOL IsPrinting() const override { return TRUE; }
};

struct FlatteningCase {
    const char* name;
    bool printing;
    bool saving; // outlines saved as entities
    int steps; // a quadratic piece of the outline
};

void PrintTo(const FlatteningCase& c, std::ostream* os)
{
    *os << c.name;
}

// How many points the flattened outline of "O" holds as the renderer lays
// it out for one use.
int FlattenedPoints(CKrdDoc& doc, TestViewPort& view, const FlatteningCase& c)
{
    CKdText engine(&doc, &view, WithFont("O", "Liberation Sans").c_str(), 0, nullptr, 0, 0);
    GlyphContours characters;
    // The engine is given the address before it draws and fills the list during DrawPlainText, so
    // the list must stay alive until that call has returned.
    engine.CollectGlyphContours(&characters);
    engine.SetSaveAsVector(c.saving);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(text_test::kWhite);
    PrintingDC page;
    CDC screen;
    // Held by reference: a CDC copied from the printing one would lose the override and count as a
    // screen.
    CDC& dc = c.printing ? static_cast<CDC&>(page) : screen;
    dc.AttachImage(&image);
    // Two points are given, but the array has five slots, as in the measuring tests, where the
    // frame is written back over the whole array.
    CPoint3D points[5] = { kBaseline, CPoint3D(kBaseline.x + 200, kBaseline.y, 0) };
    int count = 2;
    engine.DrawPlainText(&dc, points, &count, c.saving ? 1 : 0, 0, 0, 0);
    int total = 0;
    for (const auto& character : characters)
        for (const auto& contour : character)
            total += int(contour.size());
    return total;
}

class GlyphFlatteningTest : public TextEngineTest,
                            public ::testing::WithParamInterface<FlatteningCase> { };

// Each quadratic piece of the font's outline takes `steps` points where the
// outlines saved as entities take 3: (steps - 3) more a piece.
TEST_P(GlyphFlatteningTest, CurvesTakeTheirUsesSteps)
{
    const FlatteningCase& c = GetParam();
    text_test::SetZoom(view, 1.0, kHeight);
    settings.SetTextSize(kTextHeight);
    // The quadratic pieces: one a control point off the curve.
    const LOGFONT font = text_test::FontLog("Liberation Sans", 400, 0);
    const MAT2 identity = IdentityMat2();
    // Called twice, as is usual for this function: with no buffer it returns the size needed, then
    // it fills a buffer of that size.
    const DWORD size = GetGlyphOutline(font, 'O', GGO_NATIVE, nullptr, 0, nullptr, &identity);
    ASSERT_GT(size, 0u);
    // The error value is the largest DWORD, so it would pass the test for more than zero and then
    // be used as a buffer size.
    ASSERT_NE(size, GDI_ERROR);
    std::vector<unsigned char> buffer(size);
    GetGlyphOutline(font, 'O', GGO_NATIVE, nullptr, size, buffer.data(), &identity);
    int pieces = 0;
    for (const auto& contour : text_test::NativeContours(buffer))
        for (const auto& point : contour)
            pieces += point.onCurve ? 0 : 1;
    ASSERT_GT(pieces, 8);

    const int saved = FlattenedPoints(doc, view, { "saved", false, true, 3 });
    const int flattened = FlattenedPoints(doc, view, c);
    ASSERT_GT(saved, pieces * 3);
    // Taking the difference cancels the points that do not come from curves, such as contour
    // starts and straight edges. With 16 pieces, 12 steps on screen would give (12 - 3) * 16 = 144
    // points more than the saved form.
    EXPECT_EQ(flattened - saved, (c.steps - 3) * pieces);
}

// The last case sets both flags: printing wins over saving, and the curves get 24 steps and not 3.
INSTANTIATE_TEST_SUITE_P(Uses, GlyphFlatteningTest,
    ::testing::Values(FlatteningCase { "Screen", false, false, 12 },
        FlatteningCase { "Printer", true, false, 24 },
        FlatteningCase { "PrinterWhileSaving", true, true, 24 }),
    [](const auto& info) { return std::string(info.param.name); });

class GradientFillTest : public TextEngineTest {
protected:
    // The points come in by value, so the filler can work on them, for example to close an open
    // contour, without changing the caller's list.
    void Fill(Canvas& canvas, CKdText& engine, std::vector<CPoint3D> points)
    {
        std::vector<int> lengths { int(points.size()) };
        int count = int(points.size());
        engine.GradientFillOutline(&canvas.dc, points, lengths, &count, 1);
    }
    std::unique_ptr<CKdText> Engine(BYTE fillKind)
    {
        auto engine = std::make_unique<CKdText>(
            &doc, &view, WithFont("x", "Liberation Sans").c_str(), 0, nullptr, 0, 0);
        CTextEntity& params = engine->GetTemplate();
        params.SetFillKind(fillKind);
        params.SetFillColor(RGB(255, 0, 0), 0);
        params.SetFillColor(RGB(0, 0, 255), 1);
        // Straight down: rows run from the first colour to the second.
        params.SetGradientPoint(0.0f, -1.0f);
        // Green occurs in neither gradient colour, so a green pixel can only be the line colour.
        params.SetColor(RGB(0, 255, 0));
        return engine;
    }
};

// A shape one device row high has no steps between colours: the row takes
// the first colour.
TEST_F(GradientFillTest, OneRowTakesTheFirstColour)
{
    text_test::SetZoom(view, 1.0, 100);
    Canvas canvas(100, 100);
    auto engine = Engine(2);
    // At zoom 1 on 100 rows the edges fall at 100 - 49.7 = 50.3 and 100 - 50.3 = 49.7, which both
    // round to row 50.
    Fill(canvas, *engine,
        { { 10, 49.7, 0 }, { 80, 49.7, 0 }, { 80, 50.3, 0 }, { 10, 50.3, 0 }, { 10, 49.7, 0 } });
    EXPECT_EQ(canvas.image.pixel(40, 50), qRgb(255, 0, 0));
}

TEST_F(GradientFillTest, RowsRunFromTheFirstColourToTheSecond)
{
    text_test::SetZoom(view, 1.0, 100);
    Canvas canvas(100, 100);
    auto engine = Engine(2);
    // Four corners without a return to the first: the contour is left open on purpose. World y 20
    // to 70 becomes rows 80 down to 30, so the top of the picture is the high y.
    Fill(canvas, *engine, { { 10, 20, 0 }, { 80, 20, 0 }, { 80, 70, 0 }, { 10, 70, 0 } });
    const QRect box = canvas.InkBox();
    ASSERT_FALSE(box.isEmpty());
    // Read one row inside the box to keep off the outline. Over some 50 rows a step changes a
    // channel by about 5, so one row in stays well within the limits of 240 and 15.
    const QRgb top = canvas.image.pixel(40, box.top() + 1);
    const QRgb bottom = canvas.image.pixel(40, box.bottom() - 1);
    EXPECT_GT(qRed(top), 240);
    EXPECT_LT(qBlue(top), 15);
    EXPECT_LT(qRed(bottom), 15);
    EXPECT_GT(qBlue(bottom), 240);
    // The open piece was closed and outlined, and the inside filled.
    EXPECT_NE(canvas.image.pixel(40, 50), text_test::kWhite);
}

TEST_F(GradientFillTest, FlatFillTakesTheLineColourWithoutFill)
{
    text_test::SetZoom(view, 1.0, 100);
    Canvas canvas(100, 100);
    // Fill kind 0 with both fill colours set: the inside must come out in neither red nor blue but
    // in the green of the line.
    auto engine = Engine(0);
    Fill(canvas, *engine,
        { { 10, 20, 0 }, { 80, 20, 0 }, { 80, 70, 0 }, { 10, 70, 0 }, { 10, 20, 0 } });
    EXPECT_EQ(canvas.image.pixel(40, 50), qRgb(0, 255, 0));
}

} // namespace
