// CWnd: creation and destruction, handles, state and geometry, focus and
// mouse capture.
#include "platform/wnd.h"

#include "platform/cstring_qt.h"
#include "platform/wnd_widget.h"

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <cstring>
#include <unordered_map>

namespace {

// Windows live on the GUI thread, so the handle table needs no lock. Handles
// are never reused, so a stale one finds nothing.
std::unordered_map<HWND, CWnd*>& handleTable()
{
    static std::unordered_map<HWND, CWnd*> table;
    return table;
}

HWND newHandle()
{
    // The counter is raised before use, so the first handle is 1 and a null handle never names a
    // window.
    static std::uintptr_t last = 0;
    return reinterpret_cast<HWND>(++last);
}

// The capture is kept as a handle, not a pointer: if its window goes away, the lookup in
// GetCapture gives null instead of a dangling object.
HWND s_capture = nullptr;

constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;

int extent(LONG from, LONG to)
{
    // The difference is taken in 64 bits because two far-apart coordinates can overflow an int:
    // from -2000000000 to 2000000000 gives 4000000000, cut to INT_MAX. A rectangle whose edges are
    // swapped gets extent 0.
    return int(std::clamp<std::int64_t>(std::int64_t(to) - from, 0, INT_MAX));
}

// Child positions are in the parent's client coordinates, which start inside
// the parent's border. A top-level window's position is that of its frame;
// its size is the client size, the frame being the window manager's.
void place(WndWidget* w, int x, int y, int width, int height)
{
    // Qt accepts no widget larger than QWIDGETSIZE_MAX. Positions are held to the same distance
    // either way, and a negative size becomes 0.
    constexpr int limit = QWIDGETSIZE_MAX;
    x = std::clamp(x, -limit, limit);
    y = std::clamp(y, -limit, limit);
    const QSize size(std::clamp(width, 0, limit), std::clamp(height, 0, limit));
    if (w->isWindow()) {
        w->move(x, y);
        w->resize(size);
        return;
    }
    // With a parent whose client area starts at (1, 1), a child asked for at (10, 20) goes to (11,
    // 21) in Qt's coordinates, which count from the parent widget's outer corner. A parent that is
    // not a WndWidget adds nothing.
    QPoint origin(x, y);
    if (auto* parent = dynamic_cast<WndWidget*>(w->parentWidget()))
        origin += parent->clientArea().topLeft();
    w->setGeometry(QRect(origin, size));
}

// Coordinates wrap rather than overflow, as in Windows.
LONG wrappingAdd(LONG a, LONG b)
{
    // Unsigned addition wraps by definition, where signed overflow would be undefined: 2147483647
    // + 1 gives -2147483648.
    return LONG(std::uint32_t(a) + std::uint32_t(b));
}

void shift(RECT& r, POINT by)
{
    r.left = wrappingAdd(r.left, by.x);
    r.top = wrappingAdd(r.top, by.y);
    r.right = wrappingAdd(r.right, by.x);
    r.bottom = wrappingAdd(r.bottom, by.y);
}

} // namespace

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

CWnd::CWnd()
    : m_impl(std::make_unique<Impl>())
{
}

CWnd::~CWnd()
{
    // Handlers of derived classes are gone by now; only the base ones run.
    if (m_hWnd)
        TearDown(true);
}

CWnd* CWnd::FromHandle(HWND hWnd)
{
    // Null and stale handles both end in null. Code that has just run a handler uses this to learn
    // whether the window survived it.
    auto it = handleTable().find(hWnd);
    return it == handleTable().end() ? nullptr : it->second;
}

BOOL IsWindow(HWND hWnd)
{
    return CWnd::FromHandle(hWnd) != nullptr;
}

BOOL CWnd::Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect,
    CWnd* parent, UINT id, CCreateContext* context)
{
    return CreateEx(0, className, windowName, style, rect, parent, id, context);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style,
    const RECT& rect, CWnd* parent, UINT id, void* param)
{
    // One object holds one window at a time. TearDown clears the handle, so the object can be
    // created again afterwards.
    if (m_hWnd)
        return FALSE;
    CREATESTRUCT cs;
    cs.lpCreateParams = param;
    cs.hwndParent = parent ? parent->m_hWnd : nullptr;
    // CW_USEDEFAULT in the left edge alone makes both position and size default; the other three
    // edges are then ignored.
    if (rect.left == CW_USEDEFAULT) {
        cs.x = cs.y = CW_USEDEFAULT;
        cs.cx = cs.cy = CW_USEDEFAULT;
    } else {
        cs.x = rect.left;
        cs.y = rect.top;
        cs.cx = extent(rect.left, rect.right);
        cs.cy = extent(rect.top, rect.bottom);
    }
    cs.style = style;
    cs.dwExStyle = exStyle;
    cs.lpszClass = className;
    cs.lpszName = windowName;
    // The override may change any field of cs. What follows reads the style, sizes and title from
    // cs, not from the arguments, so such changes take effect.
    if (!PreCreateWindow(cs))
        return FALSE;
    return CreateWindowFrom(cs, parent, id);
}

BOOL CWnd::CreateWindowFrom(CREATESTRUCT& cs, CWnd* parent, UINT id)
{
    const bool child = cs.style & WS_CHILD;
    QWidget* parentWidget = parent ? parent->GetWidget() : nullptr;
    // Refused before the widget and the handle exist, so there is nothing to undo.
    if (child && !parentWidget)
        return FALSE;
    Qt::WindowFlags flags = child ? Qt::Widget : Qt::Window;
    // WS_CAPTION is made of two bits, one of them WS_BORDER, so the whole mask is compared: a
    // popup with just a border still loses its frame.
    if ((cs.style & WS_POPUP) && (cs.style & WS_CAPTION) != WS_CAPTION)
        flags |= Qt::FramelessWindowHint;
    auto* widget = new WndWidget(this, parentWidget, flags, child && (cs.style & WS_BORDER));

    m_impl->widget = widget;
    // The visible and disabled bits are left out because the widget holds that state; GetStyle
    // adds them back from it.
    m_impl->style = cs.style & ~(WS_VISIBLE | WS_DISABLED);
    m_impl->exStyle = cs.dwExStyle;
    m_impl->id = child ? int(id) : 0;
    m_impl->parent = cs.hwndParent;
    // The handle is entered in the table before OnCreate runs, so the handler can already look
    // this window up and create children in it.
    m_hWnd = newHandle();
    handleTable()[m_hWnd] = this;

    widget->setWindowTitle(QString::fromUtf8(cs.lpszName ? cs.lpszName : ""));
    widget->setEnabled(!(cs.style & WS_DISABLED));
    // A default width means 640 by 480 with no position set. A default x alone keeps the given
    // size and leaves the position unset. Otherwise both are applied.
    if (cs.cx == CW_USEDEFAULT)
        widget->resize(kDefaultWidth, kDefaultHeight);
    else if (cs.x == CW_USEDEFAULT)
        widget->resize(cs.cx, cs.cy);
    else
        place(widget, cs.x, cs.y, cs.cx, cs.cy);

    // OnCreate may destroy the window, and PostNcDestroy may then delete this object. The handle
    // is copied to a local so that the checks below compare pointers without reading a member.
    HWND self = m_hWnd;
    if (OnCreate(&cs) == -1) {
        // A handler that destroyed the window and then returned -1 has already been through
        // TearDown, which must not run twice.
        if (FromHandle(self) == this)
            TearDown(true);
        return FALSE;
    }
    if (FromHandle(self) != this)
        return FALSE;
    // The window is looked up again after this call too, before the widget is touched.
    SyncClientSize();
    if (FromHandle(self) != this)
        return FALSE;
    if (cs.style & WS_VISIBLE)
        widget->show();
    else if (child)
        widget->hide(); // a child Qt widget would otherwise show with its parent
    return TRUE;
}

BOOL CWnd::DestroyWindow()
{
    // The flag turns away a DestroyWindow made from OnDestroy or from a child's handler while the
    // teardown is under way.
    if (!m_hWnd || m_impl->destroying)
        return FALSE;
    TearDown(true);
    // No member may be read here, since TearDown can end with the object deleted.
    return TRUE;
}

// Handlers first, then the children, then the widget; PostNcDestroy comes
// last because it may delete this object.
void CWnd::TearDown(bool deleteWidget)
{
    Impl& impl = *m_impl;
    impl.destroying = true;
    OnDestroy();

    // Destroying one child can take others in the list with it, so handles are gathered first and
    // each is looked up again just before use. Stored pointers could dangle.
    std::vector<HWND> children;
    for (WndWidget* w : WndWidget::descendants(impl.widget))
        if (w->owner())
            children.push_back(w->owner()->m_hWnd);
    for (HWND h : children)
        if (CWnd* wnd = FromHandle(h))
            wnd->DestroyWindow();

    for (auto& [id, t] : impl.timers)
        DisposeOf(t.timer);
    // Emptied so that a window created later on this object does not find old timers under the
    // same ids.
    impl.timers.clear();
    // This has to come before the handle is erased: ReleaseCapture finds the widget through the
    // table and would otherwise leave Qt's mouse grab in place.
    if (s_capture == m_hWnd)
        ReleaseCapture();
    // The device contexts let go of the client image before it is dropped below.
    for (CDC* dc : impl.attachedDCs)
        dc->DetachImage();
    impl.attachedDCs.clear();

    WndWidget* widget = impl.widget;
    widget->detachOwner();
    impl.widget = nullptr;
    // From here on the handle finds nothing, which is what the checks in CreateWindowFrom and
    // MoveWindow notice.
    handleTable().erase(m_hWnd);
    m_hWnd = nullptr;
    impl.image = QImage();
    impl.clientSize = QSize();
    impl.invalid = QRegion();
    impl.erasePending = false;
    impl.destroying = false;
    if (deleteWidget) {
        widget->hide();
        DisposeOf(widget);
    }
    PostNcDestroy();
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT&)
{
    return TRUE;
}
void CWnd::PostNcDestroy()
{
}

QWidget* CWnd::GetWidget() const
{
    return m_impl->widget;
}

BOOL CWnd::ShowWindow(int cmdShow)
{
    QWidget* w = m_impl->widget;
    if (!w)
        return FALSE;
    // isHidden reads the widget's own flag, so a child that is shown inside a hidden parent counts
    // as visible here. IsWindowVisible also needs the ancestors to be visible.
    const BOOL wasVisible = !w->isHidden();
    const bool topLevel = w->isWindow();
    switch (cmdShow) {
    case SW_HIDE:
        w->hide();
        break;
    case SW_SHOWMAXIMIZED:
        // Maximised, minimised and restored states apply to top-level windows; a child is simply
        // shown.
        topLevel ? w->showMaximized() : w->show();
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        topLevel ? w->showMinimized() : w->show();
        break;
    case SW_RESTORE:
        topLevel ? w->showNormal() : w->show();
        break;
    default:
        w->show();
        break;
    }
    return wasVisible;
}

BOOL CWnd::IsWindowVisible() const
{
    return m_impl->widget && m_impl->widget->isVisible();
}

BOOL CWnd::EnableWindow(BOOL enable)
{
    QWidget* w = m_impl->widget;
    if (!w)
        return FALSE;
    // The result is the earlier disabled state, not the success of the call. A window also reads
    // as disabled when its parent is.
    const BOOL wasDisabled = !w->isEnabled();
    w->setEnabled(enable);
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const
{
    return m_impl->widget && m_impl->widget->isEnabled();
}

DWORD CWnd::GetStyle() const
{
    QWidget* w = m_impl->widget;
    if (!w)
        return 0;
    return m_impl->style | (w->isHidden() ? 0 : WS_VISIBLE) | (w->isEnabled() ? 0 : WS_DISABLED);
}

DWORD CWnd::GetExStyle() const
{
    return m_impl->widget ? m_impl->exStyle : 0;
}

CWnd* CWnd::GetParent() const
{
    // The parent is stored as a handle, so one that has been destroyed reads as null.
    return m_hWnd ? FromHandle(m_impl->parent) : nullptr;
}

int CWnd::GetDlgCtrlID() const
{
    return m_hWnd ? m_impl->id : 0;
}

int CWnd::SetDlgCtrlID(int id)
{
    if (!m_hWnd || !(m_impl->style & WS_CHILD))
        return 0;
    return std::exchange(m_impl->id, id);
}

CWnd* CWnd::GetDlgItem(int id) const
{
    if (!m_hWnd)
        return nullptr;
    for (WndWidget* w : WndWidget::descendants(m_impl->widget)) {
        CWnd* wnd = w->owner();
        // Comparing the parent's handle keeps the search to direct children, passing over
        // grandchildren with the same id. Among equal ids the first one met wins.
        if (wnd && wnd->m_impl->parent == m_hWnd && wnd->m_impl->id == id)
            return wnd;
    }
    return nullptr;
}

void CWnd::SetWindowText(LPCTSTR text)
{
    if (m_impl->widget)
        m_impl->widget->setWindowTitle(QString::fromUtf8(text ? text : ""));
}

void CWnd::GetWindowText(CString& text) const
{
    text = m_impl->widget ? FromQString(m_impl->widget->windowTitle()) : CString();
}

int CWnd::GetWindowText(LPTSTR buffer, int maxCount) const
{
    if (!buffer || maxCount <= 0)
        return 0;
    CString text;
    GetWindowText(text);
    // One byte is kept for the terminator: with maxCount 5, "Window" is copied as "Wind" and 4 is
    // returned.
    const int n = std::min(text.GetLength(), maxCount - 1);
    std::memcpy(buffer, text.GetString(), std::size_t(n));
    buffer[n] = '\0';
    return n;
}

int CWnd::GetWindowTextLength() const
{
    CString text;
    GetWindowText(text);
    return text.GetLength();
}

void CWnd::GetClientRect(LPRECT rect) const
{
    if (!rect)
        return;
    const QSize size = m_hWnd ? m_impl->widget->clientArea().size() : QSize(0, 0);
    *rect = CRect(0, 0, size.width(), size.height());
}

void CWnd::GetWindowRect(LPRECT rect) const
{
    QWidget* w = m_impl->widget;
    if (!rect)
        return;
    if (!w) {
        *rect = CRect();
        return;
    }
    // A top-level window is measured with its title bar and borders, a child by its whole widget.
    // Right and bottom are computed as start plus size because QRect's own are one less: left 10
    // and width 100 give right 110.
    const QRect frame
        = w->isWindow() ? w->frameGeometry() : QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
    *rect = CRect(
        frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height());
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint)
{
    WndWidget* w = m_impl->widget;
    if (!w)
        return;
    place(w, x, y, width, height);
    // The handle is copied because the window may be gone once SyncClientSize returns;
    // UpdateWindow is then skipped.
    HWND self = m_hWnd;
    SyncClientSize();
    if (repaint && FromHandle(self) == this)
        UpdateWindow();
}

void CWnd::MoveWindow(LPCRECT rect, BOOL repaint)
{
    if (rect)
        MoveWindow(rect->left, rect->top, extent(rect->left, rect->right),
            extent(rect->top, rect->bottom), repaint);
}

void CWnd::ClientToScreen(LPPOINT point) const
{
    if (!point || !m_hWnd)
        return;
    WndWidget* w = m_impl->widget;
    const QPoint p = w->mapToGlobal(w->clientArea().topLeft() + QPoint(point->x, point->y));
    *point = CPoint(p.x(), p.y());
}

void CWnd::ClientToScreen(LPRECT rect) const
{
    if (!rect)
        return;
    // The client origin's place on the screen is the offset for both corners, so the rectangle
    // keeps its size.
    CPoint offset;
    ClientToScreen(&offset);
    shift(*rect, offset);
}

void CWnd::ScreenToClient(LPPOINT point) const
{
    if (!point || !m_hWnd)
        return;
    WndWidget* w = m_impl->widget;
    const QPoint p = w->mapFromGlobal(QPoint(point->x, point->y)) - w->clientArea().topLeft();
    *point = CPoint(p.x(), p.y());
}

void CWnd::ScreenToClient(LPRECT rect) const
{
    if (!rect)
        return;
    // This is the screen origin seen from the client area: with the client area at (100, 50) on
    // the screen the offset is (-100, -50).
    CPoint offset;
    ScreenToClient(&offset);
    shift(*rect, offset);
}

CWnd* CWnd::SetFocus()
{
    CWnd* previous = GetFocus();
    if (QWidget* w = m_impl->widget) {
        // As on the desktop, the focus brings its window forward. Asked even
        // of the active window: an activation still on its way (a ribbon
        // shown just before) would otherwise take the focus back when it
        // arrives.
        if (w->isVisible())
            w->activateWindow();
        w->setFocus(Qt::OtherFocusReason);
    }
    return previous;
}

CWnd* CWnd::GetFocus()
{
    // A Qt control hosted inside a window (a dialog's edit field) counts as
    // that window.
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (auto* wnd = dynamic_cast<WndWidget*>(w))
            return wnd->owner();
    return nullptr;
}

CWnd* CWnd::SetCapture()
{
    CWnd* previous = GetCapture();
    if (!m_hWnd || previous == this)
        return previous;
    // The earlier window's grab is ended first, while the table and s_capture still lead to its
    // widget.
    ReleaseCapture();
    // Qt grabs only for visible widgets; while a button is down it routes
    // the mouse to the pressed widget anyway.
    if (m_impl->widget->isVisible())
        m_impl->widget->grabMouse();
    // Recorded even when no grab was made, so GetCapture names this window either way.
    s_capture = m_hWnd;
    return previous;
}

CWnd* CWnd::GetCapture()
{
    return FromHandle(s_capture);
}

BOOL ReleaseCapture()
{
    // The grab is released only if this widget holds it: SetCapture makes none for an invisible
    // window, and another widget may have taken it since.
    if (CWnd* wnd = CWnd::GetCapture())
        if (QWidget::mouseGrabber() == wnd->GetWidget())
            wnd->GetWidget()->releaseMouse();
    s_capture = nullptr;
    return TRUE;
}
