// MDI frames, drawing windows and the template that makes them.
#include "platform/mdi.h"

#include "platform/cstring_qt.h"
#include "platform/known_cast.h"
#include "platform/resources.h"
#include "platform/win_app.h"
#include "platform/wnd_widget.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <string>

// These classes run MDI windows on top of QMdiArea: the frame makes the area its central widget,
// and each drawing window's widget is wrapped in a QMdiSubWindow when the window is created. The
// template builds a drawing window from its runtime class, and LoadFrame() leads through Create()
// to OnCreate(), which needs the area to exist already. Qt's activation signal and the frame's own
// calls meet in ChildActivated(), which records the active window by handle, tells the old and new
// windows, and then renews the menu and its window list. Commands and accelerator keys try the
// active drawing window before the frame.
IMPLEMENT_DYNCREATE(CMDIFrameWnd, CFrameWnd)
IMPLEMENT_DYNCREATE(CMDIChildWnd, CFrameWnd)
IMPLEMENT_DYNAMIC(CMultiDocTemplate, CDocTemplate)

class CMDIChildWnd::Tracker : public QObject {
public:
    // The sub-window is the parent, so Qt deletes the tracker along with it.
    explicit Tracker(QMdiSubWindow* sub)
        : QObject(sub)
        , m_sub(sub)
    {
        sub->installEventFilter(this);
    }
    // Until a move or resize in the normal state has been seen there is nothing stored, and the
    // present geometry answers.
    QRect normal() const { return m_normal.isValid() ? m_normal : m_sub->geometry(); }
    void setNormal(const QRect& r) { m_normal = r; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        const QEvent::Type t = event->type();
        // Geometry taken while maximised or minimised would overwrite the size to restore to, so
        // those events are passed over.
        if ((t == QEvent::Move || t == QEvent::Resize)
            && !(m_sub->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)))
            m_normal = m_sub->geometry();
        // False lets the event go on to the sub-window; the filter only watches.
        return false;
    }

private:
    QMdiSubWindow* m_sub;
    QRect m_normal;
};

namespace {

// A modal list to choose one line from; its index, or -1 when cancelled.
int ChooseFromList(
    QWidget* over, const char* caption, const char* label, const QStringList& lines, int current)
{
    QDialog dialog(over ? over->window() : nullptr);
    dialog.setWindowTitle(caption);
    // The layout and the controls are children of the dialog on the stack and go with it on
    // return.
    auto* layout = new QVBoxLayout(&dialog);
    auto* text = new QLabel(label, &dialog);
    auto* list = new QListWidget(&dialog);
    text->setBuddy(list);
    list->addItems(lines);
    list->setCurrentRow(current);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    layout->addWidget(text);
    layout->addWidget(list);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return -1;
    // This is -1 as well when no row is selected, which callers treat like a cancel.
    return list->currentRow();
}

// The drawing windows the area shows (neither hidden nor minimised), in
// stacking order.
std::vector<QMdiSubWindow*> ShownSubWindows(QMdiArea* area)
{
    std::vector<QMdiSubWindow*> shown;
    // Qt lists the topmost window last in stacking order; MDITile() and MDICascade() rely on that.
    for (QMdiSubWindow* s : area->subWindowList(QMdiArea::StackingOrder))
        if (!s->isHidden() && !s->isMinimized())
            shown.push_back(s);
    return shown;
}

// Puts a drawing window in the state a show command names; any other
// command only shows it.
void ApplyShowCommand(QMdiSubWindow* sub, int cmdShow)
{
    switch (cmdShow) {
    case SW_HIDE:
        sub->hide();
        break;
    case SW_SHOWMAXIMIZED:
        sub->showMaximized();
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        sub->showMinimized();
        break;
    case SW_RESTORE:
        sub->showNormal();
        break;
    // A window already on screen is left as it is, so a plain show does not take it out of the
    // maximised or minimised state.
    default:
        if (sub->isHidden())
            sub->show();
        break;
    }
}

} // namespace

// --- CMDIFrameWnd -----------------------------------------------------------

CMDIFrameWnd::CMDIFrameWnd() = default;
CMDIFrameWnd::~CMDIFrameWnd() = default;

BOOL CMDIFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext*)
{
    QMainWindow* main = GetMainWindow();
    m_mdiArea = new QMdiArea;
    main->setCentralWidget(m_mdiArea);
    // The connection keeps the handle instead of the object and looks the frame up at each signal;
    // a result that is no MDI frame is ignored.
    const HWND self = m_hWnd;
    QObject::connect(
        m_mdiArea, &QMdiArea::subWindowActivated, m_mdiArea, [self](QMdiSubWindow* sub) {
            if (auto* frame = dynamic_cast<CMDIFrameWnd*>(CWnd::FromHandle(self)))
                frame->ChildActivated(sub);
        });
    return TRUE;
}

void CMDIFrameWnd::OnDestroy()
{
    // The drawing windows go next; none is activated on the way.
    m_closing = true;
    m_activeChild = nullptr;
    // The flag must be up before the base class runs: with it, ChildActivated() returns at once
    // and a drawing window being destroyed looks for no successor.
    CFrameWnd::OnDestroy();
}

const CommandMap* CMDIFrameWnd::GetCommandMap() const
{
    using E = CommandEntries<CMDIFrameWnd>;
    // The map is built on the first call and shared by all frames. The last range includes
    // AFX_IDM_FIRST_MDICHILD + kWindowListItems, the id of the More Windows item.
    static const CommandMap map(CFrameWnd::GetCommandMap(),
        { E::Command(ID_WINDOW_NEW, &CMDIFrameWnd::OnWindowNew),
            E::Update(ID_WINDOW_NEW, &CMDIFrameWnd::OnUpdateWindowNew),
            E::CommandRange(ID_WINDOW_ARRANGE, ID_WINDOW_TILE_VERT, &CMDIFrameWnd::OnMDIWindowCmd),
            E::CommandRange(AFX_IDM_FIRST_MDICHILD, AFX_IDM_FIRST_MDICHILD + kWindowListItems,
                &CMDIFrameWnd::OnWindowListCmd) });
    return &map;
}

std::vector<CMDIChildWnd*> CMDIFrameWnd::ListedChildren() const
{
    std::vector<CMDIChildWnd*> children;
    if (!m_mdiArea)
        return children;
    // Creation order keeps a window's number in the menu the same when another one is activated.
    // Hidden windows are left out and take no number.
    for (QMdiSubWindow* sub : m_mdiArea->subWindowList(QMdiArea::CreationOrder))
        if (CMDIChildWnd* child = ChildOf(sub); child && !sub->isHidden())
            children.push_back(child);
    return children;
}

CMenu* CMDIFrameWnd::GetWindowMenuPopup() const
{
    CMenu* bar = GetMenu();
    if (!bar)
        return nullptr;
    // The pop-up is known by the command ids it holds, not by its caption or position. The bar is
    // searched from the right and only one level deep.
    for (int i = int(bar->GetMenuItemCount()) - 1; i >= 0; --i) {
        CMenu* popup = bar->GetSubMenu(i);
        if (!popup)
            continue;
        for (UINT k = 0; k < popup->GetMenuItemCount(); ++k) {
            const UINT id = popup->GetMenuItemID(int(k));
            if (id >= 0xE130 && id <= 0xE13F)
                return popup;
        }
    }
    return nullptr;
}

void CMDIFrameWnd::UpdateWindowList()
{
    // Out of the pop-up that holds it, with the separator before it.
    if (CMenu* old = CMenu::FromHandle(m_windowListMenu)) {
        int first = -1;
        // Deleting from the bottom up keeps the positions still to be visited valid, and leaves
        // `first` at the topmost item removed. With a separator at 4 and windows at 5 to 7,
        // `first` ends as 5 and the separator at 4 goes next.
        for (int i = int(old->GetMenuItemCount()) - 1; i >= 0; --i) {
            const UINT id = old->GetMenuItemID(i);
            if (id >= AFX_IDM_FIRST_MDICHILD && id <= AFX_IDM_FIRST_MDICHILD + kWindowListItems) {
                old->DeleteMenu(UINT(i), MF_BYPOSITION);
                first = i;
            }
        }
        if (first > 0 && old->GetMenuItemID(first - 1) == 0)
            old->DeleteMenu(UINT(first - 1), MF_BYPOSITION);
    }
    // The handle is cleared before the early return below, so that a later call does not search a
    // pop-up that no longer holds the list.
    m_windowListMenu = nullptr;
    // A closing frame only has its old list removed and gets no new one.
    CMenu* popup = m_closing ? nullptr : GetWindowMenuPopup();
    const std::vector<CMDIChildWnd*> children = ListedChildren();
    if (!popup || children.empty())
        return;
    m_windowListMenu = popup->GetSafeHmenu();
    popup->AppendMenu(MF_SEPARATOR);
    const CMDIChildWnd* active = MDIGetActive();
    for (UINT i = 0; i < children.size() && i < kWindowListItems; ++i) {
        CString title;
        children[i]->GetWindowText(title);
        // An '&' of the title is shown, not taken as a mnemonic.
        title.Replace("&", "&&");
        CString text;
        text.Format("&%u %s", i + 1, title.GetString());
        // The id carries the index into ListedChildren(), which OnWindowListCmd() uses to find the
        // window again. Both must go through the same list in the same order.
        popup->AppendMenu(
            children[i] == active ? MF_CHECKED : MF_UNCHECKED, AFX_IDM_FIRST_MDICHILD + i, text);
    }
    if (children.size() > kWindowListItems)
        popup->AppendMenu(MF_STRING, AFX_IDM_FIRST_MDICHILD + kWindowListItems, "&More Windows...");
}

void CMDIFrameWnd::OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu)
{
    // Titles change without telling the frame; the list is made afresh.
    if (popup && popup == GetWindowMenuPopup())
        UpdateWindowList();
    CFrameWnd::OnInitMenuPopup(popup, index, sysMenu);
}

void CMDIFrameWnd::OnWindowListCmd(UINT id)
{
    const std::vector<CMDIChildWnd*> children = ListedChildren();
    const std::size_t n = id - AFX_IDM_FIRST_MDICHILD;
    if (n < kWindowListItems) {
        // The windows may have changed since the menu was filled, so the index is checked against
        // the present list.
        if (n < children.size())
            MDIActivate(children[n]);
        return;
    }
    // More Windows...: every drawing window, the active one chosen.
    std::vector<HWND> handles;
    QStringList titles;
    int current = 0;
    for (CMDIChildWnd* child : children) {
        CString title;
        child->GetWindowText(title);
        if (child == MDIGetActive())
            current = int(handles.size());
        // Handles are kept instead of pointers because the dialog runs its own event loop, in
        // which a drawing window can be destroyed. The chosen one is looked up again afterwards.
        handles.push_back(child->GetSafeHwnd());
        titles << ToQString(title);
    }
    const int chosen
        = ChooseFromList(GetWidget(), "Select Window", "&Select Window:", titles, current);
    if (chosen >= 0 && std::size_t(chosen) < handles.size())
        if (auto* child
            = dynamic_cast<CMDIChildWnd*>(CWnd::FromHandle(handles[std::size_t(chosen)])))
            MDIActivate(child);
}

void CMDIFrameWnd::OnWindowNew()
{
    CMDIChildWnd* active = MDIGetActive();
    CDocument* document = active ? active->GetActiveDocument() : nullptr;
    CDocTemplate* docTemplate = document ? document->GetDocTemplate() : nullptr;
    // Each step gives null when the one before did, so the single test below covers a missing
    // window, document or template and a failed creation. A frame that exists also means
    // `docTemplate` is set.
    CFrameWnd* frame = docTemplate ? docTemplate->CreateNewFrame(document, active) : nullptr;
    if (!frame) {
        MessageBeep(MB_ICONEXCLAMATION);
        return;
    }
    docTemplate->InitialUpdateFrame(frame, document, TRUE);
}

void CMDIFrameWnd::OnUpdateWindowNew(CCmdUI* ui)
{
    CMDIChildWnd* active = MDIGetActive();
    ui->Enable(active && active->GetActiveDocument() ? TRUE : FALSE);
}

void CMDIFrameWnd::OnMDIWindowCmd(UINT id)
{
    switch (id) {
    case ID_WINDOW_CASCADE:
        MDICascade();
        break;
    case ID_WINDOW_TILE_HORZ:
        MDITile(MDITILE_HORIZONTAL);
        break;
    case ID_WINDOW_TILE_VERT:
        MDITile(MDITILE_VERTICAL);
        break;
    default:
        // Minimised windows are arranged by the MDI area itself.
        break;
    }
}

CMDIChildWnd* CMDIFrameWnd::ChildOf(QMdiSubWindow* sub) const
{
    if (!sub)
        return nullptr;
    // The sub-window holds a WndWidget, whose owner is the drawing window. A sub-window that has
    // been emptied, or holds another kind of widget, gives null.
    auto* w = dynamic_cast<WndWidget*>(sub->widget());
    return w ? dynamic_cast<CMDIChildWnd*>(w->owner()) : nullptr;
}

// Qt reports no active window while the application itself is inactive;
// the frame keeps the last drawing window that was active until another is.
void CMDIFrameWnd::ChildActivated(QMdiSubWindow* sub)
{
    if (m_closing)
        return;
    CMDIChildWnd* now = ChildOf(sub);
    if (!now && m_mdiArea && !m_mdiArea->subWindowList().isEmpty() && MDIGetActive())
        return;
    auto* old = dynamic_cast<CMDIChildWnd*>(CWnd::FromHandle(m_activeChild));
    // This makes repeated calls harmless, so MDIActivate(), MDINext() and MDIPrev() can call here
    // even if Qt's signal already has.
    if (now == old)
        return;
    // The new handle is stored before anyone is told, so a handler that asks MDIGetActive() gets
    // the new window.
    m_activeChild = now ? now->GetSafeHwnd() : nullptr;
    HandlerScope scope;
    if (old)
        old->OnMDIActivate(FALSE, now, old);
    // The old window's handler may have activated or destroyed something, so the new one is told
    // only if it is still the active window.
    if (now && CWnd::FromHandle(m_activeChild) == now)
        now->OnMDIActivate(TRUE, now, old);
    // The menu comes first: the new window may bring another menu bar, and UpdateWindowList()
    // looks for its pop-up in the bar then set. The old list is still found through its own stored
    // handle.
    UpdateFrameMenu();
    UpdateWindowList();
}

CMDIChildWnd* CMDIFrameWnd::MDIGetActive(BOOL* maximized) const
{
    // Asked several times an event: the cast is the one made last time.
    auto* child = KnownCast<CMDIChildWnd>(CWnd::FromHandle(m_activeChild));
    if (maximized)
        *maximized = child && child->IsZoomed();
    return child;
}

void CMDIFrameWnd::MDIActivate(CWnd* child)
{
    auto* c = dynamic_cast<CMDIChildWnd*>(child);
    if (!c || !c->m_subWindow || !m_mdiArea)
        return;
    // Qt's signal normally reaches ChildActivated() from within this call, and the test that
    // follows then finds nothing left to do.
    m_mdiArea->setActiveSubWindow(c->m_subWindow);
    // Offscreen and while the application is inactive Qt may not report it.
    if (CWnd::FromHandle(m_activeChild) != c)
        ChildActivated(c->m_subWindow);
}

void CMDIFrameWnd::MDIMaximize(CWnd* child)
{
    if (auto* c = dynamic_cast<CMDIChildWnd*>(child); c && c->m_subWindow)
        c->m_subWindow->showMaximized();
}

void CMDIFrameWnd::MDIRestore(CWnd* child)
{
    if (auto* c = dynamic_cast<CMDIChildWnd*>(child); c && c->m_subWindow)
        c->m_subWindow->showNormal();
}

void CMDIFrameWnd::MDINext()
{
    if (m_mdiArea) {
        m_mdiArea->activateNextSubWindow();
        // Qt's current sub-window is set even while the application is inactive, when no active
        // one is reported.
        ChildActivated(m_mdiArea->currentSubWindow());
    }
}

void CMDIFrameWnd::MDIPrev()
{
    if (m_mdiArea) {
        m_mdiArea->activatePreviousSubWindow();
        ChildActivated(m_mdiArea->currentSubWindow());
    }
}

void CMDIFrameWnd::MDITile(UINT how)
{
    if (!m_mdiArea)
        return;
    // Side by side (vertical splits) or one above the other; Qt's own tiling
    // makes a grid, which is what more than three windows get.
    const std::vector<QMdiSubWindow*> shown = ShownSubWindows(m_mdiArea);
    if (shown.empty())
        return;
    if (shown.size() > 3) {
        m_mdiArea->tileSubWindows();
        return;
    }
    const QRect area = m_mdiArea->viewport()->rect();
    const int n = int(shown.size());
    for (int i = 0; i < n; ++i) {
        // The topmost window is last in the list, so counting back gives it the first place at the
        // top or left.
        QMdiSubWindow* s = shown[std::size_t(n - 1 - i)];
        if (s->isMaximized())
            s->showNormal();
        // The last window takes what the division leaves over: a height of 100 for three windows
        // gives 33, 33 and 34.
        if (how == MDITILE_HORIZONTAL) {
            const int h = area.height() / n;
            s->setGeometry(0, i * h, area.width(), i == n - 1 ? area.height() - i * h : h);
        } else {
            const int w = area.width() / n;
            s->setGeometry(i * w, 0, i == n - 1 ? area.width() - i * w : w, area.height());
        }
    }
}

void CMDIFrameWnd::MDICascade()
{
    if (!m_mdiArea)
        return;
    // Qt's cascade shrinks the windows to their size hints; drawing windows
    // keep most of the area, each a title bar lower than the one behind.
    const std::vector<QMdiSubWindow*> shown = ShownSubWindows(m_mdiArea);
    if (shown.empty())
        return;
    const QRect area = m_mdiArea->viewport()->rect();
    const int step = std::max(16, m_mdiArea->style()->pixelMetric(QStyle::PM_TitleBarHeight));
    const int n = int(shown.size());
    // Each window leaves room for the steps of all the others but never shrinks below half the
    // area. With an area of 1000 by 600, a step of 20 and four windows, the size is 940 by 540.
    const int w = std::max(area.width() - step * (n - 1), area.width() / 2);
    const int h = std::max(area.height() - step * (n - 1), area.height() / 2);
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* s = shown[std::size_t(i)];
        if (s->isMaximized())
            s->showNormal();
        // In that example the free space is 60 each way, so the offsets 0, 20, 40 and 60 are taken
        // modulo 61 and stay as they are. With more windows than fit, the remainder starts again
        // near the top left, so no window runs out of the area. The outer maximum keeps the
        // divisor from being zero or negative.
        const int offset
            = (i * step) % std::max(1, std::min(area.width() - w, area.height() - h) + 1);
        s->setGeometry(offset, offset, w, h);
    }
}

std::vector<CMDIChildWnd*> CMDIFrameWnd::MDIGetChildren() const
{
    std::vector<CMDIChildWnd*> children;
    if (!m_mdiArea)
        return children;
    // Walked backwards, the list starts with the topmost window. Hidden and minimised windows are
    // included, unlike in ListedChildren().
    const auto subs = m_mdiArea->subWindowList(QMdiArea::StackingOrder);
    for (auto it = subs.rbegin(); it != subs.rend(); ++it)
        if (CMDIChildWnd* c = ChildOf(*it))
            children.push_back(c);
    if (CMDIChildWnd* active = MDIGetActive()) {
        // Erasing before inserting moves the active window to the front without listing it twice.
        std::erase(children, active);
        children.insert(children.begin(), active);
    }
    return children;
}

CFrameWnd* CMDIFrameWnd::GetActiveFrame()
{
    CMDIChildWnd* child = MDIGetActive();
    // Without a drawing window the frame is its own active frame, so the result is not null.
    return child ? static_cast<CFrameWnd*>(child) : this;
}

BOOL CMDIFrameWnd::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    // The frame sees a message only when the active drawing window has not handled it.
    if (CMDIChildWnd* child = MDIGetActive())
        if (child->OnCmdMsg(id, code, extra, handlerInfo))
            return TRUE;
    return CFrameWnd::OnCmdMsg(id, code, extra, handlerInfo);
}

BOOL CMDIFrameWnd::TranslateKey(UINT vk, BYTE modifiers)
{
    WORD cmd = 0;
    // The drawing window's table wins over the frame's for the same key; 0 means that no entry
    // matched.
    if (CMDIChildWnd* child = MDIGetActive())
        cmd = FindAccelerator(child->m_hAccelTable, vk, modifiers);
    if (!cmd)
        cmd = FindAccelerator(m_hAccelTable, vk, modifiers);
    if (!cmd)
        return FALSE;
    CTestCmdUI state(cmd);
    // The command's update handler is asked first, so a key cannot run a command whose menu item
    // is disabled. The key still counts as used then, and TRUE keeps it from being handled as
    // ordinary input.
    OnCmdMsg(cmd, CN_UPDATE_COMMAND_UI, &state, nullptr);
    if (state.m_bEnabled)
        SendMessage(WM_COMMAND, MAKEWPARAM(cmd, kCommandFromAccelerator), 0);
    return TRUE;
}

void CMDIFrameWnd::UpdateFrameMenu()
{
    CMDIChildWnd* child = MDIGetActive();
    // A drawing window without a valid menu of its own gets the frame's default one.
    HMENU menu = child && IsMenu(child->m_hMenuShared) ? child->m_hMenuShared : m_hMenuDefault;
    // Setting the menu that is already shown is skipped, as is a handle that is no menu.
    if (!IsMenu(menu) || (GetMenu() && GetMenu()->GetSafeHmenu() == menu))
        return;
    SetMenu(CMenu::FromHandle(menu));
}

// --- CMDIChildWnd -----------------------------------------------------------

CMDIChildWnd::CMDIChildWnd() = default;
CMDIChildWnd::~CMDIChildWnd() = default;

BOOL CMDIChildWnd::Create(LPCTSTR className, LPCTSTR title, DWORD style, const RECT& rect,
    CMDIFrameWnd* parent, CCreateContext* context)
{
    // Without a parent of the right type the application's main window is tried. A frame whose
    // area does not exist yet cannot take drawing windows, and the call fails.
    if (!parent)
        parent = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    if (!parent || !parent->GetMdiArea())
        return FALSE;
    m_strTitle = title ? title : "";
    // WS_VISIBLE is taken out, so creation does not ask for the window to be shown; that is left
    // to a later show or activation.
    return CreateFrameWindow(0, className, title,
        (style | WS_CHILD) & ~(FWS_ADDTOTITLE | WS_VISIBLE), rect, parent, context);
}

BOOL CMDIChildWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context)
{
    m_nIDHelp = resourceId;
    auto* frame = dynamic_cast<CMDIFrameWnd*>(parent);
    const RECT rect = CRect(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);
    if (!Create(nullptr, nullptr, style, rect, frame, context))
        return FALSE;
    if (context && context->m_pNewDocTemplate) {
        if (auto* tmpl = dynamic_cast<CMultiDocTemplate*>(context->m_pNewDocTemplate)) {
            // The template keeps ownership of both handles and destroys them in its destructor;
            // the drawing window only borrows them.
            m_hMenuShared = tmpl->m_hMenuShared;
            m_hAccelTable = tmpl->m_hAccelTable;
        }
    }
    return TRUE;
}

int CMDIChildWnd::OnCreate(LPCREATESTRUCT cs)
{
    auto* frame = dynamic_cast<CMDIFrameWnd*>(CWnd::FromHandle(cs->hwndParent));
    // Returning -1 from OnCreate makes the creation of the window fail.
    if (!frame || !frame->GetMdiArea())
        return -1;
    // The drawing window's own widget becomes the inside of a sub-window.
    m_subWindow = frame->GetMdiArea()->addSubWindow(GetWidget());
    // Closing must not delete the sub-window behind this object's back; OnDestroy() disposes of
    // it.
    m_subWindow->setAttribute(Qt::WA_DeleteOnClose, false);
    // The connection below reports only later changes, so the present title is copied once here.
    m_subWindow->setWindowTitle(GetWidget()->windowTitle());
    // The tracker has to be in place before the first geometry is set, so that it can record it.
    m_tracker = new Tracker(m_subWindow);
    // A default position or width leaves the placement to the MDI area.
    if (cs->cx != CW_USEDEFAULT && cs->x != CW_USEDEFAULT)
        m_subWindow->setGeometry(cs->x, cs->y, cs->cx, cs->cy);
    // The frame's title is the sub-window's.
    QObject::connect(GetWidget(), &QWidget::windowTitleChanged, m_subWindow,
        [sub = m_subWindow](const QString& title) { sub->setWindowTitle(title); });
    return CFrameWnd::OnCreate(cs);
}

void CMDIChildWnd::OnDestroy()
{
    CFrameWnd::OnDestroy();
    // The member is cleared first, so methods called during the teardown find no sub-window and do
    // nothing with it.
    QMdiSubWindow* sub = std::exchange(m_subWindow, nullptr);
    m_tracker = nullptr;
    CMDIFrameWnd* frame = GetMDIFrame();
    if (sub) {
        QWidget* w = GetWidget();
        w->hide();
        // A QMdiSubWindow owns its inner widget and would delete it with itself, so the widget is
        // taken out before the sub-window is disposed of. It is hidden before that, because
        // without a parent it would be a window of its own.
        sub->setWidget(nullptr);
        sub->hide();
        DisposeOf(sub);
    }
    if (frame && !frame->m_closing && frame->m_activeChild == m_hWnd) {
        // With the handle cleared, ChildActivated() finds no old window to notify when the next
        // one takes over, which is why the view is told directly here.
        frame->m_activeChild = nullptr;
        if (CViewBase* view = GetActiveView())
            view->OnActivateView(FALSE, nullptr, view);
        // The next drawing window takes over, as the MDI area activates it.
        QMdiSubWindow* next = nullptr;
        // Qt puts the most recently activated window last in this order, so the loop runs to the
        // end and keeps the last match.
        for (QMdiSubWindow* s :
            frame->GetMdiArea()->subWindowList(QMdiArea::ActivationHistoryOrder))
            if (s != sub && frame->ChildOf(s))
                next = s;
        // Activating the next window also renews the menu. With none left, the menu has to be
        // changed back to the default here.
        if (next)
            frame->MDIActivate(frame->ChildOf(next));
        else
            frame->UpdateFrameMenu();
    }
    if (frame && !frame->m_closing)
        frame->UpdateWindowList();
}

CMDIFrameWnd* CMDIChildWnd::GetMDIFrame() const
{
    return dynamic_cast<CMDIFrameWnd*>(GetParent());
}

void CMDIChildWnd::MDIActivate()
{
    if (CMDIFrameWnd* frame = GetMDIFrame())
        frame->MDIActivate(this);
}

void CMDIChildWnd::MDIMaximize()
{
    if (m_subWindow)
        m_subWindow->showMaximized();
}

void CMDIChildWnd::MDIRestore()
{
    if (m_subWindow)
        m_subWindow->showNormal();
}

BOOL CMDIChildWnd::ShowWindow(int cmdShow)
{
    // The base class is given only hide or show, since the widget fills the inside of the
    // sub-window; maximising and minimising are done on the sub-window itself. The result is the
    // visibility before the call.
    const BOOL wasVisible = CWnd::ShowWindow(cmdShow == SW_HIDE ? SW_HIDE : SW_SHOW);
    if (m_subWindow)
        ApplyShowCommand(m_subWindow, cmdShow);
    return wasVisible;
}

void CMDIChildWnd::MDIDestroy()
{
    DestroyWindow();
}

void CMDIChildWnd::ActivateFrame(int cmdShow)
{
    if (!m_subWindow)
        return;
    // Hiding returns before the activation, since a hidden window should not become the active
    // one.
    if (cmdShow == SW_HIDE) {
        m_subWindow->hide();
        return;
    }
    ShowWindow(cmdShow);
    MDIActivate();
}

void CMDIChildWnd::OnMDIActivate(BOOL activate, CWnd* activateWnd, CWnd*)
{
    CViewBase* view = GetActiveView();
    if (!view)
        return;
    // The view becomes active only when this very window is the one being activated; any
    // deactivation reaches it.
    if (activate && activateWnd == this)
        view->OnActivateView(TRUE, view, view);
    else if (!activate)
        view->OnActivateView(FALSE, view, view);
}

BOOL CMDIChildWnd::IsZoomed() const
{
    return m_subWindow && m_subWindow->isMaximized();
}

BOOL CMDIChildWnd::IsIconic() const
{
    return m_subWindow && m_subWindow->isMinimized();
}

BOOL CMDIChildWnd::GetWindowPlacement(WINDOWPLACEMENT* placement) const
{
    if (!placement || !m_subWindow)
        return FALSE;
    *placement = WINDOWPLACEMENT {};
    placement->showCmd = IsIconic() ? SW_SHOWMINIMIZED
        : IsZoomed()                ? SW_SHOWMAXIMIZED
                                    : SW_SHOWNORMAL;
    // For a maximised or minimised window this is the geometry it had in the normal state, not the
    // one on screen.
    const QRect r = m_tracker ? m_tracker->normal() : m_subWindow->geometry();
    // The right and bottom edges of a RECT lie one past the last pixel, while QRect::right() is
    // the last pixel itself. A window at 10 with width 200 gives 210 here, where right() would
    // give 209.
    placement->rcNormalPosition
        = CRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
    return TRUE;
}

BOOL CMDIChildWnd::SetWindowPlacement(const WINDOWPLACEMENT* placement)
{
    if (!placement || !m_subWindow)
        return FALSE;
    const RECT& r = placement->rcNormalPosition;
    // A rectangle with its edges the wrong way round gives a size of 0, not a negative one.
    const QRect rect(
        r.left, r.top, std::max(0, int(r.right - r.left)), std::max(0, int(r.bottom - r.top)));
    // The window is brought to the normal state first, so that the rectangle becomes its normal
    // geometry. The requested state is applied last, on top of it.
    if (IsZoomed() || IsIconic())
        m_subWindow->showNormal();
    m_subWindow->setGeometry(rect);
    // Qt holds back move and resize events of a hidden widget until it is shown, by which time it
    // may be maximised and the tracker would skip them. The rectangle is therefore handed over
    // directly.
    if (m_tracker)
        m_tracker->setNormal(rect);
    ApplyShowCommand(m_subWindow, placement->showCmd);
    return TRUE;
}

void CMDIChildWnd::MoveFrame(int x, int y, int width, int height)
{
    if (!m_subWindow)
        return;
    if (IsZoomed() || IsIconic())
        m_subWindow->showNormal();
    m_subWindow->setGeometry(x, y, std::max(0, width), std::max(0, height));
}

void CMDIChildWnd::GetFrameRect(LPRECT rect) const
{
    if (!rect)
        return;
    if (!m_subWindow) {
        *rect = CRect();
        return;
    }
    // The result is in screen coordinates, whereas MoveFrame() takes positions inside the MDI
    // area.
    const QPoint p = m_subWindow->mapToGlobal(QPoint(0, 0));
    *rect = CRect(p.x(), p.y(), p.x() + m_subWindow->width(), p.y() + m_subWindow->height());
}

// --- CMultiDocTemplate ------------------------------------------------------

CMultiDocTemplate::CMultiDocTemplate(UINT resourceId, CRuntimeClass* documentClass,
    CRuntimeClass* frameClass, CRuntimeClass* viewClass)
    : CDocTemplate(resourceId, documentClass, frameClass, viewClass)
{
    const std::string name = std::to_string(resourceId);
    // Both resources are optional; without the file the handle is left as it was and no load is
    // tried.
    if (QFile::exists(QString(":/tessaly/menus/%1.menu").arg(resourceId))) {
        CMenu menu;
        if (menu.LoadMenu(name.c_str()))
            m_hMenuShared = menu.Detach();
    }
    if (QFile::exists(QString(":/tessaly/accelerators/%1.acc").arg(resourceId)))
        m_hAccelTable = LoadAccelerators(name.c_str());
}

CMultiDocTemplate::~CMultiDocTemplate()
{
    if (IsMenu(m_hMenuShared)) {
        CMenu menu;
        // The local CMenu takes the menu over and destroys it at the end of the block, the
        // counterpart of the Detach() in the constructor.
        menu.Attach(m_hMenuShared);
    }
    DestroyAcceleratorTable(m_hAccelTable);
}

CFrameWnd* CMultiDocTemplate::CreateNewFrame(CDocument* document, CFrameWnd* other)
{
    CCreateContext context;
    context.m_pCurrentFrame = other;
    context.m_pCurrentDoc = document;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pNewDocTemplate = this;
    if (!m_pFrameClass)
        return nullptr;
    CObject* object = m_pFrameClass->CreateObject();
    auto* frame = dynamic_cast<CFrameWnd*>(object);
    if (!frame) {
        // An object of a class that is no frame is deleted here; if nothing was created, deleting
        // null does nothing.
        delete object;
        return nullptr;
    }
    CWnd* main = AfxGetMainWnd();
    // The context lives on this stack frame, so it is valid only while LoadFrame() runs.
    if (!frame->LoadFrame(
            m_nIDResource, WS_CHILD | WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, main, &context)) {
        delete frame;
        return nullptr;
    }
    return frame;
}

void CMultiDocTemplate::InitialUpdateFrame(CFrameWnd* frame, CDocument* document, BOOL makeVisible)
{
    if (frame)
        frame->InitialUpdateFrame(document, makeVisible);
}

CDocument* CMultiDocTemplate::OpenDocumentFile(const char* path, BOOL makeVisible)
{
    CDocument* doc = CreateNewDocument();
    if (!doc)
        return nullptr;
    // The document may not survive its frame: it is deleted here, not by
    // closing (auto-delete is for documents that were shown).
    doc->m_bAutoDelete = FALSE;
    // The frame is made before the document is read or set up, so every failure from here on has
    // to deal with both.
    CFrameWnd* frame = CreateNewFrame(doc, nullptr);
    if (!frame) {
        delete doc;
        return nullptr;
    }
    // The handle is noted now because opening may destroy the frame. On failure it is looked up
    // again, so the old pointer is not used.
    const HWND frameHandle = frame->GetSafeHwnd();
    const BOOL ok = path && *path ? doc->OnOpenDocument(path) : doc->OnNewDocument();
    if (!ok) {
        if (CWnd* f = CWnd::FromHandle(frameHandle))
            f->DestroyWindow();
        // With auto-delete off, destroying the frame has left the document alone, and this is its
        // single deletion.
        delete doc;
        return nullptr;
    }
    // From here on the document belongs to its windows and goes when the last of them closes.
    doc->m_bAutoDelete = TRUE;
    if (path && *path)
        doc->SetPathName(path);
    else if (doc->GetTitle().IsEmpty()) {
        CString name;
        if (!GetDocString(name, docName) || name.IsEmpty())
            name = "Untitled";
        CString title;
        // The counter rises only when a title is needed, so a document that set its own uses up no
        // number. With the name "Drawing" the first two are Drawing1 and Drawing2.
        title.Format("%s%d", name.GetString(), ++m_nUntitledCount);
        doc->SetTitle(title);
    }
    // This comes last, so that the views get their first update with the content loaded and the
    // title set.
    InitialUpdateFrame(frame, doc, makeVisible);
    return doc;
}
