// The dimension engine's set-up for each command, its font and font tag,
// and measuring texts against the font file as fontTools reads it.
#include "dimension/kd_dim.h"

#include "platform/glyph_outline.h"
#include "platform/resources.h"

#include <QByteArray>
#include <QString>

#include "../text/glyph_reference.h"
#include "../text/text_test_support.h"
#include "dim_test_support.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using dim_test::DimTest;
using dim_test::kArialTag;

// Every group gets values of its own, so a command that reads the wrong
// group shows it.
const std::string kGroupProfile = "[Dimension]\n"
                                  "DimTextPrecision=2\nDimTextFormat=1\nDimTextOrientation=1\n"
                                  "DimTextLocation=4\nDimPreIndex=1\nDimToler1=L\n"
                                  "DimATextPrecision=5\nDimATextFormat=3\nDimATextLocation=2\n"
                                  "DimAPreIndex=2\nDimAToler1=A\n"
                                  "DimArTextPrecision=6\nDimARToler1=AR\n"
                                  "DimPrTextPrecision=7\nDimPRToler1=PR\n"
                                  "DimCoTextPrecision=8\nDimCOToler1=CO\n"
                                  "DimRpTextPrecision=9\nDimRPToler1=RP\n"
                                  "DimChTextPrecision=10\nDimCHToler1=CH\n"
                                  "DimDiTextPrecision=11\nDimDToler1=D\n"
                                  "DimRaTextPrecision=12\nDimRToler1=R\n"
                                  "DimPuTextOrientation=3\nDimPuTextLocation=5\n"
                                  "DimLineOffset=7.5\n";

// One row of the command table: the command id and the members expected after the constructor has
// run. The prefix list is given as a function because the table is built without an application
// object; the test calls it with the one it has loaded.
struct CommandCase {
    const char* name;
    WORD command;
    int precision;
    const char* toler1;
    std::function<CString*(CKrdApp&)> prefixes;
    WORD layoutFlags;
    double lineOffset;
};

// GoogleTest finds this by argument type and prints the row's name in a failure instead of its raw
// bytes.
void PrintTo(const CommandCase& c, std::ostream* os)
{
    *os << c.name;
}

class DimSetupTest : public DimTest, public ::testing::WithParamInterface<CommandCase> { };

TEST_P(DimSetupTest, LoadsTheGroupOfTheCommand)
{
    const CommandCase& c = GetParam();
    // The profile and the current command must both be in place before the engine is built, since
    // the checks look at what its constructor has taken from them.
    Load("", kGroupProfile);
    doc.SetCurrentCommand(c.command);
    CKdDim dim(&doc, &view, "", nullptr);
    EXPECT_EQ(dim.m_nCommand, c.command);
    EXPECT_EQ(dim.m_nPrecision, c.precision);
    EXPECT_STREQ(dim.m_strToler1, c.toler1);
    // Compares addresses: the engine must point at the application's own list for that group, and
    // an equal copy would fail.
    EXPECT_EQ(dim.m_pPrefixList, c.prefixes(*app));
    EXPECT_EQ(dim.m_wLayoutFlags, c.layoutFlags);
    EXPECT_EQ(dim.m_dLineOffset, c.lineOffset);
    // The shared values, for every command.
    EXPECT_EQ(dim.m_nArrowType, 4);
    // The group profile sets none of these values, so they must come out the same whichever group
    // the command selects.
    EXPECT_EQ(dim.m_dTolerSize, 0.5);
    EXPECT_EQ(dim.m_dExtGap, 1.0);
    EXPECT_EQ(dim.m_nExtType, 1);
    EXPECT_EQ(dim.m_bEmit, 0);
    EXPECT_EQ(dim.m_bStatic, 0);
}

// A named function because several rows share it, including the one for a command outside the
// dimension groups.
CString* Linear(CKrdApp& a)
{
    return a.GetDimPrefixList();
}

// The precisions run from 5 to 12 for the groups that have their own, and 2 marks the linear one.
// Although the profile sets DimLineOffset for the whole section, only Baseline may show 7.5; the
// other rows must keep 0. DistanceOnly alone has layout flags, 15.
INSTANTIATE_TEST_SUITE_P(Commands, DimSetupTest,
    ::testing::Values(CommandCase { "Linear", 10120, 2, "L", Linear, 0, 0.0 },
        CommandCase { "DistanceOnly", 10316, 2, "L", Linear, 15, 0.0 },
        CommandCase { "Baseline", 10590, 2, "L", Linear, 0, 7.5 },
        CommandCase { "Extended", 10069, 2, "L", Linear, 0, 0.0 },
        CommandCase {
            "Angular", 10121, 5, "A", [](CKrdApp& a) { return a.GetDimAPrefixList(); }, 0, 0.0 },
        CommandCase {
            "Arc", 10172, 6, "AR", [](CKrdApp& a) { return a.GetDimARPrefixList(); }, 0, 0.0 },
        CommandCase { "Progressive", 10161, 7, "PR",
            [](CKrdApp& a) { return a.GetDimPRPrefixList(); }, 0, 0.0 },
        CommandCase { "Coordinates", 10181, 8, "CO",
            [](CKrdApp& a) { return a.GetDimCOPrefixList(); }, 0, 0.0 },
        CommandCase { "RadiusProgressive", 10162, 9, "RP",
            [](CKrdApp& a) { return a.GetDimRPPrefixList(); }, 0, 0.0 },
        CommandCase {
            "Chamfer", 10178, 10, "CH", [](CKrdApp& a) { return a.GetDimCHPrefixList(); }, 0, 0.0 },
        CommandCase {
            "Diameter", 10179, 11, "D", [](CKrdApp& a) { return a.GetDimDPrefixList(); }, 0, 0.0 },
        CommandCase {
            "Radius", 10180, 12, "R", [](CKrdApp& a) { return a.GetDimRPrefixList(); }, 0, 0.0 },
        // Any other command: only the shared and the linear affix values.
        CommandCase { "SelectMode", 10000, 0, "L", Linear, 0, 0.0 }),
    [](const ::testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.name); });

// The profile gives the linear group format 1, orientation 1 and location 4, so zeros here prove
// that those values were not read. The prefix index is the exception: DimPreIndex=1 comes through.
TEST_F(DimTest, OtherCommandsLeaveTheKindMembersAtTheirStart)
{
    Load("", kGroupProfile);
    doc.SetCurrentCommand(10000);
    CKdDim dim(&doc, &view, "", nullptr);
    EXPECT_EQ(dim.m_nFormat, 0);
    EXPECT_EQ(dim.m_nTextOrientation, 0);
    EXPECT_EQ(dim.m_nTextLocation, 0);
    EXPECT_EQ(dim.m_nPrefix, 1); // the linear index
    EXPECT_EQ(dim.m_nOutPoints, 0);
    EXPECT_EQ(dim.m_dBalloonSize, 0.0);
}

// Both texts are set before either engine is built, so each command has to pick its own: 10015
// takes the pullout text and 10014 the text content. Orientation 3 and location 5 come from the
// DimPu keys of the profile.
TEST_F(DimTest, PulloutAndBalloonTakeTheirTexts)
{
    Load("", kGroupProfile);
    app->SetPulloutText("note");
    app->SetTextContent("7");
    app->SetBalloonSize(3.5);
    doc.SetCurrentCommand(10015);
    CKdDim pullout(&doc, &view, "", nullptr);
    EXPECT_STREQ(pullout.m_szText, "note");
    EXPECT_EQ(pullout.m_nTextOrientation, 3);
    EXPECT_EQ(pullout.m_nTextLocation, 5);
    EXPECT_STREQ(pullout.m_strStyle, "");
    doc.SetCurrentCommand(10014);
    CKdDim balloon(&doc, &view, "", nullptr);
    EXPECT_STREQ(balloon.m_szText, "7");
    EXPECT_EQ(balloon.m_dBalloonSize, 3.5);
}

// The size is kept as text because it is pasted into the profile, while the unit and the expected
// height are numbers.
struct HeightCase {
    const char* name;
    const char* dimTextSize;
    double drawingUnit;
    double expected;
};

void PrintTo(const HeightCase& c, std::ostream* os)
{
    *os << c.name;
}

class DimHeightTest : public DimTest, public ::testing::WithParamInterface<HeightCase> { };

TEST_P(DimHeightTest, TextHeight)
{
    const HeightCase& c = GetParam();
    Load("", std::string("[Dimension]\nDimTextSize=") + c.dimTextSize + "\n");
    // Set for each row so that the fallback is visible: a size of 0 must give 16 as it stands, not
    // 16 * 2.54 = 40.64. A non-zero size ignores it and is multiplied by the unit: 2 * 2.54 =
    // 5.08.
    app->SetTextSize(16.0);
    doc.SetDrawingUnit(c.drawingUnit);
    CKdDim dim(&doc, &view, "", nullptr);
    EXPECT_DOUBLE_EQ(dim.m_dTextHeight, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Sizes, DimHeightTest,
    ::testing::Values(HeightCase { "ZeroTakesTheTextSizeUnscaled", "0", 2.54, 16.0 },
        HeightCase { "TwoAtUnit254", "2", 2.54, 5.08 }, HeightCase { "TwoAtUnit1", "2", 1.0, 2.0 }),
    [](const ::testing::TestParamInfo<HeightCase>& info) { return std::string(info.param.name); });

// One value lies beyond each end of the range: 99 comes down to 15 and -40 comes up to -7. The two
// commands read different keys, so the linear and the angular group are both covered.
TEST_F(DimTest, PrecisionsFromFilesAreClamped)
{
    Load("", "[Dimension]\nDimTextPrecision=99\nDimATextPrecision=-40\n");
    doc.SetCurrentCommand(10120);
    EXPECT_EQ(CKdDim(&doc, &view, "", nullptr).m_nPrecision, 15);
    doc.SetCurrentCommand(10121);
    EXPECT_EQ(CKdDim(&doc, &view, "", nullptr).m_nPrecision, -7);
}

// The first engine is built while string 109 is present, the second after its text has been
// emptied. Both must hold the two UTF-8 bytes of the plus-minus sign.
TEST_F(DimTest, PlusMinusIsTheCharacterWithOrWithoutItsString)
{
    CKdDim with(&doc, &view, "", nullptr);
    EXPECT_STREQ(with.m_szPlusMinus, "\xC2\xB1");
    AddStringTableText("109\t\n");
    CKdDim without(&doc, &view, "", nullptr);
    // Puts the string back as soon as the second engine exists, before the checks, so that later
    // tests find the table filled.
    AddStringTableText("109\t\xC2\xB1\n");
    EXPECT_STREQ(without.m_szPlusMinus, "\xC2\xB1");
    EXPECT_EQ(std::strchr(without.m_szPlusMinus, '\x8E'), nullptr);
}

// The font tag: read into the font, cut from the working text; appended
// when missing; long styles and faces from files cut between characters.
struct FontCase {
    const char* name;
    std::string style;
    std::string text; // the working text after the set-up
    // Expected in two places, the log font and the engine's own face name, which must agree.
    const char* face;
    int weight;
    int italic;
    int pitch;
};

void PrintTo(const FontCase& c, std::ostream* os)
{
    *os << c.name;
}

const std::string kE = "\xC3\xA9"; // é

// A count of zero or less gives an empty string.
std::string Repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// The rows show how a tag is read: after the byte 0x14 come ten digits and the face name. The
// first three digits are the weight, the fourth is italic and the last ones are the pitch, so
// 7001000018 gives 700, 1 and 18. Without a tag the font is Arial, 400, upright, pitch 34.
class DimFontTest : public DimTest, public ::testing::WithParamInterface<FontCase> { };

TEST_P(DimFontTest, ReadsTheTag)
{
    const FontCase& c = GetParam();
    CKdDim dim(&doc, &view, c.style.c_str(), nullptr);
    EXPECT_EQ(std::string(dim.m_szText), c.text);
    EXPECT_STREQ(dim.m_logFont.lfFaceName, c.face);
    EXPECT_STREQ(dim.m_szFaceName, c.face);
    EXPECT_EQ(dim.m_logFont.lfWeight, c.weight);
    EXPECT_EQ(dim.m_logFont.lfItalic, c.italic);
    EXPECT_EQ(dim.m_logFont.lfPitchAndFamily, c.pitch);
    EXPECT_EQ(dim.m_logFont.lfHeight, -1000);
    // The working text is whole UTF-8.
    const QByteArray bytes(dim.m_szText);
    // Decoding replaces a broken sequence with U+FFFD, so the bytes survive the round trip only if
    // no character was cut in half.
    EXPECT_EQ(QString::fromUtf8(bytes).toUtf8(), bytes);
}

// The literals are split after \x14 because a hex escape would swallow the digits that follow. In
// FaceOver31Bytes, 30 letters plus a two-byte character make 32 bytes, so that character is
// dropped whole. In LongStyleKeepsItsFont the tag takes 1 + 10 + 16 = 27 bytes, which leaves 255 -
// 27 = 228 for the text: the text is shortened and the tag kept.
INSTANTIATE_TEST_SUITE_P(Tags, DimFontTest,
    ::testing::Values(FontCase { "Tagged",
                          "abc\x14"
                          "7001000018Liberation Serif",
                          "abc", "Liberation Serif", 700, 1, 18 },
        FontCase { "Untagged", "abc", "abc", "Arial", 400, 0, 34 },
        FontCase { "EmptyGetsTheCurrentFont", "", "", "Arial", 400, 0, 34 },
        FontCase { "LineFeedAfterTheFace",
            "x\x14"
            "4000000034Arial\n",
            "x", "Arial", 400, 0, 34 },
        FontCase { "FaceOver31Bytes",
            "x\x14"
            "4000000034"
                + Repeat("a", 30) + kE + "zz",
            "x", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", 400, 0, 34 },
        FontCase { "StyleOver255Bytes", "a" + Repeat(kE, 140) + kArialTag, "a" + Repeat(kE, 119),
            "Arial", 400, 0, 34 },
        FontCase { "LongStyleKeepsItsFont",
            Repeat("b", 300)
                + "\x14"
                  "7000000034Liberation Serif",
            Repeat("b", 255 - 27), "Liberation Serif", 700, 0, 34 }),
    [](const ::testing::TestParamInfo<FontCase>& info) { return std::string(info.param.name); });

// The dimension is given a font that differs from the application's in weight, italic and pitch,
// so each result shows which of the two a tag was written from.
TEST_F(DimTest, FontTagIsWrittenOnceWithTheDimensionFace)
{
    CKdDim dim(&doc, &view,
        "x\x14"
        "7001000018Liberation Serif",
        nullptr);
    dim.m_strStyle = "+,(";
    dim.AppendFontTag(0);
    EXPECT_EQ(std::string(dim.m_strStyle),
        "+,(\x14"
        "7001000018Liberation Serif");
    // The style already ends in a tag, so nothing may change, even though the argument 1 would
    // otherwise write other digits.
    dim.AppendFontTag(1);
    EXPECT_EQ(std::string(dim.m_strStyle),
        "+,(\x14"
        "7001000018Liberation Serif");
    // With refresh the application's weight and pitch, the dimension's face.
    dim.m_strStyle = "+";
    dim.AppendFontTag(1);
    EXPECT_EQ(std::string(dim.m_strStyle),
        "+\x14"
        "4000000034Liberation Serif");
    // An empty style must stay empty and not become a tag without text.
    dim.m_strStyle = "";
    dim.AppendFontTag(1);
    EXPECT_EQ(std::string(dim.m_strStyle), "");
}

// Font units of a text's advances at an em of 1000 and the H's height, as
// fontTools reads the file.
double ReferenceAdvance(const std::string& file, const std::string& text)
{
    // Goes through the text byte by byte, so it is valid for ASCII only. Each advance is scaled to
    // an em of 1000 and rounded before it is added, so the sum is built from whole units.
    double sum = 0;
    for (char c : text) {
        const auto glyph = text_test::ReadGlyphReference(file, c);
        sum += std::round(glyph.advance * 1000.0 / glyph.unitsPerEm);
    }
    return sum;
}

TEST_F(DimTest, MeasuresLikeTheFontFile)
{
    const std::string file = GlyphFontFile(text_test::FontLog("Arial", 400, 0));
    // Stops the test if Arial resolves to another file, since the figures below would then
    // describe a different font from the one this test is written for.
    ASSERT_NE(file.find("LiberationSans-Regular"), std::string::npos) << file;
    const auto h = text_test::ReadGlyphReference(file, 'H');
    ASSERT_TRUE(h.valid);
    // The top of the H less its bottom, brought to the same 1000-unit em as the advances, so that
    // the ratio of the two has no unit.
    const double height = (h.box[3] - h.box[1]) * 1000.0 / h.unitsPerEm;
    // The points below stand 100 apart, from y = 20 to y = 120, and that distance is the capital
    // height. The width is therefore advance / height * 100, rounded up to a whole unit.
    const double expected = std::ceil(ReferenceAdvance(file, "12.345") / height * 100.0);

    CKdDim dim(&doc, &view, "", nullptr);
    // Two points go in, the base and the top of the height edge, but five come back in the same
    // array, so it must have room for five.
    CPoint3D box[5] = { CPoint3D(10, 20, 0), CPoint3D(10, 120, 0) };
    dim.MeasureText(box, 2, "12.345", 0);
    EXPECT_NEAR(box[1].x - box[0].x, expected, 1.0);
    // The height edge is vertical, so the base edge must be level at the y of the first point.
    EXPECT_NEAR(box[1].y, 20, 1e-9);
    // A text that carries a tag is measured up to it.
    CPoint3D tagged[5] = { CPoint3D(10, 20, 0), CPoint3D(10, 120, 0) };
    dim.MeasureText(tagged, 2, ("12.345" + kArialTag).c_str(), 0);
    EXPECT_DOUBLE_EQ(tagged[1].x, box[1].x);
}

// The character takes two bytes in UTF-8. Two of them must measure twice as wide as one; the
// tolerance of 1 leaves room for rounding, as a width of 50.2 taken up to 51 doubles to 102 while
// 100.4 becomes 101.
TEST_F(DimTest, CharactersNotBytesAreMeasured)
{
    CKdDim dim(&doc, &view, "", nullptr);
    CPoint3D one[5] = { CPoint3D(0, 0, 0), CPoint3D(0, 100, 0) };
    CPoint3D two[5] = { CPoint3D(0, 0, 0), CPoint3D(0, 100, 0) };
    dim.MeasureText(one, 2, "\xC3\x98", 0); // Ø
    dim.MeasureText(two, 2, "\xC3\x98\xC3\x98", 0);
    const double width = one[1].x - one[0].x;
    EXPECT_GT(width, 40);
    EXPECT_NEAR(two[1].x - two[0].x, 2 * width, 1.0);
}

// The box of each alignment: 8-10 give those of 0-2, an empty text is the
// height edge alone.
struct BoxCase {
    const char* name;
    const char* text;
    int alignment;
    int same; // the alignment whose box it must equal
};

void PrintTo(const BoxCase& c, std::ostream* os)
{
    *os << c.name;
}

// Checks the shape and position of the box that MeasureText writes for left, centred and right
// texts, with the height edge at a slant so that swapped axes show up.
class DimBoxTest : public DimTest, public ::testing::WithParamInterface<BoxCase> { };

TEST_P(DimBoxTest, Boxes)
{
    const BoxCase& c = GetParam();
    CKdDim dim(&doc, &view, "", nullptr);
    // A text whose up vector leans: base along (cos -60, sin -60).
    const CPoint3D base(50, 40, 0), up(50 + 30 * std::cos(0.5236), 40 + 30 * std::sin(0.5236), 0);
    // Separate arrays with the same start, because each call overwrites its input with the
    // finished box.
    CPoint3D a[5] = { base, up }, b[5] = { base, up };
    dim.MeasureText(a, 2, c.text, c.alignment);
    dim.MeasureText(b, 2, c.text, c.same);
    // This comparison matters for the rows where the two alignments differ, such as 8 against 0;
    // in the others both calls are the same.
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(a[i].x, b[i].x, 1e-9) << i;
        EXPECT_NEAR(a[i].y, b[i].y, 1e-9) << i;
    }
    // The box: base edge perpendicular to the up vector, top edge one
    // height above, point 4 closing it, the point where the alignment says.
    const double width = std::hypot(a[1].x - a[0].x, a[1].y - a[0].y);
    // The dot product of the base edge and the up vector is zero when they are at right angles. It
    // is also zero for an empty text, whose base edge has no length.
    EXPECT_NEAR((a[1].x - a[0].x) * (up.x - base.x) + (a[1].y - a[0].y) * (up.y - base.y), 0, 1e-6);
    EXPECT_NEAR(a[3].x - a[0].x, up.x - base.x, 1e-9);
    EXPECT_NEAR(a[2].y - a[1].y, up.y - base.y, 1e-9);
    // Compared exactly, since the closing point has to repeat the first corner and not merely come
    // near it.
    EXPECT_EQ(a[4].x, a[0].x);
    // Brings 8, 9 and 10 down to 0, 1 and 2, so that one set of checks serves both ranges.
    const int align = c.alignment >= 8 ? c.alignment - 8 : c.alignment;
    // The given base point must end up at the left end of the base edge for 0 and at the right end
    // for 2. For 1 the reference is not used: the branch below tests the middle of the edge.
    const CPoint3D& anchor = align == 0 ? a[0] : align == 2 ? a[1] : a[0];
    if (align != 1) {
        EXPECT_NEAR(anchor.x, base.x, 1e-9);
        EXPECT_NEAR(anchor.y, base.y, 1e-9);
    } else {
        EXPECT_NEAR((a[0].x + a[1].x) / 2, base.x, 1e-9);
        EXPECT_NEAR((a[0].y + a[1].y) / 2, base.y, 1e-9);
    }
    // With no text the box folds onto its height edge, so the width must be exactly 0, not just
    // small.
    if (std::strlen(c.text) == 0)
        EXPECT_EQ(width, 0.0);
    else
        EXPECT_GT(width, 10.0);
}

// EmptyCentre asks for 9 and compares with 1, so the shifted range is tried with an empty text as
// well.
INSTANTIATE_TEST_SUITE_P(Alignments, DimBoxTest,
    ::testing::Values(BoxCase { "Left", "25.4", 0, 0 }, BoxCase { "Centre", "25.4", 1, 1 },
        BoxCase { "Right", "25.4", 2, 2 }, BoxCase { "Eight", "25.4", 8, 0 },
        BoxCase { "Nine", "25.4", 9, 1 }, BoxCase { "Ten", "25.4", 10, 2 },
        BoxCase { "EmptyLeft", "", 0, 0 }, BoxCase { "EmptyCentre", "", 9, 1 },
        BoxCase { "EmptyRight", "", 2, 2 }),
    [](const ::testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

} // namespace
