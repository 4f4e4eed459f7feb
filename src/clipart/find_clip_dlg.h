// Find Clip: a keyword (typed or one of the last 20) and a category, or
// "(All Categories)"; Find writes the matching clips into the table of
// "(Results of Last Find)" and ends with OK.
#pragma once

#include "platform/dialog.h"

#include <vector>

class CFindClipDlg : public CDialog {
public:
    static constexpr UINT IDD = 4289;
    static constexpr int IDC_FIND = 7040;
    static constexpr int IDC_RESET = 7070;
    static constexpr int IDC_KEYWORDS = 7071;
    static constexpr int IDC_CATEGORY = 7072;
    static constexpr const char* kAllCategories = "(All Categories)";

    explicit CFindClipDlg(CWnd* parent = nullptr);
    // The keyword as last exchanged goes into the history.
    ~CFindClipDlg() override;

    // The categories offered (the organizer's, in its order).
    std::vector<CString> m_categories;
    CString m_keyword;
    CString m_category;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

private:
    void OnFind();
    void OnReset();
};
