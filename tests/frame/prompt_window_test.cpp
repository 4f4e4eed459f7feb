// The prompt line while a command runs, in the real window: the command's
// prompt shows from its start, whether the menu or a bar button started it
// and whether its ribbon opened; the mouse over a bar button shows the
// button's tip there, and the mouse leaving the button puts the prompt back.
#include "../support/drawing_window.h"
#include "commands/dispatch/command_ribbon.h"
#include "frame/bars/palette_bar.h"
#include "platform/control_bar.h"

#include <ostream>
#include <string>

namespace {

constexpr WORD kLine = 10025;
constexpr const char* kLinePrompt = "Line: click the points of the line, Enter to finish";

std::string StringText(UINT id)
{
    CString text;
    if (!LoadString(id, text))
        return {};
    const int newline = text.Find('\n');
    return (newline >= 0 ? text.Left(newline) : text).GetString();
}

// How a command is started: its menu item, or its Command-bar button.
enum class StartedBy { Menu, CommandBarButton };

struct PromptCase {
    const char* name;
    WORD command;
    StartedBy start;
    bool hasRibbon;
    const char* prompt;
};
[[maybe_unused]] void PrintTo(const PromptCase& c, std::ostream* os)
{
    *os << c.name;
}

class PromptLine : public test_support::DrawingWindowTest {
protected:
    std::string Prompt() const { return frame->GetPromptText().GetString(); }
    // The Command bar's Line button, whose tip differs from every prompt.
    QWidget* LineButton() const
    {
        CPaletteBar& bar = frame->GetCommandBar();
        const int index = bar.CommandToIndex(kLine);
        return index >= 0 ? bar.GetButtonWidget(index) : nullptr;
    }
    // A point of the drawing window, away from its edges.
    static QPoint InTheDrawing() { return QPoint(500, 320); }
    // The mouse onto the status bar, off every bar button and the drawing.
    void MoveOntoTheStatusBar()
    {
        QWidget* bar = frame->GetStatusBar().GetWidget();
        ASSERT_TRUE(bar);
        test_support::UserMove(bar, bar->rect().center());
        test_support::LetTheLoopRun();
    }
};

class RunningCommandPrompt : public PromptLine,
                             public ::testing::WithParamInterface<PromptCase> { };

TEST_P(RunningCommandPrompt, ShowsFromTheStartAndComesBackAfterABarButtonsTip)
{
    const PromptCase& c = GetParam();
    const std::string prompt = c.prompt;
    QWidget* button = LineButton();
    ASSERT_TRUE(button);
    const std::string tip = StringText(kLine);
    ASSERT_FALSE(tip.empty());

    Move(InTheDrawing());
    if (c.start == StartedBy::Menu) {
        Command(c.command);
    } else {
        test_support::UserPressButton(button);
    }
    test_support::LetTheLoopRun();
    ASSERT_EQ(doc->GetCurrentCommand(), c.command);
    if (c.hasRibbon) {
        ASSERT_TRUE(doc->GetCommandRibbon());
        EXPECT_TRUE(doc->GetCommandRibbon()->HasRibbonWindow());
    }
    EXPECT_EQ(Prompt(), prompt);
    // The mouse goes (back) to the drawing.
    Move(InTheDrawing());
    test_support::LetTheLoopRun();
    EXPECT_EQ(Prompt(), prompt);

    // Off the button onto the status bar, then into the drawing; and once
    // more straight into the drawing.
    for (int pass = 1; pass <= 2; ++pass) {
        SCOPED_TRACE("pass " + std::to_string(pass));
        test_support::UserMove(button, button->rect().center());
        test_support::LetTheLoopRun();
        EXPECT_EQ(Prompt(), tip);
        if (pass == 1) {
            MoveOntoTheStatusBar();
            EXPECT_EQ(Prompt(), prompt);
        }
        Move(InTheDrawing() + QPoint(10 * pass, 0));
        test_support::LetTheLoopRun();
        EXPECT_EQ(Prompt(), prompt);
        EXPECT_EQ(doc->GetCurrentCommand(), c.command);
    }
}

INSTANTIATE_TEST_SUITE_P(Starts, RunningCommandPrompt,
    ::testing::Values(PromptCase { "LineFromTheMenu", kLine, StartedBy::Menu, false, kLinePrompt },
        PromptCase {
            "LineFromTheCommandBar", kLine, StartedBy::CommandBarButton, false, kLinePrompt },
        PromptCase { "PolygonWithItsRibbon", 10077, StartedBy::Menu, true, "Set points: 1,2-Edge" },
        PromptCase { "TextLineWithItsRibbon", 10456, StartedBy::Menu, true,
            "Select a line to draw text along it" }),
    [](const ::testing::TestParamInfo<PromptCase>& info) { return std::string(info.param.name); });

// With no command running the tip gives way to "Ready", as it always did.
TEST_F(PromptLine, WithNoCommandRunningATipGivesWayToReady)
{
    QWidget* button = LineButton();
    ASSERT_TRUE(button);
    Move(InTheDrawing());
    ASSERT_EQ(doc->GetCurrentCommand(), 10000);
    test_support::UserMove(button, button->rect().center());
    test_support::LetTheLoopRun();
    EXPECT_EQ(Prompt(), StringText(kLine));
    MoveOntoTheStatusBar();
    EXPECT_EQ(Prompt(), "Ready");
}

} // namespace
