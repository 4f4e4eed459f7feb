// Frame windows: creation from resources, the pane and the active view,
// command routing, menus and their update handlers, key translation and the
// update of the bars.
#include "platform/frame.h"

#include "platform/control_bar.h"
#include "platform/cstring_qt.h"
#include "platform/dialog_controls.h"
#include "platform/doc_template.h"
#include "platform/frame_impl.h"
#include "platform/resources.h"
#include "platform/win_app.h"
#include "platform/wnd_widget.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <string>

// Runs a frame window on a QMainWindow laid inside the frame's own widget. One resource id names
// the title, menu and accelerators; OnCreate then builds the Qt parts and the first view, which
// becomes the central widget. Commands go to the active view, then the frame, then the
// application, and menu items and keys ask the same route whether a command is enabled. Handlers
// may destroy windows, so code that runs them often keeps a window handle and looks the object up
// again.
IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

namespace {

// Lets LoadFrame skip a menu or key table that an id does not have: "menus", 128 and ".menu" ask
// for ":/tessaly/menus/128.menu".
bool resourceExists(const char* folder, UINT id, const char* suffix)
{
    return QFile::exists(QString(":/tessaly/%1/%2%3").arg(folder).arg(id).arg(suffix));
}

// The program's icon at each size it is drawn at (tools/draw_app_icon.py).
const QIcon& ProgramIcon()
{
    // Built at the first call and kept, so all frames share one icon.
    static const QIcon icon = [] {
        QIcon made;
        for (int size : { 16, 22, 24, 32, 48, 64, 128, 256 })
            made.addFile(QString(":/tessaly/icons/%1/tessaly.png").arg(size), QSize(size, size));
        return made;
    }();
    return icon;
}

// The menu item state handlers see: changes go to the item of the pop-up.
class MenuCmdUI : public CCmdUI {
public:
    // The item is addressed by position, so the change reaches the very item being updated even if
    // another in the menu has the same id.
    void Enable(BOOL on) override
    {
        CCmdUI::Enable(on);
        m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (on ? MF_ENABLED : MF_GRAYED));
    }
    void SetCheck(int check) override
    {
        m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (check ? MF_CHECKED : MF_UNCHECKED));
    }
    void SetRadio(BOOL on) override { SetCheck(on ? 1 : 0); }
    void SetText(const char* text) override
    {
        const UINT state = m_pMenu->GetMenuState(m_nIndex, MF_BYPOSITION);
        // No item stands at this position.
        if (state == UINT(-1))
            return;
        CString old;
        m_pMenu->GetMenuString(m_nIndex, old, MF_BYPOSITION);
        if (old == CString(text ? text : ""))
            return;
        // ModifyMenu sets the item's state together with its text, so the bits read above are
        // handed back; a checked item would otherwise lose its mark.
        m_pMenu->ModifyMenu(m_nIndex,
            MF_BYPOSITION | MF_STRING | (state & (MF_GRAYED | MF_DISABLED | MF_CHECKED)), m_nID,
            text);
    }
};

// Whether `widget` is, or lies in, an edit field or a combo box (below
// `frame`). A key typed into one is the field's: the fields that hand keys of
// their own on to the frame (the key-forwarding edits and combo boxes, the
// format bar's boxes) do so before or after this filter, under their own
// tables.
bool InTextField(const QWidget* widget, const QWidget* frame)
{
    // The key may reach an inner part, such as the line edit inside a spin box, so the parents are
    // looked at too.
    for (const QWidget* w = widget; w && w != frame; w = w->parentWidget())
        if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w)
            || qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QPlainTextEdit*>(w)
            || qobject_cast<const QTextEdit*>(w))
            return true;
    return false;
}

// Gives a top-level frame the first look at the keys typed in its windows,
// as the message loop offers them to the accelerator tables; keys typed into
// a bar's edit field or combo box are left to the field.
class KeyFilter : public QObject {
public:
    // Keeps the handle and not a pointer, so a key that comes after the frame has gone finds no
    // frame.
    explicit KeyFilter(HWND frame)
        : m_frame(frame)
    {
    }

protected:
    // Returning true stops the event. That happens for a key in the frame's accelerator table,
    // even when its command is disabled; other keys go on to the widget.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Installed on the application, the filter is shown the events of all its widgets and
        // other objects, so the cheap test comes first.
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto* frame = dynamic_cast<CFrameWnd*>(CWnd::FromHandle(m_frame));
        // An open pop-up, such as a menu, keeps the keys for itself.
        if (!frame || QApplication::activePopupWidget())
            return false;
        // Keys typed in the frame or its floating bars; dialogs (windows of
        // their own, though owned by the frame) handle their keys themselves.
        QWidget* frameWidget = frame->GetWidget();
        bool inside = false;
        for (auto* w = static_cast<QWidget*>(watched); w; w = w->parentWidget()) {
            if (w == frameWidget) {
                inside = true;
                break;
            }
            // A floating bar is a window too, but a QDockWidget, so the climb passes through it to
            // the frame. Any other window on the way ends the search.
            if (w->isWindow() && !qobject_cast<QDockWidget*>(w))
                return false;
        }
        if (!inside || InTextField(static_cast<QWidget*>(watched), frameWidget))
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods = key->modifiers();
        // Qt gives a digit the same key code on the keypad and in the top row, while their virtual
        // keys differ; the modifier tells them apart.
        const UINT vk = VirtualKeyFromQtKey(key->key(), mods & Qt::KeypadModifier);
        if (!vk)
            return false;
        // Uses the flags of the accelerator entries: Ctrl+Shift+S is looked up as S with FCONTROL
        // | FSHIFT.
        BYTE modifiers = 0;
        if (mods & Qt::ShiftModifier)
            modifiers |= FSHIFT;
        if (mods & Qt::ControlModifier)
            modifiers |= FCONTROL;
        if (mods & Qt::AltModifier)
            modifiers |= FALT;
        HandlerScope scope;
        return frame->TranslateKey(vk, modifiers);
    }

private:
    HWND m_frame;
};

} // namespace

CFrameWnd::CFrameWnd()
    : m_frame(std::make_unique<Impl>())
{
}

CFrameWnd::~CFrameWnd()
{
    // Tells PostNcDestroy, reached through DestroyWindow, not to delete an object already being
    // destroyed.
    m_destructing = true;
    if (m_hWnd)
        DestroyWindow();
    // The frame owns the menu that Create loaded. The local CMenu takes the handle and destroys it
    // at the end of the block; IsMenu passes over one that was destroyed earlier.
    if (m_hMenuDefault && IsMenu(m_hMenuDefault)) {
        CMenu menu;
        menu.Attach(m_hMenuDefault);
    }
}

// Loads the menu before the window, so a bad menu name fails with nothing to undo, but sets it
// only afterwards, because SetMenu records m_hWnd as the menu's owner.
BOOL CFrameWnd::Create(LPCTSTR className, LPCTSTR title, DWORD style, const RECT& rect,
    CWnd* parent, LPCTSTR menuName, DWORD exStyle, CCreateContext* context)
{
    m_strTitle = title ? title : "";
    HMENU menu = nullptr;
    if (menuName) {
        CMenu loaded;
        if (!loaded.LoadMenu(menuName))
            return FALSE;
        // Detached, the menu outlives the local CMenu, whose destructor would destroy it.
        menu = loaded.Detach();
    }
    if (!CreateFrameWindow(
            exStyle, className, title, style & ~FWS_ADDTOTITLE, rect, parent, context)) {
        // No frame window took the menu, so the local CMenu destroys it.
        CMenu owned;
        owned.Attach(menu);
        return FALSE;
    }
    if (menu) {
        m_hMenuDefault = menu;
        SetMenu(CMenu::FromHandle(menu));
    }
    return TRUE;
}

// A failed creation can destroy a half-made window. m_creating keeps PostNcDestroy from deleting
// the frame then, so the caller's pointer stays valid after FALSE.
BOOL CFrameWnd::CreateFrameWindow(DWORD exStyle, LPCTSTR className, LPCTSTR title, DWORD style,
    const RECT& rect, CWnd* parent, CCreateContext* context)
{
    m_creating = true;
    const BOOL made = CreateEx(exStyle, className, title, style, rect, parent, 0, context);
    m_creating = false;
    return made;
}

BOOL CFrameWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context)
{
    m_nIDHelp = resourceId;
    CString title;
    if (LoadString(resourceId, title)) {
        // Only the first line of the string is the title: "Editor\nDrawing" gives "Editor".
        const int nl = title.Find('\n');
        if (nl >= 0)
            title = title.Left(nl);
    }
    const std::string name = std::to_string(resourceId);
    // A frame may do without a menu. Create fails on a name it cannot load, so it gets a null name
    // when there is no resource.
    const bool hasMenu = resourceExists("menus", resourceId, ".menu");
    const RECT rect = CRect(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);
    if (!Create(nullptr, title, style, rect, parent, hasMenu ? name.c_str() : nullptr, 0, context))
        return FALSE;
    if (resourceExists("accelerators", resourceId, ".acc"))
        LoadAccelTable(name.c_str());
    return TRUE;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    QWidget* host = GetWidget();
    // The main window and every drawing window (its sub-window) show the
    // program's icon.
    host->window()->setWindowIcon(ProgramIcon());
    auto* main = new QMainWindow(host);
    // A main window is made a window of its own; this one lies inside the
    // frame's widget.
    main->setWindowFlags(Qt::Widget);
    main->show();
    main->setDockOptions(QMainWindow::AllowNestedDocks);
    // A main window asks for hover moves only for the cursor over the
    // separators between its docks; every mouse move over the frame would
    // bring one. It takes them again with its first bar that docks.
    main->setAttribute(Qt::WA_Hover, false);
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(main);
    m_frame->main = main;

    // Child frames get neither filter nor timers. Their keys are caught by the outer frame's
    // filter, which climbs the parents, and DelayUpdateBarsCmdUI looks for the outermost frame.
    if (!(cs->style & WS_CHILD)) {
        auto* filter = new KeyFilter(m_hWnd);
        // As a child of the main window the filter goes with it at the latest; OnDestroy disposes
        // of it earlier.
        filter->setParent(main);
        qApp->installEventFilter(filter);
        m_frame->keyFilter = filter;
        // What the bars show changes after a command, or with what the
        // user does in a drawing (a selection made with the mouse): the
        // command asks for an update, a timer catches the rest. Updating as
        // the loop goes to sleep would wake it again for ever.
        const HWND self = m_hWnd;
        auto* tick = new QTimer(main);
        tick->setTimerType(Qt::CoarseTimer);
        tick->setInterval(kBarUpdatePeriodMs);
        // The tick looks the frame up by its handle, and the connection ends with `main`, its
        // context object.
        QObject::connect(tick, &QTimer::timeout, main, [self] {
            auto* frame = dynamic_cast<CFrameWnd*>(CWnd::FromHandle(self));
            QWidget* w = frame ? frame->GetWidget() : nullptr;
            // Nobody sees the bars of a hidden or minimised frame; showing
            // it again brings the next tick.
            if (!w || !w->isVisible() || w->isMinimized())
                return;
            HandlerScope scope;
            frame->UpdateBarsCmdUI();
        });
        tick->start();
        m_frame->barTimer = tick;
        auto* soon = new QTimer(main);
        // With an interval of 0 it fires when the event loop next comes round, after the command
        // that started it has returned.
        soon->setSingleShot(true);
        soon->setInterval(0);
        QObject::connect(soon, &QTimer::timeout, main, [self] {
            if (auto* frame = dynamic_cast<CFrameWnd*>(CWnd::FromHandle(self))) {
                HandlerScope scope;
                frame->UpdateBarsCmdUI();
            }
        });
        m_frame->barSoon = soon;
    }
    // Comes after the Qt parts, because creating a view lays it out in m_frame->main. A view that
    // cannot be made fails the whole frame.
    if (!OnCreateClient(cs, static_cast<CCreateContext*>(cs->lpCreateParams)))
        return -1;
    RecalcLayout();
    return 0;
}

// Without a view class there is nothing to make, which counts as success. The view gets
// AFX_IDW_PANE_FIRST because RecalcLayout and InitialUpdateFrame find the pane by that id.
BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* context)
{
    if (context && context->m_pNewViewClass)
        return CreateView(context, AFX_IDW_PANE_FIRST) != nullptr;
    return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* context, UINT id)
{
    if (!context || !context->m_pNewViewClass)
        return nullptr;
    CObject* object = context->m_pNewViewClass->CreateObject();
    auto* view = dynamic_cast<CWnd*>(object);
    // The class made something that is not a window, or nothing at all; deleting null does no
    // harm.
    if (!view) {
        delete object;
        return nullptr;
    }
    // An empty rectangle will do: RecalcLayout makes the first pane the central widget, and Qt
    // then sizes it.
    const RECT rect = CRect(0, 0, 0, 0);
    if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, rect, this, id, context)) {
        // A view that deletes itself with its window is gone already.
        if (!dynamic_cast<CViewBase*>(view))
            delete view;
        return nullptr;
    }
    RecalcLayout();
    return view;
}

void CFrameWnd::PlacePane(CWnd* pane)
{
    QMainWindow* main = m_frame->main;
    QWidget* w = pane->GetWidget();
    // RecalcLayout comes here on every size change, so a pane already in place is left alone.
    if (!main || !w || main->centralWidget() == w)
        return;
    // The widget of an earlier pane belongs to its window, not to Qt.
    main->takeCentralWidget();
    // Qt deletes a central widget that is replaced, hence the call above that takes the old one
    // out first.
    main->setCentralWidget(w);
}

void CFrameWnd::RecalcLayout(BOOL)
{
    if (CWnd* pane = GetDlgItem(AFX_IDW_PANE_FIRST))
        PlacePane(pane);
}

// The old view is told before the new one, and m_pViewActive already names the new view during
// both calls.
void CFrameWnd::SetActiveView(CViewBase* view, BOOL notify)
{
    CViewBase* old = m_pViewActive;
    if (view == old)
        return;
    m_pViewActive = view;
    if (notify && old)
        old->OnActivateView(FALSE, view, old);
    // The old view's handler may itself have made another view active; the view passed in is then
    // no longer told that it is.
    if (notify && view && m_pViewActive == view)
        view->OnActivateView(TRUE, view, old);
}

CDocument* CFrameWnd::GetActiveDocument()
{
    return m_pViewActive ? m_pViewActive->GetDocument() : nullptr;
}

void CFrameWnd::InitialUpdateFrame(CDocument* document, BOOL makeVisible)
{
    auto* first = dynamic_cast<CViewBase*>(GetDlgItem(AFX_IDW_PANE_FIRST));
    // Made active without notice, since the views are not yet updated; the notice follows at the
    // end, once the frame is shown.
    if (!m_pViewActive && first)
        SetActiveView(first, FALSE);
    if (makeVisible) {
        // Handles are gathered before any view is called, because OnInitialUpdate may create or
        // destroy windows. A view gone by its turn is not found and is skipped.
        std::vector<HWND> views;
        for (WndWidget* w : WndWidget::descendants(GetWidget()))
            if (dynamic_cast<CViewBase*>(w->owner()))
                views.push_back(w->owner()->GetSafeHwnd());
        for (HWND h : views)
            if (auto* view = dynamic_cast<CViewBase*>(CWnd::FromHandle(h)))
                view->OnInitialUpdate();
    }
    OnUpdateFrameTitle(TRUE);
    (void)document;
    if (makeVisible) {
        ActivateFrame();
        // The view is passed as both new and old, as no other view loses the activation.
        if (m_pViewActive)
            m_pViewActive->OnActivateView(TRUE, m_pViewActive, m_pViewActive);
    }
}

void CFrameWnd::ActivateFrame(int cmdShow)
{
    // By default a visible frame is shown as it is, in its current size and place, and a hidden
    // one is shown normally.
    if (cmdShow == -1)
        cmdShow = IsWindowVisible() ? SW_SHOW : SW_SHOWNORMAL;
    ShowWindow(cmdShow);
    if (QWidget* w = GetWidget()) {
        w->raise();
        w->activateWindow();
    }
}

// With the document "plan", m_nWindow 2 and the frame title "Editor" the caption is "plan:2 -
// Editor". An m_nWindow of 0 adds no number, and a frame without a title of its own shows just the
// document's name.
void CFrameWnd::OnUpdateFrameTitle(BOOL addToTitle)
{
    CDocument* doc = GetActiveDocument();
    CString title = m_strTitle;
    if (addToTitle && doc && !doc->GetTitle().IsEmpty()) {
        CString name = doc->GetTitle();
        if (m_nWindow > 0) {
            CString number;
            number.Format(":%d", m_nWindow);
            name += number;
        }
        title = title.IsEmpty() ? name : name + " - " + title;
    }
    SetWindowText(title);
}

CMenu* CFrameWnd::GetMenu() const
{
    return CMenu::FromHandle(m_frame->menu);
}

BOOL CFrameWnd::SetMenu(CMenu* menu)
{
    const HMENU h = menu ? menu->GetSafeHmenu() : nullptr;
    if (h && !IsMenu(h))
        return FALSE;
    // The earlier menu is let go but not destroyed. Its hook holds a plain pointer to this frame
    // and must not stay behind.
    if (IsMenu(m_frame->menu) && m_frame->menu != h) {
        SetMenuChangedHook(m_frame->menu, nullptr, nullptr);
        SetMenuOwner(m_frame->menu, nullptr);
    }
    m_frame->menu = h;
    if (h) {
        SetMenuOwner(h, m_hWnd);
        // Refills the bar whenever the menu reports a change. The pointer is valid because SetMenu
        // and OnDestroy take the hook off before the frame forgets a live menu.
        SetMenuChangedHook(
            h, [](HMENU, void* frame) { static_cast<CFrameWnd*>(frame)->ShowMenuBar(); }, this);
    }
    ShowMenuBar();
    return TRUE;
}

void CFrameWnd::DrawMenuBar()
{
    ShowMenuBar();
}

// The bar shows the QMenu's own actions and does not own them. Its list is a snapshot, so it is
// emptied and filled again when the menu changes.
void CFrameWnd::ShowMenuBar()
{
    QMainWindow* main = m_frame->main;
    if (!main)
        return;
    QMenuBar* bar = main->menuBar();
    bar->clear();
    if (CMenu* menu = CMenu::FromHandle(m_frame->menu))
        if (QMenu* q = menu->GetQMenu())
            bar->addActions(q->actions());
}

// Asks the command route for the state of each item just before the pop-up shows, so handlers need
// not follow every change themselves.
void CFrameWnd::OnInitMenuPopup(CMenu* popup, UINT, BOOL)
{
    if (!popup)
        return;
    MenuCmdUI state;
    state.m_pMenu = popup;
    state.m_nIndexMax = popup->GetMenuItemCount();
    for (UINT i = 0; i < state.m_nIndexMax; ++i) {
        state.m_nIndex = i;
        state.m_nID = popup->GetMenuItemID(int(i));
        // Separators and pop-ups have no command; a pop-up is updated when
        // it opens.
        if (state.m_nID == 0 || state.m_nID == UINT(-1))
            continue;
        // The second argument has an item disabled when no handler answers for it. That needs
        // m_bAutoMenuEnable and an id below 0xF000: 0xEFFF takes part, 0xF000 does not.
        state.DoUpdate(this, m_bAutoMenuEnable && state.m_nID < 0xF000);
        // A handler may have changed the menu.
        if (!IsMenu(popup->GetSafeHmenu()))
            return;
        // Read again because a handler may have added or removed items; an old count could run
        // past the end.
        state.m_nIndexMax = popup->GetMenuItemCount();
    }
}

// A load that fails leaves the present table in use.
BOOL CFrameWnd::LoadAccelTable(const char* name)
{
    HACCEL table = LoadAccelerators(name);
    if (!table)
        return FALSE;
    m_hAccelTable = table;
    return TRUE;
}

// TRUE means the key is in the table, not that its command ran. The key of a disabled command is
// used up as well, so it does not reach the view as ordinary input.
BOOL CFrameWnd::TranslateKey(UINT vk, BYTE modifiers)
{
    const WORD cmd = FindAccelerator(m_hAccelTable, vk, modifiers);
    if (!cmd)
        return FALSE;
    // A key can come without any menu having been opened, so the command's state is asked for here
    // and now.
    CTestCmdUI state(cmd);
    OnCmdMsg(cmd, CN_UPDATE_COMMAND_UI, &state, nullptr);
    // Sent as WM_COMMAND, so it takes the same way as a menu command, including the bar update
    // that WindowProc asks for afterwards.
    if (state.m_bEnabled)
        SendMessage(WM_COMMAND, MAKEWPARAM(cmd, kCommandFromAccelerator), 0);
    return TRUE;
}

// The first to handle the command ends the search, so a view's handler takes precedence over the
// frame's, and the frame's over the application's. Update requests from TranslateKey take this
// route too.
BOOL CFrameWnd::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    if (m_pViewActive && m_pViewActive->OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    if (CWnd::OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    if (!RoutesToApplication())
        return FALSE;
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(id, code, extra, handlerInfo);
}

LRESULT CFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITMENUPOPUP:
        OnInitMenuPopup(CMenu::FromHandle(reinterpret_cast<HMENU>(wParam)), LOWORD(DWORD(lParam)),
            HIWORD(DWORD(lParam)));
        return 0;
    case WM_IDLEUPDATECMDUI:
        UpdateBarsCmdUI();
        return 0;
    case WM_COMMAND: {
        // The command may close this frame.
        const HWND self = m_hWnd;
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        // The object may be deleted by now, so no member is touched until the handle saved above
        // has found a frame again.
        if (auto* frame = dynamic_cast<CFrameWnd*>(CWnd::FromHandle(self)))
            frame->DelayUpdateBarsCmdUI();
        return result;
    }
    case WM_DRAWITEM:
        OnDrawItem(int(wParam), reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_MEASUREITEM:
        OnMeasureItem(int(wParam), reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_SETMESSAGESTRING:
        // A non-null lParam is the text itself; otherwise wParam is the id of a string.
        if (lParam)
            SetMessageText(reinterpret_cast<LPCTSTR>(lParam));
        else
            SetMessageText(UINT(wParam));
        return 0;
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}

void CFrameWnd::OnDrawItem(int, DRAWITEMSTRUCT*)
{
}

void CFrameWnd::OnMeasureItem(int, MEASUREITEMSTRUCT*)
{
}

// Gives the first line of the string: "Open a drawing\nOpen" yields "Open a drawing". The message
// is emptied first, so the caller's old text does not stand for an id without a string.
void CFrameWnd::GetMessageString(UINT id, CString& message) const
{
    message.Empty();
    if (!LoadString(id, message))
        return;
    const int nl = message.Find('\n');
    if (nl >= 0)
        message = message.Left(nl);
}

void CFrameWnd::SetMessageText(LPCTSTR text)
{
    // Drawing windows show their prompts in the main frame's status bar.
    CFrameWnd* top = this;
    // The loop does not stop at the first frame it meets, so the outermost one is used.
    for (CWnd* w = GetParent(); w; w = w->GetParent())
        if (auto* f = dynamic_cast<CFrameWnd*>(w))
            top = f;
    // Without a status bar the text is dropped; a null text clears the pane.
    if (auto* status = dynamic_cast<CStatusBar*>(top->GetControlBar(AFX_IDW_STATUS_BAR)))
        status->SetPaneText(0, text ? text : "");
}

void CFrameWnd::SetMessageText(UINT id)
{
    CString message;
    GetMessageString(id, message);
    SetMessageText(message.GetString());
}

void CFrameWnd::OnClose()
{
    const HWND self = m_hWnd;
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this) {
        // The main window takes every document with it.
        std::vector<CDocument*> docs;
        // The documents are listed first, since closing one would change the lists being walked.
        for (POSITION t = app->GetFirstDocTemplatePosition(); t;) {
            CDocTemplate* tmpl = app->GetNextDocTemplate(t);
            for (POSITION d = tmpl->GetFirstDocPosition(); d;)
                docs.push_back(tmpl->GetNextDoc(d));
        }
        // All documents are asked before any is closed, so a refusal at the last one leaves every
        // one of them open.
        for (CDocument* doc : docs)
            if (!doc->SaveModified())
                return;
        for (CDocument* doc : docs)
            doc->OnCloseDocument();
    } else if (CDocument* doc = GetActiveDocument()) {
        if (!doc->CanCloseFrame(this))
            return;
        // The document is closed only when all its views lie in this frame. If another window
        // still shows it, only this frame goes and the document stays.
        bool elsewhere = false;
        for (POSITION pos = doc->GetFirstViewPosition(); pos;)
            if (doc->GetNextView(pos)->GetParentFrame() != this)
                elsewhere = true;
        if (!elsewhere) {
            // Closing the document destroys this frame with its views.
            doc->OnCloseDocument();
            return;
        }
    }
    // Closing the documents may have destroyed the frame already. The test uses the saved handle
    // and compares addresses, without reading a member.
    if (CWnd::FromHandle(self) == this)
        DestroyWindow();
}

void CFrameWnd::OnDestroy()
{
    // The menu can outlive the window, so the hook that points at this frame is removed while the
    // handle is still known.
    if (IsMenu(m_frame->menu)) {
        SetMenuChangedHook(m_frame->menu, nullptr, nullptr);
        SetMenuOwner(m_frame->menu, nullptr);
    }
    m_frame->menu = nullptr;
    // The filter hangs on the application and would go on receiving keys while the frame is taken
    // down.
    if (m_frame->keyFilter)
        DisposeOf(m_frame->keyFilter.data());
    if (m_frame->barTimer)
        m_frame->barTimer->stop();
    if (m_frame->barSoon)
        m_frame->barSoon->stop();
    CWinApp* app = AfxGetApp();
    // PostNcDestroy may delete this object soon, and the application must not keep a pointer to
    // it.
    if (app && app->m_pMainWnd == this)
        app->m_pMainWnd = nullptr;
    CWnd::OnDestroy();
}

void CFrameWnd::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    RecalcLayout();
}

// Hands the keyboard on, so that typing goes to the active view when the frame itself is given the
// focus.
void CFrameWnd::OnSetFocus(CWnd* oldWnd)
{
    CWnd::OnSetFocus(oldWnd);
    if (m_pViewActive)
        m_pViewActive->SetFocus();
}

// A frame deletes itself with its window, so one that can be closed by the user must come from
// new. The exceptions are a running destructor and a creation still under way, where the caller
// keeps the object.
void CFrameWnd::PostNcDestroy()
{
    if (!m_destructing && !m_creating)
        delete this;
}

const CommandMap* CFrameWnd::GetCommandMap() const
{
    using E = CommandEntries<CFrameWnd>;
    // Built once for all frames and linked to the map of CWnd. The ids of the bars serve as the
    // commands that show or hide them, so one pair of entries covers the range.
    static const CommandMap map(CWnd::GetCommandMap(),
        {
            E::CommandWithResult(AFX_IDW_TOOLBAR, AFX_IDW_STATUS_BAR, &CFrameWnd::OnBarCheck),
            E::UpdateRange(AFX_IDW_TOOLBAR, AFX_IDW_STATUS_BAR, &CFrameWnd::OnUpdateControlBarMenu),
        });
    return &map;
}

BOOL CFrameWnd::OnBarCheck(UINT id)
{
    CControlBar* bar = GetControlBar(id);
    // FALSE lets the command travel on to other handlers when this frame has no such bar;
    // ContinueRouting below does the same for the update.
    if (!bar)
        return FALSE;
    ShowControlBar(bar, !bar->IsWindowVisible(), FALSE);
    return TRUE;
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* ui)
{
    CControlBar* bar = GetControlBar(ui->m_nID);
    if (!bar) {
        ui->ContinueRouting();
        return;
    }
    ui->SetCheck(bar->IsWindowVisible() ? 1 : 0);
}

QMainWindow* CFrameWnd::GetMainWindow() const
{
    return m_frame->main;
}

// Climbs through window borders, so widgets in floating bars and in dialogs parented to the frame
// count as its own, unlike in KeyFilter, which stops at a dialog. A null widget gives false.
bool CFrameWnd::OwnsWidget(const QWidget* widget) const
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w == GetWidget())
            return true;
    return false;
}

void CFrameWnd::UpdateBarsCmdUI()
{
    // A handler that runs an event loop of its own would come back here.
    static bool running = false;
    // The flag is static and so shared: while one frame updates its bars, a call for any other
    // frame returns at once.
    if (!m_hWnd || running)
        return;
    running = true;
    // Handles again, because an update handler may destroy a bar whose turn is still to come.
    std::vector<HWND> bars;
    for (WndWidget* w : WndWidget::descendants(GetWidget()))
        if (dynamic_cast<CControlBar*>(w->owner()))
            bars.push_back(w->owner()->GetSafeHwnd());
    for (HWND h : bars) {
        auto* bar = dynamic_cast<CControlBar*>(CWnd::FromHandle(h));
        if (!bar)
            continue;
        // The items of a bar get their state from the frame it is docked in, and from this frame
        // when it reports none.
        CFrameWnd* target = bar->GetDockingFrame();
        bar->OnUpdateCmdUI(target ? target : this, TRUE);
    }
    running = false;
}

// Just the frames made without WS_CHILD have this timer, hence the climb to the outermost. A timer
// already running is left alone, so several commands in a row share one update.
void CFrameWnd::DelayUpdateBarsCmdUI()
{
    CFrameWnd* top = this;
    for (CWnd* w = GetParent(); w; w = w->GetParent())
        if (auto* f = dynamic_cast<CFrameWnd*>(w))
            top = f;
    if (QTimer* soon = top->m_frame->barSoon; soon && !soon->isActive())
        soon->start();
}

BOOL CFrameWnd::GetWindowPlacement(WINDOWPLACEMENT* placement) const
{
    QWidget* w = GetWidget();
    if (!placement || !w)
        return FALSE;
    *placement = WINDOWPLACEMENT {};
    placement->showCmd = w->isMinimized() ? SW_SHOWMINIMIZED
        : w->isMaximized()                ? SW_SHOWMAXIMIZED
                                          : SW_SHOWNORMAL;
    // A minimised or maximised frame reports the place it would be restored to, or its present
    // geometry when Qt knows no such place.
    const QRect normal = (w->isMinimized() || w->isMaximized()) && !w->normalGeometry().isEmpty()
        ? w->normalGeometry()
        : w->geometry();
    // The edges are built from the width and height because QRect::right() is one less than a
    // RECT's: left 100 and width 800 give 900 here, not 899.
    placement->rcNormalPosition = CRect(normal.left(), normal.top(), normal.left() + normal.width(),
        normal.top() + normal.height());
    return TRUE;
}

BOOL CFrameWnd::SetWindowPlacement(const WINDOWPLACEMENT* placement)
{
    QWidget* w = GetWidget();
    if (!placement || !w)
        return FALSE;
    const RECT& r = placement->rcNormalPosition;
    // Made normal first, so that the rectangle is set as the frame's normal place before showCmd
    // maximises or minimises it.
    if (w->isMaximized() || w->isMinimized())
        w->showNormal();
    // Edges in the wrong order give a size of 0: left 300 and right 200 would be -100 wide.
    w->setGeometry(
        r.left, r.top, std::max(0, int(r.right - r.left)), std::max(0, int(r.bottom - r.top)));
    ShowWindow(int(placement->showCmd));
    return TRUE;
}

BOOL CFrameWnd::IsZoomed() const
{
    QWidget* w = GetWidget();
    return w && w->isMaximized();
}

BOOL CFrameWnd::IsIconic() const
{
    QWidget* w = GetWidget();
    return w && w->isMinimized();
}
