// The measuring result dialogs and the texts of their results.
#include "ui/dialogs/inquiry_dlgs.h"

#include "context/app_context.h"
#include "context/frame_context.h"
#include "platform/resources.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace {

constexpr double kPi = 3.1415926535898;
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

void Fill(CComboBox* combo, UINT first, int count)
{
    if (!combo)
        return;
    for (int i = 0; i < count; ++i)
        combo->AddString(LoadText(first + UINT(i)));
}

// Rounds to a whole number of steps of 10^-precision.
double RoundTo(double value, int precision)
{
    const double step = std::pow(10.0, -precision);
    return std::round(value / step) * step;
}

// "%.*f" with a decimal point whatever the user's locale, as the fields
// show every number.
std::string Printed(double value, int decimals)
{
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
        std::chars_format::fixed, std::clamp(decimals, 0, 15));
    if (result.ec != std::errc())
        return "0";
    return std::string(buffer, result.ptr);
}

CString Text(const std::string& text)
{
    return CString(text.c_str());
}

// Degrees, minutes and seconds (the seconds with `precision` decimals).
std::string DegreesMinutesSeconds(double degrees, int precision)
{
    const int decimals = std::clamp(precision, 0, 15);
    const double scale = std::pow(10.0, decimals);
    // Whole seconds' fractions, so that a rounded 60 carries over.
    double seconds = std::round(degrees * 3600.0 * scale) / scale;
    const long long whole = static_cast<long long>(std::floor(seconds / 3600.0));
    seconds -= double(whole) * 3600.0;
    const long long minutes = static_cast<long long>(std::floor(seconds / 60.0));
    seconds -= double(minutes) * 60.0;
    return std::to_string(whole) + "°" + std::to_string(minutes) + "'"
        + Printed(std::max(seconds, 0.0), decimals) + "\"";
}

// The whole part and the numerator of a fraction of denominator 2^bits,
// reduced; the denominator comes back reduced too.
void Fraction(
    double value, int bits, long long& whole, long long& numerator, long long& denominator)
{
    denominator = 1LL << std::clamp(bits, 0, 15);
    long long units = std::llround(value * double(denominator));
    whole = units / denominator;
    numerator = units % denominator;
    while (numerator != 0 && numerator % 2 == 0) {
        numerator /= 2;
        denominator /= 2;
    }
}

std::string WithFraction(double value, int bits, bool dashBefore)
{
    long long whole = 0;
    long long numerator = 0;
    long long denominator = 1;
    Fraction(value, bits, whole, numerator, denominator);
    std::string text;
    if (whole != 0 || numerator == 0)
        text = std::to_string(whole);
    if (numerator != 0) {
        if (!text.empty())
            text += dashBefore ? "-" : " ";
        text += std::to_string(numerator) + "/" + std::to_string(denominator);
    }
    return text;
}

} // namespace

namespace inquiry_text {

CString Number(double value, int width, int precision)
{
    std::string text;
    if (precision < 0)
        text = Printed(RoundTo(value, precision), 0);
    else
        text = Printed(value, precision);
    if (text == "-0")
        text = "0";
    if (int(text.size()) < width)
        text.insert(0, std::size_t(width) - text.size(), ' ');
    return Text(text);
}

CString Angle(double degrees, int format, int precision)
{
    int shown = format;
    if (format < 0) {
        shown = std::min(-format - 1, 3);
    } else if (format <= 3 && !GetAppContext().IsMathematicalAngle()) {
        degrees = 450.0 - degrees;
    }
    degrees = std::fmod(degrees, 360.0);
    if (degrees < 0.0)
        degrees += 360.0;
    switch (shown) {
    case 1:
        return Number(degrees * 400.0 / 360.0, 1, precision) + "g";
    case 2:
        return Number(degrees * kPi / 180.0, 1, precision) + "rad";
    case 3:
        return Text(DegreesMinutesSeconds(degrees, precision));
    case 4: {
        // From north or south toward east or west.
        const char* from = degrees <= 180.0 ? "N" : "S";
        const char* to = degrees <= 90.0 || degrees > 270.0 ? "E" : "W";
        double off = 0.0;
        if (degrees <= 90.0)
            off = 90.0 - degrees;
        else if (degrees <= 180.0)
            off = degrees - 90.0;
        else if (degrees <= 270.0)
            off = 270.0 - degrees;
        else
            off = degrees - 270.0;
        return Text(from + DegreesMinutesSeconds(off, precision) + to);
    }
    default:
        return Number(degrees, 1, precision) + "°";
    }
}

CString Distance(double value, int format, int precision)
{
    const CAppContext& app = GetAppContext();
    const bool dashBefore = app.GetDashBeforeFraction() != 0;
    const bool dashAfter = app.GetDashAfterFeet() != 0;
    const std::string sign = value < 0.0 ? "-" : "";
    const double length = std::fabs(value);
    switch (format) {
    case 1:
        return Text(sign + WithFraction(length, precision, dashBefore));
    case 2:
    case 3: {
        // Inches rounded first, so that 12 inches carry into a foot.
        double inches = 0.0;
        if (format == 2) {
            inches = precision < 0 ? RoundTo(length, precision)
                                   : std::round(length * std::pow(10.0, std::min(precision, 15)))
                    / std::pow(10.0, std::min(precision, 15));
        } else {
            const double denominator = double(1LL << std::clamp(precision, 0, 15));
            inches = std::round(length * denominator) / denominator;
        }
        const double feet = std::floor(inches / 12.0);
        inches -= feet * 12.0;
        std::string text = sign + Printed(feet, 0) + "'" + (dashAfter ? "-" : " ");
        if (format == 2)
            text += std::string(Number(inches, 1, precision).GetString());
        else
            text += WithFraction(inches, precision, dashBefore);
        return Text(text + "\"");
    }
    default:
        return Text(sign + std::string(Number(length, 1, precision).GetString()));
    }
}

} // namespace inquiry_text

// The area.

CAreaDlg::CAreaDlg(CWnd* parent)
    : CDialog(IDD, parent)
{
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

void CAreaDlg::Recompute()
{
    const double area = m_acres == 1 ? m_area / kSquareFeetPerAcre : m_area;
    m_result = inquiry_text::Number(area, 1, m_precisionIndex - 7);
}

BOOL CAreaDlg::OnInitDialog()
{
    Fill(dynamic_cast<CComboBox*>(GetDlgItem(IDC_PRECISION)), kNumberPrecisions,
        kNumberPrecisionCount);
    if (CWnd* result = GetDlgItem(IDC_RESULT))
        result->EnableWindow(TRUE);
    Recompute();
    GetFrameContext().CenterWindowOnFrame(this);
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
    if (m_distanceFormat == 1 || m_distanceFormat == 3) {
        Fill(combo, kNumberPrecisions, 8);
        Fill(combo, kFractions, kNumberPrecisionCount - 8);
    } else {
        Fill(combo, kNumberPrecisions, kNumberPrecisionCount);
    }
    combo->SetCurSel(m_distancePrecision);
}

void CAngleDistanceDlg::Recompute()
{
    const std::string text
        = std::string(inquiry_text::Angle(m_angle, m_angleFormat, m_anglePrecision - 1).GetString())
        + "  "
        + inquiry_text::Distance(m_distance, m_distanceFormat, m_distancePrecision - 7).GetString();
    m_result = CString(text.substr(0, kMostResultChars).c_str());
}

BOOL CAngleDistanceDlg::OnInitDialog()
{
    const CAppContext& app = GetAppContext();
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_DISTANCE_FORMAT))) {
        const bool dashBefore = app.GetDashBeforeFraction() != 0;
        const bool dashAfter = app.GetDashAfterFeet() != 0;
        combo->AddString(LoadText(64189));
        combo->AddString(LoadText(dashBefore ? 64354 : 64190));
        combo->AddString(LoadText(dashAfter ? 64358 : 64191));
        combo->AddString(
            LoadText(dashBefore ? (dashAfter ? 64357 : 64192) : (dashAfter ? 64356 : 64355)));
    }
    Fill(dynamic_cast<CComboBox*>(GetDlgItem(IDC_ANGLE_FORMAT)), kAngleFormats, 5);
    FillDistancePrecisions();
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_DISTANCE_PRECISION))) {
        combo->SetItemHeight(-1, 24);
        combo->SetItemHeight(0, 17);
    }
    Fill(dynamic_cast<CComboBox*>(GetDlgItem(IDC_ANGLE_PRECISION)), kAnglePrecisions,
        kAnglePrecisionCount);
    Recompute();
    return CDialog::OnInitDialog();
}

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
    const std::string text
        = inquiry_text::Angle(m_angle, -std::min(m_angleFormat, 3) - 1, m_anglePrecision - 1)
              .GetString();
    m_result = CString(text.substr(0, kMostResultChars).c_str());
}

BOOL CLineAngleDlg::OnInitDialog()
{
    Fill(dynamic_cast<CComboBox*>(GetDlgItem(IDC_ANGLE_FORMAT)), kAngleFormats, 4);
    Fill(dynamic_cast<CComboBox*>(GetDlgItem(IDC_ANGLE_PRECISION)), kAnglePrecisions,
        kAnglePrecisionCount);
    m_angleFormat = std::clamp(m_angleFormat, 0, 3);
    Recompute();
    return CDialog::OnInitDialog();
}

void CLineAngleDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    CAppContext& app = GetAppContext();
    app.SetBearingAngleFormat(m_angleFormat);
    app.SetBearingAnglePrecision(m_anglePrecision - 1);
    EndDialog(IDOK);
}
