// File Close and File Exit as a person reaches them in the main window: the
// menu's items, the command gate, a key's command and the windows' own close,
// with the save question answered; the program's end with its main window;
// the start-up programs of ZTDEF.INI; and the profile the exit writes.
#include "../support/drawing_contents.h"
#include "../support/file_rewrites.h"
#include "../support/qt_environment.h"
#include "../support/user_input.h"
#include "app/krd_app.h"
#include "document/krd_doc.h"
#include "entities/group.h"
#include "frame/child_frame.h"
#include "frame/main_frame.h"
#include "geometry/type_codes.h"
#include "platform/messages.h"
#include "platform/profile.h"
#include "platform/resources.h"
#include "view/krd_view.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

constexpr WORD kCloseCommand = 57602;
constexpr WORD kExitCommand = 57665;
// What the event loop returns when the program did not end it.
constexpr int kStillRunning = 7;

// How a person gives the command.
enum class Route {
    MenuItem, // the item of the File menu
    Gate, // the command message through the main frame's gate
    Key, // the command as an accelerator delivers it (source 1)
    WindowClose, // the window's own close: its title bar button, Alt+F4
    CtrlF4, // the drawing window's key that closes it
};

std::ostream& operator<<(std::ostream& os, Route route)
{
    switch (route) {
    case Route::MenuItem:
        return os << "menu item";
    case Route::Gate:
        return os << "command gate";
    case Route::Key:
        return os << "key";
    case Route::WindowClose:
        return os << "window close";
    case Route::CtrlF4:
        return os << "Ctrl F4";
    }
    return os;
}

const char* AnswerName(int answer)
{
    return answer == IDYES ? "Yes" : answer == IDNO ? "No" : "Cancel";
}

class ExitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        previousHandler = SetMessageHandler(&messages);
        SetProfilePath(Path("tessaly.ini").c_str());
        {
            CKrdDoc doc;
            ASSERT_TRUE(doc.OnNewDocument());
            test_support::AddVerticalLine(doc, 1);
            ASSERT_TRUE(doc.SaveDrawingFile(Path("plan.tsy").c_str()));
        }
        app = std::make_unique<CKrdApp>();
        SetAppContext(app.get());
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
    }

    std::string Path(const char* name) const { return (dir.path() + "/" + name).toStdString(); }
    void WriteFile(const char* name, const QByteArray& text) const
    {
        QFile file(QString::fromStdString(Path(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    static QByteArray ReadFile(const std::string& path)
    {
        QFile file(QString::fromStdString(path));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The start-up main() runs, with the command line `arguments`; the
    // program's folder is the test's, so ZTDEF.INI is read from there when
    // the test wrote one.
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
    int Drawings() const
    {
        CMainFrame* main = MainFrame();
        return main ? int(main->MDIGetChildren().size()) : 0;
    }

    // Runs the event loop as main() does, with `step` given from it; what
    // the loop returns, or kStillRunning when the program did not end it
    // within two seconds.
    static int RunEventLoop(const std::function<void()>& step)
    {
        QTimer start;
        start.setSingleShot(true);
        QObject::connect(&start, &QTimer::timeout, step);
        QTimer stop;
        stop.setSingleShot(true);
        QObject::connect(&stop, &QTimer::timeout, [] { QCoreApplication::exit(kStillRunning); });
        start.start(0);
        stop.start(2000);
        return QApplication::exec();
    }

    // The item of the main window's menu bar whose text starts with `text`.
    QAction* MenuItem(const QString& text) const
    {
        std::vector<QMenu*> menus;
        for (QAction* a : MainFrame()->GetMainWindow()->menuBar()->actions())
            if (a->menu())
                menus.push_back(a->menu());
        while (!menus.empty()) {
            QMenu* menu = menus.back();
            menus.pop_back();
            for (QAction* a : menu->actions()) {
                if (a->menu())
                    menus.push_back(a->menu());
                else if (a->text().startsWith(text))
                    return a;
            }
        }
        return nullptr;
    }

    // Gives Close or Exit the way `route` says. The menu's items post their
    // command, so that one runs from the event loop.
    void Give(Route route, WORD command)
    {
        CMainFrame* main = MainFrame();
        ASSERT_TRUE(main);
        switch (route) {
        case Route::MenuItem: {
            QAction* item = MenuItem(command == kCloseCommand ? "&Close" : "E&xit");
            ASSERT_TRUE(item);
            ASSERT_TRUE(item->isEnabled());
            item->trigger();
            break;
        }
        case Route::Gate:
            main->SendMessage(WM_COMMAND, MAKEWPARAM(command, 0));
            break;
        case Route::Key:
            main->SendMessage(WM_COMMAND, MAKEWPARAM(command, 1));
            break;
        case Route::WindowClose:
            if (command == kExitCommand) {
                main->GetWidget()->close();
            } else {
                QMdiSubWindow* drawing = main->GetMdiArea()->activeSubWindow();
                ASSERT_TRUE(drawing);
                drawing->close();
            }
            break;
        case Route::CtrlF4: {
            CKrdDoc* doc = app->GetCurrentDocument();
            ASSERT_TRUE(doc && !doc->GetViews().empty());
            QWidget* view = dynamic_cast<CKrdView*>(doc->GetViews()[0])->GetWidget();
            ASSERT_TRUE(view);
            test_support::UserKey(view, Qt::Key_F4, Qt::ControlModifier);
            break;
        }
        }
    }

    // plan.tsy opened from the command line, with a line added in the window.
    void StartWithModifiedPlan()
    {
        ASSERT_TRUE(Start({ "plan.tsy" }));
        CKrdDoc* doc = app->GetCurrentDocument();
        ASSERT_TRUE(doc);
        ASSERT_EQ(test_support::TopLevelEntities(*doc), 1);
        test_support::AddVerticalLine(*doc, 2);
        doc->SetModifiedFlag(TRUE);
        QApplication::processEvents();
        ASSERT_TRUE(messages.requests().empty());
    }
    // The lines plan.tsy holds on disk.
    int LinesInPlan() const
    {
        CKrdDoc doc;
        return doc.LoadDrawingFile(Path("plan.tsy").c_str()) ? test_support::TopLevelEntities(doc)
                                                             : -1;
    }
    // The save question was asked once, about plan.tsy.
    void ExpectOneSaveQuestion() const
    {
        ASSERT_EQ(messages.requests().size(), 1u);
        EXPECT_EQ(messages.requests()[0].text,
            CString("Save changes to ") + Path("plan.tsy").c_str() + "?");
        EXPECT_TRUE(messages.beeps().empty());
    }

    QString previousFolder;
    QTemporaryDir dir;
    RecordingMessageHandler messages;
    MessageHandler* previousHandler = nullptr;
    std::unique_ptr<CKrdApp> app;
};

struct QuestionCase {
    Route route;
    int answer;
};
void PrintTo(const QuestionCase& c, std::ostream* os)
{
    *os << c.route << ", " << AnswerName(c.answer);
}
std::string QuestionCaseName(const ::testing::TestParamInfo<QuestionCase>& info)
{
    std::ostringstream name;
    name << info.param.route << "_" << AnswerName(info.param.answer);
    std::string text = name.str();
    for (char& ch : text)
        if (ch == ' ')
            ch = '_';
    return text;
}
std::vector<QuestionCase> QuestionCases(const std::vector<Route>& routes)
{
    std::vector<QuestionCase> cases;
    for (Route route : routes)
        for (int answer : { IDYES, IDNO, IDCANCEL })
            cases.push_back({ route, answer });
    return cases;
}

// Close: Yes saves the drawing and closes its window, No closes it and the
// file keeps what it held, Cancel keeps the window and the changes.
class CloseDrawing : public ExitTest, public ::testing::WithParamInterface<QuestionCase> { };

TEST_P(CloseDrawing, AsksToSaveThenClosesOrKeepsTheWindow)
{
    const QuestionCase& c = GetParam();
    StartWithModifiedPlan();
    messages.QueueAnswer(c.answer);
    Give(c.route, kCloseCommand);
    const bool closes = c.answer != IDCANCEL;
    // What the wait came to is checked below.
    (void)QTest::qWaitFor(
        [&] { return !messages.requests().empty() && (Drawings() == 0) == closes; });
    QApplication::processEvents();

    ExpectOneSaveQuestion();
    ASSERT_TRUE(MainFrame()) << "Close closes the drawing, not the program";
    EXPECT_EQ(Drawings(), closes ? 0 : 1);
    EXPECT_EQ(LinesInPlan(), c.answer == IDYES ? 2 : 1);
    if (!closes) {
        CKrdDoc* doc = app->GetCurrentDocument();
        ASSERT_TRUE(doc);
        EXPECT_TRUE(doc->IsModified());
        EXPECT_EQ(test_support::TopLevelEntities(*doc), 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, CloseDrawing,
    ::testing::ValuesIn(QuestionCases(
        { Route::MenuItem, Route::Gate, Route::Key, Route::WindowClose, Route::CtrlF4 })),
    QuestionCaseName);

// Exit: after Yes or No the main window goes and the event loop ends, as
// main() runs it; Cancel keeps the program running with its drawing.
class ExitProgram : public ExitTest, public ::testing::WithParamInterface<QuestionCase> { };

TEST_P(ExitProgram, AsksToSaveThenEndsTheProgramOrKeepsIt)
{
    const QuestionCase& c = GetParam();
    StartWithModifiedPlan();
    messages.QueueAnswer(c.answer);
    const int result = RunEventLoop([&] { Give(c.route, kExitCommand); });

    ExpectOneSaveQuestion();
    const bool ends = c.answer != IDCANCEL;
    EXPECT_EQ(result, ends ? 0 : kStillRunning);
    EXPECT_EQ(app->m_pMainWnd == nullptr, ends);
    EXPECT_EQ(LinesInPlan(), c.answer == IDYES ? 2 : 1);
    if (!ends) {
        EXPECT_EQ(Drawings(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, ExitProgram,
    ::testing::ValuesIn(
        QuestionCases({ Route::MenuItem, Route::Gate, Route::Key, Route::WindowClose })),
    QuestionCaseName);

// Exit without a drawing (the program started with "-e") is the
// application's: the main window goes and the program ends.
TEST_F(ExitTest, ExitWithoutADrawingEndsTheProgram)
{
    ASSERT_TRUE(Start({ "-e" }));
    ASSERT_EQ(Drawings(), 0);
    EXPECT_EQ(RunEventLoop([&] { Give(Route::MenuItem, kExitCommand); }), 0);
    EXPECT_EQ(app->m_pMainWnd, nullptr);
    EXPECT_TRUE(messages.requests().empty());
    EXPECT_TRUE(messages.beeps().empty());
}

// The exit writes its settings a group at a time, each group as one atomic
// rewrite of the profile: the main window's (its place, bars, colours), its
// typed command lines, and the application's settings with the recent
// files. Each key used to be a rewrite of its own (168 here).
TEST_F(ExitTest, TheExitRewritesTheProfileOnceForEachGroupOfSettings)
{
    ASSERT_TRUE(Start({}));
    CMainFrame* main = MainFrame();
    ASSERT_TRUE(main);
    main->AddCommandHistory("LINE 0,0,10,10");
    main->SetPaletteColor(70, RGB(10, 20, 30));
    app->smartMousePriority = { 10212, 10071 };
    QApplication::processEvents();
    test_support::FileRewrites renames(
        std::filesystem::path(dir.path().toStdString()) / "tessaly.ini");
    ASSERT_TRUE(renames.IsValid());

    main->SendMessage(WM_CLOSE);
    QApplication::processEvents();
    ASSERT_EQ(app->m_pMainWnd, nullptr);
    EXPECT_EQ(renames.Count(), 2) << "the main window's settings, its command lines";
    app->ExitInstance();
    EXPECT_EQ(renames.Count(), 3) << "and the application's";

    // What each group holds, read back as the next start reads it.
    const ProfileSnapshot profile(Path("tessaly.ini").c_str());
    EXPECT_EQ(profile.GetString("Color Table", "Color70"), "010 020 030");
    EXPECT_EQ(profile.GetString("Command Line", "CmdLine00"), "LINE 0,0,10,10");
    EXPECT_EQ(profile.GetInt("Smartmouse List", "nCountList", 0), 2u);
    EXPECT_EQ(profile.GetInt("Smartmouse List", "ID   1", 0), 10071u);
    EXPECT_EQ(profile.GetString("Zoom Setting", "InOut"), "0.250000");
    EXPECT_FALSE(profile.GetString("Window Size", "Right").IsEmpty());
    EXPECT_FALSE(profile.GetString("General-Summary", "Bars").IsEmpty());
    EXPECT_TRUE(messages.requests().empty());
}

// The start-up programs of ZTDEF.INI's "Startup Program" section: start-up
// posts command 11999 once for each, and each runs once in the first
// drawing. An executable starts (without a shell); a Plexscript program
// cannot run yet and is refused with the reason; a missing executable is
// named in a message. None runs without a drawing.
struct StartupProgramCase {
    const char* name;
    const char* section; // "@" stands for the test's folder
    QStringList arguments;
    int runs;
    std::vector<std::string> messages; // "@" stands for the test's folder
};
void PrintTo(const StartupProgramCase& c, std::ostream* os)
{
    *os << c.name;
}

// The start-up program names a file that is not there: the run says so, and
// the command that could not start its program failed.
const char* const kProgramMissing
    = "Error opening file @/start.pxs.\nCheck the path and try it again.";
const char* const kFailed = "Command failed!";

const StartupProgramCase kStartupProgramCases[] = {
    { "an executable", "Executable=@/helper\n", {}, 1, {} },
    { "an executable in the program folder", "Executable=*/helper\n", {}, 1, {} },
    { "a Plexscript program", "Plexscript=@/start.pxs\n", {}, 0, { kProgramMissing, kFailed } },
    { "both", "Executable=@/helper\nPlexscript=@/start.pxs\n", {}, 1,
        { kProgramMissing, kFailed } },
    { "a missing executable", "Executable=@/missing\n", {}, 0,
        { "Error opening file @/missing.\nCheck the path and try it again." } },
    { "no drawing", "Executable=@/helper\nPlexscript=@/start.pxs\n", { "-e" }, 0, {} },
};

class StartupProgramRun : public ExitTest,
                          public ::testing::WithParamInterface<StartupProgramCase> {
protected:
    int Runs() const { return int(ReadFile(Path("ran")).count('\n')); }
};

TEST_P(StartupProgramRun, RunsOnceThroughThePostedCommand)
{
    const StartupProgramCase& c = GetParam();
    const QString folder = dir.path();
    // The helper notes each run; the file is run as it is, never by a shell.
    WriteFile("helper", ("#!/bin/sh\necho run >> '" + folder + "/ran'\n").toUtf8());
    ASSERT_TRUE(QFile::setPermissions(QString::fromStdString(Path("helper")),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    WriteFile(
        "ZTDEF.INI", ("[Startup Program]\n" + QString(c.section).replace('@', folder)).toUtf8());

    ASSERT_TRUE(Start(c.arguments));
    (void)QTest::qWaitFor(
        [&] { return Runs() >= c.runs && messages.requests().size() >= c.messages.size(); });
    // Long enough for a second run to show.
    QTest::qWait(300);

    EXPECT_EQ(Runs(), c.runs);
    std::vector<std::string> texts;
    for (const auto& request : messages.requests())
        texts.push_back(request.text.GetString());
    std::vector<std::string> expected;
    for (std::string text : c.messages) {
        for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at))
            text.replace(at, 1, folder.toStdString());
        expected.push_back(text);
    }
    EXPECT_EQ(texts, expected);
    EXPECT_TRUE(messages.beeps().empty());
}

INSTANTIATE_TEST_SUITE_P(Sections, StartupProgramRun, ::testing::ValuesIn(kStartupProgramCases),
    [](const ::testing::TestParamInfo<StartupProgramCase>& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == ' ')
                ch = '_';
        return name;
    });

} // namespace
