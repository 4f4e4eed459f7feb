// Window input: Qt mouse, wheel and key events reaching the handlers with
// client points, MK_* flags and virtual-key codes; focus, capture and the
// keyboard state.
#include "wnd_test_support.h"

#include "../support/user_input.h"

#include "platform/wnd_widget.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

#include <sstream>

namespace {

// Feeds a window made-up or user-like Qt input and compares the log of handler calls, entry by
// entry and in order, with the Windows-style arguments expected. The fixture's wnd keeps that log
// in calls: Watch chooses which handlers enter it, and clear empties it between steps. Mouse and
// wheel events are mostly built by hand and delivered synchronously, while clicks and typing go
// through the test_support helpers. The key table is checked directly against VirtualKeyFromQtKey.
// The last tests read key state, focus and capture, which belong to no single window, so they also
// check what remains after a release or a destroyed window.
QWidget* WidgetOf(CWnd& wnd)
{
    return wnd.GetWidget();
}

// Delivers the event before returning, so the event can live on the stack and the caller can read
// the log on its next line. The point is in widget coordinates, which differ from client
// coordinates when the window has a border.
void SendMouse(CWnd& wnd, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons,
    Qt::KeyboardModifiers mods, QPoint widgetPoint)
{
    QWidget* w = WidgetOf(wnd);
    QMouseEvent event(type, widgetPoint, w->mapToGlobal(widgetPoint), button, buttons, mods);
    QApplication::sendEvent(w, &event);
}

// One row pairs a Qt event with the one handler call it must cause. The expected flags follow from
// buttons and mods, not from button: a left release has button L but an empty held set, so its
// flags are 0.
struct MouseCase {
    QEvent::Type type;
    // The button that changed; a move changes none, so its rows hold None here even while buttons
    // are held.
    Qt::MouseButton button;
    Qt::MouseButtons buttons; // held after the event, as Qt reports them
    Qt::KeyboardModifiers mods;
    // Serves as the Watch filter, the expected name and the start of the generated test name, so
    // it may hold only characters valid in an identifier.
    const char* handler;
    UINT flags;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// MouseCase; otherwise failures show the parameter as raw bytes.
void PrintTo(const MouseCase& c, std::ostream* os)
{
    *os << c.handler << " flags " << c.flags;
}

// WndTest is already a test fixture, so only the parameter interface is added; TestWithParam would
// bring in a second ::testing::Test base.
class MouseTest : public WndTest, public ::testing::WithParamInterface<MouseCase> { };

TEST_P(MouseTest, ReachesTheHandlerWithFlagsAndClientPoint)
{
    const MouseCase& c = GetParam();
    // Watching just the expected handler keeps out the extra move that a press at a new point
    // brings. An event that reaches the wrong handler still fails, because the log is then empty.
    wnd.Watch({ c.handler });
    SendMouse(wnd, c.type, c.button, c.buttons, c.mods, QPoint(17, 23));
    EXPECT_EQ(wnd.calls, (std::vector<Call> { { c.handler, c.flags, 0, { 17, 23 } } }));
}

using E = QEvent;
constexpr auto L = Qt::LeftButton;
constexpr auto R = Qt::RightButton;
constexpr auto M = Qt::MiddleButton;
constexpr auto None = Qt::NoButton;
const Qt::KeyboardModifiers kNoMods = Qt::NoModifier;

// Press rows include the pressed button in the held set and release rows leave it out. In the
// fourth row the right button goes down while left and Shift are held, giving MK_RBUTTON |
// MK_LBUTTON | MK_SHIFT = 2 | 1 | 4 = 7. A middle double-click is expected as a second
// OnMButtonDown. The index in the test name is needed because OnMouseMove and OnMButtonDown each
// appear twice, and names must be unique.
INSTANTIATE_TEST_SUITE_P(Events, MouseTest,
    ::testing::Values(MouseCase { E::MouseButtonPress, L, L, kNoMods, "OnLButtonDown", MK_LBUTTON },
        MouseCase { E::MouseButtonRelease, L, None, kNoMods, "OnLButtonUp", 0 },
        MouseCase { E::MouseButtonDblClick, L, L, kNoMods, "OnLButtonDblClk", MK_LBUTTON },
        MouseCase { E::MouseButtonPress, R, R | L, Qt::ShiftModifier, "OnRButtonDown",
            MK_RBUTTON | MK_LBUTTON | MK_SHIFT },
        MouseCase {
            E::MouseButtonRelease, R, None, Qt::ControlModifier, "OnRButtonUp", MK_CONTROL },
        MouseCase { E::MouseButtonDblClick, R, R, kNoMods, "OnRButtonDblClk", MK_RBUTTON },
        MouseCase { E::MouseButtonPress, M, M, Qt::ShiftModifier | Qt::ControlModifier,
            "OnMButtonDown", MK_MBUTTON | MK_SHIFT | MK_CONTROL },
        MouseCase { E::MouseButtonRelease, M, None, kNoMods, "OnMButtonUp", 0 },
        MouseCase { E::MouseButtonDblClick, M, M, kNoMods, "OnMButtonDown", MK_MBUTTON },
        MouseCase { E::MouseMove, None, None, kNoMods, "OnMouseMove", 0 },
        MouseCase { E::MouseMove, None, L | M, Qt::ControlModifier, "OnMouseMove",
            MK_LBUTTON | MK_MBUTTON | MK_CONTROL }),
    [](const auto& info) { return info.param.handler + std::to_string(info.index); });

// The border takes one pixel on the left and top, so widget point (1, 1) is client point (0, 0).
TEST_F(WndTest, MousePointsAreClientPointsInsideABorder)
{
    RecordingWnd child;
    ASSERT_TRUE(child.Create(
        nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 10, 60, 50), &wnd, 1));
    child.Watch({ "OnLButtonDown" });
    SendMouse(child, E::MouseButtonPress, L, L, kNoMods, QPoint(1, 1));
    EXPECT_EQ(child.calls, (std::vector<Call> { { "OnLButtonDown", MK_LBUTTON, 0, { 0, 0 } } }));
}

TEST_F(WndTest, QTestClicksArriveAsDownAndUp)
{
    wnd.Watch({ "OnLButtonDown", "OnLButtonUp" });
    // Shift is held throughout and appears in both calls, while MK_LBUTTON is gone from the
    // release because the button is no longer down by then.
    test_support::UserClick(WidgetOf(wnd), QPoint(40, 30), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(wnd.calls,
        (std::vector<Call> { { "OnLButtonDown", MK_LBUTTON | MK_SHIFT, 0, { 40, 30 } },
            { "OnLButtonUp", MK_SHIFT, 0, { 40, 30 } } }));
}

// A window that opens under a still pointer is told where the pointer is
// before the button goes down there, once; a press where the last move was
// is not preceded by another.
TEST_F(WndTest, APressWhereNoMoveWasToldComesAfterAMove)
{
    wnd.Watch({ "OnMouseMove", "OnLButtonDown", "OnLButtonUp" });
    test_support::UserMove(WidgetOf(wnd), QPoint(40, 30));
    // Drops the move just made over the parent, so that the final check on wnd covers only what
    // happens after the child opens.
    wnd.clear();
    RecordingWnd other;
    // The child covers (0, 0) to (100, 80) of the parent and so opens under the pointer resting at
    // (40, 30), without any move being sent to it.
    ASSERT_TRUE(other.Create(
        nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 80), &wnd, 1));
    other.Watch({ "OnMouseMove", "OnLButtonDown", "OnLButtonUp" });
    // The move placed ahead of this press is expected with flags 0, although the event already
    // reports the left button as held: the move tells the state before the press.
    SendMouse(other, E::MouseButtonPress, L, L, kNoMods, QPoint(12, 8));
    SendMouse(other, E::MouseButtonRelease, L, None, kNoMods, QPoint(12, 8));
    // Same point as the last move told, so this press must arrive alone.
    SendMouse(other, E::MouseButtonPress, L, L, kNoMods, QPoint(12, 8));
    EXPECT_EQ(other.calls,
        (std::vector<Call> { { "OnMouseMove", 0, 0, { 12, 8 } },
            { "OnLButtonDown", MK_LBUTTON, 0, { 12, 8 } }, { "OnLButtonUp", 0, 0, { 12, 8 } },
            { "OnLButtonDown", MK_LBUTTON, 0, { 12, 8 } } }));
    // Input taken by the child must not reach the parent as well.
    EXPECT_TRUE(wnd.calls.empty());
}

// The delta goes into the vertical angle, where 120 is one notch of an ordinary wheel; the pixel
// delta stays null. Positive values turn away from the user.
void SendWheel(CWnd& wnd, QPoint widgetPoint, int delta, Qt::KeyboardModifiers mods)
{
    QWidget* w = WidgetOf(wnd);
    QWheelEvent event(widgetPoint, w->mapToGlobal(widgetPoint), QPoint(), QPoint(0, delta),
        Qt::NoButton, mods, Qt::NoScrollPhase, false);
    // Qt passes only the window system's wheel events on to parents; sendEvent
    // would mark it as the application's.
    QSpontaneKeyEvent::setSpontaneous(&event);
    QApplication::instance()->notify(w, &event);
}

// The wheel point is in screen coordinates, as Windows gives it.
TEST_F(WndTest, WheelReachesTheHandlerWithScreenPoint)
{
    wnd.Watch({ "OnMouseWheel" });
    SendWheel(wnd, QPoint(5, 6), -240, Qt::ControlModifier);
    // Starts as the client point, which equals the widget point in this borderless window, and is
    // then converted in place. The negative delta is logged as unsigned: UINT(-240) is 0xFFFFFF10.
    CPoint screen(5, 6);
    wnd.ClientToScreen(&screen);
    EXPECT_EQ(
        wnd.calls, (std::vector<Call> { { "OnMouseWheel", MK_CONTROL, UINT(-240), screen } }));
}

TEST_F(WndTest, UnhandledWheelGoesToTheParent)
{
    RecordingWnd child;
    ASSERT_TRUE(
        child.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(10, 10, 60, 50), &wnd, 1));
    wnd.Watch({ "OnMouseWheel" });
    child.Watch({ "OnMouseWheel" });
    // The handler's result decides the route: FALSE lets the same event go on to the parent, so
    // both windows log one call, and TRUE ends it at the child.
    child.wheelResult = FALSE;
    SendWheel(child, QPoint(5, 6), 120, Qt::NoModifier);
    EXPECT_EQ(child.calls.size(), 1u);
    EXPECT_EQ(wnd.calls.size(), 1u);

    wnd.clear();
    child.clear();
    child.wheelResult = TRUE;
    SendWheel(child, QPoint(5, 6), 120, Qt::NoModifier);
    EXPECT_EQ(child.calls.size(), 1u);
    EXPECT_TRUE(wnd.calls.empty());
}

// The keypad flag is part of the input because Qt uses one key code for both places: Key_0 gives
// 0x30 from the main row and VK_NUMPAD0 from the keypad.
struct KeyCase {
    int key;
    bool keypad;
    UINT vk;
};

void PrintTo(const KeyCase& c, std::ostream* os)
{
    *os << std::hex << "Qt " << c.key << (c.keypad ? " keypad" : "") << " VK " << c.vk;
}

class KeyMapTest : public ::testing::TestWithParam<KeyCase> { };

TEST_P(KeyMapTest, QtKeyMapsToVirtualKey)
{
    const KeyCase& c = GetParam();
    EXPECT_EQ(VirtualKeyFromQtKey(c.key, c.keypad), c.vk) << std::hex << c.key;
}

// Shifted symbols are expected to give the key that carries them on a US layout, so Key_Exclam
// gives '1' and Key_Question gives VK_OEM_2. Key_Asterisk gives '8' from the main keys but
// VK_MULTIPLY from the keypad, whereas Home is the same from both. Keys without a counterpart give
// 0.
INSTANTIATE_TEST_SUITE_P(Keys, KeyMapTest,
    ::testing::Values(KeyCase { Qt::Key_Backspace, false, VK_BACK },
        KeyCase { Qt::Key_Tab, false, VK_TAB }, KeyCase { Qt::Key_Backtab, false, VK_TAB },
        KeyCase { Qt::Key_Return, false, VK_RETURN }, KeyCase { Qt::Key_Enter, true, VK_RETURN },
        KeyCase { Qt::Key_Shift, false, VK_SHIFT }, KeyCase { Qt::Key_Control, false, VK_CONTROL },
        KeyCase { Qt::Key_Alt, false, VK_MENU }, KeyCase { Qt::Key_Pause, false, VK_PAUSE },
        KeyCase { Qt::Key_CapsLock, false, VK_CAPITAL },
        KeyCase { Qt::Key_Escape, false, VK_ESCAPE }, KeyCase { Qt::Key_Space, false, VK_SPACE },
        KeyCase { Qt::Key_PageUp, false, VK_PRIOR }, KeyCase { Qt::Key_PageDown, false, VK_NEXT },
        KeyCase { Qt::Key_End, false, VK_END }, KeyCase { Qt::Key_Home, false, VK_HOME },
        KeyCase { Qt::Key_Home, true, VK_HOME }, KeyCase { Qt::Key_Left, false, VK_LEFT },
        KeyCase { Qt::Key_Up, false, VK_UP }, KeyCase { Qt::Key_Right, false, VK_RIGHT },
        KeyCase { Qt::Key_Down, false, VK_DOWN }, KeyCase { Qt::Key_Insert, false, VK_INSERT },
        KeyCase { Qt::Key_Delete, false, VK_DELETE }, KeyCase { Qt::Key_0, false, 0x30 },
        KeyCase { Qt::Key_9, false, 0x39 }, KeyCase { Qt::Key_A, false, 0x41 },
        KeyCase { Qt::Key_Z, false, 0x5A }, KeyCase { Qt::Key_0, true, VK_NUMPAD0 },
        KeyCase { Qt::Key_7, true, VK_NUMPAD0 + 7 }, KeyCase { Qt::Key_9, true, VK_NUMPAD9 },
        KeyCase { Qt::Key_Asterisk, true, VK_MULTIPLY }, KeyCase { Qt::Key_Plus, true, VK_ADD },
        KeyCase { Qt::Key_Minus, true, VK_SUBTRACT }, KeyCase { Qt::Key_Period, true, VK_DECIMAL },
        KeyCase { Qt::Key_Slash, true, VK_DIVIDE }, KeyCase { Qt::Key_F1, false, VK_F1 },
        KeyCase { Qt::Key_F10, false, VK_F10 }, KeyCase { Qt::Key_F12, false, VK_F12 },
        KeyCase { Qt::Key_F24, false, VK_F24 }, KeyCase { Qt::Key_Exclam, false, '1' },
        KeyCase { Qt::Key_ParenRight, false, '0' }, KeyCase { Qt::Key_Asterisk, false, '8' },
        KeyCase { Qt::Key_Plus, false, VK_OEM_PLUS },
        KeyCase { Qt::Key_Minus, false, VK_OEM_MINUS },
        KeyCase { Qt::Key_Period, false, VK_OEM_PERIOD },
        KeyCase { Qt::Key_Comma, false, VK_OEM_COMMA },
        KeyCase { Qt::Key_Question, false, VK_OEM_2 },
        KeyCase { Qt::Key_BracketLeft, false, VK_OEM_4 },
        KeyCase { Qt::Key_QuoteDbl, false, VK_OEM_7 }, KeyCase { Qt::Key_Adiaeresis, false, 0 },
        KeyCase { Qt::Key_unknown, false, 0 }),
    [](const auto& info) {
        // The suffix keeps names unique where a key is listed for both places: Key_0 becomes Qt30
        // and Qt30Keypad.
        std::ostringstream name;
        name << "Qt" << std::hex << info.param.key << (info.param.keypad ? "Keypad" : "");
        return name.str();
    });

// Events from QTest, as a user's typing reaches the window.
class KeyEventTest : public WndTest {
protected:
    // The base set-up runs before the filter is set on its window. A test that calls Watch again
    // replaces this list, as the ones that look at a single kind of call rely on.
    void SetUp() override
    {
        WndTest::SetUp();
        wnd.Watch({ "OnKeyDown", "OnKeyUp", "OnChar", "OnSysKeyDown", "OnSysKeyUp", "OnSysChar" });
    }
    // Sends a full press and release. Modifiers given here are also pressed before the key and let
    // go after it, so they add calls of their own to the log.
    void Click(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        test_support::UserKey(WidgetOf(wnd), key, mods);
    }
};

// Key calls carry the virtual key, 'A' whatever the case, and OnChar carries the typed 'a'. A
// key-up has the previous-state bit set since the key was down: KF_UP | KF_REPEAT is 0xC000.
TEST_F(KeyEventTest, LetterGivesKeyDownCharKeyUp)
{
    Click(Qt::Key_A);
    EXPECT_EQ(wnd.calls,
        (std::vector<Call> { { "OnKeyDown", 'A', 0 }, { "OnChar", 'a', 0 },
            { "OnKeyUp", 'A', KF_UP | KF_REPEAT } }));
}

TEST_F(KeyEventTest, ModifierKeysArriveAsKeysOfTheirOwn)
{
    // Leaves OnChar out, so that whatever the combination types does not enter the comparison.
    wnd.Watch({ "OnKeyDown", "OnKeyUp" });
    Click(Qt::Key_A, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(wnd.calls,
        (std::vector<Call> { { "OnKeyDown", VK_SHIFT, 0 }, { "OnKeyDown", VK_CONTROL, 0 },
            { "OnKeyDown", 'A', 0 }, { "OnKeyUp", 'A', KF_UP | KF_REPEAT },
            { "OnKeyUp", VK_CONTROL, KF_UP | KF_REPEAT },
            { "OnKeyUp", VK_SHIFT, KF_UP | KF_REPEAT } }));
}

// Control keeps the low five bits of the letter: 'C' is 0x43, and 0x43 & 0x1F is 3.
TEST_F(KeyEventTest, ControlLetterTypesControlCode)
{
    wnd.Watch({ "OnChar" });
    Click(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(wnd.calls, (std::vector<Call> { { "OnChar", 3, 0 } }));
}

// The release of X still carries KF_ALTDOWN because Alt is held until after it; the release of Alt
// itself does not, as Alt is then up.
TEST_F(KeyEventTest, AltKeysGoToTheSysHandlers)
{
    Click(Qt::Key_X, Qt::AltModifier);
    EXPECT_EQ(wnd.calls,
        (std::vector<Call> { { "OnSysKeyDown", VK_MENU, KF_ALTDOWN },
            { "OnSysKeyDown", 'X', KF_ALTDOWN }, { "OnSysChar", 'x', KF_ALTDOWN },
            { "OnSysKeyUp", 'X', KF_ALTDOWN | KF_UP | KF_REPEAT },
            { "OnSysKeyUp", VK_MENU, KF_UP | KF_REPEAT } }));
    wnd.clear();
    // F10 goes to the system handlers even without Alt, and types no character.
    Click(Qt::Key_F10);
    EXPECT_EQ(wnd.names(), (std::vector<std::string> { "OnSysKeyDown", "OnSysKeyUp" }));
}

TEST_F(KeyEventTest, KeysWithoutTextTypeNothing)
{
    for (Qt::Key key : { Qt::Key_Left, Qt::Key_Delete, Qt::Key_F5 }) {
        wnd.clear();
        Click(key);
        EXPECT_EQ(wnd.names(), (std::vector<std::string> { "OnKeyDown", "OnKeyUp" })) << key;
    }
}

TEST_F(KeyEventTest, ControlKeysTypeTheirCodes)
{
    // The first entry spells out std::pair so that the element type can be deduced; the entries in
    // bare braces then convert to it.
    for (auto [key, code] : { std::pair { Qt::Key_Return, 13u }, { Qt::Key_Escape, 27u },
             { Qt::Key_Backspace, 8u }, { Qt::Key_Tab, 9u } }) {
        wnd.clear();
        Click(key);
        // Stops here unless there are exactly a down, a char and an up, since the next line
        // indexes the log.
        ASSERT_EQ(wnd.calls.size(), 3u) << key;
        EXPECT_EQ(wnd.calls[1], (Call { "OnChar", code, 0 }));
    }
}

TEST_F(KeyEventTest, KeypadDigitIsANumpadKey)
{
    Click(Qt::Key_5, Qt::KeypadModifier);
    ASSERT_EQ(wnd.calls.size(), 3u);
    EXPECT_EQ(wnd.calls[0], (Call { "OnKeyDown", VK_NUMPAD0 + 5, 0 }));
    EXPECT_EQ(wnd.calls[1], (Call { "OnChar", '5', 0 }));
}

// Key 0 maps to no virtual key, so no key-down is expected, only the text. The last character
// takes two UTF-16 units in the QString, D83D and DE00, and must still arrive as the single code
// point 0x1F600.
TEST_F(KeyEventTest, TextGivesOneCharPerCodePoint)
{
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8("é€😀"));
    QApplication::sendEvent(WidgetOf(wnd), &press);
    EXPECT_EQ(wnd.calls,
        (std::vector<Call> {
            { "OnChar", 0xE9, 0 }, { "OnChar", 0x20AC, 0 }, { "OnChar", 0x1F600, 0 } }));
}

// Windows repeats only the key-down, with the previous-state bit set.
TEST_F(KeyEventTest, AutoRepeatRepeatsKeyDownOnly)
{
    QWidget* w = WidgetOf(wnd);
    QKeyEvent first(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    // Qt reports a held key as repeated pairs of release and press, both marked by the last
    // argument. This release must be swallowed, so four events give three calls.
    QKeyEvent upAgain(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier, QString(), true);
    QKeyEvent again(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), true);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier);
    for (QKeyEvent* e : { &first, &upAgain, &again, &up })
        QApplication::sendEvent(w, e);
    EXPECT_EQ(wnd.calls,
        (std::vector<Call> { { "OnKeyDown", VK_RIGHT, 0 }, { "OnKeyDown", VK_RIGHT, KF_REPEAT },
            { "OnKeyUp", VK_RIGHT, KF_UP | KF_REPEAT } }));
}

TEST_F(KeyEventTest, DisabledWindowGetsNoInput)
{
    // EnableWindow returns whether the window was disabled before the call: FALSE here, and TRUE
    // when it is enabled again at the end.
    EXPECT_FALSE(wnd.EnableWindow(FALSE));
    EXPECT_FALSE(wnd.IsWindowEnabled());
    EXPECT_TRUE(wnd.GetStyle() & WS_DISABLED);
    Click(Qt::Key_A);
    // Adds the mouse handler to the filter set up for keys; without it a click that got through
    // would go unnoticed.
    wnd.only.push_back("OnLButtonDown");
    SendMouse(wnd, E::MouseButtonPress, L, L, kNoMods, QPoint(1, 1));
    EXPECT_TRUE(wnd.calls.empty());
    EXPECT_TRUE(wnd.EnableWindow(TRUE));
}

TEST_F(KeyEventTest, KeyStateFollowsTheEventBeingHandled)
{
    std::vector<SHORT> seen;
    // The hook runs once the call is in the log, while the event is still being handled, so
    // calls.back() is the call just made. Testing for 'B' keeps Shift's own key events from adding
    // samples.
    wnd.after = [this, &seen](const std::string& name) {
        if ((name == "OnKeyDown" || name == "OnKeyUp") && wnd.calls.back().a == 'B')
            seen.insert(seen.end(),
                { GetKeyState(VK_SHIFT), GetKeyState('B'), GetAsyncKeyState(VK_SHIFT) });
    };
    // Pressed and let go as the platform gives them to the window.
    QWindow* window = test_support::PlatformWindowOf(WidgetOf(wnd));
    QTest::keyPress(window, Qt::Key_B, Qt::ShiftModifier);
    QTest::keyRelease(window, Qt::Key_B, Qt::NoModifier);
    // The high bit means the key is down. The comparison is with the whole value, so the low
    // toggle bit must be clear too.
    const SHORT down = SHORT(0x8000);
    // The first three samples come from the key-down and the rest from the key-up. Shift already
    // reads 0 in the latter because the release event carries no modifiers.
    EXPECT_EQ(seen, (std::vector<SHORT> { down, down, down, 0, 0, 0 }));
    EXPECT_EQ(GetKeyState(VK_CONTROL), 0);
}

TEST_F(WndTest, ButtonStateFollowsTheMouse)
{
    SHORT during = 0;
    // Samples the button inside the handler, where the state must already include the press being
    // handled.
    wnd.after = [&during](const std::string& name) {
        if (name == "OnLButtonDown")
            during = GetKeyState(VK_LBUTTON);
    };
    test_support::UserPress(WidgetOf(wnd), QPoint(3, 3));
    EXPECT_TRUE(during & 0x8000);
    test_support::UserRelease(WidgetOf(wnd), QPoint(3, 3));
    EXPECT_EQ(GetKeyState(VK_LBUTTON), 0);
}

TEST_F(WndTest, FocusMovesBetweenWindowsWithTheirHandlers)
{
    RecordingWnd a;
    RecordingWnd b;
    for (RecordingWnd* w : { &a, &b }) {
        ASSERT_TRUE(
            w->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 20, 20), &wnd, 1));
        w->Watch({ "OnSetFocus", "OnKillFocus" });
    }
    WidgetOf(wnd)->activateWindow();
    // Qt moves keyboard focus only within an active window, so the handlers below would not run
    // before activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(WidgetOf(wnd)));

    // Read rather than assumed, since activation may have given the focus to some window or to
    // none.
    CWnd* before = CWnd::GetFocus();
    EXPECT_EQ(a.SetFocus(), before);
    EXPECT_EQ(CWnd::GetFocus(), &a);
    EXPECT_EQ(b.SetFocus(), &a);
    EXPECT_EQ(CWnd::GetFocus(), &b);
    // Each handler is told the other party: OnSetFocus gets the window that lost the focus,
    // OnKillFocus the one that gains it.
    EXPECT_EQ(a.calls,
        (std::vector<Call> {
            { "OnSetFocus", 0, 0, {}, before }, { "OnKillFocus", 0, 0, {}, &b } }));
    EXPECT_EQ(b.calls, (std::vector<Call> { { "OnSetFocus", 0, 0, {}, &a } }));
}

TEST_F(WndTest, CaptureIsHeldByOneWindowUntilReleased)
{
    RecordingWnd other;
    ASSERT_TRUE(
        other.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 20, 20), &wnd, 1));
    EXPECT_EQ(wnd.SetCapture(), nullptr);
    EXPECT_EQ(CWnd::GetCapture(), &wnd);
    // Taking the capture needs no release by its holder; the return value names the window it was
    // taken from.
    EXPECT_EQ(other.SetCapture(), &wnd);
    EXPECT_EQ(CWnd::GetCapture(), &other);
    EXPECT_TRUE(ReleaseCapture());
    EXPECT_EQ(CWnd::GetCapture(), nullptr);

    other.SetCapture();
    // Destroying the holder must end the capture, or GetCapture would go on naming a window that
    // is gone.
    other.DestroyWindow();
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

} // namespace
