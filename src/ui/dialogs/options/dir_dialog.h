// The folder chooser: the folder shown, the folders in it (a double click
// goes in, ".." up) and the places to start from. OK gives the folder shown.
#pragma once

#include "platform/dialog.h"

// Template "DIRECTORY", or "DIRECTORY1" with Create New... (a folder made
// in the one shown, which then shows it).
class CKdDirDialog : public CDialog {
public:
    static constexpr int kFolderText = 1088;
    static constexpr int kFolders = 1121;
    static constexpr int kPlaces = 1137;
    static constexpr int kCreateNew = 10680;

    CKdDirDialog(const char* templateName, const CString& startFolder, const CString& title,
        CWnd* parent = nullptr);

    // The folder shown now (while the window is up), or the one OK took;
    // the start folder when the dialog was cancelled. Whole, however long.
    CString GetFolderPath() const;
    // The folder Create New... made last (empty when none was made).
    const CString& GetCreatedFolder() const { return m_created; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void ShowFolder(const CString& folder);
    void OnFolderOpened();
    void OnPlaceChosen();
    void OnCreateNew();

    CString m_templateName;
    CString m_folder;
    CString m_result;
    CString m_title;
    CString m_created;
};

// Template 4374: the name of a new folder in the folder `m_path` names.
class CDirNameDlg : public CDialog {
public:
    static constexpr UINT IDD = 4374;
    explicit CDirNameDlg(CWnd* parent = nullptr);

    CString m_path;
    CString m_name;

protected:
    void DoDataExchange(CDataExchange* dx) override;
};
