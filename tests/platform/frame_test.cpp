// The main frame with drawing windows made by a document template, used as a
// person would: menus clicked, keys typed, buttons pressed, windows arranged;
// commands reach the right handler with the right source, or not at all when
// their update handler disables them.
#include "../support/user_input.h"
#include "../support/when_shown.h"
#include "platform/control_bar.h"
#include "platform/dc.h"
#include "platform/dialog.h"
#include "platform/dialog_controls.h"
#include "platform/gdi_objects.h"
#include "platform/mdi.h"
#include "platform/profile.h"
#include "platform/resources.h"
#include "platform/win_app.h"
#include "wnd_test_support.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QHelpEvent>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolTip>
#include <QWidgetAction>

#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// These ids have to match the menus, accelerator tables and toolbar the tests load: clicking
// "&Line" in "&Draw", for instance, is expected to send kLine.
constexpr UINT kLine = 10025;
constexpr UINT kCopy = 57634;
constexpr UINT kRuler = 10215;
constexpr UINT kZoomIn = 10038;
constexpr UINT kAbout = 57664;
constexpr UINT kCascade = 57650;
constexpr UINT kInterrupt = 10401;
constexpr UINT kStandardBar = 4266;
constexpr UINT kPointsPane = 26;

// Which handler ran, and what reached the main frame's gate.
struct Handled {
    std::string who;
    UINT id;
    friend bool operator==(const Handled&, const Handled&) = default;
};
// GoogleTest finds PrintTo by the argument's type, so a failed comparison of these lists prints
// names and ids instead of raw bytes.
void PrintTo(const Handled& h, std::ostream* os)
{
    *os << h.who << " " << h.id;
}
struct Gate {
    UINT id;
    WORD source;
    friend bool operator==(const Gate&, const Gate&) = default;
};
void PrintTo(const Gate& g, std::ostream* os)
{
    *os << g.id << " from " << g.source;
}

// The handlers report into globals because the documents and views are made by the template from
// their runtime classes, which leaves a test no way to hand them a recorder. SetUp empties these
// lists before each test.
std::vector<Handled> g_handled;
std::vector<Gate> g_gate;
std::vector<std::string> g_viewEvents;
// Read by the document's update handlers, so a change shows in a menu when it next opens and in
// the bars at the next UpdateBarsCmdUI.
BOOL g_copyEnabled = TRUE;
int g_rulerCheck = 0;

// Counts living TestDoc objects. SetUp does not reset it, since TearDown requires it to be back at
// zero once the application is gone.
int g_liveDocs = 0;

// Several ids here are also handled elsewhere: Zoom In by the view, About by the frame and the
// application. Which name turns up in g_handled then shows who was asked first.
class TestDoc : public CDocument {
    DECLARE_DYNCREATE(TestDoc)

public:
    TestDoc() { ++g_liveDocs; }
    ~TestDoc() override { --g_liveDocs; }
    void OnLine() { g_handled.push_back({ "doc", kLine }); }
    void OnCopy() { g_handled.push_back({ "doc", kCopy }); }
    void OnZoomIn() { g_handled.push_back({ "doc", kZoomIn }); }
    void OnAbout() { g_handled.push_back({ "doc", kAbout }); }
    void OnUpdateCopy(CCmdUI* ui) { ui->Enable(g_copyEnabled); }
    void OnUpdateRuler(CCmdUI* ui) { ui->SetCheck(g_rulerCheck); }

protected:
    const CommandMap* GetCommandMap() const override
    {
        using E = CommandEntries<TestDoc>;
        // Built once, on the first call, and shared by all documents. The base class's map is
        // passed along so that its commands stay reachable. Ruler goes to OnLine, so a Ruler
        // command is recorded under kLine.
        static const CommandMap map(CDocument::GetCommandMap(),
            {
                E::Command(kLine, &TestDoc::OnLine),
                E::Command(kCopy, &TestDoc::OnCopy),
                E::Command(kZoomIn, &TestDoc::OnZoomIn),
                E::Command(kAbout, &TestDoc::OnAbout),
                E::Command(kRuler, &TestDoc::OnLine),
                E::Update(kCopy, &TestDoc::OnUpdateCopy),
                E::Update(kRuler, &TestDoc::OnUpdateRuler),
            });
        return &map;
    }
};
IMPLEMENT_DYNCREATE(TestDoc, CDocument)

class TestView : public CViewBase {
    DECLARE_DYNCREATE(TestView)

public:
    void OnInitialUpdate() override
    {
        // Recorded before the base class runs, so that whatever the base call sets off in the view
        // is listed after it.
        g_viewEvents.push_back(name() + " initial update");
        CViewBase::OnInitialUpdate();
    }
    void OnUpdate(CViewBase*, LPARAM hint, CObject*) override
    {
        // The base class is not called; the hint alone is recorded. Two views of one document
        // write the same text, so a test tells them apart by the number of entries.
        g_viewEvents.push_back(name() + " update " + std::to_string(hint));
    }
    void OnActivateView(BOOL activate, CViewBase* activated, CViewBase* deactivated) override
    {
        g_viewEvents.push_back(name() + (activate ? " activated" : " deactivated"));
        CViewBase::OnActivateView(activate, activated, deactivated);
    }
    void OnZoomIn() { g_handled.push_back({ "view", kZoomIn }); }
    std::string name() const
    {
        // A view without a document is named "?", so an event that comes before the view is
        // attached is still recorded.
        return GetDocument() ? GetDocument()->GetTitle().str() : std::string("?");
    }

protected:
    const CommandMap* GetCommandMap() const override
    {
        using E = CommandEntries<TestView>;
        static const CommandMap map(
            CViewBase::GetCommandMap(), { E::Command(kZoomIn, &TestView::OnZoomIn) });
        // Just Zoom In is added for the view, so Line, Copy and About pass it by and reach the
        // document.
        return &map;
    }
};
IMPLEMENT_DYNCREATE(TestView, CViewBase)

class TestChild : public CMDIChildWnd {
    // The template makes its windows from a runtime class, so the type needs dynamic creation
    // although it changes no behaviour.
    DECLARE_DYNCREATE(TestChild)
};
IMPLEMENT_DYNCREATE(TestChild, CMDIChildWnd)

class TestMainFrame : public CMDIFrameWnd {
public:
    CToolBar standardBar;
    CToolBar secondBar;
    CStatusBar statusBar;
    // OnUpdatePoints copies this into the points pane when the bars are updated. A test that
    // changes it has to call UpdateBarsCmdUI before it looks at the pane.
    CString pointsText = "0";
    // What the owner-drawn menu items asked of the frame.
    std::vector<std::string> ownerDrawn;

    void OnAbout() { g_handled.push_back({ "frame", kAbout }); }
    void OnInterrupt() { g_handled.push_back({ "frame", kInterrupt }); }
    void OnUpdatePoints(CCmdUI* ui) { ui->SetText(pointsText); }

protected:
    int OnCreate(LPCREATESTRUCT cs) override
    {
        // The base class must have built the frame before bars can be put in it. Returning -1 from
        // any step gives up the creation, and the LoadFrame check in SetUp then fails.
        if (CMDIFrameWnd::OnCreate(cs) == -1)
            return -1;
        // The frame has to accept docking before a bar is docked in it, and each bar has to allow
        // it for itself as well.
        EnableDocking(CBRS_ALIGN_ANY);
        if (!standardBar.CreateEx(
                this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP, RECT {}, kStandardBar)
            || !standardBar.LoadToolBar(kStandardBar))
            return -1;
        standardBar.EnableDocking(CBRS_ALIGN_ANY);
        DockControlBar(&standardBar, AFX_IDW_DOCKBAR_TOP);
        // The second bar loads the same buttons under its own id, 4250. The ids must differ
        // because the saved bar state names the bars by them.
        if (!secondBar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP, RECT {}, 4250)
            || !secondBar.LoadToolBar(kStandardBar))
            return -1;
        secondBar.SetWindowText("Command");
        secondBar.EnableDocking(CBRS_ALIGN_ANY);
        DockControlBar(&secondBar, AFX_IDW_DOCKBAR_LEFT);
        // The order fixes the pane indexes the tests use: 0 is the prompt, 1 the points and 2 the
        // pane with id 25.
        static const UINT indicators[] = { ID_SEPARATOR, kPointsPane, 25 };
        if (!statusBar.Create(this) || !statusBar.SetIndicators(indicators, 3))
            return -1;
        // The prompt pane takes the width the other two leave. Long text in it is therefore what
        // can ask the bar for more room.
        statusBar.SetPaneInfo(0, ID_SEPARATOR, SBPS_STRETCH, 0);
        return 0;
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        // Recorded before the base class decides anything, so a command that arrives and is then
        // refused still shows in g_gate while g_handled stays empty. The low word of wParam is the
        // id and the high word is where it came from.
        g_gate.push_back({ LOWORD(DWORD(wParam)), HIWORD(DWORD(wParam)) });
        return CMDIFrameWnd::OnCommand(wParam, lParam);
    }
    // Each owner-drawn item is as large as its value says and blue, red
    // while selected.
    void OnMeasureItem(int id, MEASUREITEMSTRUCT* mis) override
    {
        // A failed ASSERT returns from the handler at once, and the item is then left without a
        // size.
        ASSERT_EQ(id, 0);
        ASSERT_EQ(mis->CtlType, ODT_MENU);
        ownerDrawn.push_back("measure " + std::to_string(mis->itemID));
        // itemData is the number given to AppendMenu in place of a text. The owner-drawn test
        // passes 90 and so gets an item 90 wide and 20 high.
        mis->itemWidth = UINT(mis->itemData);
        mis->itemHeight = 20;
    }
    void OnDrawItem(int id, DRAWITEMSTRUCT* dis) override
    {
        ASSERT_EQ(id, 0);
        ASSERT_EQ(dis->CtlType, ODT_MENU);
        ownerDrawn.push_back("draw " + std::to_string(dis->itemID)
            + ((dis->itemState & ODS_SELECTED) ? " selected" : ""));
        // The colour carries the selection state, so one pixel from the middle of a grabbed item
        // shows whether it was drawn as selected.
        CBrush brush(dis->itemState & ODS_SELECTED ? RGB(255, 0, 0) : RGB(0, 0, 255));
        dis->pDC->FillRect(&dis->rcItem, &brush);
    }
    const CommandMap* GetCommandMap() const override
    {
        using E = CommandEntries<TestMainFrame>;
        // Copy and Line are left out, so those commands depend on the active document. About is
        // here to answer when no drawing window is open.
        static const CommandMap map(CMDIFrameWnd::GetCommandMap(),
            {
                E::Command(kAbout, &TestMainFrame::OnAbout),
                E::Command(kInterrupt, &TestMainFrame::OnInterrupt),
                E::Update(kPointsPane, &TestMainFrame::OnUpdatePoints),
            });
        return &map;
    }
};

// The last stop for a command. Cascade is handled here too, so that a test would notice if it got
// past the MDI frame's own handler.
class TestApp : public CWinApp {
public:
    void OnAbout() { g_handled.push_back({ "app", kAbout }); }
    void OnCascadeToo() { g_handled.push_back({ "app", kCascade }); }

protected:
    const CommandMap* GetCommandMap() const override
    {
        using E = CommandEntries<TestApp>;
        static const CommandMap map(CWinApp::GetCommandMap(),
            { E::Command(kAbout, &TestApp::OnAbout),
                E::Command(kCascade, &TestApp::OnCascadeToo) });
        return &map;
    }
};

// Each test starts with a shown main frame and two open documents, the second one active. The
// tests share state through the globals above, which is why SetUp resets them before it builds
// anything.
class FrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_handled.clear();
        g_gate.clear();
        g_viewEvents.clear();
        g_copyEnabled = TRUE;
        g_rulerCheck = 0;
        // Messages go to the recorder for the length of the test. The earlier handler is kept and
        // put back last in TearDown, so messages during the clean-up are recorded as well.
        previousHandler = SetMessageHandler(&messages);
        ASSERT_TRUE(dir.isValid());
        // Settings go to a file in the temporary directory, so saved bar states neither touch the
        // user's own profile nor leak from one test into the next.
        SetProfilePath((dir.path() + "/tessaly.ini").toUtf8().constData());
        app = std::make_unique<TestApp>();
        // The template ties the three test classes together: opening a document makes a TestDoc, a
        // TestChild and a TestView inside it. The 3 is the menu shown while one of its windows is
        // active.
        tmpl = new CMultiDocTemplate(
            3, RUNTIME_CLASS(TestDoc), RUNTIME_CLASS(TestChild), RUNTIME_CLASS(TestView));
        app->AddDocTemplate(tmpl);
        frame = new TestMainFrame;
        // OnCreate runs inside this call, so the bars and panes exist once it returns.
        ASSERT_TRUE(frame->LoadFrame(2));
        app->m_pMainWnd = frame;
        // Kept in a member because one test gives the frame another table and needs this one to
        // put back. TearDown destroys it.
        mainAccelerators = LoadAccelerators("IDR_ACCELERATOR1");
        frame->m_hAccelTable = mainAccelerators;
        frame->GetWidget()->resize(800, 600);
        frame->ShowWindow(SW_SHOW);
        first = tmpl->OpenDocumentFile(nullptr);
        second = tmpl->OpenDocumentFile(nullptr);
        ASSERT_TRUE(first && second);
        // Lets the showing, layout and activation events run, so that the tests find final sizes
        // and an active second window.
        ProcessPending();
    }

    void TearDown() override
    {
        // Skipped when the test has already destroyed the frame or when SetUp failed before making
        // it.
        if (CWnd::FromHandle(frameHandle()))
            frame->DestroyWindow();
        ProcessPending();
        // The order matters: the frame goes first, then its pending events, then the application
        // with its template and documents. Counting the documents before this line would find them
        // alive.
        app.reset();
        // The documents go with their template.
        EXPECT_EQ(g_liveDocs, 0);
        DestroyAcceleratorTable(mainAccelerators);
        SetProfilePath(nullptr);
        SetMessageHandler(previousHandler);
    }

    HWND frameHandle() const { return frame ? frame->GetSafeHwnd() : nullptr; }

    // Goes through the document's first view to the window around it. A second view in the same
    // window, as UpdateAllViewsSkipsTheSender makes, leads to the same result.
    CMDIChildWnd* ChildOf(CDocument* doc) const
    {
        POSITION pos = doc->GetFirstViewPosition();
        CViewBase* view = doc->GetNextView(pos);
        return view ? dynamic_cast<CMDIChildWnd*>(view->GetParentFrame()) : nullptr;
    }

    QMenuBar* MenuBar() const { return frame->GetMainWindow()->menuBar(); }

    // Opens the menu bar's pop-up titled `title` with a click, as a person
    // would; null when there is none.
    QMenu* OpenMenu(const QString& title)
    {
        QMenuBar* bar = MenuBar();
        for (QAction* a : bar->actions()) {
            // The whole title has to match, the mnemonic's ampersand included, and a title without
            // a pop-up is passed over.
            if (a->text() != title || !a->menu())
                continue;
            // The menu bar may have been rebuilt just before, when another window became active.
            // Its layout has to settle before the position of a title can be trusted for the
            // click.
            ProcessPending();
            test_support::UserClick(bar, bar->actionGeometry(a).center());
            // The menu may appear some time after the click, so this waits for it. Null also means
            // a menu that was found but did not open.
            if (!ProcessEventsUntil([a] { return a->menu()->isVisible(); }))
                return nullptr;
            return a->menu();
        }
        return nullptr;
    }

    // Matches the start of the text, so callers can leave out what follows, such as the window
    // title after "&1 ". The first match wins.
    static QAction* ItemOf(QMenu* menu, const QString& text)
    {
        for (QAction* a : menu->actions())
            if (a->text().startsWith(text))
                return a;
        return nullptr;
    }

    void ChooseFromMenu(const QString& title, const QString& item)
    {
        QMenu* menu = OpenMenu(title);
        // A failed ASSERT leaves just this helper. The calling test goes on, and its own checks
        // then fail too.
        ASSERT_TRUE(menu) << title.toStdString();
        QAction* action = ItemOf(menu, item);
        ASSERT_TRUE(action) << item.toStdString();
        test_support::UserClick(menu, menu->actionGeometry(action).center());
        // Choosing an enabled item closes the menu by itself. A menu that stayed open would take
        // the clicks and keys that follow.
        menu->close();
        ProcessPending();
    }

    QWidget* ButtonOf(const CToolBar& bar, UINT id)
    {
        // The bar keeps actions and Qt makes the buttons for them, so the widget is looked up
        // through the action. Ask again after loading a toolbar, as its buttons may then be new
        // ones.
        QAction* a = bar.GetButtonAction(bar.CommandToIndex(id));
        return a ? bar.GetToolBarWidget()->widgetForAction(a) : nullptr;
    }

    RecordingMessageHandler messages;
    MessageHandler* previousHandler = nullptr;
    QTemporaryDir dir;
    std::unique_ptr<TestApp> app;
    // The application takes the template over in AddDocTemplate, and the template has the
    // documents. These pointers are of no use once `app` is reset.
    CMultiDocTemplate* tmpl = nullptr;
    TestMainFrame* frame = nullptr;
    HACCEL mainAccelerators = nullptr;
    CDocument* first = nullptr;
    CDocument* second = nullptr;
};

TEST_F(FrameTest, TheTemplateMakesADrawingWindowWithAViewForEachDocument)
{
    const auto children = frame->MDIGetChildren();
    ASSERT_EQ(children.size(), 2u);
    for (CDocument* doc : { first, second }) {
        CMDIChildWnd* child = ChildOf(doc);
        ASSERT_TRUE(child);
        // The window reached from the document must be one of those the frame lists, so both ways
        // of finding a window agree.
        EXPECT_NE(std::find(children.begin(), children.end(), child), children.end());
        auto* view = dynamic_cast<TestView*>(child->GetActiveView());
        ASSERT_TRUE(view);
        EXPECT_EQ(view->GetDocument(), doc);
        EXPECT_EQ(child->GetActiveDocument(), doc);
        EXPECT_EQ(doc->GetDocTemplate(), tmpl);
    }
    EXPECT_EQ(first->GetTitle(), "Untitled1");
    EXPECT_EQ(second->GetTitle(), "Untitled2");
    // Opening a document activates its window, so the one opened last is in front.
    EXPECT_EQ(frame->MDIGetActive(), ChildOf(second));
    EXPECT_EQ(frame->GetActiveFrame()->GetActiveDocument(), second);
    // Each view had its initial update before its window came up.
    EXPECT_EQ(std::count(g_viewEvents.begin(), g_viewEvents.end(), "Untitled1 initial update"), 1);
    EXPECT_EQ(std::count(g_viewEvents.begin(), g_viewEvents.end(), "Untitled2 initial update"), 1);
    // With a drawing window active the menu bar is the template's.
    ASSERT_TRUE(frame->GetMenu());
    // The handles are compared, not the contents: the active windows of one template share a
    // single menu.
    EXPECT_EQ(frame->GetMenu()->GetSafeHmenu(), tmpl->m_hMenuShared);
    // The bar shows menu 3, the one ItemsAreFoundByCommandThroughThePopups takes apart. There ten
    // entries are left once one has been removed.
    EXPECT_EQ(MenuBar()->actions().size(), 11);
}

TEST_F(FrameTest, ActivationMovesBetweenTheDrawingWindows)
{
    // Opening the two documents in SetUp has already recorded activations, which would spoil the
    // exact comparison below.
    g_viewEvents.clear();
    frame->MDIActivate(ChildOf(first));
    EXPECT_EQ(frame->MDIGetActive(), ChildOf(first));
    // Comparing the whole list checks the order, the old view leaving before the new one enters,
    // and that neither is told twice.
    EXPECT_EQ(g_viewEvents,
        (std::vector<std::string> { "Untitled2 deactivated", "Untitled1 activated" }));

    g_viewEvents.clear();
    // With two windows, the next after the first is the second, which gives the same pair of
    // events with the names swapped.
    frame->MDINext();
    EXPECT_EQ(frame->MDIGetActive(), ChildOf(second));
    EXPECT_EQ(g_viewEvents,
        (std::vector<std::string> { "Untitled1 deactivated", "Untitled2 activated" }));
}

TEST_F(FrameTest, UpdateAllViewsSkipsTheSender)
{
    CMDIChildWnd* child = ChildOf(first);
    CCreateContext context;
    context.m_pCurrentDoc = first;
    context.m_pNewViewClass = RUNTIME_CLASS(TestView);
    // A second view of the same document is put into the same window. It needs a pane id of its
    // own, hence the + 1.
    auto* another = dynamic_cast<TestView*>(child->CreateView(&context, AFX_IDW_PANE_FIRST + 1));
    ASSERT_TRUE(another);
    g_viewEvents.clear();
    first->UpdateAllViews(another, 7);
    // Both views would record the same text, so the single entry is what shows that the sender was
    // left out.
    EXPECT_EQ(g_viewEvents, (std::vector<std::string> { "Untitled1 update 7" }));
    first->UpdateAllViews(nullptr, 8);
    // With no sender both views are told: the one entry from before plus two makes three.
    EXPECT_EQ(g_viewEvents.size(), 3u);
}

TEST_F(FrameTest, TileAndCascadeArrangeTheWindows)
{
    QMdiSubWindow* a = ChildOf(first)->GetSubWindow();
    QMdiSubWindow* b = ChildOf(second)->GetSubWindow();
    const QRect area = frame->GetMdiArea()->viewport()->rect();

    // Vertical tiling puts the windows side by side. Full heights, widths that add up to the area
    // and no overlap together mean that the area is filled without gaps.
    frame->MDITile(MDITILE_VERTICAL);
    EXPECT_FALSE(a->geometry().intersects(b->geometry()));
    EXPECT_EQ(a->height(), area.height());
    EXPECT_EQ(b->height(), area.height());
    EXPECT_EQ(a->width() + b->width(), area.width());

    frame->MDITile(MDITILE_HORIZONTAL);
    EXPECT_FALSE(a->geometry().intersects(b->geometry()));
    EXPECT_EQ(a->width(), area.width());
    EXPECT_EQ(a->height() + b->height(), area.height());

    frame->MDICascade();
    // Cascaded windows overlap, but their top left corners differ, so each title can still be
    // reached.
    EXPECT_TRUE(a->geometry().intersects(b->geometry()));
    EXPECT_NE(a->geometry().topLeft(), b->geometry().topLeft());
    // Each keeps most of the area.
    EXPECT_GE(a->width(), area.width() / 2);
    EXPECT_GE(b->height(), area.height() / 2);
}

TEST_F(FrameTest, WindowsMaximiseRestoreAndKeepTheirPlacement)
{
    CMDIChildWnd* child = ChildOf(first);
    WINDOWPLACEMENT placement;
    placement.showCmd = SW_SHOWNORMAL;
    // CRect takes left, top, right and bottom. The same place reads as QRect(10, 20, 300, 200)
    // further down, which takes a width and a height.
    placement.rcNormalPosition = CRect(10, 20, 310, 220);
    ASSERT_TRUE(child->SetWindowPlacement(&placement));

    frame->MDIMaximize(child);
    BOOL maximized = FALSE;
    frame->MDIActivate(child);
    EXPECT_EQ(frame->MDIGetActive(&maximized), child);
    EXPECT_TRUE(maximized);
    WINDOWPLACEMENT got;
    ASSERT_TRUE(child->GetWindowPlacement(&got));
    EXPECT_EQ(got.showCmd, UINT(SW_SHOWMAXIMIZED));
    // While the window is maximised its placement still reports the normal rectangle set before,
    // and that is where MDIRestore puts it back.
    EXPECT_EQ(CRect(got.rcNormalPosition), CRect(10, 20, 310, 220));

    frame->MDIRestore(child);
    EXPECT_FALSE(child->IsZoomed());
    EXPECT_EQ(child->GetSubWindow()->geometry(), QRect(10, 20, 300, 200));

    // The main window's placement goes the same way.
    WINDOWPLACEMENT main;
    main.showCmd = SW_SHOWNORMAL;
    main.rcNormalPosition = CRect(30, 40, 830, 640);
    ASSERT_TRUE(frame->SetWindowPlacement(&main));
    ASSERT_TRUE(frame->GetWindowPlacement(&got));
    EXPECT_EQ(got.showCmd, UINT(SW_SHOWNORMAL));
    EXPECT_EQ(CRect(got.rcNormalPosition), CRect(30, 40, 830, 640));
}

TEST_F(FrameTest, AMenuItemSendsItsIdFromTheMenu)
{
    ChooseFromMenu("&Draw", "&Line");
    // Exact comparison: one click gives one command with its source. The view has no entry for
    // Line, so the document of the active window handles it.
    EXPECT_EQ(g_gate, (std::vector<Gate> { { kLine, kCommandFromMenu } }));
    EXPECT_EQ(g_handled, (std::vector<Handled> { { "doc", kLine } }));
}

TEST_F(FrameTest, AnAcceleratorSendsItsIdFromTheKeyboard)
{
    // The key goes to the view, where a person's focus would be, and still has to find the
    // accelerator table held by the main frame.
    QWidget* view = ChildOf(second)->GetActiveView()->GetWidget();
    test_support::UserKey(view, Qt::Key_C, Qt::ControlModifier);
    ProcessPending();
    EXPECT_EQ(g_gate, (std::vector<Gate> { { kCopy, kCommandFromAccelerator } }));
    EXPECT_EQ(g_handled, (std::vector<Handled> { { "doc", kCopy } }));
}

TEST_F(FrameTest, KeysTypedInADialogAreTheDialogs)
{
    CDialog dialog;
    ASSERT_TRUE(dialog.Create(189, frame));
    dialog.ShowWindow(SW_SHOW);
    ProcessPending();
    test_support::UserKey(dialog.GetWidget(), Qt::Key_C, Qt::ControlModifier);
    ProcessPending();
    // Ctrl+C in the dialog must not become the frame's Copy, although the frame is the dialog's
    // parent and its table has that key.
    EXPECT_TRUE(g_gate.empty());
    // The dialog object lives on the stack, so its window is closed here before the object goes
    // out of scope.
    dialog.DestroyWindow();
}

TEST_F(FrameTest, SwappedAcceleratorTablesChangeWhatKeysDo)
{
    HACCEL typing = LoadAccelerators("IDR_ACCELERATOR4");
    ASSERT_TRUE(typing);
    // The frame looks at this member when a key arrives, so a swap counts from the next key on,
    // with nothing to reload.
    frame->m_hAccelTable = typing;
    QWidget* view = ChildOf(second)->GetActiveView()->GetWidget();
    test_support::UserKey(view, Qt::Key_C, Qt::ControlModifier);
    test_support::UserKey(
        view, Qt::Key_C, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    frame->m_hAccelTable = mainAccelerators;
    test_support::UserKey(view, Qt::Key_C, Qt::ControlModifier);
    ProcessPending();
    // Three keys but two commands: the typing table has nothing for plain Ctrl+C, takes
    // Ctrl+Alt+Shift+C as Interrupt, and Ctrl+C means Copy again once the main table is back.
    EXPECT_EQ(g_gate,
        (std::vector<Gate> {
            { kInterrupt, kCommandFromAccelerator }, { kCopy, kCommandFromAccelerator } }));
    // Destroyed after the frame has its own table back, so the frame never holds a handle to a
    // table that is gone.
    DestroyAcceleratorTable(typing);
}

TEST_F(FrameTest, AToolBarButtonSendsItsIdFromTheBar)
{
    QWidget* button = ButtonOf(frame->standardBar, kCopy);
    ASSERT_TRUE(button);
    // Brings the button's enabled state up to date with the update handlers before it is pressed.
    frame->UpdateBarsCmdUI();
    test_support::UserPressButton(button);
    ProcessPending();
    EXPECT_EQ(g_gate, (std::vector<Gate> { { kCopy, kCommandFromBar } }));
    EXPECT_EQ(g_handled, (std::vector<Handled> { { "doc", kCopy } }));
}

// Hover moves go to the main windows whose dock separators show a cursor on
// hover: the main frame's, and a drawing window's once a bar docks in it. A
// move over a view reaches no other.
TEST_F(FrameTest, HoverMovesReachOnlyTheMainWindowsThatHoldBars)
{
    struct HoverWatch : QObject {
        std::vector<QObject*> reached;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::HoverMove && qobject_cast<QMainWindow*>(watched))
                reached.push_back(watched);
            // Returning false lets the event go on to its receiver, so watching changes nothing
            // about who gets it.
            return false;
        }
    };
    CMDIChildWnd* child = ChildOf(first);
    ASSERT_TRUE(child);
    child->MDIActivate();
    child->MDIMaximize();
    ProcessPending();
    POSITION pos = first->GetFirstViewPosition();
    CViewBase* view = first->GetNextView(pos);
    ASSERT_TRUE(view && view->GetWidget());
    EXPECT_TRUE(frame->GetMainWindow()->testAttribute(Qt::WA_Hover));
    // The drawing window has a main window of its own but no bars yet, so it has no separators
    // that would need hover events.
    EXPECT_FALSE(child->GetMainWindow()->testAttribute(Qt::WA_Hover));

    HoverWatch watch;
    // A filter on the application sees the events of all objects in this thread, so a main window
    // does not have to be expected in advance to be noticed.
    qApp->installEventFilter(&watch);
    QWidget* widget = view->GetWidget();
    // The frame may cover part of the view, so the point is taken from the visible part. A move to
    // a hidden spot would reach some other widget.
    const QPoint inside = widget->visibleRegion().boundingRect().center();
    ASSERT_TRUE(widget->window()->rect().contains(widget->mapTo(widget->window(), inside)));
    test_support::UserMove(widget, inside);
    test_support::UserMove(widget, inside + QPoint(3, 2));
    ProcessPending();
    // Without this check the loop below would pass on an empty list and prove nothing.
    ASSERT_FALSE(watch.reached.empty());
    for (QObject* reached : watch.reached)
        EXPECT_EQ(reached, frame->GetMainWindow());

    CToolBar bar;
    ASSERT_TRUE(bar.CreateEx(child, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP, RECT {}, 4251));
    // Creating a bar in the drawing window is enough to switch hover on there, as it now has
    // something to dock.
    EXPECT_TRUE(child->GetMainWindow()->testAttribute(Qt::WA_Hover));
    qApp->removeEventFilter(&watch);
}

TEST_F(FrameTest, ACommandItsUpdateHandlerDisablesCannotBeTriggered)
{
    g_copyEnabled = FALSE;

    // Opening the menu runs the update handlers, which is what grays Copy here. The bar, in
    // contrast, is brought up to date by the explicit call further down.
    QMenu* edit = OpenMenu("&Edit");
    ASSERT_TRUE(edit);
    QAction* copy = ItemOf(edit, "&Copy");
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->isEnabled());
    test_support::UserClick(edit, edit->actionGeometry(copy).center());
    edit->close();

    // The key has no visible item to gray, so the update handler has to be asked when the
    // accelerator is used.
    test_support::UserKey(
        ChildOf(second)->GetActiveView()->GetWidget(), Qt::Key_C, Qt::ControlModifier);

    frame->UpdateBarsCmdUI();
    QWidget* button = ButtonOf(frame->standardBar, kCopy);
    ASSERT_TRUE(button);
    EXPECT_FALSE(button->isEnabled());
    test_support::UserPressButton(button);

    // Sent anyway (as a macro would), the gate drops it.
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(kCopy, kCommandFromBar), 0);
    ProcessPending();
    EXPECT_TRUE(g_handled.empty());
    // The click, the key and the button press were stopped before a command was sent. The one
    // entry is the message sent by hand, which got as far as OnCommand and no further.
    EXPECT_EQ(g_gate, (std::vector<Gate> { { kCopy, kCommandFromBar } }));

    // Enabled again, the same button works after the next idle update.
    g_copyEnabled = TRUE;
    frame->UpdateBarsCmdUI();
    EXPECT_TRUE(button->isEnabled());
}

TEST_F(FrameTest, CheckMarksFollowTheUpdateHandlerWhenTheMenuOpens)
{
    // Goes on, off and on again, so a mark that sticks or changes just once is caught.
    for (int check : { 1, 0, 1 }) {
        g_rulerCheck = check;
        QMenu* view = OpenMenu("&View");
        ASSERT_TRUE(view);
        QAction* ruler = ItemOf(view, "&Ruler");
        ASSERT_TRUE(ruler);
        EXPECT_EQ(ruler->isChecked(), bool(check));
        // The mask leaves out the other state bits. The program's own view of the menu has to
        // agree with the item shown on screen.
        EXPECT_EQ(frame->GetMenu()->GetMenuState(kRuler, MF_BYCOMMAND) & MF_CHECKED,
            check ? MF_CHECKED : 0u);
        view->close();
        ProcessPending();
    }
}

TEST_F(FrameTest, ItemsWithoutAnyHandlerAreGrayed)
{
    QMenu* draw = OpenMenu("&Draw");
    ASSERT_TRUE(draw);
    // The document handles Line and nobody on the route handles Curve, so an item's state shows
    // whether a handler was found.
    EXPECT_TRUE(ItemOf(draw, "&Line")->isEnabled());
    EXPECT_FALSE(ItemOf(draw, "&Curve")->isEnabled());
    draw->close();
}

TEST_F(FrameTest, CommandsGoViewDocumentFramesThenTheApplication)
{
    struct Case {
        UINT id;
        Handled expected;
    };
    // Zoom In: view and document; About: document, frame and application;
    // Cascade: the MDI frame's own and the application.
    for (const Case& c :
        { Case { kZoomIn, { "view", kZoomIn } }, Case { kAbout, { "doc", kAbout } } }) {
        g_handled.clear();
        // Sent straight to the frame, so this checks the route a command takes without a menu
        // having to offer it.
        frame->SendMessage(WM_COMMAND, MAKEWPARAM(WORD(c.id), kCommandFromMenu), 0);
        EXPECT_EQ(g_handled, (std::vector<Handled> { c.expected }));
    }
    g_handled.clear();
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(kCascade, kCommandFromMenu), 0);
    // An empty list is the proof here: the MDI frame's own Cascade handler records nothing, while
    // the application's would have left an entry.
    EXPECT_TRUE(g_handled.empty());

    // Without a drawing window the frame answers before the application.
    first->OnCloseDocument();
    second->OnCloseDocument();
    ProcessPending();
    EXPECT_EQ(frame->MDIGetActive(), nullptr);
    g_handled.clear();
    // With both documents closed, the view and document are missing from the route and the frame
    // comes next. The application handles About too but is not reached.
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(kAbout, kCommandFromMenu), 0);
    EXPECT_EQ(g_handled, (std::vector<Handled> { { "frame", kAbout } }));
    // And the menu bar is the frame's own again.
    EXPECT_EQ(frame->GetMenu()->GetSafeHmenu(), frame->m_hMenuDefault);
}

TEST_F(FrameTest, ClosingADrawingWindowClosesItsDocument)
{
    CMDIChildWnd* child = ChildOf(first);
    child->SendMessage(WM_CLOSE);
    ProcessPending();
    EXPECT_EQ(frame->MDIGetChildren().size(), 1u);
    POSITION pos = tmpl->GetFirstDocPosition();
    EXPECT_EQ(tmpl->GetNextDoc(pos), second);
    // GetNextDoc moves the position on, and null after the first document means that just one is
    // left in the template.
    EXPECT_EQ(pos, nullptr);
    EXPECT_EQ(frame->MDIGetActive(), ChildOf(second));
}

TEST_F(FrameTest, StatusPanesTakeTheirTextFromUpdateHandlers)
{
    frame->pointsText = "42";
    frame->UpdateBarsCmdUI();
    EXPECT_EQ(frame->statusBar.GetPaneText(1), "42");
    frame->statusBar.SetPaneText(0, "Ready");
    EXPECT_EQ(frame->statusBar.GetPaneText(0), "Ready");
    // The index follows from the order of the indicators given in OnCreate, where 25 comes third.
    EXPECT_EQ(frame->statusBar.CommandToIndex(25), 2);
    UINT id = 0, style = 0;
    int width = 0;
    frame->statusBar.GetPaneInfo(0, id, style, width);
    EXPECT_EQ(style, SBPS_STRETCH);
}

// Counts the events of one type that reach the objects it filters.
class EventCount : public QObject {
public:
    explicit EventCount(QEvent::Type type)
        : m_type(type)
    {
    }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == m_type)
            ++count;
        // The event still reaches its object, so counting does not change the layout or the calls
        // being counted.
        return false;
    }

private:
    QEvent::Type m_type;
};

// New text in a pane of fixed width asks nothing of the bar's layout, so the
// main window is not laid out again at every change of a count; text that
// makes the stretching pane need more room does, once control is back in the
// loop. The panes keep their widths.
TEST_F(FrameTest, StatusPaneTextLaysTheBarOutOnlyWhenAPaneNeedsIt)
{
    QWidget* bar = frame->statusBar.GetWidget();
    // Children are found in the order they were made, so labels[i] belongs to pane i. The size
    // check guards against other labels in the bar.
    const QList<QLabel*> labels = bar->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 3);
    frame->statusBar.SetPaneText(0, "Ready");
    ProcessPending();
    std::vector<int> widths;
    for (QLabel* label : labels)
        widths.push_back(label->width());
    const int least = bar->minimumSizeHint().width();
    // Installed after the pending events have run, so layout requests left over from showing the
    // frame are not counted.
    EventCount requests(QEvent::LayoutRequest);
    bar->installEventFilter(&requests);

    // Longer, empty and shorter texts follow each other in a pane of fixed width; the loop runs
    // after each one, so none is hidden by the next.
    for (const char* text : { "1", "12345", "", "7" }) {
        frame->statusBar.SetPaneText(1, text);
        ProcessPending();
        EXPECT_EQ(labels[1]->text().toStdString(), text);
    }
    frame->pointsText = "42";
    frame->UpdateBarsCmdUI();
    ProcessPending();
    EXPECT_EQ(labels[1]->text(), "42");
    // A prompt shown for a moment and put back before control is back in
    // the loop, as while a drawing is redrawn, asks nothing either.
    frame->statusBar.SetPaneText(0, "Redrawing a drawing of many entities");
    frame->statusBar.SetPaneText(0, "Ready");
    ProcessPending();
    // Covers both parts above: the changes in the points pane and the long prompt that was put
    // back before the loop ran.
    EXPECT_EQ(requests.count, 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(labels[i]->width(), widths[std::size_t(i)]) << "pane " << i;

    frame->statusBar.SetPaneText(0, QString(40, 'W').toUtf8().constData());
    ProcessPending();
    EXPECT_GE(requests.count, 1);
    // Forty W's need more than the prompt pane could shrink to before, so the bar's minimum width
    // grows, while panes 1 and 2 must keep theirs.
    EXPECT_GT(bar->minimumSizeHint().width(), least);
    EXPECT_GE(labels[0]->width(), labels[0]->sizeHint().width());
    for (int i = 1; i < 3; ++i)
        EXPECT_EQ(labels[i]->width(), widths[std::size_t(i)]) << "pane " << i;
    bar->removeEventFilter(&requests);
}

// A pane's label takes the pane's text once control is back in the loop: a
// text shown for a moment and put back before then (the prompt while a
// drawing is redrawn, the count of a click's points) repaints nothing; a
// text that stays is shown and painted.
TEST_F(FrameTest, StatusPanesRepaintOnlyForTextThatStays)
{
    class Paints : public QObject {
    public:
        // Counted for each label separately, so a test can tell that the changed pane was painted
        // and the others were not.
        std::map<const QObject*, int> count;

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                ++count[watched];
            return false;
        }
    };
    struct Case {
        const char* name;
        int pane;
        // The texts are set without running the loop in between, so just the last one can be seen
        // by the check that follows.
        std::vector<const char*> texts; // set one after the other
        bool repainted;
    };
    const Case cases[] = {
        { "prompt shown and put back", 0, { "Redrawing", "Ready" }, false },
        { "count up and back", 1, { "1", "0" }, false },
        { "the same text again", 0, { "Ready" }, false },
        { "a new prompt after another", 0, { "Redrawing", "Select an object" }, true },
        { "a new count", 1, { "3" }, true },
    };
    QWidget* bar = frame->statusBar.GetWidget();
    const QList<QLabel*> labels = bar->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same settled texts, and the filters go on after the loop has
        // run, so painting from this reset is not counted.
        frame->statusBar.SetPaneText(0, "Ready");
        frame->statusBar.SetPaneText(1, "0");
        ProcessPending();
        ASSERT_EQ(labels[0]->text(), "Ready");
        ASSERT_EQ(labels[1]->text(), "0");
        Paints paints;
        for (QLabel* label : labels)
            label->installEventFilter(&paints);
        for (const char* text : c.texts)
            frame->statusBar.SetPaneText(c.pane, text);
        ProcessPending();
        for (QLabel* label : labels)
            label->removeEventFilter(&paints);
        EXPECT_EQ(labels[c.pane]->text().toStdString(), c.texts.back());
        EXPECT_EQ(paints.count[labels[c.pane]] > 0, c.repainted);
        // Cases use pane 0 or 1, so 1 - pane is the other of the two. Neither it nor pane 2 may be
        // painted along with the changed one.
        EXPECT_EQ(paints.count[labels[1 - c.pane]], 0);
        EXPECT_EQ(paints.count[labels[2]], 0);
    }
}

// Panes changed in one turn of the loop all show their new text after it,
// through one check for the whole bar; a disabled pane shows nothing whatever
// its text, and its text once enabled again.
TEST_F(FrameTest, StatusPanesChangedTogetherAreShownByOneCheck)
{
    QWidget* bar = frame->statusBar.GetWidget();
    const QList<QLabel*> labels = bar->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 3);
    frame->statusBar.SetPaneText(0, "Ready");
    frame->statusBar.SetPaneText(1, "0");
    frame->statusBar.SetPaneText(2, "");
    ProcessPending();
    std::vector<int> widths;
    for (QLabel* label : labels)
        widths.push_back(label->width());

    // Qt delivers a queued call as a MetaCall event to its receiver, so counting these on the bar
    // counts the checks it has been asked to make.
    EventCount calls(QEvent::MetaCall);
    bar->installEventFilter(&calls);
    frame->statusBar.SetPaneText(0, "Select an object");
    frame->statusBar.SetPaneText(1, "1");
    frame->statusBar.SetPaneText(2, "on");
    ProcessPending();
    bar->removeEventFilter(&calls);
    // Three panes changed before the loop ran, yet one call was queued. A call for each pane would
    // give 3.
    EXPECT_EQ(calls.count, 1);
    EXPECT_EQ(labels[0]->text(), "Select an object");
    EXPECT_EQ(labels[1]->text(), "1");
    EXPECT_EQ(labels[2]->text(), "on");

    const UINT style = frame->statusBar.GetPaneStyle(1);
    frame->statusBar.SetPaneStyle(1, style | SBPS_DISABLED);
    frame->statusBar.SetPaneText(1, "2");
    ProcessPending();
    EXPECT_EQ(labels[1]->text(), "");
    // The pane keeps its text while disabled. Just the label is empty, so enabling the pane brings
    // back "2" without setting it again.
    EXPECT_EQ(frame->statusBar.GetPaneText(1), "2");
    frame->statusBar.SetPaneStyle(1, style | SBPS_POPOUT);
    ProcessPending();
    EXPECT_EQ(labels[1]->text(), "2");
    EXPECT_EQ(labels[1]->frameShadow(), QFrame::Raised);
    frame->statusBar.SetPaneText(1, "3");
    ProcessPending();
    EXPECT_EQ(labels[1]->text(), "3");
    // Setting a text must leave the pane's raised look alone, as style and text are shown by the
    // same check.
    EXPECT_EQ(labels[1]->frameShadow(), QFrame::Raised);
    for (int i = 1; i < 3; ++i)
        EXPECT_EQ(labels[i]->width(), widths[std::size_t(i)]) << "pane " << i;
    frame->statusBar.SetPaneStyle(1, style);
}

// Panes made again while a check waits (new indicators) are taken by that
// check: their labels show their texts after it.
TEST_F(FrameTest, PanesMadeAgainWhileACheckWaitsAreShownByIt)
{
    frame->statusBar.SetPaneText(0, "Select an object");
    // The change leaves a check waiting, and these two panes then replace the three it was asked
    // for. The check must look at the panes as they are when it runs.
    static const UINT indicators[] = { ID_SEPARATOR, kPointsPane };
    ASSERT_TRUE(frame->statusBar.SetIndicators(indicators, 2));
    frame->statusBar.SetPaneText(0, "Ready");
    frame->statusBar.SetPaneText(1, "5");
    ProcessPending();
    // Looked up after the loop has run, because the earlier labels went with the earlier panes.
    const QList<QLabel*> labels = frame->statusBar.GetWidget()->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 2);
    EXPECT_EQ(labels[0]->text(), "Ready");
    EXPECT_EQ(labels[1]->text(), "5");
}

TEST_F(FrameTest, BarStateIsSavedToAndRestoredFromTheProfile)
{
    QMainWindow* main = frame->GetMainWindow();
    // A docked bar's widget sits directly inside a QDockWidget, which is what Qt's docking
    // functions work with.
    auto dockOf = [](const CControlBar& bar) {
        return qobject_cast<QDockWidget*>(bar.GetWidget()->parentWidget());
    };
    // Hidden before saving, so that the restore below has a visibility to bring back as well as a
    // place.
    frame->ShowControlBar(&frame->secondBar, FALSE, FALSE);
    frame->SaveBarState("General");

    // Two sides and three bars.
    EXPECT_EQ(GetProfileInt("General-Summary", "Bars", 0), 5u);
    // The sides come first, each with the ids of its bars under Bar#0, Bar#1 and so on. A zero
    // ends the list.
    EXPECT_EQ(GetProfileInt("General-Bar0", "BarID", 0), AFX_IDW_DOCKBAR_TOP);
    EXPECT_EQ(GetProfileInt("General-Bar0", "Bar#0", 0), kStandardBar);
    // The default of 9 tells a stored zero from a missing entry, which a default of 0 could not.
    EXPECT_EQ(GetProfileInt("General-Bar0", "Bar#1", 9), 0u);
    EXPECT_EQ(GetProfileInt("General-Bar1", "BarID", 0), AFX_IDW_DOCKBAR_LEFT);
    EXPECT_EQ(GetProfileInt("General-Bar1", "Bar#0", 0), 4250u);

    // Moved about, shown and floated; the saved state puts everything back.
    frame->DockControlBar(&frame->standardBar, AFX_IDW_DOCKBAR_BOTTOM);
    frame->ShowControlBar(&frame->secondBar, TRUE, FALSE);
    frame->FloatControlBar(&frame->secondBar, CPoint(300, 200));
    // Makes sure that the move took effect. Otherwise the checks after LoadBarState would pass
    // without anything having been restored.
    ASSERT_EQ(main->dockWidgetArea(dockOf(frame->standardBar)), Qt::BottomDockWidgetArea);
    frame->LoadBarState("General");
    ProcessPending();
    EXPECT_EQ(main->dockWidgetArea(dockOf(frame->standardBar)), Qt::TopDockWidgetArea);
    EXPECT_TRUE(frame->standardBar.IsWindowVisible());
    EXPECT_FALSE(frame->secondBar.IsFloating());
    EXPECT_EQ(main->dockWidgetArea(dockOf(frame->secondBar)), Qt::LeftDockWidgetArea);
    EXPECT_FALSE(frame->secondBar.IsWindowVisible());

    // A bar the user floats or docks is saved where it is now.
    QDockWidget* standardDock = dockOf(frame->standardBar);
    // Moved through Qt and not through the frame's functions, as dragging would, so the saved
    // state has to come from where the dock really is.
    standardDock->setFloating(true);
    frame->SaveBarState("General");
    // With the first bar floating, the top side holds nothing and gets no record, so the left side
    // moves up to Bar0.
    EXPECT_EQ(GetProfileInt("General-Bar0", "BarID", 0), AFX_IDW_DOCKBAR_LEFT);
    standardDock->setFloating(false);
    main->addDockWidget(Qt::RightDockWidgetArea, standardDock);
    frame->SaveBarState("General");
    // The left side is still Bar0, and the right side, which now holds the first bar, follows as
    // Bar1.
    EXPECT_EQ(GetProfileInt("General-Bar1", "BarID", 0), AFX_IDW_DOCKBAR_RIGHT);
    EXPECT_EQ(GetProfileInt("General-Bar1", "Bar#0", 0), kStandardBar);
    frame->DockControlBar(&frame->standardBar, AFX_IDW_DOCKBAR_TOP);

    // A floating bar comes back floating where it was.
    frame->ShowControlBar(&frame->secondBar, TRUE, FALSE);
    frame->FloatControlBar(&frame->secondBar, CPoint(300, 200));
    frame->SaveBarState("General");
    // Docked elsewhere first, so that floating at (300, 200) again can come from the saved state
    // alone.
    frame->DockControlBar(&frame->secondBar, AFX_IDW_DOCKBAR_RIGHT);
    frame->LoadBarState("General");
    EXPECT_TRUE(frame->secondBar.IsFloating());
    EXPECT_EQ(dockOf(frame->secondBar)->pos(), QPoint(300, 200));
    EXPECT_TRUE(frame->secondBar.IsWindowVisible());
}

TEST_F(FrameTest, BadBarStateLeavesTheBarsAsTheyAre)
{
    // Damaged values of several kinds: a count far beyond the records present, a negative count,
    // ids that belong to no bar, and a side that claims two bars but names an unknown one.
    WriteProfileInt("General-Summary", "Bars", 1000000);
    WriteProfileInt("General-Bar0", "BarID", AFX_IDW_DOCKBAR_TOP);
    WriteProfileInt("General-Bar0", "Bars", -5);
    WriteProfileInt("General-Bar1", "BarID", 777);
    WriteProfileInt("General-Bar1", "Visible", 0);
    WriteProfileInt("General-Bar2", "BarID", AFX_IDW_DOCKBAR_LEFT);
    WriteProfileInt("General-Bar2", "Bars", 2);
    WriteProfileInt("General-Bar2", "Bar#0", 777);
    frame->LoadBarState("General");
    // Loading has to pass over what it cannot match; the first bar stays visible and docked at the
    // top, as OnCreate left it.
    EXPECT_TRUE(frame->standardBar.IsWindowVisible());
    EXPECT_EQ(frame->GetMainWindow()->dockWidgetArea(
                  qobject_cast<QDockWidget*>(frame->standardBar.GetWidget()->parentWidget())),
        Qt::TopDockWidgetArea);
}

// Runs `act` on the modal dialog once one is shown.
void WhenModal(std::function<void(QWidget*)> act)
{
    // Call this before opening the dialog. A modal dialog does not return until it closes, so the
    // action has to be waiting beforehand.
    test_support::WhenShown<QWidget>(std::move(act));
}

// The Window pop-up of the menu shown now.
CMenu* WindowPopup(CMDIFrameWnd* frame)
{
    return frame->GetWindowMenuPopup();
}

// The texts of the pop-up's window list and which one is checked.
std::vector<std::string> WindowList(CMenu* popup)
{
    std::vector<std::string> items;
    // A null pop-up gives an empty list instead of a crash, so the caller's comparison reports the
    // problem.
    for (UINT i = 0; popup && i < popup->GetMenuItemCount(); ++i) {
        const UINT id = popup->GetMenuItemID(int(i));
        // Leaves out the Window commands and the separator. The upper bound is included so that
        // "&More Windows...", which follows the listed windows, is taken too.
        if (id < AFX_IDM_FIRST_MDICHILD || id > AFX_IDM_FIRST_MDICHILD + kWindowListItems)
            continue;
        CString text;
        popup->GetMenuString(i, text, MF_BYPOSITION);
        const bool checked = popup->GetMenuState(i, MF_BYPOSITION) & MF_CHECKED;
        // The checked item gets " *" after its text, so one comparison covers both the titles and
        // which window is active.
        items.push_back(std::string(text.GetString()) + (checked ? " *" : ""));
    }
    return items;
}

TEST_F(FrameTest, TheWindowMenuListsTheDrawingWindowsAndActivatesTheChosenOne)
{
    CString one, two;
    ChildOf(first)->GetWindowText(one);
    ChildOf(second)->GetWindowText(two);
    ASSERT_FALSE(one.IsEmpty());
    ASSERT_EQ(frame->MDIGetActive(), ChildOf(second));
    EXPECT_EQ(WindowList(WindowPopup(frame)),
        (std::vector<std::string> {
            "&1 " + std::string(one.GetString()), "&2 " + std::string(two.GetString()) + " *" }));
    // A line separates the list from the Window commands.
    CMenu* popup = WindowPopup(frame);
    // The two windows are the last two entries, so the line is third from the end. A separator's
    // id is 0.
    EXPECT_EQ(popup->GetMenuItemID(int(popup->GetMenuItemCount()) - 3), 0u);

    // Chosen from the open menu, as a person would.
    ChooseFromMenu("&Window", "&1 ");
    EXPECT_EQ(frame->MDIGetActive(), ChildOf(first));
    EXPECT_EQ(WindowList(WindowPopup(frame))[0], "&1 " + std::string(one.GetString()) + " *");

    // Past nine windows the rest are reached through More Windows...
    std::vector<CDocument*> more;
    for (int i = 0; i < 9; ++i)
        more.push_back(tmpl->OpenDocumentFile(nullptr));
    ProcessPending();
    // Eleven windows are open now. The list holds ten entries: nine windows and the item for the
    // rest.
    std::vector<std::string> list = WindowList(WindowPopup(frame));
    ASSERT_EQ(list.size(), 10u);
    EXPECT_EQ(list.back(), "&More Windows...");
    CString last;
    ChildOf(more.back())->GetWindowText(last);
    // Makes the first window active, so that the dialog should open on row 0 and choosing the last
    // row is a real change.
    ChildOf(first)->MDIActivate();
    ProcessPending();
    WhenModal([&last](QWidget* dialog) {
        auto* listWidget = dialog->findChild<QListWidget*>();
        ASSERT_TRUE(listWidget);
        // The dialog lists all eleven windows, not just the two missing from the menu, so the
        // newest is at index 10.
        EXPECT_EQ(listWidget->count(), 11);
        EXPECT_EQ(listWidget->currentRow(), 0); // the active one
        EXPECT_EQ(listWidget->item(10)->text().toStdString(), last.GetString());
        // The last one clicked on, and Enter.
        listWidget->scrollToItem(listWidget->item(10));
        test_support::UserClick(
            listWidget->viewport(), listWidget->visualItemRect(listWidget->item(10)).center());
        test_support::UserKey(listWidget, Qt::Key_Return);
    });
    ChooseFromMenu("&Window", "&More Windows...");
    ProcessPending();
    EXPECT_EQ(frame->MDIGetActive(), ChildOf(more.back()));

    // Closed windows leave the list; with none the list and its line go.
    for (CDocument* doc : more)
        ChildOf(doc)->MDIDestroy();
    ProcessPending();
    EXPECT_EQ(WindowList(WindowPopup(frame)).size(), 2u);
    ChildOf(first)->MDIDestroy();
    ChildOf(second)->MDIDestroy();
    ProcessPending();
    EXPECT_EQ(frame->GetMenu()->GetSafeHmenu(), frame->m_hMenuDefault);
    // With no drawing window open the frame shows its own menu, so the template's menu is attached
    // here to be examined.
    CMenu shared;
    ASSERT_TRUE(shared.Attach(tmpl->m_hMenuShared));
    for (UINT i = 0; i < shared.GetMenuItemCount(); ++i) {
        CMenu* sub = shared.GetSubMenu(int(i));
        // The Window pop-up is found by its first command. Two items left means that the window
        // list and its line were both removed.
        if (sub && sub->GetMenuItemID(0) == ID_WINDOW_CASCADE) {
            EXPECT_EQ(sub->GetMenuItemCount(), 2u);
        }
    }
    // Gives the handle back. Otherwise the local CMenu would destroy the template's menu when it
    // goes out of scope.
    shared.Detach();
}

TEST_F(FrameTest, OwnerDrawnMenuItemsAreMeasuredAndDrawnByTheirOwner)
{
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    // The item's value travels where a text would, and is never read as one.
    ASSERT_TRUE(
        menu.AppendMenu(MF_OWNERDRAW, 11094, reinterpret_cast<const char*>(std::uintptr_t(90))));
    ASSERT_TRUE(menu.AppendMenu(MF_STRING, 11095, "Plain"));
    EXPECT_TRUE(menu.GetMenuState(11094, MF_BYCOMMAND) & MF_OWNERDRAW);
    CString text;
    EXPECT_EQ(menu.GetMenuString(11094, text, MF_BYCOMMAND), 0);

    // No handler exists for the items; they stay as they were made.
    frame->m_bAutoMenuEnable = FALSE;
    QImage idle, pointed;
    QSize size;
    // TrackPopupMenu does not return while the menu is open, so these steps are queued first and
    // run inside its loop.
    QTimer::singleShot(0, [&] {
        QMenu* q = menu.GetQMenu();
        // Whatever fails, the menu closes.
        const std::unique_ptr<QMenu, void (*)(QMenu*)> closer(q, [](QMenu* m) {
            // A failed ASSERT leaves the lambda early; if the menu then stayed open,
            // TrackPopupMenu would not return and the test would hang.
            if (m && m->isVisible())
                m->close();
        });
        ASSERT_TRUE(q && q->isVisible());
        auto* drawn = qobject_cast<QWidgetAction*>(q->actions().value(0));
        ASSERT_TRUE(drawn);
        QWidget* item = drawn->defaultWidget();
        ASSERT_TRUE(item);
        ProcessPending();
        size = item->size();
        idle = item->grab().toImage();
        // Selected with the keys, as the menu's other items are.
        test_support::UserKey(q, Qt::Key_Down);
        // Waits for the item to become the active one, since grabbing it sooner could still show
        // the idle colour.
        EXPECT_TRUE(ProcessEventsUntil([q, drawn] { return q->activeAction() == drawn; }));
        pointed = item->grab().toImage();
        // A click on the item falls through to the menu, which chooses it.
        test_support::UserClick(item, item->rect().center());
    });
    // TPM_RETURNCMD makes the call return the chosen id, which is how the click on the owner-drawn
    // item is checked.
    const BOOL chosen = menu.TrackPopupMenu(TPM_RETURNCMD, 100, 100, frame);
    EXPECT_EQ(chosen, 11094);
    // The menu may stretch an item to its own width, so 90 is a lower limit, while the height has
    // to be exact.
    EXPECT_GE(size.width(), 90);
    EXPECT_EQ(size.height(), 20);
    ASSERT_FALSE(idle.isNull());
    ASSERT_FALSE(pointed.isNull());
    const QPoint middle(idle.width() / 2, idle.height() / 2);
    EXPECT_EQ(QColor(idle.pixel(middle)), QColor(0, 0, 255));
    EXPECT_EQ(QColor(pointed.pixel(middle)), QColor(255, 0, 0));
    ASSERT_FALSE(frame->ownerDrawn.empty());
    // The size has to be known before the item can be laid out, so the first request is for
    // measuring, not for drawing.
    EXPECT_EQ(frame->ownerDrawn.front(), "measure 11094");
    EXPECT_NE(std::find(frame->ownerDrawn.begin(), frame->ownerDrawn.end(), "draw 11094 selected"),
        frame->ownerDrawn.end());
}

TEST_F(FrameTest, PromptsAndTipsComeFromTheCommandStrings)
{
    // In these strings the doubled backslash puts a backslash and an n into the text, which part
    // the prompt from the tip. The real line breaks separate the entries.
    AddStringTableText("57634\tCopy the selection to the clipboard\\nCopy\n"
                       "57635\tCut the selection\\nCut\n"
                       "57345\tReady\n");
    // The bar is loaded again now that the strings exist, and the button is looked up afterwards
    // because loading may replace it.
    ASSERT_TRUE(frame->standardBar.LoadToolBar(kStandardBar));
    QWidget* button = ButtonOf(frame->standardBar, kCopy);
    ASSERT_TRUE(button);
    auto pane = [this] { return std::string(frame->statusBar.GetPaneText(0).GetString()); };

    // Tips only with CBRS_TOOLTIPS; prompts only with CBRS_FLYBY.
    auto tipOf = [button] {
        // Removes a tip left from an earlier call, which could otherwise be read as the answer to
        // this one.
        QToolTip::hideText();
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(button, &help);
        return QToolTip::isVisible() ? QToolTip::text().toStdString() : std::string();
    };
    frame->standardBar.SetBarStyle(
        frame->standardBar.GetBarStyle() & ~(CBRS_TOOLTIPS | CBRS_FLYBY));
    EXPECT_EQ(tipOf(), "");
    test_support::UserMove(button, QPoint(3, 3));
    ProcessPending();
    // The pointer is over the button, but with both styles cleared the prompt pane stays empty.
    EXPECT_EQ(pane(), "");
    frame->standardBar.SetBarStyle(frame->standardBar.GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY);
    EXPECT_EQ(tipOf(), "Copy");
    QToolTip::hideText();
    QWidget* cut = ButtonOf(frame->standardBar, 57635);
    test_support::UserMove(cut, QPoint(3, 3));
    // The result of the wait is not used. If the time runs out, the check on the next line fails
    // and prints the text that is really there.
    ProcessEventsUntil([&] { return pane() == "Cut the selection"; });
    EXPECT_EQ(pane(), "Cut the selection");
    // Leaving the bar brings back the idle text, which is the entry for 57345 added above.
    test_support::UserMove(frame->GetMainWindow()->centralWidget(), QPoint(50, 50));
    ProcessEventsUntil([&] { return pane() == "Ready"; });
    EXPECT_EQ(pane(), "Ready");

    // A menu item pointed at shows its prompt; the idle text comes back
    // when the menu closes.
    QMenu* edit = OpenMenu("&Edit");
    ASSERT_TRUE(edit);
    QAction* copy = ItemOf(edit, "&Copy");
    ASSERT_TRUE(copy);
    test_support::UserMove(edit, edit->actionGeometry(copy).center());
    ProcessEventsUntil([&] { return pane() == "Copy the selection to the clipboard"; });
    EXPECT_EQ(pane(), "Copy the selection to the clipboard");
    edit->close();
    ProcessPending();
    EXPECT_EQ(pane(), "Ready");
}

TEST_F(FrameTest, ToolBarButtonsTakeTheSizesTheyAreGiven)
{
    CToolBar& bar = frame->standardBar;
    CRect before;
    ASSERT_TRUE(bar.GetItemRect(0, &before));
    bar.SetSizes(CSize(31, 30), CSize(24, 23));
    ProcessPending();
    EXPECT_EQ(bar.GetButtonSize(), CSize(31, 30));
    EXPECT_EQ(bar.GetToolBarWidget()->iconSize(), QSize(24, 23));
    CRect first, next;
    ASSERT_TRUE(bar.GetItemRect(0, &first));
    ASSERT_TRUE(bar.GetItemRect(1, &next));
    EXPECT_EQ(first.Size(), CSize(31, 30));
    EXPECT_EQ(next.Size(), CSize(31, 30));
    // The two buttons keep to their own places: the second starts where the first ends or further
    // right.
    EXPECT_GE(next.left, first.right);
    // Indexes run from 0 to the count minus one, so the count itself is refused.
    EXPECT_FALSE(bar.GetItemRect(bar.GetCount(), &first));
    // The sizes hold for buttons loaded later.
    ASSERT_TRUE(bar.LoadToolBar(kStandardBar));
    ProcessPending();
    ASSERT_TRUE(bar.GetItemRect(0, &first));
    EXPECT_EQ(first.Size(), CSize(31, 30));
}

// An update touches only the buttons whose state changed: each change of an
// action relayouts and repaints its button, and the bars are updated a few
// times a second.
TEST_F(FrameTest, BarUpdatesTouchOnlyTheButtonsWhoseStateChanged)
{
    CToolBar& bar = frame->standardBar;
    UINT id = 0, style = 0;
    int image = 0;
    bar.GetButtonInfo(0, id, style, image);
    // Turns the first button into a check box for Ruler, whose state g_rulerCheck controls through
    // the document's update handler.
    bar.SetButtonInfo(0, kRuler, TBBS_CHECKBOX, image);
    frame->UpdateBarsCmdUI();
    QAction* ruler = bar.GetButtonAction(0);
    ASSERT_TRUE(ruler);
    ASSERT_FALSE(ruler->isChecked());
    // The key changes when an icon is replaced, so comparing it later shows that the update left
    // the icon alone.
    const qint64 icon = ruler->icon().cacheKey();
    std::vector<int> changes(std::size_t(bar.GetCount()), 0);
    // Connected after the first update, so the changes made by setting up the Ruler button are not
    // counted.
    for (int i = 0; i < bar.GetCount(); ++i)
        if (QAction* a = bar.GetButtonAction(i))
            QObject::connect(a, &QAction::changed, a, [&changes, i] { ++changes[std::size_t(i)]; });

    frame->UpdateBarsCmdUI();
    // Nothing changed between the two updates, so not one action may report a change.
    EXPECT_EQ(changes, std::vector<int>(changes.size(), 0));

    g_rulerCheck = 1;
    frame->UpdateBarsCmdUI();
    EXPECT_TRUE(ruler->isChecked());
    EXPECT_GT(changes[0], 0);
    // Index 0 is the Ruler button. The rest must still be at zero, although the update went
    // through them as well.
    EXPECT_EQ(std::vector<int>(changes.begin() + 1, changes.end()),
        std::vector<int>(changes.size() - 1, 0));
    EXPECT_EQ(ruler->icon().cacheKey(), icon);

    // A click toggles the button (shown once the bar has laid out its
    // buttons again); its check stays what the handler says.
    ProcessPending();
    QWidget* button = ButtonOf(bar, kRuler);
    ASSERT_TRUE(button);
    test_support::UserPressButton(button);
    ProcessPending();
    // (The test drawing handles Ruler with its Line handler.)
    EXPECT_EQ(g_handled, (std::vector<Handled> { { "doc", kLine } }));
    // Pressing a check box unchecks it by itself. The handler still says 1, so the mark has to be
    // put back.
    EXPECT_TRUE(ruler->isChecked());
    EXPECT_EQ(ruler->icon().cacheKey(), icon);
}

// Menus built and changed by the program.
class MenuTest : public ::testing::Test {
protected:
    // These tests need no frame, just the recorder, so that loading a missing menu leaves a
    // message to look at.
    void SetUp() override { previous = SetMessageHandler(&messages); }
    void TearDown() override { SetMessageHandler(previous); }
    RecordingMessageHandler messages;
    MessageHandler* previous = nullptr;
};

TEST_F(MenuTest, EveryShippedMenuLoads)
{
    for (const CString& name : MenuTemplateNames()) {
        CMenu menu;
        EXPECT_TRUE(menu.LoadMenu(name)) << name.GetString();
        EXPECT_GT(menu.GetMenuItemCount(), 0u);
    }
    // Loading a menu that exists must not bring up any message.
    EXPECT_TRUE(messages.requests().empty());
}

TEST_F(MenuTest, AMissingMenuIsRefusedWithAMessage)
{
    CMenu menu;
    EXPECT_FALSE(menu.LoadMenu(31999));
    ASSERT_EQ(messages.requests().size(), 1u);
    EXPECT_EQ(messages.requests()[0].text, "Menu 31999 is missing.");
}

TEST_F(MenuTest, ItemsAreFoundByCommandThroughThePopups)
{
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(3));
    CMenu* edit = menu.GetSubMenu(1);
    ASSERT_TRUE(edit);
    // An entry that opens a pop-up has no command and gives -1, while a separator, like the one at
    // index 2, gives 0.
    EXPECT_EQ(menu.GetMenuItemID(1), UINT(-1));
    EXPECT_EQ(edit->GetMenuItemID(2), 0u);
    EXPECT_EQ(edit->GetMenuItemID(4), kCopy);
    CString text;
    // The result is the length of the text: five characters for "&Copy", one tab and six for
    // "Ctrl+C" make 12.
    EXPECT_EQ(menu.GetMenuString(kCopy, text, MF_BYCOMMAND), 12);
    EXPECT_EQ(text, "&Copy\tCtrl+C");

    // Both calls return the state from before the change. That is why the two expect the unmarked,
    // enabled item and the state read next has both flags.
    EXPECT_EQ(menu.CheckMenuItem(kCopy, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED);
    EXPECT_EQ(menu.EnableMenuItem(kCopy, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
    EXPECT_EQ(edit->GetMenuState(4, MF_BYPOSITION), MF_CHECKED | MF_GRAYED);
    EXPECT_EQ(menu.CheckMenuItem(4242, MF_BYCOMMAND | MF_CHECKED), UINT(-1));

    ASSERT_TRUE(menu.ModifyMenu(kCopy, MF_BYCOMMAND | MF_STRING, 4242, "Dup&licate"));
    EXPECT_EQ(edit->GetMenuItemID(4), 4242u);
    // Modifying replaces the item's state too: the check mark and the graying set above are gone
    // along with the old id.
    EXPECT_EQ(edit->GetMenuState(4, MF_BYPOSITION), MF_STRING);
    ASSERT_TRUE(edit->InsertMenu(0, MF_BYPOSITION | MF_STRING, 7, "First"));
    ASSERT_TRUE(edit->AppendMenu(MF_SEPARATOR));
    EXPECT_EQ(edit->GetMenuItemID(0), 7u);
    EXPECT_EQ(edit->GetMenuItemID(int(edit->GetMenuItemCount()) - 1), 0u);
    // The item sits in the Edit pop-up, yet it is deleted through the menu above it, since a
    // search by command goes down into the pop-ups.
    ASSERT_TRUE(menu.DeleteMenu(7, MF_BYCOMMAND));
    EXPECT_EQ(edit->GetMenuItemID(0), 57643u);
    EXPECT_FALSE(menu.DeleteMenu(7, MF_BYCOMMAND));

    // A removed pop-up lives on; a deleted one is gone.
    const HMENU draw = menu.GetSubMenu(3)->GetSafeHmenu();
    ASSERT_TRUE(menu.RemoveMenu(3, MF_BYPOSITION));
    EXPECT_TRUE(IsMenu(draw));
    // The menu had 11 entries and one was removed. Appending it again puts it at index 10, not
    // back at 3.
    EXPECT_EQ(menu.GetMenuItemCount(), 10u);
    ASSERT_TRUE(menu.AppendMenu(MF_POPUP, UINT_PTR(draw), "&Draw"));
    EXPECT_EQ(menu.GetSubMenu(10)->GetMenuItemID(0), kLine);
    // A pop-up already in a menu cannot be put in a second place.
    EXPECT_FALSE(menu.AppendMenu(MF_POPUP, UINT_PTR(draw), "&Again"));
    ASSERT_TRUE(menu.DeleteMenu(10, MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(draw));
    // Line was in the deleted pop-up, so the search by command finds nothing and gives -1.
    EXPECT_EQ(menu.GetMenuState(kLine, MF_BYCOMMAND), UINT(-1));
}

TEST_F(MenuTest, TrackedPopupsReturnOrSendTheChosenCommand)
{
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(4369));
    CMenu* popup = menu.GetSubMenu(0);
    ASSERT_TRUE(popup);
    QMenu* q = popup->GetQMenu();
    QAction* status = q->actions().at(2); // "S&tatus"
    // Queued before TrackPopupMenu is called, as that call does not return until the menu has
    // closed.
    QTimer::singleShot(0, q, [q, status] {
        ProcessEventsUntil([q] { return q->isVisible(); });
        status->trigger();
        // Triggering an action from code does not close the menu as a click would, so it is closed
        // by hand to let the call return.
        q->close();
    });
    EXPECT_EQ(popup->TrackPopupMenu(TPM_RETURNCMD, 10, 10, nullptr), BOOL(59393));
}

} // namespace
