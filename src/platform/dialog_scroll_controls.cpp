// Scroll bars and track bars over Qt's scroll bar and slider.
#include "platform/dialog_controls.h"

#include "platform/wnd_widget.h"

#include <QScrollBar>
#include <QSlider>

#include <algorithm>

namespace {

// Looks the control up again from its handle. The result is null when the handle no longer belongs
// to a T, so the slots below can ask whether their window still exists instead of holding a
// pointer to it.
template <class T> T* controlOf(HWND hWnd)
{
    return dynamic_cast<T*>(CWnd::FromHandle(hWnd));
}

} // namespace

// Scroll bars --------------------------------------------------------------

BOOL CScrollBar::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, "SCROLLBAR", "", style | WS_CHILD, rect, parent, id);
}

// Builds the bar from the stored range and position, so values set before the window exists take
// effect here.
QWidget* CScrollBar::MakeControl(DWORD style, const CString&)
{
    auto* bar = new QScrollBar(style & SBS_VERT ? Qt::Vertical : Qt::Horizontal);
    bar->setRange(m_min, m_max);
    bar->setValue(m_pos);
    // A click beside the thumb asks for a move of one position, not a screenful.
    bar->setPageStep(1);
    bar->setFocusPolicy(Qt::NoFocus);
    // The slots capture this handle by value, so the window must already have it when the bar is
    // made.
    HWND self = m_hWnd;
    // The platform's bar stays where it is until its owner moves it: the
    // action is taken back before Qt applies it and only reported.
    QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [self, bar](int action) {
        auto* control = controlOf<CScrollBar>(self);
        if (!control)
            return;
        // Qt emits the signal with the slider position already moved but the value not yet set.
        // With m_pos at 40, a page click gives 41 here; the bar goes back to 40 and the parent
        // receives SB_PAGERIGHT with 41.
        const int wanted = bar->sliderPosition();
        bar->setSliderPosition(control->m_pos);
        UINT code = SB_ENDSCROLL;
        // Win32 gives the left and right codes the same values as up and down, so one mapping
        // serves both orientations.
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub:
            code = SB_LINELEFT;
            break;
        case QAbstractSlider::SliderSingleStepAdd:
            code = SB_LINERIGHT;
            break;
        case QAbstractSlider::SliderPageStepSub:
            code = SB_PAGELEFT;
            break;
        case QAbstractSlider::SliderPageStepAdd:
            code = SB_PAGERIGHT;
            break;
        case QAbstractSlider::SliderToMinimum:
            code = SB_LEFT;
            break;
        case QAbstractSlider::SliderToMaximum:
            code = SB_RIGHT;
            break;
        case QAbstractSlider::SliderMove:
            code = SB_THUMBTRACK;
            break;
        default:
            return;
        }
        HandlerScope scope;
        control->Report(code, wanted);
        // The parent's handler may have destroyed the control, so it is looked up again before
        // use. Single actions end with SB_ENDSCROLL carrying whatever position the parent has set
        // by then; a drag gets its own when the thumb is released.
        if (controlOf<CScrollBar>(self) && code != SB_THUMBTRACK)
            control->Report(SB_ENDSCROLL, control->m_pos);
    });
    QObject::connect(bar, &QAbstractSlider::sliderReleased, bar, [self, bar] {
        auto* control = controlOf<CScrollBar>(self);
        if (!control)
            return;
        const int at = bar->sliderPosition();
        HandlerScope scope;
        control->Report(SB_THUMBPOSITION, at);
        if (controlOf<CScrollBar>(self))
            control->Report(SB_ENDSCROLL, control->m_pos);
    });
    return bar;
}

// The orientation comes from the window style. The code goes in the low word and the low 16 bits
// of the position in the high word; without a parent nothing is sent.
void CScrollBar::Report(UINT code, int pos)
{
    const UINT message = GetStyle() & SBS_VERT ? WM_VSCROLL : WM_HSCROLL;
    if (CWnd* parent = GetParent())
        parent->SendMessage(
            message, MAKEWPARAM(WORD(code), WORD(pos)), reinterpret_cast<LPARAM>(m_hWnd));
}

// Bounds may come in either order, and the position is pulled inside them: at 40, a range of (10,
// 0) becomes 0 to 10 and the position 10.
void CScrollBar::SetScrollRange(int minimum, int maximum, BOOL)
{
    m_min = std::min(minimum, maximum);
    m_max = std::max(minimum, maximum);
    m_pos = std::clamp(m_pos, m_min, m_max);
    if (auto* bar = static_cast<QScrollBar*>(GetControlWidget())) {
        const QSignalBlocker quiet(bar);
        bar->setRange(m_min, m_max);
        bar->setValue(m_pos);
    }
}

void CScrollBar::GetScrollRange(int* minimum, int* maximum) const
{
    if (minimum)
        *minimum = m_min;
    if (maximum)
        *maximum = m_max;
}

// Clamps to the range and returns the previous position. Without a Qt bar, only the stored value
// changes.
int CScrollBar::SetScrollPos(int pos, BOOL)
{
    const int old = m_pos;
    m_pos = std::clamp(pos, m_min, m_max);
    if (auto* bar = static_cast<QScrollBar*>(GetControlWidget())) {
        // setSliderPosition can raise actionTriggered as a SliderMove, which would report the
        // owner's own change back to it as SB_THUMBTRACK.
        const QSignalBlocker quiet(bar);
        bar->setSliderPosition(m_pos);
        bar->setValue(m_pos);
    }
    return old;
}

// This is the position the owner last accepted, not where the user is trying to drag the thumb.
int CScrollBar::GetScrollPos() const
{
    return m_pos;
}

// Track bars ----------------------------------------------------------------

BOOL CSliderCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, "TRACKBAR", "", style | WS_CHILD, rect, parent, id);
}

QWidget* CSliderCtrl::MakeControl(DWORD style, const CString&)
{
    auto* slider = new QSlider(style & TBS_VERT ? Qt::Vertical : Qt::Horizontal);
    slider->setRange(m_min, m_max);
    slider->setValue(m_pos);
    slider->setPageStep(1);
    if (style & TBS_AUTOTICKS) {
        slider->setTickPosition(QSlider::TicksBelow);
        // One tick for each position, so a range of 0 to 4 shows five.
        slider->setTickInterval(1);
    }
    HWND self = m_hWnd;
    // Unlike the scroll bar, the new position is accepted first and then reported. If the parent
    // calls SetPos while handling the message, that value stays, because Qt finishes the action
    // with the slider's current position.
    QObject::connect(slider, &QAbstractSlider::actionTriggered, slider, [self, slider](int action) {
        auto* control = controlOf<CSliderCtrl>(self);
        if (!control)
            return;
        UINT code = TB_ENDTRACK;
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub:
            code = TB_LINEUP;
            break;
        case QAbstractSlider::SliderSingleStepAdd:
            code = TB_LINEDOWN;
            break;
        case QAbstractSlider::SliderPageStepSub:
            code = TB_PAGEUP;
            break;
        case QAbstractSlider::SliderPageStepAdd:
            code = TB_PAGEDOWN;
            break;
        case QAbstractSlider::SliderToMinimum:
            code = TB_TOP;
            break;
        case QAbstractSlider::SliderToMaximum:
            code = TB_BOTTOM;
            break;
        case QAbstractSlider::SliderMove:
            code = TB_THUMBTRACK;
            break;
        default:
            return;
        }
        // The thumb has moved by the time the owner hears of it.
        control->m_pos = std::clamp(slider->sliderPosition(), control->m_min, control->m_max);
        {
            const QSignalBlocker quiet(slider);
            slider->setValue(control->m_pos);
        }
        HandlerScope scope;
        control->Report(code);
    });
    // Each move has already updated m_pos, so the release reports the final place of the thumb.
    QObject::connect(slider, &QAbstractSlider::sliderReleased, slider, [self] {
        if (auto* control = controlOf<CSliderCtrl>(self)) {
            HandlerScope scope;
            control->Report(TB_THUMBPOSITION);
        }
    });
    return slider;
}

// Sends the stored m_pos, so callers must update it before reporting.
void CSliderCtrl::Report(UINT code)
{
    const UINT message = GetStyle() & TBS_VERT ? WM_VSCROLL : WM_HSCROLL;
    if (CWnd* parent = GetParent())
        parent->SendMessage(
            message, MAKEWPARAM(WORD(code), WORD(m_pos)), reinterpret_cast<LPARAM>(m_hWnd));
}

// Sorts the bounds and clamps the position as the scroll bar does, also before the Qt slider
// exists.
void CSliderCtrl::SetRange(int minimum, int maximum, BOOL)
{
    m_min = std::min(minimum, maximum);
    m_max = std::max(minimum, maximum);
    m_pos = std::clamp(m_pos, m_min, m_max);
    if (auto* slider = static_cast<QSlider*>(GetControlWidget())) {
        const QSignalBlocker quiet(slider);
        slider->setRange(m_min, m_max);
        slider->setValue(m_pos);
    }
}

void CSliderCtrl::GetRange(int& minimum, int& maximum) const
{
    minimum = m_min;
    maximum = m_max;
}

// A position outside the range goes to the nearest end: 150 in 0 to 100 becomes 100. The parent
// gets no scroll message for it.
void CSliderCtrl::SetPos(int pos)
{
    m_pos = std::clamp(pos, m_min, m_max);
    if (auto* slider = static_cast<QSlider*>(GetControlWidget())) {
        const QSignalBlocker quiet(slider);
        slider->setValue(m_pos);
    }
}

int CSliderCtrl::GetPos() const
{
    return m_pos;
}
