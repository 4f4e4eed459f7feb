// What the reader and writer share: Windows-1252 against UTF-8, and the
// progress window's percentage.
#include "../support/qt_environment.h"
#include "exchange/exchange_text.h"
#include "exchange/progress_dlg.h"

#include <gtest/gtest.h>

namespace {

// Checks text conversion in both directions, the reading and writing of numbers, and the
// percentage the progress window shows. The tests are tables of inputs and expected results walked
// by a loop, with the failing row named in the output. Only the last one needs a window, and with
// it the Qt environment registered here.
[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

TEST(ExchangeText, Windows1252AgainstUtf8)
{
    const struct {
        std::string utf8;
        std::string cp1252;
    } cases[]
        = { { "plain", "plain" }, { "90\xC2\xB0", "90\xB0" }, { "\xC3\x98\xC2\xB1", "\xD8\xB1" },
              { "\xE2\x82\xAC 5", "\x80 5" }, { "\xE2\x80\x9Cq\xE2\x80\x9D", "\x93q\x94" } };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252) << c.utf8;
        EXPECT_EQ(Cp1252ToUtf8(c.cp1252), c.utf8) << c.utf8;
    }
    // What the code page lacks, and broken or cut sequences, become '?'.
    EXPECT_EQ(Utf8ToCp1252("\xE4\xB8\xAD"), "?");
    // A sequence cut off by the end of the text gives one '?'. In the next case the lead byte
    // alone is replaced and the '(' after it is kept.
    EXPECT_EQ(Utf8ToCp1252("a\xC3"), "a?");
    EXPECT_EQ(Utf8ToCp1252("\xC3(x"), "?(x");
    EXPECT_EQ(Utf8ToCp1252("\xFF"), "?");
}

TEST(ExchangeText, NumbersOfTheCLocaleOnly)
{
    const struct {
        const char* text;
        bool ok;
        double value;
    } cases[] = { { " 1.5 ", true, 1.5 }, { "+2", true, 2.0 }, { "-.25", true, -0.25 },
        { "1,5", false, 0 }, { "nan", false, 0 }, { "-inf", false, 0 }, { "", false, 0 },
        { "1e3", true, 1000.0 } };
    for (const auto& c : cases) {
        double value = 0.0;
        EXPECT_EQ(ParseDxfNumber(c.text, &value), c.ok) << c.text;
        // A refused text has no value to compare.
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
    std::string out;
    AppendFixed4(out, -2.5);
    out += ' ';
    AppendFixed4(out, 1.0 / 3.0);
    EXPECT_EQ(out, "-2.5000 0.3333");
}

TEST(ProgressWindow, Percentages)
{
    CProgressDlg progress;
    ASSERT_TRUE(progress.Create());
    const struct {
        // The percentage is base + done * span / total, rounded down: 50 + 50 * 50 / 100 = 75, and
        // 100 / 3 gives 33. A total of 0 gives 0 here.
        int done, total, span, base, percent;
    } cases[] = { { 50, 100, 50, 50, 75 }, { 0, 0, 100, 0, 0 }, { 1, 3, 100, 0, 33 },
        { 100, 100, 100, 0, 100 } };
    for (const auto& c : cases) {
        EXPECT_EQ(progress.SetPercent(c.done, c.total, c.span, c.base), 1);
        EXPECT_EQ(progress.GetPercent(), c.percent) << c.done << "/" << c.total;
        CString shown;
        progress.GetDlgItem(6441)->GetWindowText(shown);
        EXPECT_EQ(std::string(shown.GetString()), std::to_string(c.percent) + "%");
    }
    EXPECT_FALSE(progress.m_cancelled);
}

} // namespace
