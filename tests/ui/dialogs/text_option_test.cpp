// The text option window as a ribbon's option button opens it while a text
// command runs: which fields it offers for the command, what it shows and
// what it writes back when it closes.
#include "dialog_app_fixture.h"

#include "ui/dialogs/text_option_dlg.h"

#include <memory>
#include <string>

namespace {

[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

constexpr WORD kTextArc = 10113;
constexpr WORD kTextBlock = 10314;

using Dlg = CTextOptionDlg;

class TextOptionTest : public DialogAppTest {
protected:
    // Starts `command` from the menu and opens the window as the ribbon's
    // option button does.
    CTextOptionDlg& Open(WORD command)
    {
        Command(command);
        EXPECT_EQ(doc->GetCurrentCommand(), command);
        dialog = std::make_unique<CTextOptionDlg>();
        dialog->SetDocument(doc);
        EXPECT_TRUE(dialog->OpenFrom(frame));
        QApplication::processEvents();
        return *dialog;
    }
    bool Shown(int id) const
    {
        CWnd* item = dialog->GetDlgItem(id);
        return item && item->GetWidget()->isVisible();
    }
    bool Enabled(int id) const
    {
        CWnd* item = dialog->GetDlgItem(id);
        return item && item->GetWidget()->isEnabled();
    }
    void TearDown() override
    {
        dialog.reset();
        DialogAppTest::TearDown();
    }

    std::unique_ptr<CTextOptionDlg> dialog;
};

TEST_F(TextOptionTest, TextBlockOffersSizeAngleAlignmentAndOutlinesButNoControlLines)
{
    Open(kTextBlock);
    EXPECT_TRUE(dialog->IsWindowVisible());
    EXPECT_TRUE(Shown(Dlg::IDC_SIZE) && Enabled(Dlg::IDC_SIZE));
    EXPECT_FALSE(Shown(Dlg::IDC_WIDTH_SCALE));
    EXPECT_TRUE(Enabled(Dlg::IDC_ANGLE));
    EXPECT_TRUE(Enabled(Dlg::IDC_ALIGN));
    EXPECT_TRUE(Enabled(Dlg::IDC_VECTOR));
    for (int id : { Dlg::IDC_ONE_LINE, Dlg::IDC_TWO_LINES, Dlg::IDC_FOUR_LINES })
        EXPECT_FALSE(Enabled(id)) << id;
}

TEST_F(TextOptionTest, TextArcShowsTheWidthScaleInPlaceOfTheSizeAndNoAlignmentOrAngle)
{
    app->SetTextScale(1.5);
    Open(kTextArc);
    EXPECT_FALSE(Shown(Dlg::IDC_SIZE));
    EXPECT_TRUE(Shown(Dlg::IDC_WIDTH_SCALE));
    EXPECT_EQ(TextOf(*dialog, Dlg::IDC_WIDTH_SCALE), "1.50");
    EXPECT_FALSE(Enabled(Dlg::IDC_ALIGN));
    EXPECT_FALSE(Enabled(Dlg::IDC_ANGLE));
    EXPECT_TRUE(Enabled(Dlg::IDC_VECTOR));

    TypeInto(*dialog, Dlg::IDC_WIDTH_SCALE, "2.25");
    PressEnter(*dialog);
    EXPECT_DOUBLE_EQ(app->GetTextScale(), 2.25);
}

// With geographic angles the angle is shown from north: 30 stored is 60
// shown, and 60 shown is 30 stored again.
TEST_F(TextOptionTest, GeographicAnglesShowThirtyAsSixtyAndStoreItBack)
{
    app->SetMathematicalAngle(0);
    app->SetTextAngle(30.0);
    Open(kTextBlock);
    EXPECT_EQ(std::stod(TextOf(*dialog, Dlg::IDC_ANGLE)), 60.0);
    PressEnter(*dialog);
    EXPECT_DOUBLE_EQ(app->GetTextAngle(), 30.0);
}

// Cancel writes what OK writes, and either only hides the window: the next
// press of the option button shows it again.
TEST_F(TextOptionTest, CancelStoresLikeOkAndTheOptionButtonShowsTheWindowAgain)
{
    Open(kTextBlock);
    TypeInto(*dialog, Dlg::IDC_SIZE, "5");
    TypeInto(*dialog, Dlg::IDC_ANGLE, "15");
    PressEscape(*dialog);
    EXPECT_DOUBLE_EQ(app->GetTextSize(), 5.0 * doc->GetDrawingUnit());
    EXPECT_DOUBLE_EQ(app->GetTextAngle(), 15.0);
    EXPECT_FALSE(dialog->IsWindowVisible());

    EXPECT_TRUE(dialog->OpenFrom(frame));
    EXPECT_TRUE(dialog->IsWindowVisible());
}

TEST_F(TextOptionTest, ARefusedSizeKeepsTheSizeAndTheRestIsStillWritten)
{
    app->SetTextSize(16.0 * doc->GetDrawingUnit());
    Open(kTextBlock);
    TypeInto(*dialog, Dlg::IDC_SIZE, "0");
    TypeInto(*dialog, Dlg::IDC_ANGLE, "20");
    dialog->Apply();
    ASSERT_FALSE(messages.requests().empty());
    EXPECT_EQ(std::string(messages.requests().back().text.GetString())
                  .rfind("Please enter a number between", 0),
        0u);
    EXPECT_DOUBLE_EQ(app->GetTextSize(), 16.0 * doc->GetDrawingUnit());
    EXPECT_DOUBLE_EQ(app->GetTextAngle(), 20.0);
}

// The fonts offered are outline families that text can be placed in; the
// one chosen becomes the current font.
TEST_F(TextOptionTest, TheFontChosenBecomesTheCurrentFont)
{
    Open(kTextBlock);
    auto* fonts = dynamic_cast<CComboBox*>(dialog->GetDlgItem(Dlg::IDC_FONT));
    ASSERT_NE(fonts, nullptr);
    const int at = fonts->FindStringExact(-1, "Liberation Serif");
    if (at < 0)
        GTEST_SKIP() << "Liberation Serif is not installed";
    fonts->SetCurSel(at);
    PressEnter(*dialog);
    CString face;
    app->GetTextFontName(face);
    EXPECT_EQ(face, "Liberation Serif");
}

} // namespace
