// Ruler Settings used as a person uses it: it opens on the current division
// (any other setting shows ten), a click on a sample or its radio button
// chooses, OK keeps the choice and Cancel keeps nothing; the chosen sample
// is drawn red, the others blue.
#include "ui/dialogs/ruler_settings_dlg.h"

#include "platform/messages.h"
#include "platform/resources.h"

#include "../support/test_app_context.h"
#include "../support/user_input.h"
#include "wnd_test_support.h"

#include <QAbstractButton>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QAbstractButton* ButtonOf(CDialog& dialog, int id)
{
    auto* control = dynamic_cast<CDialogControl*>(dialog.GetDlgItem(id));
    return control ? dynamic_cast<QAbstractButton*>(control->GetControlWidget()) : nullptr;
}

bool Checked(CDialog& dialog, int id)
{
    QAbstractButton* b = ButtonOf(dialog, id);
    return b && b->isChecked();
}

// How many pixels of the sample are mostly red and mostly blue.
std::pair<int, int> RedAndBlue(QWidget* sample)
{
    const QImage shown = test_support::ShownPicture(sample);
    int red = 0, blue = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb p = shown.pixel(x, y);
            red += qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60;
            blue += qBlue(p) > 200 && qGreen(p) < 60 && qRed(p) < 60;
        }
    return { red, blue };
}

class RulerSettings : public ::testing::Test {
protected:
    void Open(CRulerSettingsDlg& dialog)
    {
        ASSERT_TRUE(dialog.Create(CRulerSettingsDlg::kTemplate));
        dialog.ShowWindow(SW_SHOW);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.GetWidget()));
    }
    TestAppContext app;
};

TEST_F(RulerSettings, OpensOnTheCurrentDivisionAndOkKeepsTheOneClicked)
{
    struct Case {
        int setting;
        int radio;
    } cases[] = { { 4, 3187 }, { 8, 3188 }, { 16, 3190 }, { 10, 3189 }, { 7, 3189 } };
    for (const Case& c : cases) {
        app.rulerDivision = c.setting;
        CRulerSettingsDlg dialog;
        Open(dialog);
        for (int id = 3187; id <= 3190; ++id)
            EXPECT_EQ(Checked(dialog, id), id == c.radio) << c.setting << " " << id;
        dialog.DestroyWindow();
    }

    app.rulerDivision = 8;
    CRulerSettingsDlg dialog;
    Open(dialog);
    // A click on the sample of 16.
    test_support::UserPressButton(ButtonOf(dialog, 3186));
    EXPECT_TRUE(Checked(dialog, 3190));
    EXPECT_FALSE(Checked(dialog, 3188));
    auto [red, blue] = RedAndBlue(ButtonOf(dialog, 3186));
    EXPECT_GT(red, 20);
    EXPECT_EQ(blue, 0);
    auto [red8, blue8] = RedAndBlue(ButtonOf(dialog, 3184));
    EXPECT_EQ(red8, 0);
    EXPECT_GT(blue8, 20);
    // The radio button of 4, then OK.
    test_support::UserPressButton(ButtonOf(dialog, 3187));
    EXPECT_TRUE(Checked(dialog, 3187));
    test_support::UserPressButton(ButtonOf(dialog, IDOK));
    EXPECT_EQ(app.rulerDivision, 4);
}

TEST_F(RulerSettings, CancelKeepsTheDivision)
{
    app.rulerDivision = 16;
    CRulerSettingsDlg dialog;
    Open(dialog);
    test_support::UserPressButton(ButtonOf(dialog, 3183));
    EXPECT_TRUE(Checked(dialog, 3187));
    test_support::UserPressButton(ButtonOf(dialog, IDCANCEL));
    EXPECT_EQ(app.rulerDivision, 16);
}

} // namespace
