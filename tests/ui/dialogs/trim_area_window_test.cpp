// Trim Double Lines in the real program's windows: the menu starts it and
// shows its ribbon; "Select trim lines and area" chosen in the ribbon makes
// the command wait, after the area, for the four lines to be clicked.
#include "../../support/drawing_window.h"
#include "geometry/type_codes.h"
#include "platform/dialog_controls.h"
#include "ui/dialogs/ribbons/small_ribbons.h"

#include <QAbstractButton>

#include <cmath>
#include <vector>

namespace {

constexpr WORD kTrimDoubleLines = 10016;
constexpr int kLinesAndAreaRadio = 3482;

class TrimAreaWindowTest : public test_support::DrawingWindowTest {
protected:
    // Null when the command has no ribbon or another kind; the test handles pending events before
    // it asks.
    CTrimAreaRibbon* Ribbon() const
    {
        return dynamic_cast<CTrimAreaRibbon*>(doc->GetCommandRibbon());
    }
    int Line(std::vector<CPoint3D> points)
    {
        return NewEntity(kLineType, points.data(), int(points.size()));
    }
};

TEST_F(TrimAreaWindowTest, ChoosingLinesAndAreaInTheRibbonMakesTheCommandTakeTheFourLines)
{
    // Starts from the opposite setting, so that the 0 expected later can only come from the radio
    // button.
    app->SetTrimAreaOnly(1);
    const CPoint3D o = WorldAt(QPoint(500, 300));
    // The world length of 100 pixels. Sizes built on it keep their place on the screen at any
    // zoom: s is 100 pixels and w is 20.
    const double s = std::abs(WorldAt(QPoint(600, 300)).x - o.x);
    ASSERT_GT(s, 0.0);
    const double w = s / 5; // the double lines' width
    const auto at = [&](double x, double y) { return CPoint3D(o.x + x, o.y + y, 0); };
    // Two pairs of lines, each 400 pixels long and 20 apart, cross in a small square from (0, 0)
    // to (w, w).
    Line({ at(-2 * s, 0), at(2 * s, 0) });
    Line({ at(-2 * s, w), at(2 * s, w) });
    Line({ at(0, -2 * s), at(0, 2 * s) });
    Line({ at(w, -2 * s), at(w, 2 * s) });

    Command(kTrimDoubleLines);
    QApplication::processEvents();
    ASSERT_EQ(doc->GetCurrentCommand(), kTrimDoubleLines);
    ASSERT_NE(Ribbon(), nullptr);
    ASSERT_TRUE(Ribbon()->HasRibbonWindow());
    EXPECT_TRUE(Ribbon()->IsWindowVisible());
    auto* control = dynamic_cast<CDialogControl*>(Ribbon()->GetDlgItem(kLinesAndAreaRadio));
    ASSERT_NE(control, nullptr);
    auto* radio = qobject_cast<QAbstractButton*>(control->GetControlWidget());
    ASSERT_NE(radio, nullptr);
    test_support::UserPressButton(radio);
    EXPECT_TRUE(radio->isChecked());

    // The area runs from -w to 2w both ways, 60 pixels wide, so it encloses the crossing with a
    // margin of w on each side.
    Click(WidgetAt(at(-w, -w)));
    Click(WidgetAt(at(2 * w, 2 * w)));
    QApplication::processEvents();
    EXPECT_EQ(app->GetTrimAreaOnly(), 0);
    // The area alone must change nothing: the four lines are whole and the command still waits.
    EXPECT_EQ(Entities().size(), 4u);
    EXPECT_EQ(doc->GetCurrentCommand(), kTrimDoubleLines);

    // Each point lies 1.5 s out, beyond the area but short of the line's end at 2 s, where no
    // other pair crosses.
    for (const CPoint3D& onLine :
        { at(-1.5 * s, 0), at(-1.5 * s, w), at(0, -1.5 * s), at(w, -1.5 * s) })
        Click(WidgetAt(onLine));
    QApplication::processEvents();
    // Four lines become eight, as each is left in two pieces.
    EXPECT_EQ(Entities().size(), 8u);
    EXPECT_TRUE(messages.requests().empty());
}

} // namespace
