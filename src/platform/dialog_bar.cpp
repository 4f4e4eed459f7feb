// Dialog bars: a template's controls in a control bar of the frame, passing
// what its controls report to its owner.
#include "platform/dialog_bar.h"

#include "platform/ddx.h"
#include "platform/dialog_controls.h"
#include "platform/resources.h"
#include "platform/wnd_widget.h"

#include <QDockWidget>

IMPLEMENT_DYNAMIC(CDialogBar, CControlBar)

namespace {

// What update handlers do to a control of the bar.
class ControlCmdUI : public CCmdUI {
public:
    // OnUpdateCmdUI points m_control at the current control before it calls DoUpdate; these
    // overrides use it without a null check.
    void Enable(BOOL on) override
    {
        CCmdUI::Enable(on);
        m_control->EnableWindow(on);
    }
    void SetCheck(int check) override
    {
        if (auto* button = dynamic_cast<CButton*>(m_control))
            button->SetCheck(check);
    }
    void SetRadio(BOOL on) override { SetCheck(on ? 1 : 0); }
    void SetText(const char* text) override { m_control->SetWindowText(text); }

    CWnd* m_control = nullptr;
};

bool isPushButton(CWnd* control)
{
    // Check boxes, radio buttons and group boxes are CButton too, so the type bits decide. They
    // form one number, not separate flags, and are compared as a whole.
    if (!dynamic_cast<CButton*>(control))
        return false;
    const DWORD type = control->GetStyle() & BS_TYPEMASK;
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

} // namespace

CDialogBar::CDialogBar() = default;

CDialogBar::~CDialogBar()
{
    // Destroyed while this class's handlers still exist.
    if (m_hWnd)
        DestroyWindow();
    // The control objects go after the window, so they still exist while DestroyWindow runs.
    m_controls.clear();
}

BOOL CDialogBar::Create(CWnd* parent, UINT templateId, UINT style, UINT id)
{
    if (!parent || !parent->GetSafeHwnd())
        return FALSE;
    return CreateFrom(parent, LoadDialogTemplate(templateId), style, id);
}

BOOL CDialogBar::Create(CWnd* parent, LPCTSTR templateName, UINT style, UINT id)
{
    if (!parent || !parent->GetSafeHwnd() || !templateName)
        return FALSE;
    return CreateFrom(parent, LoadDialogTemplate(templateName), style, id);
}

BOOL CDialogBar::CreateFrom(CWnd* parent, std::optional<DialogTemplate> t, UINT style, UINT id)
{
    // A bar that already has a window is refused here, before its template is replaced.
    if (!t || m_hWnd || !dynamic_cast<CFrameWnd*>(parent))
        return FALSE;
    style |= t->style & WS_VISIBLE;
    // Without a side the bar lies along the top.
    if (!(style & CBRS_ALIGN_ANY))
        style |= CBRS_ALIGN_TOP;
    // OnCreate runs inside CreateBar and reads the template, the units and the default size, so
    // all three are set before that call.
    m_template = std::move(t);
    m_units = GetDialogBaseUnits(m_template->faceName, m_template->pointSize);
    m_sizeDefault = MapDialogUnits(CRect(0, 0, m_template->cx, m_template->cy), m_units).Size();
    const CString title = m_template->caption;
    if (!CreateBar(parent, style, id, title.IsEmpty() ? nullptr : title.GetString())) {
        m_template.reset();
        return FALSE;
    }
    return TRUE;
}

int CDialogBar::OnCreate(LPCREATESTRUCT cs)
{
    if (CControlBar::OnCreate(cs) == -1 || !m_template)
        return -1;
    // A WM_INITDIALOG handler may destroy the bar. The handle is kept in a local so that the last
    // line can tell without reading a member.
    const HWND self = m_hWnd;
    m_controls.clear();
    if (!BuildDialogControls(this, *m_template, m_units, m_controls, nullptr))
        return -1;
    // The bar keeps the template's size in its dock; a dock along the top or
    // bottom is as wide as the frame, one at a side as high.
    GetWidget()->setMinimumSize(m_sizeDefault.cx, m_sizeDefault.cy);
    JoinFrame(cs->style & WS_VISIBLE);
    // Sent once the controls exist: WindowProc passes it to OnInitDialog, whose UpdateData(FALSE)
    // fills them through DoDataExchange.
    SendMessage(WM_INITDIALOG);
    return FromHandle(self) == this ? 0 : -1;
}

CWnd* CDialogBar::GetOwner() const
{
    return m_owner ? m_owner : GetParent();
}

const DialogTemplate* CDialogBar::GetTemplate() const
{
    return m_hWnd && m_template ? &*m_template : nullptr;
}

BOOL CDialogBar::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialogBar::DoDataExchange(CDataExchange*)
{
}

BOOL CDialogBar::UpdateData(BOOL saveAndValidate)
{
    if (!m_hWnd)
        return FALSE;
    CDataExchange dx(this, GetTemplate(), saveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (const DataExchangeFailure&) {
        return FALSE;
    }
    return TRUE;
}

LRESULT CDialogBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog();
    case WM_COMMAND:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_VSCROLL:
    case WM_HSCROLL:
        // The owner's answer is returned to the sender. The command HandleBarKey sends comes
        // through here as well.
        if (CWnd* owner = GetOwner())
            return owner->SendMessage(message, wParam, lParam);
        return 0;
    default:
        return CControlBar::WindowProc(message, wParam, lParam);
    }
}

void CDialogBar::HandleBarKey(UINT vk)
{
    // Any key but Esc counts as Enter. The template need not have a button with the id; the
    // command then carries a null window handle.
    const int id = vk == VK_ESCAPE ? IDCANCEL : IDOK;
    CWnd* control = GetDlgItem(id);
    SendMessage(WM_COMMAND, MAKEWPARAM(WORD(id), WORD(BN_CLICKED)),
        reinterpret_cast<LPARAM>(control ? control->GetSafeHwnd() : nullptr));
}

void CDialogBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler)
{
    ControlCmdUI state;
    state.m_pOther = this;
    // A handler may change the bar; the controls are looked up by handle.
    std::vector<HWND> controls;
    for (const auto& c : m_controls)
        if (c->GetSafeHwnd())
            controls.push_back(c->GetSafeHwnd());
    state.m_nIndexMax = UINT(controls.size());
    for (UINT i = 0; i < state.m_nIndexMax; ++i) {
        CWnd* control = FromHandle(controls[i]);
        const int id = control ? control->GetDlgCtrlID() : 0;
        // CreateDialogControl keeps the low 16 bits of an id, so a template id of -1 arrives as
        // 65535 (0xFFFF) and is skipped here, as is a control that has gone since the handles were
        // gathered.
        if (id <= 0 || id >= 0xFFFF)
            continue;
        state.m_nIndex = i;
        state.m_nID = UINT(id);
        state.m_control = control;
        // The flag is passed on for push buttons alone, so an edit or a check box without a
        // handler is not disabled.
        state.DoUpdate(target, disableIfNoHandler && isPushButton(control));
    }
}

