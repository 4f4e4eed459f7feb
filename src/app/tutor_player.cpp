/*
 * Records the mouse and keyboard input of the program's windows to a file, and plays input back
 * into the main window, either from that file or from a demo built out of script sections. While
 * recording, an application-wide event filter turns Qt events into fixed-size records, and the
 * file's header is completed when the recording stops. Each way of playing first sets the target,
 * then fills the shared event list and the starting time, and then starts a single-shot timer,
 * which delivers one event and schedules the next. A new playback stops the running one before it
 * replaces that list.
 */
#include "app/tutor_player.h"

#include "context/app_context.h"
#include "platform/control_bar.h"
#include "platform/cstring_qt.h"
#include "platform/file.h"
#include "platform/frame.h"
#include "platform/messages.h"
#include "platform/profile.h"
#include "platform/resources.h"
#include "platform/win_app.h"
#include "platform/wnd_widget.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QStandardPaths>
#include <QStyle>
#include <QTimer>
#include <QWindow>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace {

constexpr char kRecordFileName[] = "tutor.rec";
constexpr char kScriptFileName[] = "Tessdemo.ini";
// The closing zero belongs to the signature: all six bytes are written and compared.
constexpr char kSignature[6] = { 'T', 'u', 't', 'o', 'r', '\0' };
constexpr UINT VK_CANCEL = 0x03;
// A script larger than this is not read.
constexpr qint64 kMaxScriptBytes = 1 << 20;

// Windows message numbers of the events kept.
constexpr std::uint32_t kLButtonDblClk = 0x0203;
constexpr std::uint32_t kRButtonDblClk = 0x0206;
// Also the upper end of the range that Deliver treats as mouse messages.
constexpr std::uint32_t kMButtonDblClk = 0x0209;

// Milliseconds on the program's own clock: the time of recorded and built
// events.
std::uint32_t Now()
{
    // The clock starts at the first call, which returns about 0. The 32-bit result wraps after
    // some 49.7 days, so times are compared by their difference and not by size.
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return std::uint32_t(clock.elapsed());
}

// Keeps the low 32 bits of the handle. The value is stored with the event, but delivery goes to
// the target window and does not look at it.
std::uint32_t HandleBits(CWnd* wnd)
{
    return wnd ? std::uint32_t(reinterpret_cast<std::uintptr_t>(wnd->GetSafeHwnd())) : 0;
}

// The main window's frame, when there is one with a window.
CFrameWnd* MainFrame()
{
    auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    return frame && frame->GetSafeHwnd() && frame->GetWidget() ? frame : nullptr;
}

// Gives null while the top-level widget has no native window yet, since windowHandle is null until
// then; TargetAlive then refuses to start.
QWindow* TopLevelWindowOf(CWnd* wnd)
{
    QWidget* widget = wnd ? wnd->GetWidget() : nullptr;
    QWidget* top = widget ? widget->window() : nullptr;
    return top ? top->windowHandle() : nullptr;
}

void BringToFront(CWnd* wnd)
{
    if (QWidget* widget = wnd ? wnd->GetWidget() : nullptr) {
        widget->window()->raise();
        widget->window()->activateWindow();
    }
}

// The Qt key of a virtual key: the first key of the program's own key map
// that gives it, letters, digits and unshifted symbols before the rest.
int QtKeyFromVirtualKey(UINT vk)
{
    // Built once, at the first call. An entry of 0 means that no Qt key gives that virtual key.
    static const std::array<int, 256> table = [] {
        std::array<int, 256> keys {};
        auto take = [&keys](int key) {
            // The first key to claim a code keeps it, so the order of the loops below decides
            // which Qt key stands for a code that several share.
            const UINT code = VirtualKeyFromQtKey(key, false);
            if (code > 0 && code < keys.size() && keys[code] == 0)
                keys[code] = key;
        };
        // Qt numbers these keys by their character codes, 'A' being 0x41 in both, so the cast is
        // all the translation needed.
        for (char c : std::string_view(" 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ;=,-./`[\\]'"))
            take(int(c));
        for (int key = Qt::Key_Escape; key <= Qt::Key_Escape + 0xFF; ++key)
            take(key);
        for (int key = Qt::Key_F1; key <= Qt::Key_F24; ++key)
            take(key);
        for (int key = 0x20; key < 0x7F; ++key)
            take(key);
        return keys;
    }();
    return vk < table.size() ? table[vk] : 0;
}

// The text a key types with these modifiers, as a keyboard gives it.
QString KeyText(int key, bool shift)
{
    // Qt's letter keys have upper-case codes: without Shift, Key_A gives 65 - 65 + 97 = 97, 'a'. A
    // digit or symbol with Shift reaches the switch and gets no text, as its shifted character
    // depends on the keyboard layout.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return QString(QChar(shift ? key : key - 'A' + 'a'));
    if (key >= 0x20 && key < 0x7F && !shift)
        return QString(QChar(key));
    switch (key) {
    case Qt::Key_Return:
        return QStringLiteral("\r");
    case Qt::Key_Tab:
        return QStringLiteral("\t");
    case Qt::Key_Backspace:
        return QStringLiteral("\b");
    case Qt::Key_Escape:
        return QStringLiteral("\x1b");
    default:
        return {};
    }
}

// The range from VK_PRIOR to VK_DOWN takes in Page Up, Page Down, End, Home and the four arrows.
bool IsExtendedKey(UINT vk)
{
    return (vk >= VK_PRIOR && vk <= VK_DOWN) || vk == VK_INSERT || vk == VK_DELETE;
}

QString FileErrorText(const QString& path)
{
    const int cause = CFileException::OsErrorToException(ENOENT);
    return QString::fromUtf8(CFileException(cause, ENOENT, path.toUtf8().constData()).what());
}

void ReportFileError(const QString& path)
{
    AfxMessageBox(FileErrorText(path).toUtf8().constData());
}

} // namespace

// The recorder's watch on the input of the program's top-level windows.
class TutorInputWatch : public QObject {
public:
    explicit TutorInputWatch(CTutorPlayer::Impl& impl)
        : m_impl(impl)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The Impl owns the watch, so this reference stays good for as long as the watch exists.
    CTutorPlayer::Impl& m_impl;
};

// The working state behind the player. The event list itself belongs to the owner and is reached
// through it, both for adding built events and for playing them.
struct CTutorPlayer::Impl {
    CTutorPlayer& owner;
    // The target: the program's main window.
    CWnd* mainWindow = nullptr;
    // Turns null by itself when Qt destroys the window, which is how playback notices that its
    // target has gone.
    QPointer<QWindow> target;

    // Recording.
    bool recording = false;
    // Set from a successful start until StopTutorRecording has written the header. It outlasts the
    // recording flag, which Ctrl+Break clears earlier.
    std::unique_ptr<QFile> file;
    std::uint32_t count = 0;
    // The time of the first record, saved in the header so that playback can begin with no wait.
    std::uint32_t startTime = 0;
    std::unique_ptr<TutorInputWatch> watch;

    // Playing.
    bool playing = false;
    // True for a training-card demo, which ends without the closing message.
    bool demo = false;
    // The event the timer is waiting to deliver; index already points at the one after it.
    TutorEvent current;
    std::size_t index = 0;
    // The time of the event scheduled last. It must be set before StartPlaying, because the first
    // delay is measured from it.
    std::uint32_t previousTime = 0;
    std::uint32_t firstTime = 0;
    QTimer timer;
    // The buttons and modifier keys as the played events have left them, not as the user's own
    // mouse and keyboard are.
    Qt::MouseButtons held;
    bool shift = false;
    bool control = false;
    bool alt = false;

    // Building.
    QPoint pointer;
    // The time given to built events, in milliseconds from the start of the build. The helpers
    // below add their delay to it before they add an event.
    std::uint32_t runningTime = 0;

    explicit Impl(CTutorPlayer& player)
        : owner(player)
    {
        // Single-shot because each event has its own delay; Schedule starts the timer anew each
        // time.
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [this] { NextEvent(); });
    }

    // The Qt window is tested first, so nothing is asked of the main window once that has gone.
    // The handle must also still lead back to the same CWnd object.
    bool TargetAlive() const
    {
        return target && mainWindow && CWnd::FromHandle(mainWindow->GetSafeHwnd()) == mainWindow;
    }

    // Writes five little-endian 32-bit words at offsets 0, 4, 8, 12 and 16. LoadTutorFile reads
    // the same offsets, so the two must change together.
    void Record(const TutorEvent& event)
    {
        if (!file)
            return;
        if (count == 0)
            startTime = event.time;
        std::array<unsigned char, kRecordSize> bytes {};
        qToLittleEndian(event.message, bytes.data());
        qToLittleEndian(event.paramL, bytes.data() + 4);
        qToLittleEndian(event.paramH, bytes.data() + 8);
        qToLittleEndian(event.time, bytes.data() + 12);
        qToLittleEndian(event.window, bytes.data() + 16);
        file->write(reinterpret_cast<const char*>(bytes.data()), kRecordSize);
        ++count;
    }

    void Schedule()
    {
        // The subtraction is unsigned and then read as signed, so it survives a wrap of the clock:
        // from 0xFFFFFFF0 to 0x10 gives 32 ms. An event older than the one before it gives a
        // negative delay and plays at once.
        const auto delay = std::int32_t(current.time - previousTime);
        previousTime = current.time;
        timer.start(std::max(0, delay));
    }

    // Runs at each timeout: delivers the waiting event, then either ends the playback or takes up
    // the next event and starts the timer for it.
    void NextEvent()
    {
        if (!playing)
            return;
        // Checked before each delivery, because the deliver methods use target without testing it
        // and the window can close between two events.
        if (!TargetAlive()) {
            owner.StopTutorPlayback();
            return;
        }
        Deliver(current);
        if (index >= owner.m_events.size()) {
            const bool endOfDemo = demo;
            owner.StopTutorPlayback();
            // After the input just posted.
            if (!endOfDemo)
                QMetaObject::invokeMethod(
                    qApp, [] { MessageBox("Demo is complete!", "Bye", MB_OK); },
                    Qt::QueuedConnection);
            return;
        }
        current = owner.m_events[index++];
        Schedule();
    }

    Qt::KeyboardModifiers Modifiers() const
    {
        Qt::KeyboardModifiers mods;
        if (shift)
            mods |= Qt::ShiftModifier;
        if (control)
            mods |= Qt::ControlModifier;
        if (alt)
            mods |= Qt::AltModifier;
        return mods;
    }

    // A pause has message 0 and fits neither range, so it delivers nothing and just takes up its
    // time. WM_CHAR lies inside the key range and is left out, as the text travels with the key
    // press.
    void Deliver(const TutorEvent& event)
    {
        if (event.message >= WM_MOUSEMOVE && event.message <= kMButtonDblClk)
            DeliverMouse(event);
        else if (event.message >= WM_KEYDOWN && event.message <= WM_SYSKEYUP
            && event.message != WM_CHAR)
            DeliverKey(event);
    }

    void DeliverMouse(const TutorEvent& event)
    {
        // The words hold screen coordinates, and the signed cast brings back negative ones, as on
        // a screen left of the primary: 0xFFFFFFF6 is -10.
        const QPoint global(std::int32_t(event.paramL), std::int32_t(event.paramH));
        QEvent::Type type = QEvent::MouseMove;
        Qt::MouseButton button = Qt::NoButton;
        switch (event.message) {
        case WM_MOUSEMOVE:
            break;
        case WM_LBUTTONDOWN:
        case kLButtonDblClk:
            type = QEvent::MouseButtonPress;
            button = Qt::LeftButton;
            break;
        case WM_LBUTTONUP:
            type = QEvent::MouseButtonRelease;
            button = Qt::LeftButton;
            break;
        case WM_RBUTTONDOWN:
        case kRButtonDblClk:
            type = QEvent::MouseButtonPress;
            button = Qt::RightButton;
            break;
        case WM_RBUTTONUP:
            type = QEvent::MouseButtonRelease;
            button = Qt::RightButton;
            break;
        case WM_MBUTTONDOWN:
        case kMButtonDblClk:
            type = QEvent::MouseButtonPress;
            button = Qt::MiddleButton;
            break;
        case WM_MBUTTONUP:
            type = QEvent::MouseButtonRelease;
            button = Qt::MiddleButton;
            break;
        default:
            return;
        }
        // Updated before the event is built, because Qt expects the button state to include a
        // button being pressed and to leave out one being released.
        if (type == QEvent::MouseButtonPress)
            held |= button;
        else if (type == QEvent::MouseButtonRelease)
            held &= ~button;
        // Worked out at delivery, so the point stays put on the screen even if the window has
        // moved since the event was made.
        const QPointF local = target->mapFromGlobal(QPointF(global));
        auto* mouse = new QMouseEvent(type, local, QPointF(global), button, held, Modifiers());
        mouse->setTimestamp(Now());
        // The event queue takes ownership and deletes the event, so it has to be allocated with
        // new.
        QCoreApplication::postEvent(target, mouse);
    }

    void DeliverKey(const TutorEvent& event)
    {
        const bool down = event.message == WM_KEYDOWN || event.message == WM_SYSKEYDOWN;
        // The virtual key is the low byte; a scan code above it is ignored, so 0x4D27 gives 0x27,
        // the right arrow.
        const UINT vk = event.paramL & 0xFF;
        switch (vk) {
        case VK_SHIFT:
        case 0xA0:
        case 0xA1:
            shift = down;
            break;
        case VK_CONTROL:
        case 0xA2:
        case 0xA3:
            control = down;
            break;
        case VK_MENU:
        case 0xA4:
        case 0xA5:
            alt = down;
            break;
        default:
            break;
        }
        // A key with no Qt counterpart sends nothing, though a modifier has by now already changed
        // the state above.
        const int key = QtKeyFromVirtualKey(vk);
        if (!key)
            return;
        // Alt and a letter open the menu-bar item it underlines, as the
        // window system does for the program.
        if (down && alt && !control && vk != VK_MENU && OpenMenuByMnemonic(QChar(key))) {
            // The menu now takes the keys, and those that follow must arrive without Alt. Built
            // demos press Alt but add no release for it, so it has to be cleared here.
            alt = false;
            return;
        }
        // Only a press carries text. Shift was updated above, so a letter comes out in the case
        // the played keys call for.
        auto* keyEvent = new QKeyEvent(down ? QEvent::KeyPress : QEvent::KeyRelease, key,
            Modifiers(), down ? KeyText(key, shift) : QString());
        QCoreApplication::postEvent(target, keyEvent);
    }

    // Opens the first visible and enabled menu whose title has the letter after its first '&', in
    // either case: 'F' opens "&File". False means that nothing matched, and the caller then sends
    // the key as usual.
    bool OpenMenuByMnemonic(QChar letter)
    {
        auto* frame = dynamic_cast<CFrameWnd*>(mainWindow);
        QMainWindow* main = frame ? frame->GetMainWindow() : nullptr;
        if (!main || !letter.isLetterOrNumber())
            return false;
        QMenuBar* bar = main->menuBar();
        for (QAction* action : bar->actions()) {
            const QString text = action->text();
            const qsizetype at = text.indexOf(QLatin1Char('&'));
            if (at < 0 || at + 1 >= text.size() || text[at + 1].toUpper() != letter.toUpper()
                || !action->isVisible() || !action->isEnabled())
                continue;
            bar->setActiveAction(action);
            // The menu opens with its first item chosen.
            if (QMenu* menu = action->menu())
                for (QAction* item : menu->actions())
                    if (!item->isSeparator() && item->isVisible()) {
                        menu->setActiveAction(item);
                        break;
                    }
            return true;
        }
        return false;
    }

    // --- Building --------------------------------------------------------

    void Add(std::uint32_t message, std::uint32_t paramL, std::uint32_t paramH)
    {
        // Events added without advancing runningTime share one time and play directly after each
        // other.
        owner.m_events.push_back({ message, paramL, paramH, runningTime, HandleBits(mainWindow) });
    }
    void AddMouseEvent(std::uint32_t message, QPoint at, int delay)
    {
        // The delay is the wait before this event, not after it.
        runningTime += std::uint32_t(delay);
        Add(message, std::uint32_t(at.x()), std::uint32_t(at.y()));
    }
    void AddMouseGlide(QPoint to, int delay, int steps)
    {
        // Whole-number division drops the remainder, and the last move goes straight to the end
        // point to make up for it. From x 0 to 103 in 5 steps the step is 20, giving 20, 40, 60,
        // 80 and 103. The number of steps must not be 0.
        const QPoint step((to.x() - pointer.x()) / steps, (to.y() - pointer.y()) / steps);
        QPoint at = pointer;
        for (int i = 1; i < steps; ++i) {
            at += step;
            AddMouseEvent(WM_MOUSEMOVE, at, delay);
        }
        AddMouseEvent(WM_MOUSEMOVE, to, delay);
        // The next glide sets out from here.
        pointer = to;
    }
    void AddClick(QPoint at, int delay)
    {
        // The delay comes before the press and again before the release, so a delay of 500 takes a
        // second and holds the button for half of it.
        AddMouseEvent(WM_LBUTTONDOWN, at, delay);
        AddMouseEvent(WM_LBUTTONUP, at, delay);
    }
    void AddAltMnemonic(QChar letter, int delay)
    {
        runningTime += std::uint32_t(delay);
        // The low byte, 0x12, is VK_MENU. DeliverKey sets alt from it, so the letter that follows
        // at the same time finds Alt held and opens the menu.
        Add(WM_SYSKEYDOWN, 0x3812, 1);
        // The key of the letter: its upper-case code.
        Add(WM_SYSKEYDOWN, std::uint32_t(letter.toUpper().unicode()) + 0x2000, 1);
    }
    void AddPause(int delay)
    {
        runningTime += std::uint32_t(delay);
        Add(0, 0, 0);
    }
    void AddKeyPair(std::uint32_t paramL, std::uint32_t paramH, int delay)
    {
        runningTime += std::uint32_t(delay);
        Add(WM_KEYDOWN, paramL, paramH);
        Add(WM_KEYUP, paramL, paramH);
    }
    // These values are packed as the recorder packs them: virtual key in the low byte, scan code
    // in the next, and 0x8000 in the second word for an extended key.
    void AddRightKey(int delay) { AddKeyPair(0x4D27, 0x8001, delay); }
    void AddDownKey(int delay) { AddKeyPair(0x5028, 0x8001, delay); }
    void AddEnterKey(int delay) { AddKeyPair(0x1C0D, 1, delay); }
    // Takes back up to n events and returns the clock to the last one left, so the removed events
    // leave no gap in time.
    void DropLastEvents(std::size_t n)
    {
        auto& events = owner.m_events;
        events.resize(events.size() - std::min(n, events.size()));
        runningTime = events.empty() ? 0 : events.back().time;
    }

    // Has to run before TargetAlive at each start, as the main window may have changed since the
    // last one. With no main frame both members become null.
    void SetTarget()
    {
        mainWindow = MainFrame();
        target = TopLevelWindowOf(mainWindow);
    }
};

// Turns one input event into a record. It returns false on every path, so the program still
// receives its input while being recorded.
bool TutorInputWatch::eventFilter(QObject* watched, QEvent* event)
{
    // Qt delivers input to the window first and then to the widget under it, and an application
    // filter sees both. Taking just the window's copy records each input once.
    if (!m_impl.recording || !watched->isWindowType())
        return false;
    auto* window = static_cast<QWindow*>(watched);
    TutorEvent record;
    record.time = Now();
    record.window = std::uint32_t(window->winId());
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const bool press = event->type() == QEvent::MouseButtonPress;
        // A move is recorded as a plain move even while a button is held; playback works out the
        // held buttons from the presses and releases.
        switch (event->type() == QEvent::MouseMove ? Qt::NoButton : mouse->button()) {
        case Qt::NoButton:
            record.message = WM_MOUSEMOVE;
            break;
        case Qt::LeftButton:
            record.message = press ? WM_LBUTTONDOWN : WM_LBUTTONUP;
            break;
        case Qt::RightButton:
            record.message = press ? WM_RBUTTONDOWN : WM_RBUTTONUP;
            break;
        case Qt::MiddleButton:
            record.message = press ? WM_MBUTTONDOWN : WM_MBUTTONUP;
            break;
        default:
            return false;
        }
        const QPoint global = mouse->globalPosition().toPoint();
        record.paramL = std::uint32_t(global.x());
        record.paramH = std::uint32_t(global.y());
        break;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool down = event->type() == QEvent::KeyPress;
        const Qt::KeyboardModifiers mods = key->modifiers();
        // Ctrl+Break ends the recording and is not kept.
        if (down
            && (key->key() == Qt::Key_Cancel
                || (key->key() == Qt::Key_Pause && (mods & Qt::ControlModifier)))) {
            // After this event; a player gone by then has stopped already.
            QMetaObject::invokeMethod(
                &m_impl.timer, [impl = &m_impl] { impl->owner.StopTutorRecording(); },
                Qt::QueuedConnection);
            // Cleared at once so that nothing more is recorded before the queued stop runs.
            // Stopping directly would destroy this watch inside its own eventFilter. The queued
            // call still finishes the file, since it tests the file and not this flag.
            m_impl.recording = false;
            return false;
        }
        const UINT vk = VirtualKeyFromQtKey(key->key(), mods & Qt::KeypadModifier);
        if (!vk || vk == VK_CANCEL)
            return false;
        // Follows the Windows rule for system keys: Alt held without Ctrl, F10, or Alt itself.
        // Playback treats both kinds alike.
        const bool sys = ((mods & Qt::AltModifier) && !(mods & Qt::ControlModifier)) || vk == VK_F10
            || vk == VK_MENU;
        record.message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
        // The scan code of the key where the keyboard reports one in the
        // PC numbering.
        const quint32 native = key->nativeScanCode();
        // Native codes 9 to 96 are taken as lying 8 above the PC numbering, so 46 becomes 38.
        // Others are stored as 0, which playback does not mind because it uses the virtual key.
        const UINT scan = native > 8 && native - 8 < 0x59 ? UINT(native - 8) : 0;
        record.paramL = vk | (scan << 8);
        record.paramH = 1 | (IsExtendedKey(vk) ? 0x8000 : 0);
        break;
    }
    default:
        return false;
    }
    m_impl.Record(record);
    return false;
}

// --- Parsing -----------------------------------------------------------------

std::vector<std::string> ReadIniSectionNames(const std::string& text)
{
    std::vector<std::string> names;
    // A run of these characters counts as one line end, so blank lines cost nothing.
    auto isBreak = [](char c) { return c == '\n' || c == '\f' || c == '\r' || c == '\x1a'; };
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = start;
        while (end < text.size() && !isBreak(text[end]))
            ++end;
        // Text after the last run of line ends is not examined.
        if (end >= text.size())
            break;
        std::string name;
        bool inName = false;
        // A ';' or '=' before the bracket ends the search, so comments and "key=[x]" give no name.
        // Inside the bracket both are kept: "[a;b]" gives "a;b". Text after ']' is ignored.
        for (std::size_t i = start; i < end; ++i) {
            const char c = text[i];
            if (!inName) {
                if (c == ';' || c == '=')
                    break;
                if (c == '[')
                    inName = true;
            } else if (c == ']') {
                break;
            } else {
                name += c;
            }
        }
        if (!name.empty())
            names.push_back(std::move(name));
        start = end;
        while (start < text.size() && isBreak(text[start]))
            ++start;
    }
    return names;
}

// A run of separators counts as one, so "3, 2|1" gives 3, 2 and 1. A word keeps its place even
// without digits: "x" gives 0 and "12x" gives 12.
std::vector<int> ParseDemoPath(const std::string& text)
{
    std::vector<int> numbers;
    std::size_t i = 0;
    auto isSeparator = [](char c) { return c == ',' || c == '|' || c == ' '; };
    while (i < text.size()) {
        while (i < text.size() && isSeparator(text[i]))
            ++i;
        if (i >= text.size())
            break;
        std::size_t end = i;
        while (end < text.size() && !isSeparator(text[end]))
            ++end;
        // A number as atoi reads it, its magnitude held below 2^31.
        const std::string word = text.substr(i, end - i);
        long long value = 0;
        std::size_t k = 0;
        bool negative = false;
        if (k < word.size() && (word[k] == '-' || word[k] == '+'))
            negative = word[k++] == '-';
        // The limit is applied at each digit, so a long row of digits cannot overflow the sum.
        for (; k < word.size() && word[k] >= '0' && word[k] <= '9'; ++k)
            value = std::min<long long>(value * 10 + (word[k] - '0'), 0x7FFFFFFF);
        numbers.push_back(int(negative ? -value : value));
        i = end;
    }
    return numbers;
}

// --- The player --------------------------------------------------------------

CTutorPlayer::CTutorPlayer()
    : m_impl(std::make_unique<Impl>(*this))
{
}

// Both stops need m_impl, which still exists here. An unfinished recording gets its header now;
// without it LoadTutorFile would refuse the file.
CTutorPlayer::~CTutorPlayer()
{
    StopTutorPlayback();
    StopTutorRecording();
}

BOOL CTutorPlayer::IsRecording() const
{
    return m_impl->recording;
}

BOOL CTutorPlayer::IsPlaying() const
{
    return m_impl->playing;
}

CString CTutorPlayer::RecordFilePath()
{
    return FromQString(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + "/tessaly/" + kRecordFileName);
}

CString CTutorPlayer::DemoScriptPath()
{
    QString folder = ToQString(GetAppContext().GetProgramDirectory());
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath();
    return FromQString(folder + "/" + kScriptFileName);
}

// Builds and starts the demo for one section, returning 1 when it starts and 0 otherwise. The
// section id is the data less 0x10000, so 0x10005 asks for id 5.
int CTutorPlayer::OnTrainingCardData(int data)
{
    Impl& d = *m_impl;
    if (d.playing)
        StopTutorPlayback();
    d.SetTarget();
    if (!d.TargetAlive())
        return 0;
    m_events.clear();
    LoadDemoScript();
    d.runningTime = 0;
    const int id = int(unsigned(data) - 0x10000u);
    const DemoSection* section = nullptr;
    for (const auto& [name, record] : m_sections)
        if (record.id == id) {
            section = &record;
            break;
        }
    if (!section)
        return 0;
    BuildSectionEvents(*section);
    if (m_events.empty())
        return 0;
    // Starting from the first event's own time makes the first delay 0, so the wait before the
    // opening glide step is skipped.
    d.firstTime = d.previousTime = m_events.front().time;
    StartPlaying(true);
    return 1;
}

// The toolbar route comes first, and the menu path is tried when the toolbar route returns 0.
int CTutorPlayer::BuildSectionEvents(const DemoSection& section)
{
    if (AddToolButtonEvents(section))
        return 1;
    return AddMenuPathEvents(section);
}

// Needs a filled event list and previousTime already set; the callers return early when they have
// no events.
void CTutorPlayer::StartPlaying(bool demo)
{
    Impl& d = *m_impl;
    d.demo = demo;
    d.current = m_events.front();
    d.index = 1;
    // Must be set before the timer can fire, because NextEvent does nothing while it is false.
    d.playing = true;
    d.held = {};
    d.shift = d.control = d.alt = false;
    BringToFront(d.mainWindow);
    d.Schedule();
}

// Harmless when nothing is playing, so callers use it freely. The event list stays as it was.
void CTutorPlayer::StopTutorPlayback()
{
    Impl& d = *m_impl;
    if (!d.playing)
        return;
    d.timer.stop();
    d.playing = false;
}

void CTutorPlayer::LoadDemoScript()
{
    Impl& d = *m_impl;
    const CString path = DemoScriptPath();
    QFile file(ToQString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        ReportFileError(ToQString(path));
        return;
    }
    // Sections that begin past this limit are not found.
    const QByteArray bytes = file.read(kMaxScriptBytes);
    file.close();
    if (bytes.size() >= 3) {
        int taken = 0;
        for (const std::string& name : ReadIniSectionNames(bytes.toStdString())) {
            // Counts every name read, including those skipped below for want of an id.
            if (++taken > kMaxSections)
                break;
            const char* section = name.c_str();
            DemoSection record;
            // An id of 0 stands for a missing one, so such a section cannot be played.
            record.id = int(GetPrivateProfileInt(section, "id", 0, path));
            if (record.id == 0)
                continue;
            auto read = [&](const char* key) {
                return std::string(
                    GetPrivateProfileString(section, key, "", path).Left(260).GetString());
            };
            record.menuPath = ParseDemoPath(read("menu"));
            record.toolPath = ParseDemoPath(read("tool"));
            // The command is needed just when a second toolbar is named: it is the button on the
            // first bar that opens the second.
            if (record.toolPath.size() > 1)
                record.viewToolCommand = int(GetPrivateProfileInt(section, "viewtoolcmd", 0, path));
            // A section read again replaces the earlier one of the same name; others from an
            // earlier load remain.
            m_sections[name] = std::move(record);
        }
    }
    // The first glide of a demo sets out from where the user's pointer is now.
    d.pointer = QCursor::pos();
}

// The first number picks a menu on the menu bar, counted from 0, and each later one says how many
// times to press Down at that level. All checks come before the first event is added, so a return
// of 0 leaves the list untouched.
int CTutorPlayer::AddMenuPathEvents(const DemoSection& section)
{
    Impl& d = *m_impl;
    const std::vector<int>& path = section.menuPath;
    // A path beyond the bounds is a broken script: nothing is played.
    if (path.empty() || path.size() > std::size_t(kMaxMenuLevels))
        return 0;
    for (std::size_t i = 1; i < path.size(); ++i)
        if (path[i] < 0 || path[i] > kMaxDowns)
            return 0;
    auto* frame = dynamic_cast<CFrameWnd*>(d.mainWindow);
    QMainWindow* main = frame ? frame->GetMainWindow() : nullptr;
    if (!main)
        return 0;
    QMenuBar* bar = main->menuBar();
    const QList<QAction*> items = bar->actions();
    if (path[0] < 0 || path[0] >= items.size())
        return 0;
    QAction* item = items[path[0]];
    const QPoint centre = bar->mapToGlobal(bar->actionGeometry(item).center());
    d.AddMouseGlide(centre, 800, 5);
    const QString text = item->text();
    const qsizetype amp = text.indexOf(QLatin1Char('&'));
    // Either way the menu ends up open on its first item: OpenMenuByMnemonic chooses it, while a
    // click needs the extra Down. The counts below start from there.
    if (amp >= 0 && amp + 1 < text.size()) {
        d.AddAltMnemonic(text[amp + 1], 1000);
        d.AddPause(1000);
    } else {
        d.AddClick(centre, 1000);
        d.AddDownKey(1000);
    }
    // For the path 1, 2, 0 this presses Down twice in the second menu, Right to enter the submenu,
    // and no Down there. Enter then picks the submenu's first item.
    for (std::size_t i = 1; i < path.size(); ++i) {
        for (int k = 0; k < path[i]; ++k)
            d.AddDownKey(1000);
        if (i + 1 < path.size()) {
            d.AddRightKey(1000);
            d.AddPause(1000);
        }
    }
    d.AddEnterKey(1000);
    return 1;
}

// Points at a toolbar button and clicks it. With two bars in the path and the second one hidden,
// it first clicks the button on the first bar that opens the second.
int CTutorPlayer::AddToolButtonEvents(const DemoSection& section)
{
    Impl& d = *m_impl;
    const std::vector<int>& path = section.toolPath;
    auto* frame = dynamic_cast<CFrameWnd*>(d.mainWindow);
    if (path.empty() || !frame)
        return 0;
    auto* first = dynamic_cast<CToolBar*>(frame->GetControlBar(UINT(path[0])));
    if (!first || !first->GetSafeHwnd() || !first->IsWindowVisible())
        return 0;
    auto* second
        = path.size() > 1 ? dynamic_cast<CToolBar*>(frame->GetControlBar(UINT(path[1]))) : first;
    if (!second || !second->GetSafeHwnd())
        return 0;
    QScreen* screen
        = d.target && d.target->screen() ? d.target->screen() : QGuiApplication::primaryScreen();
    const QRect workArea = screen ? screen->availableGeometry() : QRect();
    // Gives an empty rectangle for a button that is not on the bar, which the callers test with
    // isNull. CRect holds edges and QRect a size, hence Width and Height.
    auto screenRect = [](CToolBar* bar, int index) {
        CRect r;
        if (index < 0 || !bar->GetItemRect(index, &r))
            return QRect();
        bar->ClientToScreen(&r);
        return QRect(r.left, r.top, r.Width(), r.Height());
    };
    QPoint target;
    if (second->IsWindowVisible()) {
        const QRect button = screenRect(second, second->CommandToIndex(UINT(section.id)));
        if (button.isNull())
            return 0;
        target = button.center();
    } else {
        if (path.size() < 2)
            return 0;
        const QRect opener
            = screenRect(first, first->CommandToIndex(UINT(section.viewToolCommand)));
        if (opener.isNull() || !workArea.contains(opener))
            return 0;
        d.AddMouseGlide(opener.center(), 800, 5);
        d.AddClick(opener.center(), 500);
        // The hidden bar has no place on the screen yet, but its button's place within the bar is
        // known, and the point is estimated from that and the style's frame sizes.
        const int index = second->CommandToIndex(UINT(section.id));
        CRect c;
        if (index < 0 || !second->GetItemRect(index, &c))
            return 0;
        const QStyle* style = QApplication::style();
        const int frameWidth = style->pixelMetric(QStyle::PM_DockWidgetFrameWidth);
        const int caption = style->pixelMetric(QStyle::PM_TitleBarHeight);
        // Where the flyout bar opens beside the opener.
        target = QPoint(opener.x() + opener.width() + 3 + 2 * frameWidth + c.CenterPoint().x,
            opener.y() + 3 + frameWidth + caption + c.CenterPoint().y);
        if (!workArea.contains(target)) {
            d.DropLastEvents(6);
            return 0;
        }
    }
    if (!workArea.contains(target))
        return 0;
    // Leaves time for a newly opened bar to appear before the pointer sets off.
    d.AddPause(1000);
    d.AddMouseGlide(target, 800, 5);
    d.AddClick(target, 500);
    return 1;
}

// Finishes any recording still open, then starts a new one over the same file. Returns 0 after a
// message when there is no main window or the file cannot be written.
int CTutorPlayer::StartTutorRecording()
{
    Impl& d = *m_impl;
    StopTutorRecording();
    d.SetTarget();
    if (!d.TargetAlive()) {
        MessageBox("Run Tessaly before recording keystrokes.", nullptr, MB_OK);
        return 0;
    }
    const QString path = ToQString(RecordFilePath());
    QDir().mkpath(QFileInfo(path).absolutePath());
    auto file = std::make_unique<QFile>(path);
    // Zeros hold the header's place until the count is known. A file left in this state fails the
    // signature check when loaded.
    const QByteArray header(kHeaderSize, '\0');
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file->write(header) != kHeaderSize) {
        MessageBox("Could not open file.", nullptr, MB_OK);
        return 0;
    }
    d.file = std::move(file);
    d.count = 0;
    d.startTime = 0;
    d.recording = true;
    d.watch = std::make_unique<TutorInputWatch>(d);
    // Installed on the application so that input to dialogs and other top-level windows is seen as
    // well as that to the main window.
    qApp->installEventFilter(d.watch.get());
    BringToFront(d.mainWindow);
    return 1;
}

void CTutorPlayer::StopTutorRecording()
{
    Impl& d = *m_impl;
    // Tests the file and not the recording flag, because Ctrl+Break has already cleared the flag
    // by the time its queued call arrives.
    if (!d.file)
        return;
    if (d.watch)
        qApp->removeEventFilter(d.watch.get());
    d.watch.reset();
    d.recording = false;
    // The signature takes bytes 0 to 5, the count starts at 8 and the start time at 12; the rest
    // stays zero. LoadTutorFile relies on these places.
    std::array<char, kHeaderSize> header {};
    std::memcpy(header.data(), kSignature, sizeof kSignature);
    qToLittleEndian(d.count, header.data() + 8);
    qToLittleEndian(d.startTime, header.data() + 12);
    d.file->seek(0);
    d.file->write(header.data(), kHeaderSize);
    d.file->close();
    d.file.reset();
}

int CTutorPlayer::StartTutorPlayback()
{
    Impl& d = *m_impl;
    StopTutorPlayback();
    d.SetTarget();
    if (!d.TargetAlive())
        return 0;
    // LoadTutorFile appends to the list, so it has to be emptied first.
    m_events.clear();
    if (!LoadTutorFile(RecordFilePath()))
        return 0;
    StartPlaying(false);
    return 1;
}

// Checks size, signature, count and length in that order before it adds any event, so a refused
// file leaves the list as it was.
int CTutorPlayer::LoadTutorFile(const CString& path)
{
    Impl& d = *m_impl;
    QFile file(ToQString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        MessageBox("Could not open file.", nullptr, MB_OK);
        return 0;
    }
    const qint64 size = file.size();
    std::array<unsigned char, kHeaderSize> header {};
    if (size < kHeaderSize
        || file.read(reinterpret_cast<char*>(header.data()), kHeaderSize) != kHeaderSize) {
        MessageBox("Invalid record file.", nullptr, MB_OK);
        return 0;
    }
    if (std::memcmp(header.data(), kSignature, sizeof kSignature) != 0) {
        MessageBox("Invalid signature.", nullptr, MB_OK);
        return 0;
    }
    const auto count = qFromLittleEndian<std::uint32_t>(header.data() + 8);
    if (count == 0) {
        MessageBox("Nothing to play back.", nullptr, MB_OK);
        return 0;
    }
    // The records the header counts must all be there.
    if (count > std::uint64_t(size - kHeaderSize) / kRecordSize) {
        MessageBox("Invalid record file.", nullptr, MB_OK);
        return 0;
    }
    // The count is widened before multiplying, so the product cannot wrap in 32 bits.
    const QByteArray body = file.read(qint64(count) * kRecordSize);
    if (body.size() != qint64(count) * kRecordSize) {
        MessageBox("Invalid record file.", nullptr, MB_OK);
        return 0;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(body.constData());
    m_events.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i, bytes += kRecordSize)
        m_events.push_back(
            { qFromLittleEndian<std::uint32_t>(bytes), qFromLittleEndian<std::uint32_t>(bytes + 4),
                qFromLittleEndian<std::uint32_t>(bytes + 8),
                qFromLittleEndian<std::uint32_t>(bytes + 12),
                qFromLittleEndian<std::uint32_t>(bytes + 16) });
    d.firstTime = d.previousTime = qFromLittleEndian<std::uint32_t>(header.data() + 12);
    return 1;
}

// Joins the events of all the sections named in the file into one list and plays it. runningTime
// is not reset between sections, so they follow one another in time.
int CTutorPlayer::PlayDemoCommandFile(const char* path)
{
    Impl& d = *m_impl;
    StopTutorPlayback();
    d.SetTarget();
    if (!d.TargetAlive())
        return 0;
    m_events.clear();
    LoadDemoScript();
    d.runningTime = 0;
    // A null path becomes an empty name, which fails to open and is reported like a missing file.
    QFile file(QString::fromUtf8(path ? path : ""));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        ReportFileError(file.fileName());
        return 0;
    }
    auto isSeparator = [](QChar c) { return c == ',' || c == '|' || c == ' '; };
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine(4096)).trimmed();
        // The word may stand anywhere in the line, but the section name is taken from the second
        // word: "ActivateCmd, Open" asks for the section "Open".
        if (!line.contains(QStringLiteral("ActivateCmd")))
            continue;
        QStringList words;
        QString word;
        for (QChar c : line) {
            if (isSeparator(c)) {
                if (!word.isEmpty())
                    words << word;
                word.clear();
            } else {
                word += c;
            }
        }
        if (!word.isEmpty())
            words << word;
        if (words.size() < 2)
            continue;
        // A name the script does not have is passed over, and the rest of the file still plays.
        const auto found = m_sections.find(words[1].toStdString());
        if (found != m_sections.end())
            BuildSectionEvents(found->second);
        // Tested after a section has been added, so the list can pass the limit by the events of
        // that last section.
        if (m_events.size() >= kMaxDemoEvents)
            break;
    }
    if (m_events.empty())
        return 0;
    d.firstTime = d.previousTime = m_events.front().time;
    StartPlaying(false);
    return 1;
}
