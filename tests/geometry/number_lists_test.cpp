// Splitting lines of numbers into double, int and float arrays.
#include "geometry/number_lists.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <clocale>
#include <cmath>
#include <string>
#include <vector>

namespace {

std::vector<double> Doubles(const char* text)
{
    std::array<double, kMaxNumberListValues> values {};
    const int count = ParseNumberList(text, values);
    return { values.begin(), values.begin() + count };
}

std::vector<int> Ints(const char* text)
{
    std::array<int, kMaxNumberListValues> values {};
    const int count = ParseIntList(text, values);
    return { values.begin(), values.begin() + count };
}

} // namespace

TEST(ParseNumberList, SplitsAtBlanksAndCommasUpToAComment)
{
    struct Case {
        const char* text;
        std::vector<double> expected;
    } cases[] = {
        { "1.5, 2 ,,3 ; 4", { 1.5, 2, 3 } }, { "abc 7", { 0, 7 } }, // no number still counts
        { "12kg,-2.5e1", { 12, -25 } }, // conversion stops where the number does
        { "", {} }, { "  ;1 2", {} }, { "+4\t5 6", { 4, 6 } }, // a tab is no separator
    };
    for (const Case& c : cases)
        EXPECT_EQ(Doubles(c.text), c.expected) << c.text;
}

TEST(ParseNumberList, ReadsOnlyTheFirst259CharactersAndRespectsTheArraySize)
{
    std::string longLine;
    for (int i = 0; i < 200; ++i)
        longLine += "1 ";
    // The 200 ones fill 400 characters; within the first 259 they stand at the odd positions 1, 3
    // and so on up to 259, which makes 130.
    EXPECT_EQ(Doubles(longLine.c_str()).size(), 130u);
    longLine = std::string(257, ' ') + "7 8";
    EXPECT_EQ(
        Doubles(longLine.c_str()), std::vector<double> { 7 }); // "8" would be the 260th character

    // The span covers two of the three slots; the third keeps its -1 unless the parser writes past
    // the size it was given.
    double room[3] = { -1, -1, -1 };
    EXPECT_EQ(ParseNumberList("1 2 3 4 5", std::span<double>(room, 2)), 2);
    EXPECT_EQ(room[2], -1);
    EXPECT_EQ(ParseNumberList(nullptr, room), 0);
}

TEST(ParseNumberList, DecimalPointDoesNotFollowTheUserLocale)
{
    // The name is copied because a later setlocale call may overwrite the string that the returned
    // pointer refers to.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma installed";
    const std::vector<double> values = Doubles("1.25 3");
    // The locale is shared by the whole process, so it goes back before the result is checked and
    // before other tests run.
    std::setlocale(LC_NUMERIC, previous.c_str());
    EXPECT_EQ(values, (std::vector<double> { 1.25, 3 }));
}

TEST(ParseIntList, ConvertsAsIntegersAndClampsOverflow)
{
    // 3.9 is cut to 3, not rounded, and the piece without a number still takes a slot as 0.
    EXPECT_EQ(Ints("12, -7, 3.9, x"), (std::vector<int> { 12, -7, 3, 0 }));
    EXPECT_EQ(Ints("99999999999 -99999999999"), (std::vector<int> { INT_MAX, INT_MIN }));
}

TEST(ParseFloatList, StoresDoublesAsFloats)
{
    float values[3] = {};
    EXPECT_EQ(ParseFloatList("0.1, 1e300 -1e300", values), 3);
    // Compared with 0.1 narrowed to float, since the double 0.1 differs from it and would not
    // match.
    EXPECT_EQ(values[0], float(0.1));
    EXPECT_TRUE(std::isinf(values[1]) && values[1] > 0);
    EXPECT_TRUE(std::isinf(values[2]) && values[2] < 0);
}

TEST(ParseNumberListChecked, EndsAtThePieceThatIsNoNumber)
{
    // Both checked parsers must give the same count for each line. Zeros spelled 00, -0, .0 and
    // 0.0 count as numbers, while -.0 ends the list at once.
    struct Case {
        const char* text;
        int count;
    } cases[] = {
        { "1, abc, 2", 1 },
        { "0, 5", 2 },
        { "00 -0 .0 0.0 7", 5 },
        { "-.0 3", 0 },
        { "x", 0 },
        { "4 5", 2 },
    };
    for (const Case& c : cases) {
        double d[8];
        int i[8];
        EXPECT_EQ(ParseNumberListChecked(c.text, d), c.count) << c.text;
        EXPECT_EQ(ParseIntListChecked(c.text, i), c.count) << c.text;
    }
    double values[4] = { -1, -1, -1, -1 };
    EXPECT_EQ(ParseNumberListChecked("3 abc 4", values), 1);
    EXPECT_EQ(values[0], 3);
    EXPECT_EQ(values[1], 0); // the ending piece's 0 is stored behind the count
    EXPECT_EQ(values[2], -1);

    // The single slot is full after 3, so there is no room left to store the 0 of "abc".
    double full[1] = { -1 };
    EXPECT_EQ(ParseNumberListChecked("3 abc", full), 1);
}
