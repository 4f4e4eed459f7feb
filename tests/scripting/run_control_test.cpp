// Program commands without a window: the command a ">" section names is
// posted with the program origin, its parameter lines reach the parameter
// store with bracketed values expanded, and its description is kept whole.
#include "script_support.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Loads short programs into a run and checks what the frame, the parameter store and the message
// recorder collected from it. The fixture writes a small ZTCMD.INI into a temporary directory and
// points the application at it before a run looks up a name. The frame only records a posted
// command and nothing carries it out, so the run stays waiting after a section until a test calls
// OnStopOrResume in place of the command's end.
constexpr WORD kLine = 10025;
constexpr int kFromProgram = 4;

// The application's parameter store as the run fills it.
class ParameterApp : public TestAppContext {
public:
    int AddCommandParameter(WORD id, const char* text) override
    {
        // Kept in call order with duplicates, so tests can check the order of the parameter lines
        // too.
        values.emplace_back(id, text);
        return 1;
    }
    std::vector<std::pair<WORD, std::string>> values;
};

class ProgramCommands : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath("ZTCMD.INI");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A name reaches its number in two steps: Point gives IDM_POINT, which gives 41000.
        file.write("[Tessaly Command Name]\n"
                   "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234567890=ID_LINE\n"
                   "[Tessaly Command ID]\nID_LINE=10025\n"
                   "[Tessaly Command Parameter Name]\nPoint=IDM_POINT\nColor=IDM_COLOR\n"
                   "[Tessaly Command Parameter ID]\nIDM_POINT=41000\nIDM_COLOR=41001\n");
        file.close();
        app.configPaths[1] = path.toUtf8().constData();
    }
    // Loads and starts `source` as the Run command does.
    void Run(plexscript::CScriptRunDlg& run, const std::string& source)
    {
        ASSERT_EQ(run.LoadProgramBytes(source), 1);
        run.SetRunMode(2);
        run.RunProgram();
    }

    QTemporaryDir dir;
    ParameterApp app;
    script_test::RecordingFrame frame;
    script_test::MessageRecorder recorder;
};

TEST_F(ProgramCommands, ALongMacroNameIsKeptWholeInTheDescription)
{
    plexscript::CScriptRunDlg run;
    Run(run, ">ABCDEFGHIJKLMNOPQRSTUVWXYZ01234567890\n{\n}\nPRINT \"after\"\n");
    ASSERT_EQ(frame.posted.size(), 1u);
    EXPECT_EQ(frame.posted[0], std::make_pair(kLine, kFromProgram));
    EXPECT_TRUE(run.IsWaitingForCommand());
    EXPECT_EQ(run.GetCommandDescription(), "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234567890  ID:10025");
    // The command ended: the run goes on after the section.
    run.OnStopOrResume();
    EXPECT_EQ(frame.prompts, (std::vector<std::string> { "after" }));
}

TEST_F(ProgramCommands, ParameterLinesExpandBracketedValues)
{
    plexscript::CScriptRunDlg run;
    // The name is in lower case here and in upper case in the INI, so the lookup has to ignore
    // case. With A = 1.5, [A*2] becomes 3.000000e+00, the ",1" after it stays, and red loses its
    // quotes.
    Run(run,
        "A = 1.5\n>abcdefghijklmnopqrstuvwxyz01234567890\n{\n<Point [A*2],1\n"
        "<Color \"red\"\n}\n");
    ASSERT_EQ(app.values.size(), 2u);
    EXPECT_EQ(app.values[0], std::make_pair(WORD(41000), std::string("3.000000e+00,1")));
    EXPECT_EQ(app.values[1], std::make_pair(WORD(41001), std::string("red")));
}

TEST_F(ProgramCommands, AValueEndingInFFTakesThePrecision)
{
    plexscript::CScriptRunDlg run;
    ASSERT_EQ(run.LoadProgramBytes("A = 1.5\n"), 1);
    run.SetRunMode(2);
    // The program is loaded but not run, so A gets its value here.
    run.SetNumericVar(run.FindSymbol("A", 1), 0, 1.5);
    // The closing 0xFF byte is dropped from the result and turns 3.000000e+00 into 3.000.
    std::string value = "[A*2],1\xFF";
    run.ExpandBracketValues(value);
    EXPECT_EQ(value, "3.000,1");
    // A bracket left open reaches to the end of the text.
    value = "[A*2";
    run.ExpandBracketValues(value);
    EXPECT_EQ(value, "3.000000e+00");
}

TEST_F(ProgramCommands, AnUnknownCommandIsError100)
{
    plexscript::CScriptRunDlg run;
    Run(run, ">NoSuchCommand\n{\n}\nPRINT \"not reached\"\n");
    EXPECT_TRUE(frame.posted.empty());
    EXPECT_EQ(run.GetLastRaisedError(), 100);
    EXPECT_TRUE(frame.prompts.empty());
}

TEST_F(ProgramCommands, EscDuringTheCommandAsksAndYesEndsTheRun)
{
    plexscript::CScriptRunDlg run;
    Run(run, ">ABCDEFGHIJKLMNOPQRSTUVWXYZ01234567890\n{\n}\nPRINT \"after\"\n");
    run.CancelProgramCommand();
    // Queued before OnStopOrResume, so that Yes is ready when the question comes.
    recorder.handler.QueueAnswer(IDYES);
    run.OnStopOrResume();
    ASSERT_EQ(recorder.handler.requests().size(), 1u);
    EXPECT_EQ(recorder.handler.requests()[0].text, "Terminate the Plexscript/Macro now?");
    EXPECT_TRUE(run.HasEnded());
    EXPECT_TRUE(frame.prompts.empty());
}

} // namespace
