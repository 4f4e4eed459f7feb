// The evaluator's cases: precedence and grouping, the numeric and string
// operators, the lexer's literals, the joined text of lists, errors with the
// value an operator yields after them, and the argument list statements
// read.
#include "../support/comma_locale.h"
#include "script_support.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <random>
#include <string>

namespace {

using plexscript::kJoined;
using plexscript::kNumber;
using plexscript::kString;

// One row of the table: text is evaluated in the given mode. The kind and the error are compared
// for every row, the number only where kind is kNumber, and the string only where kind is kString
// or kJoined. In the other rows those two fields are fillers, so a refused row just writes 0 and
// "".
struct Case {
    const char* name;
    const char* text;
    int mode;
    int kind;
    double number;
    const char* string;
    int error;
};

// Found by googletest through the argument's type, so a failing row is shown by its name and not
// as the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

constexpr int kBad = plexscript::kInvalid;

// An error does not mean there is no value: 1/0 yields its left operand 1 along with error 58.
// 2^3^2 is (2^3)^2 = 64, where grouping from the right would give 512. In -2^2 the sign is taken
// first, so the power has -2 on its left and yields that with error 59. Thirteen literals and
// their twelve plus signs are only 25 tokens, so that refusal has another cause than the one of
// forty-one tokens, though both give 103. Each name becomes part of a test name and must be
// unique, with letters and digits only.
const Case kCases[] = {
    { "PowerGroupsFromTheLeft", "2^3^2", 0, kNumber, 64, "", 0 },
    { "ProductBeforeSum", "2+3*4", 0, kNumber, 14, "", 0 },
    { "DifferenceFromTheLeft", "10-2-3", 0, kNumber, 5, "", 0 },
    { "ModKeepsTheSignOfTheLeft", "-7 MOD 3", 0, kNumber, -1, "", 0 },
    { "Mod", "7 MOD 3", 0, kNumber, 1, "", 0 },
    { "IntegerDivisionTruncatesBoth", "7.9\\2.9", 0, kNumber, 3, "", 0 },
    { "ComparisonsChain", "1<2<3", 0, kNumber, 1, "", 0 },
    { "NegativeIsFalseForAnd", "-1 AND 1", 0, kNumber, 0, "", 0 },
    { "NotOfNonZero", "NOT 5", 0, kNumber, 0, "", 0 },
    { "NotOfZero", "NOT 0", 0, kNumber, 1, "", 0 },
    { "TwoPrefixOperators", "NOT -1", 0, kBad, 0, "", 2 },
    { "NegationBindsBeforePower", "-2^2", 0, kNumber, -2, "", 59 },
    { "NegativeExponent", "2^-2", 0, kNumber, 0.25, "", 0 },
    { "DivisionByZeroYieldsTheLeft", "1/0", 0, kNumber, 1, "", 58 },
    { "ModByZero", "5 MOD 0", 0, kNumber, 5, "", 58 },
    { "PrefixSortsFirst", "\"ab\"<\"abc\"", 0, kNumber, 1, "", 0 },
    { "FirstDifferenceDecides", "\"B\">\"AA\"", 0, kNumber, 1, "", 0 },
    { "StringsJoin", "\"AB\"+\"CD\"", 0, kString, 0, "ABCD", 0 },
    { "StringMinusIsZero", "\"AB\"-\"CD\"", 0, kNumber, 0, "", 0 },
    { "ExponentLetterD", "1D3", 0, kNumber, 1000, "", 0 },
    { "ExponentLetterE", "1E3", 0, kNumber, 1000, "", 0 },
    { "ExponentWithoutDigits", "1E", 0, kNumber, 1, "", 0 },
    { "LeadingPoint", ".5", 0, kNumber, 0.5, "", 0 },
    { "TwoPoints", "1.5.2", 0, -2, 0, "", 2 },
    { "ListJoins", "1, 2, \"X\"", 0, kJoined, 0, "1.000 2.000 X", 0 },
    { "EmptyIsEmptyText", "", 0, kJoined, 0, "", 0 },
    { "BlanksOnly", "   ", 0, kBad, 0, "", 2 },
    { "BlankSeparatedInSingleMode", "1 2", 0, kBad, 0, "", 2 },
    { "BlankSeparatedInListMode", "1 2", 2, kJoined, 0, "1.000 2.000", 0 },
    { "TrailingOperator", "1+", 0, kBad, 0, "", 2 },
    { "DoubledQuote", "\"A\"\"B\"", 0, kString, 0, "A\"B", 0 },
    { "UnclosedLiteralLosesItsLastCharacter", "\"ABC", 0, kString, 0, "AB", 0 },
    { "Parentheses", "(2+3)*4", 0, kNumber, 20, "", 0 },
    { "UnmatchedClosingParenthesis", "1)", 0, kJoined, 0, "1.000 ", 0 },
    { "Function", "SQRT(16)+ABS(-2)", 0, kNumber, 6, "", 0 },
    // A file number is an argument as any number is: the function is the
    // one named, not one the number stands for.
    { "FileNumberArgument", "SQRT(#16)", 0, kNumber, 4, "", 0 },
    { "HugeFileNumberArgument", "ABS(#1E69)", 0, kNumber, 1e69, "", 0 },
    { "StringFunction", "LEFT$(\"ABCD\", 2)+RIGHT$(\"ABCD\", 1)", 0, kString, 0, "ABD", 0 },
    { "RepeatStopsAtTheLimit", "LEN(STRING$(\"AB\", 1E9))", 0, kNumber, 255, "", 0 },
    { "ThirteenLiteralsAreTooComplex",
        "\"a\"+\"b\"+\"c\"+\"d\"+\"e\"+\"f\"+\"g\"+\"h\"+\"i\"+\"j\"+\"k\"+\"l\"+\"m\"", 0, -3, 0,
        "", 103 },
    { "TwelveLiteralsAreFine",
        "\"a\"+\"b\"+\"c\"+\"d\"+\"e\"+\"f\"+\"g\"+\"h\"+\"i\"+\"j\"+\"k\"+\"l\"", 0, kString, 0,
        "abcdefghijkl", 0 },
    { "FortyOneTokens", "1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1", 0, -3, 0, "", 103 },
    // Built-in functions: degrees with pi taken as 3.1415926535898, and the
    // values the drawing, files and settings give without a drawing.
    { "SineOfThirtyAsPythonGivesIt", "SIN(30)", 0, kNumber, 0.500000000000001, "", 0 },
    { "ArcTangentOfOne", "ATAN(1)", 0, kNumber, 44.9999999999999, "", 0 },
    { "HyperbolicCosineOfDegrees", "HCOS(45)", 0, kNumber, 1.3246090892520073, "", 0 },
    { "ArcCosineOutsideItsRangeTakesZero", "ACOS(2)", 0, kNumber, 89.9999999999998, "", 104 },
    { "RoundTakesHalvesUp", "ROUND(-2.5)", 0, kNumber, -2, "", 0 },
    { "OddOfANegative", "ODD(-3)", 0, kNumber, 1, "", 0 },
    { "InstrFindsTheFirst", "INSTR(\"ABCABC\", \"CA\")", 0, kNumber, 3, "", 0 },
    { "MidPastTheEndIsCut", "MID$(\"ABCDEF\", 5, 10)", 0, kString, 0, "EF", 0 },
    { "CharacterOutsideTheCodesIsZero", "ASC(CHR$(300)) + LEN(CHR$(300))", 0, kNumber, 1, "", 0 },
    { "EndOfAFileNumberOutsideTheSlots", "EOF(9) + EOF(-1) + EOF(0)", 0, kNumber, 0, "", 0 },
    { "EndOfAClosedSlot", "EOF(2)", 0, kNumber, 0, "", 0 },
    { "FourBytesOfANumber", "LEN(MKS$(0.1))", 0, kNumber, 4, "", 0 },
    { "LayerOutsideTheLayers", "LAYER(256)", 0, kNumber, 0, "", 104 },
    { "SysNinetyTwoIsNoLonger", "SYS(92)", 0, kNumber, 0, "", 92 },
    { "ScratchColourIsNineZeros", "SYS$(92)", 0, kString, 0, "000000000", 0 },
    { "NoDrivesHere", "SYS$(5)", 0, kString, 0, "", 0 },
    { "FreeSymbolsOfAnEmptyRun", "SYS(181)", 0, kNumber, 300, "", 0 },
    { "AreaAndLengthWithoutADrawing", "AREA(1) + LENGTH(1)", 0, kNumber, 0, "", 0 },
};

class Expression : public testing::TestWithParam<Case> { };

TEST_P(Expression, GivesItsValueAndError)
{
    const Case& c = GetParam();
    const script_test::Evaluation result = script_test::Evaluate(c.text, c.mode);
    // Kind and error are expectations and not assertions, so a failing row reports both, and its
    // value as well.
    EXPECT_EQ(result.kind, c.kind);
    EXPECT_EQ(result.error, c.error);
    if (c.kind == kNumber) {
        // Allows a few units in the last place, which rows with decimal fractions such as HCOS(45)
        // need, since their expected values are written as rounded decimals.
        EXPECT_DOUBLE_EQ(result.number, c.number);
    }
    if (c.kind == kString || c.kind == kJoined) {
        EXPECT_EQ(result.text, c.string);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Expression, testing::ValuesIn(kCases),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// CVS takes four characters as the low half of a number; the upper half is
// zero, so MKS$ and CVS give back the low four bytes only.
// Plain arithmetic runs in a compiled form; a function call anywhere sends
// the whole expression through the token walk. Both must give the same
// value, kind and first error for every arithmetic expression: random ones
// (a fixed seed) of numbers, the operators, NOT, signs and brackets, each
// evaluated as it is and as "(E)+0*LEN("")".
std::string RandomArithmetic(std::mt19937& random, int depth)
{
    // The word operators carry their own blanks, so that joining operands gives "7 MOD 3" and not
    // one run of letters and digits. The number of entries must agree with pick(15) below.
    static const char* const kOperators[] = { "+", "-", "*", "/", "\\", " MOD ", "^", "=", "<>",
        "<", "<=", ">", ">=", " AND ", " OR " };
    // Must keep as many entries as pick(9) draws from. Zero is among them so that divisions and
    // MOD by zero, and their errors, come up too.
    static const char* const kNumbers[] = { "0", "1", "2", "3", "0.5", "7", "10", "1E3", ".25" };
    // Gives 0 to n-1, so n must be above zero.
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    // Depth 0 always ends in a number, which bounds the recursion. Starting from depth 3 a text
    // has at most 8 numbers and 7 operators, 15 tokens; the wrapping the test adds brings about
    // nine more, still well short of the 41 that are refused as too complex.
    if (depth == 0 || pick(3) == 0)
        return kNumbers[pick(9)];
    // One draw in five gives brackets, one gives a prefix, and the remaining three give a binary
    // operator.
    switch (pick(5)) {
    case 0:
        return "(" + RandomArithmetic(random, depth - 1) + ")";
    case 1:
        // The operand is not bracketed, so two prefixes can meet, as in "NOT -1". That is refused
        // with error 2, and so the two ways are compared on refusals as well as on values.
        return std::string(pick(2) ? "-" : "NOT ") + RandomArithmetic(random, depth - 1);
    default:
        return RandomArithmetic(random, depth - 1) + kOperators[pick(15)]
            + RandomArithmetic(random, depth - 1);
    }
}

TEST(ExpressionCompiled, GivesWhatTheTokenWalkGives)
{
    std::mt19937 random(20261228);
    int numbers = 0;
    for (int i = 0; i < 600; ++i) {
        const std::string text = RandomArithmetic(random, 3);
        const script_test::Evaluation plain = script_test::Evaluate(text);
        // The added term is multiplied by zero, so it leaves the value alone, while its function
        // call forces the token walk. The brackets keep the text one operand; without them the
        // added sum would attach to the last number only, as in 1<2+0.
        const script_test::Evaluation walked
            = script_test::Evaluate("(" + text + ")+0*LEN(\"\")");
        // The texts are random, so a failure could not be traced to its expression without this.
        SCOPED_TRACE(text);
        EXPECT_EQ(plain.kind, walked.kind);
        EXPECT_EQ(plain.error, walked.error);
        // Values mean something only when both ways gave a number. A difference in kind has
        // already been reported above.
        if (plain.kind == kNumber && walked.kind == kNumber) {
            ++numbers;
            // NaN is unequal to itself, so two matching NaN results need their own check. Other
            // numbers must be exactly equal, with no tolerance.
            if (std::isnan(walked.number))
                EXPECT_TRUE(std::isnan(plain.number));
            else
                EXPECT_EQ(plain.number, walked.number);
        }
    }
    // The walk had numbers to compare, not only refusals.
    EXPECT_GT(numbers, 300);
}

TEST(ExpressionBytes, CvsBuildsTheLowHalfAndMksGivesIt)
{
    const script_test::Evaluation built = script_test::Evaluate("CVS(\"ABCD\")");
    ASSERT_EQ(built.kind, kNumber);
    std::uint64_t bits = 0;
    // Copies the bytes of the double to read its bit pattern without converting the value.
    std::memcpy(&bits, &built.number, sizeof bits);
    // The first character is the lowest byte: A is 0x41 and D is 0x44, which gives 0x44434241 with
    // the upper 32 bits zero.
    EXPECT_EQ(bits, 0x44434241u);
    const script_test::Evaluation back = script_test::Evaluate("CVS(MKS$(0.1))");
    std::memcpy(&bits, &back.number, sizeof bits);
    double tenth = 0.1;
    std::uint64_t tenthBits = 0;
    std::memcpy(&tenthBits, &tenth, sizeof tenthBits);
    // The double 0.1 is 0x3FB999999999999A, so only 0x9999999A survives the round trip and the
    // sign, exponent and upper fraction bits are lost.
    EXPECT_EQ(bits, tenthBits & 0xFFFFFFFFu);
}

TEST(ExpressionFiles, ExistSaysWhetherTheFileIsThere)
{
    QTemporaryDir dir;
    const std::string here = dir.filePath("here.txt").toStdString();
    QFile file(QString::fromStdString(here));
    // Opening for writing creates the file; it stays there, empty, until the temporary directory
    // is removed at the end of the test.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_EQ(script_test::Evaluate("EXIST(\"" + here + "\")").number, 1.0);
    EXPECT_EQ(script_test::Evaluate("EXIST(\"" + here + ".not\")").number, 0.0);
    EXPECT_EQ(script_test::Evaluate("EXIST(\"\")").number, 0.0);
}

TEST(ExpressionLocale, ListJoinsWithPointsUnderADecimalComma)
{
    // The locale has to stay in force through all the evaluations below, so this object lives to
    // the end of the test.
    const test_support::CommaLocale comma;
    // Without a decimal comma in force the checks below would pass and prove nothing.
    ASSERT_TRUE(comma.IsSet());
    const script_test::Evaluation list = script_test::Evaluate("1, 2, \"X\"");
    EXPECT_EQ(list.text, "1.000 2.000 X");
    EXPECT_DOUBLE_EQ(script_test::Evaluate(".5").number, 0.5);
    // A reader that followed the locale would stop at the point and make this 1*2 = 2.
    EXPECT_DOUBLE_EQ(script_test::Evaluate("1.5*2").number, 3.0);
}

TEST(ExpressionNames, AreRefusedWhileNoProgramRuns)
{
    // The same name A has a value in the running program of the next test; here it is refused as a
    // syntax error would be, with error 2.
    const script_test::Evaluation result = script_test::Evaluate("A+1");
    EXPECT_EQ(result.kind, plexscript::kInvalid);
    EXPECT_EQ(result.error, 2);
}

// Variables are read only while a program runs: these cases run a program
// that prints what it evaluates.
TEST(ExpressionVariables, ReadAndJoinWhileRunning)
{
    // PRINT joins its two items with a blank into one line, "6.000 xy". LONGNAME1 and LONGNAME2
    // share their first eight characters, so the second name reads the 4 stored under the first.
    const auto run = script_test::RunSource("A = 2\r\nB$ = \"x\"\r\nPRINT A*3, B$ + \"y\"\r\n"
                                            "LONGNAME1 = 4\r\nPRINT LONGNAME2\r\n");
    ASSERT_EQ(run.loaded, 1);
    EXPECT_TRUE(run.messages.empty());
    // A name is its first eight characters.
    EXPECT_EQ(run.printed, (std::vector<std::string> { "6.000 xy", "4.000" }));
}

TEST(ExpressionReferenceList, LeavesReferencesAndSubscripts)
{
    TestAppContext app;
    script_test::MessageRecorder recorder;
    plexscript::CScriptRunDlg run;
    ASSERT_EQ(run.LoadProgramBytes("END\r\n"), 1);
    // The loaded program is never run. The mode is set by hand because names are refused while no
    // program runs.
    run.SetRunMode(2);
    run.SetNumericVar(run.FindSymbol("I", 1), 0, 2.0);
    double number = 0.0;
    std::string text;
    run.EvaluateExpression("N, S$(3)", number, text, plexscript::kReferenceList);
    // Looked up after the evaluation, since the loaded program itself mentions neither name.
    const int n = run.LookupSymbol("N");
    const int s = run.LookupSymbol("S$");
    ASSERT_GT(n, 0);
    ASSERT_GT(s, 0);
    // Both lists begin with a 0 entry, so the arguments start at index 1. N and S$ are left as
    // symbol numbers and not read. The subscript 3 stands at the same index as kind 15, and the
    // closing 7 has no entry in the values, which makes that list one shorter.
    EXPECT_EQ(run.ArgKinds(), (std::vector<int> { 0, 1, 2, 15, 7 }));
    EXPECT_EQ(run.ArgValues(), (std::vector<double> { 0, double(n), double(s), 3 }));

    // The new evaluation replaces the earlier lists. The subscript is worked out to 3 while N
    // remains a reference, under the same symbol number as before.
    run.EvaluateExpression("N(I+1)", number, text, plexscript::kReferenceList);
    EXPECT_EQ(run.ArgKinds(), (std::vector<int> { 0, 1, 15, 7 }));
    EXPECT_EQ(run.ArgValues(), (std::vector<double> { 0, double(n), 3 }));
}

} // namespace
