// The Text Art dialog's own work: the character spacing stretch of its
// sample and the recent-text list.
#include "context/app_context.h"
#include "entities/draw_entity.h"
#include "entities/text_entity.h"
#include "geometry/type_codes.h"
#include "text/kd_text.h"
#include "text/text_art_sample.h"
#include "text/text_block.h"

#include "text_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

using text_test::TextEngineTest;

// A two-line Text Art object of `text` with bottom (0, 0)-(100, 0) and top
// (0, 20)-(100, 20).
CTextEntity* MakeTextArt(CKrdDoc& doc, const std::string& text)
{
    CDrawEntity params;
    params.SetTypeCode(BYTE(kTextArtType));
    // One (1, 1) record goes with each byte of the text, font suffix included. At least one is
    // made, so that even an empty string passes a real array.
    const std::vector<CPoint3D> records(std::max<std::size_t>(text.size(), 1), CPoint3D(1, 1, 0));
    // Read before the object is added: the new object takes this id, and the lookup below finds it
    // by that number.
    const int id = doc.GetNextEntityID();
    if (doc.AddTextEntity(&params, text.c_str(), records.data(), int(records.size())) != 1)
        return nullptr;
    auto* art = dynamic_cast<CTextEntity*>(doc.GetEntity(id));
    if (!art)
        return nullptr;
    // The bottom line is added first, so it is child 1 and the top line child 2, the positions the
    // spacing test asks MemberEndX for.
    for (double y : { 0.0, 20.0 }) {
        const CPoint3D line[2] = { CPoint3D(0, y, 0), CPoint3D(100, y, 0) };
        CDrawEntity member;
        member.SetTypeCode(BYTE(kLineType + kMemberTypeOffset));
        doc.AddTextDrawEntity(&member, "", line, 2, art);
    }
    // Thickness 2 goes with two control lines, as in objects that SaveTextArt makes with two
    // lines.
    art->SetLineThickness(2.0f);
    art->RecalcExtents(1, 0);
    return art;
}

// Gives the x of the second point of a control line; positions count from 1. A missing child or
// one with fewer than two points gives -1, which no case expects, so the comparison fails instead
// of reading unset points.
double MemberEndX(CTextEntity& art, int position)
{
    CEntity* member = art.GetChildEntity(position);
    CPoint3D points[2];
    if (!member || member->GetPoints(points, 2, 0) < 2)
        return -1.0;
    return points[1].x;
}

struct SpacingCase {
    const char* name;
    std::string text;
    float spacing;
    // The low byte is the style, which must survive the call. The value 0x101 starts with a higher
    // bit already set, for the case where spacing 1.0 has to clear it.
    int flagsBefore;
    double endX; // where the lines' ends go from 100
    // Follows the spacing, not the stretch: text with nothing before its suffix keeps its lines at
    // 100 but is still marked at 1.5.
    bool bit;
};

// GoogleTest finds this overload by argument lookup and shows the case's name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const SpacingCase& c, std::ostream* os)
{
    *os << c.name;
}

class SpacingStretch : public TextEngineTest, public ::testing::WithParamInterface<SpacingCase> { };

// The lines stretch about the first point of the second (x = 0) by
// ((n - 1) s + 1) / n; n counts characters before the font suffix.
TEST_P(SpacingStretch, StretchesTheLinesAndMarksTheObject)
{
    const SpacingCase& c = GetParam();
    CTextEntity* art = MakeTextArt(doc, c.text);
    ASSERT_NE(art, nullptr);
    art->SetTextArtFlags(c.flagsBefore);
    ApplyCharacterSpacing(*art, c.spacing);
    // The tolerance leaves room for the spacing being a float: 1.2f is not exactly the 1.2 used in
    // the expected value.
    EXPECT_NEAR(MemberEndX(*art, 1), c.endX, 1e-4);
    EXPECT_NEAR(MemberEndX(*art, 2), c.endX, 1e-4);
    EXPECT_EQ((art->GetTextArtFlags() & kTextArtSpacingBit) != 0, c.bit);
    // The style itself is kept.
    EXPECT_EQ(art->GetTextArtFlags() & 0xFF, c.flagsBefore & 0xFF);
}

// Five characters at 1.2 give (4 * 1.2 + 1) / 5 = 1.16, so the ends go to 116. The accented text
// is five bytes but three characters: at 2.0 the factor is 5 / 3, where counting bytes would give
// 9 / 5.
INSTANTIATE_TEST_SUITE_P(TextArt, SpacingStretch,
    ::testing::Values(
        SpacingCase { "FiveCharactersAt120", text_test::WithFont("Hello", "Liberation Sans"), 1.2f,
            1, 100.0 * (4 * 1.2 + 1) / 5, true },
        SpacingCase { "At100NothingAndTheBitGoes", text_test::WithFont("Hello", "Liberation Sans"),
            1.0f, 0x101, 100.0, false },
        SpacingCase { "At115", text_test::WithFont("AB", "Liberation Sans"), 1.15f, 3,
            100.0 * (1.15 + 1) / 2, true },
        SpacingCase { "CharactersNotBytes",
            text_test::WithFont("\xC3\xA9t\xC3\xA9", "Liberation Sans"), 2.0f, 0,
            100.0 * (2 * 2.0 + 1) / 3, true },
        SpacingCase { "NothingBeforeTheSuffixIsNotStretched",
            text_test::WithFont("", "Liberation Sans"), 1.5f, 0, 100.0, true }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextArtSpacing, FactorAndCustomTest)
{
    // With no characters the formula would divide by zero, so the factor has to be a plain 1; a
    // single character has no gap to widen and gives 1 as well.
    EXPECT_DOUBLE_EQ(SpacingStretchFactor(0, 1.5f), 1.0);
    EXPECT_DOUBLE_EQ(SpacingStretchFactor(1, 1.5f), 1.0);
    EXPECT_NEAR(SpacingStretchFactor(5, 1.2f), 1.16, 1e-6);
    EXPECT_FALSE(IsCustomSpacing(1.0f));
    EXPECT_TRUE(IsCustomSpacing(1.15f));
    // The byte \x14 begins the font suffix, so only "Hello" counts. The literal is split because a
    // hex escape would otherwise take in the digits that follow it.
    EXPECT_EQ(CountCharactersBeforeFont("Hello\x14"
                                        "400000000000Arial"),
        5);
    // Without a suffix the count runs to the end of the string: a three-byte character and a digit
    // make 2.
    EXPECT_EQ(CountCharactersBeforeFont("\xE2\x82\xAC"
                                        "1"),
        2);
}

std::vector<std::string> Texts(const TextListBlock& list)
{
    std::vector<std::string> texts;
    for (int i = 0; i < list.count; ++i)
        texts.emplace_back(list.texts[i]);
    return texts;
}

void Fill(TextListBlock& list, const std::vector<std::string>& texts)
{
    // The count doubles as the index of the next free slot, so it has to be zero before the loop
    // starts.
    list = TextListBlock {};
    for (const std::string& text : texts) {
        std::strcpy(list.texts[list.count], text.c_str());
        ++list.count;
    }
}

TEST(TextArtRecentTexts, NewTextIsAppendedAsTheNewest)
{
    TextListBlock list;
    Fill(list, { "one", "two" });
    AddRecentText(list, "three");
    EXPECT_EQ(Texts(list), (std::vector<std::string> { "one", "two", "three" }));
}

TEST(TextArtRecentTexts, AKnownTextMovesToTheNewestPlaceOnceRegardlessOfCase)
{
    TextListBlock list;
    Fill(list, { "Hello", "two", "three" });
    AddRecentText(list, "HELLO");
    // The newest spelling wins: "HELLO" stands at the end and the older "Hello" is gone, while the
    // other two keep their order.
    EXPECT_EQ(Texts(list), (std::vector<std::string> { "two", "three", "HELLO" }));
}

TEST(TextArtRecentTexts, TheTwentyFirstTextDropsTheOldest)
{
    TextListBlock list;
    std::vector<std::string> twenty;
    // Twenty texts, t0 to t19, fill the list, so the next one has to push out t0.
    for (int i = 0; i < 20; ++i)
        twenty.push_back("t" + std::to_string(i));
    Fill(list, twenty);
    AddRecentText(list, "new");
    std::vector<std::string> expected(twenty.begin() + 1, twenty.end());
    expected.push_back("new");
    EXPECT_EQ(Texts(list), expected);
    // An empty text is not recorded. As the list is full, adding it would also have cost t1, which
    // the comparison would show.
    AddRecentText(list, "");
    EXPECT_EQ(Texts(list), expected);
}

TEST(TextArtSizes, TheListHasNineteenSizesUpTo128)
{
    EXPECT_EQ(kTextArtSizes.size(), 19u);
    EXPECT_EQ(kTextArtSizes.back(), 128);
    EXPECT_EQ(kTextArtSizes[15], 60);
}

} // namespace

namespace {

struct BlockCase {
    const char* name;
    std::string text;
    std::vector<std::size_t> sizes; // bytes of each row; 0 for a blank row
};

void PrintTo(const BlockCase& c, std::ostream* os)
{
    *os << c.name;
}

class TextBlockRowsTest : public ::testing::TestWithParam<BlockCase> { };

TEST_P(TextBlockRowsTest, CutsLinesAndPieces)
{
    const BlockCase& c = GetParam();
    const std::vector<std::string> rows = TextBlockRows(c.text);
    std::vector<std::size_t> sizes;
    // Blank rows are recognised by the helper and not by their length, so the test does not depend
    // on what string stands for a blank row.
    for (const std::string& row : rows)
        sizes.push_back(IsBlankTextBlockRow(row) ? 0 : row.size());
    EXPECT_EQ(sizes, c.sizes);
    // Every piece is whole UTF-8.
    for (const std::string& row : rows) {
        if (!row.empty()) {
            // Bytes of the form 10xxxxxx continue a UTF-8 character; a row beginning with one
            // would mean the cut fell inside a character.
            EXPECT_NE(static_cast<unsigned char>(row[0]) & 0xC0, 0x80);
        }
    }
}

std::string Repeat(const std::string& piece, int n)
{
    std::string text;
    for (int i = 0; i < n; ++i)
        text += piece;
    return text;
}

// A row holds at most 200 bytes. In the accented case the text is 1 + 448 + 1 bytes: the first row
// takes "a" and 99 two-byte characters (199, as one more would make 201), the second 100 of them
// (200), the last 25 and "a" (51). A CR LF pair is one break, and an empty text has no rows.
INSTANTIATE_TEST_SUITE_P(TextArt, TextBlockRowsTest,
    ::testing::Values(BlockCase { "ThreeLinesTheSecondEmpty", "One\r\n\r\nThree", { 3, 0, 5 } },
        BlockCase { "LoneLineFeedsAndTabs", "a\tb\nc", { 3, 1 } },
        BlockCase { "A450ByteLine", std::string(450, 'x'), { 200, 200, 50 } },
        BlockCase {
            "PiecesEndOnACharacter", "a" + Repeat("\xC3\xA9", 224) + "a", { 199, 200, 51 } },
        BlockCase { "Nothing", "", {} }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

struct SignCase {
    const char* name;
    int lines;
    double gap, width, height, longest, widthFactor;
    // The stretch is the paper's width over the longest line times the width factor, 30 / (10 *
    // 1.5) = 2 in the second case. A line too long for the paper reduces the height instead and
    // leaves the stretch at 1.
    double expectHeight, expectStep, expectStretch, expectDrop;
};

void PrintTo(const SignCase& c, std::ostream* os)
{
    *os << c.name;
}

class SignFitTest : public ::testing::TestWithParam<SignCase> { };

TEST_P(SignFitTest, FillsThePaper)
{
    const SignCase& c = GetParam();
    const SignFit fit = FitSign(c.lines, c.gap, c.width, c.height, c.longest, c.widthFactor);
    EXPECT_NEAR(fit.height, c.expectHeight, 1e-12);
    EXPECT_NEAR(fit.step, c.expectStep, 1e-12);
    EXPECT_NEAR(fit.stretch, c.expectStretch, 1e-12);
    EXPECT_NEAR(fit.drop, c.expectDrop, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(TextArt, SignFitTest,
    ::testing::Values(
        SignCase { "ThreeLinesGapHalfPaperTen", 3, 0.5, 20, 10, 5, 1, 2.5, 3.75, 4, 0 },
        SignCase { "AShortLongestLineFillsTheWidth", 2, 0, 30, 10, 10, 1.5, 5, 5, 2, 0 },
        // 40 wide at height 5 on paper 20 wide: half the height, dropped
        // to the middle.
        SignCase { "ATooLongLineShrinksAndCentres", 2, 0, 20, 10, 40, 1, 2.5, 2.5, 1, 2.5 },
        SignCase { "AWidthFactorOfNothingStretchesNothing", 1, 0.5, 20, 10, 5, 0, 10, 15, 1, 0 },
        SignCase { "LinesOfNoLengthStretchNothing", 2, 0, 20, 10, -20, 1, 5, 5, 1, 0 }),
    [](const auto& info) { return std::string(info.param.name); });

// Text Block's rubber band: the outline of the block the command will
// place, at text size 10 and line spacing 0.5 (rows 15 apart).
class TextBlockBandTest : public TextEngineTest {
protected:
    TextBlockBandTest()
    {
        settings.SetTextSize(10.0);
        settings.SetTextLineSpacing(0.5);
        settings.SetTextAngle(0.0);
        // The kept measure lives outside the fixture, so it is cleared before and after each test
        // to stop one test's measure reaching the next.
        SetTextBlockCacheCount(0);
    }
    ~TextBlockBandTest() override { SetTextBlockCacheCount(0); }
    // The band's five corners for the block text at the points.
    std::vector<CPoint3D> Band(const char* text, std::vector<CPoint3D> points, int align = 0)
    {
        settings.SetTextBlockText(text);
        settings.SetTextJustification(align);
        const int count = int(points.size());
        // The band writes its corners back over the points it was given, so the array needs more
        // room than the one or two input points; the count taken above still tells how many were
        // real.
        points.resize(8);
        text_test::Canvas canvas(200, 200);
        DrawTextBlockCommandBand(&canvas.dc, &view, doc, points.data(), count);
        inked = canvas.Ink();
        return std::vector<CPoint3D>(points.begin(), points.begin() + 5);
    }
    // The width of one row as the engine measures the text it places.
    double RowWidth(const char* row)
    {
        // Measures apart from the band's cache, so tests can hold a cached width against a fresh
        // one. At angle 0 the first edge is level and its x difference is the full width.
        CKdText engine(&doc, &view, row, 0, nullptr, 0, 0);
        engine.SetAngle(0.0);
        engine.SetAlign(0);
        CPoint3D corners[5];
        int one = 1;
        engine.MeasureText(corners, &one, 0);
        return corners[1].x - corners[0].x;
    }
    int inked = 0;
};

TEST_F(TextBlockBandTest, OutlinesTheWidestRowAndEveryRow)
{
    // Three lines, the second empty: three rows.
    const std::vector<CPoint3D> band = Band("Hi\r\n\r\nHello there", { { 20, 150, 0 } });
    const double wide = RowWidth("Hello there");
    // Makes sure the widest row is not the first one, so a band measured from the first row alone
    // would fail.
    ASSERT_GT(wide, RowWidth("Hi"));
    const double x[5] = { 20, 20 + wide, 20 + wide, 20, 20 };
    // Three rows of 15 reach 45 down, the empty one included; the fifth corner repeats the first
    // to close the outline.
    const double y[5] = { 150, 150, 150 - 45, 150 - 45, 150 };
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(band[std::size_t(i)].x, x[i], 1e-9) << i;
        EXPECT_NEAR(band[std::size_t(i)].y, y[i], 1e-9) << i;
    }
    EXPECT_GT(inked, 50) << "the outline is drawn";
}

TEST_F(TextBlockBandTest, LongLinesCountTheirRows)
{
    // 450 bytes: rows of 200, 200 and 50, as the command places them.
    const std::string line(450, 'x');
    const std::vector<CPoint3D> band = Band(line.c_str(), { { 0, 0, 0 } });
    EXPECT_NEAR(band[3].y, -45.0, 1e-9);
    EXPECT_NEAR(band[1].x, RowWidth(std::string(200, 'x').c_str()), 1e-9);
}

TEST_F(TextBlockBandTest, AlignmentMovesTheOutlineBackAlongTheText)
{
    const double wide = RowWidth("Hello");
    for (const int align : { 1, 2 }) {
        // Each alignment starts like a new command, so its outline cannot come from the measure
        // kept for the one before.
        SetTextBlockCacheCount(0);
        const std::vector<CPoint3D> band = Band("Hello", { { 100, 100, 0 } }, align);
        EXPECT_NEAR(band[0].x, 100 - wide * (align == 1 ? 0.5 : 1.0), 1e-9) << align;
        EXPECT_NEAR(band[1].x, 100 + wide * (align == 1 ? 0.5 : 0.0), 1e-9) << align;
    }
}

TEST_F(TextBlockBandTest, ASecondPointTurnsTheBlock)
{
    const double wide = RowWidth("Hello");
    const std::vector<CPoint3D> band = Band("Hello", { { 50, 50, 0 }, { 50, 80, 0 } });
    // Along +y; the rows go on to the right of it.
    EXPECT_NEAR(band[1].x, 50, 1e-9);
    EXPECT_NEAR(band[1].y, 50 + wide, 1e-9);
    // With the text running up, the direction from row to row turns from down to right, so one row
    // of 15 shows in x.
    EXPECT_NEAR(band[3].x, 50 + 15, 1e-9);
    EXPECT_NEAR(band[3].y, 50, 1e-9);
}

// The measure is kept between moves: planted in the cache, it is what the
// band shows until the text changes or a command starts.
TEST_F(TextBlockBandTest, KeptMeasureServesUntilTheTextChangesOrACommandStarts)
{
    const double wide = RowWidth("Hello, wide world");
    Band("Hello", { { 10, 100, 0 } });
    // A kept measure is valid only for the number of points it was made with: one point here, so
    // asking for two fails.
    EXPECT_TRUE(IsTextBlockCacheValid(1));
    EXPECT_FALSE(IsTextBlockCacheValid(2));
    // A width that no measuring of this text is expected to give, so finding it in the next band
    // shows that the cache was used. The band's origin must still follow the new point.
    GetTextBlockCache().width = 77;
    std::vector<CPoint3D> band = Band("Hello", { { 30, 90, 0 } });
    EXPECT_NEAR(band[0].x, 30, 1e-9);
    EXPECT_NEAR(band[1].x, 30 + 77, 1e-9) << "kept";
    EXPECT_NEAR(band[3].y, 90 - 15, 1e-9);
    band = Band("Hello, wide world", { { 30, 90, 0 } });
    EXPECT_NEAR(band[1].x - band[0].x, wide, 1e-9) << "a new text is measured";
    // Planted again with the text left unchanged, so that only the reset of the count can cause
    // the new measuring.
    GetTextBlockCache().width = 77;
    SetTextBlockCacheCount(0);
    band = Band("Hello, wide world", { { 30, 90, 0 } });
    EXPECT_NEAR(band[1].x - band[0].x, wide, 1e-9) << "a command start forgets";
}

// A kept measure still turns toward a moving second point.
TEST_F(TextBlockBandTest, KeptMeasureTurnsWithTheSecondPoint)
{
    const double wide = RowWidth("Hello");
    Band("Hello", { { 50, 50, 0 }, { 50, 80, 0 } });
    ASSERT_TRUE(IsTextBlockCacheValid(2));
    const std::vector<CPoint3D> band = Band("Hello", { { 50, 50, 0 }, { 20, 50, 0 } });
    // The second point now lies to the left, a half turn: the text runs toward -x and its rows go
    // on upward.
    EXPECT_NEAR(band[1].x, 50 - wide, 1e-9);
    EXPECT_NEAR(band[1].y, 50, 1e-9);
    EXPECT_NEAR(band[3].y, 50 + 15, 1e-9);
}

TEST_F(TextBlockBandTest, NoTextDrawsNothing)
{
    Band("", { { 10, 100, 0 } });
    EXPECT_EQ(inked, 0);
    EXPECT_FALSE(IsTextBlockCacheValid(1));
}

TEST(SignLinesTest, ATrailingBreakAddsAnEmptyLastLine)
{
    // Each CR LF pair counts as one break, so two of them make three lines. A lone CR or LF breaks
    // as well, and an empty text gives no lines instead of one empty line.
    EXPECT_EQ(SignLines("A\r\nB\r\n"), (std::vector<std::string> { "A", "B", "" }));
    EXPECT_EQ(SignLines("A\rB\nC"), (std::vector<std::string> { "A", "B", "C" }));
    EXPECT_TRUE(SignLines("").empty());
}

} // namespace
