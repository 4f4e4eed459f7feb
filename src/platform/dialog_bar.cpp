// Dialog bars: a template built as a child of the frame, placed along an
// edge, passing what its controls report to its owner.
#include "platform/dialog_bar.h"

#include "platform/dialog_controls.h"

namespace {

DialogBarDocker g_docker = nullptr;

} // namespace

void SetDialogBarDocker(DialogBarDocker docker)
{
    g_docker = docker;
}

CDialogBar::CDialogBar() = default;

CDialogBar::~CDialogBar() = default;

BOOL CDialogBar::Create(CWnd* parent, UINT templateId, UINT style, UINT id)
{
    if (!parent || !parent->GetSafeHwnd())
        return FALSE;
    std::optional<DialogTemplate> t = LoadDialogTemplate(templateId);
    if (!t)
        return FALSE;
    style |= t->style & WS_VISIBLE;
    t->style = (t->style & 0xFFFF) | WS_CHILD;
    if (!CreateIndirect(*t, parent))
        return FALSE;
    return Place(parent, style, id);
}

BOOL CDialogBar::Create(CWnd* parent, LPCTSTR templateName, UINT style, UINT id)
{
    if (!parent || !parent->GetSafeHwnd() || !templateName)
        return FALSE;
    std::optional<DialogTemplate> t = LoadDialogTemplate(templateName);
    if (!t)
        return FALSE;
    style |= t->style & WS_VISIBLE;
    t->style = (t->style & 0xFFFF) | WS_CHILD;
    if (!CreateIndirect(*t, parent))
        return FALSE;
    return Place(parent, style, id);
}

BOOL CDialogBar::Place(CWnd* parent, UINT style, UINT id)
{
    m_barStyle = style;
    SetDlgCtrlID(int(id));
    CRect own;
    GetClientRect(&own);
    m_sizeDefault = own.Size();
    if (g_docker) {
        g_docker(this, style);
    } else {
        CRect client;
        parent->GetClientRect(&client);
        const int w = own.Width(), h = own.Height();
        switch (style & CBRS_ALIGN_ANY) {
        case CBRS_ALIGN_BOTTOM:
            MoveWindow(0, client.bottom - h, client.Width(), h);
            break;
        case CBRS_ALIGN_LEFT:
            MoveWindow(0, 0, w, client.Height());
            break;
        case CBRS_ALIGN_RIGHT:
            MoveWindow(client.right - w, 0, w, client.Height());
            break;
        default:
            MoveWindow(0, 0, client.Width(), h);
            break;
        }
    }
    if (style & WS_VISIBLE)
        ShowWindow(SW_SHOW);
    return TRUE;
}

CWnd* CDialogBar::GetOwner() const
{
    return m_owner ? m_owner : GetParent();
}

LRESULT CDialogBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_VSCROLL:
    case WM_HSCROLL:
        if (CWnd* owner = GetOwner())
            return owner->SendMessage(message, wParam, lParam);
        return 0;
    default:
        return CDialog::WindowProc(message, wParam, lParam);
    }
}

void CDialogBar::OnOK()
{
}

void CDialogBar::OnCancel()
{
}
