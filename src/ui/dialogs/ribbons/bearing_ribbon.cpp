/*
 * Measures the direction and distance between a command's first two points, formats them as one
 * text and offers a modeless window for the font and number formats. The ribbon owns that window;
 * UpdateBearing first copies the window's fields into the application settings and then formats
 * from those settings. Precisions are signed in the settings but list indexes in the window, so
 * they are shifted on load and shifted back on store. Closing the window posts a command to the
 * ribbon, which then frees the object.
 */
#include "ui/dialogs/ribbons/bearing_ribbon.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "geometry/number_format.h"
#include "geometry/vector_math.h"
#include "platform/dc.h"
#include "platform/ddx.h"
#include "platform/resources.h"
#include "ui/dialogs/text_option_dlg.h"
#include "ui/framework/edit_value.h"

#include <QWidget>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr double kLargest = 10000000000.0;
constexpr double kPi = 3.1415926535898;
constexpr WORD kOptionsClosed = 10084;

constexpr NumericField kSizeField { CBearingOptionsDlg::IDC_SIZE, 0.00001, kLargest, kNoWrap,
    kLengthPrecision, kEditFeetInches };

// The lists, by string id.
constexpr UINT kAngleFormats = 64193; // 5 entries
constexpr UINT kAnglePrecisions = 64254; // 17 entries: 10 ... +15
// Index is setting + 1, so settings -1 to 15 fill the 17 entries.
constexpr int kAnglePrecisionCount = 17;
// These ids overlap the angle list: setting 0 is index 7 here and index 1 there, and both reach
// string 64255.
constexpr UINT kDistancePrecisions = 64248; // 23 entries: -7 ... +15
constexpr int kDistancePrecisionCount = 23;

// Callers divide by the result, so a missing document or a unit of zero counts as 1.
double DrawingUnitOf(const CKrdDoc* document)
{
    const double unit = document ? document->GetDrawingUnit() : 1.0;
    return unit != 0.0 ? unit : 1.0;
}

// Entry i is string first + i, so the ids of a list must be consecutive and the chosen index is
// the offset from the first one.
void Fill(CComboBox* combo, UINT first, int count)
{
    if (!combo)
        return;
    combo->ResetContent();
    for (int i = 0; i < count; ++i) {
        CString text;
        text.LoadString(first + UINT(i));
        combo->AddString(text);
    }
}

// Bit 0 is bold (weight above 400) and bit 1 italic, which gives the index in the style list:
// weight 700 with italic is 1 | 2 = 3, "Bold Italic".
int CurrentFontStyle()
{
    LOGFONT font;
    GetAppContext().GetCurrentFont(font);
    return (font.lfWeight > 400 ? 1 : 0) | (font.lfItalic ? 2 : 0);
}

} // namespace

// --- CBearingOptionsDlg ----------------------------------------------------------

CBearingOptionsDlg::CBearingOptionsDlg(CWnd* parent)
    : CDialog(IDD, parent)
{
    // Starts from the active document; OpenOptions calls SetDocument again with the ribbon's own,
    // which reloads the fields.
    SetDocument(GetAppContext().GetActiveDocument());
}

// Fills the fields only and touches no control, so it has to run before Create for the window to
// open with these values.
void CBearingOptionsDlg::SetDocument(CKrdDoc* document)
{
    const CAppContext& app = GetAppContext();
    m_document = document;
    m_view = document ? document->GetActiveView() : nullptr;
    m_size = app.GetTextSize() / DrawingUnitOf(document);
    m_style = CurrentFontStyle();
    m_alignment = app.GetTextAlign();
    m_saveAsVector = app.GetTextSaveAsVector();
    app.GetTextFontName(m_fontFace);
    // A face that is not installed shows as the family standing for it.
    m_fontFace = InstalledFaceName(m_fontFace);
    m_distanceFormat = app.GetBearingOption1();
    // A setting of 2 becomes index 9. Settings outside -7 to 15 go to the nearest end of the list,
    // and UpdateBearing later stores that end value.
    m_distancePrecision = std::clamp(app.GetBearingOption4() + 7, 0, kDistancePrecisionCount - 1);
    m_angleFormat = app.GetBearingOption2();
    m_anglePrecision = std::clamp(app.GetBearingOption3() + 1, 0, kAnglePrecisionCount - 1);
}

// The angle and distance formats are not written here; UpdateBearing stores them.
void CBearingOptionsDlg::WriteTextSettings() const
{
    CAppContext& app = GetAppContext();
    app.SetDefaultFontStyle(m_style);
    SetTextFontFace(m_fontFace);
    // Reverses the division in SetDocument, so both must use the unit of the same document.
    app.SetTextSize(m_size * DrawingUnitOf(m_document));
    app.SetTextJustification(m_alignment);
    app.SetTextCreateAs(m_saveAsVector);
}

// The combo boxes other than the font go by index, so the order in which OnInitDialog fills them
// gives the stored numbers their meaning.
void CBearingOptionsDlg::DoDataExchange(CDataExchange* dx)
{
    DataExchangeGuard guard;
    CDialog::DoDataExchange(dx);
    ExchangeNumericField(dx, kSizeField, m_size);
    DDX_CBIndex(dx, IDC_STYLE, m_style);
    DDX_CBIndex(dx, IDC_ALIGN, m_alignment);
    DDX_Check(dx, IDC_VECTOR, m_saveAsVector);
    DDX_CBString(dx, IDC_FONT, m_fontFace);
    DDX_CBIndex(dx, IDC_DISTANCE_FORMAT, m_distanceFormat);
    DDX_CBIndex(dx, IDC_DISTANCE_PRECISION, m_distancePrecision);
    DDX_CBIndex(dx, IDC_ANGLE_FORMAT, m_angleFormat);
    DDX_CBIndex(dx, IDC_ANGLE_PRECISION, m_anglePrecision);
}

BOOL CBearingOptionsDlg::OnInitDialog()
{
    const CAppContext& app = GetAppContext();
    FillOutlineFontList(dynamic_cast<CComboBox*>(GetDlgItem(IDC_FONT)));
    if (auto* style = dynamic_cast<CComboBox*>(GetDlgItem(IDC_STYLE)))
        for (const char* name : { "Regular", "Bold", "Italic", "Bold Italic" })
            style->AddString(name);
    if (auto* align = dynamic_cast<CComboBox*>(GetDlgItem(IDC_ALIGN)))
        for (const char* name : { "Left", "Center", "Right" })
            align->AddString(name);
    Fill(dynamic_cast<CComboBox*>(GetDlgItem(IDC_ANGLE_FORMAT)), kAngleFormats, 5);
    Fill(dynamic_cast<CComboBox*>(GetDlgItem(IDC_ANGLE_PRECISION)), kAnglePrecisions,
        kAnglePrecisionCount);
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_DISTANCE_FORMAT))) {
        // There are four entries whatever the dash settings; only their wording changes, so an
        // index keeps its place. With a dash before the fraction and none after the feet the ids
        // are 64189, 64354, 64191 and 64192.
        const bool dashBefore = app.GetDashBeforeFraction() != 0;
        const bool dashAfter = app.GetDashAfterFeet() != 0;
        for (UINT id : { 64189U, dashBefore ? 64354U : 64190U, dashAfter ? 64358U : 64191U,
                 dashBefore ? (dashAfter ? 64357U : 64192U) : (dashAfter ? 64356U : 64355U) }) {
            CString text;
            text.LoadString(id);
            combo->AddString(text);
        }
    }
    Fill(dynamic_cast<CComboBox*>(GetDlgItem(IDC_DISTANCE_PRECISION)), kDistancePrecisions,
        kDistancePrecisionCount);
    if (CWnd* vector = GetDlgItem(IDC_VECTOR))
        vector->EnableWindow(FALSE);
    PlaceOptionWindowAtCursor(*this);
    // Comes after the lists are filled, because the base call moves the fields into the controls
    // and an index cannot be selected in an empty list.
    return CDialog::OnInitDialog();
}

void CBearingOptionsDlg::OnOK()
{
    UpdateData(TRUE);
    // Ending a modeless dialog hides it without destroying it, so OpenOptions can show the same
    // window again.
    EndDialog(IDOK);
}

void CBearingOptionsDlg::OnCancel()
{
    WriteTextSettings();
    CWnd* ribbon = m_pParentWnd;
    DestroyWindow();
    // Posted, not sent: the ribbon's handler deletes this object, which must not happen while this
    // method is still running.
    if (ribbon)
        ribbon->PostMessage(WM_COMMAND, kOptionsClosed, 0);
}

// --- CBearingRibbon --------------------------------------------------------------

CBearingRibbon::CBearingRibbon(WORD command, CWnd* parent)
    : CKdDialog(4022, command, parent)
{
    OnClicked(IDC_OPTION, [this] { OpenOptions(); });
    // The next OpenOptions then builds a new window from the settings.
    OnClicked(kOptionsClosed, [this] { m_options.reset(); });
}

CBearingRibbon::~CBearingRibbon() = default;

void CBearingRibbon::LoadSettings(CKrdDoc& document, int)
{
    m_document = &document;
    m_view = document.GetActiveView();
    std::string text;
    document.GetCommandFilePath(text);
    m_bearingText = CString(text.c_str());
    m_reverseText = GetAppContext().GetBearingReverseText();
}

void CBearingRibbon::StoreSettings(CKrdDoc& document)
{
    // Stored before UpdateBearing, which replaces or empties m_bearingText.
    document.SetCommandFilePath(m_bearingText.GetString());
    UpdateBearing();
}

void CBearingRibbon::DoDataExchange(CDataExchange* dx)
{
    DataExchangeGuard guard;
    DDX_Text(dx, IDC_TEXT, m_bearingText);
    DDX_Check(dx, IDC_REVERSE, m_reverseText);
}

void CBearingRibbon::UpdateBearing()
{
    CAppContext& app = GetAppContext();
    if (m_options) {
        if (m_options->GetSafeHwnd())
            m_options->UpdateData(TRUE);
        m_options->WriteTextSettings();
        app.SetBearingAngleFormat(m_options->m_angleFormat);
        // Undoes the shifts of SetDocument: angle index 0 is stored as -1, and distance index 9 as
        // 2.
        app.SetBearingAnglePrecision(m_options->m_anglePrecision - 1);
        app.SetBearingDistanceFormat(m_options->m_distanceFormat);
        app.SetBearingDistancePrecision(m_options->m_distancePrecision - 7);
    }
    app.SetBearingReverseText(m_reverseText);
    std::vector<CPoint3D> points;
    // points[1] is read below, so both counts must reach two; otherwise the text is emptied in the
    // member and in the control.
    if (!m_document || m_document->GetInputPointCount() < 2
        || m_document->GetCommandPoints(points) < 2) {
        m_bearingText.Empty();
        SetDlgItemText(IDC_TEXT, "");
        return;
    }
    double dx = 0.0, dy = 0.0, distance = 0.0, angle = 0.0;
    PointDelta2D(points[0], points[1], &dx, &dy, &distance);
    VectorAngle(dx, dy, &angle);
    // The angle arrives in radians and is formatted in degrees. A distance of 24 with a drawing
    // unit of 12 is formatted as 2.
    const std::string text
        = FormatAngle(angle * 180.0 / kPi, app.GetBearingOption2(), app.GetBearingOption3()) + "  "
        + FormatDimensionNumber(
            distance / DrawingUnitOf(m_document), app.GetBearingOption1(), app.GetBearingOption4());
    m_bearingText = CString(text.c_str());
    SetDlgItemText(IDC_TEXT, m_bearingText);
}

// A window Enter only hid is shown again.
void CBearingRibbon::OpenOptions()
{
    if (!m_options) {
        m_options = std::make_unique<CBearingOptionsDlg>();
        m_options->SetDocument(m_document);
    }
    if (m_options->GetSafeHwnd()) {
        m_options->ShowWindow(SW_SHOW);
        // An open window may lie behind others, so it is raised as well as shown.
        if (QWidget* widget = m_options->GetWidget())
            widget->raise();
        return;
    }
    m_options->Create(CBearingOptionsDlg::IDD, this);
}
