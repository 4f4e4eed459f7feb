// The rarer controls of the template engine, used as a person uses them:
// multi-line edits, owner-drawn list and combo boxes, arrow keys in a radio
// group, up-down arrows inside their buddy, clicks on disabled controls.
#include "platform/dc.h"
#include "platform/dialog.h"

#include "../support/user_input.h"
#include "wnd_test_support.h"

#include "../support/user_input.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Control 20 opens a radio group that WS_GROUP on 23 closes, so 20 to 22 belong together and 23 is
// alone. The up-down 31 has UDS_AUTOBUDDY and takes the control before it as its buddy, so 30 must
// stay directly ahead of it. Boxes 11 and 13 have no HASSTRINGS style and hold bare item data,
// while 12 keeps strings.
constexpr char kControls[] = R"(DIALOG 9301
SIZE 200 160
EDIT 10 "" 5 5 100 40 ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL | WS_BORDER | WS_TABSTOP
LISTBOX 11 "" 5 50 80 60 LBS_OWNERDRAWFIXED | LBS_NOTIFY | WS_TABSTOP
LISTBOX 12 "" 90 50 80 60 LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS
COMBOBOX 13 "" 5 115 80 60 CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE
BUTTON 20 "&One" 110 5 40 10 BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP
BUTTON 21 "&Two" 110 17 40 10 BS_AUTORADIOBUTTON
BUTTON 22 "T&hree" 110 29 40 10 BS_AUTORADIOBUTTON
BUTTON 23 "&Alone" 155 5 40 10 BS_AUTORADIOBUTTON | WS_GROUP
EDIT 30 "" 110 45 40 12 WS_BORDER
UPDOWN 31 "" 0 0 10 12 UDS_AUTOBUDDY | UDS_ALIGNRIGHT | UDS_SETBUDDYINT
BUTTON 1 "OK" 150 140 40 14 BS_DEFPUSHBUTTON | WS_TABSTOP
)";

struct Drawn {
    int id;
    UINT item;
    std::uintptr_t data;
    int height;
};

class ControlsDialog : public CDialog {
public:
    ControlsDialog()
    {
        for (int id : { 20, 21, 22, 23 })
            OnClicked(id, [this, id] { clicks.push_back(id); });
    }

    std::vector<std::pair<int, UINT>> measured; // id, item
    std::vector<Drawn> drawn;
    std::vector<int> clicks;
    int oks = 0;

protected:
    // Each box takes its height from another source. List 11 has a constant 15, list 12 goes by
    // index (items 0, 1 and 2 get 10, 15 and 20), and combo box 13 goes by item data (data 3 gives
    // 12 + 4 * 3 = 24).
    void OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis) override
    {
        measured.emplace_back(id, mis->itemID);
        if (id == 11)
            mis->itemHeight = 15;
        else if (id == 12)
            mis->itemHeight = 10 + 5 * mis->itemID;
        else if (id == 13)
            mis->itemHeight = UINT(12 + 4 * mis->itemData);
    }
    void OnDrawItem(int id, LPDRAWITEMSTRUCT dis) override
    {
        drawn.push_back({ id, dis->itemID, dis->itemData, dis->rcItem.bottom - dis->rcItem.top });
        // Item data 7 is drawn green.
        dis->pDC->FillSolidRect(&dis->rcItem, dis->itemData == 7 ? RGB(0, 255, 0) : RGB(0, 0, 0));
    }
    // The base OnOK is not called, so OK is only counted and the dialog stays up for the rest of
    // the test.
    void OnOK() override { ++oks; }
};

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The resolution is set before the dialog is created, because the pixel positions the
        // tests expect come from template units at 96 dpi.
        SetScreenDpi(96);
        CString error;
        auto t = ParseDialogTemplate(kControls, "Controls", error);
        ASSERT_TRUE(t) << error.GetString();
        ASSERT_TRUE(dialog.CreateIndirect(*t));
        dialog.ShowWindow(SW_SHOW);
        dialog.GetWidget()->activateWindow();
        // Keys go to the active window, so the test body must not start before activation. The
        // fatal checks in SetUp keep gtest from running the body on a half-built dialog.
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.GetWidget()));
    }

    // Returns null both when the id has no CDialogControl and when its Qt widget is not a T, so
    // the tests that check the result also check the widget's class.
    template <class T> T* Widget(int id)
    {
        auto* control = dynamic_cast<CDialogControl*>(dialog.GetDlgItem(id));
        return control ? dynamic_cast<T*>(control->GetControlWidget()) : nullptr;
    }

    ControlsDialog dialog;
};

TEST_F(ControlsTest, AMultiLineEditHasCrLfLinesAndKeepsEnter)
{
    auto* edit = Widget<QPlainTextEdit>(10);
    ASSERT_TRUE(edit);
    dialog.SetDlgItemText(10, "one\r\ntwo");
    EXPECT_EQ(edit->toPlainText(), "one\ntwo");
    CString text;
    dialog.GetDlgItemText(10, text);
    EXPECT_EQ(text, "one\r\ntwo");

    // Positions count the CR LF: "two" runs from 5 to 8.
    dialog.SendDlgItemMessage(10, EM_SETSEL, 5, 8);
    EXPECT_EQ(edit->textCursor().selectedText(), "two");
    // EM_GETSEL packs the start into the low word and the end into the high word: 5 + 8 * 65536.
    EXPECT_EQ(dialog.SendDlgItemMessage(10, EM_GETSEL), LRESULT(MAKELONG(5, 8)));
    EXPECT_EQ(dialog.SendDlgItemMessage(10, EM_SCROLLCARET), TRUE);

    // Enter makes a new line instead of pressing OK.
    dialog.SendDlgItemMessage(10, EM_SETSEL, 10, 10);
    // Position 10 lies past the 8 the text has (3 + 2 + 3), and the text expected below shows that
    // the caret then stands at the end, after "two".
    test_support::UserKeyInto(edit, Qt::Key_Return);
    test_support::UserType(edit, "three");
    dialog.GetDlgItemText(10, text);
    EXPECT_EQ(text, "one\r\ntwo\r\nthree");
    EXPECT_EQ(dialog.oks, 0);
}

// The measure requests are compared before any item exists. List 11, with one height for all
// items, has asked once as item 0; list 12 does not appear because its variable heights are asked
// for item by item.
TEST_F(ControlsTest, AnOwnerDrawnListWithoutStringsKeepsItemDataAndAsksForItsHeightOnce)
{
    auto* box = dynamic_cast<CListBox*>(dialog.GetDlgItem(11));
    ASSERT_TRUE(box);
    // The variable combo box asks for its selection field (item -1) as well.
    EXPECT_EQ(
        dialog.measured, (std::vector<std::pair<int, UINT>> { { 11, 0u }, { 13, UINT(-1) } }));
    // The pointer is the item's data, never read as text.
    EXPECT_EQ(box->AddString(reinterpret_cast<LPCTSTR>(std::uintptr_t(7))), 0);
    EXPECT_EQ(box->AddString(reinterpret_cast<LPCTSTR>(std::uintptr_t(9))), 1);
    EXPECT_EQ(box->GetItemData(0), 7u);
    EXPECT_EQ(box->GetItemData(1), 9u);
    EXPECT_EQ(box->GetItemHeight(0), 15);

    auto* list = Widget<QListWidget>(11);
    ProcessPending();
    // Showing the dialog may already have painted the list, so the record is emptied after pending
    // events have run. The grab then paints at once, and the first entry belongs to item 0.
    dialog.drawn.clear();
    const QImage shot = list->grab().toImage();
    ASSERT_GE(dialog.drawn.size(), 2u);
    EXPECT_EQ(dialog.drawn[0].id, 11);
    EXPECT_EQ(dialog.drawn[0].data, 7u);
    EXPECT_EQ(dialog.drawn[0].height, 15);
    const QRect first = list->visualItemRect(list->item(0));
    EXPECT_EQ(first.height(), 15);
    // visualItemRect counts from the viewport, but the grabbed picture counts from the list widget
    // with its frame, so the viewport's position is added.
    const QPoint inside = first.center() + list->viewport()->pos();
    EXPECT_EQ(shot.pixelColor(inside), QColor(0, 255, 0));

    // -1 clears the selection and answers LB_ERR.
    box->SetCurSel(1);
    EXPECT_EQ(box->SetCurSel(-1), LB_ERR);
    EXPECT_EQ(box->GetCurSel(), LB_ERR);
}

TEST_F(ControlsTest, VariableHeightItemsAreMeasuredOneByOne)
{
    auto* box = dynamic_cast<CListBox*>(dialog.GetDlgItem(12));
    for (const char* text : { "a", "b", "c" })
        box->AddString(text);
    CString text;
    box->GetText(2, text);
    EXPECT_EQ(text, "c");
    auto* list = Widget<QListWidget>(12);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(box->GetItemHeight(i), 10 + 5 * i);
        EXPECT_EQ(list->visualItemRect(list->item(i)).height(), 10 + 5 * i);
    }

    auto* combo = dynamic_cast<CComboBox*>(dialog.GetDlgItem(13));
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->AddString(reinterpret_cast<LPCTSTR>(std::uintptr_t(3))), 0);
    EXPECT_EQ(combo->AddString(reinterpret_cast<LPCTSTR>(std::uintptr_t(5))), 1);
    EXPECT_EQ(combo->GetItemData(1), 5u);
    EXPECT_EQ(combo->GetItemHeight(0), 24);
    EXPECT_EQ(combo->GetItemHeight(1), 32);
    // A height set by hand replaces the measured 12 + 4 * 5 = 32. The last request on record still
    // names item 1, so nothing asked about another item afterwards.
    EXPECT_EQ(combo->SetItemHeight(1, 40), 0);
    EXPECT_EQ(combo->GetItemHeight(1), 40);
    const std::pair<int, UINT> last { 13, 1u };
    EXPECT_EQ(dialog.measured.back(), last);
}

// The keys go from 20 with Down to 21, Right to 22, Down round to 20 and Up round to 22. Each step
// reports one click for the button it lands on, and 20 reports none at the start.
TEST_F(ControlsTest, ArrowKeysWalkTheRadioGroupAndWrap)
{
    auto* one = Widget<QAbstractButton>(20);
    test_support::UserKeyInto(one, Qt::Key_Down);
    EXPECT_EQ(CWnd::GetFocus(), dialog.GetDlgItem(21));
    EXPECT_EQ(dialog.GetCheckedRadioButton(20, 22), 21);
    test_support::UserKey(Widget<QAbstractButton>(21), Qt::Key_Right);
    test_support::UserKey(Widget<QAbstractButton>(22), Qt::Key_Down);
    EXPECT_EQ(CWnd::GetFocus(), dialog.GetDlgItem(20));
    EXPECT_EQ(dialog.GetCheckedRadioButton(20, 22), 20);
    test_support::UserKey(one, Qt::Key_Up);
    EXPECT_EQ(dialog.GetCheckedRadioButton(20, 22), 22);
    EXPECT_EQ(dialog.clicks, (std::vector<int> { 21, 22, 20, 22 }));
    // A group of one stays where it is.
    auto* alone = Widget<QAbstractButton>(23);
    test_support::UserKeyInto(alone, Qt::Key_Down);
    EXPECT_EQ(CWnd::GetFocus(), dialog.GetDlgItem(23));
    EXPECT_EQ(dialog.IsDlgButtonChecked(22), BST_CHECKED);
}

TEST_F(ControlsTest, UpDownArrowsSitInsideTheRightEdgeOfTheirBuddy)
{
    // At 96 dpi both axes scale by 1.5 here: 110, 45 becomes 165, 68 (67.5 rounded up) and 40 x 12
    // becomes 60 x 18. The arrows' own 10 units are 15 pixels, cut from the edit's right side,
    // which leaves it 45 wide. The position 0, 0 in the template plays no part.
    CRect edit, arrows;
    dialog.GetDlgItem(30)->GetWindowRect(&edit);
    dialog.GetDlgItem(31)->GetWindowRect(&arrows);
    dialog.ScreenToClient(&edit);
    dialog.ScreenToClient(&arrows);
    // The edit is 165, 68, 60 x 18 in pixels; the arrows are 15 wide.
    EXPECT_EQ(edit, CRect(165, 68, 165 + 45, 68 + 18));
    EXPECT_EQ(arrows, CRect(210, 68, 225, 68 + 18));
}

// A click on a disabled control is the dialog's, at the dialog's point (the
// preview a dialog draws in a disabled owner-drawn button takes its clicks
// that way); an enabled button takes the click itself.
constexpr char kDisabledControls[] = R"(DIALOG 9302
SIZE 200 100
BUTTON 40 "" 5 5 90 60 BS_OWNERDRAW | WS_DISABLED
BUTTON 41 "Push" 105 5 60 14 WS_DISABLED
BUTTON 42 "" 105 25 60 40 BS_OWNERDRAW
BUTTON 43 "Check" 105 70 60 10 BS_AUTOCHECKBOX | WS_DISABLED
)";

class ClickDialog : public CDialog {
public:
    ClickDialog()
    {
        for (int id : { 40, 41, 42, 43 })
            OnClicked(id, [this, id] { calls.push_back({ "clicked", UINT(id) }); });
    }
    // Commands and raw mouse calls share one list, so an extra or misplaced call of either kind
    // makes the comparison fail.
    std::vector<Call> calls;

protected:
    void OnDrawItem(int, LPDRAWITEMSTRUCT dis) override
    {
        dis->pDC->FillSolidRect(&dis->rcItem, RGB(255, 255, 255));
    }
    void OnLButtonDown(UINT, CPoint point) override { calls.push_back({ "down", 0, 0, point }); }
    void OnLButtonUp(UINT, CPoint point) override { calls.push_back({ "up", 0, 0, point }); }
};

struct DisabledClickCase {
    const char* name;
    int id;
    int enable; // -1 as the template has it, else EnableWindow's argument
    bool toDialog;
};

void PrintTo(const DisabledClickCase& c, std::ostream* os)
{
    *os << c.name;
}

class DisabledControlClick : public ::testing::TestWithParam<DisabledClickCase> {
protected:
    void SetUp() override
    {
        SetScreenDpi(96);
        CString error;
        auto t = ParseDialogTemplate(kDisabledControls, "Clicks", error);
        ASSERT_TRUE(t) << error.GetString();
        ASSERT_TRUE(dialog.CreateIndirect(*t));
        dialog.ShowWindow(SW_SHOW);
        dialog.GetWidget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.GetWidget()));
    }

    ClickDialog dialog;
};

TEST_P(DisabledControlClick, GoesToTheDialogOnlyWhileDisabled)
{
    const DisabledClickCase& c = GetParam();
    CWnd* control = dialog.GetDlgItem(c.id);
    ASSERT_TRUE(control);
    // For 0 the control is enabled first, so that the disabling that follows is a real change of
    // state.
    if (c.enable == 0)
        control->EnableWindow(TRUE);
    if (c.enable >= 0)
        control->EnableWindow(c.enable);
    // Stops when the state does not match the case, since the click would then test something
    // else.
    ASSERT_EQ(control->IsWindowEnabled() == FALSE, c.toDialog);
    CRect rect;
    control->GetWindowRect(&rect);
    dialog.ScreenToClient(&rect);
    // The centre is in the dialog's client coordinates, the same ones the dialog's OnLButtonDown
    // is expected to receive.
    const CPoint at = rect.CenterPoint();
    test_support::UserClick(dialog.GetWidget(), QPoint(at.x, at.y));
    test_support::LetTheLoopRun(2);
    const std::vector<Call> expected = c.toDialog
        ? std::vector<Call> { { "down", 0, 0, at }, { "up", 0, 0, at } }
        : std::vector<Call> { { "clicked", UINT(c.id) } };
    EXPECT_EQ(dialog.calls, expected);
}

// The last two cases turn the template's state round at run time (40 is enabled, 42 is disabled),
// so the routing must follow the current state and not the style at creation.
INSTANTIATE_TEST_SUITE_P(Cases, DisabledControlClick,
    ::testing::Values(DisabledClickCase { "disabled_owner_drawn", 40, -1, true },
        DisabledClickCase { "disabled_push", 41, -1, true },
        DisabledClickCase { "disabled_check_box", 43, -1, true },
        DisabledClickCase { "enabled_owner_drawn", 42, -1, false },
        DisabledClickCase { "owner_drawn_enabled_later", 40, 1, false },
        DisabledClickCase { "owner_drawn_disabled_later", 42, 0, true }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
