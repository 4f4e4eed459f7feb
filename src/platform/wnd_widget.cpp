// The widget behind every CWnd: the one place where Qt events become the
// window's handlers and its image reaches the screen.
#include "platform/wnd_widget.h"

#include "platform/tablet.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QTabletEvent>
#include <QThread>
#include <QWheelEvent>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

int s_depth = 0;
// The window and client point of the last mouse move told to a window. A
// window that appears under a still pointer hears of no move from Qt, yet a
// window is always told where the pointer is before a button goes down
// there, and the drawing view takes its press point from the moves.
QPointer<QWidget> s_moveTarget;
QPoint s_movePoint;
// The window that last lost the focus, for the next OnSetFocus.
HWND s_lastFocus = nullptr;

// Counts a handler call in progress, so that windows destroyed from inside
// one keep their widget until the event is finished with it.
class Delivery {
public:
    Delivery() { ++s_depth; }
    ~Delivery();
    Delivery(const Delivery&) = delete;
    Delivery& operator=(const Delivery&) = delete;
};

QEvent::Type paintRequestType()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

class MessageEvent : public QEvent {
public:
    MessageEvent(UINT m, WPARAM w, LPARAM l)
        : QEvent(type())
        , message(m)
        , wParam(w)
        , lParam(l)
    {
    }

    static QEvent::Type type()
    {
        static const auto type = QEvent::Type(QEvent::registerEventType());
        return type;
    }

    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

UINT mouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    return (buttons & Qt::LeftButton ? MK_LBUTTON : 0)
        | (buttons & Qt::RightButton ? MK_RBUTTON : 0)
        | (buttons & Qt::MiddleButton ? MK_MBUTTON : 0)
        | (modifiers & Qt::ShiftModifier ? MK_SHIFT : 0)
        | (modifiers & Qt::ControlModifier ? MK_CONTROL : 0);
}

enum ButtonAction { Down, Up, DoubleClick };

// Milliseconds on a steady clock, wrapping like the system tick count.
DWORD tickCount()
{
    using namespace std::chrono;
    return DWORD(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace

// The work the handlers running have left, in the order it was queued, and
// the work being run now (work destroyed meanwhile is struck out).
struct LoopTurnQueue {
    static LoopTurnQueue& instance()
    {
        static LoopTurnQueue queue;
        return queue;
    }

    // A loop run inside a handler runs the queue as each of its turns
    // begins: the dispatcher says `awake` as a turn that does not wait
    // begins (processEvents) and `aboutToBlock` before one that may wait.
    bool watchLoop()
    {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app || QThread::currentThread() != app->thread())
            return false;
        QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
        if (!dispatcher)
            return false;
        if (dispatcher != watched) {
            QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, dispatcher,
                [] { LoopTurnQueue::instance().run(); });
            QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher,
                [] { LoopTurnQueue::instance().run(); });
            watched = dispatcher;
        }
        return true;
    }

    void run()
    {
        if (waiting.empty())
            return;
        std::vector<LoopTurnWork*> now;
        now.swap(waiting);
        std::vector<LoopTurnWork*>* outer = std::exchange(running, &now);
        for (LoopTurnWork*& work : now) {
            LoopTurnWork* w = std::exchange(work, nullptr);
            if (!w)
                continue;
            w->m_queued = false;
            w->RunAtLoopTurn();
        }
        running = outer;
        // The queue keeps its room.
        if (waiting.empty()) {
            now.clear();
            waiting.swap(now);
        }
    }

    void strike(LoopTurnWork* work)
    {
        std::erase(waiting, work);
        if (running)
            std::replace(
                running->begin(), running->end(), work, static_cast<LoopTurnWork*>(nullptr));
    }

    std::vector<LoopTurnWork*> waiting;
    std::vector<LoopTurnWork*>* running = nullptr;
    QPointer<QAbstractEventDispatcher> watched;
};

LoopTurnWork::~LoopTurnWork()
{
    if (m_queued)
        LoopTurnQueue::instance().strike(this);
}

bool LoopTurnWork::QueueWhileHandling()
{
    if (s_depth == 0)
        return false;
    if (m_queued)
        return true;
    LoopTurnQueue& queue = LoopTurnQueue::instance();
    if (!queue.watchLoop())
        return false;
    m_queued = true;
    queue.waiting.push_back(this);
    return true;
}

namespace {

// The outermost handler is done: what it left runs now.
void LeaveHandler()
{
    if (--s_depth == 0)
        LoopTurnQueue::instance().run();
}

} // namespace

HandlerScope::HandlerScope()
{
    ++s_depth;
}
HandlerScope::~HandlerScope()
{
    LeaveHandler();
}

Delivery::~Delivery()
{
    LeaveHandler();
}

bool WndWidget::delivering()
{
    return s_depth > 0;
}

// Without Q_OBJECT (which moc cannot parse with these headers) findChildren
// cannot tell window widgets from others.
std::vector<WndWidget*> WndWidget::descendants(const QWidget* parent)
{
    std::vector<WndWidget*> result;
    for (QWidget* w : parent->findChildren<QWidget*>())
        if (auto* wnd = dynamic_cast<WndWidget*>(w))
            result.push_back(wnd);
    return result;
}

void DisposeOf(QObject* object)
{
    if (WndWidget::delivering())
        object->deleteLater();
    else
        delete object;
}

WndWidget::WndWidget(CWnd* owner, QWidget* parent, Qt::WindowFlags flags, bool border)
    : QWidget(parent, flags)
    , m_owner(owner)
    , m_border(border)
{
    // Everything on screen comes from the image; Qt must not clear first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    // A hovering pen moves as the mouse does, for an open tablet context.
    setAttribute(Qt::WA_TabletTracking);
    setFocusPolicy(Qt::ClickFocus);
}

// A widget deleted by its Qt parent takes its window with it.
WndWidget::~WndWidget()
{
    if (m_owner)
        m_owner->TearDown(false);
}

QRect WndWidget::clientArea() const
{
    const int b = m_border ? 1 : 0;
    const QRect inside = rect().adjusted(
        b + m_margins.left(), b + m_margins.top(), -b - m_margins.right(), -b - m_margins.bottom());
    return inside.isValid() ? inside : QRect(b + m_margins.left(), b + m_margins.top(), 0, 0);
}

void WndWidget::setClientMargins(const QMargins& margins)
{
    if (margins == m_margins)
        return;
    m_margins = margins;
    update();
    if (m_owner) {
        Delivery d;
        m_owner->SyncClientSize();
    }
}

CPoint WndWidget::clientPoint(QPointF widgetPoint) const
{
    const QPoint p = widgetPoint.toPoint() - clientArea().topLeft();
    return CPoint(p.x(), p.y());
}

void WndWidget::requestPaint()
{
    if (m_paintRequested)
        return;
    m_paintRequested = true;
    if (!QueueWhileHandling())
        RunAtLoopTurn();
}

void WndWidget::RunAtLoopTurn()
{
    // Painted meanwhile: nothing to ask for.
    if (!m_owner || m_owner->m_impl->invalid.isEmpty()) {
        m_paintRequested = false;
        return;
    }
    // Low priority: like WM_PAINT, painting waits for the messages already
    // posted.
    QCoreApplication::postEvent(this, new QEvent(paintRequestType()), Qt::LowEventPriority);
}

void WndWidget::postMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    QCoreApplication::postEvent(this, new MessageEvent(message, wParam, lParam));
}

void WndWidget::deliverTimer(UINT_PTR id)
{
    CWnd* wnd = m_owner;
    if (!wnd)
        return;
    auto it = wnd->m_impl->timers.find(id);
    if (it == wnd->m_impl->timers.end())
        return;
    Delivery d;
    if (TIMERPROC proc = it->second.proc)
        proc(wnd->m_hWnd, WM_TIMER, id, tickCount());
    else
        wnd->WindowProc(WM_TIMER, id, 0);
}

bool WndWidget::event(QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
        if (key(static_cast<QKeyEvent*>(event)))
            return true;
    } else if (type == MessageEvent::type()) {
        auto* m = static_cast<MessageEvent*>(event);
        if (m_owner) {
            Delivery d;
            m_owner->WindowProc(m->message, m->wParam, m->lParam);
        }
        return true;
    } else if (type == paintRequestType()) {
        m_paintRequested = false;
        if (m_owner) {
            Delivery d;
            m_owner->DeliverPaint();
        }
        return true;
    }
    return QWidget::event(event);
}

// Where Qt paints the widget on a 32-bit image of its own kind at one device
// pixel a pixel (a window's backing store) with no painter open on it, the
// client image's rows are copied there: what a painter's drawImage does,
// without the painter. Anywhere else (a grab, a render through a painter, a
// scaled screen) the painter draws.
bool WndWidget::copyImageToDevice(const QRegion& region)
{
    QPoint offset;
    QPaintDevice* device = redirected(&offset);
    if (!device || sharedPainter() || device->devType() != QInternal::Image
        || device->paintingActive())
        return false;
    QImage& target = *static_cast<QImage*>(device);
    const QImage& image = m_owner->m_impl->image;
    if (target.format() != QImage::Format_RGB32 || target.devicePixelRatio() != 1.0
        || (!image.isNull() && image.format() != QImage::Format_RGB32))
        return false;
    // Device point = widget point - offset.
    const QPoint origin = clientArea().topLeft();
    const QPoint shift = origin - offset;
    for (const QRect& r : region) {
        const QRect source = r.translated(-origin) & image.rect();
        if (!source.isEmpty() && !target.rect().contains(source.translated(shift)))
            return false;
    }
    for (const QRect& r : region) {
        const QRect source = r.translated(-origin) & image.rect();
        if (source.isEmpty())
            continue;
        const QPoint at = source.topLeft() + shift;
        const std::size_t bytes = std::size_t(source.width()) * 4;
        for (int y = 0; y < source.height(); ++y)
            std::memcpy(target.scanLine(at.y() + y) + std::size_t(at.x()) * 4,
                image.constScanLine(source.top() + y) + std::size_t(source.left()) * 4, bytes);
    }
    return true;
}

void WndWidget::paintEvent(QPaintEvent* event)
{
    const QRegion& region = event->region();
    // A region inside the border (the damaged rectangles of a drawing)
    // leaves it alone.
    const bool border = m_border && !rect().adjusted(1, 1, -1, -1).contains(region.boundingRect());
    QRegion margins;
    if (!m_margins.isNull()) {
        // The corner between two scroll bars, and whatever else of the
        // margins the bars leave uncovered.
        const QRect inside = m_border ? rect().adjusted(1, 1, -1, -1) : rect();
        margins = (QRegion(inside) - QRegion(clientArea())) & region;
    }
    if (!border && margins.isEmpty() && m_owner && copyImageToDevice(region))
        return;
    QPainter painter(this);
    // The painter keeps to the region.
    if (border) {
        painter.setPen(Qt::black);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    for (const QRect& r : margins)
        painter.fillRect(r, palette().window());
    if (!m_owner)
        return;
    const QImage& image = m_owner->m_impl->image;
    const QPoint origin = clientArea().topLeft();
    for (const QRect& r : event->region()) {
        const QRect source = r.translated(-origin) & image.rect();
        if (!source.isEmpty())
            painter.drawImage(source.topLeft() + origin, image, source);
    }
}

void WndWidget::resizeEvent(QResizeEvent*)
{
    if (m_owner) {
        Delivery d;
        m_owner->SyncClientSize();
    }
}

void WndWidget::showEvent(QShowEvent*)
{
    if (m_owner && !m_owner->m_impl->invalid.isEmpty())
        requestPaint();
}

void WndWidget::closeEvent(QCloseEvent* event)
{
    // Whether the window goes is up to its WM_CLOSE handler.
    event->ignore();
    if (m_owner) {
        Delivery d;
        m_owner->WindowProc(WM_CLOSE, 0, 0);
    }
}

void WndWidget::focusInEvent(QFocusEvent*)
{
    if (m_owner) {
        Delivery d;
        m_owner->OnSetFocus(CWnd::FromHandle(std::exchange(s_lastFocus, nullptr)));
    }
}

void WndWidget::focusOutEvent(QFocusEvent*)
{
    if (!m_owner)
        return;
    s_lastFocus = m_owner->m_hWnd;
    CWnd* next = CWnd::GetFocus();
    Delivery d;
    m_owner->OnKillFocus(next == m_owner ? nullptr : next);
}

void WndWidget::mousePressEvent(QMouseEvent* event)
{
    mouseButton(event, Down);
}
void WndWidget::mouseReleaseEvent(QMouseEvent* event)
{
    mouseButton(event, Up);
}
void WndWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    mouseButton(event, DoubleClick);
}

void WndWidget::mouseButton(QMouseEvent* event, int action)
{
    using Handler = void (CWnd::*)(UINT, CPoint);
    static constexpr Handler left[]
        = { &CWnd::OnLButtonDown, &CWnd::OnLButtonUp, &CWnd::OnLButtonDblClk };
    static constexpr Handler right[]
        = { &CWnd::OnRButtonDown, &CWnd::OnRButtonUp, &CWnd::OnRButtonDblClk };
    // Middle double clicks arrive as a second press.
    static constexpr Handler middle[]
        = { &CWnd::OnMButtonDown, &CWnd::OnMButtonUp, &CWnd::OnMButtonDown };
    const Handler* handlers = event->button() == Qt::LeftButton ? left
        : event->button() == Qt::RightButton                    ? right
        : event->button() == Qt::MiddleButton                   ? middle
                                                                : nullptr;
    if (!m_owner || !handlers) {
        event->ignore();
        return;
    }
    NoteMessageTime(ULONG(event->timestamp()));
    Delivery d;
    const QPoint at = event->position().toPoint();
    if (action == Down && (s_moveTarget != this || s_movePoint != at)) {
        s_moveTarget = this;
        s_movePoint = at;
        m_owner->OnMouseMove(mouseFlags(event->buttons() & ~event->button(), event->modifiers()),
            clientPoint(event->position()));
        if (!m_owner)
            return;
    }
    (m_owner->*handlers[action])(
        mouseFlags(event->buttons(), event->modifiers()), clientPoint(event->position()));
}

void WndWidget::mouseMoveEvent(QMouseEvent* event)
{
    NotePointerMoved(event->globalPosition().toPoint());
    s_moveTarget = this;
    s_movePoint = event->position().toPoint();
    if (!m_owner)
        return;
    Delivery d;
    m_owner->OnMouseMove(
        mouseFlags(event->buttons(), event->modifiers()), clientPoint(event->position()));
}

// A tablet event an open context takes becomes a packet; otherwise Qt
// turns it into a mouse event.
void WndWidget::tabletEvent(QTabletEvent* event)
{
    event->setAccepted(TabletTakeEvent(*event));
}

void WndWidget::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    if (!m_owner || delta == 0) {
        event->ignore();
        return;
    }
    Delivery d;
    const QPoint screen = event->globalPosition().toPoint();
    const BOOL handled = m_owner->OnMouseWheel(mouseFlags(event->buttons(), event->modifiers()),
        short(std::clamp(delta, -32768, 32767)), CPoint(screen.x(), screen.y()));
    // Unhandled, the wheel goes on to the parent as DefWindowProc would send it.
    event->setAccepted(handled);
}

// Key-down and key-up become OnKeyDown/OnKeyUp (the Sys variants with Alt),
// then the typed text becomes one OnChar per code point. Qt repeats a held key
// as release/press pairs; Windows only repeats the key-down.
bool WndWidget::key(QKeyEvent* event)
{
    CWnd* wnd = m_owner;
    if (!wnd || !isEnabled())
        return false;
    const bool down = event->type() == QEvent::KeyPress;
    if (!down && event->isAutoRepeat())
        return true;
    const Qt::KeyboardModifiers mods = event->modifiers();
    const UINT vk = VirtualKeyFromQtKey(event->key(), mods & Qt::KeypadModifier);
    const bool alt = (mods & Qt::AltModifier) && !(mods & Qt::ControlModifier);
    const bool sys = alt || vk == VK_F10 || vk == VK_MENU;
    const UINT flags = (alt ? KF_ALTDOWN : 0) | (down ? 0 : KF_UP)
        | (!down || event->isAutoRepeat() ? KF_REPEAT : 0);
    if (vk)
        NoteKeyState(vk, down);

    Delivery d;
    if (vk) {
        using Handler = void (CWnd::*)(UINT, UINT, UINT);
        const Handler handler = down ? (sys ? &CWnd::OnSysKeyDown : &CWnd::OnKeyDown)
                                     : (sys ? &CWnd::OnSysKeyUp : &CWnd::OnKeyUp);
        (wnd->*handler)(vk, 1, flags);
    }
    if (down && vk != VK_DELETE)
        chars(wnd, event, sys, flags);
    return true;
}

// Control with a letter types the control code, as on Windows.
void WndWidget::chars(CWnd* wnd, QKeyEvent* event, bool sys, UINT flags)
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool control = (mods & Qt::ControlModifier) && !(mods & Qt::AltModifier);
    for (char32_t c : event->text().toUcs4()) {
        if (m_owner != wnd)
            return;
        UINT code = c;
        if (control && ((code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z')))
            code &= 0x1F;
        (wnd->*(sys ? &CWnd::OnSysChar : &CWnd::OnChar))(code, 1, flags);
    }
}

UINT VirtualKeyFromQtKey(int key, bool keypad)
{
    if (keypad) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9)
            return VK_NUMPAD0 + UINT(key - Qt::Key_0);
        switch (key) {
        case Qt::Key_Asterisk:
            return VK_MULTIPLY;
        case Qt::Key_Plus:
            return VK_ADD;
        case Qt::Key_Minus:
            return VK_SUBTRACT;
        case Qt::Key_Period:
        case Qt::Key_Comma:
            return VK_DECIMAL;
        case Qt::Key_Slash:
            return VK_DIVIDE;
        default:
            break;
        }
    }
    // Letters and digits share their codes with Qt.
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return UINT(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return VK_F1 + UINT(key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Clear:
        return VK_CLEAR;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
        return VK_MENU;
    case Qt::Key_Pause:
        return VK_PAUSE;
    case Qt::Key_CapsLock:
        return VK_CAPITAL;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Print:
        return VK_SNAPSHOT;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Delete:
        return VK_DELETE;
    case Qt::Key_Help:
        return VK_HELP;
    case Qt::Key_Meta:
        return VK_LWIN;
    case Qt::Key_Menu:
        return VK_APPS;
    case Qt::Key_NumLock:
        return VK_NUMLOCK;
    case Qt::Key_ScrollLock:
        return VK_SCROLL;
    // Shifted symbols report the key they are on (US layout).
    case Qt::Key_ParenRight:
        return '0';
    case Qt::Key_Exclam:
        return '1';
    case Qt::Key_At:
        return '2';
    case Qt::Key_NumberSign:
        return '3';
    case Qt::Key_Dollar:
        return '4';
    case Qt::Key_Percent:
        return '5';
    case Qt::Key_AsciiCircum:
        return '6';
    case Qt::Key_Ampersand:
        return '7';
    case Qt::Key_Asterisk:
        return '8';
    case Qt::Key_ParenLeft:
        return '9';
    case Qt::Key_Semicolon:
    case Qt::Key_Colon:
        return VK_OEM_1;
    case Qt::Key_Equal:
    case Qt::Key_Plus:
        return VK_OEM_PLUS;
    case Qt::Key_Comma:
    case Qt::Key_Less:
        return VK_OEM_COMMA;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        return VK_OEM_MINUS;
    case Qt::Key_Period:
    case Qt::Key_Greater:
        return VK_OEM_PERIOD;
    case Qt::Key_Slash:
    case Qt::Key_Question:
        return VK_OEM_2;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde:
        return VK_OEM_3;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft:
        return VK_OEM_4;
    case Qt::Key_Backslash:
    case Qt::Key_Bar:
        return VK_OEM_5;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight:
        return VK_OEM_6;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl:
        return VK_OEM_7;
    default:
        return 0;
    }
}
