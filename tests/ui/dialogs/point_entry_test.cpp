// Typed points as a person enters them: the point commands open their
// dialog over a running Line, the values typed become a keyboard-made click
// of the Line, and the dialogs stay open until both fields hold numbers.
#include "dialog_app_fixture.h"

#include <cmath>
#include <ostream>

namespace {

[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

constexpr WORD kLine = 10025;
constexpr WORD kPointXY = 10128;
constexpr WORD kPointRelative = 10129;
constexpr WORD kPointPolar = 10130;
constexpr WORD kFromKey = 1;

void ExpectPoint(const CPoint3D& actual, double x, double y)
{
    EXPECT_NEAR(actual.x, x, 1e-9);
    EXPECT_NEAR(actual.y, y, 1e-9);
    EXPECT_EQ(actual.z, 0.0);
}

// The drawing's origin point lies inside the window, so that the cursor
// the typed points move stays away from the borders where the view scrolls.
class PointEntryTest : public DialogAppTest {
protected:
    void SetUp() override
    {
        DialogAppTest::SetUp();
        if (HasFatalFailure())
            return;
        origin = WorldAt(QPoint(140, 120));
        *doc->GetOriginPoint() = origin;
    }
    // One device unit in world units.
    double Pixel() const { return std::fabs(WorldAt(QPoint(1, 0)).x - WorldAt(QPoint(0, 0)).x); }

    CPoint3D origin;
};

TEST_F(PointEntryTest, TypedXYIsTheRunningLinesNextPointInWorldUnits)
{
    doc->SetDrawingUnit(25.4);
    *doc->GetOriginPoint() = CPoint3D(0.0, 0.0, 0.0);
    Command(kLine);
    ASSERT_EQ(doc->GetCurrentCommand(), kLine);
    int seen = 0;
    std::string caption;
    bool xFocused = false;
    WhenDialogShows(
        [&](CDialog& dialog) {
            CString text;
            dialog.GetWindowText(text);
            caption = text.GetString();
            xFocused = CWnd::GetFocus() == dialog.GetDlgItem(3019);
            TypeInto(dialog, 3019, "12");
            TypeInto(dialog, 3020, "5");
            PressEnter(dialog);
        },
        &seen);
    Command(kPointXY);

    EXPECT_EQ(seen, 1);
    EXPECT_EQ(caption, "Tessaly - Point  Absolute");
    EXPECT_TRUE(xFocused);
    // The Line resumed and took the point as its first.
    EXPECT_EQ(doc->GetCurrentCommand(), kLine);
    const std::vector<CPoint3D> points = CommandPoints();
    ASSERT_EQ(points.size(), 1u);
    ExpectPoint(points[0], 304.8, 127.0);
}

// Polar entry from the Line's first point, in both angle conventions.
struct PolarCase {
    const char* name;
    int mathematical;
    const char* distance;
    const char* angle;
    const char* shownAngle; // what the angle field opens with
    double dx, dy; // expected offset in drawing units
    int place; // where the case clicks its first point
};
void PrintTo(const PolarCase& c, std::ostream* os)
{
    *os << c.name;
}

class PolarEntryTest : public PointEntryTest, public ::testing::WithParamInterface<PolarCase> { };

TEST_P(PolarEntryTest, DistanceAndAngleFromTheLastPoint)
{
    const PolarCase& c = GetParam();
    app->SetMathematicalAngle(c.mathematical);
    doc->SetDrawingUnit(2.0);
    Command(kLine);
    // Each case clicks elsewhere: two presses at one place in quick
    // succession make a double click.
    const QPoint at(100 + 12 * c.place, 110);
    Click(at);
    ASSERT_EQ(doc->GetInputPointCount(), 1);
    const CPoint3D first = CommandPoints().at(0);
    std::string shownAngle;
    WhenDialogShows([&](CDialog& dialog) {
        shownAngle = TextOf(dialog, 3026);
        TypeInto(dialog, 3025, c.distance);
        TypeInto(dialog, 3026, c.angle);
        PressEnter(dialog);
    });
    Command(kPointPolar);

    EXPECT_EQ(shownAngle, c.shownAngle);
    // The Line took the point as its last one.
    CPoint3D last;
    ASSERT_TRUE(doc->GetCommandLastPoint(&last));
    ExpectPoint(last, first.x + 2.0 * c.dx, first.y + 2.0 * c.dy);
    // The distance is remembered for the next polar entry, the angle not.
    EXPECT_DOUBLE_EQ(app->GetPolarDistance(), std::atof(c.distance));
}

const double kCos40 = 10.0 * std::cos(40.0 * 3.1415926535898 / 180.0);
const double kSin40 = 10.0 * std::sin(40.0 * 3.1415926535898 / 180.0);

INSTANTIATE_TEST_SUITE_P(Conventions, PolarEntryTest,
    ::testing::Values(
        PolarCase { "AngleZeroIsEastWithMathematicalAngles", 1, "10", "0", "0", 10.0, 0.0, 0 },
        PolarCase { "AngleZeroIsNorthOtherwiseAndTheDialogOpensShowing90", 0, "10", "0", "90", 0.0,
            10.0, 1 },
        PolarCase { "FourHundredDegreesWrapToForty", 1, "10", "400", "0", kCos40, kSin40, 2 },
        PolarCase { "MinusFourHundredWrapToMinusForty", 1, "10", "-400", "0", kCos40, -kSin40, 3 }),
    [](const ::testing::TestParamInfo<PolarCase>& info) { return std::string(info.param.name); });

TEST_F(PointEntryTest, PolarWithNoPointYetMeasuresFromTheOriginPoint)
{
    doc->SetDrawingUnit(1.0);
    Command(kLine);
    WhenDialogShows([&](CDialog& dialog) {
        TypeInto(dialog, 3025, "3");
        TypeInto(dialog, 3026, "90");
        PressEnter(dialog);
    });
    Command(kPointPolar);
    const std::vector<CPoint3D> points = CommandPoints();
    ASSERT_EQ(points.size(), 1u);
    ExpectPoint(points[0], origin.x, origin.y + 3.0);
}

TEST_F(PointEntryTest, MoveCursorOnlyMovesTheCursorAndSetsNoPoint)
{
    doc->SetDrawingUnit(10.0);
    Command(kLine);
    Click(QPoint(150, 150));
    ASSERT_EQ(doc->GetInputPointCount(), 1);
    WhenDialogShows([&](CDialog& dialog) {
        TypeInto(dialog, 3019, "3");
        TypeInto(dialog, 3020, "4");
        ToggleCheck(dialog, 6115);
        PressEnter(dialog);
    });
    Command(kPointXY);

    EXPECT_EQ(doc->GetCurrentCommand(), kLine);
    EXPECT_EQ(CommandPoints().size(), 1u);
    // The cursor sits on the device unit nearest the point.
    const CPoint3D cursor = view->GetCurrentPoint();
    EXPECT_NEAR(cursor.x, origin.x + 30.0, Pixel());
    EXPECT_NEAR(cursor.y, origin.y + 40.0, Pixel());
}

TEST_F(PointEntryTest, AnEmptiedFieldKeepsTheDialogOpenUntilItHoldsANumberAgain)
{
    doc->SetDrawingUnit(1.0);
    Command(kLine);
    bool stayedOpen = false;
    bool xFocused = false;
    std::string xAfterRefusal;
    WhenDialogShows([&](CDialog& dialog) {
        TypeInto(dialog, 3020, "5");
        TypeInto(dialog, 3019, "");
        PressEnter(dialog);
        stayedOpen = ShownModalDialog() == &dialog;
        xFocused = CWnd::GetFocus() == dialog.GetDlgItem(3019);
        xAfterRefusal = TextOf(dialog, 3019);
        // The previous X is back; a second OK takes it.
        PressEnter(dialog);
    });
    Command(kPointXY);

    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(xFocused);
    EXPECT_EQ(xAfterRefusal, "0.00");
    // No message for an empty field.
    EXPECT_TRUE(messages.requests().empty());
    const std::vector<CPoint3D> points = CommandPoints();
    ASSERT_EQ(points.size(), 1u);
    ExpectPoint(points[0], origin.x, origin.y + 5.0);
}

TEST_F(PointEntryTest, TextThatIsNotANumberShowsTheRangeMessageAndKeepsTheDialogOpen)
{
    doc->SetDrawingUnit(1.0);
    Command(kLine);
    bool stayedOpen = false;
    WhenDialogShows([&](CDialog& dialog) {
        TypeInto(dialog, 3019, "abc");
        // A click into Y leaves X, which puts the focus back in itself;
        // X is typed again, then Y.
        test_support::UserClickInto(EditOf(dialog, 3020));
        stayedOpen = ShownModalDialog() == &dialog;
        EXPECT_EQ(CWnd::GetFocus(), dialog.GetDlgItem(3019));
        TypeInto(dialog, 3019, "1");
        TypeInto(dialog, 3020, "2");
        PressEnter(dialog);
    });
    Command(kPointXY);

    EXPECT_TRUE(stayedOpen);
    ASSERT_FALSE(messages.requests().empty());
    EXPECT_EQ(std::string(messages.requests()[0].text.GetString()),
        "Please enter a number between -10000000000.000 and 10000000000.000");
    const std::vector<CPoint3D> points = CommandPoints();
    ASSERT_EQ(points.size(), 1u);
    ExpectPoint(points[0], origin.x + 1.0, origin.y + 2.0);
}

TEST_F(PointEntryTest, RelativeFromTheMenuMeasuresFromTheOriginAndFromTheKeyFromTheCursor)
{
    doc->SetDrawingUnit(2.0);
    auto typeOffset = [](CDialog& dialog) {
        TypeInto(dialog, 3022, "1");
        TypeInto(dialog, 3023, "2");
        PressEnter(dialog);
    };

    // From the menu, with no point yet: the drawing's origin point.
    Command(kLine);
    Move(QPoint(300, 260));
    QApplication::processEvents();
    WhenDialogShows(typeOffset);
    Command(kPointRelative);
    std::vector<CPoint3D> points = CommandPoints();
    ASSERT_EQ(points.size(), 1u);
    ExpectPoint(points[0], origin.x + 2.0, origin.y + 4.0);
    EXPECT_EQ(app->GetRelativeFromLastPoint(), 0);

    // From the key, with no point yet: the cursor; the choice is kept.
    Command(kLine);
    ASSERT_EQ(doc->GetInputPointCount(), 0);
    Move(QPoint(340, 200));
    QApplication::processEvents();
    const CPoint3D cursor = view->GetCurrentPoint();
    WhenDialogShows(typeOffset);
    Command(kPointRelative, kFromKey);
    points = CommandPoints();
    ASSERT_EQ(points.size(), 1u);
    ExpectPoint(points[0], cursor.x + 2.0, cursor.y + 4.0);
    EXPECT_EQ(app->GetRelativeFromLastPoint(), 1);
}

TEST_F(PointEntryTest, CancelSetsNoPointAndTheLineGoesOn)
{
    Command(kLine);
    Click(QPoint(180, 180));
    const CPoint3D before = view->GetCurrentPoint();
    for (WORD command : { kPointXY, kPointRelative, kPointPolar }) {
        int seen = 0;
        WhenDialogShows(
            [&](CDialog& dialog) {
                TypeInto(dialog,
                    command == kPointPolar ? 3025 : (command == kPointXY ? 3019 : 3022), "7");
                PressEscape(dialog);
            },
            &seen);
        Command(command);
        EXPECT_EQ(seen, 1) << command;
        EXPECT_EQ(doc->GetCurrentCommand(), kLine) << command;
        EXPECT_EQ(CommandPoints().size(), 1u) << command;
        ExpectPoint(view->GetCurrentPoint(), before.x, before.y);
    }
}

} // namespace
