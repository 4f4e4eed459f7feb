// The two ribbon bases used as a person uses a ribbon: where the window
// goes, what Enter, Esc and F1 do in it, where a floating ribbon comes back,
// and the field exchange with its guard and refused values.
#include "framework_test_support.h"
#include "platform/ddx.h"
#include "platform/dialog_template.h"
#include "ui/framework/edit_value.h"
#include "ui/framework/kd_dialog.h"

#include "../../support/user_input.h"

#include <QLineEdit>
#include <QTest>

#include <ostream>
#include <string>

namespace {

using framework_test::RecordingMainWnd;

constexpr const char* kRibbonTemplate = R"(DIALOG 4052
CAPTION ""
SIZE 160 18
STYLE WS_POPUP | WS_BORDER | WS_VISIBLE
EDIT 3043 "" 40 3 50 12 WS_BORDER | WS_TABSTOP
EDIT 3044 "" 100 3 50 12 WS_BORDER | WS_TABSTOP
BUTTON 1 "OK" 0 0 1 1 BS_DEFPUSHBUTTON | NOT WS_VISIBLE
BUTTON 2 "Cancel" 0 0 1 1 NOT WS_VISIBLE
)";

// A ribbon of either base with two numeric fields built from the template
// above; its first field selects its text when it gets the focus.
template <class Base> class TestRibbon : public Base {
public:
    explicit TestRibbon(UINT templateId = 4052)
        : Base(templateId, 10306, nullptr)
    {
    }
    BOOL CreateRibbonWindow() override
    {
        CString error;
        auto t = ParseDialogTemplate(kRibbonTemplate, "Ribbon", error);
        return t && this->CreateIndirect(*t);
    }
    double radius = 2.0;
    int count = 5;
    int radiusEdited = 0;

protected:
    BOOL OnInitDialog() override
    {
        this->OnNotification(3043, EN_SETFOCUS, [this] { this->SelectFocusedEditText(); });
        return Base::OnInitDialog();
    }
    void DoDataExchange(CDataExchange* dx) override
    {
        ExchangeNumericField(dx, { 3043, 0.5, 100.0, kNoWrap, 2, 0x01 }, radius, &radiusEdited);
        ExchangeNumericField(dx, { 3044, 3, 36, kNoWrap, 0, 0x01 }, count);
        ExchangeNumericField(dx, { 3099, 0, 1, kNoWrap, 0, 0x01 }, missing);
    }

public:
    double missing = 7.0;
};

using DockedRibbon = TestRibbon<CKdDialog>;
using FloatingRibbon = TestRibbon<CRibbonDialog>;

class RibbonBases : public framework_test::WindowsTest {
protected:
    template <class Ribbon> Ribbon* Open(UINT templateId = 4052)
    {
        auto* ribbon = new Ribbon(templateId);
        doc.SetCommandRibbon(ribbon);
        EXPECT_TRUE(ribbon->CreateRibbonWindow());
        ProcessPending();
        return ribbon;
    }
    static std::string Text(CDialog* dialog, int id)
    {
        CString text;
        dialog->GetDlgItemText(id, text);
        return text.GetString();
    }
    static QLineEdit* Line(CDialog* dialog, int id)
    {
        auto* control = dynamic_cast<CDialogControl*>(dialog->GetDlgItem(id));
        return control ? dynamic_cast<QLineEdit*>(control->GetControlWidget()) : nullptr;
    }
};

TEST_F(RibbonBases, DockedRibbonSpansTheTopOfTheMainWindowAndFollowsIt)
{
    DockedRibbon* ribbon = Open<DockedRibbon>();
    CRect client;
    main->GetClientRect(&client);
    main->ClientToScreen(&client);
    CRect placed = ribbon->GetRibbonWindowRect();
    EXPECT_EQ(placed.TopLeft(), client.TopLeft());
    EXPECT_EQ(placed.Width(), client.Width());
    EXPECT_TRUE(ribbon->IsWindowVisible());
    const int height = placed.Height();

    // The main window grows and moves; placing again follows it, keeping
    // the ribbon's height.
    main->MoveWindow(60, 40, 900, 600);
    ProcessPending();
    PositionCommandRibbon();
    main->GetClientRect(&client);
    main->ClientToScreen(&client);
    placed = ribbon->GetRibbonWindowRect();
    EXPECT_EQ(placed.TopLeft(), client.TopLeft());
    EXPECT_EQ(placed.Width(), client.Width());
    EXPECT_EQ(placed.Height(), height);
}

TEST_F(RibbonBases, PlacementWithoutADocumentDoesNothing)
{
    DockedRibbon* ribbon = Open<DockedRibbon>();
    const CRect before = ribbon->GetRibbonWindowRect();
    app.activeDocument = nullptr;
    main->MoveWindow(10, 10, 700, 500);
    PositionCommandRibbon();
    EXPECT_EQ(ribbon->GetRibbonWindowRect(), before);
}

TEST_F(RibbonBases, FloatingRibbonOpensAtTheRememberedOffsetFromTheView)
{
    WriteProfileInt("Ribbon Box", "X", 30);
    WriteProfileInt("Ribbon Box", "Y", 20);
    FloatingRibbon* ribbon = Open<FloatingRibbon>();
    CPoint expected(30, 20);
    view.ClientToScreen(&expected);
    EXPECT_EQ(ribbon->GetRibbonWindowRect().TopLeft(), expected);
    EXPECT_EQ(GetRibbonBoxOffset(), CPoint(30, 20));
    EXPECT_TRUE(ribbon->IsWindowVisible());
}

TEST_F(RibbonBases, FloatingRibbonKeepsItsOffsetFromTheViewNotItsScreenPlace)
{
    FloatingRibbon* ribbon = Open<FloatingRibbon>();
    // A first run with no profile entries: the view's top-left corner.
    CPoint corner(0, 0);
    view.ClientToScreen(&corner);
    EXPECT_EQ(ribbon->GetRibbonWindowRect().TopLeft(), corner);

    // The user drags it; closing it (the command ends) keeps the offset.
    const CRect rect = ribbon->GetRibbonWindowRect();
    ribbon->MoveWindow(corner.x + 50, corner.y + 15, rect.Width(), rect.Height());
    ProcessPending();
    doc.SetCommandRibbon(nullptr);
    EXPECT_EQ(GetProfileInt("Ribbon Box", "X", -1), 50u);
    EXPECT_EQ(GetProfileInt("Ribbon Box", "Y", -1), 15u);

    // The view moves; the next ribbon opens at the same offset from it.
    view.MoveWindow(10, 70, 300, 200);
    ProcessPending();
    ribbon = Open<FloatingRibbon>();
    CPoint expected(50, 15);
    view.ClientToScreen(&expected);
    EXPECT_EQ(ribbon->GetRibbonWindowRect().TopLeft(), expected);
}

TEST_F(RibbonBases, ClosedWithoutAViewTheOffsetIsNotSaved)
{
    FloatingRibbon* ribbon = Open<FloatingRibbon>();
    const CRect rect = ribbon->GetRibbonWindowRect();
    ribbon->MoveWindow(rect.left + 40, rect.top + 40, rect.Width(), rect.Height());
    doc.SetActiveView(nullptr);
    doc.SetCommandRibbon(nullptr);
    EXPECT_EQ(GetProfileInt("Ribbon Box", "X", -1), UINT(-1));
}

// The help topic a ribbon asks for, by what runs in which document.
struct HelpCase {
    const char* name;
    UINT templateId;
    bool document;
    WORD running;
    DWORD requested;
    DWORD context;
};

void PrintTo(const HelpCase& c, std::ostream* os)
{
    *os << c.name;
}

class HelpContextTable : public RibbonBases, public ::testing::WithParamInterface<HelpCase> { };

TEST_P(HelpContextTable, FollowsTheRunningCommand)
{
    const HelpCase& c = GetParam();
    if (c.running)
        doc.BeginCommand(c.running, 0x0008, 0);
    else
        doc.SetCurrentCommand(0);
    if (!c.document)
        app.activeDocument = nullptr;
    DockedRibbon ribbon(c.templateId);
    EXPECT_EQ(ribbon.GetHelpContext(c.requested), c.context);
}

INSTANTIATE_TEST_SUITE_P(Cases, HelpContextTable,
    ::testing::Values(HelpCase { "Line", 4052, true, 10025, 0, 0x10000 + 10025 },
        HelpCase { "Idle", 4052, true, 10000, 0, 0x10000 + 10000 },
        HelpCase { "NothingRunning", 4052, true, 0, 0, 0x20000 + 4052 },
        HelpCase { "NoDocument", 4052, false, 0, 0, 0x20000 + 4052 },
        HelpCase { "OwnTopicTemplate", 30748, true, 10025, 0, 0x20000 + 30748 },
        HelpCase { "TemplateTenThousand", 10000, true, 10025, 0, 0x20000 + 10000 },
        HelpCase { "Requested", 4052, true, 10025, 77, 77 },
        HelpCase { "NoHelpId", 0, true, 10025, 0, 0 }),
    [](const ::testing::TestParamInfo<HelpCase>& info) { return std::string(info.param.name); });

TEST_F(RibbonBases, F1InADockedRibbonAsksForTheRunningCommandsTopic)
{
    doc.BeginCommand(10025, 0x0008, 0);
    DockedRibbon* ribbon = Open<DockedRibbon>();
    test_support::UserKeyInto(Line(ribbon, 3043), Qt::Key_F1);
    EXPECT_EQ(ribbon->GetLastHelpContext(), DWORD(0x10000 + 10025));
}

TEST_F(RibbonBases, EnterGivesTheViewTheFocusAndKeepsTheRibbon)
{
    DockedRibbon* ribbon = Open<DockedRibbon>();
    ribbon->GetWidget()->activateWindow();
    test_support::UserKeyInto(Line(ribbon, 3043), Qt::Key_Return);
    EXPECT_EQ(view.focusTaken, 1);
    EXPECT_EQ(view.focusLost, 0);
    EXPECT_TRUE(ribbon->HasRibbonWindow());
    EXPECT_TRUE(main->commands.empty());
}

TEST_F(RibbonBases, EscSendsTheCancelCommandAndNeverClosesTheRibbon)
{
    for (bool floating : { false, true }) {
        main->commands.clear();
        CCommandRibbonDialog* ribbon = floating
            ? static_cast<CCommandRibbonDialog*>(Open<FloatingRibbon>())
            : static_cast<CCommandRibbonDialog*>(Open<DockedRibbon>());
        test_support::UserKeyInto(Line(ribbon, 3044), Qt::Key_Escape);
        ProcessPending();
        EXPECT_EQ(main->commands, (std::vector<RecordingMainWnd::Command> { { 10070, 0 } }))
            << (floating ? "floating" : "docked");
        EXPECT_TRUE(ribbon->HasRibbonWindow());
    }
}

// The cancel command ends the command, which deletes the ribbon; that comes
// after Esc's handling in the ribbon is over.
TEST_F(RibbonBases, EscThatEndsTheCommandDeletesTheRibbonAfterwards)
{
    main->onCommand = [this](UINT id) {
        if (id == 10070)
            doc.SetCommandRibbon(nullptr);
    };
    DockedRibbon* ribbon = Open<DockedRibbon>();
    const HWND handle = ribbon->GetSafeHwnd();
    // Esc typed into the field, as the platform gives it to the ribbon's
    // window: the press is handled before the event loop turns again.
    QLineEdit* field = Line(ribbon, 3044);
    field->setFocus(Qt::MouseFocusReason);
    QWindow* window = test_support::PlatformWindowOf(field);
    qt_handleKeyEvent(window, QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    EXPECT_NE(doc.GetCommandRibbon(), nullptr);
    qt_handleKeyEvent(window, QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    ProcessPending();
    EXPECT_EQ(doc.GetCommandRibbon(), nullptr);
    EXPECT_EQ(CWnd::FromHandle(handle), nullptr);
    main->onCommand = nullptr;
}

TEST_F(RibbonBases, FieldSelectsItsTextWhenItGetsTheFocus)
{
    DockedRibbon* ribbon = Open<DockedRibbon>();
    ribbon->GetWidget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(ribbon->GetWidget()));
    ribbon->GetDlgItem(3044)->SetFocus();
    ribbon->SetDlgItemText(3043, "12.5");
    ribbon->GetDlgItem(3043)->SetFocus();
    ProcessPending();
    EXPECT_EQ(Line(ribbon, 3043)->selectedText(), "12.5");
}

TEST_F(RibbonBases, ExchangeShowsReadsAndRefusesUnderTheGuard)
{
    DockedRibbon* ribbon = Open<DockedRibbon>();
    EXPECT_TRUE(ribbon->ExchangeRibbon(FALSE));
    EXPECT_EQ(Text(ribbon, 3043), "2.00");
    EXPECT_EQ(Text(ribbon, 3044), "5");
    // A field missing from the template keeps its value, clamped.
    EXPECT_EQ(ribbon->missing, 1.0);
    EXPECT_EQ(frame.guard, FALSE);

    // A field with an edited flag is read only when it is set.
    ribbon->SetDlgItemText(3043, "7");
    ribbon->SetDlgItemText(3044, "[2*6]");
    EXPECT_TRUE(ribbon->ExchangeRibbon(TRUE));
    EXPECT_EQ(ribbon->radius, 2.0);
    EXPECT_EQ(ribbon->count, 12);
    // The field not read shows its value again.
    EXPECT_EQ(Text(ribbon, 3043), "2.00");
    ribbon->SetDlgItemText(3043, "7");
    ribbon->radiusEdited = 1;
    EXPECT_TRUE(ribbon->ExchangeRibbon(TRUE));
    EXPECT_EQ(ribbon->radius, 7.0);
    EXPECT_EQ(ribbon->radiusEdited, 0);
    EXPECT_TRUE(messages.requests().empty());

    // A refused count: the message, the old count shown, the exchange fails.
    ribbon->SetDlgItemText(3044, "40");
    EXPECT_FALSE(ribbon->ExchangeRibbon(TRUE));
    EXPECT_EQ(ribbon->count, 12);
    EXPECT_EQ(Text(ribbon, 3044), "12");
    ASSERT_EQ(messages.requests().size(), 1u);
    EXPECT_EQ(messages.requests()[0].text, "Please enter a number between 3 and 36");
    EXPECT_EQ(frame.guard, FALSE);
    EXPECT_EQ(frame.modal, FALSE);
    // The next good exchange succeeds again.
    EXPECT_TRUE(ribbon->ExchangeRibbon(TRUE));
}

TEST_F(RibbonBases, GuardRestoresWhatWasThere)
{
    frame.guard = TRUE;
    {
        DataExchangeGuard guard;
        EXPECT_EQ(frame.guard, TRUE);
    }
    EXPECT_EQ(frame.guard, TRUE);
    frame.guard = FALSE;
    {
        DataExchangeGuard outer;
        {
            DataExchangeGuard inner;
        }
        EXPECT_EQ(frame.guard, TRUE);
    }
    EXPECT_EQ(frame.guard, FALSE);
}

} // namespace

namespace {

// Where a field left hands its value: straight to the settings while the
// cursor is hidden, else through the view's rubber band.
class ApplyApp : public TestAppContext {
public:
    int ReadCommandRibbon(CKrdDoc&, WORD id, WORD*, int*, int, WORD*, int*) override
    {
        reads.push_back(id);
        return 1;
    }
    std::vector<WORD> reads;
};

class BandView : public TestViewPort {
public:
    CPoint3D GetCurrentPoint() const override { return CPoint3D(3, 4, 0); }
    // The mouse over the drawing as the command starts: the drawing cursor
    // stays shown.
    BOOL IsScreenCursorInWindow() const override { return TRUE; }
    void RefreshRubberBand(CPoint3D oldPoint, CPoint3D newPoint, int mode) override
    {
        refreshes.push_back({ oldPoint.x, oldPoint.y, newPoint.x, newPoint.y, double(mode) });
    }
    std::vector<std::vector<double>> refreshes;
};

// The band redrawn is that of the document's active view, whatever view the
// application names as current (the running program names none).
TEST(RibbonLeaveHandlers, ApplyOnLeaveReadsBackOrRedrawsTheBand)
{
    ApplyApp app;
    CKrdDoc doc;
    BandView view;
    BandView other;
    app.activeDocument = &doc;
    app.currentView = &other;
    doc.AddView(&view);
    doc.SetActiveView(&view);
    doc.BeginCommand(10306, 0x0008, 0);
    DockedRibbon ribbon;

    ribbon.ApplyOnLeave(-1);
    EXPECT_TRUE(app.reads.empty());
    EXPECT_EQ(view.refreshes, (std::vector<std::vector<double>> { { 3, 4, 3, 4, -1 } }));

    doc.SetFocusHold(0); // the cursor is hidden
    ribbon.ApplyOnLeave();
    EXPECT_EQ(app.reads, std::vector<WORD> { 10306 });
    EXPECT_EQ(view.refreshes.size(), 1u);

    app.activeDocument = nullptr;
    ribbon.ApplyOnLeave();
    EXPECT_EQ(app.reads.size(), 1u);
    EXPECT_TRUE(other.refreshes.empty());
    doc.RemoveView(&view);
}

// Without a view named by the application, leaving a field still redraws
// the active view's band; a document without a view draws nothing.
TEST(RibbonLeaveHandlers, ApplyOnLeaveNeedsNoCurrentViewOfTheApplication)
{
    ApplyApp app;
    CKrdDoc doc;
    BandView view;
    app.activeDocument = &doc;
    doc.BeginCommand(10306, 0x0008, 0);
    DockedRibbon ribbon;

    ribbon.ApplyOnLeave();
    EXPECT_TRUE(view.refreshes.empty());

    doc.AddView(&view);
    doc.SetActiveView(&view);
    ribbon.ApplyOnLeave(-1);
    EXPECT_EQ(view.refreshes, (std::vector<std::vector<double>> { { 3, 4, 3, 4, -1 } }));
    EXPECT_TRUE(app.reads.empty());
    doc.RemoveView(&view);
}

} // namespace
