// CString extraction, searching, trimming, formatting and case mapping.
#include "../support/comma_locale.h"
#include "platform/cstring.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

// Counts and positions outside the 11 characters are pulled in rather than rejected: a negative
// start becomes 0 while the count stays, so Mid(-3, 2) gives "dr", and a negative count gives an
// empty string.
TEST(CString, ExtractionClampsToTheText)
{
    CString s("drawing.tsy");
    EXPECT_EQ(s.Left(7), "drawing");
    EXPECT_EQ(s.Right(3), "tsy");
    EXPECT_EQ(s.Mid(8), "tsy");
    EXPECT_EQ(s.Mid(2, 3), "awi");
    EXPECT_EQ(s.Left(100), s);
    EXPECT_EQ(s.Right(-1), "");
    EXPECT_EQ(s.Mid(50), "");
    EXPECT_EQ(s.Mid(-3, 2), "dr");
    EXPECT_EQ(s.GetAt(100), '\0');
}

TEST(CString, Searching)
{
    CString s("a/b/c.d");
    EXPECT_EQ(s.Find('/'), 1);
    EXPECT_EQ(s.Find('/', 2), 3);
    EXPECT_EQ(s.Find('x'), -1);
    EXPECT_EQ(s.Find("c.d"), 4);
    EXPECT_EQ(s.Find("/", 99), -1);
    EXPECT_EQ(s.ReverseFind('/'), 3);
    // The answer is the first place in the text, not the first character of the set: 'c' at 4
    // comes before '.' at 5.
    EXPECT_EQ(s.FindOneOf(".c"), 4);
    EXPECT_EQ(CString().ReverseFind('a'), -1);
}

TEST(CString, TrimAndCase)
{
    CString s(" \t Kreis \r\n");
    s.TrimLeft();
    s.TrimRight();
    EXPECT_EQ(s, "Kreis");
    CString t("xxabcxx");
    t.TrimLeft('x');
    t.TrimRight("x");
    EXPECT_EQ(t, "abc");
    CString u("Größe straße");
    u.MakeUpper();
    // The sharp s becomes two letters in upper case, so the string grows and MakeLower can't bring
    // the old spelling back.
    EXPECT_EQ(u, "GRÖSSE STRASSE");
    u.MakeLower();
    EXPECT_EQ(u, "grösse strasse");
}

TEST(CString, FormatComparisonAndConcatenation)
{
    CString s;
    s.Format("%s=%d (%.2f)", "n", 42, 1.5);
    EXPECT_EQ(s, "n=42 (1.50)");
    s.AppendFormat("%c", '!');
    // 11 characters from Format and the one appended.
    EXPECT_EQ(s.GetLength(), 12);
    CString big;
    // The padding makes the output far longer than the format and its argument, so its length
    // can't be guessed from them.
    big.Format("%0500d", 7);
    EXPECT_EQ(big.GetLength(), 500);

    EXPECT_TRUE(CString("abc") < CString("abd"));
    EXPECT_EQ(CString("ABC").CompareNoCase("abc"), 0);
    EXPECT_EQ(CString("abc").Compare("abd"), -1);
    EXPECT_EQ(CString("a") + "b" + 'c' + CString("d"), "abcd");
    // The pointer dies with the temporary at the end of this statement; the line checks that the
    // conversion compiles, and raw is never read.
    const char* raw = CString("xyz");
    (void)raw;
}

TEST(CString, EditingInPlace)
{
    CString s("one two two");
    EXPECT_EQ(s.Replace("two", "2"), 2);
    EXPECT_EQ(s, "one 2 2");
    EXPECT_EQ(s.Remove(' '), 2);
    EXPECT_EQ(s, "one22");
    s.Insert(3, "-");
    // "one22" became "one-22", and dropping the first two characters leaves "e-22".
    s.Delete(0, 2);
    EXPECT_EQ(s, "e-22");

    char* buf = s.GetBuffer(16);
    buf[0] = 'Z';
    // ReleaseBuffer gets no length, so it takes it from the terminator; this zero must be written
    // before the call.
    buf[1] = '\0';
    s.ReleaseBuffer();
    EXPECT_EQ(s, "Z");
}

namespace {

// Bytes read from a file and the UTF-8 text they must give.
struct DecodeCase {
    const char* name;
    // Built from a literal, so it ends at the first zero byte; a case with one inside would need
    // an explicit length.
    std::string bytes;
    std::string text;
};

void PrintTo(const DecodeCase& c, std::ostream* out)
{
    *out << c.name;
}

class FileTextDecoding : public testing::TestWithParam<DecodeCase> { };

TEST_P(FileTextDecoding, Utf8StaysAndAnythingElseIsWindows1252)
{
    EXPECT_EQ(DecodeFileText(GetParam().bytes).str(), GetParam().text);
    // Holds for every case, including those whose input is not UTF-8.
    EXPECT_TRUE(IsValidUtf8(DecodeFileText(GetParam().bytes).view()));
}

// Windows-1252 values from the code page's published table.
INSTANTIATE_TEST_SUITE_P(Cases, FileTextDecoding,
    testing::Values(DecodeCase { "Ascii", "plan 1", "plan 1" }, DecodeCase { "Empty", "", "" },
        DecodeCase { "Utf8Accent", "caf\xC3\xA9", "caf\xC3\xA9" },
        DecodeCase { "Utf8FourBytes", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80" },
        DecodeCase { "LoneE9", "caf\xE9", "caf\xC3\xA9" },
        DecodeCase { "EuroQuotesDashes", "\x80\x93\x94\x96\x97",
            "\xE2\x82\xAC\xE2\x80\x9C\xE2\x80\x9D\xE2\x80\x93\xE2\x80\x94" },
        DecodeCase { "TradeMarkAndYDiaeresis", "\x99\x9F", "\xE2\x84\xA2\xC5\xB8" },
        DecodeCase {
            "UnassignedBytes", "\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D" },
        DecodeCase { "Latin1Half", "\xA0\xFF", "\xC2\xA0\xC3\xBF" },
        // Each of these is not UTF-8, so the whole string is taken byte by byte.
        DecodeCase { "Utf8MixedWithE9", "\xC3\xA9\xE9", "\xC3\x83\xC2\xA9\xC3\xA9" },
        DecodeCase { "OverlongSlash", "\xC0\xAF", "\xC3\x80\xC2\xAF" },
        DecodeCase { "Surrogate", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC" },
        DecodeCase {
            "BeyondUnicode", "\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xE2\x82\xAC\xE2\x82\xAC" },
        DecodeCase { "CutSequence", "ab\xE2\x82", "ab\xC3\xA2\xE2\x80\x9A" }),
    [](const testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

} // namespace

// The user's locale may write a decimal comma; the texts made here go into
// fields and files that read a point.
TEST(CString, FormatWritesADecimalPointWhateverTheLocale)
{
    const test_support::CommaLocale comma;
    // Without a locale that writes a comma the test would pass and prove nothing, so a missing one
    // is a failure.
    ASSERT_TRUE(comma.IsSet()) << "no de_DE.UTF-8: run tools/install-deps";
    CString s;
    s.Format("%.2f %g %.1e", 1.5, 0.25, 1500.0);
    EXPECT_EQ(s, "1.50 0.25 1.5e+03");
    s.AppendFormat(" %.3lf", -2.0);
    EXPECT_EQ(s, "1.50 0.25 1.5e+03 -2.000");
}
