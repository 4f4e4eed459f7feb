/*
 * Lets the user pick a line style on a two-page modal sheet and gives it to the selected entities
 * or, with none selected, to the application's current line settings. The sign of the style number
 * runs through it all: positive numbers are smart lines, zero and below are dash patterns. The
 * command builds a starting record, the sheet loads it into the matching page, and that page edits
 * its own copies of the values. OnApply packs those copies into the page's m_record, the sheet
 * copies the record of the page on show into m_result while it is being destroyed, and the command
 * reads m_result after DoModal returns.
 */
#include "ui/dialogs/styles/more_line_sheet.h"

#include "context/app_context.h"
#include "context/frame_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "document/length_text.h"
#include "entities/draw_entity.h"
#include "geometry/draw_3d_frame.h"
#include "platform/ddx.h"
#include "platform/dialog_controls.h"
#include "platform/gdi_objects.h"
#include "platform/resources.h"
#include "platform/sys_colors.h"
#include "render/line_settings.h"
#include "render/polyline.h"
#include "ui/dialogs/styles/smart_line_sample.h"
#include "ui/framework/color_picker.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// In a Win32 COLORREF a high byte of 2 marks a palette-relative RGB. The colour constants below
// carry it too, so a colour must have the flag before it is compared with them.
constexpr COLORREF kPaletteFlag = 0x02000000;
constexpr COLORREF kLightGrey = 0x02C0C0C0;
constexpr COLORREF kGrey = 0x02808080;
constexpr COLORREF kWhite = 0x02FFFFFF;
constexpr COLORREF kBlack = 0x02000000;
// The spin's step: single-precision 0.01 widened, as the spin was set up.
const double kSpinStep = double(0.01f);
constexpr int kSmartItems = 10;
constexpr int kDashItems = 12;
// Dash list item n shows picture 5208 + n: item 0 is 5208 and item 11, the last, is 5219.
constexpr int kSolidPicture = 5208;
// The tag goes into the colour popup with the button's colour and comes back as the message's
// lParam, which is how WindowProc knows which colour was chosen.
constexpr int kColorTagForeground = 1;
constexpr int kColorTagBackground = 2;
constexpr int kColorTagLine = 3;

CKrdDoc* CurrentDocument()
{
    return GetAppContext().GetActiveDocument();
}

// Widths on the Dash Line page are shown in drawing units, so this value is used as a divisor and
// a multiplier. A missing document or a unit of zero or less gives 1.0, which leaves the width
// unchanged and avoids a division by zero.
double DrawingUnit()
{
    CKrdDoc* doc = CurrentDocument();
    return doc && doc->GetDrawingUnit() > 0.0 ? doc->GetDrawingUnit() : 1.0;
}

// A picture of the resources by id, null when there is none.
QImage LinePicture(int id)
{
    return id < 0 ? QImage() : QImage(QStringLiteral(":/tessaly/bitmaps/%1.png").arg(id));
}

// Gives null both when the control does not exist and when it is of another class, so callers test
// the result before using it.
CComboBox* ComboOf(CWnd& page, int id)
{
    return dynamic_cast<CComboBox*>(page.GetDlgItem(id));
}

CSpinButtonCtrl* SpinOf(CWnd& page, int id)
{
    return dynamic_cast<CSpinButtonCtrl*>(page.GetDlgItem(id));
}

// A type-list item: light grey, the picture at its top left, a sunken frame
// when selected.
void DrawTypeItem(LPDRAWITEMSTRUCT dis, int pictureId)
{
    CDC* dc = dis->pDC;
    const CRect rect(dis->rcItem);
    dc->FillSolidRect(&rect, kLightGrey);
    const QImage picture = LinePicture(pictureId);
    if (!picture.isNull()) {
        CBitmap bitmap;
        CDC memory;
        if (bitmap.CreateFromImage(picture) && memory.CreateCompatibleDC(dc)) {
            CBitmap* old = memory.SelectObject(&bitmap);
            // The copied size is the smaller of picture and item, so a large picture cannot spill
            // onto the neighbouring items.
            dc->BitBlt(rect.left, rect.top, std::min(picture.width(), rect.Width()),
                std::min(picture.height(), rect.Height()), &memory, 0, 0, SRCCOPY);
            // GDI does not delete a bitmap that is still selected into a device context, so the
            // old one goes back before the locals are destroyed.
            memory.SelectObject(old);
        }
    }
    if (dis->itemState & ODS_SELECTED)
        Draw3DFrame(dc, rect.left, rect.top, rect.right, rect.bottom, kFramePressed, 1);
}

// The two world points across the middle of the sample, 4 pixels in from
// its edges; false without an active view.
bool SamplePoints(LPDRAWITEMSTRUCT dis, CViewPort*& view, CPoint3D& p0, CPoint3D& p1)
{
    CKrdDoc* doc = CurrentDocument();
    view = doc ? doc->GetActiveView() : nullptr;
    if (!view)
        return false;
    CRect rect(dis->rcItem);
    // Negative amounts shrink the rectangle. For an item of 0,0 to 200,40 this leaves 4,4 to
    // 196,36, and the device points become (4, 20) and (196, 20).
    rect.InflateRect(-4, -4);
    const int y = (rect.top + rect.bottom) / 2;
    view->DevicePointToWorld(POINT { rect.left, y }, &p0);
    view->DevicePointToWorld(POINT { rect.right, y }, &p1);
    return true;
}

// Starts from the application's record for the entity's line type and overwrites the values that
// the entity holds itself; other fields, such as reserved2, keep the application's values. Smart
// lines keep their thickness as stored, while dash lines have it divided by the unit: 50 with a
// unit of 10 becomes 5.
LineStyleRecord RecordOfEntity(const CDrawEntity& entity, double unit)
{
    LineStyleRecord r = GetAppContext().GetCustomLineStyle(entity.GetLineType());
    r.styleID = entity.GetLineType();
    r.color = entity.GetColor();
    if (r.styleID > 0) {
        r.lineThickness = entity.GetLineThickness();
        // Style value 0 is the background and 1 the foreground.
        r.backgroundColor = entity.GetLineStyleValue(0);
        r.foregroundColor = entity.GetLineStyleValue(1);
    } else {
        r.lineThickness = unit > 0.0 ? entity.GetLineThickness() / unit : 0.0;
        r.lineScale = entity.GetLineScale();
    }
    return r;
}

} // namespace

// Kind 1 maps 0 to 11 onto pictures 5209 to 5220; any other kind looks the index up in the table,
// whose order is not numeric. An index out of range gives -1, which LinePicture turns into a null
// image, so DrawTypeItem paints only the grey ground and the selection frame.
int GetLineStyleBitmapId(int index, int kind)
{
    static constexpr int kSmartPictures[9]
        = { 5411, 5412, 5413, 5416, 5415, 5414, 5417, 5418, 5419 };
    if (kind == 1)
        return index >= 0 && index <= 11 ? 5209 + index : -1;
    return index >= 0 && index <= 8 ? kSmartPictures[index] : -1;
}

// The Smart Line page -------------------------------------------------------

CSmartLinePage::CSmartLinePage()
    : CPropertyPage(IDD)
{
    // Style 1 supplies the starting values; they stand unless the sheet calls LoadRecord with a
    // smart line of its own.
    m_record = GetAppContext().GetCustomLineStyle(1);
    m_scale = m_record.lineThickness;
    m_lineColor = m_record.color;
    m_foreground = m_record.foregroundColor;
    m_background = m_record.backgroundColor;
    OnNotification(IDC_TYPE, CBN_SELCHANGE, [this] { OnTypeChosen(); });
    OnNotification(IDC_SCALE, EN_KILLFOCUS, [this] { OnScaleLeft(); });
    for (const int id : { IDC_BACKGROUND, IDC_FOREGROUND, IDC_LINE_COLOR })
        OnClicked(id, [this, id] { OnColorButton(id); });
}

// Changes members only and touches no control, so it has to run before OnInitDialog fills the
// controls from them. The sheet calls it from its constructor.
void CSmartLinePage::LoadRecord(const LineStyleRecord& record)
{
    m_record = record;
    m_type = record.styleID;
    m_scale = record.lineThickness;
    m_lineColor = record.color;
    m_foreground = record.foregroundColor;
    m_background = record.backgroundColor;
}

// Only the text of the scale field is exchanged. The number lives in m_scale, and the handlers
// that change it format m_scaleText again before they call UpdateData(FALSE).
void CSmartLinePage::DoDataExchange(CDataExchange* dx)
{
    CPropertyPage::DoDataExchange(dx);
    DDX_Text(dx, IDC_SCALE, m_scaleText);
}

BOOL CSmartLinePage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    if (m_record.styleID != 0)
        m_type = m_record.styleID;
    m_scaleText = FormatLengthWithUnit(m_scale);
    if (CComboBox* list = ComboOf(*this, IDC_TYPE)) {
        // Index -1 sets the height of the closed field and index 0 that of the rows in the list.
        list->SetItemHeight(-1, 24);
        list->SetItemHeight(0, 17);
        list->ResetContent();
        // The items have no text. Their item data holds the index from which OnDrawItem picks the
        // picture.
        for (int i = 0; i < kSmartItems; ++i)
            list->SetItemData(list->AddString(""), std::uintptr_t(i));
        // A custom type past the list's last entry keeps its type: nothing
        // is selected for it.
        list->SetCurSel(m_type >= 1 && m_type <= kSmartItems ? m_type - 1 : -1);
    }
    SetupSpin(SpinOf(*this, IDC_SPIN), float(m_scale), 0, 100, kSpinStep);
    UpdateData(FALSE);
    return TRUE;
}

// Choosing a type drops the scale and colours edited so far and loads those the application holds
// for the new type. Item 0 is type 1, so the type is the selection plus one.
void CSmartLinePage::OnTypeChosen()
{
    CComboBox* list = ComboOf(*this, IDC_TYPE);
    const int selection = list ? list->GetCurSel() : -1;
    if (selection < 0)
        return;
    m_type = selection + 1;
    m_record = GetAppContext().GetCustomLineStyle(m_type);
    m_scale = m_record.lineThickness;
    m_scaleText = FormatLengthWithUnit(m_scale);
    // The spin counts steps: a scale of 0.25 gives position 25. The step lies slightly below 0.01,
    // so the quotient comes out just above 25 and the cast cuts it to 25.
    if (CSpinButtonCtrl* spin = SpinOf(*this, IDC_SPIN))
        spin->SetPos32(int(m_scale / kSpinStep));
    m_lineColor = m_record.color;
    m_foreground = m_record.foregroundColor;
    m_background = m_record.backgroundColor;
    EnableColorButtons();
    for (const int id : { IDC_BACKGROUND, IDC_FOREGROUND, IDC_LINE_COLOR, IDC_SAMPLE })
        if (CWnd* control = GetDlgItem(id))
            control->Invalidate();
    UpdateData(FALSE);
}

// Depends on m_type, so it is called after the type has changed. The flags start at 1, which means
// a colour that GetSmartLineColorUse does not switch off keeps its button enabled.
void CSmartLinePage::EnableColorButtons()
{
    int background = 1, foreground = 1, line = 1;
    GetSmartLineColorUse(m_type, &background, &foreground, &line);
    if (CWnd* b = GetDlgItem(IDC_BACKGROUND))
        b->EnableWindow(background);
    if (CWnd* f = GetDlgItem(IDC_FOREGROUND))
        f->EnableWindow(foreground);
    if (CWnd* l = GetDlgItem(IDC_LINE_COLOR))
        l->EnableWindow(line);
}

// When the exchange fails, the scale, the spin and the sample stay as they were. Otherwise the
// number is formatted again, so the field shows the accepted value in the usual length form.
void CSmartLinePage::OnScaleLeft()
{
    if (!UpdateData(TRUE))
        return;
    SyncSpinFromBuddy(SpinOf(*this, IDC_SPIN), &m_scale, kSpinStep);
    m_scaleText = FormatLengthWithUnit(m_scale);
    UpdateData(FALSE);
    if (CWnd* sample = GetDlgItem(IDC_SAMPLE))
        sample->Invalidate();
}

void CSmartLinePage::OnVScroll(UINT code, UINT pos, CWnd* from)
{
    CPropertyPage::OnVScroll(code, pos, from);
    auto* spin = dynamic_cast<CSpinButtonCtrl*>(from);
    if (spin && spin->GetDlgCtrlID() == IDC_SPIN && code == SB_THUMBPOSITION) {
        // Position 25 becomes a scale of about 0.25. The step has only single-precision digits, so
        // its product with a small whole number is exact in double, and dividing by the step below
        // gives the same position back.
        m_scale = spin->GetPos32() * kSpinStep;
        m_scaleText = FormatLengthWithUnit(m_scale);
        spin->SetPos32(int(m_scale / kSpinStep));
        if (CWnd* sample = GetDlgItem(IDC_SAMPLE)) {
            // DrawSample fills its whole rectangle first, so no erase is needed, and UpdateWindow
            // paints at once so that the sample keeps up with the spin.
            sample->Invalidate(FALSE);
            sample->UpdateWindow();
        }
    }
    UpdateData(FALSE);
}

void CSmartLinePage::OnColorButton(int id)
{
    CWnd* button = GetDlgItem(id);
    if (!button)
        return;
    const int tag = id == IDC_BACKGROUND ? kColorTagBackground
        : id == IDC_FOREGROUND           ? kColorTagForeground
                                         : kColorTagLine;
    const COLORREF colour = tag == kColorTagBackground ? m_background
        : tag == kColorTagForeground                   ? m_foreground
                                                       : m_lineColor;
    CRect rect;
    button->GetWindowRect(&rect);
    // The choice is not returned here: the popup reports it to this page by a message that
    // WindowProc handles.
    auto* popup = new CColorPopup(colour, FALSE, this, tag);
    popup->Popup(rect.left + 5, rect.bottom + 5);
}

LRESULT CSmartLinePage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The message number is obtained at run time, so it is compared here and cannot be a case
    // label.
    if (message == GetColorPickerMessages().selectionEndOK) {
        // The flag makes the colour comparable with the constants: a picked 0x00808080 becomes
        // 0x02808080, which equals kGrey and gets a white label in DrawColorButton.
        const COLORREF colour = COLORREF(wParam) | kPaletteFlag;
        int id = 0;
        switch (int(lParam)) {
        case kColorTagForeground:
            m_foreground = colour;
            id = IDC_FOREGROUND;
            break;
        case kColorTagBackground:
            m_background = colour;
            id = IDC_BACKGROUND;
            break;
        case kColorTagLine:
            m_lineColor = colour;
            id = IDC_LINE_COLOR;
            break;
        default:
            return 0;
        }
        for (const int redraw : { id, IDC_SAMPLE })
            if (CWnd* control = GetDlgItem(redraw))
                control->Invalidate();
        return 0;
    }
    return CPropertyPage::WindowProc(message, wParam, lParam);
}

// Begins with the application's record so that fields this page does not edit keep their values.
// The sheet hands on m_record alone, so edits held in the other members count only once this has
// run. Unlike the Dash Line page, it does not store the record in the application.
BOOL CSmartLinePage::OnApply()
{
    m_record = GetAppContext().GetCustomLineStyle(m_type);
    m_record.styleID = m_type;
    m_record.color = m_lineColor;
    m_record.foregroundColor = m_foreground;
    m_record.backgroundColor = m_background;
    m_record.lineThickness = m_scale;
    return TRUE;
}

void CSmartLinePage::OnDrawItem(int id, LPDRAWITEMSTRUCT dis)
{
    if (!dis || !dis->pDC || !CurrentDocument())
        return;
    switch (id) {
    case IDC_TYPE:
        if (dis->itemID != UINT(-1) || dis->itemData < kSmartItems)
            DrawTypeItem(dis, GetLineStyleBitmapId(int(dis->itemData), 0));
        return;
    case IDC_BACKGROUND:
    case IDC_FOREGROUND:
    case IDC_LINE_COLOR:
        DrawColorButton(id, dis);
        return;
    case IDC_SAMPLE:
        DrawSample(dis);
        return;
    default:
        CPropertyPage::OnDrawItem(id, dis);
    }
}

void CSmartLinePage::DrawColorButton(int id, LPDRAWITEMSTRUCT dis)
{
    CDC* dc = dis->pDC;
    const CRect rect(dis->rcItem);
    const COLORREF colour = id == IDC_BACKGROUND ? m_background
        : id == IDC_FOREGROUND                   ? m_foreground
                                                 : m_lineColor;
    const char* label = id == IDC_BACKGROUND ? "Background"
        : id == IDC_FOREGROUND               ? "Foreground"
                                             : "Line color";
    const bool disabled = dis->itemState & ODS_DISABLED;
    dc->FillSolidRect(&rect, disabled ? kLightGrey : colour);
    UINT state = 0;
    if (dis->itemState & ODS_SELECTED)
        state |= kFramePressed;
    Draw3DFrame(dc, rect.left, rect.top, rect.right, rect.bottom, state, 2);
    dc->SetBkMode(TRANSPARENT);
    // A disabled button has its label drawn twice, in the shadow colour and then in white one
    // pixel right and down, which gives an etched look.
    if (disabled) {
        dc->SetTextColor(GetSysColor(COLOR_BTNSHADOW));
        dc->TextOut(rect.left + 12, rect.top + 4, label, int(std::strlen(label)));
        dc->SetTextColor(kWhite);
        dc->TextOut(rect.left + 13, rect.top + 5, label, int(std::strlen(label)));
        return;
    }
    // The label is the inverse of the button's colour. Mid grey needs its own case, since 255 -
    // 128 is 127 and the text would vanish into the ground; light grey gets plain black.
    COLORREF text;
    if (colour == kGrey)
        text = kWhite;
    else if (colour == kLightGrey)
        text = kBlack;
    else
        text = RGB(255 - GetRValue(colour), 255 - GetGValue(colour), 255 - GetBValue(colour))
            | kPaletteFlag;
    dc->SetTextColor(text);
    dc->TextOut(rect.left + 12, rect.top + 4, label, int(std::strlen(label)));
}

void CSmartLinePage::DrawSample(LPDRAWITEMSTRUCT dis)
{
    const CRect rect(dis->rcItem);
    // The white ground comes before the test for a view, so without an active view the sample is
    // blank and not left unpainted.
    dis->pDC->FillSolidRect(&rect, kWhite);
    CViewPort* view = nullptr;
    CPoint3D p0, p1;
    if (!SamplePoints(dis, view, p0, p1))
        return;
    CComboBox* list = ComboOf(*this, IDC_TYPE);
    const int selection = list ? list->GetCurSel() : -1;
    // The list's selection wins over m_type. With nothing selected, as for a type past the end of
    // the list, m_type is kept and that type is drawn.
    if (selection >= 0)
        m_type = selection + 1;
    SmartLineSampleSettings sample;
    sample.type = m_type;
    sample.scale = m_scale;
    sample.background = m_background;
    sample.foreground = m_foreground;
    sample.line = m_lineColor;
    DrawSmartLineSample(sample, dis->pDC, view, p0, p1, true);
}

// The Dash Line page --------------------------------------------------------

CDashLinePage::CDashLinePage()
    : CPropertyPage(IDD)
{
    const CAppContext& app = GetAppContext();
    // A positive current type is a smart line, which this page cannot show, so it starts at 0, the
    // solid line.
    m_type = app.GetLineType() > 0 ? 0 : app.GetLineType();
    m_record = app.GetCustomLineStyle(m_type);
    m_width = app.GetLineThickness() / DrawingUnit();
    m_dashLength = m_record.lineScale;
    m_lineColor = app.GetCurrentColor();
    CKrdDoc* doc = CurrentDocument();
    // The check box is the reverse of the document's fill flag; without a document it starts
    // clear.
    m_hollow = doc && !doc->GetFillWideLine() ? 1 : 0;
    OnNotification(IDC_TYPE, CBN_SELCHANGE, [this] { OnTypeChosen(); });
    OnNotification(IDC_WIDTH, EN_KILLFOCUS, [this] { OnWidthLeft(); });
    OnClicked(IDC_HOLLOW, [this] {
        UpdateData(TRUE);
        if (CWnd* sample = GetDlgItem(IDC_SAMPLE))
            sample->Invalidate();
    });
}

void CDashLinePage::LoadRecord(const LineStyleRecord& record)
{
    m_record = record;
    m_type = record.styleID;
    m_width = record.lineThickness;
    m_dashLength = record.lineScale;
    m_lineColor = record.color;
    // reserved2 holds the fill flag of a dash style: 0 means hollow and 1 filled. OnApply writes
    // it the same way round.
    m_hollow = record.reserved2 == 0 ? 1 : 0;
}

void CDashLinePage::DoDataExchange(CDataExchange* dx)
{
    CPropertyPage::DoDataExchange(dx);
    DDX_Text(dx, IDC_WIDTH, m_widthText);
    DDX_Check(dx, IDC_HOLLOW, m_hollow);
}

// A positive selection is a dash pattern and enables the slider; the solid line disables it and
// shows 0, leaving m_dashLength alone.
void CDashLinePage::ShowSlider(int selection)
{
    auto* slider = dynamic_cast<CSliderCtrl*>(GetDlgItem(IDC_SLIDER));
    if (!slider)
        return;
    if (selection > 0) {
        slider->EnableWindow(TRUE);
        // This reverses the formula in OnHScroll: a dash length of 100 gives (100 - 40) / 20 =
        // position 3. The text below is read back from the slider, so it shows the position the
        // slider really took.
        const int position = int((m_dashLength - 40.0) / 20.0);
        slider->SetPos(position);
        CString text;
        text.Format("%ld", long(slider->GetPos()));
        SetDlgItemText(IDC_SLIDER_TEXT, text);
    } else {
        slider->EnableWindow(FALSE);
        slider->SetPos(0);
        SetDlgItemText(IDC_SLIDER_TEXT, "0");
    }
}

BOOL CDashLinePage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    m_widthText = FormatLengthWithUnit(m_width);
    // A dash pattern past the list (12) keeps its type: nothing is selected.
    const int item = -m_type >= 0 && -m_type < kDashItems ? -m_type : -1;
    if (CComboBox* list = ComboOf(*this, IDC_TYPE)) {
        list->SetItemHeight(-1, 24);
        list->SetItemHeight(0, 17);
        list->ResetContent();
        for (int i = 0; i < kDashItems; ++i)
            list->SetItemData(list->AddString(""), std::uintptr_t(i));
        list->SetCurSel(item);
    }
    SetupSpin(SpinOf(*this, IDC_SPIN), float(m_width), 0, 100, kSpinStep);
    // The range is set before ShowSlider, which puts a position into it.
    if (auto* slider = dynamic_cast<CSliderCtrl*>(GetDlgItem(IDC_SLIDER)))
        slider->SetRange(0, 10);
    ShowSlider(m_type < 0 ? 1 : 0);
    UpdateData(FALSE);
    return TRUE;
}

void CDashLinePage::OnTypeChosen()
{
    CComboBox* list = ComboOf(*this, IDC_TYPE);
    const int selection = list ? list->GetCurSel() : -1;
    if (selection < 0)
        return;
    // Dash patterns are stored as negative numbers: item 3 becomes type -3, and item 0 stays 0,
    // the solid line.
    m_type = -selection;
    m_record = GetAppContext().GetCustomLineStyle(m_type);
    // The width comes from the application's current thickness and not from the record just
    // loaded; only the dash length is taken from that record.
    m_width = GetAppContext().GetLineThickness() / DrawingUnit();
    m_widthText = FormatLengthWithUnit(m_width);
    if (CSpinButtonCtrl* spin = SpinOf(*this, IDC_SPIN))
        spin->SetPos32(int(m_width / kSpinStep));
    m_dashLength = m_record.lineScale;
    ShowSlider(selection);
    if (CWnd* sample = GetDlgItem(IDC_SAMPLE))
        sample->Invalidate();
    UpdateData(FALSE);
}

void CDashLinePage::OnWidthLeft()
{
    if (!UpdateData(TRUE))
        return;
    SyncSpinFromBuddy(SpinOf(*this, IDC_SPIN), &m_width, kSpinStep);
    m_widthText = FormatLengthWithUnit(m_width);
    UpdateData(FALSE);
    if (CWnd* sample = GetDlgItem(IDC_SAMPLE))
        sample->Invalidate();
}

void CDashLinePage::OnVScroll(UINT code, UINT pos, CWnd* from)
{
    CPropertyPage::OnVScroll(code, pos, from);
    auto* spin = dynamic_cast<CSpinButtonCtrl*>(from);
    if (spin && spin->GetDlgCtrlID() == IDC_SPIN && code == SB_THUMBPOSITION) {
        m_width = spin->GetPos32() * kSpinStep;
        m_widthText = FormatLengthWithUnit(m_width);
        spin->SetPos32(int(m_width / kSpinStep));
        if (CWnd* sample = GetDlgItem(IDC_SAMPLE)) {
            sample->Invalidate(FALSE);
            sample->UpdateWindow();
        }
    }
    UpdateData(FALSE);
}

void CDashLinePage::OnHScroll(UINT code, UINT pos, CWnd* from)
{
    auto* slider = dynamic_cast<CSliderCtrl*>(from);
    // Scroll messages of other controls go to the base class unchanged.
    if (!slider || slider->GetDlgCtrlID() != IDC_SLIDER) {
        CPropertyPage::OnHScroll(code, pos, from);
        return;
    }
    int p = slider->GetPos();
    if (code == TB_PAGEUP)
        p -= 1;
    else if (code == TB_PAGEDOWN)
        p += 1;
    else if (code == TB_THUMBPOSITION)
        p = int(pos);
    // Positions 0 to 10 stand for dash lengths 40 to 240 in steps of 20, so position 3 gives 100.
    // Clamping first keeps the length, the text and the slider in agreement.
    p = std::clamp(p, 0, 10);
    m_dashLength = 40.0 + 20.0 * p;
    CString text;
    text.Format("%ld", long(p));
    SetDlgItemText(IDC_SLIDER_TEXT, text);
    if (CWnd* sample = GetDlgItem(IDC_SAMPLE))
        sample->Invalidate();
    slider->SetPos(p);
    CPropertyPage::OnHScroll(code, pos, from);
}

// Stores the record in the application under its type as well as in m_record, so choosing this
// type again brings back its dash length. The width is kept in drawing units.
BOOL CDashLinePage::OnApply()
{
    m_record = GetAppContext().GetCustomLineStyle(m_type);
    m_record.styleID = m_type;
    m_record.lineThickness = m_width;
    m_record.reserved2 = m_hollow ? 0 : 1;
    m_record.lineScale = m_dashLength;
    m_record.color = m_lineColor;
    GetAppContext().SetCustomLineStyle(m_record, m_type);
    return TRUE;
}

void CDashLinePage::OnDrawItem(int id, LPDRAWITEMSTRUCT dis)
{
    if (!dis || !dis->pDC || !CurrentDocument())
        return;
    if (id == IDC_TYPE) {
        const int item = int(dis->itemData);
        // The range test also rejects item data of -1, for which there is no picture.
        if (item >= 0 && item < kDashItems)
            DrawTypeItem(dis, kSolidPicture + item);
        return;
    }
    if (id == IDC_SAMPLE) {
        DrawSample(dis);
        return;
    }
    CPropertyPage::OnDrawItem(id, dis);
}

void CDashLinePage::DrawSample(LPDRAWITEMSTRUCT dis)
{
    const CRect rect(dis->rcItem);
    dis->pDC->FillSolidRect(&rect, kWhite);
    CViewPort* view = nullptr;
    CPoint3D p0, p1;
    if (!SamplePoints(dis, view, p0, p1))
        return;
    CComboBox* list = ComboOf(*this, IDC_TYPE);
    const int selection = list ? list->GetCurSel() : -1;
    if (selection >= 0)
        m_type = -selection;
    if (m_type > 0)
        return;
    // DrawPolyline is given no style, so pattern, width and colour reach it through the shared
    // line settings. Element and carry return to zero, so that each repaint starts the pattern
    // from the same point.
    LineSettings& line = CurrentLineSettings();
    line.dashElement = 0;
    line.dashCarry = 0.0;
    line.dashPattern = -m_type;
    line.dashUnit = m_dashLength;
    // Goes from drawing units back to the document's size, the reverse of the division in the
    // constructor.
    line.lineThickness = m_width * DrawingUnit();
    line.drawColour = m_lineColor;
    CDC* dc = dis->pDC;
    CPen pen(PS_SOLID, 1, m_lineColor);
    CBrush brush(m_lineColor);
    CPen* oldPen = dc->SelectObject(&pen);
    CBrush* oldBrush = dc->SelectObject(&brush);
    CKrdDoc* doc = CurrentDocument();
    // Hollow or filled is a flag of the document, so the sample borrows it and puts the old value
    // back straight after drawing. Otherwise painting the dialog would change how the document's
    // wide lines are drawn.
    const BOOL wide = doc->GetFillWideLine();
    doc->SetFillWideLine(m_hollow ? FALSE : TRUE);
    CPoint3D points[2] = { p0, p1 };
    DrawPolyline(dc, view, points, 2);
    doc->SetFillWideLine(wide);
    // The old objects go back before the local pen and brush are destroyed, as GDI requires.
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
}

// The sheet -----------------------------------------------------------------

int CMoreLineSheet::s_startPage = 0;

CMoreLineSheet::CMoreLineSheet(LPCTSTR caption, const LineStyleRecord& record)
    : CPropertySheet(caption)
    , m_result(record)
{
    AddPage(&m_smartPage);
    AddPage(&m_dashPage);
    if (record.styleID > 0) {
        s_startPage = 0;
        m_smartPage.LoadRecord(record);
    } else {
        s_startPage = 1;
        m_dashPage.LoadRecord(record);
    }
}

BOOL CMoreLineSheet::OnInitDialog()
{
    const BOOL result = CPropertySheet::OnInitDialog();
    SetActivePage(s_startPage);
    GetFrameContext().CenterWindowOnFrame(this);
    return result;
}

// The page on show when the sheet closes decides the result, whichever page it opened on. The copy
// is made before the base class handles the destruction, while the active index can still be asked
// for. m_hollow is taken over only from the Dash Line page.
void CMoreLineSheet::OnDestroy()
{
    if (GetActiveIndex() == 0) {
        m_result = m_smartPage.m_record;
    } else {
        m_result = m_dashPage.m_record;
        m_hollow = m_dashPage.m_hollow;
    }
    CPropertySheet::OnDestroy();
}

// Command 11092 -------------------------------------------------------------

int RunMoreLineCommand(CKrdDoc& document)
{
    CAppContext& app = GetAppContext();
    // Uses the unit of the document passed in, with the same fallback to 1.0 as DrawingUnit, which
    // asks the active document.
    const double unit = document.GetDrawingUnit() > 0.0 ? document.GetDrawingUnit() : 1.0;
    std::vector<CDrawEntity*> selected;
    // Element 0 is the count and the ids follow it: 2, 17, 40 means entities 17 and 40. The count
    // is capped at the list's limit, and ids that are not drawing entities are skipped.
    const int* list = document.LockSelectionList();
    const int count = list ? std::min(list[0], CKrdDoc::kMaxListedSelection) : 0;
    for (int i = 1; i <= count; ++i)
        if (auto* entity = dynamic_cast<CDrawEntity*>(document.GetEntity(list[i])))
            selected.push_back(entity);
    // The ids have been turned into pointers by now, so the list is not needed after this.
    document.UnlockSelectionList();
    // Only the first selected entity fills the dialog, though the result goes to all those
    // collected. With none, the current line type is the start.
    const LineStyleRecord start = selected.empty() ? app.GetCustomLineStyle(app.GetLineType())
                                                   : RecordOfEntity(*selected.front(), unit);

    CMoreLineSheet sheet("   More Line...", start);
    CFrameContext& frame = GetFrameContext();
    // The earlier state is kept and put back, so a call made while another dialog is modal does
    // not clear its flag.
    const BOOL wasModal = frame.SetModalActive(TRUE);
    const int result = sheet.DoModal();
    frame.SetModalActive(wasModal);
    if (result != IDOK)
        return result;
    // The sheet's OnDestroy filled this during DoModal. It refers into the sheet, which lives
    // until the end of the function.
    const LineStyleRecord& r = sheet.m_result;
    if (!selected.empty()) {
        // Hollow matters only to dash styles; smart lines are always passed 1.
        const int fill = r.styleID <= 0 ? (sheet.m_hollow ? 0 : 1) : 1;
        for (CDrawEntity* entity : selected)
            entity->SetLineStyle(static_cast<signed char>(r.styleID), &r, 0, 1, fill);
        document.SetModifiedFlag(TRUE);
        document.UpdateAllViews(nullptr);
        return result;
    }
    app.SetLineType(static_cast<signed char>(r.styleID));
    app.SetCustomLineStyle(r, r.styleID);
    if (r.styleID > 0) {
        app.SetInlineColor(r.foregroundColor);
        app.SetOutlineColor(r.backgroundColor);
        app.SetLineThickness(float(r.lineThickness));
    } else {
        // The dash width was edited in drawing units, so it is multiplied back: 0.5 with a unit of
        // 10 is stored as 5. The smart thickness above is never divided and goes in as it is.
        app.SetLineThickness(float(r.lineThickness * unit));
        app.SetLineScale(float(r.lineScale));
        // OnApply already reversed the check box into reserved2, so it can serve as the fill flag
        // directly.
        document.SetFillWideLine(r.reserved2);
    }
    return result;
}
