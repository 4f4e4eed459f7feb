// The measuring result dialogs.
#include "ui/dialogs/inquiry_dlgs.h"

#include "context/app_context.h"
#include "context/frame_context.h"
#include "geometry/number_format.h"
#include "platform/resources.h"

#include <algorithm>
#include <string>

namespace {

constexpr double kSquareFeetPerAcre = 43560.0;
constexpr int kMostResultChars = 41;

// The lists, by string id.
constexpr UINT kNumberPrecisions = 64248; // 23 entries: -7 ... +15
constexpr int kNumberPrecisionCount = 23;
constexpr UINT kFractions = 64273; // 15 entries: 1/2 ... 1/32768
constexpr UINT kAnglePrecisions = 64254; // 17 entries: 10 ... +15
constexpr int kAnglePrecisionCount = 17;
constexpr UINT kAngleFormats = 64193; // 5 entries

CString LoadText(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

// Appends without clearing, so one list can be built from several runs of strings. The ids of a
// run must be consecutive.
void Fill(CComboBox* combo, UINT first, int count)
{
    if (!combo)
        return;
    for (int i = 0; i < count; ++i)
        combo->AddString(LoadText(first + UINT(i)));
}

} // namespace

// The area.

CAreaDlg::CAreaDlg(CWnd* parent)
    : CDialog(IDD, parent)
{
    // Takes in the new choices first, since Recompute works from the members, then writes back the
    // result field alone.
    const auto reread = [this] {
        UpdateData(TRUE);
        Recompute();
        SetDlgItemText(IDC_RESULT, m_result);
    };
    OnNotification(IDC_PRECISION, CBN_SELCHANGE, reread);
    OnClicked(IDC_ACRES, reread);
}

void CAreaDlg::DoDataExchange(CDataExchange* dx)
{
    CFrameContext& frame = GetFrameContext();
    // The earlier state is put back at the end rather than FALSE, so an exchange that runs while
    // the flag is already set leaves it set.
    const BOOL guard = frame.IsDialogInitialising();
    frame.SetDialogInitialising(TRUE);
    CDialog::DoDataExchange(dx);
    if (GetDlgItem(IDC_PRECISION))
        DDX_CBIndex(dx, IDC_PRECISION, m_precisionIndex);
    if (GetDlgItem(IDC_ACRES))
        DDX_Check(dx, IDC_ACRES, m_acres);
    if (GetDlgItem(IDC_RESULT))
        DDX_Text(dx, IDC_RESULT, m_result);
    frame.SetDialogInitialising(guard);
}

// Entry 9 means 9 - 7 = 2 decimals. The acres option treats the area as square feet: 87120 becomes
// 2.
void CAreaDlg::Recompute()
{
    const double area = m_acres == 1 ? m_area / kSquareFeetPerAcre : m_area;
    m_result = CString(FormatNumber(area, 1, m_precisionIndex - 7).c_str());
}

BOOL CAreaDlg::OnInitDialog()
{
    Fill(dynamic_cast<CComboBox*>(GetDlgItem(IDC_PRECISION)), kNumberPrecisions,
        kNumberPrecisionCount);
    if (CWnd* result = GetDlgItem(IDC_RESULT))
        result->EnableWindow(TRUE);
    Recompute();
    GetFrameContext().CenterWindowOnFrame(this);
    // The base call comes last because its data exchange selects the entry in the filled list and
    // shows the computed m_result.
    return CDialog::OnInitDialog();
}

// Angle and distance.

CAngleDistanceDlg::CAngleDistanceDlg(CWnd* parent)
    : CDialog(IDD, parent)
{
    const auto reread = [this] {
        UpdateData(TRUE);
        Recompute();
        SetDlgItemText(IDC_RESULT, m_result);
    };
    // The format must be read before the precision list is refilled, as the refill goes by
    // m_distanceFormat. The same read saves the precision's position, which the refill then
    // selects again.
    OnNotification(IDC_DISTANCE_FORMAT, CBN_SELCHANGE, [this] {
        UpdateData(TRUE);
        FillDistancePrecisions();
        Recompute();
        UpdateData(FALSE);
    });
    OnNotification(IDC_ANGLE_FORMAT, CBN_SELCHANGE, reread);
    OnNotification(IDC_ANGLE_PRECISION, CBN_SELCHANGE, reread);
    OnNotification(IDC_DISTANCE_PRECISION, CBN_SELCHANGE, reread);
}

void CAngleDistanceDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_RESULT, m_result);
    DDX_CBIndex(dx, IDC_ANGLE_FORMAT, m_angleFormat);
    DDX_CBIndex(dx, IDC_ANGLE_PRECISION, m_anglePrecision);
    DDX_CBIndex(dx, IDC_DISTANCE_FORMAT, m_distanceFormat);
    DDX_CBIndex(dx, IDC_DISTANCE_PRECISION, m_distancePrecision);
}

// Fractions for the fractional formats (1 and 3), decimals for the others;
// the selected position stays.
void CAngleDistanceDlg::FillDistancePrecisions()
{
    auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_DISTANCE_PRECISION));
    if (!combo)
        return;
    combo->ResetContent();
    // Both branches make 23 entries, so a position stays valid when the format changes. The first
    // 8 are -7 to 0; then 1/2 stands at position 8, giving 8 - 7 = 1, and 1/32768 at 22, giving
    // 15, the powers of 2 in the denominators.
    if (m_distanceFormat == 1 || m_distanceFormat == 3) {
        Fill(combo, kNumberPrecisions, 8);
        Fill(combo, kFractions, kNumberPrecisionCount - 8);
    } else {
        Fill(combo, kNumberPrecisions, kNumberPrecisionCount);
    }
    combo->SetCurSel(m_distancePrecision);
}

// List positions become precisions by subtracting 1 for the angle and 7 for the distance: distance
// entry 10 gives 3, which is 1/8 in a fractional format. A text over 41 characters loses its end,
// which belongs to the distance.
void CAngleDistanceDlg::Recompute()
{
    const std::string text = FormatAngle(m_angle, m_angleFormat, m_anglePrecision - 1) + "  "
        + FormatDimensionNumber(m_distance, m_distanceFormat, m_distancePrecision - 7);
    m_result = CString(text.substr(0, kMostResultChars).c_str());
}

BOOL CAngleDistanceDlg::OnInitDialog()
{
    const CAppContext& app = GetAppContext();
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_DISTANCE_FORMAT))) {
        const bool dashBefore = app.GetDashBeforeFraction() != 0;
        const bool dashAfter = app.GetDashAfterFeet() != 0;
        // The position in this list is the format number, so the four entries must keep their
        // order. Only the wording varies: entry 1 follows the dash before a fraction, entry 2 the
        // dash after feet, and entry 3 both.
        combo->AddString(LoadText(64189));
        combo->AddString(LoadText(dashBefore ? 64354 : 64190));
        combo->AddString(LoadText(dashAfter ? 64358 : 64191));
        combo->AddString(
            LoadText(dashBefore ? (dashAfter ? 64357 : 64192) : (dashAfter ? 64356 : 64355)));
    }
    Fill(dynamic_cast<CComboBox*>(GetDlgItem(IDC_ANGLE_FORMAT)), kAngleFormats, 5);
    FillDistancePrecisions();
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_DISTANCE_PRECISION))) {
        // Index -1 sets the height of the combo box's selection field, 0 that of the list's rows.
        combo->SetItemHeight(-1, 24);
        combo->SetItemHeight(0, 17);
    }
    Fill(dynamic_cast<CComboBox*>(GetDlgItem(IDC_ANGLE_PRECISION)), kAnglePrecisions,
        kAnglePrecisionCount);
    Recompute();
    return CDialog::OnInitDialog();
}

// Stores the precisions themselves, not the list positions: angle entry 3 is kept as 2 and
// distance entry 9 also as 2. EndDialog is called directly because the data has already been read;
// a failed read leaves the dialog open.
void CAngleDistanceDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    CAppContext& app = GetAppContext();
    app.SetBearingAngleFormat(m_angleFormat);
    app.SetBearingAnglePrecision(m_anglePrecision - 1);
    app.SetBearingDistanceFormat(m_distanceFormat);
    app.SetBearingDistancePrecision(m_distancePrecision - 7);
    EndDialog(IDOK);
}

// The angle between two lines.

CLineAngleDlg::CLineAngleDlg(CWnd* parent)
    : CDialog(IDD, parent)
{
    const auto reread = [this] {
        UpdateData(TRUE);
        Recompute();
        SetDlgItemText(IDC_RESULT, m_result);
    };
    OnNotification(IDC_ANGLE_FORMAT, CBN_SELCHANGE, reread);
    OnNotification(IDC_ANGLE_PRECISION, CBN_SELCHANGE, reread);
}

void CLineAngleDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_RESULT, m_result);
    DDX_CBIndex(dx, IDC_ANGLE_FORMAT, m_angleFormat);
    DDX_CBIndex(dx, IDC_ANGLE_PRECISION, m_anglePrecision);
}

void CLineAngleDlg::Recompute()
{
    // Its own notation, without the compass turn; a bearing shows as
    // degrees, minutes and seconds.
    const std::string text = FormatAngle(m_angle, -m_angleFormat - 1, m_anglePrecision - 1);
    m_result = CString(text.substr(0, kMostResultChars).c_str());
}

BOOL CLineAngleDlg::OnInitDialog()
{
    Fill(dynamic_cast<CComboBox*>(GetDlgItem(IDC_ANGLE_FORMAT)), kAngleFormats, 4);
    Fill(dynamic_cast<CComboBox*>(GetDlgItem(IDC_ANGLE_PRECISION)), kAnglePrecisions,
        kAnglePrecisionCount);
    // This list has four of the five angle formats, while CAngleDistanceDlg can store the fifth,
    // 4. The clamp turns it into 3 and must precede both Recompute and the base call's exchange.
    m_angleFormat = std::clamp(m_angleFormat, 0, 3);
    Recompute();
    return CDialog::OnInitDialog();
}

// Writes the same two angle settings as CAngleDistanceDlg, so a choice made here replaces the one
// stored there; the distance settings stay untouched.
void CLineAngleDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    CAppContext& app = GetAppContext();
    app.SetBearingAngleFormat(m_angleFormat);
    app.SetBearingAnglePrecision(m_anglePrecision - 1);
    EndDialog(IDOK);
}
