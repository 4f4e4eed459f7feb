// Paste Special: the list of forms.
#include "view/paste_special_dlg.h"

#include "platform/dialog_controls.h"
#include "platform/resources.h"

#include <utility>

CPasteSpecialDlg::CPasteSpecialDlg(std::vector<CString> forms, CWnd* parent)
    : CDialog(kTemplate, parent)
    , m_forms(std::move(forms))
{
}

// Forms are added in m_forms order, and OnOK uses the list position as the form's index, so the
// two orders must agree.
BOOL CPasteSpecialDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (auto* list = dynamic_cast<CListBox*>(GetDlgItem(kList))) {
        for (const CString& form : m_forms)
            list->AddString(form);
        list->SetCurSel(0);
    }
    return TRUE;
}

void CPasteSpecialDlg::OnOK()
{
    const auto* list = dynamic_cast<CListBox*>(GetDlgItem(kList));
    const int chosen = list ? list->GetCurSel() : -1;
    // Without a valid selection OK does nothing and the dialog stays open, so IDOK comes with a
    // usable choice.
    if (chosen < 0 || chosen >= int(m_forms.size()))
        return;
    m_choice = chosen;
    EndDialog(IDOK);
}
