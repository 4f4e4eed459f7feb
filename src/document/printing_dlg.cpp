/*
 * Shows a print job's progress window, asks before the next panel, and keeps events flowing while
 * the job runs. Cancelling goes through one flag in the frame context: the progress window's
 * constructor clears it, its Cancel sets it and the pump reports it. The window must therefore be
 * made before the job starts pumping, and the job must stop when the pump returns FALSE.
 */
#include "document/printing_dlg.h"

#include "context/frame_context.h"
#include "platform/ddx.h"
#include "platform/resources.h"

#include <QCoreApplication>
#include <QWidget>

#include <algorithm>
#include <string>

namespace {

constexpr UINT kPrintingTemplate = 4017;
constexpr int kDocumentLine = 6107;
constexpr int kDeviceLine = 6108;
constexpr int kPortLine = 6109;
constexpr UINT kPortFormat = 61504; // "on %1"

constexpr UINT kNextPanelTemplate = 4158;
constexpr int kNextPanelText = 6915;
constexpr int kNextPanelQuestion = 6916;
constexpr UINT kIdsPrintNextPanel = 64401;
constexpr int kProgressLine = 6113;

// Does not own the window; the constructor sets it and the destructor clears it.
CPrintingDlg* g_activePrinting = nullptr;

} // namespace

CPrintingDlg* GetActivePrintingDlg()
{
    return g_activePrinting;
}

CPrintingDlg::CPrintingDlg(CWnd* parent)
    : CDialog(kPrintingTemplate, parent)
{
    // Otherwise a cancel left from an earlier job would stop this one at its first pump.
    GetFrameContext().SetCancelRequest(FALSE);
    g_activePrinting = this;
    if (Create(kPrintingTemplate, parent)) {
        // The job runs inside the command that started it: nothing else may
        // start meanwhile, or a second job could begin inside the first.
        if (QWidget* widget = GetWidget())
            widget->setWindowModality(Qt::ApplicationModal);
        ShowWindow(SW_SHOW);
    }
}

CPrintingDlg::~CPrintingDlg()
{
    // A newer window may have taken the pointer over, and its entry must stay.
    if (g_activePrinting == this)
        g_activePrinting = nullptr;
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CPrintingDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    GetFrameContext().CenterWindowOnFrame(this);
    return TRUE;
}

void CPrintingDlg::SetJobLines(const CString& document, const CString& device, const CString& port)
{
    if (!GetSafeHwnd())
        return;
    SetDlgItemText(kDocumentLine, document);
    SetDlgItemText(kDeviceLine, device);
    CString format;
    // The port goes in as text, never as a format.
    const CString line
        = LoadString(kPortFormat, format) ? AfxFormatStrings(format, { port }) : port;
    SetDlgItemText(kPortLine, line);
}

void CPrintingDlg::ShowProgress(int percent)
{
    CWnd* line = GetSafeHwnd() ? GetDlgItem(kProgressLine) : nullptr;
    if (!line)
        return;
    // A negative share would turn into a huge string length in the cast below.
    percent = std::clamp(percent, 0, 100);
    // The line fills with bars, as many as its width holds at this share.
    CRect r;
    line->GetClientRect(&r);
    const int cells = std::max(1, r.Width() / 4);
    line->SetWindowText(CString(std::string(std::size_t(cells * percent / 100), '|').c_str()));
}

CPrintNextPanelDlg::CPrintNextPanelDlg(const CString& text, CWnd* parent)
    : CDialog(kNextPanelTemplate, parent)
    , m_text(text)
{
}

BOOL CPrintNextPanelDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(kNextPanelText, m_text);
    CString question;
    if (!LoadString(kIdsPrintNextPanel, question))
        question = "Print Next Panel.";
    SetDlgItemText(kNextPanelQuestion, question);
    return TRUE;
}

void CPrintingDlg::OnCancel()
{
    GetFrameContext().SetCancelRequest(TRUE);
    // Only hidden: the window is destroyed with the object, which the running job may still be
    // using.
    if (GetSafeHwnd())
        ShowWindow(SW_HIDE);
}

BOOL PumpPrintMessages()
{
    CFrameContext& frame = GetFrameContext();
    if (frame.GetCancelRequest())
        return FALSE;
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Read again, so a Cancel handled by the events just processed counts at once.
    return !frame.GetCancelRequest();
}
