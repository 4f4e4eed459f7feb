/*
 * Holds the option ribbons of the point mark, parallel, tickmark, segment, trim, text scale and
 * text alignment commands, and the choice of ribbon for a command. Values go from the application
 * settings to members on load, between members and fields in DoDataExchange, and back to the
 * settings on store. Lengths are divided by the document's drawing unit on load and multiplied by
 * it on store; counts and scales are not. The text scale ribbon differs: its exchange writes
 * accepted scales straight to the settings, so its store only reloads them.
 */
#include "ui/dialogs/ribbons/small_ribbons.h"

#include "context/app_context.h"
#include "context/frame_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "geometry/draw_3d_frame.h"
#include "platform/dc.h"
#include "platform/ddx.h"
#include "platform/dialog_controls.h"
#include "platform/gdi_objects.h"
#include "platform/resources.h"
#include "platform/sys_colors.h"
#include "ui/dialogs/ribbons/bearing_ribbon.h"
#include "ui/dialogs/ribbons/ribbon_factory.h"
#include "ui/dialogs/ribbons/rotate_ribbon.h"
#include "ui/dialogs/ribbons/text_block_ribbons.h"
#include "ui/framework/edit_value.h"

#include <QImage>

namespace {

constexpr double kLargest = 10000000000.0;

// Commands.
constexpr WORD kPointmark = 10021;
constexpr WORD kPickPointmark = 10022;
constexpr WORD kParallelByDistance = 10323;
constexpr WORD kTickmark = 10393;
constexpr WORD kSegment = 10052;
constexpr WORD kTrimDoubleLines = 10016;
constexpr WORD kZoomText = 10462;
constexpr WORD kScaleText = 10463;
constexpr WORD kTextAlignment = 10623;
constexpr WORD kEnter = 10073;
constexpr WORD kBearing = 10086;
constexpr WORD kTextBlock = 10314;
constexpr WORD kAutoSign = 10470;

// Controls.
constexpr int kPointSizeEdit = 3081;
constexpr int kFirstStyleButton = 3073; // to 3076
constexpr int kPickMarkButton = 3082;
constexpr int kParallelEdit = 3476;
constexpr int kSelectedOnlyBox = 6159;
constexpr int kMarkEdit = 6803;
constexpr int kDivisionsEdit = 6804;
constexpr int kLargeTickEdit = 6805;
constexpr int kSmallTickEdit = 6806;
constexpr int kMarkLabel = 3485;
constexpr int kMarkKindButton = 3486;
constexpr int kSectionsEdit = 3083;
constexpr int kAreaOnlyRadio = 3481;
constexpr int kLinesAndAreaRadio = 3482;
constexpr int kScaleXEdit = 3498;
constexpr int kScaleYEdit = 3499;
constexpr int kScaleXLabel = 3036;
constexpr int kScaleYLabel = 3037;
constexpr int kScaleLabel = 3501;
constexpr int kAlignDistanceEdit = 3514;

// Strings.
constexpr UINT kMarkDistanceLabel = 64351;
constexpr UINT kSectionLabel = 64352;

// Pictures: the selected and the plain look of the four styles.
constexpr int kSelectedStyleBitmap = 5200;
constexpr int kPlainStyleBitmap = 5204;
constexpr int kPickBitmap = 5002;

constexpr NumericField kPointSizeField { kPointSizeEdit, 0.0000000001, kLargest, kNoWrap, 3,
    kEditPlainNumber };
constexpr NumericField kParallelField { kParallelEdit, 0.00001, kLargest, kNoWrap, kLengthPrecision,
    kEditFeetInches };
// This field and the next share one edit control. The tickmark type decides which applies: a
// distance with two decimals, or a whole number of sections up to 100.
constexpr NumericField kMarkDistanceField { kMarkEdit, 0.0001, 100000.0, kNoWrap, 2,
    kEditPlainNumber };
constexpr NumericField kMarkSectionsField { kMarkEdit, 0.0, 100.0, kNoWrap, 0, kEditPlainNumber };
constexpr NumericField kDivisionsField { kDivisionsEdit, 0.0, 100.0, kNoWrap, 0, kEditPlainNumber };
constexpr NumericField kLargeTickField { kLargeTickEdit, 0.0, 100.0, kNoWrap, 2, kEditPlainNumber };
constexpr NumericField kSmallTickField { kSmallTickEdit, 0.0, 100.0, kNoWrap, 2, kEditPlainNumber };
constexpr NumericField kSectionsField { kSectionsEdit, 0.0, 100.0, kNoWrap, 0, kEditPlainNumber };
constexpr NumericField kScaleXField { kScaleXEdit, 0.00001, kLargest, kNoWrap, 3,
    kEditPlainNumber };
constexpr NumericField kScaleYField { kScaleYEdit, 0.00001, kLargest, kNoWrap, 3,
    kEditPlainNumber };
constexpr NumericField kAlignDistanceField { kAlignDistanceEdit, 0.0, kLargest, kNoWrap,
    kLengthPrecision, kEditFeetInches };

double DrawingUnitOf(const CKrdDoc& document)
{
    const double unit = document.GetDrawingUnit();
    return unit != 0.0 ? unit : 1.0;
}

} // namespace

// A picture button: the button face with the picture centred on it as a
// 24 x 22 image, inverted while pressed.
void DrawRibbonPictureButton(LPDRAWITEMSTRUCT dis, int bitmapId)
{
    CDC* dc = dis->pDC;
    const CRect rect(dis->rcItem);
    dc->FillSolidRect(&rect, GetSysColor(COLOR_BTNFACE));
    const QImage image(QStringLiteral(":/tessaly/bitmaps/%1.png").arg(bitmapId));
    CBitmap bitmap;
    CDC memory;
    if (!image.isNull() && bitmap.CreateFromImage(image) && memory.CreateCompatibleDC(dc)) {
        CBitmap* old = memory.SelectObject(&bitmap);
        // The copied area is fixed at 24 x 22 whatever the image's size, so a larger picture is
        // cropped rather than scaled. In a button 40 wide it starts 8 pixels from the left.
        dc->BitBlt(rect.left + (rect.Width() - 24) / 2, rect.top + (rect.Height() - 22) / 2, 24, 22,
            &memory, 0, 0, SRCCOPY);
        // A bitmap still selected into a DC can't be deleted, so the old one goes back before both
        // objects are destroyed.
        memory.SelectObject(old);
    }
    // Inverting comes before the frame is drawn, so a pressed button's frame keeps its own
    // colours.
    if (dis->itemState & ODS_SELECTED)
        dc->InvertRect(&rect);
    Draw3DFrame(dc, rect.left, rect.top, rect.right, rect.bottom, dis->itemState & ~ODS_FOCUS, 2);
}

// --- CPointMarkRibbon ----------------------------------------------------------

CPointMarkRibbon::CPointMarkRibbon(WORD command, CWnd* parent)
    : CKdDialog(4013, command, parent)
{
    OnNotification(kPointSizeEdit, EN_CHANGE, [this] { m_sizeEdited = 1; });
    OnNotification(kPointSizeEdit, EN_SETFOCUS, [this] { SelectFocusedEditText(); });
    OnNotification(kPointSizeEdit, EN_KILLFOCUS, [this] { ExchangeOnLeave(); });
    // The style is captured by value because the loop variable is gone by the time a button is
    // clicked.
    for (int style = 1; style <= 4; ++style)
        OnClicked(kFirstStyleButton + style - 1, [this, style] { ChooseStyle(style); });
    OnClicked(kPickMarkButton, [] { GetFrameContext().PostCommand(kPickPointmark, 0); });
}

void CPointMarkRibbon::LoadSettings(CKrdDoc& document, int)
{
    CAppContext& app = GetAppContext();
    m_style = app.GetPointMarkType();
    m_size = app.GetPointMarkSize() / DrawingUnitOf(document);
}

void CPointMarkRibbon::StoreSettings(CKrdDoc& document)
{
    CAppContext& app = GetAppContext();
    // A style outside 1 to 4 is not written back and the stored type stays; the size is stored in
    // any case.
    if (m_style >= 1 && m_style <= 4)
        app.SetPointMarkType(m_style);
    app.SetPointMarkSize(m_size * DrawingUnitOf(document));
}

void CPointMarkRibbon::ChooseStyle(int style)
{
    // Only the member changes here; the setting follows in StoreSettings. All four buttons are
    // repainted, because the one losing the selection changes its picture as well as the one
    // gaining it.
    m_style = style;
    for (int id = kFirstStyleButton; id < kFirstStyleButton + 4; ++id)
        if (CWnd* button = GetDlgItem(id)) {
            button->Invalidate();
            button->UpdateWindow();
        }
}

void CPointMarkRibbon::DoDataExchange(CDataExchange* dx)
{
    DataExchangeGuard guard;
    ExchangeNumericField(dx, kPointSizeField, m_size, &m_sizeEdited);
}

void CPointMarkRibbon::OnDrawItem(int id, LPDRAWITEMSTRUCT dis)
{
    if (id == kPickMarkButton) {
        DrawRibbonPictureButton(dis, kPickBitmap);
        return;
    }
    // The style buttons have consecutive ids, so 3075 is style 3. Ids outside the four go to the
    // base class.
    const int style = id - kFirstStyleButton + 1;
    if (style < 1 || style > 4) {
        CKdDialog::OnDrawItem(id, dis);
        return;
    }
    // Both sets of pictures are in style order: style 3 uses 5202 when selected and 5206 when
    // plain.
    DrawRibbonPictureButton(
        dis, (style == m_style ? kSelectedStyleBitmap : kPlainStyleBitmap) + style - 1);
}

// --- CParallelDistanceRibbon ---------------------------------------------------

CParallelDistanceRibbon::CParallelDistanceRibbon(WORD command, CWnd* parent)
    : CKdDialog(4029, command, parent)
{
}

void CParallelDistanceRibbon::LoadSettings(CKrdDoc& document, int)
{
    // With nothing selected, the selected-only option is switched off in the settings before it is
    // read, so a choice left from an earlier command does not carry over.
    CAppContext& app = GetAppContext();
    if (!document.HasSelection())
        app.SetSelectOnly(0);
    m_selectedOnly = app.GetUseSelectionOption();
    m_distance = app.GetParallelDistance() / DrawingUnitOf(document);
}

void CParallelDistanceRibbon::StoreSettings(CKrdDoc& document)
{
    CAppContext& app = GetAppContext();
    app.SetParallelDistance(m_distance * DrawingUnitOf(document));
    // A window without the box leaves the option as it is in the settings.
    if (GetDlgItem(kSelectedOnlyBox))
        app.SetSelectOnly(m_selectedOnly);
}

BOOL CParallelDistanceRibbon::OnInitDialog()
{
    CKrdDoc* document = GetAppContext().GetActiveDocument();
    // The box can be ticked only while the active document has a selection.
    if (CWnd* box = GetDlgItem(kSelectedOnlyBox))
        box->EnableWindow(document && document->HasSelection());
    const BOOL result = CKdDialog::OnInitDialog();
    Invalidate();
    return result;
}

void CParallelDistanceRibbon::DoDataExchange(CDataExchange* dx)
{
    DataExchangeGuard guard;
    ExchangeNumericField(dx, kParallelField, m_distance);
    if (GetDlgItem(kSelectedOnlyBox))
        DDX_Check(dx, kSelectedOnlyBox, m_selectedOnly);
}

// --- CTickmarkRibbon -----------------------------------------------------------

CTickmarkRibbon::CTickmarkRibbon(WORD command, CWnd* parent)
    : CKdDialog(4106, command, parent)
{
    OnClicked(kMarkKindButton, [this] { ToggleKind(); });
}

void CTickmarkRibbon::LoadSettings(CKrdDoc& document, int)
{
    CAppContext& app = GetAppContext();
    const double unit = DrawingUnitOf(document);
    // Section count and mark distance are both loaded although the field shows one at a time, so
    // ToggleKind can switch to the other without going back to the settings.
    m_sections = app.GetTickmarkCount();
    m_markDistance = app.GetTickmarkDistance() / unit;
    m_divisions = app.GetTickmarkDivisions();
    m_largeTick = app.GetLargeTickmarkSize() / unit;
    m_smallTick = app.GetSmallTickmarkSize() / unit;
}

void CTickmarkRibbon::StoreSettings(CKrdDoc& document)
{
    CAppContext& app = GetAppContext();
    const double unit = DrawingUnitOf(document);
    // Both kinds are stored, whichever is showing. The two counts have no length and go without
    // the unit.
    app.SetTickmarkCount(m_sections);
    app.SetTickmarkDistance(m_markDistance * unit);
    app.SetTickmarkDivisions(m_divisions);
    app.SetLargeTickmarkSize(m_largeTick * unit);
    app.SetSmallTickmarkSize(m_smallTick * unit);
}

void CTickmarkRibbon::ShowMarkLabel()
{
    CString label;
    // A nonzero tickmark type means marks set by distance, zero means marks set by number of
    // sections. DoDataExchange makes the same test, and the two must agree or the label would name
    // the wrong value.
    label.LoadString(GetAppContext().GetTickmarkType() != 0 ? kMarkDistanceLabel : kSectionLabel);
    SetDlgItemText(kMarkLabel, label);
}

BOOL CTickmarkRibbon::OnInitDialog()
{
    const BOOL result = CKdDialog::OnInitDialog();
    ShowMarkLabel();
    UpdateData(FALSE);
    return result;
}

// The field shows the other value; what was typed in it and not yet read
// is left behind.
void CTickmarkRibbon::ToggleKind()
{
    CAppContext& app = GetAppContext();
    // The type goes to the settings at once, not in StoreSettings. It has to change before the two
    // calls below, as both the label and the exchange look it up there.
    app.SetTickmarkType(app.GetTickmarkType() != 0 ? 0 : 1);
    ShowMarkLabel();
    UpdateData(FALSE);
}

void CTickmarkRibbon::DoDataExchange(CDataExchange* dx)
{
    DataExchangeGuard guard;
    // Only the member of the current kind is exchanged; the other keeps its value while hidden.
    if (GetAppContext().GetTickmarkType() != 0)
        ExchangeNumericField(dx, kMarkDistanceField, m_markDistance);
    else
        ExchangeNumericField(dx, kMarkSectionsField, m_sections);
    ExchangeNumericField(dx, kDivisionsField, m_divisions);
    ExchangeNumericField(dx, kLargeTickField, m_largeTick);
    ExchangeNumericField(dx, kSmallTickField, m_smallTick);
}

// --- CSegmentRibbon ------------------------------------------------------------

CSegmentRibbon::CSegmentRibbon(WORD command, CWnd* parent)
    : CKdDialog(4014, command, parent)
{
}

void CSegmentRibbon::LoadSettings(CKrdDoc&, int)
{
    m_sections = GetAppContext().GetSegmentCount();
}

void CSegmentRibbon::StoreSettings(CKrdDoc&)
{
    GetAppContext().SetSegmentCount(m_sections);
    // The field shows the count as stored.
    ExchangeRibbon(FALSE);
}

BOOL CSegmentRibbon::OnInitDialog()
{
    const BOOL result = CKdDialog::OnInitDialog();
    Invalidate();
    return result;
}

void CSegmentRibbon::DoDataExchange(CDataExchange* dx)
{
    DataExchangeGuard guard;
    ExchangeNumericField(dx, kSectionsField, m_sections);
}

// --- CTrimAreaRibbon -----------------------------------------------------------

CTrimAreaRibbon::CTrimAreaRibbon(WORD command, CWnd* parent)
    : CKdDialog(4049, command, parent)
{
    SetWindowTemplate(4067);
}

void CTrimAreaRibbon::LoadSettings(CKrdDoc& document, int)
{
    CAppContext& app = GetAppContext();
    // Remembered for OnInitDialog, which enables the box from it, so the settings must be loaded
    // before the window is set up.
    m_hasSelection = document.HasSelection();
    if (!m_hasSelection)
        app.SetSelectOnly(0);
    m_selectedOnly = app.GetUseSelectionOption();
    // The two radio buttons have a flag each, and these start as opposites: any nonzero setting
    // gives 1 and 0, zero gives 0 and 1.
    m_areaOnly = app.GetTrimAreaOnly() != 0 ? 1 : 0;
    m_linesAndArea = m_areaOnly ? 0 : 1;
}

void CTrimAreaRibbon::StoreSettings(CKrdDoc& document)
{
    CAppContext& app = GetAppContext();
    // Only the area-only flag is stored, since LoadSettings derives the other from it.
    app.SetTrimAreaOnly(m_areaOnly);
    // The selection is asked for again rather than taken from m_hasSelection, as it may have
    // changed since the load.
    if (document.HasSelection())
        app.SetSelectOnly(m_selectedOnly);
}

BOOL CTrimAreaRibbon::OnInitDialog()
{
    if (CWnd* box = GetDlgItem(kSelectedOnlyBox))
        box->EnableWindow(m_hasSelection);
    const BOOL result = CKdDialog::OnInitDialog();
    // Focus moves after the base class has set up the controls, so keys go to the main frame and
    // not to the ribbon.
    GetFrameContext().FocusMainFrame();
    return result;
}

void CTrimAreaRibbon::DoDataExchange(CDataExchange* dx)
{
    DataExchangeGuard guard;
    DDX_Check(dx, kLinesAndAreaRadio, m_linesAndArea);
    DDX_Check(dx, kAreaOnlyRadio, m_areaOnly);
    DDX_Check(dx, kSelectedOnlyBox, m_selectedOnly);
}

// --- CTextScaleRibbon ----------------------------------------------------------

CTextScaleRibbon::CTextScaleRibbon(WORD command, CWnd* parent)
    : CKdDialog(4135, command, parent)
{
    OnNotification(kScaleXEdit, EN_CHANGE, [this] { m_scaleXEdited = 1; });
    OnNotification(kScaleYEdit, EN_CHANGE, [this] { m_scaleYEdited = 1; });
    // Both scale fields share one leave handler, which applies the scale to the cursor as well as
    // reading it.
    for (int id : { kScaleXEdit, kScaleYEdit }) {
        OnNotification(id, EN_SETFOCUS, [this] { SelectFocusedEditText(); });
        OnNotification(id, EN_KILLFOCUS, [this] { OnLeaveScale(); });
    }
}

void CTextScaleRibbon::LoadSettings(CKrdDoc& document, int)
{
    // The pointer is borrowed, not owned: OnLeaveScale prefers it to the active document, so the
    // document must still exist whenever a field loses focus.
    m_document = &document;
    CAppContext& app = GetAppContext();
    m_scaleX = app.GetTextScaleX();
    m_scaleY = app.GetTextScaleY();
}

// The scales went to the settings as they were read: Enter only shows them.
void CTextScaleRibbon::StoreSettings(CKrdDoc& document)
{
    LoadSettings(document, -1);
    RefreshRibbonWindow();
}

BOOL CTextScaleRibbon::OnInitDialog()
{
    // Zoom Text takes a single scale, so the vertical field and both axis labels give way to one
    // common label. Disabling the vertical field matters as well as hiding it: DoDataExchange
    // reads that field only while it is enabled.
    if (GetCommand() == kZoomText) {
        for (int id : { kScaleXLabel, kScaleYLabel, kScaleYEdit })
            if (CWnd* item = GetDlgItem(id)) {
                item->EnableWindow(FALSE);
                item->ShowWindow(SW_HIDE);
            }
        if (CWnd* label = GetDlgItem(kScaleLabel)) {
            label->EnableWindow(TRUE);
            label->ShowWindow(SW_SHOW);
        }
    } else {
        if (CWnd* label = GetDlgItem(kScaleXLabel))
            label->ShowWindow(SW_SHOW);
        if (CWnd* label = GetDlgItem(kScaleLabel))
            label->ShowWindow(SW_HIDE);
    }
    return CKdDialog::OnInitDialog();
}

void CTextScaleRibbon::DoDataExchange(CDataExchange* dx)
{
    DataExchangeGuard guard;
    CAppContext& app = GetAppContext();
    // Noted before the exchange, which gets the address of the edited flag and can change it.
    const bool readX = dx->m_bSaveAndValidate && m_scaleXEdited;
    const BOOL x = ExchangeNumericField(dx, kScaleXField, m_scaleX, &m_scaleXEdited);
    if (readX) {
        // Validity changes only when an edited field is read. A refused scale never reaches the
        // settings, and OnOK uses these flags to decide whether the command may go on.
        m_scaleXValid = x;
        if (x)
            app.SetTextScaleX(float(m_scaleX));
    }
    const bool readY = dx->m_bSaveAndValidate && m_scaleYEdited && GetDlgItem(kScaleYEdit)
        && GetDlgItem(kScaleYEdit)->IsWindowEnabled();
    // When the fields are being filled, the vertical scale is always exchanged; when they are
    // being read, only if it was edited and its field is enabled. Zoom Text therefore leaves the
    // stored vertical scale alone.
    if (readY || !dx->m_bSaveAndValidate) {
        const BOOL y = ExchangeNumericField(dx, kScaleYField, m_scaleY, &m_scaleYEdited);
        if (readY) {
            m_scaleYValid = y;
            if (y)
                app.SetTextScaleY(float(m_scaleY));
        }
    }
}

void CTextScaleRibbon::OnLeaveScale()
{
    // Reading the fields puts accepted scales in the settings, and the cursor calculation below
    // takes them from there.
    ExchangeRibbon(TRUE);
    CAppContext& app = GetAppContext();
    CKrdDoc* document = m_document ? m_document : app.GetActiveDocument();
    if (!document)
        return;
    // While the cursor is hidden there is none to move: the ribbon is read for the current command
    // instead, and the fields are not refilled here.
    if (document->IsCursorHidden()) {
        app.ReadCommandRibbon(
            *document, document->GetCurrentCommand(), nullptr, nullptr, 0, nullptr, nullptr);
        return;
    }
    CViewPort* view = document->GetActiveView();
    if (view && document->GetInputPointCount() > 2) {
        // The reference point is the one the view put the cursor on after
        // the third point: the second pick of the command.
        std::vector<CPoint3D> points;
        CommandPick picks[CCommandRecord::kPickCount];
        // The points and picks are counted again because the code below uses the third point and
        // the second pick.
        if (document->GetCommandPoints(points) > 2 && document->GetCommandPicks(picks) > 1) {
            CPoint3D ends[2] = { points[2], picks[1].pickPoint };
            CPoint3D device[2];
            view->WorldToDeviceExact(ends, device, 2);
            // The offset from the third point to the reference point is scaled in device
            // coordinates, each axis by its own scale. With the points at x 100 and 140 and a
            // scale of 1.5, the target is 100 + 40 * 1.5 = 160. A scale of 1 lands on the
            // reference point itself.
            const CPoint3D target(device[0].x + (device[1].x - device[0].x) * app.GetTextScaleX(),
                device[0].y + (device[1].y - device[0].y) * app.GetTextScaleY(), 0.0);
            CPoint3D world;
            view->DeviceDoubleToWorld(target, &world);
            view->MoveCursorToPoint(world);
        }
    }
    // Reloading from the settings replaces a refused entry with the last accepted scale.
    m_scaleX = app.GetTextScaleX();
    m_scaleY = app.GetTextScaleY();
    ExchangeRibbon(FALSE);
}

void CTextScaleRibbon::OnOK()
{
    ExchangeRibbon(TRUE);
    // Enter is posted only if neither scale was refused at its last reading. Otherwise the ribbon
    // stays and focus goes to the refused field, the horizontal one first if both were.
    if (m_scaleXValid && m_scaleYValid) {
        CKdDialog::OnOK();
        GetFrameContext().PostCommand(kEnter, 0);
        return;
    }
    CDialog::GotoDlgCtrl(GetDlgItem(m_scaleXValid ? kScaleYEdit : kScaleXEdit));
}

// --- CTextAlignRibbon ----------------------------------------------------------

CTextAlignRibbon::CTextAlignRibbon(WORD command, CWnd* parent)
    : CKdDialog(4144, command, parent)
{
}

void CTextAlignRibbon::LoadSettings(CKrdDoc& document, int)
{
    // Shown in drawing units; StoreSettings multiplies by the same unit, so an unchanged document
    // unit brings the stored distance back.
    m_distance = GetAppContext().GetTextAlignDistance() / DrawingUnitOf(document);
}

void CTextAlignRibbon::StoreSettings(CKrdDoc& document)
{
    GetAppContext().SetTextAlignDistance(m_distance * DrawingUnitOf(document));
}

BOOL CTextAlignRibbon::OnInitDialog()
{
    const BOOL result = CKdDialog::OnInitDialog();
    Invalidate();
    return result;
}

void CTextAlignRibbon::DoDataExchange(CDataExchange* dx)
{
    DataExchangeGuard guard;
    ExchangeNumericField(dx, kAlignDistanceField, m_distance);
}

// --- Which command shows which ribbon -----------------------------------------

std::unique_ptr<CCommandRibbon> MakeSmallRibbon(WORD command, CWnd* parent)
{
    // Each ribbon is handed its command as well, because one class can serve several: the text
    // scale ribbon lays itself out differently for Zoom Text and Scale Text.
    switch (command) {
    case kPointmark:
        return std::make_unique<CPointMarkRibbon>(command, parent);
    case kParallelByDistance:
        return std::make_unique<CParallelDistanceRibbon>(command, parent);
    case kTickmark:
        return std::make_unique<CTickmarkRibbon>(command, parent);
    case kSegment:
        return std::make_unique<CSegmentRibbon>(command, parent);
    case kTrimDoubleLines:
        return std::make_unique<CTrimAreaRibbon>(command, parent);
    case kZoomText:
    case kScaleText:
        return std::make_unique<CTextScaleRibbon>(command, parent);
    case kTextAlignment:
        return std::make_unique<CTextAlignRibbon>(command, parent);
    case kBearing:
        return std::make_unique<CBearingRibbon>(command, parent);
    case kTextBlock:
        return std::make_unique<CTextBlockRibbon>(command, parent);
    case kAutoSign:
        return std::make_unique<CTextSignRibbon>(command, parent);
    // The plain rotation and the four handle rotations share a ribbon, which makes its angle field
    // read-only for 10507 to 10510. A handle command added here must also fall in that range.
    case 10171:
    case 10507:
    case 10508:
    case 10509:
    case 10510:
        return std::make_unique<CRotateRibbon>(command, parent);
    default:
        // Null lets CreateCommandRibbon go on to the next family.
        return nullptr;
    }
}
