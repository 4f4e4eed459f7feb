// The Spacing Between Characters and Shadow dialogs.
#include "ui/dialogs/text_art_effect_dlgs.h"

#include "context/frame_context.h"
#include "document/entity_walker.h"
#include "document/krd_doc.h"
#include "entities/group.h"
#include "entities/text_entity.h"
#include "geometry/draw_3d_frame.h"
#include "platform/dc.h"
#include "platform/ddx.h"
#include "platform/gdi_objects.h"
#include "platform/resources.h"
#include "platform/sys_colors.h"
#include "platform/win_app.h"
#include "text/text_art_sample.h"
#include "ui/dialogs/text_art_dlg.h"

#include <QImage>

#include <array>
#include <cctype>
#include <charconv>
#include <cstdlib>

namespace {

// Posted when either dialog closes, by OK or by Cancel, while it works on the document's
// selection. When the parent is the Text Art dialog it is not posted, and that dialog stays in
// charge.
constexpr WORD kFinishCommand = 10073;
constexpr int kMostPercent = 500;
constexpr int kMostDistance = 100;
// Runs parallel to kPresetButtons: the index in both is also the radio index held in m_choice, so
// the two arrays and the order of the radio buttons must change together.
constexpr std::array<int, 5> kPresetPercents { 80, 90, 100, 120, 150 };
constexpr std::array<int, 5> kPresetButtons { CSpacingDlg::IDC_VERY_TIGHT, CSpacingDlg::IDC_TIGHT,
    CSpacingDlg::IDC_NORMAL, CSpacingDlg::IDC_LOOSE, CSpacingDlg::IDC_VERY_LOOSE };
// Groups whose members take the shadow one by one.
constexpr int kMemberShadowGroupType = 92;
// The index is the style number, which also becomes the list item's data.
constexpr const char* kStyleNames[CShadowDlg::kStyleCount]
    = { "No Shadow", "Shadow 1", "Shadow 2", "Shadow 3", "Shadow 4", "Shadow 5", "Shadow 6" };

// The percent sign goes in as an argument, so the format string needs no escaped one: 80 gives
// "80%".
CString PercentText(int percent)
{
    CString text;
    text.Format("%d%s", percent, "%");
    return text;
}

void Show(CWnd* dialog, int id, bool shown)
{
    if (CWnd* item = dialog->GetDlgItem(id))
        item->ShowWindow(shown ? SW_SHOW : SW_HIDE);
}

// Invalidates only the extents the entity has at the moment of the call, so a change of size needs
// one call before it and one after.
void InvalidateEntity(CEntity& entity)
{
    CPoint3D box[2];
    entity.GetExtents(box[0], box[1]);
    entity.InvalidateInViews(box, 1);
}

} // namespace

// ---------------------------------------------------------------------------
// Spacing Between Characters

CSpacingDlg::CSpacingDlg(CWnd* parent, CKrdDoc* document)
    : CDialog(IDD, parent)
    , m_textArtDlg(dynamic_cast<CTextArtDlg*>(parent))
    , m_document(document)
{
    // Under the Text Art dialog the start value is the spacing kept for the run, otherwise that of
    // the selected text. With neither, the dialog opens at 100 %.
    float factor = 1.0f;
    if (m_textArtDlg)
        factor = GetTextArtCharSpacing();
    else if (CTextEntity* target = Target())
        factor = target->GetCharacterSpacing();
    const int percent = SpacingPercent(factor);
    m_percentText = PercentText(percent);
    // Custom unless the percentage equals a preset exactly: 120 gives choice 3, while 110 stays
    // custom.
    m_choice = kCustomChoice;
    for (std::size_t i = 0; i < kPresetPercents.size(); ++i)
        if (kPresetPercents[i] == percent)
            m_choice = int(i);

    for (std::size_t i = 0; i < kPresetButtons.size(); ++i)
        OnClicked(kPresetButtons[i], [this, i] { Preset(kPresetPercents[i]); });
    OnNotification(IDC_PERCENT, EN_CHANGE, [this] { OnPercentChanged(); });
    OnNotification(IDC_PERCENT, EN_SETFOCUS, [this] { OnPercentFocus(); });
}

// Reads up to the first character that is not part of a number, so "120%" gives 120 and a lone "%"
// gives 0. A minus sign is kept, which lets the range check refuse "-5%".
int CSpacingDlg::LeadingNumber(const CString& text)
{
    const char* s = text.GetString();
    while (*s == ' ')
        ++s;
    return std::atoi(s);
}

// Looks the selection up anew on each call, and is null without a document or a selected text
// entity, so callers test the result.
CTextEntity* CSpacingDlg::Target() const
{
    if (!m_document)
        return nullptr;
    return dynamic_cast<CTextEntity*>(
        m_document->FindSelectedEntityOfClass(RUNTIME_CLASS(CTextEntity)));
}

BOOL CSpacingDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (auto* spin = dynamic_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_SPIN))) {
        spin->SetRange32(0, kMostPercent);
        spin->SetPos32(LeadingNumber(m_percentText));
    }
    return TRUE;
}

void CSpacingDlg::DoDataExchange(CDataExchange* dx)
{
    DDX_Radio(dx, IDC_VERY_TIGHT, m_choice);
    DDX_Text(dx, IDC_PERCENT, m_percentText);
    // The range is checked on the number in front of the "%", because the field itself holds text.
    // "600%" fails here, which makes UpdateData return FALSE and keeps OnOK from going on.
    if (dx->m_bSaveAndValidate) {
        dx->PrepareEditCtrl(IDC_PERCENT);
        DDV_MinMaxInt(dx, LeadingNumber(m_percentText), 0, kMostPercent);
    }
}

void CSpacingDlg::Preset(int percent)
{
    m_percentText = PercentText(percent);
    // Writing the field raises EN_CHANGE, so OnPercentChanged runs as it does for typed text;
    // "90%" already ends in the sign and is left as it is.
    SetDlgItemText(IDC_PERCENT, m_percentText);
}

void CSpacingDlg::OnPercentFocus()
{
    // The typed text has to be read into the members first, as UpdateData(FALSE) below writes
    // every field back and would otherwise restore an older percentage along with the radio
    // button.
    UpdateData(TRUE);
    if (m_choice != kCustomChoice) {
        m_choice = kCustomChoice;
        UpdateData(FALSE);
    }
}

// The field keeps its "%" at the end; an emptied field reads 0 %.
void CSpacingDlg::OnPercentChanged()
{
    CWnd* field = GetDlgItem(IDC_PERCENT);
    if (!field)
        return;
    CString text;
    field->GetWindowText(text);
    CString fixed = text;
    if (text.IsEmpty() || text == "%")
        fixed = "0%";
    else if (text[text.GetLength() - 1] != '%')
        fixed = text + "%";
    // Written only when it differs. The corrected text ends in "%", so the EN_CHANGE this raises
    // finds nothing more to correct and the notifications come to an end.
    if (fixed != text)
        field->SetWindowText(fixed);
    m_percentText = fixed;
    // Rewriting the field puts the caret at the start, so it is placed again. "0%" gets its 0
    // selected, so that the next digit replaces it; "7%" gets the caret after the 7; a longer text
    // that just gained its "%" gets it before the sign. A value from the spin button is selected
    // whole.
    if (auto* edit = dynamic_cast<CEdit*>(field)) {
        int start = 0;
        int end = 0;
        edit->GetSel(start, end);
        if (m_fromSpin)
            edit->SetSel(0, -1);
        else if (start == 0 && end == 0 && fixed.GetLength() == 2)
            fixed[0] == '0' ? edit->SetSel(0, 1) : edit->SetSel(1, 1);
        else if (fixed != text)
            edit->SetSel(fixed.GetLength() - 1, fixed.GetLength() - 1);
    }
    // The flag counts for one change only; the next typed character must not select the whole
    // field.
    m_fromSpin = false;
}

void CSpacingDlg::OnVScroll(UINT code, UINT pos, CWnd* from)
{
    CDialog::OnVScroll(code, pos, from);
    if (from && from->GetDlgCtrlID() == IDC_SPIN) {
        // Set before the text is written, since the write can already run OnPercentChanged through
        // EN_CHANGE.
        m_fromSpin = true;
        SetDlgItemText(IDC_PERCENT, PercentText(int(pos)));
        OnPercentChanged();
    }
}

void CSpacingDlg::OnOK()
{
    // A refused value keeps the dialog open and changes nothing.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
    // The percentage becomes a factor, 120 giving 1.2; the constructor goes the other way with
    // SpacingPercent.
    const float factor = float(LeadingNumber(m_percentText)) * 0.01f;
    if (m_textArtDlg) {
        // Only the value kept for the run changes here; no entity is touched and no command is
        // posted.
        SetTextArtCharSpacing(factor);
        return;
    }
    if (CTextEntity* target = Target()) {
        // The area is invalidated at the old extents, then again after RecalcExtents at the new
        // ones. Without the first call, text that shrinks would leave its old outline on the
        // screen.
        InvalidateEntity(*target);
        ChangeCharacterSpacing(*target, factor);
        target->RecalcExtents(1, 0);
        InvalidateEntity(*target);
        m_document->SetModifiedFlag();
    }
    GetFrameContext().PostCommand(kFinishCommand, 0);
}

// Nothing has to be undone, because the spacing is not applied before OK.
void CSpacingDlg::OnCancel()
{
    EndDialog(IDCANCEL);
    if (!m_textArtDlg)
        GetFrameContext().PostCommand(kFinishCommand, 0);
}

// ---------------------------------------------------------------------------
// Shadow

CShadowDlg::CShadowDlg(CWnd* parent, CKrdDoc* document)
    : CDialog(IDD, parent)
    , m_textArtDlg(dynamic_cast<CTextArtDlg*>(parent))
    , m_document(document)
{
    // Fills the members before the first data exchange, which copies them into the fields.
    if (CEntity* target = Target()) {
        m_distance = target->GetShadowOffset();
        m_blur = target->GetShadowSoftness();
    }
    OnNotification(IDC_STYLES, LBN_SELCHANGE, [this] { OnStyleChanged(); });
    OnNotification(IDC_DISTANCE, EN_CHANGE, [this] { OnDistanceChanged(); });
}

// Without a selection the style is -1, which counts as not using the distance.
bool CShadowDlg::UsesDistance(int style)
{
    return style == 1 || style == 4 || style == 5;
}

// The sample's text under the Text Art dialog, otherwise the first selected entity of whatever
// class. It can be null, which ApplyShadow accepts.
CEntity* CShadowDlg::Target() const
{
    if (m_textArtDlg)
        return m_textArtDlg->FindSampleTextEntity();
    if (!m_document)
        return nullptr;
    return m_document->GetFirstSelectedEntity();
}

// -1 stands for both a missing list and a list without a selection.
int CShadowDlg::SelectedStyle() const
{
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_STYLES));
    return list ? list->GetCurSel() : -1;
}

BOOL CShadowDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CEntity* target = Target();
    for (int id : { IDC_DISTANCE_SPIN, IDC_BLUR_SPIN })
        if (auto* spin = dynamic_cast<CSpinButtonCtrl*>(GetDlgItem(id)))
            spin->SetRange32(0, kMostDistance);
    if (auto* blur = dynamic_cast<CEdit*>(GetDlgItem(IDC_BLUR)))
        blur->SetReadOnly(TRUE);
    // Keeps the shadow as it was on opening. Style and distance changes act on the object at once,
    // so OnCancel needs these values to go back.
    if (target) {
        m_color = target->GetShadowColor();
        m_initialStyle = target->GetShadowStyle();
        m_initialDistance = target->GetShadowOffset();
        m_initialBlur = target->GetShadowSoftness();
    }
    m_initialColor = m_color;
    if (auto* spin = dynamic_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_DISTANCE_SPIN)))
        spin->SetPos32(m_initialDistance);
    if (auto* spin = dynamic_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_BLUR_SPIN)))
        spin->SetPos32(m_initialBlur);
    if (auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_STYLES))) {
        list->SetItemHeight(0, kStyleItemSize);
        list->SetColumnWidth(kStyleItemSize);
        // SetItemData takes the style as the item's index, which holds only while the list keeps
        // its strings in the order they were added.
        for (int style = 0; style < kStyleCount; ++style) {
            list->AddString(kStyleNames[style]);
            list->SetItemData(style, std::uintptr_t(style));
        }
        // SetCurSel sends no LBN_SELCHANGE, so showing the current style does not apply it again.
        if (target)
            list->SetCurSel(target->GetShadowStyle());
        // One row of the seven pictures, centred where the template put the
        // list.
        CRect place;
        list->GetWindowRect(&place);
        ScreenToClient(&place);
        const CPoint centre = place.CenterPoint();
        const int width = kStyleCount * kStyleItemSize;
        place = CRect(centre.x - width / 2, centre.y - kStyleItemSize / 2,
            centre.x - width / 2 + width, centre.y - kStyleItemSize / 2 + kStyleItemSize);
        place.InflateRect(2, 1);
        list->MoveWindow(&place);
        list->ShowWindow(SW_SHOW);
        list->SetFocus();
    }
    ShowFor(SelectedStyle());
    // FALSE tells the dialog manager that the focus has been set here; TRUE would move it to the
    // first control.
    return FALSE;
}

// Each range check directly follows the exchange of its own field, so a refused value puts the
// focus back on that field.
void CShadowDlg::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_DISTANCE, m_distance);
    DDV_MinMaxInt(dx, m_distance, 0, kMostDistance);
    DDX_Text(dx, IDC_BLUR, m_blur);
    DDV_MinMaxInt(dx, m_blur, 0, kMostDistance);
}

// The distance only for the styles that use it; the blur is never shown.
void CShadowDlg::ShowFor(int style)
{
    const bool distance = UsesDistance(style);
    for (int id : { IDC_DISTANCE_LABEL, IDC_PERCENT_SIGN, IDC_DISTANCE, IDC_DISTANCE_SPIN })
        Show(this, id, distance);
    for (int id : { IDC_BLUR_LABEL, IDC_BLUR, IDC_BLUR_SPIN })
        Show(this, id, false);
}

// A style of -1 leaves the style alone and sets only colour, distance and softness. For a
// cookie-cut object in a group, a real style also goes to the owning group, together with the
// colour.
void CShadowDlg::SetShadow(CEntity* object, int style, int distance, COLORREF color, int blur)
{
    CPoint3D box[2];
    object->GetExtents(box[0], box[1]);
    if (style != -1) {
        if (CGroup* owner = object->GetOwnerGroup(); owner && object->IsCookieCut()) {
            owner->SetShadowStyle(style);
            owner->SetShadowColor(color);
        }
        object->SetShadowStyle(style);
    }
    object->SetShadowColor(color);
    object->SetShadowOffset(distance);
    object->SetShadowSoftness(blur);
    object->InvalidateInViews(box, 1);
}

void CShadowDlg::ApplyShadow(CEntity* object, int style, int distance, COLORREF color, int blur)
{
    if (!object)
        return;
    auto* group = dynamic_cast<CGroup*>(object);
    // The walk needs the document that holds the object: the sample under the Text Art dialog, the
    // user's document otherwise.
    CKrdDoc* document = m_textArtDlg ? m_textArtDlg->GetSampleDocument() : m_document;
    if (group && object->GetTypeCode() == kMemberShadowGroupType && document) {
        // The walker sets up the walk that NextWalkEntity steps through, so it has to stay in
        // scope for the whole loop. The group itself is skipped, and only its members are changed.
        CEntityWalker walk(document, group, FALSE, 0, nullptr);
        while (CEntity* member = document->NextWalkEntity())
            if (member != object)
                SetShadow(member, style, distance, color, blur);
        return;
    }
    SetShadow(object, style, distance, color, blur);
}

// Applies a newly chosen style at once, so the user sees it behind the dialog. Choosing the
// current style again changes nothing, but the distance fields are still shown or hidden to match.
void CShadowDlg::OnStyleChanged()
{
    const int style = SelectedStyle();
    CEntity* target = Target();
    if (target && style >= 0 && style != target->GetShadowStyle())
        ApplyShadow(target, style, m_distance, m_color, m_blur);
    ShowFor(style);
}

void CShadowDlg::OnDistanceChanged()
{
    // Read quietly while the user types (and while the dialog fills its
    // fields): a value that is not a whole number in range waits for OK,
    // which says so.
    CString text;
    GetDlgItemText(IDC_DISTANCE, text);
    text.Trim();
    int distance = 0;
    if (!text.IsEmpty()) {
        // The whole text must be a number: "12a" parses as 12 but stops before the end and is
        // turned away, as is 101 for its range. An empty field counts as 0.
        const std::string digits = text.str();
        const auto [end, error]
            = std::from_chars(digits.data(), digits.data() + digits.size(), distance);
        if (error != std::errc() || end != digits.data() + digits.size() || distance < 0
            || distance > kMostDistance)
            return;
    }
    // Stored even when no style is selected, so that a style chosen later takes this distance.
    m_distance = distance;
    CEntity* target = Target();
    const int style = SelectedStyle();
    if (target && style >= 0 && m_distance != target->GetShadowOffset())
        ApplyShadow(target, style, m_distance, m_color, m_blur);
}

void CShadowDlg::OnVScroll(UINT code, UINT pos, CWnd* from)
{
    CDialog::OnVScroll(code, pos, from);
    // Both spin buttons arrive here. A step that leaves the distance field alone reads the same
    // number again, and the comparison with the object's offset then applies nothing.
    OnDistanceChanged();
}

// A style: its picture on the button face inside a frame, raised, pressed
// while chosen.
void CShadowDlg::OnDrawItem(int id, LPDRAWITEMSTRUCT dis)
{
    if (id != IDC_STYLES || !dis || !dis->pDC)
        return;
    CDC* dc = dis->pDC;
    const CRect rect(dis->rcItem);
    dc->FillSolidRect(&rect, GetSysColor(COLOR_BTNFACE));
    CPen pen;
    pen.CreatePen(PS_SOLID, 2, GetSysColor(COLOR_WINDOWTEXT));
    CPen* oldPen = dc->SelectObject(&pen);
    CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
    dc->Rectangle(rect.left + 1, rect.top + 1, rect.right, rect.bottom);
    // The pen is local, so it must be out of the device context before it is destroyed at the end
    // of the function.
    dc->SelectObject(oldPen);
    if (oldBrush)
        dc->SelectObject(oldBrush);
    const int style = int(dis->itemData);
    if (style >= 0 && style < kStyleCount) {
        const QImage image(
            QStringLiteral(":/tessaly/bitmaps/%1.png").arg(kFirstStylePicture + style));
        CBitmap picture;
        CDC memory;
        // If the picture cannot be loaded or prepared, the item still gets its background and
        // frame.
        if (!image.isNull() && picture.CreateFromImage(image) && memory.CreateCompatibleDC(dc)) {
            CBitmap* old = memory.SelectObject(&picture);
            dc->BitBlt(rect.left + 5, rect.top + 5, kStylePictureSize, kStylePictureSize, &memory,
                0, 0, SRCCOPY);
            memory.SelectObject(old);
        }
    }
    // The focus bit is masked out so that keyboard focus alone does not change the frame; the
    // selected bit remains and gives the pressed look.
    Draw3DFrame(
        dc, rect.left, rect.top, rect.right, rect.bottom, dis->itemState & ~UINT(ODS_FOCUS), 2);
}

void CShadowDlg::OnOK()
{
    // A refused distance keeps the dialog open and changes nothing.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
    // The style was applied when it was chosen, so -1 leaves it and only the checked distance,
    // colour and softness are written.
    ApplyShadow(Target(), -1, m_distance, m_color, m_blur);
    if (!m_textArtDlg)
        GetFrameContext().PostCommand(kFinishCommand, 0);
}

// Cancel gives the object back the shadow it had.
void CShadowDlg::OnCancel()
{
    EndDialog(IDCANCEL);
    ApplyShadow(Target(), m_initialStyle, m_initialDistance, m_initialColor, m_initialBlur);
    if (!m_textArtDlg)
        GetFrameContext().PostCommand(kFinishCommand, 0);
}

int RunSpacingStart(CKrdDoc& document)
{
    CFrameContext& frame = GetFrameContext();
    // Keeps the former modal state and restores it afterwards, so that a call made while another
    // modal state is active does not clear it.
    const BOOL modal = frame.SetModalActive(TRUE);
    CSpacingDlg dialog(AfxGetMainWnd(), &document);
    const int result = dialog.DoModal();
    frame.SetModalActive(modal);
    return result;
}

int RunShadowStart(CKrdDoc& document)
{
    CFrameContext& frame = GetFrameContext();
    const BOOL modal = frame.SetModalActive(TRUE);
    // With the main window as parent rather than the Text Art dialog, the dialog works on the
    // document's selection and posts the finish command when it closes.
    CShadowDlg dialog(AfxGetMainWnd(), &document);
    const int result = dialog.DoModal();
    frame.SetModalActive(modal);
    return result;
}
