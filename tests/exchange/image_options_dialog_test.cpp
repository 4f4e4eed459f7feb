// The Image File Output Setup dialogs and the Graphics Format dialog, used
// as a person uses them: buttons clicked on their labels, fields typed over.
#include "../support/modal_answer.h"
#include "../support/qt_environment.h"
#include "../support/user_fields.h"
#include "platform/resources.h"
#include "ui/dialogs/image_output_setup_dlg.h"

#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// Checks that what a person clicks and types in the export dialogs ends up in the options object,
// and that cancelling leaves it alone. Each test passes a callback that acts on the dialog while
// it is open, then starts the dialog, which blocks until the callback has closed it, and finally
// reads the options. The last two tests look at state that outlives a single dialog: the shared
// options object and the remembered format.
[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

const QString kSetupTitle = "Image File Output Setup";

// Clicks near the left end of the button, where its label is: a button 200 pixels wide is hit at x
// = 24, one 30 wide at x = 15. An empty text finds the radio button that has no label.
void ClickLabel(QWidget* window, const char* text)
{
    QAbstractButton* button = test_support::ButtonOf(window, text);
    ASSERT_TRUE(button) << text;
    test_support::UserClick(
        button, QPoint(std::min(button->width() / 2, 24), button->height() / 2));
}

// A snapshot in the order of findChildren, which the tests rely on when they index it. It must be
// taken again after each click that may enable or disable fields.
std::vector<QLineEdit*> EnabledFields(QWidget* window)
{
    std::vector<QLineEdit*> enabled;
    for (QLineEdit* edit : window->findChildren<QLineEdit*>())
        if (edit->isEnabled())
            enabled.push_back(edit);
    return enabled;
}

class ImageOptionsDialogTest : public ::testing::Test {
protected:
    // Messages go to the recorder, so a refused value is counted instead of opening a box that
    // nobody answers. The earlier handler is put back in TearDown because the recorder is
    // destroyed with the test.
    void SetUp() override { previous = SetMessageHandler(&messages); }
    void TearDown() override { SetMessageHandler(previous); }
    // Runs the format's dialog with `answer` acting on it.
    int Show(UINT format, CPictureExportOptions& options, std::function<void(QWidget*)> answer)
    {
        // The answer has to be registered first, since the call below returns only once the dialog
        // is closed.
        test_support::WhenModalShown(kSetupTitle, std::move(answer), &shown);
        return ShowPictureOptionsDialog(options, format);
    }
    RecordingMessageHandler messages;
    MessageHandler* previous = nullptr;
    int shown = 0;
};

TEST_F(ImageOptionsDialogTest, PngDefaultsAre24BitInterlacedWithoutBackgroundOrTransparency)
{
    CPictureExportOptions options;
    ASSERT_EQ(Show(kPictureFormatPng, options,
                  [](QWidget* w) {
                      // Both colour triples and the resolution start disabled.
                      EXPECT_TRUE(EnabledFields(w).empty());
                      test_support::Press(w, "OK");
                  }),
        IDOK);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(options.format, kPictureFormatPng);
    EXPECT_EQ(options.colorDepth, 3);
    // Depth choice 3 stands for 24 bits per pixel.
    EXPECT_EQ(options.GetBitsPerPixel(), 24);
    EXPECT_EQ(options.interlaced, 1);
    EXPECT_EQ(options.backgroundUserDefined, 0);
    EXPECT_EQ(options.transparentColorOn, 0);
    EXPECT_EQ(options.antiAliasing, 1);
    EXPECT_EQ(options.resolutionMode, 0);
    // The custom resolution holds 96 even though mode 0 does not use it.
    EXPECT_EQ(options.customResolution, 96);
}

TEST_F(ImageOptionsDialogTest, TheColourTriplesFollowTheirChoices)
{
    CPictureExportOptions options;
    ASSERT_EQ(Show(kPictureFormatGif, options,
                  [](QWidget* w) {
                      ClickLabel(w, "User Define");
                      EXPECT_EQ(EnabledFields(w).size(), 3u);
                      ClickLabel(w, "Transparent color");
                      // Three background components and three transparent ones; going back to the
                      // default background below disables its three again, so the fields left are
                      // those of the transparent colour.
                      EXPECT_EQ(EnabledFields(w).size(), 6u);
                      ClickLabel(w, "Default");
                      const std::vector<QLineEdit*> fields = EnabledFields(w);
                      ASSERT_EQ(fields.size(), 3u);
                      test_support::UserTypeOver(fields[0], "10");
                      test_support::UserTypeOver(fields[1], "20");
                      test_support::UserTypeOver(fields[2], "30");
                      ClickLabel(w, "Non-interlace");
                      test_support::Press(w, "OK");
                  }),
        IDOK);
    EXPECT_EQ(options.backgroundUserDefined, 0);
    EXPECT_EQ(options.transparentColorOn, 1);
    EXPECT_EQ(options.TransparentColor(), RGB(10, 20, 30));
    EXPECT_EQ(options.interlaced, 0);
}

TEST_F(ImageOptionsDialogTest, JpegQualityFieldFollowsItsChoiceAndIsCheckedOnOk)
{
    CPictureExportOptions options;
    ASSERT_EQ(Show(kPictureFormatJpeg, options,
                  [this](QWidget* w) {
                      EXPECT_TRUE(EnabledFields(w).empty());
                      ClickLabel(w, ""); // the radio beside the quality field
                      std::vector<QLineEdit*> fields = EnabledFields(w);
                      ASSERT_EQ(fields.size(), 1u);
                      EXPECT_EQ(fields[0]->text(), "75");
                      // One above the range, to be refused when OK is pressed.
                      test_support::UserTypeOver(fields[0], "101");
                      ClickLabel(w, "Default");
                      EXPECT_TRUE(EnabledFields(w).empty());
                      // Still exchanged: 101 is refused and the dialog stays.
                      test_support::Press(w, "OK");
                      EXPECT_TRUE(w->isVisible());
                      EXPECT_EQ(messages.requests().size(), 1u);
                      // The field was disabled by the default choice, so its radio has to be
                      // chosen again before a person could type into it.
                      ClickLabel(w, "");
                      test_support::UserTypeOver(EnabledFields(w)[0], "40");
                      ClickLabel(w, "Progressive");
                      test_support::Press(w, "OK");
                  }),
        IDOK);
    EXPECT_EQ(options.jpegCustomQuality, 1);
    EXPECT_EQ(options.jpegQuality, 40);
    // Quality comes before progressive, each followed by a blank, so the string also ends in one.
    EXPECT_STREQ(options.BuildOptionString(), "-quality 40 -progressive ");
}

TEST_F(ImageOptionsDialogTest, CustomResolutionIsTypedBesideItsRadio)
{
    CPictureExportOptions options;
    ASSERT_EQ(Show(kPictureFormatBmp, options,
                  [](QWidget* w) {
                      ClickLabel(w, "Radio10");
                      const std::vector<QLineEdit*> fields = EnabledFields(w);
                      ASSERT_EQ(fields.size(), 1u);
                      test_support::UserTypeOver(fields[0], "192");
                      ClickLabel(w, "&Gray Scale");
                      ClickLabel(w, "Anti-aliasing");
                      test_support::Press(w, "OK");
                  }),
        IDOK);
    EXPECT_EQ(options.resolutionMode, 2);
    EXPECT_EQ(options.customResolution, 192);
    // The grey scale is stored as a colour translation of its own; the depth checked below stays
    // at 24 bits.
    EXPECT_EQ(options.colorTranslation, 2);
    EXPECT_EQ(options.antiAliasing, 0);
    EXPECT_EQ(options.colorDepth, 3);
}

TEST_F(ImageOptionsDialogTest, CancelStoresNothingAndAnotherFormatShowsNoDialog)
{
    CPictureExportOptions options;
    // Set to a known value first, so that a change written despite Cancel would show.
    options.colorDepth = 1;
    EXPECT_EQ(Show(kPictureFormatBmp, options,
                  [](QWidget* w) {
                      ClickLabel(w, "Bi-Level");
                      test_support::Press(w, "Cancel");
                  }),
        IDCANCEL);
    EXPECT_EQ(options.colorDepth, 1);
    CPictureExportOptions other;
    // No answer is registered, so a dialog opening here would have nobody to close it. A format
    // without a setup dialog returns the same code as a cancelled one.
    EXPECT_EQ(ShowPictureOptionsDialog(other, 3), IDCANCEL);
}

TEST(SharedPictureExportOptions, OneObjectTakesTheDefaultsOfTheFormatAskedFor)
{
    CPictureExportOptions& jpeg = GetSharedPictureExportOptions(kPictureFormatJpeg);
    EXPECT_EQ(jpeg.format, kPictureFormatJpeg);
    EXPECT_EQ(jpeg.jpegColor, 1);
    EXPECT_STREQ(jpeg.BuildOptionString(), "");
    // Changed on purpose: the next request has to set it back to 1, which shows that the defaults
    // are loaded again.
    jpeg.antiAliasing = 0;
    CPictureExportOptions& gif = GetSharedPictureExportOptions(kPictureFormatGif);
    // Both references name one object, so after the second call the first also sees the GIF
    // settings. Code that needs the earlier options must copy them before asking again.
    EXPECT_EQ(&gif, &jpeg);
    EXPECT_EQ(gif.format, kPictureFormatGif);
    EXPECT_EQ(gif.interlaced, 1);
    EXPECT_EQ(gif.antiAliasing, 1);
    // GIF gives a null pointer where JPEG defaults give an empty string, so callers have to test
    // for null before reading the text.
    EXPECT_EQ(gif.BuildOptionString(), nullptr);
}

TEST(GraphicsFormatDialog, KeepsTheLastChoiceForTheNextRun)
{
    // The index is static and shared by all runs of the dialog, so it is reset here to make the
    // test independent of earlier ones. From GIF at 0, two presses of the down key reach PNG.
    CGraphicsFormatDlg::s_index = 0;
    test_support::WhenModalShown("Graphics Format", [](QWidget* w) {
        auto* combo = w->findChild<QComboBox*>();
        ASSERT_TRUE(combo);
        EXPECT_EQ(combo->currentText(), "GIF");
        test_support::UserKeyInto(combo, Qt::Key_Down);
        test_support::UserKeyInto(combo, Qt::Key_Down);
        EXPECT_EQ(combo->currentText(), "PNG");
        test_support::Press(w, "OK");
    });
    CGraphicsFormatDlg first;
    ASSERT_EQ(first.DoModal(), IDOK);
    EXPECT_EQ(std::string(first.m_format.GetString()), "PNG");

    test_support::WhenModalShown("Graphics Format", [](QWidget* w) {
        auto* combo = w->findChild<QComboBox*>();
        ASSERT_TRUE(combo);
        EXPECT_EQ(combo->currentText(), "PNG");
        test_support::Press(w, "Cancel");
    });
    // A new object, yet it opens on PNG, because the choice is kept in the class and not in the
    // dialog object.
    CGraphicsFormatDlg second;
    EXPECT_EQ(second.DoModal(), IDCANCEL);
}

} // namespace
