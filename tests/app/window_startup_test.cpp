// The window steps of start-up on the offscreen platform, with the windows
// main() makes: the main window with the first drawing "Untitled-1", the
// file named on the command line instead, or no drawing for "-e"; the
// clip-art folder; the recent files; the saved keyboard and the end of
// start-up reaching the main frame; the main frame's settings at close.
#include "app/file_commands.h"
#include "app/krd_app.h"
#include "document/krd_doc.h"
#include "frame/availability.h"
#include "frame/child_frame.h"
#include "frame/main_frame.h"
#include "platform/profile.h"
#include "platform/resources.h"
#include "view/krd_view.h"

#include "../support/user_input.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct StartCase {
    const char* name;
    QStringList arguments;
    int drawings;
    const char* title;
};
void PrintTo(const StartCase& c, std::ostream* os)
{
    *os << c.name;
}

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        previousHandler = SetMessageHandler(&messages);
        SetProfilePath((dir.path() + "/tessaly.ini").toUtf8().constData());
        {
            CKrdDoc doc;
            ASSERT_TRUE(doc.OnNewDocument());
            ASSERT_TRUE(doc.SaveDrawingFile((dir.path() + "/plan.tsy").toUtf8().constData()));
        }
        ASSERT_TRUE(WriteProfileString(
            "Recent File List", "File1", (dir.path() + "/plan.tsy").toUtf8().constData()));
        app = std::make_unique<CKrdApp>();
        SetAppContext(app.get());
        // The user's data folder (the clip-art catalogue) is the test's own.
        previousData = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path() + "/data"));
        previousFolder = QDir::currentPath();
        QDir::setCurrent(dir.path());
    }
    void TearDown() override
    {
        if (CWnd* main = app->m_pMainWnd; main && CWnd::FromHandle(main->GetSafeHwnd()))
            main->DestroyWindow();
        QApplication::processEvents();
        app.reset();
        SetAppContext(nullptr);
        SetProfilePath(nullptr);
        SetMessageHandler(previousHandler);
        QDir::setCurrent(previousFolder);
        qputenv("XDG_DATA_HOME", previousData);
    }

    // The start-up main() runs, with the command line `arguments`.
    BOOL Start(const QStringList& arguments)
    {
        app->ParseCommandLine(arguments);
        app->InitSettings(dir.path());
        app->paths[kExecutableDir] = dir.path().toUtf8().constData();
        CKrdApp::WindowClasses classes;
        classes.drawingFrame = RUNTIME_CLASS(CKrdFrame);
        classes.drawingView = RUNTIME_CLASS(CKrdView);
        classes.makeMainFrame = [] { return new CMainFrame; };
        return app->InitWindows(classes);
    }
    CMainFrame* MainFrame() const { return dynamic_cast<CMainFrame*>(app->m_pMainWnd); }

    QString previousFolder;
    QByteArray previousData;
    QTemporaryDir dir;
    RecordingMessageHandler messages;
    MessageHandler* previousHandler = nullptr;
    std::unique_ptr<CKrdApp> app;
};

class WindowStartup : public StartupTest, public ::testing::WithParamInterface<StartCase> { };

TEST_P(WindowStartup, OpensTheFirstDrawingOrTheFileNamed)
{
    const StartCase& c = GetParam();
    ASSERT_TRUE(Start(c.arguments));

    CMainFrame* main = MainFrame();
    ASSERT_TRUE(main);
    EXPECT_TRUE(main->IsWindowVisible());
    EXPECT_TRUE(GetFrameContext().IsStartupFinished());
    ASSERT_EQ(int(main->MDIGetChildren().size()), c.drawings);
    if (c.drawings > 0) {
        ASSERT_TRUE(app->GetCurrentDocument());
        EXPECT_EQ(app->GetCurrentDocument()->GetTitle(), c.title);
    }
    EXPECT_TRUE(QDir(dir.path() + "/data/tessaly/Clipart Etc").exists());
    EXPECT_EQ(
        app->GetRecentFiles().Get(0), CString((dir.path() + "/plan.tsy").toUtf8().constData()));
    EXPECT_TRUE(messages.requests().empty());
}

// The splash window shows as the program starts and goes after a second,
// or at the first key; started for automation or embedded, none shows.
struct SplashCase {
    const char* name;
    QStringList arguments;
    bool shown;
    bool key; // a key closes it
};
void PrintTo(const SplashCase& c, std::ostream* os)
{
    *os << c.name;
}

class SplashAtStartup : public StartupTest, public ::testing::WithParamInterface<SplashCase> { };

TEST_P(SplashAtStartup, ShowsForASecondOrUntilAKey)
{
    const SplashCase& c = GetParam();
    QElapsedTimer since;
    since.start();
    ASSERT_TRUE(Start(c.arguments));
    CWnd* splash = app->GetSplashWindow();
    if (!c.shown) {
        EXPECT_FALSE(splash);
        return;
    }
    ASSERT_TRUE(splash);
    EXPECT_TRUE(splash->IsWindowVisible());
    QWidget* shown = splash->GetWidget();
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->windowFlags() & Qt::WindowStaysOnTopHint);
    if (c.key) {
        test_support::UserKey(MainFrame()->GetWidget(), Qt::Key_Shift);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !app->GetSplashWindow(); }, 500));
        return;
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return !app->GetSplashWindow(); }, 5000));
    EXPECT_GE(since.elapsed(), 1000);
    EXPECT_TRUE(MainFrame()->IsWindowVisible());
}

INSTANTIATE_TEST_SUITE_P(CommandLines, SplashAtStartup,
    ::testing::Values(SplashCase { "a_second", {}, true, false },
        SplashCase { "a_key", {}, true, true },
        SplashCase { "automation", { "-Automation" }, false, false },
        SplashCase { "embedded", { "-Embedding" }, false, false }),
    [](const ::testing::TestParamInfo<SplashCase>& info) { return std::string(info.param.name); });

// The drawing-state lists of the command filter apply once start-up has
// told the main frame it finished; the keyboard the user saved replaces the
// built-in one as soon as the main frame exists.
TEST_F(StartupTest, TheMainFrameLearnsTheEndOfStartUpAndTakesTheSavedKeyboard)
{
    // Ctrl+K (flags 0x09, key 'K') for Line: count, then flags, spare, key,
    // command; two letters a byte, low nibble first.
    constexpr WORD kLine = 10025;
    const std::vector<BYTE> bytes
        = { 1, 0, 0, 0, 0x09, 0, 'K', 0, BYTE(kLine & 0xFF), BYTE(kLine >> 8) };
    std::string text;
    for (BYTE b : bytes) {
        text += char('A' + (b & 15));
        text += char('A' + (b >> 4));
    }
    ASSERT_TRUE(WriteProfileString("", "MainFrameAccel", text.c_str()));

    ASSERT_TRUE(Start({}));
    CMainFrame* main = MainFrame();
    ASSERT_TRUE(main);
    EXPECT_TRUE(main->IsStartupFinished());
    EXPECT_TRUE(main->GetAvailabilityInputs(0).startupFinished);
    EXPECT_EQ(FindAccelerator(main->m_hAccelTable, 'K', FCONTROL), kLine);
    EXPECT_EQ(FindAccelerator(main->m_hAccelTable, 'Z', FCONTROL), 0);
}

// What main() leaves when the user closes the main window: its place, the
// colour table and the typed command lines are in the profile.
TEST_F(StartupTest, ClosingTheMainWindowWritesItsPlaceColoursAndCommandLines)
{
    ASSERT_TRUE(Start({}));
    CMainFrame* main = MainFrame();
    ASSERT_TRUE(main);
    main->AddCommandHistory("LINE 0,0,10,10");
    main->SetPaletteColor(70, RGB(10, 20, 30));
    WINDOWPLACEMENT placement;
    ASSERT_TRUE(main->GetWindowPlacement(&placement));

    main->SendMessage(WM_CLOSE);
    QApplication::processEvents();
    EXPECT_FALSE(app->m_pMainWnd);
    const RECT& r = placement.rcNormalPosition;
    EXPECT_EQ(GetProfileInt("Window Size", "Left", -1), UINT(r.left));
    EXPECT_EQ(GetProfileInt("Window Size", "Right", -1), UINT(r.right));
    EXPECT_EQ(GetProfileString("Color Table", "Color00", ""), "255 255 255");
    EXPECT_EQ(GetProfileString("Color Table", "Color70", ""), "010 020 030");
    EXPECT_EQ(GetProfileString("Command Line", "CmdLine00", ""), "LINE 0,0,10,10");
    EXPECT_TRUE(messages.requests().empty());
}

INSTANTIATE_TEST_SUITE_P(CommandLines, WindowStartup,
    ::testing::Values(StartCase { "nothing", {}, 1, "Untitled-1" },
        StartCase { "a file", { "plan.tsy" }, 1, "plan.tsy" },
        StartCase { "dash e", { "-e" }, 0, "" }),
    [](const ::testing::TestParamInfo<StartCase>& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == ' ')
                ch = '_';
        return name;
    });

} // namespace
