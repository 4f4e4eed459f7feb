// Property sheets: a window with a row of tabs, one page at a time below
// them, and OK, Cancel and Apply buttons. Each page is a child dialog built
// from its own template, made the first time its tab is chosen.
#pragma once

#include "platform/dialog.h"

#include <memory>
#include <optional>
#include <vector>

class CPropertySheet;

// Buttons and flags of a sheet.
constexpr int IDHELP = 9;
constexpr int ID_APPLY_NOW = 0x3021;
constexpr int AFX_IDC_TAB_CONTROL = 0x3020;
constexpr DWORD PSH_HASHELP = 0x0200;
constexpr DWORD PSH_NOAPPLYNOW = 0x0080;
constexpr int PSBTN_OK = 1;
constexpr int PSBTN_CANCEL = 2;
constexpr int PSBTN_APPLYNOW = 3;
// Wizard sheets: no tabs, the shown page's caption above it, and Back,
// Next (or Finish) and Cancel; SetWizardButtons says which are offered.
constexpr DWORD PSH_WIZARD = 0x0020;
constexpr DWORD PSH_WIZARD97 = 0x01000000;
constexpr int ID_WIZBACK = 0x3023;
constexpr int ID_WIZNEXT = 0x3024;
constexpr int ID_WIZFINISH = 0x3025;
constexpr DWORD PSWIZB_BACK = 0x1;
constexpr DWORD PSWIZB_NEXT = 0x2;
constexpr DWORD PSWIZB_FINISH = 0x4;
constexpr DWORD PSWIZB_DISABLEDFINISH = 0x8;
constexpr int PSBTN_BACK = 10;
constexpr int PSBTN_NEXT = 11;
constexpr int PSBTN_FINISH = 12;

struct PROPSHEETHEADER {
    DWORD dwFlags = 0;
};

class CPropertyPage : public CDialog {
public:
    // `captionId`, when not 0, names the tab's text in the string table;
    // otherwise the template's caption is the tab's text.
    explicit CPropertyPage(UINT templateId, UINT captionId = 0);
    explicit CPropertyPage(const DialogTemplate& pageTemplate);
    ~CPropertyPage() override;

    // The page's tab is being chosen; FALSE keeps the page that was shown.
    // The first time the page shows, OnInitDialog has loaded its data; later
    // times this loads it again.
    virtual BOOL OnSetActive();
    // Another tab is being chosen, or OK or Apply pressed: saves and checks
    // the data; FALSE keeps this page.
    virtual BOOL OnKillActive();
    // Apply or OK: runs OnOK. FALSE stops the sheet from closing and shows
    // this page.
    virtual BOOL OnApply();
    // Cancel: runs OnCancel.
    virtual void OnReset();
    // Cancel pressed while this page shows; FALSE keeps the sheet open.
    virtual BOOL OnQueryCancel();
    // A wizard's Back and Next on this page: 0 goes to the page before or
    // after it, -1 stays, any other value goes to the page of that template.
    virtual LRESULT OnWizardBack();
    virtual LRESULT OnWizardNext();
    // A wizard's Finish on this page: FALSE keeps the sheet open.
    virtual BOOL OnWizardFinish();

    // Marks the page changed (enabling the sheet's Apply button) or not.
    void SetModified(BOOL changed = TRUE);
    BOOL IsModified() const { return m_modified; }
    // The tab's text.
    CString GetCaption() const;
    CPropertySheet* GetSheet() const { return m_sheet; }

protected:
    // A page's OK and Cancel do not end anything by themselves; the sheet
    // calls them from OnApply and OnReset.
    void OnOK() override;
    void OnCancel() override;
    // Enter and Esc typed in the page press the sheet's buttons.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Esc typed where the page itself has the focus (a page without
    // controls) is the sheet's Cancel too.
    void OnKeyDown(UINT nChar, UINT repCnt, UINT flags) override;
    // In a resizable sheet the controls registered with AddFlexItem follow
    // the page's growth.
    void OnSize(UINT type, int cx, int cy) override;

private:
    friend class CPropertySheet;
    BOOL CreatePage(CPropertySheet* sheet, const CRect& area);
    const DialogTemplate* PageTemplate();

    UINT m_captionId = 0;
    std::optional<DialogTemplate> m_pageTemplate;
    CPropertySheet* m_sheet = nullptr;
    bool m_modified = false;
    bool m_firstActive = true;
    // The page's first size, which its controls' places belong to.
    CSize m_baseSize;
};

class CPropertySheet : public CWnd {
public:
    explicit CPropertySheet(UINT captionId, CWnd* parent = nullptr, UINT selectPage = 0);
    explicit CPropertySheet(LPCTSTR caption, CWnd* parent = nullptr, UINT selectPage = 0);
    ~CPropertySheet() override;

    // Pages belong to the caller and must outlive the sheet's window.
    void AddPage(CPropertyPage* page);
    void RemovePage(CPropertyPage* page);
    void RemovePage(int index);
    int GetPageCount() const { return int(m_pages.size()); }
    CPropertyPage* GetPage(int index) const;
    int GetPageIndex(const CPropertyPage* page) const;
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const;
    // Shows that page as its tab would, asking the shown page first.
    BOOL SetActivePage(int index);
    BOOL SetActivePage(CPropertyPage* page);
    void SetTitle(LPCTSTR title);

    // Shows the sheet modal; IDOK or IDCANCEL, or -1 when it cannot be made.
    virtual int DoModal();
    // Makes the sheet modeless and shows it.
    BOOL Create(CWnd* parent = nullptr);
    void EndDialog(int result);
    // Presses one of the sheet's buttons (PSBTN_OK, PSBTN_CANCEL,
    // PSBTN_APPLYNOW; a wizard's PSBTN_BACK, PSBTN_NEXT, PSBTN_FINISH) as a
    // click would.
    BOOL PressButton(int button);
    // A wizard (PSH_WIZARD or PSH_WIZARD97 in m_psh.dwFlags before the
    // window is made): which of Back, Next and Finish the shown page offers
    // (PSWIZB_ flags; Finish takes Next's place). DoModal then ends with
    // ID_WIZFINISH or IDCANCEL.
    bool IsWizard() const;
    void SetWizardButtons(DWORD flags);
    // The row of tabs (null before creation).
    QWidget* GetTabWidget() const;

    PROPSHEETHEADER m_psh;

protected:
    virtual BOOL OnInitDialog();
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Closing the window is Cancel; so is Esc typed where no page control
    // takes it (the sheet, its tabs and buttons).
    void OnClose() override;
    void OnKeyDown(UINT nChar, UINT repCnt, UINT flags) override;
    void OnDestroy() override;
    void OnSize(UINT type, int cx, int cy) override;
    // Made resizable (before the window is made): the sheet never shrinks
    // below its first size and shows a size grip; the tab row and the pages
    // grow with it, the buttons keep to its bottom-right corner; its size
    // and place are kept in the profile under `placementKey`, as a
    // resizable dialog's are ("DlgCtrlID:" + key).
    void MakeResizable(const CString& placementKey);

private:
    friend class CPropertyPage;
    void SetUpResizing();
    void PlaceGrip();
    struct Parts;
    BOOL Build(CWnd* parent, bool modal);
    void BuildTabs(int left, int top, int width, int tabHeight);
    // Switches the shown page; `ask` runs the shown page's OnKillActive first.
    bool Activate(int index);
    void PageChanged();
    bool ApplyAll();
    void OnOKButton();
    void OnCancelButton();
    void OnApplyButton();
    void OnWizardButton(int id);
    // The page of template `id` (the index of a page after the shown one
    // first); -1 when none.
    int PageOfTemplate(LRESULT id) const;

    CString m_caption;
    CWnd* m_parent = nullptr;
    UINT m_startPage = 0;
    std::vector<CPropertyPage*> m_pages;
    std::unique_ptr<Parts> m_parts;
    int m_active = -1;
    int m_result = 0;
    bool m_ended = false;
};

// A property sheet the user resizes, which comes back at its size and place.
class CQvFlexPropertySheet : public CPropertySheet {
public:
    CQvFlexPropertySheet(
        UINT captionId, const CString& placementKey, CWnd* parent = nullptr, UINT selectPage = 0);
    CQvFlexPropertySheet(
        LPCTSTR caption, const CString& placementKey, CWnd* parent = nullptr, UINT selectPage = 0);
};
