// The More Line sheet (command 11092) as a person uses it in a running
// program, and the application's line-style table it edits.
#include "dialog_app_fixture.h"

#include "context/app_context.h"
#include "document/krd_doc.h"
#include "platform/dialog_controls.h"
#include "platform/property_sheet.h"
#include "platform/wnd_widget.h"
#include "ui/dialogs/styles/more_line_sheet.h"

#include <QProcess>

#include <functional>

namespace {

// Initialised before main runs, so the Qt environment is registered before a test starts. Nothing
// reads the constant, hence maybe_unused.
[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

constexpr WORD kMoreLine = 11092;

// Finds the visible top-level window whose owner is a CMoreLineSheet. Null means "not ready yet"
// as well as "not there", so callers have to poll.
CMoreLineSheet* ShownSheet()
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* widget = dynamic_cast<WndWidget*>(top);
        if (!widget || !widget->isVisible())
            continue;
        if (auto* sheet = dynamic_cast<CMoreLineSheet*>(widget->owner())) {
            // A sheet that is up but not active is activated and reported as null. The next poll
            // looks again, so the simulated keys start only once the sheet is the active window.
            if (!widget->isActiveWindow()) {
                widget->activateWindow();
                return nullptr;
            }
            return sheet;
        }
    }
    return nullptr;
}

// Runs `act` on the More Line sheet once it is up.
void WhenSheetShows(std::function<void(CMoreLineSheet&)> act, int* seen)
{
    // Set the watch before issuing the command: the sheet is up while the command runs, and this
    // timer is what gets to act on it. It polls every 5 ms.
    auto* timer = new QTimer;
    PendingDialogWatches().emplace_back(timer);
    timer->setInterval(5);
    // `act` is copied into the timer, but `seen` and whatever `act` captured by reference stay the
    // caller's and must outlive the watch.
    QObject::connect(timer, &QTimer::timeout, [timer, act, seen] {
        CMoreLineSheet* sheet = ShownSheet();
        if (!sheet)
            return;
        // Stopped before `act` runs, because `act` sends input and may process events; a timer
        // still running could fire again and act twice.
        timer->stop();
        timer->deleteLater();
        // Counted before `act`, so a test can tell a sheet that never showed (0) from one whose
        // actions went wrong (1).
        ++*seen;
        act(*sheet);
    });
    timer->start();
}

// The Qt line edit behind a control id, or null when the page has no such control or it is of
// another kind.
QLineEdit* Field(CWnd& page, int id)
{
    auto* control = dynamic_cast<CDialogControl*>(page.GetDlgItem(id));
    return control ? qobject_cast<QLineEdit*>(control->GetControlWidget()) : nullptr;
}

// The selected row of the pattern list 3084. -99 marks a missing list, which keeps it apart from
// -1, the combo box's own answer for no selection.
int Selection(CWnd& page)
{
    auto* list = dynamic_cast<CComboBox*>(page.GetDlgItem(3084));
    return list ? list->GetCurSel() : -99;
}

// Enter in the page's first field: the sheet's OK.
void Confirm(CWnd& page)
{
    test_support::UserKeyInto(Field(page, 7012), Qt::Key_Return);
}

class MoreLineTest : public DialogAppTest {
protected:
    // Puts the sheet's starting point in place: the record of `type` gets the scale and width,
    // then `type` becomes the current line type. The record is read first so that its other fields
    // keep their values.
    void StartFrom(int type, double scale, double width = 0.0)
    {
        LineStyleRecord r = app->GetCustomLineStyle(type);
        r.lineScale = scale;
        r.lineThickness = width;
        app->SetCustomLineStyle(r, type);
        app->SetLineType(static_cast<signed char>(type));
    }
    // The profile's section read back by Python's own INI reader.
    std::string ReadByConfigParser(const char* section)
    {
        // strict=False accepts repeated sections and keys, and interpolation=None takes percent
        // signs literally. Key lookup ignores case, as configparser lowercases names. The values
        // come back in the order listed, joined by single spaces.
        const QString script
            = QStringLiteral("import configparser,sys\n"
                             "c=configparser.ConfigParser(interpolation=None,strict=False)\n"
                             "c.read(sys.argv[1])\n"
                             "s=c[sys.argv[2]]\n"
                             "print(' '.join(s[k].strip() for k in ('type','type0','scale','width',"
                             "'bFillWideLine','bkcolor','fillcolor','linecolor')), end='')\n");
        QProcess python;
        python.start("/usr/bin/python3",
            { "-c", script, dir.path() + "/tessaly.ini", QString::fromUtf8(section) });
        if (!python.waitForFinished(30000))
            return "python did not finish";
        // Errors are appended to the output, so a missing section or key shows up as a Python
        // traceback in the failed comparison.
        return python.readAllStandardOutput().toStdString()
            + python.readAllStandardError().toStdString();
    }
};

TEST_F(MoreLineTest, ADashRecordOpensTheDashPageOnItsPatternAndScale)
{
    StartFrom(-3, 120.0);
    int active = -1, selected = -1, slider = -1;
    std::string sliderText;
    int seen = 0;
    WhenSheetShows(
        [&](CMoreLineSheet& sheet) {
            active = sheet.GetActiveIndex();
            CDashLinePage& page = sheet.m_dashPage;
            selected = Selection(page);
            if (auto* s = dynamic_cast<CSliderCtrl*>(page.GetDlgItem(7172)))
                slider = s->GetPos();
            CString text;
            page.GetDlgItemText(7177, text);
            sliderText = text.GetString();
            Confirm(page);
        },
        &seen);
    DocumentCommand(kMoreLine);
    ASSERT_EQ(seen, 1);
    // Page 1 is the dash page and page 0 the smart page. On the dash page the row is the type
    // without its sign, so -3 is row 3.
    EXPECT_EQ(active, 1);
    EXPECT_EQ(selected, 3);
    EXPECT_EQ(slider, 4);
    EXPECT_EQ(sliderText, "4");
    EXPECT_EQ(app->GetLineType(), -3);
    // OK with nothing edited must give back the exact scale, although the slider shows it only as
    // the whole position 4.
    EXPECT_DOUBLE_EQ(app->GetCustomLineStyle(-3).lineScale, 120.0);
    EXPECT_DOUBLE_EQ(app->GetLineScale(), 120.0f);
}

TEST_F(MoreLineTest, OKStoresTheDashRecordAndTheProfileKeysRoundTrip)
{
    StartFrom(-3, 80.0);
    int seen = 0;
    WhenSheetShows(
        [&](CMoreLineSheet& sheet) {
            CDashLinePage& page = sheet.m_dashPage;
            test_support::UserClickInto(Field(page, 7012));
            test_support::UserDragOverText(Field(page, 7012));
            test_support::UserType(Field(page, 7012), "2.5");
            // Tab leaves the field, so the typed width is taken before the button is pressed.
            test_support::UserKeyInto(Field(page, 7012), Qt::Key_Tab);
            if (auto* control = dynamic_cast<CDialogControl*>(page.GetDlgItem(3087)))
                test_support::UserPressButton(control->GetControlWidget());
            Confirm(page);
        },
        &seen);
    DocumentCommand(kMoreLine);
    ASSERT_EQ(seen, 1);
    const LineStyleRecord stored = app->GetCustomLineStyle(-3);
    EXPECT_EQ(stored.styleID, -3);
    EXPECT_DOUBLE_EQ(stored.lineThickness, 2.5);
    EXPECT_DOUBLE_EQ(stored.lineScale, 80.0);
    EXPECT_EQ(stored.reserved2, doc->GetFillWideLine() ? 1 : 0);

    // The profile has to be written before Python can read it.
    app->SaveExitSettings();
    EXPECT_EQ(ReadByConfigParser("Smartline  -3"),
        "-3 0 80.000000 2.500000 " + std::to_string(stored.reserved2)
            + " 255 255 255 255 255 "
              "255 0 0 0");
    // Read back as the program reads the profile when it starts.
    app->LoadSmartLineStyles();
    ASSERT_EQ(app->lineStyles.size(), 22u);
    const LineStyleRecord read = app->lineStyles[9];
    EXPECT_EQ(read.styleID, -3);
    EXPECT_DOUBLE_EQ(read.lineScale, 80.0);
    EXPECT_DOUBLE_EQ(read.lineThickness, 2.5);
    // The profile holds only red, green and blue. Loading adds 0x02000000, the high byte of a
    // Win32 palette-relative colour.
    EXPECT_EQ(read.color, stored.color | 0x02000000);
}

// A width that is no number, or one out of range, shows the range message
// and keeps the width; it never becomes 0.
class MoreLineWidths : public MoreLineTest, public ::testing::WithParamInterface<const char*> { };

TEST_P(MoreLineWidths, RefusesTheWidthAndKeepsTheOldOne)
{
    // The old width is 1.5 rather than 0, so a refused text that was read as 0 would be noticed.
    StartFrom(-2, 60.0, 1.5);
    int seen = 0;
    WhenSheetShows(
        [&](CMoreLineSheet& sheet) {
            CDashLinePage& page = sheet.m_dashPage;
            test_support::UserClickInto(Field(page, 7012));
            test_support::UserDragOverText(Field(page, 7012));
            test_support::UserType(Field(page, 7012), GetParam());
            test_support::UserKeyInto(Field(page, 7012), Qt::Key_Tab);
            Confirm(page);
        },
        &seen);
    DocumentCommand(kMoreLine);
    ASSERT_EQ(seen, 1);
    ASSERT_FALSE(messages.requests().empty());
    // Only the first message is compared; the test does not limit how many follow.
    EXPECT_EQ(messages.requests().front().text,
        CString("Please enter a number between 0.000 and 100.000"));
    EXPECT_NEAR(app->GetCustomLineStyle(-2).lineThickness, 1.5, 1e-6);
}

// One text that is no number, one above 100 and one below 0.
INSTANTIATE_TEST_SUITE_P(Bad, MoreLineWidths, ::testing::Values("abc", "250", "-1"));

// Types the lists do not offer keep their type through the sheet.
TEST_F(MoreLineTest, APatternPastTheListKeepsItsType)
{
    StartFrom(-12, 100.0);
    // Starts at 0 so that the -1 expected below can only come from the list.
    int selected = 0;
    int seen = 0;
    WhenSheetShows(
        [&](CMoreLineSheet& sheet) {
            selected = Selection(sheet.m_dashPage);
            Confirm(sheet.m_dashPage);
        },
        &seen);
    DocumentCommand(kMoreLine);
    ASSERT_EQ(seen, 1);
    EXPECT_EQ(selected, -1);
    // With no row selected, OK has no pattern to take from the list and must leave -12 alone.
    EXPECT_EQ(app->GetLineType(), -12);
    EXPECT_EQ(app->GetCustomLineStyle(-12).styleID, -12);
    EXPECT_DOUBLE_EQ(app->GetCustomLineStyle(-12).lineScale, 100.0);
}

TEST_F(MoreLineTest, AChainRecordOpensTheSmartPageWithAllColoursOn)
{
    app->SetLineType(7);
    int active = -1, selected = -1;
    bool background = false, foreground = false;
    int seen = 0;
    WhenSheetShows(
        [&](CMoreLineSheet& sheet) {
            active = sheet.GetActiveIndex();
            selected = Selection(sheet.m_smartPage);
            // Read while the sheet is still up, since Confirm ends it.
            background = sheet.m_smartPage.GetDlgItem(7016)->IsWindowEnabled();
            foreground = sheet.m_smartPage.GetDlgItem(7017)->IsWindowEnabled();
            Confirm(sheet.m_smartPage);
        },
        &seen);
    DocumentCommand(kMoreLine);
    ASSERT_EQ(seen, 1);
    EXPECT_EQ(active, 0);
    // Smart page rows start at type 1, so type 7 is row 6.
    EXPECT_EQ(selected, 6);
    EXPECT_TRUE(background);
    EXPECT_TRUE(foreground);
    EXPECT_EQ(app->GetLineType(), 7);
}

} // namespace

namespace {

// With a selection the sheet starts from the first selected line's style and
// the line takes the result.
TEST_F(MoreLineTest, TheSelectedLineTakesTheDashChosen)
{
    Command(10025);
    Click(QPoint(300, 300));
    Click(QPoint(500, 300));
    Key(Qt::Key_Return);
    Command(10070);
    QApplication::processEvents();
    // Clicks the middle of the line, which runs from x 300 to 500, only if the command left
    // nothing selected. A click on a line already selected could change the selection.
    if (doc->CountSelected() == 0)
        Click(QPoint(400, 300));
    QApplication::processEvents();
    ASSERT_EQ(doc->CountSelected(), 1);
    const std::vector<CEntity*> lines = Entities();
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0]->GetLineType(), 0);
    int active = -1;
    int seen = 0;
    WhenSheetShows(
        [&](CMoreLineSheet& sheet) {
            active = sheet.GetActiveIndex();
            auto* list = dynamic_cast<CDialogControl*>(sheet.m_dashPage.GetDlgItem(3084));
            ASSERT_NE(list, nullptr);
            // The line has type 0, row 0 of the dash list. Two steps down reach row 2, which is
            // type -2.
            test_support::UserKeyInto(list->GetControlWidget(), Qt::Key_Down);
            test_support::UserKeyInto(list->GetControlWidget(), Qt::Key_Down);
            // Lets the list's change reach the page before OK reads it.
            QApplication::processEvents();
            Confirm(sheet.m_dashPage);
        },
        &seen);
    DocumentCommand(kMoreLine);
    ASSERT_EQ(seen, 1);
    EXPECT_EQ(active, 1);
    // The entities are fetched again after the command instead of reusing the earlier pointers;
    // the count of 1 also shows that the restyled line did not become a second one.
    const std::vector<CEntity*> after = Entities();
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0]->GetLineType(), -2);
    // The current line style is not the selection's business.
    EXPECT_EQ(app->GetLineType(), 0);
}

} // namespace
