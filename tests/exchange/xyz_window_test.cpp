// Import XY and Paste of text as a user reaches them: the menu command, the
// name typed into the Open dialog, the options dialog answered, the click
// that places pasted lines.
#include "../support/file_dialog_answer.h"
#include "../ui/dialogs/dialog_app_fixture.h"
#include "geometry/type_codes.h"

#include <QClipboard>
#include <QTemporaryDir>

#include <fstream>

namespace {

// Drives the XY import and the text paste through their menu commands and checks the entities that
// result. The fixture points the application's text folder at a temporary directory, and each
// import test writes its own points file there. Answers to the file and options dialogs are set up
// before the command is sent, since both dialogs have come and gone by the time Command returns.
// The tests then read the drawing's entities and the import settings kept in app.
[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

constexpr WORD kImportXy = 10354;
constexpr WORD kPaste = 57637;

class XyzWindowTest : public DialogAppTest {
protected:
    void SetUp() override
    {
        DialogAppTest::SetUp();
        // A fatal failure here makes the test framework skip the test body, so no test runs
        // without its folder.
        ASSERT_TRUE(files.isValid());
        app->paths[kTextDir] = files.path().toUtf8().constData();
    }
    void WriteFile(const char* name, const std::string& bytes) const
    {
        // Binary mode keeps the line ends exactly as the test gives them. The stream closes on
        // return, so the file is complete before the import opens it.
        std::ofstream out((files.path() + "/" + name).toStdString(), std::ios::binary);
        out << bytes;
    }
    QTemporaryDir files;
};

TEST_F(XyzWindowTest, ImportXyAsksAndMarksThePoints)
{
    doc->SetDrawingUnit(1.0);
    app->xyImportPointSize = 0.0;
    WriteFile("points.xyz", "100,100\n200 300\n");
    // Counts the file dialogs shown. From here on it hides the fixture's directory of the same
    // name, while WriteFile still uses the member.
    int files = 0;
    int asked = 0;
    std::string caption;
    bool sizeEnabledAtFirst = true;
    test_support::WhenFileDialogShownType("points.xyz", &files);
    WhenDialogShows(
        [&](CDialog& dialog) {
            CString text;
            dialog.GetWindowText(text);
            caption = text.GetString();
            sizeEnabledAtFirst = dialog.GetDlgItem(6458)->IsWindowEnabled();
            // The size field starts disabled, so the choice that makes marks has to be toggled
            // before a size is typed.
            ToggleCheck(dialog, 6454);
            TypeInto(dialog, 6458, "10");
            PressEnter(dialog);
        },
        &asked);
    Command(kImportXy);
    EXPECT_EQ(files, 1);
    ASSERT_EQ(asked, 1);
    EXPECT_EQ(caption, "Tessaly XY Import Options");
    EXPECT_FALSE(sizeEnabledAtFirst);
    EXPECT_TRUE(messages.requests().empty());
    // A mark is two lines of the size typed, crossing at the point.
    const auto entities = Entities();
    // Two points with two lines each. The file separates one pair with a comma and the other with
    // a blank, so four entities show that both forms are read.
    ASSERT_EQ(entities.size(), 4u);
    CPoint3D ends[2];
    entities[0]->GetPoints(ends, 2, 0);
    EXPECT_DOUBLE_EQ(ends[0].y, 95.0);
    EXPECT_DOUBLE_EQ(ends[1].y, 105.0);
    EXPECT_EQ(app->xyImportCreateAs, 1);
    // The size is kept halved: 10 typed at a unit of 1.0 is stored as 5, which puts the ends at
    // 100 - 5 and 100 + 5.
    EXPECT_DOUBLE_EQ(app->xyImportPointSize, 5.0);
}

TEST_F(XyzWindowTest, OptionsConfirmedAtOnceConnectByVectors)
{
    doc->SetDrawingUnit(2.0);
    app->xyImportPointSize = 0.0;
    WriteFile("points.xyz", "1,1\n2 2\n3 1\n");
    int asked = 0;
    bool sizeEnabledOnMark = false;
    bool sizeEnabledAfterCurve = true;
    std::string sizeShown;
    test_support::WhenFileDialogShownType("points.xyz");
    WhenDialogShows(
        [&](CDialog& dialog) {
            sizeShown = TextOf(dialog, 6458);
            ToggleCheck(dialog, 6454);
            sizeEnabledOnMark = dialog.GetDlgItem(6458)->IsWindowEnabled();
            ToggleCheck(dialog, 6452);
            sizeEnabledAfterCurve = dialog.GetDlgItem(6458)->IsWindowEnabled();
            ToggleCheck(dialog, 6450);
            PressEnter(dialog);
        },
        &asked);
    Command(kImportXy);
    ASSERT_EQ(asked, 1);
    // With a stored size of 0 the dialog comes up already filled in. 2.000 shown at a unit of 2.0
    // is 4 in world units, and half of that is the 2.0 checked at the end.
    EXPECT_EQ(sizeShown, "2.000");
    EXPECT_TRUE(sizeEnabledOnMark);
    EXPECT_FALSE(sizeEnabledAfterCurve);
    const auto entities = Entities();
    ASSERT_EQ(entities.size(), 1u);
    EXPECT_EQ(entities[0]->GetTypeCode(), kLineType);
    // All three points go into one connected line, not one entity for each segment.
    EXPECT_EQ(entities[0]->GetPointCount(), 3);
    EXPECT_EQ(app->xyImportCreateAs, 3);
    // The size the importer put in, in world units and halved.
    EXPECT_DOUBLE_EQ(app->xyImportPointSize, 2.0);
}

TEST_F(XyzWindowTest, CancelledOptionsMakeNothingAndAskAgain)
{
    app->xyImportPointSize = 0.0;
    WriteFile("points.xyz", "100,100\n");
    int asked = 0;
    test_support::WhenFileDialogShownType("points.xyz");
    WhenDialogShows([&](CDialog& dialog) { PressEscape(dialog); }, &asked);
    Command(kImportXy);
    ASSERT_EQ(asked, 1);
    EXPECT_TRUE(Entities().empty());
    EXPECT_TRUE(messages.requests().empty());
    // After a cancel the setting holds 6452, a control id of the dialog, where a confirmed dialog
    // leaves 1 or 3.
    EXPECT_EQ(app->xyImportCreateAs, 6452);
}

TEST_F(XyzWindowTest, PastedTextLinesStandGPlusHApart)
{
    app->SetTextSize(20.0);
    QApplication::clipboard()->setText("A\r\n\r\nB");
    Command(kPaste);
    Click(widget->rect().center());
    QApplication::processEvents();
    const auto entities = Entities();
    // Three lines are pasted but the empty one makes no entity. It takes no room either: B stands
    // one step below A, not two.
    ASSERT_EQ(entities.size(), 2u);
    // Each line's box: the second line's lies g + h below the first's.
    CPoint3D low[2];
    CPoint3D high[2];
    entities[0]->GetExtents(low[0], high[0]);
    entities[1]->GetExtents(low[1], high[1]);
    const double h = app->GetTextSize();
    const double g = app->GetTextLineSpacing() * h;
    EXPECT_NEAR(low[0].y - low[1].y, g + h, 1e-6);
    EXPECT_NEAR(low[0].x, low[1].x, 1e-6);
}

} // namespace
