// Property sheets used as a person uses them: typing into a page, pressing
// Apply, OK and Cancel, Enter and Esc, choosing another tab.
#include "platform/ddx.h"
#include "platform/property_sheet.h"
#include "platform/resources.h"

#include "../support/user_input.h"
#include "wnd_test_support.h"

#include "../support/user_fields.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The edit's id 101 is the one LoggingPage's data exchange and change handler look for, so this
// text alone turns a LoggingPage into the page with a width field.
constexpr char kSizesPage[] = R"(DIALOG 9101
CAPTION "Sizes"
SIZE 160 60
STYLE WS_CHILD | WS_CAPTION
STATIC -1 "&Width:" 7 9 40 8
EDIT 101 "" 50 7 40 12 WS_BORDER | WS_TABSTOP
)";

// Narrower but higher than the Sizes page (140 by 80 against 160 by 60), so neither page alone
// gives the sheet its size. The check box 201 is what LoggingPage ties to m_snap.
constexpr char kModesPage[] = R"(DIALOG 9102
CAPTION "Modes"
SIZE 140 80
STYLE WS_CHILD | WS_CAPTION
BUTTON 201 "&Snap" 7 7 80 10 BS_AUTOCHECKBOX | WS_TABSTOP
)";

// Turns a page text into a template. It runs inside a constructor's initialiser list and returns a
// value, so it reports a bad text with EXPECT, not ASSERT, and goes on with an empty template.
DialogTemplate Parse(const char* text)
{
    CString error;
    auto t = ParseDialogTemplate(text, "page", error);
    EXPECT_TRUE(t) << error.GetString();
    return t ? *t : DialogTemplate {};
}

// A page that records its notifications as "<name>:<call>" into a log shared
// with the other page.
class LoggingPage : public CPropertyPage {
public:
    // Both handlers are registered whichever text the page is built from. An id that the page
    // lacks simply has no control to send its notification.
    LoggingPage(const char* name, const char* text, std::vector<std::string>& log)
        : CPropertyPage(Parse(text))
        , m_name(name)
        , m_log(log)
    {
        // Loading the field changes it too; only the person's typing counts.
        OnNotification(101, EN_CHANGE, [this] {
            // Without this guard, putting the starting number into the field would mark the page
            // modified and the Apply button would be enabled before anyone typed.
            if (m_ready)
                SetModified();
        });
        OnClicked(201, [this] { SetModified(); });
    }

    // The starting value lies inside the 1 to 99 that DoDataExchange accepts, so an untouched page
    // can be left and applied.
    int m_width = 10;
    int m_snap = 0;
    // When set, OnApply still logs its call but answers FALSE without going to the base class, as
    // a page that rejects its own contents would.
    BOOL refuseApply = FALSE;

protected:
    BOOL OnInitDialog() override
    {
        // Lowered again on each initialisation, not just at construction, so a window made a
        // second time also loads its field without counting as typed into. The base call in
        // between does the loading.
        m_ready = false;
        const BOOL result = CPropertyPage::OnInitDialog();
        m_ready = true;
        return result;
    }
    void DoDataExchange(CDataExchange* dx) override
    {
        // One exchange serves all the page texts: a field is exchanged only if the page has its
        // control, and a page without controls exchanges nothing.
        if (GetDlgItem(101)) {
            DDX_Text(dx, 101, m_width);
            // The range check has to follow the transfer of the same field, because it judges the
            // number just read: 5 passes, 500 brings up the message and fails the exchange.
            DDV_MinMaxInt(dx, m_width, 1, 99);
        }
        if (GetDlgItem(201))
            DDX_Check(dx, 201, m_snap);
    }
    BOOL OnSetActive() override
    {
        // Logged before the base class runs, so the log holds the order in which the sheet made
        // its calls, not the order in which they finished.
        Log("OnSetActive");
        return CPropertyPage::OnSetActive();
    }
    BOOL OnKillActive() override
    {
        // The entry is written even when the base class then refuses to let the page go, which is
        // how a test can see that a page was asked and yet stayed in front.
        Log("OnKillActive");
        return CPropertyPage::OnKillActive();
    }
    BOOL OnApply() override
    {
        // The modified flag is read before the base class is called, since a successful Apply
        // leaves it cleared. The suffix tells a page the person changed from one that OK applies
        // anyway.
        Log(IsModified() ? "OnApply modified" : "OnApply");
        return refuseApply ? FALSE : CPropertyPage::OnApply();
    }
    // OnOK and OnCancel only record the call. In the expected logs OnOK follows an OnApply that
    // was accepted, and a refused OnApply has no OnOK after it.
    void OnOK() override { Log("OnOK"); }
    void OnCancel() override { Log("OnCancel"); }

private:
    void Log(const char* call) { m_log.push_back(m_name + ":" + call); }

    std::string m_name;
    // A reference to the fixture's log, so entries of several pages fall into one sequence. The
    // log must outlive the page.
    std::vector<std::string>& m_log;
    bool m_ready = false;
};

class PropertySheetTest : public ::testing::Test {
protected:
    // The DPI is fixed because the size checks turn dialog units into pixels with the factors for
    // 96. The recording handler takes the messages, so a refused value can be checked without a
    // box waiting for an answer.
    void SetUp() override
    {
        SetScreenDpi(96);
        m_previous = SetMessageHandler(&messages);
        sheet.AddPage(&sizes);
        sheet.AddPage(&modes);
    }
    // The handler is a member of the fixture, so the previous one has to be back in place before
    // the fixture is destroyed.
    void TearDown() override { SetMessageHandler(m_previous); }

    // Gives null both when the sheet has no such control and when the control is not a push
    // button, because each cast passes a null on. Callers assert on the result before using it.
    QPushButton* Button(int id)
    {
        auto* control = dynamic_cast<CDialogControl*>(sheet.GetDlgItem(id));
        return control ? dynamic_cast<QPushButton*>(control->GetControlWidget()) : nullptr;
    }
    // The edit exists only once the Sizes page has a window, so this is null before the sheet is
    // shown.
    QLineEdit* WidthEdit()
    {
        auto* control = dynamic_cast<CDialogControl*>(sizes.GetDlgItem(101));
        return control ? dynamic_cast<QLineEdit*>(control->GetControlWidget()) : nullptr;
    }
    // Clicks the middle of the tab with the mouse instead of setting an index, so the sheet takes
    // the same path as for a person. A failed ASSERT here leaves only this helper, not the calling
    // test.
    void ClickTab(int index)
    {
        auto* tabs = dynamic_cast<QTabBar*>(sheet.GetTabWidget());
        ASSERT_TRUE(tabs);
        test_support::UserClick(tabs, tabs->tabRect(index).center());
    }
    // Waits until the window is active, since keys sent earlier might not reach the field that
    // should get them.
    void ShowModeless()
    {
        ASSERT_TRUE(sheet.Create());
        sheet.GetWidget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(sheet.GetWidget()));
    }

    // The order of these members matters: the pages refer to the log and the sheet is given
    // pointers to the pages. Members are destroyed in reverse, so the sheet goes first, then the
    // pages, then the log.
    RecordingMessageHandler messages;
    MessageHandler* m_previous = nullptr;
    std::vector<std::string> log;
    LoggingPage sizes { "sizes", kSizesPage, log };
    LoggingPage modes { "modes", kModesPage, log };
    CPropertySheet sheet { "Options" };
};

TEST_F(PropertySheetTest, ApplyEnablesWhenAFieldChangesAndAppliesTheModifiedPage)
{
    // Set before the window is made, so it is the value the field is loaded with.
    sizes.m_width = 12;
    ShowModeless();
    EXPECT_EQ(log, std::vector<std::string> { "sizes:OnSetActive" });
    ASSERT_TRUE(WidthEdit());
    EXPECT_EQ(WidthEdit()->text(), "12");
    QPushButton* apply = Button(ID_APPLY_NOW);
    ASSERT_TRUE(apply);
    EXPECT_FALSE(apply->isEnabled());

    log.clear();
    test_support::UserClickInto(WidthEdit());
    test_support::UserTypeOver(WidthEdit(), "42");
    EXPECT_TRUE(sizes.IsModified());
    EXPECT_TRUE(apply->isEnabled());
    EXPECT_EQ(sizes.m_width, 12); // nothing is read before Apply

    test_support::UserPressButton(apply);
    // The page that was never shown is not asked.
    EXPECT_EQ(log,
        (std::vector<std::string> {
            "sizes:OnKillActive", "sizes:OnApply modified", "sizes:OnOK" }));
    EXPECT_EQ(sizes.m_width, 42);
    EXPECT_FALSE(sizes.IsModified());
    // Apply goes grey again with the page's flag, and unlike OK it leaves the sheet open.
    EXPECT_FALSE(apply->isEnabled());
    EXPECT_TRUE(sheet.IsWindowVisible());
}

TEST_F(PropertySheetTest, ChoosingATabChecksTheShownPageFirst)
{
    ShowModeless();
    log.clear();
    test_support::UserClickInto(WidthEdit());
    test_support::UserTypeOver(WidthEdit(), "500");
    ClickTab(1);
    // The refused value keeps the first page in front.
    EXPECT_EQ(log, std::vector<std::string> { "sizes:OnKillActive" });
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    EXPECT_EQ(dynamic_cast<QTabBar*>(sheet.GetTabWidget())->currentIndex(), 0);
    // Exactly one message: the failed range check speaks once, and the tab change is not tried a
    // second time.
    ASSERT_EQ(messages.requests().size(), 1u);
    EXPECT_EQ(messages.requests()[0].text, "Please enter an integer between 1 and 99.");
    // A page gets its window when it is first shown, and the refused change stopped before that.
    EXPECT_FALSE(modes.GetSafeHwnd());

    log.clear();
    test_support::UserTypeOver(WidthEdit(), "5");
    ClickTab(1);
    // The old page is asked and read before the new one is activated, so m_width already holds 5
    // when the Modes page appears.
    EXPECT_EQ(log, (std::vector<std::string> { "sizes:OnKillActive", "modes:OnSetActive" }));
    EXPECT_EQ(sheet.GetActivePage(), &modes);
    EXPECT_TRUE(modes.IsWindowVisible());
    EXPECT_FALSE(sizes.IsWindowVisible());
    EXPECT_EQ(sizes.m_width, 5);

    // The sheet is as large as its largest page: the second page is the
    // higher one, the first the wider one.
    CRect page, area;
    modes.GetClientRect(&page);
    sizes.GetClientRect(&area);
    // Each page is stretched to the common area: 160 units wide from Sizes make 240 pixels, and 80
    // units high from Modes make 120.
    EXPECT_EQ(page, area);
    EXPECT_EQ(page.Width(), 160 * 6 / 4);
    EXPECT_EQ(page.Height(), 80 * 12 / 8);
}

TEST_F(PropertySheetTest, EnterIsOKAndAppliesEveryPageMade)
{
    int result = 0;
    bool ran = false;
    // DoModal does not return until the sheet ends, so the input comes from a timer that ticks
    // inside its event loop. The timer is on the heap because it disposes of itself in its own
    // callback.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [&] {
        // The first ticks may come before the sheet has a window or is active; they do nothing and
        // wait for the next one.
        if (!sheet.GetSafeHwnd() || !sheet.GetWidget()->isActiveWindow())
            return;
        // Stopped before any input is sent, since clicks and keys may run events and a further
        // tick would start the steps over.
        timer->stop();
        timer->deleteLater();
        ran = true;
        // Visiting the second tab gives that page its window. OK asks only the pages that have
        // one, so without this visit the log would end after the first page.
        ClickTab(1);
        // The box is set by the program, not clicked, so the click handler does not run and the
        // log later shows a plain "modes:OnApply" without the modified suffix.
        modes.CheckDlgButton(201, BST_CHECKED);
        ClickTab(0);
        log.clear();
        test_support::UserKeyInto(WidthEdit(), Qt::Key_Return);
    });
    timer->start();
    result = sheet.DoModal();
    ASSERT_TRUE(ran);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(log,
        (std::vector<std::string> {
            "sizes:OnKillActive", "sizes:OnApply", "sizes:OnOK", "modes:OnApply", "modes:OnOK" }));
    // The tick was read from the box into m_snap even though the page was no longer in front when
    // Enter was pressed.
    EXPECT_EQ(modes.m_snap, 1);
    EXPECT_FALSE(sheet.GetSafeHwnd());
}

TEST_F(PropertySheetTest, EscIsCancelAndResetsThePages)
{
    bool ran = false;
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [&] {
        if (!sheet.GetSafeHwnd() || !sheet.GetWidget()->isActiveWindow())
            return;
        timer->stop();
        timer->deleteLater();
        ran = true;
        log.clear();
        test_support::UserTypeInto(WidthEdit(), "7");
        test_support::UserKey(WidthEdit(), Qt::Key_Escape);
    });
    timer->start();
    // Still in time although the timer is already started: it cannot tick before DoModal runs the
    // event loop, and the field is loaded there.
    sizes.m_width = 3;
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    ASSERT_TRUE(ran);
    // No OnKillActive comes first, so Cancel neither checks nor reads the typed 7, and the page
    // that had no window is not told.
    EXPECT_EQ(log, std::vector<std::string> { "sizes:OnCancel" });
    EXPECT_EQ(sizes.m_width, 3);
}

TEST_F(PropertySheetTest, ARefusedApplyKeepsTheSheetOpenOnThatPage)
{
    ShowModeless();
    // Modes must be shown once, or OK would pass it over and there would be no refusal. Going back
    // to Sizes then makes the refusing page a different one from the page in front.
    ClickTab(1);
    modes.refuseApply = TRUE;
    ClickTab(0);
    log.clear();
    EXPECT_TRUE(sheet.PressButton(PSBTN_OK));
    // Sizes is already applied when Modes refuses, and that is not undone. The last two entries
    // are the sheet leaving Sizes to bring the refusing page forward.
    EXPECT_EQ(log,
        (std::vector<std::string> { "sizes:OnKillActive", "sizes:OnApply", "sizes:OnOK",
            "modes:OnApply", "sizes:OnKillActive", "modes:OnSetActive" }));
    EXPECT_TRUE(sheet.IsWindowVisible());
    EXPECT_EQ(sheet.GetActivePage(), &modes);
}

// A page with nothing on it (a page still to be filled in) and one with a
// field: Esc is Cancel wherever the keyboard focus stands in the sheet.
constexpr char kEmptyPage[] = R"(DIALOG 9103
CAPTION "Layer"
SIZE 160 60
STYLE WS_CHILD | WS_CAPTION
)";

// The order is tied to the array in PrintTo, which is indexed by the enumerator's number.
enum class EscFrom { TheSheet, TheTabs, TheOKButton, TheField };

// GoogleTest finds this by its name and parameter types and uses it to show the parameter in place
// of raw bytes.
void PrintTo(EscFrom from, std::ostream* os)
{
    const char* names[] = { "the sheet", "the tabs", "the OK button", "the field" };
    *os << names[int(from)];
}

// No page is added in SetUp, because the test picks one of the two from its parameter. The other
// page stays outside the sheet.
class EscClosesTheSheet : public ::testing::TestWithParam<EscFrom> {
protected:
    void SetUp() override { m_previous = SetMessageHandler(&messages); }
    void TearDown() override { SetMessageHandler(m_previous); }

    RecordingMessageHandler messages;
    MessageHandler* m_previous = nullptr;
    std::vector<std::string> log;
    LoggingPage empty { "empty", kEmptyPage, log };
    LoggingPage sizes { "sizes", kSizesPage, log };
    CPropertySheet sheet { "Options" };
};

TEST_P(EscClosesTheSheet, AsCancel)
{
    const EscFrom from = GetParam();
    sheet.AddPage(from == EscFrom::TheField ? &sizes : &empty);
    bool typed = false;
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [&] {
        if (!sheet.GetSafeHwnd() || !sheet.GetWidget()->isActiveWindow())
            return;
        timer->stop();
        timer->deleteLater();
        // The sheet's own widget is the default; the tabs, the OK button and the field replace it
        // as the parameter asks.
        QWidget* focus = sheet.GetWidget();
        if (from == EscFrom::TheTabs)
            focus = sheet.GetTabWidget();
        auto* control = dynamic_cast<CDialogControl*>(
            from == EscFrom::TheOKButton ? sheet.GetDlgItem(IDOK) : sizes.GetDlgItem(101));
        if (from == EscFrom::TheOKButton || from == EscFrom::TheField)
            focus = control ? control->GetControlWidget() : nullptr;
        ASSERT_TRUE(focus);
        // The focus is set outright, so the key starts from the chosen widget and not from
        // wherever the sheet put the focus when it opened.
        focus->setFocus(Qt::TabFocusReason);
        typed = true;
        log.clear();
        test_support::UserKey(focus, Qt::Key_Escape);
        // Not closed by the key: the test ends the sheet itself.
        if (sheet.GetSafeHwnd() && sheet.IsWindowVisible() && log.empty())
            sheet.EndDialog(IDOK);
    });
    timer->start();
    // If the key did not close the sheet, the callback ends it with IDOK, so the test fails here
    // instead of waiting for ever.
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    ASSERT_TRUE(typed);
    EXPECT_EQ(log,
        std::vector<std::string> {
            from == EscFrom::TheField ? "sizes:OnCancel" : "empty:OnCancel" });
    // A key that finds no taker may beep; here it must be handled silently from all four places.
    EXPECT_TRUE(messages.beeps().empty());
}

INSTANTIATE_TEST_SUITE_P(Focus, EscClosesTheSheet,
    ::testing::Values(
        EscFrom::TheSheet, EscFrom::TheTabs, EscFrom::TheOKButton, EscFrom::TheField));

// A wizard's page: the buttons it offers while shown, and whether Next
// leaves it.
class WizardPage : public LoggingPage {
public:
    // Keeps a second name and log reference because those of LoggingPage are private. Both
    // references lead to the same log, so the entries stay in one order.
    WizardPage(const char* name, const char* text, std::vector<std::string>& log, DWORD buttons)
        : LoggingPage(name, text, log)
        , m_buttons(buttons)
        , m_wizardLog(log)
        , m_wizardName(name)
    {
    }
    // The answer to Next: 0 lets the wizard go on, -1 keeps the page.
    LRESULT next = 0;

protected:
    // The buttons are chosen anew whenever the page is shown, so going back to the first page also
    // brings Next back in Finish's place.
    BOOL OnSetActive() override
    {
        GetSheet()->SetWizardButtons(m_buttons);
        return LoggingPage::OnSetActive();
    }
    LRESULT OnWizardNext() override
    {
        m_wizardLog.push_back(m_wizardName + ":OnWizardNext");
        return next;
    }
    BOOL OnWizardFinish() override
    {
        m_wizardLog.push_back(m_wizardName + ":OnWizardFinish");
        return TRUE;
    }

private:
    DWORD m_buttons;
    std::vector<std::string>& m_wizardLog;
    std::string m_wizardName;
};

// Takes the log, the message handler and TearDown from the tabbed fixture but replaces its SetUp,
// so the inherited sheet gets no pages and these tests use the wizard alone.
class WizardSheetTest : public PropertySheetTest {
protected:
    void SetUp() override
    {
        SetScreenDpi(96);
        m_previous = SetMessageHandler(&messages);
        // The flag has to be set before the window is made, since it decides whether the sheet is
        // built with tabs or as a wizard.
        wizard.m_psh.dwFlags |= PSH_WIZARD97;
        wizard.AddPage(&first);
        wizard.AddPage(&last);
    }
    QPushButton* WizardButton(int id)
    {
        auto* control = dynamic_cast<CDialogControl*>(wizard.GetDlgItem(id));
        return control ? dynamic_cast<QPushButton*>(control->GetControlWidget()) : nullptr;
    }
    QLineEdit* FirstEdit()
    {
        auto* control = dynamic_cast<CDialogControl*>(first.GetDlgItem(101));
        return control ? dynamic_cast<QLineEdit*>(control->GetControlWidget()) : nullptr;
    }

    // The first page offers only Next and the last one Back and Finish, so the tests can tell from
    // the buttons which page is in front.
    WizardPage first { "first", kSizesPage, log, PSWIZB_NEXT };
    WizardPage last { "last", kModesPage, log, PSWIZB_BACK | PSWIZB_FINISH };
    CPropertySheet wizard { "Wizard" };
};

// No tabs: the shown page's caption above it, Back and Next (Finish in
// Next's place on the last page), each page asked before it is left.
TEST_F(WizardSheetTest, BackNextAndFinishGoFromPageToPage)
{
    ASSERT_TRUE(wizard.Create());
    wizard.GetWidget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(wizard.GetWidget()));
    EXPECT_EQ(wizard.GetTabWidget(), nullptr);
    auto* header = wizard.GetWidget()->findChild<QLabel*>("WizardHeader");
    ASSERT_TRUE(header);
    EXPECT_EQ(header->text(), "Sizes");
    QPushButton* back = WizardButton(ID_WIZBACK);
    QPushButton* next = WizardButton(ID_WIZNEXT);
    QPushButton* finish = WizardButton(ID_WIZFINISH);
    ASSERT_TRUE(back && next && finish);
    EXPECT_FALSE(back->isEnabled());
    EXPECT_TRUE(next->isVisible() && next->isEnabled());
    EXPECT_FALSE(finish->isVisible());

    // A refused value keeps the page; so does a page whose Next says -1.
    test_support::UserClickInto(FirstEdit());
    test_support::UserTypeOver(FirstEdit(), "500");
    log.clear();
    test_support::UserPressButton(next);
    // Next asks the page's own handler first and checks the field only after that, which is why
    // both entries appear although 500 is refused.
    EXPECT_EQ(log, (std::vector<std::string> { "first:OnWizardNext", "first:OnKillActive" }));
    EXPECT_EQ(wizard.GetActivePage(), &first);
    EXPECT_EQ(messages.requests().size(), 1u);
    test_support::UserTypeOver(FirstEdit(), "5");
    first.next = -1;
    log.clear();
    test_support::UserPressButton(next);
    // An answer of -1 ends the step before the field is looked at, so there is no OnKillActive
    // even though 5 would pass.
    EXPECT_EQ(log, std::vector<std::string> { "first:OnWizardNext" });
    EXPECT_EQ(wizard.GetActivePage(), &first);

    first.next = 0;
    log.clear();
    test_support::UserPressButton(next);
    EXPECT_EQ(log,
        (std::vector<std::string> {
            "first:OnWizardNext", "first:OnKillActive", "last:OnSetActive" }));
    EXPECT_EQ(wizard.GetActivePage(), &last);
    EXPECT_EQ(first.m_width, 5);
    EXPECT_EQ(header->text(), "Modes");
    EXPECT_TRUE(back->isEnabled());
    EXPECT_FALSE(next->isVisible());
    EXPECT_TRUE(finish->isVisible() && finish->isEnabled());

    log.clear();
    test_support::UserPressButton(back);
    // Back also goes through OnKillActive, so the page is checked and read when left in this
    // direction too.
    EXPECT_EQ(log, (std::vector<std::string> { "last:OnKillActive", "first:OnSetActive" }));
    EXPECT_EQ(wizard.GetActivePage(), &first);
    EXPECT_TRUE(next->isVisible());
    EXPECT_FALSE(finish->isVisible());
}

// Enter on the last page is Finish, which ends the sheet with ID_WIZFINISH.
TEST_F(WizardSheetTest, EnterOnTheLastPageFinishes)
{
    bool ran = false;
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [&] {
        if (!wizard.GetSafeHwnd() || !wizard.GetWidget()->isActiveWindow())
            return;
        timer->stop();
        timer->deleteLater();
        ran = true;
        // Enter on the first page acts as Next. The log is cleared afterwards, so only what the
        // second Enter does on the last page is compared.
        test_support::UserKeyInto(FirstEdit(), Qt::Key_Return);
        log.clear();
        test_support::UserKey(wizard.GetWidget(), Qt::Key_Return);
    });
    timer->start();
    EXPECT_EQ(wizard.DoModal(), ID_WIZFINISH);
    ASSERT_TRUE(ran);
    EXPECT_EQ(log, std::vector<std::string> { "last:OnWizardFinish" });
}

} // namespace
