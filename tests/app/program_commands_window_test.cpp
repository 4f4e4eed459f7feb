// The program commands in the real window: the Run dialog and the command
// the chosen file's ending posts, F3 running the last program again, the
// program files bound to keys in ZTKEY.INI, and Print.
#include "../support/drawing_window.h"
#include "../support/modal_answer.h"
#include "../support/when_shown.h"

#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <string>
#include <vector>

namespace {

[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

constexpr WORD kRunChoice = 10486;
constexpr WORD kRepeat = 10402;
constexpr WORD kRunPlexscript = 10123;
constexpr WORD kRunExecutable = 10439;

// A main frame that notes the commands posted to it, and posts them.
class PostingFrame : public CMainFrame {
public:
    void PostCommand(WORD command, int code) override
    {
        posted.push_back(command);
        codes.push_back(code);
        CMainFrame::PostCommand(command, code);
    }
    std::vector<WORD> posted;
    std::vector<int> codes;
};

class ProgramCommands : public test_support::RecordingDrawingWindowTest<CKrdView, PostingFrame> {
protected:
    QString MakeFile(const char* name, const QByteArray& text, bool executable)
    {
        const QString path = dir.path() + "/" + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        if (executable)
            file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        return path;
    }
    // A program whose run leaves a file behind.
    QString MakeProgram(const char* name, const QString& leaves)
    {
        return MakeFile(name, "#!/bin/sh\n: > '" + leaves.toUtf8() + "'\n", true);
    }
    bool Told(const char* text) const
    {
        for (const auto& request : messages.requests())
            if (std::string(request.text.GetString()).find(text) != std::string::npos)
                return true;
        return false;
    }
    // Waits up to five seconds for a started program to leave its file.
    static bool Appears(const QString& path)
    {
        for (int i = 0; i < 500 && !QFile::exists(path); ++i) {
            QApplication::processEvents();
            QThread::msleep(10);
        }
        return QFile::exists(path);
    }
    // Chooses `path` in the Run dialog: the whole path goes into the name
    // field at once (typed, the folder's completion list would take the
    // Enter), then Enter.
    void Choose(const QString& path)
    {
        test_support::WhenShown<QFileDialog>(
            [path](QFileDialog* dialog) {
                auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
                ASSERT_TRUE(edit);
                edit->setFocus();
                edit->setText(path);
                test_support::UserKeyInto(edit, Qt::Key_Return);
            },
            {}, 5000);
        Command(kRunChoice);
        QApplication::processEvents();
    }
};

TEST_F(ProgramCommands, AnExeFilePostsRunExecutable)
{
    const QString path = MakeFile("setup.exe", "not a program", false);
    Choose(path);
    ASSERT_EQ(frame->posted, std::vector<WORD> { kRunExecutable });
    EXPECT_EQ(std::string(doc->GetRunProgramPath().GetString()), path.toStdString());
    // The file is no program: its run says so and starts nothing.
    QApplication::processEvents();
    EXPECT_TRUE(Told("Error opening file"));
}

// The ending is compared as it is written.
TEST_F(ProgramCommands, AnUpperCaseEndingIsRefused)
{
    Choose(MakeFile("Setup.EXE", "not a program", false));
    EXPECT_TRUE(frame->posted.empty());
    EXPECT_TRUE(Told("File extension must be exe, mac, pxx, or pxs"));
}

TEST_F(ProgramCommands, CancelSaysTheFileWasNotOpened)
{
    test_support::WhenShown<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    Command(kRunChoice);
    EXPECT_TRUE(frame->posted.empty());
    EXPECT_TRUE(Told("Error Open File"));
}

// A Linux program has no ending: it runs as Run Executable, and F3 runs it
// again with its file given as the file value.
TEST_F(ProgramCommands, AProgramRunsAndF3RunsItAgain)
{
    const QString first = dir.path() + "/first-run";
    const QString program = MakeProgram("tool", first);
    Choose(program);
    ASSERT_EQ(frame->posted, std::vector<WORD> { kRunExecutable });
    QApplication::processEvents();
    EXPECT_FALSE(Told("Error opening file"));
    EXPECT_TRUE(Appears(first));
    EXPECT_EQ(doc->GetLastCommand(), kRunExecutable);

    QFile::remove(first);
    frame->posted.clear();
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(kRepeat, 1));
    ASSERT_EQ(frame->posted, std::vector<WORD> { kRunExecutable });
    const auto values = app->GetParameterStore().GetParameters();
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].id, 41037);
    EXPECT_EQ(std::string(values[0].text.GetString()), program.toStdString());
    QApplication::processEvents();
    EXPECT_FALSE(app->GetParameterStore().HasParameters());
    EXPECT_TRUE(Appears(first));
}

// A key bound to a Plexscript file in ZTKEY.INI starts Run Plexscript with
// that file; ZTKEY.INI is written here as Python's configparser writes it.
TEST_F(ProgramCommands, AKeyBoundToAFileStartsItsProgram)
{
    const QString keys = dir.path() + "/ZTKEY.INI";
    const QString script = "import configparser\n"
                           "c = configparser.ConfigParser()\n"
                           "c.optionxform = str\n"
                           "c['Command-File'] = {'25001': '/plans/lines.pxs'}\n"
                           "with open(r'"
        + keys + "', 'w') as f:\n    c.write(f)\n";
    QProcess python;
    python.start("python3", { "-c", script });
    ASSERT_TRUE(python.waitForFinished(10000));
    ASSERT_EQ(python.exitCode(), 0);
    app->configPaths[2] = keys.toUtf8().constData();

    frame->SendMessage(WM_COMMAND, MAKEWPARAM(25001, 1));
    QApplication::processEvents();
    // Run Plexscript ran with the file (F3 would run it again); without an
    // interpreter the run itself ends at once.
    EXPECT_EQ(std::string(doc->GetRepeatPath().GetString()), "/plans/lines.pxs");
    EXPECT_EQ(doc->GetCurrentCommand(), 10000);

    // An unbound number starts nothing.
    doc->SetRepeatPath(CString());
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(25002, 1));
    QApplication::processEvents();
    EXPECT_TRUE(doc->GetRepeatPath().IsEmpty());
    EXPECT_EQ(doc->GetCurrentCommand(), 10000);
}

// Print starts, shows its dialog and ends when the dialog is cancelled; an
// empty drawing offers no Print, so its key does nothing.
TEST_F(ProgramCommands, PrintEndsAtOnceAndNeedsADrawing)
{
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(10017, 1));
    QApplication::processEvents();
    EXPECT_NE(doc->GetLastCommand(), 10017);

    Command(10025);
    Click(QPoint(300, 300));
    Click(QPoint(500, 400));
    Key(Qt::Key_Return);
    ASSERT_EQ(Entities().size(), 1u);
    const std::size_t beeps = messages.beeps().size();
    int shown = 0;
    test_support::WhenModalShown(
        "Tessaly Print Command", [](QWidget* w) { test_support::Press(w, "Cancel"); }, &shown);
    Command(10017);
    QApplication::processEvents();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(doc->GetCurrentCommand(), 10000);
    EXPECT_EQ(messages.beeps().size(), beeps);
    EXPECT_EQ(doc->GetLastCommand(), 10017);
}

} // namespace
