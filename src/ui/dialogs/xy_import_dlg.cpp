/*
 * Asks how imported points become entities and takes a size for two of the four choices. Each
 * click on a radio button runs EnableSize, which greys the size field unless marks or circles are
 * chosen. OnOK copies the choice into m_choice, and the size travels through the data exchange.
 */
#include "ui/dialogs/xy_import_dlg.h"

#include "context/frame_context.h"
#include "platform/ddx.h"
#include "platform/dialog_controls.h"
#include "ui/framework/edit_value.h"
#include "ui/framework/kd_dialog.h"

namespace {

constexpr int IDC_SIZE = 6458;
constexpr int IDC_SIZE_LABEL = 6459;
constexpr NumericField kSizeField { IDC_SIZE, 0.00001, 10000000000.0, kNoWrap, 3,
    kEditPlainNumber | kEditFeetInches };

} // namespace

CXYImportDlg::CXYImportDlg(CWnd* parent)
    : CDialog(IDD, parent)
{
    for (const int button : { kVector, kCurve, kMark, kCircle })
        OnNotification(button, BN_CLICKED, [this] { EnableSize(); });
}

void CXYImportDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    // A refused size shows the range message and the previous size again;
    // the dialog still closes, with that size.
    DataExchangeGuard guard;
    dx->PrepareEditCtrl(IDC_SIZE);
    ExchangeNumericField(dx, kSizeField, m_size);
}

BOOL CXYImportDlg::OnInitDialog()
{
    GetFrameContext().CenterWindowOnFrame(this);
    // A button is checked before EnableSize runs, since that method decides by the checked one.
    CheckRadioButton(kVector, kCircle, kVector);
    CDialog::OnInitDialog();
    EnableSize();
    return TRUE;
}

void CXYImportDlg::EnableSize()
{
    const int checked = GetCheckedRadioButton(kVector, kCircle);
    const BOOL sized = checked == kMark || checked == kCircle;
    if (CWnd* edit = GetDlgItem(IDC_SIZE))
        edit->EnableWindow(sized);
    if (CWnd* label = GetDlgItem(IDC_SIZE_LABEL))
        label->EnableWindow(sized);
}

void CXYImportDlg::OnOK()
{
    // Read while the radio buttons still exist; the caller only looks at m_choice after the window
    // has closed.
    m_choice = GetCheckedRadioButton(kVector, kCircle);
    CDialog::OnOK();
}
