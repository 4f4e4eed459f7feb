// Customize Keyboard: keys for the commands of the menus and for files (the
// Plexscript, Executable, Macro and Symbol categories list the files of
// their folders; a key bound to a file runs it as a file command). It edits a copy of
// the main frame's keyboard; Close puts the copy in force, with its key texts
// in the menus, and stores it (profile and ZTKEY.SYS); Esc drops it. Reset
// All gives the program's own keys back at once.
#pragma once

#include "frame/customize/accel_vector.h"
#include "frame/customize/file_bindings.h"
#include "platform/dialog.h"

#include <QKeySequenceEdit>
#include <QPointer>

class CMainFrame;
class CMenu;

class CCustomizeKeyboardDlg : public CDialog {
public:
    static constexpr UINT IDD = 4424;

    explicit CCustomizeKeyboardDlg(CMainFrame& frame, CWnd* parent = nullptr);
    ~CCustomizeKeyboardDlg() override;

    const vectorACCEL& GetWorkingTable() const { return m_working; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    // The files bound in this run lose their binding again.
    void OnCancel() override;

private:
    void FillCommands(CMenu& menu, const CString& prefix);
    void OnCategory();
    void ShowCommandKeys();
    void ShowAssignment();
    void UpdateButtons();
    void Assign();
    void Remove();
    void ResetAll();
    // The key typed into the shortcut field, with FVIRTKEY and FNOINVERT;
    // key 0 when the field is empty or holds no key the table can keep.
    ACCEL GetHotKeyAccel() const;
    WORD SelectedCommand() const;
    // The selected line of a file category: its category and path.
    bool SelectedFile(FileCategory& category, CString& path) const;
    // The entries of the file's ids.
    vectorACCEL FileKeys(FileCategory category, const CString& path) const;
    // The files' ids of the table that no entry uses any more lose their
    // binding.
    void UnbindUnusedFiles() const;

    CMainFrame& m_frame;
    vectorACCEL m_working;
    vectorACCEL m_commandKeys;
    std::vector<CString> m_files; // the lines of a file category
    std::vector<WORD> m_boundThisRun;
    std::vector<WORD> m_fileCommandsBefore;
    QPointer<QKeySequenceEdit> m_hotKey; // the dialog's widget owns it
};

// A menu item's text without its key text and its '&'s.
CString StripMenuText(const CString& text);
// The name of a command for the assignment line: its tip (the string's part
// after its last line break), "commandID <id>" without a string.
CString CommandDisplayName(WORD command);
