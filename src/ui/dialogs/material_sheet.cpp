/*
 * Provides the modeless sheet from which a listed material or texture is applied to the selected
 * shaded objects. CMaterialSamplePage holds what both pages share: the owner-drawn list, the Apply
 * button and double-click, and the walk over the selection. The derived pages fill the list, draw
 * one sample and apply one entry. A list index is the link between these steps: the material page
 * turns it back into a name, the texture page looks it up in m_entries. One sheet is held for the
 * process; closing only hides it, and ToggleMaterialSheet creates, shows or hides it.
 */
#include "ui/dialogs/material_sheet.h"

#include "context/app_context.h"
#include "document/direct_change_step.h"
#include "document/krd_doc.h"
#include "document/material_table.h"
#include "document/shaded_object.h"
#include "entities/entity.h"
#include "geometry/texture_info.h"
#include "platform/cstring_qt.h"
#include "platform/dc.h"
#include "platform/dialog_controls.h"
#include "platform/gdi_objects.h"
#include "platform/sys_colors.h"
#include "raster/dib_image.h"
#include "ui/dialogs/gradient_buttons.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <algorithm>
#include <memory>
#include <set>
#include <string>

namespace {

constexpr WORD kMaterialTextureCommand = 15434;
// The 32-pixel sample plus a margin of 2 above and below.
constexpr int kItemHeight = 36;
constexpr int kSample = 32;
constexpr BYTE kBuiltInOrigin = 255;
constexpr int kBuiltInTextures = 49;

// Holds null until ToggleMaterialSheet first makes a sheet. Returning a reference lets that
// function replace or reset the pointer itself.
std::unique_ptr<CMaterialSheet>& Sheet()
{
    static std::unique_ptr<CMaterialSheet> sheet;
    return sheet;
}

// The built-in texture's picture, from the program's bitmaps; null when
// the program has none for it.
QImage BuiltInTexturePicture(int number)
{
    TextureInfo info;
    if (!GetTextureInfo(number, &info))
        return {};
    // A picture missing from the resources leaves the QImage null, the same answer as for an
    // unknown number.
    return QImage(QStringLiteral(":/tessaly/bitmaps/%1.png").arg(info.bitmapId));
}

} // namespace

// ---- The pages ----

CMaterialSamplePage::CMaterialSamplePage(UINT templateId)
    : CPropertyPage(templateId)
{
    // A larger sheet shows more samples; the buttons stay below them.
    AddFlexItem(IDC_SAMPLES, CQvFlexHorizontal(0, 1), CQvFlexVertical(0, 1));
    AddFlexItem(IDC_APPLY, CQvFlexHorizontal(0, 0), CQvFlexVertical(1, 1));
}

CListBox* CMaterialSamplePage::Samples() const
{
    return dynamic_cast<CListBox*>(GetDlgItem(IDC_SAMPLES));
}

BOOL CMaterialSamplePage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    // FillList is the derived page's. It runs here and not in the constructor because the list box
    // must exist first.
    FillList();
    OnClicked(IDC_APPLY, [this] { ApplyChosen(); });
    OnNotification(IDC_SAMPLES, LBN_DBLCLK, [this] { ApplyChosen(); });
    return TRUE;
}

void CMaterialSamplePage::ApplyChosen()
{
    // Only the page that shows applies.
    if (GetSheet() && GetSheet()->GetActivePage() != this)
        return;
    if (CKrdDoc* document = GetAppContext().GetActiveDocument())
        ApplyToSelection(*document);
}

// Collects the objects first and changes them afterwards. Returns how many were changed, or 0 when
// no sample is chosen or no shaded object is selected.
int CMaterialSamplePage::ApplyToSelection(CKrdDoc& document)
{
    CListBox* list = Samples();
    const int index = list ? list->GetCurSel() : -1;
    if (index < 0)
        return 0;
    std::vector<CEntity*> objects;
    const int count = document.CountSelected();
    for (int n = 1; n <= count; ++n) {
        // Selected objects are counted from 1, and an id is one more than the index GetEntity
        // takes: id 5 is entity 4.
        CEntity* entity = document.GetEntity(document.GetNthSelectedId(n) - 1);
        if (entity && dynamic_cast<ShadedObject*>(entity))
            objects.push_back(entity);
    }
    // Leaves before the step is made, so no step is begun when there is nothing to change.
    if (objects.empty())
        return 0;
    DirectChangeStep step(document, kMaterialTextureCommand);
    for (CEntity* entity : objects) {
        // The step must be told before ApplySample alters the entity, while it still has its old
        // state.
        step.Changing(entity);
        ApplySample(document, entity, index);
    }
    return int(objects.size());
}

void CMaterialSamplePage::OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis)
{
    if (id != IDC_SAMPLES || !mis)
        return CPropertyPage::OnMeasureItem(id, mis);
    mis->itemHeight = kItemHeight;
}

void CMaterialSamplePage::OnDrawItem(int id, LPDRAWITEMSTRUCT dis)
{
    if (id != IDC_SAMPLES || !dis || !dis->pDC)
        return CPropertyPage::OnDrawItem(id, dis);
    // Windows sends -1 for an empty list, where there is no entry to draw.
    if (dis->itemID == UINT(-1))
        return;
    CDC* dc = dis->pDC;
    const CRect cell(dis->rcItem);
    const bool selected = (dis->itemState & ODS_SELECTED) != 0;
    dc->FillSolidRect(&cell, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    // For a row from 36 to 72 the sample runs from 38 to 70.
    const CRect sample(
        cell.left + 2, cell.top + 2, cell.left + 2 + kSample, cell.top + 2 + kSample);
    DrawSample(dc, int(dis->itemID), sample);
    CString name;
    if (CListBox* list = Samples())
        list->GetText(int(dis->itemID), name);
    CRect label(sample.right + 6, cell.top, cell.right, cell.bottom);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    dc->DrawText(name, &label, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
}

CPropPageMaterial::CPropPageMaterial()
    : CMaterialSamplePage(IDD)
{
}

void CPropPageMaterial::FillList()
{
    CListBox* list = Samples();
    if (!list)
        return;
    list->ResetContent();
    std::vector<CString> names;
    for (int i = 0; i < GetMaterialCount(); ++i) {
        MaterialRecord record;
        // Only records whose origin byte is 255 are listed, so a list position is not a material
        // number. Drawing and applying therefore look the material up by name.
        if (!GetMaterialRecord(i, record)
            || record.bytes[MaterialRecord::kOriginByte] != kBuiltInOrigin)
            continue;
        char buffer[MaterialRecord::kNameSize];
        // The CString takes its own copy of the name, which matters because the buffer lasts only
        // for this pass.
        names.emplace_back(GetMaterialName(record, buffer));
    }
    std::sort(names.begin(), names.end(), [](const CString& a, const CString& b) {
        return QString::compare(ToQString(a), ToQString(b), Qt::CaseInsensitive) < 0;
    });
    for (const CString& name : names)
        list->AddString(name);
}

void CPropPageMaterial::DrawSample(CDC* dc, int index, const CRect& rect)
{
    CString name;
    if (CListBox* list = Samples())
        list->GetText(index, name);
    const WORD material = FindMaterialByName(name);
    if (material == kNoMaterial)
        return;
    // The material's colour, lit from the upper left: lighter there, darker
    // towards the lower right.
    const COLORREF colour = GetMaterialColor(material);
    const int r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
    const int bands = 8;
    // Each band starts further right and down but reaches the same lower right corner, so it
    // covers all but a strip of the one before; the order must run from light to dark. In a
    // 32-pixel sample the insets are 0, 2, up to 14.
    for (int k = 0; k < bands; ++k) {
        // The factor falls from 1.15 to 0.65. A component of 255 would reach 293 in the first band
        // and is held at 255; in the last it is 165.
        const double f = 1.15 - 0.5 * k / (bands - 1);
        auto part = [f](int v) { return std::clamp(int(v * f), 0, 255); };
        const int inset = k * rect.Width() / (2 * bands);
        CRect band(rect.left + inset, rect.top + inset, rect.right, rect.bottom);
        // The high byte 2 marks a palette-relative colour, as PALETTERGB does, so a palette device
        // uses its nearest entry instead of dithering.
        dc->FillSolidRect(&band, RGB(part(r), part(g), part(b)) | 0x02000000);
    }
}

void CPropPageMaterial::ApplySample(CKrdDoc& document, CEntity* entity, int index)
{
    CString name;
    if (CListBox* list = Samples())
        list->GetText(index, name);
    document.ApplyMaterialByName(entity, name);
}

CPropPageTexture::CPropPageTexture()
    : CMaterialSamplePage(IDD)
{
    AddFlexItem(IDC_IMPORT, CQvFlexHorizontal(0, 0), CQvFlexVertical(1, 1));
}

BOOL CPropPageTexture::OnInitDialog()
{
    const BOOL result = CMaterialSamplePage::OnInitDialog();
    OnClicked(IDC_IMPORT, [this] { OnImport(); });
    return result;
}

// Rebuilds m_entries and the list together. A number above 0 marks a built-in texture, and 0 a
// picture file known by its name.
void CPropPageTexture::FillList()
{
    CListBox* list = Samples();
    if (!list)
        return;
    list->ResetContent();
    m_entries.clear();
    // The built-in textures the program has pictures of, then the picture
    // files of the user's folder and the program's, each name once.
    for (int number = 1; number <= kBuiltInTextures; ++number) {
        TextureInfo info;
        if (GetTextureInfo(number, &info) && !BuiltInTexturePicture(number).isNull())
            m_entries.push_back({ number, info.name });
    }
    // One set serves both folders, so a name found in the user's folder is not listed again from
    // the program's. Built-in names are not in it, so a file may share a name with a built-in
    // texture and both appear.
    std::set<std::string> seen;
    for (const CString& folder : { UserTextureFolder(), GetAppContext().texture3DFolder }) {
        if (folder.IsEmpty())
            continue;
        for (const QFileInfo& file :
            QDir(ToQString(folder)).entryInfoList(QDir::Files, QDir::Name)) {
            if (file.suffix().toUpper() != "BMP")
                continue;
            const CString bare = BareTextureFileName(FromQString(file.fileName()));
            if (!bare.IsEmpty() && seen.insert(bare.str()).second)
                m_entries.push_back({ 0, bare });
        }
    }
    // The list must show the entries in this order, since its index is used directly in m_entries.
    for (const Entry& entry : m_entries)
        list->AddString(entry.name);
}

void CPropPageTexture::DrawSample(CDC* dc, int index, const CRect& rect)
{
    if (index < 0 || std::size_t(index) >= m_entries.size())
        return;
    const Entry& entry = m_entries[std::size_t(index)];
    if (entry.number > 0) {
        CBitmap bitmap;
        // Scaled to the sample's size so that the pattern brush fills it with exactly one copy.
        if (bitmap.CreateFromImage(
                BuiltInTexturePicture(entry.number).scaled(rect.Width(), rect.Height()))) {
            CBrush brush;
            if (brush.CreatePatternBrush(&bitmap)) {
                // A pattern is laid out from the brush origin, so the origin moves to the sample's
                // corner; otherwise the picture would appear shifted and wrapped. It is put back
                // afterwards for later drawing on the same device context.
                const CPoint origin = dc->SetBrushOrg(rect.left, rect.top);
                dc->FillRect(&rect, &brush);
                dc->SetBrushOrg(origin.x, origin.y);
            }
        }
        return;
    }
    // The file is looked up at each drawing; when it is not found, the row shows only its
    // background and name.
    const CString path = FindTextureFile(entry.name, GetAppContext().texture3DFolder);
    if (path.IsEmpty())
        return;
    CDibImage picture(path);
    if (!picture.IsEmpty())
        picture.Draw(dc, rect);
}

void CPropPageTexture::ApplySample(CKrdDoc& document, CEntity* entity, int index)
{
    if (index < 0 || std::size_t(index) >= m_entries.size())
        return;
    const Entry& entry = m_entries[std::size_t(index)];
    // Built-in textures are applied by number, picture files by name.
    if (entry.number > 0)
        document.ApplyEffectType(entity, entry.number);
    else
        document.ApplyTextureName(entity, entry.name);
}

void CPropPageTexture::OnImport()
{
    CAppContext& app = GetAppContext();
    // Works on a copy, so the stored folder changes only when the import reports success. The list
    // is refilled in either case, which also drops its selection.
    CString folder = app.paths[kTextureDir3D];
    if (ImportPictureToTextureFolder(folder, UserTextureFolder(), FALSE))
        app.paths[kTextureDir3D] = folder;
    FillList();
}

// ---- The sheet ----

CMaterialSheet::CMaterialSheet(CWnd* parent)
    : CQvFlexPropertySheet("Material and Texture", "CMaterialSheet", parent, 0)
{
    // Removes the sheet's own Apply button; each page has one of its own.
    m_psh.dwFlags |= PSH_NOAPPLYNOW;
    AddPage(&m_material);
    AddPage(&m_texture);
}

// Does not call the base class, so the window and its filled lists remain for ToggleMaterialSheet
// to show again.
void CMaterialSheet::OnClose()
{
    ShowWindow(SW_HIDE);
}

// The sheet returned may be hidden; null means that none is held.
CMaterialSheet* GetMaterialSheet()
{
    return Sheet().get();
}

// Hiding also returns the sheet, so a result other than null does not mean that it is visible. The
// parent is used only when a sheet is created.
CMaterialSheet* ToggleMaterialSheet(CWnd* parent)
{
    std::unique_ptr<CMaterialSheet>& sheet = Sheet();
    if (sheet && sheet->GetSafeHwnd() && sheet->IsWindowVisible()) {
        sheet->ShowWindow(SW_HIDE);
        return sheet.get();
    }
    if (sheet && sheet->GetSafeHwnd()) {
        sheet->ShowWindow(SW_SHOW);
        return sheet.get();
    }
    // Reached with no sheet or with one whose window is gone; the assignment then destroys the old
    // object.
    sheet = std::make_unique<CMaterialSheet>(parent);
    if (!sheet->Create(parent)) {
        // Clears the pointer so that the next call tries again from the start.
        sheet.reset();
        return nullptr;
    }
    return sheet.get();
}
