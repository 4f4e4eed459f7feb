// The window-free start-up steps: the command line, the configuration files,
// the Options-sheet pages, the start-up programs and the window placement.
#include "app_test_support.h"

#include "platform/cstring_qt.h"
#include "platform/resources.h"

#include <QDir>
#include <QFileInfo>

#include <ostream>

using app_test::AppTest;

namespace {

struct CommandLineCase {
    const char* name;
    // The arguments without the program's own name in front.
    QStringList arguments;
    QString file;
    bool noDrawing;
    bool embedding;
};

} // namespace

// Whatever does not begin with a dash is a file, even "/e", since a slash starts an absolute path
// here. A lone dash is a file too, while "-ex" begins like a switch but matches none, and so gives
// neither a switch nor a file.
TEST(CommandLine, OnlyDashOptionsAreSwitches)
{
    const CommandLineCase cases[] = {
        { "nothing", {}, "", false, false },
        { "dash e", { "-e" }, "", true, false },
        { "dash E", { "-E" }, "", true, false },
        { "an absolute path is a file", { "/home/u/plan.tsy" }, "/home/u/plan.tsy", false, false },
        { "slash e is a file", { "/e" }, "/e", false, false },
        { "e must be the whole argument", { "-ex" }, "", false, false },
        { "a file after a switch", { "-e", "plan.tsy" }, "plan.tsy", true, false },
        { "embedding", { "-Embedding" }, "", false, true },
        { "a lone dash is a file", { "-" }, "-", false, false },
    };
    for (const CommandLineCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandLine line = CommandLine::Parse(c.arguments);
        EXPECT_EQ(line.fileToOpen, c.file);
        EXPECT_EQ(line.noDrawing, c.noDrawing);
        EXPECT_EQ(line.embedding, c.embedding);
    }
}

// The array maps a page's fixed index to its number in the sheet, with -1 for a page switched off.
// Index 8 is off as shipped, so index 9 gets number 9 rather than 10.
TEST_F(AppTest, OptionPagesAreNumberedPastTheOnesSwitchedOff)
{
    app->NumberOptionPages();
    const std::array<int, 10> shipped = { 1, 2, 3, 4, 5, 6, 7, 8, -1, 9 };
    EXPECT_EQ(app->optionPages, shipped);
    EXPECT_EQ(app->GetOptionPageNumber(8), -1);
    // An index outside the ten pages answers -1, just like a page that is off.
    EXPECT_EQ(app->GetOptionPageNumber(42), -1);

    // Strings 172 and 178 belong to the pages at index 2 and 8, and a text of 1 switches the page
    // off. Exchanging the two moves the gap: index 2 becomes -1 and index 3 takes number 3.
    AddStringTableText("172\t1\n178\t0\n");
    app->NumberOptionPages();
    // The string table outlives this test, so the shipped texts go back in before the check.
    AddStringTableText("172\t0\n178\t1\n");
    const std::array<int, 10> changed = { 1, 2, -1, 3, 4, 5, 6, 7, 8, 9 };
    EXPECT_EQ(app->optionPages, changed);
}

TEST_F(AppTest, ConfigurationFilesBesideTheProgramComeFirst)
{
    const QString program = QString::fromStdString(Path("program"));
    QDir().mkpath(program);
    app->SetConfigurationPaths(program);
    // Not beside the program: the shipped file of the source tree.
    EXPECT_TRUE(QFileInfo::exists(ToQString(app->defaultsPath)));
    EXPECT_NE(ToQString(app->defaultsPath), program + "/ZTDEF.INI");

    WriteFile("program/ZTDEF.INI", "[Zoom Setting]\nInOut=0.5\n");
    // The choice between the two places is made inside this call, so it has to be repeated once
    // the file exists.
    app->SetConfigurationPaths(program);
    EXPECT_EQ(ToQString(app->defaultsPath), program + "/ZTDEF.INI");
    // Only the part after the last slash is compared, because no such file was put beside the
    // program and its folder depends on where the shipped files lie.
    EXPECT_EQ(ToQString(app->configPaths[5]).section('/', -1), "ZTHATCH.SYS");
}

// The programs come back in a fixed order, the executable before the Plexscript, and comparing the
// lists of kinds checks that order too. A Plexscript is left out when there is no drawing.
TEST_F(AppTest, EachStartupProgramRunsOnce)
{
    const struct {
        const char* name;
        const char* defaults;
        bool drawing;
        std::vector<StartupProgram::Kind> expected;
    } cases[] = {
        { "both keys empty", "[Startup Program]\nExecutable=\nPlexscript=\n", true, {} },
        { "both keys set", "[Startup Program]\nExecutable=/bin/true\nPlexscript=a.pxs\n", true,
            { StartupProgram::kExecutable, StartupProgram::kPlexscript } },
        { "a program without a drawing", "[Startup Program]\nPlexscript=a.pxs\n", false, {} },
        { "the executable alone", "[Startup Program]\nExecutable=/bin/true\n", true,
            { StartupProgram::kExecutable } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteDefaults(c.defaults);
        std::vector<StartupProgram::Kind> kinds;
        for (const StartupProgram& program : app->GetStartupPrograms(c.drawing))
            kinds.push_back(program.kind);
        EXPECT_EQ(kinds, c.expected);
    }
    // A path is kept as the profile gives it, however long.
    const std::string deep = "/opt/" + std::string(300, 'd') + "/Start Here.sh";
    WriteDefaults(("[Startup Program]\nExecutable=" + deep + "\n").c_str());
    const auto programs = app->GetStartupPrograms(true);
    // Stops the test before programs[0] is read from an empty list.
    ASSERT_EQ(programs.size(), 1u);
    EXPECT_EQ(std::string(programs[0].path.GetString()), deep);
}

TEST_F(AppTest, AMissingOrPlainFileIsReportedNotRun)
{
    RecordingMessageHandler messages;
    // The recorder is a local object, so the previous handler must be back before the test
    // returns. That is why no check that could leave early stands between the two calls.
    MessageHandler* previous = SetMessageHandler(&messages);
    WriteFile("plain.txt", "not a program");
    EXPECT_FALSE(CKrdApp::RunExecutable(Path("missing").c_str()));
    EXPECT_FALSE(CKrdApp::RunExecutable(Path("plain.txt").c_str()));
    EXPECT_FALSE(CKrdApp::RunExecutable(""));
    // A program that starts adds no message, which leaves exactly the three requests of the failed
    // calls above, in call order.
    EXPECT_TRUE(CKrdApp::RunExecutable("/bin/true"));
    SetMessageHandler(previous);
    ASSERT_EQ(messages.requests().size(), 3u);
    EXPECT_EQ(messages.requests()[0].text,
        CString("Error opening file ") + Path("missing").c_str()
            + ".\nCheck the path and try it again.");
}

namespace {

struct PlacementCase {
    const char* name;
    CRect stored;
    CRect expected;
};

} // namespace

// A rectangle keeps its size where it fits and is only moved. The one far to the right is 800 wide
// and touches no screen, so it goes to the first one, with its left edge at 1920 - 800 = 1120.
TEST(WindowPlacement, TheRectangleIsKeptOnTheScreens)
{
    const std::vector<CRect> screens = { CRect(0, 0, 1920, 1080), CRect(1920, 0, 3200, 1024) };
    // The last case has 120 of its 800 columns on the first screen and 680 on the second, so it
    // moves to the second one's left edge at 1920. In the extreme case the width is 4294967294,
    // more than a 32-bit integer holds, so the sizes need wider arithmetic.
    const PlacementCase cases[] = {
        { "inside the first", CRect(10, 20, 810, 620), CRect(10, 20, 810, 620) },
        { "inside the second", CRect(2000, 100, 2800, 700), CRect(2000, 100, 2800, 700) },
        { "far off to the right", CRect(90000, 50, 90800, 650), CRect(1120, 50, 1920, 650) },
        { "above the top", CRect(100, -5000, 900, -4400), CRect(100, 0, 900, 600) },
        { "larger than any screen", CRect(-100, -100, 5000, 5000), CRect(0, 0, 1920, 1080) },
        { "edges reversed", CRect(810, 620, 10, 20), CRect(10, 20, 810, 620) },
        { "extreme values", CRect(-2147483647, -2147483647, 2147483647, 2147483647),
            CRect(0, 0, 1920, 1080) },
        { "mostly on the second", CRect(1800, 100, 2600, 700), CRect(1920, 100, 2720, 700) },
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CRect r = ClampToScreens(c.stored, screens);
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
    }
}

// Without stored keys the window takes the whole screen and is maximized. With them, the stored
// rectangle passes through the same limits as above: 400 wide and far to the right, it ends at
// 1280 and starts at 880.
TEST_F(AppTest, WindowSizeDefaultsToTheScreenMaximized)
{
    const std::vector<CRect> screens = { CRect(0, 0, 1280, 800) };
    WindowPlacement placement = app->ReadWindowPlacement(screens);
    EXPECT_TRUE(placement.maximized);
    EXPECT_FALSE(placement.minimized);
    EXPECT_EQ(placement.normal.right, 1280);
    EXPECT_EQ(placement.normal.bottom, 800);

    // Icon=1 asks for a minimized window and Max=0 turns off the maximized state that applies when
    // no keys are stored.
    WriteProfile("[Window Size]\nLeft=50000\nTop=10\nRight=50400\nBottom=310\nIcon=1\nMax=0\n");
    placement = app->ReadWindowPlacement(screens);
    EXPECT_TRUE(placement.minimized);
    EXPECT_FALSE(placement.maximized);
    EXPECT_EQ(placement.normal.left, 880);
    EXPECT_EQ(placement.normal.right, 1280);
}
