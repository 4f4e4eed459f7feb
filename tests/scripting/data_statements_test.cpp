// Programs that keep files, ask the user, read and set the numbered
// settings and reach the drawing's objects: what they print, the errors
// they stop with, and the files and drawings they leave.
#include "script_support.h"

#include "context/app_context.h"
#include "document/krd_doc.h"
#include "document/program_points.h"
#include "entities/entity.h"
#include "geometry/type_codes.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <ostream>

namespace {

using Lines = std::vector<std::string>;

// A run whose INPUT questions are answered from a list (nullopt: Cancel).
class AnsweredRun : public plexscript::CScriptRunDlg {
public:
    using CScriptRunDlg::CScriptRunDlg;
    // Taken from the front, one for each question. Once the list is empty, further questions count
    // as cancelled.
    std::deque<std::optional<std::string>> answers;
    Lines prompts;

protected:
    // Returns 1 with the answer filled in, or 0 for Cancel with the answer left as it was.
    int AskInput(const std::string& prompt, std::string& answer) override
    {
        prompts.push_back(prompt);
        // The test for an empty list has to come first, since front() of an empty deque is
        // undefined. A nullopt is removed as well, so that the next question gets the answer after
        // it.
        if (answers.empty() || !answers.front()) {
            if (!answers.empty())
                answers.pop_front();
            return 0;
        }
        answer = *answers.front();
        answers.pop_front();
        return 1;
    }
};

// Members are built in the order they are declared and destroyed in reverse: the application comes
// before the drawing, and the run, which is given a pointer to the drawing, goes before it.
class ProgramData : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(doc.OnNewDocument());
    }
    std::string Path(const char* name) const { return dir.filePath(name).toStdString(); }
    // Runs `source` for the drawing; answers the lines printed and the
    // error the run stopped with.
    Lines Run(const std::string& source, std::deque<std::optional<std::string>> answers = {})
    {
        // Each call makes a new run but keeps the drawing, so tests can follow up on the objects
        // and the selection an earlier program left. The new run is constructed before the
        // assignment destroys the old one.
        run = std::make_unique<AnsweredRun>(&doc);
        run->answers = std::move(answers);
        run->SetLineBudget(100000);
        // The frame outlives the runs, so lines of an earlier program would otherwise be returned
        // again. These are the printed lines; the questions of INPUT are kept in run->prompts.
        frame.prompts.clear();
        EXPECT_TRUE(run->LoadProgramBytes(source));
        run->SetRunMode(2);
        run->RunProgram();
        // A copy taken when RunProgram returns. A run that waits for the user and goes on later
        // has to be asked for its error directly.
        error = run->GetLastRaisedError();
        return frame.prompts;
    }
    int AddEntity(int type, std::vector<CPoint3D> points)
    {
        // The id has to be read before the object is added, while it is still the next one.
        // Programs count objects from one, so callers write id + 1 into their sources.
        const int id = doc.GetNextEntityID();
        doc.AddEntity(type, points.data(), int(points.size()), "");
        return id;
    }

    TestAppContext app;
    script_test::RecordingFrame frame;
    script_test::MessageRecorder recorder;
    QTemporaryDir dir;
    CKrdDoc doc;
    std::unique_ptr<AnsweredRun> run;
    int error = 0;
};

TEST_F(ProgramData, PrintToAFileThenInputReadsItBack)
{
    const std::string name = Path("a.txt");
    // A single string target takes its line whole, comma included, while the number target takes
    // 12 and drops the ",3" after it. EOF is therefore 0 after the first INPUT and 1 after the
    // second, and the third stops the program with error 43.
    const Lines printed = Run("OPEN \"O\", 2, \"" + name
        + "\"\nPRINT #2, \"first, line\"\n"
          "PRINT #2, 12;\nPRINT #2, \",3\"\nCLOSE 2\n"
          "OPEN \"i\", 2, \""
        + name
        + "\"\nINPUT #2, A$\nPRINT EOF(2)\n"
          "INPUT #2, B\nPRINT A$, B, EOF(2)\nINPUT #2, C$\n");
    EXPECT_EQ(printed, (Lines { "0.000", "first, line 12.000 1.000" }));
    // A line ending without its line end joined the next PRINT.
    QFile file(QString::fromStdString(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), "first, line\n12.000,3\n");
    EXPECT_EQ(error, 43);
}

// What a program prints to a file reaches the file, whatever the expression
// after the file number holds: function results, a variable file number,
// commas inside strings and brackets.
TEST_F(ProgramData, PrintToAFileTakesTheFileNumberBeforeTheExpression)
{
    const std::string name = Path("functions.txt");
    // The expected lines are "AB" + "X", the three characters ",b," from the second on, and
    // CHR$(64 + 4) = "D" with ",z". The semicolon after ABS(-2) keeps the line open, so "!" joins
    // it.
    const Lines printed = Run("OPEN \"O\", 1, \"" + name
        + "\"\nPRINT #1, LEFT$(\"ABC\", 2) + \"X\"\n"
          "F = 1\nPRINT #F, MID$(\"a,b,c\", 2, 3)\n"
          "PRINT #1, CHR$(64 + LEN(\"four\")) + \",\" + RIGHT$(\"xyz\", 1)\n"
          "PRINT #(F), ABS(-2);\nPRINT #1, \"!\"\nCLOSE 1\n");
    // The streamed part is evaluated only when the check fails, that is when there is a line, so
    // front() is not called on an empty list.
    EXPECT_TRUE(printed.empty()) << printed.front();
    EXPECT_EQ(error, 0);
    QFile file(QString::fromStdString(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), "ABX\n,b,\nD,z\n2.000!\n");
}

// A program loaded from its file by a run of its own (no application
// between) knows its folder: SYS$(36) names it.
TEST_F(ProgramData, TheProgramsFolderIsRecordedAtLoad)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath("programs"));
    // A folder below the temporary one, so that SYS$(36) has to name the program's own folder and
    // not just the place where the test works.
    const QString folder = QDir(dir.filePath("programs")).absolutePath();
    const QString program = folder + "/where.pxs";
    QFile file(program);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("PRINT SYS$(36)\n");
    file.close();
    // Run() loads its source as bytes, without a path to take a folder from, so this test sets up
    // its run by hand.
    run = std::make_unique<AnsweredRun>(&doc);
    run->SetLineBudget(100000);
    ASSERT_TRUE(run->LoadProgram(program.toStdString()));
    run->SetRunMode(2);
    run->RunProgram();
    EXPECT_EQ(run->GetLastRaisedError(), 0);
    EXPECT_EQ(frame.prompts, (Lines { folder.toStdString() }));
}

TEST_F(ProgramData, InputTakesLinesEndedByLineFeedOrCarriageReturnLineFeed)
{
    const std::string name = Path("crlf.txt");
    QFile file(QString::fromStdString(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The byte 0x1A at the end counts as the end of the file: EOF is 1 although that byte has not
    // been read as a line. The bars printed after A$ and D$ would show a carriage return left in
    // the text.
    file.write("one\r\n2, 3\nlast\r\n\x1a");
    file.close();
    // This OPEN gives no slot number, and the file is then read through slot 1.
    const Lines printed = Run("OPEN \"I\", \"" + name
        + "\"\nINPUT #1, A$\nINPUT #1, B, C\n"
          "INPUT #1, D$\nPRINT A$ + \"|\" + D$ + \"|\", B + C, EOF(1)\n");
    EXPECT_EQ(printed, (Lines { "one|last| 5.000 1.000" }));
    EXPECT_EQ(error, 0);
}

struct Refusal {
    const char* name;
    std::string program; // "@" stands for the temporary folder
    int error;
};

void PrintTo(const Refusal& r, std::ostream* out)
{
    *out << r.name;
}

class FileRefusals : public ProgramData, public testing::WithParamInterface<Refusal> { };

TEST_P(FileRefusals, StopTheProgramWithTheirError)
{
    std::string program = GetParam().program;
    for (std::size_t at = program.find('@'); at != std::string::npos; at = program.find('@'))
        program.replace(at, 1, dir.path().toStdString());
    // The added PRINT shows that the error ends the program. If it were only recorded, "after"
    // would be among the printed lines.
    const Lines printed = Run(program + "PRINT \"after\"\n");
    EXPECT_EQ(error, GetParam().error);
    EXPECT_TRUE(printed.empty());
}

// Only record 1 is written, four bytes long, so record 2 already lies past the end.
const std::string kThreeRecords = "OPEN \"R\", 1, \"@/r.dat\", 4\nA$ = \"abcd\"\nPUT 1, 1, A$\n";

// A case has to get past the earlier checks to reach its own error. "PrintToAnInputFile" first
// creates its file by opening it for output, and the bare CLOSE frees the slot; otherwise the
// second OPEN would stop with 46 or 65 instead of 45 at the PRINT. The names become part of the
// test names, so they must be unique and without blanks or punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, FileRefusals,
    testing::Values(Refusal { "SecondOpenOfASlot",
                        "OPEN \"O\", 2, \"@/x.txt\"\nOPEN \"O\", 2, \"@/y.txt\"\n", 65 },
        Refusal { "GetOfRecordZero", kThreeRecords + "GET 1, 0, B$\n", 64 },
        Refusal { "GetPastTheEnd", kThreeRecords + "GET 1, 2, B$\n", 62 },
        Refusal { "GetIntoANumber", kThreeRecords + "GET 1, 1, B\n", 61 },
        Refusal { "GetFromATextFile", "OPEN \"O\", 3, \"@/t.txt\"\nGET 3, 1, B$\n", 106 },
        Refusal { "GetOfSlotFive", "GET 5, 1, B$\n", 61 },
        Refusal { "InputFromAClosedSlot", "INPUT #1, A$\n", 44 },
        Refusal { "InputFromAnOutputFile", "OPEN \"O\", 1, \"@/o.txt\"\nINPUT #1, A$\n", 44 },
        Refusal { "PrintToAClosedSlot", "PRINT #3, 1\n", 45 },
        Refusal { "PrintToAnInputFile",
            "OPEN \"O\", 1, \"@/o.txt\"\nCLOSE\nOPEN \"I\", 1, \"@/o.txt\"\nPRINT #1, 1\n", 45 },
        Refusal { "UnknownMode", "OPEN \"X\", 1, \"@/o.txt\"\n", 21 },
        Refusal { "SlotFive", "OPEN \"O\", 5, \"@/o.txt\"\n", 21 },
        Refusal { "NoName", "OPEN \"O\", 1\n", 21 },
        Refusal { "RandomWithoutALength", "OPEN \"R\", 1, \"@/r.dat\"\n", 63 },
        Refusal { "RandomOfLength256", "OPEN \"R\", 1, \"@/r.dat\", 256\n", 63 },
        Refusal { "MissingInputFile", "OPEN \"I\", 1, \"@/none.txt\"\n", 46 },
        Refusal { "CloseOfSlotFive", "CLOSE 5\n", 23 },
        Refusal { "InputWithoutTargets", "INPUT \"Value?\", 5\n", 8 },
        Refusal { "InputOfThirtyTargets",
            "INPUT A1, A2, A3, A4, A5, A6, A7, A8, A9, A10, B1, B2, B3, B4, B5, B6, B7, B8, "
            "B9, B10, C1, C2, C3, C4, C5, C6, C7, C8, C9, C10\n",
            103 }),
    [](const testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

// Three records of 20 bytes read by an outside program byte for byte: a
// short text is padded with blanks, a long one cut.
TEST_F(ProgramData, RandomRecordsAreWrittenWholeAndPadded)
{
    const std::string name = Path("records.dat");
    // The records are put in the order 1, 3, 2, so each has to land at its own offset and not
    // merely behind the last one written. CLOSE comes before the outside check, which reads the
    // file from disk.
    Run("OPEN \"R\", 1, \"" + name
        + "\", 20\nA$ = \"short\"\nB$ = \"exactly twenty bytes\"\n"
          "C$ = \"longer than twenty bytes\"\nPUT 1, 1, A$\nPUT 1, 3, C$\nPUT 1, 2, B$\n"
          "GET 1, 1, D$\nPRINT D$ + \"|\", LEN(D$)\nCLOSE\n");
    EXPECT_EQ(error, 0);
    // GET returns the padding too: "short" comes back with 15 blanks, 20 characters in all.
    EXPECT_EQ(frame.prompts, (Lines { "short               | 20.000" }));
    // The checks above have already run at this point, so only the outside reading is skipped.
    if (QStandardPaths::findExecutable("python3").isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    const char* check = "import sys\n"
                        "data = open(sys.argv[1], 'rb').read()\n"
                        "want = b'short' + b' ' * 15 + b'exactly twenty bytes' + "
                        "b'longer than twenty b'\n"
                        "sys.exit(0 if data == want else 1)\n";
    // The path goes in as an argument and not into the source text, so it needs no quoting for
    // Python. A process that cannot start or crashes returns a negative number and fails the check
    // as well.
    EXPECT_EQ(QProcess::execute("python3", { "-c", check, QString::fromStdString(name) }), 0);
}

// Exactly one answer for each program; nullopt stands for Cancel.
struct Answer {
    const char* name;
    std::string program;
    std::optional<std::string> answer;
    Lines printed;
};

void PrintTo(const Answer& a, std::ostream* out)
{
    *out << a.name;
}

class InputAnswers : public ProgramData, public testing::WithParamInterface<Answer> { };

TEST_P(InputAnswers, ReachTheTargets)
{
    const Lines printed = Run(GetParam().program, { GetParam().answer });
    EXPECT_EQ(printed, GetParam().printed);
    // Missing, unsuitable and cancelled answers are not errors: the program goes on, and only
    // SYS(999) tells a Cancel from an empty answer.
    EXPECT_EQ(error, 0);
}

// With several targets the answer is split at its commas, and targets without a value keep what
// they had. A number read into a string is written with the current precision, so 2.75 becomes
// "2.8" under PRECISION 1, and text read into a number gives 0.
INSTANTIATE_TEST_SUITE_P(Cases, InputAnswers,
    testing::Values(Answer { "OneStringTakesTheTextWhole", "INPUT \"Name?\", A$\nPRINT A$\n",
                        std::string("a, b, c"), { "a, b, c" } },
        Answer { "TwoNumbers", "INPUT A, B\nPRINT A + B\n", std::string("3, 4"), { "7.000" } },
        Answer { "OneValueForTwoLeavesTheSecond", "B = 9\nINPUT A, B\nPRINT A, B\n",
            std::string("3"), { "3.000 9.000" } },
        Answer { "NumberIntoAStringAndTextIntoANumber", "PRECISION 1\nINPUT A$, B\nPRINT A$, B\n",
            std::string("2.75, \"x\""), { "2.8 0.0" } },
        Answer { "EmptyAnswerChangesNothing", "A = 5\nINPUT A\nPRINT A, SYS(999)\n",
            std::string(""), { "5.000 0.000" } },
        Answer { "CancelIsToldBySys999", "A = 5\nINPUT A\nPRINT A, SYS(999)\n", std::nullopt,
            { "5.000 1.000" } },
        Answer { "SubscriptedTarget", "DIM V(3)\nINPUT V(2)\nPRINT V(2)\n", std::string("8"),
            { "8.000" } }),
    [](const testing::TestParamInfo<Answer>& info) { return std::string(info.param.name); });

TEST_F(ProgramData, MessageShowsABoxCaptionedWithABlank)
{
    Run("MESSAGE \"Done\", 2;\n");
    const auto requests = recorder.handler.requests();
    // The checks below index the first request, so the test has to end here if there is none.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(std::string(requests[0].text.GetString()), "Done 2.000");
    EXPECT_EQ(std::string(requests[0].caption.GetString()), " ");
}

TEST_F(ProgramData, InputShowsItsPrompt)
{
    Run("INPUT \"How many?\", N\nINPUT M\n", { std::string("1"), std::string("2") });
    // An INPUT without a text still asks, with an empty prompt.
    EXPECT_EQ(run->prompts, (Lines { "How many?", "" }));
}

struct Setting {
    const char* name;
    std::string program;
    Lines printed;
};

void PrintTo(const Setting& s, std::ostream* out)
{
    *out << s.name;
}

class SystemValues : public ProgramData, public testing::WithParamInterface<Setting> { };

TEST_P(SystemValues, ReadAndSetByNumber)
{
    // The known start of each case. The 10, 20 and 30 here are the values expected for colour
    // parts that a program leaves alone or fails to set.
    doc.SetDrawingUnit(10.0);
    GetAppContext().SetCurrentColor(RGB(10, 20, 30));
    EXPECT_EQ(Run(GetParam().program), GetParam().printed);
}

// Values outside a setting's range are ignored without an error: green stays 20 after 256, SYS(7)
// stays 15 after 16, and SYS(10) stays 1 after 2.5. SYS(13) is set in degrees and read in radians,
// so 90 comes back as 1.5707963267949 and must not be written back as read. A path without a
// folder leaves SYS$(20) empty.
INSTANTIATE_TEST_SUITE_P(Cases, SystemValues,
    testing::Values(
        Setting { "GreenOfTheCurrentColour", "SYS(301) = 255\nPRINT SYS(300), SYS(301), SYS(302)\n",
            { "10.000 255.000 30.000" } },
        Setting { "ColourOutsideItsRange", "SYS(301) = 256\nPRINT SYS(301)\n", { "20.000" } },
        Setting { "FlagTakesOnlyZeroOrOne",
            "SYS(15) = 1\nSYS(15) = 0.5\nPRINT SYS(15)\nSYS(24) = 0.5\nPRINT SYS(24)\n",
            { "1.000", "1.000" } },
        Setting { "TextAngleReadsInRadians", "PRECISION 13\nSYS(13) = 90\nPRINT SYS(13)\n",
            { "1.5707963267949" } },
        Setting { "LineScaleIsALength", "SYS(5) = 2\nPRINT SYS(5)\n", { "2.000" } },
        Setting { "MeasurementUnitTakesItsFourValues",
            "SYS(10) = 2.5\nA = SYS(10)\nSYS(10) = 2.54\nPRINT A, SYS(10)\n", { "1.000 2.540" } },
        Setting { "MultipleLayerReadsInverted",
            "SYS(26) = 1\nPRINT SYS(26)\nSYS(26) = 0\nPRINT SYS(26)\n", { "1.000", "0.000" } },
        Setting { "TwelveSymbolsLeave288",
            "A1=1\nA2=1\nA3=1\nA4=1\nA5=1\nA6=1\nA7=1\nA8=1\nA9=1\nA10=1\nA11=1\nA12=1\n"
            "PRINT SYS(181)\n",
            { "288.000" } },
        Setting { "ProgramValuesKeepTheirRanges",
            "SYS(7) = 15\nSYS(7) = 16\nSYS(151) = 0\nSYS(462) = 0.5\nPRINT SYS(7), SYS(151), "
            "SYS(462)\n",
            { "15.000 0.000 0.500" } },
        Setting { "FolderIsThePathUpToItsFileName",
            "SYS$(20) = \"/tmp/a/plan.tsy\"\nPRINT SYS$(6)\nSYS$(20) = \"plan\"\n"
            "PRINT LEN(SYS$(20))\n",
            { "/tmp/a", "0.000" } },
        Setting { "UnlistedNumbersAreZeroAndEmpty",
            "SYS(5000) = 3\nPRINT SYS(5000), LEN(SYS$(77))\n", { "0.000 0.000" } },
        Setting { "TimeAndDateHaveEightCharacters",
            "PRINT LEN(SYS$(7)), MID$(SYS$(7), 3, 1), MID$(SYS$(8), 6, 1)\n", { "8.000 : /" } }),
    [](const testing::TestParamInfo<Setting>& info) { return std::string(info.param.name); });

TEST_F(ProgramData, SettingsReachTheApplicationAndTheDrawing)
{
    GetAppContext().SetCurrentColor(RGB(10, 20, 30));
    doc.SetDrawingUnit(10.0);
    Run("SYS(301) = 255\nSYS(5) = 2\nSYS(24) = 0.5\n");
    // Only green changes. The colour is stored with the high byte 2, which RGB() does not set, so
    // it has to be added for the comparison.
    EXPECT_EQ(GetAppContext().GetCurrentColor(), 0x02000000u | RGB(10, 255, 30));
    // Programs give lengths in drawing units: 2 times the unit of 10 is stored as 20.
    EXPECT_FLOAT_EQ(GetAppContext().GetLineScale(), 20.0f);
    EXPECT_TRUE(doc.GetFillWideLine());
}

TEST_F(ProgramData, ClipboardTextIsItsFirstLine)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        GTEST_SKIP() << "no clipboard";
    clipboard->setText("first line\nsecond line");
    // Reading takes only the first line, while setting replaces the whole clipboard text.
    EXPECT_EQ(Run("PRINT SYS$(40)\nSYS$(40) = \"new text\"\n"), (Lines { "first line" }));
    EXPECT_EQ(clipboard->text().toStdString(), "new text");
}

// A closed rectangle 2 by 3 as a vector of five points and a circle of
// radius 1, with the drawing unit 1.
TEST_F(ProgramData, AreaAndLengthMeasureOutlines)
{
    // With the unit 1 the program's figures equal the coordinates.
    doc.SetDrawingUnit(1.0);
    // The last point repeats the first, which closes the outline.
    const int rectangle = AddEntity(kLineType,
        { CPoint3D(0, 0, 0), CPoint3D(2, 0, 0), CPoint3D(2, 3, 0), CPoint3D(0, 3, 0),
            CPoint3D(0, 0, 0) });
    // The points are the centre, the start and the end. Start and end are the same, which makes a
    // full circle.
    const int circle
        = AddEntity(kCircleArcType, { CPoint3D(5, 5, 0), CPoint3D(6, 5, 0), CPoint3D(6, 5, 0) });
    const std::string r = std::to_string(rectangle + 1);
    const std::string c = std::to_string(circle + 1);
    // The rectangle gives 2 * 3 = 6 and 2 * (2 + 3) = 10, the circle pi and 2 * pi. AREA(0) names
    // no object and gives 0 instead of stopping the program.
    EXPECT_EQ(Run("PRECISION 13\nPRINT AREA(" + r + "), LENGTH(" + r
                  + "), AREA(0)\n"
                    "PRINT AREA("
                  + c + "), LENGTH(" + c + ")\n"),
        (Lines { "6.0000000000000 10.0000000000000 0.0000000000000",
            "3.1415926535898 6.2831853071796" }));
}

// An outline of more points than the point list holds is measured whole.
TEST_F(ProgramData, AreaTakesOutlinesOfManyPoints)
{
    doc.SetDrawingUnit(1.0);
    std::vector<CPoint3D> points;
    // The loop includes 12000, so the lower edge ends at x = 12, right below the next corner. The
    // outline is 12 by 1: area 12, length 12 + 1 + 12 + 1 = 26.
    for (int i = 0; i <= 12000; ++i)
        points.emplace_back(i * 0.001, 0, 0);
    points.emplace_back(12, 1, 0);
    points.emplace_back(0, 1, 0);
    points.emplace_back(0, 0, 0);
    const int id = AddEntity(kLineType, points);
    EXPECT_EQ(
        Run("PRINT AREA(" + std::to_string(id + 1) + "), LENGTH(" + std::to_string(id + 1) + ")\n"),
        (Lines { "12.000 26.000" }));
}

TEST_F(ProgramData, EntityFillsThePointListAndPointValReadsIt)
{
    // The list holds drawing units: with the unit 2 the points (10, 4) and (20, 6) become (5, 2)
    // and (10, 3). POINTVAL counts from one, so asking for point 3 of 2 stops with error 47.
    doc.SetDrawingUnit(2.0);
    const int id = AddEntity(kLineType, { CPoint3D(10, 4, 0), CPoint3D(20, 6, 0) });
    const std::string n = std::to_string(id + 1);
    EXPECT_EQ(Run("ENTITY " + n
                  + "\nPOINTVAL X, Y, 2\nPOINTVAL U, V, Z, 1\n"
                    "PRINT SYS(1), X, Y, U, V, Z\nPOINTVAL X, Y, 3\n"),
        (Lines { "2.000 10.000 3.000 5.000 2.000 0.000" }));
    EXPECT_EQ(error, 47);
}

TEST_F(ProgramData, EntityOfAnErasedOrTooLongObjectIsRefused)
{
    const int erased = AddEntity(kLineType, { CPoint3D(0, 0, 0), CPoint3D(1, 1, 0) });
    // An erased object keeps its id and can still be fetched from the drawing, so ENTITY has to
    // look at the mark itself.
    doc.GetEntity(erased)->SetErased(TRUE);
    Run("ENTITY " + std::to_string(erased + 1) + "\n");
    EXPECT_EQ(error, 60);
    // One point more than the 200 that SETPOINT allows at most.
    std::vector<CPoint3D> many(201, CPoint3D(1, 1, 0));
    const int longOne = AddEntity(kLineType, many);
    Run("ENTITY " + std::to_string(longOne + 1) + "\n");
    EXPECT_EQ(error, 60);
    // This number belongs to the id that would be given next, so no object has it yet.
    Run("ENTITY " + std::to_string(doc.GetNextEntityID() + 1) + "\n");
    EXPECT_EQ(error, 60);
}

TEST_F(ProgramData, PutAttrSelectsAndGetSelectFindsIt)
{
    AddEntity(kLineType, { CPoint3D(0, 0, 0), CPoint3D(1, 1, 0) });
    const int id = AddEntity(kLineType, { CPoint3D(0, 0, 0), CPoint3D(2, 2, 0) });
    const std::string n = std::to_string(id + 1);
    // PUTATTR takes the attributes in the order GETATTR returns them. Its list ends with 200,
    // which comes back in R, and the value left out after it reads as 0 in GR. The other object
    // stays unselected, so GETSELECT 1 finds this one.
    EXPECT_EQ(Run("PUTATTR " + n
                  + ", 1, 1, 3, 0, 200\nGETSELECT 1, V\n"
                    "GETATTR "
                  + n + ", T, F, L, G, R, GR, B\nPRINT V, T, F, L, R, GR\n"),
        (Lines { n + ".000 1.000 1.000 3.000 200.000 0.000" }));
    EXPECT_EQ(doc.CountSelected(), 1);
    EXPECT_EQ(doc.GetEntityColor(id) & 0xFF000000u, 0x02000000u);
    EXPECT_EQ(error, 0);
    // The selection belongs to the drawing and outlasts the run. It holds one object, so asking
    // for the second stops with error 60.
    Run("GETSELECT 2, V\n");
    EXPECT_EQ(error, 60);
}

TEST_F(ProgramData, LayerStatementSetsFlagsAndTheCurrentLayer)
{
    doc.SetCurrentLayer(0);
    // 14 is 8 + 4 + 2, and the 8 makes layer 5 the current one. Setting it to 0 afterwards does
    // not clear its 4 and 2, because the current layer keeps both.
    Run("LAYER(5) = 14\nLAYER(7) = 2\nLAYER(5) = 0\nPRINT LAYER(5), SYS(3)\n");
    EXPECT_EQ(doc.GetCurrentLayer(), 5);
    EXPECT_EQ(doc.GetLayerFlags(7) & 6, 2);
    // LAYER() adds 8 when it reads the current layer, so the expected number is built from the
    // drawing's flags with that bit set.
    EXPECT_EQ(frame.prompts, (Lines { std::to_string((doc.GetLayerFlags(5) | 8)) + ".000 5.000" }));
    EXPECT_EQ(doc.GetLayerFlags(5) & 6, 6);
    // Each refusal has its own number: 57 for a layer past 255, 107 for the flags 5, and 38 for a
    // statement that assigns nothing.
    Run("LAYER(256) = 6\n");
    EXPECT_EQ(error, 57);
    Run("LAYER(3) = 5\n");
    EXPECT_EQ(error, 107);
    Run("LAYER(3)\n");
    EXPECT_EQ(error, 38);
}

TEST_F(ProgramData, SetPointAsksForItsCountAndACancelLeavesNoPoints)
{
    // The count is brought into the range 1 to 200 without an error: 500 becomes 200, and 0 below
    // becomes 1.
    Run("SETPOINT \"Pick\", 500\n");
    EXPECT_EQ(run->GetPointCount(), 200);
    // Run() returns here while the program still waits at SETPOINT for its point, so the
    // statements after it have not run yet.
    Run("SETPOINT \"Pick\", 0\nPOINTVAL X, Y, 1\nPRINT \"not reached\"\n");
    EXPECT_EQ(run->GetPointCount(), 1);
    ASSERT_FALSE(frame.posted.empty());
    EXPECT_EQ(frame.posted.back(), std::make_pair(WORD(10370), 4));
    EXPECT_TRUE(run->IsWaitingForCommand());
    // The drawing holds the run's list while it runs; the user cancels the
    // points, and the run goes on with none.
    ProgramPointList* list = GetProgramPointList(&doc);
    // This is the run's own list, not a copy, so the count set to 0 below is what POINTVAL finds
    // when the run goes on.
    ASSERT_TRUE(list);
    EXPECT_EQ(list->count, 1);
    list->count = 0;
    // Resuming carries the program on to POINTVAL, which asks for point 1 of none and stops it
    // with 47 before the PRINT.
    run->OnStopOrResume();
    // Read from the run itself, since the fixture's error was copied before the run went on.
    EXPECT_EQ(run->GetLastRaisedError(), 47);
    EXPECT_TRUE(frame.prompts.empty());
}

} // namespace
