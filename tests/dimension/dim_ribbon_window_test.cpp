// The dimension ribbons and style pages as a person uses them: the ribbon a
// dimension command shows from the menu, its buttons and radio buttons, the
// pages it opens, what Reset and Save do with the profile and what closing
// keeps.
#include "ui/dialogs/dimension/dim_ribbons.h"
#include "ui/dialogs/dimension/dim_style_pages.h"
#include "ui/dialogs/ribbons/ribbon_factory.h"

#include "platform/dialog_controls.h"
#include "platform/sys_colors.h"

#include "../support/drawing_window.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>

#include <map>
#include <ostream>
#include <string>

namespace {

// Command ids as the tests hand them to Command() and compare them with GetCurrentCommand(). The
// same id selects the ribbon and is passed again to ReadCommandRibbon, so a wrong value here fails
// in Start before a page is ever opened.
constexpr WORD kLinear = 10120;
constexpr WORD kDistanceOnly = 10316;
constexpr WORD kBaseline = 10590;
constexpr WORD kAngular = 10121;
constexpr WORD kCoordinates = 10181;
constexpr WORD kChamfer = 10178;
constexpr WORD kDiameter = 10179;
constexpr WORD kProgressive = 10161;

// Null comes back both for an id without a control and for an item that is not a CDialogControl,
// so callers test the result before using it.
QWidget* WidgetOf(CWnd* window, int id)
{
    auto* control = dynamic_cast<CDialogControl*>(window->GetDlgItem(id));
    return control ? control->GetControlWidget() : nullptr;
}

// Presses through the Qt button, so the click takes the same path as a user's. The ASSERT leaves
// only this helper: a missing button is recorded as a failure, but the calling test runs on.
// Events are processed before returning so that whatever the click queued has happened when the
// caller checks.
void ClickItem(CWnd* window, int id)
{
    auto* button = qobject_cast<QAbstractButton*>(WidgetOf(window, id));
    ASSERT_NE(button, nullptr) << "no button " << id;
    test_support::UserPressButton(button);
    QApplication::processEvents();
}

// A missing control gives an empty string, the same as an empty text.
std::string TextOf(CWnd* window, int id)
{
    CString text;
    if (CWnd* item = window->GetDlgItem(id))
        item->GetWindowText(text);
    return text.GetString();
}

// Replaces the whole text by key events instead of setting it, so that input limits and change
// handling of the control take part. Ctrl+A and Delete clear the old text first; without them the
// new text would be added to it. For a combo box the keys go to its line edit, which is null if
// the combo is not editable and then trips the ASSERT.
void TypeInto(CWnd* window, int id, const QString& text)
{
    QWidget* widget = WidgetOf(window, id);
    auto* edit = qobject_cast<QLineEdit*>(widget);
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        edit = combo->lineEdit();
    ASSERT_NE(edit, nullptr) << "no edit " << id;
    test_support::UserKeyInto(edit, Qt::Key_A, Qt::ControlModifier);
    test_support::UserKeyInto(edit, Qt::Key_Delete);
    test_support::UserTypeInto(edit, text);
}

// Returns -2 for a missing combo box, which keeps it apart from the -1 that GetCurSel gives when
// nothing is selected.
int Selected(CWnd* window, int id)
{
    auto* combo = dynamic_cast<CComboBox*>(window->GetDlgItem(id));
    return combo ? combo->GetCurSel() : -2;
}

// An absent combo box and an empty one both give an empty vector. Tests that expect an empty list
// therefore also look at the control itself through GetDlgItem.
std::vector<std::string> ListTexts(CWnd* window, int id)
{
    std::vector<std::string> texts;
    if (auto* combo = dynamic_cast<CComboBox*>(window->GetDlgItem(id)))
        for (int i = 0; i < combo->GetCount(); ++i) {
            CString text;
            combo->GetLBText(i, text);
            texts.push_back(text.GetString());
        }
    return texts;
}

// The profile's keys of section "Dimension" as Python's configparser reads
// them (no interpolation, case kept).
std::map<std::string, std::string> DimensionSectionOf(const QString& file)
{
    // A separate interpreter reads the file, so the check does not depend on the program's own
    // profile code. A missing file or section makes p.items raise, the exit code is then not zero
    // and the map stays empty, as it does on a timeout of 30 seconds.
    QProcess python;
    python.start("python3",
        { "-c",
            "import configparser, sys\n"
            "p = configparser.ConfigParser(interpolation=None)\n"
            "p.optionxform = str\n"
            "p.read(sys.argv[1], encoding='utf-8')\n"
            "for k, v in p.items('Dimension'):\n"
            "    print(k + '=' + v)\n",
            file });
    std::map<std::string, std::string> keys;
    if (!python.waitForFinished(30000) || python.exitCode() != 0)
        return keys;
    for (const QByteArray& line : python.readAllStandardOutput().split('\n')) {
        // Splitting at the first '=' keeps a value that itself contains one whole. The test for eq
        // > 0 also drops the empty piece after the last line break, where indexOf gives -1.
        const int eq = line.indexOf('=');
        if (eq > 0)
            keys[line.left(eq).toStdString()] = line.mid(eq + 1).toStdString();
    }
    return keys;
}

// Fixture for the tests that need a running dimension command. Start runs a command and hands out
// its ribbon, OpenPage presses one of that ribbon's page buttons, and TearDown ends whatever
// command a test left running.
class DimRibbonWindow : public test_support::DrawingWindowTest {
protected:
    // Ends a command that is still active before the base class takes the window down, and lets
    // the events run so that the ribbon and its pages close while the document is still there. The
    // check of doc covers a set-up that did not get as far as creating it.
    void TearDown() override
    {
        if (doc && doc->GetCurrentCommand())
            Command(10070);
        QApplication::processEvents();
        DrawingWindowTest::TearDown();
    }
    // Starts a command and returns its ribbon as T, or null if the ribbon is of another class or
    // has no window. An ASSERT cannot be used in a function that returns a value, so failures are
    // noted with EXPECT and the caller must ASSERT on the result before using it.
    template <class T = CDimRibbonBase> T* Start(WORD command)
    {
        Command(command);
        QApplication::processEvents();
        EXPECT_EQ(doc->GetCurrentCommand(), command);
        auto* ribbon = dynamic_cast<T*>(doc->GetCommandRibbon());
        EXPECT_TRUE(ribbon && ribbon->GetSafeHwnd()) << "no ribbon window for " << command;
        return ribbon && ribbon->GetSafeHwnd() ? ribbon : nullptr;
    }
    // Presses a page button and fetches the page the ribbon keeps under that button's id; the cast
    // also checks that the right kind of page opened. The ribbon drops the page once it closes, so
    // the pointer is good only while the page is open.
    template <class Page> Page* OpenPage(CDimRibbonBase* ribbon, int button)
    {
        ClickItem(ribbon, button);
        auto* page = dynamic_cast<Page*>(ribbon->GetPage(button));
        EXPECT_TRUE(page && page->GetSafeHwnd()) << "page " << button << " not open";
        return page && page->GetSafeHwnd() ? page : nullptr;
    }
    QString ProfileFile() const { return dir.path() + "/tessaly.ini"; }
};

TEST_F(DimRibbonWindow, LinearShowsAutoAndXIsKeptAfterExit)
{
    auto* ribbon = Start<CDimLinearRibbonDlg>(kLinear);
    ASSERT_TRUE(ribbon);
    EXPECT_EQ(ribbon->GetWindowTemplate(), 4053u);
    // The stored line type and the checked button have to agree: 10589 belongs to button 6747, and
    // choosing 6750 below must turn it into 10326.
    EXPECT_EQ(app->GetDimLineType(), 10589);
    EXPECT_TRUE(ribbon->IsDlgButtonChecked(6747));
    EXPECT_FALSE(ribbon->IsDlgButtonChecked(6750));

    ClickItem(ribbon, 6750);
    // The click on the ribbon button may have taken the focus, so the drawing gets it back before
    // points and keys are sent.
    widget->setFocus();
    Click(QPoint(200, 320));
    QApplication::processEvents();
    Click(QPoint(500, 340));
    QApplication::processEvents();
    // Two points may already finish the dimension. The third click, and after it the Return key,
    // are sent only while the command still runs, so they cannot fall into whatever state follows
    // it.
    if (doc->GetCurrentCommand() == kLinear) {
        Click(QPoint(350, 200));
        QApplication::processEvents();
    }
    if (doc->GetCurrentCommand() == kLinear)
        Key(Qt::Key_Return);
    EXPECT_NE(doc->GetCurrentCommand(), kLinear);
    // Checked after the command has ended: the chosen direction must outlive the ribbon, both as
    // the current mode and as the line type offered next time.
    EXPECT_EQ(app->GetDimDirectionMode(), 10326);
    EXPECT_EQ(app->GetDimLineType(), 10326);

    // The line type reaches the profile through this call, so the file is read only afterwards.
    app->SaveExitSettings();
    EXPECT_EQ(DimensionSectionOf(ProfileFile())["DimLineType"], "10326");
}

// Which style page buttons each command's ribbon offers.
struct ButtonCase {
    const char* name;
    WORD command;
    // Ids out of 6756 to 6760 that must be greyed for this command. The test expects the others in
    // that range to be enabled, so an empty list means five usable buttons.
    std::vector<int> disabled;
};

// Walks the five page buttons of each ribbon and checks two things that could drift apart: the
// enabled state of the control and the picture actually painted.
TEST_F(DimRibbonWindow, RibbonsDisableThePagesTheirKindHasNot)
{
    const ButtonCase cases[] = {
        { "linear", kLinear, {} },
        { "distance only", kDistanceOnly, { 6756, 6757 } },
        { "coordinates", kCoordinates, { 6756, 6760 } },
        { "chamfer", kChamfer, { 6757 } },
        { "angular", kAngular, {} },
    };
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto* ribbon = Start(c.command);
        ASSERT_TRUE(ribbon);
        // The buttons must exist on each of these ribbons even where they are disabled; a kind
        // without a page greys the button and does not leave it out.
        for (int id = 6756; id <= 6760; ++id) {
            const bool off
                = std::find(c.disabled.begin(), c.disabled.end(), id) != c.disabled.end();
            ASSERT_TRUE(ribbon->GetDlgItem(id)) << id;
            EXPECT_EQ(ribbon->GetDlgItem(id)->IsWindowEnabled(), off ? FALSE : TRUE) << id;
            // The picture inside the raised edge: ink in the button text
            // colour, or the grey picture (in the shadow colour) of a
            // disabled button.
            const QImage face = WidgetOf(ribbon, id)->grab().toImage();
            const COLORREF text = GetSysColor(COLOR_BTNTEXT);
            const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
            int black = 0, grey = 0;
            // Three pixels are skipped on each side because the raised edge may use the shadow
            // colour itself and would be counted as part of a grey picture.
            for (int y = 3; y < face.height() - 3; ++y)
                for (int x = 3; x < face.width() - 3; ++x) {
                    const QRgb p = face.pixel(x, y);
                    black += p == qRgb(GetRValue(text), GetGValue(text), GetBValue(text));
                    grey += p == qRgb(GetRValue(shadow), GetGValue(shadow), GetBValue(shadow));
                }
            // A disabled picture may hold no pixel at all in the text colour, while the grey is
            // only required to exceed 10 pixels, as the exact count depends on the drawing. The
            // three ids are the ones that occur in the disabled lists above.
            if (off && (id == 6757 || id == 6756 || id == 6760)) {
                EXPECT_EQ(black, 0) << id;
                EXPECT_GT(grey, 10) << id;
            } else if (!off) {
                EXPECT_GT(black, 10) << id;
            }
        }
        // Ends the command so that the next case starts without one running.
        Command(10070);
        QApplication::processEvents();
    }
}

// ReadCommandRibbon carries the state of the ribbon's controls into the settings. In each part the
// setting or the buttons are first put into a state that differs from the expected result, so an
// unread ribbon cannot pass.
TEST_F(DimRibbonWindow, DirectionsReadFromTheRibbons)
{
    // A ribbon without direction buttons reads as free.
    app->SetDimDirectionMode(10326);
    ASSERT_TRUE(Start(kAngular));
    app->ReadCommandRibbon(*doc, kAngular, nullptr, nullptr, 0, nullptr, nullptr);
    EXPECT_EQ(app->GetDimDirectionMode(), 10317);
    Command(10070);
    QApplication::processEvents();

    // A linear ribbon with no radio button chosen reads as Y.
    auto* linear = Start<CDimLinearRibbonDlg>(kLinear);
    ASSERT_TRUE(linear);
    // Id 0 lies outside the group 6747 to 6754, so the call clears the group without checking a
    // button.
    linear->CheckRadioButton(6747, 6754, 0);
    app->ReadCommandRibbon(*doc, kLinear, nullptr, nullptr, 0, nullptr, nullptr);
    EXPECT_EQ(app->GetDimDirectionMode(), 10327);
    EXPECT_EQ(app->GetDimLineType(), 10327);
    Command(10070);
    QApplication::processEvents();

    // Baseline opens on the stored Y; "Dynamic" is the static flag inverted.
    app->SetDimBaseType(10327);
    // Static TRUE must show 3402 unchecked. The click below checks it, and reading the ribbon must
    // then give static FALSE.
    app->SetStaticDimension(TRUE);
    auto* baseline = Start<CDimRibbonDlg>(kBaseline);
    ASSERT_TRUE(baseline);
    EXPECT_EQ(baseline->GetWindowTemplate(), 4058u);
    EXPECT_TRUE(baseline->IsDlgButtonChecked(6752));
    EXPECT_FALSE(baseline->IsDlgButtonChecked(6750));
    EXPECT_FALSE(baseline->IsDlgButtonChecked(3402));
    ClickItem(baseline, 3402);
    ClickItem(baseline, 6750);
    app->ReadCommandRibbon(*doc, kBaseline, nullptr, nullptr, 0, nullptr, nullptr);
    EXPECT_EQ(app->GetDimBaseType(), 10326);
    EXPECT_FALSE(app->GetStaticDimension());
}

// Follows one ribbon through opening, pressing again, closing and moving. The ribbon keeps at most
// one page per button, and a new page is placed from where the button is at that moment.
TEST_F(DimRibbonWindow, APageButtonOpensOnePageAndBringsItBack)
{
    auto* ribbon = Start(kLinear);
    ASSERT_TRUE(ribbon);
    auto* page = OpenPage<CDimLineArrowDlg>(ribbon, 6756);
    ASSERT_TRUE(page);
    // Under its button, one pixel below the ribbon.
    CRect button, ribbonRect, pageRect;
    ribbon->GetDlgItem(6756)->GetWindowRect(&button);
    ribbon->GetWindowRect(&ribbonRect);
    page->GetWindowRect(&pageRect);
    EXPECT_EQ(pageRect.left, button.left);
    EXPECT_EQ(pageRect.top, ribbonRect.bottom + 1);

    auto* text = OpenPage<CDimTextDlg>(ribbon, 6758);
    ASSERT_TRUE(text);
    // Counts visible top-level windows of the whole application. GetPage alone would not reveal a
    // second page that was shown but not recorded in the ribbon, while the count would rise by
    // one.
    auto visibleWindows = [] {
        int count = 0;
        for (QWidget* top : QApplication::topLevelWidgets())
            count += top->isVisible() ? 1 : 0;
        return count;
    };
    const int windows = visibleWindows();
    ClickItem(ribbon, 6756);
    EXPECT_EQ(ribbon->GetPage(6756), page);
    EXPECT_TRUE(page->GetSafeHwnd());
    EXPECT_EQ(visibleWindows(), windows) << "a second page opened";

    // Escape closes the page; the ribbon drops it when the closing command
    // arrives.
    page->SendMessage(WM_CLOSE);
    // The page is gone from the ribbon only once the queued closing command has been handled;
    // without this the next check could still find it.
    QApplication::processEvents();
    EXPECT_EQ(ribbon->GetPage(6756), nullptr);

    // A ribbon at the right edge of its screen: the page steps left by
    // whole page widths until it fits.
    text->SendMessage(WM_CLOSE);
    QApplication::processEvents();
    ASSERT_EQ(ribbon->GetPage(6758), nullptr);
    // The usable area of the screen the ribbon is on, which leaves out space reserved by the
    // desktop, such as a task bar.
    const QRect area = ribbon->GetWidget()->screen()->availableGeometry();
    // Only about 40 pixels of the ribbon's left end stay inside the screen, so a page placed
    // straight under button 6758 has no room. The button's rectangle is read again because the old
    // one no longer holds.
    ribbon->MoveWindow(area.right() - 40, ribbonRect.top, ribbonRect.Width(), ribbonRect.Height());
    QApplication::processEvents();
    ribbon->GetDlgItem(6758)->GetWindowRect(&button);
    page = nullptr;
    auto* moved = OpenPage<CDimTextDlg>(ribbon, 6758);
    ASSERT_TRUE(moved);
    CRect client;
    moved->GetClientRect(&client);
    moved->GetWindowRect(&pageRect);
    // Guards the remainder below against a division by zero.
    ASSERT_GT(client.Width(), 0);
    // Three checks pin the position: the page fits, one width further right would not fit, and the
    // shift is a whole number of widths. With a width of 200, a right edge of 1000 and the button
    // at 900 the page lands at 700: 900 fits, 1100 does not, and the shift is 200. QRect::right()
    // is the last pixel inside, hence the + 1.
    EXPECT_LE(pageRect.left + client.Width(), area.right() + 1);
    EXPECT_GT(pageRect.left + 2 * client.Width(), area.right() + 1);
    EXPECT_EQ((button.left - pageRect.left) % client.Width(), 0);
}

TEST_F(DimRibbonWindow, LinePageResetSaveAndWhatTheRibbonReads)
{
    auto* ribbon = Start(kLinear);
    ASSERT_TRUE(ribbon);
    auto* page = OpenPage<CDimLineArrowDlg>(ribbon, 6756);
    ASSERT_TRUE(page);
    EXPECT_EQ(ListTexts(page, 6765).size(), 12u);
    EXPECT_EQ(ListTexts(page, 6762).size(), 2u);
    // For a linear dimension this control is disabled and Save below writes no DimLineOffset.
    // Baseline has it enabled and does write the key.
    EXPECT_FALSE(page->GetDlgItem(6763)->IsWindowEnabled());

    // Reset on an empty profile.
    ClickItem(page, 6767);
    // Item 4 of the list is arrow code 5; list position and stored code are different numbers, as
    // the table in the ItemsAndCodes test shows.
    EXPECT_EQ(Selected(page, 6765), 4);
    EXPECT_EQ(page->m_dArrowSize, 1.0);
    EXPECT_EQ(page->m_dLineOffset, 2.0);
    EXPECT_EQ(Selected(page, 6762), 0);

    // Save with the plain line end.
    auto* arrows = dynamic_cast<CComboBox*>(page->GetDlgItem(6765));
    // Item 11 stands for code 6, which is the number expected in the profile after Save.
    arrows->SetCurSel(11);
    TypeInto(page, 6766, "1.5");
    ClickItem(page, 6815);
    auto profile = DimensionSectionOf(ProfileFile());
    EXPECT_EQ(profile["DimArrowType"], "6");
    EXPECT_EQ(profile["DimArrowSize"], "1.500000");
    EXPECT_EQ(profile["DimLinePosition"], "0");
    EXPECT_EQ(profile.count("DimLineOffset"), 0u);
    // Moves the choice away from the saved one, so that Reset has to fetch it from the profile:
    // code 6 must lead back to item 11.
    arrows->SetCurSel(0);
    ClickItem(page, 6767);
    EXPECT_EQ(Selected(page, 6765), 11);

    // A size above the range: the message, the previous size kept.
    TypeInto(page, 6766, "20000000000");
    // The count is taken just before the click so that exactly one new message can be demanded,
    // whatever was shown earlier.
    const size_t before = messages.requests().size();
    ClickItem(page, 6815);
    ASSERT_EQ(messages.requests().size(), before + 1);
    EXPECT_EQ(std::string(messages.requests().back().text.GetString()),
        "Please enter a number between 0.000 and 10000000000.000");
    // The rejected text must not reach the member, which still holds the 1.5 saved above.
    EXPECT_EQ(page->m_dArrowSize, 1.5);

    // The filled short arrowhead read through the ribbon.
    arrows->SetCurSel(2);
    // Reading the ribbon also collects the values of its open pages, without Save and without
    // closing them. Item 2 becomes code 4.
    app->ReadCommandRibbon(*doc, kLinear, nullptr, nullptr, 0, nullptr, nullptr);
    EXPECT_EQ(app->GetDimArrowType(), 4);
}

TEST_F(DimRibbonWindow, LinePageOfOtherKinds)
{
    // Angular: no position to choose; closing stores only the arrowhead.
    app->SetDimLinePosition(1);
    auto* ribbon = Start(kAngular);
    ASSERT_TRUE(ribbon);
    auto* page = OpenPage<CDimLineArrowDlg>(ribbon, 6756);
    ASSERT_TRUE(page);
    EXPECT_TRUE(ListTexts(page, 6762).empty());
    EXPECT_FALSE(page->GetDlgItem(6762)->IsWindowEnabled());
    EXPECT_FALSE(page->GetDlgItem(6763)->IsWindowEnabled());
    page->m_nPosition = 0;
    page->SendMessage(WM_CLOSE);
    QApplication::processEvents();
    EXPECT_EQ(app->GetDimLinePosition(), 1);

    // Distance only keeps no position either (Save and close).
    CDimLineArrowDlg distance;
    // The command is set before Open because the page differs by kind: the position list has two
    // entries here but none for an angular dimension.
    distance.SetCommand(kDistanceOnly);
    ASSERT_TRUE(distance.Open(ribbon));
    EXPECT_EQ(ListTexts(&distance, 6762).size(), 2u);
    dynamic_cast<CComboBox*>(distance.GetDlgItem(6762))->SetCurSel(0);
    ClickItem(&distance, 6815);
    EXPECT_EQ(DimensionSectionOf(ProfileFile()).count("DimLinePosition"), 0u);
    // Brings the chosen item 0 into the members before the window goes, so that the setting
    // remaining 1 shows the position was left out on purpose and not merely unread.
    distance.UpdateData(TRUE);
    distance.DestroyWindow();
    EXPECT_EQ(app->GetDimLinePosition(), 1);
}

// Both keys close the page, but only Enter takes over a size still being typed. The size goes from
// 1.0 to 3.0 by Enter and must stay at 3.0 after 5 is typed and Escape pressed.
TEST_F(DimRibbonWindow, EnterKeepsATypedSizeEscapeDropsIt)
{
    app->SetDimArrowSize(1.0);
    auto* ribbon = Start(kLinear);
    ASSERT_TRUE(ribbon);
    auto* page = OpenPage<CDimLineArrowDlg>(ribbon, 6756);
    ASSERT_TRUE(page);
    TypeInto(page, 6766, "3");
    test_support::UserKeyInto(WidgetOf(page, 6766), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(ribbon->GetPage(6756), nullptr) << "Enter did not close the page";
    EXPECT_EQ(app->GetDimArrowSize(), 3.0);

    page = OpenPage<CDimLineArrowDlg>(ribbon, 6756);
    ASSERT_TRUE(page);
    // Only the first character is compared, so the number of decimals shown does not matter here.
    EXPECT_EQ(TextOf(page, 6766).substr(0, 1), "3");
    TypeInto(page, 6766, "5");
    test_support::UserKeyInto(WidgetOf(page, 6766), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(ribbon->GetPage(6756), nullptr) << "Escape did not close the page";
    EXPECT_EQ(app->GetDimArrowSize(), 3.0);
}

TEST_F(DimRibbonWindow, TextPageListsAndPrecisions)
{
    // Both number options as the profile gives them at start.
    WriteProfileInt("Drawing Options", "DashBeforeFraction", 1);
    WriteProfileInt("Drawing Options", "DashAfterFeet", 1);
    // The options are written to the profile first because this call takes them into the settings;
    // the dashes in the sample texts below depend on them.
    app->LoadSettings();
    app->SetDimTextPrecision(2);
    auto* ribbon = Start(kLinear);
    ASSERT_TRUE(ribbon);
    auto* page = OpenPage<CDimTextDlg>(ribbon, 6758);
    ASSERT_TRUE(page);
    EXPECT_EQ(ListTexts(page, 6781),
        (std::vector<std::string> { "1.500", "1-1/2", "1'-6.75\"", "1'-6-3/4\"" }));
    EXPECT_EQ(ListTexts(page, 6782).size(), 23u);
    // For linear dimensions the list starts at precision -7, so the item is the precision plus 7:
    // precision 2 is item 9, shown as ".01".
    EXPECT_EQ(Selected(page, 6782), 9);
    EXPECT_EQ(ListTexts(page, 6782)[9], ".01");
    EXPECT_EQ(ListTexts(page, 6783).size(), 9u);
    // -7 is the first item and is written back as -7.
    dynamic_cast<CComboBox*>(page->GetDlgItem(6782))->SetCurSel(0);
    ClickItem(page, 6813);
    EXPECT_EQ(DimensionSectionOf(ProfileFile())["DimTextPrecision"], "-7");
    page->SendMessage(WM_CLOSE);
    QApplication::processEvents();
    Command(10070);
    QApplication::processEvents();

    // -7 is shown as item 0.
    app->SetDimTextPrecision(-7);
    ribbon = Start(kLinear);
    ASSERT_TRUE(ribbon);
    page = OpenPage<CDimTextDlg>(ribbon, 6758);
    ASSERT_TRUE(page);
    EXPECT_EQ(Selected(page, 6782), 0);
    Command(10070);
    QApplication::processEvents();

    // Angular: the item is the precision itself.
    app->SetDimATextPrecision(2);
    // The angular precision is a setting of its own and its list starts at 0, so precision 2 is
    // item 2 and no offset of 7 applies.
    ribbon = Start(kAngular);
    ASSERT_TRUE(ribbon);
    page = OpenPage<CDimTextDlg>(ribbon, 6758);
    ASSERT_TRUE(page);
    EXPECT_EQ(ListTexts(page, 6782).size(), 16u);
    EXPECT_EQ(Selected(page, 6782), 2);
    EXPECT_EQ(ListTexts(page, 6783).size(), 2u);
    page->SendMessage(WM_CLOSE);
    QApplication::processEvents();
    Command(10070);
    QApplication::processEvents();

    // Coordinates: no location.
    ribbon = Start(kCoordinates);
    ASSERT_TRUE(ribbon);
    page = OpenPage<CDimTextDlg>(ribbon, 6758);
    ASSERT_TRUE(page);
    // The list is disabled as well as empty; the first check also shows that the control exists,
    // which an empty result from ListTexts would not.
    EXPECT_FALSE(page->GetDlgItem(6783)->IsWindowEnabled());
    EXPECT_TRUE(ListTexts(page, 6783).empty());
}

TEST_F(DimRibbonWindow, PrefixPageTypedTexts)
{
    // Points into the application's own list, so changes made by the page can be seen through it
    // without fetching it again.
    CString* list = app->GetDimPrefixList();
    // Entry 0 starts as "x" so that its replacement by "None" on opening can be noticed.
    const char* start[] = { "x", "A", "B", "C", "D", "E" };
    for (int i = 0; i < 6; ++i)
        list[i] = start[i];
    app->SetDimPreIndex(0);
    auto* ribbon = Start(kLinear);
    ASSERT_TRUE(ribbon);
    auto* page = OpenPage<CDimPrefixSuffixDlg>(ribbon, 6759);
    ASSERT_TRUE(page);
    // Entry 0 of the linear list is "None" again at each opening.
    EXPECT_EQ(std::string(list[0].GetString()), "None");
    EXPECT_EQ(
        ListTexts(page, 6788), (std::vector<std::string> { "None", "A", "B", "C", "D", "E" }));

    // A new text with "None" chosen, then Enter.
    TypeInto(page, 6788, "NEW");
    // On this page Enter commits the typed text and leaves the page open, unlike the line page,
    // where it closes.
    test_support::UserKeyInto(WidgetOf(page, 6788), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(page->GetSafeHwnd());
    EXPECT_EQ(
        ListTexts(page, 6788), (std::vector<std::string> { "None", "NEW", "A", "B", "C", "D" }));
    EXPECT_EQ(page->m_nPrefixIndex, 1);

    // An equal text only chooses.
    TypeInto(page, 6788, "B");
    page->CommitListText(6788);
    EXPECT_EQ(page->m_nPrefixIndex, 3);
    EXPECT_EQ(
        ListTexts(page, 6788), (std::vector<std::string> { "None", "NEW", "A", "B", "C", "D" }));

    // With entry 3 chosen a new text replaces it, cut to eight characters.
    TypeInto(page, 6788, QString::fromUtf8("ØØØØØØØØØØ"));
    page->CommitListText(6788);
    EXPECT_EQ(std::string(list[3].GetString()), "ØØØØØØØØ");
    EXPECT_EQ(ListTexts(page, 6788)[3], "ØØØØØØØØ");
    EXPECT_EQ(page->m_nPrefixIndex, 3);

    // Closing keeps the chosen entry; the list changed in place.
    page->SendMessage(WM_CLOSE);
    QApplication::processEvents();
    EXPECT_EQ(app->GetDimPreIndex(), 3);
    EXPECT_EQ(std::string(list[1].GetString()), "NEW");
}

TEST_F(DimRibbonWindow, TolerancePage)
{
    auto* ribbon = Start(kLinear);
    ASSERT_TRUE(ribbon);
    auto* page = OpenPage<CDimToleranceDlg>(ribbon, 6760);
    ASSERT_TRUE(page);
    // Reset on an empty profile, linear defaults.
    ClickItem(page, 6801);
    EXPECT_EQ(TextOf(page, 6797), "0.001");
    EXPECT_EQ(TextOf(page, 6798), "+0.001");
    EXPECT_EQ(TextOf(page, 6799), "-0.001");
    EXPECT_TRUE(page->IsDlgButtonChecked(6792));

    // The deviation picture chooses type 2.
    ClickItem(page, 6796);
    EXPECT_TRUE(page->IsDlgButtonChecked(6794));
    EXPECT_FALSE(page->GetDlgItem(6797)->IsWindowEnabled());
    EXPECT_TRUE(page->GetDlgItem(6798)->IsWindowEnabled());
    EXPECT_TRUE(page->GetDlgItem(6799)->IsWindowEnabled());

    // No 22nd character.
    TypeInto(page, 6798, QString(30, QChar('9')));
    EXPECT_EQ(TextOf(page, 6798).size(), 21u);

    // Type 3 from the profile disables every text.
    WriteProfileInt("Dimension", "DimTolerType", 3);
    ClickItem(page, 6801);
    for (int id : { 6797, 6798, 6799 })
        EXPECT_FALSE(page->GetDlgItem(id)->IsWindowEnabled()) << id;
    // Goes back to type 2 while the profile still says 3, so the 2 found after closing must come
    // from the page and not from the file.
    ClickItem(page, 6796);
    page->SendMessage(WM_CLOSE);
    QApplication::processEvents();
    EXPECT_EQ(app->GetDimTolerType(), 2);
    Command(10070);
    QApplication::processEvents();

    // Angular defaults.
    ribbon = Start(kAngular);
    ASSERT_TRUE(ribbon);
    page = OpenPage<CDimToleranceDlg>(ribbon, 6760);
    ASSERT_TRUE(page);
    // The profile still holds type 3 from above. Reset fills in the angular texts all the same,
    // with 0.01 where the linear ones have 0.001.
    ClickItem(page, 6801);
    EXPECT_EQ(TextOf(page, 6797), "0.01");
    EXPECT_EQ(TextOf(page, 6798), "+0.01");
    EXPECT_EQ(TextOf(page, 6799), "-0.01");
}

TEST_F(DimRibbonWindow, ExtensionLinePageKeepsTheRadioChoiceNotTheTypedLength)
{
    // Settings and profile are given different values on purpose: type 1 and length 2.0 against
    // type 2 and length 3.5. What the page shows then tells which source it used: the settings on
    // opening, the profile after Reset.
    app->SetDimExtType(1);
    app->SetDimExtLength(2.0);
    WriteProfileInt("Dimension", "DimExtType", 2);
    WriteProfileString("Dimension", "DimExtLength", "3.5");
    WriteProfileString("Dimension", "DimExtGap", "9");
    auto* ribbon = Start(kCoordinates);
    ASSERT_TRUE(ribbon);
    auto* page = OpenPage<CDimExtLineDlg>(ribbon, 6757);
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->IsDlgButtonChecked(6775));
    EXPECT_FALSE(page->GetDlgItem(6774)->IsWindowEnabled());
    EXPECT_FALSE(page->GetDlgItem(6770)->IsWindowEnabled()) << "overshoot of coordinates";
    EXPECT_FALSE(TextOf(page, 6770).empty());

    // Reset with type 2 in the profile: fixed length, its length read, the
    // gap left at 1.0.
    ClickItem(page, 6779);
    EXPECT_TRUE(page->IsDlgButtonChecked(6771));
    EXPECT_TRUE(page->GetDlgItem(6774)->IsWindowEnabled());
    EXPECT_FALSE(page->GetDlgItem(6777)->IsWindowEnabled());
    EXPECT_EQ(page->m_dLength, 3.5);
    // The profile's gap of 9 is not read, because Reset takes only the length when the type is 2.
    EXPECT_EQ(page->m_dGap, 1.0);

    // Fixed Length chosen and a length typed, closed without Save.
    ClickItem(page, 6775);
    ClickItem(page, 6771);
    TypeInto(page, 6774, "7");
    test_support::UserKeyInto(WidgetOf(page, 6774), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(ribbon->GetPage(6757), nullptr);
    EXPECT_EQ(app->GetDimExtType(), 2);
    // The 3.5 read by Reset is stored on closing; the typed 7 never left the edit field.
    EXPECT_EQ(app->GetDimExtLength(), 3.5);
}

TEST_F(DimRibbonWindow, PagesSaveRealsConfigparserReads)
{
    auto* ribbon = Start(kBaseline);
    ASSERT_TRUE(ribbon);
    // Two pages of one ribbon are open at the same time, and each is saved with its own button.
    auto* line = OpenPage<CDimLineArrowDlg>(ribbon, 6756);
    auto* ext = OpenPage<CDimExtLineDlg>(ribbon, 6757);
    ASSERT_TRUE(line && ext);
    EXPECT_TRUE(line->GetDlgItem(6763)->IsWindowEnabled());
    // Reset first gives the page known values, size 1.0 and offset 2.0, which Save then has to
    // write with six decimals and a decimal point.
    ClickItem(line, 6767);
    ClickItem(line, 6815);
    ClickItem(ext, 6771);
    TypeInto(ext, 6774, "4");
    ClickItem(ext, 6814);
    auto profile = DimensionSectionOf(ProfileFile());
    EXPECT_EQ(profile["DimArrowSize"], "1.000000");
    EXPECT_EQ(profile["DimLineOffset"], "2.000000");
    EXPECT_EQ(profile["DimExtType"], "2");
    EXPECT_EQ(profile["DimExtLength"], "4.000000");
    // With type 2 only the length is written; the gap belongs to the other choice and gets no key.
    EXPECT_EQ(profile.count("DimExtGap"), 0u);

    // Ending the command closes the pages, each storing its values.
    Command(10070);
    QApplication::processEvents();
    EXPECT_EQ(app->GetDimExtType(), 2);
    EXPECT_EQ(app->GetDimExtLength(), 4.0);
}

TEST_F(DimRibbonWindow, RadialPicturesSetTheLayoutAtOnce)
{
    app->SetDimDiameterType(10327);
    auto* ribbon = Start<CDimRadialRibbonDlg>(kDiameter);
    ASSERT_TRUE(ribbon);
    EXPECT_EQ(ribbon->GetWindowTemplate(), 4115u);
    // This ribbon has no such button at all, unlike the chamfer ribbon, where 6757 exists but is
    // disabled.
    EXPECT_EQ(ribbon->GetDlgItem(6757), nullptr);
    EXPECT_TRUE(ribbon->IsDlgButtonChecked(6752));
    // A different mode is set first, so that 10599 afterwards can only come from the click on the
    // picture.
    app->SetDimDirectionMode(10317);
    // The picture stores its layout without a ReadCommandRibbon and checks the radio button that
    // goes with it, 6748.
    ClickItem(ribbon, 6749);
    EXPECT_EQ(app->GetDimDirectionMode(), 10599);
    EXPECT_TRUE(ribbon->IsDlgButtonChecked(6748));
    EXPECT_FALSE(ribbon->IsDlgButtonChecked(6752));
    // A radio button only chooses; reading the ribbon stores the layout.
    ClickItem(ribbon, 6750);
    EXPECT_EQ(app->GetDimDirectionMode(), 10599);
    app->ReadCommandRibbon(*doc, kDiameter, nullptr, nullptr, 0, nullptr, nullptr);
    EXPECT_EQ(app->GetDimDirectionMode(), 10326);
    EXPECT_EQ(app->GetDimDiameterType(), 10326);
}

TEST_F(DimRibbonWindow, ProgressiveTextPrecisionReadByTheRibbon)
{
    auto* ribbon = Start(kProgressive);
    ASSERT_TRUE(ribbon);
    auto* page = OpenPage<CDimTextDlg>(ribbon, 6758);
    ASSERT_TRUE(page);
    EXPECT_EQ(ListTexts(page, 6782).size(), 23u);
    // Item 9 means precision 2, as in the linear list, but it is stored in a setting used for this
    // command's kind and not in DimTextPrecision.
    dynamic_cast<CComboBox*>(page->GetDlgItem(6782))->SetCurSel(9);
    app->ReadCommandRibbon(*doc, kProgressive, nullptr, nullptr, 0, nullptr, nullptr);
    EXPECT_EQ(app->GetDimPrTextPrecision(), 2);
}

// Balloon and Pullout: their commands are not enabled yet, so the ribbons are
// made as the command start makes them.
TEST_F(DimRibbonWindow, BalloonAndPulloutFields)
{
    // Set before LoadSettings, which takes them into the ribbon; the window is created after that
    // and must show "AB".
    app->SetBalloonSize(2.0);
    app->SetTextContent("AB");
    // The returned pointer owns the ribbon. The cast one below only gives access to the class's
    // own members and must not outlive it.
    auto balloonRibbon = CreateCommandRibbon(10014, frame);
    auto* balloon = dynamic_cast<CDimBalloonRibbonDlg*>(balloonRibbon.get());
    ASSERT_TRUE(balloon);
    balloon->LoadSettings(*doc, 0);
    ASSERT_TRUE(balloon->CreateRibbonWindow());
    EXPECT_EQ(TextOf(balloon, 6807), "AB");
    // Zero is refused although the message names 0.000 as the lower end: the limit is slightly
    // above zero and merely prints that way with three decimals. The exchange returns FALSE and
    // the member keeps 2.0.
    TypeInto(balloon, 6808, "0");
    const size_t before = messages.requests().size();
    EXPECT_FALSE(balloon->ExchangeRibbon(TRUE));
    ASSERT_EQ(messages.requests().size(), before + 1);
    EXPECT_EQ(std::string(messages.requests().back().text.GetString()),
        "Please enter a number between 0.000 and 10000000000.000");
    EXPECT_EQ(balloon->m_dBalloonSize, 2.0);
    // Thirty characters are typed and 21 must arrive in the text setting.
    TypeInto(balloon, 6807, QString(30, QChar('x')));
    TypeInto(balloon, 6808, "3");
    EXPECT_TRUE(balloon->ExchangeRibbon(TRUE));
    balloon->DestroyWindow();
    EXPECT_EQ(app->GetBalloonSize(), 3.0);
    EXPECT_EQ(std::string(app->GetTextContent().GetString()), std::string(21, 'x'));

    auto pulloutRibbon = CreateCommandRibbon(10015, frame);
    auto* pullout = dynamic_cast<CDimPulloutRibbonDlg*>(pulloutRibbon.get());
    ASSERT_TRUE(pullout);
    pullout->LoadSettings(*doc, 0);
    ASSERT_TRUE(pullout->CreateRibbonWindow());
    // Lies above the upper limit of 10000. Unlike the balloon size it brings no message: the
    // exchange succeeds and the member ends up inside the range.
    TypeInto(pullout, 3492, "20000");
    const size_t pulloutBefore = messages.requests().size();
    EXPECT_TRUE(pullout->ExchangeRibbon(TRUE));
    EXPECT_EQ(messages.requests().size(), pulloutBefore);
    // Only the range is demanded, not an exact number, but 1.0 is excluded, so an exchange that
    // ended at 1.0 would fail.
    EXPECT_GE(pullout->m_dLineSpace, 0.0001);
    EXPECT_LE(pullout->m_dLineSpace, 10000.0);
    EXPECT_NE(pullout->m_dLineSpace, 1.0);
    // The line space is passed to the settings by this call and compared before the window is
    // destroyed.
    pullout->StoreSettings(*doc);
    EXPECT_EQ(app->GetPulloutLineSpace(), pullout->m_dLineSpace);
    pullout->DestroyWindow();
}

// The pick buttons start their pick-up command on top of the dimension
// command; the line page's takes the line settings, the ribbon's all.
TEST_F(DimRibbonWindow, PickButtonsStartTheirPickUps)
{
    // First the button of the page to open, then the pick-up command expected. A 0 means that no
    // page is opened and the ribbon's own pick button 6761 is pressed in place of the page's 6768.
    const std::pair<int, WORD> cases[] = { { 6756, 10591 }, { 0, 10596 } };
    for (const auto& [pageButton, pickUp] : cases) {
        SCOPED_TRACE(pickUp);
        auto* ribbon = Start(kLinear);
        ASSERT_TRUE(ribbon);
        CWnd* owner = ribbon;
        int pick = 6761;
        if (pageButton) {
            owner = OpenPage<CDimLineArrowDlg>(ribbon, pageButton);
            ASSERT_TRUE(owner);
            pick = 6768;
        }
        ClickItem(owner, pick);
        QApplication::processEvents();
        EXPECT_EQ(doc->GetCurrentCommand(), pickUp);
        // Sent twice because two commands are stacked: the first ends the pick-up, the second the
        // linear command beneath it.
        Command(10070);
        QApplication::processEvents();
        Command(10070);
        QApplication::processEvents();
    }
}

// One placement to work out: the wished left edge x, the page width, the screen's left and right
// edges and the resulting left edge.
struct PlaceCase {
    const char* name;
    int x, width, left, right, expected;
};

TEST(DimStylePagePlace, StepsByWholeWidthsAndNeverLoops)
{
    // From 1500 the steps of 200 go by 1300, 1100 and 900 to 700, the first place where the page
    // ends at or before 1000. From -50 one step to the right gives 150. On the second screen 2500
    // stays, since that screen starts at 1920. A width of zero or less could never bring the page
    // inside, so x is returned unchanged.
    const PlaceCase cases[] = {
        { "fits", 100, 200, 0, 1000, 100 },
        { "right edge", 900, 200, 0, 1000, 700 },
        { "far right", 1500, 200, 0, 1000, 700 },
        { "left of the screen", -50, 200, 0, 1000, 150 },
        { "second screen", 2500, 300, 1920, 3840, 2500 },
        { "zero width", 5000, 0, 0, 1000, 5000 },
        { "negative width", -10, -5, 0, 1000, -10 },
    };
    for (const PlaceCase& c : cases)
        EXPECT_EQ(PlaceStylePageX(c.x, c.width, c.left, c.right), c.expected) << c.name;
}

TEST(DimStylePageTexts, CutKeepsWholeCharacters)
{
    // The limit counts characters, not bytes: "ab€" has three characters in five bytes and passes
    // whole, and an empty text stays empty.
    EXPECT_EQ(std::string(CutToCharacters("ABCDEFGHIJ", 8).GetString()), "ABCDEFGH");
    EXPECT_EQ(std::string(CutToCharacters("ØØØØØØØØØØ", 8).GetString()), "ØØØØØØØØ");
    EXPECT_EQ(std::string(CutToCharacters("ab€", 8).GetString()), "ab€");
    EXPECT_EQ(std::string(CutToCharacters("", 8).GetString()), "");
}

TEST(DimStylePageArrows, ItemsAndCodes)
{
    // The code for each list position. The numbers 1 to 12 occur once each, so the two functions
    // undo each other for these items.
    const int codes[] = { 1, 10, 4, 8, 5, 9, 11, 12, 3, 7, 2, 6 };
    for (int item = 0; item < 12; ++item) {
        EXPECT_EQ(ArrowTypeOfItem(item), codes[item]) << item;
        EXPECT_EQ(ArrowItemOfType(codes[item]), item) << item;
    }
    // Code 0 is shown as item 11, the same as code 6, so it does not survive a round trip: item 11
    // is written back as 6. Codes outside 0 to 12 and item -1 give -1.
    EXPECT_EQ(ArrowItemOfType(0), 11);
    EXPECT_EQ(ArrowItemOfType(13), -1);
    EXPECT_EQ(ArrowItemOfType(-1), -1);
    EXPECT_EQ(ArrowTypeOfItem(-1), -1);
}

} // namespace
