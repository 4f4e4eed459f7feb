// The start and end of a command in the real window, as a person sees them:
// the prompt line as soon as the menu item or key is given, the cursor of
// the command, and the running command's rubber band, which a nested command
// takes off and its end puts back.
#include "../support/drawing_window.h"
#include "platform/cursor.h"

#include <ostream>
#include <string>

// Failures name the cursor (command_start_test.cpp).
void PrintTo(const CommandCursor& cursor, std::ostream* os);

namespace {

[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

constexpr WORD kLine = 10025;
constexpr WORD kZoomIn = 10038;
constexpr WORD kRegenerateAllViews = 10350;

// A command chosen from a menu or with its key, and the prompt it shows.
struct PromptCase {
    const char* name;
    WORD command;
    bool fromKey;
    const char* prompt;
};
[[maybe_unused]] void PrintTo(const PromptCase& c, std::ostream* os)
{
    *os << c.name;
}

class PromptAtStart : public test_support::DrawingWindowTest,
                      public ::testing::WithParamInterface<PromptCase> { };

// The mouse stays where it was: the prompt must not wait for it to cross
// the drawing.
TEST_P(PromptAtStart, ShowsAtOnceAndTheCommandIsBusy)
{
    const PromptCase& c = GetParam();
    if (c.fromKey)
        KeyCommand(c.command);
    else
        Command(c.command);
    ASSERT_EQ(doc->GetCurrentCommand(), c.command);
    EXPECT_EQ(std::string(frame->GetPromptText().GetString()), c.prompt);
    EXPECT_EQ(std::string(frame->GetPointCountText().GetString()), "0");
    EXPECT_EQ(app->commandBusy, 1);
}

INSTANTIATE_TEST_SUITE_P(CommandsWaitingForAClick, PromptAtStart,
    ::testing::Values(PromptCase { "CircleFromTheMenu", 10030, false,
                          "Circle: click the centre, then a point on the circle" },
        PromptCase {
            "RectangleFromTheMenu", 10029, false, "Rectangle: click the corners of the rectangle" },
        PromptCase {
            "ZoomInFromTheMenu", kZoomIn, false, "Zoom In: click the point to zoom in on" },
        PromptCase {
            "LineFromItsKey", kLine, true, "Line: click the points of the line, Enter to finish" }),
    [](const ::testing::TestParamInfo<PromptCase>& info) { return std::string(info.param.name); });

class CommandSteps : public test_support::DrawingWindowTest {
protected:
    // How many pixels of a small square about `at` differ between two
    // pictures of the window.
    static int Changed(const QImage& a, const QImage& b, QPoint at)
    {
        int changed = 0;
        for (int y = at.y() - 3; y <= at.y() + 3; ++y)
            for (int x = at.x() - 3; x <= at.x() + 3; ++x)
                changed += a.pixel(x, y) != b.pixel(x, y);
        return changed;
    }
    QPoint ClientPoint(QPoint at) const
    {
        const CPoint client = ClientAt(at);
        return QPoint(client.x, client.y);
    }
};

// Zoom In chosen while a line is drawn runs above it: the line's band and
// the marker of its first point come off while it runs; Esc ends the zoom
// and the line carries on with its band where the mouse is.
TEST_F(CommandSteps, ANestedCommandTakesTheBandOffAndItsEndPutsItBack)
{
    const QPoint first(100, 300);
    const QPoint cursor(420, 140);
    const QPoint middle = (first + cursor) / 2;
    Move(first);
    Command(kLine);
    const QImage clean = Shown();
    Click(first);
    Move(cursor);
    QApplication::processEvents();
    ASSERT_EQ(doc->GetCurrentCommand(), kLine);
    ASSERT_EQ(CommandPoints().size(), 1u);
    const QImage drawing = Shown();
    ASSERT_GT(Changed(clean, drawing, ClientPoint(middle)), 0) << "no band to take off";
    ASSERT_GT(Changed(clean, drawing, ClientPoint(first)), 0) << "no marker to take off";

    Command(kZoomIn);
    ASSERT_EQ(doc->GetCurrentCommand(), kZoomIn);
    ASSERT_EQ(doc->GetCommandDepth(), 2);
    const QImage nested = Shown();
    EXPECT_EQ(Changed(clean, nested, ClientPoint(middle)), 0);
    EXPECT_EQ(Changed(clean, nested, ClientPoint(first)), 0);
    EXPECT_EQ(
        std::string(frame->GetPromptText().GetString()), "Zoom In: click the point to zoom in on");

    Key(Qt::Key_Escape);
    ASSERT_EQ(doc->GetCurrentCommand(), kLine);
    EXPECT_EQ(CommandPoints().size(), 1u);
    EXPECT_EQ(doc->GetInputPointCount(), 1);
    const QImage resumed = Shown();
    EXPECT_EQ(Changed(drawing, resumed, ClientPoint(middle)), 0);
    EXPECT_EQ(Changed(drawing, resumed, ClientPoint(first)), 0);
    EXPECT_EQ(std::string(frame->GetPromptText().GetString()),
        "Line: click the points of the line, Enter to finish");
    EXPECT_EQ(app->GetChosenCursor(), (CommandCursor { CommandCursor::kResource, kDrawingCursor }));
    EXPECT_TRUE(widget->hasFocus());
}

// Zoom In given its point while a line is drawn: the press zooms and the
// line resumes in the zoomed view with its band from its first point, where
// the zoom put it, to the mouse, and that point's marker. The release is the
// zoom's: it gives the line no second point. Esc then takes both off.
TEST_F(CommandSteps, AZoomInEndedByItsClickPutsTheBandBackInTheZoomedView)
{
    const QPoint first(420, 300);
    const QPoint zoomAt(500, 340);
    Move(first);
    Command(kLine);
    Click(first);
    const CPoint3D start = WorldAt(first);
    Move(QPoint(300, 200));
    QApplication::processEvents();
    Command(kZoomIn);
    ASSERT_EQ(doc->GetCurrentCommand(), kZoomIn);
    const double zoom = view->GetZoomFactor();
    Click(zoomAt);
    QApplication::processEvents();
    ASSERT_GT(view->GetZoomFactor(), zoom);
    ASSERT_EQ(doc->GetCurrentCommand(), kLine);
    EXPECT_EQ(doc->GetInputPointCount(), 1);
    EXPECT_TRUE(Entities().empty()) << "the zoom's click made a line";
    const QImage resumed = Shown();

    // Where the first point is now; the mouse stays where it zoomed.
    const QPoint from = WidgetAt(start);
    ASSERT_TRUE(widget->rect().contains(from));
    ASSERT_GT((zoomAt - from).manhattanLength(), 40) << "the band would be too short to see";
    Key(Qt::Key_Escape);
    QApplication::processEvents();
    ASSERT_EQ(doc->GetInputPointCount(), 0);
    const QImage clean = Shown();
    EXPECT_GT(Changed(clean, resumed, ClientPoint((from + zoomAt) / 2)), 0) << "no band";
    EXPECT_GT(Changed(clean, resumed, ClientPoint(from)), 0) << "no marker";
}

// Esc pressed with the mouse resting outside the drawing (on the status
// bar) ends the nested zoom; the line resumes without a drawing cursor, and
// takes its next click as soon as the mouse comes back.
TEST_F(CommandSteps, AfterAResumeOutsideTheDrawingTheNextClickCounts)
{
    const QPoint first(100, 300);
    const QPoint second(420, 140);
    Move(first);
    Command(kLine);
    Click(first);
    Command(kZoomIn);
    // The mouse goes down to the status bar (no window of the program's
    // own takes its moves there).
    QWidget* main = frame->GetWidget();
    const QPoint onStatusBar = main->mapToGlobal(QPoint(main->width() / 2, main->height() - 4));
    SetCursorPos(onStatusBar.x(), onStatusBar.y());
    QApplication::processEvents();
    ASSERT_FALSE(view->IsScreenCursorInWindow());

    Command(10070);
    ASSERT_EQ(doc->GetCurrentCommand(), kLine);
    EXPECT_TRUE(doc->IsCursorHidden());

    // The click gives the line its second point; Enter makes it.
    ASSERT_TRUE(Entities().empty());
    Click(second);
    QApplication::processEvents();
    EXPECT_FALSE(doc->IsCursorHidden());
    EXPECT_EQ(doc->GetInputPointCount(), 2);
    Key(Qt::Key_Return);
    ASSERT_EQ(Entities().size(), 1u);
    EXPECT_EQ(Entities()[0]->GetTypeCode(), 1);
}

// The cursor is the command's as soon as it starts, with the mouse resting
// over the drawing.
TEST_F(CommandSteps, TheCursorIsTheCommandsAtItsStart)
{
    Move(QPoint(300, 300));
    QApplication::processEvents();
    ASSERT_EQ(app->GetChosenCursor(), (CommandCursor { CommandCursor::kStandard, IDC_ARROW }));
    Command(kZoomIn);
    EXPECT_EQ(app->GetChosenCursor(), (CommandCursor { CommandCursor::kResource, 1001 }));
    EXPECT_EQ(GetCursor(), LoadCursor(1001));
}

// A program gives Line its points in drawing units and posts it as a
// running program does (source 4).
class ProgramLine : public CommandSteps {
protected:
    void Give(const CPoint3D& world)
    {
        const double unit = doc->GetDrawingUnit();
        const std::string text
            = std::to_string(world.x / unit) + " " + std::to_string(world.y / unit);
        app->AddPointParameter(41000, text.c_str());
    }
    void PostLine()
    {
        frame->SendMessage(WM_COMMAND, MAKEWPARAM(kLine, 4));
        QApplication::processEvents();
    }

    QPoint a { 200, 200 };
    QPoint b { 400, 200 };
    QPoint c { 400, 350 };
};

TEST_F(ProgramLine, ThreePointsEndTheLineAtOnce)
{
    const QImage before = Shown();
    for (QPoint at : { a, b, c })
        Give(WorldAt(at));
    PostLine();
    EXPECT_NE(doc->GetCurrentCommand(), kLine);
    const std::vector<CEntity*> made = Entities();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->GetPointCount(), 3);
    const QImage after = Shown();
    // Both segments show; the corner's far side stays paper.
    EXPECT_GT(Changed(before, after, ClientPoint((a + b) / 2)), 0);
    EXPECT_GT(Changed(before, after, ClientPoint((b + c) / 2)), 0);
    EXPECT_EQ(Changed(before, after, ClientPoint((a + c) / 2)), 0);
}

TEST_F(ProgramLine, IncompleteWaitsWithTheCursorOnTheThirdPoint)
{
    app->AddCommandParameter(41048, "");
    for (QPoint at : { a, b, c })
        Give(WorldAt(at));
    PostLine();
    EXPECT_EQ(doc->GetCurrentCommand(), kLine);
    EXPECT_EQ(doc->GetInputPointCount(), 3);
    EXPECT_TRUE(Entities().empty());
    const CPoint3D third = WorldAt(c);
    const CPoint3D current = view->GetCurrentPoint();
    const double pixel = 1.5 / view->GetZoomFactor();
    EXPECT_NEAR(current.x, third.x, pixel);
    EXPECT_NEAR(current.y, third.y, pixel);
}

// A program's view change (10009, as a recorded macro replays it): the
// zoom and target it gives become the view's, and the view shows the
// drawing at once as a full redraw would.
TEST_F(ProgramLine, AViewChangeTakesItsZoomAndTargetAndShowsThem)
{
    for (QPoint at : { a, b, c })
        Give(WorldAt(at));
    PostLine();
    ASSERT_EQ(Entities().size(), 1u);
    const QImage before = Shown();
    const double unit = doc->GetDrawingUnit();
    const CPoint3D middle = WorldAt(b);
    const double zoom = view->GetZoomFactor() * 2.0;
    app->AddCommandParameter(41035, std::to_string(zoom).c_str());
    const std::string target = std::to_string(middle.x / unit) + ","
        + std::to_string(middle.y / unit) + "," + std::to_string(middle.z / unit);
    app->AddCommandParameter(41050, target.c_str());
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(10009, 4));
    QApplication::processEvents();

    EXPECT_NEAR(view->GetZoomFactor(), zoom, 1e-6);
    CPoint3D now;
    view->GetViewTarget(&now);
    EXPECT_NEAR(now.x, middle.x, 1e-3 * unit);
    EXPECT_NEAR(now.y, middle.y, 1e-3 * unit);
    EXPECT_FALSE(app->GetParameterStore().HasParameters());
    const QImage shown = Shown();
    EXPECT_NE(shown, before);
    // What View > Regenerate All Views then draws.
    Command(kRegenerateAllViews);
    EXPECT_EQ(shown, Shown());
}

} // namespace
