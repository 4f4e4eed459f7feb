// The main frame as a person uses it: its menus and keys send the commands
// with their sources through the gate, the gate asks the availability filter
// before anything runs, user-file commands fold onto their handlers, the
// prompt line follows the running command, and the frame keeps its settings.
#include "context/app_context.h"
#include "frame/availability.h"
#include "frame_test_support.h"
#include "geometry/type_codes.h"
#include "platform/profile.h"

#include "../support/user_input.h"

#include <QAction>
#include <QProgressBar>
#include <QTest>

#include <string>

namespace {

constexpr UINT kIdle = 10000;
constexpr UINT kLine = 10025;
constexpr UINT kCurve = 10026;
constexpr UINT kSave = 10019;
constexpr UINT kCenterDrawing = 10478;
constexpr UINT kHatch = 10045;
constexpr UINT kUndo = 57643;
constexpr UINT kCopy = 57634;

} // namespace

TEST_F(MainFrameTest, TheFrameShowsItsMenusAndTheDrawingMenuOnceADrawingIsOpen)
{
    const auto titles = [this] {
        QStringList list;
        for (QAction* a : MenuBar()->actions())
            list << a->text();
        return list.join(" ").toStdString();
    };
    EXPECT_EQ(titles(), "&File &View &Help");
    ASSERT_TRUE(OpenDrawing());
    EXPECT_EQ(titles(),
        "&File &Edit &View &Draw &Modify &Text &Dimension &Tools &Property &Window &Help");
    EXPECT_EQ(frame->GetStatusBar().GetPaneText(0), "");
}

TEST_F(MainFrameTest, AMenuItemAndItsKeySendTheirIdsWithTheirSources)
{
    RecordingDrawing* doc = OpenDrawing();
    ASSERT_TRUE(doc);
    ASSERT_TRUE(ChooseFromMenu("&Draw", "&Line"));
    // Undo is offered while there is a step to undo.
    doc->GetUndoList().emplace_back();
    test_support::UserKey(ActiveViewWidget(), Qt::Key_Z, Qt::ControlModifier);
    ProcessPending();
    EXPECT_EQ(g_reached,
        (std::vector<Reached> { { kLine, kCommandFromMenu }, { kUndo, kCommandFromAccelerator } }));
}

TEST_F(MainFrameTest, TheMenuItemsShowTheirKeys)
{
    ASSERT_TRUE(OpenDrawing());
    QMenu* edit = OpenMenu("&Edit");
    ASSERT_TRUE(edit);
    QAction* undo = ItemOf(edit, "&Undo");
    ASSERT_TRUE(undo);
    EXPECT_EQ(undo->text().toStdString(), "&Undo\tCtrl+Z");
    edit->close();
}

// The filter is asked first: Save in a drawing that never held an entity,
// Erase with nothing selected and Hatch (not offered by this product)
// cannot run from a menu, a key or a program.
TEST_F(MainFrameTest, ACommandTheFilterRefusesRunsFromNoSource)
{
    RecordingDrawing* doc = OpenDrawing();
    ASSERT_TRUE(doc);
    ASSERT_TRUE(ChooseFromMenu("&File", "&Save"));
    test_support::UserKey(ActiveViewWidget(), Qt::Key_S, Qt::ControlModifier);
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(kSave, kCommandFromBar), 0);
    // Something was drawn, nothing is selected.
    CPoint3D line[2] = { { 0, 0, 0 }, { 10, 0, 0 } };
    ASSERT_TRUE(doc->AddEntity(kLineType, line, 2, ""));
    test_support::UserKey(ActiveViewWidget(), Qt::Key_Delete);
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(kSave, kCommandFromBar), 0);
    // Hatch is not offered at all; in a drawing that runs no command the
    // idle command takes over.
    doc->SetCurrentCommand(0);
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(kHatch, 4), 0);
    ProcessPending();
    EXPECT_EQ(g_reached, (std::vector<Reached> { { kSave, kCommandFromBar }, { kIdle, 0 } }));
    // The greyed menu item and the keys of greyed items (Save in an empty
    // drawing, Erase with nothing selected) give nothing; the refusals of
    // the bar's Save and of Hatch beep.
    EXPECT_EQ(messages.beeps().size(), 2u);
}

TEST_F(MainFrameTest, TheMenuShowsWhatTheFilterRefusesGreyed)
{
    ASSERT_TRUE(OpenDrawing());
    QMenu* file = OpenMenu("&File");
    ASSERT_TRUE(file);
    QAction* save = ItemOf(file, "&Save");
    ASSERT_TRUE(save);
    EXPECT_FALSE(save->isEnabled());
    file->close();
}

TEST_F(MainFrameTest, BeforeStartUpHasFinishedTheDrawingStateDoesNotCount)
{
    frame->SetStartupFinished(FALSE);
    ASSERT_TRUE(OpenDrawing());
    // Center Drawing needs something drawn once start-up has finished; its
    // own rule does not ask.
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(kCenterDrawing, kCommandFromBar), 0);
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(kHatch, kCommandFromBar), 0);
    EXPECT_EQ(g_reached, (std::vector<Reached> { { kCenterDrawing, kCommandFromBar } }));
}

TEST_F(MainFrameTest, ALockingMacroProgramLetsOnlyItsOwnAndTheHarmlessCommandsThrough)
{
    ASSERT_TRUE(OpenDrawing());
    frame->SetProgramLocked(TRUE);
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(kLine, kCommandFromMenu), 0);
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(kIdle, kCommandFromMenu), 0);
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(kLine, 4), 0);
    EXPECT_EQ(g_reached, (std::vector<Reached> { { kIdle, 0 }, { kLine, 4 } }));
}

TEST_F(MainFrameTest, CommandsAreDroppedWhileAPrintRuns)
{
    ASSERT_TRUE(OpenDrawing());
    frame->SetPrinting(TRUE);
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(kLine, kCommandFromMenu), 0);
    frame->SetPrinting(FALSE);
    EXPECT_TRUE(g_reached.empty());
    EXPECT_TRUE(messages.beeps().empty());
}

struct FileCommandCase {
    const char* name;
    UINT id;
    WORD source;
    UINT handledAs;
    int fileSource;
};
void PrintTo(const FileCommandCase& c, std::ostream* os)
{
    *os << c.name;
}

class FileCommandTest : public MainFrameTest,
                        public ::testing::WithParamInterface<FileCommandCase> { };

TEST_P(FileCommandTest, UserFileCommandsFoldOntoTheirHandlers)
{
    const FileCommandCase& c = GetParam();
    ASSERT_TRUE(OpenDrawing());
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(c.id, c.source), 0);
    EXPECT_EQ(g_reached, (std::vector<Reached> { { c.handledAs, c.source } }));
    EXPECT_EQ(frame->GetFileCommandId(), c.id);
    EXPECT_EQ(frame->GetFileCommandSource(), c.fileSource);
}

INSTANTIATE_TEST_SUITE_P(Frame, FileCommandTest,
    ::testing::Values(FileCommandCase { "FromABar", 25002, kCommandFromBar, 25000, 1 },
        FileCommandCase { "FromAMenu", 25002, kCommandFromMenu, 25000, 99 },
        FileCommandCase { "SecondRange", 25777, kCommandFromAccelerator, 25500, 1 },
        FileCommandCase { "LastRange", 26999, kCommandFromMenu, 26500, 99 },
        FileCommandCase { "AHandlerIdItself", 25500, kCommandFromMenu, 25500, 1 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainFrameTest, ACommandItsUpdateHandlerDisablesAfterItRanGivesWayToTheIdleCommand)
{
    ASSERT_TRUE(OpenDrawing());
    g_curveStaysEnabled = TRUE;
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(kCurve, kCommandFromMenu), 0);
    ProcessPending();
    EXPECT_EQ(g_reached, (std::vector<Reached> { { kCurve, 0 } }));
    g_reached.clear();
    // Disabled from the start: the framework drops it, and the idle
    // command follows.
    g_curveStaysEnabled = FALSE;
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(kCurve, kCommandFromMenu), 0);
    ProcessPending();
    EXPECT_EQ(g_reached, (std::vector<Reached> { { kIdle, 0 } }));
}

TEST_F(MainFrameTest, ThePromptLineFollowsTheRunningCommand)
{
    ASSERT_TRUE(OpenDrawing());
    ASSERT_TRUE(ChooseFromMenu("&Draw", "&Line"));
    CString prompt;
    ASSERT_TRUE(LoadString(20025, prompt));
    EXPECT_EQ(frame->GetPromptText(), prompt);
    EXPECT_EQ(frame->GetPointCountText(), "0");
    // The pane beside it counts the command's points as they come.
    CKrdDoc* doc = frame->GetCurrentDocument();
    ASSERT_TRUE(doc);
    if (doc->GetCommandDepth() == 0)
        doc->PushCommandRecord(WORD(kLine), 0);
    for (int n = 1; n <= 12; ++n) {
        doc->AddCommandPoint(CPoint3D(10.0 * n, 20.0, 0.0));
        ASSERT_EQ(doc->GetInputPointCount(), n);
        frame->ShowPrompt(WORD(kLine), nullptr);
        EXPECT_EQ(std::string(frame->GetPointCountText().GetString()), std::to_string(n));
    }

    frame->ShowPrompt(0, "To stop redraw: press Esc");
    EXPECT_EQ(frame->GetPromptText(), "To stop redraw: press Esc");
    // A free text does not hide the command's prompt for good.
    frame->ShowPrompt(WORD(kLine), nullptr);
    EXPECT_EQ(frame->GetPromptText(), prompt);
    frame->ShowPrompt(WORD(kIdle), nullptr);
    EXPECT_EQ(frame->GetPromptText(), "Select Mode");
    frame->ShowPrompt(0xFFFF, nullptr);
    EXPECT_EQ(frame->GetPromptText(), "Ready");
    // A command with no strings at all shows "Ready" too.
    frame->ShowPrompt(WORD(kIdle), nullptr);
    frame->ShowPrompt(12345, nullptr);
    EXPECT_EQ(frame->GetPromptText(), "Ready");
}

TEST_F(MainFrameTest, AQuestionMarkPromptShowsTheMacroProgramsText)
{
    AddStringTableText("20370\t?\n");
    ASSERT_TRUE(OpenDrawing());
    frame->SetCustomPrompt("Pick the centre");
    frame->ShowPrompt(10370, nullptr);
    EXPECT_EQ(frame->GetPromptText(), "Pick the centre");
}

TEST_F(MainFrameTest, WithoutADrawingNoPromptIsShown)
{
    frame->ShowPrompt(WORD(kLine), nullptr);
    EXPECT_EQ(frame->GetPromptText(), "");
}

TEST_F(MainFrameTest, LongWorkShowsARealProgressBar)
{
    QProgressBar* bar = frame->GetProgressBar();
    ASSERT_TRUE(bar);
    EXPECT_FALSE(bar->isVisible());
    frame->BeginStatusProgress();
    EXPECT_TRUE(bar->isVisible());
    frame->StepStatusProgress(1, 4, 50, 50);
    EXPECT_EQ(bar->value(), 63);
    frame->EndStatusProgress();
    EXPECT_FALSE(bar->isVisible());
}

// A "MainFrameAccel" value whose count claims more records than it holds
// would have the table read past the value: it is refused whole.
TEST_F(MainFrameTest, ASavedKeyboardIsTakenOnlyWhenItHoldsTheRecordsItCounts)
{
    // Ctrl+K (flags 0x09, key 'K') for Line: count, then flags, spare, key, command.
    const auto encode = [](const std::vector<BYTE>& bytes) {
        std::string text;
        for (BYTE b : bytes) {
            text += char('A' + (b & 15));
            text += char('A' + (b >> 4));
        }
        return text;
    };
    const std::vector<BYTE> record = { 0x09, 0, 'K', 0, BYTE(kLine & 0xFF), BYTE(kLine >> 8) };
    std::vector<BYTE> claimsTwo = { 2, 0, 0, 0 };
    claimsTwo.insert(claimsTwo.end(), record.begin(), record.end());
    ASSERT_TRUE(WriteProfileString("", "MainFrameAccel", encode(claimsTwo).c_str()));
    const HACCEL before = frame->m_hAccelTable;
    EXPECT_FALSE(frame->LoadSavedAccelerators());
    EXPECT_EQ(frame->m_hAccelTable, before);

    std::vector<BYTE> holdsOne = { 1, 0, 0, 0 };
    holdsOne.insert(holdsOne.end(), record.begin(), record.end());
    ASSERT_TRUE(WriteProfileString("", "MainFrameAccel", encode(holdsOne).c_str()));
    ASSERT_TRUE(OpenDrawing());
    EXPECT_TRUE(frame->LoadSavedAccelerators());
    test_support::UserKey(ActiveViewWidget(), Qt::Key_K, Qt::ControlModifier);
    test_support::UserKey(ActiveViewWidget(), Qt::Key_Z, Qt::ControlModifier);
    ProcessPending();
    EXPECT_EQ(g_reached, (std::vector<Reached> { { kLine, kCommandFromAccelerator } }));
    QMenu* draw = OpenMenu("&Draw");
    ASSERT_TRUE(draw);
    ASSERT_TRUE(ItemOf(draw, "&Line"));
    EXPECT_EQ(ItemOf(draw, "&Line")->text().toStdString(), "&Line\tCtrl+K");
    draw->close();
    QMenu* edit = OpenMenu("&Edit");
    ASSERT_TRUE(edit);
    ASSERT_TRUE(ItemOf(edit, "&Undo"));
    EXPECT_EQ(ItemOf(edit, "&Undo")->text().toStdString(), "&Undo");
    edit->close();
}

TEST_F(MainFrameTest, KeyNamesOfAcceleratorEntries)
{
    EXPECT_EQ(CMainFrame::AccelKeyText({ FVIRTKEY | FCONTROL, 'Z', 0 }), "Ctrl+Z");
    EXPECT_EQ(CMainFrame::AccelKeyText({ FVIRTKEY | FSHIFT, VK_F1 + 5, 0 }), "Shift+F6");
    EXPECT_EQ(CMainFrame::AccelKeyText({ FVIRTKEY, VK_DELETE, 0 }), "Del");
    EXPECT_EQ(CMainFrame::AccelKeyText({ FVIRTKEY | FCONTROL | FALT, VK_NUMPAD0 + 7, 0 }),
        "Ctrl+Alt+Num 7");
}

// Help asks for a context and shows no message box of its own.
TEST_F(MainFrameTest, HelpKeysShowNoDebugMessageBox)
{
    RecordingDrawing* doc = OpenDrawing();
    ASSERT_TRUE(doc);
    doc->SetCurrentCommand(0);
    test_support::UserKey(ActiveViewWidget(), Qt::Key_F1, Qt::ShiftModifier);
    ProcessPending();
    EXPECT_EQ(frame->GetLastHelpContext(), DWORD(kMainFrameResource + 0x20000));
    ASSERT_TRUE(ChooseFromMenu("&Draw", "&Line"));
    test_support::UserKey(ActiveViewWidget(), Qt::Key_F1);
    ProcessPending();
    EXPECT_EQ(frame->GetLastHelpContext(), DWORD(kLine + 0x10000));
    EXPECT_TRUE(messages.requests().empty());
}

TEST_F(MainFrameTest, ClosingWritesTheWindowColoursAndCommandLines)
{
    frame->AddCommandHistory("LINE 0,0,10,10");
    frame->SendMessage(WM_CLOSE);
    ProcessPending();
    frame = nullptr;
    EXPECT_NE(GetProfileString("Window Size", "Right", ""), "");
    EXPECT_EQ(GetProfileString("Color Table", "Color00", ""), "255 255 255");
    EXPECT_EQ(GetProfileString("Command Line", "CmdLine00", ""), "LINE 0,0,10,10");
}

TEST_F(MainFrameTest, TheFrameAnswersWhatLowerLayersAsk)
{
    EXPECT_EQ(&GetFrameContext(), static_cast<CFrameContext*>(frame));
    EXPECT_EQ(GetMainFrame(), frame);
    EXPECT_FALSE(GetFrameContext().HasCurrentDocument());
    RecordingDrawing* doc = OpenDrawing();
    ASSERT_TRUE(doc);
    EXPECT_TRUE(GetFrameContext().HasCurrentDocument());
    EXPECT_EQ(frame->GetCurrentDocument(), doc);
    const CRect client = GetFrameContext().GetMdiClientRect();
    EXPECT_GT(client.Width(), 0);
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(kCopy, kCommandFromBar), 0);
    EXPECT_EQ(GetFrameContext().GetLastCommandCode(), kCommandFromBar);
}

TEST_F(MainFrameTest, ShadedTogglesBetweenNoFillAndSolidFill)
{
    ASSERT_TRUE(OpenDrawing());
    CAppContext& settings = GetAppContext();
    const int before = settings.currentFillMode;
    settings.currentFillMode = 0;
    ASSERT_TRUE(ChooseFromMenu("&View", "Create S&haded"));
    EXPECT_EQ(settings.currentFillMode, 1);
    QMenu* view = OpenMenu("&View");
    ASSERT_TRUE(view);
    EXPECT_TRUE(ItemOf(view, "Create S&haded")->isChecked());
    EXPECT_FALSE(ItemOf(view, "Create as Wire&frame")->isChecked());
    view->close();
    ASSERT_TRUE(ChooseFromMenu("&View", "Create S&haded"));
    EXPECT_EQ(settings.currentFillMode, 0);
    // From a gradient fill, Shaded goes to no fill.
    settings.currentFillMode = 2;
    ASSERT_TRUE(ChooseFromMenu("&View", "Create S&haded"));
    EXPECT_EQ(settings.currentFillMode, 0);
    settings.currentFillMode = before;
}
