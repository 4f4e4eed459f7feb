// CDC text: fonts from LOGFONT, metrics, alignment, escapement, DrawText.
#include "gdi_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

using namespace gdi_test;

namespace {

// Checks text output by measuring it and by looking at the pixels it leaves. Most tests make a
// font, select it into the context of an in-memory canvas, draw, and then compare ink boxes, pixel
// counts or whole images. Expected values come from the font's own metrics or from a second
// drawing that must match, so few depend on exact glyph shapes. A font has to outlive its
// selection, which is why helpers with a local font select another before returning. This helper
// takes a positive height for the character cell, a negative one for the character height, and the
// escapement in tenths of a degree.
void MakeFont(CFont& font, int height, const char* face, int weight = FW_NORMAL, int escapement = 0)
{
    ASSERT_TRUE(font.CreateFont(height, 0, escapement, escapement, weight, 0, 0, 0, DEFAULT_CHARSET,
        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
        face));
}

// Gathers the distinct pixel values. Text without anti-aliasing on a plain ground gives exactly
// two, the ground and the text colour; a blended edge would add more.
std::set<QRgb> Colors(const QImage& image)
{
    std::set<QRgb> colors;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colors.insert(image.pixel(x, y));
    return colors;
}

} // namespace

TEST(GdiText, WindowsFacesResolveToMetricCompatibleFonts)
{
    const std::pair<const char*, const char*> faces[] = { { "Arial", "Liberation Sans" },
        { "Times New Roman", "Liberation Serif" }, { "Courier New", "Liberation Mono" } };
    Canvas c;
    auto measure = [&](const char* face) {
        CFont font;
        MakeFont(font, -100, face);
        c.dc.SelectObject(&font);
        CSize extent = c.dc.GetTextExtent("Hello, World");
        // Takes the local font out of the context before it is destroyed at the end of the lambda.
        c.dc.SelectStockObject(SYSTEM_FONT);
        return extent;
    };
    for (auto [windows, liberation] : faces)
        EXPECT_EQ(measure(windows), measure(liberation)) << windows;
    EXPECT_NE(measure("Arial"), measure("DejaVu Sans")) << "the comparison can fail";
}

TEST(GdiText, ArialHasArialsMetrics)
{
    Canvas c;
    CFont arial;
    // The negative height makes the em 100 units, so each design value below is scaled by 100 /
    // 2048: 1854 gives 90.5, 434 gives 21.2, 4667 gives 227.9 and 1479 gives 72.2. The tolerance
    // of 1 leaves room for rounding.
    MakeFont(arial, -100, "Arial");
    c.dc.SelectObject(&arial);
    TEXTMETRIC tm;
    ASSERT_TRUE(c.dc.GetTextMetrics(&tm));
    // Arial: ascent 1854, descent 434, 'H' 1479 and "Hello" 4667 of 2048 units.
    EXPECT_NEAR(tm.tmAscent, 91, 1);
    EXPECT_NEAR(tm.tmDescent, 21, 1);
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    EXPECT_NEAR(tm.tmHeight - tm.tmInternalLeading, 100, 1);
    EXPECT_NEAR(c.dc.GetTextExtent("Hello").cx, 228, 1);
    int h = 0;
    ASSERT_TRUE(c.dc.GetCharWidth('H', 'H', &h));
    EXPECT_NEAR(h, 72, 1);
    EXPECT_TRUE(tm.tmPitchAndFamily & TMPF_FIXED_PITCH) << "set means variable pitch";
    CString face;
    c.dc.GetTextFace(face);
    EXPECT_EQ(face, "Arial");
}

TEST(GdiText, HeightSignChoosesCellOrCharacterHeight)
{
    Canvas c;
    CFont cell, em;
    MakeFont(cell, 40, "Arial");
    MakeFont(em, -40, "Arial");
    TEXTMETRIC tm;
    c.dc.SelectObject(&cell);
    c.dc.GetTextMetrics(&tm);
    EXPECT_NEAR(tm.tmHeight, 40, 1);
    c.dc.SelectObject(&em);
    c.dc.GetTextMetrics(&tm);
    EXPECT_NEAR(tm.tmHeight - tm.tmInternalLeading, 40, 1);
    // The character height leaves out the internal leading, so the cell of the -40 font is taller
    // than 40, while the cell of the +40 font is 40 itself.
    EXPECT_GT(tm.tmHeight, 40);
}

TEST(GdiText, ExtentGrowsWithTheTextAndCharacterExtra)
{
    Canvas c;
    CFont font;
    MakeFont(font, -20, "Arial");
    c.dc.SelectObject(&font);
    CSize a = c.dc.GetTextExtent("a"), ab = c.dc.GetTextExtent("ab"),
          abc = c.dc.GetTextExtent("abc");
    EXPECT_LT(a.cx, ab.cx);
    EXPECT_LT(ab.cx, abc.cx);
    EXPECT_EQ(a.cy, abc.cy);
    EXPECT_EQ(c.dc.GetTextExtent(CString()).cx, 0);
    c.dc.SetTextCharacterExtra(3);
    // The extra is added after each character, the last included: 3 characters at 3 units make 9.
    EXPECT_EQ(c.dc.GetTextExtent("abc").cx, abc.cx + 9);

    CFont bold;
    MakeFont(bold, -20, "Arial", FW_BOLD);
    c.dc.SelectObject(&bold);
    // Without this reset the 9 extra units would make the bold text wider by themselves and the
    // comparison would prove nothing.
    c.dc.SetTextCharacterExtra(0);
    EXPECT_GT(c.dc.GetTextExtent("abc").cx, abc.cx);
}

TEST(GdiText, PartialExtentsPerCharacterAndHowManyFit)
{
    Canvas c;
    CFont font;
    MakeFont(font, -20, "Arial");
    c.dc.SelectObject(&font);
    // The -1 entries act as markers: a slot that still holds -1 was not written by the call.
    int extents[8] = { -1, -1, -1, -1, -1, -1, -1, -1 };
    SIZE size {};
    // With no pointer for the fitting count the limit of 0 has no effect, and all five extents are
    // written. Each is the running width up to and including its character.
    ASSERT_TRUE(c.dc.GetTextExtentExPoint("Hello", 5, 0, nullptr, extents, &size));
    for (int i = 1; i < 5; ++i)
        EXPECT_LT(extents[i - 1], extents[i]) << i;
    EXPECT_EQ(extents[5], -1) << "one per character";
    EXPECT_EQ(size.cx, extents[4]);
    EXPECT_NEAR(size.cx, c.dc.GetTextExtent("Hello").cx, 1);
    EXPECT_EQ(size.cy, c.dc.GetTextExtent("Hello").cy);
    EXPECT_EQ(extents[0], c.dc.GetTextExtent("H").cx);

    int fit = -1;
    int partial[8] = { -1, -1, -1, -1, -1, -1, -1, -1 };
    // The limit is inclusive: the exact width of "Hel" fits 3 characters, and one unit less,
    // further down, fits only 2.
    ASSERT_TRUE(c.dc.GetTextExtentExPoint("Hello", 5, extents[2], &fit, partial, nullptr));
    EXPECT_EQ(fit, 3);
    EXPECT_EQ(partial[2], extents[2]);
    EXPECT_EQ(partial[3], -1) << "only the fitting characters";
    c.dc.GetTextExtentExPoint("Hello", 5, extents[2] - 1, &fit, nullptr, nullptr);
    EXPECT_EQ(fit, 2);
    c.dc.GetTextExtentExPoint("Hello", 5, -1, &fit, nullptr, &size);
    EXPECT_EQ(fit, 0);
    EXPECT_EQ(size.cx, extents[4]) << "the whole text all the same";

    // Kept now because the next call writes over the array, and the scaled comparison at the end
    // needs the width at 20 units.
    const int hello20 = extents[4];
    // A character of several bytes is one character.
    ASSERT_TRUE(c.dc.GetTextExtentExPoint("\xC3\xA9\xE2\x82\xAC"
                                          "a",
        6, 1000, &fit, extents, &size));
    // The count of 6 passed in is in bytes, but fitting and extents go by character: 2 + 3 + 1
    // bytes make 3 characters, so the last extent is at index 2.
    EXPECT_EQ(fit, 3);
    EXPECT_EQ(extents[2], size.cx);
    EXPECT_FALSE(c.dc.GetTextExtentExPoint(nullptr, 2, 0, &fit, nullptr, nullptr));

    // Extents are logical units: a 10-unit font drawn twice as large.
    Canvas scaled;
    // The mode has to come first, since viewport extents are ignored in fixed modes such as
    // MM_TEXT. One logical unit then covers 2 pixels, so the 10-unit font has the pixel size of
    // the 20-unit one and its extents come back halved.
    scaled.dc.SetMapMode(MM_ANISOTROPIC);
    scaled.dc.SetViewportExt(2, 2);
    CFont small;
    MakeFont(small, -10, "Arial");
    scaled.dc.SelectObject(&small);
    int halved[5] = {};
    scaled.dc.GetTextExtentExPoint("Hello", 5, 0, nullptr, halved, &size);
    EXPECT_NEAR(halved[4], hello20 / 2, 1);
}

TEST(GdiText, TextIsDrawnWithoutAntiAliasing)
{
    Canvas c(200, 60);
    CFont font;
    MakeFont(font, -30, "Arial");
    c.dc.SelectObject(&font);
    // Keeps the cell background unpainted, so only the white canvas and the text colour may
    // appear.
    c.dc.SetBkMode(TRANSPARENT);
    c.dc.SetTextColor(RGB(0, 0, 200));
    c.dc.TextOut(5, 5, CString("Sharp text"));
    EXPECT_EQ(Colors(c.image), (std::set<QRgb> { kWhite, qRgb(0, 0, 200) }));
}

TEST(GdiText, OpaqueBackgroundFillsTheCharacterCells)
{
    Canvas c(100, 40);
    CFont font;
    MakeFont(font, -20, "Arial");
    c.dc.SelectObject(&font);
    c.dc.SetBkColor(RGB(255, 0, 0));
    c.dc.TextOut(5, 5, CString("Hi"));
    CSize extent = c.dc.GetTextExtent("Hi");
    // The canvas is in the default opaque mode, so the red cell background counts as ink and the
    // ink box equals the measured extent placed at the text position.
    EXPECT_EQ(InkBox(c.image), QRect(5, 5, extent.cx, extent.cy));
    EXPECT_GT(CountPixels(c.image, qRgb(255, 0, 0)), 0);
}

TEST(GdiText, VerticalAlignmentMovesTheInkByTheFontMetrics)
{
    CFont font;
    MakeFont(font, -30, "Arial");
    // Draws one H at the same y on a fresh canvas and returns the top row of its ink. Since the
    // glyph is the same each time, differences between results come from the alignment alone.
    auto inkTop = [&](UINT align) {
        Canvas c(100, 120);
        c.dc.SelectObject(&font);
        c.dc.SetBkMode(TRANSPARENT);
        c.dc.SetTextAlign(align);
        c.dc.TextOut(10, 60, CString("H"));
        return InkBox(c.image).top();
    };
    Canvas measure;
    measure.dc.SelectObject(&font);
    TEXTMETRIC tm;
    measure.dc.GetTextMetrics(&tm);
    int top = inkTop(TA_TOP);
    // At y 60, TA_TOP puts the baseline at 60 + ascent and TA_BASELINE puts it at 60, so the ink
    // moves by the ascent. TA_BOTTOM puts the cell's bottom there and moves it by the whole
    // height.
    EXPECT_EQ(top - inkTop(TA_BASELINE), tm.tmAscent);
    EXPECT_EQ(top - inkTop(TA_BOTTOM), tm.tmHeight);
}

TEST(GdiText, HorizontalAlignmentAndCurrentPosition)
{
    Canvas c(200, 40);
    CFont font;
    MakeFont(font, -20, "Arial");
    c.dc.SelectObject(&font);
    c.dc.SetBkColor(RGB(255, 0, 0));
    CSize extent = c.dc.GetTextExtent("abc");
    c.dc.SetTextAlign(TA_RIGHT);
    c.dc.TextOut(100, 0, CString("abc"));
    // The x given is the exclusive right edge: the cell covers columns 100 - width to 99.
    EXPECT_EQ(InkBox(c.image), QRect(100 - extent.cx, 0, extent.cx, extent.cy));

    // Replaces TA_RIGHT and makes TextOut start at the current position, ignoring the coordinates
    // passed. Each call moves the position on by the text's width, so two calls from x 10 end at
    // 10 + 2 * width with y unchanged.
    c.dc.SetTextAlign(TA_UPDATECP);
    c.dc.MoveTo(10, 10);
    c.dc.TextOut(0, 0, CString("abc"));
    c.dc.TextOut(0, 0, CString("abc"));
    EXPECT_EQ(c.dc.GetCurrentPosition(), CPoint(10 + 2 * extent.cx, 10));
}

TEST(GdiText, EscapementTurnsTheTextCounterClockwise)
{
    Canvas c(100, 200);
    CFont up;
    // 900 tenths of a degree is a quarter turn, so the text reads upwards.
    MakeFont(up, -20, "Arial", FW_NORMAL, 900);
    c.dc.SelectObject(&up);
    c.dc.SetBkMode(TRANSPARENT);
    c.dc.TextOut(40, 180, CString("Hello World"));
    QRect ink = InkBox(c.image);
    EXPECT_GT(ink.height(), 2 * ink.width());
    // The text starts at y 180 and climbs. Turned with it, the part of the cell below the
    // reference point lies to its right, so the ink stays at or beyond x 40.
    EXPECT_LE(ink.bottom(), 180);
    EXPECT_GE(ink.left(), 40);
    EXPECT_EQ(Colors(c.image).size(), 2u);
}

TEST(GdiText, FontHeightIsInLogicalUnits)
{
    CFont font;
    MakeFont(font, -20, "Arial");
    auto inkHeight = [&](int scale) {
        Canvas c(300, 150);
        c.dc.SetMapMode(MM_ANISOTROPIC);
        c.dc.SetViewportExt(scale, scale);
        c.dc.SelectObject(&font);
        c.dc.SetBkMode(TRANSPARENT);
        c.dc.TextOut(5, 5, CString("H"));
        TEXTMETRIC tm;
        c.dc.GetTextMetrics(&tm);
        // Metrics are in logical units and stay at 20 whatever the scale; only the ink, measured
        // in pixels, grows with it.
        EXPECT_NEAR(tm.tmHeight - tm.tmInternalLeading, 20, 1) << scale;
        return InkBox(c.image).height();
    };
    int single = inkHeight(1);
    EXPECT_NEAR(inkHeight(3), 3 * single, 3);
}

TEST(GdiText, ExtTextOutOpaqueRectangleAndSpacing)
{
    Canvas c(200, 40);
    c.dc.SetBkColor(RGB(0, 255, 0));
    c.dc.SetBkMode(TRANSPARENT);
    CRect r(10, 10, 30, 20);
    // ETO_OPAQUE fills the rectangle even with an empty string and in transparent mode. The right
    // and bottom edges are exclusive, so 10 to 30 by 10 to 20 gives 20 x 10 pixels.
    c.dc.ExtTextOut(0, 0, ETO_OPAQUE, &r, "", 0, nullptr);
    EXPECT_EQ(InkBox(c.image), QRect(10, 10, 20, 10));

    Canvas spaced(200, 40), packed(200, 40);
    // The advances replace the font's own: the letters start at 5, 35 and 65, which makes the ink
    // at least 60 wide where the packed text stays under 30.
    int dx[] = { 30, 30, 30 };
    spaced.dc.SetBkMode(TRANSPARENT);
    packed.dc.SetBkMode(TRANSPARENT);
    spaced.dc.ExtTextOut(5, 5, 0, nullptr, "iii", 3, dx);
    packed.dc.ExtTextOut(5, 5, 0, nullptr, "iii", 3, nullptr);
    EXPECT_GE(InkBox(spaced.image).width(), 60);
    EXPECT_LT(InkBox(packed.image).width(), 30);

    Canvas clipped(200, 40);
    CRect cut(0, 0, 8, 40);
    clipped.dc.SetBkMode(TRANSPARENT);
    clipped.dc.ExtTextOut(5, 5, ETO_CLIPPED, &cut, "WWW", 3, nullptr);
    // The clip's right edge of 8 is exclusive, so column 7 is the last that may hold ink.
    EXPECT_LE(InkBox(clipped.image).right(), 7);
}

TEST(GdiText, DrawTextMeasuresAndPlacesLines)
{
    Canvas c(200, 100);
    CFont font;
    MakeFont(font, -16, "Arial");
    c.dc.SelectObject(&font);
    TEXTMETRIC tm;
    c.dc.GetTextMetrics(&tm);

    // DT_CALCRECT only measures: it writes the size needed into the rectangle and returns the
    // height. Starting from an empty rectangle shows that the width is worked out from the text.
    CRect calc(0, 0, 0, 0);
    EXPECT_EQ(c.dc.DrawText(CString("Hello"), &calc, DT_CALCRECT | DT_SINGLELINE), tm.tmHeight);
    EXPECT_EQ(calc, CRect(0, 0, c.dc.GetTextExtent("Hello").cx, tm.tmHeight));

    // For wrapped text the given width of 60 is the limit for each line, and the height grows by
    // whole lines. More than two line heights and no remainder means at least three full lines.
    CRect wrapped(0, 0, 60, 0);
    int height = c.dc.DrawText(
        CString("one two three four five six"), &wrapped, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_GT(height, 2 * tm.tmHeight);
    EXPECT_EQ(height % tm.tmHeight, 0);
    EXPECT_LE(wrapped.Width(), 60);

    CRect prefixed(0, 0, 0, 0), plain(0, 0, 0, 0), literal(0, 0, 0, 0);
    c.dc.DrawText(CString("&File"), &prefixed, DT_CALCRECT | DT_SINGLELINE);
    c.dc.DrawText(CString("File"), &plain, DT_CALCRECT | DT_SINGLELINE);
    c.dc.DrawText(CString("&File"), &literal, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    // The prefix ampersand marks the next character and takes no width of its own; with
    // DT_NOPREFIX it is drawn as a character and widens the text.
    EXPECT_EQ(prefixed.Width(), plain.Width());
    EXPECT_GT(literal.Width(), plain.Width());
}

TEST(GdiText, DrawTextCentresAndClips)
{
    Canvas c(200, 100);
    CFont font;
    MakeFont(font, -16, "Arial");
    c.dc.SelectObject(&font);
    c.dc.SetBkMode(TRANSPARENT);
    CRect box(0, 0, 100, 50);
    c.dc.DrawText(CString("Middle"), &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    QPoint centre = InkBox(c.image).center();
    // The text cell is what gets centred, not the ink within it, so the ink's centre may lie a few
    // pixels off.
    EXPECT_NEAR(centre.x(), 50, 3);
    EXPECT_NEAR(centre.y(), 25, 4);

    Canvas narrow(200, 40);
    narrow.dc.SelectObject(&font);
    CRect small(0, 0, 20, 30);
    narrow.dc.DrawText(CString("Too wide to fit"), &small, DT_SINGLELINE);
    // DrawText clips to its rectangle by default, so ink ends at column 19. The second call draws
    // over the same canvas without the clip and must reach past column 40.
    EXPECT_LE(InkBox(narrow.image).right(), 19);
    narrow.dc.DrawText(CString("Too wide to fit"), &small, DT_SINGLELINE | DT_NOCLIP);
    EXPECT_GT(InkBox(narrow.image).right(), 40);
}

TEST(GdiText, PrefixedCharacterIsUnderlined)
{
    CFont font;
    MakeFont(font, -16, "Arial");
    auto ink = [&](const char* text, UINT format) {
        Canvas c(100, 40);
        c.dc.SelectObject(&font);
        CRect box(0, 0, 100, 40);
        c.dc.DrawText(CString(text), &box, DT_SINGLELINE | format);
        return c.image;
    };
    // The two texts share the same letters, so the additional black pixels are the underline.
    EXPECT_GT(CountPixels(ink("&File", 0), kBlack), CountPixels(ink("File", 0), kBlack));
    EXPECT_EQ(ink("&&File", 0), ink("&File", DT_NOPREFIX)) << "a doubled ampersand shows one";
}

// Text with given advances draws every character where drawing it alone at
// its advance would: whichever way the characters are rendered (one run of
// the font's own glyphs, or one by one for marks, other scripts, fallback
// fonts and underlines), the pixels are the same.
struct AdvancedText {
    const char* name;
    const char* text; // UTF-8
    const char* face;
    int weight = FW_NORMAL;
    BYTE italic = 0;
    BYTE underline = 0;
    int escapement = 0;
};

// GoogleTest finds this by its name and argument type and prints the case name with a failure,
// where it would otherwise dump the bytes of the struct.
void PrintTo(const AdvancedText& c, std::ostream* out)
{
    *out << c.name;
}

class AdvancesPlaceEachCharacter : public ::testing::TestWithParam<AdvancedText> { };

TEST_P(AdvancesPlaceEachCharacter, AsDrawnAloneAtItsAdvance)
{
    const AdvancedText& c = GetParam();
    // One fixed advance for each character, whatever its natural width. Starting at x 20 and y 150
    // on a 300 x 300 canvas leaves room for text running right as well as up: five characters at
    // 19 take 95 pixels.
    const int step = 19, x0 = 20, y0 = 150;
    std::vector<int> dx;
    std::vector<std::string> chars;
    for (const char* p = c.text; *p;) {
        auto lead = static_cast<unsigned char>(*p);
        // The lead byte gives the length of a UTF-8 sequence: below 0x80 is 1 byte, from 0xF0 it
        // is 4, from 0xE0 it is 3, otherwise 2. This needs valid UTF-8 in the table, as a stray
        // continuation byte would be taken for a lead of 2.
        std::size_t n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        chars.emplace_back(p, n);
        dx.push_back(step);
        // The advances run parallel to the bytes, not the characters. The lead byte carries the
        // whole step and the rest get 0, so a 3-byte character contributes 19, 0, 0 and the array
        // is as long as the text.
        dx.insert(dx.end(), n - 1, 0);
        p += n;
    }
    CFont font;
    ASSERT_TRUE(font.CreateFont(-17, 0, c.escapement, c.escapement, c.weight, c.italic, c.underline,
        0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
        DEFAULT_PITCH | FF_DONTCARE, c.face));
    Canvas whole(300, 300), alone(300, 300);
    for (Canvas* canvas : { &whole, &alone }) {
        canvas->dc.SelectObject(&font);
        canvas->dc.SetBkMode(TRANSPARENT);
    }
    ASSERT_TRUE(
        whole.dc.ExtTextOut(x0, y0, 0, nullptr, c.text, UINT(std::strlen(c.text)), dx.data()));
    // Only 0 and 900 are worked out here. Upright text moves along x and turned text up along y,
    // so character 2 of the turned case is drawn at y 150 - 38 = 112. A case at another angle
    // would need its own placing.
    const bool upward = c.escapement == 900;
    for (std::size_t k = 0; k < chars.size(); ++k) {
        const int along = int(k) * step;
        alone.dc.TextOut(upward ? x0 : x0 + along, upward ? y0 - along : y0, chars[k].c_str(),
            int(chars[k].size()));
    }
    // Two blank images would also be equal, so the single characters must have left some ink
    // first.
    ASSERT_FALSE(InkBox(alone.image).isNull());
    EXPECT_EQ(CountChanged(whole.image, alone.image), 0);
}

INSTANTIATE_TEST_SUITE_P(Texts, AdvancesPlaceEachCharacter,
    ::testing::Values(AdvancedText { "Ascii", "Hello, world!", "Arial" },
        AdvancedText { "BoldItalicSerif", "fi ffl AVAW", "Times New Roman", FW_BOLD, 1 },
        AdvancedText { "Turned", "Hello", "Arial", FW_NORMAL, 0, 0, 900 },
        AdvancedText { "LatinAndSymbols",
            "fa\xC3\xA7"
            "ade \xE2\x82\xAC \xE2\x80\xA2",
            "Arial" },
        AdvancedText { "CombiningMark",
            "e\xCC\x81"
            "a",
            "Arial" },
        AdvancedText { "Greek", "\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1", "Arial" },
        AdvancedText { "FallbackFont",
            "a\xE4\xB8\xAD\xE6\x96\x87"
            "b",
            "Arial" },
        AdvancedText { "Underlined", "under", "Arial", FW_NORMAL, 0, 1 },
        // The bullet of formatted text: a Symbol font that keeps its glyphs
        // under the symbol encoding only (URW's) has none, and the text then
        // draws it in the default sans-serif face.
        AdvancedText { "Bullet", "\xE2\x80\xA2", "sans-serif" }),
    [](const ::testing::TestParamInfo<AdvancedText>& info) {
        // Becomes part of the test's name, so each case name must be unique and made of letters,
        // digits or underscores.
        return std::string(info.param.name);
    });

namespace {

// A context switching between fonts (as fitted labels do) draws each text
// exactly as a fresh context would: no font of one size or width stands in
// for another.
TEST(GdiText, SwitchingBetweenFontsDrawsEachAsAFreshContextWould)
{
    struct Spec {
        int height;
        int width;
        const char* face;
    };
    // Neighbouring specs differ in as little as one property: width 0 against 7, height -20
    // against -21, Arial against Times New Roman, width 7 against 9. A font looked up without
    // regard to one of them would show in the pixels or the extent.
    const Spec specs[] = { { -20, 0, "Arial" }, { -20, 7, "Arial" }, { -21, 7, "Arial" },
        { -20, 7, "Times New Roman" }, { -20, 9, "Arial" } };
    auto draw = [](CDC& dc, const Spec& s) {
        CFont font;
        font.CreateFont(s.height, s.width, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET,
            OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, s.face);
        // The previous font goes back in before the local one is destroyed, so the shared context
        // is left with a live font between rounds.
        CFont* old = dc.SelectObject(&font);
        dc.SetBkMode(TRANSPARENT);
        dc.TextOut(5, 5, "Tag 417 AVAWAY", 14);
        const CSize extent = dc.GetTextExtent("Tag 417 AVAWAY", 14);
        dc.SelectObject(old);
        return extent;
    };
    // Thirty switches in one context, more than it keeps at once.
    Canvas shared(300, 40);
    for (int round = 0; round < 30; ++round) {
        // Steps of 3 through 5 specs visit 0, 3, 1, 4, 2 and start over, so the font changes on
        // every round and each spec comes up 6 times in 30.
        const Spec& s = specs[(round * 3) % std::size(specs)];
        // Clears the picture directly, not the context, so whatever the context keeps from earlier
        // fonts is still there for this round.
        shared.image.fill(kWhite);
        const CSize extent = draw(shared.dc, s);
        Canvas fresh(300, 40);
        EXPECT_EQ(draw(fresh.dc, s), extent) << round;
        EXPECT_EQ(CountChanged(fresh.image, shared.image), 0) << round;
    }
}

} // namespace

// A context draws line after line of text: nothing of an earlier line, not
// even what it drew past the surface's edge, shows in a later one.
TEST(GdiText, ALineOfTextShowsNothingOfTheLinesBefore)
{
    CFont big;
    MakeFont(big, -80, "Arial");
    CFont small;
    MakeFont(small, -20, "Arial");
    // Draws two lines, a short one and then a wider one lower down, so that the second reaches
    // over columns the first did not touch.
    const auto drawSmall = [&](Canvas& c) {
        c.dc.SelectObject(&small);
        c.dc.TextOut(5, 5, CString("Hi"));
        c.dc.TextOut(10, 60, CString("A wide line of small text"));
    };
    Canvas fresh(300, 120);
    fresh.dc.SetBkMode(TRANSPARENT);
    drawSmall(fresh);

    Canvas used(300, 120);
    used.dc.SetBkMode(TRANSPARENT);
    used.dc.SelectObject(&big);
    used.dc.TextOut(0, 0, CString("WWW"));
    // Mostly beyond the right and bottom edges.
    used.dc.TextOut(250, 60, CString("WWWWWW"));
    EXPECT_GT(CountPixels(used.image, kBlack), 0);
    // Wipes the visible pixels only. If the context held on to ink from the large text, including
    // what ran off the edges, it would show up as a difference from the fresh canvas.
    used.dc.FillSolidRect(0, 0, 300, 120, RGB(255, 255, 255));
    drawSmall(used);
    EXPECT_GT(CountPixels(fresh.image, kBlack), 0);
    EXPECT_EQ(CountChanged(used.image, fresh.image), 0);
}

// The same text comes out pixel for pixel the same on a 32-bit picture and
// on a 24-bit one, whatever its runs of ink: runs far longer than a glyph
// row, turned text, text cut by the picture's edges and by a clip, in a
// colour of its own.
struct FormatText {
    const char* name;
    const char* text; // UTF-8
    // Handed to CreateFont as it is, so the negative values in the table are character heights.
    int height;
    int escapement;
    POINT at;
    COLORREF color;
    RECT clip; // empty: no clip
};

void PrintTo(const FormatText& c, std::ostream* out)
{
    *out << c.name;
}

class TextOnEveryFormat : public ::testing::TestWithParam<FormatText> { };

TEST_P(TextOnEveryFormat, DrawsTheSamePixels)
{
    const FormatText& c = GetParam();
    CFont font;
    MakeFont(font, c.height, "Arial", FW_BOLD, c.escapement);
    auto draw = [&](QImage::Format format) {
        QImage image(320, 200, format);
        image.fill(Qt::white);
        // Declared after the image it draws into, so it is destroyed first and is never attached
        // to an image that is gone.
        CDC dc;
        dc.AttachImage(&image);
        dc.SelectObject(&font);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(c.color);
        // The empty rectangle of most cases must not reach IntersectClipRect, where it would clip
        // away all the text.
        if (c.clip.right > c.clip.left)
            dc.IntersectClipRect(&c.clip);
        dc.TextOut(c.at.x, c.at.y, c.text, int(std::strlen(c.text)));
        // Brings both formats to one, so that they can be compared pixel by pixel.
        return image.convertToFormat(QImage::Format_RGB32);
    };
    const QImage wide = draw(QImage::Format_RGB32), narrow = draw(QImage::Format_RGB888);
    // A COLORREF and a QRgb hold red and blue in opposite places, so the colour is taken apart and
    // rebuilt.
    const QRgb ink = qRgb(GetRValue(c.color), GetGValue(c.color), GetBValue(c.color));
    EXPECT_GT(CountPixels(wide, ink), 50);
    // Ink and white together must account for all 64,000 pixels, which leaves no room for blended
    // shades or a wrong colour. The check before it makes sure that some ink was drawn at all.
    EXPECT_EQ(CountPixels(wide, ink) + CountPixels(wide, kWhite), 320 * 200);
    EXPECT_EQ(CountChanged(wide, narrow), 0);
}

// Escapements are in tenths of a degree: 300 turns the text by 30 degrees and 150 by 15. Negative
// or far positions push the text over the picture's edges, and the one case with a clip cuts it
// inside the picture.
INSTANTIATE_TEST_SUITE_P(Texts, TextOnEveryFormat,
    ::testing::Values(
        // Dashes that join into runs of more than 64 pixels, across every
        // multiple of 64 in the row.
        FormatText { "LongRuns", "\xE2\x80\x94\xE2\x80\x94\xE2\x80\x94 __ W", -90, 0, { 2, 20 },
            RGB(0, 0, 0), {} },
        FormatText { "Turned", "Wide text 123", -40, 300, { 20, 180 }, RGB(200, 10, 30), {} },
        FormatText {
            "BeyondTheEdges", "WMW\xE2\x80\x94WMW", -120, 0, { -40, -30 }, RGB(0, 0, 255), {} },
        FormatText { "PastTheRightAndBottom", "Tag 417 \xE2\x80\x94\xE2\x80\x94", -80, 0,
            { 200, 140 }, RGB(0, 128, 0), {} },
        FormatText { "ClippedInside", "\xE2\x80\x94\xE2\x80\x94\xE2\x80\x94 Hm", -100, 150,
            { 10, 120 }, RGB(0, 0, 0), { 37, 25, 251, 160 } }),
    [](const ::testing::TestParamInfo<FormatText>& info) { return std::string(info.param.name); });

// Text cut by the picture's edges shows exactly its part of the same text
// drawn whole, wherever the cut falls within its runs of ink.
TEST(GdiText, TextCutByThePictureEdgesIsItsPartOfTheWholeText)
{
    CFont font;
    MakeFont(font, -90, "Arial", FW_BOLD);
    const char* text = "\xE2\x80\x94\xE2\x80\x94\xE2\x80\x94 WM \xE2\x80\x94 H";
    const int height = 140;
    // The text keeps its height at y 20; only the picture's width, the starting x and the pixel
    // format vary, so a cut is purely horizontal.
    auto draw = [&](int width, int x, QImage::Format format) {
        QImage image(width, height, format);
        image.fill(Qt::white);
        CDC dc;
        dc.AttachImage(&image);
        dc.SelectObject(&font);
        dc.SetBkMode(TRANSPARENT);
        dc.TextOut(x, 20, text, int(std::strlen(text)));
        return image.convertToFormat(QImage::Format_RGB32);
    };
    const QImage whole = draw(900, 10, QImage::Format_RGB32);
    // The largest cut looks at columns 200 to 519 of the whole picture. Ink more than 500 wide
    // means the compared strips hold text to differ in, not just white.
    ASSERT_GT(InkBox(whole).width(), 500);
    // The cuts include values just below, at and just above 64 and 128, where an error in handling
    // runs in groups of 32 or 64 pixels would show.
    for (QImage::Format format : { QImage::Format_RGB32, QImage::Format_RGB888 })
        for (int cut : { 1, 13, 31, 32, 63, 64, 65, 100, 127, 128, 129, 200 }) {
            // The left `cut` pixels and all beyond 320 (five times 64) fall outside the picture.
            const QImage part = draw(320, 10 - cut, format);
            // Starting at 10 - cut moves the text left by that many pixels, so column 0 of the
            // part is column cut of the whole. For a cut of 64 the text starts at -54 and is
            // compared with columns 64 to 383.
            EXPECT_EQ(CountChanged(part, whole.copy(cut, 0, 320, height)), 0)
                << "cut " << cut << " format " << int(format);
        }
}
