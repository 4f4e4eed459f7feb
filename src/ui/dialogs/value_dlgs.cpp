// The fixed distance, fixed angle and unit dialogs and the two constraint
// commands that show the first two.
#include "ui/dialogs/value_dlgs.h"

#include "context/frame_context.h"
#include "geometry/number_format.h"
#include "platform/ddx.h"
#include "platform/dialog_controls.h"
#include "platform/resources.h"
#include "ui/framework/edit_value.h"
#include "ui/framework/kd_dialog.h"

#include <string>

namespace {

// These control ids must match the dialog templates: the exchanges and the EN_CHANGE handlers find
// the fields by them.
constexpr int IDC_DISTANCE = 3025;
constexpr int IDC_RELEASE_DISTANCE = 3137;
constexpr int IDC_ANGLE = 3026;
constexpr int IDC_RELEASE_ANGLE = 3138;
constexpr int IDC_UNIT_DISTANCE = 3033;

constexpr double kMostValue = 10000000000.0;
constexpr NumericField kDistanceField { IDC_DISTANCE, 0.0001, kMostValue, kNoWrap, 3,
    kEditPlainNumber };
constexpr NumericField kAngleField { IDC_ANGLE, -360.0, 360.0, kWrapTurns, 3, kEditAngle };
constexpr NumericField kUnitField { IDC_UNIT_DISTANCE, 1e-10, kMostValue, kNoWrap, kLengthPrecision,
    kEditFeetInches };

// Both are bits in one lock mode of the main frame, so they can be combined with OR or set alone.
constexpr int kDistanceLock = 0x8000;
constexpr int kLastAngleLock = 0x800;

// Exchanges one field inside the data-exchange guard; a refused value ends
// the exchange with the focus in the field.
void ExchangeGuarded(CDataExchange* dx, const NumericField& field, double& value, int* edited)
{
    // The result is kept outside the block because Fail ends the exchange. By the time it is
    // called, the guard's destructor has already run.
    BOOL ok = TRUE;
    {
        DataExchangeGuard guard;
        dx->PrepareEditCtrl(field.control);
        ok = ExchangeNumericField(dx, field, value, edited);
    }
    if (!ok)
        dx->Fail();
}

// Marks the main frame modal for the length of the dialog, then puts back the earlier flag instead
// of FALSE, so a command run from within another modal state does not clear that state.
int RunModal(CDialog& dialog)
{
    CFrameContext& frame = GetFrameContext();
    const BOOL wasModal = frame.SetModalActive(TRUE);
    const int result = dialog.DoModal();
    frame.SetModalActive(wasModal);
    return result;
}

} // namespace

// The members are filled from the main frame before any window exists, and the first exchange then
// shows them in the controls.
CFixedDistanceDlg::CFixedDistanceDlg()
    : CDialog(IDD)
    , m_distance(GetFrameContext().GetLastDistance())
    , m_releaseOnPointSet(GetFrameContext().GetDistanceReleaseFlag())
{
    OnNotification(IDC_DISTANCE, EN_CHANGE, [this] { m_distanceEdited = 1; });
}

void CFixedDistanceDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    // The number goes first: when it is refused, the exchange ends here and the check box is not
    // read.
    ExchangeGuarded(dx, kDistanceField, m_distance, &m_distanceEdited);
    DDX_Check(dx, IDC_RELEASE_DISTANCE, m_releaseOnPointSet);
}

void CFixedDistanceDlg::OnOK()
{
    // A refused value keeps the dialog open and nothing is stored.
    if (!UpdateData(TRUE))
        return;
    // Stored before the dialog closes, so a caller that sees IDOK finds the new values already in
    // the frame.
    CFrameContext& frame = GetFrameContext();
    frame.SetLastDistance(m_distance);
    frame.SetDistanceReleaseFlag(m_releaseOnPointSet);
    CDialog::OnOK();
}

CFixedAngleDlg::CFixedAngleDlg()
    : CDialog(IDD)
    , m_angle(GetFrameContext().GetLastAngle())
    , m_releaseOnPointSet(GetFrameContext().GetAngleReleaseFlag())
{
    OnNotification(IDC_ANGLE, EN_CHANGE, [this] { m_angleEdited = 1; });
}

void CFixedAngleDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    ExchangeGuarded(dx, kAngleField, m_angle, &m_angleEdited);
    DDX_Check(dx, IDC_RELEASE_ANGLE, m_releaseOnPointSet);
}

void CFixedAngleDlg::OnOK()
{
    // As with the distance, a refused angle leaves the dialog open and the frame's last angle and
    // flag unchanged.
    if (!UpdateData(TRUE))
        return;
    CFrameContext& frame = GetFrameContext();
    frame.SetLastAngle(m_angle);
    frame.SetAngleReleaseFlag(m_releaseOnPointSet);
    CDialog::OnOK();
}

CUnitDlg::CUnitDlg(CWnd* parent)
    : CDialog(IDD, parent)
{
    // The flag follows the text, not the keystrokes: typing a digit and deleting it again brings
    // back m_shown, so the field counts as unedited and m_distance keeps its full precision.
    OnNotification(IDC_UNIT_DISTANCE, EN_CHANGE, [this] {
        CString text;
        GetDlgItemText(IDC_UNIT_DISTANCE, text);
        m_edited = text != m_shown ? 1 : 0;
    });
    // Leaving the field reads it at once, but only while the modal loop runs, not during set-up or
    // closing.
    OnNotification(IDC_UNIT_DISTANCE, EN_KILLFOCUS, [this] {
        if (IsModalRunning())
            UpdateData(TRUE);
    });
}

void CUnitDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    // Worked out before the exchange, which is handed m_edited and may change it. It is true when
    // the field is being filled, or when it is read without an edit.
    const bool writes = !dx->m_bSaveAndValidate || !m_edited;
    ExchangeGuarded(dx, kUnitField, m_distance, &m_edited);
    // The field written by the dialog itself is no edit of the user's.
    if (writes && GetSafeHwnd()) {
        GetDlgItemText(IDC_UNIT_DISTANCE, m_shown);
        m_edited = 0;
    }
}

BOOL CUnitDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // m_shown is set before the field, so an EN_CHANGE caused by SetDlgItemText compares equal and
    // does not count as an edit.
    m_shown = FormatValueTrimmed(m_distance, kLengthPrecision).c_str();
    SetDlgItemText(IDC_UNIT_DISTANCE, m_shown);
    GotoDlgCtrl(GetDlgItem(IDC_UNIT_DISTANCE));
    GetFrameContext().CenterWindowOnFrame(this);
    m_edited = 0;
    // FALSE tells the dialog code that the focus has been placed here already.
    return FALSE;
}

void CUnitDlg::OnOK()
{
    // Without an edit the field is not parsed at all, and the distance set by the caller goes back
    // unrounded.
    if (m_edited) {
        m_edited = 0;
        DataExchangeGuard guard;
        // Read into a local, so a refused entry leaves m_distance as it was and the dialog stays
        // open.
        double read = m_distance;
        if (!ReadEditValue(GetDlgItem(IDC_UNIT_DISTANCE), kUnitField.minimum, kUnitField.maximum,
                &read, m_distance, kUnitField.wrap, 1.0, kUnitField.precision,
                kUnitField.parse | kEditWriteBack | kEditMessage)) {
            GotoDlgCtrl(GetDlgItem(IDC_UNIT_DISTANCE));
            return;
        }
        m_distance = read;
    }
    CDialog::OnOK();
}

int RunCustomDistanceCommand()
{
    CFixedDistanceDlg dialog;
    const int result = RunModal(dialog);
    if (result == IDOK) {
        CFrameContext& frame = GetFrameContext();
        // The lock is added to those already on: a mode of 0x800 becomes 0x8800. OnOK has stored
        // the distance by now.
        frame.SetAngleLockMode(frame.GetAngleLockMode() | kDistanceLock);
    }
    return result;
}

int RunCustomAngleCommand()
{
    CFixedAngleDlg dialog;
    const int result = RunModal(dialog);
    // Here the mode is replaced, not added to: 0x8800 becomes 0x800, so an earlier distance lock
    // is dropped.
    if (result == IDOK)
        GetFrameContext().SetAngleLockMode(kLastAngleLock);
    return result;
}
