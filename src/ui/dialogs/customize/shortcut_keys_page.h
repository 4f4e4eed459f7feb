// Shortcut Keys: a page of the Customize window. A key chosen from the New
// Key list, with the Alt, Ctrl and Shift boxes, is bound to a command of the
// program's menus or to a file of the Plexscript, Executable, Macro or Symbol
// category; every change is in force at once and written to the profile (and
// to ZTKEY.SYS with Save as Default). Directory... chooses the folder a file
// category lists its files from.
#pragma once

#include "frame/customize/accel_vector.h"
#include "frame/customize/file_bindings.h"
#include "platform/property_sheet.h"

#include <vector>

class CMainFrame;
class CMenu;

class CShortcutKeysPage : public CPropertyPage {
public:
    static constexpr UINT IDD = 4042;
    explicit CShortcutKeysPage(CMainFrame& frame);

    // The keys of the New Key list, in list order (virtual-key codes).
    static const std::vector<WORD>& NewKeyCodes();

protected:
    BOOL OnInitDialog() override;

private:
    void FillCommandList(CMenu& menu);
    void OnCategory();
    void ShowKeys();
    void UpdateNewKey();
    void Assign();
    void Remove();
    void ResetAll();
    void ChooseDirectory();
    // The table changed: in force, in the profile, and in ZTKEY.SYS with
    // Save as Default.
    void Apply(const vectorACCEL& keys);
    // The key the New Key list and the boxes make (key 0 without a choice).
    ACCEL NewKey() const;
    // The file category chosen, nothing for a menu or the separator line.
    std::optional<FileCategory> ChosenCategory() const;
    // The command or the file's id of the selected line (0 for a file that
    // has none yet, or without a selection).
    WORD SelectedCommand() const;

    CMainFrame& m_frame;
    std::vector<WORD> m_commands; // the Commands lines' ids
    std::vector<CString> m_files; // the Files lines' paths
    vectorACCEL m_current; // the entries under Current Keys
    int m_firstFileCategory = 0;
};
