// The Find Clip dialog.
#include "clipart/find_clip_dlg.h"

#include "clipart/clip_catalog.h"
#include "clipart/clip_find.h"
#include "context/app_context.h"
#include "platform/ddx.h"
#include "platform/dialog_controls.h"
#include "platform/resources.h"

// Runs a clip search from two combo boxes, one for the keyword and one for the category. Opening
// fills them from the shared keyword history and from m_categories, which must be set before the
// dialog runs, and selects the first entries. Find and OK take the same path: the controls are
// read into the members, the category choice becomes a list, and the dialog closes only when the
// search reports kSearched. The destructor hands m_keyword to the history however the dialog
// ended.
CFindClipDlg::CFindClipDlg(CWnd* parent)
    : CDialog(IDD, parent)
{
}

CFindClipDlg::~CFindClipDlg()
{
    RememberKeyword(*GetAppContext().LockKeywordList(), m_keyword);
}

void CFindClipDlg::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_KEYWORDS, m_keyword);
    DDX_Text(dx, IDC_CATEGORY, m_category);
}

BOOL CFindClipDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    auto* keywords = dynamic_cast<CComboBox*>(GetDlgItem(IDC_KEYWORDS));
    auto* categories = dynamic_cast<CComboBox*>(GetDlgItem(IDC_CATEGORY));
    if (!keywords || !categories)
        return TRUE;
    keywords->ResetContent();
    for (const CString& keyword : KeywordsNewestFirst(*GetAppContext().LockKeywordList()))
        keywords->AddString(keyword);
    categories->ResetContent();
    categories->AddString(kAllCategories);
    for (std::size_t i = 0; i < m_categories.size(); ++i) {
        if (i == 0 && m_categories[i] == kSearchCategory)
            continue;
        categories->AddString(m_categories[i]);
    }
    OnReset();
    OnClicked(IDC_FIND, [this] { OnFind(); });
    OnClicked(IDC_RESET, [this] { OnReset(); });
    return TRUE;
}

void CFindClipDlg::OnReset()
{
    if (auto* categories = dynamic_cast<CComboBox*>(GetDlgItem(IDC_CATEGORY)))
        categories->SetCurSel(0);
    // With an empty history the index is -1, which leaves the keyword box without a selection.
    if (auto* keywords = dynamic_cast<CComboBox*>(GetDlgItem(IDC_KEYWORDS)))
        keywords->SetCurSel(keywords->GetCount() > 0 ? 0 : -1);
}

void CFindClipDlg::OnOK()
{
    OnFind();
}

void CFindClipDlg::OnFind()
{
    UpdateData(TRUE);
    std::vector<CString> searched;
    if (m_category == kAllCategories) {
        for (std::size_t i = 0; i < m_categories.size(); ++i) {
            // The search category never serves as a source when all categories are searched;
            // picked by name it goes through the other branch.
            if (m_categories[i] != kSearchCategory)
                searched.push_back(m_categories[i]);
        }
    } else {
        searched.push_back(m_category);
    }
    // A search whose results cannot be kept has been reported: the dialog
    // stays, so that nothing stale is shown as its result.
    if (FindClips(m_keyword, searched) == FindOutcome::kSearched)
        EndDialog(IDOK);
}
