// The Nudge Objects dialog.
#include "ui/dialogs/nudge_dlg.h"

#include "commands/exec/krd_cmd_exec.h"
#include "context/frame_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "document/length_text.h"
#include "platform/ddx.h"
#include "platform/dialog_controls.h"
#include "platform/resources.h"

#include <cmath>
#include <cstdlib>

CNudgeDlg::CNudgeDlg(CKrdDoc& document, CWnd* parent)
    : CDialog(IDD, parent)
    , m_document(document)
{
    OnClicked(IDC_UP, [this] { Step(0, 1, false); });
    OnClicked(IDC_DOWN, [this] { Step(0, -1, true); });
    OnClicked(IDC_LEFT, [this] { Step(-1, 0, true); });
    OnClicked(IDC_RIGHT, [this] { Step(1, 0, true); });
    OnClicked(IDC_NUDGE_BY, [this] {
        m_nudgeBy = IsDlgButtonChecked(IDC_NUDGE_BY) ? 1 : 0;
        if (CWnd* edit = GetDlgItem(IDC_DISTANCE))
            edit->EnableWindow(m_nudgeBy != 0);
    });
}

BOOL CNudgeDlg::OnInitDialog()
{
    m_nudgeBy = m_document.GetNudgeByDistance();
    m_distance = m_document.GetNudgeDistance();
    m_start = m_current = m_document.GetHandlePoints()->points[0];
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_DISTANCE, FormatLengthWithUnit(m_distance));
    if (CWnd* edit = GetDlgItem(IDC_DISTANCE))
        edit->EnableWindow(m_nudgeBy != 0);
    return TRUE;
}

void CNudgeDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Check(dx, IDC_NUDGE_BY, m_nudgeBy);
}

// The number at the start of the field; text that is no number keeps the
// distance it had.
void CNudgeDlg::ReadDistance()
{
    CString text;
    GetDlgItemText(IDC_DISTANCE, text);
    const char* start = text;
    char* end = nullptr;
    const double value = std::strtod(start, &end);
    if (end != start && std::isfinite(value))
        m_distance = value;
}

void CNudgeDlg::Step(int dx, int dy, bool reformat)
{
    m_nudgeBy = IsDlgButtonChecked(IDC_NUDGE_BY) ? 1 : 0;
    ReadDistance();
    double step = m_distance * m_document.GetDrawingUnit();
    if (!m_nudgeBy) {
        // One pixel of the active view.
        const CViewPort& view = ViewPortOf(m_document.GetActiveView());
        const CPoint3D a = view.DeviceToWorldPoint(CPoint3D(0.0, 0.0, 0.0));
        const CPoint3D b = view.DeviceToWorldPoint(CPoint3D(1.0, 0.0, 0.0));
        step = b.x - a.x;
    }
    m_current.x += dx * step;
    m_current.y += dy * step;
    if (reformat)
        SetDlgItemText(IDC_DISTANCE, FormatLengthWithUnit(m_distance));
}

void CNudgeDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    ReadDistance();
    CKrdCmdExec(&m_document).MoveSelection(m_start, m_current);
    m_document.SetNudgeDistance(m_distance);
    m_document.OnSelectionChanged(0, nullptr);
    EndDialog(IDOK);
}

void RunNudgeDialog(CKrdDoc& document)
{
    CNudgeDlg dialog(document);
    CFrameContext& frame = GetFrameContext();
    const BOOL modal = frame.SetModalActive(TRUE);
    const int result = dialog.DoModal();
    frame.SetModalActive(modal);
    if (result == -1)
        AfxMessageBox("The Nudge Objects dialog could not be shown.", MB_OK | MB_ICONEXCLAMATION);
}
