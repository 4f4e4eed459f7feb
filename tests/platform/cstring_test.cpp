// CString extraction, searching, trimming, formatting and case mapping.
#include "platform/cstring.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(s.GetLength(), 12);
    CString big;
    big.Format("%0500d", 7);
    EXPECT_EQ(big.GetLength(), 500);

    EXPECT_TRUE(CString("abc") < CString("abd"));
    EXPECT_EQ(CString("ABC").CompareNoCase("abc"), 0);
    EXPECT_EQ(CString("abc").Compare("abd"), -1);
    EXPECT_EQ(CString("a") + "b" + 'c' + CString("d"), "abcd");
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
    s.Delete(0, 2);
    EXPECT_EQ(s, "e-22");

    char* buf = s.GetBuffer(16);
    buf[0] = 'Z';
    buf[1] = '\0';
    s.ReleaseBuffer();
    EXPECT_EQ(s, "Z");
}
