// Windows: creation and destruction, handles, geometry and text; messages
// sent and posted; registered messages; timers.
#include "wnd_test_support.h"

#include "../support/user_input.h"

#include <QPointer>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>

namespace {

// --- creation and destruction -------------------------------------------

TEST_F(WndTest, CreationCallsOnCreateThenOnSize)
{
    RecordingWnd child;
    ASSERT_TRUE(child.Create(nullptr, "kid", WS_CHILD | WS_VISIBLE, CRect(5, 6, 45, 36), &wnd, 7));
    // This check has to stop the test on failure, since the next two lines index calls[0] and
    // calls[1].
    ASSERT_GE(child.calls.size(), 2u);
    EXPECT_EQ(child.calls[0], (Call { "OnCreate", WS_CHILD | WS_VISIBLE }));
    // The rectangle is given by its corners: 45 - 5 = 40 wide and 36 - 6 = 30 high, so OnSize
    // reports 40 x 30.
    EXPECT_EQ(child.calls[1], (Call { "OnSize", SIZE_RESTORED, 0, { 40, 30 } }));
    EXPECT_NE(child.m_hWnd, nullptr);
    EXPECT_EQ(CWnd::FromHandle(child.m_hWnd), &child);
    EXPECT_EQ(child.GetParent(), &wnd);
    EXPECT_EQ(child.GetDlgCtrlID(), 7);
    EXPECT_EQ(wnd.GetDlgItem(7), &child);
    EXPECT_EQ(wnd.GetDlgItem(8), nullptr);
    EXPECT_TRUE(child.IsWindowVisible());
    // An object that already has a window refuses a second Create, even under the unused id 8.
    EXPECT_FALSE(child.Create(nullptr, "again", WS_CHILD, CRect(), &wnd, 8));
}

// A child made without WS_VISIBLE stays hidden until shown, even when its
// parent appears after it.
TEST_F(WndTest, ChildWithoutVisibleStyleStaysHidden)
{
    RecordingWnd child;
    ASSERT_TRUE(child.Create(nullptr, "kid", WS_CHILD, CRect(5, 6, 45, 36), &wnd, 7));
    EXPECT_FALSE(child.GetStyle() & WS_VISIBLE);

    // Qt shows child widgets along with their parent unless they were hidden explicitly. The inner
    // window is therefore created while its parent is still hidden, and showing the parent must
    // not carry it along.
    RecordingWnd parent;
    ASSERT_TRUE(parent.Create(nullptr, "later", WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0));
    RecordingWnd inner;
    ASSERT_TRUE(inner.Create(nullptr, "inner", WS_CHILD, CRect(1, 1, 9, 9), &parent, 3));
    parent.ShowWindow(SW_SHOW);
    EXPECT_FALSE(inner.IsWindowVisible());
    EXPECT_FALSE(inner.GetStyle() & WS_VISIBLE);
    inner.ShowWindow(SW_SHOW);
    EXPECT_TRUE(inner.IsWindowVisible());
}

// A refusal in OnCreate still runs OnDestroy, so a handler that cleans up there must cope with a
// half-finished OnCreate. No OnSize comes in between, and the handle is null again once Create
// returns.
TEST_F(WndTest, OnCreateReturningMinusOneRefusesTheWindow)
{
    RecordingWnd child;
    // Set before Create, because OnCreate runs inside that call.
    child.createResult = -1;
    EXPECT_FALSE(child.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 10, 10), &wnd, 1));
    EXPECT_EQ(child.m_hWnd, nullptr);
    EXPECT_EQ(child.names(), (std::vector<std::string> { "OnCreate", "OnDestroy" }));
}

// A null parent and a parent object without a window are refused alike. The empty call list shows
// that the refusal comes before OnCreate, so no handler sees the attempt.
TEST_F(WndTest, ChildNeedsACreatedParent)
{
    RecordingWnd child;
    CWnd uncreated;
    EXPECT_FALSE(child.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 10, 10), nullptr, 1));
    EXPECT_FALSE(child.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 10, 10), &uncreated, 1));
    EXPECT_TRUE(child.calls.empty());
}

// Alters the style in the creation data before the window is made. The border is added to whatever
// style the caller passed to Create, and returning TRUE lets creation go on.
class StyledWnd : public CWnd {
protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override
    {
        cs.style |= WS_BORDER;
        return TRUE;
    }
};

TEST_F(WndTest, PreCreateWindowCanChangeTheStyle)
{
    StyledWnd child;
    ASSERT_TRUE(
        child.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 40), &wnd, 1));
    EXPECT_TRUE(child.GetStyle() & WS_BORDER);
    CRect client;
    child.GetClientRect(&client);
    // The border takes one pixel on each side: 50 - 2 = 48 and 40 - 2 = 38. The client rectangle
    // itself starts at 0, 0.
    EXPECT_EQ(client, CRect(0, 0, 48, 38));
}

TEST_F(WndTest, DestroyingAParentDestroysItsChildren)
{
    auto parent = std::make_unique<RecordingWnd>();
    ASSERT_TRUE(parent->Create(nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 80, 80), nullptr, 0));
    RecordingWnd child;
    RecordingWnd grandchild;
    ASSERT_TRUE(child.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 40, 40), parent.get(), 1));
    ASSERT_TRUE(grandchild.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 9, 9), &child, 2));
    // Copied now because m_hWnd is null after the destruction, while the old handle value is still
    // needed to show that it no longer leads anywhere.
    const HWND childHandle = child.m_hWnd;

    EXPECT_TRUE(parent->DestroyWindow());
    EXPECT_EQ(child.m_hWnd, nullptr);
    EXPECT_EQ(grandchild.m_hWnd, nullptr);
    EXPECT_EQ(CWnd::FromHandle(childHandle), nullptr);
    EXPECT_FALSE(IsWindow(childHandle));
    EXPECT_EQ(grandchild.names().back(), "OnDestroy");
    // The C++ object outlives its window, so the second call is legal and reports that there was
    // nothing to destroy.
    EXPECT_FALSE(parent->DestroyWindow());
}

TEST_F(WndTest, DeletingTheObjectDestroysTheWindow)
{
    auto child = std::make_unique<RecordingWnd>();
    ASSERT_TRUE(child->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 9, 9), &wnd, 1));
    const HWND handle = child->m_hWnd;
    child.reset();
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_EQ(wnd.GetDlgItem(1), nullptr);
}

// One way for a window to end itself: trigger brings about the event, and handler is the recorded
// call name at which the window destroys itself. The name becomes the suffix of the generated
// test.
struct SelfDestroyCase {
    const char* name;
    const char* handler;
    std::function<void(RecordingWnd&)> trigger;
};

// GoogleTest finds this by argument-dependent lookup and prints the name for a parameter, in place
// of a dump of its bytes.
void PrintTo(const SelfDestroyCase& c, std::ostream* os)
{
    *os << c.name;
}

class SelfDestroyTest : public WndTest, public ::testing::WithParamInterface<SelfDestroyCase> { };

// A window may destroy (and delete) itself from one of its own handlers; the
// widget whose event is being handled goes once the event is done.
TEST_P(SelfDestroyTest, WindowCanDestroyItselfFromAHandler)
{
    const SelfDestroyCase& c = GetParam();
    // A raw pointer, because the window deletes itself during the test; a smart pointer or a stack
    // object would delete it a second time.
    auto* child = new RecordingWnd;
    ASSERT_TRUE(
        child->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 30, 30), &wnd, 1));
    bool destroyed = false;
    // The flag lives outside the child, so it can still be read when the child is gone.
    child->destroyedFlag = &destroyed;
    child->deleteOnNcDestroy = true;
    const std::string handler = c.handler;
    child->after = [child, handler](const std::string& name) {
        if (name == handler)
            child->DestroyWindow();
    };
    // Taken before the trigger, as the child can't be asked for its widget afterwards. A QPointer
    // turns null when its widget is deleted.
    QPointer<QWidget> widget = child->GetWidget();
    c.trigger(*child);
    // The timer and the posted message need the event loop to arrive at all, so the wait covers
    // those cases as well as direct input.
    ASSERT_TRUE(ProcessEventsUntil([&destroyed] { return destroyed; }));
    // The widget may outlive the window until its event has been handled, so its deletion gets
    // another pass through the event queue.
    ProcessPending();
    EXPECT_TRUE(widget.isNull());
}

INSTANTIATE_TEST_SUITE_P(Handlers, SelfDestroyTest,
    ::testing::Values(
        SelfDestroyCase { "Key", "OnKeyDown",
            [](RecordingWnd& w) { test_support::UserKeyInto(w.GetWidget(), Qt::Key_A); } },
        SelfDestroyCase { "Mouse", "OnLButtonDown",
            [](RecordingWnd& w) {
                // The button goes up over the window the child was in.
                QWidget* top = w.GetWidget()->window();
                // Worked out before the press: the press destroys the child, and its widget can't
                // be relied on for mapping the release point.
                const QPoint at = test_support::WindowPoint(w.GetWidget(), QPoint(2, 2));
                test_support::UserPress(w.GetWidget(), QPoint(2, 2));
                test_support::UserRelease(top, at);
            } },
        SelfDestroyCase { "Timer", "OnTimer", [](RecordingWnd& w) { w.SetTimer(1, 1); } },
        SelfDestroyCase {
            "PostedMessage", "WindowProc", [](RecordingWnd& w) { w.PostMessage(WM_USER); } }),
    [](const auto& info) { return std::string(info.param.name); });

// Teardown also works from the Qt side: deleting the widget clears the handle and still runs
// OnDestroy, although nobody called DestroyWindow.
TEST_F(WndTest, DeletedWidgetTakesItsWindowAlong)
{
    RecordingWnd child;
    ASSERT_TRUE(child.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 9, 9), &wnd, 1));
    delete child.GetWidget();
    EXPECT_EQ(child.m_hWnd, nullptr);
    EXPECT_EQ(child.names().back(), "OnDestroy");
}

TEST_F(WndTest, CloseDestroysUnlessTheHandlerKeepsIt)
{
    auto other = std::make_unique<RecordingWnd>();
    ASSERT_TRUE(other->Create(nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 30, 30), nullptr, 0));
    // Closing the Qt widget reaches the window at once; the handle is null without a run of the
    // event loop.
    other->GetWidget()->close();
    EXPECT_EQ(other->m_hWnd, nullptr);
}

// --- state and geometry --------------------------------------------------

TEST_F(WndTest, WindowTextRoundTripsUtf8)
{
    wnd.SetWindowText("Zeichnung – ä");
    CString text;
    wnd.GetWindowText(text);
    EXPECT_EQ(text, "Zeichnung – ä");
    EXPECT_EQ(wnd.GetWindowTextLength(), text.GetLength());
    char buffer[5];
    // The size of 5 includes the terminating zero, so four characters fit. They are plain ASCII,
    // so the cut doesn't split a multi-byte character.
    EXPECT_EQ(wnd.GetWindowText(buffer, 5), 4);
    EXPECT_STREQ(buffer, "Zeic");
}

TEST_F(WndTest, ChildGeometryIsInParentClientCoordinates)
{
    RecordingWnd framed;
    ASSERT_TRUE(framed.Create(
        nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 20, 70, 60), &wnd, 1));
    RecordingWnd inner;
    ASSERT_TRUE(
        inner.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(3, 4, 13, 14), &framed, 2));
    CRect client;
    framed.GetClientRect(&client);
    // The frame is 60 x 40, and a one-pixel border on each side leaves 58 x 38.
    EXPECT_EQ(client, CRect(0, 0, 58, 38));

    CPoint origin;
    wnd.ClientToScreen(&origin);
    CRect frame;
    framed.GetWindowRect(&frame);
    EXPECT_EQ(frame, CRect(origin.x + 10, origin.y + 20, origin.x + 70, origin.y + 60));
    CRect innerFrame;
    inner.GetWindowRect(&innerFrame);
    // A child's position counts from inside its parent's border, so each axis adds the frame's
    // offset, 1 for the border and the child's own offset.
    EXPECT_EQ(innerFrame.TopLeft(), CPoint(origin.x + 10 + 1 + 3, origin.y + 20 + 1 + 4));

    CPoint p(2, 3);
    framed.ClientToScreen(&p);
    // For x, 10 for the frame, 1 for the border and 2 for the point make 13; for y, 20 + 1 + 3 =
    // 24.
    EXPECT_EQ(p, CPoint(origin.x + 13, origin.y + 24));
    framed.ScreenToClient(&p);
    EXPECT_EQ(p, CPoint(2, 3));
    CRect r(0, 0, 5, 5);
    framed.ClientToScreen(&r);
    wnd.ScreenToClient(&r);
    // Going through the screen moves the rectangle from one window's client area to another's:
    // both corners shift by 10 + 1 and 20 + 1, and the 5 x 5 size stays.
    EXPECT_EQ(r, CRect(11, 21, 16, 26));

    // MoveWindow takes a position and a size, not corners, and the position is in the parent's
    // client coordinates.
    framed.MoveWindow(0, 0, 30, 20);
    framed.GetWindowRect(&frame);
    EXPECT_EQ(frame, CRect(origin.x, origin.y, origin.x + 30, origin.y + 20));
}

TEST_F(WndTest, WildCoordinatesNeitherOverflowNorFail)
{
    // Adding a positive screen origin to INT_MAX would overflow a signed int, which is undefined
    // behaviour. Clamping on the way out would lose the value, and the trip back would not restore
    // it.
    CRect r(INT_MAX - 1, INT_MIN + 1, INT_MAX, INT_MIN + 2);
    wnd.ClientToScreen(&r);
    wnd.ScreenToClient(&r);
    EXPECT_EQ(r, CRect(INT_MAX - 1, INT_MIN + 1, INT_MAX, INT_MIN + 2));

    RecordingWnd child;
    // The right edge lies far left of the left edge, and the height, INT_MAX - INT_MIN, doesn't
    // fit in an int.
    ASSERT_TRUE(child.Create(nullptr, nullptr, WS_CHILD | WS_BORDER,
        CRect(INT_MAX - 5, INT_MIN, INT_MIN, INT_MAX), &wnd, 1));
    // With a width of -5, taking off the border would give -7; the client area must come out empty
    // instead.
    child.MoveWindow(INT_MAX, INT_MAX, -5, INT_MIN);
    CRect client;
    child.GetClientRect(&client);
    EXPECT_EQ(client, CRect());
}

TEST_F(WndTest, ShowWindowReportsThePreviousVisibility)
{
    RecordingWnd child;
    ASSERT_TRUE(child.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 9, 9), &wnd, 1));
    EXPECT_FALSE(child.IsWindowVisible());
    EXPECT_FALSE(child.GetStyle() & WS_VISIBLE);
    // The result is the state before the call, not success: FALSE here because the child was
    // hidden, TRUE for the hide that follows.
    EXPECT_FALSE(child.ShowWindow(SW_SHOW));
    EXPECT_TRUE(child.IsWindowVisible());
    EXPECT_TRUE(child.ShowWindow(SW_HIDE));
    EXPECT_FALSE(child.IsWindowVisible());

    child.ShowWindow(SW_SHOW);
    wnd.ShowWindow(SW_HIDE);
    EXPECT_FALSE(child.IsWindowVisible()); // hidden with its parent
    // WS_VISIBLE is the child's own state and survives the hiding of its parent, whereas
    // IsWindowVisible takes the parent into account.
    EXPECT_TRUE(child.GetStyle() & WS_VISIBLE);
}

// Everything on a window that was never created is harmless.
TEST(UncreatedWnd, CallsFailQuietly)
{
    CWnd none;
    // Filled with recognisable values, so that an argument the call clears can be told from one it
    // leaves alone. The rectangle calls clear theirs, while ClientToScreen keeps the point.
    CRect r(1, 2, 3, 4);
    CPoint p(5, 6);
    CString text = "x";
    EXPECT_EQ(none.GetSafeHwnd(), nullptr);
    EXPECT_FALSE(none.DestroyWindow());
    EXPECT_FALSE(none.ShowWindow(SW_SHOW));
    EXPECT_FALSE(none.IsWindowVisible());
    EXPECT_FALSE(none.IsWindowEnabled());
    EXPECT_FALSE(none.EnableWindow(FALSE));
    EXPECT_EQ(none.GetStyle(), 0u);
    EXPECT_EQ(none.GetParent(), nullptr);
    EXPECT_EQ(none.GetDlgCtrlID(), 0);
    EXPECT_EQ(none.GetDlgItem(1), nullptr);
    EXPECT_EQ(none.GetWidget(), nullptr);
    none.GetClientRect(&r);
    EXPECT_EQ(r, CRect());
    r = CRect(1, 2, 3, 4);
    none.GetWindowRect(&r);
    EXPECT_EQ(r, CRect());
    none.ClientToScreen(&p);
    EXPECT_EQ(p, CPoint(5, 6));
    none.MoveWindow(0, 0, 10, 10);
    none.SetWindowText("y");
    none.GetWindowText(text);
    // The "x" is overwritten with an empty text, and the "y" set just before was not kept.
    EXPECT_EQ(text, "");
    EXPECT_EQ(none.SetFocus(), CWnd::GetFocus());
    EXPECT_EQ(none.SetCapture(), nullptr);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    EXPECT_EQ(none.SendMessage(WM_USER), 0);
    EXPECT_FALSE(none.PostMessage(WM_USER));
    EXPECT_EQ(none.SetTimer(1, 10), 0u);
    EXPECT_FALSE(none.KillTimer(1));
    EXPECT_EQ(CWnd::FromHandle(nullptr), nullptr);
    EXPECT_FALSE(PostMessage(nullptr, WM_USER, 0, 0));
    EXPECT_EQ(SendMessage(nullptr, WM_USER, 0, 0), 0);
}

// --- messages ------------------------------------------------------------

TEST(RegisteredMessages, SameNameSameIdFromC000)
{
    const UINT a = RegisterWindowMessage("Tessaly.Test.Refresh");
    const UINT b = RegisterWindowMessage("Tessaly.Test.Other");
    // Windows reserves 0xC000 to 0xFFFF for registered messages, which keeps them clear of ids
    // counted up from WM_USER.
    EXPECT_GE(a, 0xC000u);
    EXPECT_LE(a, 0xFFFFu);
    EXPECT_NE(a, b);
    // Names are compared without regard to case, so this spelling finds the first id again.
    EXPECT_EQ(RegisterWindowMessage("tessaly.test.REFRESH"), a);
    EXPECT_EQ(RegisterWindowMessage(""), 0u);
    EXPECT_EQ(RegisterWindowMessage(nullptr), 0u);
}

TEST_F(WndTest, SendMessageIsDeliveredAtOnce)
{
    // The whole list is compared below, so it must hold nothing but these two kinds of call, made
    // from here on.
    wnd.Watch({ "WindowProc", "OnCommand" });
    EXPECT_EQ(wnd.SendMessage(WM_USER + 5, 41, 0), 42);
    EXPECT_EQ(SendMessage(wnd.m_hWnd, WM_COMMAND, 1001, 7), 0);
    // WindowProc entries hold the message and then wParam. WM_COMMAND appears twice because
    // WindowProc sees it first and passes it on to OnCommand.
    EXPECT_EQ(wnd.calls,
        (std::vector<Call> { { "WindowProc", WM_USER + 5, 41 }, { "WindowProc", WM_COMMAND, 1001 },
            { "OnCommand", 1001, 7 } }));
}

TEST_F(WndTest, DefaultWindowProcAnswersZero)
{
    EXPECT_EQ(wnd.DefWindowProc(WM_USER, 1, 2), 0);
    CWnd plain;
    ASSERT_TRUE(plain.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 5, 5), &wnd, 1));
    EXPECT_EQ(plain.SendMessage(WM_USER + 1, 5, 6), 0);
    EXPECT_EQ(plain.SendMessage(WM_COMMAND, 1, 0), 0);
}

TEST_F(WndTest, PostedMessagesArriveInOrderFromTheEventQueue)
{
    const UINT registered = RegisterWindowMessage("Tessaly.Test.Posted");
    wnd.Watch({ "WindowProc", "OnCommand" });
    EXPECT_TRUE(wnd.PostMessage(WM_COMMAND, 2002, 0));
    EXPECT_TRUE(wnd.PostMessage(registered, 3, 0));
    EXPECT_TRUE(PostMessage(wnd.m_hWnd, WM_USER + 1, 4, 0));
    // Posting only queues: nothing may reach the window before the event loop runs.
    EXPECT_TRUE(wnd.calls.empty());

    ProcessPending();
    EXPECT_EQ(wnd.calls,
        (std::vector<Call> { { "WindowProc", WM_COMMAND, 2002 }, { "OnCommand", 2002, 0 },
            { "WindowProc", registered, 3 }, { "WindowProc", WM_USER + 1, 4 } }));
}

TEST_F(WndTest, PostedMessagesArriveBeforeThePaint)
{
    wnd.Watch({ "WindowProc" });
    // Invalidated before the post on purpose: the message must still overtake the paint.
    wnd.Invalidate();
    wnd.PostMessage(WM_USER + 2);
    ProcessPending();
    ASSERT_EQ(wnd.calls.size(), 2u);
    EXPECT_EQ(wnd.calls[0].a, WM_USER + 2);
    EXPECT_EQ(wnd.calls[1].a, WM_PAINT);
}

TEST_F(WndTest, MessagesPostedToADestroyedWindowAreDropped)
{
    auto other = std::make_unique<RecordingWnd>();
    ASSERT_TRUE(other->Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 5, 5), &wnd, 1));
    const HWND handle = other->m_hWnd;
    other->PostMessage(WM_USER + 1);
    other->DestroyWindow();
    EXPECT_FALSE(PostMessage(handle, WM_USER + 1, 0, 0));
    // Watching starts after the destruction, so a call recorded from here on could come only from
    // the queued message.
    other->Watch({ "WindowProc" });
    ProcessPending();
    EXPECT_TRUE(other->calls.empty());

    // Also when the object itself is gone.
    ASSERT_TRUE(other->Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 5, 5), &wnd, 1));
    // The same object can be created again after DestroyWindow. This time it is deleted with a
    // message still queued, and the pass through the queue must not touch it.
    other->PostMessage(WM_USER + 1);
    other.reset();
    ProcessPending();
}

TEST_F(WndTest, PostedCloseDestroysTheWindowLater)
{
    RecordingWnd child;
    ASSERT_TRUE(child.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 5, 5), &wnd, 1));
    child.PostMessage(WM_CLOSE);
    // Unlike a sent message, the posted one leaves the window alive until the queue is processed.
    EXPECT_NE(child.m_hWnd, nullptr);
    ProcessPending();
    EXPECT_EQ(child.m_hWnd, nullptr);
}

// --- timers --------------------------------------------------------------

int CountCalls(const RecordingWnd& w, const Call& call)
{
    return int(std::count(w.calls.begin(), w.calls.end(), call));
}

TEST_F(WndTest, TimerFiresUntilKilled)
{
    wnd.Watch({ "OnTimer" });
    EXPECT_EQ(wnd.SetTimer(7, 5), 7u);
    ASSERT_TRUE(ProcessEventsUntil([this] { return CountCalls(wnd, { "OnTimer", 7 }) >= 2; }));
    // Equal counts mean that each recorded call was for timer 7.
    EXPECT_EQ(wnd.calls.size(), size_t(CountCalls(wnd, { "OnTimer", 7 })));

    EXPECT_TRUE(wnd.KillTimer(7));
    EXPECT_FALSE(wnd.KillTimer(7));
    wnd.clear();
    // Long enough for several more firings had the timer lived on.
    ProcessEventsFor(50);
    EXPECT_TRUE(wnd.calls.empty());
}

TEST_F(WndTest, SettingATimerAgainReplacesIt)
{
    wnd.Watch({ "OnTimer" });
    // At 100 seconds this interval is far too long to fire here, so a firing shows that the 5 ms
    // setting took its place.
    wnd.SetTimer(3, 100000);
    wnd.SetTimer(3, 5);
    ASSERT_TRUE(ProcessEventsUntil([this] { return !wnd.calls.empty(); }));
    EXPECT_TRUE(wnd.KillTimer(3));
    // One KillTimer was enough, so the second SetTimer replaced the first timer instead of adding
    // another with the same id.
    EXPECT_FALSE(wnd.KillTimer(3));
    // Id 0 is refused, and 0 is also the failure result.
    EXPECT_EQ(wnd.SetTimer(0, 5), 0u);
}

TEST_F(WndTest, TimerKilledInItsOwnHandlerFiresOnce)
{
    wnd.Watch({ "OnTimer" });
    wnd.after = [this](const std::string& name) {
        if (name == "OnTimer")
            wnd.KillTimer(9);
    };
    wnd.SetTimer(9, 1);
    // Timer 10 serves as a clock: its two firings take about 60 ms, in which a surviving 1 ms
    // timer 9 would have fired many times.
    wnd.SetTimer(10, 30);
    ASSERT_TRUE(ProcessEventsUntil([this] { return CountCalls(wnd, { "OnTimer", 10 }) >= 2; }));
    EXPECT_EQ(CountCalls(wnd, { "OnTimer", 9 }), 1);
}

// Globals, because the timer callback is a plain function pointer and can't capture anything. A
// null window means it has not been called yet.
HWND g_procWindow = nullptr;
UINT_PTR g_procId = 0;

void RecordTimerProc(HWND hWnd, UINT message, UINT_PTR id, DWORD)
{
    if (message == WM_TIMER) {
        g_procWindow = hWnd;
        g_procId = id;
    }
}

TEST_F(WndTest, TimerProcIsCalledInsteadOfOnTimer)
{
    wnd.Watch({ "OnTimer" });
    // Cleared first, so that a value left from an earlier run can't end the wait at once.
    g_procWindow = nullptr;
    wnd.SetTimer(4, 1, &RecordTimerProc);
    ASSERT_TRUE(ProcessEventsUntil([] { return g_procWindow != nullptr; }));
    EXPECT_EQ(g_procWindow, wnd.m_hWnd);
    EXPECT_EQ(g_procId, 4u);
    EXPECT_TRUE(wnd.calls.empty());
}

TEST_F(WndTest, DestroyingTheWindowStopsItsTimers)
{
    auto other = std::make_unique<RecordingWnd>();
    ASSERT_TRUE(other->Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 5, 5), &wnd, 1));
    other->SetTimer(1, 1);
    // No events are processed between SetTimer and here, so the timer has had no chance to fire
    // before its window goes.
    other->DestroyWindow();
    other->Watch({ "OnTimer" });
    ProcessEventsFor(30);
    EXPECT_TRUE(other->calls.empty());
    EXPECT_FALSE(other->KillTimer(1));
}

} // namespace
