// The main frame with drawing windows made by a document template, used as a
// person would: menus clicked, keys typed, buttons pressed, windows arranged;
// commands reach the right handler with the right source, or not at all when
// their update handler disables them.
#include "platform/control_bar.h"
#include "platform/dialog.h"
#include "platform/mdi.h"
#include "platform/profile.h"
#include "platform/resources.h"
#include "platform/win_app.h"
#include "wnd_test_support.h"

#include <QAction>
#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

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

std::vector<Handled> g_handled;
std::vector<Gate> g_gate;
std::vector<std::string> g_viewEvents;
BOOL g_copyEnabled = TRUE;
int g_rulerCheck = 0;

int g_liveDocs = 0;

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
        g_viewEvents.push_back(name() + " initial update");
        CViewBase::OnInitialUpdate();
    }
    void OnUpdate(CViewBase*, LPARAM hint, CObject*) override
    {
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
        return GetDocument() ? GetDocument()->GetTitle().str() : std::string("?");
    }

protected:
    const CommandMap* GetCommandMap() const override
    {
        using E = CommandEntries<TestView>;
        static const CommandMap map(
            CViewBase::GetCommandMap(), { E::Command(kZoomIn, &TestView::OnZoomIn) });
        return &map;
    }
};
IMPLEMENT_DYNCREATE(TestView, CViewBase)

class TestChild : public CMDIChildWnd {
    DECLARE_DYNCREATE(TestChild)
};
IMPLEMENT_DYNCREATE(TestChild, CMDIChildWnd)

class TestMainFrame : public CMDIFrameWnd {
public:
    CToolBar standardBar;
    CToolBar secondBar;
    CStatusBar statusBar;
    CString pointsText = "0";

    void OnAbout() { g_handled.push_back({ "frame", kAbout }); }
    void OnInterrupt() { g_handled.push_back({ "frame", kInterrupt }); }
    void OnUpdatePoints(CCmdUI* ui) { ui->SetText(pointsText); }

protected:
    int OnCreate(LPCREATESTRUCT cs) override
    {
        if (CMDIFrameWnd::OnCreate(cs) == -1)
            return -1;
        EnableDocking(CBRS_ALIGN_ANY);
        if (!standardBar.CreateEx(
                this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP, RECT {}, kStandardBar)
            || !standardBar.LoadToolBar(kStandardBar))
            return -1;
        standardBar.EnableDocking(CBRS_ALIGN_ANY);
        DockControlBar(&standardBar, AFX_IDW_DOCKBAR_TOP);
        if (!secondBar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP, RECT {}, 4250)
            || !secondBar.LoadToolBar(kStandardBar))
            return -1;
        secondBar.SetWindowText("Command");
        secondBar.EnableDocking(CBRS_ALIGN_ANY);
        DockControlBar(&secondBar, AFX_IDW_DOCKBAR_LEFT);
        static const UINT indicators[] = { ID_SEPARATOR, kPointsPane, 25 };
        if (!statusBar.Create(this) || !statusBar.SetIndicators(indicators, 3))
            return -1;
        statusBar.SetPaneInfo(0, ID_SEPARATOR, SBPS_STRETCH, 0);
        return 0;
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        g_gate.push_back({ LOWORD(DWORD(wParam)), HIWORD(DWORD(wParam)) });
        return CMDIFrameWnd::OnCommand(wParam, lParam);
    }
    const CommandMap* GetCommandMap() const override
    {
        using E = CommandEntries<TestMainFrame>;
        static const CommandMap map(CMDIFrameWnd::GetCommandMap(),
            {
                E::Command(kAbout, &TestMainFrame::OnAbout),
                E::Command(kInterrupt, &TestMainFrame::OnInterrupt),
                E::Update(kPointsPane, &TestMainFrame::OnUpdatePoints),
            });
        return &map;
    }
};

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

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_handled.clear();
        g_gate.clear();
        g_viewEvents.clear();
        g_copyEnabled = TRUE;
        g_rulerCheck = 0;
        previousHandler = SetMessageHandler(&messages);
        ASSERT_TRUE(dir.isValid());
        SetProfilePath((dir.path() + "/tessaly.ini").toUtf8().constData());
        app = std::make_unique<TestApp>();
        tmpl = new CMultiDocTemplate(
            3, RUNTIME_CLASS(TestDoc), RUNTIME_CLASS(TestChild), RUNTIME_CLASS(TestView));
        app->AddDocTemplate(tmpl);
        frame = new TestMainFrame;
        ASSERT_TRUE(frame->LoadFrame(2));
        app->m_pMainWnd = frame;
        mainAccelerators = LoadAccelerators("IDR_ACCELERATOR1");
        frame->m_hAccelTable = mainAccelerators;
        frame->GetWidget()->resize(800, 600);
        frame->ShowWindow(SW_SHOW);
        first = tmpl->OpenDocumentFile(nullptr);
        second = tmpl->OpenDocumentFile(nullptr);
        ASSERT_TRUE(first && second);
        ProcessPending();
    }

    void TearDown() override
    {
        if (CWnd::FromHandle(frameHandle()))
            frame->DestroyWindow();
        ProcessPending();
        app.reset();
        // The documents go with their template.
        EXPECT_EQ(g_liveDocs, 0);
        DestroyAcceleratorTable(mainAccelerators);
        SetProfilePath(nullptr);
        SetMessageHandler(previousHandler);
    }

    HWND frameHandle() const { return frame ? frame->GetSafeHwnd() : nullptr; }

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
            if (a->text() != title || !a->menu())
                continue;
            ProcessPending();
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(a).center());
            if (!ProcessEventsUntil([a] { return a->menu()->isVisible(); }))
                return nullptr;
            return a->menu();
        }
        return nullptr;
    }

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
        ASSERT_TRUE(menu) << title.toStdString();
        QAction* action = ItemOf(menu, item);
        ASSERT_TRUE(action) << item.toStdString();
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        menu->close();
        ProcessPending();
    }

    QWidget* ButtonOf(const CToolBar& bar, UINT id)
    {
        QAction* a = bar.GetButtonAction(bar.CommandToIndex(id));
        return a ? bar.GetToolBarWidget()->widgetForAction(a) : nullptr;
    }

    RecordingMessageHandler messages;
    MessageHandler* previousHandler = nullptr;
    QTemporaryDir dir;
    std::unique_ptr<TestApp> app;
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
        EXPECT_NE(std::find(children.begin(), children.end(), child), children.end());
        auto* view = dynamic_cast<TestView*>(child->GetActiveView());
        ASSERT_TRUE(view);
        EXPECT_EQ(view->GetDocument(), doc);
        EXPECT_EQ(child->GetActiveDocument(), doc);
        EXPECT_EQ(doc->GetDocTemplate(), tmpl);
    }
    EXPECT_EQ(first->GetTitle(), "Untitled1");
    EXPECT_EQ(second->GetTitle(), "Untitled2");
    EXPECT_EQ(frame->MDIGetActive(), ChildOf(second));
    EXPECT_EQ(frame->GetActiveFrame()->GetActiveDocument(), second);
    // Each view had its initial update before its window came up.
    EXPECT_EQ(std::count(g_viewEvents.begin(), g_viewEvents.end(), "Untitled1 initial update"), 1);
    EXPECT_EQ(std::count(g_viewEvents.begin(), g_viewEvents.end(), "Untitled2 initial update"), 1);
    // With a drawing window active the menu bar is the template's.
    ASSERT_TRUE(frame->GetMenu());
    EXPECT_EQ(frame->GetMenu()->GetSafeHmenu(), tmpl->m_hMenuShared);
    EXPECT_EQ(MenuBar()->actions().size(), 11);
}

TEST_F(FrameTest, ActivationMovesBetweenTheDrawingWindows)
{
    g_viewEvents.clear();
    frame->MDIActivate(ChildOf(first));
    EXPECT_EQ(frame->MDIGetActive(), ChildOf(first));
    EXPECT_EQ(g_viewEvents,
        (std::vector<std::string> { "Untitled2 deactivated", "Untitled1 activated" }));

    g_viewEvents.clear();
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
    auto* another = dynamic_cast<TestView*>(child->CreateView(&context, AFX_IDW_PANE_FIRST + 1));
    ASSERT_TRUE(another);
    g_viewEvents.clear();
    first->UpdateAllViews(another, 7);
    EXPECT_EQ(g_viewEvents, (std::vector<std::string> { "Untitled1 update 7" }));
    first->UpdateAllViews(nullptr, 8);
    EXPECT_EQ(g_viewEvents.size(), 3u);
}

TEST_F(FrameTest, TileAndCascadeArrangeTheWindows)
{
    QMdiSubWindow* a = ChildOf(first)->GetSubWindow();
    QMdiSubWindow* b = ChildOf(second)->GetSubWindow();
    const QRect area = frame->GetMdiArea()->viewport()->rect();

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
    EXPECT_EQ(g_gate, (std::vector<Gate> { { kLine, kCommandFromMenu } }));
    EXPECT_EQ(g_handled, (std::vector<Handled> { { "doc", kLine } }));
}

TEST_F(FrameTest, AnAcceleratorSendsItsIdFromTheKeyboard)
{
    QWidget* view = ChildOf(second)->GetActiveView()->GetWidget();
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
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
    QTest::keyClick(dialog.GetWidget(), Qt::Key_C, Qt::ControlModifier);
    ProcessPending();
    EXPECT_TRUE(g_gate.empty());
    dialog.DestroyWindow();
}

TEST_F(FrameTest, SwappedAcceleratorTablesChangeWhatKeysDo)
{
    HACCEL typing = LoadAccelerators("IDR_ACCELERATOR4");
    ASSERT_TRUE(typing);
    frame->m_hAccelTable = typing;
    QWidget* view = ChildOf(second)->GetActiveView()->GetWidget();
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    frame->m_hAccelTable = mainAccelerators;
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    ProcessPending();
    EXPECT_EQ(g_gate,
        (std::vector<Gate> {
            { kInterrupt, kCommandFromAccelerator }, { kCopy, kCommandFromAccelerator } }));
    DestroyAcceleratorTable(typing);
}

TEST_F(FrameTest, AToolBarButtonSendsItsIdFromTheBar)
{
    QWidget* button = ButtonOf(frame->standardBar, kCopy);
    ASSERT_TRUE(button);
    frame->UpdateBarsCmdUI();
    QTest::mouseClick(button, Qt::LeftButton);
    ProcessPending();
    EXPECT_EQ(g_gate, (std::vector<Gate> { { kCopy, kCommandFromBar } }));
    EXPECT_EQ(g_handled, (std::vector<Handled> { { "doc", kCopy } }));
}

TEST_F(FrameTest, ACommandItsUpdateHandlerDisablesCannotBeTriggered)
{
    g_copyEnabled = FALSE;

    QMenu* edit = OpenMenu("&Edit");
    ASSERT_TRUE(edit);
    QAction* copy = ItemOf(edit, "&Copy");
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->isEnabled());
    QTest::mouseClick(edit, Qt::LeftButton, {}, edit->actionGeometry(copy).center());
    edit->close();

    QTest::keyClick(ChildOf(second)->GetActiveView()->GetWidget(), Qt::Key_C, Qt::ControlModifier);

    frame->UpdateBarsCmdUI();
    QWidget* button = ButtonOf(frame->standardBar, kCopy);
    ASSERT_TRUE(button);
    EXPECT_FALSE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);

    // Sent anyway (as a macro would), the gate drops it.
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(kCopy, kCommandFromBar), 0);
    ProcessPending();
    EXPECT_TRUE(g_handled.empty());
    EXPECT_EQ(g_gate, (std::vector<Gate> { { kCopy, kCommandFromBar } }));

    // Enabled again, the same button works after the next idle update.
    g_copyEnabled = TRUE;
    frame->UpdateBarsCmdUI();
    EXPECT_TRUE(button->isEnabled());
}

TEST_F(FrameTest, CheckMarksFollowTheUpdateHandlerWhenTheMenuOpens)
{
    for (int check : { 1, 0, 1 }) {
        g_rulerCheck = check;
        QMenu* view = OpenMenu("&View");
        ASSERT_TRUE(view);
        QAction* ruler = ItemOf(view, "&Ruler");
        ASSERT_TRUE(ruler);
        EXPECT_EQ(ruler->isChecked(), bool(check));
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
        frame->SendMessage(WM_COMMAND, MAKEWPARAM(WORD(c.id), kCommandFromMenu), 0);
        EXPECT_EQ(g_handled, (std::vector<Handled> { c.expected }));
    }
    g_handled.clear();
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(kCascade, kCommandFromMenu), 0);
    EXPECT_TRUE(g_handled.empty());

    // Without a drawing window the frame answers before the application.
    first->OnCloseDocument();
    second->OnCloseDocument();
    ProcessPending();
    EXPECT_EQ(frame->MDIGetActive(), nullptr);
    g_handled.clear();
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
    EXPECT_EQ(frame->statusBar.CommandToIndex(25), 2);
    UINT id = 0, style = 0;
    int width = 0;
    frame->statusBar.GetPaneInfo(0, id, style, width);
    EXPECT_EQ(style, SBPS_STRETCH);
}

TEST_F(FrameTest, BarStateIsSavedToAndRestoredFromTheProfile)
{
    QMainWindow* main = frame->GetMainWindow();
    auto dockOf = [](const CControlBar& bar) {
        return qobject_cast<QDockWidget*>(bar.GetWidget()->parentWidget());
    };
    frame->ShowControlBar(&frame->secondBar, FALSE, FALSE);
    frame->SaveBarState("General");

    // Two sides and three bars.
    EXPECT_EQ(GetProfileInt("General-Summary", "Bars", 0), 5u);
    EXPECT_EQ(GetProfileInt("General-Bar0", "BarID", 0), AFX_IDW_DOCKBAR_TOP);
    EXPECT_EQ(GetProfileInt("General-Bar0", "Bar#0", 0), kStandardBar);
    EXPECT_EQ(GetProfileInt("General-Bar0", "Bar#1", 9), 0u);
    EXPECT_EQ(GetProfileInt("General-Bar1", "BarID", 0), AFX_IDW_DOCKBAR_LEFT);
    EXPECT_EQ(GetProfileInt("General-Bar1", "Bar#0", 0), 4250u);

    // Moved about, shown and floated; the saved state puts everything back.
    frame->DockControlBar(&frame->standardBar, AFX_IDW_DOCKBAR_BOTTOM);
    frame->ShowControlBar(&frame->secondBar, TRUE, FALSE);
    frame->FloatControlBar(&frame->secondBar, CPoint(300, 200));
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
    standardDock->setFloating(true);
    frame->SaveBarState("General");
    EXPECT_EQ(GetProfileInt("General-Bar0", "BarID", 0), AFX_IDW_DOCKBAR_LEFT);
    standardDock->setFloating(false);
    main->addDockWidget(Qt::RightDockWidgetArea, standardDock);
    frame->SaveBarState("General");
    EXPECT_EQ(GetProfileInt("General-Bar1", "BarID", 0), AFX_IDW_DOCKBAR_RIGHT);
    EXPECT_EQ(GetProfileInt("General-Bar1", "Bar#0", 0), kStandardBar);
    frame->DockControlBar(&frame->standardBar, AFX_IDW_DOCKBAR_TOP);

    // A floating bar comes back floating where it was.
    frame->ShowControlBar(&frame->secondBar, TRUE, FALSE);
    frame->FloatControlBar(&frame->secondBar, CPoint(300, 200));
    frame->SaveBarState("General");
    frame->DockControlBar(&frame->secondBar, AFX_IDW_DOCKBAR_RIGHT);
    frame->LoadBarState("General");
    EXPECT_TRUE(frame->secondBar.IsFloating());
    EXPECT_EQ(dockOf(frame->secondBar)->pos(), QPoint(300, 200));
    EXPECT_TRUE(frame->secondBar.IsWindowVisible());
}

TEST_F(FrameTest, BadBarStateLeavesTheBarsAsTheyAre)
{
    WriteProfileInt("General-Summary", "Bars", 1000000);
    WriteProfileInt("General-Bar0", "BarID", AFX_IDW_DOCKBAR_TOP);
    WriteProfileInt("General-Bar0", "Bars", -5);
    WriteProfileInt("General-Bar1", "BarID", 777);
    WriteProfileInt("General-Bar1", "Visible", 0);
    WriteProfileInt("General-Bar2", "BarID", AFX_IDW_DOCKBAR_LEFT);
    WriteProfileInt("General-Bar2", "Bars", 2);
    WriteProfileInt("General-Bar2", "Bar#0", 777);
    frame->LoadBarState("General");
    EXPECT_TRUE(frame->standardBar.IsWindowVisible());
    EXPECT_EQ(frame->GetMainWindow()->dockWidgetArea(
                  qobject_cast<QDockWidget*>(frame->standardBar.GetWidget()->parentWidget())),
        Qt::TopDockWidgetArea);
}

// Menus built and changed by the program.
class MenuTest : public ::testing::Test {
protected:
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
    EXPECT_EQ(menu.GetMenuItemID(1), UINT(-1));
    EXPECT_EQ(edit->GetMenuItemID(2), 0u);
    EXPECT_EQ(edit->GetMenuItemID(4), kCopy);
    CString text;
    EXPECT_EQ(menu.GetMenuString(kCopy, text, MF_BYCOMMAND), 12);
    EXPECT_EQ(text, "&Copy\tCtrl+C");

    EXPECT_EQ(menu.CheckMenuItem(kCopy, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED);
    EXPECT_EQ(menu.EnableMenuItem(kCopy, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
    EXPECT_EQ(edit->GetMenuState(4, MF_BYPOSITION), MF_CHECKED | MF_GRAYED);
    EXPECT_EQ(menu.CheckMenuItem(4242, MF_BYCOMMAND | MF_CHECKED), UINT(-1));

    ASSERT_TRUE(menu.ModifyMenu(kCopy, MF_BYCOMMAND | MF_STRING, 4242, "Dup&licate"));
    EXPECT_EQ(edit->GetMenuItemID(4), 4242u);
    EXPECT_EQ(edit->GetMenuState(4, MF_BYPOSITION), MF_STRING);
    ASSERT_TRUE(edit->InsertMenu(0, MF_BYPOSITION | MF_STRING, 7, "First"));
    ASSERT_TRUE(edit->AppendMenu(MF_SEPARATOR));
    EXPECT_EQ(edit->GetMenuItemID(0), 7u);
    EXPECT_EQ(edit->GetMenuItemID(int(edit->GetMenuItemCount()) - 1), 0u);
    ASSERT_TRUE(menu.DeleteMenu(7, MF_BYCOMMAND));
    EXPECT_EQ(edit->GetMenuItemID(0), 57643u);
    EXPECT_FALSE(menu.DeleteMenu(7, MF_BYCOMMAND));

    // A removed pop-up lives on; a deleted one is gone.
    const HMENU draw = menu.GetSubMenu(3)->GetSafeHmenu();
    ASSERT_TRUE(menu.RemoveMenu(3, MF_BYPOSITION));
    EXPECT_TRUE(IsMenu(draw));
    EXPECT_EQ(menu.GetMenuItemCount(), 10u);
    ASSERT_TRUE(menu.AppendMenu(MF_POPUP, UINT_PTR(draw), "&Draw"));
    EXPECT_EQ(menu.GetSubMenu(10)->GetMenuItemID(0), kLine);
    // A pop-up already in a menu cannot be put in a second place.
    EXPECT_FALSE(menu.AppendMenu(MF_POPUP, UINT_PTR(draw), "&Again"));
    ASSERT_TRUE(menu.DeleteMenu(10, MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(draw));
    EXPECT_EQ(menu.GetMenuState(kLine, MF_BYCOMMAND), UINT(-1));
}

TEST_F(MenuTest, TrackedPopupsReturnOrSendTheChosenCommand)
{
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(4369));
    CMenu* popup = menu.GetSubMenu(0);
    ASSERT_TRUE(popup);
    QMenu* q = popup->GetQMenu();
    QAction* status = q->actions().at(1);
    QTimer::singleShot(0, q, [q, status] {
        ProcessEventsUntil([q] { return q->isVisible(); });
        status->trigger();
        q->close();
    });
    EXPECT_EQ(popup->TrackPopupMenu(TPM_RETURNCMD, 10, 10, nullptr), BOOL(59393));
}

} // namespace
