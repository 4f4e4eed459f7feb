// Dialogs used as a person uses them: typing into fields, clicking buttons
// and arrows, choosing from lists, Enter and Esc; the notifications that
// reach the dialog, data exchange and its range checks, owner drawing.
#include "../support/comma_locale.h"
#include "../support/user_fields.h"
#include "platform/ddx.h"
#include "platform/dialog.h"
#include "platform/resources.h"

#include "wnd_test_support.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Works dialogs through simulated clicks and keys, then checks the notifications they receive, the
// values their members hold after an exchange and the messages they ask for. The dialogs write
// what reaches them into vectors, and tests clear these before the step they are about, so earlier
// focus changes and paints do not count. Input goes to the Qt widgets behind the controls, found
// by id through ControlOf, and the window is activated before keys are sent. Modal tests hand
// their input to WhenModalShown before calling DoModal, which does not return until the dialog has
// ended. A message recorder lives in each fixture, so refusals can be compared as text.
class MessageRecorder {
public:
    MessageRecorder() { m_previous = SetMessageHandler(&handler); }
    ~MessageRecorder() { SetMessageHandler(m_previous); }
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    // Copies the texts into standard strings, in the order they were asked for, so a test can
    // compare the whole list at once.
    std::vector<std::string> texts() const
    {
        std::vector<std::string> t;
        for (const auto& r : handler.requests())
            t.emplace_back(r.text.GetString());
        return t;
    }

    RecordingMessageHandler handler;

private:
    MessageHandler* m_previous = nullptr;
};

// Gives a null pointer both for an id the dialog does not have and for a window that is not a
// dialog control. The typed helpers below pass that null on through their casts.
QWidget* ControlOf(CDialog& dialog, int id)
{
    auto* control = dynamic_cast<CDialogControl*>(dialog.GetDlgItem(id));
    return control ? control->GetControlWidget() : nullptr;
}

QLineEdit* EditOf(CDialog& dialog, int id)
{
    return dynamic_cast<QLineEdit*>(ControlOf(dialog, id));
}

QComboBox* ComboOf(CDialog& dialog, int id)
{
    return dynamic_cast<QComboBox*>(ControlOf(dialog, id));
}

// Keyboard focus needs an active window, so this waits until the window system has made it one.
// The assertion leaves just this helper: after a failure the calling test is marked as failed but
// goes on.
void Activate(CWnd& wnd)
{
    wnd.GetWidget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(wnd.GetWidget()));
}

// Replaces a field's text the way a person does: a click into it, a drag
// over its text, the typing.
void TypeInto(QLineEdit* edit, const char* text)
{
    test_support::UserClickInto(edit);
    test_support::UserTypeOver(edit, QString::fromUtf8(text));
}

// Notifications as "id:code".
std::string Note(int id, UINT code)
{
    // EN_CHANGE is 768, so a change in field 3011 becomes "3011:768".
    return std::to_string(id) + ":" + std::to_string(code);
}

// The polygon ribbon's fields: the number of sides (3 to 36) with its
// arrows, and the orientation combo box.
class SidesDialog : public CDialog {
public:
    SidesDialog()
        : CDialog(4007)
    {
        // The code is captured by value because the loop variable is gone by the time a handler
        // runs.
        for (UINT code : { EN_CHANGE, EN_SETFOCUS, EN_KILLFOCUS })
            OnNotification(3011, code, [this, code] { notes.push_back(Note(3011, code)); });
        OnNotification(3201, CBN_SELCHANGE, [this] {
            notes.push_back(Note(3201, CBN_SELCHANGE));
            // Read inside the handler, so a test can tell that the new selection was already in
            // place when the notification came.
            selectionSeen = SendDlgItemMessage(3201, CB_GETCURSEL);
        });
    }

    int m_count = 3;
    // An index into the combo box's items; -1 means that nothing is chosen.
    int m_orientation = -1;
    std::vector<std::string> notes;
    // Scroll code and position of each report, in order of arrival.
    std::vector<std::pair<UINT, UINT>> scrolls;
    // Starts at -2 because -1 is a real answer, meaning no selection; -2 shows that the handler
    // has not run.
    LRESULT selectionSeen = -2;
    int oks = 0;

protected:
    BOOL OnInitDialog() override
    {
        // The items must be there before the base class loads the members: an m_orientation of 1
        // can select "Midpoint" only once that item exists.
        auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(3201));
        combo->AddString("Vertex");
        combo->AddString("Midpoint");
        auto* spin = dynamic_cast<CSpinButtonCtrl*>(GetDlgItem(7035));
        spin->SetRange32(3, 36);
        // The arrows start from the loaded count, so with m_count at 35 one step up reports 36.
        spin->SetPos32(m_count);
        return CDialog::OnInitDialog();
    }

    void DoDataExchange(CDataExchange* dx) override
    {
        // The range check is given no control id, so it must directly follow the exchange of the
        // field it judges.
        DDX_Text(dx, 3011, m_count);
        DDV_MinMaxInt(dx, m_count, 3, 36);
        DDX_CBIndex(dx, 3201, m_orientation);
    }

    // Carries the arrows' new position into the edit by way of m_count: position 36 is stored in
    // the member, and UpdateData(FALSE) then writes "36" into field 3011.
    void OnVScroll(UINT code, UINT pos, CWnd* from) override
    {
        scrolls.emplace_back(code, pos);
        // Other scroll codes and other senders leave the count alone, though the fields are still
        // reloaded from the members.
        if (from == GetDlgItem(7035) && code == SB_THUMBPOSITION)
            m_count = int(pos);
        UpdateData(FALSE);
    }

    void OnOK() override
    {
        // Counted before the base class runs the exchange, so an OK that is refused counts too.
        ++oks;
        CDialog::OnOK();
    }
};

// The recorder belongs to the fixture and the dialogs are local to the test bodies, so it is in
// place before a dialog is made and stays until after it is gone.
class RibbonTest : public ::testing::Test {
protected:
    void SetUp() override { SetScreenDpi(96); }
    MessageRecorder messages;
};

TEST_F(RibbonTest, SidesRoundTrip)
{
    SidesDialog dialog;
    // Set before Create, since the members are loaded into the controls while the window is being
    // initialised.
    dialog.m_count = 5;
    dialog.m_orientation = 1;
    ASSERT_TRUE(dialog.Create(4007));
    EXPECT_TRUE(dialog.IsWindowVisible()); // the template asks for it
    Activate(dialog);

    CString text;
    dialog.GetDlgItemText(3011, text);
    EXPECT_EQ(text, "5");
    EXPECT_EQ(ComboOf(dialog, 3201)->currentText(), "Midpoint");

    TypeInto(EditOf(dialog, 3011), "12");
    // One step up from item 1 gives item 0, which the exchange then reads into m_orientation.
    test_support::UserKeyInto(ComboOf(dialog, 3201), Qt::Key_Up);
    ASSERT_TRUE(dialog.UpdateData(TRUE));
    EXPECT_EQ(dialog.m_count, 12);
    EXPECT_EQ(dialog.m_orientation, 0);
    EXPECT_EQ(dialog.GetDlgItemInt(3011), 12u);

    dialog.m_count = 36;
    // Loading -1 clears the selection, which the Qt box also reports as index -1.
    dialog.m_orientation = -1;
    ASSERT_TRUE(dialog.UpdateData(FALSE));
    dialog.GetDlgItemText(3011, text);
    EXPECT_EQ(text, "36");
    EXPECT_EQ(ComboOf(dialog, 3201)->currentIndex(), -1);
    EXPECT_TRUE(messages.handler.requests().empty());
}

TEST_F(RibbonTest, SidesOutOfRangeShowsTheMessageAndKeepsTheFocus)
{
    SidesDialog dialog;
    ASSERT_TRUE(dialog.Create(4007));
    Activate(dialog);
    QLineEdit* edit = EditOf(dialog, 3011);
    TypeInto(edit, "37");
    // Enter presses the default button: the exchange refuses the value.
    test_support::UserKey(edit, Qt::Key_Return);
    // OnOK did run; it was the exchange inside it that kept the dialog open.
    EXPECT_EQ(dialog.oks, 1);
    EXPECT_EQ(
        messages.texts(), std::vector<std::string> { "Please enter an integer between 3 and 36." });
    // The type also carries button bits, so the icon is masked out before comparing.
    EXPECT_EQ(messages.handler.requests()[0].type & MB_ICONMASK, MB_ICONEXCLAMATION);
    EXPECT_TRUE(dialog.IsWindowVisible());
    EXPECT_EQ(CWnd::GetFocus(), dialog.GetDlgItem(3011));
    // The refused text is left selected, so typing replaces it: the keys "36" below give 36 and
    // not 3736.
    EXPECT_EQ(edit->selectedText(), "37");

    // The person corrects the field; 36 is the largest count accepted.
    test_support::UserType(edit, "36");
    ASSERT_TRUE(dialog.UpdateData(TRUE));
    EXPECT_EQ(dialog.m_count, 36);

    // Text that is no number gets a message of its own, and the member keeps its last good value
    // of 36.
    TypeInto(edit, "six");
    EXPECT_FALSE(dialog.UpdateData(TRUE));
    EXPECT_EQ(messages.texts().back(), "Please enter an integer.");
    EXPECT_EQ(dialog.m_count, 36);
}

TEST_F(RibbonTest, SidesNotificationsReachTheDialog)
{
    SidesDialog dialog;
    ASSERT_TRUE(dialog.Create(4007));
    Activate(dialog);
    test_support::UserClickInto(EditOf(dialog, 3011));
    // The click may have brought a focus notification, which must not count in what follows.
    dialog.notes.clear();

    // Loading the same value again changes nothing on screen and says nothing.
    dialog.UpdateData(FALSE);
    EXPECT_TRUE(dialog.notes.empty());

    // With the cursor at the end, the single key "1" turns "3" into "31", so exactly one change is
    // expected.
    test_support::UserKey(EditOf(dialog, 3011), Qt::Key_End);
    test_support::UserType(EditOf(dialog, 3011), "1");
    // Tab goes on to the orientation combo box: the edit has been left.
    test_support::UserKey(EditOf(dialog, 3011), Qt::Key_Tab);
    EXPECT_EQ(dialog.notes,
        (std::vector<std::string> { Note(3011, EN_CHANGE), Note(3011, EN_KILLFOCUS) }));
    EXPECT_EQ(CWnd::GetFocus(), dialog.GetDlgItem(3201));

    // Choosing an item by key tells the dialog, with the new selection in
    // place; the program's own choices do not.
    dialog.notes.clear();
    // Puts the selection at the first item without a notification, so the Down key has a known
    // start and must arrive at 1.
    dialog.SendDlgItemMessage(3201, CB_SETCURSEL, 0);
    test_support::UserKey(ComboOf(dialog, 3201), Qt::Key_Down);
    EXPECT_EQ(dialog.notes, std::vector<std::string> { Note(3201, CBN_SELCHANGE) });
    EXPECT_EQ(dialog.selectionSeen, 1);

    // Back into the edit.
    dialog.notes.clear();
    // The expected list holds just the edit's EN_SETFOCUS, because the dialog registers no focus
    // handlers for the combo box.
    test_support::UserKey(ComboOf(dialog, 3201), Qt::Key_Backtab);
    EXPECT_EQ(dialog.notes, std::vector<std::string> { Note(3011, EN_SETFOCUS) });
}

TEST_F(RibbonTest, SidesArrowsStepTheCountWithinItsRange)
{
    SidesDialog dialog;
    // One below the top of the range, so the first step up reaches the limit.
    dialog.m_count = 35;
    ASSERT_TRUE(dialog.Create(4007));
    Activate(dialog);
    auto arrows = ControlOf(dialog, 7035)->findChildren<QToolButton*>();
    ASSERT_EQ(arrows.size(), 2);
    // The order of the two child buttons is not relied on; the arrow type tells which is which.
    QToolButton* up = arrows[0]->arrowType() == Qt::UpArrow ? arrows[0] : arrows[1];
    QToolButton* down = up == arrows[0] ? arrows[1] : arrows[0];

    test_support::UserPressButton(up);
    CString text;
    dialog.GetDlgItemText(3011, text);
    EXPECT_EQ(text, "36");
    EXPECT_EQ(dialog.m_count, 36);
    ASSERT_FALSE(dialog.scrolls.empty());
    // The first report must already carry the new position; reports after it are left open.
    EXPECT_EQ(dialog.scrolls.front(), std::make_pair(SB_THUMBPOSITION, 36u));

    // At the top the arrow does nothing.
    dialog.scrolls.clear();
    test_support::UserPressButton(up);
    EXPECT_TRUE(dialog.scrolls.empty());
    // Two steps down from 36 pass 35 and end at 34, which shows that the refused step at the top
    // left no trace in the position.
    test_support::UserPressButton(down);
    test_support::UserPressButton(down);
    dialog.GetDlgItemText(3011, text);
    EXPECT_EQ(text, "34");
    EXPECT_EQ(dialog.m_count, 34);
}

TEST_F(RibbonTest, EscapeIsCancel)
{
    SidesDialog dialog;
    ASSERT_TRUE(dialog.Create(4007));
    Activate(dialog);
    test_support::UserKeyInto(EditOf(dialog, 3011), Qt::Key_Escape);
    // A modeless dialog's Cancel hides it.
    EXPECT_FALSE(dialog.IsWindowVisible());
}

// The arrow ribbon: a size (0 to 10,000,000,000) and an owner-drawn combo
// box of twelve head pictures.
class ArrowDialog : public CDialog {
public:
    ArrowDialog()
        : CDialog(4032)
    {
    }

    double m_arrowSize = 0.0;
    int m_index = 0;
    // Ids of the controls that asked for an item height, one entry for each request.
    std::vector<UINT> measured;
    std::vector<std::pair<UINT, UINT>> drawn; // item, state

    // Gives each of the twelve items its own colour: item 5 becomes RGB(100, 200, 40). The largest
    // red is 20 * 11 = 220, so the cast to BYTE does not wrap.
    static COLORREF ColorOf(std::uintptr_t data) { return RGB(BYTE(20 * data), 200, 40); }

protected:
    BOOL OnInitDialog() override
    {
        auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(3206));
        // Index -1 sets the height of the closed box's field, and index 0 the height of the list's
        // rows.
        combo->SetItemHeight(-1, 24);
        combo->SetItemHeight(0, 17);
        combo->ResetContent();
        // The strings are empty, so the item data is what tells the items apart. It holds the
        // item's number, which OnDrawItem turns into a colour.
        for (int i = 0; i < 12; ++i)
            combo->SetItemData(combo->AddString(""), std::uintptr_t(i));
        combo->SetCurSel(m_index);
        return CDialog::OnInitDialog();
    }

    void DoDataExchange(CDataExchange* dx) override
    {
        DDX_Text(dx, 3015, m_arrowSize);
        DDV_MinMaxDouble(dx, m_arrowSize, 0.0, 10000000000.0);
        DDX_CBIndex(dx, 3206, m_index);
    }

    void OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis) override
    {
        measured.push_back(UINT(id));
        mis->itemHeight = 17;
    }

    void OnDrawItem(int id, LPDRAWITEMSTRUCT dis) override
    {
        // Requests for other controls, or without a device context, are neither recorded nor
        // painted.
        if (id != 3206 || !dis->pDC)
            return;
        drawn.emplace_back(dis->itemID, dis->itemState);
        // Fills the whole item rectangle, which lets a test recognise the item by counting pixels.
        dis->pDC->FillSolidRect(&dis->rcItem, ColorOf(dis->itemData));
    }
};

TEST_F(RibbonTest, ArrowSizeRoundTripAndRangeMessage)
{
    ArrowDialog dialog;
    dialog.m_arrowSize = 0.25;
    dialog.m_index = 4;
    ASSERT_TRUE(dialog.Create(4032));
    Activate(dialog);
    CString text;
    dialog.GetDlgItemText(3015, text);
    EXPECT_EQ(text, "0.25");

    QLineEdit* edit = EditOf(dialog, 3015);
    TypeInto(edit, "1.5");
    ASSERT_TRUE(dialog.UpdateData(TRUE));
    EXPECT_DOUBLE_EQ(dialog.m_arrowSize, 1.5);
    EXPECT_EQ(dialog.m_index, 4);

    TypeInto(edit, "-1");
    test_support::UserKey(edit, Qt::Key_Tab); // the person leaves the field first
    EXPECT_FALSE(dialog.UpdateData(TRUE));
    // The upper limit is written out in full and not with an exponent.
    EXPECT_EQ(messages.texts(),
        std::vector<std::string> { "Please enter a number between 0 and 10000000000." });
    // Tab had moved the focus on; the refusal brings it back to the field at fault.
    EXPECT_EQ(CWnd::GetFocus(), dialog.GetDlgItem(3015));
    EXPECT_EQ(edit->selectedText(), "-1");

    // The whole text has to be a number: "1e3" would be read as 1000, but the letter after it
    // makes the exchange refuse.
    TypeInto(edit, "1e3x");
    EXPECT_FALSE(dialog.UpdateData(TRUE));
    EXPECT_EQ(messages.texts().back(), "Please enter a number.");
}

// Under a decimal comma the field shows a decimal point and reads one; a
// comma is not a number.
TEST_F(RibbonTest, ArrowSizeUnderADecimalCommaReadsWhatItShows)
{
    // Declared before the dialog, so it is still there when the dialog is destroyed.
    const test_support::CommaLocale comma;
    ASSERT_TRUE(comma.IsSet()) << "no de_DE.UTF-8: run tools/install-deps";
    ArrowDialog dialog;
    dialog.m_arrowSize = 0.25;
    ASSERT_TRUE(dialog.Create(4032));
    Activate(dialog);
    CString text;
    dialog.GetDlgItemText(3015, text);
    EXPECT_EQ(text, "0.25");
    // Reads back the text the exchange itself wrote, which must give the same value under this
    // locale.
    ASSERT_TRUE(dialog.UpdateData(TRUE));
    EXPECT_DOUBLE_EQ(dialog.m_arrowSize, 0.25);

    QLineEdit* edit = EditOf(dialog, 3015);
    // Spaces around the number, a plus sign and an exponent are accepted: 1.5e1 is 15.
    TypeInto(edit, " +1.5e1 ");
    ASSERT_TRUE(dialog.UpdateData(TRUE));
    EXPECT_DOUBLE_EQ(dialog.m_arrowSize, 15.0);

    // The comma is refused although the locale uses it as its decimal sign, and the member stays
    // at 15.
    TypeInto(edit, "1,5");
    EXPECT_FALSE(dialog.UpdateData(TRUE));
    EXPECT_EQ(messages.texts().back(), "Please enter a number.");
    EXPECT_DOUBLE_EQ(dialog.m_arrowSize, 15.0);
}

TEST_F(RibbonTest, ArrowPicturesAreDrawnByTheDialog)
{
    ArrowDialog dialog;
    dialog.m_index = 5;
    ASSERT_TRUE(dialog.Create(4032));
    Activate(dialog);
    // Asked for the item height when the box was made.
    EXPECT_EQ(dialog.measured, std::vector<UINT> { 3206 });
    auto* combo = ComboOf(dialog, 3206);
    EXPECT_EQ(combo->height(), 24);
    // Rows have a height of their own: 17 for the list against 24 for the closed box.
    EXPECT_EQ(dialog.SendDlgItemMessage(3206, CB_GETITEMHEIGHT, 0), 17);

    // The closed box shows the chosen item as the dialog drew it.
    dialog.drawn.clear();
    // Grabbing the widget makes it paint, which calls OnDrawItem. The record was cleared just
    // before, so its entries come from this paint.
    const QImage box = combo->grab().toImage();
    ASSERT_FALSE(dialog.drawn.empty());
    EXPECT_EQ(dialog.drawn.back().first, 5u);
    // This state bit marks a drawing request for the closed box's field, as opposed to a row of
    // the list.
    EXPECT_TRUE(dialog.drawn.back().second & ODS_COMBOBOXEDIT);
    const COLORREF want = ArrowDialog::ColorOf(5);
    int matching = 0;
    for (int y = 0; y < box.height(); ++y)
        for (int x = 0; x < box.width(); ++x) {
            const QRgb p = box.pixel(x, y);
            // The colour is rebuilt channel by channel because QRgb and COLORREF keep red and blue
            // in opposite places. Comparing the raw values would fail.
            matching += RGB(BYTE(qRed(p)), BYTE(qGreen(p)), BYTE(qBlue(p))) == want;
        }
    // A third is enough, since the box's frame and arrow also take up part of the picture.
    EXPECT_GT(matching, box.width() * box.height() / 3);

    // The open list draws its items the same way, 17 pixels high.
    QAbstractItemView* view = combo->view();
    EXPECT_EQ(view->sizeHintForRow(0), 17);
    dialog.drawn.clear();
    combo->showPopup();
    // The popup is painted from the event loop, so events have to run until the first row has been
    // drawn.
    ASSERT_TRUE(ProcessEventsUntil([&] { return !dialog.drawn.empty(); }));
    combo->hidePopup();
    bool sawSelected = false;
    // Several rows may be drawn; the chosen one, item 5, must be among them with its selected
    // state set.
    for (auto [item, state] : dialog.drawn)
        if (item == 5 && (state & ODS_SELECTED))
            sawSelected = true;
    EXPECT_TRUE(sawSelected);
}

// A dialog made from text: radio groups, check boxes, a list and an
// owner-drawn button.
constexpr const char* kMixed = R"(DIALOG Mixed
CAPTION "Mixed"
SIZE 160 120
FONT 8 "MS Sans Serif"
STYLE WS_POPUP | WS_CAPTION | WS_VISIBLE
BUTTON 20 "One" 4 4 40 10 BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP
BUTTON 21 "Two" 4 16 40 10 BS_AUTORADIOBUTTON
BUTTON 22 "Three" 4 28 40 10 BS_AUTORADIOBUTTON
BUTTON 23 "Alone" 4 40 40 10 BS_AUTORADIOBUTTON | WS_GROUP
BUTTON 30 "Check" 60 4 40 10 BS_AUTOCHECKBOX | WS_TABSTOP
BUTTON 31 "Manual" 60 16 40 10 BS_CHECKBOX | WS_TABSTOP
LISTBOX 40 "" 60 30 90 40 WS_BORDER | LBS_NOTIFY | LBS_SORT | WS_TABSTOP
BUTTON 50 "" 4 60 30 20 BS_OWNERDRAW | WS_TABSTOP
EDIT 60 "" 4 90 60 12 WS_BORDER | WS_TABSTOP
BUTTON 1 "OK" 100 100 50 14 BS_DEFPUSHBUTTON | WS_TABSTOP
)";

// Records clicks and list notifications for the dialog described in kMixed. It has no template
// number of its own: the fixture parses the text and passes the result to CreateIndirect.
class MixedDialog : public CDialog {
public:
    MixedDialog()
    {
        for (int id : { 20, 21, 22, 23, 30, 31, 50 })
            OnClicked(id, [this, id] { notes.push_back(Note(id, BN_CLICKED)); });
        OnNotification(40, LBN_SELCHANGE, [this] {
            notes.push_back(Note(40, LBN_SELCHANGE));
            // The selection is asked for during the notification, which shows whether the list had
            // already moved to the new row.
            if (auto* list = dynamic_cast<CListBox*>(GetDlgItem(40)))
                selectedAtNote.push_back(list->GetCurSel());
        });
        OnNotification(40, LBN_DBLCLK, [this] { notes.push_back(Note(40, LBN_DBLCLK)); });
    }

    using CDialog::OnClicked;

    // A position in the radio group and not a control id: 1 means the second button, 21.
    int m_radio = 1;
    int m_check = 1;
    CString m_listText = "beta";
    std::vector<std::string> notes;
    std::vector<int> selectedAtNote; // what the list answered in each LBN_SELCHANGE
    std::vector<UINT> buttonStates;

protected:
    BOOL OnInitDialog() override
    {
        // The strings go in before the base class loads m_listText, as "beta" must exist to be
        // selected. They are added out of order so that the sorted result comes from LBS_SORT.
        for (const char* s : { "gamma", "alpha", "beta" })
            SendDlgItemMessage(40, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        return CDialog::OnInitDialog();
    }

    void DoDataExchange(CDataExchange* dx) override
    {
        // Takes the id of the group's first button. Values 0 to 2 stand for buttons 20 to 22,
        // while 23 has WS_GROUP and so lies outside the group.
        DDX_Radio(dx, 20, m_radio);
        DDX_Check(dx, 30, m_check);
        DDX_LBString(dx, 40, m_listText);
    }

    void OnDrawItem(int id, LPDRAWITEMSTRUCT dis) override
    {
        // Paints the button black while pressed and blue otherwise, so one pixel is enough to tell
        // which state was drawn.
        if (id == 50 && dis->CtlType == ODT_BUTTON) {
            buttonStates.push_back(dis->itemState);
            dis->pDC->FillSolidRect(
                &dis->rcItem, dis->itemState & ODS_SELECTED ? RGB(0, 0, 0) : RGB(0, 0, 255));
        }
    }
};

// Builds a fresh dialog for each test. The window is made in SetUp, when both members exist, so
// the recorder is already listening. A fatal failure there makes GoogleTest skip the test body.
class MixedTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetScreenDpi(96);
        CString error;
        auto t = ParseDialogTemplate(kMixed, "Mixed", error);
        ASSERT_TRUE(t) << error.GetString();
        ASSERT_TRUE(dialog.CreateIndirect(*t));
        Activate(dialog);
    }

    QAbstractButton* Button(int id)
    {
        return dynamic_cast<QAbstractButton*>(ControlOf(dialog, id));
    }

    MixedDialog dialog;
    MessageRecorder messages;
};

TEST_F(MixedTest, RadioGroupsFollowWsGroup)
{
    EXPECT_EQ(dialog.GetCheckedRadioButton(20, 23), 21);
    test_support::UserPressButton(Button(22));
    EXPECT_EQ(dialog.IsDlgButtonChecked(21), BST_UNCHECKED);
    EXPECT_EQ(dialog.IsDlgButtonChecked(22), BST_CHECKED);
    // "Alone" starts a group of its own: checking it leaves the first group.
    test_support::UserPressButton(Button(23));
    EXPECT_EQ(dialog.IsDlgButtonChecked(22), BST_CHECKED);
    EXPECT_EQ(dialog.IsDlgButtonChecked(23), BST_CHECKED);
    // Each press reports the pressed button alone; button 21, which lost its mark to 22, says
    // nothing.
    EXPECT_EQ(
        dialog.notes, (std::vector<std::string> { Note(22, BN_CLICKED), Note(23, BN_CLICKED) }));
    ASSERT_TRUE(dialog.UpdateData(TRUE));
    // Button 22 is the third in its group, hence 2, although 23 is checked as well.
    EXPECT_EQ(dialog.m_radio, 2);

    dialog.CheckRadioButton(20, 22, 20);
    // The range stops at 22 because 23 is still checked in its own group.
    EXPECT_EQ(dialog.GetCheckedRadioButton(20, 22), 20);
    ASSERT_TRUE(dialog.UpdateData(TRUE));
    EXPECT_EQ(dialog.m_radio, 0);
}

TEST_F(MixedTest, CheckBoxesAutomaticAndManual)
{
    EXPECT_EQ(dialog.IsDlgButtonChecked(30), BST_CHECKED);
    test_support::UserPressButton(Button(30));
    EXPECT_EQ(dialog.IsDlgButtonChecked(30), BST_UNCHECKED);
    // A plain check box only tells; the program decides its state.
    test_support::UserPressButton(Button(31));
    EXPECT_EQ(dialog.IsDlgButtonChecked(31), BST_UNCHECKED);
    dialog.CheckDlgButton(31, BST_CHECKED);
    EXPECT_EQ(dialog.IsDlgButtonChecked(31), BST_CHECKED);
    // The two presses are reported, but the CheckDlgButton call made by the program is not.
    EXPECT_EQ(
        dialog.notes, (std::vector<std::string> { Note(30, BN_CLICKED), Note(31, BN_CLICKED) }));
    ASSERT_TRUE(dialog.UpdateData(TRUE));
    EXPECT_EQ(dialog.m_check, 0);
}

TEST_F(MixedTest, ListSortsSelectsAndNotifies)
{
    CListBox* list = nullptr;
    // Built by hand, outside UpdateData, to have DDX_Control fill in the list pointer.
    CDataExchange dx(&dialog, FALSE);
    DDX_Control(&dx, 40, list);
    ASSERT_NE(list, nullptr);
    CString text;
    std::vector<std::string> items;
    for (int i = 0; i < list->GetCount(); ++i) {
        list->GetText(i, text);
        items.emplace_back(text.GetString());
    }
    EXPECT_EQ(items, (std::vector<std::string> { "alpha", "beta", "gamma" }));
    EXPECT_EQ(list->GetCurSel(), 1); // loaded from "beta"
    // A start of -1 searches from the first item, and the exact search ignores case.
    EXPECT_EQ(list->FindStringExact(-1, "GAMMA"), 2);
    // The search begins after item 0, tries "beta" and "gamma", then comes round to "alpha" at 0.
    EXPECT_EQ(list->FindString(0, "al"), 0); // the search wraps round
    EXPECT_TRUE(dialog.notes.empty());

    auto* view = dynamic_cast<QAbstractItemView*>(ControlOf(dialog, 40));
    // Row 2 is "gamma", since the list is sorted; the click goes to the middle of its rectangle.
    const QRect row2 = view->visualRect(view->model()->index(2, 0));
    test_support::UserClick(view->viewport(), row2.center());
    test_support::UserDoubleClick(view->viewport(), row2.center());
    ASSERT_GE(dialog.notes.size(), 2u);
    EXPECT_EQ(dialog.notes.front(), Note(40, LBN_SELCHANGE));
    EXPECT_EQ(dialog.notes.back(), Note(40, LBN_DBLCLK));
    ASSERT_TRUE(dialog.UpdateData(TRUE));
    EXPECT_EQ(dialog.m_listText, "gamma");
    // There is one entry although the row was clicked and then double-clicked: pressing the row
    // already selected is no change.
    EXPECT_EQ(dialog.selectedAtNote, std::vector<int> { 2 }) << "the handler reads the new row";

    // A key moving the selection notifies once, with the new row selected.
    test_support::UserKey(view, Qt::Key_Up);
    EXPECT_EQ(list->GetCurSel(), 1);
    EXPECT_EQ(dialog.selectedAtNote, (std::vector<int> { 2, 1 }));

    list->SetItemData(0, 77);
    EXPECT_EQ(list->GetItemData(0), 77u);
    // Just items 0 to 2 exist, so index 9 is refused and the list stays as it was.
    EXPECT_EQ(list->DeleteString(9), LB_ERR);
    // A successful delete returns the number of items left. "beta" then moves up to index 0, which
    // gives the length 4 below.
    EXPECT_EQ(list->DeleteString(0), 2);
    EXPECT_EQ(list->GetTextLen(0), 4);
}

TEST_F(MixedTest, OwnerDrawnButtonIsPaintedAndClicked)
{
    QAbstractButton* button = Button(50);
    ASSERT_NE(button, nullptr);
    const QImage up = button->grab().toImage();
    ASSERT_FALSE(dialog.buttonStates.empty());
    EXPECT_FALSE(dialog.buttonStates.back() & ODS_SELECTED);
    EXPECT_EQ(up.pixel(up.width() / 2, up.height() / 2), qRgb(0, 0, 255));
    // Puts the button in its pressed look without a click, so no notification comes from it and
    // the list at the end holds the one real press.
    button->setDown(true);
    const QImage down = button->grab().toImage();
    EXPECT_TRUE(dialog.buttonStates.back() & ODS_SELECTED);
    EXPECT_EQ(down.pixel(down.width() / 2, down.height() / 2), qRgb(0, 0, 0));
    button->setDown(false);
    test_support::UserPressButton(button);
    EXPECT_EQ(dialog.notes, std::vector<std::string> { Note(50, BN_CLICKED) });
}

TEST_F(MixedTest, EnterOnAFocusedButtonPressesThatButton)
{
    // The focused button takes Enter, so button 50 reports a click and OK is not pressed.
    test_support::UserKeyInto(Button(50), Qt::Key_Return);
    EXPECT_EQ(dialog.notes, std::vector<std::string> { Note(50, BN_CLICKED) });
    EXPECT_TRUE(dialog.IsWindowVisible());
    // From the edit, Enter is the default button: OK closes the dialog.
    test_support::UserKeyInto(EditOf(dialog, 60), Qt::Key_Return);
    EXPECT_FALSE(dialog.IsWindowVisible());
}

TEST_F(MixedTest, AHandlerMayDestroyTheDialogItWasCalledFrom)
{
    bool destroyed = false;
    dialog.notes.clear();
    // Clicking the owner-drawn button takes the whole dialog down from
    // inside the button's own click.
    QAbstractButton* button = Button(50);
    // The flag tells that this slot ran, not that anything was destroyed. With the button as the
    // connection's context, Qt calls the slot only while the button object still exists.
    QObject::connect(button, &QAbstractButton::clicked, button, [&] { destroyed = true; });
    dialog.OnClicked(50, [this] { dialog.DestroyWindow(); });
    test_support::UserPressButton(button);
    // The window handle is cleared as soon as the press returns, before pending events are run.
    EXPECT_EQ(dialog.m_hWnd, nullptr);
    ProcessPending();
    EXPECT_TRUE(destroyed);
}

// One text with the number and success flag expected from it. The value is unsigned as the call
// returns it, so -7 is stored as UINT(-7), which is 4294967289.
struct IntText {
    const char* text;
    BOOL isSigned;
    UINT value;
    BOOL translated;
};
void PrintTo(const IntText& c, std::ostream* os)
{
    *os << '"' << c.text << '"' << (c.isSigned ? " signed" : " unsigned");
}

// Joins the fixture with the parameter interface alone, because TestWithParam would bring in
// ::testing::Test as a second base.
class DlgItemInt : public MixedTest, public ::testing::WithParamInterface<IntText> { };

TEST_P(DlgItemInt, ReadsTheFieldAsANumber)
{
    const IntText& c = GetParam();
    dialog.SetDlgItemText(60, c.text);
    // Starts as neither TRUE nor FALSE, so a call that leaves it unset fails the check.
    BOOL translated = -1;
    EXPECT_EQ(dialog.GetDlgItemInt(60, &translated, c.isSigned), c.value);
    EXPECT_EQ(translated, c.translated);
}

// 4294967295 fits 32 unsigned bits but lies above the signed limit of 2147483647, so it is refused
// when signed. Refused texts give 0 with FALSE; "12ab" is not read as 12.
INSTANTIATE_TEST_SUITE_P(Dialogs, DlgItemInt,
    ::testing::Values(IntText { "42", TRUE, 42, TRUE }, IntText { "  -7 ", TRUE, UINT(-7), TRUE },
        IntText { "-7", FALSE, 0, FALSE }, IntText { "", TRUE, 0, FALSE },
        IntText { "12ab", TRUE, 0, FALSE }, IntText { "4294967295", FALSE, 4294967295u, TRUE },
        IntText { "4294967295", TRUE, 0, FALSE }, IntText { "99999999999", FALSE, 0, FALSE }));

TEST_F(MixedTest, SetDlgItemIntAndTextReachTheControl)
{
    // The bits of UINT(-15) are shown as a signed number, with no flag passed to ask for it.
    dialog.SetDlgItemInt(60, UINT(-15));
    EXPECT_EQ(EditOf(dialog, 60)->text(), "-15");
    // The window text of a control is its control's text, both ways.
    dialog.GetDlgItem(60)->SetWindowText("typed");
    EXPECT_EQ(EditOf(dialog, 60)->text(), "typed");
    EditOf(dialog, 60)->setText("other");
    CString text;
    dialog.GetDlgItem(60)->GetWindowText(text);
    EXPECT_EQ(text, "other");
    dialog.GetDlgItem(30)->SetWindowText("Renamed");
    EXPECT_EQ(Button(30)->text(), "Renamed");
}

// Modal dialogs: DoModal returns what ends them, and the person's keys end
// them.
class ModalTest : public ::testing::Test {
protected:
    void SetUp() override { SetScreenDpi(96); }

    MessageRecorder messages;
};

TEST_F(ModalTest, EnterEndsWithOkAndEscapeWithCancel)
{
    SidesDialog dialog;
    // Handed over before DoModal, which blocks: the function runs from inside that call once the
    // dialog is up.
    WhenModalShown(dialog, [&] {
        Activate(dialog);
        TypeInto(EditOf(dialog, 3011), "8");
        // Key_Enter is the keypad's key; other tests use Key_Return, the main one, and both have
        // to press the default button.
        test_support::UserKey(EditOf(dialog, 3011), Qt::Key_Enter);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_count, 8);
    EXPECT_EQ(dialog.m_hWnd, nullptr);

    // The same object is run a second time, now with a new window loaded from m_count at 8.
    WhenModalShown(dialog, [&] {
        Activate(dialog);
        TypeInto(EditOf(dialog, 3011), "9");
        test_support::UserKey(EditOf(dialog, 3011), Qt::Key_Escape);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // Cancel fetches nothing from the fields, so the typed 9 is dropped.
    EXPECT_EQ(dialog.m_count, 8);
}

TEST_F(ModalTest, ARefusedValueKeepsTheDialogOpen)
{
    SidesDialog dialog;
    // Both attempts happen within one DoModal call: 2 is refused and leaves the loop running, then
    // 3, the smallest count accepted, ends it with IDOK.
    WhenModalShown(dialog, [&] {
        Activate(dialog);
        TypeInto(EditOf(dialog, 3011), "2");
        test_support::UserKey(EditOf(dialog, 3011), Qt::Key_Return);
        EXPECT_TRUE(dialog.IsWindowVisible());
        EXPECT_EQ(CWnd::GetFocus(), dialog.GetDlgItem(3011));
        TypeInto(EditOf(dialog, 3011), "3");
        test_support::UserKey(EditOf(dialog, 3011), Qt::Key_Return);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(
        messages.texts(), std::vector<std::string> { "Please enter an integer between 3 and 36." });
    EXPECT_EQ(dialog.m_count, 3);
}

TEST_F(ModalTest, ClosingTheWindowIsCancel)
{
    SidesDialog dialog;
    // Closes the Qt window itself, without going through a button or key of the dialog.
    WhenModalShown(dialog, [&] { dialog.GetWidget()->close(); });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

TEST_F(ModalTest, EndDialogDuringInitialisationNeverShows)
{
    class Quick : public CDialog {
    public:
        Quick()
            : CDialog(189)
        {
        }
        bool shown = false;

    protected:
        BOOL OnInitDialog() override
        {
            CDialog::OnInitDialog();
            // Called before the dialog is shown, so its result has to be kept until DoModal can
            // return it. No input is arranged here, as the dialog ends by itself.
            EndDialog(77);
            return TRUE;
        }
    } dialog;
    EXPECT_EQ(dialog.DoModal(), 77);
}

} // namespace
