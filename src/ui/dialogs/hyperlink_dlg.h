// Insert hyperlink (10999): the address of the selected object's hyperlink,
// typed, chosen from the addresses used before, a file found with Browse,
// or the address of an Internet shortcut found with Favorites.
#pragma once

#include "platform/dialog.h"

class CDrawEntity;
class CKrdDoc;

class CInsertHyperlinkDlg : public CDialog {
public:
    static constexpr UINT IDD = 4372;
    static constexpr int IDC_ADDRESS = 7149;
    static constexpr int IDC_BROWSE = 7100;
    static constexpr int IDC_FAVORITES = 10681;

    CInsertHyperlinkDlg(CKrdDoc* document, CWnd* parent = nullptr);

    CString m_address;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

private:
    CDrawEntity* Target() const;
    void OfferAddress(const CString& address);
    void OnBrowse();
    void OnFavorites();

    CKrdDoc* m_document = nullptr;
};

// The Hyperlink command on `document`'s selection; the dialog's result.
int RunHyperlinkDialog(CKrdDoc& document);
