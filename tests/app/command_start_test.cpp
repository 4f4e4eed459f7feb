// The command start gate and the ribbon transfer, headless: an application
// object, a document with a recording view, and a main frame that answers
// from fields.
#include "../support/test_view_port.h"
#include "app_test_support.h"
#include "commands/dispatch/command_ribbon.h"
#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "geometry/type_codes.h"
#include "platform/cursor.h"
#include "platform/resources.h"
#include "platform/wnd.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

// Failures name the cursor, not its bytes.
void PrintTo(const CommandCursor& cursor, std::ostream* os)
{
    *os << "{kind " << int(cursor.kind) << ", id " << cursor.id << "}";
}

namespace {

class TestFrame : public CFrameContext {
public:
    TestFrame() { SetFrameContext(this); }
    ~TestFrame() override { SetFrameContext(nullptr); }

    BOOL IsCmdBarSticky() const override { return cmdBarSticky; }
    BOOL IsHotToolBarSticky() const override { return FALSE; }
    void SetStickyCommand(WORD command) override { stickyCommand = command; }
    void PressToolboxButton(WORD command) override { pressed.push_back(command); }
    void RaiseToolboxesOver(const CRect& rect) override { raisedOver.push_back(rect); }
    int GetLastCommandCode() const override { return code; }
    void PostCommand(WORD command, int) override { posted.push_back(command); }
    BOOL IsFrameVisible() const override { return visible; }
    BOOL IsDialogInitialising() const override { return dialogInitialising; }
    BOOL IsAppActive() const override { return active; }
    BOOL IsModal() const override { return modal; }

    BOOL cmdBarSticky = FALSE;
    WORD stickyCommand = 99;
    std::vector<WORD> pressed;
    std::vector<CRect> raisedOver;
    int code = 0;
    std::vector<WORD> posted;
    BOOL visible = TRUE;
    BOOL dialogInitialising = FALSE;
    BOOL active = TRUE;
    BOOL modal = FALSE;
};

class RecordingView : public TestViewPort {
public:
    void DrawRubberBand(WORD command, const CPoint3D&, int) override
    {
        rubberBands.push_back(command);
    }
    void SetCommandCursor(const CPoint3D& point) override { commandCursors.push_back(point); }
    void MoveCursorToPoint(const CPoint3D& point) override { cursorMoves.push_back(point); }
    void TakeFocus() override { ++focusTaken; }
    CViewPort* SetFocusLostFlag(int flag) override
    {
        focusLost = flag;
        return this;
    }
    void RedrawEntity(int id) override { redrawn.push_back(id); }
    BOOL IsScreenCursorInWindow() const override { return cursorInside; }

    BOOL cursorInside = FALSE;
    std::vector<WORD> rubberBands;
    std::vector<CPoint3D> commandCursors;
    std::vector<CPoint3D> cursorMoves;
    int focusTaken = 0;
    int focusLost = 1;
    std::vector<int> redrawn;
};

// A ribbon that counts the windows closed and the ribbons deleted.
class TestRibbon : public CCommandRibbon {
public:
    TestRibbon(WORD command, bool window, int* deleted)
        : CCommandRibbon(command)
        , window(window)
        , deleted(deleted)
    {
    }
    ~TestRibbon() override { ++*deleted; }
    BOOL HasRibbonWindow() const override { return window; }
    void CloseRibbonWindow() override { window = false; }
    CRect GetRibbonWindowRect() const override { return CRect(10, 20, 110, 60); }

    bool window;
    int* deleted;
};

class CommandStart : public app_test::AppTest {
protected:
    CommandStart()
    {
        previousHandler = SetMessageHandler(&messages);
        view.currentPoint = CPoint3D(7, 8, 0);
        doc.SetActiveView(&view);
    }
    ~CommandStart() override { SetMessageHandler(previousHandler); }

    // Makes `id` the running command with `count` points.
    void Running(WORD id, int count)
    {
        doc.BeginCommand(id, 0x0008, 0);
        for (int i = 0; i < count; ++i)
            doc.AddCommandPoint(CPoint3D(10.0 * i, 0, 0));
    }
    // Gives the document a ribbon for `id` and returns it.
    TestRibbon* HoldRibbon(WORD id, bool window = true)
    {
        auto* ribbon = new TestRibbon(id, window, &ribbonsDeleted);
        doc.SetCommandRibbon(ribbon);
        return ribbon;
    }

    TestFrame frame;
    RecordingView view;
    CKrdDoc doc;
    RecordingMessageHandler messages;
    MessageHandler* previousHandler = nullptr;
    int ribbonsDeleted = 0;
};

TEST_F(CommandStart, OrdinaryStartEndsLineWithOnePointWithoutEntity)
{
    Running(10025, 1);
    const int nextId = doc.GetNextEntityID();
    EXPECT_EQ(app->StartCommand(doc, 10030, 0x0008), 1);
    EXPECT_EQ(view.rubberBands, std::vector<WORD> { 10025 });
    EXPECT_EQ(doc.GetNextEntityID(), nextId);
    EXPECT_EQ(doc.GetCurrentCommand(), 10030);
    EXPECT_EQ(doc.GetCommandDepth(), 1);
    EXPECT_EQ(doc.GetTopCommandFlags(), 0x0008);
    EXPECT_EQ(doc.GetInputPointCount(), 0);
    // Not a bar start: the sticky command is cleared.
    EXPECT_EQ(frame.stickyCommand, 0);
}

// A Line with its two points is completed before Circle begins.
TEST_F(CommandStart, OrdinaryStartCompletesLineWithTwoPoints)
{
    Running(10025, 2);
    EXPECT_EQ(app->StartCommand(doc, 10030, 0x0008), 1);
    EXPECT_EQ(doc.GetEntityCount(), 1);
    EXPECT_EQ(doc.GetCurrentCommand(), 10030);
}

TEST_F(CommandStart, IdleCommandIsEndedOnlyWithPoints)
{
    Running(10000, 0);
    app->StartCommand(doc, 10025, 0x0008);
    EXPECT_TRUE(view.rubberBands.empty());
    EXPECT_EQ(frame.stickyCommand, 99);

    Running(10000, 1);
    app->StartCommand(doc, 10025, 0x0008);
    EXPECT_EQ(view.rubberBands, std::vector<WORD> { 10000 });
}

TEST_F(CommandStart, BarStartKeepsTheStickyCommand)
{
    Running(10025, 1);
    frame.code = 2;
    app->StartCommand(doc, 10030, 0x0008);
    EXPECT_EQ(frame.stickyCommand, 99);
    EXPECT_EQ(doc.GetCurrentCommand(), 10030);
}

TEST_F(CommandStart, WithoutViewTheRunningCommandIsNotEnded)
{
    Running(10025, 1);
    doc.SetActiveView(nullptr);
    app->StartCommand(doc, 10030, 0x0008);
    EXPECT_TRUE(view.rubberBands.empty());
    EXPECT_EQ(frame.stickyCommand, 99);
    EXPECT_EQ(doc.GetCurrentCommand(), 10030);
    EXPECT_EQ(view.focusTaken, 0);
}

TEST_F(CommandStart, NestedStartKeepsTheRunningRecordAndDropsItsRibbon)
{
    Running(10306, 1);
    HoldRibbon(10306);
    EXPECT_EQ(app->StartCommand(doc, 10080, 0x0040), 1);
    ASSERT_EQ(doc.GetCommandDepth(), 2);
    EXPECT_EQ(doc.GetTopCommandId(0), 10080);
    EXPECT_EQ(doc.GetCurrentCommand(), 10080);
    EXPECT_EQ(doc.GetCommandRibbon(), nullptr);
    EXPECT_EQ(ribbonsDeleted, 1);
    // The Circle's band comes off while the nested command runs.
    EXPECT_EQ(view.rubberBands, std::vector<WORD> { 10306 });

    // The nested command ends; the Circle comes back with its point.
    doc.PopCommandRecord();
    EXPECT_EQ(app->StartCommand(doc, 10306, 0x0200 | 0x10000), 1);
    EXPECT_EQ(doc.GetCurrentCommand(), 10306);
    EXPECT_EQ(doc.GetCommandDepth(), 1);
    EXPECT_EQ(doc.GetCommandPointCount(0), 1);
}

// The band and markers of the running command are drawn in XOR: the nested
// start draws them once to take them off, the end of the nested command
// once more to put them back, with the view focused and the cursor set.
TEST_F(CommandStart, NestedCommandTakesTheBandOffAndItsEndPutsItBack)
{
    view.cursorInside = TRUE;
    doc.AddView(&view);
    Running(10025, 2);
    view.rubberBands.clear();
    view.commandCursors.clear();
    EXPECT_EQ(app->StartCommand(doc, 10038, 0x0040), 1);
    EXPECT_EQ(view.rubberBands, std::vector<WORD> { 10025 });
    EXPECT_FALSE(view.commandCursors.empty());
    EXPECT_EQ(doc.GetInputPointCount(), 0);

    view.focusTaken = 0;
    doc.ExecuteCommand(10038, 0x0004);
    ASSERT_EQ(doc.GetCurrentCommand(), 10025);
    EXPECT_EQ(doc.GetInputPointCount(), 2);
    EXPECT_EQ(view.rubberBands, (std::vector<WORD> { 10025, 10025 }));
    EXPECT_GE(view.focusTaken, 1);
    EXPECT_FALSE(doc.IsCursorHidden());
}

// A command that ends or starts with the mouse outside every view leaves the
// drawing cursor to come back with the mouse; its band is not put back
// while nothing shows it.
TEST_F(CommandStart, OutsideTheViewsTheDrawingCursorWaitsForTheMouse)
{
    Running(10025, 2);
    view.rubberBands.clear();
    EXPECT_EQ(app->StartCommand(doc, 10038, 0x0040), 1);
    doc.ExecuteCommand(10038, 0x0004);
    ASSERT_EQ(doc.GetCurrentCommand(), 10025);
    EXPECT_TRUE(doc.IsCursorHidden());
    EXPECT_EQ(view.rubberBands, std::vector<WORD> { 10025 });
}

// Select by type run again starts from an empty mask, which only a
// parameter given with the command fills.
TEST_F(CommandStart, SelectByTypeAgainStartsFromAnEmptyMask)
{
    app->GetSelectTypeMask()[kLineType] = 1;
    app->GetSelectTypeMask()[99] = 1;
    EXPECT_EQ(app->StartCommand(doc, 10122, 0x0008), 1);
    for (int type = 0; type < CCommandSettings::kTypeMaskSize; ++type)
        EXPECT_EQ(app->GetCommandSettings().GetTypeMaskByte(type), 0) << type;
}

// The command settings live once, in the application's command tables:
// what a lower layer sets through the application's questions is what the
// tables hold, and the reverse.
TEST_F(CommandStart, TheApplicationKeepsOneCopyOfTheCommandSettings)
{
    CAppContext& asked = *app;
    CCommandSettings& settings = app->GetCommandSettings();
    asked.SetSelect2DMode(3);
    EXPECT_EQ(settings.GetSelect2DMode(), 3);
    EXPECT_EQ(asked.GetSelect2DKeyFlags(), 12);
    settings.SetSelect2DMode(2);
    EXPECT_EQ(asked.GetSelect2DMode(), 2);
    EXPECT_EQ(asked.GetSelect2DKeyFlags(), 8);
    // The 2-D pick starts in mode 0.
    EXPECT_EQ(app->StartCommand(doc, 10417, 0x0008), 1);
    EXPECT_EQ(settings.GetSelect2DMode(), 0);

    asked.GetSelectTypeMask()[kLineType] = 1;
    EXPECT_EQ(settings.GetTypeMaskByte(kLineType), 1);
    settings.SetTypeMaskByte(7, 1);
    EXPECT_EQ(asked.GetSelectTypeMask()[7], 1);
    asked.ClearTypeMask();
    EXPECT_EQ(settings.GetTypeMaskByte(kLineType), 0);
    EXPECT_EQ(settings.GetTypeMaskByte(7), 0);

    // Line records all three attribute lines, Balloon no line style, Paste
    // only its layer.
    EXPECT_EQ(asked.IsMacroAttributeRecorded(3, 10025), 1);
    EXPECT_EQ(asked.IsMacroAttributeRecorded(3, 10014), 0);
    EXPECT_EQ(asked.IsMacroAttributeRecorded(2, 57637), 1);
    EXPECT_EQ(asked.IsMacroAttributeRecorded(1, 57637), 0);

    app->SetEllipticalArcCreateAs(1);
    EXPECT_EQ(asked.GetEllipticalArcCreateAs(), 1);
    EXPECT_EQ(asked.GetEllipseCreateAs(), 0);
    app->SetEllipseCreateAs(1);
    EXPECT_EQ(asked.GetEllipseCreateAs(), 1);
}

TEST_F(CommandStart, ResumeSetsOnlyTheCurrentId)
{
    Running(10025, 3);
    doc.SetCurrentCommand(10080);
    EXPECT_EQ(app->StartCommand(doc, 10025, 0x0200 | 0x10000), 1);
    EXPECT_EQ(doc.GetCurrentCommand(), 10025);
    EXPECT_EQ(doc.GetCommandDepth(), 1);
    EXPECT_EQ(doc.GetCommandPointCount(0), 3);
    EXPECT_EQ(doc.GetTopCommandFlags(), 0x0008);
}

TEST_F(CommandStart, SplashRefusesAcceleratorsSilently)
{
    CWnd splash;
    app->SetSplashWindow(&splash);
    Running(10000, 0);
    frame.code = 1;
    EXPECT_EQ(app->StartCommand(doc, 10025, 0x0008), 0);
    EXPECT_EQ(doc.GetCurrentCommand(), 10000);
    EXPECT_TRUE(messages.beeps().empty());
    EXPECT_TRUE(messages.requests().empty());
    EXPECT_TRUE(frame.pressed.empty());

    frame.code = 2;
    EXPECT_EQ(app->StartCommand(doc, 10025, 0x0008), 1);
    EXPECT_EQ(doc.GetCurrentCommand(), 10025);
    app->SetSplashWindow(nullptr);
}

TEST_F(CommandStart, SourceCodesMarkTheRecord)
{
    struct Case {
        int code;
        int flags;
    };
    for (const Case c : { Case { 4, 0x0808 }, Case { 0x20, 0x8008 }, Case { 0x80, 0x4008 } }) {
        // From idle each time: a command a macro program waited for hands
        // its mark on to the next command when it ends.
        Running(10000, 0);
        frame.code = c.code;
        app->StartCommand(doc, 10025, 0x0008);
        EXPECT_EQ(doc.GetTopCommandFlags(), c.flags) << "code " << c.code;
    }
}

TEST_F(CommandStart, FocusGoesToTheViewUnlessATextRibbonTakesIt)
{
    app->StartCommand(doc, 10025, 0x0008);
    EXPECT_EQ(view.focusTaken, 1);
    EXPECT_EQ(view.focusLost, 0);

    view.focusLost = 1;
    app->StartCommand(doc, 10014, 0x0008);
    EXPECT_EQ(view.focusTaken, 1);
    EXPECT_EQ(view.focusLost, 1);

    // Back after a nested command, the view takes it all the same.
    app->StartCommand(doc, 10014, 0x0200 | 0x10000);
    EXPECT_EQ(view.focusTaken, 2);
}

TEST_F(CommandStart, HiddenCursorComesBackAsTheCommandCursor)
{
    doc.SetFocusHold(0);
    ASSERT_TRUE(doc.IsCursorHidden());
    app->StartCommand(doc, 10025, 0x0008);
    EXPECT_FALSE(doc.IsCursorHidden());
    // The begin step sets the cursor as the running command leaves it, the
    // start gate the drawing cursor of the new one.
    ASSERT_EQ(view.commandCursors.size(), 2u);
    for (const CPoint3D& at : view.commandCursors) {
        EXPECT_EQ(at.x, 7.0);
        EXPECT_EQ(at.y, 8.0);
    }

    // A command that only opens a dialog gets no drawing cursor from the
    // gate: only the end of the Line and the begin step set the cursor.
    doc.SetFocusHold(0);
    app->StartCommand(doc, 10213, 0x0008); // Snap Grid Size...
    EXPECT_EQ(view.commandCursors.size(), 4u);
}

TEST_F(CommandStart, AutomationWithoutInteractionHandsTheTextOver)
{
    app->SetTextContent("Sign here");
    doc.SetAutomationInteraction(0);
    EXPECT_EQ(app->StartCommand(doc, 10113, 0x4000), 1);
    std::string path;
    EXPECT_TRUE(doc.GetCommandFilePath(path));
    EXPECT_EQ(path, "Sign here");
    EXPECT_EQ(doc.GetAutomationInteraction(), 1);
    // No ribbon step and no focus step.
    EXPECT_EQ(view.focusTaken, 0);
    EXPECT_EQ(frame.pressed, std::vector<WORD> { 10113 });

    // The next start of any source goes through the ribbon step again.
    app->StartCommand(doc, 10025, 0x0008);
    EXPECT_EQ(view.focusTaken, 1);
}

TEST_F(CommandStart, PlaceOnlyRaisesToolboxesOverTheRibbonAndKeepsTheCursorOnAKeyStart)
{
    doc.SetCurrentCommand(0);
    HoldRibbon(10306);
    frame.code = 1;
    EXPECT_EQ(app->StartCommand(doc, 10306, 0x0400), 1);
    ASSERT_EQ(frame.raisedOver.size(), 1u);
    EXPECT_TRUE(frame.raisedOver[0] == CRect(10, 20, 110, 60));
    ASSERT_EQ(view.cursorMoves.size(), 1u);
    EXPECT_EQ(view.cursorMoves[0].x, 7.0);
    EXPECT_EQ(doc.GetCurrentCommand(), 10306);
    EXPECT_NE(doc.GetCommandRibbon(), nullptr);
}

TEST_F(CommandStart, StartSettingsOfTheRibbonlessSteps)
{
    app->SetEllipticalArcStage(2);
    app->StartCommand(doc, 10305, 0x0008);
    EXPECT_EQ(app->GetEllipticalArcStage(), 0);

    app->SetScaleX(3.0f);
    app->StartCommand(doc, 10192, 0x0008);
    EXPECT_EQ(app->GetScaleFactorX(), 1.0f);
    app->SetScaleX(3.0f);
    app->StartCommand(doc, 10192, 0x0200 | 0x10000);
    EXPECT_EQ(app->GetScaleFactorX(), 3.0f);
}

// In sticky mode a command that is not the sticky tool gets a ribbon of its
// own: the tool's ribbon does not stay to be read with the new command's id.
TEST_F(CommandStart, StickyModeDropsTheRibbonOfAnotherTool)
{
    frame.cmdBarSticky = TRUE;
    Running(10306, 0);
    HoldRibbon(10306);
    EXPECT_EQ(app->StartCommand(doc, 10077, 0x0008), 1);
    // The polygon's own ribbon took its place.
    ASSERT_NE(doc.GetCommandRibbon(), nullptr);
    EXPECT_EQ(doc.GetCommandRibbon()->GetCommand(), 10077);
    EXPECT_EQ(ribbonsDeleted, 1);
    EXPECT_EQ(frame.pressed, std::vector<WORD> { 10077 });
}

TEST_F(CommandStart, StickyRestartKeepsTheToolsRibbon)
{
    frame.cmdBarSticky = TRUE;
    frame.code = 8;
    Running(10306, 0);
    TestRibbon* ribbon = HoldRibbon(10306);
    EXPECT_EQ(app->StartCommand(doc, 10306, 0x0008), 1);
    EXPECT_EQ(doc.GetCommandRibbon(), ribbon);
    EXPECT_EQ(ribbonsDeleted, 0);
    // Nothing after the record: no button pressed, no focus moved.
    EXPECT_TRUE(frame.pressed.empty());
    EXPECT_EQ(view.focusTaken, 0);
    EXPECT_EQ(doc.GetCurrentCommand(), 10306);
}

// Items of the symbol and user program menus are their menu's command once
// their record is made: a sticky symbol item keeps Load Symbol's ribbon.
TEST_F(CommandStart, MenuItemsStartAsTheirMenusCommand)
{
    frame.cmdBarSticky = TRUE;
    frame.code = 8;
    for (const WORD item : { WORD(12003), WORD(11600) }) {
        const WORD folded = item >= 12000 ? 10357 : 10123;
        Running(item, 0);
        TestRibbon* ribbon = HoldRibbon(folded);
        EXPECT_EQ(app->StartCommand(doc, item, 0x0008), 1);
        EXPECT_EQ(doc.GetCommandRibbon(), ribbon) << item;
        EXPECT_EQ(doc.GetCurrentCommand(), item);
    }
    EXPECT_TRUE(frame.pressed.empty());
}

// The outputs of ReadCommandRibbon are the command's input entries.
struct SpecCase {
    const char* name;
    WORD id;
    int query;
    WORD completionId;
    int points;
    WORD flags;
    int most;
};

void PrintTo(const SpecCase& c, std::ostream* os)
{
    *os << c.name;
}

class RibbonOutputs : public CommandStart, public ::testing::WithParamInterface<SpecCase> { };

TEST_P(RibbonOutputs, AreTheInputEntries)
{
    const SpecCase& c = GetParam();
    WORD completionId = 0;
    int points = -7;
    WORD flags = 0;
    int most = -7;
    EXPECT_EQ(app->ReadCommandRibbon(doc, c.id, &completionId, &points, c.query, &flags, &most), 1);
    EXPECT_EQ(completionId, c.completionId);
    EXPECT_EQ(points, c.points);
    EXPECT_EQ(flags, c.flags);
    EXPECT_EQ(most, c.most);
}

INSTANTIATE_TEST_SUITE_P(Commands, RibbonOutputs,
    ::testing::Values(SpecCase { "LineToComplete", 10025, 0, 10025, 2, 0x23, 4998 },
        SpecCase { "LineMost", 10025, 1, 10025, 4998, 0x23, 4998 },
        SpecCase { "LineAsTheStartAsks", 10025, -1, 10025, 2, 0x23, 4998 },
        SpecCase { "ZoomInAsTheStartAsks", 10038, -1, 10038, 1, 0x2000, 1 },
        SpecCase { "UserProgramMenu", 11700, 0, 10123, 200, 11, 200 },
        SpecCase { "SymbolMenu", 12001, 0, 10357, 1, 11, 2 },
        SpecCase { "Immediate", 10037, 0, 10037, 200, 11, 200 }),
    [](const ::testing::TestParamInfo<SpecCase>& info) { return std::string(info.param.name); });

TEST_F(CommandStart, ReadCommandRibbonWritesOnlyTheOutputsGiven)
{
    WORD completionId = 0;
    int points = -7;
    app->ReadCommandRibbon(doc, 10025, &completionId, nullptr, 0, nullptr, nullptr);
    EXPECT_EQ(completionId, 0);
    EXPECT_EQ(app->ReadCommandRibbon(doc, 10025, nullptr, nullptr, 0, nullptr, nullptr), 1);

    frame.dialogInitialising = TRUE;
    EXPECT_EQ(app->ReadCommandRibbon(doc, 10025, &completionId, &points, 0, nullptr, nullptr), 0);
    EXPECT_EQ(completionId, 0);
    EXPECT_EQ(points, -7);
}

TEST_F(CommandStart, EllipticalArcStageResetsWhenARibbonIsUp)
{
    HoldRibbon(10305);
    app->SetEllipticalArcStage(1);
    WORD completionId = 0;
    int points = 0;
    app->ReadCommandRibbon(doc, 10305, &completionId, &points, 0, nullptr, nullptr);
    EXPECT_EQ(app->GetEllipticalArcStage(), 0);
    EXPECT_EQ(points, 3);

    // No ribbon window may exist: nothing is taken.
    frame.visible = FALSE;
    app->SetEllipticalArcStage(1);
    app->ReadCommandRibbon(doc, 10305, &completionId, &points, 0, nullptr, nullptr);
    EXPECT_EQ(app->GetEllipticalArcStage(), 1);
    EXPECT_EQ(points, 4);
}

// Text Line-1 takes its text from the selected text art, which goes with
// the entities drawn for it.
class TextOnLines : public CommandStart {
protected:
    TextOnLines()
    {
        before = AddEntity(1, "");
        textArt = AddEntity(kTextArtType, "Along the line");
        for (int i = 0; i < 5; ++i)
            followers.push_back(AddEntity(1, ""));
        doc.GetEntity(textArt)->SetLineThickness(3.98f);
        Running(10456, 0);
        HoldRibbon(10456);
    }
    int AddEntity(int type, const char* text)
    {
        CPoint3D points[2] = { CPoint3D(0, 0, 0), CPoint3D(10, 10, 0) };
        doc.AddEntity(type, points, 2, text);
        return doc.GetNextEntityID() - 1;
    }
    void Select(int id) { doc.GetEntity(id)->Select(0); }
    bool Exists(int id) const
    {
        const CEntity* entity = doc.GetEntity(id);
        return entity && !entity->IsErased();
    }

    int before = 0;
    int textArt = 0;
    std::vector<int> followers;
};

TEST_F(TextOnLines, TextArtAndItsFollowersMakeWay)
{
    Select(textArt);
    // Left marked by an earlier command: it is not this command's to delete.
    doc.SetEntityFlags(before, 0x80);
    EXPECT_EQ(app->ReadCommandRibbon(doc, 10456, nullptr, nullptr, 0, nullptr, nullptr), 1);
    std::string path;
    doc.GetCommandFilePath(path);
    EXPECT_EQ(path, "Along the line");
    EXPECT_FALSE(Exists(textArt));
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(Exists(followers[std::size_t(i)])) << "follower " << i;
    EXPECT_TRUE(Exists(followers[4]));
    EXPECT_TRUE(Exists(before));
    EXPECT_FALSE(doc.HasSelection());
    EXPECT_EQ(view.redrawn, std::vector<int> { textArt });
    EXPECT_TRUE(messages.requests().empty());
}

TEST_F(TextOnLines, AnotherEntityCancelsTheCommand)
{
    Select(followers[0]);
    app->ReadCommandRibbon(doc, 10456, nullptr, nullptr, 0, nullptr, nullptr);
    ASSERT_EQ(messages.requests().size(), 1u);
    EXPECT_EQ(
        std::string(messages.requests()[0].text.GetString()), "Must Select a text entity first");
    EXPECT_EQ(frame.posted, std::vector<WORD> { 10070 });
    EXPECT_TRUE(Exists(followers[0]));
    EXPECT_TRUE(Exists(textArt));
}

TEST_F(TextOnLines, NothingSelectedDoesNothing)
{
    app->ReadCommandRibbon(doc, 10456, nullptr, nullptr, 0, nullptr, nullptr);
    EXPECT_TRUE(messages.requests().empty());
    EXPECT_TRUE(frame.posted.empty());
    EXPECT_TRUE(Exists(textArt));
}

TEST_F(TextOnLines, AWildThicknessStopsAtTheLastEntity)
{
    doc.GetEntity(textArt)->SetLineThickness(3.0e9f);
    Select(textArt);
    app->ReadCommandRibbon(doc, 10456, nullptr, nullptr, 0, nullptr, nullptr);
    EXPECT_FALSE(Exists(followers[4]));
    EXPECT_TRUE(Exists(before));
}

// The cursor the application sets, read from the running document and the
// main frame.
class CursorUpdate : public CommandStart {
protected:
    class DocumentApp : public CKrdApp {
    public:
        CKrdDoc* GetActiveDocument() const override { return document; }
        CKrdDoc* document = nullptr;
    };

    CursorUpdate() { SetAppContext(&cursorApp); }
    ~CursorUpdate() override { SetAppContext(app.get()); }

    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "test_app";
        static char* argv[] = { name, nullptr };
        if (!QGuiApplication::instance())
            gui = new QGuiApplication(argc, argv);
    }
    static void TearDownTestSuite()
    {
        delete gui;
        gui = nullptr;
    }

    static QGuiApplication* gui;
    DocumentApp cursorApp;
};

QGuiApplication* CursorUpdate::gui = nullptr;

TEST_F(CursorUpdate, FollowsTheDocumentAndTheFrame)
{
    cursorApp.UpdateCursor(10038, 1);
    EXPECT_EQ(cursorApp.GetChosenCursor().kind, CommandCursor::kUnchanged);

    cursorApp.document = &doc;
    cursorApp.UpdateCursor(10038, 0);
    EXPECT_EQ(cursorApp.GetChosenCursor(), (CommandCursor { CommandCursor::kResource, 1001 }));

    frame.modal = TRUE;
    cursorApp.UpdateCursor(10038, 0);
    EXPECT_EQ(cursorApp.GetChosenCursor(), (CommandCursor { CommandCursor::kStandard, IDC_ARROW }));
    cursorApp.UpdateCursor(10038, 1);
    EXPECT_EQ(cursorApp.GetChosenCursor(), (CommandCursor { CommandCursor::kResource, 1001 }));

    // Copy by drag shows its own cursor only while it runs.
    Running(10168, 0);
    cursorApp.UpdateCursor(10168, 1);
    EXPECT_EQ(cursorApp.GetChosenCursor(), (CommandCursor { CommandCursor::kResource, 1042 }));
}

// In crop mode the cropping shapes show while the screen cursor is in the
// view, the command's own shape elsewhere and outside crop mode.
struct CropCursorCase {
    const char* name;
    BOOL crop;
    BOOL inside;
    WORD command;
    UINT shape;
};

void PrintTo(const CropCursorCase& c, std::ostream* os)
{
    *os << c.name;
}

class CropCursor : public CursorUpdate, public ::testing::WithParamInterface<CropCursorCase> { };

TEST_P(CropCursor, FollowsTheScreenCursorOnlyInCropMode)
{
    const CropCursorCase& c = GetParam();
    cursorApp.document = &doc;
    cursorApp.SetCropMode(c.crop);
    view.cursorInside = c.inside;
    cursorApp.UpdateCursor(c.command, 0);
    EXPECT_EQ(cursorApp.GetChosenCursor(), (CommandCursor { CommandCursor::kResource, c.shape }));
}

INSTANTIATE_TEST_SUITE_P(Cases, CropCursor,
    ::testing::Values(CropCursorCase { "CropInView", TRUE, TRUE, 10038, 104 },
        CropCursorCase { "CropOutsideTheView", TRUE, FALSE, 10038, 1001 },
        CropCursorCase { "NoCropInView", FALSE, TRUE, 10038, 1001 },
        CropCursorCase { "CropSelectionDragInView", TRUE, TRUE, 10487, 4437 },
        CropCursorCase { "NoCropSelectionDragInView", FALSE, TRUE, 10025, 4243 }),
    [](const ::testing::TestParamInfo<CropCursorCase>& info) { return info.param.name; });

// While the tablet traces, its own cursor stands for the mouse: the screen
// cursor hides; while the tablet is set up the arrow shows, whatever the
// command.
TEST_F(CursorUpdate, TheTabletsTracingStateComesFirst)
{
    cursorApp.document = &doc;
    doc.SetTabletMode(CKrdDoc::kTabletTracing);
    cursorApp.UpdateCursor(10025, 0);
    EXPECT_EQ(cursorApp.GetChosenCursor().kind, CommandCursor::kHidden);
    doc.SetTabletMode(CKrdDoc::kTabletCalibrating);
    cursorApp.UpdateCursor(10025, 0);
    EXPECT_EQ(cursorApp.GetChosenCursor(), (CommandCursor { CommandCursor::kStandard, IDC_ARROW }));
    doc.SetTabletMode(CKrdDoc::kTabletOff);
    cursorApp.UpdateCursor(10025, 0);
    EXPECT_EQ(cursorApp.GetChosenCursor(), (CommandCursor { CommandCursor::kResource, 4243 }));
}

// Pan's shape is not drawn yet: the pointer must not vanish meanwhile.
TEST_F(CursorUpdate, AShapeWithoutImageShowsTheDrawingCursor)
{
    cursorApp.document = &doc;
    ASSERT_EQ(LoadCursor(4381), nullptr);
    cursorApp.UpdateCursor(10041, 1);
    EXPECT_EQ(cursorApp.GetChosenCursor(), (CommandCursor { CommandCursor::kResource, 4381 }));
    EXPECT_NE(GetCursor(), nullptr);
    EXPECT_EQ(GetCursor(), LoadCursor(kDrawingCursor));
}

TEST_F(CursorUpdate, SizingCursorByAngle)
{
    cursorApp.SetSizingCursorForAngle(14.9);
    EXPECT_EQ(
        cursorApp.GetChosenCursor(), (CommandCursor { CommandCursor::kStandard, IDC_SIZEWE }));
    cursorApp.SetSizingCursorForAngle(15.0);
    EXPECT_EQ(
        cursorApp.GetChosenCursor(), (CommandCursor { CommandCursor::kStandard, IDC_SIZENESW }));
    // Out of range: the cursor stays.
    cursorApp.SetSizingCursorForAngle(-5.0);
    EXPECT_EQ(
        cursorApp.GetChosenCursor(), (CommandCursor { CommandCursor::kStandard, IDC_SIZENESW }));
}

} // namespace
