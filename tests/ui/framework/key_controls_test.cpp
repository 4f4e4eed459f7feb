// The bars' key-forwarding edit fields and combo boxes, typed in as a person
// does, and the rows of the layer lists drawn into an image.
#include "framework_test_support.h"
#include "platform/ddx.h"
#include "platform/dialog_template.h"
#include "platform/sys_colors.h"
#include "ui/framework/kd_controls.h"

#include "../../support/user_fields.h"

#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using framework_test::RecordingMainWnd;
using Commands = std::vector<RecordingMainWnd::Command>;

constexpr const char* kBarTemplate = R"(DIALOG 9100
CAPTION "Bar"
SIZE 200 40
STYLE WS_POPUP | WS_BORDER
EDIT 3005 "" 150 3 40 12 WS_BORDER | WS_TABSTOP
BUTTON 1 "OK" 0 0 1 1 BS_DEFPUSHBUTTON | NOT WS_VISIBLE
BUTTON 2 "Cancel" 0 0 1 1 NOT WS_VISIBLE
)";

// A bar-like dialog holding two key-forwarding fields and a combo box; it
// counts its data exchanges, its OK presses and the fields left after typing.
class BarDialog : public CDialog {
public:
    int exchanges = 0;
    int oks = 0;
    std::vector<UINT> leftFields;
    CKdEdit x;
    CKdEdit y;
    CKdComboBox combo;
    CLayerComboBox layers;

protected:
    BOOL OnInitDialog() override
    {
        x.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER, CRect(4, 4, 60, 24), this, 3000);
        y.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER, CRect(64, 4, 120, 24), this, 3001);
        combo.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, CRect(124, 4, 200, 80),
            this, 3200);
        combo.AddString("0");
        combo.AddString("1");
        layers.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(4, 30, 120, 90), this, 3201);
        return CDialog::OnInitDialog();
    }
    void DoDataExchange(CDataExchange*) override { ++exchanges; }
    void OnOK() override { ++oks; }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kFieldLeftAfterTyping)
            leftFields.push_back(UINT(wParam));
        return CDialog::WindowProc(message, wParam, lParam);
    }
};

class KeyControls : public framework_test::WindowsTest {
protected:
    void SetUp() override
    {
        framework_test::WindowsTest::SetUp();
        CString error;
        auto t = ParseDialogTemplate(kBarTemplate, "Bar", error);
        ASSERT_TRUE(t) << error.GetString();
        ASSERT_TRUE(bar.CreateIndirect(*t, main));
        bar.ShowWindow(SW_SHOW);
        bar.GetWidget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(bar.GetWidget()));
        main->commands.clear();
    }
    void TearDown() override
    {
        bar.DestroyWindow();
        framework_test::WindowsTest::TearDown();
    }
    static QLineEdit* Line(CDialogControl& control)
    {
        return dynamic_cast<QLineEdit*>(control.GetControlWidget());
    }
    static QComboBox* Combo(CDialogControl& control)
    {
        return dynamic_cast<QComboBox*>(control.GetControlWidget());
    }
    static std::string Text(CWnd& wnd)
    {
        CString text;
        wnd.GetWindowText(text);
        return text.GetString();
    }

    BarDialog bar;
};

TEST_F(KeyControls, EnterInAFieldFinishesTheCommandInsteadOfPressingOk)
{
    test_support::UserTypeInto(Line(bar.x), "12");
    test_support::UserKey(Line(bar.x), Qt::Key_Return);
    EXPECT_EQ(main->commands, (Commands { { 10073, 1 } }));
    EXPECT_EQ(bar.oks, 0);
    EXPECT_EQ(Text(bar.x), "12");
    EXPECT_TRUE(bar.x.IsTyped());
}

TEST_F(KeyControls, TheFieldsTableGivesItsCommands)
{
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        UINT command;
    };
    const Key keys[] = { { Qt::Key_Escape, Qt::NoModifier, 10070 },
        { Qt::Key_Insert, Qt::NoModifier, 10060 }, { Qt::Key_Insert, Qt::ControlModifier, 10182 },
        { Qt::Key_Up, Qt::ShiftModifier, 10138 }, { Qt::Key_PageDown, Qt::NoModifier, 10146 },
        { Qt::Key_Z, Qt::ControlModifier, 57643 }, { Qt::Key_F1, Qt::NoModifier, 57670 } };
    test_support::UserClickInto(Line(bar.x));
    for (const Key& k : keys) {
        main->commands.clear();
        test_support::UserKey(Line(bar.x), k.key, k.modifiers);
        EXPECT_EQ(main->commands, (Commands { { k.command, 1 } })) << k.command;
    }
}

TEST_F(KeyControls, OtherKeysStayInTheFieldAndNeverReachTheMainWindowsTable)
{
    // The main window's own table would make Delete erase the selection.
    main->m_hAccelTable = LoadAccelerators("IDR_ACCELERATOR1");
    test_support::UserTypeInto(Line(bar.x), "123");
    test_support::UserKey(Line(bar.x), Qt::Key_Home);
    test_support::UserKey(Line(bar.x), Qt::Key_Delete);
    EXPECT_EQ(Text(bar.x), "23");
    EXPECT_TRUE(main->commands.empty());
    DestroyAcceleratorTable(main->m_hAccelTable);
    main->m_hAccelTable = nullptr;
}

TEST_F(KeyControls, AFieldInTheMainWindowKeepsItsKeysFromTheMainWindowsTable)
{
    main->m_hAccelTable = LoadAccelerators("IDR_ACCELERATOR1");
    main->GetWidget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main->GetWidget()));
    CKdEdit field;
    ASSERT_TRUE(field.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(4, 4, 80, 24), main, 3002));
    test_support::UserTypeInto(Line(field), "123");
    test_support::UserKey(Line(field), Qt::Key_Home);
    test_support::UserKey(Line(field), Qt::Key_Delete);
    test_support::UserKey(Line(field), Qt::Key_Space);
    EXPECT_EQ(Text(field), " 23");
    // Enter is translated once, with the field's table; the field's own
    // notifications are all the main window got besides.
    test_support::UserKey(Line(field), Qt::Key_Return);
    Commands keys;
    for (const auto& c : main->commands)
        if (c.id != 3002)
            keys.push_back(c);
    EXPECT_EQ(keys, (Commands { { 10073, 1 } }));
    field.DestroyWindow();
    DestroyAcceleratorTable(main->m_hAccelTable);
    main->m_hAccelTable = nullptr;
}

TEST_F(KeyControls, LeavingAFieldAfterTypingReportsItOnce)
{
    test_support::UserClickInto(Line(bar.x));
    ProcessPending();
    test_support::UserType(Line(bar.x), "5");
    const int before = bar.exchanges;
    test_support::UserClickInto(Line(bar.y));
    ProcessPending();
    EXPECT_EQ(bar.leftFields, std::vector<UINT> { 3000 });
    EXPECT_EQ(bar.exchanges, before + 1);
    EXPECT_FALSE(bar.x.IsTyped());

    // Left again without typing: the data is still taken, nothing reported.
    test_support::UserClickInto(Line(bar.x));
    ProcessPending();
    test_support::UserClickInto(Line(bar.y));
    ProcessPending();
    EXPECT_EQ(bar.leftFields, std::vector<UINT> { 3000 });
    // Each field left took the data: x, then y, then x again.
    EXPECT_EQ(bar.exchanges, before + 3);
}

TEST_F(KeyControls, ComboBoxKeysGoThroughItsOwnTable)
{
    test_support::UserKeyInto(Combo(bar.combo), Qt::Key_Delete);
    test_support::UserKey(Combo(bar.combo), Qt::Key_Escape);
    test_support::UserKey(Combo(bar.combo), Qt::Key_Return);
    EXPECT_EQ(main->commands, (Commands { { 10390, 1 }, { 10391, 1 }, { 10073, 1 } }));
    EXPECT_EQ(bar.oks, 0);
}

TEST_F(KeyControls, RightClickOnTheLayerComboOpensTheLayersPage)
{
    QWidget* box = bar.layers.GetControlWidget();
    ASSERT_TRUE(box);
    // Not offered: nothing happens.
    test_support::UserClick(box, box->rect().center(), Qt::RightButton);
    EXPECT_TRUE(main->commands.empty());

    app.optionPages[3] = 4;
    test_support::UserClick(box, box->rect().center(), Qt::RightButton);
    EXPECT_EQ(frame.startPage, 4);
    EXPECT_EQ(main->commands, (Commands { { 10300, 0 } }));

    // While a modal window is up it only beeps.
    main->commands.clear();
    frame.startPage = 0;
    frame.modal = TRUE;
    test_support::UserClick(box, box->rect().center(), Qt::RightButton);
    EXPECT_TRUE(main->commands.empty());
    EXPECT_EQ(frame.startPage, 0);
    EXPECT_EQ(messages.beeps().size(), 1u);
}

TEST_F(KeyControls, WithoutAMainWindowTheFieldKeepsItsKeys)
{
    winApp.m_pMainWnd = nullptr;
    test_support::UserTypeInto(Line(bar.x), "7");
    test_support::UserKey(Line(bar.x), Qt::Key_Return);
    EXPECT_TRUE(main->commands.empty());
    // The dialog's own Enter handling presses its default button.
    EXPECT_EQ(bar.oks, 1);
    winApp.m_pMainWnd = main;
}

// An application filter that takes every key press it sees given to a
// widget, noting where it went: it shows which filters a key meets before
// it. (The press the platform gives the top-level window first, which Qt
// then hands to the focus widget, it lets by, as the program's own filters
// do.)
class KeyTaker : public QObject {
public:
    KeyTaker() { qApp->installEventFilter(this); }
    std::vector<QObject*> taken;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        taken.push_back(watched);
        return true;
    }
};

// Fields made in a run share one filter; a key still meets the application's
// other filters in the order their own filters would have given: those
// installed after the field first, then the field's forwarder, which keeps
// the key from those installed before it.
TEST_F(KeyControls, FieldsMadeInARunMeetKeysWhereTheirOwnFiltersWouldStand)
{
    KeyTaker before;
    CKdEdit first;
    CKdEdit second;
    CKdEdit dropped;
    {
        const CKeyFieldRun run;
        KeyTaker beforeTheFirstField;
        ASSERT_TRUE(
            first.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(4, 30, 40, 50), &bar, 3010));
        ASSERT_TRUE(
            dropped.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(44, 30, 80, 50), &bar, 3011));
        ASSERT_TRUE(
            second.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(84, 30, 120, 50), &bar, 3012));
        dropped.DestroyWindow();
        // Typed in the run's fields, keys pass neither filter installed
        // before them; Enter is translated once, with the fields' table.
        for (CKdEdit* field : { &first, &second }) {
            test_support::UserTypeInto(Line(*field), "4");
            test_support::UserKey(Line(*field), Qt::Key_Return);
            EXPECT_EQ(Text(*field), "4");
        }
        EXPECT_TRUE(beforeTheFirstField.taken.empty());
        EXPECT_EQ(main->commands, (Commands { { 10073, 1 }, { 10073, 1 } }));
    }
    EXPECT_TRUE(before.taken.empty());

    auto after = std::make_unique<KeyTaker>();
    CKdEdit later;
    ASSERT_TRUE(
        later.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(124, 30, 160, 50), &bar, 3013));
    // A field made after the run has its own filter, in front of the one
    // installed before it.
    test_support::UserTypeInto(Line(later), "7");
    EXPECT_EQ(Text(later), "7");
    EXPECT_TRUE(after->taken.empty());
    // The run's fields stand behind it.
    for (CKdEdit* field : { &first, &second }) {
        test_support::UserTypeInto(Line(*field), "5");
        EXPECT_EQ(Text(*field), "4");
        ASSERT_FALSE(after->taken.empty());
        EXPECT_EQ(after->taken.back(), Line(*field));
    }
    // Once it is gone, they have their keys again; leaving one after typing
    // is reported as before (each field typed in and left so far was
    // reported already).
    after.reset();
    bar.leftFields.clear();
    test_support::UserClickInto(Line(second));
    ProcessPending();
    test_support::UserType(Line(second), "6");
    test_support::UserClickInto(Line(bar.x));
    ProcessPending();
    EXPECT_EQ(Text(second), "46");
    EXPECT_EQ(bar.leftFields, std::vector<UINT> { 3012 });
    EXPECT_TRUE(before.taken.empty());
    for (CKdEdit* field : { &first, &second, &later })
        field->DestroyWindow();
}

// --- Layer rows ----------------------------------------------------------------

TEST(LayerRowText, MarksLayersInUseAndRightAlignsTheNumber)
{
    EXPECT_EQ(LayerRowText(7, TRUE, "Walls"), "*  7  Walls");
    EXPECT_EQ(LayerRowText(7, FALSE, "Walls"), "   7  Walls");
    EXPECT_EQ(LayerRowText(255, FALSE, ""), " 255  ");
}

class LayerRows : public ::testing::Test {
protected:
    LayerRows()
    {
        app.activeDocument = &doc;
        doc.SetLayerName(7, "Walls");
    }

    // Draws the row of `layer` with `flags` into a fresh image.
    QImage Draw(int layer, BYTE flags, UINT state, UINT action = ODA_DRAWENTIRE)
    {
        if (layer >= 0 && layer < 256)
            doc.SetLayerFlags(layer, flags);
        QImage image(200, 20, QImage::Format_RGB32);
        image.fill(Qt::magenta);
        CDC dc;
        EXPECT_TRUE(dc.AttachImage(&image));
        DRAWITEMSTRUCT dis;
        dis.CtlType = ODT_COMBOBOX;
        dis.itemAction = action;
        dis.itemState = state;
        dis.pDC = &dc;
        dis.rcItem = { 0, 0, 200, 20 };
        dis.itemData = std::uintptr_t(layer) << 16;
        DrawLayerListItem(&dis);
        dc.DetachImage();
        return image;
    }
    static int Count(const QImage& image, COLORREF colour)
    {
        const QRgb rgb = qRgb(GetRValue(colour), GetGValue(colour), GetBValue(colour));
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += (image.pixel(x, y) & 0xFFFFFF) == (rgb & 0xFFFFFF);
        return n;
    }
    // The longest horizontal run of `colour` pixels: a strike-out line.
    static int LongestRun(const QImage& image, COLORREF colour)
    {
        const QRgb rgb = qRgb(GetRValue(colour), GetGValue(colour), GetBValue(colour)) & 0xFFFFFF;
        int best = 0;
        for (int y = 0; y < image.height(); ++y) {
            int run = 0;
            for (int x = 0; x < image.width(); ++x) {
                run = (image.pixel(x, y) & 0xFFFFFF) == rgb ? run + 1 : 0;
                best = std::max(best, run);
            }
        }
        return best;
    }

    TestAppContext app;
    CKrdDoc doc;
};

TEST_F(LayerRows, VisibleEditableLayerIsPlainText)
{
    const QImage image = Draw(7, 1 | 2 | 4, 0);
    EXPECT_EQ(Count(image, qRgb(255, 0, 255)), 0); // all painted
    EXPECT_GT(Count(image, GetSysColor(COLOR_WINDOWTEXT)), 20);
    EXPECT_LT(LongestRun(image, GetSysColor(COLOR_WINDOWTEXT)), 12);
}

TEST_F(LayerRows, LockedLayerIsStruckOutInNormalColours)
{
    const QImage locked = Draw(7, 1 | 2, 0);
    EXPECT_GT(LongestRun(locked, GetSysColor(COLOR_WINDOWTEXT)), 30);
    EXPECT_GT(Count(locked, GetSysColor(COLOR_WINDOW)), 1000);
}

TEST_F(LayerRows, HiddenLayerIsGreyAndStruckOutEvenWhenSelected)
{
    const QImage hidden = Draw(7, 1 | 4, ODS_SELECTED);
    EXPECT_GT(Count(hidden, GetSysColor(COLOR_HIGHLIGHT)), 1000);
    EXPECT_GT(LongestRun(hidden, RGB(192, 192, 192)), 30);
    EXPECT_EQ(Count(hidden, GetSysColor(COLOR_HIGHLIGHTTEXT)), 0);
}

TEST_F(LayerRows, SelectedVisibleLayerUsesTheHighlightColours)
{
    const QImage selected = Draw(7, 1 | 2 | 4, ODS_SELECTED);
    EXPECT_GT(Count(selected, GetSysColor(COLOR_HIGHLIGHT)), 1000);
    EXPECT_GT(Count(selected, GetSysColor(COLOR_HIGHLIGHTTEXT)), 20);
}

TEST_F(LayerRows, NothingIsDrawnForWhatCannotBeShown)
{
    const QImage untouched = [] {
        QImage image(200, 20, QImage::Format_RGB32);
        image.fill(Qt::magenta);
        return image;
    }();
    EXPECT_EQ(Draw(7, 7, ODS_DISABLED), untouched);
    EXPECT_EQ(Draw(300, 7, 0), untouched);
    app.activeDocument = nullptr;
    EXPECT_EQ(Draw(7, 7, 0), untouched);
}

TEST_F(LayerRows, AFocusChangeOnlyDrawsTheFocusFrame)
{
    const QImage focus = Draw(7, 7, ODS_FOCUS, ODA_FOCUS);
    // The frame leaves the row's middle alone.
    EXPECT_EQ(focus.pixel(100, 10) & 0xFFFFFF, qRgb(255, 0, 255) & 0xFFFFFF);
    EXPECT_LT(Count(focus, qRgb(255, 0, 255)), 200 * 20);
}

} // namespace
