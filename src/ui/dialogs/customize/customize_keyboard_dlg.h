// Customize Keyboard: keys for the commands of the menus. It edits a copy of
// the main frame's keyboard; Close puts the copy in force, with its key texts
// in the menus, and stores it (profile and ZTKEY.SYS); Esc drops it. Reset
// All gives the program's own keys back at once.
#pragma once

#include "frame/customize/accel_vector.h"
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

    CMainFrame& m_frame;
    vectorACCEL m_working;
    vectorACCEL m_commandKeys;
    QPointer<QKeySequenceEdit> m_hotKey; // the dialog's widget owns it
};

// A menu item's text without its key text and its '&'s.
CString StripMenuText(const CString& text);
// The name of a command for the assignment line: its tip (the string's part
// after its last line break), "commandID <id>" without a string.
CString CommandDisplayName(WORD command);
