// Programs and keystroke macros run in the real window: Tools > Run..., the
// commands a program posts and their ends, a command that never starts,
// Esc in a runaway loop and in a program's command.
#include "../support/drawing_window.h"
#include "../support/file_dialog_answer.h"
#include "../support/modal_answer.h"
#include "../support/watchdog.h"
#include "geometry/number_format.h"
#include "platform/cstring_qt.h"
#include "scripting/plexscript/script_output_dlg.h"
#include "scripting/plexscript/script_run_window.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

constexpr WORD kRunChoice = 10486;
constexpr WORD kLine = 10025;
constexpr WORD kRunPlexscript = 10123;
constexpr WORD kMacroExecute = 10124;
constexpr WORD kRegenerateAllViews = 10350;
constexpr int kFromProgram = 4;

// The main frame, keeping the commands posted and the prompt-line texts.
class RecordingFrame : public CMainFrame {
public:
    void PostCommand(WORD command, int code) override
    {
        posted.emplace_back(command, code);
        entitiesAtPost.push_back(CountEntities());
        CMainFrame::PostCommand(command, code);
    }
    void ShowPrompt(WORD command, const char* text) override
    {
        if (command == 0 && text)
            prompts.emplace_back(text);
        CMainFrame::ShowPrompt(command, text);
    }
    int CountEntities() const
    {
        CKrdDoc* doc = GetCurrentDocument();
        return doc ? int(doc->GetRootGroup()->GetMemberIDs().size()) : -1;
    }

    std::vector<std::pair<WORD, int>> posted;
    std::vector<int> entitiesAtPost;
    std::vector<std::string> prompts;
};

class RunWindow : public test_support::RecordingDrawingWindowTest<CKrdView, RecordingFrame> {
protected:
    // The program's own ZTCMD.INI names the commands and parameters, as it
    // does beside the installed program.
    void PrepareApplication() override
    {
        app->configPaths[1] = TESSALY_SOURCE_DIR "/resources/ZTCMD.INI";
    }
    QString Write(const char* name, const std::string& text)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.data(), qint64(text.size()));
        return path;
    }
    // Lets the event loop run until the run window is gone.
    bool WaitForRunEnd(int milliseconds = 8000)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < milliseconds) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            if (!app->HasMacroRunWindow())
                return true;
        }
        return false;
    }
    // Acts once the running program shows `prompt` (or after 8 s, so that
    // a program that never asks fails on what it shows): a busy machine
    // may take longer than any fixed delay to reach the question.
    void WhenPromptShows(const char* prompt, std::function<void()> act)
    {
        auto* poll = new QTimer(widget);
        auto* clock = new QElapsedTimer;
        clock->start();
        QObject::connect(poll, &QTimer::timeout, widget, [this, poll, clock, prompt, act] {
            if (std::string(frame->GetPromptText().GetString()) != prompt && clock->elapsed() < 8000)
                return;
            poll->stop();
            poll->deleteLater();
            delete clock;
            act();
        });
        poll->start(20);
    }
    void RunFromToolsMenu(const QString& path)
    {
        QDir::setCurrent(QFileInfo(path).absolutePath());
        test_support::WhenFileDialogShownType(QFileInfo(path).fileName());
        Command(kRunChoice);
    }
    // Run Plexscript or Macro Execute on a file chosen earlier, as the
    // menu gives them.
    void RunThroughGate(const QString& path)
    {
        app->GetCurrentDocument()->SetRunProgramPath(FromQString(path));
        Command(path.endsWith(".mac") ? kMacroExecute : kRunPlexscript);
    }
    std::vector<int> Lines() const
    {
        std::vector<int> lines;
        for (int id : doc->GetRootGroup()->GetMemberIDs())
            if (CEntity* e = doc->GetEntity(id); e && !e->IsErased())
                lines.push_back(id);
        return lines;
    }
};

TEST_F(RunWindow, ToolsRunDrawsTheLineAProgramGives)
{
    const QString path
        = Write("line.pxs", "X = 1\n>Line\n{\n<Point [X],1\n<Point [X*3],2\n}\nPRINT \"drawn\"\n");
    RunFromToolsMenu(path);
    ASSERT_TRUE(WaitForRunEnd());
    for (const auto& m : messages.requests())
        ADD_FAILURE() << m.text.GetString();
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_FALSE(frame->prompts.empty());
    const QImage drawn = Shown();

    // The same line drawn straight into the drawing gives the same picture.
    doc->GetEntity(Lines()[0])->SetErased(TRUE);
    const double unit = doc->GetDrawingUnit();
    CPoint3D points[2] = { CPoint3D(1 * unit, 1 * unit, 0), CPoint3D(3 * unit, 2 * unit, 0) };
    ASSERT_NE(NewEntity(1, points, 2), 0);
    // Drawn behind the window's back: Regenerate All Views from the menu
    // shows it.
    Command(kRegenerateAllViews);
    QApplication::processEvents();
    EXPECT_EQ(Shown(), drawn);
}

TEST_F(RunWindow, AMacroPostsEachCommandAfterTheLastEnded)
{
    const std::string section = ">Line\n{\n<Point 1,1\n<Point 2,2\n}\n";
    const QString path = Write("three.mac", section + section + section);
    RunThroughGate(path);
    ASSERT_TRUE(WaitForRunEnd());
    std::vector<int> before;
    for (std::size_t i = 0; i < frame->posted.size(); ++i)
        if (frame->posted[i] == std::make_pair(kLine, kFromProgram))
            before.push_back(frame->entitiesAtPost[i]);
    EXPECT_EQ(before, (std::vector<int> { 0, 1, 2 }));
    EXPECT_EQ(Lines().size(), 3u);
}

TEST_F(RunWindow, ACommandThatNeverStartsIsToldAndTheRunGoesOn)
{
    // Erase with nothing selected is not available.
    const QString path = Write("erase.pxs", ">Erase\n{\n}\nPRINT \"went on\"\n");
    RunThroughGate(path);
    ASSERT_TRUE(WaitForRunEnd());
    ASSERT_EQ(messages.requests().size(), 1u);
    EXPECT_EQ(messages.requests()[0].text, "Error executing Tessaly command - Erase  ID:10111");
    ASSERT_FALSE(frame->prompts.empty());
    EXPECT_EQ(frame->prompts.back(), "went on");
}

TEST_F(RunWindow, EscEndsARunawayLoopWithoutAMessage)
{
    const QString path = Write("loop.pxs", "DO WHILE 1\nA = A + 1\nLOOP\n");
    QTimer::singleShot(300, widget, [this] { Key(Qt::Key_Escape); });
    RunThroughGate(path);
    ASSERT_TRUE(WaitForRunEnd());
    EXPECT_TRUE(messages.requests().empty());
    // The window works after: a program runs again.
    RunThroughGate(Write("after.pxs", ">Line\n{\n<Point 1,1\n<Point 2,2\n}\n"));
    ASSERT_TRUE(WaitForRunEnd());
    EXPECT_EQ(Lines().size(), 1u);
}

TEST_F(RunWindow, EscInAProgramsCommandAsksAndNoGoesOn)
{
    const QString path = Write("ask.pxs", ">Line\n{\n}\nPRINT \"resumed\"\n");
    messages.QueueAnswer(IDNO);
    QTimer::singleShot(300, widget, [this] { Key(Qt::Key_Escape); });
    RunThroughGate(path);
    ASSERT_TRUE(WaitForRunEnd());
    ASSERT_EQ(messages.requests().size(), 1u);
    EXPECT_EQ(messages.requests()[0].text, "Terminate the Plexscript/Macro now?");
    ASSERT_FALSE(frame->prompts.empty());
    EXPECT_EQ(frame->prompts.back(), "resumed");
}

TEST_F(RunWindow, WithNoDrawingOpenOneIsMadeFirst)
{
    const QString path = Write("close.pxs", ">Close\n{\n}\n>Line\n{\n<Point 1,1\n<Point 2,2\n}\n");
    RunThroughGate(path);
    ASSERT_TRUE(WaitForRunEnd());
    CKrdDoc* now = app->GetCurrentDocument();
    ASSERT_TRUE(now);
    EXPECT_EQ(now->GetRootGroup()->GetMemberIDs().size(), 1u);
}

TEST_F(RunWindow, InputIsAnsweredByKeysInItsDialog)
{
    const QString path = Write("ask.pxs", "INPUT \"Size?\", N\nPRINT N * 2\n");
    QString prompt;
    test_support::WhenModalShown("Plexscript Input", [&prompt](QWidget* window) {
        for (QLabel* label : window->findChildren<QLabel*>())
            prompt += label->text();
        QLineEdit* answer = window->findChild<QLineEdit*>();
        ASSERT_TRUE(answer);
        test_support::UserTypeInto(answer, "21");
        test_support::UserKey(answer, Qt::Key_Return);
    });
    RunThroughGate(path);
    ASSERT_TRUE(WaitForRunEnd());
    EXPECT_EQ(prompt, "Size?");
    ASSERT_FALSE(frame->prompts.empty());
    EXPECT_EQ(frame->prompts.back(), "42.000");
}

// The window of WINDOW 5, 20 after CLS, COLOR 14, 4 and two PRINTs: grey
// everywhere but the cells written, which hold cyan text on navy.
TEST_F(RunWindow, PrintWritesIntoTheOutputWindowsCells)
{
    const QString path = Write("window.pxs",
        "WINDOW 5, 20\nCLS\nCOLOR 14, 4\nLOCATE 2, 3\nPRINT \"AB\"\nPRINT \"C\";\n"
        "PRINT \"D\"\nANYKEY\nWCLOSE\nPRINT \"closed\"\n");
    QImage image;
    CSize cell;
    QSize size;
    QTimer::singleShot(400, widget, [&] {
        plexscript::CScriptRunWindow* run = app->GetScriptRunDlg();
        plexscript::CScriptOutputDlg* output = run ? run->GetOutputWindow() : nullptr;
        if (output) {
            image = output->GetClientImage().copy();
            cell = output->GetCellSize();
            size = output->GetWidget()->size();
            EXPECT_EQ(run->GetOutputRow(), 4);
            EXPECT_EQ(run->GetOutputColumn(), 1);
        }
        Key(Qt::Key_Space);
    });
    RunThroughGate(path);
    ASSERT_TRUE(WaitForRunEnd());
    ASSERT_FALSE(image.isNull()) << "no output window";
    ASSERT_FALSE(frame->prompts.empty());
    EXPECT_EQ(frame->prompts.back(), "closed");
    EXPECT_EQ(size, QSize(int(22.5 * cell.cx), int(7.5 * cell.cy)));
    const QRgb grey = qRgb(192, 192, 192);
    const QRgb navy = qRgb(0, 0, 128);
    // The cells written: "AB" at row 2, column 3; "C" and then "D" over it
    // at row 3, column 1 (a PRINT ending in ";" keeps the cursor).
    const QRect written[] = { QRect(2 * cell.cx, cell.cy, 2 * cell.cx, cell.cy),
        QRect(0, 2 * cell.cy, cell.cx, cell.cy) };
    for (const QRect& cells : written) {
        int ink = 0;
        for (int y = cells.top(); y <= cells.bottom(); ++y)
            for (int x = cells.left(); x <= cells.right(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                EXPECT_NE(pixel, grey) << x << "," << y;
                if (pixel != navy && qGreen(pixel) > 128 && qBlue(pixel) > 128)
                    ++ink;
                if (pixel == grey)
                    return;
            }
        EXPECT_GT(ink, 0);
    }
    const QRect untouched[] = { QRect(0, 0, image.width(), cell.cy),
        QRect(0, 4 * cell.cy, image.width(), image.height() - 4 * cell.cy) };
    for (const QRect& area : untouched)
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (image.pixel(x, y) != grey) {
                    ADD_FAILURE() << "not grey at " << x << "," << y << ": " << std::hex
                                  << image.pixel(x, y) << " in " << std::dec << image.width() << "x"
                                  << image.height();
                    return;
                }
}

// ANYKEY ends on a key (its virtual-key code) and on a button press (0); a
// move of the mouse does not end it.
TEST_F(RunWindow, AnyKeyEndsOnAKeyOrAClickNotOnAMove)
{
    const QString path = Write("key.pxs", "ANYKEY K\nPRINT K\nANYKEY K$\nPRINT ASC(K$)\n");
    QTimer::singleShot(300, widget, [this] { Move(QPoint(40, 40)); });
    QTimer::singleShot(450, widget, [this] { Key(Qt::Key_A); });
    QTimer::singleShot(700, widget, [this] { Click(QPoint(60, 60)); });
    RunThroughGate(path);
    ASSERT_TRUE(WaitForRunEnd());
    EXPECT_EQ(frame->prompts, (std::vector<std::string> { "65.000", "0.000" }));
    EXPECT_TRUE(Lines().empty());
}

// SETPOINT shows its prompt and takes the points the user clicks; Esc
// leaves none, so POINTVAL of the first is error 47.
TEST_F(RunWindow, SetPointTakesTheClickedPointsAndEscLeavesNone)
{
    const QString path = Write("points.pxs",
        "PRECISION 6\nSETPOINT \"Pick two\", 2\nPOINTVAL X, Y, 2\nPRINT X, Y, SYS(1)\n");
    CString shown;
    WhenPromptShows("Pick two", [&] {
        shown = frame->GetPromptText();
        Click(QPoint(100, 80));
        QTimer::singleShot(150, widget, [&] { Click(QPoint(160, 120)); });
    });
    RunThroughGate(path);
    ASSERT_TRUE(WaitForRunEnd());
    for (const auto& m : messages.requests())
        ADD_FAILURE() << m.text.GetString();
    EXPECT_EQ(std::string(shown.GetString()), "Pick two");
    const CPoint3D second = WorldAt(QPoint(160, 120));
    const double unit = doc->GetDrawingUnit();
    ASSERT_FALSE(frame->prompts.empty());
    EXPECT_EQ(frame->prompts.back(),
        FormatNumber(second.x / unit, 1, 6) + " " + FormatNumber(second.y / unit, 1, 6)
            + " 2.000000");
    EXPECT_TRUE(Lines().empty());

    messages.QueueAnswer(IDNO);
    WhenPromptShows("Pick", [this] { Key(Qt::Key_Escape); });
    RunThroughGate(Write("cancel.pxs", "SETPOINT \"Pick\", 1\nPOINTVAL X, Y, 1\n"));
    ASSERT_TRUE(WaitForRunEnd());
    ASSERT_EQ(messages.requests().size(), 2u);
    EXPECT_EQ(messages.requests()[0].text, "Terminate the Plexscript/Macro now?");
    EXPECT_NE(
        std::string(messages.requests()[1].text.GetString()).find("Error 47"), std::string::npos);
}

} // namespace
