// The common dialogs: choosing files to open or save (with extra controls
// from a template beside the list), a folder, and a colour.
#pragma once

#include "platform/dialog.h"

#include <vector>

class QFileDialog;

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_SHOWHELP = 0x00000010;
constexpr DWORD OFN_ENABLEHOOK = 0x00000020;
constexpr DWORD OFN_ENABLETEMPLATE = 0x00000040;
constexpr DWORD OFN_NOVALIDATE = 0x00000100;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_CREATEPROMPT = 0x00002000;
constexpr DWORD OFN_EXPLORER = 0x00080000;

// What a file dialog is asked and answers. `lpstrFile`, when the caller
// gives one, holds the first name shown and receives the choice: a full
// path, or with OFN_ALLOWMULTISELECT and several files the folder, a NUL,
// each name and a NUL, and a closing NUL.
struct OPENFILENAME {
    DWORD lStructSize = sizeof(OPENFILENAME);
    HWND hwndOwner = nullptr;
    LPCTSTR lpstrFilter = nullptr; // pairs joined by NULs (the constructor's '|' form is converted)
    DWORD nFilterIndex = 1; // 1-based
    LPTSTR lpstrFile = nullptr;
    DWORD nMaxFile = 0;
    LPCTSTR lpstrInitialDir = nullptr;
    LPCTSTR lpstrTitle = nullptr;
    DWORD Flags = 0;
    LPCTSTR lpstrDefExt = nullptr;
    // With OFN_ENABLETEMPLATE: the template of the extra controls, by name,
    // or by number as MAKEINTRESOURCE gives it.
    LPCTSTR lpTemplateName = nullptr;
};

inline LPCTSTR MAKEINTRESOURCE(UINT id)
{
    return reinterpret_cast<LPCTSTR>(static_cast<std::uintptr_t>(id & 0xFFFF));
}
inline bool IS_INTRESOURCE(LPCTSTR name)
{
    return (reinterpret_cast<std::uintptr_t>(name) >> 16) == 0;
}

// Open and save dialogs. DoModal shows Qt's own (not the desktop's) file
// dialog, so that the extra controls of a template can sit below its list
// and the dialog can be driven by tests; the template's controls belong to
// this CDialog: GetDlgItem, data exchange and the message map work on them,
// and OnInitDialog runs when they are made.
class CFileDialog : public CDialog {
public:
    // `filter` is "Description|*.a;*.b|...|" with '|' between the parts.
    explicit CFileDialog(BOOL openFileDialog, LPCTSTR defExt = nullptr, LPCTSTR fileName = nullptr,
        DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR filter = nullptr,
        CWnd* parent = nullptr);
    ~CFileDialog() override;

    // IDOK or IDCANCEL; -1 when the template cannot be made or a caller's
    // name buffer is too small for the choice.
    int DoModal() override;

    // The chosen file (while the dialog is open: the one selected now).
    CString GetPathName() const;
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFileTitle() const;
    CString GetFolderPath() const;
    // Walks the chosen files.
    POSITION GetStartPosition() const;
    CString GetNextPathName(POSITION& pos) const;
    BOOL GetReadOnlyPref() const { return FALSE; }
    // The extra controls from a template in memory instead of
    // m_ofn.lpTemplateName (OFN_ENABLETEMPLATE is still needed).
    void SetTemplate(const DialogTemplate& extra) { m_extra = extra; }
    // The Qt dialog while it is open (for the code that lays out or drives
    // it), else null.
    QFileDialog* GetFileDialog() const { return m_fileDialog; }

    OPENFILENAME m_ofn;

protected:
    // The dialog is made (GetFileDialog answers) and about to show.
    virtual void OnInitDone();
    // The selection, the folder or the file type changed.
    virtual void OnFileNameChange();
    virtual void OnFolderChange();
    virtual void OnTypeChange();
    // OK with a file chosen: FALSE accepts it, TRUE keeps the dialog open.
    virtual BOOL OnFileNameOK();

private:
    void Finish(const std::vector<CString>& chosen);

    bool m_open;
    CString m_defExt;
    CString m_filter; // the '|' form
    CString m_fileName;
    std::vector<CString> m_chosen;
    CString m_current; // selected while open
    QFileDialog* m_fileDialog = nullptr;
    std::optional<DialogTemplate> m_extra;
};

// The folder choice: a file dialog that shows folders only.
class CFolderDialog {
public:
    explicit CFolderDialog(
        LPCTSTR title = nullptr, LPCTSTR startFolder = nullptr, CWnd* parent = nullptr);
    int DoModal();
    CString GetFolderPath() const { return m_folder; }

private:
    CString m_title;
    CString m_folder;
    CWnd* m_parent;
};

constexpr DWORD CC_RGBINIT = 0x00000001;
constexpr DWORD CC_FULLOPEN = 0x00000002;
constexpr DWORD CC_PREVENTFULLOPEN = 0x00000004;
constexpr DWORD CC_SOLIDCOLOR = 0x00000080;
constexpr DWORD CC_ANYCOLOR = 0x00000100;

struct CHOOSECOLOR {
    DWORD lStructSize = sizeof(CHOOSECOLOR);
    HWND hwndOwner = nullptr;
    COLORREF rgbResult = 0;
    COLORREF* lpCustColors = nullptr; // 16 colours, kept between dialogs
    DWORD Flags = 0;
};

// The colour choice, over Qt's colour dialog.
class CColorDialog {
public:
    explicit CColorDialog(COLORREF initial = 0, DWORD flags = 0, CWnd* parent = nullptr);
    int DoModal();
    COLORREF GetColor() const { return m_cc.rgbResult; }
    void SetCurrentColor(COLORREF color) { m_cc.rgbResult = color; }

    CHOOSECOLOR m_cc;

private:
    CWnd* m_parent;
};
