// The character and paragraph format records: layout, defaults, merging,
// comparison and the font they ask for.
#include "rich_support.h"
#include "text/rich/formats.h"

#include "platform/archive.h"
#include "platform/file.h"
#include "platform/resources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

[[maybe_unused]] const bool g_env = rich_test::RegisterEnvironment();

// Pairs the offset the compiler gives a field with the one written down by hand, so a field added,
// resized or moved makes the case with its name fail.
struct FieldOffset {
    const char* name;
    std::size_t offset;
    std::size_t expected;
};

void PrintTo(const FieldOffset& f, std::ostream* os)
{
    *os << f.name;
}

// The field name is both turned into the case name and passed to offsetof, so the two cannot drift
// apart.
#define CF_FIELD(f, at)                                                                            \
    FieldOffset                                                                                    \
    {                                                                                              \
#f, offsetof(CTCharFormat, f), at                                                          \
    }
#define PF_FIELD(f, at)                                                                            \
    FieldOffset                                                                                    \
    {                                                                                              \
#f, offsetof(CTParaFormat, f), at                                                          \
    }

// The gaps count as well: szFaceName takes 32 bytes from 26 to 58, yet wWeight lies at 60. The tab
// table fills 28 to 156, that is 128 bytes.
const FieldOffset kOffsets[] = {
    CF_FIELD(cbSize, 0),
    CF_FIELD(dwMask, 4),
    CF_FIELD(dwEffects, 8),
    CF_FIELD(yHeight, 12),
    CF_FIELD(yOffset, 16),
    CF_FIELD(crTextColor, 20),
    CF_FIELD(bCharSet, 24),
    CF_FIELD(bPitchAndFamily, 25),
    CF_FIELD(szFaceName, 26),
    CF_FIELD(wWeight, 60),
    CF_FIELD(sSpacing, 62),
    CF_FIELD(crBackColor, 64),
    CF_FIELD(lcid, 68),
    CF_FIELD(dwReserved, 72),
    CF_FIELD(sStyle, 76),
    CF_FIELD(wKerning, 78),
    CF_FIELD(bUnderlineType, 80),
    CF_FIELD(bAnimation, 81),
    CF_FIELD(bRevAuthor, 82),
    CF_FIELD(bReserved1, 83),
    PF_FIELD(cbSize, 0),
    PF_FIELD(dwMask, 4),
    PF_FIELD(wNumbering, 8),
    PF_FIELD(wEffects, 10),
    PF_FIELD(dxStartIndent, 12),
    PF_FIELD(dxRightIndent, 16),
    PF_FIELD(dxOffset, 20),
    PF_FIELD(wAlignment, 24),
    PF_FIELD(cTabCount, 26),
    PF_FIELD(rgxTabs, 28),
    PF_FIELD(dySpaceBefore, 156),
    PF_FIELD(dySpaceAfter, 160),
    PF_FIELD(dyLineSpacing, 164),
    PF_FIELD(sStyle, 168),
    PF_FIELD(bLineSpacingRule, 170),
    PF_FIELD(bOutlineLevel, 171),
    PF_FIELD(wShadingWeight, 172),
    PF_FIELD(wShadingStyle, 174),
    PF_FIELD(wNumberingStart, 176),
    PF_FIELD(wNumberingStyle, 178),
    PF_FIELD(wNumberingTab, 180),
    PF_FIELD(wBorderSpace, 182),
    PF_FIELD(wBorderWidth, 184),
    PF_FIELD(wBorders, 186),
};

class RichFormatLayout : public ::testing::TestWithParam<FieldOffset> { };

TEST_P(RichFormatLayout, FieldLiesAtItsStoredOffset)
{
    EXPECT_EQ(GetParam().offset, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, RichFormatLayout, ::testing::ValuesIn(kOffsets), [](const auto& info) {
        // The first 20 entries of the table belong to the character format. The prefix keeps the
        // test names unique, since both records have cbSize, dwMask and sStyle; a character field
        // added to the table must raise the 20.
        return std::string(info.index < 20 ? "Char_" : "Para_") + info.param.name;
    });

TEST(RichFormats, RecordsHaveTheirExchangeSizes)
{
    EXPECT_EQ(sizeof(CTCharFormat), 84u);
    EXPECT_EQ(sizeof(CTParaFormat), 188u);
    CTCharFormat cf;
    CTParaFormat pf;
    EXPECT_EQ(cf.cbSize, 84u);
    EXPECT_EQ(pf.cbSize, 188u);
    // Clears the size first, so that the check sees what SetSize writes and not what the
    // constructor left.
    pf.cbSize = 0;
    pf.SetSize();
    EXPECT_EQ(pf.cbSize, 188u);
}

TEST(RichFormats, NewRecordsStartBlank)
{
    CTCharFormat cf;
    EXPECT_EQ(cf.dwMask, 0u);
    EXPECT_EQ(cf.yHeight, 0);
    EXPECT_EQ(cf.szFaceName[0], '\0');
    CTParaFormat pf;
    // A new paragraph format already defines alignment and numbering, unlike a new character
    // format, whose mask is 0. Merging one without setting its mask therefore carries both
    // attributes over.
    EXPECT_EQ(pf.dwMask, PFM_ALIGNMENT | PFM_NUMBERING);
    EXPECT_EQ(pf.wAlignment, PFA_LEFT);
    EXPECT_EQ(pf.wNumbering, 0);
    EXPECT_EQ(pf.dxOffset, 0);
    EXPECT_FALSE(pf.HasBulletBits());
}

TEST(RichFormats, DefaultCharacterFormatIsTenPointTimes)
{
    CTCharFormat cf;
    cf.SetDefault();
    EXPECT_EQ(cf.dwMask, 0xF800001Fu);
    EXPECT_EQ(cf.dwEffects, CFE_AUTOCOLOR);
    // Heights are in twips, 20 to the point, so 200 is ten points.
    EXPECT_EQ(cf.yHeight, 200);
    EXPECT_EQ(cf.yOffset, 0);
    EXPECT_EQ(cf.crTextColor, 0u);
    EXPECT_EQ(cf.bCharSet, 1);
    EXPECT_EQ(cf.bPitchAndFamily, 0);
    EXPECT_STREQ(cf.szFaceName, "Times New Roman");
}

TEST(RichFormats, LongFaceNamesAreCutTo31Characters)
{
    const std::string face32(32, 'F');
    // Registers a string under 60001, which SetDefault then takes as the face name. Of its 32
    // characters 31 fit, as the last of the 32 bytes holds the terminator.
    AddStringTableText(("60001\t" + face32 + "\n").c_str());
    CTCharFormat cf;
    cf.SetDefault(60001);
    EXPECT_EQ(std::string(cf.szFaceName), face32.substr(0, 31));

    // Merge takes at most 31 characters of a face that fills its 32 bytes.
    CTCharFormat other;
    other.dwMask = CFM_FACE;
    // Fills the array to its last byte with no terminator, so Merge cannot rely on finding the end
    // of the string.
    std::memset(other.szFaceName, 'G', sizeof other.szFaceName);
    CTCharFormat target;
    target.SetDefault();
    target.Merge(other);
    EXPECT_EQ(std::string(target.szFaceName), std::string(31, 'G'));

    // A cut never leaves half a character behind.
    std::string accented = std::string(30, 'a') + "\xC3\xA9";
    // The accented letter takes two bytes, so the name has 32. A plain cut at 31 would keep the
    // first byte of the letter; instead the whole letter goes and 30 characters remain.
    cf.SetFaceName(accented.c_str());
    EXPECT_EQ(std::string(cf.szFaceName), std::string(30, 'a'));
}

TEST(RichFormats, CharacterMergeTakesOnlyWhatTheOtherDefines)
{
    CTCharFormat target;
    target.SetDefault();
    target.dwEffects = CFE_BOLD; // colour given, not automatic
    target.crTextColor = RGB(200, 0, 0);

    CTCharFormat autoColour;
    // The automatic colour bit has no mask bit of its own here: it comes over with CFM_COLOR, and
    // the colour value with it. Italic, height and face are set too but not in the mask, so they
    // must not come over.
    autoColour.dwMask = CFM_COLOR;
    autoColour.dwEffects = CFE_AUTOCOLOR | CFE_ITALIC;
    autoColour.yHeight = 999;
    std::strcpy(autoColour.szFaceName, "Arial");
    target.Merge(autoColour);
    EXPECT_EQ(target.dwEffects, CFE_BOLD | CFE_AUTOCOLOR) << "italic is not defined by it";
    EXPECT_EQ(target.crTextColor, 0u);
    EXPECT_EQ(target.yHeight, 200);
    EXPECT_STREQ(target.szFaceName, "Times New Roman");

    CTCharFormat plain;
    // A mask bit with its effect bit clear means "off", not "unchanged", so this removes the bold.
    // The automatic colour stays because CFM_COLOR is not in the mask.
    plain.dwMask = CFM_BOLD | CFM_SIZE | CFM_OFFSET | CFM_CHARSET;
    plain.yHeight = 480;
    plain.yOffset = -60;
    plain.bCharSet = 0;
    plain.bPitchAndFamily = 0x12;
    target.Merge(plain);
    EXPECT_EQ(target.dwEffects, CFE_AUTOCOLOR) << "bold cleared";
    EXPECT_EQ(target.yHeight, 480);
    EXPECT_EQ(target.yOffset, -60);
    EXPECT_EQ(target.bCharSet, 0);
    EXPECT_EQ(target.bPitchAndFamily, 0) << "never merged";

    CTCharFormat none;
    none.dwMask = CFM_BOLD;
    none.dwEffects = 0;
    CTCharFormat empty;
    empty.Merge(none);
    EXPECT_EQ(empty.dwMask, CFM_BOLD) << "the mask grows by the other's";
}

TEST(RichFormats, ParagraphsWithDifferentMasksDiffer)
{
    CTParaFormat a, b;
    EXPECT_TRUE(a.IsEqual(b));
    // The masks themselves are compared, and beyond them just the values they define: the right
    // indent of 100 below makes no difference while its bit is clear.
    b.dwMask |= PFM_RIGHTINDENT; // every value still the same
    EXPECT_FALSE(a.IsEqual(b));

    CTParaFormat c, d;
    c.dxRightIndent = 100; // not defined by the mask
    EXPECT_TRUE(c.IsEqual(d));
    c.dwMask = d.dwMask = PFM_TABSTOPS;
    c.cTabCount = d.cTabCount = 2;
    c.rgxTabs[0] = d.rgxTabs[0] = 720;
    c.rgxTabs[1] = 1440;
    d.rgxTabs[1] = 1441;
    // With a count of 2 the third entry does not take part, so the 5 against 0 goes unnoticed and
    // the 1441 alone makes the records differ.
    c.rgxTabs[2] = 5; // beyond the count
    EXPECT_FALSE(c.IsEqual(d));
    d.rgxTabs[1] = 1440;
    EXPECT_TRUE(c.IsEqual(d));
    c.dwMask = d.dwMask = PFM_OFFSETINDENT;
    c.dxStartIndent = 10;
    EXPECT_FALSE(c.IsEqual(d));
}

CTParaFormat Bulleted()
{
    CTParaFormat pf;
    // Adds to the mask a new record starts with, so alignment and numbering stay defined and a
    // merge from this format carries them too.
    pf.dwMask |= PFM_BULLETBITS;
    pf.wNumbering = 1;
    pf.dxStartIndent = 360;
    pf.dxOffset = 280;
    return pf;
}

TEST(RichFormats, CentringKeepsTheBulletAndIndents)
{
    // What the centre button applies to every selected paragraph.
    CTParaFormat centre;
    // Assigned, not added: a new record also defines numbering, with the value 0, and merging that
    // would take the bullet away.
    centre.dwMask = PFM_ALIGNMENT;
    centre.wAlignment = PFA_CENTER;

    CTParaFormat plain;
    CTParaFormat bulleted = Bulleted();
    plain.Merge(centre);
    bulleted.Merge(centre);
    EXPECT_EQ(plain.wAlignment, PFA_CENTER);
    EXPECT_EQ(bulleted.wAlignment, PFA_CENTER);
    EXPECT_TRUE(bulleted.HasBulletBits());
    EXPECT_EQ(bulleted.wNumbering, 1);
    EXPECT_EQ(bulleted.dxStartIndent, 360);
    EXPECT_EQ(bulleted.dxOffset, 280);
}

TEST(RichFormats, ParagraphMergeTakesEveryDefinedAttribute)
{
    CTParaFormat target;
    CTParaFormat other = Bulleted();
    other.dwMask |= PFM_RIGHTINDENT | PFM_TABSTOPS;
    other.dxRightIndent = 90;
    other.cTabCount = 2;
    other.rgxTabs[0] = 100;
    other.rgxTabs[1] = 200;
    other.wAlignment = PFA_JUSTIFY;
    target.Merge(other);
    // IsEqual compares masks as well, so this also shows that the target's mask has grown to that
    // of the other.
    EXPECT_TRUE(target.IsEqual(other));
    EXPECT_EQ(target.rgxTabs[1], 200);
    EXPECT_EQ(target.dxOffset, 280);

    // A tab count beyond the table copies no more than the table holds.
    CTParaFormat wild;
    wild.dwMask = PFM_TABSTOPS;
    wild.cTabCount = 500;
    CTParaFormat taken;
    taken.Merge(wild);
    // The count itself is taken over unchanged and can exceed the table, so code that walks
    // rgxTabs has to apply its own limit.
    EXPECT_EQ(taken.cTabCount, 500);
}

// The input height is in twips, the expected lfHeight in pixels. It is negative because the
// Windows font mapper then reads it as character height rather than cell height.
struct LogFontCase {
    const char* name;
    DWORD mask;
    DWORD effects;
    LONG height;
    int zoom;
    LONG lfHeight;
    LONG lfWeight;
    BYTE italic, underline, strikeOut;
};

void PrintTo(const LogFontCase& c, std::ostream* os)
{
    *os << c.name;
}

// Twips become whole pixels before the zoom applies: 200 twips at 15 to the pixel give 13, which
// is 26 at 200 percent, and at 50 percent 6.5 comes out as 7. The weight is set only if bold and
// italic are both in the mask, else it stays 0; underline and strikeout also need the colour bit.
// A height without CFM_SIZE is ignored.
const LogFontCase kLogFontCases[] = {
    { "DefaultAt100", 0xF800001F, CFE_AUTOCOLOR, 200, 100, -13, 400, 0, 0, 0 },
    { "DefaultAt200", 0xF800001F, CFE_AUTOCOLOR, 200, 200, -26, 400, 0, 0, 0 },
    { "BoldItalicUnderline", 0xF800001F, CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT, 240,
        100, -16, 700, 1, 1, 1 },
    { "BoldWithoutItalicMask", CFM_BOLD | CFM_SIZE | CFM_COLOR | CFM_UNDERLINE | CFM_STRIKEOUT,
        CFE_BOLD | CFE_UNDERLINE, 200, 100, -13, 0, 0, 1, 0 },
    { "LinesWithoutColourMask", CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_SIZE,
        CFE_UNDERLINE | CFE_STRIKEOUT, 200, 50, -7, 400, 0, 0, 0 },
    { "ZeroHeight", CFM_SIZE, 0, 0, 100, 0, 0, 0, 0, 0 },
    { "NoSize", CFM_BOLD, 0, 200, 100, 0, 0, 0, 0, 0 },
};

class RichLogFont : public ::testing::TestWithParam<LogFontCase> { };

TEST_P(RichLogFont, AsksForTheFontItDefines)
{
    const LogFontCase& c = GetParam();
    CTCharFormat cf;
    cf.SetDefault();
    cf.dwMask = c.mask;
    cf.dwEffects = c.effects;
    cf.yHeight = c.height;
    // Starts zeroed, so a field that ToLogFont leaves alone reads as 0, as the weight does in
    // several cases.
    LOGFONT lf {};
    // The null pointer stands for a caller that does not want the vertical offset. The one angle,
    // in tenths of a degree, must arrive in both escapement and orientation.
    cf.ToLogFont(lf, c.zoom, nullptr, 450);
    EXPECT_EQ(lf.lfHeight, c.lfHeight);
    EXPECT_EQ(lf.lfWeight, c.lfWeight);
    EXPECT_EQ(lf.lfItalic, c.italic);
    EXPECT_EQ(lf.lfUnderline, c.underline);
    EXPECT_EQ(lf.lfStrikeOut, c.strikeOut);
    EXPECT_EQ(lf.lfEscapement, 450);
    EXPECT_EQ(lf.lfOrientation, 450);
    EXPECT_EQ(lf.lfWidth, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, RichLogFont, ::testing::ValuesIn(kLogFontCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RichFormats, FaceCharsetAndOffsetFollowTheirMasks)
{
    CTCharFormat cf;
    cf.SetDefault();
    cf.bPitchAndFamily = 0x12;
    cf.yOffset = 120; // a superscript of 6 points
    LOGFONT lf {};
    // A value no conversion here would give, so the checks can tell an offset that was written
    // from one left alone.
    int offset = -77;
    cf.ToLogFont(lf, 200, &offset);
    EXPECT_STREQ(lf.lfFaceName, "Times New Roman");
    EXPECT_EQ(lf.lfPitchAndFamily, 0x12);
    EXPECT_EQ(lf.lfCharSet, 1);
    EXPECT_EQ(offset, 16) << "120 twips are 8 pixels, 16 at 200 %";

    // With these bits cleared the values are still in the record but must not reach the font; the
    // pitch goes along with them, although it has no mask bit of its own here.
    cf.dwMask &= ~(CFM_FACE | CFM_CHARSET | CFM_OFFSET);
    LOGFONT bare {};
    offset = -77;
    cf.ToLogFont(bare, 100, &offset);
    EXPECT_STREQ(bare.lfFaceName, "");
    EXPECT_EQ(bare.lfPitchAndFamily, 0);
    EXPECT_EQ(bare.lfCharSet, 0);
    EXPECT_EQ(offset, -77) << "kept as the caller put it";
}

TEST(RichFormats, RecordsAreStoredAsTheirRawBytes)
{
    CTCharFormat cf;
    cf.SetDefault();
    cf.wKerning = 0x1234; // not read by anything, still kept
    CTParaFormat pf = Bulleted();
    pf.wBorders = 0xBEEF;

    CMemFile file;
    {
        // The inner block ends the archive's life before the length is read, because its buffer is
        // flushed to the file at the latest when it is destroyed.
        CArchive ar(&file, CArchive::store);
        cf.Serialize(ar);
        pf.Serialize(ar);
    }
    // The two sizes add up to 272 bytes, so nothing else is written, neither a header nor a
    // separator. Loading therefore has to read the records in the order they were stored.
    EXPECT_EQ(file.GetLength(), 84u + 188u);
    file.SeekToBegin();
    CTCharFormat cf2;
    CTParaFormat pf2;
    {
        CArchive ar(&file, CArchive::load);
        cf2.Serialize(ar);
        pf2.Serialize(ar);
    }
    // Compares whole records, including the bytes between the fields, so storing field by field
    // could fail here.
    EXPECT_EQ(std::memcmp(&cf, &cf2, sizeof cf), 0);
    EXPECT_EQ(std::memcmp(&pf, &pf2, sizeof pf), 0);
}

} // namespace
