// Inside of the window layer: the widget that stands for a CWnd and turns Qt
// events into its handlers, and the state a CWnd keeps. Not for code above
// the platform layer.
#pragma once

#include "platform/wnd.h"

#include <QImage>
#include <QMargins>
#include <QRegion>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QTimer;

// Virtual-key code of a Qt key (`keypad`: the key is on the numeric keypad);
// 0 for keys that have none.
UINT VirtualKeyFromQtKey(int key, bool keypad);

// Marks the state of every key the windows see go down or up, for GetKeyState.
void NoteKeyState(UINT vk, bool down);

// The real pointer moved to `global` (screen coordinates) over a window; the
// stand-in pointer of SetCursorPos is no longer needed.
void NotePointerMoved(QPoint global);

// Deletes `object` now, or once control is back in the event loop when a
// window handler is running (the object may be the one whose event or signal
// is being handled).
void DisposeOf(QObject* object);

// Marks a window handler as running for as long as it lives, so that a window
// destroyed from inside the handler keeps its widget until the event is done.
// For code outside WndWidget that calls handlers from Qt signals and events.
class HandlerScope {
public:
    HandlerScope();
    ~HandlerScope();
    HandlerScope(const HandlerScope&) = delete;
    HandlerScope& operator=(const HandlerScope&) = delete;
};

// Work that a window handler leaves for when it is done: it runs once, as the
// outermost handler running returns to Qt, or as a turn of an event loop the
// handler runs begins (a modal box), whichever comes first. A handler that
// changes a thing several times, or sets it and puts it back, leaves one
// piece of work and posts nothing for it (every posted event is one more
// wake-up of the loop). The work leaves the queue when it is destroyed.
class LoopTurnWork {
public:
    LoopTurnWork() = default;
    LoopTurnWork(const LoopTurnWork&) = delete;
    LoopTurnWork& operator=(const LoopTurnWork&) = delete;
    virtual ~LoopTurnWork();

    // Inside a window handler: queues the work (once, however often asked
    // before it runs) and answers true. Outside one (a handler Qt calls
    // without a window's, a test's own call), or on another thread, false:
    // the caller goes its own way.
    bool QueueWhileHandling();

protected:
    virtual void RunAtLoopTurn() = 0;

private:
    friend struct LoopTurnQueue;
    bool m_queued = false;
};

struct CWnd::Impl {
    WndWidget* widget = nullptr;
    QImage image;
    // What a paint draws on, kept from paint to paint so that a paint copies
    // only the part of the picture it repaints.
    QImage paintScratch;
    QSize clientSize;
    QRegion invalid;
    bool erasePending = false;
    bool destroying = false;
    int paintsBegun = 0;
    COLORREF background = RGB(255, 255, 255);
    DWORD style = 0;
    DWORD exStyle = 0;
    int id = 0;
    HWND parent = nullptr;
    struct Timer {
        QTimer* timer;
        TIMERPROC proc;
    };
    std::map<UINT_PTR, Timer> timers;
    std::vector<CDC*> attachedDCs; // client DCs drawing into `image`, and a paint's
    // Set while a paint draws straight on `image`: moves the paint onto a
    // picture of its own. Whatever else would draw on, move or replace the
    // image while it paints runs it first (LeavePicture).
    std::function<void()> leavePicture;
    std::vector<std::unique_ptr<CDC>> issuedDCs; // handed out by GetDC
};

class WndWidget : public QWidget, private LoopTurnWork {
public:
    WndWidget(CWnd* owner, QWidget* parent, Qt::WindowFlags flags, bool border);
    ~WndWidget() override;

    CWnd* owner() const { return m_owner; }
    // The window is going: events from now on are dropped.
    void detachOwner() { m_owner = nullptr; }
    // Client area in widget coordinates (inside the border, if any, and
    // outside the space kept by the client margins).
    QRect clientArea() const;
    // Space along the inside of the border that is not client area (where a
    // view keeps its scroll bars); the window is resized to match.
    void setClientMargins(const QMargins& margins);
    QMargins clientMargins() const { return m_margins; }
    // The client image of `wnd`, for the marks drawn over it.
    static QImage& clientImage(CWnd& wnd) { return wnd.m_impl->image; }
    // Asks for a paint delivery from the event loop (at most one waiting).
    // Asked inside a window handler, the request is posted once the handler
    // is done, and only if the window still has something to paint then: a
    // paint the handler delivers itself (UpdateWindow) needs none.
    void requestPaint();
    void postMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void deliverTimer(UINT_PTR id);

    // Whether a window handler is running (called from one of the widgets).
    static bool delivering();
    // The window widgets inside `parent`, parents before their children.
    static std::vector<WndWidget*> descendants(const QWidget* parent);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    // Tablet events go to an open tablet context (platform/tablet.h) first.
    void tabletEvent(QTabletEvent* event) override;

private:
    void RunAtLoopTurn() override;
    // Copies the client image's part of `region` straight onto the device
    // Qt paints the widget on, where no painter is needed for it; false
    // (nothing copied) where one is.
    bool copyImageToDevice(const QRegion& region);
    void mouseButton(QMouseEvent* event, int kind);
    bool key(QKeyEvent* event);
    void chars(CWnd* wnd, QKeyEvent* event, bool sys, UINT flags);
    CPoint clientPoint(QPointF widgetPoint) const;

    CWnd* m_owner;
    bool m_border;
    bool m_paintRequested = false;
    QMargins m_margins;
};

// A mark drawn in XOR over a window's client image that is not part of the
// picture: the caret, the stand-in mouse pointer. Drawn twice it leaves the
// image as it was, so it is taken off while anything else draws into the
// image (a paint, a client DC, a resize, a scroll) and put back afterwards;
// drawing can then never mix with it.
class XorMark {
public:
    XorMark();
    ~XorMark();
    XorMark(const XorMark&) = delete;
    XorMark& operator=(const XorMark&) = delete;

    // Moves the mark to window `wnd`, with the mask's top-left at client
    // point `at`. The mask's opaque pixels are the ones inverted.
    void Place(HWND wnd, QPoint at, const QImage& mask);
    // Puts the mark on the image or takes it off.
    void Show(bool on);
    bool IsShown() const { return m_wanted; }
    HWND Window() const { return m_wnd; }
    QRect Rect() const { return QRect(m_at, m_mask.size()); }

    // While a window is held (holds nest), its marks stay off its image.
    static void Hold(HWND wnd);
    static void Release(HWND wnd);

private:
    void Invert();

    HWND m_wnd = nullptr;
    QPoint m_at;
    QImage m_mask;
    bool m_wanted = false;
    bool m_drawn = false;
};

// Holds a window's marks off its image for a scope.
class XorMarkHold {
public:
    explicit XorMarkHold(HWND wnd)
        : m_wnd(wnd)
    {
        XorMark::Hold(m_wnd);
    }
    ~XorMarkHold() { XorMark::Release(m_wnd); }
    XorMarkHold(const XorMarkHold&) = delete;
    XorMarkHold& operator=(const XorMarkHold&) = delete;

private:
    HWND m_wnd;
};
