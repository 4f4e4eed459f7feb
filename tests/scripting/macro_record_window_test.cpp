// Keystroke macros recorded in the real window: Tools > Macro Recording >
// Macro Record... asks for the file, the commands the user carries out are
// written to it as blocks, Stop closes it, and Tools > Run... plays it back.
#include "../support/drawing_window.h"
#include "../support/file_dialog_answer.h"
#include "commands/exec/krd_cmd_exec.h"
#include "frame/bars/coordinate_bar.h"
#include "platform/cmd_target.h"
#include "platform/cstring_qt.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

constexpr WORD kLine = 10025;
constexpr WORD kSetBeginningPoint = 10373;
constexpr WORD kMacroRecord = 10362;
constexpr WORD kPauseRecording = 10366;
constexpr WORD kContinueRecording = 10365;
constexpr WORD kStopRecording = 10363;
constexpr WORD kRunChoice = 10486;
constexpr WORD kCoordinateBar = 10034;

std::string ReadFile(const QString& path)
{
    std::ifstream in(path.toStdString(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class MacroRecordWindow : public test_support::DrawingWindowTest {
protected:
    void PrepareApplication() override
    {
        app->configPaths[1] = TESSALY_SOURCE_DIR "/resources/ZTCMD.INI";
    }
    void SetUp() override
    {
        DrawingWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        app->paths[kMacroDir] = FromQString(dir.path());
    }
    void TearDown() override
    {
        app->StopMacroRecording();
        DrawingWindowTest::TearDown();
    }
    void StartRecording(const char* name)
    {
        int shown = 0;
        test_support::WhenFileDialogShownType(name, &shown);
        Command(kMacroRecord);
        QApplication::processEvents();
        ASSERT_EQ(shown, 1);
    }
    // A menu command, and the loop's turn a person leaves before the next.
    void MenuCommand(WORD id)
    {
        Command(id);
        QApplication::processEvents();
    }
    void Line(QPoint from, QPoint to)
    {
        Command(kLine);
        Click(from);
        Click(to);
        Key(Qt::Key_Return);
        QApplication::processEvents();
    }
    std::vector<CEntity*> Lines() const
    {
        std::vector<CEntity*> lines;
        for (CEntity* e : Entities())
            if (!e->IsErased())
                lines.push_back(e);
        return lines;
    }
    // Whether the menu item is available, as the frame asks when its menu
    // opens.
    bool IsEnabled(WORD id) const
    {
        CTestCmdUI ui(id);
        ui.DoUpdate(frame, TRUE);
        return ui.m_bEnabled;
    }
    bool WaitForRunEnd()
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 8000) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            if (!app->HasMacroRunWindow())
                return true;
        }
        return false;
    }
};

// A Line drawn while recording writes the beginning point's block and the
// Line's own, with its attributes and its points relative to the first one
// in drawing units; played back from Tools > Run it makes the same line.
TEST_F(MacroRecordWindow, ARecordedLineIsWrittenAndPlaysBackTheSame)
{
    StartRecording("line.k2m");
    const QPoint from(200, 150);
    const QPoint to(400, 250);
    Line(from, to);
    MenuCommand(kStopRecording);
    ASSERT_EQ(Lines().size(), 1u);
    CPoint3D drawn[2];
    Lines()[0]->GetPoints(drawn, 2, 0);

    // The recorded file against the expected one, whose line style and
    // second point are the drawing's own.
    const std::string written = ReadFile(dir.filePath("line.k2m"));
    std::string expected = ReadFile(TESSALY_SOURCE_DIR "/tests/data/macros/line.k2m");
    const double unit = doc->GetDrawingUnit();
    char value[100];
    std::snprintf(value, sizeof value, "%d,%.4f,%.4f", int(app->GetLineType()),
        double(app->lineScale), double(app->lineThickness));
    expected.replace(expected.find("{LINESTYLE}"), 11, value);
    std::snprintf(value, sizeof value, "%.4f,%.4f", (drawn[1].x - drawn[0].x) / unit,
        (drawn[1].y - drawn[0].y) / unit);
    expected.replace(expected.find("{SECOND}"), 8, value);
    EXPECT_EQ(written, expected);

    // Played back with its beginning point where the line began, in a
    // drawing without it.
    Lines()[0]->SetErased(TRUE);
    test_support::WhenFileDialogShownType("line.k2m");
    QDir::setCurrent(dir.path());
    Command(kRunChoice);
    // The macro's first command asks for the beginning point: the user
    // clicks where the line began.
    QElapsedTimer clock;
    clock.start();
    while (doc->GetCurrentCommand() != kSetBeginningPoint && clock.elapsed() < 8000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(doc->GetCurrentCommand(), kSetBeginningPoint);
    Click(from);
    ASSERT_TRUE(WaitForRunEnd());
    for (const auto& m : messages.requests())
        ADD_FAILURE() << m.text.GetString();
    ASSERT_EQ(Lines().size(), 1u);
    CPoint3D replayed[2];
    Lines()[0]->GetPoints(replayed, 2, 0);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(replayed[i].x, drawn[i].x, 1e-3 * unit) << i;
        EXPECT_NEAR(replayed[i].y, drawn[i].y, 1e-3 * unit) << i;
    }
}

// Pause leaves the commands out, Continue takes them again; the menu items
// are available only where they act, and Stop closes the file.
TEST_F(MacroRecordWindow, PauseLeavesCommandsOutAndStopClosesTheFile)
{
    StartRecording("paused.k2m");
    EXPECT_FALSE(IsEnabled(kMacroRecord));
    EXPECT_TRUE(IsEnabled(kPauseRecording));
    EXPECT_FALSE(IsEnabled(kContinueRecording));
    MenuCommand(kPauseRecording);
    EXPECT_TRUE(IsEnabled(kContinueRecording));
    Line(QPoint(100, 100), QPoint(300, 100));
    MenuCommand(kContinueRecording);
    Line(QPoint(100, 200), QPoint(300, 200));
    MenuCommand(kStopRecording);
    EXPECT_TRUE(IsEnabled(kMacroRecord));
    EXPECT_FALSE(IsEnabled(kStopRecording));
    const std::string written = ReadFile(dir.filePath("paused.k2m"));
    std::size_t lines = 0;
    for (std::size_t at = written.find(">Line\r\n"); at != std::string::npos;
         at = written.find(">Line\r\n", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << written;
    // Drawing on after Stop writes nothing more.
    Line(QPoint(100, 300), QPoint(300, 300));
    EXPECT_EQ(ReadFile(dir.filePath("paused.k2m")), written);
}

// A layer chosen in the coordinate bar's list while no command runs is
// written as the statement that sets the current layer.
TEST_F(MacroRecordWindow, ALayerChosenInTheBarIsWrittenAsAStatement)
{
    MenuCommand(kCoordinateBar);
    ASSERT_TRUE(frame->HasCoordinateBar());
    StartRecording("layer.k2m");
    auto* list
        = dynamic_cast<QComboBox*>(frame->GetCoordinateBar()->GetLayerList().GetControlWidget());
    ASSERT_TRUE(list);
    const short before = doc->GetCurrentLayer();
    test_support::UserKeyInto(list, Qt::Key_Down);
    QApplication::processEvents();
    ASSERT_EQ(doc->GetCurrentLayer(), before + 1);
    MenuCommand(kStopRecording);
    const std::string written = ReadFile(dir.filePath("layer.k2m"));
    EXPECT_NE(written.find("SYS(3)=" + std::to_string(before + 1) + "\r\n"), std::string::npos)
        << written;
}

} // namespace
