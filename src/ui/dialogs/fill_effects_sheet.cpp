// The Fill Effects sheet, its gradient page and its preview.
#include "ui/dialogs/fill_effects_sheet.h"

#include "context/app_context.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/entity.h"
#include "entities/text_entity.h"
#include "platform/dc.h"
#include "platform/ddx.h"
#include "platform/gdi_objects.h"
#include "platform/resources.h"
#include "platform/sys_colors.h"
#include "raster/gradient_presets.h"
#include "ui/dialogs/gradient_buttons.h"
#include "ui/dialogs/text_art_dlg.h"
#include "ui/framework/color_picker.h"

#include <QAbstractScrollArea>

#include <algorithm>

namespace {

constexpr UINT kFillEffectsCaption = 64409;
// The page areas the page's own controls take, in dialog units.
constexpr RECT kColor1Place { 95, 22, 155, 36 };
constexpr RECT kColor2Place { 165, 22, 225, 36 };
// The angle button and the radial button are both made in this place, and OnMeasureItem sizes the
// variant cells from it; ShowDirectionControls shows one of the three at a time.
constexpr RECT kDirectionPlace { 122, 80, 252, 180 };
constexpr int kDarknessStep = 5;
// Pixels the variant list's frame takes of its width and height.
constexpr int kListFrame = 6;

void FrameCell(CDC* dc, const CRect& r, COLORREF colour)
{
    CBrush brush(colour);
    dc->FrameRect(&r, &brush);
}

} // namespace

// The settings last applied. The constructor starts a new page from them, OnApply writes them
// back, and an edited entity's own fill replaces them in OnInitDialog.
int CGradientPage::s_nShadingStyle = 0;
int CGradientPage::s_nColorType = 1;
COLORREF CGradientPage::s_crColor1 = RGB(255, 255, 255);
COLORREF CGradientPage::s_crColor2 = RGB(0, 0, 255);
int CGradientPage::s_nColorPreset = 0;

// While this is set, the gradient page works on the text art dialog's sample instead of the
// selection. The sheet's constructor sets it; OnDestroy and the destructor clear it.
CTextArtDlg* CShapeFillEffectsPropSheet::s_pTextArtDlg = nullptr;
// Fixed when the sheet is constructed: TRUE makes OnApply change entities, FALSE makes it store
// the current fill settings.
BOOL CShapeFillEffectsPropSheet::s_bApplyToSelection = FALSE;
int CShapeFillEffectsPropSheet::s_nLastPage = 0;

// ---- Targets ----

CEntity* GetFillEffectsEntity()
{
    // The text art sample comes before any selection. Otherwise the first selected entity is
    // taken, and only if it is a closed CDrawEntity; with null the page keeps the settings last
    // applied.
    if (CTextArtDlg* art = CShapeFillEffectsPropSheet::s_pTextArtDlg)
        return art->FindSampleTextEntity();
    CKrdDoc* doc = GetAppContext().GetActiveDocument();
    CEntity* first = doc ? doc->GetFirstSelectedEntity() : nullptr;
    if (first && first->IsKindOf(RUNTIME_CLASS(CDrawEntity)) && first->IsClosed())
        return first;
    return nullptr;
}

// Collects the entities a page should change. The text art sample is the answer for the gradient
// page only; other callers get the selection of the active document. An empty result means there
// is nothing to change.
std::vector<CEntity*> GetFillEffectsTargets(bool gradientPage)
{
    std::vector<CEntity*> targets;
    if (CTextArtDlg* art = CShapeFillEffectsPropSheet::s_pTextArtDlg; art && gradientPage) {
        if (CEntity* sample = art->FindSampleTextEntity())
            targets.push_back(sample);
        return targets;
    }
    CKrdDoc* doc = GetAppContext().GetActiveDocument();
    if (!doc)
        return targets;
    // RunFillEffectsSheet sets this flag; with it, the rest of the selection is left alone.
    if (doc->GetFillEffectsSingle()) {
        if (CEntity* first = doc->GetFirstSelectedEntity())
            targets.push_back(first);
        return targets;
    }
    // The document counts its selection from 1 and answers id + 1.
    const int count = doc->CountSelected();
    // An answer of 8 stands for entity id 7. Ids without an entity are passed over.
    for (int n = 1; n <= count; ++n)
        if (CEntity* e = doc->GetEntity(doc->GetNthSelectedId(n) - 1))
            targets.push_back(e);
    return targets;
}

// ---- CGradientPage ----

CGradientPage::CGradientPage()
    : CPropertyPage(IDD)
    , m_nShadingStyle(s_nShadingStyle)
    , m_nColorType(s_nColorType)
    , m_crColor1(s_crColor1)
    , m_crColor2(s_crColor2)
    , m_nColorPreset(s_nColorPreset)
{
    // The renderers get the addresses of the page's fields rather than their values, so a changed
    // setting needs a new rendering but no new renderer. Samples 0 to 3 are each tied to their own
    // entry of m_variantOf and fill the list; sample 4 follows m_nVariant and fills the preview.
    for (int i = 0; i < kSamples; ++i)
        m_pVariantRenderer[std::size_t(i)]
            = std::make_unique<CGradientRenderer>(&m_crColor1, &m_crColor2, &m_nColorType,
                &m_nShadingStyle, i < 4 ? &m_variantOf[std::size_t(i)] : &m_nVariant, &m_nDarkness,
                &m_nColorPreset, RECT {});
}

CGradientPage::~CGradientPage() = default;

CListBox* CGradientPage::VariantList() const
{
    return dynamic_cast<CListBox*>(GetDlgItem(IDC_VARIANTS));
}

// Needs the page's window, because MapDialogRect converts dialog units by that window. It must run
// before the first UpdateData, whose exchange covers these four buttons.
void CGradientPage::MakeOwnControls()
{
    auto place = [this](RECT r) {
        MapDialogRect(&r);
        return CRect(r);
    };
    m_btnColor1 = std::make_unique<CColorButton>();
    m_btnColor1->Create("", WS_VISIBLE | WS_TABSTOP, place(kColor1Place), this, IDC_COLOR1);
    m_btnColor2 = std::make_unique<CColorButton>();
    m_btnColor2->Create("", WS_VISIBLE | WS_TABSTOP, place(kColor2Place), this, IDC_COLOR2);
    // Both direction buttons use the first entry of m_variantOf, not m_nVariant, so they do not
    // depend on a variant having been chosen.
    m_btnAngle = std::make_unique<CGradAngleButton>(&m_crColor1, &m_crColor2, &m_nColorType,
        &m_nShadingStyle, &m_variantOf[0], &m_nDarkness, &m_nColorPreset);
    m_btnAngle->Create(place(kDirectionPlace), this, IDC_ANGLE);
    m_btnRadial = std::make_unique<CGradRadialButton>(&m_crColor1, &m_crColor2, &m_nColorType,
        &m_nShadingStyle, &m_variantOf[0], &m_nDarkness, &m_nColorPreset, &m_bRadialReverse);
    m_btnRadial->Create(place(kDirectionPlace), this, IDC_RADIAL_CENTER);
}

// Loads the fields from the edited entity, brings them into range, makes the extra controls and
// fills the lists, and only then moves the fields into the controls. The order matters: the
// exchange expects both the controls and their entries to be there.
BOOL CGradientPage::OnInitDialog()
{
    m_editedEntity = GetFillEffectsEntity();
    if (m_editedEntity) {
        const CFillEffect& f = m_editedEntity->GetFillEffect();
        m_crColor1 = f.firstColor;
        m_crColor2 = f.secondColor;
        m_nColorType = f.colorMode;
        m_nShadingStyle = f.gradientStyle;
        // A stored -1 means no variant; the page then opens with the first one selected.
        m_nVariant = f.variant == -1 ? 0 : f.variant;
        m_nDarkness = f.shade;
        m_nColorPreset = f.preset;
        m_nAngle = f.angle;
        m_fRadialX = f.radialX;
        m_fRadialY = f.radialY;
        m_bRadialReverse = f.radialParameter;
    }
    // Style and colour type are positions within radio groups and the preset is a position in the
    // combo box, so a stored value outside the range would match no entry.
    m_nShadingStyle = std::clamp(m_nShadingStyle, 0, 7);
    m_nColorType = std::clamp(m_nColorType, 0, 2);
    m_nColorPreset = std::clamp(m_nColorPreset, 0, kPresetCount - 1);
    m_nDarkness = std::clamp(m_nDarkness, 0, 100);
    MakeOwnControls();
    if (CGradRadialButton* radial = m_btnRadial.get())
        radial->SetReverse(m_bRadialReverse);
    CListBox* list = VariantList();
    if (list) {
        // Two rows of two cells fill the box as it was made.
        CRect r;
        list->GetClientRect(&r);
        // A client width of 206 gives columns of (206 - 6) / 2 = 100. The lower limit of 1 keeps a
        // tiny box from giving zero or negative sizes.
        list->SetColumnWidth(std::max(1, (r.Width() - kListFrame) / 2));
        list->SetItemHeight(0, UINT(std::max(1, (r.Height() - kListFrame) / 2)));
        // The four cells always fit: the box never scrolls sideways.
        if (auto* view = qobject_cast<QAbstractScrollArea*>(list->GetControlWidget()))
            view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The item data is the variant number that OnDrawItem uses to pick the sample.
        for (int i = 0; i < 4; ++i)
            list->SetItemData(list->AddString(""), std::uintptr_t(i));
    }
    // Names are added in preset order, since the exchange takes the position in the box as the
    // preset number.
    if (auto* presets = dynamic_cast<CComboBox*>(GetDlgItem(IDC_PRESETS)))
        for (int i = 0; i < kPresetCount; ++i)
            presets->AddString(LoadStringOr(kFirstPresetNameString + UINT(i), ""));
    if (auto* bar = dynamic_cast<CScrollBar*>(GetDlgItem(IDC_DARKNESS))) {
        bar->SetScrollRange(0, 100);
        bar->SetScrollPos(m_nDarkness);
    }
    CPropertyPage::OnInitDialog();
    UpdateData(FALSE);

    for (int id : { IDC_ONE_COLOR, IDC_TWO_COLORS, IDC_PRESET, IDC_HORIZONTAL, IDC_VERTICAL,
             IDC_DIAGONAL_UP, IDC_DIAGONAL_DOWN, IDC_FROM_CORNER, IDC_REVERSE })
        OnClicked(id, [this] { OnSettingChanged(); });
    OnClicked(IDC_FROM_CENTER, [this] { OnFromCenter(); });
    OnClicked(IDC_CUSTOM_DIRECTION, [this] { OnDirectionStyle(); });
    OnClicked(IDC_RADIAL, [this] { OnDirectionStyle(); });
    OnNotification(IDC_VARIANTS, LBN_SELCHANGE, [this] { OnVariantChanged(); });
    // OnCloseUp does not read the controls itself, so the new preset has to be fetched into the
    // fields first.
    OnNotification(IDC_PRESETS, CBN_SELCHANGE, [this] {
        UpdateData(TRUE);
        OnCloseUp();
    });

    // Fill kind 2 is the gradient. An entity with another kind would be changed by applying even
    // untouched settings, so the page starts out as modified.
    if (m_editedEntity && m_editedEntity->GetFillKind() != 2)
        SetModified(TRUE);
    // Style 5 offers two variants, not four, so the list just filled has to be cut down at once.
    if (m_nShadingStyle == 5)
        OnFromCenter();
    return TRUE;
}

// Runs in both directions: UpdateData(FALSE) shows the fields, UpdateData(TRUE) reads them back.
// The handlers read first and act on the fields afterwards, so a field set in code without its
// control is overwritten by the next read.
void CGradientPage::DoDataExchange(CDataExchange* dx)
{
    DDX_Check(dx, IDC_REVERSE, m_bRadialReverse);
    DDX_LBIndex(dx, IDC_VARIANTS, m_nVariant);
    DDX_Radio(dx, IDC_HORIZONTAL, m_nShadingStyle);
    DDX_Radio(dx, IDC_ONE_COLOR, m_nColorType);
    DDX_CBIndex(dx, IDC_PRESETS, m_nColorPreset);
    // The scroll bar's position is exchanged by hand, with the darkness as its plain value from 0
    // to 100.
    if (auto* bar = dynamic_cast<CScrollBar*>(GetDlgItem(IDC_DARKNESS))) {
        if (dx->m_bSaveAndValidate)
            m_nDarkness = bar->GetScrollPos();
        else
            bar->SetScrollPos(m_nDarkness);
    }
    DDX_ColorButton(dx, IDC_COLOR1, m_crColor1);
    DDX_ColorButton(dx, IDC_COLOR2, m_crColor2);
    DDX_GradAngleButton(dx, IDC_ANGLE, m_nAngle);
    DDX_GradRadialButton(dx, IDC_RADIAL_CENTER, m_fRadialX, m_fRadialY);
}

void CGradientPage::ShowItem(int id, bool show)
{
    if (CWnd* item = GetDlgItem(id))
        item->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

bool CGradientPage::IsItemShown(int id) const
{
    CWnd* item = GetDlgItem(id);
    // Looks at the item's own visible style, so the answer does not depend on whether the page
    // around it is showing.
    return item && (item->GetStyle() & WS_VISIBLE);
}

// Type 0 shows one colour with the darkness bar, type 1 two colours, type 2 the preset list. The
// direction controls are set as well, so one call brings the whole page in line with the fields.
void CGradientPage::ShowColorControls(int colorType)
{
    ShowDirectionControls(m_nShadingStyle);
    for (int id : { IDC_COLOR1_LABEL, IDC_COLOR1 })
        ShowItem(id, colorType == 0 || colorType == 1);
    for (int id : { IDC_DARKNESS, IDC_DARK_LABEL, IDC_LIGHT_LABEL })
        ShowItem(id, colorType == 0);
    for (int id : { IDC_COLOR2_LABEL, IDC_COLOR2 })
        ShowItem(id, colorType == 1);
    for (int id : { IDC_PRESET_LABEL, IDC_PRESETS })
        ShowItem(id, colorType == 2);
}

// Styles 0 to 5 use the variant list and the sheet's preview. Style 6 replaces both with the angle
// button, style 7 with the radial button and its reverse box.
void CGradientPage::ShowDirectionControls(int style)
{
    ShowItem(IDC_ANGLE, style == 6);
    ShowItem(IDC_VARIANTS, style != 6 && style != 7);
    ShowItem(IDC_RADIAL_CENTER, style == 7);
    ShowItem(IDC_REVERSE, style == 7);
    if (auto* sheet = dynamic_cast<CShapeFillEffectsPropSheet*>(GetSheet()))
        sheet->ShowPreview(style == 6 || style == 7 ? SW_HIDE : SW_SHOW);
}

BOOL CGradientPage::OnSetActive()
{
    // Repeated at each activation, because the preview belongs to the sheet and its visibility
    // must fit the style of the page now in front.
    ShowColorControls(m_nColorType);
    return CPropertyPage::OnSetActive();
}

void CGradientPage::UpdatePreview()
{
    if (auto* sheet = dynamic_cast<CShapeFillEffectsPropSheet*>(GetSheet()))
        sheet->UpdatePreview();
}

void CGradientPage::RepaintVariants()
{
    if (CListBox* list = VariantList()) {
        list->Invalidate(FALSE);
        list->UpdateWindow();
    }
}

// The common answer to a changed colour type, style, reverse box or darkness. It reads the
// controls, then refreshes whichever of the three direction controls is showing.
void CGradientPage::OnSettingChanged()
{
    UpdateData(TRUE);
    ShowColorControls(m_nColorType);
    if (IsItemShown(IDC_VARIANTS)) {
        // Samples are kept as bitmaps, so without this the list and the preview would go on
        // showing the old settings.
        InvalidateSamples(0, kSamples - 1);
        CListBox* list = VariantList();
        // A list of two entries was cut down by OnFromCenter. For any other style the last two
        // variants come back and the height is doubled again, for example from 50 to 100.
        if (list && list->GetCount() == 2 && m_nShadingStyle != 5) {
            list->SetItemData(list->AddString(""), 2);
            list->SetItemData(list->AddString(""), 3);
            CRect r;
            list->GetWindowRect(&r);
            ScreenToClient(&r);
            list->MoveWindow(r.left, r.top, r.Width(), r.Height() * 2);
        }
        RepaintVariants();
        UpdatePreview();
    } else if (IsItemShown(IDC_ANGLE)) {
        m_btnAngle->Repaint();
    } else if (IsItemShown(IDC_RADIAL_CENTER)) {
        m_btnRadial->SetReverse(m_bRadialReverse);
        m_btnRadial->Repaint();
    }
    SetModified(TRUE);
}

void CGradientPage::OnFromCenter()
{
    UpdateData(TRUE);
    ShowColorControls(m_nColorType);
    InvalidateSamples(0, kSamples - 1);
    CListBox* list = VariantList();
    // The count guards the halving: calling this again with two entries left changes neither the
    // list nor its height.
    if (list && list->GetCount() > 2) {
        list->ShowWindow(SW_HIDE);
        // The higher index goes first; deleting 2 first would move the last entry down to 2 and
        // leave nothing at 3.
        list->DeleteString(3);
        list->DeleteString(2);
        CRect r;
        list->GetWindowRect(&r);
        ScreenToClient(&r);
        list->MoveWindow(r.left, r.top, r.Width(), r.Height() / 2);
        list->ShowWindow(SW_SHOW);
        // Variants 2 and 3 no longer exist here. With -1 nothing is selected, the preview stays
        // plain and OnApply asks for a choice.
        if (m_nVariant > 1) {
            m_nVariant = -1;
            list->SetCurSel(-1);
        }
    }
    RepaintVariants();
    UpdatePreview();
}

// Serves styles 6 and 7, which hide the variant list. The samples may go stale meanwhile;
// OnSettingChanged or OnFromCenter drops them all when a style with variants is chosen again.
void CGradientPage::OnDirectionStyle()
{
    UpdateData(TRUE);
    ShowDirectionControls(m_nShadingStyle);
    if (m_nShadingStyle == 6 && m_btnAngle)
        m_btnAngle->Repaint();
    if (m_nShadingStyle == 7 && m_btnRadial)
        m_btnRadial->Repaint();
    SetModified(TRUE);
}

void CGradientPage::OnVariantChanged()
{
    UpdateData(TRUE);
    // Only sample 4 follows the chosen variant; the four in the list keep their bitmaps.
    InvalidateSamples(4, 4);
    SetModified(TRUE);
    UpdatePreview();
}

// Redraws from the fields as they are, so callers must run UpdateData(TRUE) beforehand.
void CGradientPage::OnCloseUp()
{
    if (IsItemShown(IDC_VARIANTS)) {
        InvalidateSamples(0, kSamples - 1);
        RepaintVariants();
        UpdatePreview();
    } else if (IsItemShown(IDC_ANGLE)) {
        m_btnAngle->Repaint();
    } else if (IsItemShown(IDC_RADIAL_CENTER)) {
        m_btnRadial->Repaint();
    }
    SetModified(TRUE);
}

// Moves the darkness bar itself and passes messages from other bars on. Codes not listed in the
// switch leave the position alone.
void CGradientPage::OnHScroll(UINT code, UINT pos, CWnd* from)
{
    auto* bar = dynamic_cast<CScrollBar*>(from);
    if (!bar || bar->GetDlgCtrlID() != IDC_DARKNESS)
        return CPropertyPage::OnHScroll(code, pos, from);
    const int now = bar->GetScrollPos();
    int next = now;
    switch (code) {
    case SB_LINELEFT:
    case SB_PAGELEFT:
        // The step shrinks near the ends so that the value stays within 0 to 100: from 3 it goes
        // to 0, and to the right from 98 it goes to 100.
        next = now - std::min(kDarknessStep, now);
        break;
    case SB_LINERIGHT:
    case SB_PAGERIGHT:
        next = now + std::min(kDarknessStep, 100 - now);
        break;
    case SB_THUMBPOSITION:
        next = std::clamp(int(pos), 0, 100);
        break;
    default:
        return;
    }
    if (next == now)
        return;
    m_nDarkness = next;
    // The bar must have the new position before OnSettingChanged, which reads the darkness back
    // from it; otherwise the old value would replace m_nDarkness.
    bar->SetScrollPos(next);
    OnSettingChanged();
}

LRESULT CGradientPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == GetColorPickerMessages().closeUp) {
        UpdateData(TRUE);
        OnCloseUp();
        return 0;
    }
    // The direction buttons report a change here and the page is only marked as modified; their
    // values are read by the next UpdateData(TRUE), at the latest in OnApply.
    if (message == GradAngleChangeMessage() || message == GradRadialChangeMessage()) {
        SetModified(TRUE);
        return 1;
    }
    return CPropertyPage::WindowProc(message, wParam, lParam);
}

void CGradientPage::OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis)
{
    if (id != IDC_VARIANTS || !mis)
        return CPropertyPage::OnMeasureItem(id, mis);
    // Two rows of two cells fill the box inside its frame.
    RECT r = kDirectionPlace;
    // Works from the dialog units of the place, not from the list's real size; OnInitDialog sets
    // the cell size again from the client area.
    MapDialogRect(&r);
    mis->itemWidth = UINT(std::max<LONG>(1, (r.right - r.left - kListFrame) / 2));
    mis->itemHeight = UINT(std::max<LONG>(1, (r.bottom - r.top - kListFrame) / 2));
}

void CGradientPage::OnDrawItem(int id, LPDRAWITEMSTRUCT dis)
{
    if (id != IDC_VARIANTS || !dis || !dis->pDC)
        return CPropertyPage::OnDrawItem(id, dis);
    // An item number of -1 comes from a list without entries, where there is no sample to draw.
    if (dis->itemID == UINT(-1))
        return;
    CDC* dc = dis->pDC;
    CRect cell(dis->rcItem);
    const int item = int(dis->itemData);
    // Items run down the columns: 0 and 1 are the left column, 0 and 2 the top row. One extra
    // pixel towards the middle makes neighbouring frames overlap in a single line.
    if (item == 0 || item == 1)
        cell.right += 1;
    if (item == 0 || item == 2)
        cell.bottom += 1;
    FrameCell(dc, cell, GetSysColor(COLOR_BTNFACE));
    CRect inner = cell;
    inner.DeflateRect(1, 1);
    // Both branches use up the same border, three pixels a side with the outer frame. A sample
    // therefore keeps its size when its cell is selected, and its bitmap can be used again.
    if (dis->itemState & ODS_SELECTED) {
        FrameCell(dc, inner, GetSysColor(COLOR_WINDOWFRAME));
        inner.DeflateRect(1, 1);
        FrameCell(dc, inner, GetSysColor(COLOR_BTNHIGHLIGHT));
    } else {
        dc->Draw3dRect(&inner, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
        inner.DeflateRect(1, 1);
        dc->Draw3dRect(&inner, GetSysColor(COLOR_WINDOWFRAME), GetSysColor(COLOR_BTNFACE));
    }
    inner.DeflateRect(1, 1);
    DrawSample(std::clamp(item, 0, 3), dc, inner);
    if (dis->itemState & ODS_FOCUS)
        dc->DrawFocusRect(&cell);
}

// Renders a sample when it has no bitmap or the wanted size has changed, and otherwise just copies
// the bitmap. Changes of colour or style are not noticed here; InvalidateSamples must be called
// for them.
void CGradientPage::DrawSample(int i, CDC* dc, const CRect& rect)
{
    if (i < 0 || i >= kSamples || !dc || rect.IsRectEmpty())
        return;
    CDibSection& section = m_dibVariant[std::size_t(i)];
    CGradientRenderer& renderer = *m_pVariantRenderer[std::size_t(i)];
    if (!section.IsValid() || section.GetSize() != rect.Size()) {
        // The context was made on the section's DC, so it has to go before the section is created
        // anew.
        renderer.DestroyContext();
        section.Create(rect.Width(), rect.Height(), 32);
        renderer.SetRect(RECT { 0, 0, rect.Width(), rect.Height() });
        if (!section.IsValid() || !renderer.CreateForMemoryDC(section.GetDC()))
            return;
        renderer.Resize(rect.Width(), rect.Height());
        renderer.InitScene();
        renderer.Render();
    }
    dc->BitBlt(rect.left, rect.top, rect.Width(), rect.Height(), section.GetDC(), 0, 0, SRCCOPY);
}

void CGradientPage::InvalidateSamples(int first, int last)
{
    // The range is cut to the samples that exist. For each one the rendering context is released
    // before the bitmap under it, and the next DrawSample builds both again.
    for (int i = std::max(first, 0); i <= std::min(last, kSamples - 1); ++i) {
        m_pVariantRenderer[std::size_t(i)]->DestroyContext();
        m_dibVariant[std::size_t(i)].Reset();
    }
}

// Applies the gradient to the selection, or stores it as the current fill when there was none.
// FALSE means that nothing was applied and the sheet should stay open.
BOOL CGradientPage::OnApply()
{
    CPropertySheet* sheet = GetSheet();
    // Only the page in front applies; a gradient page that is merely present must not overwrite
    // what the other page sets.
    if (sheet && sheet->GetActivePage() != this)
        return TRUE;
    UpdateData(TRUE);
    if (!CShapeFillEffectsPropSheet::s_bApplyToSelection) {
        AppSettings& settings = GetAppContext();
        settings.currentFillMode = 2;
        settings.gradient.shadingStyle = m_nShadingStyle;
        settings.gradient.colorType = m_nColorType;
        settings.gradient.color1 = m_crColor1;
        settings.gradient.color2 = m_crColor2;
        settings.gradient.colorPreset = m_nColorPreset;
        settings.gradient.variantType = m_nVariant;
        settings.gradient.darkness = m_nDarkness;
    } else {
        auto* fillSheet = dynamic_cast<CShapeFillEffectsPropSheet*>(sheet);
        CKrdDoc* doc = fillSheet && fillSheet->GetEditedDocument()
            ? fillSheet->GetEditedDocument()
            : GetAppContext().GetActiveDocument();
        if (!doc)
            return FALSE;
        // Radial needs no variant: its list is not shown.
        if (m_nVariant == -1 && m_nShadingStyle != 6 && m_nShadingStyle != 7) {
            AfxMessageBox("Please select a variant type", MB_OK);
            return FALSE;
        }
        const bool textArt = CShapeFillEffectsPropSheet::s_pTextArtDlg != nullptr;
        for (CEntity* target : GetFillEffectsTargets(true)) {
            // A cookie-cut target is given its present fill name again together with the new kind;
            // for others setting the kind is enough.
            if (target->IsCookieCut())
                target->SetFill(target->GetFillName(), 2);
            else
                target->SetFillKind(2);
            target->SetFillAttributes(m_crColor1, m_crColor2, m_nColorType, m_nShadingStyle,
                m_nVariant, m_nDarkness, m_nColorPreset, m_nAngle, m_fRadialX, m_fRadialY,
                m_bRadialReverse);
            target->InvalidateInViews(nullptr, textArt ? 1 : 0);
        }
        // The text art sample lives in the dialog's own document, so the main document's views and
        // selection are told nothing.
        if (!textArt) {
            doc->UpdateViewWindows();
            doc->OnSelectionChanged(129, nullptr);
        }
    }
    // Reached only after a successful apply, so a refused one leaves the remembered settings as
    // they were.
    s_nShadingStyle = m_nShadingStyle;
    s_nColorType = m_nColorType;
    s_crColor1 = m_crColor1;
    s_crColor2 = m_crColor2;
    s_nColorPreset = m_nColorPreset;
    SetModified(FALSE);
    return TRUE;
}

// ---- Preview ----

void CFillEffectsPreviewWnd::OnPaint()
{
    CPaintDC dc(this);
    CRect r;
    GetClientRect(&r);
    dc.FillSolidRect(&r, GetSysColor(COLOR_BTNFACE));
    FrameCell(&dc, r, GetSysColor(COLOR_WINDOWFRAME));
    CRect inner = r;
    inner.DeflateRect(1, 1);
    // The preview holds no state of its own: it asks the sheet for the page in front and draws
    // that page's sample or picture, or a plain face when there is no variant or no picture name.
    auto* sheet = dynamic_cast<CShapeFillEffectsPropSheet*>(GetParent());
    CPropertyPage* page = sheet ? sheet->GetActivePage() : nullptr;
    if (auto* gradient = dynamic_cast<CGradientPage*>(page)) {
        if (gradient->m_nVariant == -1)
            dc.FillSolidRect(&inner, GetSysColor(COLOR_BTNFACE));
        else
            gradient->DrawSample(4, &dc, inner);
    } else if (auto* picture = dynamic_cast<CPicturePage*>(page)) {
        const CString name = picture->GetSelectedName();
        if (name.IsEmpty())
            dc.FillSolidRect(&inner, GetSysColor(COLOR_BTNFACE));
        else
            CPicturePage::DrawPicture(&dc, name, inner);
    }
}

// ---- CShapeFillEffectsPropSheet ----

CShapeFillEffectsPropSheet::CShapeFillEffectsPropSheet(UINT captionId, CWnd* parent, UINT startPage)
    : CPropertySheet(captionId, parent, startPage)
{
    // Any other parent, null included, gives null here and so the ordinary work on the active
    // document's selection. It has to be set before the lines below, which choose the document by
    // it.
    s_pTextArtDlg = dynamic_cast<CTextArtDlg*>(parent);
    m_document
        = s_pTextArtDlg ? s_pTextArtDlg->GetSampleDocument() : GetAppContext().GetActiveDocument();
    AddPage(&m_pageGradient);
    AddPage(&m_pagePicture);
    s_bApplyToSelection = m_document && m_document->HasSelection();
}

CShapeFillEffectsPropSheet::~CShapeFillEffectsPropSheet()
{
    s_pTextArtDlg = nullptr;
    // Destroyed while the sheet is still whole, because the preview's painting asks its parent for
    // the active page.
    if (m_wndPreview.GetSafeHwnd())
        m_wndPreview.DestroyWindow();
}

BOOL CShapeFillEffectsPropSheet::OnInitDialog()
{
    CRect window;
    GetWindowRect(&window);
    CRect client;
    GetClientRect(&client);
    // Measured before the sheet is widened, so that x from w + 5 to w + 95 lies in the room gained
    // at the right. The preview is 90 by 95 pixels.
    const int w = client.Width(), h = client.Height();
    // Wider by the preview's room, still centred where it was.
    MoveWindow(
        window.left - kPreviewRoom / 2, window.top, window.Width() + kPreviewRoom, window.Height());
    // Must come before SetActivePage: activating the gradient page may hide the preview, and
    // ShowPreview does nothing without a window.
    m_wndPreview.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(w + 5, h - 125, w + 95, h - 30),
        this, IDC_PREVIEW);
    // The remembered index is checked against the pages present and falls back to the first.
    const int start = s_nLastPage >= 0 && s_nLastPage < GetPageCount() ? s_nLastPage : 0;
    return SetActivePage(start);
}

void CShapeFillEffectsPropSheet::OnDestroy()
{
    // Without an active page the index is negative, and the page remembered earlier is kept.
    if (GetActiveIndex() >= 0)
        s_nLastPage = GetActiveIndex();
    s_pTextArtDlg = nullptr;
    CPropertySheet::OnDestroy();
}

void CShapeFillEffectsPropSheet::UpdatePreview()
{
    if (!m_wndPreview.GetSafeHwnd())
        return;
    m_wndPreview.Invalidate(FALSE);
    m_wndPreview.UpdateWindow();
}

void CShapeFillEffectsPropSheet::ShowPreview(int show)
{
    if (m_wndPreview.GetSafeHwnd())
        m_wndPreview.ShowWindow(show);
}

// Runs the sheet on the selection, or on its first entity alone when singleObject is set. The flag
// goes to the document before the sheet exists, as GetFillEffectsTargets reads it from there, and
// it is not reset afterwards.
int RunFillEffectsSheet(CKrdDoc& document, BOOL singleObject)
{
    document.SetFillEffectsSingle(singleObject);
    CShapeFillEffectsPropSheet sheet(kFillEffectsCaption, nullptr, 0);
    return sheet.DoModal();
}
