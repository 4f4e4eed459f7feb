// Arithmetic in numeric entries: the evaluator on numbers only, the
// replacement of bracketed parts, and a length field read through it.
#include "../support/comma_locale.h"
#include "../support/test_app_context.h"
#include "scripting/data_convert.h"
#include "ui/framework/edit_value.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <ostream>
#include <string>

namespace {

// The value and the error are independent: "5/0" evaluates to 5 and still reports 58, while "(1+2"
// fails with error 0. A new case has to state both.
struct ExpressionCase {
    const char* text;
    std::optional<double> value; // none: the evaluation fails
    int error;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of ExpressionCase. Without it a failing case is shown as the raw bytes of the struct.
void PrintTo(const ExpressionCase& c, std::ostream* os)
{
    *os << '"' << c.text << '"';
}

class EntryExpression : public testing::TestWithParam<ExpressionCase> { };

TEST_P(EntryExpression, EvaluatesNumbersOnly)
{
    const ExpressionCase& c = GetParam();
    CDataConvert converter;
    // Starting values that no case expects. A status left unwritten cannot pass for success, and
    // -99 shows below whether a failed evaluation touched the value.
    double value = -99.0;
    int status = -1;
    converter.Evaluate(c.text, value, 0, status);
    EXPECT_EQ(status == 0, c.value.has_value());
    if (c.value) {
        EXPECT_DOUBLE_EQ(value, *c.value);
    } else {
        EXPECT_EQ(value, -99.0);
    }
    EXPECT_EQ(converter.GetLastError(), c.error);
}

// Operators of one rank work from left to right, powers too: "2^3^2" is 8^2 = 64, not 2^9 = 512. A
// leading minus binds before the power, so "-2^2" has the base -2 and ends as -2 with error 59.
// Results that are not finite fail without an error number, both the overflow in "1e308*10" and
// the difference of two such overflows.
INSTANTIATE_TEST_SUITE_P(Texts, EntryExpression,
    testing::Values(ExpressionCase { "1+2*3", 7, 0 }, ExpressionCase { "(1+2)*3", 9, 0 },
        ExpressionCase { "10/4", 2.5, 0 }, ExpressionCase { "-(2+3)", -5, 0 },
        ExpressionCase { "2*-3", -6, 0 }, ExpressionCase { "8-2-1", 5, 0 },
        ExpressionCase { "1.5e1 + .5", 15.5, 0 }, ExpressionCase { "2^3^2", 64, 0 },
        ExpressionCase { "7\\2", 3, 0 }, ExpressionCase { "1<2", 1, 0 },
        // A parenthesis left open leaves more than one value.
        ExpressionCase { "(1+2", std::nullopt, 0 },
        // Division by zero and a negative base give the left operand.
        ExpressionCase { "5/0", 5, 58 }, ExpressionCase { "-2^2", -2, 59 },
        ExpressionCase { "2^-1", 0.5, 0 }, ExpressionCase { "SQRT(-1)", 0, 104 },
        ExpressionCase { "SIN(30)", 0.500000000000001, 0 },
        // Degrees with the program's own pi, 3.1415926535898.
        ExpressionCase { "ANGLE(0,1)", 89.9999999999998, 0 },
        ExpressionCase { "sqrt(16)+abs(-2)", 6, 0 }, ExpressionCase { "1+", std::nullopt, 2 },
        ExpressionCase { "2 3", std::nullopt, 2 }, ExpressionCase { "", std::nullopt, 0 },
        ExpressionCase { "abc", std::nullopt, 2 }, ExpressionCase { "inf", std::nullopt, 2 },
        ExpressionCase { "1e308*10", std::nullopt, 0 },
        ExpressionCase { "1e308*10-1e308*10", std::nullopt, 0 },
        ExpressionCase { "1,2", std::nullopt, 0 }, ExpressionCase { "1 AND 1", std::nullopt, 2 },
        ExpressionCase { "5 MOD 2", std::nullopt, 2 }, ExpressionCase { "NOT 0", std::nullopt, 2 },
        ExpressionCase { "\"7\"", std::nullopt, 0 }, ExpressionCase { "AREA(1)", std::nullopt, 2 },
        ExpressionCase { "ASC(\"A\")", std::nullopt, 2 },
        ExpressionCase { "CVS(\"ABCD\")", std::nullopt, 2 },
        ExpressionCase { "VAL(\"3\")", std::nullopt, 2 },
        ExpressionCase { "LEN(\"AB\")", std::nullopt, 2 },
        ExpressionCase { "1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1", std::nullopt, 103 }));

struct ConvertCase {
    const char* text;
    const char* converted;
};

void PrintTo(const ConvertCase& c, std::ostream* os)
{
    *os << '"' << c.text << '"';
}

class EntryConversion : public testing::TestWithParam<ConvertCase> { };

TEST_P(EntryConversion, ReplacesBracketsThenTheWholeText)
{
    std::string text = GetParam().text;
    // The text is replaced in place, so the same string is the input and the result.
    CDataConvert().ConvertExpressions(text, 0);
    EXPECT_EQ(text, GetParam().converted);
}

const std::string kSeventy(70, '1');

// Each bracketed part is replaced by its printed value first, then the text as a whole is
// evaluated: "10+[2*3]" becomes 10+6.000000000000000e+00 and then 16. The deeply nested
// parentheses stay as they are without brackets, because nothing is evaluated then.
INSTANTIATE_TEST_SUITE_P(Texts, EntryConversion,
    testing::Values(ConvertCase { "[2*3]", "6.000000000000000e+00" },
        ConvertCase { "[1+1]*[2+2]", "8.000000000000000e+00" },
        ConvertCase { "10+[2*3]", "1.600000000000000e+01" },
        ConvertCase { "[2", "2.000000000000000e+00" },
        // Without brackets nothing changes.
        ConvertCase { "1+1", "1+1" },
        // A part without a value leaves nothing to read, not the rest.
        ConvertCase { "[abc]", "" }, ConvertCase { "5[bad]", "" }, ConvertCase { "5[1,2]", "" },
        ConvertCase { "(((((((((((((((((((((1)))))))))))))))))))))",
            "(((((((((((((((((((((1)))))))))))))))))))))" },
        ConvertCase { "[(((((((((((((((((((((1)))))))))))))))))))))]", "" }));

// A value that would pass 80 characters is not put in, and the entry is not
// read as what is left of it.
TEST(EntryConversionLength, AValueThatDoesNotFitLeavesNothing)
{
    // The printed value takes 21 characters, so 70 digits and the value would need 91.
    std::string text = kSeventy + "[2]";
    CDataConvert().ConvertExpressions(text, 0);
    EXPECT_EQ(text, "");
    // 59 blanks and 21 characters make exactly 80, the longest text that still fits.
    text = std::string(59, ' ') + "[2]";
    CDataConvert().ConvertExpressions(text, 0);
    EXPECT_EQ(text, "2.000000000000000e+00");
}

TEST(EntryConversionLocale, PrintsPointsUnderADecimalComma)
{
    // A value printed with a decimal comma could not be read back in the second step, as "1,2"
    // does not evaluate.
    test_support::CommaLocale comma;
    std::string text = "[1/4]";
    CDataConvert().ConvertExpressions(text, 0);
    EXPECT_EQ(text, "2.500000000000000e-01");
}

struct FieldCase {
    const char* typed;
    std::optional<double> value; // none: refused
};

void PrintTo(const FieldCase& c, std::ostream* os)
{
    *os << '"' << c.typed << '"';
}

class LengthField : public testing::TestWithParam<FieldCase> { };

// A length field's text as the ribbons read it: an entry without brackets
// is evaluated whole.
TEST_P(LengthField, ReadsTheEntrysValue)
{
    TestAppContext app;
    // The array is zeroed and one longer than the copy, so the text stays terminated even when
    // strncpy fills all 80 characters.
    char text[81] = {};
    std::strncpy(text, GetParam().typed, 80);
    double result = -1.0;
    const int accepted
        = ReadEditValue(nullptr, -1e10, 1e10, &result, 3.0, kNoWrap, 1.0, 3, kEditFeetInches, text);
    EXPECT_EQ(accepted == 1, GetParam().value.has_value());
    // A refused entry still writes the result: the 3.0 passed as fifth argument replaces the -1.0
    // set above.
    EXPECT_DOUBLE_EQ(result, GetParam().value.value_or(3.0));
}

// An error number alone does not refuse an entry: "[1/0]" is taken as its left operand 1. Feet and
// inches give feet, so 5'6" is 5 + 6/12 = 5.5.
INSTANTIATE_TEST_SUITE_P(Texts, LengthField,
    testing::Values(FieldCase { "10+[2*3]", 16 }, FieldCase { "[2*3+1]", 7 },
        FieldCase { "2*3+1", 7 }, FieldCase { "[SQRT(16)]", 4 },
        FieldCase { "[ANGLE(0,1)]", 89.9999999999998 }, FieldCase { "[1/0]", 1 },
        FieldCase { "[-2^2]", -2 }, FieldCase { "[2", 2 }, FieldCase { "[A+1]", std::nullopt },
        FieldCase { "[1 AND 1]", std::nullopt }, FieldCase { "[5 MOD 2]", std::nullopt },
        FieldCase { "[1,2]", std::nullopt }, FieldCase { "5[bad]", std::nullopt },
        FieldCase { "[1E308*10]", std::nullopt }, FieldCase { "1e309", std::nullopt },
        FieldCase { "5'6\"", 5.5 }));

} // namespace
