/*
 * Provides the option ribbons of the zoom, polygon, circle, perpendicular, rectangle, arrow, angle
 * and arc commands, and a factory that picks a ribbon by command number. Where a ribbon loads and
 * stores settings, LoadSettings copies them from the application context into members,
 * DoDataExchange moves the members to and from the controls, and StoreSettings writes them back.
 * Several ribbons serve more than one command and ask GetCommand which setting to use or which
 * controls to show. Circle radius and perpendicular length are shown in drawing units, so they are
 * divided by the unit on load and multiplied by it on store.
 */
#include "ui/dialogs/ribbons/drawing_ribbons.h"

#include "context/app_context.h"
#include "context/frame_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "geometry/draw_3d_frame.h"
#include "platform/dc.h"
#include "platform/ddx.h"
#include "platform/gdi_objects.h"
#include "platform/sys_colors.h"
#include "platform/win_app.h"
#include "ui/dialogs/ribbons/ribbon_factory.h"
#include "ui/framework/edit_value.h"

#include <QImage>

#include <array>

namespace {

constexpr double kLargest = 10000000000.0;
constexpr double kPi = 3.1415926535898;

// Commands.
constexpr WORD kZoom = 10229;
constexpr WORD kZoomStatic = 10329;
constexpr WORD kPolygon = 10077;
constexpr WORD kPolygon2 = 10078;
constexpr WORD kStar = 10729;
constexpr WORD kCircleTangent = 10201;
constexpr WORD kCircle3 = 10202;
constexpr WORD kCircle4 = 10306;
constexpr WORD kPerpendicular2 = 10204;
constexpr WORD kRectangle = 10029;
constexpr WORD kRoundBox = 11146;
constexpr WORD kArrow = 10018;
constexpr WORD kAngleAwayFromLine = 10096;
constexpr WORD kAngleAwayFromTwoPoints = 10097;
constexpr WORD kArc2 = 10219;
constexpr WORD kArcSpan = 10068;
constexpr WORD kEnter = 10073;
constexpr WORD kCircleRadiusPick = 10319;

// Controls.
constexpr int kZoomFactorEdit = 3005;
constexpr int kResetDrawingSizeCheck = 6409;
constexpr int kSidesEdit = 3011;
constexpr int kSidesUpDown = 7035;
constexpr int kOrientationCombo = 3201;
constexpr int kOrientationLabel = 6170;
constexpr int kVectorFormCheck = 3402;
constexpr int kRadiusEdit = 3043;
constexpr int kSelectedOnlyCheck = 6159;
constexpr int kRadiusPickButton = 6859;
constexpr int kPerpendicularEdit = 3044;
constexpr int kTwoPointRadio = 3091;
constexpr int kTwoPointPicture = 7160;
constexpr int kThreePointRadio = 7161;
constexpr int kThreePointPicture = 7162;
constexpr int kArrowSizeEdit = 3015;
constexpr int kArrowTypeCombo = 3206;
constexpr int kAngleAwayEdit = 3026;
constexpr int kSpanAngleEdit = 3031;
constexpr int kRadiusLabel = 6161;
constexpr int kSpanAngleLabel = 6162;
constexpr int kArcLengthEdit = 6380;
// The same number as IDCANCEL, so a click on this button arrives in OnCancel.
constexpr int kCancelButton = 2;

// Pictures.
constexpr int kRadiusPickBitmap = 5002;
constexpr int kTwoPointBitmap = 5384;
constexpr int kThreePointBitmap = 5385;
constexpr int kArrowKinds = 12;
// Indexed by the item data of the arrow combo. The head type is the index + 1, so type 1 shows
// 5015 and type 12 shows 5081.
constexpr std::array<int, kArrowKinds> kArrowBitmaps
    = { 5015, 5016, 5074, 5075, 5076, 5014, 5017, 5077, 5078, 5079, 5080, 5081 };

// The fields and how each is read.
constexpr NumericField kZoomFactorField { kZoomFactorEdit, -1.0, kLargest, kNoWrap, 3,
    kEditPlainNumber };
// The up-down control gets the same 3 to 36 in CPolygonSidesRibbon::OnInitDialog; the two ranges
// must change together.
constexpr NumericField kSidesField { kSidesEdit, 3.0, 36.0, kNoWrap, 0, kEditPlainNumber };
constexpr NumericField kCircleRadiusField { kRadiusEdit, 0.0000000001, kLargest, kNoWrap,
    kLengthPrecision, kEditFeetInches };
constexpr NumericField kPerpendicularField { kPerpendicularEdit, 0.00001, kLargest, kNoWrap, 3,
    kEditFeetInches };
// Zero is inside the range here, unlike in the radius and perpendicular length fields, which start
// just above it.
constexpr NumericField kArrowSizeField { kArrowSizeEdit, 0.0, kLargest, kNoWrap, kLengthPrecision,
    kEditFeetInches };
constexpr NumericField kAngleAwayField { kAngleAwayEdit, -360.0, 360.0, kWrapTurns, 3, kEditAngle };
// Uses the same control number as the circle radius but on other templates, and with a larger
// least value: 0.00001 against 0.0000000001.
constexpr NumericField kArcRadiusField { kRadiusEdit, 0.00001, kLargest, kNoWrap, 3,
    kEditFeetInches };
constexpr NumericField kSpanAngleField { kSpanAngleEdit, -360.0, 360.0, kWrapTurns, 3, kEditAngle };

// Without an active document the answer is FALSE, so the boxes that depend on a selection are
// disabled.
BOOL DocumentHasSelection()
{
    CKrdDoc* document = GetAppContext().GetActiveDocument();
    return document && document->HasSelection();
}

// LoadSettings divides by this value, so a unit of zero is replaced by 1.
double DrawingUnitOf(const CKrdDoc& document)
{
    const double unit = document.GetDrawingUnit();
    return unit != 0.0 ? unit : 1.0;
}

// Copies the ribbon picture `bitmapId` (width x height pixels) to (x, y).
void DrawRibbonBitmap(CDC* dc, int bitmapId, int x, int y, int width, int height)
{
    const QImage image(QStringLiteral(":/tessaly/bitmaps/%1.png").arg(bitmapId));
    // A picture that cannot be loaded leaves the target as it was; callers have painted the
    // background before.
    if (image.isNull())
        return;
    CBitmap bitmap;
    if (!bitmap.CreateFromImage(image))
        return;
    CDC memory;
    if (!memory.CreateCompatibleDC(dc))
        return;
    CBitmap* old = memory.SelectObject(&bitmap);
    // Copies pixel for pixel from the picture's top left corner without scaling, so a picture
    // larger than width x height is cut off.
    dc->BitBlt(x, y, width, height, &memory, 0, 0, SRCCOPY);
    // The old bitmap goes back before the locals are destroyed, because a GDI bitmap must not be
    // deleted while a context still holds it.
    memory.SelectObject(old);
}

// A picture button: the button face with the picture centred on it.
void DrawPictureOnFace(CDC* dc, const CRect& rect, int bitmapId, int width, int height)
{
    // The face is painted over the whole rectangle first, since the picture covers only its
    // middle: 24 pixels in a width of 30 start 3 from the left. In a rectangle smaller than the
    // picture the offset turns negative.
    dc->FillSolidRect(&rect, GetSysColor(COLOR_BTNFACE));
    DrawRibbonBitmap(dc, bitmapId, rect.left + (rect.Width() - width) / 2,
        rect.top + (rect.Height() - height) / 2, width, height);
}

} // namespace

// --- CZoomFactorRibbon -------------------------------------------------------

CZoomFactorRibbon::CZoomFactorRibbon(WORD command, CWnd* parent)
    : CKdDialog(4006, command, parent)
{
    // Typing sets the edited flag, which DoDataExchange passes on together with the value.
    OnNotification(kZoomFactorEdit, EN_CHANGE, [this] { m_zoomFactorEdited = 1; });
    OnNotification(kZoomFactorEdit, EN_SETFOCUS, [this] { SelectFocusedEditText(); });
    OnNotification(kZoomFactorEdit, EN_KILLFOCUS, [this] { ExchangeRibbon(TRUE); });
}

// Only command 10229 with a start flag other than -1 clears the setting. Command 10329, or a flag
// of -1, shows it as it stands. The clearing changes the application setting itself, before it is
// read into the member.
void CZoomFactorRibbon::LoadSettings(CKrdDoc&, int startFlags)
{
    CAppContext& app = GetAppContext();
    // Zoom starts with the drawing size kept as it is.
    if (startFlags != -1 && GetCommand() == kZoom)
        app.SetZoomStatic(0);
    m_zoomFactor = app.GetZoomFactorSetting();
    m_resetDrawingSize = app.GetZoomStatic();
}

void CZoomFactorRibbon::StoreSettings(CKrdDoc&)
{
    CAppContext& app = GetAppContext();
    app.SetZoomFactor(m_zoomFactor);
    app.SetZoomStatic(m_resetDrawingSize);
}

void CZoomFactorRibbon::DoDataExchange(CDataExchange* dx)
{
    DataExchangeGuard guard;
    ExchangeNumericField(dx, kZoomFactorField, m_zoomFactor, &m_zoomFactorEdited);
    DDX_Check(dx, kResetDrawingSizeCheck, m_resetDrawingSize);
}

// --- CPolygonSidesRibbon -----------------------------------------------------

CPolygonSidesRibbon::CPolygonSidesRibbon(WORD command, CWnd* parent)
    : CRibbonDialog(4007, command, parent)
{
    OnNotification(kSidesEdit, EN_SETFOCUS, [this] { SelectFocusedEditText(); });
    OnNotification(kSidesEdit, EN_KILLFOCUS, [this] { ApplyOnLeave(); });
    OnNotification(kOrientationCombo, CBN_SELCHANGE, [this] { ApplyOnLeave(); });
}

// LoadSettings and StoreSettings both ask this, so command 10077 neither reads nor changes the
// orientation setting.
bool CPolygonSidesRibbon::UsesOrientation() const
{
    return GetCommand() == kPolygon2 || GetCommand() == kStar;
}

// One member serves two settings: the star's point count for 10729 and the polygon's sides for the
// other commands. StoreSettings must make the same choice, or one count would overwrite the other.
void CPolygonSidesRibbon::LoadSettings(CKrdDoc&, int)
{
    CAppContext& app = GetAppContext();
    m_count = GetCommand() == kStar ? app.GetStarPointCount() : app.GetPolygonSides();
    if (UsesOrientation())
        m_orientation = app.GetPolygonOrientation();
}

void CPolygonSidesRibbon::StoreSettings(CKrdDoc&)
{
    CAppContext& app = GetAppContext();
    if (GetCommand() == kStar)
        app.SetStarPointCount(m_count);
    else
        app.SetPolygonSides(m_count);
    // A combo without a selection gives -1, which would turn into 255 as a BYTE, so it is not
    // stored.
    if (UsesOrientation() && m_orientation >= 0)
        app.SetPolygonOrientation(BYTE(m_orientation));
}

BOOL CPolygonSidesRibbon::OnInitDialog()
{
    // Only Polygon-2 lets the user choose where the first point lies; the
    // star keeps the orientation it was given without showing it.
    if (GetCommand() != kPolygon2)
        for (int id : { kOrientationCombo, kOrientationLabel })
            if (CWnd* item = GetDlgItem(id)) {
                item->EnableWindow(FALSE);
                item->ShowWindow(SW_HIDE);
            }
    // Filled even when the combo is hidden, because DoDataExchange still goes through it. With an
    // empty list the star's orientation would be read back as -1.
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(kOrientationCombo))) {
        combo->ResetContent();
        combo->AddString("Vertex");
        combo->AddString("Midpoint");
    }
    if (auto* upDown = dynamic_cast<CSpinButtonCtrl*>(GetDlgItem(kSidesUpDown))) {
        upDown->SetRange32(3, 36);
        upDown->SetPos32(m_count);
    }
    // Comes after the list and the range are set up, since the base initialization moves the
    // members into the controls.
    return CRibbonDialog::OnInitDialog();
}

void CPolygonSidesRibbon::DoDataExchange(CDataExchange* dx)
{
    DataExchangeGuard guard;
    ExchangeNumericField(dx, kSidesField, m_count, nullptr);
    DDX_CBIndex(dx, kOrientationCombo, m_orientation);
}

// An up-down control reports its new position as SB_THUMBPOSITION. The count is taken from that
// and UpdateData then shows it in the edit; the range set in OnInitDialog keeps the position
// within 3 to 36.
void CPolygonSidesRibbon::OnVScroll(UINT code, UINT pos, CWnd* from)
{
    CRibbonDialog::OnVScroll(code, pos, from);
    if (from && from == GetDlgItem(kSidesUpDown) && code == SB_THUMBPOSITION)
        m_count = int(pos);
    // Runs whatever the scroll code was, so the controls are set back to the members even when the
    // count has not changed.
    UpdateData(FALSE);
}

// --- CCircleRadiusRibbon -----------------------------------------------------

CCircleRadiusRibbon::CCircleRadiusRibbon(WORD command, CWnd* parent)
    : CKdDialog(4052, command, parent)
{
    OnNotification(kRadiusEdit, EN_CHANGE, [this] { m_radiusEdited = 1; });
    OnNotification(kRadiusEdit, EN_SETFOCUS, [this] { SelectFocusedEditText(); });
    OnNotification(kRadiusEdit, EN_KILLFOCUS, [this] { ApplyOnLeave(-1); });
    OnClicked(kRadiusPickButton, [] { GetFrameContext().PostCommand(kCircleRadiusPick, 0); });
}

// The ribbon shows and stores the fixed circle radius, the value the
// completion of Circle Tangent and Circle-4 draws with.
void CCircleRadiusRibbon::LoadSettings(CKrdDoc& document, int)
{
    CAppContext& app = GetAppContext();
    m_vectorForm = app.GetCircleCreateAs();
    // A stored radius of 6 with a drawing unit of 12 is shown as 0.5; StoreSettings multiplies it
    // back.
    m_radius = app.GetCircleRadius() / DrawingUnitOf(document);
    // Only command 10201 loads and stores this option. With nothing selected it starts at 0
    // whatever the setting holds, and StoreSettings then writes that 0.
    if (GetCommand() == kCircleTangent)
        m_selectedOnly = document.HasSelection() ? app.GetUseSelectionOption() : 0;
}

void CCircleRadiusRibbon::StoreSettings(CKrdDoc& document)
{
    CAppContext& app = GetAppContext();
    app.SetCircleCreateAs(m_vectorForm);
    app.SetTangentCircleRadius(m_radius * DrawingUnitOf(document));
    if (GetCommand() == kCircleTangent)
        app.SetSelectOnly(m_selectedOnly);
}

BOOL CCircleRadiusRibbon::OnInitDialog()
{
    if (CWnd* selectedOnly = GetDlgItem(kSelectedOnlyCheck)) {
        // Command 10306 does not use the option, so its box is hidden. Otherwise the box can be
        // used only while the document has a selection.
        if (GetCommand() == kCircle4) {
            selectedOnly->EnableWindow(FALSE);
            selectedOnly->ShowWindow(SW_HIDE);
        } else {
            selectedOnly->EnableWindow(DocumentHasSelection());
        }
    }
    m_radiusEdited = 0;
    const BOOL result = CKdDialog::OnInitDialog();
    Invalidate();
    return result;
}

void CCircleRadiusRibbon::DoDataExchange(CDataExchange* dx)
{
    DataExchangeGuard guard;
    DDX_Check(dx, kVectorFormCheck, m_vectorForm);
    // While the edit is disabled the radius is left out in both directions: m_radius keeps its
    // value and the edit keeps its text.
    CWnd* radius = GetDlgItem(kRadiusEdit);
    if (!radius || radius->IsWindowEnabled())
        ExchangeNumericField(dx, kCircleRadiusField, m_radius, &m_radiusEdited);
    DDX_Check(dx, kSelectedOnlyCheck, m_selectedOnly);
}

void CCircleRadiusRibbon::OnDrawItem(int id, LPDRAWITEMSTRUCT dis)
{
    if (id != kRadiusPickButton) {
        CKdDialog::OnDrawItem(id, dis);
        return;
    }
    CDC* dc = dis->pDC;
    const CRect rect(dis->rcItem);
    DrawPictureOnFace(dc, rect, kRadiusPickBitmap, 24, 22);
    // Inverted before the frame is drawn, so the pressed look covers the face and the picture but
    // not the 3D edge.
    if (dis->itemState & ODS_SELECTED)
        dc->InvertRect(&rect);
    Draw3DFrame(dc, rect.left, rect.top, rect.right, rect.bottom, dis->itemState, 2);
}

// --- CPerpendicularLengthRibbon ----------------------------------------------

CPerpendicularLengthRibbon::CPerpendicularLengthRibbon(WORD command, CWnd* parent)
    : CKdDialog(4054, command, parent)
{
    OnNotification(kPerpendicularEdit, EN_CHANGE, [this] { m_lengthEdited = 1; });
    OnNotification(kPerpendicularEdit, EN_SETFOCUS, [this] { SelectFocusedEditText(); });
    OnNotification(kPerpendicularEdit, EN_KILLFOCUS, [this] { ExchangeRibbon(TRUE); });
}

void CPerpendicularLengthRibbon::LoadSettings(CKrdDoc& document, int)
{
    // A stored length of 30 with a drawing unit of 12 is shown as 2.5; StoreSettings multiplies by
    // the same unit.
    m_length = GetAppContext().GetPerpendicularLength() / DrawingUnitOf(document);
}

void CPerpendicularLengthRibbon::StoreSettings(CKrdDoc& document)
{
    GetAppContext().SetPerpendicularLength(m_length * DrawingUnitOf(document));
}

void CPerpendicularLengthRibbon::DoDataExchange(CDataExchange* dx)
{
    DataExchangeGuard guard;
    ExchangeNumericField(dx, kPerpendicularField, m_length, &m_lengthEdited);
}

// --- CRectangleModeRibbon ----------------------------------------------------

CRectangleModeRibbon::CRectangleModeRibbon(WORD command, CWnd* parent)
    : CRibbonDialog(4048, command, parent)
{
    // Each mode has a radio button and an owner-drawn picture, and a click on either ends in the
    // same method.
    OnClicked(kTwoPointRadio, [this] { ChooseTwoPoints(); });
    OnClicked(kTwoPointPicture, [this] { ChooseTwoPoints(); });
    OnClicked(kThreePointRadio, [this] { ChooseThreePoints(); });
    OnClicked(kThreePointPicture, [this] { ChooseThreePoints(); });
}

void CRectangleModeRibbon::LoadSettings(CKrdDoc&, int)
{
    m_twoPoint = GetAppContext().GetRectangleTwoPoint();
}

void CRectangleModeRibbon::StoreSettings(CKrdDoc&)
{
    GetAppContext().SetRegularBox(m_twoPoint);
}

BOOL CRectangleModeRibbon::OnInitDialog()
{
    const BOOL result = CRibbonDialog::OnInitDialog();
    CheckDlgButton(kTwoPointRadio, m_twoPoint ? 1 : 0);
    CheckDlgButton(kThreePointRadio, m_twoPoint ? 0 : 1);
    return result;
}

// The two radio buttons stand for one flag, so they are set as a pair: 1 checks the two-point
// button, 0 the three-point one. When reading, m_twoPoint stays as it was if neither button is
// found checked.
void CRectangleModeRibbon::DoDataExchange(CDataExchange* dx)
{
    if (!dx->m_bSaveAndValidate) {
        CheckDlgButton(kTwoPointRadio, m_twoPoint ? 1 : 0);
        CheckDlgButton(kThreePointRadio, m_twoPoint ? 0 : 1);
        return;
    }
    if (GetDlgItem(kTwoPointRadio) && IsDlgButtonChecked(kTwoPointRadio))
        m_twoPoint = 1;
    else if (GetDlgItem(kThreePointRadio) && IsDlgButtonChecked(kThreePointRadio))
        m_twoPoint = 0;
}

void CRectangleModeRibbon::ChooseTwoPoints()
{
    m_twoPoint = 1;
    // A click on the picture does not move the radio buttons by itself, so both are set here.
    CheckDlgButton(kTwoPointRadio, 1);
    CheckDlgButton(kThreePointRadio, 0);
    // With two corners already set the rectangle is complete.
    CAppContext& app = GetAppContext();
    CKrdDoc* document = app.GetActiveDocument();
    if (document && document->GetInputPointCount() > 1) {
        // The view gets the keyboard back before the Enter command goes out, so work continues in
        // the drawing and not in the ribbon.
        if (CViewPort* view = document->GetActiveView())
            view->TakeFocus();
        GetFrameContext().PostCommand(kEnter, 0);
    }
}

// Changes only the mode. Unlike ChooseTwoPoints it posts no Enter, as two corners do not settle a
// rectangle in this mode.
void CRectangleModeRibbon::ChooseThreePoints()
{
    m_twoPoint = 0;
    CheckDlgButton(kTwoPointRadio, 0);
    CheckDlgButton(kThreePointRadio, 1);
}

void CRectangleModeRibbon::OnDrawItem(int id, LPDRAWITEMSTRUCT dis)
{
    if (id != kTwoPointPicture && id != kThreePointPicture) {
        CRibbonDialog::OnDrawItem(id, dis);
        return;
    }
    const CRect rect(dis->rcItem);
    DrawPictureOnFace(
        dis->pDC, rect, id == kTwoPointPicture ? kTwoPointBitmap : kThreePointBitmap, 40, 20);
    if (dis->itemState & ODS_FOCUS) {
        // Shrinks a copy by 2 pixels on each side, so the focus mark lies inside the button's
        // edge. It is drawn after the picture, which would otherwise paint over it.
        CRect focus = rect;
        focus.DeflateRect(2, 2);
        dis->pDC->DrawFocusRect(&focus);
    }
}

// --- CArrowRibbon ------------------------------------------------------------

CArrowRibbon::CArrowRibbon(WORD command, CWnd* parent)
    : CRibbonDialog(4032, command, parent)
{
    OnNotification(kArrowSizeEdit, EN_CHANGE, [this] { m_arrowSizeEdited = 1; });
    OnNotification(kArrowSizeEdit, EN_SETFOCUS, [this] { SelectFocusedEditText(); });
    OnNotification(kArrowSizeEdit, EN_KILLFOCUS, [this] { ExchangeRibbon(TRUE); });
    // Takes the choice over at once instead of waiting for the next exchange. The type counts from
    // 1 and the list from 0, so the fourth entry, index 3, is type 4.
    OnNotification(kArrowTypeCombo, CBN_SELCHANGE, [this] {
        if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(kArrowTypeCombo))) {
            m_arrowIndex = combo->GetCurSel();
            m_arrowType = m_arrowIndex + 1;
        }
    });
}

// The head size is shown as the setting holds it, not in drawing units.
void CArrowRibbon::LoadSettings(CKrdDoc&, int)
{
    CAppContext& app = GetAppContext();
    m_arrowSize = app.GetArrowHeadSize();
    m_arrowType = app.GetArrowHeadType();
    m_arrowIndex = m_arrowType - 1;
}

void CArrowRibbon::StoreSettings(CKrdDoc&)
{
    CAppContext& app = GetAppContext();
    app.SetArrowSize(m_arrowSize);
    app.SetArrowType(m_arrowType);
}

BOOL CArrowRibbon::OnInitDialog()
{
    m_arrowIndex = m_arrowType - 1;
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(kArrowTypeCombo))) {
        // Index -1 sets the height of the combo's closed field and index 0 that of the list rows.
        // The 17 must agree with OnMeasureItem and with the picture height in OnDrawItem.
        combo->SetItemHeight(-1, 24);
        combo->SetItemHeight(0, 17);
        combo->ResetContent();
        // The entries have no text. Their item data carries the kind, from which OnDrawItem
        // chooses the picture.
        for (int kind = 0; kind < kArrowKinds; ++kind)
            combo->SetItemData(combo->AddString(""), std::uintptr_t(kind));
        // Needs the filled list: a selection set before the loop would have no entry to point to.
        combo->SetCurSel(m_arrowIndex);
    }
    m_arrowSizeEdited = 0;
    return CRibbonDialog::OnInitDialog();
}

// The type leads when the controls are filled, the index when they are read. On the way out the
// index is worked out again from the type; on the way back the type follows from the index, and an
// index of -1 (nothing chosen) leaves the type alone.
void CArrowRibbon::DoDataExchange(CDataExchange* dx)
{
    DataExchangeGuard guard;
    ExchangeNumericField(dx, kArrowSizeField, m_arrowSize, &m_arrowSizeEdited);
    if (!dx->m_bSaveAndValidate)
        m_arrowIndex = m_arrowType - 1;
    DDX_CBIndex(dx, kArrowTypeCombo, m_arrowIndex);
    if (dx->m_bSaveAndValidate && m_arrowIndex >= 0)
        m_arrowType = m_arrowIndex + 1;
}

void CArrowRibbon::OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis)
{
    if (id == kArrowTypeCombo)
        mis->itemHeight = 17;
    else
        CRibbonDialog::OnMeasureItem(id, mis);
}

void CArrowRibbon::OnDrawItem(int id, LPDRAWITEMSTRUCT dis)
{
    if (id != kArrowTypeCombo) {
        CRibbonDialog::OnDrawItem(id, dis);
        return;
    }
    CDC* dc = dis->pDC;
    const CRect rect(dis->rcItem);
    // The whole row is painted white first, which also removes the inversion of an earlier
    // selection.
    dc->FillSolidRect(&rect, RGB(255, 255, 255));
    // An item id of -1 means the combo has nothing to show. The second test keeps the item data
    // inside the 12 entries of kArrowBitmaps.
    if (dis->itemID == UINT(-1) || dis->itemData >= std::uintptr_t(kArrowKinds))
        return;
    DrawRibbonBitmap(dc, kArrowBitmaps[dis->itemData], rect.left, rect.top, 60, 17);
    if (dis->itemState & ODS_SELECTED)
        dc->InvertRect(&rect);
}

// --- CAngleAwayRibbon --------------------------------------------------------

CAngleAwayRibbon::CAngleAwayRibbon(WORD command, CWnd* parent)
    : CKdDialog(4038, command, parent)
{
    OnNotification(kAngleAwayEdit, EN_CHANGE, [this] { m_angleEdited = 1; });
    OnNotification(kAngleAwayEdit, EN_SETFOCUS, [this] { SelectFocusedEditText(); });
}

void CAngleAwayRibbon::LoadSettings(CKrdDoc&, int)
{
    // The angle needs no drawing unit, so it passes between setting and member unchanged.
    m_angle = GetAppContext().GetAngleAwayOffset();
}

void CAngleAwayRibbon::StoreSettings(CKrdDoc&)
{
    GetAppContext().SetAngleAwayOffset(m_angle);
}

void CAngleAwayRibbon::DoDataExchange(CDataExchange* dx)
{
    DataExchangeGuard guard;
    ExchangeNumericField(dx, kAngleAwayField, m_angle, &m_angleEdited);
}

// --- CVectorFormRibbon -------------------------------------------------------

CVectorFormRibbon::CVectorFormRibbon(WORD command, CWnd* parent)
    : CRibbonDialog(4011, command, parent)
{
}

// Command 10202 is the only one for which this code shows the selection box, and the box can be
// used only while the document has a selection. For other commands it stays as the template made
// it.
BOOL CVectorFormRibbon::OnInitDialog()
{
    CWnd* selectedOnly = GetDlgItem(kSelectedOnlyCheck);
    if (selectedOnly && GetCommand() == kCircle3) {
        selectedOnly->ShowWindow(SW_SHOW);
        selectedOnly->EnableWindow(DocumentHasSelection());
    }
    return CRibbonDialog::OnInitDialog();
}

// Both boxes are exchanged whatever the command, including a selection box that OnInitDialog did
// not show.
void CVectorFormRibbon::DoDataExchange(CDataExchange* dx)
{
    DDX_Check(dx, kVectorFormCheck, m_vectorForm);
    DDX_Check(dx, kSelectedOnlyCheck, m_selectedOnly);
}

// --- CArcRadiusRibbon --------------------------------------------------------

CArcRadiusRibbon::CArcRadiusRibbon(WORD command, CWnd* parent)
    : CRibbonDialog(4009, command, parent)
{
    // Radius and span angle have separate edited flags, so typing in one field does not mark the
    // other as changed.
    OnNotification(kRadiusEdit, EN_CHANGE, [this] { m_radiusEdited = 1; });
    OnNotification(kRadiusEdit, EN_SETFOCUS, [this] { SelectFocusedEditText(); });
    OnNotification(kRadiusEdit, EN_KILLFOCUS, [this] { ApplyOnLeave(); });
    OnNotification(kSpanAngleEdit, EN_CHANGE, [this] { m_spanAngleEdited = 1; });
    OnNotification(kSpanAngleEdit, EN_SETFOCUS, [this] { SelectFocusedEditText(); });
    OnNotification(kSpanAngleEdit, EN_KILLFOCUS, [this] { ApplyOnLeave(); });
}

BOOL CArcRadiusRibbon::OnInitDialog()
{
    // An id the template does not hold is skipped, so an edit and its label can be revealed
    // independently.
    const auto reveal = [this](int id) {
        if (CWnd* control = GetDlgItem(id)) {
            control->ShowWindow(SW_SHOW);
            control->EnableWindow(TRUE);
        }
    };
    const BOOL result = CRibbonDialog::OnInitDialog();
    // Command 10219 gets the radius and 10068 the span angle; with other commands neither pair is
    // revealed here.
    if (GetCommand() == kArc2) {
        reveal(kRadiusEdit);
        reveal(kRadiusLabel);
        return result;
    }
    if (GetCommand() == kArcSpan) {
        reveal(kSpanAngleEdit);
        reveal(kSpanAngleLabel);
        // The keyboard goes to the main window, not to the ribbon's first field. Returning FALSE
        // afterwards tells the dialog code that the focus has been set; TRUE would let it move the
        // focus into the ribbon.
        if (CWnd* main = AfxGetMainWnd())
            main->SetFocus();
        return FALSE;
    }
    return result;
}

void CArcRadiusRibbon::DoDataExchange(CDataExchange* dx)
{
    DataExchangeGuard guard;
    // Both numbers take part in the exchange for either command, including the one whose field was
    // not revealed.
    ExchangeNumericField(dx, kArcRadiusField, m_radius, &m_radiusEdited);
    ExchangeNumericField(dx, kSpanAngleField, m_spanAngle, &m_spanAngleEdited);
    DDX_Check(dx, kVectorFormCheck, m_vectorForm);
}

// --- CArcLengthRibbon --------------------------------------------------------

CArcLengthRibbon::CArcLengthRibbon(WORD command, CWnd* parent)
    : CKdDialog(4132, command, parent)
{
    OnNotification(kRadiusEdit, EN_CHANGE, [this] { m_radiusEdited = 1; });
    OnNotification(kRadiusEdit, EN_SETFOCUS, [this] { SelectFocusedEditText(); });
    OnNotification(kRadiusEdit, EN_KILLFOCUS, [this] { ApplyOnLeave(); });
    OnNotification(kArcLengthEdit, EN_CHANGE, [this] { m_lengthEdited = 1; });
    OnNotification(kArcLengthEdit, EN_SETFOCUS, [this] { SelectFocusedEditText(); });
    OnNotification(kArcLengthEdit, EN_KILLFOCUS, [this] { ApplyOnLeave(); });
}

void CArcLengthRibbon::DoDataExchange(CDataExchange* dx)
{
    DataExchangeGuard guard;
    // The radius goes first because the upper limit of the length is worked out from it: a radius
    // of 2 allows at most about 12.566.
    ExchangeNumericField(dx, kArcRadiusField, m_radius, &m_radiusEdited);
    // The arc cannot be longer than its full circle.
    const double fullTurn = 2.0 * kPi * m_radius;
    // Tests the length held before its edit is read, which catches a radius that was made smaller.
    // With a held length of 10 and a new radius of 1 the full circle is about 6.283, so the length
    // drops to that and the edit is rewritten before it is exchanged below.
    if (dx->m_bSaveAndValidate && fullTurn < m_length) {
        m_length = fullTurn;
        CString text;
        text.Format("%.3f", m_length);
        // Changing the text can raise EN_CHANGE, whose handler sets m_lengthEdited, so the flag
        // has to be cleared after this line and not before it.
        SetDlgItemText(kArcLengthEdit, text);
        // The shortened length is kept exactly, not as shown.
        m_lengthEdited = 0;
    }
    // Built on each exchange instead of being a constant like the other fields, because its upper
    // limit moves with the radius.
    const NumericField lengthField { kArcLengthEdit, 0.00001, fullTurn, kNoWrap, 3,
        kEditFeetInches };
    ExchangeNumericField(dx, lengthField, m_length, &m_lengthEdited);
    DDX_Check(dx, kVectorFormCheck, m_vectorForm);
}

// --- CCancelOnlyRibbon -------------------------------------------------------

CCancelOnlyRibbon::CCancelOnlyRibbon(WORD command, CWnd* parent)
    : CKdDialog(4035, command, parent)
{
    // Clears a request left over from earlier, so that TRUE afterwards does not stem from a
    // previous ribbon's button.
    GetFrameContext().SetCancelRequest(FALSE);
}

BOOL CCancelOnlyRibbon::OnInitDialog()
{
    // The focus is put on Cancel after the base initialization, and FALSE keeps the dialog code
    // from moving it elsewhere. Enter or Space then reaches the button at once.
    CKdDialog::OnInitDialog();
    if (CWnd* cancel = GetDlgItem(kCancelButton))
        GotoDlgCtrl(cancel);
    return FALSE;
}

void CCancelOnlyRibbon::OnCancel()
{
    // Only raises the request. The base method is not called, so the click itself does not close
    // the ribbon.
    GetFrameContext().SetCancelRequest(TRUE);
}

// --- the family's factory ----------------------------------------------------

std::unique_ptr<CCommandRibbon> MakeDrawingRibbon(WORD command, CWnd* parent)
{
    // Commands that share a case get the same class and are told apart later through GetCommand.
    // Other commands get a null pointer, among them 10202, 10219 and 10068: the vector form, arc
    // and cancel-only ribbons are not made here.
    switch (command) {
    case kZoom:
    case kZoomStatic:
        return std::make_unique<CZoomFactorRibbon>(command, parent);
    case kPolygon:
    case kPolygon2:
    case kStar:
        return std::make_unique<CPolygonSidesRibbon>(command, parent);
    case kCircleTangent:
    case kCircle4:
        return std::make_unique<CCircleRadiusRibbon>(command, parent);
    case kPerpendicular2:
        return std::make_unique<CPerpendicularLengthRibbon>(command, parent);
    case kRectangle:
    case kRoundBox:
        return std::make_unique<CRectangleModeRibbon>(command, parent);
    case kArrow:
        return std::make_unique<CArrowRibbon>(command, parent);
    case kAngleAwayFromLine:
    case kAngleAwayFromTwoPoints:
        return std::make_unique<CAngleAwayRibbon>(command, parent);
    default:
        return nullptr;
    }
}
