// The Text Art dialog's own work: the character spacing stretch of its
// sample and the recent-text list.
#include "context/app_context.h"
#include "entities/draw_entity.h"
#include "entities/text_entity.h"
#include "geometry/type_codes.h"
#include "text/text_art_sample.h"
#include "text/text_block.h"

#include "text_test_support.h"

#include <gtest/gtest.h>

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
    const std::vector<CPoint3D> records(std::max<std::size_t>(text.size(), 1), CPoint3D(1, 1, 0));
    const int id = doc.GetNextEntityID();
    if (doc.AddTextEntity(&params, text.c_str(), records.data(), int(records.size())) != 1)
        return nullptr;
    auto* art = dynamic_cast<CTextEntity*>(doc.GetEntity(id));
    if (!art)
        return nullptr;
    for (double y : { 0.0, 20.0 }) {
        const CPoint3D line[2] = { CPoint3D(0, y, 0), CPoint3D(100, y, 0) };
        CDrawEntity member;
        member.SetTypeCode(BYTE(kLineType + kMemberTypeOffset));
        doc.AddTextDrawEntity(&member, "", line, 2, art);
    }
    art->SetLineThickness(2.0f);
    art->RecalcExtents(1, 0);
    return art;
}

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
    int flagsBefore;
    double endX; // where the lines' ends go from 100
    bool bit;
};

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
    EXPECT_NEAR(MemberEndX(*art, 1), c.endX, 1e-4);
    EXPECT_NEAR(MemberEndX(*art, 2), c.endX, 1e-4);
    EXPECT_EQ((art->GetTextArtFlags() & kTextArtSpacingBit) != 0, c.bit);
    // The style itself is kept.
    EXPECT_EQ(art->GetTextArtFlags() & 0xFF, c.flagsBefore & 0xFF);
}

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
    EXPECT_DOUBLE_EQ(SpacingStretchFactor(0, 1.5f), 1.0);
    EXPECT_DOUBLE_EQ(SpacingStretchFactor(1, 1.5f), 1.0);
    EXPECT_NEAR(SpacingStretchFactor(5, 1.2f), 1.16, 1e-6);
    EXPECT_FALSE(IsCustomSpacing(1.0f));
    EXPECT_TRUE(IsCustomSpacing(1.15f));
    EXPECT_EQ(CountCharactersBeforeFont("Hello\x14"
                                        "400000000000Arial"),
        5);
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
    EXPECT_EQ(Texts(list), (std::vector<std::string> { "two", "three", "HELLO" }));
}

TEST(TextArtRecentTexts, TheTwentyFirstTextDropsTheOldest)
{
    TextListBlock list;
    std::vector<std::string> twenty;
    for (int i = 0; i < 20; ++i)
        twenty.push_back("t" + std::to_string(i));
    Fill(list, twenty);
    AddRecentText(list, "new");
    std::vector<std::string> expected(twenty.begin() + 1, twenty.end());
    expected.push_back("new");
    EXPECT_EQ(Texts(list), expected);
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
    for (const std::string& row : rows)
        sizes.push_back(IsBlankTextBlockRow(row) ? 0 : row.size());
    EXPECT_EQ(sizes, c.sizes);
    // Every piece is whole UTF-8.
    for (const std::string& row : rows) {
        if (!row.empty()) {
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

TEST(SignLinesTest, ATrailingBreakAddsAnEmptyLastLine)
{
    EXPECT_EQ(SignLines("A\r\nB\r\n"), (std::vector<std::string> { "A", "B", "" }));
    EXPECT_EQ(SignLines("A\rB\nC"), (std::vector<std::string> { "A", "B", "C" }));
    EXPECT_TRUE(SignLines("").empty());
}

} // namespace
