/*
 * Connects the script run to a real hidden window and to Qt's event loop. Requests to go on are
 * posted as WM_COMMAND messages, which OnCommand hands to the run's handlers, and a window timer
 * watches a posted command. Two application-wide event filters serve different spans: InputHold
 * exists just during one PumpEvents call, Activation from a successful CreateHidden until the
 * destructor. Both call back into the window through a reference, so neither may outlive it. New
 * drawings and parameter storage go through callbacks that may be empty.
 */
#include "scripting/plexscript/script_run_window.h"

#include "context/app_context.h"
#include "context/frame_context.h"
#include "platform/messages.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>

#include <utility>
#include <vector>

namespace plexscript {

namespace {

constexpr UINT kRunTemplate = 4023;
constexpr UINT_PTR kCommandTimer = 1;
constexpr UINT kCommandTimerMs = 1000;
constexpr WORD kResume = 10361;
constexpr WORD kCommandStarted = 10369;
constexpr WORD kStop = 10125;
constexpr WORD kWindowToTop = 10087;

bool IsHeldInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

} // namespace

// While lines run: Esc is taken and ends the run; keys and mouse buttons
// wait and reach their windows, in order, when the lines stop.
class CScriptRunWindow::InputHold : public QObject {
public:
    explicit InputHold(CScriptRunWindow& run)
        : m_run(run)
    {
        if (QCoreApplication* app = QCoreApplication::instance())
            app->installEventFilter(this);
    }
    ~InputHold() override
    {
        if (QCoreApplication* app = QCoreApplication::instance())
            app->removeEventFilter(this);
        // A target destroyed while its event waited reads as null here, and its event is freed
        // with the list. postEvent takes ownership, hence release().
        for (auto& [target, event] : m_held)
            if (target)
                QCoreApplication::postEvent(target, event.release());
    }

protected:
    bool eventFilter(QObject* target, QEvent* event) override
    {
        if (!IsHeldInput(event->type()))
            return false;
        if (event->type() == QEvent::KeyPress
            && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            m_run.RequestEscape();
            return true;
        }
        // The release is swallowed like the press, so no window sees half a keystroke.
        if (event->type() == QEvent::KeyRelease
            && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            return true;
        // Qt keeps ownership of the event it is dispatching, so only a clone can outlast this
        // call.
        m_held.emplace_back(target, std::unique_ptr<QEvent>(event->clone()));
        return true;
    }

private:
    CScriptRunWindow& m_run;
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> m_held;
};

// While the window lives: Esc in a command the program posted pauses the
// run (the command still gets its Esc), and the pauses after RUN started
// another program end as the application comes back or goes.
class CScriptRunWindow::Activation : public QObject {
public:
    explicit Activation(CScriptRunWindow& run)
        : m_run(run)
    {
        if (QCoreApplication* app = QCoreApplication::instance())
            app->installEventFilter(this);
        if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            connect(gui, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) { StateChanged(state); });
    }
    ~Activation() override
    {
        if (QCoreApplication* app = QCoreApplication::instance())
            app->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && m_run.IsProgramCommandRunning()
            && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            m_run.CancelProgramCommand();
        return false;
    }

private:
    void StateChanged(Qt::ApplicationState state)
    {
        const int mode = m_run.GetWaitMode();
        if (mode == kPauseUntilActive && state == Qt::ApplicationActive) {
            // The mode is cleared before the resume is posted, so a further state change finds
            // nothing to end and cannot resume twice.
            m_run.CScriptRunDlg::SetWaitMode(0);
            m_run.PostResume();
        } else if (mode == kRunGoesOn && state != Qt::ApplicationActive) {
            m_run.CScriptRunDlg::SetWaitMode(0);
            GetFrameContext().PostCommand(kWindowToTop, 0);
        }
    }

    CScriptRunWindow& m_run;
};

CScriptRunWindow::CScriptRunWindow(CKrdDoc* document)
    : CScriptRunDlg(document)
{
}

CScriptRunWindow::~CScriptRunWindow()
{
    // The filter and the state connection go first, so that no event reaches the run while its
    // window is being destroyed.
    m_activation.reset();
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CScriptRunWindow::CreateHidden(CWnd* parent)
{
    if (!Create(kRunTemplate, parent))
        return FALSE;
    m_activation = std::make_unique<Activation>(*this);
    return TRUE;
}

BOOL CScriptRunWindow::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The low word of wParam carries the command id, the high word a notification code.
    switch (LOWORD(DWORD(wParam))) {
    case kResume:
        OnStopOrResume();
        return TRUE;
    case kCommandStarted:
        OnCommandDone();
        return TRUE;
    default:
        return CDialog::OnCommand(wParam, lParam);
    }
}

void CScriptRunWindow::OnTimer(UINT_PTR id)
{
    if (id == kCommandTimer)
        CScriptRunDlg::OnTimer();
}

void CScriptRunWindow::StartCommandTimer()
{
    if (GetSafeHwnd())
        SetTimer(kCommandTimer, kCommandTimerMs);
}

void CScriptRunWindow::KillCommandTimer()
{
    if (GetSafeHwnd())
        KillTimer(kCommandTimer);
}

void CScriptRunWindow::PostStop()
{
    GetFrameContext().PostCommand(kStop, 0);
}

void CScriptRunWindow::PostResume()
{
    // Posted rather than called: OnCommand gets it from the message queue after the current call
    // has unwound.
    if (GetSafeHwnd())
        PostMessage(WM_COMMAND, kResume, 0);
}

void CScriptRunWindow::PumpEvents()
{
    // The hold spans exactly this one turn of the event loop. Its destructor posts the held input
    // again, so if lines are still running, the next pump catches the same events once more, in
    // the same order.
    InputHold hold(*this);
    QCoreApplication::processEvents();
}

void CScriptRunWindow::EnsureDrawing()
{
    if (!GetAppContext().GetActiveDocument() && newDrawing)
        newDrawing();
    // The active document is asked for again because newDrawing may just have made one. A run that
    // already has a document keeps it.
    if (CKrdDoc* active = GetAppContext().GetActiveDocument(); active && !GetDocument())
        SetDocument(active);
}

void CScriptRunWindow::AddParameter(WORD id, const std::string& value, bool point)
{
    if (addParameter)
        addParameter(id, value, point);
    else
        CScriptRunDlg::AddParameter(id, value, point);
}

void CScriptRunWindow::FreeParameters()
{
    if (freeParameters)
        freeParameters();
}

void CScriptRunWindow::SetWaitMode(int mode)
{
    CScriptRunDlg::SetWaitMode(mode);
}

} // namespace plexscript
