// The item helpers of windows with child controls (dialogs, dialog bars):
// texts, numbers and check states of the children by their ids.
#include "platform/wnd.h"

#include "platform/dialog.h"
#include "platform/dialog_controls.h"

void CWnd::SetDlgItemText(int id, LPCTSTR text)
{
    if (CWnd* item = GetDlgItem(id))
        item->SetWindowText(text);
}

int CWnd::GetDlgItemText(int id, CString& text) const
{
    // Emptied first, so an id with no item leaves no old text behind and returns 0.
    text.Empty();
    if (CWnd* item = GetDlgItem(id))
        item->GetWindowText(text);
    return text.GetLength();
}

UINT CWnd::GetDlgItemInt(int id, BOOL* translated, BOOL isSigned) const
{
    // Set before the lookup, so a missing item reads as 0 with `translated` FALSE, which tells it
    // from an item holding the number 0.
    if (translated)
        *translated = FALSE;
    CString text;
    if (!GetDlgItem(id))
        return 0;
    GetDlgItemText(id, text);
    return ParseDlgItemInt(text, translated, isSigned);
}

void CWnd::SetDlgItemInt(int id, UINT value, BOOL isSigned)
{
    CString text;
    // The same bits print differently: 4294967295 becomes "-1" when signed and "4294967295" when
    // not.
    if (isSigned)
        text.Format("%d", int(value));
    else
        text.Format("%u", value);
    SetDlgItemText(id, text);
}

void CWnd::CheckDlgButton(int id, UINT check)
{
    SendDlgItemMessage(id, BM_SETCHECK, check);
}

UINT CWnd::IsDlgButtonChecked(int id) const
{
    // The cast gives null both for a missing item and for one that is not a button; either reads
    // as 0.
    auto* button = dynamic_cast<CButton*>(GetDlgItem(id));
    return button ? UINT(button->GetCheck()) : 0;
}

void CWnd::CheckRadioButton(int firstId, int lastId, int checkId)
{
    // Ids without an item are skipped. A checkId outside the range leaves every button in it
    // cleared.
    for (int id = firstId; id <= lastId; ++id)
        if (GetDlgItem(id))
            SendDlgItemMessage(id, BM_SETCHECK, id == checkId ? BST_CHECKED : BST_UNCHECKED);
}

int CWnd::GetCheckedRadioButton(int firstId, int lastId) const
{
    // If several are checked, the lowest id is returned.
    for (int id = firstId; id <= lastId; ++id)
        if (IsDlgButtonChecked(id) == BST_CHECKED)
            return id;
    return 0;
}

LRESULT CWnd::SendDlgItemMessage(int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* item = GetDlgItem(id);
    return item ? item->SendMessage(message, wParam, lParam) : 0;
}
