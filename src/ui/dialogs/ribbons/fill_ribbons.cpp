/*
 * Runs the command ribbons for pattern fills, gradients, 3D effects and extrusion, and picks the
 * ribbon class for a fill command number. The ribbons shown here copy application-wide settings
 * into their members in LoadSettings, let the controls edit those members, and write them back in
 * StoreSettings; the document argument is not used. Extrusion scales live in a vector owned by the
 * frame context, and the current point index in a file-level variable that the ribbon shares with
 * two free functions. The pattern preview and the colour ramps are owner-drawn from the members,
 * so a change shows only after the control is invalidated.
 */
#include "ui/dialogs/ribbons/fill_ribbons.h"

#include "context/app_context.h"
#include "context/frame_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "geometry/draw_3d_frame.h"
#include "geometry/number_format.h"
#include "platform/ddx.h"
#include "platform/dialog_controls.h"
#include "platform/gdi_objects.h"
#include "platform/resources.h"
#include "render/hatch.h"
#include "render/line_settings.h"
#include "ui/dialogs/ribbons/texture_fill_ribbon.h"
#include "ui/dialogs/styles/hatch_pattern_dlg.h"
#include "ui/dialogs/styles/palette_dlg.h"
#include "ui/framework/edit_value.h"
#include "view/krd_view.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// A high byte of 2 is what PALETTERGB puts into a COLORREF, asking GDI to match the colour through
// the logical palette. The three colour channels below it are unaffected.
constexpr COLORREF kPaletteFlag = 0x02000000;
constexpr COLORREF kWhite = 0x02FFFFFF;
constexpr COLORREF kBlack = 0x02000000;
constexpr WORD kGradient3DEffect = 10484;
// Entry 0 holds the scale used while the scale does not vary; point n uses entry n + 1.
constexpr int kScaleBlockEntries = 200;

const NumericField kPatternAngleField { CPatternFillRibbon::IDC_ANGLE, -360.0, 360.0, kWrapTurns,
    kAnglePrecision, kEditBearing };
const NumericField kPatternScaleField { CPatternFillRibbon::IDC_SCALE, 0.0001, 100000.0, kNoWrap,
    kLengthPrecision, kEditPlainNumber };
const NumericField kEffectAngleField { C3DEffectRibbon::IDC_ANGLE, -98.0, 98.0, kNoWrap,
    kLengthPrecision, kEditPlainNumber };
const NumericField kExtrudeScaleField { CExtrudeRibbon::IDC_SCALE, 0.00001, 10000000000.0, kNoWrap,
    2, kEditPlainNumber };

// The extrusion point setting: which point's scale the ribbon edits while
// the scale varies.
int g_extrudePointIndex = 0;

CKrdDoc* CurrentDocument()
{
    return GetAppContext().GetActiveDocument();
}

// Grows the shared vector to at least 200 entries, giving new ones scale 1, and never shrinks it.
// Going through here before indexing is what keeps a vector that starts out empty from being read
// out of range.
std::vector<float>& ScaleBlock()
{
    std::vector<float>& block = GetFrameContext().GetExtrudeScales();
    if (block.size() < std::size_t(kScaleBlockEntries))
        block.resize(std::size_t(kScaleBlockEntries), 1.0f);
    return block;
}

// Puts back the previous modal flag instead of clearing it, so a dialog opened while another modal
// state is active does not end that outer state.
int RunModal(CDialog& dialog)
{
    CFrameContext& frame = GetFrameContext();
    const BOOL wasModal = frame.SetModalActive(TRUE);
    const int result = dialog.DoModal();
    frame.SetModalActive(wasModal);
    return result;
}

// The view drawn at zoom 1 for as long as this lives.
class UnitZoom {
public:
    // A null view, or one that is not a CKrdView, leaves m_view null, and then both constructor
    // and destructor do nothing. The transform is updated after each change of the zoom factor,
    // here and on restoring.
    explicit UnitZoom(CViewPort* view)
        : m_view(dynamic_cast<CKrdView*>(view))
    {
        if (!m_view)
            return;
        m_kept = m_view->GetZoomFactor();
        m_view->SetZoomFactor(1.0);
        m_view->UpdateViewTransform();
    }
    ~UnitZoom()
    {
        if (!m_view)
            return;
        m_view->SetZoomFactor(m_kept);
        m_view->UpdateViewTransform();
    }
    // A copy would restore the zoom a second time, so copying is ruled out.
    UnitZoom(const UnitZoom&) = delete;
    UnitZoom& operator=(const UnitZoom&) = delete;

private:
    CKrdView* m_view;
    double m_kept = 1.0;
};

int Channel(COLORREF colour, int shift)
{
    return int((colour >> shift) & 0xFF);
}

} // namespace

// Interpolates each channel separately for column x of a ramp. The step is taken from the absolute
// difference and truncated, then added or subtracted, so rising and falling channels round alike.
// From 200 to 100 over 50 columns, x = 10 gives 10 * 2 = 20 and the channel becomes 180. With x
// running from 0 to width - 1 the end colour is approached but not reached: 0 to 255 over 100
// columns ends at 252.
COLORREF GradientRampColor(COLORREF start, COLORREF end, int x, int width)
{
    // Without a width there is nothing to divide by, so the start colour stands for the whole
    // ramp.
    if (width <= 0)
        return start | kPaletteFlag;
    COLORREF result = kPaletteFlag;
    for (const int shift : { 0, 8, 16 }) {
        const int s = Channel(start, shift);
        const int e = Channel(end, shift);
        const int t = int(x * (double(std::abs(e - s)) / width));
        const int c = std::clamp(e >= s ? s + t : s - t, 0, 255);
        result |= COLORREF(c) << shift;
    }
    return result;
}

// --- CPatternFillRibbon ------------------------------------------------------

CPatternFillRibbon::CPatternFillRibbon(WORD command, CWnd* parent)
    : CKdDialog(4010, command, parent)
{
    OnNotification(IDC_ANGLE, EN_CHANGE, [this] { m_angleEdited = 1; });
    OnNotification(IDC_SCALE, EN_CHANGE, [this] { m_scaleEdited = 1; });
    OnClicked(IDC_PREVIEW, [this] { OpenHatchDialog(); });
}

void CPatternFillRibbon::LoadSettings(CKrdDoc&, int)
{
    const CAppContext& app = GetAppContext();
    m_angle = app.GetPatternAngle();
    m_scale = app.GetPatternScale();
    m_patternNumber = app.GetPatternNumber();
}

void CPatternFillRibbon::StoreSettings(CKrdDoc&)
{
    CAppContext& app = GetAppContext();
    app.SetPatternAngle(m_angle);
    app.SetPatternScale(m_scale);
    app.SetPatternNumber(m_patternNumber);
}

BOOL CPatternFillRibbon::OnInitDialog()
{
    const BOOL result = CKdDialog::OnInitDialog();
    ShowName();
    return result;
}

void CPatternFillRibbon::DoDataExchange(CDataExchange* dx)
{
    DataExchangeGuard guard;
    ExchangeNumericField(dx, kPatternAngleField, m_angle, &m_angleEdited);
    ExchangeNumericField(dx, kPatternScaleField, m_scale, &m_scaleEdited);
}

void CPatternFillRibbon::ShowName()
{
    SetDlgItemText(IDC_NAME, CHatchPatternDlg::GetPatternName(m_patternNumber));
}

// The fields show what the Hatch dialog chose, and so does the preview.
void CPatternFillRibbon::ShowValues()
{
    {
        DataExchangeGuard guard;
        UpdateData(FALSE);
    }
    // Writing text into an edit control raises EN_CHANGE, whose handlers set these flags. They are
    // therefore cleared after the transfer, since the values did not come from typing.
    m_angleEdited = 0;
    m_scaleEdited = 0;
    ShowName();
    if (CWnd* preview = GetDlgItem(IDC_PREVIEW))
        preview->Invalidate();
}

// The exchange comes first so that the dialog starts from what is typed in the fields, not from
// older member values. The dialog also receives the ribbon itself; its members are not copied back
// here and its result is not examined, only the pattern name is shown anew.
void CPatternFillRibbon::OpenHatchDialog()
{
    ExchangeRibbon(TRUE);
    CHatchPatternDlg dialog(this, this);
    dialog.m_angle = m_angle;
    dialog.m_scale = m_scale;
    dialog.m_patternNumber = m_patternNumber;
    RunModal(dialog);
    ShowName();
}

// Paints the preview by hatching the button's rectangle with the current pattern, angle and scale.
// Focus and selection changes that come without a full redraw go to the base class. With no
// document or active view, the button is still a white box with its frame.
void CPatternFillRibbon::OnDrawItem(int id, LPDRAWITEMSTRUCT dis)
{
    if (id != IDC_PREVIEW || !dis || !dis->pDC || !(dis->itemAction & ODA_DRAWENTIRE)) {
        CKdDialog::OnDrawItem(id, dis);
        return;
    }
    CDC* dc = dis->pDC;
    const CRect rect(dis->rcItem);
    dc->FillSolidRect(&rect, kWhite);
    CKrdDoc* doc = CurrentDocument();
    CViewPort* view = doc ? doc->GetActiveView() : nullptr;
    if (view) {
        // The document's previous flag is kept and put back after the drawing. The inner block
        // ends first, so the view has its own zoom again by then.
        const WORD offscreen = doc->GetOffscreenDrawFlag();
        doc->SetOffscreenDrawFlag(1);
        {
            // At zoom 1 the preview does not depend on how far the user has zoomed the drawing.
            // The corners must be converted after this, because DeviceToWorld works on the view.
            const UnitZoom zoom(view);
            CPen pen(PS_SOLID, 1, kBlack);
            CBrush brush(kBlack);
            CPen* oldPen = dc->SelectObject(&pen);
            CBrush* oldBrush = dc->SelectObject(&brush);
            // Five points close the rectangle by repeating the first corner. The sixth is no
            // corner: it lies one unit from the first point in the direction of the pattern angle,
            // so 0 degrees gives (x + 1, y) and 90 degrees gives (x, y + 1).
            const CPoint3D corners[5] = { CPoint3D(rect.left, rect.top, 0),
                CPoint3D(rect.right, rect.top, 0), CPoint3D(rect.right, rect.bottom, 0),
                CPoint3D(rect.left, rect.bottom, 0), CPoint3D(rect.left, rect.top, 0) };
            CPoint3D points[6];
            view->DeviceToWorld(corners, points, 5);
            const double a = m_angle * 3.14159265358979323846 / 180.0;
            points[5] = CPoint3D(points[0].x + std::cos(a), points[0].y + std::sin(a), points[0].z);
            // The Hatch call takes neither a scale nor a colour as an argument; both are set
            // beforehand in the current line settings.
            LineSettings& line = CurrentLineSettings();
            line.dashUnit = m_scale;
            line.drawColour = kBlack;
            CKrdHatch hatch(doc);
            hatch.Hatch(dc, view, points, 6, CHatchPatternDlg::GetPatternName(m_patternNumber));
            // The old objects go back before the pen and brush are destroyed at the end of the
            // block, since GDI objects must not be deleted while selected into a device context.
            dc->SelectObject(oldBrush);
            dc->SelectObject(oldPen);
        }
        doc->SetOffscreenDrawFlag(offscreen);
    }
    Draw3DFrame(dc, rect.left, rect.top, rect.right, rect.bottom,
        (dis->itemState & ODS_SELECTED) ? UINT(kFramePressed) : 0u, 2);
}

// --- CColorRampRibbon ---------------------------------------------------------

CColorRampRibbon::CColorRampRibbon(UINT templateId, WORD command, CWnd* parent, int startPurpose)
    : CKdDialog(templateId, command, parent)
    , m_startPurpose(startPurpose)
{
    // Both ends start as the current colour, which makes a flat ramp until a derived class loads
    // its own pair.
    const COLORREF current = GetAppContext().GetCurrentColor();
    m_startColor = current;
    m_endColor = current;
    OnClicked(IDC_START, [this] { ChooseColor(IDC_START); });
    OnClicked(IDC_END, [this] { ChooseColor(IDC_END); });
}

// Opens the palette for one end of the ramp and takes the colour only on OK with a valid index.
// The purpose of the end colour is the start purpose plus 1, so the palette's purposes have to
// stay in adjacent start and end pairs.
void CColorRampRibbon::ChooseColor(int id)
{
    CPaletteDlg dialog(this);
    dialog.m_purpose = m_startPurpose + (id == IDC_END ? 1 : 0);
    if (RunModal(dialog) == IDOK && dialog.GetChosenIndex() >= 0) {
        (id == IDC_START ? m_startColor : m_endColor) = dialog.GetChosenColor();
        if (CWnd* button = GetDlgItem(id))
            button->Invalidate();
    }
    if (CWnd* ramp = GetDlgItem(IDC_RAMP))
        ramp->Invalidate();
}

// Without a document nothing is painted, not even by the base class. The two colour buttons are
// filled here only on a full redraw, while the ramp is repainted for whatever action arrives.
void CColorRampRibbon::OnDrawItem(int id, LPDRAWITEMSTRUCT dis)
{
    if (!dis || !dis->pDC || !CurrentDocument())
        return;
    CDC* dc = dis->pDC;
    const CRect rect(dis->rcItem);
    const UINT frame = (dis->itemState & ODS_SELECTED) ? UINT(kFramePressed) : 0u;
    if ((id == IDC_START || id == IDC_END) && (dis->itemAction & ODA_DRAWENTIRE)) {
        dc->FillSolidRect(&rect, id == IDC_START ? m_startColor : m_endColor);
        Draw3DFrame(dc, rect.left, rect.top, rect.right, rect.bottom, frame, 2);
        return;
    }
    if (id == IDC_RAMP) {
        const int width = rect.Width();
        // One-pixel columns, each with its own interpolated colour. An empty rectangle skips the
        // loop.
        for (int x = 0; x < width; ++x)
            dc->FillSolidRect(rect.left + x, rect.top, 1, rect.Height(),
                GradientRampColor(m_startColor, m_endColor, x, width));
        Draw3DFrame(dc, rect.left, rect.top, rect.right, rect.bottom, frame, 2);
        return;
    }
    CKdDialog::OnDrawItem(id, dis);
}

// --- CGradientRibbon ----------------------------------------------------------

CGradientRibbon::CGradientRibbon(WORD command, CWnd* parent)
    : CColorRampRibbon(4142, command, parent, CPaletteDlg::kGradientStart)
{
}

void CGradientRibbon::LoadSettings(CKrdDoc&, int)
{
    m_startColor = GetAppContext().GetGradientColor1();
    m_endColor = GetAppContext().GetGradientColor2();
}

void CGradientRibbon::StoreSettings(CKrdDoc&)
{
    GetAppContext().SetGradientColor1(m_startColor);
    GetAppContext().SetGradientColor2(m_endColor);
}

// The colours are read again from the application, replacing whatever the members held before the
// window was created.
BOOL CGradientRibbon::OnInitDialog()
{
    m_startColor = GetAppContext().GetGradientColor1();
    m_endColor = GetAppContext().GetGradientColor2();
    return CColorRampRibbon::OnInitDialog();
}

// --- C3DEffectRibbon ----------------------------------------------------------

C3DEffectRibbon::C3DEffectRibbon(WORD command, CWnd* parent)
    : CColorRampRibbon(4147, command, parent, CPaletteDlg::kEffectStart)
    , m_gradientCommand(command == kGradient3DEffect ? kGradient3DEffect : 0)
{
    // The flag lets the focus handler below tell a real edit from merely tabbing through: without
    // a change, leaving the field applies nothing.
    OnNotification(IDC_ANGLE, EN_CHANGE, [this] { m_angleEdited = 1; });
    OnNotification(IDC_ANGLE, EN_KILLFOCUS, [this] {
        if (m_angleEdited)
            ApplyOnLeave();
    });
    // The click flips the member directly, without an exchange, so the angle text is not parsed at
    // this point.
    OnClicked(IDC_PERSPECTIVE, [this] { m_perspective = m_perspective ? 0 : 1; });
}

void C3DEffectRibbon::LoadSettings(CKrdDoc&, int)
{
    const CAppContext& app = GetAppContext();
    m_perspective = app.Get3DEffectOption();
    m_angle = app.GetEffectAngle();
    m_startColor = app.GetEffectColor1();
    m_endColor = app.GetEffectColor2();
}

// The colours are written only for command 10484. For 10482 and 10483 the colour controls are
// hidden, and the stored pair stays as it was.
void C3DEffectRibbon::StoreSettings(CKrdDoc&)
{
    CAppContext& app = GetAppContext();
    app.Set3DEffectOption(m_perspective);
    app.SetEffectAngle(m_angle);
    if (m_gradientCommand == kGradient3DEffect) {
        app.SetEffectColor1(m_startColor);
        app.SetEffectColor2(m_endColor);
    }
}

// The members are filled before the base class initialises, because that is when an MFC dialog
// transfers members to its controls.
BOOL C3DEffectRibbon::OnInitDialog()
{
    const CAppContext& app = GetAppContext();
    m_perspective = app.Get3DEffectOption();
    m_angle = app.GetEffectAngle();
    m_startColor = app.GetEffectColor1();
    m_endColor = app.GetEffectColor2();
    // For the commands without a gradient, m_gradientCommand is 0 and the colour controls
    // disappear. A control that the template lacks is skipped.
    if (m_gradientCommand != kGradient3DEffect)
        for (const int id : { 3523, 3524, IDC_START, IDC_END, IDC_RAMP })
            if (CWnd* control = GetDlgItem(id))
                control->ShowWindow(SW_HIDE);
    return CColorRampRibbon::OnInitDialog();
}

void C3DEffectRibbon::DoDataExchange(CDataExchange* dx)
{
    DataExchangeGuard guard;
    ExchangeNumericField(dx, kEffectAngleField, m_angle, &m_angleEdited);
    DDX_Check(dx, IDC_PERSPECTIVE, m_perspective);
}

// --- CExtrudeRibbon -----------------------------------------------------------

CExtrudeRibbon::CExtrudeRibbon(WORD command, CWnd* parent)
    : CKdDialog(103, command, parent)
{
    // The scale reaches the shared block as soon as the field is left, but only if the exchange
    // succeeds; a refused text leaves the stored scale alone.
    OnNotification(IDC_SCALE, EN_KILLFOCUS, [this] {
        if (ExchangeRibbon(TRUE))
            StoreScale();
    });
    // The mode is switched before storing, so the scale goes to the entry of the new mode. With
    // point 3 and scale 2.5, ticking the box writes 2.5 to entry 4, and clearing it writes to
    // entry 0.
    OnClicked(IDC_VARYING, [this] {
        m_varyingScale = IsDlgButtonChecked(IDC_VARYING) ? 1 : 0;
        StoreScale();
    });
    // The exchange brings m_alongCurve up to date with the box just clicked; the perpendicular
    // option is enabled only while it is set.
    OnClicked(IDC_ALONG_CURVE, [this] {
        ExchangeRibbon(TRUE);
        if (CWnd* perpendicular = GetDlgItem(IDC_PERPENDICULAR))
            perpendicular->EnableWindow(m_alongCurve ? TRUE : FALSE);
    });
}

// Gives the index into the scale block for the current mode. While the scale varies it also
// corrects m_pointNumber itself to the permitted range, so callers may see that member change.
int CExtrudeRibbon::ScaleEntry()
{
    if (!m_varyingScale)
        return 0;
    m_pointNumber = std::clamp(m_pointNumber, 0, kMostPointIndex);
    return m_pointNumber + 1;
}

void CExtrudeRibbon::LoadSettings(CKrdDoc&, int)
{
    m_pointNumber = g_extrudePointIndex;
    m_varyingScale = GetAppContext().GetExtrudeVaryingScale() ? 1 : 0;
    m_alongCurve = GetAppContext().GetExtrudeAlongCurve();
    m_perpendicular = GetAppContext().GetExtrudePerpendicular();
    // This has to come last: ScaleEntry depends on the point number and the varying flag loaded
    // above.
    m_scale = ScaleBlock()[std::size_t(ScaleEntry())];
}

void CExtrudeRibbon::StoreScale()
{
    // The block holds floats, so a value read back may differ slightly from the double that was
    // typed.
    ScaleBlock()[std::size_t(ScaleEntry())] = float(m_scale);
}

void CExtrudeRibbon::StoreSettings(CKrdDoc&)
{
    CAppContext& app = GetAppContext();
    app.SetExtrudeVaryingScale(m_varyingScale);
    g_extrudePointIndex = m_pointNumber;
    app.SetExtrudeAlongCurve(m_alongCurve);
    app.SetExtrudePerpendicular(m_perpendicular);
    std::vector<float>& block = ScaleBlock();
    // A uniform scale is spread over the first 200 entries, so turning on varying later starts the
    // points from that same value. While varying, just the current point's entry is written and
    // the others keep theirs.
    if (!m_varyingScale)
        std::fill(block.begin(), block.begin() + kScaleBlockEntries, float(m_scale));
    else
        StoreScale();
}

BOOL CExtrudeRibbon::OnInitDialog()
{
    m_scale = ScaleBlock()[std::size_t(ScaleEntry())];
    const BOOL result = CKdDialog::OnInitDialog();
    // The exchange field formats with precision 2. This text, written after the base class has
    // initialised, replaces it with one formatted to the length precision.
    SetDlgItemText(IDC_SCALE, FormatValueTrimmed(m_scale, kLengthPrecision).c_str());
    if (CWnd* perpendicular = GetDlgItem(IDC_PERPENDICULAR))
        perpendicular->EnableWindow(m_alongCurve ? TRUE : FALSE);
    return result;
}

void CExtrudeRibbon::DoDataExchange(CDataExchange* dx)
{
    DataExchangeGuard guard;
    ExchangeNumericField(dx, kExtrudeScaleField, m_scale);
    DDX_Check(dx, IDC_VARYING, m_varyingScale);
    DDX_Check(dx, IDC_ALONG_CURVE, m_alongCurve);
    DDX_Check(dx, IDC_PERPENDICULAR, m_perpendicular);
}

int GetExtrudePointSetting()
{
    return g_extrudePointIndex;
}

// Takes the index unchecked; ScaleEntry limits it when a varying scale is looked up. A ribbon that
// has already loaded its settings keeps its own point number and overwrites this one in
// StoreSettings.
void SetExtrudePointSetting(int index)
{
    g_extrudePointIndex = index;
}

// --- the factory --------------------------------------------------------------

std::unique_ptr<CCommandRibbon> MakeFillRibbon(WORD command, CWnd* parent)
{
    // The command number is passed on because one class serves several commands: C3DEffectRibbon
    // offers its colours for 10484 alone.
    switch (command) {
    case 10045:
    case 10046:
    case 10047:
    case 10481:
        return std::make_unique<CPatternFillRibbon>(command, parent);
    case 10480:
        return std::make_unique<CGradientRibbon>(command, parent);
    case 10482:
    case 10483:
    case 10484:
        return std::make_unique<C3DEffectRibbon>(command, parent);
    case 15435:
        return std::make_unique<CExtrudeRibbon>(command, parent);
    case 10701:
        return std::make_unique<CTextureFillRibbon>(command, parent);
    // A null result means that the command has no ribbon here, so callers must test for it.
    // Otherwise the caller owns the ribbon.
    default:
        return nullptr;
    }
}
