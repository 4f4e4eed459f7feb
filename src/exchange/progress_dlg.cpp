/*
 * Shows a job's progress in a modeless window and keeps the event loop turning while the job holds
 * the thread. The job calls Step on a CJobPump between pieces of work; the pump delivers waiting
 * events under an application-wide filter that drops input meant for other windows. A Cancel
 * reaches the dialog during such a call and sets m_cancelled, which the pump returns to the job.
 * The pump and its filter keep a plain pointer to the dialog, so the dialog must outlive them.
 */
#include "exchange/progress_dlg.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace {

constexpr UINT kProgressTemplate = 4077;
constexpr int kBarControl = 6441;
constexpr auto kPumpInterval = std::chrono::milliseconds(8);

} // namespace

// The cast gives null for a console application object as well as for none at all.
bool CanShowProgress()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

CProgressDlg::CProgressDlg(CWnd* parent)
    : CDialog(kProgressTemplate, parent)
{
}

CProgressDlg::~CProgressDlg()
{
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CProgressDlg::Create()
{
    if (!CDialog::Create(kProgressTemplate, nullptr))
        return FALSE;
    if (QWidget* widget = GetWidget())
        widget->setWindowModality(Qt::ApplicationModal);
    ShowWindow(SW_SHOW);
    return TRUE;
}

BOOL CProgressDlg::OnInitDialog()
{
    return CDialog::OnInitDialog();
}

// The base handler is not called, so the window stays up until the job notices the flag and ends.
void CProgressDlg::OnCancel()
{
    m_cancelled = TRUE;
}

int CProgressDlg::SetPercent(int done, int total, int span, int base)
{
    CWnd* bar = GetSafeHwnd() ? GetDlgItem(kBarControl) : nullptr;
    if (!bar)
        return 0;
    // Single precision, in this order, as the bar always computed it.
    float fraction = 0.0f;
    // Half of a stage that spans 50 percent from 25 gives 0.25 + 0.25, shown as 50%. A total of 0
    // shows 0%, whatever the base.
    if (total != 0)
        fraction = float(done) / float(total) * float(span) / 100.0f + float(base) / 100.0f;
    m_percent = int(fraction * 100.0f);
    CString text;
    text.Format("%d%%", m_percent);
    bar->SetWindowText(text);
    return 1;
}

// Lets through what keeps the screen alive and what the progress window is
// sent; input for other windows and close requests are swallowed.
class CJobPump::Filter : public QObject {
public:
    explicit Filter(CProgressDlg* progress)
        : m_progress(progress)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::Close:
            // Returning true swallows the event.
            return !InProgressWindow(watched);
        default:
            return false;
        }
    }

private:
    // The progress window's widgets, and its top-level QWindow: the
    // platform gives a person's clicks and keys to that window first, which
    // hands them on to its widgets.
    bool InProgressWindow(QObject* watched) const
    {
        QWidget* dialog
            = m_progress && m_progress->GetSafeHwnd() ? m_progress->GetWidget() : nullptr;
        // With no progress window, the input events listed above are dropped for every object.
        if (!dialog)
            return false;
        if (auto* window = qobject_cast<QWindow*>(watched))
            return window == dialog->window()->windowHandle();
        auto* widget = qobject_cast<QWidget*>(watched);
        // The window itself closing is its Cancel.
        return widget && widget->window() == dialog->window();
    }

    CProgressDlg* m_progress;
};

CJobPump::CJobPump(CProgressDlg* progress)
    : m_progress(progress)
    , m_filter(std::make_unique<Filter>(progress))
    , m_last(std::chrono::steady_clock::now())
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(m_filter.get());
}

CJobPump::~CJobPump()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(m_filter.get());
}

bool CJobPump::Step()
{
    const auto now = std::chrono::steady_clock::now();
    // Between pumps just the flag is read, which keeps Step cheap enough for tight loops.
    if (now - m_last < kPumpInterval)
        return m_progress && m_progress->m_cancelled;
    return StepNow();
}

bool CJobPump::StepNow()
{
    m_last = std::chrono::steady_clock::now();
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Read after the events ran, so a Cancel delivered just now counts at once.
    return m_progress && m_progress->m_cancelled;
}
