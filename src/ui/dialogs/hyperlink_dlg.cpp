// The Insert hyperlink dialog.
#include "ui/dialogs/hyperlink_dlg.h"

#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "platform/cstring_qt.h"
#include "platform/ddx.h"
#include "platform/file_dialog.h"
#include "platform/resources.h"
#include "platform/win_app.h"
#include "text/hyperlink_address.h"

#include <QComboBox>
#include <QDir>

#include <vector>

namespace {

// The dialog starts from the hyperlink of the selected drawing entity and offers it with the
// addresses of the shared history; Browse and Favorites bring in further ones through
// OfferAddress. OnOK takes the text from the combo box, and a valid address goes in normalized
// form to the entity and to the history, which is then saved. The entity is looked up by Target
// when it is needed and is not kept between calls.
CComboBox* Combo(CWnd* dialog)
{
    return dynamic_cast<CComboBox*>(dialog->GetDlgItem(CInsertHyperlinkDlg::IDC_ADDRESS));
}

} // namespace

CInsertHyperlinkDlg::CInsertHyperlinkDlg(CKrdDoc* document, CWnd* parent)
    : CDialog(IDD, parent)
    , m_document(document)
{
    // An empty history counts as not loaded yet, so the stored one is read by the first dialog and
    // again by later ones while it stays empty.
    if (HyperlinkHistory().empty())
        LoadHyperlinkHistory(HyperlinkHistory());
    if (CDrawEntity* target = Target())
        m_address = target->GetHyperlink();
    OnClicked(IDC_BROWSE, [this] { OnBrowse(); });
    OnClicked(IDC_FAVORITES, [this] { OnFavorites(); });
}

CDrawEntity* CInsertHyperlinkDlg::Target() const
{
    // Null without a document or a selection, or when nothing selected is a CDrawEntity, so
    // callers have to test the result.
    if (!m_document || !m_document->HasSelection())
        return nullptr;
    return dynamic_cast<CDrawEntity*>(
        m_document->FindSelectedEntityOfClass(RUNTIME_CLASS(CDrawEntity)));
}

BOOL CInsertHyperlinkDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (CWnd* item = GetDlgItem(IDC_ADDRESS)) {
        QWidget* widget = item->GetWidget();
        auto* combo = qobject_cast<QComboBox*>(widget);
        // The item's widget may be the combo box itself or a widget that holds it.
        if (!combo && widget)
            combo = widget->findChild<QComboBox*>();
        // What is typed stays as typed.
        if (combo)
            combo->setCompleter(nullptr);
    }
    if (CComboBox* combo = Combo(this)) {
        // An address already in the list is skipped, so repeats in the history show once.
        for (const CString& address : HyperlinkHistory())
            if (combo->FindStringExact(-1, address) < 0)
                combo->AddString(address);
        if (!m_address.IsEmpty() && combo->FindStringExact(-1, m_address) < 0)
            combo->AddString(m_address);
        combo->SetWindowText(m_address);
        GotoDlgCtrl(combo);
    }
    // FALSE keeps the focus on the address, set just above; TRUE would let the dialog choose the
    // control itself.
    return FALSE;
}

void CInsertHyperlinkDlg::DoDataExchange(CDataExchange* dx)
{
    DDX_CBString(dx, IDC_ADDRESS, m_address);
}

void CInsertHyperlinkDlg::OfferAddress(const CString& address)
{
    m_address = address;
    CComboBox* combo = Combo(this);
    if (!combo)
        return;
    int index = combo->FindStringExact(-1, address);
    if (index < 0)
        index = combo->AddString(address);
    combo->SetCurSel(index);
    // Set after the selection, which puts the entry's own text in the edit field, so that the
    // field shows exactly this address.
    combo->SetWindowText(address);
}

void CInsertHyperlinkDlg::OnBrowse()
{
    CFileDialog files(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST, nullptr, this);
    // Cancel leaves the address as it was.
    if (files.DoModal() == IDOK)
        OfferAddress(files.GetPathName());
}

// There is no Favorites folder here: the shortcuts are looked for from the
// home folder.
void CInsertHyperlinkDlg::OnFavorites()
{
    const CString home = FromQString(QDir::homePath());
    CFileDialog files(TRUE, "url", nullptr, OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST,
        "Internet shortcuts (*.url)|*.url||", this);
    files.m_ofn.lpstrTitle = "Favorites";
    files.m_ofn.lpstrInitialDir = home.GetString();
    if (files.DoModal() != IDOK)
        return;
    const CString address = ReadShortcutAddress(files.GetPathName().GetString());
    // A shortcut that yields no address changes nothing in the dialog.
    if (!address.IsEmpty())
        OfferAddress(address);
}

void CInsertHyperlinkDlg::OnOK()
{
    CString address;
    if (CComboBox* combo = Combo(this))
        combo->GetWindowText(address);
    m_address = address;
    if (address.IsEmpty()) {
        AfxMessageBox("A URL can not be an empty string.", MB_OK);
        // Returns without EndDialog, so the dialog stays open for another try.
        return;
    }
    // A reference to the shared list: assigning to it below changes what the next dialog offers.
    std::vector<CString>& history = HyperlinkHistory();
    if (CDrawEntity* target = Target()) {
        // NormalizeAddress works on a copy, so the text as typed stays in `address`.
        CString url = address;
        if (NormalizeAddress(url)) {
            m_address = url;
            // Built from the combo box and not from the history, so addresses added by Browse, by
            // Favorites or from the entity are kept too. With a and b in the history and c browsed
            // for, the list passed on is a, b, c.
            std::vector<CString> list;
            if (CComboBox* combo = Combo(this)) {
                for (int i = 0; i < combo->GetCount(); ++i) {
                    CString entry;
                    combo->GetLBText(i, entry);
                    list.push_back(entry);
                }
            }
            PromoteAddress(list, url);
            history = list;
            target->SetHyperlink(url);
            m_document->SetModifiedFlag();
        } else if (AfxMessageBox("This is not a valid URL. Do you want to use it anyway?", MB_YESNO)
            == IDYES) {
            // The address is stored on the user's word but is not added to the history.
            target->SetHyperlink(url);
            m_document->SetModifiedFlag();
        }
    }
    // Reached without a target as well; the history is then saved as it stands and no entity is
    // changed.
    SaveHyperlinkHistory(history);
    EndDialog(IDOK);
}

int RunHyperlinkDialog(CKrdDoc& document)
{
    CInsertHyperlinkDlg dialog(&document, AfxGetMainWnd());
    // IDOK alone does not tell that a link was set, as OnOK also ends that way when there is no
    // target.
    return dialog.DoModal();
}
