/*
 * Lets the user pick a hatch pattern with its angle and scale, shows a live preview and hands the
 * choice to the fill ribbon. Edits are read when a field loses the focus, while spin clicks change
 * the value at once and leave the redraw to a short timer. Both compare the values with those last
 * previewed, so the hatch is not redrawn for nothing. The preview is drawn by the document's own
 * hatch code through its active view, held at zoom 1 meanwhile. OK and closing the window write
 * back to the ribbon; Cancel does not.
 */
#include "ui/dialogs/styles/hatch_pattern_dlg.h"

#include "context/app_context.h"
#include "context/frame_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "geometry/number_format.h"
#include "platform/ddx.h"
#include "platform/dialog_controls.h"
#include "platform/gdi_objects.h"
#include "platform/resources.h"
#include "render/hatch.h"
#include "render/line_settings.h"
#include "ui/dialogs/ribbons/fill_ribbons.h"
#include "ui/framework/edit_value.h"
#include "ui/framework/kd_dialog.h"
#include "view/krd_view.h"

#include <cmath>

namespace {

constexpr COLORREF kPaletteFlag = 0x02000000;
constexpr double kAngleStep = 2.0;
constexpr double kScaleStep = 0.5;
// The spins have no range of their own: each click is read as a step and
// the arrows go back to the middle.
constexpr int kSpinMiddle = 50;

// DoDataExchange and OnVScroll share these two descriptions, so typed and stepped values meet the
// same limits, wrapping and precision.
const NumericField kAngleField { CHatchPatternDlg::IDC_ANGLE, -360.0, 360.0, kWrapTurns,
    kAnglePrecision, kEditAngle };
const NumericField kScaleField { CHatchPatternDlg::IDC_SCALE, 0.0001, 100000.0, kNoWrap,
    kLengthPrecision, kEditPlainNumber };

CKrdDoc* CurrentDocument()
{
    return GetAppContext().GetActiveDocument();
}

// The view drawn at zoom 1 for as long as this lives.
class UnitZoom {
public:
    // The cast gives null for a missing view and for one of another kind; both are then left
    // alone.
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

} // namespace

int CHatchPatternDlg::GetPatternCount()
{
    return kHatchPatternCount;
}

CString CHatchPatternDlg::GetPatternName(int number)
{
    return CKrdHatch::GetHatchName(number);
}

// The ribbon may be null; OnPatternChosen and WriteBack test for it.
CHatchPatternDlg::CHatchPatternDlg(CPatternFillRibbon* ribbon, CWnd* parent)
    : CDialog(IDD, parent)
    , m_ribbon(ribbon)
{
    OnNotification(IDC_ANGLE, EN_CHANGE, [this] { m_angleEdited = 1; });
    OnNotification(IDC_SCALE, EN_CHANGE, [this] { m_scaleEdited = 1; });
    OnNotification(IDC_ANGLE, EN_KILLFOCUS, [this] { OnFieldLeft(); });
    OnNotification(IDC_SCALE, EN_KILLFOCUS, [this] { OnFieldLeft(); });
    OnNotification(IDC_PATTERNS, LBN_SELCHANGE, [this] { OnPatternChosen(); });
}

void CHatchPatternDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DataExchangeGuard guard;
    const BOOL angle = ExchangeNumericField(dx, kAngleField, m_angle, &m_angleEdited);
    const BOOL scale = ExchangeNumericField(dx, kScaleField, m_scale, &m_scaleEdited);
    // Both fields are exchanged before the failure is raised. If both are refused, the angle field
    // is the one marked. Fail makes UpdateData return false, which the handlers below test.
    if (!angle || !scale) {
        dx->PrepareEditCtrl(angle ? IDC_SCALE : IDC_ANGLE);
        dx->Fail();
    }
}

BOOL CHatchPatternDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_PATTERNS))) {
        list->ResetContent();
        // Rows are added in pattern order because the row index serves as the pattern number, here
        // and in OnPatternChosen.
        for (int n = 0; n < GetPatternCount(); ++n)
            list->AddString(GetPatternName(n));
        list->SetCurSel(m_patternNumber);
    }
    SetDlgItemText(IDC_NAME, GetPatternName(m_patternNumber));
    for (const int id : { IDC_ANGLE_SPIN, IDC_SCALE_SPIN })
        if (auto* spin = dynamic_cast<CSpinButtonCtrl*>(GetDlgItem(id))) {
            spin->SetRange32(0, 2 * kSpinMiddle);
            spin->SetPos32(kSpinMiddle);
        }
    // The starting values count as already previewed, so leaving an untouched field redraws
    // nothing.
    m_previewAngle = m_angle;
    m_previewScale = m_scale;
    m_previewTimer = 0;
    // Filling the fields raises change notifications too, so the edit marks are cleared last.
    m_angleEdited = 0;
    m_scaleEdited = 0;
    return TRUE;
}

void CHatchPatternDlg::OnPatternChosen()
{
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_PATTERNS));
    const int selection = list ? list->GetCurSel() : -1;
    if (selection < 0)
        return;
    m_patternNumber = selection;
    CString name;
    list->GetText(selection, name);
    SetDlgItemText(IDC_NAME, name);
    // Only the name reaches the ribbon here; the number, angle and scale follow in WriteBack.
    if (m_ribbon)
        m_ribbon->SetDlgItemText(CPatternFillRibbon::IDC_NAME, name);
    RedrawPreview();
}

void CHatchPatternDlg::OnVScroll(UINT code, UINT pos, CWnd* from)
{
    auto* spin = dynamic_cast<CSpinButtonCtrl*>(from);
    if (!spin || code != SB_THUMBPOSITION) {
        CDialog::OnVScroll(code, pos, from);
        return;
    }
    const int id = spin->GetDlgCtrlID();
    if (id != IDC_ANGLE_SPIN && id != IDC_SCALE_SPIN)
        return;
    // The up arrow raises the position.
    const int direction = int(pos) > kSpinMiddle ? 1 : -1;
    // Back at the middle, the next click again shows its direction. A position of 51 means up and
    // turns an angle of 30 into 32; 49 means down and gives 28.
    spin->SetPos32(kSpinMiddle);
    if (id == IDC_ANGLE_SPIN)
        m_angle += direction * kAngleStep;
    else
        m_scale += direction * kScaleStep;
    // A click in quick succession puts the redraw off again: the preview is
    // drawn once, a moment after the last click.
    SetTimer(kPreviewTimer, kPreviewDelayMs);
    m_previewTimer = 1;
    {
        DataExchangeGuard guard;
        UpdateData(FALSE);
    }
    const NumericField& field = id == IDC_ANGLE_SPIN ? kAngleField : kScaleField;
    double& value = id == IDC_ANGLE_SPIN ? m_angle : m_scale;
    double read = value;
    // The field's text is read back through the same limits, so the member agrees with what is
    // shown; if the read fails, the stepped value stays.
    if (ReadEditValue(GetDlgItem(field.control), field.minimum, field.maximum, &read, value,
            field.wrap, 1.0, field.precision, field.parse | kEditWriteBack))
        value = read;
    // Writing the fields has set the edit marks, though the user typed nothing.
    m_angleEdited = 0;
    m_scaleEdited = 0;
}

void CHatchPatternDlg::OnFieldLeft()
{
    if (!IsModalRunning() || !UpdateData(TRUE))
        return;
    // If the focus leaves before the spin timer fires, the redraw happens here and the timer then
    // finds nothing changed.
    if (m_angle == m_previewAngle && m_scale == m_previewScale)
        return;
    m_previewAngle = m_angle;
    m_previewScale = m_scale;
    RedrawPreview();
}

void CHatchPatternDlg::OnTimer(UINT_PTR id)
{
    if (id != kPreviewTimer) {
        CDialog::OnTimer(id);
        return;
    }
    // The timer repeats by nature; stopping it first makes it fire once, even when a field is
    // refused below.
    StopTimer();
    if (!UpdateData(TRUE))
        return;
    if (m_angle != m_previewAngle || m_scale != m_previewScale) {
        m_previewAngle = m_angle;
        m_previewScale = m_scale;
        RedrawPreview();
    }
}

void CHatchPatternDlg::StopTimer()
{
    if (m_previewTimer)
        KillTimer(kPreviewTimer);
    m_previewTimer = 0;
}

void CHatchPatternDlg::RedrawPreview()
{
    if (CWnd* preview = GetDlgItem(IDC_PREVIEW)) {
        preview->Invalidate();
        preview->UpdateWindow();
    }
}

void CHatchPatternDlg::WriteBack()
{
    if (!m_ribbon)
        return;
    m_ribbon->m_angle = m_angle;
    m_ribbon->m_scale = m_scale;
    m_ribbon->m_patternNumber = m_patternNumber;
    // Comes last, so that the ribbon shows its values with all three already replaced.
    m_ribbon->ShowValues();
}

// A value typed and confirmed at once with Enter is read before it goes
// back to the ribbon; a refused one keeps the dialog open.
void CHatchPatternDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    StopTimer();
    WriteBack();
    EndDialog(IDOK);
}

void CHatchPatternDlg::OnCancel()
{
    StopTimer();
    EndDialog(IDCANCEL);
}

void CHatchPatternDlg::OnClose()
{
    // The result is not tested: unlike in OnOK, a refused field does not hold the window open.
    UpdateData(TRUE);
    StopTimer();
    WriteBack();
    CDialog::OnClose();
}

void CHatchPatternDlg::OnDrawItem(int id, LPDRAWITEMSTRUCT dis)
{
    // Only a request to draw the whole item starts a preview; mere focus or selection changes go
    // to the base class.
    if (id != IDC_PREVIEW || !dis || !dis->pDC || !(dis->itemAction & ODA_DRAWENTIRE)) {
        CDialog::OnDrawItem(id, dis);
        return;
    }
    DrawPreview(dis);
}

void CHatchPatternDlg::DrawPreview(LPDRAWITEMSTRUCT dis)
{
    ++m_previewDraws;
    CDC* dc = dis->pDC;
    const CRect rect(dis->rcItem);
    const CAppContext& app = GetAppContext();
    const COLORREF paper = app.GetPaperColor();
    dc->FillSolidRect(&rect, paper);
    // The comparison leaves out the flag byte. White on white paper gives ~0xFFFFFF & 0xFFFFFF =
    // 0, so black, 0x02000000.
    COLORREF colour = app.GetCurrentColor();
    // A colour the paper would hide is drawn in the paper's inverse.
    if ((colour & 0x00FFFFFF) == (paper & 0x00FFFFFF))
        colour = (~paper & 0x00FFFFFF) | kPaletteFlag;
    CKrdDoc* doc = CurrentDocument();
    CViewPort* view = doc ? doc->GetActiveView() : nullptr;
    // Without a document or view there is nothing to hatch through, and the preview stays plain
    // paper.
    if (!view)
        return;
    // Must come before DeviceToWorld, which depends on the view's transform. It keeps the size of
    // the preview's pattern independent of the zoom the user works at.
    const UnitZoom zoom(view);
    const CPoint3D corners[5] = { CPoint3D(rect.left, rect.top, 0),
        CPoint3D(rect.right, rect.top, 0), CPoint3D(rect.right, rect.bottom, 0),
        CPoint3D(rect.left, rect.bottom, 0), CPoint3D(rect.left, rect.top, 0) };
    CPoint3D points[6];
    view->DeviceToWorld(corners, points, 5);
    const double a = m_angle * 3.14159265358979323846 / 180.0;
    // The sixth point is no corner: it lies one unit from the first corner in the direction of the
    // angle and passes that angle to Hatch. At 90 degrees it is (x + 0, y + 1).
    points[5] = CPoint3D(points[0].x + std::cos(a), points[0].y + std::sin(a), points[0].z);
    LineSettings& line = CurrentLineSettings();
    line.dashUnit = m_scale;
    line.drawColour = colour;
    CPen pen(PS_SOLID, 1, colour);
    CBrush brush(colour);
    CPen* oldPen = dc->SelectObject(&pen);
    CBrush* oldBrush = dc->SelectObject(&brush);
    // The document's flag is kept and put back, since the real drawing uses the same document.
    const WORD offscreen = doc->GetOffscreenDrawFlag();
    doc->SetOffscreenDrawFlag(1);
    CKrdHatch hatch(doc);
    hatch.Hatch(dc, view, points, 6, GetPatternName(m_patternNumber));
    doc->SetOffscreenDrawFlag(offscreen);
    // The old objects go back in before the local pen and brush are destroyed.
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
}
