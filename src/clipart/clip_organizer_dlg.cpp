// The Clip Art Organizer dialog.
#include "clipart/clip_organizer_dlg.h"

#include "clipart/clip_prepare.h"
#include "clipart/clip_thumbnails.h"
#include "clipart/find_clip_dlg.h"
#include "context/app_context.h"
#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "platform/compound_file.h"
#include "platform/cstring_qt.h"
#include "platform/dc.h"
#include "platform/desktop_open.h"
#include "platform/dialog_controls.h"
#include "platform/file_dialog.h"
#include "platform/gdi_objects.h"
#include "platform/resources.h"
#include "platform/sys_colors.h"
#include "raster/pics.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QListWidget>
#include <QStyle>

#include <map>

namespace {

// The category each drawing showed last, so that the organizer reopens on it.
std::map<const CKrdDoc*, int>& RememberedCategories()
{
    // The map is made at the first call and shared by all organizers, so a choice outlives the
    // dialog that made it. The document pointer serves as a key and is not dereferenced here; a
    // null document has an entry of its own.
    static std::map<const CKrdDoc*, int> categories;
    return categories;
}

// Labels and patterns alternate between the bars, and a double bar ends the string. Upper-case
// patterns are listed beside the lower-case ones so that names match where case counts.
constexpr const char* kImportFilter
    = "All Pictures (*.wmf;*.emf;*.bmp;*.png;*.jpg;*.gif)|*.wmf;*.emf;*.bmp;*.dib;*.png;*.jpg;"
      "*.jpeg;*.gif;*.WMF;*.EMF;*.BMP;*.PNG;*.JPG;*.GIF|All Files (*.*)|*.*||";

// Reading a catalogue runs under the wait cursor.
class WaitCursor {
public:
    // Qt keeps override cursors on a stack, so each one set must be restored once. The destructor
    // does this on early returns too.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    // A copy would restore the cursor a second time.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

// The clip list's keys reach the dialog before the list's own handling.
class CClipArtOrganizerDlg::ClipKeys : public QObject {
public:
    // The filter has no QObject parent; the dialog owns it through m_clipKeys. Qt drops a filter
    // from the watched widget when the filter is destroyed.
    explicit ClipKeys(CClipArtOrganizerDlg* dialog)
        : m_dialog(dialog)
    {
    }
    // Returning true stops the event before the list sees it, and false lets it through.
    // OnClipKey's answer is passed on unchanged, so a key it takes is not handled twice.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        auto* key = static_cast<QKeyEvent*>(event);
        // Alt and Ctrl combinations stay with the list and the dialog. Shift is not tested, so
        // Shift+Left moves like Left.
        if (key->modifiers() & (Qt::AltModifier | Qt::ControlModifier))
            return false;
        return m_dialog->OnClipKey(key->key());
    }

private:
    CClipArtOrganizerDlg* m_dialog;
};

// One cached preview page. Page -1 marks an empty slot; a page number with a null picture means
// that page was tried and did not open, so repaints don't try it again.
struct CClipArtOrganizerDlg::PageSlot {
    // Pictures come from CPics::OpenPicture and must go back through ClosePicture rather than
    // delete.
    struct Close {
        void operator()(CPicture* picture) const { CPics::ClosePicture(picture); }
    };
    int page = -1;
    std::unique_ptr<CPicture, Close> picture;
};

CClipArtOrganizerDlg::CClipArtOrganizerDlg(CKrdDoc* document, CWnd* parent)
    : CDialog(IDD, parent)
    , m_document(document)
{
    // Both slots exist from here on: ShowCategory and Page dereference them without a test.
    for (auto& slot : m_slots)
        slot = std::make_unique<PageSlot>();
    AddFlexItem(7056, CQvFlexHorizontal(0, 1), CQvFlexVertical(0, 1));
    AddFlexItem(IDC_CATEGORIES, CQvFlexHorizontal(0, 0), CQvFlexVertical(0, 1));
    AddFlexItem(IDC_CLIPS, CQvFlexHorizontal(0, 1), CQvFlexVertical(0, 1));
    AddFlexItem(IDC_INSERT, CQvFlexHorizontal(1, 1), CQvFlexVertical(0, 0));
    AddFlexItem(IDC_CLOSE, CQvFlexHorizontal(1, 1), CQvFlexVertical(0, 0));
    AddFlexItem(IDC_FIND, CQvFlexHorizontal(1, 1), CQvFlexVertical(1, 1));
    AddFlexItem(IDC_IMPORT, CQvFlexHorizontal(1, 1), CQvFlexVertical(1, 1));
    AddFlexItem(IDC_MAGNIFY, CQvFlexHorizontal(1, 1), CQvFlexVertical(1, 1));
    AddFlexItem(IDC_WEB_GALLERY, CQvFlexHorizontal(1, 1), CQvFlexVertical(1, 1));
}

// Defaulted here and not in the header, because the unique_ptr members need PageSlot, ClipKeys and
// CCompoundFileReader to be complete types when they delete them.
CClipArtOrganizerDlg::~CClipArtOrganizerDlg() = default;

CListBox* CClipArtOrganizerDlg::Categories() const
{
    // The result is null when the control is missing or is not a list box, so callers test it
    // before use.
    return dynamic_cast<CListBox*>(GetDlgItem(IDC_CATEGORIES));
}

CListBox* CClipArtOrganizerDlg::Clips() const
{
    return dynamic_cast<CListBox*>(GetDlgItem(IDC_CLIPS));
}

BOOL CClipArtOrganizerDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (CListBox* clips = Clips()) {
        // DrawCell cuts cells out of the preview pages with these same two constants, so a change
        // here must hold for the prepared pages as well.
        clips->SetItemHeight(0, kClipCellHeight);
        clips->SetColumnWidth(kClipCellWidth);
        if (QWidget* list = clips->GetControlWidget()) {
            m_clipKeys = std::make_unique<ClipKeys>(this);
            list->installEventFilter(m_clipKeys.get());
        }
    }
    OnClicked(IDC_INSERT, [this] { OnInsert(); });
    OnClicked(IDC_CLOSE, [this] { EndDialog(IDCANCEL); });
    OnClicked(IDC_FIND, [this] { OnFind(); });
    OnClicked(IDC_IMPORT, [this] { OnImportClips(); });
    OnNotification(IDC_CATEGORIES, LBN_SELCHANGE, [this] { OnCategorySelChange(); });
    OnNotification(IDC_CLIPS, LBN_DBLCLK, [this] { OnInsert(); });
    OnNotification(IDC_CLIPS, LBN_SELCHANGE, [this] { OnClipSelChange(); });
    OnClicked(IDC_MAGNIFY, [this] { OnMagnify(); });
    OnClicked(IDC_WEB_GALLERY, [this] { OnWebGallery(); });
    // FillCategories must come first: ShowCategory reads the row it selects and the packed
    // catalogue it opens.
    FillCategories();
    ShowCategory();
    return TRUE;
}

void CClipArtOrganizerDlg::FillCategories()
{
    CListBox* list = Categories();
    if (!list)
        return;
    // The catalogue follows the clip-art folder: new categories and changed
    // ones are prepared as the organizer opens.
    {
        WaitCursor wait;
        RefreshCatalogue();
    }
    // The search results, when a table of them exists, take row 0 ahead of the categories. OnFind
    // looks for them there.
    if (QFileInfo::exists(ToQString(GetSearchTablePath())))
        list->AddString(kSearchCategory);
    std::vector<CString> categories;
    // The packed catalogue when it is there and reads, else the text forms.
    m_catalog = std::make_unique<CCompoundFileReader>();
    if (!m_catalog->Open(GetClipArtCatalogFile().GetString())
        || !ReadCategoryListStream(*m_catalog, categories)) {
        // Closing the reader makes ShowCategory's IsOpen test fail, so the clip tables then come
        // from the text files too. Clearing the names drops what a broken read may have left.
        m_catalog->Close();
        categories.clear();
        ReadCategoryListFile(categories);
    }
    for (const CString& category : categories)
        list->AddString(category);
    const int count = list->GetCount();
    if (count == 0)
        return;
    // The remembered row may no longer fit the list, so it is checked before use. If it now holds
    // the search results, row 1 is taken instead; when the search row is the only one, 1 is out of
    // range and the next check brings it back to 0.
    int index = 0;
    if (auto found = RememberedCategories().find(m_document); found != RememberedCategories().end())
        index = found->second;
    CString text;
    if (index >= 0 && index < count) {
        list->GetText(index, text);
        if (text == kSearchCategory)
            index = 1;
    }
    if (index < 0 || index >= count)
        index = 0;
    list->SetCurSel(index);
    // Recorded so that OnCategorySelChange ignores a notification for the row already shown.
    m_selectedCategory = index;
}

void CClipArtOrganizerDlg::OnCategorySelChange()
{
    CListBox* list = Categories();
    // Showing the same row again would lose the clip selection and the loaded pages for nothing.
    if (!list || list->GetCurSel() == m_selectedCategory || list->GetCurSel() < 0)
        return;
    m_selectedCategory = list->GetCurSel();
    ShowCategory();
}

// Drops everything that belongs to the old category, then fills the clip list: first the table's
// clips in table order, then the imported ones. That order ties a row number to its preview cell,
// so the list must not be sorted or have rows inserted among the table's clips.
void CClipArtOrganizerDlg::ShowCategory()
{
    CListBox* clips = Clips();
    CListBox* categories = Categories();
    if (!clips || !categories)
        return;
    clips->ResetContent();
    // With -1 here, the first clip selected in the new category counts as a change in
    // OnClipSelChange.
    m_currentClip = -1;
    if (CWnd* magnifier = GetDlgItem(IDC_MAGNIFIER))
        magnifier->ShowWindow(SW_HIDE);
    // Page compares page numbers alone, so a slot left filled would show page 0 of the old
    // category as page 0 of the new one.
    for (auto& slot : m_slots) {
        slot->page = -1;
        slot->picture.reset();
    }
    // These values stand if no row is selected; the empty category name then keeps OnImportClips
    // from copying anything.
    m_tableClips = 0;
    m_category.Empty();
    const int selected = categories->GetCurSel();
    if (selected < 0)
        return;
    // The row number is kept, not the name, which is why FillCategories checks its range when it
    // reads it back.
    RememberedCategories()[m_document] = selected;
    categories->GetText(selected, m_category);
    m_search = m_category == kSearchCategory;
    WaitCursor wait;
    ClipTable table;
    CCompoundFileReader packed;
    // The tests run left to right, so the .stg file is opened only for a real category with the
    // packed catalogue open. A category "Birds" is looked for as Birds/Birds.stg under the
    // catalogue folder.
    const bool fromPacked = !m_search && m_catalog && m_catalog->IsOpen()
        && packed.Open(
            (GetClipArtCatalogFolder() + m_category + "/" + m_category + ".stg").GetString())
        && ReadClipTableStream(packed, m_category, table);
    if (!fromPacked)
        ReadClipTableFile(MakeCategoryFilePath(m_category, false), table);
    for (const CString& clip : table.clips)
        clips->AddString(clip);
    // Search results carry their own paths and have no folder to list. m_tableClips stays 0, so
    // DrawCell draws each of them from its file.
    if (m_search)
        return;
    m_tableClips = int(table.clips.size());
    // Imported clips, metafiles and pictures alike.
    for (const CString& name :
        ListClipFolder(GetClipArtCatalogFolder() + m_category, FolderEntries::kFiles, false)) {
        // The category's table and preview pages are written to this same folder, so names are
        // tested before they are listed.
        if (IsClipMetafileName(name) || IsClipPictureName(name))
            clips->AddString(name);
    }
}

// An empty result means there is no such clip, and OnInsert relies on that. Search rows already
// hold the path to use, while other rows hold a bare file name that needs its folder.
CString CClipArtOrganizerDlg::ClipPath(int index) const
{
    CListBox* clips = Clips();
    CString text;
    if (!clips || index < 0 || index >= clips->GetCount())
        return text;
    clips->GetText(index, text);
    if (m_search || text.IsEmpty())
        return text;
    // With 250 table clips, row 249 is the last one from the source folder and row 250 is the
    // first import, kept in the catalogue folder.
    if (index >= m_tableClips)
        return GetClipArtCatalogFolder() + m_category + "/" + text;
    return GetClipArtSourceFolder() + m_category + "/" + text;
}

void CClipArtOrganizerDlg::OnOK()
{
    // The base class is not called, since OnInsert ends the dialog itself with the fitting result.
    OnInsert();
}

void CClipArtOrganizerDlg::OnInsert()
{
    CListBox* clips = Clips();
    const int index = clips ? clips->GetCurSel() : -1;
    const CString path = ClipPath(index);
    // With no clip selected or its file gone, the dialog ends as cancelled and m_chosenPath stays
    // empty.
    if (path.IsEmpty() || !CheckClipFileExists(path)) {
        EndDialog(IDCANCEL);
        return;
    }
    m_chosenPath = path;
    if (m_document)
        m_document->SetCommandFilePath(path);
    EndDialog(IDOK);
}

void CClipArtOrganizerDlg::OnFind()
{
    CListBox* categories = Categories();
    if (!categories)
        return;
    CFindClipDlg find(this);
    for (int i = 0; i < categories->GetCount(); ++i) {
        CString name;
        categories->GetText(i, name);
        find.m_categories.push_back(name);
    }
    // SetModalActive hands back the earlier state, which is restored afterwards so that the
    // organizer's own modal state survives the nested dialog.
    const BOOL wasModal = GetFrameContext().SetModalActive(TRUE);
    const int result = find.DoModal();
    GetFrameContext().SetModalActive(wasModal);
    if (result != IDOK)
        return;
    CString top;
    if (categories->GetCount() > 0)
        categories->GetText(0, top);
    // The search row is added only once. An empty list leaves `top` empty, so the row is inserted
    // then as well.
    if (top != kSearchCategory)
        categories->InsertString(0, kSearchCategory);
    categories->SetCurSel(0);
    m_selectedCategory = 0;
    // Called directly because a repeated search may leave row 0 selected as before, and
    // OnCategorySelChange would skip it although the results are new.
    ShowCategory();
}

void CClipArtOrganizerDlg::OnImportClips()
{
    CFileDialog dialog(
        TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, kImportFilter, this);
    const CString folder = GetAppContext().GetBmpDir();
    if (!folder.IsEmpty())
        dialog.m_ofn.lpstrInitialDir = folder;
    dialog.m_ofn.lpstrTitle = "Load Image File";
    // Imports need a real category to go into; search results have no folder of their own.
    if (dialog.DoModal() != IDOK || m_category.IsEmpty() || m_search)
        return;
    const CString chosen = dialog.GetPathName();
    CListBox* clips = Clips();
    if (chosen.IsEmpty() || !clips)
        return;
    const QString target = ToQString(GetClipArtCatalogFolder() + m_category);
    QDir().mkpath(target);
    const QString name = QFileInfo(ToQString(chosen)).fileName();
    const QString copy = target + "/" + name;
    const bool existed = QFileInfo::exists(copy);
    if (existed) {
        // The search begins after the row given, so m_tableClips - 1 starts it at the first
        // import: 249 for 250 table clips, and -1, the top of the list, when there are none. An
        // import is thus found before a table clip of the same name.
        const int at = clips->FindStringExact(m_tableClips - 1, FromQString(name));
        if (at >= 0)
            clips->SetCurSel(at);
        return;
    }
    // The new name goes behind the table's clips, where ClipPath looks in the catalogue folder. A
    // failed copy leaves the list as it was.
    if (QFile::copy(ToQString(chosen), copy))
        clips->SetCurSel(clips->AddString(FromQString(name)));
}

// The slot owns the returned picture, which lasts until that slot is refilled or ShowCategory
// empties it, so callers use it at once and don't close it.
CPicture* CClipArtOrganizerDlg::Page(int page)
{
    for (auto& slot : m_slots) {
        if (slot->page == page)
            return slot->picture.get();
    }
    PageSlot& slot = *m_slots[std::size_t(m_olderSlot)];
    // The slots are replaced in the order they were loaded: page 0 goes to slot 0, page 1 to slot
    // 1 and page 2 back to slot 0. Two neighbouring pages can therefore stay loaded while the list
    // shows the seam between them.
    m_olderSlot = 1 - m_olderSlot;
    slot.page = page;
    const CString path
        = MakePreviewPagePath(page, m_category, GetClipArtCatalogFolder() + m_category);
    slot.picture.reset(CPics::OpenPicture(path.GetString()));
    return slot.picture.get();
}

void CClipArtOrganizerDlg::DrawCell(CDC* dc, int index, RECT rect, bool selected)
{
    // The frame call shrinks `rect` by one pixel on each side; the source rectangle below starts
    // one pixel into the page cell to match.
    DrawClipCellFrame(dc, rect, selected, CellLook::kFlat);
    if (!m_search && index < m_tableClips) {
        // With 200 clips a page and ten a column, clip 437 is on page 2 at position 37: column 3,
        // row 7. At 86 pixels a column its cell starts at x = 258.
        const int position = index % kClipsPerPage;
        CPicture* page = Page(index / kClipsPerPage);
        if (page) {
            const int x = position / kClipCellsPerColumn * kClipCellWidth;
            const int y = position % kClipCellsPerColumn * kClipCellHeight;
            // The source has the same size as the target, so the thumbnail is copied without
            // scaling.
            const RECT source { x + 1, y + 1, x + 1 + rect.right - rect.left,
                y + 1 + rect.bottom - rect.top };
            CPics::DisplayPicturePart(page, dc, rect, source);
            return;
        }
    }
    // Search results, imports and clips whose page does not open are drawn from their own files.
    DrawClipThumbnail(ClipPath(index), dc, rect);
}

void CClipArtOrganizerDlg::OnClipSelChange()
{
    CListBox* clips = Clips();
    CWnd* magnifier = GetDlgItem(IDC_MAGNIFIER);
    if (!clips || !magnifier)
        return;
    m_magnify = IsDlgButtonChecked(IDC_MAGNIFY) == BST_CHECKED;
    const int selected = clips->GetCurSel();
    const bool changed = selected != m_currentClip;
    // Recorded even when the magnifier is off, so that the next call compares against the row last
    // seen.
    m_currentClip = selected;
    if (!changed)
        return;
    if (m_magnify && selected >= 0) {
        PositionMagnifier();
        magnifier->Invalidate();
        magnifier->ShowWindow(SW_SHOW);
    } else {
        magnifier->ShowWindow(SW_HIDE);
    }
}

void CClipArtOrganizerDlg::OnMagnify()
{
    CListBox* clips = Clips();
    CWnd* magnifier = GetDlgItem(IDC_MAGNIFIER);
    const bool on = IsDlgButtonChecked(IDC_MAGNIFY) == BST_CHECKED;
    const bool changed = on != m_magnify;
    // Stored before the early return, so DrawMagnifier and OnClipKey follow the check box even
    // when there is nothing to show or hide.
    m_magnify = on;
    if (!clips || !magnifier || !changed)
        return;
    if (on && clips->GetCurSel() >= 0) {
        PositionMagnifier();
        magnifier->Invalidate();
        magnifier->ShowWindow(SW_SHOW);
    } else {
        magnifier->ShowWindow(SW_HIDE);
    }
}

// Works out the next row and selects it itself; true keeps the list from moving a second time.
// With ten clips, Right from row 7 stays put because row 11 does not exist, while Down from row 9
// wraps to 0 and Up from row 0 wraps to 9. With nothing selected (-1), Down goes to row 0 and Up
// to the last.
bool CClipArtOrganizerDlg::OnClipKey(int key)
{
    CListBox* clips = Clips();
    if (!clips)
        return false;
    const int count = clips->GetCount();
    const int current = clips->GetCurSel();
    int next = current;
    switch (key) {
    case Qt::Key_Space:
    case Qt::Key_Delete:
        // The selection stays.
        return true;
    case Qt::Key_Left:
        if (current >= 4)
            next = current - 4;
        break;
    case Qt::Key_Right:
        if (current + 4 <= count - 1)
            next = current + 4;
        break;
    case Qt::Key_Up:
        next = current <= 0 ? count - 1 : current - 1;
        break;
    case Qt::Key_Down:
        next = current >= count - 1 ? 0 : current + 1;
        break;
    default:
        // Enter, Esc and the rest go on to the list and the dialog.
        return false;
    }
    // In an empty list Down would have worked out row 0, which does not exist.
    if (count == 0)
        return true;
    if (next != current)
        clips->SetCurSel(next);
    // A magnifier that is up follows the selection.
    m_currentClip = next;
    if (m_magnify && next >= 0) {
        if (CWnd* magnifier = GetDlgItem(IDC_MAGNIFIER)) {
            PositionMagnifier();
            magnifier->Invalidate();
        }
    }
    return true;
}

void CClipArtOrganizerDlg::PositionMagnifier()
{
    CListBox* clips = Clips();
    CWnd* magnifier = GetDlgItem(IDC_MAGNIFIER);
    auto* list = clips ? qobject_cast<QListWidget*>(clips->GetControlWidget()) : nullptr;
    const int selected = clips ? clips->GetCurSel() : -1;
    // visualItemRect needs a real item, so a missing one ends the move here.
    if (!list || !magnifier || selected < 0 || !list->item(selected))
        return;
    // The centre of the selected cell, in the dialog's client coordinates.
    const QPoint centre
        = list->viewport()->mapToGlobal(list->visualItemRect(list->item(selected)).center());
    POINT at { centre.x(), centre.y() };
    ScreenToClient(&at);
    CRect box;
    magnifier->GetWindowRect(&box);
    const int width = box.Width();
    const int height = box.Height();
    CRect inside;
    clips->GetWindowRect(&inside);
    ScreenToClient(&inside);
    const int scrollBar = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    int x = at.x - width / 2;
    int y = at.y - height / 2;
    // The upper limits are applied last, so they win if the magnifier does not fit. For a list
    // from 100 to 500, a width of 120 and a cell centre at 110, x goes from 50 to 98, and the
    // right limit of 375 leaves it there.
    x = std::max(x, int(inside.left) - 2);
    y = std::max(y, int(inside.top) + 5);
    x = std::min(x, int(inside.right) - width - 5);
    // Leaves the height of a scroll bar free at the bottom of the list.
    y = std::min(y, int(inside.bottom) - height + 2 - scrollBar);
    magnifier->MoveWindow(x, y, width, height);
    // The widget goes to the top of its siblings, or the list could cover it.
    if (QWidget* widget = magnifier->GetWidget())
        widget->raise();
}

void CClipArtOrganizerDlg::DrawMagnifier(CDC* dc, RECT rect)
{
    CListBox* clips = Clips();
    const int selected = clips ? clips->GetCurSel() : -1;
    if (!m_magnify || selected < 0)
        return;
    // The frame call narrows `rect` to the raised face, and the thumbnail is then fitted inside
    // that.
    DrawClipCellFrame(dc, rect, false, CellLook::kRaised);
    DrawClipThumbnail(ClipPath(selected), dc, rect);
}

void CClipArtOrganizerDlg::DrawWebGalleryButton(CDC* dc, RECT rect)
{
    dc->FillSolidRect(&rect, GetSysColor(COLOR_BTNFACE));
    const QImage picture(QStringLiteral(":/tessaly/bitmaps/4286.png"));
    CBitmap bitmap;
    // Without the picture the button still gets its face and border.
    if (!picture.isNull() && bitmap.CreateFromImage(picture)) {
        CDC memory;
        memory.CreateCompatibleDC(dc);
        CBitmap* old = memory.SelectObject(&bitmap);
        dc->SetStretchBltMode(HALFTONE);
        dc->StretchBlt(rect.left + 1, rect.top + 1, rect.right - rect.left - 2,
            rect.bottom - rect.top - 2, &memory, 0, 0, picture.width(), picture.height(), SRCCOPY);
        // The old bitmap goes back in before `bitmap` is destroyed, as a GDI bitmap should not be
        // deleted while selected.
        memory.SelectObject(old);
    }
    dc->Draw3dRect(&rect, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
}

void CClipArtOrganizerDlg::OnWebGallery()
{
    // The address is the program's own, never one a catalogue names.
    CString address;
    // The steps stop at the first that fails, and any failure ends in the same message.
    if (!LoadString(IDS_WEB_GALLERY, address) || address.IsEmpty()
        || !OpenWithDefaultProgram(address.str()))
        AfxMessageBox("Could not open the clip-art web gallery.", MB_OK | MB_ICONEXCLAMATION);
}

void CClipArtOrganizerDlg::OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis)
{
    if (id != IDC_CLIPS || !mis)
        return CDialog::OnMeasureItem(id, mis);
    mis->itemWidth = kClipCellWidth;
    mis->itemHeight = kClipCellHeight;
}

void CClipArtOrganizerDlg::OnDrawItem(int id, LPDRAWITEMSTRUCT dis)
{
    if (id == IDC_MAGNIFIER && dis && dis->pDC)
        return DrawMagnifier(dis->pDC, dis->rcItem);
    if (id == IDC_WEB_GALLERY && dis && dis->pDC)
        return DrawWebGalleryButton(dis->pDC, dis->rcItem);
    if (id != IDC_CLIPS || !dis || !dis->pDC)
        return CDialog::OnDrawItem(id, dis);
    // An item number of -1 comes when there is no item to draw, as in an empty list box.
    if (dis->itemID == UINT(-1))
        return;
    DrawCell(dis->pDC, int(dis->itemID), dis->rcItem, dis->itemState & ODS_SELECTED);
}
