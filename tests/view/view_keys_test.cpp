// The drawing view's keyboard as a person uses it, on the offscreen
// platform: the arrow and page keys step the drawing cursor (onto the grid
// while Snap Grid is on), Insert clicks
// at it, ";" places a typed polar point, Shift squares a box's rubber band
// and Ctrl switches the move/copy cursor; and the zoom object's fixed angle
// of the next point and its display switches.
#include "../support/drawing_window.h"
#include "geometry/type_codes.h"
#include "platform/profile.h"
#include "view/krd_zoom.h"

#include <QFile>

#include <cmath>
#include <ostream>
#include <string>

namespace {

[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

} // namespace

// The drawing view, counting the rubber bands it draws for each command.
class CountingKeysView : public CKrdView {
    DECLARE_DYNCREATE(CountingKeysView)

public:
    WORD countedCommand = 0;
    int bands = 0;
    void DrawRubberBand(WORD command, const CPoint3D& point, int mode) override
    {
        if (command == countedCommand)
            ++bands;
        CKrdView::DrawRubberBand(command, point, mode);
    }
};
IMPLEMENT_DYNCREATE(CountingKeysView, CKrdView)

namespace {

// The main frame, noting the Options sheet it is asked to open instead of
// opening it.
class OptionsRecordingFrame : public CMainFrame {
public:
    int startPage = 0;
    int optionsOpened = 0;
    void SetOptionsStartPage(int page) override { startPage = page; }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        if (LOWORD(DWORD(wParam)) == 10300) {
            ++optionsOpened;
            return TRUE;
        }
        return CMainFrame::OnCommand(wParam, lParam);
    }
};

constexpr WORD kLine = 10025;
constexpr WORD kRectangle = 10029;
constexpr int kDistanceLock = 0x8000;
constexpr int k45Degrees = 4;

class ViewKeysTest
    : public test_support::RecordingDrawingWindowTest<CountingKeysView, OptionsRecordingFrame> {
protected:
    void SetUp() override
    {
        RecordingDrawingWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        // A known place to start from, inside the window.
        view->MoveCursorToPoint(Start());
    }

    // A key pressed (held) or let go where the keyboard focus is, one event
    // as the platform gives it to the window.
    void KeyDown(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::simulateEvent(
            test_support::PlatformWindowOf(widget), true, key, modifiers, QString(), false);
    }
    void KeyUp(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::simulateEvent(
            test_support::PlatformWindowOf(widget), false, key, modifiers, QString(), false);
    }
    CPoint3D Start() const
    {
        CRect client;
        view->GetClientRect(&client);
        return view->ClientToWorld(client.CenterPoint());
    }
    CPoint3D Current() const { return view->GetCurrentPoint(); }
    CPoint3D CommandPoint(int index) const
    {
        CPoint3D p;
        doc->GetCommandPoint(&p, index);
        return p;
    }
    // The ends of the lines the drawing holds, oldest first.
    std::vector<std::vector<CPoint3D>> Lines() const
    {
        std::vector<std::vector<CPoint3D>> lines;
        for (int id : doc->GetRootGroup()->GetMemberIDs()) {
            CEntity* e = doc->GetEntity(id);
            if (!e || e->IsErased() || e->GetTypeCode() != kLineType)
                continue;
            std::vector<CPoint3D> points(e->GetPointCount() + 1);
            int count = 0;
            doc->GetAllEntityPoints(id, points.data(), &count);
            points.resize(count);
            lines.push_back(points);
        }
        return lines;
    }
};

void ExpectNear(const CPoint3D& actual, double x, double y)
{
    EXPECT_NEAR(actual.x, x, 1e-9);
    EXPECT_NEAR(actual.y, y, 1e-9);
}

// One key of the drawing cursor and where it moves the cursor, in steps.
struct StepCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    double dx, dy; // in steps
    bool large;
};
[[maybe_unused]] void PrintTo(const StepCase& c, std::ostream* os)
{
    *os << c.name;
}

const StepCase kStepCases[] = {
    { "Up", Qt::Key_Up, Qt::NoModifier, 0, 1, true },
    { "Down", Qt::Key_Down, Qt::NoModifier, 0, -1, true },
    { "Right", Qt::Key_Right, Qt::NoModifier, 1, 0, true },
    { "Left", Qt::Key_Left, Qt::NoModifier, -1, 0, true },
    { "Home", Qt::Key_Home, Qt::NoModifier, -1, 1, true },
    { "PageUp", Qt::Key_PageUp, Qt::NoModifier, 1, 1, true },
    { "End", Qt::Key_End, Qt::NoModifier, -1, -1, true },
    { "PageDown", Qt::Key_PageDown, Qt::NoModifier, 1, -1, true },
    { "ShiftUp", Qt::Key_Up, Qt::ShiftModifier, 0, 1, false },
    { "ShiftDown", Qt::Key_Down, Qt::ShiftModifier, 0, -1, false },
    { "ShiftLeft", Qt::Key_Left, Qt::ShiftModifier, -1, 0, false },
    { "ShiftRight", Qt::Key_Right, Qt::ShiftModifier, 1, 0, false },
    { "ShiftHome", Qt::Key_Home, Qt::ShiftModifier, -1, 1, false },
    { "ShiftEnd", Qt::Key_End, Qt::ShiftModifier, -1, -1, false },
    { "ShiftPageUp", Qt::Key_PageUp, Qt::ShiftModifier, 1, 1, false },
    { "ShiftPageDown", Qt::Key_PageDown, Qt::ShiftModifier, 1, -1, false },
};

class CursorStepKeyTest : public ViewKeysTest, public ::testing::WithParamInterface<StepCase> { };

// With the steps as they are until the user sets them: 25 and 2 drawing
// units at any zoom.
TEST_P(CursorStepKeyTest, KeyMovesTheDrawingCursorByItsStepInItsDirection)
{
    const StepCase& c = GetParam();
    ASSERT_EQ(app->GetCursorStepMode(), 2);
    const double step = c.large ? 25.0 : 2.0;
    const CPoint3D start = Current();
    Key(c.key, c.modifiers);
    ExpectNear(Current(), start.x + c.dx * step, start.y + c.dy * step);
}

INSTANTIATE_TEST_SUITE_P(Keys, CursorStepKeyTest, ::testing::ValuesIn(kStepCases),
    [](const ::testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

TEST_F(ViewKeysTest, ScreenStepModeDividesTheStepByTheZoom)
{
    app->SetLCursorStepSize(10.0);
    view->SetZoomFactor(2.0);
    view->UpdateViewTransform();
    // Screen distances: 10 units at 200 % are 5 drawing units.
    app->SetCursorStepMode(1);
    CPoint3D start = Current();
    Key(Qt::Key_Up);
    ExpectNear(Current(), start.x, start.y + 5.0);
    // Drawing units: the zoom does not count.
    app->SetCursorStepMode(2);
    start = Current();
    Key(Qt::Key_Right);
    ExpectNear(Current(), start.x + 10.0, start.y);
}

// A drawing of 100 units to the inch whose grid the user shows: at any zoom
// up to 100 % its snap step is an eighth of the unit.
class GridStepKeysTest : public ViewKeysTest {
protected:
    void PrepareApplication() override
    {
        const QString defaults = dir.path() + "/ZTDEF.INI";
        QFile file(defaults);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[Drawing Scale]\nScale=100\n");
        file.close();
        app->defaultsPath = defaults.toUtf8().constData();
        // Snap Grid runs Display Grid and then follows it: from a hidden
        // grid it shows the grid and snaps to it.
        WriteProfileInt("Grid Options", "DisplayGrid", 0);
    }
};

TEST_F(GridStepKeysTest, WithSnapGridOnAStepLandsOnTheGrid)
{
    ASSERT_EQ(doc->GetDrawingUnit(), 100.0);
    ASSERT_LE(view->GetZoomFactor(), 1.0);
    Command(kLine);
    view->MoveCursorToPoint(CPoint3D(190, 200, 0));
    Key(Qt::Key_Right);
    ExpectNear(Current(), 215.0, 200.0);

    Command(10212); // Snap Grid
    ASSERT_TRUE(doc->GetSnapMode(18));
    view->MoveCursorToPoint(CPoint3D(190, 200, 0));
    Key(Qt::Key_Right);
    ExpectNear(Current(), 212.5, 200.0);
}

TEST_F(ViewKeysTest, NudgeCommandsStepByTheNudgeStepAndStayWithoutOne)
{
    const CPoint3D start = Current();
    Command(10397);
    ExpectNear(Current(), start.x, start.y);
    app->SetCursorNudgeStep(3.0);
    Command(10397); // up
    Command(10399); // right
    ExpectNear(Current(), start.x + 3.0, start.y + 3.0);
    Command(10398); // down
    Command(10400); // left
    ExpectNear(Current(), start.x, start.y);
    Command(15061); // raise along z
    EXPECT_NEAR(Current().z, start.z + 3.0, 1e-9);
}

TEST_F(ViewKeysTest, CursorGoesToTheStoredPointAndBackToTheKeyboardClickPoint)
{
    const CPoint3D start = Current();
    app->SetStoredCursorPoint(CPoint3D(start.x - 7.5, start.y + 4.25, 0.0));
    Command(10339);
    ExpectNear(Current(), start.x - 7.5, start.y + 4.25);
    Command(kLine);
    Key(Qt::Key_Insert);
    Key(Qt::Key_Down);
    Command(10383);
    ExpectNear(Current(), start.x - 7.5, start.y + 4.25);
}

TEST_F(ViewKeysTest, CursorOptionsOpensTheOptionsSheetOnItsCursorPage)
{
    // As the program numbers the sheet's pages at start.
    app->NumberOptionPages();
    const int page = app->GetOptionPageNumber(5);
    ASSERT_GT(page, 0);
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(10142, 2));
    EXPECT_EQ(frame->startPage, page);
    EXPECT_EQ(frame->optionsOpened, 1);
    EXPECT_EQ(frame->GetLastCommandCode(), 0);

    // A page the sheet does not offer: nothing opens.
    frame->startPage = 0;
    frame->optionsOpened = 0;
    app->optionPages[5] = -1;
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(10142, 2));
    EXPECT_EQ(frame->startPage, 0);
    EXPECT_EQ(frame->optionsOpened, 0);
}

TEST_F(ViewKeysTest, InsertClicksAtTheDrawingCursorForTheRunningCommand)
{
    Command(kLine);
    ASSERT_EQ(doc->GetCurrentCommand(), kLine);
    const CPoint3D first = Current();
    Key(Qt::Key_Insert);
    ASSERT_EQ(doc->GetInputPointCount(), 1);
    ExpectNear(CommandPoint(0), first.x, first.y);
    Key(Qt::Key_Right);
    Key(Qt::Key_Right);
    Key(Qt::Key_Up);
    Key(Qt::Key_Insert);
    // The line takes its second point there and goes on; Enter makes it.
    EXPECT_EQ(doc->GetCurrentCommand(), kLine);
    ASSERT_EQ(doc->GetInputPointCount(), 2);
    ExpectNear(CommandPoint(1), first.x + 50.0, first.y + 25.0);
    EXPECT_EQ(view->GetClickSource(), CKrdView::kMouseClick);
    Key(Qt::Key_Return);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].size(), 2u);
    ExpectNear(lines[0][0], first.x, first.y);
    ExpectNear(lines[0][1], first.x + 50.0, first.y + 25.0);
}

// 45 Degrees and Fixed Distance together: the next point lies at 45 degrees
// from the previous one, at the fixed distance.
TEST_F(ViewKeysTest, FortyFiveDegreesWithFixedDistancePlacesTheNextPointOnBoth)
{
    Command(kLine);
    const CPoint3D first = Current();
    Key(Qt::Key_Insert);
    ASSERT_EQ(doc->GetInputPointCount(), 1);
    frame->SetLastDistance(2.0);
    frame->SetAngleLockMode(k45Degrees | kDistanceLock);
    Key(Qt::Key_Right);
    Key(Qt::Key_Up, Qt::ShiftModifier);
    Key(Qt::Key_Insert);
    const double length = 2.0 * doc->GetDrawingUnit();
    EXPECT_EQ(doc->GetCurrentCommand(), kLine);
    ASSERT_EQ(doc->GetInputPointCount(), 2);
    // Enter makes one segment, from the first point to the locked one, and
    // the cursor stands on its end.
    Key(Qt::Key_Return);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    ExpectNear(lines[0][0], first.x, first.y);
    const CPoint3D second = lines[0][1];
    EXPECT_NEAR(std::hypot(second.x - first.x, second.y - first.y), length, 1e-6);
    EXPECT_NEAR(std::atan2(second.y - first.y, second.x - first.x), std::atan(1.0), 1e-9);
    ExpectNear(Current(), second.x, second.y);
}

// Choosing 45 Degrees while Fixed Distance is on leaves the angle lock
// alone: the command is the point constraint commands' handler.
TEST_F(ViewKeysTest, FortyFiveDegreesAfterFixedDistanceSwitchesTheDistanceOff)
{
    Command(kLine);
    Key(Qt::Key_Insert);
    frame->SetAngleLockMode(kDistanceLock);
    // The product's availability list switches 45 Degrees off in the main
    // frame's gate, so the command goes to the drawing's command map.
    doc->OnCmdMsg(10135, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(frame->GetAngleLockMode(), k45Degrees);
}

// ";" is Point Polar. With geographic angles a typed angle of 0 is north.
TEST_F(ViewKeysTest, PointPolarKeyWithGeographicZeroPlacesThePointNorth)
{
    app->SetMathematicalAngle(0);
    Command(kLine);
    const CPoint3D first = Current();
    Key(Qt::Key_Insert);
    ASSERT_EQ(doc->GetInputPointCount(), 1);
    TypedPoint& pending = app->GetPendingTypedPoint(TypedPointKind::Polar);
    pending = TypedPoint { 1, 0, 3.0, 0.0, 0 };
    TypeText(";");
    QApplication::processEvents();
    EXPECT_EQ(pending.pending, 0);
    EXPECT_EQ(doc->GetCurrentCommand(), kLine);
    ASSERT_EQ(doc->GetInputPointCount(), 2);
    Key(Qt::Key_Return);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    ExpectNear(lines[0][0], first.x, first.y);
    ExpectNear(lines[0][1], first.x, first.y + 3.0 * doc->GetDrawingUnit());
}

// ":" is Point XY: a pending absolute point from the origin.
TEST_F(ViewKeysTest, PointXYKeyTakesThePendingAbsolutePointOnce)
{
    Command(kLine);
    TypedPoint& pending = app->GetPendingTypedPoint(TypedPointKind::Absolute);
    pending = TypedPoint { 1, 0, 1.0, 2.0, 0 };
    TypeText(":");
    QApplication::processEvents();
    ASSERT_EQ(doc->GetInputPointCount(), 1);
    const double unit = doc->GetDrawingUnit();
    const CPoint3D origin = *doc->GetOriginPoint();
    ExpectNear(CommandPoint(0), origin.x + unit, origin.y + 2.0 * unit);
    EXPECT_EQ(pending.pending, 0);
}

TEST_F(ViewKeysTest, ShiftSquaresTheBoxBandOnceWhileHeld)
{
    Command(kRectangle);
    ASSERT_EQ(doc->GetCurrentCommand(), kRectangle);
    Key(Qt::Key_Insert);
    Key(Qt::Key_Right);
    view->countedCommand = kRectangle;
    view->bands = 0;
    KeyDown(Qt::Key_Shift);
    EXPECT_EQ(view->GetShiftState(), 1);
    EXPECT_EQ(view->bands, 2); // erased and drawn squared
    // The key repeating while held changes nothing.
    KeyDown(Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_EQ(view->bands, 2);
    KeyUp(Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_EQ(view->GetShiftState(), 0);
    EXPECT_EQ(view->bands, 4);
}

TEST_F(ViewKeysTest, ShiftOutsideABoxCommandLeavesTheBandAlone)
{
    Command(kLine);
    Key(Qt::Key_Insert);
    view->countedCommand = kLine;
    view->bands = 0;
    KeyDown(Qt::Key_Shift);
    KeyUp(Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_EQ(view->bands, 0);
    EXPECT_EQ(view->GetShiftState(), 0);
}

TEST_F(ViewKeysTest, CtrlSwitchesTheMoveCopyCursorOnlyDuringAMoveOrCopy)
{
    KeyDown(Qt::Key_Control);
    EXPECT_EQ(view->GetPendingCommand(), 0);
    EXPECT_EQ(view->GetCtrlState(), 0);
    KeyUp(Qt::Key_Control, Qt::ControlModifier);

    view->SetPendingCommand(10343);
    KeyDown(Qt::Key_Control);
    EXPECT_EQ(view->GetPendingCommand(), 10341);
    EXPECT_EQ(view->GetCtrlState(), 1);
    KeyUp(Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(view->GetPendingCommand(), 10342);
    EXPECT_EQ(view->GetCtrlState(), 0);
}

TEST_F(ViewKeysTest, FocusLostFlagFollowsTheFocus)
{
    view->OnKillFocus(nullptr);
    EXPECT_EQ(view->GetFocusLostFlag(), 1);
    // Focus from another program names no window.
    view->OnSetFocus(nullptr);
    EXPECT_EQ(view->GetFocusLostFlag(), 0);
    // Back from one of ours while a command runs: the flag goes.
    Command(kLine);
    view->OnKillFocus(nullptr);
    view->OnSetFocus(frame);
    EXPECT_EQ(view->GetFocusLostFlag(), 0);
}

// --- the zoom object's fixed angle and display switches ----------------------

struct AngleCase {
    const char* name;
    CPoint3D a, b;
    double offset;
    double degrees;
};
[[maybe_unused]] void PrintTo(const AngleCase& c, std::ostream* os)
{
    *os << c.name;
}

const AngleCase kAngleCases[] = {
    { "Up", { 0, 0, 0 }, { 0, 1, 0 }, 0.0, 90.0 },
    { "Leftwards", { 1, 1, 0 }, { 0, 1, 0 }, 0.0, 180.0 },
    { "AwayRight", { 0, 0, 0 }, { 5, 0, 0 }, 45.0, 45.0 },
    { "AwayLeft", { 5, 0, 0 }, { 0, 0, 0 }, 45.0, 225.0 },
};

class FixedAngleTest : public ViewKeysTest, public ::testing::WithParamInterface<AngleCase> { };

TEST_P(FixedAngleTest, TwoPointsFixTheLastAngle)
{
    const AngleCase& c = GetParam();
    app->SetAngleAwayOffset(c.offset);
    frame->SetAngleLockMode(kDistanceLock | k45Degrees);
    const CPoint3D points[] = { c.a, c.b };
    CKrdZoom zoom(doc);
    if (c.offset == 0.0)
        zoom.SameAngleAsTwoPoints(points, 2);
    else
        zoom.AngleAwayFromTwoPoints(points, 2);
    EXPECT_NEAR(frame->GetLastAngle(), c.degrees, 1e-9);
    EXPECT_EQ(frame->GetAngleLockMode(), 2048);
}

INSTANTIATE_TEST_SUITE_P(Angles, FixedAngleTest, ::testing::ValuesIn(kAngleCases),
    [](const ::testing::TestParamInfo<AngleCase>& info) { return std::string(info.param.name); });

TEST_F(ViewKeysTest, FixedAngleNeedsTwoPointsOrAPickedLine)
{
    frame->SetAngleLockMode(kDistanceLock);
    frame->SetLastAngle(12.0);
    const CPoint3D one[] = { Start() };
    CKrdZoom zoom(doc);
    zoom.SameAngleAsTwoPoints(one, 1);
    // Nothing under the point in an empty drawing.
    zoom.SameAngleAsLine(one, 1);
    zoom.AngleAwayFromLine(one, 1);
    EXPECT_EQ(frame->GetAngleLockMode(), kDistanceLock);
    EXPECT_EQ(frame->GetLastAngle(), 12.0);
}

TEST_F(ViewKeysTest, SameAngleAsALineTakesThePickedLinesDirection)
{
    // A line drawn with the keys: from the start, two large steps right and
    // one up.
    Command(kLine);
    const CPoint3D first = Current();
    Key(Qt::Key_Insert);
    Key(Qt::Key_Right);
    Key(Qt::Key_Right);
    Key(Qt::Key_Up);
    Key(Qt::Key_Insert);
    Key(Qt::Key_Return);
    ASSERT_EQ(doc->GetCurrentCommand(), 10000);
    const CPoint3D on[] = { CPoint3D(first.x + 25.0, first.y + 12.5, 0.0) };
    CKrdZoom(doc).SameAngleAsLine(on, 1);
    EXPECT_NEAR(frame->GetLastAngle(), std::atan2(25.0, 50.0) * 180.0 / 3.1415926535898, 1e-6);
    EXPECT_EQ(frame->GetAngleLockMode(), 2048);
}

TEST_F(ViewKeysTest, DisplaySwitchesFlipAndFlipBack)
{
    CKrdZoom zoom(doc);
    const int crosshair = app->GetCrosshair();
    zoom.ToggleCrosshair();
    EXPECT_NE(app->GetCrosshair(), crosshair);
    zoom.ToggleCrosshair();
    EXPECT_EQ(app->GetCrosshair(), crosshair);

    const BOOL fill = doc->GetFillWideLine();
    zoom.ToggleFillWideLines();
    EXPECT_NE(doc->GetFillWideLine(), fill);
    zoom.ToggleFillWideLines();
    EXPECT_EQ(doc->GetFillWideLine(), fill);

    const BOOL shown = doc->GetShowAttribute();
    zoom.ToggleAttributeDisplay();
    EXPECT_NE(doc->GetShowAttribute(), shown);
    zoom.ToggleAttributeDisplay();
    EXPECT_EQ(doc->GetShowAttribute(), shown);
}

} // namespace
