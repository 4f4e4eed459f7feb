// The Picture page of the Fill Effects sheet: the pictures of the texture
// folder as thumbnails, applied as picture fills.
#include "ui/dialogs/fill_effects_sheet.h"

#include "context/app_context.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "geometry/texture_info.h"
#include "platform/cstring_qt.h"
#include "platform/dc.h"
#include "platform/ddx.h"
#include "platform/resources.h"
#include "platform/sys_colors.h"
#include "raster/dib_image.h"
#include "ui/dialogs/gradient_buttons.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

// Shows the pictures of the user's and the program's texture folders as owner-drawn thumbnails and
// applies the chosen one as a fill. FillList merges both folders into one sorted list of bare
// names, and DrawPicture finds and loads the file behind a name when a cell is painted. A new
// selection marks the page changed and refreshes the sheet's preview. OnApply then writes the name
// and the fill mode either to the application's defaults or to the target entities, depending on a
// flag the sheet's class holds.
CString GetTextureFolder()
{
    // Asked afresh each time: the program folder is the application's
    // setting, and tests give it folders of their own.
    QString base = ToQString(GetAppContext().GetProgramDirectory());
    while (base.endsWith('/') || base.endsWith('\\'))
        base.chop(1);
    return FromQString(base + "/TEXTURE/");
}

CPicturePage::CPicturePage()
    : CPropertyPage(IDD)
{
}

CListBox* CPicturePage::PictureList() const
{
    return dynamic_cast<CListBox*>(GetDlgItem(IDC_PICTURES));
}

// Looks at the files directly in the folder, not in its subfolders. The extension is compared in
// upper case, so photo.Jpg is taken as well.
std::vector<CString> CPicturePage::ListPictureFiles(const CString& folder)
{
    std::vector<CString> names;
    const QDir dir(ToQString(folder));
    for (const QFileInfo& file : dir.entryInfoList(QDir::Files, QDir::Name)) {
        const QString extension = file.suffix().toUpper();
        if (extension != "BMP" && extension != "JPG" && extension != "PNG" && extension != "GIF")
            continue;
        const CString bare = BareTextureName(FromQString(file.fileName()));
        // An empty name means "no picture" to DrawPicture and OnApply, so it must not become a
        // row.
        if (!bare.IsEmpty())
            names.push_back(bare);
    }
    return names;
}

CString CPicturePage::GetSelectedName() const
{
    CListBox* list = PictureList();
    CString name;
    // A negative index means that nothing is selected; the name then stays empty, which is what
    // OnApply tests for.
    if (list && list->GetCurSel() >= 0)
        list->GetText(list->GetCurSel(), name);
    return name;
}

void CPicturePage::DrawPicture(CDC* dc, const CString& name, const CRect& rect)
{
    const CString bare = BareTextureName(name);
    if (!dc || bare.IsEmpty())
        return;
    // The file is looked up and loaded at each call, as the page keeps no images between paints.
    CDibImage picture(FindTextureFile(bare, GetTextureFolder()));
    // A picture that cannot be loaded shows as a plain block in the button colour, so its row
    // stays visible and can still be chosen.
    if (picture.IsEmpty()) {
        dc->FillSolidRect(&rect, GetSysColor(COLOR_BTNFACE));
        return;
    }
    picture.Draw(dc, rect);
}

void CPicturePage::FillList()
{
    CListBox* list = PictureList();
    if (!list)
        return;
    // Emptied first, because FillList also runs after an import and would otherwise add the rows
    // again.
    list->ResetContent();
    // The user's pictures and the program's, each name once.
    std::vector<CString> names = ListPictureFiles(UserTextureFolder());
    for (const CString& name : ListPictureFiles(GetTextureFolder()))
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    // Sorted after merging, since the program's names were appended behind the user's. Brick and
    // Wood with Marble and Wood become Brick, Marble, Wood.
    std::sort(names.begin(), names.end(),
        [](const CString& a, const CString& b) { return a.str() < b.str(); });
    for (const CString& name : names)
        list->AddString(name);
}

BOOL CPicturePage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    // The same width that OnMeasureItem reports, so a column holds exactly one cell.
    if (CListBox* list = PictureList())
        list->SetColumnWidth(kCellWidth);
    FillList();
    OnClicked(IDC_IMPORT, [this] { OnImport(); });
    OnNotification(IDC_PICTURES, LBN_SELCHANGE, [this] {
        SetModified(TRUE);
        // The cast gives null when the page sits in another kind of sheet, and the preview is then
        // skipped.
        if (auto* sheet = dynamic_cast<CShapeFillEffectsPropSheet*>(GetSheet()))
            sheet->UpdatePreview();
    });
    // A double click applies the picture but does not close the sheet.
    OnNotification(IDC_PICTURES, LBN_DBLCLK, [this] { OnApply(); });
    return TRUE;
}

void CPicturePage::DoDataExchange(CDataExchange* dx)
{
    DDX_Check(dx, IDC_REPEAT, m_bRepeat);
}

void CPicturePage::OnImport()
{
    // Works on a copy, so the remembered folder changes only when the import reports success. The
    // list is rebuilt in either case.
    CString folder = GetAppContext().paths[kPicFillDir];
    if (ImportPictureToTextureFolder(folder, UserTextureFolder(), TRUE))
        GetAppContext().paths[kPicFillDir] = folder;
    FillList();
}

void CPicturePage::OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis)
{
    if (id != IDC_PICTURES || !mis)
        return CPropertyPage::OnMeasureItem(id, mis);
    mis->itemWidth = kCellWidth;
    mis->itemHeight = kCellHeight;
}

void CPicturePage::OnDrawItem(int id, LPDRAWITEMSTRUCT dis)
{
    if (id != IDC_PICTURES || !dis || !dis->pDC)
        return CPropertyPage::OnDrawItem(id, dis);
    // Windows sends the item -1 to have the focus drawn in an empty list box; there is no row to
    // paint then.
    if (dis->itemID == UINT(-1))
        return;
    CDC* dc = dis->pDC;
    const CRect cell(dis->rcItem);
    // Fills the whole cell, which also removes the frame of a row that is no longer selected.
    dc->FillSolidRect(&cell, GetSysColor(COLOR_WINDOW));
    CString name;
    if (CListBox* list = PictureList())
        list->GetText(int(dis->itemID), name);
    // Half of the width left over goes to each side. The 2 pixels above the thumbnail leave room
    // for the selection frame.
    const int left = cell.left + (cell.Width() - kThumbnail) / 2;
    const CRect thumb(left, cell.top + 2, left + kThumbnail, cell.top + 2 + kThumbnail);
    DrawPicture(dc, name, thumb);
    if (dis->itemState & ODS_SELECTED) {
        CRect frame = thumb;
        // FrameRect draws a line one pixel wide, so two nested ones, 2 pixels and then 1 pixel
        // outside the thumbnail, make a thicker frame without covering the picture.
        frame.InflateRect(2, 2);
        CBrush highlight(GetSysColor(COLOR_HIGHLIGHT));
        dc->FrameRect(&frame, &highlight);
        frame.DeflateRect(1, 1);
        dc->FrameRect(&frame, &highlight);
    }
    CRect label(cell.left, thumb.bottom + 2, cell.right, cell.bottom);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    dc->DrawText(name, &label, DT_CENTER | DT_SINGLELINE);
}

BOOL CPicturePage::OnApply()
{
    CPropertySheet* sheet = GetSheet();
    // A page that is not in front agrees without doing anything; otherwise its fill could replace
    // the one chosen on the active page.
    if (sheet && sheet->GetActivePage() != this)
        return TRUE;
    // Brings the repeat box into m_bRepeat, which both branches below turn into 101 when checked
    // and 102 when not.
    UpdateData(TRUE);
    const CString name = GetSelectedName();
    if (!CShapeFillEffectsPropSheet::s_bApplyToSelection) {
        // A picture-fill default needs a picture to name.
        if (name.IsEmpty()) {
            AfxMessageBox("Please select a picture from the list control first.", MB_OK);
            return FALSE;
        }
        AppSettings& settings = GetAppContext();
        settings.currentFillMode = m_bRepeat ? 101 : 102;
        settings.fillPictureName = name;
        return TRUE;
    }
    CKrdDoc* doc = GetAppContext().GetActiveDocument();
    if (!doc)
        return FALSE;
    if (name.IsEmpty()) {
        AfxMessageBox("Please select a picture from the list control first.", MB_OK);
        return FALSE;
    }
    for (CEntity* target : GetFillEffectsTargets(false)) {
        // The fill is set before the entity is invalidated, and the views are updated once after
        // the loop rather than for each entity.
        target->SetFill(name, BYTE(m_bRepeat ? 101 : 102));
        target->InvalidateInViews(nullptr, 0);
    }
    doc->UpdateViewWindows();
    doc->OnSelectionChanged(129, nullptr);
    SetModified(FALSE);
    return TRUE;
}
