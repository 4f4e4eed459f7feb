// The Clip Art Organizer: the categories of the catalogue on the left, the
// clips of the chosen one as thumbnails on the right (copied from the
// category's preview pages; imported clips and search results drawn from
// their files). Insert, a double click or Enter hands the chosen clip's full
// path to the running command and ends the dialog with OK. In the clip list
// Left and Right step four clips, Up and Down one (wrapping at the ends);
// "Magnify" shows the selected clip drawn from its file in a larger cell over
// the list; the web gallery button opens the program's clip-art gallery page
// in the desktop's browser.
#pragma once

#include "clipart/clip_catalog.h"
#include "platform/dialog.h"

#include <memory>

class CCompoundFileReader;
class CKrdDoc;
class CListBox;
struct CPicture;

class CClipArtOrganizerDlg : public CDialog {
public:
    static constexpr UINT IDD = 30733;
    static constexpr int IDC_CATEGORIES = 7053;
    static constexpr int IDC_CLIPS = 7054;
    static constexpr int IDC_INSERT = 7037;
    static constexpr int IDC_CLOSE = 6744;
    static constexpr int IDC_FIND = 7040;
    static constexpr int IDC_IMPORT = 7044;
    static constexpr int IDC_MAGNIFY = 6228;
    static constexpr int IDC_WEB_GALLERY = 7043;
    static constexpr int IDC_MAGNIFIER = 7078;
    // The web gallery's address (string table).
    static constexpr UINT IDS_WEB_GALLERY = 7043;

    // `document` receives the chosen clip as its command's file path.
    explicit CClipArtOrganizerDlg(CKrdDoc* document, CWnd* parent = nullptr);
    ~CClipArtOrganizerDlg() override;

    // The clip handed over by Insert; empty until then.
    const CString& GetChosenPath() const { return m_chosenPath; }
    // The full path of clip `index` of the shown category.
    CString ClipPath(int index) const;

protected:
    BOOL OnInitDialog() override;
    // Enter: Insert the selected clip.
    void OnOK() override;
    void OnDrawItem(int id, LPDRAWITEMSTRUCT dis) override;
    void OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis) override;

private:
    struct PageSlot;
    class ClipKeys;
    CListBox* Categories() const;
    CListBox* Clips() const;
    void FillCategories();
    void OnCategorySelChange();
    void ShowCategory();
    void OnInsert();
    void OnFind();
    void OnImportClips();
    void OnClipSelChange();
    void OnMagnify();
    void OnWebGallery();
    // The clip list's keys: true when the key was taken.
    bool OnClipKey(int key);
    // Puts the magnifier over the selected clip's cell, inside the list.
    void PositionMagnifier();
    void DrawMagnifier(CDC* dc, RECT rect);
    void DrawWebGalleryButton(CDC* dc, RECT rect);
    // The preview page `page` of the shown category, loaded into the older
    // of two slots when neither holds it; null when it does not read.
    CPicture* Page(int page);
    void DrawCell(CDC* dc, int index, RECT rect, bool selected);

    CKrdDoc* m_document = nullptr;
    CString m_category;
    bool m_search = false;
    // Clips 0 .. m_tableClips - 1 have page cells; the imported ones follow.
    int m_tableClips = 0;
    int m_selectedCategory = -1;
    CString m_chosenPath;
    std::unique_ptr<PageSlot> m_slots[2];
    int m_olderSlot = 0;
    bool m_magnify = false;
    int m_currentClip = -1;
    std::unique_ptr<ClipKeys> m_clipKeys;
    // The packed catalogue while the dialog is open, when there is one.
    std::unique_ptr<CCompoundFileReader> m_catalog;
};
