// The hatch pattern dialog, the fill and 3-D effect ribbons and the
// extrusion ribbon in a running program, used as a person uses them.
#include "dialog_app_fixture.h"

#include "context/app_context.h"
#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "geometry/type_codes.h"
#include "platform/dialog_controls.h"
#include "ui/dialogs/ribbons/fill_ribbons.h"
#include "ui/dialogs/styles/hatch_pattern_dlg.h"

#include <QListWidget>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <ostream>
#include <string>

namespace {

// The initialiser runs before main, so the Qt environment is registered by the time the tests
// start. The variable exists only to make that call happen and is not read again.
[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

constexpr WORD kPatternFill = 10481;
constexpr WORD kGradientFill = 10480;
constexpr WORD kWireframeEffect = 10482;
constexpr WORD kGradientEffect = 10484;
constexpr WORD kExtrude = 15435;
constexpr WORD kUndo = 57643;
constexpr WORD kRectangle = 10029;
constexpr WORD kEsc = 10070;
// Serves as the row to click in the pattern list and as the pattern number expected afterwards, so
// the two numberings have to agree.
constexpr int kWinCross = 5;

// Gives null both when the id has no control and when the control is not a CDialogControl, since
// dynamic_cast passes null through. Callers test the result or hand it to a cast that accepts
// null.
QWidget* ControlWidget(CWnd& parent, int id)
{
    auto* control = dynamic_cast<CDialogControl*>(parent.GetDlgItem(id));
    return control ? control->GetControlWidget() : nullptr;
}

class FillRibbonWindowTest : public DialogAppTest {
protected:
    // A square from widget (300, 200) to (500, 400), drawn with the
    // Rectangle command and selected; its id.
    int Square()
    {
        Command(kRectangle);
        Drag(QPoint(300, 200), QPoint(500, 400), 6);
        Command(kEsc);
        QApplication::processEvents();
        const std::vector<CEntity*> list = Entities();
        // 0 tells the caller that nothing was drawn; the first test asserts an id above 0 before
        // it goes on.
        if (list.empty())
            return 0;
        // Clicks inside the square only when the drawing left nothing selected, so that an
        // existing selection is not disturbed.
        if (doc->CountSelected() == 0)
            Click(QPoint(300, 300));
        QApplication::processEvents();
        return list.back()->GetID();
    }
    // Lets pending events run first, so that a ribbon still on its way up is found. The result is
    // null when no ribbon is open or when it is of another class.
    template <class Ribbon> Ribbon* RibbonShown()
    {
        QApplication::processEvents();
        return dynamic_cast<Ribbon*>(doc->GetCommandRibbon());
    }
    // Dark pixels inside the square, its edges left out.
    static int InkInside(const QImage& picture)
    {
        // The 15 pixels left out on each side keep the outline from being counted. The remaining
        // area is 170 by 170, the figure the hatch test uses for its limits.
        int ink = 0;
        for (int y = 215; y < 385; ++y)
            for (int x = 315; x < 485; ++x)
                if (qGray(picture.pixel(x, y)) < 128)
                    ++ink;
        return ink;
    }
    // The Hatch dialog opened from the ribbon's preview button; `act` runs
    // on it while it is up.
    void OpenHatchDialog(CPatternFillRibbon& ribbon, std::function<void(CDialog&)> act)
    {
        // The action has to be registered before the button is pressed, because it runs while the
        // dialog is up. Each action must also close the dialog, with Enter or Escape, for the test
        // to go on.
        int seen = 0;
        WhenDialogShows(std::move(act), &seen);
        test_support::UserPressButton(ControlWidget(ribbon, CPatternFillRibbon::IDC_PREVIEW));
        QApplication::processEvents();
        // Counts the dialogs, so none and a second one are both failures. An ASSERT in a helper
        // leaves only the helper; the calling test continues.
        ASSERT_EQ(seen, 1);
    }
    static void ChoosePattern(CDialog& dialog, int number)
    {
        auto* list
            = qobject_cast<QListWidget*>(ControlWidget(dialog, CHatchPatternDlg::IDC_PATTERNS));
        ASSERT_NE(list, nullptr);
        // The item's rectangle is in viewport coordinates, so the click goes to the viewport and
        // not to the list widget itself.
        test_support::UserClick(
            list->viewport(), list->visualItemRect(list->item(number)).center());
    }
};

TEST_F(FillRibbonWindowTest, AHatchChosenInTheDialogFillsTheSquareAndUndoTakesItAway)
{
    const int square = Square();
    ASSERT_GT(square, 0);
    EXPECT_EQ(doc->CountSelected(), 1);
    Command(kPatternFill);
    auto* ribbon = RibbonShown<CPatternFillRibbon>();
    ASSERT_NE(ribbon, nullptr);
    // Filled while the dialog is up, because its controls can no longer be asked once it has
    // closed.
    std::string name;
    OpenHatchDialog(*ribbon, [&](CDialog& dialog) {
        ChoosePattern(dialog, kWinCross);
        name = TextOf(dialog, CHatchPatternDlg::IDC_NAME);
        PressEnter(dialog);
    });
    EXPECT_EQ(name, "WIN_CROSS");
    EXPECT_EQ(ribbon->m_patternNumber, kWinCross);
    EXPECT_EQ(TextOf(*ribbon, CPatternFillRibbon::IDC_NAME), "WIN_CROSS");
    // Measured after the pattern is chosen but before the square is clicked: choosing alone fills
    // nothing, and this is the state Undo has to bring back.
    const int before = InkInside(Shown());

    Click(QPoint(300, 300));
    const QImage filled = Shown();
    EXPECT_EQ(app->GetPatternNumber(), kWinCross);
    // The square was drawn solid in the current fill; the cross hatch
    // leaves most of it paper.
    EXPECT_NE(InkInside(filled), before);
    // Of the 28900 pixels counted, more than 1445 and fewer than 14450 must be dark. That rules
    // out an empty square as well as a solid one without fixing the exact pixels of the hatch.
    EXPECT_GT(InkInside(filled), 170 * 170 / 20);
    EXPECT_LT(InkInside(filled), 170 * 170 / 2);

    // The fill command is left first, so that Undo acts on the finished fill.
    Key(Qt::Key_Escape);
    Command(kUndo);
    EXPECT_EQ(InkInside(Shown()), before);
}

TEST_F(FillRibbonWindowTest, AValueTypedAndConfirmedWithEnterReachesTheRibbon)
{
    Command(kPatternFill);
    auto* ribbon = RibbonShown<CPatternFillRibbon>();
    ASSERT_NE(ribbon, nullptr);
    OpenHatchDialog(*ribbon, [&](CDialog& dialog) {
        // The field is not left before Enter is pressed, so Enter has to take the typed text as
        // well as close the dialog.
        TypeInto(dialog, CHatchPatternDlg::IDC_ANGLE, "30");
        PressEnter(dialog);
    });
    EXPECT_DOUBLE_EQ(ribbon->m_angle, 30.0);
}

TEST_F(FillRibbonWindowTest, CancelLeavesTheRibbonAsItWas)
{
    // Both starting values differ from what is chosen in the dialog, so a change that slipped
    // through Escape would be seen.
    app->SetPatternNumber(1);
    app->SetPatternAngle(10.0);
    Command(kPatternFill);
    auto* ribbon = RibbonShown<CPatternFillRibbon>();
    ASSERT_NE(ribbon, nullptr);
    OpenHatchDialog(*ribbon, [&](CDialog& dialog) {
        ChoosePattern(dialog, kWinCross);
        TypeInto(dialog, CHatchPatternDlg::IDC_ANGLE, "45");
        PressEscape(dialog);
    });
    EXPECT_EQ(ribbon->m_patternNumber, 1);
    EXPECT_DOUBLE_EQ(ribbon->m_angle, 10.0);
    EXPECT_EQ(TextOf(*ribbon, CPatternFillRibbon::IDC_NAME), "WIN_HORIZONTAL");
}

// Clicks on the angle spin in quick succession redraw the preview once, a
// moment after the last one.
TEST_F(FillRibbonWindowTest, SpinClicksRedrawThePreviewOnceAfterThey)
{
    app->SetPatternAngle(0.0);
    Command(kPatternFill);
    auto* ribbon = RibbonShown<CPatternFillRibbon>();
    ASSERT_NE(ribbon, nullptr);
    // The -1 marks a count that was never taken. If the action did not run, the last comparison
    // would set -1 against 0 and fail.
    int drawsAfterClicks = -1, drawsBefore = -1, drawsLater = -1;
    std::string angle;
    OpenHatchDialog(*ribbon, [&](CDialog& dialog) {
        auto& hatch = static_cast<CHatchPatternDlg&>(dialog);
        // Lets the first painting finish, so that it is part of the starting count and not
        // mistaken for a redraw caused by the clicks.
        QApplication::processEvents();
        drawsBefore = hatch.GetPreviewDrawCount();
        const QList<QToolButton*> arrows
            = ControlWidget(dialog, CHatchPatternDlg::IDC_ANGLE_SPIN)->findChildren<QToolButton*>();
        ASSERT_EQ(arrows.size(), 2);
        // The first of the two arrows raises the value. Three presses from 0 give 6, so each one
        // adds 2.
        for (int i = 0; i < 3; ++i)
            test_support::UserPressButton(arrows[0]);
        // Read straight after the clicks, before the delay has passed, so the count must still be
        // the starting one.
        drawsAfterClicks = hatch.GetPreviewDrawCount();
        angle = TextOf(dialog, CHatchPatternDlg::IDC_ANGLE);
        const bool redrawn
            = QTest::qWaitFor([&] { return hatch.GetPreviewDrawCount() > drawsBefore; }, 5000);
        EXPECT_TRUE(redrawn);
        // Once the first redraw has come, two more delays are waited out. A second redraw, one for
        // each click for instance, would show in this count.
        QTest::qWait(2 * int(CHatchPatternDlg::kPreviewDelayMs));
        drawsLater = hatch.GetPreviewDrawCount();
        PressEnter(dialog);
    });
    EXPECT_EQ(drawsAfterClicks, drawsBefore);
    EXPECT_EQ(drawsLater, drawsBefore + 1);
    // Only the first digit is compared, so the number of decimals in the field does not matter;
    // the ribbon's member is checked exactly.
    EXPECT_EQ(angle.substr(0, 1), "6");
    EXPECT_DOUBLE_EQ(ribbon->m_angle, 6.0);
}

TEST_F(FillRibbonWindowTest, TheGradientRibbonShowsItsColoursAndTheRampBetweenThem)
{
    app->SetGradientColor1(PaletteColor(255, 0, 0));
    app->SetGradientColor2(PaletteColor(0, 0, 255));
    Command(kGradientFill);
    auto* ribbon = RibbonShown<CGradientRibbon>();
    ASSERT_NE(ribbon, nullptr);
    EXPECT_EQ(ribbon->m_startColor, PaletteColor(255, 0, 0));
    QWidget* ramp = ControlWidget(*ribbon, CColorRampRibbon::IDC_RAMP);
    ASSERT_NE(ramp, nullptr);
    // Sampled at half height, 4 pixels in from each end, so that the very edge of the widget is
    // not read. The middle is allowed 8 steps either way, as the widget's width need not put it at
    // an exact half.
    const QImage picture = ramp->grab().toImage();
    const int y = picture.height() / 2;
    // The left is red, the right blue, the middle in between.
    EXPECT_GT(qRed(picture.pixel(4, y)), 200);
    EXPECT_GT(qBlue(picture.pixel(picture.width() - 5, y)), 200);
    const QRgb middle = picture.pixel(picture.width() / 2, y);
    EXPECT_NEAR(qRed(middle), 128, 8);
    EXPECT_NEAR(qBlue(middle), 127, 8);
}

TEST(GradientRamp, RedToBlueOver100PixelsIsHalfWayAtColumn50)
{
    // Half of 255 is 127.5: blue rises to 127 and red falls by the same 127 to 128. At column 0
    // the start colour comes out unchanged.
    const COLORREF c = GradientRampColor(RGB(255, 0, 0), RGB(0, 0, 255), 50, 100);
    EXPECT_EQ(c, PaletteColor(128, 0, 127));
    EXPECT_EQ(GradientRampColor(RGB(255, 0, 0), RGB(0, 0, 255), 0, 100), PaletteColor(255, 0, 0));
}

TEST_F(FillRibbonWindowTest, TheEffectColoursShowOnlyForTheGradientEffect)
{
    Command(kWireframeEffect);
    auto* wire = RibbonShown<C3DEffectRibbon>();
    ASSERT_NE(wire, nullptr);
    // Both commands open C3DEffectRibbon, so the class alone does not tell whether the colours are
    // shown; the command does.
    EXPECT_FALSE(ControlWidget(*wire, CColorRampRibbon::IDC_START)->isVisible());
    Key(Qt::Key_Escape);
    QApplication::processEvents();
    Command(kGradientEffect);
    auto* gradient = RibbonShown<C3DEffectRibbon>();
    ASSERT_NE(gradient, nullptr);
    EXPECT_TRUE(ControlWidget(*gradient, CColorRampRibbon::IDC_START)->isVisible());
}

// The extrusion ribbon's scale is the far end's scale of the next
// extrusion.
TEST_F(FillRibbonWindowTest, TheExtrusionScaleChangesTheNextExtrusion)
{
    app->SetExtrudeVaryingScale(0);
    const auto extrudeWith = [&](const char* scale) {
        // A new square is drawn for each run, and its id is the mark: the extrusion made
        // afterwards must have a higher one.
        const int square = Square();
        Command(kExtrude);
        auto* ribbon = RibbonShown<CExtrudeRibbon>();
        // An ASSERT cannot be used in a lambda that returns a value, so the failure is recorded
        // here and the 0 returned below makes the later comparisons fail too.
        EXPECT_NE(ribbon, nullptr);
        if (!ribbon)
            return 0.0;
        auto* field = qobject_cast<QLineEdit*>(ControlWidget(*ribbon, CExtrudeRibbon::IDC_SCALE));
        test_support::UserClickInto(field);
        // Dragging over the old text selects it, so the typed scale replaces it and is not added
        // to it.
        test_support::UserDragOverText(field);
        test_support::UserType(field, scale);
        test_support::UserKeyInto(field, Qt::Key_Return);
        QApplication::processEvents();
        Click(QPoint(400, 300));
        Click(QPoint(600, 300));
        Key(Qt::Key_Return);
        QApplication::processEvents();
        // The made grid's width: the far section grows with the scale.
        std::vector<CEntity*> list = Entities();
        CEntity* grid = list.empty() ? nullptr : list.back();
        EXPECT_TRUE(grid && grid->GetID() > square);
        if (!grid || grid->GetID() <= square)
            return 0.0;
        CPoint3D low, high;
        // The extrusion runs along x, from 400 to 600, so the height in y shows the size of its
        // sections.
        grid->GetExtents(low, high);
        return high.y - low.y;
    };
    const double plain = extrudeWith("1");
    const double doubled = extrudeWith("2");
    EXPECT_GT(plain, 0.0);
    // The limit stays well under the factor of two typed, so small differences in the drawn
    // squares do not fail the test.
    EXPECT_GT(doubled, plain * 1.5);
    // Without a varying scale every point has the scale confirmed.
    const std::vector<float>& block = GetFrameContext().GetExtrudeScales();
    // The size is checked first because the count below runs over 200 elements. All of them must
    // hold the 2 of the second run.
    ASSERT_GE(block.size(), 200u);
    EXPECT_EQ(std::count(block.begin(), block.begin() + 200, 2.0f), 200);
}

// Perpendicular Extrude is offered exactly while the extrusion goes along a
// curve.
TEST_F(FillRibbonWindowTest, PerpendicularFollowsAlongACurve)
{
    // Starts switched off, so the first press turns it on and the second off again. The dependent
    // box is checked after each press.
    app->SetExtrudeAlongCurve(0);
    Square();
    Command(kExtrude);
    auto* ribbon = RibbonShown<CExtrudeRibbon>();
    ASSERT_NE(ribbon, nullptr);
    CWnd* perpendicular = ribbon->GetDlgItem(CExtrudeRibbon::IDC_PERPENDICULAR);
    ASSERT_NE(perpendicular, nullptr);
    EXPECT_FALSE(perpendicular->IsWindowEnabled());
    test_support::UserPressButton(ControlWidget(*ribbon, CExtrudeRibbon::IDC_ALONG_CURVE));
    EXPECT_TRUE(perpendicular->IsWindowEnabled());
    test_support::UserPressButton(ControlWidget(*ribbon, CExtrudeRibbon::IDC_ALONG_CURVE));
    EXPECT_FALSE(perpendicular->IsWindowEnabled());
    Key(Qt::Key_Escape);
}

TEST_F(FillRibbonWindowTest, APointNumberPastTheBlockEditsTheLastPoint)
{
    app->SetExtrudeVaryingScale(1);
    // 250 lies past the 200 scales of the block, so the ribbon has to settle on the last one.
    SetExtrudePointSetting(250);
    GetFrameContext().GetExtrudeScales().assign(200, 1.0f);
    // The only scale that differs, so "3.50" in the field proves that index 199 is being edited.
    // The ribbon's own point number then reads 198.
    GetFrameContext().GetExtrudeScales()[199] = 3.5f;
    Square();
    Command(kExtrude);
    auto* ribbon = RibbonShown<CExtrudeRibbon>();
    ASSERT_NE(ribbon, nullptr);
    EXPECT_EQ(TextOf(*ribbon, CExtrudeRibbon::IDC_SCALE), "3.50");
    EXPECT_EQ(ribbon->m_pointNumber, 198);
    Key(Qt::Key_Escape);
    // The point setting lives outside the fixture, so it is put back for the tests that follow.
    SetExtrudePointSetting(0);
}

} // namespace

namespace {

// The 3-D effect angle is read from -98 to 98 (not only up to a right
// angle): 95 is taken, 99 shows the range message and Enter waits.
struct EffectAngleCase {
    const char* name;
    const char* typed;
    // Decides all three expectations: the result of the read, whether a message appears and which
    // angle the ribbon holds afterwards.
    bool taken;
};
void PrintTo(const EffectAngleCase& c, std::ostream* os)
{
    *os << c.name;
}

class EffectAngles : public DialogAppTest,
                     public ::testing::WithParamInterface<EffectAngleCase> { };

TEST_P(EffectAngles, AreReadWithinTheirRange)
{
    // None of the cases types 10, so finding it in the ribbon shows that the old angle was kept.
    app->SetEffectAngle(10.0);
    Command(10483);
    QApplication::processEvents();
    auto* ribbon = dynamic_cast<C3DEffectRibbon*>(doc->GetCommandRibbon());
    ASSERT_NE(ribbon, nullptr);
    auto* control = dynamic_cast<CDialogControl*>(ribbon->GetDlgItem(C3DEffectRibbon::IDC_ANGLE));
    auto* field = qobject_cast<QLineEdit*>(control->GetControlWidget());
    ASSERT_NE(field, nullptr);
    test_support::UserClickInto(field);
    test_support::UserDragOverText(field);
    test_support::UserType(field, GetParam().typed);
    // Calls the read directly, as Enter would need it to succeed; the comparison is with TRUE and
    // FALSE because the result is a BOOL.
    EXPECT_EQ(ribbon->ExchangeRibbon(TRUE), GetParam().taken ? TRUE : FALSE);
    EXPECT_EQ(messages.requests().empty(), GetParam().taken);
    EXPECT_DOUBLE_EQ(ribbon->m_angle, GetParam().taken ? std::stod(GetParam().typed) : 10.0);
}

// The lower end itself is taken, while 99 is just past the upper end of 98.
INSTANTIATE_TEST_SUITE_P(Range, EffectAngles,
    ::testing::Values(EffectAngleCase { "NinetyFive", "95", true },
        EffectAngleCase { "LowestEnd", "-98", true },
        EffectAngleCase { "NinetyNine", "99", false }),
    [](const ::testing::TestParamInfo<EffectAngleCase>& info) {
        return std::string(info.param.name);
    });

} // namespace

namespace {

// The Hatch dialog's fields: an angle is brought within a turn, a scale of
// 0 is refused with the range message and the old scale kept.
TEST_F(FillRibbonWindowTest, TheHatchFieldsWrapTheAngleAndRefuseAZeroScale)
{
    app->SetPatternAngle(0.0);
    app->SetPatternScale(2.0);
    Command(kPatternFill);
    auto* ribbon = RibbonShown<CPatternFillRibbon>();
    ASSERT_NE(ribbon, nullptr);
    std::string angle, scale;
    OpenHatchDialog(*ribbon, [&](CDialog& dialog) {
        TypeInto(dialog, CHatchPatternDlg::IDC_ANGLE, "400");
        // Tab leaves the field, and leaving is what wraps the value: 400 - 360 = 40. The text is
        // read before Enter closes the dialog.
        test_support::UserKeyInto(EditOf(dialog, CHatchPatternDlg::IDC_ANGLE), Qt::Key_Tab);
        angle = TextOf(dialog, CHatchPatternDlg::IDC_ANGLE);
        TypeInto(dialog, CHatchPatternDlg::IDC_SCALE, "0");
        test_support::UserKeyInto(EditOf(dialog, CHatchPatternDlg::IDC_SCALE), Qt::Key_Tab);
        scale = TextOf(dialog, CHatchPatternDlg::IDC_SCALE);
        // Enter goes through although the scale was refused, because the field shows the old good
        // value again by then.
        PressEnter(dialog);
    });
    EXPECT_EQ(angle.substr(0, 2), "40");
    ASSERT_FALSE(messages.requests().empty());
    // The 30 characters compared are the fixed start of the message, so the test does not depend
    // on how the limits are printed.
    EXPECT_EQ(messages.requests().front().text.Left(30), CString("Please enter a number between "));
    EXPECT_EQ(scale.substr(0, 1), "2");
    EXPECT_DOUBLE_EQ(ribbon->m_angle, 40.0);
    EXPECT_DOUBLE_EQ(ribbon->m_scale, 2.0);
}

} // namespace
