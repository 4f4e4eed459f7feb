// The measuring result dialogs used as a person uses them: the result shown
// in the formats chosen, recomputed as the lists and the acres box change,
// the formats kept by OK.
#include "ui/dialogs/inquiry_dlgs.h"

#include "../support/test_app_context.h"
#include "../support/user_input.h"
#include "platform/resources.h"
#include "wnd_test_support.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// Opens the area, angle-and-distance and line-angle result dialogs, works their lists and buttons
// as a user would, and compares the text shown. ControlOf finds the widget behind a control id,
// and the other helpers read or operate that widget. The fixture lends an application context
// whose settings supply the dash options and receive the chosen formats on OK. The tests fill the
// dialog's members before Create, so the first text already reflects them; later steps go through
// the controls and read the result again.
QWidget* ControlOf(CDialog& dialog, int id)
{
    auto* control = dynamic_cast<CDialogControl*>(dialog.GetDlgItem(id));
    return control ? control->GetControlWidget() : nullptr;
}

QComboBox* ComboOf(CDialog& dialog, int id)
{
    return dynamic_cast<QComboBox*>(ControlOf(dialog, id));
}

// A missing control, or one that is not a line edit, gives "(no field)", so the comparison fails
// with a readable text instead of following a null pointer.
std::string Shown(CDialog& dialog, int id)
{
    auto* edit = dynamic_cast<QLineEdit*>(ControlOf(dialog, id));
    return edit ? edit->text().toStdString() : "(no field)";
}

// Moves a list's choice by `steps` with the arrow keys.
void Choose(QComboBox* combo, int steps)
{
    // The sign picks the key and the size the number of presses: -6 is Up six times. Keys make a
    // combo box emit its activated signal, which setCurrentIndex would not.
    for (int i = 0; i < std::abs(steps); ++i)
        test_support::UserKeyInto(combo, steps > 0 ? Qt::Key_Down : Qt::Key_Up);
}

void Click(CDialog& dialog, int id)
{
    auto* button = dynamic_cast<QAbstractButton*>(ControlOf(dialog, id));
    // A fatal assertion leaves only this helper; the calling test goes on with the button not
    // pressed.
    ASSERT_NE(button, nullptr);
    test_support::UserPressButton(button);
}

class InquiryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // TearDown puts the former handler back, because messages dies with the fixture and must
        // not stay installed for later tests.
        m_previous = SetMessageHandler(&messages);
        // These two put the dashes into texts such as 1-1/2 and 1'-6-3/4".
        app.dashBeforeFraction = 1;
        app.dashAfterFeet = 1;
    }
    void TearDown() override { SetMessageHandler(m_previous); }

    TestAppContext app;
    // Records the message requests, so a test can prove that none was raised.
    RecordingMessageHandler messages;

private:
    MessageHandler* m_previous = nullptr;
};

TEST_F(InquiryTest, AreaInAcresAndAtAnotherPrecision)
{
    CAreaDlg dialog;
    dialog.m_area = 10000.0; // a square of 100 by 100 feet
    dialog.m_precisionIndex = 11; // ".0001"
    ASSERT_TRUE(dialog.Create(CAreaDlg::IDD));
    dialog.ShowWindow(SW_SHOW);
    EXPECT_EQ(Shown(dialog, CAreaDlg::IDC_RESULT), "10000.0000");
    QComboBox* precision = ComboOf(dialog, CAreaDlg::IDC_PRECISION);
    ASSERT_NE(precision, nullptr);
    ASSERT_EQ(precision->count(), 23);
    EXPECT_EQ(precision->currentText().toStdString(), ".0001");

    Click(dialog, CAreaDlg::IDC_ACRES);
    EXPECT_EQ(dialog.m_acres, 1);
    // An acre is 43560 square feet: 10000 / 43560 = 0.22957, which four places round to 0.2296.
    EXPECT_EQ(Shown(dialog, CAreaDlg::IDC_RESULT), "0.2296");

    // Back to square feet, rounded to hundreds.
    Click(dialog, CAreaDlg::IDC_ACRES);
    // From entry 11, six steps up lead to entry 5.
    Choose(precision, -6);
    EXPECT_EQ(precision->currentText().toStdString(), "100");
    dialog.m_area = 12345.0;
    // Writing the member alone leaves the shown text as it was. One step down and one back make
    // the dialog compute from the new area and end on entry 5 again.
    Choose(precision, 1);
    Choose(precision, -1);
    EXPECT_EQ(dialog.m_precisionIndex, 5);
    EXPECT_EQ(Shown(dialog, CAreaDlg::IDC_RESULT), "12300");
    EXPECT_TRUE(messages.requests().empty());
}

TEST_F(InquiryTest, AngleAndDistanceSwitchesToFractionsAndKeepsTheFormats)
{
    CAngleDistanceDlg dialog;
    dialog.m_angle = 90.0;
    dialog.m_distance = 18.75;
    dialog.m_anglePrecision = 2; // ".1"
    dialog.m_distancePrecision = 10; // ".001"
    ASSERT_TRUE(dialog.Create(CAngleDistanceDlg::IDD));
    dialog.ShowWindow(SW_SHOW);
    EXPECT_EQ(Shown(dialog, CAngleDistanceDlg::IDC_RESULT), "90.0°  18.750");
    QComboBox* format = ComboOf(dialog, CAngleDistanceDlg::IDC_DISTANCE_FORMAT);
    QComboBox* precision = ComboOf(dialog, CAngleDistanceDlg::IDC_DISTANCE_PRECISION);
    ASSERT_NE(format, nullptr);
    ASSERT_NE(precision, nullptr);
    // With dashes before fractions and after feet.
    std::vector<std::string> formats;
    for (int i = 0; i < format->count(); ++i)
        formats.push_back(format->itemText(i).toStdString());
    EXPECT_EQ(formats, (std::vector<std::string> { "1.500", "1-1/2", "1'-6.750\"", "1'-6-3/4\"" }));
    EXPECT_EQ(ComboOf(dialog, CAngleDistanceDlg::IDC_ANGLE_FORMAT)->count(), 5);
    EXPECT_EQ(ComboOf(dialog, CAngleDistanceDlg::IDC_ANGLE_PRECISION)->count(), 17);

    // Feet, inches and a fraction: ".1" and further become "1/2" and further,
    // the tenth entry staying chosen.
    Choose(format, 3);
    ASSERT_EQ(precision->count(), 23);
    // Entry 7 is the whole unit and the entries after it halve the step: 8 is 1/2, 9 is 1/4, 10 is
    // 1/8.
    EXPECT_EQ(precision->itemText(7).toStdString(), "1");
    EXPECT_EQ(precision->itemText(8).toStdString(), "1/2");
    EXPECT_EQ(precision->currentIndex(), 10);
    EXPECT_EQ(precision->currentText().toStdString(), "1/8");
    // The distance counts feet there: eighteen feet nine inches.
    EXPECT_EQ(Shown(dialog, CAngleDistanceDlg::IDC_RESULT), "90.0°  18'-9\"");

    // The angle in grads.
    Choose(ComboOf(dialog, CAngleDistanceDlg::IDC_ANGLE_FORMAT), 1);
    // A right angle is 100 grads, still with one decimal place.
    EXPECT_EQ(Shown(dialog, CAngleDistanceDlg::IDC_RESULT), "100.0g  18'-9\"");

    Click(dialog, IDOK);
    // The precisions are not kept as list positions but counted from the entry "1": angle entry 2
    // is kept as 1, distance entry 10 as 10 - 7 = 3. The formats, entries 1 and 3, are kept as
    // they stand.
    EXPECT_EQ(app.GetBearingOption2(), 1);
    EXPECT_EQ(app.GetBearingOption3(), 1);
    EXPECT_EQ(app.GetBearingOption1(), 3);
    EXPECT_EQ(app.GetBearingOption4(), 3);
}

TEST_F(InquiryTest, AngleAndDistanceShowsABearingFromNorthAndAReducedFraction)
{
    app.SetMathematicalAngle(0);
    // Without the dash a space parts the whole number from the fraction.
    app.dashBeforeFraction = 0;
    CAngleDistanceDlg dialog;
    dialog.m_angle = 0.0; // east
    dialog.m_anglePrecision = 1; // "1"
    dialog.m_distance = 2.375;
    dialog.m_distanceFormat = 1;
    dialog.m_distancePrecision = 11; // "1/16"
    ASSERT_TRUE(dialog.Create(CAngleDistanceDlg::IDD));
    dialog.ShowWindow(SW_SHOW);
    // On the compass east is 90 degrees; 6/16 shows as 3/8.
    EXPECT_EQ(Shown(dialog, CAngleDistanceDlg::IDC_RESULT), "90°  2 3/8");

    // As a bearing, from north towards east, never turned.
    Choose(ComboOf(dialog, CAngleDistanceDlg::IDC_ANGLE_FORMAT), 4);
    EXPECT_EQ(Shown(dialog, CAngleDistanceDlg::IDC_RESULT), "N 90°0'00\" E  2 3/8");
    EXPECT_TRUE(messages.requests().empty());
}

TEST_F(InquiryTest, LineAngleInItsFormatsAndCancelKeepsTheSettings)
{
    const int before[] = { app.GetBearingOption2(), app.GetBearingOption3() };
    CLineAngleDlg dialog;
    dialog.m_angle = 135.0;
    dialog.m_angleFormat = 4; // a bearing shows as degrees, minutes, seconds
    dialog.m_anglePrecision = 1; // "1"
    ASSERT_TRUE(dialog.Create(CLineAngleDlg::IDD));
    dialog.ShowWindow(SW_SHOW);
    QComboBox* format = ComboOf(dialog, CLineAngleDlg::IDC_ANGLE_FORMAT);
    ASSERT_NE(format, nullptr);
    // The entries run from 0 to 3, so the format 4 set above has none of its own here.
    EXPECT_EQ(format->count(), 4);
    EXPECT_EQ(Shown(dialog, CLineAngleDlg::IDC_RESULT), "135°0'00\"");
    // Three steps up reach the first entry from any place in a list of four.
    Choose(format, -3);
    EXPECT_EQ(Shown(dialog, CLineAngleDlg::IDC_RESULT), "135°");
    Click(dialog, IDCANCEL);
    // The format was changed in the dialog, so equal settings show that Cancel dropped the change.
    EXPECT_EQ(app.GetBearingOption2(), before[0]);
    EXPECT_EQ(app.GetBearingOption3(), before[1]);
}

} // namespace
