// The window steps of start-up on the offscreen platform: the main window
// with the first drawing "Untitled-1", the file named on the command line
// instead, or no drawing for "-e"; the clip-art folder; the recent files.
#include "app/file_commands.h"
#include "app/krd_app.h"
#include "document/krd_doc.h"
#include "frame/child_frame.h"
#include "view/krd_view.h"
#include "platform/profile.h"
#include "platform/resources.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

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

class WindowStartup : public ::testing::TestWithParam<StartCase> {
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

    QString previousFolder;
    QTemporaryDir dir;
    RecordingMessageHandler messages;
    MessageHandler* previousHandler = nullptr;
    std::unique_ptr<CKrdApp> app;
};

TEST_P(WindowStartup, OpensTheFirstDrawingOrTheFileNamed)
{
    const StartCase& c = GetParam();
    app->ParseCommandLine(c.arguments);
    app->InitSettings(dir.path());
    app->paths[kExecutableDir] = dir.path().toUtf8().constData();
    CKrdApp::WindowClasses classes;
    classes.drawingFrame = RUNTIME_CLASS(CKrdFrame);
    classes.drawingView = RUNTIME_CLASS(CKrdView);
    classes.makeMainFrame = [] { return new CMDIFrameWnd; };
    ASSERT_TRUE(app->InitWindows(classes));

    auto* main = dynamic_cast<CMDIFrameWnd*>(app->m_pMainWnd);
    ASSERT_TRUE(main);
    EXPECT_TRUE(main->IsWindowVisible());
    EXPECT_TRUE(app->IsStartupFinished());
    ASSERT_EQ(int(main->MDIGetChildren().size()), c.drawings);
    if (c.drawings > 0) {
        ASSERT_TRUE(app->GetCurrentDocument());
        EXPECT_EQ(app->GetCurrentDocument()->GetTitle(), c.title);
    }
    EXPECT_TRUE(QDir(dir.path() + "/Clipart Etc").exists());
    EXPECT_EQ(
        app->GetRecentFiles().Get(0), CString((dir.path() + "/plan.tsy").toUtf8().constData()));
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
