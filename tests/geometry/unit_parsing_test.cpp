// Typed lengths and angles and the arithmetic of the numeric fields: tables
// of what a user types and what it means, worked out by hand.
#include "../support/test_app_context.h"
#include "geometry/numeric_expression.h"
#include "geometry/unit_parsing.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// One typed text with the flags that choose the accepted forms. value counts only when ok is true;
// the refused rows hold a 0 that is not compared.
struct AngleCase {
    const char* text;
    int flags;
    bool geographic;
    bool ok;
    double value;
};

// gtest finds this overload by argument-dependent lookup and shows its text for a failing row;
// otherwise it would dump the raw bytes of the struct. The stream goes back to decimal because
// gtest keeps writing to it.
void PrintTo(const AngleCase& c, std::ostream* os)
{
    *os << '"' << c.text << "\" flags 0x" << std::hex << c.flags << std::dec
        << (c.geographic ? " geographic" : "");
}

class ParseAngleTable : public ::testing::TestWithParam<AngleCase> { };

TEST_P(ParseAngleTable, ReadsTheForm)
{
    const AngleCase& c = GetParam();
    // The direction convention lives in the application context and is not an argument of
    // ParseAngle, so the context must exist and be set before the call.
    TestAppContext app;
    // Geographic angles run clockwise from north, mathematical ones counter-clockwise from east.
    // N30E is therefore 30 in the first and 90 - 30 = 60 in the second.
    app.SetMathematicalAngle(c.geographic ? 0 : 1);
    // No row expects -1, so a parse that reports success without writing a value fails the
    // comparison.
    double value = -1.0;
    EXPECT_EQ(ParseAngle(c.text, &value, c.flags), c.ok);
    if (c.ok) {
        EXPECT_NEAR(value, c.value, 1e-9);
    }
}

// Bearings start at north or south and turn towards the second letter: S45W is 180 + 45 = 225, and
// N30D30ME is 90 - 30.5 = 59.5. A leading minus covers the whole angle, so -10D30M is -(10 + 0.5).
// 30D15M36S is 30 + 15/60 + 36/3600 = 30.26, and 100 grads are 100 * 0.9 = 90 degrees.
INSTANTIATE_TEST_SUITE_P(Forms, ParseAngleTable,
    ::testing::Values(
        // Plain numbers and fractions need no flag.
        AngleCase { "12.5", 0, false, true, 12.5 }, AngleCase { " 3/4 ", 0, false, true, 0.75 },
        AngleCase { "3 /4", 0, false, true, 0.75 }, AngleCase { "3/0", 0, false, false, 0 },
        AngleCase { "3/x", 0, false, false, 0 }, AngleCase { "abc", 0, false, false, 0 },
        AngleCase { "", 0, false, false, 0 },
        // Compass letters: only with the compass flag; geographic turns them.
        AngleCase { "W", 0x04, false, true, 180 }, AngleCase { "W", 0x04, true, true, 270 },
        AngleCase { "n", 0x04, false, true, 90 }, AngleCase { "W", 0x08, false, false, 0 },
        // Bearings.
        AngleCase { "N30E", 0x04, false, true, 60 }, AngleCase { "N30E", 0x04, true, true, 30 },
        AngleCase { "S45W", 0x04, false, true, 225 }, AngleCase { "N30W", 0x04, false, true, 120 },
        AngleCase { "N30E", 0x08, false, false, 0 }, AngleCase { "N30S", 0x04, false, false, 0 },
        AngleCase { "N30N", 0x04, false, false, 0 },
        AngleCase { "N30D30ME", 0x04, false, true, 59.5 },
        // Grads and radians.
        AngleCase { "100G", 0x08, false, true, 90 }, AngleCase { "100g", 0x04, false, true, 90 },
        AngleCase { "3.1415926535898R", 0x08, false, true, 180 },
        AngleCase { "100G", 0, false, false, 0 },
        // Degrees, minutes and seconds.
        AngleCase { "30D15M", 0, false, true, 30.25 },
        AngleCase { "-10D30M", 0, false, true, -10.5 },
        AngleCase { "30D15M36S", 0, false, true, 30.26 }, AngleCase { "45M", 0, false, true, 0.75 },
        AngleCase { "15M30D", 0, false, false, 0 }, AngleCase { "D30", 0, false, false, 0 },
        AngleCase { "30D15", 0, false, false, 0 },
        // Feet and inches: only with the length flag; feet come back.
        AngleCase { "5'6\"", 0x02, false, true, 5.5 },
        AngleCase { "-5'6\"", 0x02, false, true, -5.5 },
        AngleCase { "6\"", 0x02, false, true, 0.5 }, AngleCase { "2'", 0x02, false, true, 2 },
        AngleCase { "5'6\"", 0x08, false, false, 0 }, AngleCase { "'5", 0x02, false, false, 0 },
        AngleCase { "5'6\"x", 0x02, false, false, 0 }));

// The C library's number reading accepts "inf" and "nan" and turns 1e999 into infinity, so these
// texts have to be refused explicitly. Spaces on both sides of the slash are refused as well.
TEST(ParseNumberWithFraction, RefusesWhatIsNotANumber)
{
    double value = 0;
    EXPECT_FALSE(ParseNumberWithFraction("inf", &value));
    EXPECT_FALSE(ParseNumberWithFraction("nan", &value));
    EXPECT_FALSE(ParseNumberWithFraction("1e999", &value));
    EXPECT_FALSE(ParseNumberWithFraction("3 / 4", &value));
    // ASSERT stops the test here on failure, because the next line would otherwise compare a value
    // that was never parsed.
    ASSERT_TRUE(ParseNumberWithFraction("-1.5e2", &value));
    EXPECT_EQ(value, -150.0);
}

// expanded is in feet, each token printed with six decimals and an exponent: 6 inches become
// 5.000000e-01, and half an inch is 0.5 / 12 = 4.166667e-02.
struct ExpandCase {
    const char* text;
    const char* expanded;
};

void PrintTo(const ExpandCase& c, std::ostream* os)
{
    *os << '"' << c.text << '"';
}

class ExpandFeetInchesTable : public ::testing::TestWithParam<ExpandCase> { };

TEST_P(ExpandFeetInchesTable, RewritesTheTokens)
{
    // The expansion rewrites its argument in place, so the literal is copied into a string first.
    std::string text = GetParam().text;
    ExpandFeetInches(text);
    EXPECT_EQ(text, GetParam().expanded);
}

// The brackets after a leading minus keep the sign on both parts: without them -5'6" would
// evaluate to -5 + 0.5 = -4.5 and not -5.5. A single token, as in 1-6", needs none. Text that does
// not form complete tokens comes back unchanged.
INSTANTIATE_TEST_SUITE_P(Texts, ExpandFeetInchesTable,
    ::testing::Values(ExpandCase { "5'6\"", "5.000000e+00+5.000000e-01" },
        ExpandCase { "-5'6\"", "-(5.000000e+00+5.000000e-01)" },
        ExpandCase { "2*3'", "2*3.000000e+00" }, ExpandCase { "12.5", "12.5" },
        ExpandCase { "1-6\"", "1-5.000000e-01" }, ExpandCase { "'", "'" },
        // A fraction of an inch is one token.
        ExpandCase { "1/2\"", "4.166667e-02" },
        ExpandCase { "5'1/2\"", "5.000000e+00+4.166667e-02" },
        ExpandCase { "3/4'", "7.500000e-01" },
        // Inches without their mark after feet stay for the evaluator to refuse.
        ExpandCase { "5'6", "5'6" }, ExpandCase { "5'6\"7", "5'6\"7" }));

} // namespace
