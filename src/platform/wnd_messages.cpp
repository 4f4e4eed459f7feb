// Message delivery, timers, registered messages, the keyboard state and
// the default handlers of CWnd.
#include "platform/wnd.h"

#include "platform/wnd_widget.h"

#include <QGuiApplication>
#include <QStyleHints>
#include <QTimer>

#include <algorithm>
#include <bitset>
#include <climits>
#include <mutex>
#include <string>
#include <unordered_map>

namespace {

// Held keys by virtual-key code, filled by NoteKeyState. It serves the keys for which isDown has
// no modifier or mouse-button state from Qt.
std::bitset<256> s_keysDown;

// The top bit makes the SHORT negative, so callers can test either the bit or the sign.
constexpr SHORT kKeyDown = SHORT(0x8000);

bool isDown(int vk, Qt::KeyboardModifiers mods, Qt::MouseButtons buttons)
{
    switch (vk) {
    case VK_SHIFT:
        return mods & Qt::ShiftModifier;
    case VK_CONTROL:
        return mods & Qt::ControlModifier;
    case VK_MENU:
        return mods & Qt::AltModifier;
    case VK_LBUTTON:
        return buttons & Qt::LeftButton;
    case VK_RBUTTON:
        return buttons & Qt::RightButton;
    case VK_MBUTTON:
        return buttons & Qt::MiddleButton;
    default:
        // The range is checked first because indexing a bitset does not check it; a code outside 0
        // to 255 reads as up.
        return vk >= 0 && vk < int(s_keysDown.size()) && s_keysDown[std::size_t(vk)];
    }
}

} // namespace

void NoteKeyState(UINT vk, bool down)
{
    if (vk < s_keysDown.size())
        s_keysDown[vk] = down;
}

SHORT GetKeyState(int vk)
{
    // These modifiers are as of the events Qt has handled so far. GetAsyncKeyState asks the system
    // for the present ones instead; mouse buttons and other keys come from the same source in
    // both.
    return isDown(vk, QGuiApplication::keyboardModifiers(), QGuiApplication::mouseButtons())
        ? kKeyDown
        : 0;
}

namespace {
ULONG s_messageTime = 0;
} // namespace

void NoteMessageTime(ULONG time)
{
    s_messageTime = time;
}

LONG GetMessageTime()
{
    return LONG(s_messageTime);
}

UINT GetDoubleClickTime()
{
    return UINT(QGuiApplication::styleHints()->mouseDoubleClickInterval());
}

int GetDoubleClickDistance()
{
    return QGuiApplication::styleHints()->mouseDoubleClickDistance();
}

SHORT GetAsyncKeyState(int vk)
{
    return isDown(vk, QGuiApplication::queryKeyboardModifiers(), QGuiApplication::mouseButtons())
        ? kKeyDown
        : 0;
}

UINT RegisterWindowMessage(const char* name)
{
    // This is the range Windows keeps for registered messages, room for 16384 names.
    constexpr UINT first = 0xC000;
    constexpr UINT last = 0xFFFF;
    static std::mutex mutex;
    static std::unordered_map<std::string, UINT> ids;
    if (!name || !*name)
        return 0;
    // Names are compared in upper case, so "MyMsg" and "MYMSG" share one id.
    std::string key(name);
    // ASCII letters only: other bytes of UTF-8 names compare as they are.
    std::transform(key.begin(), key.end(), key.begin(),
        [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; });
    // The lock spans both the search and the insertion, so two threads registering the same name
    // get the same id.
    std::lock_guard lock(mutex);
    if (auto it = ids.find(key); it != ids.end())
        return it->second;
    // The next id follows from the number of names: the third gets 0xC002. Names are never
    // removed, so no id is given out twice.
    const UINT id = first + UINT(ids.size());
    if (id > last)
        return 0;
    ids.emplace(std::move(key), id);
    return id;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The handler runs before this returns, unlike PostMessage, which hands the message to the
    // widget's queue.
    return m_hWnd ? WindowProc(message, wParam, lParam) : 0;
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!m_hWnd)
        return FALSE;
    m_impl->widget->postMessage(message, wParam, lParam);
    return TRUE;
}

LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* wnd = CWnd::FromHandle(hWnd);
    return wnd ? wnd->SendMessage(message, wParam, lParam) : 0;
}

BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* wnd = CWnd::FromHandle(hWnd);
    return wnd ? wnd->PostMessage(message, wParam, lParam) : FALSE;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        // A command that OnCommand does not handle goes on to DefWindowProc.
        if (OnCommand(wParam, lParam))
            return 0;
        break;
    case WM_TIMER:
        OnTimer(wParam);
        return 0;
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_CLOSE:
        OnClose();
        return 0;
    default:
        break;
    }
    return DefWindowProc(message, wParam, lParam);
}

LRESULT CWnd::DefWindowProc(UINT, WPARAM, LPARAM)
{
    return 0;
}
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // A wParam of 0x00010065 holds id 101 and code 1.
    const UINT id = LOWORD(DWORD(wParam));
    int code = HIWORD(DWORD(wParam));
    if (lParam == 0) {
        // The high word tells where a command came from; for routing it is
        // a command like any other.
        if (id == 0)
            return FALSE;
        // The handlers are asked through the same OnCmdMsg route as the command itself, so the
        // state comes from whoever would carry it out.
        CTestCmdUI state(id);
        OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &state, nullptr);
        // A disabled command counts as handled, which keeps it from reaching DefWindowProc.
        if (!state.m_bEnabled)
            return TRUE;
        code = CN_COMMAND;
    }
    // A control's notification keeps its own code and skips the update check above.
    return OnCmdMsg(id, code, nullptr, nullptr);
}

// The shortest interval Windows timers run at.
constexpr UINT kMinTimerMs = 10;

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapseMs, TIMERPROC proc)
{
    if (!m_hWnd || id == 0)
        return 0;
    auto it = m_impl->timers.find(id);
    // A timer already running under this id is reused, so its timeout is connected once and does
    // not fire twice per interval.
    if (it == m_impl->timers.end()) {
        WndWidget* widget = m_impl->widget;
        auto* timer = new QTimer(widget);
        // The lambda holds the widget and the id, not this object, and the widget as context ends
        // the connection when it is deleted.
        QObject::connect(
            timer, &QTimer::timeout, widget, [widget, id] { widget->deliverTimer(id); });
        it = m_impl->timers.emplace(id, Impl::Timer { timer, nullptr }).first;
    }
    // Replaced on a restart too: a null proc sends the timer back to OnTimer.
    it->second.proc = proc;
    // Starting a running QTimer begins its interval anew. An interval of 0 or 1 becomes 10, and
    // the upper bound keeps the value within Qt's int.
    it->second.timer->start(int(std::clamp<UINT>(elapseMs, kMinTimerMs, INT_MAX)));
    return id;
}

BOOL CWnd::KillTimer(UINT_PTR id)
{
    auto it = m_impl->timers.find(id);
    if (it == m_impl->timers.end())
        return FALSE;
    // Stopped at once, so it does not fire again however long its disposal takes.
    it->second.timer->stop();
    DisposeOf(it->second.timer);
    m_impl->timers.erase(it);
    return TRUE;
}

int CWnd::OnCreate(LPCREATESTRUCT)
{
    return 0;
}
void CWnd::OnDestroy()
{
}
void CWnd::OnClose()
{
    // An override that does not call this keeps the window open.
    DestroyWindow();
}
void CWnd::OnSize(UINT, int, int)
{
}
void CWnd::OnTimer(UINT_PTR)
{
}
void CWnd::OnSetFocus(CWnd*)
{
}
void CWnd::OnKillFocus(CWnd*)
{
}
void CWnd::OnMouseMove(UINT, CPoint)
{
}
void CWnd::OnLButtonDown(UINT, CPoint)
{
}
void CWnd::OnLButtonUp(UINT, CPoint)
{
}
void CWnd::OnLButtonDblClk(UINT, CPoint)
{
}
void CWnd::OnRButtonDown(UINT, CPoint)
{
}
void CWnd::OnRButtonUp(UINT, CPoint)
{
}
void CWnd::OnRButtonDblClk(UINT, CPoint)
{
}
void CWnd::OnMButtonDown(UINT, CPoint)
{
}
void CWnd::OnMButtonUp(UINT, CPoint)
{
}
BOOL CWnd::OnMouseWheel(UINT, short, CPoint)
{
    return FALSE;
}
void CWnd::OnKeyDown(UINT, UINT, UINT)
{
}
void CWnd::OnKeyUp(UINT, UINT, UINT)
{
}
void CWnd::OnChar(UINT, UINT, UINT)
{
}
void CWnd::OnSysKeyDown(UINT, UINT, UINT)
{
}
void CWnd::OnSysKeyUp(UINT, UINT, UINT)
{
}
void CWnd::OnSysChar(UINT, UINT, UINT)
{
}
