// The ribbons of the 3-D solids, opened as their commands open them and used
// with the mouse and the keyboard: the shade and direction buttons, their
// tips, the donut's tube radius and the sweep's cross section.
#include "ui/dialogs/ribbons/solid_ribbons.h"

#include "edit_ribbon_support.h"

#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QToolTip>

#include <ostream>

namespace {

// Opens the ribbons of commands 10673 to 10679 and checks their layout, buttons, tips and radius
// fields. Most tests seed the application's settings first, because a ribbon fills its fields and
// button states from them as it opens; they then type or click, and read the result from the
// ribbon, the settings, the posted commands or the messages. RibbonTest cases open a ribbon
// directly and store its fields with ReadBack. RibbonCommandTest cases go through Start and the
// application's ReadCommandRibbon instead, so the same limits are checked along the path a running
// command takes.
struct SolidTemplate {
    WORD command;
    UINT templateId;
    std::vector<int> controls;
};
void PrintTo(const SolidTemplate& row, std::ostream* os)
{
    *os << "command " << row.command << " template " << row.templateId;
}

class SolidRibbonTemplates : public RibbonTest,
                             public ::testing::WithParamInterface<SolidTemplate> { };

TEST_P(SolidRibbonTemplates, ControlsStandAtTheirDialogUnits)
{
    // The resolution is fixed before the ribbon opens, so that the pixel positions compared with
    // dialog units do not depend on the screen.
    SetScreenDpi(96);
    const SolidTemplate& row = GetParam();
    ASSERT_NE(Open(row.command), nullptr);
    ExpectControlsAtTheirDialogUnits(*Dialog(), row.templateId, row.controls);
}

// Commands 10673 to 10677 share template 30750, so controls 1 and 2 are listed just once for it,
// in the first row.
INSTANTIATE_TEST_SUITE_P(Solids, SolidRibbonTemplates,
    ::testing::Values(SolidTemplate { 10673, 30750, { 7091, 7092, 1, 2 } },
        SolidTemplate { 10674, 30750, { 7091, 7092 } },
        SolidTemplate { 10675, 30750, { 7091, 7092 } },
        SolidTemplate { 10676, 30750, { 7091, 7092 } },
        SolidTemplate { 10677, 30750, { 7091, 7092 } },
        SolidTemplate { 10678, 30725, { 7091, 7092, 6977, 1, 2 } },
        SolidTemplate { 10679, 4185, { 6977, 6976, 6978, 1153, 1, 2 } }),
    [](const auto& info) { return "command" + std::to_string(info.param.command); });

using SolidRibbonTest = RibbonTest;

TEST_F(SolidRibbonTest, OnlyTheSolidsOpenTheseRibbons)
{
    // 10672 and 10680 are the neighbours on either side of the range 10673 to 10679; a null result
    // means no ribbon is made for them.
    EXPECT_EQ(MakeSolidRibbon(10672, nullptr), nullptr);
    EXPECT_EQ(MakeSolidRibbon(10680, nullptr), nullptr);
    EXPECT_NE(dynamic_cast<CDonutRibbon*>(MakeSolidRibbon(10678, nullptr).get()), nullptr);
    EXPECT_NE(dynamic_cast<CCrossSectionRibbon*>(MakeSolidRibbon(10679, nullptr).get()), nullptr);
}

TEST_F(SolidRibbonTest, ShadeButtonTwiceLeavesTheFlagAndPostsTheShadedCommandTwice)
{
    app.currentFillMode = 1;
    auto* solids = Open<C3DViewRibbon>(10675);
    ASSERT_NE(solids, nullptr);
    EXPECT_EQ(solids->m_shaded, 1);
    // Taken while the button is down, as the reference for both later pictures: different after
    // one click, identical after two.
    const QImage pushed = Control(7092)->grab().toImage();

    Click(7092);
    EXPECT_EQ(solids->m_shaded, 0);
    EXPECT_EQ(frame.posted, std::vector<WORD> { 10866 });
    // Pending events run before the button is grabbed again, so the picture shows the state after
    // the click.
    ProcessPending();
    // Raised again once solids are no longer made shaded.
    EXPECT_NE(Control(7092)->grab().toImage(), pushed);

    Click(7092);
    EXPECT_EQ(solids->m_shaded, 1);
    EXPECT_EQ(frame.posted, (std::vector<WORD> { 10866, 10866 }));
    // The ribbon only asks: the frame toggles the setting itself.
    EXPECT_EQ(app.GetCurrentFillMode(), 1);
    ProcessPending();
    EXPECT_EQ(Control(7092)->grab().toImage(), pushed);

    Click(7091);
    // The list of posted commands is not cleared between clicks, so the view direction's 10867
    // follows the two 10866 entries.
    EXPECT_EQ(frame.posted, (std::vector<WORD> { 10866, 10866, 10867 }));
}

TEST_F(SolidRibbonTest, WireFrameCreationShowsTheShadeButtonRaised)
{
    app.currentFillMode = 0;
    auto* solids = Open<C3DViewRibbon>(10673);
    ASSERT_NE(solids, nullptr);
    EXPECT_EQ(solids->m_shaded, 0);
    // The pictures are drawn on the buttons: inside the edge there is more
    // than the button face.
    for (int id : { 7091, 7092 }) {
        const QImage image = Control(id)->grab().toImage();
        // The pixel at (3, 3), just inside the edge, stands for the button face. Pixels that
        // differ from it count as ink, and more than 20 are needed, so a blank button fails.
        const QRgb face = image.pixel(3, 3);
        int inked = 0;
        for (int y = 3; y < image.height() - 3; ++y)
            for (int x = 3; x < image.width() - 3; ++x)
                inked += image.pixel(x, y) != face ? 1 : 0;
        EXPECT_GT(inked, 20) << "button " << id;
    }
}

TEST_F(SolidRibbonTest, HoveringOverTheButtonsShowsTheirTips)
{
    ASSERT_NE(Open(10676), nullptr);
    for (const auto& [id, tip] : { std::pair { 7091, "Change viewing direction" },
             std::pair { 7092, "Wireframe or Shading" } }) {
        QWidget* button = Control(id);
        ASSERT_NE(button, nullptr);
        const QPoint inside(button->width() / 2, button->height() / 2);
        test_support::UserMove(button, inside);
        // The tip event is sent by hand at the button's centre, so the test need not wait for the
        // hover delay.
        QHelpEvent hover(QEvent::ToolTip, inside, button->mapToGlobal(inside));
        QApplication::sendEvent(button, &hover);
        EXPECT_EQ(QToolTip::text().toStdString(), tip) << "button " << id;
    }
    // The hidden OK and Cancel buttons have no tip.
    CString text;
    EXPECT_FALSE(dynamic_cast<C3DViewRibbon*>(ribbon.get())->GetToolTipText(1, text));
    EXPECT_FALSE(dynamic_cast<C3DViewRibbon*>(ribbon.get())->GetToolTipText(2, text));
    QToolTip::hideText();
}

TEST_F(SolidRibbonTest, DonutTubeRadiusTypedAndConfirmedIsStoredAsTyped)
{
    app.SetCrossSectionRadius(0.25);
    auto* donut = Open<CDonutRibbon>(10678);
    ASSERT_NE(donut, nullptr);
    EXPECT_EQ(Text(6977), "0.25");

    // 5 is more than a third of the sweep's major radius (6): the donut does
    // not limit its tube by it.
    Type(6977, "5");
    // Enter hands the focus back to the view once; the typed value is checked in the settings
    // after ReadBack.
    Key(6977, Qt::Key_Return);
    EXPECT_EQ(view.focusTaken, 1);
    ASSERT_TRUE(ReadBack());
    EXPECT_DOUBLE_EQ(app.GetCrossSectionRadius(), 5.0);
    EXPECT_EQ(Text(6977), "5.00");
    EXPECT_TRUE(messages.requests().empty());

    // A radius below 0 is refused and the last good one stays.
    Type(6977, "-1");
    // The failed read shows one message, leaves the setting at 5 and puts 5.00 back in the field
    // in place of -1.
    EXPECT_FALSE(ReadBack());
    EXPECT_EQ(messages.requests().size(), 1u);
    EXPECT_DOUBLE_EQ(app.GetCrossSectionRadius(), 5.0);
    EXPECT_EQ(Text(6977), "5.00");
    // The exchange held the frame's guard and gave it back.
    EXPECT_GT(frame.guardsTaken, 0);
    EXPECT_FALSE(frame.guard);
}

TEST_F(SolidRibbonTest, DonutTubeRadiusLeftIsTakenAtOnce)
{
    app.SetCrossSectionRadius(0.25);
    auto* donut = Open<CDonutRibbon>(10678);
    ASSERT_NE(donut, nullptr);
    Type(6977, "1.5");
    // Tab moves the focus out of the field, and that alone brings 1.5 into the ribbon's member:
    // there is no ReadBack here.
    Key(6977, Qt::Key_Tab);
    EXPECT_DOUBLE_EQ(donut->m_tubeRadius, 1.5);
}

TEST_F(SolidRibbonTest, CrossSectionIsAtMostAThirdOfTheMajorRadius)
{
    app.SetCrossSectionRadius(1.0);
    app.SetEllipseMajorRadius(6.0);
    app.SetEllipseMinorRadius(3.0);
    auto* sweep = Open<CCrossSectionRibbon>(10679);
    ASSERT_NE(sweep, nullptr);
    EXPECT_EQ(Text(6977), "1.00");
    EXPECT_EQ(Text(6976), "6.00");
    EXPECT_EQ(Text(6978), "3.00");

    // With a major radius of 6 the limit is 6 / 3 = 2, so the 3 typed here is cut to 2 in the
    // member, the field and the setting, and the read still succeeds.
    Type(6977, "3");
    Click(1153);
    ASSERT_TRUE(ReadBack());
    EXPECT_DOUBLE_EQ(sweep->m_crossSectionRadius, 2.0);
    EXPECT_EQ(Text(6977), "2.00");
    EXPECT_DOUBLE_EQ(app.GetCrossSectionRadius(), 2.0);
    EXPECT_EQ(app.GetAlongCurve(), 1);

    // A larger ellipse lets a larger section through.
    Type(6976, "12");
    // 3.5 is over the old limit of 2 but under the new one, 12 / 3 = 4. It passes only if the
    // limit comes from the major radius typed along with it, not from the stored 6.
    Type(6977, "3.5");
    ASSERT_TRUE(ReadBack());
    EXPECT_DOUBLE_EQ(app.GetCrossSectionRadius(), 3.5);
    EXPECT_DOUBLE_EQ(app.GetEllipseMajorRadius(), 12.0);
}

TEST_F(SolidRibbonTest, CrossSectionSettingIsLimitedWhenTheSweepStarts)
{
    app.SetCrossSectionRadius(5.0);
    app.SetEllipseMajorRadius(12.0);
    ASSERT_NE(Open(10679), nullptr);
    EXPECT_EQ(Text(6977), "4.00");
    // Opening alone lowers the stored setting from 5 to 12 / 3 = 4; nothing has been typed or read
    // back.
    EXPECT_DOUBLE_EQ(app.GetCrossSectionRadius(), 4.0);
}

// --- Through the command machinery ---------------------------------------------

using SolidRibbonCommands = RibbonCommandTest;

TEST_F(SolidRibbonCommands, DonutTubeRadiusTypedIsStoredOnEnter)
{
    app->SetCrossSectionRadius(0.25);
    ASSERT_NE(Start(10678), nullptr);
    EXPECT_EQ(Text(6977), "0.25");
    Type(6977, "5");
    // The application reads the field itself here and returns 1 when the value is taken. As in the
    // direct test, 5 goes through without a limit or a message.
    EXPECT_EQ(app->ReadCommandRibbon(doc, 10678, nullptr, nullptr, 0, nullptr, nullptr), 1);
    EXPECT_DOUBLE_EQ(app->GetCrossSectionRadius(), 5.0);
    EXPECT_TRUE(messages.requests().empty());
}

TEST_F(SolidRibbonCommands, SweepShowsItsCrossSectionLimitedAndStoresItLimited)
{
    app->SetCrossSectionRadius(5.0);
    app->SetEllipseMajorRadius(12.0);
    ASSERT_NE(Start(10679), nullptr);
    EXPECT_EQ(Text(6977), "4.00");
    Type(6976, "6");
    // 3 would fit the limit of 4 the sweep started with, but the major radius just typed makes it
    // 6 / 3 = 2, and 2 is what gets stored.
    Type(6977, "3");
    EXPECT_EQ(app->ReadCommandRibbon(doc, 10679, nullptr, nullptr, 0, nullptr, nullptr), 1);
    EXPECT_DOUBLE_EQ(app->GetCrossSectionRadius(), 2.0);
    EXPECT_DOUBLE_EQ(app->GetEllipseMajorRadius(), 6.0);
}

TEST_F(SolidRibbonCommands, SolidsShowThePictureButtons)
{
    // The five commands start one after another in the same application, so each start also has to
    // replace the ribbon of the one before.
    for (WORD solid : { 10673, 10674, 10675, 10676, 10677 }) {
        CCommandRibbonDialog* dialog = Start(solid);
        ASSERT_NE(dialog, nullptr) << solid;
        EXPECT_EQ(UINT(dialog->GetTemplate()->id), 30750u);
        EXPECT_NE(dialog->GetDlgItem(7091), nullptr);
        EXPECT_NE(dialog->GetDlgItem(7092), nullptr);
    }
}

} // namespace
