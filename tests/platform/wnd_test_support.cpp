// The window tests' application object, recording window and fixture.
#include "wnd_test_support.h"

#include "../support/qt_environment.h"

#include "platform/dialog.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <ostream>

namespace {

// The one QApplication of the test binary; the events still posted when the
// tests are done are delivered before it goes.
class WindowTestEnvironment : public test_support::QtEnvironment {
public:
    // The null check covers a run that ends without an application. The base class's teardown
    // comes last because ProcessPending needs the application to deliver the events.
    void TearDown() override
    {
        if (QCoreApplication::instance())
            ProcessPending();
        QtEnvironment::TearDown();
    }
};

// Registration happens during static initialisation, before main runs the tests. Googletest takes
// ownership of the object, so nothing here deletes it; the variable exists just to give the call a
// place to run.
[[maybe_unused]] const auto* const environment
    = ::testing::AddGlobalTestEnvironment(new WindowTestEnvironment);

} // namespace

// Googletest finds this by argument-dependent lookup and uses it when a comparison of calls fails.
// The other window prints as a bare address and is not dereferenced, so a record of a destroyed
// window can still be printed.
void PrintTo(const Call& call, std::ostream* os)
{
    *os << call.name << "(" << call.a << ", " << call.b << ", (" << call.point.x << ","
        << call.point.y << "), " << call.other << ")";
}

bool ProcessEventsUntil(const std::function<bool()>& done)
{
    // Returns as soon as the condition holds, so the 10000 ms are spent in full only by a wait
    // that fails.
    return QTest::qWaitFor(done, 10000);
}

void ProcessEventsFor(int ms)
{
    QTest::qWait(ms);
}

void ProcessPending()
{
    QCoreApplication::sendPostedEvents();
    // Outside a running event loop the general call above leaves deferred deletions queued, so
    // they have to be asked for by type. processEvents then handles what comes from the window
    // system and expired timers.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

std::vector<std::string> RecordingWnd::names() const
{
    std::vector<std::string> result;
    for (const Call& c : calls)
        result.push_back(c.name);
    return result;
}

void RecordingWnd::record(Call call)
{
    // The name is copied first because the call is moved into the list below, yet the hook still
    // needs it. The filter limits recording only: after Watch({"OnSize"}) the hook still runs for
    // OnPaint.
    const std::string name = call.name;
    if (only.empty() || std::find(only.begin(), only.end(), name) != only.end())
        calls.push_back(std::move(call));
    // A copy: the hook may delete this window, and itself with it.
    if (auto hook = after)
        hook(name);
}

// Messages from WM_USER up answer wParam + 1, so that SendMessage's result
// can be told from DefWindowProc's 0.
LRESULT RecordingWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    record({ "WindowProc", message, UINT(wParam) });
    // These messages end here and do not reach CWnd. For example, WM_USER + 3 with wParam 7 is
    // recorded and answers 8.
    if (message >= WM_USER && message != WM_COMMAND)
        return LRESULT(wParam + 1);
    return CWnd::WindowProc(message, wParam, lParam);
}

BOOL RecordingWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    record({ "OnCommand", UINT(wParam), UINT(lParam) });
    return TRUE;
}

int RecordingWnd::OnCreate(LPCREATESTRUCT cs)
{
    record({ "OnCreate", cs->style });
    return createResult;
}

void RecordingWnd::OnDestroy()
{
    // The flag belongs to the test, so it can still be read once the window object is gone.
    record({ "OnDestroy" });
    if (destroyedFlag)
        *destroyedFlag = true;
}

void RecordingWnd::PostNcDestroy()
{
    // Only a window made with new may set deleteOnNcDestroy; the fixture's wnd is a member and
    // must leave it false.
    if (deleteOnNcDestroy)
        delete this;
}

void RecordingWnd::OnPaint()
{
    // This path makes no CPaintDC, so paints and lastPaint keep their old values although the call
    // is recorded.
    if (paintWithoutDC) {
        record({ "OnPaint" });
        return;
    }
    CPaintDC dc(this);
    ++paints;
    // A copy, so that a test can inspect the paint data after dc is gone.
    lastPaint = dc.m_ps;
    record({ "OnPaint" });
    if (paint)
        paint(dc);
}

BOOL RecordingWnd::OnEraseBkgnd(CDC* dc)
{
    record({ "OnEraseBkgnd" });
    return eraseResult == -1 ? CWnd::OnEraseBkgnd(dc) : eraseResult;
}

void RecordingWnd::OnSize(UINT type, int cx, int cy)
{
    record({ "OnSize", type, 0, { cx, cy } });
}
void RecordingWnd::OnTimer(UINT_PTR id)
{
    record({ "OnTimer", UINT(id) });
}

void RecordingWnd::OnSetFocus(CWnd* oldWnd)
{
    record({ "OnSetFocus", 0, 0, {}, oldWnd });
}
void RecordingWnd::OnKillFocus(CWnd* newWnd)
{
    record({ "OnKillFocus", 0, 0, {}, newWnd });
}

void RecordingWnd::OnMouseMove(UINT flags, CPoint p)
{
    record({ "OnMouseMove", flags, 0, p });
}
void RecordingWnd::OnLButtonDown(UINT flags, CPoint p)
{
    record({ "OnLButtonDown", flags, 0, p });
}
void RecordingWnd::OnLButtonUp(UINT flags, CPoint p)
{
    record({ "OnLButtonUp", flags, 0, p });
}
void RecordingWnd::OnLButtonDblClk(UINT flags, CPoint p)
{
    record({ "OnLButtonDblClk", flags, 0, p });
}
void RecordingWnd::OnRButtonDown(UINT flags, CPoint p)
{
    record({ "OnRButtonDown", flags, 0, p });
}
void RecordingWnd::OnRButtonUp(UINT flags, CPoint p)
{
    record({ "OnRButtonUp", flags, 0, p });
}
void RecordingWnd::OnRButtonDblClk(UINT flags, CPoint p)
{
    record({ "OnRButtonDblClk", flags, 0, p });
}
void RecordingWnd::OnMButtonDown(UINT flags, CPoint p)
{
    record({ "OnMButtonDown", flags, 0, p });
}
void RecordingWnd::OnMButtonUp(UINT flags, CPoint p)
{
    record({ "OnMButtonUp", flags, 0, p });
}

BOOL RecordingWnd::OnMouseWheel(UINT flags, short zDelta, CPoint p)
{
    // A negative delta is kept in its unsigned form: -120 is recorded as 0xFFFFFF88, so a test
    // must compare it with UINT(-120).
    record({ "OnMouseWheel", flags, UINT(int(zDelta)), p });
    return wheelResult;
}

// In all six key handlers the repeat count is dropped, so records differ only by key and flags.
void RecordingWnd::OnKeyDown(UINT c, UINT, UINT flags)
{
    record({ "OnKeyDown", c, flags });
}
void RecordingWnd::OnKeyUp(UINT c, UINT, UINT flags)
{
    record({ "OnKeyUp", c, flags });
}
void RecordingWnd::OnChar(UINT c, UINT, UINT flags)
{
    record({ "OnChar", c, flags });
}
void RecordingWnd::OnSysKeyDown(UINT c, UINT, UINT flags)
{
    record({ "OnSysKeyDown", c, flags });
}
void RecordingWnd::OnSysKeyUp(UINT c, UINT, UINT flags)
{
    record({ "OnSysKeyUp", c, flags });
}
void RecordingWnd::OnSysChar(UINT c, UINT, UINT flags)
{
    record({ "OnSysChar", c, flags });
}

void WndTest::SetUp()
{
    const CRect rect(CPoint(200, 150), kClientSize);
    ASSERT_TRUE(wnd.Create(nullptr, "test", WS_OVERLAPPED | WS_VISIBLE, rect, nullptr, 0));
    wnd.UpdateWindow();
    // Creation and the first paint leave records of their own; clearing after UpdateWindow lets
    // each test start from none.
    wnd.clear();
    wnd.paints = 0;
}

void WndTest::TearDown()
{
    wnd.DestroyWindow();
    // Deferred deletions are delivered while the wnd member still exists.
    ProcessPending();
}

COLORREF WndTest::Pixel(const CWnd& w, int x, int y) const
{
    const QRgb p = w.GetClientImage().pixel(x, y);
    // QRgb holds red in its high colour byte and COLORREF in its lowest, so the channels are
    // repacked: 0xFFFF0000 becomes 0x000000FF.
    return RGB(BYTE(qRed(p)), BYTE(qGreen(p)), BYTE(qBlue(p)));
}

void WhenModalShown(CDialog& dialog, std::function<void()> whileOpen)
{
    // Call this before the dialog's modal call, which blocks; the timer then polls from inside the
    // modal loop. The dialog is held by reference and must live until the callback has run.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, &dialog, whileOpen] {
        if (!dialog.IsModalRunning() || !dialog.GetWidget()->isActiveWindow())
            return;
        // Stopped before the callback, which may run an event loop itself and would otherwise be
        // entered again. deleteLater is used because a direct delete would destroy this lambda
        // while it runs.
        timer->stop();
        timer->deleteLater();
        whileOpen();
    });
    timer->start();
}
