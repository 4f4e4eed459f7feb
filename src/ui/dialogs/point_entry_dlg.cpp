// The typed point dialogs: field exchange, the checks that keep a dialog
// open until both fields are valid, and the run of one dialog for the
// view's point commands.
#include "ui/dialogs/point_entry_dlg.h"

#include "context/frame_context.h"
#include "platform/ddx.h"
#include "platform/dialog_controls.h"
#include "platform/resources.h"
#include "ui/framework/edit_value.h"

namespace {

// Asks for a point as two typed numbers, in an absolute, a relative or a polar dialog.
// RunPointEntryDialog picks the dialog by command, hands it the point's values and takes them back
// on OK. The shared base class marks a field as edited when it changes, reads it in DoDataExchange
// and notes whether it was valid. OnOK and OnFieldLeft then ask InvalidField where the focus has
// to return. The fields' settings, values and flags are parallel arrays, so index 0 or 1 must mean
// the same field in each of them.
constexpr double kMostLength = 10000000000.0;

// Coordinates, offsets and the polar distance share these limits, negative values included; only
// the control differs.
constexpr NumericField LengthField(int control)
{
    return { control, -kMostLength, kMostLength, kNoWrap, kLengthPrecision, kEditFeetInches };
}

constexpr NumericField kAngleField { 3026, -360.0, 360.0, kWrapTurns, kAnglePrecision,
    kEditBearing };

} // namespace

// firstToFocus is the index, not the control id, of the field to return to when both are invalid.
CTypedPointDlg::CTypedPointDlg(UINT templateId, CWnd* parent, const NumericField& first,
    const NumericField& second, int firstToFocus)
    : CDialog(templateId, parent)
    , m_fields { first, second }
    , m_firstToFocus(firstToFocus)
{
    for (int i = 0; i < 2; ++i) {
        const int control = m_fields[i].control;
        // The index is captured by value, so each handler marks its own field.
        OnNotification(control, EN_CHANGE, [this, i] { m_edited[i] = 1; });
        OnNotification(control, EN_KILLFOCUS, [this] { OnFieldLeft(); });
    }
}

CWnd* CTypedPointDlg::FieldWindow(int field) const
{
    return GetDlgItem(m_fields[field].control);
}

void CTypedPointDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    // Raised while the fields are exchanged, so a message box that takes the focus cannot start a
    // second exchange through OnFieldLeft.
    m_exchanging = true;
    {
        DataExchangeGuard guard;
        for (int i = 0; i < 2; ++i) {
            // A field not read counts as valid.
            const bool reads = dx->m_bSaveAndValidate && m_edited[i];
            const BOOL ok = ExchangeNumericField(dx, m_fields[i], m_values[i], &m_edited[i]);
            m_valid[i] = reads ? ok : 1;
        }
        if (!m_polar)
            DDX_Check(dx, IDC_MOVE_CURSOR_ONLY, m_moveCursorOnly);
    }
    m_exchanging = false;
    if (m_polar)
        DDX_Check(dx, IDC_MOVE_CURSOR_ONLY, m_moveCursorOnly);
}

// Gives the index of the field to correct, or -1 when both are valid. In the polar dialog, where
// field 1 comes first, two invalid fields give 1 and a wrong angle alone gives 0.
int CTypedPointDlg::InvalidField() const
{
    const int other = 1 - m_firstToFocus;
    if (!m_valid[m_firstToFocus])
        return m_firstToFocus;
    return m_valid[other] ? -1 : other;
}

void CTypedPointDlg::OnOK()
{
    // The result is not used: the flags set during the exchange decide, as they also tell which
    // field is wrong.
    UpdateData(TRUE);
    const int invalid = InvalidField();
    if (invalid < 0) {
        EndDialog(IDOK);
        return;
    }
    if (m_polar) {
        // Both flags return to valid before the focus moves; the next exchange sets them anew.
        m_valid[0] = m_valid[1] = 1;
        GotoDlgCtrl(FieldWindow(invalid));
        return;
    }
    CWnd* field = FieldWindow(invalid);
    if (!field)
        return;
    field->SetFocus();
    // From 0 to -1 selects the whole text, so typing replaces the wrong entry.
    field->SendMessage(EM_SETSEL, 0, -1);
}

// Leaving a field for another field or the check box checks both; the OK
// and Cancel buttons do their own work.
void CTypedPointDlg::OnFieldLeft()
{
    CWnd* to = CWnd::GetFocus();
    // Without the Cancel test a wrong entry would be checked, and the focus pulled back, when the
    // user only wants to give up. For OK the check would run twice.
    if (!to || to == GetDlgItem(IDOK) || to == GetDlgItem(IDCANCEL))
        return;
    // A message box of an exchange under way moves the focus too.
    if (!IsModalRunning() || m_exchanging)
        return;
    UpdateData(TRUE);
    const int invalid = InvalidField();
    if (invalid >= 0)
        GotoDlgCtrl(FieldWindow(invalid));
}

CPointAbsoluteDlg::CPointAbsoluteDlg(CWnd* parent)
    : CTypedPointDlg(IDD, parent, LengthField(3019), LengthField(3020), 0)
{
    OnNotification(3019, EN_SETFOCUS, [this] { SendDlgItemMessage(3019, EM_SETSEL, 0, -1); });
    OnNotification(3020, EN_SETFOCUS, [this] { SendDlgItemMessage(3020, EM_SETSEL, 0, -1); });
}

BOOL CPointAbsoluteDlg::OnInitDialog()
{
    CTypedPointDlg::OnInitDialog();
    CWnd* x = GetDlgItem(3019);
    if (x)
        x->SetFocus();
    GetFrameContext().CenterWindowOnFrame(this);
    SendDlgItemMessage(3019, EM_SETSEL, 0, -1);
    // FALSE tells the dialog manager that the focus has been set here; TRUE would let it choose a
    // control itself.
    return FALSE;
}

CPointRelativeDlg::CPointRelativeDlg(CWnd* parent)
    : CTypedPointDlg(IDD, parent, LengthField(3022), LengthField(3023), 0)
{
    OnNotification(3022, EN_SETFOCUS, [this] { SendDlgItemMessage(3022, EM_SETSEL, 0, -1); });
    OnNotification(3023, EN_SETFOCUS, [this] { SendDlgItemMessage(3023, EM_SETSEL, 0, -1); });
}

BOOL CPointRelativeDlg::OnInitDialog()
{
    CTypedPointDlg::OnInitDialog();
    GetFrameContext().CenterWindowOnFrame(this);
    GotoDlgCtrl(GetDlgItem(3022));
    // Filling the fields sends EN_CHANGE and so marks them edited. Clearing the marks afterwards
    // makes an OK without typing count both fields as not read.
    m_edited[0] = m_edited[1] = 0;
    return TRUE;
}

// The angle is field 0 and the distance field 1, and the 1 at the end puts the distance first when
// the focus has to return.
CPointPolarDlg::CPointPolarDlg(CWnd* parent)
    : CTypedPointDlg(IDD, parent, kAngleField, LengthField(3025), 1)
{
    m_polar = true;
    m_distance = 1.0;
    // Only the angle selects its text when it gets the focus.
    OnNotification(3026, EN_SETFOCUS, [this] { SendDlgItemMessage(3026, EM_SETSEL, 0, -1); });
}

BOOL CPointPolarDlg::OnInitDialog()
{
    CTypedPointDlg::OnInitDialog();
    GetFrameContext().CenterWindowOnFrame(this);
    GotoDlgCtrl(GetDlgItem(3025));
    m_edited[0] = m_edited[1] = 0;
    return TRUE;
}

namespace {

int RunModal(CDialog& dialog)
{
    CFrameContext& frame = GetFrameContext();
    // The previous state is put back after the run, so a dialog opened while another is modal does
    // not end that state early.
    const BOOL wasModal = frame.SetModalActive(TRUE);
    const int result = dialog.DoModal();
    frame.SetModalActive(wasModal);
    return result;
}

} // namespace

int RunPointEntryDialog(WORD command, TypedPoint& point)
{
    int result = IDCANCEL;
    switch (command) {
    case 10128: {
        CPointAbsoluteDlg dialog;
        dialog.m_x = point.first;
        dialog.m_y = point.second;
        // The point is written on OK alone, so a cancelled dialog leaves the caller's values
        // untouched. The choice to move just the cursor is handed out but never in, so it does not
        // carry over from the point passed in.
        if ((result = RunModal(dialog)) == IDOK) {
            point.first = dialog.m_x;
            point.second = dialog.m_y;
            point.moveCursorOnly = dialog.m_moveCursorOnly;
        }
        break;
    }
    case 10129: {
        CPointRelativeDlg dialog;
        dialog.m_dx = point.first;
        dialog.m_dy = point.second;
        // Unlike the cursor choice, this one goes in as well as out, so the dialog starts from the
        // caller's setting.
        dialog.m_fromCurrentPoint = point.fromCurrentPoint;
        if ((result = RunModal(dialog)) == IDOK) {
            point.first = dialog.m_dx;
            point.second = dialog.m_dy;
            point.moveCursorOnly = dialog.m_moveCursorOnly;
            point.fromCurrentPoint = dialog.m_fromCurrentPoint;
        }
        break;
    }
    case 10130: {
        CPointPolarDlg dialog;
        // For this command first is the distance and second the angle, the reverse of the dialog's
        // own field order.
        dialog.m_distance = point.first;
        dialog.m_angle = point.second;
        dialog.m_fromCurrentPoint = point.fromCurrentPoint;
        if ((result = RunModal(dialog)) == IDOK) {
            point.first = dialog.m_distance;
            point.second = dialog.m_angle;
            point.moveCursorOnly = dialog.m_moveCursorOnly;
            point.fromCurrentPoint = dialog.m_fromCurrentPoint;
        }
        break;
    }
    default:
        break;
    }
    // Reduces every other outcome to IDCANCEL, an unknown command or a dialog that could not be
    // opened included, so callers have two results to handle.
    return result == IDOK ? IDOK : IDCANCEL;
}
