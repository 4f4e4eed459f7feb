// The text engine object: the font suffix of a text (long texts and faces
// from files cut between characters, a trailing CR, the weights), and
// measuring by the capital H: frames for one to four points, the three
// alignments, attributes, per-character records and the fallback width.
#include "text/kd_text.h"

#include "geometry/number_format.h"
#include "geometry/type_codes.h"
#include "platform/glyph_outline.h"

#include "glyph_reference.h"
#include "text_test_support.h"

#include <QString>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <span>
#include <string>
#include <vector>

namespace {

using text_test::TextEngineTest;
using text_test::WithFont;

// Valid UTF-8 throughout: no character cut in two.
bool IsWholeUtf8(const char* text)
{
    // Decoding replaces broken bytes with U+FFFD, which encodes back to three other bytes, so a
    // lone C3 at the end does not survive the round trip and the comparison fails.
    const QByteArray bytes(text);
    return QString::fromUtf8(bytes).toUtf8() == bytes;
}

// One text with its font suffix as handed to the engine, and what must come out once the two are
// separated.
struct SuffixCase {
    const char* name;
    std::string text;
    // What the engine holds.
    std::string expectedText;
    std::string expectedFace;
    int weight;
    BOOL bold;
};

void PrintTo(const SuffixCase& c, std::ostream* os)
{
    *os << c.name;
}

// 26 capitals and 5 small letters: the longest face name that fits LF_FACESIZE, which is 32 with
// the closing null.
const std::string kFace31 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcde";
const std::string kE = "\xC3\xA9"; // é

std::string Repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// The suffix of "Text" in Liberation Sans is 25 bytes: 230 bytes of text
// fill 255.
const std::string kText230 = Repeat("x", 230);

class FontSuffixTest : public TextEngineTest, public ::testing::WithParamInterface<SuffixCase> { };

TEST_P(FontSuffixTest, ParsesTextAndFont)
{
    const SuffixCase& c = GetParam();
    CKdText engine(&doc, &view, c.text.c_str(), 0, nullptr, 0, 0);
    EXPECT_EQ(std::string(engine.GetText()), c.expectedText);
    EXPECT_TRUE(IsWholeUtf8(engine.GetText()));
    const LOGFONT& font = engine.GetLogFont();
    EXPECT_EQ(std::string(font.lfFaceName), c.expectedFace);
    EXPECT_EQ(std::string(engine.GetFaceName()), c.expectedFace);
    EXPECT_TRUE(IsWholeUtf8(font.lfFaceName));
    // Strictly less, because the name needs room for its closing null within the array.
    EXPECT_LT(std::strlen(font.lfFaceName), std::size_t(LF_FACESIZE));
    EXPECT_EQ(font.lfWeight, c.weight);
    EXPECT_EQ(engine.IsBold(), c.bold);
    // A negative height in a LOGFONT asks for the em and not the cell, so metrics come out in
    // thousandths of the em.
    EXPECT_EQ(font.lfHeight, -1000);
    EXPECT_EQ(font.lfOutPrecision, 7);
    EXPECT_EQ(font.lfClipPrecision, 0x30);
    EXPECT_EQ(font.lfPitchAndFamily, 4);
}

// Cuts fall between characters: 127 two-byte characters make 254 bytes and a 128th would pass 255,
// just as 15 make 30 bytes of a face name and a 16th would pass 31. Among the weights, 700 alone
// counts as bold; 600 and 800 keep their number without the flag.
INSTANTIATE_TEST_SUITE_P(Suffixes, FontSuffixTest,
    ::testing::Values(SuffixCase { "Plain", WithFont("AgO", "Liberation Sans"), "AgO",
                          "Liberation Sans", 400, FALSE },
        SuffixCase { "Exactly255Bytes", WithFont(kText230, "Liberation Sans"), kText230,
            "Liberation Sans", 400, FALSE },
        SuffixCase { "Face31Characters", WithFont("a", kFace31.c_str()), "a", kFace31, 400, FALSE },
        SuffixCase { "TrailingCarriageReturn", WithFont("AgO", "Liberation Sans", 400, 0, "\r"),
            "AgO", "Liberation Sans", 400, FALSE },
        SuffixCase { "TrailingLineFeed", WithFont("AgO", "Liberation Sans", 400, 0, "\n"), "AgO",
            "Liberation Sans", 400, FALSE },
        SuffixCase { "Weight600", WithFont("A", "Liberation Sans", 600), "A", "Liberation Sans",
            600, FALSE },
        SuffixCase {
            "Weight700", WithFont("A", "Liberation Sans", 700), "A", "Liberation Sans", 700, TRUE },
        SuffixCase { "Weight800", WithFont("A", "Liberation Sans", 800), "A", "Liberation Sans",
            800, FALSE },
        // From a file: 300 bytes of two-byte characters are cut to whole
        // characters within 255 bytes, the font still read.
        SuffixCase { "TextOver255Bytes", WithFont(Repeat(kE, 150), "Liberation Sans"),
            Repeat(kE, 127), "Liberation Sans", 400, FALSE },
        // A face of 20 two-byte characters keeps the 15 that fit in 31 bytes.
        SuffixCase { "FaceOver31Bytes", WithFont("a", Repeat(kE, 20).c_str()), "a", Repeat(kE, 15),
            400, FALSE }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextEngineTest, TextWithoutSuffixTakesTheCurrentFont)
{
    LOGFONT current {};
    // Starts from the font already in the settings, so that the fields not changed here keep
    // usable values.
    settings.GetCurrentFont(current);
    std::strcpy(current.lfFaceName, "DejaVu Sans");
    current.lfWeight = 700;
    // Set before the engine is built, because a text without a suffix gets its font from the
    // settings.
    settings.SetDefaultFont(current);
    CKdText engine(&doc, &view, "abc", 0, nullptr, 0, 0);
    EXPECT_STREQ(engine.GetText(), "abc");
    EXPECT_STREQ(engine.GetLogFont().lfFaceName, "DejaVu Sans");
    EXPECT_TRUE(engine.IsBold());
    // The full text has gained the \x14 that "abc" did not hold, so the engine has added a suffix
    // of its own, while GetText stays bare.
    EXPECT_NE(std::string(engine.GetFullText()).find('\x14'), std::string::npos);
}

// Font units of a string's advances at an em of 1000, from fontTools.
double ReferenceAdvance(const char* face, const std::string& text)
{
    const std::string file = GlyphFontFile(text_test::FontLog(face, 400, 0));
    double sum = 0;
    for (char c : text) {
        const auto glyph = text_test::ReadGlyphReference(file, c);
        // Each advance is rounded by itself, as the font gives whole units per glyph at this em.
        // An advance of 1366 in a 2048-unit em becomes 667. Rounding just the total could differ
        // by a unit or more. Characters are read byte by byte, so the text must be ASCII.
        sum += std::round(glyph.advance * 1000.0 / glyph.unitsPerEm);
    }
    return sum;
}

struct AlignCase {
    const char* name;
    int align;
    // Where the given point lies along the base edge, as a fraction of the
    // width.
    double at;
};

void PrintTo(const AlignCase& c, std::ostream* os)
{
    *os << c.name;
}

class MeasureAlignTest : public TextEngineTest, public ::testing::WithParamInterface<AlignCase> { };

// One point: the width follows the font at the height of the capital H, and
// the point is the start, middle or end of the base edge.
TEST_P(MeasureAlignTest, OnePointPlacesTheFrame)
{
    const AlignCase& c = GetParam();
    settings.SetTextSize(20.0);
    settings.SetTextAngle(0.0);
    CKdText engine(&doc, &view, WithFont("AgO", "Liberation Sans").c_str(), 0, nullptr, 0, 0);
    engine.SetAlign(c.align);
    // One point goes in, but MeasureText writes the whole frame back, so the array must have five
    // slots. The count stays at 1 all the same.
    CPoint3D points[5] = { CPoint3D(100, 50, 0) };
    int count = 1;
    engine.MeasureText(points, &count, 0);
    EXPECT_EQ(count, 1);
    const double reach = text_test::ReferenceCapitalHeight("Liberation Sans");
    ASSERT_GT(reach, 0);
    // The text size is the height of the capital H, so font units turn into world units by 20 /
    // reach. With an H of 800 units, an advance of 2000 would give a width of 50.
    const double width = 20.0 * ReferenceAdvance("Liberation Sans", "AgO") / reach;
    // R within one font unit of fontTools' H.
    EXPECT_NEAR(engine.GetWidth(), width, width / reach * 1.01);
    EXPECT_NEAR(engine.GetHeight(), 20.0, 1e-9);
    const double w = engine.GetWidth();
    // For a width of 60 and the point at x = 100, the base edge runs from 100 to 160 left aligned,
    // from 70 to 130 centred and from 40 to 100 right aligned.
    EXPECT_NEAR(points[0].x, 100 - c.at * w, 1e-6);
    EXPECT_NEAR(points[1].x, 100 + (1 - c.at) * w, 1e-6);
    EXPECT_NEAR(points[0].y, 50, 1e-9);
    // The frame is not stored in the order of a walk round it: point 2 lies above point 0 and
    // point 3 above point 1, and point 4 returns to the x of the start.
    EXPECT_NEAR(points[2].x, points[0].x, 1e-9);
    EXPECT_NEAR(points[2].y, 70, 1e-9);
    EXPECT_NEAR(points[3].x, points[1].x, 1e-9);
    EXPECT_NEAR(points[3].y, 70, 1e-9);
    EXPECT_NEAR(points[4].x, points[0].x, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Alignments, MeasureAlignTest,
    ::testing::Values(AlignCase { "Left", 0, 0.0 }, AlignCase { "Centre", 1, 0.5 },
        AlignCase { "Right", 2, 1.0 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextEngineTest, TwoPointsGiveTheAngleAndTheFontTheWidth)
{
    settings.SetTextSize(10.0);
    CKdText engine(&doc, &view, WithFont("H", "Liberation Sans").c_str(), 0, nullptr, 0, 0);
    // The second point gives just the direction, straight up. Its distance of 5 is not the width:
    // the font supplies that, and the point is overwritten with the true end of the base edge.
    CPoint3D points[5] = { CPoint3D(0, 0, 0), CPoint3D(0, 5, 0) };
    int count = 2;
    engine.MeasureText(points, &count, 0);
    EXPECT_NEAR(engine.GetAngle(), std::numbers::pi / 2, 1e-12);
    const double reach = text_test::ReferenceCapitalHeight("Liberation Sans");
    const double width = 10.0 * ReferenceAdvance("Liberation Sans", "H") / reach;
    EXPECT_NEAR(engine.GetWidth(), width, width / reach * 1.01);
    // The frame runs up the y axis and its height to the left.
    EXPECT_NEAR(points[1].y, engine.GetWidth(), 1e-9);
    EXPECT_NEAR(points[2].x, -10.0, 1e-9);
}

TEST_F(TextEngineTest, ThreeOrFourPointsGiveHeightAndWidthByDistance)
{
    for (int n : { 3, 4 }) {
        CKdText engine(&doc, &view, WithFont("AgO", "Liberation Sans").c_str(), 0, nullptr, 0, 0);
        // The steps from the first point are (30, 40) and (-8, 6), right triangles with sides 50
        // and 10. The fourth point is no corner of that frame, so a width or height taken from it
        // would show.
        CPoint3D points[5] = { CPoint3D(1, 1, 0), CPoint3D(1 + 30, 1 + 40, 0),
            CPoint3D(1 - 8, 1 + 6, 0), CPoint3D(0, 0, 0) };
        const CPoint3D before[4] = { points[0], points[1], points[2], points[3] };
        int count = n;
        engine.MeasureText(points, &count, 0);
        EXPECT_NEAR(engine.GetWidth(), 50.0, 1e-9) << n;
        EXPECT_NEAR(engine.GetHeight(), 10.0, 1e-9) << n;
        EXPECT_NEAR(engine.GetAngle(), std::atan2(40.0, 30.0), 1e-12) << n;
        // With three or four points the frame is given by the caller, so measuring reads the
        // points and leaves them where they are.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(points[i].x, before[i].x) << n;
    }
}

TEST_F(TextEngineTest, AttributeTakesHeightAndAngleFromItsOwnFloats)
{
    // Values unlike the expected 12 and 90 degrees, so that reading the settings instead of the
    // attribute would fail the test.
    settings.SetTextSize(99.0);
    settings.SetTextAngle(45.0);
    CTextEntity source(nullptr);
    source.SetTypeCode(BYTE(kAttributeType));
    // An attribute keeps its text height in the line scale and its angle, in degrees, in the line
    // thickness. Both are floats, hence the looser tolerances below.
    source.SetLineScale(12.0f);
    source.SetLineThickness(90.0f);
    CKdText engine(&doc, &view, WithFont("AB", "Liberation Sans").c_str(), 0, &source, 0, 0);
    CPoint3D points[5] = { CPoint3D(0, 0, 0) };
    int count = 1;
    engine.MeasureText(points, &count, 0);
    EXPECT_NEAR(engine.GetHeight(), 12.0, 1e-6);
    EXPECT_NEAR(engine.GetAngle(), std::numbers::pi / 2, 1e-6);
    EXPECT_NEAR(points[1].x, 0.0, 1e-6);
    EXPECT_NEAR(points[1].y, engine.GetWidth(), 1e-6);
}

// Records of (1, 1) place the characters as without records.
TEST_F(TextEngineTest, NeutralRecordsMeasureAsNoRecords)
{
    // The records are stored as the points of an ordinary line entity, whose id is given to the
    // engine. One record belongs to each character of "AgO".
    std::vector<CPoint3D> records(3, CPoint3D(1.0, 1.0, 0.0));
    const int id = doc.GetNextEntityID();
    doc.AddEntity(kLineType, records.data(), 3, "");
    const std::string text = WithFont("AgO", "Liberation Sans");
    // Both engines get the same id; it is the last argument of MeasureText, 0 or 1, that decides
    // whether the records are used.
    CKdText plain(&doc, &view, text.c_str(), id, nullptr, 0, 0);
    CKdText recorded(&doc, &view, text.c_str(), id, nullptr, 0, 0);
    CPoint3D a[5] = {};
    CPoint3D b[5] = {};
    int count = 1;
    plain.MeasureText(a, &count, 0);
    recorded.MeasureText(b, &count, 1);
    EXPECT_GT(plain.GetWidth(), 0.0);
    EXPECT_DOUBLE_EQ(recorded.GetWidth(), plain.GetWidth());

    // A spacing factor of 2 on the middle character adds one H.
    std::vector<CPoint3D> wide = { CPoint3D(1, 1, 0), CPoint3D(1, 2, 0), CPoint3D(1, 1, 0) };
    const int wideID = doc.GetNextEntityID();
    doc.AddEntity(kLineType, wide.data(), 3, "");
    CKdText spaced(&doc, &view, text.c_str(), wideID, nullptr, 0, 0);
    CPoint3D c[5] = {};
    spaced.MeasureText(c, &count, 1);
    // The y of a record is the spacing factor, and what exceeds 1 is added in heights of the H: (2
    // - 1) * height for the middle character, nothing for the other two.
    EXPECT_NEAR(spaced.GetWidth() - plain.GetWidth(), spaced.GetHeight(), 1e-6);
}

// The records count characters, not bytes: after a two-byte character the
// next one reads the second record.
TEST_F(TextEngineTest, MultiByteCharacterTakesOneRecord)
{
    // The factor of 2 stands in the second record, so the extra height is expected when the \"a\"
    // reads it as character 1. Counted in bytes the letter would be at index 2, past the last
    // record.
    std::vector<CPoint3D> records = { CPoint3D(1, 1, 0), CPoint3D(1, 2, 0) };
    const int id = doc.GetNextEntityID();
    doc.AddEntity(kLineType, records.data(), 2, "");
    // The literal is split because a hex escape takes as many hex digits as follow it: "\xA9a"
    // would be read as one escape and not as a byte and a letter.
    const std::string text = WithFont("\xC3\xA9"
                                      "a",
        "DejaVu Sans");
    CKdText plain(&doc, &view, text.c_str(), id, nullptr, 0, 0);
    CKdText recorded(&doc, &view, text.c_str(), id, nullptr, 0, 0);
    CPoint3D a[5] = {};
    CPoint3D b[5] = {};
    int count = 1;
    plain.MeasureText(a, &count, 0);
    recorded.MeasureText(b, &count, 1);
    EXPECT_NEAR(recorded.GetWidth() - plain.GetWidth(), recorded.GetHeight(), 1e-6);
}

// A text whose characters advance by nothing (a lone combining accent)
// takes the width of the no-font rule: 0.8 of the height per byte.
TEST_F(TextEngineTest, TextOfNoAdvanceTakesTheFallbackWidth)
{
    settings.SetTextSize(10.0);
    GLYPHMETRICS accent {};
    // Makes sure that the font has the accent and that it advances by nothing. With a real advance
    // the test would measure the normal rule and not the fallback.
    ASSERT_EQ(GetGlyphOutline(text_test::FontLog("Liberation Sans", 400, 0), 0x301, GGO_METRICS,
                  &accent, 0, nullptr, nullptr),
        1u);
    ASSERT_EQ(accent.gmCellIncX, 0);
    CKdText engine(&doc, &view, WithFont("\xCC\x81", "Liberation Sans").c_str(), 0, nullptr, 0, 0);
    CPoint3D points[5] = {};
    int count = 1;
    engine.MeasureText(points, &count, 0);
    // The accent is two bytes long in UTF-8, so the width is 0.8 * 10 * 2 = 16. Counted by
    // characters it would be 8.
    EXPECT_EQ(engine.GetWidth(), 16.0);
    EXPECT_NEAR(points[1].x, 16.0, 1e-12);
}

TEST_F(TextEngineTest, EmptyTextTakesTheFallbackWidth)
{
    settings.SetTextSize(10.0);
    CKdText engine(&doc, &view, WithFont("", "Liberation Sans").c_str(), 0, nullptr, 0, 0);
    CPoint3D points[5] = {};
    int count = 1;
    engine.MeasureText(points, &count, 0);
    // The fallback rule gives 0.8 * 10 * 0 = 0. The frame has no width then, and the loop below
    // checks that no division by it has left an infinity or a NaN in the points.
    EXPECT_EQ(engine.GetWidth(), 0.0);
    for (const CPoint3D& p : points) {
        EXPECT_TRUE(std::isfinite(p.x));
        EXPECT_TRUE(std::isfinite(p.y));
    }
}

TEST_F(TextEngineTest, MultiByteCharacterCountsOnce)
{
    settings.SetTextSize(10.0);
    const std::string e = "\xC3\xA9";
    CKdText one(&doc, &view, WithFont(e, "DejaVu Sans").c_str(), 0, nullptr, 0, 0);
    CKdText two(&doc, &view, WithFont(e + e, "DejaVu Sans").c_str(), 0, nullptr, 0, 0);
    CPoint3D a[5] = {};
    CPoint3D b[5] = {};
    int count = 1;
    one.MeasureText(a, &count, 0);
    two.MeasureText(b, &count, 0);
    EXPECT_GT(one.GetWidth(), 0.0);
    EXPECT_NEAR(two.GetWidth(), 2 * one.GetWidth(), 1e-9);
    // The width of the font's é, not of two bytes' glyphs.
    GLYPHMETRICS m {};
    // Asked for by its code point E9. Taking the bytes C3 and A9 one at a time would measure two
    // other glyphs.
    GetGlyphOutline(
        text_test::FontLog("DejaVu Sans", 400, 0), 0xE9, GGO_METRICS, &m, 0, nullptr, nullptr);
    GLYPHMETRICS h {};
    GetGlyphOutline(
        text_test::FontLog("DejaVu Sans", 400, 0), 'H', GGO_METRICS, &h, 0, nullptr, nullptr);
    EXPECT_NEAR(one.GetWidth(), 10.0 * m.gmCellIncX / h.gmBlackBoxY, 1e-9);
}

} // namespace

namespace {

class AttributeTest : public TextEngineTest {
protected:
    // Collects the entities added since `from`, which the caller must read from GetNextEntityID
    // before the step under test. Ids with no entity behind them are skipped.
    std::vector<CEntity*> NewEntities(int from)
    {
        std::vector<CEntity*> made;
        for (int id = from; id < doc.GetNextEntityID(); ++id)
            if (CEntity* entity = doc.GetEntity(id))
                made.push_back(entity);
        return made;
    }
};

TEST_F(AttributeTest, EntityFormKeepsFieldCodesAndTheSettings)
{
    settings.SetTextSize(12.0);
    settings.SetTextAngle(30.0);
    settings.SetTextJustification(2);
    // 0 asks for a single attribute entity; the next test sets 1 for outlines.
    settings.SetTextCreateAs(0);
    const std::string text = WithFont("L={LENGTH}", "Liberation Sans");
    CKdText engine(&doc, &view, text.c_str(), 0, nullptr, 0, 0);
    CPoint3D points[5] = { CPoint3D(1, 2, 0), CPoint3D(0, 0, 0), CPoint3D(3, 4, 0) };
    int count = 3;
    const int first = doc.GetNextEntityID();
    EXPECT_EQ(engine.SaveAttribute(nullptr, points, &count), 1);
    const auto made = NewEntities(first);
    ASSERT_EQ(made.size(), 1u);
    auto* attribute = dynamic_cast<CDrawEntity*>(made[0]);
    ASSERT_NE(attribute, nullptr);
    EXPECT_EQ(attribute->GetTypeCode(), kAttributeType);
    // Height, justification and angle are stored in the line scale, line type and line thickness,
    // the fields that measuring an attribute reads its height and angle from. The angle stays in
    // degrees.
    EXPECT_FLOAT_EQ(attribute->GetLineScale(), 12.0f);
    EXPECT_EQ(attribute->GetLineType(), 2);
    EXPECT_NEAR(attribute->GetLineThickness(), 30.0f, 1e-4);
    // The text is kept with its font suffix and with {LENGTH} not worked out, so the code can
    // still follow later changes.
    EXPECT_EQ(std::string(attribute->GetText()), text);
    EXPECT_EQ(attribute->GetPointCount(), 3);
}

// Saved as vectors, the outlines are those of the text with its field code
// worked out from the points after the insertion point.
TEST_F(AttributeTest, VectorFormOutlinesTheExpandedText)
{
    settings.SetTextSize(12.0);
    settings.SetTextCreateAs(1);
    const char* code = "{LENGTH}";
    CKdText engine(&doc, &view, WithFont(code, "Liberation Sans").c_str(), 0, nullptr, 0, 0);
    CPoint3D points[5] = { CPoint3D(1, 2, 0), CPoint3D(0, 0, 0), CPoint3D(1, 0, 0) };
    int count = 3;
    std::string expanded = code;
    // The span skips points[0], the insertion point, and covers (0, 0) and (1, 0). Including it
    // would change the length that the code expands to.
    ExpandTextFieldCodes(expanded, std::span<const CPoint3D>(points + 1, 2));
    const LOGFONT font = text_test::FontLog("Liberation Sans", 400, 0);
    auto contoursOf = [&](const std::string& text) {
        int contours = 0;
        for (char c : text) {
            const DWORD size
                = GetGlyphOutline(font, UINT(c), GGO_NATIVE, nullptr, 0, nullptr, nullptr);
            std::vector<unsigned char> buffer(size);
            // A character without an outline, such as a space, has size 0: its buffer stays empty
            // and it adds no contours.
            if (size)
                GetGlyphOutline(font, UINT(c), GGO_NATIVE, nullptr, size, buffer.data(), nullptr);
            contours += int(text_test::NativeContours(buffer).size());
        }
        return contours;
    };
    // The code itself would give another number of curves.
    ASSERT_NE(contoursOf(expanded), contoursOf(code)) << expanded;
    const int first = doc.GetNextEntityID();
    EXPECT_EQ(engine.SaveAttribute(nullptr, points, &count), 1);
    const auto made = NewEntities(first);
    // One Bezier entity for each contour, not for each character: a zero, for instance, has an
    // outer and an inner one.
    EXPECT_EQ(int(made.size()), contoursOf(expanded)) << expanded;
    for (CEntity* entity : made)
        EXPECT_EQ(entity->GetTypeCode(), kNewBezierType);
}

TEST_F(AttributeTest, NothingWithoutTextOrPoint)
{
    CKdText empty(&doc, &view, WithFont("", "Liberation Sans").c_str(), 0, nullptr, 0, 0);
    CPoint3D points[5] = {};
    int count = 1;
    const int first = doc.GetNextEntityID();
    EXPECT_EQ(empty.SaveAttribute(nullptr, points, &count), 0);
    CKdText text(&doc, &view, WithFont("a", "Liberation Sans").c_str(), 0, nullptr, 0, 0);
    // Now there is text but no point to place it by. The id counter checked at the end covers both
    // refusals, since an added entity would have moved it.
    count = 0;
    EXPECT_EQ(text.SaveAttribute(nullptr, points, &count), 0);
    EXPECT_EQ(doc.GetNextEntityID(), first);
}

// The rubber band of a text being placed is its closed frame.
TEST_F(TextEngineTest, TextFrameDrawsTheClosedFrame)
{
    text_test::SetZoom(view, 1.0, 100);
    settings.SetTextSize(20.0);
    CKdText engine(&doc, &view, WithFont("AgO", "Liberation Sans").c_str(), 0, nullptr, 0, 0);
    text_test::Canvas canvas(200, 100);
    CPoint3D points[5] = { CPoint3D(20, 30, 0) };
    int count = 1;
    engine.DrawTextFrame(&canvas.dc, points, &count);
    // The count goes in as 1 and comes back as 4, the corners of the frame.
    EXPECT_EQ(count, 4);
    // Read after the drawing call, which has measured the text by then.
    const int right = int(std::lround(20 + engine.GetWidth()));
    // Device y is 100 - world y: the base edge at row 70, the top at 50.
    EXPECT_TRUE(canvas.Inked(40, 70));
    EXPECT_TRUE(canvas.Inked(40, 50));
    EXPECT_TRUE(canvas.Inked(20, 60));
    // The right edge comes from a fractional width, so it may land on either of two neighbouring
    // columns.
    EXPECT_TRUE(canvas.Inked(right, 60) || canvas.Inked(right - 1, 60));
    EXPECT_FALSE(canvas.Inked(40, 60));
    // QRect takes a width and a height, and both edges are inked, hence the + 1 and the 21 rows
    // from 50 to 70.
    EXPECT_EQ(canvas.InkBox(), QRect(20, 50, right - 20 + 1, 21));
}

} // namespace
