#include "document/printing_dlg.h"

#include "context/frame_context.h"
#include "platform/resources.h"

#include <QCoreApplication>
#include <QWidget>

namespace {

constexpr UINT kPrintingTemplate = 4017;
constexpr int kDocumentLine = 6107;
constexpr int kDeviceLine = 6108;
constexpr int kPortLine = 6109;
constexpr UINT kPortFormat = 61504; // "on %1"

} // namespace

CPrintingDlg::CPrintingDlg(CWnd* parent)
    : CDialog(kPrintingTemplate, parent)
{
    GetFrameContext().SetCancelRequest(FALSE);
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
    CString line = port;
    if (LoadString(kPortFormat, format)) {
        // The port goes in as text, never as a format.
        std::string text = format.GetString();
        if (const std::size_t at = text.find("%1"); at != std::string::npos)
            text.replace(at, 2, port.GetString());
        line = text.c_str();
    }
    SetDlgItemText(kPortLine, line);
}

void CPrintingDlg::OnCancel()
{
    GetFrameContext().SetCancelRequest(TRUE);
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
    return !frame.GetCancelRequest();
}
