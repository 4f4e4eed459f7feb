// Choosing the current font by its face name, the font tag of text strings
// and taking a dimension's style over.
#include "app_test_support.h"

#include "../entities/test_entity.h"
#include "../support/drawing_window.h"
#include "geometry/dimension_points.h"
#include "platform/gdi_objects.h"

#include <QFontDatabase>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using app_test::AppTest;

namespace {

// Starts a font tag inside a text. Ten digits follow it, three for the weight, one for italic,
// three for the character set and three for the pitch and family, and then the face name up to the
// end.
const char kTag = '\x14';

// A dimension of `type` with `count` points; the points themselves are
// passed beside it, as the attribute-copy command passes them.
std::unique_ptr<CTestEntity> Dimension(char type, int count, float lineScale = 1.0f)
{
    auto entity = std::make_unique<CTestEntity>();
    entity->SetTypeCode(BYTE(type));
    entity->SetPointCount(short(count));
    entity->SetLineScale(lineScale);
    return entity;
}

} // namespace

TEST_F(AppTest, FontTagsAreAppendedWhole)
{
    // Starting from a copy of the default font keeps its face, which is why the expected tag ends
    // in Arial.
    LOGFONT font = app->defaultFont;
    font.lfWeight = 700;
    font.lfItalic = 1;
    font.lfCharSet = 0;
    font.lfPitchAndFamily = 34;
    app->SetDefaultFont(font);
    // The digits split as 700, 1, 000 and 034. The tag character is joined on as its own string
    // because a hex escape written directly before digits would take them in as part of itself.
    const std::string tag = std::string(1, kTag) + "7001000034Arial";

    CString shortText = "Hello";
    app->AppendFontTag(shortText);
    EXPECT_EQ(std::string(shortText.GetString()), "Hello" + tag);

    // The tag is 1 + 10 + 5 = 16 bytes, so 250 + 16 would pass the limit of 254. The text gives
    // way, not the tag: 238 of the x's stay and the tag follows them complete.
    CString longText(std::string(250, 'x').c_str());
    app->AppendFontTag(longText);
    EXPECT_EQ(longText.GetLength(), 254);
    EXPECT_EQ(std::string(longText.GetString()).substr(254 - tag.size()), tag);

    // Already tagged: unchanged whatever font is current.
    CString tagged = shortText;
    app->SetDefaultFontStyle(0);
    app->AppendFontTag(tagged);
    EXPECT_EQ(tagged, shortText);
}

// The dimensions built from definition points ask the application for the
// tag of the current font to end their style texts with.
TEST_F(AppTest, DimensionsBuiltFromPointsEndWithTheCurrentFontTag)
{
    LOGFONT font = app->defaultFont;
    font.lfWeight = 700;
    font.lfItalic = 0;
    font.lfCharSet = 0;
    font.lfPitchAndFamily = 34;
    app->SetDefaultFont(font);
    const std::string tag = std::string(1, kTag) + "7000000034Arial";

    // Read down the columns, these are twelve points: P0 is (0, 0), P1 is (10, 0), P2 is (0, 5)
    // and so on. The unused places stay zero but still count towards the twelve.
    std::vector<double> x { 0, 10, 0, 0, 10, 10, 0, 2, 0, 0, 0, 0 };
    std::vector<double> y { 0, 0, 5, 0, 5, 0, 0, 0, 0, 0, 0, 0 };
    std::vector<double> z(12, 0.0);
    int type = 0;
    int count = 0;
    CString linear;
    ASSERT_EQ(BuildLinearDimensionFromPoints(&type, x, y, z, &count, linear), 1);
    const std::string linearText = linear.GetString();
    // The sizes are unsigned, so a text shorter than the tag would wrap the subtraction below and
    // make substr throw. Being strictly longer also shows that style text stands before the tag.
    ASSERT_GT(linearText.size(), tag.size());
    EXPECT_EQ(linearText.substr(linearText.size() - tag.size()), tag);

    std::vector<double> ax { 0, 10, 0, 0, 0, 0, 0, 0, 2 };
    std::vector<double> ay { 0, 0, 10, 0, 0, 0, 0, 0, 0 };
    std::vector<double> az(9, 0.0);
    CString angular;
    ASSERT_EQ(BuildAngularDimensionFromPoints(&type, ax, ay, az, 9, angular), 1);
    const std::string angularText = angular.GetString();
    ASSERT_GT(angularText.size(), tag.size());
    EXPECT_EQ(angularText.substr(angularText.size() - tag.size()), tag);
    // The search runs from the front, so finding the tag character at the start of the last tag
    // proves that the text holds no earlier one.
    EXPECT_EQ(angularText.find(kTag), angularText.size() - tag.size());
}

TEST_F(AppTest, FontTagsAreApplied)
{
    // Each row gives a text and the font expected after reading it. In the first, 6001128034 reads
    // as weight 600, italic 1, character set 128 and pitch 034, and the weight comes out as 700.
    // In the last, 29 letters and two 2-byte characters make 33 bytes; 29 + 2 = 31 fit, so the cut
    // falls between characters and not inside one.
    const struct {
        const char* name;
        std::string text;
        LONG weight;
        BYTE italic;
        BYTE charset;
        const char* face;
    } cases[] = {
        { "weight 600 italic is bold italic",
            "abc" + std::string(1, kTag) + "6001128034Times New Roman", 700, 1, 128,
            "Times New Roman" },
        { "plain", std::string(1, kTag) + "4000000034Courier", 400, 0, 0, "Courier" },
        { "no tag changes nothing", "abc", 400, 0, 0, "Arial" },
        { "a tag too short for its digits is not read", "abc" + std::string(1, kTag) + "70", 400, 0,
            0, "Arial" },
        { "letters for digits are not read", std::string(1, kTag) + "7x01000034Mono", 400, 0, 0,
            "Arial" },
        { "a face longer than 31 bytes is cut",
            std::string(1, kTag) + "4000000034" + std::string(29, 'F') + "\xC3\xA9\xC3\xA9", 400, 0,
            0, "FFFFFFFFFFFFFFFFFFFFFFFFFFFFF\xC3\xA9" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from the same font, since the rows whose tag is not read expect the
        // starting weight, slant and face to be still there.
        app->defaultFont = AppSettings::MakeDefaultLogFont();
        app->defaultFont.lfCharSet = 0;
        app->ApplyFontTag(c.text.c_str());
        EXPECT_EQ(app->defaultFont.lfWeight, c.weight);
        EXPECT_EQ(app->defaultFont.lfItalic, c.italic);
        EXPECT_EQ(app->defaultFont.lfCharSet, c.charset);
        EXPECT_STREQ(app->defaultFont.lfFaceName, c.face);
    }
}

TEST_F(AppTest, FontStylesOutsideTheFourChangeNothing)
{
    // Style 3 gives weight 700 with italic, so the call with 5 has a state to spoil if it were not
    // ignored.
    app->SetDefaultFontStyle(3);
    app->SetDefaultFontStyle(5);
    EXPECT_EQ(app->defaultFont.lfWeight, 700);
    EXPECT_EQ(app->defaultFont.lfItalic, 1);
}

TEST_F(AppTest, ToleranceIsReadOnlyFromAStringLongEnough)
{
    // Twelve codes, "+", two three-digit numbers, then the tolerance texts.
    CString full = CString(std::string(12, '(').c_str()) + "+001025" + "\x03+0.02" + "\x04-0.03";
    // Twelve points go with the twelve codes at the head of the string. The second number after
    // the plus sign is the size in hundredths, so 025 gives 0.25. Character 3 leads in the upper
    // text and character 4 the lower one, and having both makes the type 2.
    const auto dimension = Dimension('K', 12);
    app->TakeDimTolerance(*dimension, full);
    EXPECT_DOUBLE_EQ(app->GetDimTolerSize(), 0.25);
    EXPECT_EQ(app->dimAffix[kDimLinear].tolerType, 2);
    EXPECT_STREQ(app->dimAffix[kDimLinear].toler2D, "-0.03");
    EXPECT_STREQ(app->dimAffix[kDimLinear].toler2U, "+0.02");

    // With character 4 alone the text is a single symmetric tolerance, type 1. The literal is
    // broken before 0.1 because the hex escape would otherwise run on into the digit 0.
    CString symmetric = CString(std::string(12, '(').c_str()) + "+001050"
        + "\x04\xC2\xB1"
          "0.1";
    app->TakeDimTolerance(*dimension, symmetric);
    EXPECT_EQ(app->dimAffix[kDimLinear].tolerType, 1);
    EXPECT_STREQ(app->dimAffix[kDimLinear].toler1,
        "\xC2\xB1"
        "0.1");
    EXPECT_DOUBLE_EQ(app->GetDimTolerSize(), 0.5);

    // Too short to hold the size digits: the size stays.
    CString cut = "((+00";
    app->TakeDimTolerance(*dimension, cut);
    EXPECT_DOUBLE_EQ(app->GetDimTolerSize(), 0.5);
    // The type is still set from the short string, to 0 for no tolerance text, although the size
    // keeps its earlier 0.5.
    EXPECT_EQ(app->dimAffix[kDimLinear].tolerType, 0);
}

TEST_F(AppTest, AffixesMatchTheStoredTexts)
{
    app->dimAffix[kDimLinear].suffix[3] = "mm";
    app->dimAffix[kDimLinear].prefix[2] = "Ref";
    // Character 1 leads in the prefix and character 2 the suffix. The suffix has to end at
    // character 3, where the tolerance begins, or it would not equal the stored "mm".
    CString style = CString(std::string(12, '(').c_str()) + "+000000" + "\x01Ref\x02mm\x03+1";
    app->TakeDimAffixes(*Dimension('K', 12), style);
    EXPECT_EQ(app->GetDimPreIndex(), 2);
    EXPECT_EQ(app->GetDimSufIndex(), 3);

    // The indexes are 2 and 3 from the call before, so the zeros below show that texts matching
    // nothing reset them.
    CString unknown = CString(std::string(12, '(').c_str()) + "+000000" + "\x01Zzz\x02Yyy";
    app->TakeDimAffixes(*Dimension('K', 12), unknown);
    EXPECT_EQ(app->GetDimPreIndex(), 0);
    EXPECT_EQ(app->GetDimSufIndex(), 0);
}

TEST_F(AppTest, ExtensionStyleSkipsAZeroReferenceDistance)
{
    std::vector<CPoint3D> points(12);
    // Point i lies at x = i, so a distance is the difference of the indexes: the gap is 2 / 1 and
    // the overshoot 4 / 1.
    for (int i = 0; i < 12; ++i)
        points[size_t(i)] = { double(i), 0, 0 };
    // Type 1 (no character 6): gap d(P0, P2) / d(P10, P11), overshoot d(P3, P7) / D.
    app->TakeDimExtensionStyle(*Dimension('K', 12), "((((((", points.data());
    EXPECT_EQ(app->dimExtType, 1);
    EXPECT_DOUBLE_EQ(app->GetDimExtGap(), 2.0);
    EXPECT_DOUBLE_EQ(app->GetDimExtOvershoot(), 4.0);

    // Makes d(P10, P11) zero, the divisor of both ratios. The gap is set to 1.5 first so that a
    // kept value can be told from the 2.0 read above.
    points[11] = points[10];
    app->SetDimExtGap(1.5);
    app->TakeDimExtensionStyle(*Dimension('K', 12), "((((((", points.data());
    EXPECT_DOUBLE_EQ(app->GetDimExtGap(), 1.5);
    EXPECT_TRUE(std::isfinite(app->GetDimExtOvershoot()));

    // Too few points for the kind's indexes: nothing is read.
    app->TakeDimExtensionStyle(*Dimension('K', 4), "(((\x06", points.data());
    EXPECT_DOUBLE_EQ(app->GetDimExtLength(), 2.0);
}

TEST_F(AppTest, TextStyleTakesTheCodesAndTheHeight)
{
    std::vector<CPoint3D> points(12);
    points[10] = { 0, 0, 0 };
    points[11] = { 3, 4, 0 };
    // Codes: precision 2, -, format 1, 1 and 2 for the location, orientation 1.
    const CString style = "*(),*)";
    // A code's value is its distance from the character "(": "*" is 2, ")" is 1 and "," is 4. The
    // two location codes are therefore 4 and 2, giving 3 * 4 + 2 - 4 = 10. The height is d(P10,
    // P11), the 5 of a 3-4-5 triangle.
    app->TakeDimTextStyle(*Dimension('K', 12), style, points.data());
    EXPECT_EQ(app->GetDimTextPrecision(), 2);
    EXPECT_EQ(app->GetDimTextFormat(), 1);
    EXPECT_EQ(app->GetDimTextLocation(), 3 * 4 + 2 - 4);
    EXPECT_EQ(app->GetDimTextOrientation(), 1);
    EXPECT_DOUBLE_EQ(app->GetDimTextSize(), 5.0);

    // A height equal to the current text size is kept as 0 rather than as a size of its own.
    app->SetTextSize(5.0);
    app->TakeDimTextStyle(*Dimension('K', 12), style, points.data());
    EXPECT_DOUBLE_EQ(app->GetDimTextSize(), 0.0);
}

TEST_F(AppTest, ArrowStyleTakesTheTypeAndTheLineScale)
{
    // The second code, "+", is 3 and becomes the arrow type; the seventh, "*", is 2 and becomes
    // the line position. The arrow size is the entity's line scale.
    app->TakeDimArrowStyle(*Dimension('K', 12, 2.5f), "(+((((*");
    EXPECT_EQ(app->GetDimArrowType(), 3);
    EXPECT_DOUBLE_EQ(app->GetDimArrowSize(), 2.5);
    EXPECT_EQ(app->GetDimLinePosition(), 2);
}

namespace {

// The current font chosen by its face name, with a drawing window open.
class FontFaceTest : public test_support::DrawingWindowTest { };

LOGFONT SomeFont()
{
    LOGFONT font {};
    font.lfHeight = -13;
    font.lfWeight = 700;
    font.lfItalic = 1;
    // The character set and the pitch are values no successful choice below produces, so a field
    // left alone cannot pass for one that was set.
    font.lfCharSet = 77;
    font.lfPitchAndFamily = 99;
    std::strcpy(font.lfFaceName, "Before");
    return font;
}

TEST_F(FontFaceTest, AnOutlineFamilyOfExactlyTheNameBecomesTheCurrentFont)
{
    // The name has to match in case too: the third row differs from the first only in its capitals
    // and is not found. The pitch column is compared only where the family is found.
    const struct {
        const char* name;
        const char* family;
        bool found;
        BYTE pitchAndFamily;
    } cases[] = {
        { "proportional", "DejaVu Sans", true, VARIABLE_PITCH },
        { "fixed pitch", "DejaVu Sans Mono", true, FIXED_PITCH | FF_MODERN },
        { "other case", "dejavu sans", false, 0 },
        { "unknown", "No Such Family", false, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A skip leaves the whole test, not just this row, so the rows after it do not run either.
        if (c.found && !QFontDatabase::families().contains(c.family))
            GTEST_SKIP() << c.family << " is not installed";
        app->SetDefaultFont(SomeFont());
        app->SetCurrentFontFace(c.family);
        LOGFONT font {};
        app->GetCurrentFont(font);
        // Size, weight and slant stay as they were.
        EXPECT_EQ(font.lfHeight, -13);
        EXPECT_EQ(font.lfWeight, 700);
        EXPECT_EQ(font.lfItalic, 1);
        if (c.found) {
            EXPECT_STREQ(font.lfFaceName, c.family);
            EXPECT_EQ(font.lfCharSet, ANSI_CHARSET);
            EXPECT_EQ(font.lfPitchAndFamily, c.pitchAndFamily);
        } else {
            EXPECT_STREQ(font.lfFaceName, "Before");
            EXPECT_EQ(font.lfCharSet, 77);
            EXPECT_EQ(font.lfPitchAndFamily, 99);
        }
    }
}

} // namespace

// Without a drawing window there is no font list to choose from.
TEST_F(AppTest, WithoutADrawingTheFaceNameChangesNothing)
{
    LOGFONT font = SomeFont();
    app->SetDefaultFont(font);
    // The same name is accepted when a drawing window is open.
    app->SetCurrentFontFace("DejaVu Sans");
    app->GetCurrentFont(font);
    EXPECT_STREQ(font.lfFaceName, "Before");
}
