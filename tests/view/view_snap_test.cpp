// The snap commands and the point constraint commands as a person gives
// them to a drawing window: from the menu (the snap waits for the next
// click) and from a key (the snap clicks at once), the menu check marks of
// the snap modes, Clear, and the angle and distance locks of the next point.
#include "../support/drawing_window.h"
#include "geometry/type_codes.h"
#include "platform/cmd_target.h"

#include <QAction>
#include <QMenu>
#include <QTimer>

#include <ostream>
#include <string>

namespace {

// Sends snap and constraint commands to a drawing window and reads back what they changed. A
// command travels either as WM_COMMAND through the main frame or straight into the document's
// command map. Its effects are spread over the application's smart mouse list, the document's
// numbered mode slots and pending snap, the frame's angle lock bits and the running command's
// points. Querying a menu item runs its update rule, which can itself write a slot, so the order
// of queries matters. This constant registers the Qt environment during static initialisation,
// before any test runs.
[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

// What an item's update rule showed.
struct ItemState {
    bool enabled;
    int check;
    friend bool operator==(const ItemState&, const ItemState&) = default;
};
[[maybe_unused]] void PrintTo(const ItemState& s, std::ostream* os)
{
    *os << (s.enabled ? "enabled" : "disabled") << ", check " << s.check;
}

// Sent as the high word of wParam, where Win32 puts 0 for a menu choice and 1 for an accelerator
// key.
constexpr WORD kFromMenu = 0;
constexpr WORD kFromKey = 1;

class ViewSnapTest : public test_support::DrawingWindowTest {
protected:
    void SetUp() override
    {
        DrawingWindowTest::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so without this check the
        // document could be used after its setup failed.
        if (HasFatalFailure())
            return;
        doc->LoadSnapModes();
    }

    // Hides the base fixture's Command so that a source can be given. Events are processed before
    // it returns, so the assertions that follow see the effect of anything the command queued.
    void Command(WORD id, WORD source = kFromMenu)
    {
        frame->SendMessage(WM_COMMAND, MAKEWPARAM(id, source));
        QApplication::processEvents();
    }
    // The constraint commands straight to the drawing's command map: this
    // product's availability strings switch their menu items off, so the
    // main frame's filter would refuse them first.
    void DocCommand(UINT id) { doc->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr); }
    ItemState Item(UINT id)
    {
        CTestCmdUI ui(id);
        // A marker no rule is expected to set: if the check is still -1 afterwards, the rule left
        // it alone, which differs from switching it off (0).
        ui.m_nCheck = -1;
        doc->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr);
        return { ui.m_bEnabled != FALSE, ui.m_nCheck };
    }
    // A copy in the order the modes were switched on; the tests compare whole vectors, so order
    // counts as well as membership.
    std::vector<int> SnapList() const { return app->smartMousePriority; }
    // A world point well inside the window (a click near its edge scrolls).
    CPoint3D Inside(int x, int y) const { return view->ClientToWorld(CPoint(x, y)); }
    // Line running with one point in the middle of the window.
    void LineWithFirstPoint()
    {
        Command(10025);
        ASSERT_EQ(doc->GetCurrentCommand(), 10025);
        view->SimulateClick(Inside(400, 300), MK_LBUTTON);
        QApplication::processEvents();
        ASSERT_EQ(doc->GetInputPointCount(), 1);
    }
};

constexpr ItemState kOn { true, 1 };
constexpr ItemState kOff { true, 0 };
constexpr ItemState kDisabledOff { false, 0 };

TEST_F(ViewSnapTest, SwitchingCornerCenterCornerLeavesOnlyCenterInTheList)
{
    Command(15426);
    Command(15427);
    EXPECT_EQ(SnapList(), (std::vector<int> { 15426, 15427 }));
    Command(15426);
    EXPECT_EQ(SnapList(), (std::vector<int> { 15427 }));
    EXPECT_EQ(Item(15426), kOff);
    EXPECT_EQ(Item(15427), kOn);
    EXPECT_EQ(doc->GetSnapMode(0), 0);
    EXPECT_EQ(doc->GetSnapMode(1), 1);
}

TEST_F(ViewSnapTest, TheEdgeButtonShowsItsOwnMembershipThoughLineSnapSharesItsSlot)
{
    Command(10072);
    EXPECT_EQ(SnapList(), (std::vector<int> { 10072 }));
    // The rule shows the slot off for 15425 and stores that.
    EXPECT_EQ(Item(15425), kOff);
    // Must follow the query above, since that query is what writes the 0 into the slot.
    EXPECT_EQ(doc->GetSnapMode(3), 0);
    Command(15425);
    EXPECT_EQ(SnapList(), (std::vector<int> { 10072, 15425 }));
    EXPECT_EQ(Item(15425), kOn);
}

TEST_F(ViewSnapTest, WithAnEmptyListTheItemShowsTheStoredSwitch)
{
    Command(15431);
    // Emptied behind the command's back, so the stored switch stays on. Switching the mode off by
    // its command would clear both and prove nothing about the fallback.
    app->smartMousePriority.clear();
    EXPECT_EQ(Item(15431), kOn);
}

TEST_F(ViewSnapTest, ClearTurnsEveryModeOffAndDisablesTheItemsUntilItIsOffAgain)
{
    Command(15426);
    Command(10071);
    Command(15447);
    EXPECT_TRUE(SnapList().empty());
    EXPECT_EQ(Item(15426), kDisabledOff);
    EXPECT_EQ(Item(10071), kDisabledOff);
    EXPECT_EQ(Item(15447).check, 1);
    // The second Clear enables the items again but does not bring the earlier modes back: both
    // read off, not on.
    Command(15447);
    EXPECT_EQ(Item(15426), kOff);
    EXPECT_EQ(Item(10071), kOff);
    EXPECT_EQ(Item(15447).check, 0);
}

TEST_F(ViewSnapTest, SnapGridSwitchesItsModeAndIsListed)
{
    DocCommand(10212);
    EXPECT_EQ(SnapList(), (std::vector<int> { 10212 }));
    EXPECT_EQ(doc->GetSnapMode(18), 1);
    EXPECT_EQ(Item(10212), kOn);
    DocCommand(10212);
    EXPECT_TRUE(SnapList().empty());
    EXPECT_EQ(doc->GetSnapMode(18), 0);
}

TEST_F(ViewSnapTest, MidpointFromTheMenuShowsItsItemCheckedWhileItsModeIsOn)
{
    Command(15438);
    EXPECT_EQ(SnapList(), (std::vector<int> { 15438 }));
    EXPECT_EQ(Item(15438), kOn);
    Command(15438);
    EXPECT_TRUE(SnapList().empty());
    EXPECT_EQ(Item(15438), kOff);
}

TEST_F(ViewSnapTest, TheIntersectionAndMidpointCommandsEmptyThePickList)
{
    for (WORD id : { 10163, 10376, 10164, 10377, 15438, 10379 }) {
        // A nonzero entry is planted before each command, so the 0 read afterwards must come from
        // that command and not from the one before.
        doc->LockPickFilter()[0] = 1;
        DocCommand(id);
        EXPECT_EQ(doc->LockPickFilter()[0], 0) << id;
    }
}

TEST_F(ViewSnapTest, ItemsWhoseRuleLeavesThemAsTheyAreKeepTheirState)
{
    for (UINT id : { 10072u, 10222u, 10163u, 10164u })
        EXPECT_EQ(Item(id), (ItemState { true, -1 })) << id;
}

TEST_F(ViewSnapTest, GravityFromTheMenuWaitsForTheNextClickAndDisableSnapModeDropsIt)
{
    Command(10071);
    EXPECT_EQ(doc->GetPendingSnap(), 10071);
    EXPECT_EQ(Item(10071), kOn);
    Command(10222);
    EXPECT_EQ(doc->GetPendingSnap(), 0);
}

TEST_F(ViewSnapTest, GravityFromAKeyClicksAtOnceOnTheNearVertex)
{
    const CPoint3D end = Inside(400, 300);
    CPoint3D line[2] = { Inside(300, 300), end };
    doc->AddEntity(kLineType, line, 2, "");
    Command(10025);
    ASSERT_EQ(doc->GetCurrentCommand(), 10025);
    // Dividing by the zoom factor turns 4 pixels into world units, so the cursor is 4 pixels
    // across and 2 down from the vertex at any zoom. An exact hit on the vertex then shows that
    // the snap moved the point.
    const double reach = 4.0 / view->GetZoomFactor();
    view->SetCurrentPoint(CPoint3D(end.x + reach, end.y - reach / 2, 0));
    Command(10071, kFromKey);
    EXPECT_EQ(doc->GetPendingSnap(), 0);
    ASSERT_EQ(doc->GetInputPointCount(), 1);
    std::vector<CPoint3D> points;
    doc->GetCommandPoints(points);
    ASSERT_FALSE(points.empty());
    EXPECT_NEAR(points[0].x, end.x, 1e-9);
    EXPECT_NEAR(points[0].y, end.y, 1e-9);
}

TEST_F(ViewSnapTest, GravityFromAKeyFarFromEverythingGivesNoPoint)
{
    CPoint3D line[2] = { Inside(300, 300), Inside(400, 300) };
    doc->AddEntity(kLineType, line, 2, "");
    Command(10025);
    // 40 pixels past the line's end. A missed snap gives no point at all, rather than the bare
    // cursor position.
    view->SetCurrentPoint(Inside(440, 300));
    Command(10071, kFromKey);
    EXPECT_EQ(doc->GetInputPointCount(), 0);
}

TEST_F(ViewSnapTest, MidpointFromAKeyClicksAtTheMiddleOfTheSegment)
{
    const CPoint3D a = Inside(300, 300), b = Inside(500, 300);
    CPoint3D line[2] = { a, b };
    doc->AddEntity(kLineType, line, 2, "");
    Command(10025);
    // The middle is at (400, 300) in window pixels, so the cursor is 3 pixels off in both
    // directions.
    view->SetCurrentPoint(Inside(397, 303));
    Command(15438, kFromKey);
    ASSERT_EQ(doc->GetInputPointCount(), 1);
    std::vector<CPoint3D> points;
    doc->GetCommandPoints(points);
    ASSERT_FALSE(points.empty());
    EXPECT_NEAR(points[0].x, (a.x + b.x) / 2, 1e-9);
    EXPECT_NEAR(points[0].y, (a.y + b.y) / 2, 1e-9);
}

// The angle lock replaces the whole mask: 0x8000 becomes 4, not 0x8004.
TEST_F(ViewSnapTest, AnAngleLockSetsExactlyItsBitAndSwitchesTheFixedDistanceOff)
{
    LineWithFirstPoint();
    DocCommand(10098);
    EXPECT_EQ(frame->GetAngleLockMode(), 0x8000);
    DocCommand(10135);
    EXPECT_EQ(frame->GetAngleLockMode(), 4);
    EXPECT_EQ(Item(10135), kOn);
    EXPECT_EQ(Item(10430), kOff);
}

// Command 10098 flips only its own bit, so 16 becomes 16 | 0x8000 and then 16 again. The angle
// lock must therefore come first here.
TEST_F(ViewSnapTest, FixedDistanceToggledTwiceKeepsTheAngleLock)
{
    LineWithFirstPoint();
    DocCommand(10430);
    DocCommand(10098);
    EXPECT_EQ(frame->GetAngleLockMode(), 16 | 0x8000);
    EXPECT_EQ(Item(10098), kOn);
    DocCommand(10098);
    EXPECT_EQ(frame->GetAngleLockMode(), 16);
    EXPECT_EQ(Item(10098), kOff);
}

TEST_F(ViewSnapTest, PreviousAngleStaysDisabledUntilTheCommandHasTwoPoints)
{
    LineWithFirstPoint();
    EXPECT_FALSE(Item(10434).enabled);
    EXPECT_FALSE(Item(10435).enabled);
    EXPECT_TRUE(Item(10431).enabled);
    // A previous direction needs two points; the second is added directly, without a click.
    doc->AddCommandPoint(Inside(450, 250));
    ASSERT_EQ(doc->GetInputPointCount(), 2);
    EXPECT_TRUE(Item(10434).enabled);
}

TEST_F(ViewSnapTest, WithoutAPointTheLocksAndTheAngleCommandsAreDisabled)
{
    for (UINT id : { 10430u, 10431u, 10135u, 10093u, 10094u, 10097u, 10098u })
        EXPECT_FALSE(Item(id).enabled) << id;
}

TEST_F(ViewSnapTest, WhileTheCurrentCommandIsZeroTheLocksChangeNothing)
{
    // A start value that neither command would leave: 10135 would make it 4 and 10098 would flip
    // 0x8000, so a surviving 2 shows that both did nothing.
    frame->SetAngleLockMode(2);
    doc->SetCurrentCommand(0);
    DocCommand(10135);
    DocCommand(10098);
    EXPECT_EQ(frame->GetAngleLockMode(), 2);
}

// Degrees More and Less turn the previous direction by the main frame's
// step of 5 degrees: with (0, 0) and (100, 0) collected, a click at
// (200, 50) goes onto the ray from (100, 0) at 185 or 175 degrees.
struct TurnCase {
    const char* name;
    WORD command;
    double x, y;
};
void PrintTo(const TurnCase& c, std::ostream* os)
{
    *os << c.name;
}

class DegreesStepTest : public ViewSnapTest, public ::testing::WithParamInterface<TurnCase> { };

TEST_P(DegreesStepTest, TheClickGoesOntoThePreviousDirectionTurnedByTheStep)
{
    const TurnCase& c = GetParam();
    // Three points leave this command unfinished, so they can still be read back at the end.
    Command(10028); // Bezier Curve, which collects four points
    ASSERT_EQ(doc->GetCurrentCommand(), 10028);
    for (const CPoint3D& p : { CPoint3D(0, 0, 0), CPoint3D(100, 0, 0) }) {
        view->MoveCursorToPoint(p);
        Key(Qt::Key_Insert);
    }
    ASSERT_EQ(doc->GetInputPointCount(), 2);
    // Given only after both points, because the direction to turn is the one between them.
    Command(c.command);
    view->MoveCursorToPoint(CPoint3D(200, 50, 0));
    Key(Qt::Key_Insert);
    std::vector<CPoint3D> points;
    doc->GetCommandPoints(points);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_NEAR(points[2].x, c.x, 1e-4);
    EXPECT_NEAR(points[2].y, c.y, 1e-4);
}

// The click is projected at right angles onto the turned line, which also runs backwards through
// (100, 0). For More, (100, 50) along 5 degrees gives 99.619 + 4.358 = 103.977, hence x = 100 +
// 103.977 cos 5° = 203.5816 and y = 9.0622. For Less the terms subtract to 95.262, which puts the
// point below the axis.
INSTANTIATE_TEST_SUITE_P(Steps, DegreesStepTest,
    ::testing::Values(TurnCase { "More", 10435, 203.5816, 9.0622 },
        TurnCase { "Less", 10436, 194.8992, -8.3026 }),
    [](const ::testing::TestParamInfo<TurnCase>& info) { return std::string(info.param.name); });

TEST_F(ViewSnapTest, PointControlOffersEveryConstraintWithTheStepAndDistanceInItsTexts)
{
    frame->SetLastDistance(2.5);
    QStringList texts;
    // Queued before the command because the popup holds up DocCommand while it is open. The timer
    // fires in the popup's event loop, collects the texts and closes it, which lets the command
    // return; texts is still alive by then.
    QTimer::singleShot(0, [&texts] {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!popup)
            return;
        // Separators are kept as "-" so that the indexes below match menu positions.
        for (QAction* action : popup->actions())
            texts << (action->isSeparator() ? QString("-") : action->text());
        popup->close();
    });
    DocCommand(10429);
    // Has to be an ASSERT, since the lines below index up to 19 and a popup that was not found
    // leaves the list empty.
    ASSERT_EQ(texts.size(), 20);
    EXPECT_EQ(texts[0], "&Vertical");
    EXPECT_EQ(texts[3], "&45 Degrees");
    // The main frame's angle step, 5 degrees.
    EXPECT_EQ(texts[9], "5.0 Degrees &More");
    EXPECT_EQ(texts[10], "5.0 Degrees &Less");
    EXPECT_EQ(texts[11], "-");
    EXPECT_EQ(texts[12], "&Custom Angle...");
    EXPECT_EQ(texts[17], "-");
    EXPECT_EQ(texts[18], "&Fixed Distance (2.5000)");
    EXPECT_EQ(texts[19], "Custom &Distance...");
}

} // namespace
