// CView and CScrollView: the document's windows, their scroll bars and the
// scrolling of the picture.
#include "platform/view.h"

#include "platform/splitter.h"

#include "platform/caret.h"
#include "platform/cursor.h"
#include "platform/known_cast.h"
#include "platform/wnd_widget.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>

// Keeps each scroll bar's range, page and position in the view's own state and lets the Qt bars
// show it and report clicks. A click becomes a WM_HSCROLL or WM_VSCROLL message; the handler picks
// the new position and stores it through SetScrollInfo, which updates the Qt bar. Under a
// splitter, BarState may lead to a bar shared by several panes instead. CScrollView builds on
// this: it holds the picture's sizes in device units, UpdateBars derives ranges and visibility
// from them and the window's size, and OnPrepareDC shifts drawing by the position.
IMPLEMENT_DYNAMIC(CView, CViewBase)
IMPLEMENT_DYNAMIC(CScrollView, CView)

// One bar's state is ours; the Qt bar only shows it. Qt moves a bar itself
// when it is clicked, which a program's bar never does: the click is handed
// to the window and the bar goes where the window puts it.
struct CView::ScrollBars {
    using Bar = ScrollBarState;
    // Indexed by SB_HORZ and SB_VERT, so these must stay 0 and 1.
    std::array<Bar, 2> bars;
    QObject* watch = nullptr;
    // The splitter's bars this view answered last (the scroll position is
    // read many times a click), with what the answer depends on: the
    // splitters' arrangement as counted by CSplitterWnd::PaneBarsEpoch, the
    // window and its id (its row and column). Epoch 0: nothing noted yet.
    struct SharedSeen {
        std::uint64_t epoch = 0;
        HWND window = nullptr;
        int id = 0;
        std::array<ScrollBarState*, 2> bars {};
    } shared;
};

namespace {

// Watches the view's widget and its bars: lays the bars out again when the
// widget changes size, and asks the view for the pointer's shape before the
// mouse moves or presses over it.
class ViewWatch : public QObject {
public:
    ViewWatch(QObject* parent, HWND view)
        : QObject(parent)
        , m_view(view)
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A handle, not a pointer: the view is looked up for each event that matters, and the event is
    // left alone when the lookup finds none.
    HWND m_view;
};

int scrollBarExtent(const QWidget* widget)
{
    return widget->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, widget);
}

// Packs one code per direction, horizontal in the low byte and vertical in the next; OnScroll
// takes them apart with LOBYTE and HIBYTE.
constexpr UINT scrollCodes(BYTE horizontal, BYTE vertical)
{
    return UINT(horizontal) | (UINT(vertical) << 8);
}

// The highest position at which a whole page still fits: range 0..99 with page 20 gives 80,
// showing 80..99. A page larger than the range gives `min`, and page 0 gives `max`. The
// subtraction is done in 64 bits because the page is unsigned.
int limitOf(int min, int max, UINT page)
{
    return int(std::max<std::int64_t>(min, page > 0 ? std::int64_t(max) - page + 1 : max));
}

} // namespace

CView::CView()
    : m_bars(std::make_unique<ScrollBars>())
{
}

// Defaulted here, where ScrollBars is a complete type, as the unique_ptr needs to delete it.
CView::~CView() = default;

// Hands out changeable state from a const view, which lets SharedScrollBar refresh its notes while
// a position is merely being read.
CView::ScrollBars& CView::Bars() const
{
    return *m_bars;
}

ScrollBarState* CView::SharedScrollBar(int bar) const
{
    if (!m_hWnd || (bar != SB_HORZ && bar != SB_VERT))
        return nullptr;
    ScrollBars::SharedSeen& seen = Bars().shared;
    const std::uint64_t epoch = CSplitterWnd::PaneBarsEpoch();
    const int id = GetDlgCtrlID();
    // Both directions are looked up together, so one set of keys covers the pair. A parent that is
    // no splitter is noted as two nulls, which saves the cast next time as well.
    if (seen.epoch != epoch || seen.window != m_hWnd || seen.id != id) {
        auto* splitter = dynamic_cast<CSplitterWnd*>(GetParent());
        for (int which : { SB_HORZ, SB_VERT })
            seen.bars[std::size_t(which)]
                = splitter ? splitter->GetSharedScrollBar(this, which) : nullptr;
        seen.epoch = epoch;
        seen.window = m_hWnd;
        seen.id = id;
    }
    return seen.bars[std::size_t(bar)];
}

// `bar` must be SB_HORZ or SB_VERT, since it indexes a two-element array; the callers test it
// first. A shared bar wins over the view's own.
ScrollBarState& CView::BarState(int bar) const
{
    if (ScrollBarState* shared = SharedScrollBar(bar))
        return *shared;
    return Bars().bars[std::size_t(bar)];
}

// The same codes serve both directions; the message they travel in tells which bar moved. UINT(-1)
// stands for an action that sends no message.
UINT ScrollCodeOfSliderAction(int action)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        return SB_LINEDOWN;
    case QAbstractSlider::SliderSingleStepSub:
        return SB_LINEUP;
    case QAbstractSlider::SliderPageStepAdd:
        return SB_PAGEDOWN;
    case QAbstractSlider::SliderPageStepSub:
        return SB_PAGEUP;
    case QAbstractSlider::SliderToMinimum:
        return SB_TOP;
    case QAbstractSlider::SliderToMaximum:
        return SB_BOTTOM;
    case QAbstractSlider::SliderMove:
        return SB_THUMBTRACK;
    default:
        return UINT(-1);
    }
}

int CView::OnCreate(LPCREATESTRUCT cs)
{
    if (CViewBase::OnCreate(cs) == -1)
        return -1;
    // Made before any bar is shown: ShowScrollBar installs the watch when it creates a bar, and it
    // creates each bar once. As a child of the widget, the watch is deleted with it.
    m_bars->watch = new ViewWatch(GetWidget(), m_hWnd);
    GetWidget()->installEventFilter(m_bars->watch);
    if (cs->style & WS_HSCROLL)
        ShowScrollBar(SB_HORZ, TRUE);
    if (cs->style & WS_VSCROLL)
        ShowScrollBar(SB_VERT, TRUE);
    return 0;
}

LRESULT CView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_HSCROLL:
        OnHScroll(LOWORD(DWORD(wParam)), HIWORD(DWORD(wParam)), nullptr);
        return 0;
    case WM_VSCROLL:
        OnVScroll(LOWORD(DWORD(wParam)), HIWORD(DWORD(wParam)), nullptr);
        return 0;
    case WM_SETCURSOR:
        // Unpacks what ViewWatch packed: the hit code in the low word, the mouse message in the
        // high word.
        return OnSetCursor(FromHandle(reinterpret_cast<HWND>(wParam)), LOWORD(DWORD(lParam)),
            HIWORD(DWORD(lParam)));
    case WM_INITIALUPDATE:
        OnInitialUpdate();
        return 0;
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}

void CView::OnPaint()
{
    CPaintDC dc(this);
    // Before OnDraw, so that an override such as CScrollView's has set the map mode and origin by
    // the time the picture is drawn.
    OnPrepareDC(&dc);
    OnDraw(&dc);
}

void CView::OnPrepareDC(CDC*, CPrintInfo*)
{
}

BOOL CView::OnSetCursor(CWnd*, UINT, UINT)
{
    SetCursor(LoadStandardCursor(IDC_ARROW));
    return TRUE;
}

void CView::OnHScroll(UINT, UINT, CScrollBar*)
{
}

void CView::OnVScroll(UINT, UINT, CScrollBar*)
{
}

bool ViewWatch::eventFilter(QObject* watched, QEvent* event)
{
    // Every event of the widget and its bars passes here: the view is
    // looked up only for the few that concern it.
    const QEvent::Type type = event->type();
    if (type != QEvent::Resize && type != QEvent::MouseMove && type != QEvent::MouseButtonPress
        && type != QEvent::MouseButtonDblClick)
        return false;
    // Every mouse move: the cast is the one made last time.
    auto* view = KnownCast<CView>(CWnd::FromHandle(m_view));
    if (!view)
        return false;
    switch (type) {
    case QEvent::Resize:
        // Showing the horizontal bar in the state it already has changes no flag but runs the
        // layout, which places both bars. Resizes of the bars themselves come from that layout and
        // are passed over.
        if (watched == view->GetWidget())
            view->ShowScrollBar(SB_HORZ, view->IsScrollBarShown(SB_HORZ));
        break;
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // While a window holds the mouse, the pointer keeps the shape it has.
        if (CWnd::GetCapture())
            break;
        UINT hit = HTCLIENT;
        auto* bar = watched == view->GetWidget() ? nullptr : dynamic_cast<QScrollBar*>(watched);
        if (bar) {
            hit = bar->orientation() == Qt::Horizontal ? HTHSCROLL : HTVSCROLL;
        } else {
            auto* widget = static_cast<WndWidget*>(view->GetWidget());
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            // Positions in the widget but outside its client area, such as the corner between two
            // bars, count as border.
            hit = widget->clientArea().contains(at) ? HTCLIENT : HTBORDER;
        }
        UINT message = WM_MOUSEMOVE;
        if (event->type() != QEvent::MouseMove) {
            const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
            // A double click is reported as a plain press, and buttons other than right and middle
            // count as left.
            message = button == Qt::RightButton ? WM_RBUTTONDOWN
                : button == Qt::MiddleButton    ? WM_MBUTTONDOWN
                                                : WM_LBUTTONDOWN;
        }
        HandlerScope scope;
        view->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(view->GetSafeHwnd()),
            LPARAM(MAKELONG(WORD(hit), WORD(message))));
        break;
    }
    default:
        break;
    }
    // False lets the event go on to the widget or bar; the watch asks for the pointer's shape and
    // takes nothing away.
    return false;
}

// Shows or hides bars, then places the shown ones and makes the client area
// leave room for them.
void CView::ShowScrollBar(UINT bar, BOOL show)
{
    auto* widget = static_cast<WndWidget*>(GetWidget());
    if (!widget)
        return;
    ScrollBars& state = Bars();
    for (int which : { SB_HORZ, SB_VERT }) {
        if (bar != UINT(which) && bar != SB_BOTH)
            continue;
        // A shared bar stays where it is, enabled while some pane needs it.
        if (ScrollBarState* shared = SharedScrollBar(which)) {
            // The shared state takes the flag and the view's own is left alone, so the layout
            // below reserves no room on account of the shared bar.
            shared->shown = show;
            if (shared->widget)
                shared->widget->setEnabled(show);
            continue;
        }
        state.bars[std::size_t(which)].shown = show;
    }

    const HWND self = m_hWnd;
    for (int which : { SB_HORZ, SB_VERT }) {
        ScrollBars::Bar& b = state.bars[std::size_t(which)];
        // A Qt bar is created the first time it is shown and afterwards hidden and shown again,
        // never rebuilt.
        if (!b.shown || b.widget)
            continue;
        b.widget = new QScrollBar(which == SB_HORZ ? Qt::Horizontal : Qt::Vertical, widget);
        b.widget->setFocusPolicy(Qt::NoFocus);
        // Moves without a button reach the watch only with tracking on.
        b.widget->setMouseTracking(true);
        if (state.watch)
            b.widget->installEventFilter(state.watch);
        // SetScrollInfo may have run before the Qt bar existed and then changed the state alone;
        // the new bar catches up here.
        b.widget->setRange(b.min, limitOf(b.min, b.max, b.page));
        b.widget->setPageStep(int(std::max<UINT>(b.page, 1)));
        b.widget->setValue(b.pos);
        const UINT message = which == SB_HORZ ? WM_HSCROLL : WM_VSCROLL;
        QScrollBar* qbar = b.widget;
        // The handlers capture the window handle and look the view up again, as it may be gone
        // when a signal arrives. With the bar as context object, the connection ends with the bar.
        QObject::connect(qbar, &QAbstractSlider::actionTriggered, qbar,
            [self, which, message, qbar](int action) {
                auto* view = dynamic_cast<CView*>(CWnd::FromHandle(self));
                if (!view)
                    return;
                ScrollBars::Bar& state = view->Bars().bars[std::size_t(which)];
                const UINT code = ScrollCodeOfSliderAction(action);
                if (code == UINT(-1))
                    return;
                // Qt has already moved the slider but applies the value after this signal. A page
                // step from 10 with page 20 finds 30 here; putting the slider back to 10 stops the
                // bar from moving by itself. This comes before the message, so that the handler's
                // own SetScrollInfo has the last word.
                state.trackPos = qbar->sliderPosition();
                // Only a dragged thumb follows the mouse by itself.
                if (code != SB_THUMBTRACK)
                    qbar->setSliderPosition(state.pos);
                HandlerScope scope;
                // WORD cuts large positions: 70000 travels as 4464. The full value stays in
                // trackPos, to be read with SIF_TRACKPOS.
                view->SendMessage(message, MAKEWPARAM(WORD(code), WORD(state.trackPos)), 0);
            });
        QObject::connect(qbar, &QAbstractSlider::sliderReleased, qbar, [self, which, message] {
            auto* view = dynamic_cast<CView*>(CWnd::FromHandle(self));
            if (!view)
                return;
            HandlerScope scope;
            const int track = view->Bars().bars[std::size_t(which)].trackPos;
            view->SendMessage(message, MAKEWPARAM(WORD(SB_THUMBPOSITION), WORD(track)), 0);
            // The handler of the message may have destroyed the window, so the handle is tested
            // again before `view` is used further.
            if (!CWnd::FromHandle(self))
                return;
            view->SendMessage(message, MAKEWPARAM(WORD(SB_ENDSCROLL), 0), 0);
            if (!CWnd::FromHandle(self))
                return;
            // During the drag the thumb followed the mouse; now it goes to the position the view
            // really stored, which may differ or not have changed at all.
            ScrollBars::Bar& b = view->Bars().bars[std::size_t(which)];
            if (b.widget) {
                const QSignalBlocker blocker(b.widget);
                b.widget->setValue(b.pos);
            }
        });
    }

    const int extent = scrollBarExtent(widget);
    const bool h = state.bars[SB_HORZ].shown;
    const bool v = state.bars[SB_VERT].shown;
    // The client area plus its margins is the room with the bars included, so the layout comes out
    // the same whether or not bars already take their share.
    const QRect inside = widget->clientArea() + widget->clientMargins();
    if (QScrollBar* qbar = state.bars[SB_HORZ].widget) {
        // QRect::bottom() is the last row inside, hence the + 1: rows 0..99 with a 16-pixel bar
        // start it at 84. When both bars show, each stops short by the other's thickness and
        // leaves the corner free.
        qbar->setGeometry(inside.left(), inside.bottom() - extent + 1,
            std::max(0, inside.width() - (v ? extent : 0)), extent);
        qbar->setVisible(h);
    }
    if (QScrollBar* qbar = state.bars[SB_VERT].widget) {
        qbar->setGeometry(inside.right() - extent + 1, inside.top(), extent,
            std::max(0, inside.height() - (h ? extent : 0)));
        qbar->setVisible(v);
    }
    widget->setClientMargins(QMargins(0, 0, v ? extent : 0, h ? extent : 0));
}

BOOL CView::IsScrollBarShown(int bar) const
{
    return (bar == SB_HORZ || bar == SB_VERT) && BarState(bar).shown;
}

BOOL CView::SetScrollInfo(int bar, LPSCROLLINFO info, BOOL)
{
    if (!info || (bar != SB_HORZ && bar != SB_VERT))
        return FALSE;
    ScrollBarState& b = BarState(bar);
    // The order matters: the page is limited by the new range, and the position by both.
    if (info->fMask & SIF_RANGE) {
        b.min = info->nMin;
        b.max = std::max(info->nMin, info->nMax);
    }
    if (info->fMask & SIF_PAGE)
        b.page = UINT(std::min<std::int64_t>(info->nPage, std::int64_t(b.max) - b.min + 1));
    if (info->fMask & SIF_POS)
        b.pos = info->nPos;
    // Runs whatever the mask says, so a changed range or page also pulls the position in: 95 in
    // range 0..99 becomes 80 once the page is 20.
    b.pos = std::clamp(b.pos, b.min, limitOf(b.min, b.max, b.page));
    if (b.widget) {
        const QSignalBlocker blocker(b.widget);
        b.widget->setRange(b.min, limitOf(b.min, b.max, b.page));
        b.widget->setPageStep(int(std::max<UINT>(b.page, 1)));
        b.widget->setValue(b.pos);
    }
    return TRUE;
}

// Fills just the fields named in `mask`; the others keep what the caller had in them.
BOOL CView::GetScrollInfo(int bar, LPSCROLLINFO info, UINT mask) const
{
    if (!info || (bar != SB_HORZ && bar != SB_VERT))
        return FALSE;
    const ScrollBarState& b = BarState(bar);
    info->fMask = mask;
    if (mask & SIF_RANGE) {
        info->nMin = b.min;
        info->nMax = b.max;
    }
    if (mask & SIF_PAGE)
        info->nPage = b.page;
    if (mask & SIF_POS)
        info->nPos = b.pos;
    if (mask & SIF_TRACKPOS)
        info->nTrackPos = b.trackPos;
    return TRUE;
}

// Returns the position from before. The stored one may have been clamped, so a caller that needs
// it must read it back, as ScrollToDevicePosition does.
int CView::SetScrollPos(int bar, int pos, BOOL redraw)
{
    const int old = GetScrollPos(bar);
    SCROLLINFO info;
    info.fMask = SIF_POS;
    info.nPos = pos;
    SetScrollInfo(bar, &info, redraw);
    return old;
}

int CView::GetScrollPos(int bar) const
{
    SCROLLINFO info;
    return GetScrollInfo(bar, &info, SIF_POS) ? info.nPos : 0;
}

void CView::SetScrollRange(int bar, int minPos, int maxPos, BOOL redraw)
{
    SCROLLINFO info;
    // The page is not in the mask and stays as it was, while the position is clamped into the new
    // range.
    info.fMask = SIF_RANGE;
    info.nMin = minPos;
    info.nMax = maxPos;
    SetScrollInfo(bar, &info, redraw);
}

void CView::GetScrollRange(int bar, int* minPos, int* maxPos) const
{
    SCROLLINFO info;
    GetScrollInfo(bar, &info, SIF_RANGE);
    if (minPos)
        *minPos = info.nMin;
    if (maxPos)
        *maxPos = info.nMax;
}

int CView::GetScrollLimit(int bar) const
{
    SCROLLINFO info;
    if (!GetScrollInfo(bar, &info, SIF_RANGE | SIF_PAGE))
        return 0;
    return limitOf(info.nMin, info.nMax, info.nPage);
}

// The :: in this and the following caret functions is needed: without it the name would find the
// member itself, not the free function.
void CView::CreateCaret(CBitmap* bitmap)
{
    ::CreateCaret(m_hWnd, bitmap, 0, 0);
}

void CView::CreateSolidCaret(int width, int height)
{
    ::CreateCaret(m_hWnd, nullptr, width, height);
}

void CView::ShowCaret()
{
    ::ShowCaret(m_hWnd);
}

void CView::HideCaret()
{
    ::HideCaret(m_hWnd);
}

void CView::SetCaretPos(POINT point)
{
    ::SetCaretPos(point.x, point.y);
}

CPoint CView::GetCaretPos()
{
    POINT point {};
    ::GetCaretPos(&point);
    return point;
}

// Scroll view.

const SIZE CScrollView::sizeDefault = { 0, 0 };

CScrollView::CScrollView() = default;
CScrollView::~CScrollView() = default;

namespace {

CSize toDevice(int mapMode, SIZE size)
{
    CDC dc;
    dc.SetMapMode(mapMode);
    dc.LPtoDP(&size);
    // Extents without a sign: in map modes whose y axis points up, a positive logical height
    // converts to a negative device one.
    return CSize(std::abs(size.cx), std::abs(size.cy));
}

} // namespace

void CScrollView::SetScrollSizes(
    int mapMode, SIZE sizeTotal, const SIZE& sizePage, const SIZE& sizeLine)
{
    // Modes beyond MM_TWIPS have no fixed scale to convert the sizes with; the whole call is
    // ignored for them.
    if (mapMode < MM_TEXT || mapMode > MM_TWIPS)
        return;
    const int oldMode = m_nMapMode;
    m_nMapMode = mapMode;
    m_totalLog = CSize(std::max(0, int(sizeTotal.cx)), std::max(0, int(sizeTotal.cy)));
    m_totalDev = toDevice(mapMode, m_totalLog);
    m_pageDev = toDevice(mapMode, sizePage);
    m_lineDev = toDevice(mapMode, sizeLine);
    if (m_pageDev.cx == 0)
        m_pageDev.cx = m_totalDev.cx / 10;
    if (m_pageDev.cy == 0)
        m_pageDev.cy = m_totalDev.cy / 10;
    if (m_lineDev.cx == 0)
        m_lineDev.cx = m_pageDev.cx / 10;
    if (m_lineDev.cy == 0)
        m_lineDev.cy = m_pageDev.cy / 10;
    // Without a window the sizes are just stored; OnSize brings the bars up to date later.
    if (m_hWnd) {
        UpdateBars();
        // A new map mode changes the picture's scale even where the scroll position stays the
        // same.
        if (oldMode != m_nMapMode)
            Invalidate(TRUE);
    }
}

void CScrollView::GetDeviceScrollSizes(
    int& mapMode, SIZE& sizeTotal, SIZE& sizePage, SIZE& sizeLine) const
{
    mapMode = m_nMapMode;
    sizeTotal = m_totalDev;
    sizePage = m_pageDev;
    sizeLine = m_lineDev;
}

CPoint CScrollView::GetDeviceScrollPosition() const
{
    return CPoint(GetScrollPos(SB_HORZ), GetScrollPos(SB_VERT));
}

// The position in logical units, the counterpart of ScrollToPosition. In MM_TEXT logical and
// device units agree, so no conversion is made.
CPoint CScrollView::GetScrollPosition() const
{
    CPoint pt = GetDeviceScrollPosition();
    if (m_nMapMode != MM_TEXT) {
        CDC dc;
        dc.SetMapMode(m_nMapMode);
        dc.DPtoLP(&pt);
    }
    return pt;
}

void CScrollView::ScrollToPosition(POINT pt)
{
    if (m_nMapMode != MM_TEXT) {
        CDC dc;
        dc.SetMapMode(m_nMapMode);
        dc.LPtoDP(&pt);
    }
    pt.x = std::clamp(int(pt.x), 0, std::max(0, GetScrollLimit(SB_HORZ)));
    pt.y = std::clamp(int(pt.y), 0, std::max(0, GetScrollLimit(SB_VERT)));
    ScrollToDevicePosition(pt);
}

void CScrollView::ScrollToDevicePosition(POINT ptDev)
{
    // Taken before the bars change. With old position 0, 500 asked and a limit of 300, dx is -500;
    // afterwards 300 - 500 = -200 is subtracted, leaving -300, the distance the picture really
    // moves.
    const int dx = GetScrollPos(SB_HORZ) - ptDev.x;
    const int dy = GetScrollPos(SB_VERT) - ptDev.y;
    SetScrollPos(SB_HORZ, ptDev.x);
    SetScrollPos(SB_VERT, ptDev.y);
    // What the bars refused (out of range) does not move the picture.
    const int movedX = dx - (GetScrollPos(SB_HORZ) - ptDev.x);
    const int movedY = dy - (GetScrollPos(SB_VERT) - ptDev.y);
    ScrollWindow(movedX, movedY);
}

void CScrollView::OnPrepareDC(CDC* dc, CPrintInfo* info)
{
    if (!dc)
        return;
    dc->SetMapMode(m_nMapMode);
    // A printing context keeps its own origin. On screen the origin is in device units: position
    // (0, 300) sets (0, -300), which brings row 300 of the picture to the top of the window.
    if (!dc->IsPrinting())
        dc->SetViewportOrg(-GetDeviceScrollPosition());
    CView::OnPrepareDC(dc, info);
}

void CScrollView::OnSize(UINT type, int cx, int cy)
{
    CView::OnSize(type, cx, cy);
    UpdateBars();
}

// A bar is needed when the total does not fit beside the other bar; the
// vertical bar narrows the room for the horizontal one and the other way
// round, so the second decision may change the first.
void CScrollView::UpdateBars()
{
    auto* widget = static_cast<WndWidget*>(GetWidget());
    // ShowScrollBar below changes the client margins; should that lead back here through OnSize,
    // the flag ends the inner call at once.
    if (m_insideUpdate || !widget)
        return;
    m_insideUpdate = true;
    const QSize room = (widget->clientArea() + widget->clientMargins()).size();
    // A bar shared with other panes takes no room from this one.
    const int extent = scrollBarExtent(widget);
    const int extentH = SharedScrollBar(SB_HORZ) ? 0 : extent;
    const int extentV = SharedScrollBar(SB_VERT) ? 0 : extent;
    // With room 100 x 100, bars of 16 and a total of 120 x 90, the height fits at first; the
    // horizontal bar then leaves 84 rows, so the vertical one is needed too. No third test is
    // required, since needH is already true in that case.
    bool needV = m_totalDev.cy > room.height();
    bool needH = m_totalDev.cx > room.width() - (needV ? extentV : 0);
    if (needH && !needV)
        needV = m_totalDev.cy > room.height() - extentH;
    const CSize client(room.width() - (needV ? extentV : 0), room.height() - (needH ? extentH : 0));

    CPoint pos = GetDeviceScrollPosition();
    pos.x = needH ? std::clamp(int(pos.x), 0, std::max(0, int(m_totalDev.cx - client.cx))) : 0;
    pos.y = needV ? std::clamp(int(pos.y), 0, std::max(0, int(m_totalDev.cy - client.cy))) : 0;

    SCROLLINFO info;
    info.fMask = SIF_PAGE | SIF_RANGE;
    info.nMin = 0;
    // The range ends at total - 1 and the page is the visible part, so the limit is total -
    // client: 500 and 200 give 300. When the picture fits, SetScrollInfo cuts the page to the
    // range and the limit is 0.
    info.nMax = std::max(0, int(m_totalDev.cx) - 1);
    info.nPage = UINT(std::max(0, int(client.cx)));
    SetScrollInfo(SB_HORZ, &info);
    info.nMax = std::max(0, int(m_totalDev.cy) - 1);
    info.nPage = UINT(std::max(0, int(client.cy)));
    SetScrollInfo(SB_VERT, &info);
    // After both ranges, because storing a position clamps it to the range in force at that
    // moment.
    ScrollToDevicePosition(pos);

    // The flag does more than show the bar: OnScrollBy does not move in a direction whose bar is
    // not shown.
    ShowScrollBar(SB_HORZ, needH);
    ShowScrollBar(SB_VERT, needV);
    m_insideUpdate = false;
}

void CScrollView::OnHScroll(UINT code, UINT pos, CScrollBar*)
{
    // 0xFF matches no case in OnScroll and leaves the other direction where it is; 0 would not do,
    // being SB_LINEUP.
    OnScroll(scrollCodes(BYTE(code), 0xFF), pos);
}

void CScrollView::OnVScroll(UINT code, UINT pos, CScrollBar*)
{
    OnScroll(scrollCodes(0xFF, BYTE(code)), pos);
}

BOOL CScrollView::OnMouseWheel(UINT flags, short zDelta, CPoint)
{
    if (flags & MK_CONTROL)
        return FALSE;
    // A partial notch (a fine-grained wheel or a touchpad) scrolls its part.
    const std::int64_t lines = std::max(1, QApplication::wheelScrollLines());
    // Multiplies before dividing, in 64 bits, so partial notches keep their share: with 3 lines of
    // 10 pixels, a delta of 120 gives -30 (upwards) and 40 gives -10.
    const auto distance
        = [&](LONG line) { return int(-std::int64_t(zDelta) * lines * line / WHEEL_DELTA); };
    const CSize by
        = (flags & MK_SHIFT) ? CSize(distance(m_lineDev.cx), 0) : CSize(0, distance(m_lineDev.cy));
    OnScrollBy(by, TRUE);
    // At the end of the range the wheel stays with the view all the same.
    return TRUE;
}

BOOL CScrollView::OnScroll(UINT scrollCode, UINT, BOOL doScroll)
{
    const int x0 = GetScrollPos(SB_HORZ);
    const int y0 = GetScrollPos(SB_VERT);
    // The 16-bit position of the message is too short for large totals.
    auto target = [this](int bar, BYTE code, int current, LONG page, LONG line) {
        SCROLLINFO info;
        switch (code) {
        case SB_TOP:
            return 0;
        case SB_BOTTOM:
            // Simply as far as possible; OnScrollBy cuts it to the bar's limit.
            return INT_MAX;
        case SB_LINEUP:
            return current - int(line);
        case SB_LINEDOWN:
            return current + int(line);
        case SB_PAGEUP:
            return current - int(page);
        case SB_PAGEDOWN:
            return current + int(page);
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            GetScrollInfo(bar, &info, SIF_TRACKPOS);
            return info.nTrackPos;
        default:
            return current;
        }
    };
    const int x = target(SB_HORZ, LOBYTE(scrollCode), x0, m_pageDev.cx, m_lineDev.cx);
    const int y = target(SB_VERT, HIBYTE(scrollCode), y0, m_pageDev.cy, m_lineDev.cy);
    return OnScrollBy(CSize(x - x0, y - y0), doScroll);
}

// Tells whether the step would change the position, and carries it out if `doScroll` is set; with
// FALSE it is a mere question.
BOOL CScrollView::OnScrollBy(CSize scrollSize, BOOL doScroll)
{
    const int x0 = GetScrollPos(SB_HORZ);
    const int y0 = GetScrollPos(SB_VERT);
    // Takes the sum in 64 bits, as a large step added to the position could overflow an int before
    // it is clamped.
    const auto clampTo = [](std::int64_t v, int limit) {
        return int(std::clamp<std::int64_t>(v, 0, std::max(0, limit)));
    };
    const int x = IsScrollBarShown(SB_HORZ)
        ? clampTo(std::int64_t(x0) + scrollSize.cx, GetScrollLimit(SB_HORZ))
        : x0;
    const int y = IsScrollBarShown(SB_VERT)
        ? clampTo(std::int64_t(y0) + scrollSize.cy, GetScrollLimit(SB_VERT))
        : y0;
    if (x == x0 && y == y0)
        return FALSE;
    if (doScroll)
        ScrollToDevicePosition(CPoint(x, y));
    return TRUE;
}
