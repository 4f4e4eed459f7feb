// Paste Special: the forms the clipboard's data can take, one a line; OK
// takes the selected one.
#pragma once

#include "platform/cstring.h"
#include "platform/dialog.h"

#include <vector>

class CPasteSpecialDlg : public CDialog {
public:
    static constexpr UINT kTemplate = 30770;
    static constexpr int kList = 7540;

    explicit CPasteSpecialDlg(std::vector<CString> forms, CWnd* parent = nullptr);

    // The chosen form's index after OK; -1 before.
    int GetChoice() const { return m_choice; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    std::vector<CString> m_forms;
    int m_choice = -1;
};
