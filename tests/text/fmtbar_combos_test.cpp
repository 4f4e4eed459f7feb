// The format bar's boxes: sizes between points and twips, the size ladder,
// the installed fonts and the border styles.
#include "platform/cstring_qt.h"
#include "text/editing/combos.h"

#include "../support/user_input.h"

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// A twip is a twentieth of a point, so a half point, the finest step the box shows, is 10 twips.
struct FormatCase {
    LONG twips;
    const char* text;
};
// gtest finds this overload through the argument's namespace and prints its output in failure
// messages instead of the raw bytes of the struct.
[[maybe_unused]] void PrintTo(const FormatCase& c, std::ostream* os)
{
    *os << c.twips;
}

class FormatTwipsTest : public ::testing::TestWithParam<FormatCase> { };

TEST_P(FormatTwipsTest, ShowsHalfPoints)
{
    EXPECT_STREQ(CFontSizeCombo::FormatTwips(GetParam().twips).GetString(), GetParam().text);
}

// Values between two half points go to the nearer one, and ties go up: 195 twips are 9.75 points
// and show as 10, while 205 are 10.25 and show as 10.5. A whole number of points has no decimal
// part, and -1 gives empty text.
INSTANTIATE_TEST_SUITE_P(Sizes, FormatTwipsTest,
    ::testing::Values(FormatCase { -1, "" }, FormatCase { 0, "0" }, FormatCase { 195, "10" },
        FormatCase { 200, "10" }, FormatCase { 205, "10.5" }, FormatCase { 210, "10.5" },
        FormatCase { 215, "11" }, FormatCase { 32760, "1638" }),
    [](const auto& info) {
        // gtest allows only letters, digits and underscores in a parameter name, so the minus sign
        // has to be spelled out.
        return info.param.twips < 0 ? std::string("Minus1")
                                    : "T" + std::to_string(info.param.twips);
    });

struct ParseCase {
    const char* name;
    const char* text;
    LONG twips;
};
[[maybe_unused]] void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << c.name;
}

class GetTwipsTest : public ::testing::TestWithParam<ParseCase> { };

TEST_P(GetTwipsTest, ReadsPointsAsTwips)
{
    EXPECT_EQ(CFontSizeCombo::ParseTwips(GetParam().text), GetParam().twips);
}

// The points are multiplied by 20 and the fraction is cut, not rounded: 0.99 gives 19.8 and so 19.
// Blanks around the number are ignored, a unit after it is not, and a negative size becomes 0. For
// JustPastInt, 107374183 * 20 is 2147483660, 13 above the largest 32-bit int.
INSTANTIATE_TEST_SUITE_P(Texts, GetTwipsTest,
    ::testing::Values(ParseCase { "Empty", "", CFontSizeCombo::kEmpty },
        ParseCase { "Blanks", " \t ", CFontSizeCombo::kEmpty },
        ParseCase { "Letters", "abc", CFontSizeCombo::kNotANumber },
        ParseCase { "Half", "10.5", 210 }, ParseCase { "BlanksAround", " 12\t", 240 },
        ParseCase { "Unit", "12pt", CFontSizeCombo::kNotANumber },
        ParseCase { "Negative", "-3", 0 }, ParseCase { "Exponent", "1e1", 200 },
        ParseCase { "Plus", "+9", 180 }, ParseCase { "Truncated", "0.99", 19 },
        ParseCase { "NotANumberWord", "nan", CFontSizeCombo::kNotANumber },
        // Past any int: too large, never a wrapped (possibly small) value.
        ParseCase { "Huge", "1e300", CFontSizeCombo::kTooLarge },
        ParseCase { "BeyondDouble", "1e999", CFontSizeCombo::kTooLarge },
        ParseCase { "JustPastInt", "107374183", CFontSizeCombo::kTooLarge },
        ParseCase { "Infinity", "inf", CFontSizeCombo::kTooLarge }),
    [](const auto& info) { return std::string(info.param.name); });

// The input is in twips but both results are whole points.
struct StepCase {
    const char* name;
    LONG twips;
    int up;
    int down;
};
[[maybe_unused]] void PrintTo(const StepCase& c, std::ostream* os)
{
    *os << c.name;
}

class StepTest : public ::testing::TestWithParam<StepCase> { };

TEST_P(StepTest, FollowsTheLadder)
{
    EXPECT_EQ(CFontSizeCombo::StepUpPoints(GetParam().twips), GetParam().up);
    EXPECT_EQ(CFontSizeCombo::StepDownPoints(GetParam().twips), GetParam().down);
}

// 10.5 points step up to 11 but down to 9, not to the 10 just below. Sizes outside the ladder go
// to its nearest end in both directions, so 100 points give 72 either way. An empty or unreadable
// box steps to 8, and a too large one to 72.
INSTANTIATE_TEST_SUITE_P(Ladder, StepTest,
    ::testing::Values(StepCase { "HalfPoint", 210, 11, 9 }, StepCase { "Top", 72 * 20, 72, 48 },
        StepCase { "Past72", 100 * 20, 72, 72 }, StepCase { "Bottom", 8 * 20, 9, 8 },
        StepCase { "Below8", 6 * 20, 8, 8 }, StepCase { "Between", 30 * 20, 36, 28 },
        StepCase { "EmptyBox", CFontSizeCombo::kEmpty, 8, 8 },
        StepCase { "NotANumber", CFontSizeCombo::kNotANumber, 8, 8 },
        StepCase { "TooLarge", CFontSizeCombo::kTooLarge, 72, 72 }),
    [](const auto& info) { return std::string(info.param.name); });

// The boxes in a window, as the bar holds them.
class ComboWindowTest : public ::testing::Test {
protected:
    // The parent has to exist before the three boxes, which are created as its children. A failed
    // ASSERT here makes gtest skip the test body, so the tests can use the boxes without checking
    // them.
    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateEx(0, nullptr, "Boxes", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
            CRect(0, 0, 600, 200), nullptr, 0));
        ASSERT_TRUE(names.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN
                | CBS_OWNERDRAWFIXED | CBS_SORT | CBS_HASSTRINGS,
            CRect(0, 0, 200, 200), &parent, 3585));
        ASSERT_TRUE(sizes.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN,
            CRect(210, 0, 280, 200), &parent, 3584));
        ASSERT_TRUE(borders.Create(
            WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED,
            CRect(290, 0, 400, 200), &parent, 3589));
    }

    // Declared ahead of the boxes so that it is destroyed after them, as members go in reverse
    // order.
    CWnd parent;
    CFontNameCombo names;
    CFontSizeCombo sizes;
    CBorderStyleCombo borders;
};

TEST_F(ComboWindowTest, SizeListOfAnOutlineFaceIsTheLadderAndOfAnUnknownFaceEmpty)
{
    // Any installed family will do here, so the test takes the first one Qt lists instead of
    // relying on a name.
    const QString face = QFontDatabase::families().value(0);
    ASSERT_FALSE(face.isEmpty());
    sizes.FillSizes(face.toUtf8().constData());
    ASSERT_EQ(sizes.GetCount(), int(CFontSizeCombo::kLadder.size()));
    for (int i = 0; i < sizes.GetCount(); ++i) {
        CString text;
        sizes.GetLBText(i, text);
        EXPECT_EQ(std::string(text.GetString()), std::to_string(CFontSizeCombo::kLadder[i]));
    }
    sizes.FillSizes("No Such Face Here");
    EXPECT_EQ(sizes.GetCount(), 0);
    // Filled again first, because the list is already empty and the check after the empty name
    // would otherwise prove nothing.
    sizes.FillSizes(face.toUtf8().constData());
    sizes.FillSizes("");
    EXPECT_EQ(sizes.GetCount(), 0);
}

TEST_F(ComboWindowTest, SetTwipsShowsPointsAndRemembersTheValue)
{
    // The ladder has to be in the list before SetTwips can select a row, which the check for row 3
    // below relies on.
    sizes.FillSizes("DejaVu Sans");
    sizes.SetTwips(210);
    EXPECT_STREQ(sizes.GetText().GetString(), "10.5");
    EXPECT_EQ(sizes.GetTwips(), 210);
    sizes.SetTwips(220);
    EXPECT_STREQ(sizes.GetText().GetString(), "11");
    EXPECT_EQ(sizes.GetCurSel(), 3) << "11 is the fourth ladder size";
    // -1 clears the text, yet it is still remembered as the last value.
    sizes.SetTwips(-1);
    EXPECT_STREQ(sizes.GetText().GetString(), "");
    EXPECT_EQ(sizes.GetLastTwips(), -1);
    // The step starts from the argument, not from the box, which is empty now: 210 twips are 10.5
    // points, the next step is 11, and 11 * 20 = 220 is remembered.
    sizes.StepUp(210);
    EXPECT_STREQ(sizes.GetText().GetString(), "11");
    EXPECT_EQ(sizes.GetLastTwips(), 220);
}

TEST_F(ComboWindowTest, FontListHoldsOutlineFacesSortedWithTheirRecords)
{
    names.FillFonts();
    // An empty list would let the loop below pass without checking a single entry.
    ASSERT_GT(names.GetCount(), 0);
    CString previous;
    for (int i = 0; i < names.GetCount(); ++i) {
        CString text;
        names.GetLBText(i, text);
        const CFontListEntry* entry = names.GetEntry(i);
        ASSERT_NE(entry, nullptr) << i;
        EXPECT_EQ(entry->faceName, text);
        EXPECT_EQ(entry->kind, kTrueTypeFont);
        EXPECT_NE(text.GetString()[0], '@');
        // The first round compares with an empty string, which sorts before any name.
        EXPECT_LE(QString::compare(ToQString(previous), ToQString(text), Qt::CaseInsensitive), 0);
        previous = text;
    }
}

TEST_F(ComboWindowTest, SelectFontFindsTheFaceOrPutsTheNameInTheField)
{
    names.FillFonts();
    const int liberation = names.FindStringExact(-1, "Liberation Sans");
    ASSERT_GE(liberation, 0) << "the test machine has Liberation Sans";
    // Character set 1 accepts the entry whatever its character set.
    names.SelectFont("Liberation Sans", DEFAULT_CHARSET);
    EXPECT_EQ(names.GetCurSel(), liberation);
    // Clears the selection left by the first call, so that the next check can pass only if
    // SelectFont selects the row itself.
    names.SetCurSel(-1);
    names.SelectFont("Liberation Sans", names.GetEntry(liberation)->charSet);
    EXPECT_EQ(names.GetCurSel(), liberation);
    // "Liberation" alone is a prefix of entries, never their face.
    names.SelectFont("Liberation", DEFAULT_CHARSET);
    EXPECT_EQ(names.GetCurSel(), -1);
    EXPECT_STREQ(names.GetText().GetString(), "Liberation");
    // Prefix selection picks the first listed face with that start.
    names.SelectText("Liberation S", FALSE);
    ASSERT_GE(names.GetCurSel(), 0);
    CString first;
    names.GetLBText(names.GetCurSel(), first);
    EXPECT_EQ(first, names.GetEntry(names.FindString(-1, "Liberation S"))->faceName);
}

TEST_F(ComboWindowTest, FontListKeepsTheTextShownAcrossARefill)
{
    names.FillFonts();
    names.SelectFont("DejaVu Serif", DEFAULT_CHARSET);
    names.FillFonts();
    EXPECT_STREQ(names.GetText().GetString(), "DejaVu Serif");
    // The text alone could survive as plain field content; a row number shows that the refilled
    // list has the face selected again.
    EXPECT_GE(names.GetCurSel(), 0);
}

TEST_F(ComboWindowTest, BorderStylesSelectByValue)
{
    borders.AddStyles();
    ASSERT_EQ(borders.GetCount(), 3);
    EXPECT_EQ(borders.GetStyle(), 0);
    borders.SelectStyle(kBorderDotted);
    EXPECT_EQ(borders.GetStyle(), kBorderDotted);
    EXPECT_EQ(borders.GetCurSel(), 2);
    borders.SelectStyle(kBorderNone);
    EXPECT_EQ(borders.GetCurSel(), 0);
    // 7 is none of the three styles. The earlier selection is dropped, not kept, and GetStyle then
    // reads 0 as it did before the first selection.
    borders.SelectStyle(7);
    EXPECT_EQ(borders.GetStyle(), 0);
    EXPECT_EQ(borders.GetCurSel(), -1);
}

TEST_F(ComboWindowTest, EditLimitCutsTyping)
{
    sizes.LimitText(4);
    EXPECT_EQ(sizes.GetLimitText(), 4);
    // Typing has to go through Qt's own line edit, since the limit is meant to act on keys and not
    // on text set by code.
    auto* combo = qobject_cast<QComboBox*>(sizes.GetControlWidget());
    ASSERT_NE(combo, nullptr);
    test_support::UserTypeInto(combo->lineEdit(), "123456");
    // Of the six digits the first four stay, so the box reads 1234 points, or 24680 twips.
    EXPECT_EQ(sizes.GetTwips(), 1234 * 20);
}

} // namespace
