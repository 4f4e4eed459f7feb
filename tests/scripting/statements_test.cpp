// Programs run end to end with the lines they print: block IF and its
// skipping, loops, jumps, error handlers, the loader's line ends and labels,
// and the refusals of programs that overrun the run's tables.
#include "script_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

namespace {

using Lines = std::vector<std::string>;

// One row of the golden table. The source runs from its first line, and both the printed lines and
// the last raised error must match, so a program meant to stop early also states what it printed
// before stopping.
struct Program {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores, or GoogleTest refuses it.
    const char* name;
    std::string source;
    Lines printed;
    // Zero when nothing was raised. A handler does not clear the code: rows whose handler took a
    // division by zero still expect 58. Failures to load a program are negative, such as -49.
    int error;
};

// GoogleTest finds this through the argument's namespace, so it must stay beside Program. Without
// it a failing row would be shown as raw bytes instead of by name.
void PrintTo(const Program& p, std::ostream* out)
{
    *out << p.name;
}

// Nothing is put between the copies, so a program line must bring its own line end. That also lets
// the same helper build sixty parentheses in a row.
std::string Repeat(const std::string& line, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += line;
    return text;
}

// Each assignment names a new variable, so the program needs exactly `count` symbols. The closing
// PRINT proves that the run got past the last of them: 300 prints "all", 301 stops with error 37.
std::string ManySymbols(int count)
{
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += "V" + std::to_string(i) + " = 1\n";
    return text + "PRINT \"all\"\n";
}

const Program kPrograms[] = {
    { "TwoIsFalseForIfTrueForDoWhile",
        "A = 2\nIF A THEN\nPRINT \"then\"\nENDIF\nDO WHILE A\nPRINT \"loop\"\nA = 0\nLOOP\n"
        "PRINT \"end\"\n",
        { "loop", "end" }, 0 },
    { "ForStepsDownThrice",
        "FOR I = 3 TO 1 STEP -1\nPRINT I\nNEXT\nFOR J = 1 TO 3 STEP -1\nPRINT \"never\"\nNEXT\n"
        "PRINT \"after\"\n",
        { "3.000", "2.000", "1.000", "after" }, 0 },
    { "EmptyInnerLoopKeepsTheOuter",
        "FOR I = 1 TO 2\nFOR J = 5 TO 1\nPRINT \"never\"\nNEXT\nPRINT I\nNEXT\n",
        { "1.000", "2.000" }, 0 },
    { "SkippedNestedIfWithElse",
        "A = 0\nIF A = 1 THEN\nIF 1 = 1 THEN\nPRINT \"inner then\"\nELSE\nPRINT \"inner else\"\n"
        "ENDIF\nELSE\nPRINT \"outer else\"\nENDIF\n",
        { "outer else" }, 0 },
    { "SingleLineIf", "IF 1 < 2 THEN PRINT \"yes\"\nIF 2 < 1 THEN PRINT \"no\"\n", { "yes" }, 0 },
    { "GotoOutOfABlockLeavesIt",
        "I = 0\nTOP: I = I + 1\nIF I < 12 THEN\nGOTO TOP\nENDIF\nPRINT I\n", { "12.000" }, 0 },
    { "GotoInsideTheBlockKeepsIt",
        "IF 1 = 0 THEN\nELSE\nJ = 0\nIN: J = J + 1\nIF J < 3 THEN GOTO IN\nPRINT \"in else\", J\n"
        "ENDIF\nPRINT \"done\"\n",
        { "in else 3.000", "done" }, 0 },
    { "ResumeWithAndWithoutALabel",
        "ON ERROR GOTO HANDLER\nX = 1/0\nPRINT \"after\", ERR(0)\nON ERROR GOTO HAND2\nY = 1/0\n"
        "PRINT \"skipped\"\nAGAIN: PRINT \"again\"\nEND\nHANDLER: PRINT \"handled\", ERR(0)\n"
        "RESUME\nHAND2: PRINT \"two\"\nRESUME AGAIN\n",
        { "handled 58.000", "after 0.000", "two", "again" }, 58 },
    { "GosubAndReturn", "GOSUB SUB\nPRINT \"back\"\nEND\nSUB: PRINT \"in\"\nRETURN\n",
        { "in", "back" }, 0 },
    { "KeywordRunOnIsAnAssignment", "PRINTX = 1\nPRINT PRINTX\n", { "1.000" }, 0 },
    // A line keeps its parsed form until the symbols change under it.
    { "ClearDropsTheParsedForms",
        "TOP: A = A + 1\nPRINT A\nIF B = 1 THEN END\nCLEAR\nB = 1\nGOTO TOP\n",
        { "1.000", "1.000" }, 0 },
    { "RemIsNoKeyword", "REM a note\nPRINT \"not reached\"\n", {}, 38 },
    { "CommentsAndCase",
        "a$ = \"Keep 'this'\" ' dropped\nprint a$\n' whole line\n\n  PRINT \"x\"  \n",
        { "Keep 'this'", "x" }, 0 },
    { "ExitFor", "FOR I = 1 TO 9\nIF I = 3 THEN EXIT FOR\nNEXT\nPRINT I\n", { "3.000" }, 0 },
    { "StringArrayAndPrecision",
        "DIM S$(3)\nS$(2) = \"two\"\nS$(1) = 1/3\nPRECISION 1\nPRINT S$(2), S$(0), 2/3\n",
        { "two 0.333 0.7" }, 0 },
    { "ClearKeepsLabels",
        "GOTO SKIP\nL1: PRINT \"label kept\"\nEND\nSKIP: A = 5\nCLEAR\nPRINT A\nGOTO L1\n",
        { "0.000", "label kept" }, 0 },
    { "NinthForIsTooDeep", Repeat("FOR I = 1 TO 1\n", 9) + "PRINT \"x\"\n" + Repeat("NEXT\n", 9),
        {}, 11 },
    { "NinthDoIsTooDeep", Repeat("DO WHILE 1\n", 9) + Repeat("LOOP\n", 9), {}, 11 },
    { "SelfCallingGosubIsTooDeep", "L1: GOSUB L1\n", {}, 51 },
    // Mends: each of these used a table entry that does not exist.
    { "NextWithoutFor", "NEXT\nPRINT \"not reached\"\n", {}, 38 },
    { "LoopWithoutDo", "LOOP\nPRINT \"not reached\"\n", {}, 38 },
    { "NinthBlockIfStops", Repeat("IF 1 = 1 THEN\n", 9) + Repeat("ENDIF\n", 9), {}, 103 },
    { "DimBelowZero", "DIM A(-1)\nB = 5\nPRINT B\n", {}, 26 },
    { "HandlerRunningOffTheEndEndsTheRun",
        "ON ERROR GOTO HH\nX = 1/0\nEND\nHH: PRINT \"handler\"\n", { "handler" }, 58 },
    { "ErrorInTheHandlerStops", "ON ERROR GOTO HH\nX = 1/0\nEND\nHH: Y = 2/0\nPRINT \"no\"\n", {},
        58 },
    // Programs that overrun the run's tables get the language's error.
    { "SixtyParentheses", "A = " + Repeat("(", 60) + "1" + Repeat(")", 60) + "\n", {}, 103 },
    { "HugeRepeatStopsAt255", "A$ = STRING$(\"AB\", 1E9)\nPRINT LEN(A$)\n", { "255.000" }, 0 },
    { "ArrayBeyondTheStore", "DIM A(40000)\n", {}, 48 },
    // Bounds at the end of the integers overflow nothing.
    { "ArrayOfTheLargestInteger", "DIM A(2147483647)\nPRINT \"no\"\n", {}, 48 },
    { "SecondArrayOfTheLargestInteger", "B = 1\nDIM A(2147483647)\nPRINT \"no\"\n", {}, 48 },
    { "StringArrayOfTheLargestInteger", "B = 1\nDIM A$(2147483647)\nPRINT \"no\"\n", {}, 69 },
    { "StringSubscriptOfTheLargestInteger",
        "DIM B$(3)\nDIM A$(2)\nA$(2147483647) = \"X\"\nPRINT \"no\"\n", {}, 69 },
    { "StringReadOfTheLargestInteger", "DIM B$(3)\nDIM A$(2)\nC$ = A$(2147483647)\nPRINT \"no\"\n",
        {}, 69 },
    { "NumberSubscriptOfTheLargestInteger", "DIM B(3)\nDIM A(2)\nA(2147483647) = 1\nPRINT \"no\"\n",
        {}, 26 },
    { "RepeatBeyondTheIntegers", "A$ = STRING$(\"AB\", 5E9)\nPRINT LEN(A$)\n", { "255.000" }, 0 },
    { "TangentOfAHugeNumber", "A = TAN(#4.2E68)\nPRINT \"done\"\n", { "done" }, 0 },
    { "SymbolThreeHundredAndOne", ManySymbols(301), {}, 37 },
    { "SymbolThreeHundred", ManySymbols(300), { "all" }, 0 },
    { "FiveThousandLines", Repeat("A = 1\n", 5000), {}, -49 },
    { "MoreTextThanTheBlocksHold", Repeat("A$ = \"" + std::string(240, 'x') + "\"\n", 2000), {},
        -49 },
};

class Programs : public testing::TestWithParam<Program> { };

// The checks of lines and code do not end the test, so one failing row reports both.
TEST_P(Programs, PrintAndStopAsWritten)
{
    const Program& p = GetParam();
    const script_test::RunResult run = script_test::RunSource(p.source);
    // The whole list is compared, so a line printed after the program should have stopped fails
    // the row as surely as a missing one.
    EXPECT_EQ(run.printed, p.printed);
    EXPECT_EQ(run.error, p.error);
    // An error the program's handler took is not shown.
    const bool handled = p.source.find("ON ERROR") != std::string::npos && !p.printed.empty();
    // Negative codes are left out because their message shows the number without its sign: -55 is
    // told as "Error 55.". A handler row that prints nothing, such as ErrorInTheHandlerStops, is
    // still checked, since its second error has to be shown.
    if (p.error > 0 && !handled) {
        // Must end the test here, because front() on an empty list is undefined.
        ASSERT_FALSE(run.messages.empty());
        EXPECT_NE(run.messages.front().text.Find(("Error " + std::to_string(p.error)).c_str()), -1);
    }
}

// Names the tests by row, as in Golden/Programs.PrintAndStopAsWritten/SingleLineIf, so one program
// can be picked with a filter; the default would be a bare index.
INSTANTIATE_TEST_SUITE_P(Golden, Programs, testing::ValuesIn(kPrograms),
    [](const testing::TestParamInfo<Program>& info) { return std::string(info.param.name); });

TEST(ProgramLoading, LineEndsOfEveryKindGiveTheSameLines)
{
    // For the one-character ends, end[1] in the failure text is the terminating zero, so "\n" is
    // reported as 10 0 and "\r\n" as 13 10.
    for (const char* end : { "\r\n", "\n", "\r" }) {
        const std::string source = std::string("PRINT 1") + end + "PRINT 2" + end;
        EXPECT_EQ(script_test::RunSource(source).printed, (Lines { "1.000", "2.000" }))
            << "line end " << int(end[0]) << " " << int(end[1]);
    }
}

TEST(ProgramLoading, KeepsTheFirst255BytesOfALongLine)
{
    TestAppContext app;
    script_test::MessageRecorder recorder;
    plexscript::CScriptRunDlg run;
    // The first line is 307 bytes: 6 before the x's, 300 x's and the closing quote. Keeping 255
    // leaves 249 x's and no closing quote, and the load still succeeds. The count of two shows
    // that the 52 bytes cut off do not become a line of their own.
    ASSERT_EQ(run.LoadProgramBytes("A$ = \"" + std::string(300, 'x') + "\"\nB = 1\n"), 1);
    ASSERT_EQ(run.GetLineCount(), 2);
    EXPECT_EQ(run.GetLine(0).size(), 255u);
    EXPECT_EQ(run.GetLine(1), "B = 1");
}

TEST(ProgramLoading, LabelsTakeTheIndexOfTheNextStoredLine)
{
    TestAppContext app;
    script_test::MessageRecorder recorder;
    plexscript::CScriptRunDlg run;
    // Seven source lines give four stored ones, with indexes 0 to 3. SOLO:, the note and the blank
    // line store nothing, so SOLO: points at B = 2, index 3.
    ASSERT_EQ(run.LoadProgramBytes("A = 1\nAB: PRINT 1\nX: PRINT 2\nSOLO:\n' note\n\nB = 2\n"), 1);
    EXPECT_EQ(run.GetLineCount(), 4);
    // A label is looked up as a symbol whose name includes the colon, and its numeric value is the
    // line index, counted from 0.
    EXPECT_EQ(run.GetNumericVar(run.LookupSymbol("AB:"), 0), 1.0);
    EXPECT_EQ(run.GetNumericVar(run.LookupSymbol("SOLO:"), 0), 3.0);
    // One letter before the colon is no label.
    EXPECT_EQ(run.LookupSymbol("X:"), -1);
    EXPECT_EQ(run.GetLine(2), "X: PRINT 2");
}

TEST(ProgramLoading, DuplicateLabelFails)
{
    TestAppContext app;
    script_test::MessageRecorder recorder;
    plexscript::CScriptRunDlg run;
    // The load itself refuses the program, so no line has to run for the clash to be found.
    EXPECT_EQ(run.LoadProgramBytes("AB: A = 1\nAB: A = 2\n"), 0);
    EXPECT_EQ(run.GetLastRaisedError(), -54);
}

TEST(ProgramLoading, ALongLabelIsToldAtTheFirstLoadAndTheProgramDoesNotRun)
{
    const script_test::RunResult run = script_test::RunSource("LONGLABEL: PRINT 1\nPRINT 2\n");
    // The load reports success although the label has nine letters, so a caller can't take this
    // result alone as proof that the program ran; the error code and the empty output tell the
    // rest.
    EXPECT_EQ(run.loaded, 1);
    EXPECT_EQ(run.error, -55);
    ASSERT_EQ(run.messages.size(), 1u);
    EXPECT_EQ(run.messages[0].text,
        "Error 55.\n\nA label name is too long.  It must be a maximum of 7 characters plus a "
        "colon.");
    EXPECT_TRUE(run.printed.empty());
}

TEST(ProgramLoading, CommandSectionsOutOfPlaceFail)
{
    const struct {
        const char* source;
        int message;
    } cases[] = {
        { ">LINE\n>LINE\n", 64003 },
        { "}\n", 64004 },
        { "<POINT 1,1\n", 64005 },
        { "{\n", 64006 },
        { ">LINE\n", 64003 },
        { ">LINE\n{\n<POINT 1,1\n", 64359 },
    };
    // A new context for each case keeps the message number of one row from satisfying the next.
    for (const auto& c : cases) {
        TestAppContext app;
        script_test::MessageRecorder recorder;
        plexscript::CScriptRunDlg run;
        EXPECT_EQ(run.LoadProgramBytes(c.source), 0) << c.source;
        EXPECT_EQ(app.commandErrorId, c.message) << c.source;
    }
}

// The failing line is the sixth of the source but the third stored, after DIM X(10) and X(10) = 1,
// and the message counts from 1. The assignment to X(10) also shows that the DIM bound is itself a
// valid subscript.
TEST(ProgramErrors, ShowTheStoredLineAndItsPosition)
{
    // Comments, blank lines and labels alone on a line are not counted.
    const script_test::RunResult run
        = script_test::RunSource("DIM X(10)\n' note\n\nX(10) = 1\nHERE:\nX(11) = 1\n");
    ASSERT_EQ(run.messages.size(), 1u);
    EXPECT_EQ(run.messages[0].text,
        "Error 26 (Line 3):\n\nX(11) = 1\n\nThe subscript is out of range in a numeric array.");
}

TEST(ProgramErrors, ACompiledProgramShowsTheNumberOnly)
{
    const std::string source = "DIM X(10)\nX(10) = 1\nX(11) = 1\n";
    // The lead byte 26 stays as it is; the key covers only the bytes after it.
    std::string compiled(1, char(26));
    std::uint8_t key = 0x5A;
    for (const char c : source) {
        compiled += char(std::uint8_t(c) ^ key);
        // The key grows by 7 for each byte and wraps at 256. 'D' (0x44) with 0x5A gives 0x1E, then
        // 'I' (0x49) with 0x61 gives 0x28.
        key = std::uint8_t(key + 7);
    }
    TestAppContext app;
    script_test::RecordingFrame frame;
    script_test::MessageRecorder recorder;
    {
        plexscript::CScriptRunDlg withoutKey;
        EXPECT_EQ(withoutKey.LoadProgramBytes(compiled), 0);
    }
    plexscript::CScriptRunDlg run;
    // Start and step must equal those used to build the bytes above, and must be set before the
    // load, which returns 0 without them.
    run.SetCompiledScheme(0x5A, 7);
    ASSERT_EQ(run.LoadProgramBytes(compiled), 1);
    EXPECT_TRUE(run.IsCompiled());
    run.SetRunMode(2);
    run.RunProgram();
    // The recorder was already listening during the refused load, so a count of one also shows
    // that the refusal put up no message.
    ASSERT_EQ(recorder.handler.requests().size(), 1u);
    EXPECT_EQ(recorder.handler.requests()[0].text,
        "Error 26.\n\nThe subscript is out of range in a numeric array.");
}

// Each test gets its own temporary folder, writes its programs there and then runs the first, so
// CHAIN and RUN find real files.
class ChainedPrograms : public testing::Test {
protected:
    // The file is closed when `file` goes out of scope, so its text is on disk before Run reads
    // it. A failed ASSERT leaves only this helper, not the calling test.
    void Write(const char* name, const std::string& text)
    {
        QFile file(m_folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.data(), qint64(text.size()));
    }
    script_test::RunResult Run(const char* name)
    {
        TestAppContext app;
        script_test::RecordingFrame frame;
        script_test::MessageRecorder recorder;
        plexscript::CScriptRunDlg run;
        // The programs name each other without a folder, so this is set before anything runs.
        run.SetProgramFolder(m_folder.path().toStdString());
        script_test::RunResult result;
        result.loaded = run.LoadProgram(m_folder.filePath(name).toStdString());
        if (result.loaded) {
            run.SetRunMode(2);
            run.RunProgram();
        }
        // Filled in even when the load failed, and copied out before the frame, recorder and run
        // are destroyed.
        result.printed = frame.prompts;
        result.messages = recorder.handler.requests();
        result.error = run.GetLastRaisedError();
        return result;
    }

    QTemporaryDir m_folder;
};

// Both candidates differ in case from the name "second", so the match must ignore case. The single
// line "source 7.000" proves two things: the .pxs file won over the .PXX one, and A kept its 7.
TEST_F(ChainedPrograms, ChainTakesTheSourceProgramFirstAndKeepsVariables)
{
    Write("first.pxs", "A = 7\nCHAIN \"second\"\n");
    Write("SECOND.PXX", "PRINT \"compiled\"\n");
    Write("Second.pxs", "PRINT \"source\", A\n");
    const script_test::RunResult run = Run("first.pxs");
    EXPECT_EQ(run.printed, (Lines { "source 7.000" }));
    EXPECT_TRUE(run.messages.empty());
}

// The counterpart of CHAIN: A reads as zero in the second program, as a variable never set does.
TEST_F(ChainedPrograms, RunClearsVariables)
{
    Write("first.pxs", "A = 7\nRUN \"second\"\n");
    Write("second.pxs", "PRINT A\n");
    EXPECT_EQ(Run("first.pxs").printed, (Lines { "0.000" }));
}

TEST_F(ChainedPrograms, MissingProgramIsError56)
{
    Write("first.pxs", "CHAIN \"nothere\"\n");
    const script_test::RunResult run = Run("first.pxs");
    EXPECT_EQ(run.error, -56);
    ASSERT_EQ(run.messages.size(), 1u);
    EXPECT_EQ(run.messages[0].text, "Error 56.\n\nThe program file could not be opened.");
}

// The first program jumps over HH, so the label is defined but its line never runs. Variables
// outlast a CHAIN, but this label must not: ON ERROR itself fails, before the PRINT after it.
TEST_F(ChainedPrograms, HandlerLabelOnlyTheOldProgramDefinedIsError50)
{
    Write("first.pxs", "GOTO SKIP\nHH: PRINT \"old handler\"\nSKIP: CHAIN \"second\"\n");
    Write("second.pxs", "ON ERROR GOTO HH\nPRINT \"not reached\"\n");
    const script_test::RunResult run = Run("first.pxs");
    EXPECT_EQ(run.error, 50);
    EXPECT_TRUE(run.printed.empty());
}

} // namespace
