// CDialog: building the window from its template, the modal loop, the
// dialog keys, the notification table and the item helpers.
#include "platform/dialog.h"

#include "platform/cstring_qt.h"
#include "platform/dc.h"
#include "platform/ddx.h"
#include "platform/resources.h"
#include "platform/sys_colors.h"
#include "platform/window_pos_store.h"
#include "platform/wnd_widget.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSizeGrip>

#include <algorithm>
#include <climits>

// Builds a window from a dialog template and runs it, modal or modeless. Create, CreateIndirect
// and DoModal all go through Build, which loads the template, makes the hidden window and its
// controls, sends WM_INITDIALOG, sets up resizing and only then shows the result. Clicks, Enter,
// Esc and closing the window meet as WM_COMMAND in OnCommand, where the handler table comes before
// OnOK and OnCancel. Both of those finish in EndDialog, which records the result and stops the
// event loop that DoModal waits in. Handlers may destroy the window at many points, so Build keeps
// the handle and looks it up again after such calls.
struct CDialog::Loop {
    QEventLoop* loop = nullptr;
};

CDialog::CDialog()
    : m_loop(std::make_unique<Loop>())
{
}

CDialog::CDialog(UINT templateId, CWnd* parent)
    : m_nIDHelp(templateId)
    , m_pParentWnd(parent)
    , m_loop(std::make_unique<Loop>())
{
}

CDialog::CDialog(const char* templateName, CWnd* parent)
    : m_pParentWnd(parent)
    , m_templateName(templateName ? templateName : "")
    , m_loop(std::make_unique<Loop>())
{
}

CDialog::~CDialog()
{
    // Destroyed while this class's handlers still exist.
    if (m_hWnd)
        DestroyWindow();
    m_controls.clear();
}

const DialogTemplate* CDialog::GetTemplate() const
{
    // The template outlives the window in m_template, so the handle is checked too.
    return m_hWnd && m_template ? &*m_template : nullptr;
}

bool CDialog::IsModalRunning() const
{
    // Each constructor allocates m_loop, so it can be followed without a check; the inner pointer
    // is set only while DoModal executes its loop.
    return m_loop->loop != nullptr;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent)
{
    m_nIDHelp = templateId;
    // Build prefers a non-empty name over the id, so a name left from an earlier creation would
    // win here.
    m_templateName.Empty();
    m_pParentWnd = parent;
    m_modal = false;
    return Build(parent);
}

BOOL CDialog::Create(const char* templateName, CWnd* parent)
{
    // PlacementKey prefers the id, so it is zeroed to let the name serve as the key.
    m_nIDHelp = 0;
    m_templateName = templateName ? templateName : "";
    m_pParentWnd = parent;
    m_modal = false;
    return Build(parent);
}

BOOL CDialog::CreateIndirect(const DialogTemplate& dialogTemplate, CWnd* parent)
{
    m_nIDHelp = UINT(dialogTemplate.id);
    m_templateName = dialogTemplate.name;
    m_pParentWnd = parent;
    m_modal = false;
    return Build(parent, &dialogTemplate);
}

bool BuildDialogControls(CWnd* parent, const DialogTemplate& t, const DialogBaseUnits& units,
    std::vector<std::unique_ptr<CDialogControl>>& controls, int* defaultId)
{
    // The handle is copied up front: after the parent has gone, FromHandle can be compared with
    // the pointer without following it.
    const HWND self = parent->GetSafeHwnd();
    parent->SetBackgroundColor(GetSysColor(COLOR_BTNFACE));

    QFont font(ToQString(SubstituteDialogFace(t.faceName)));
    // Points become pixels at the screen's resolution: 9 points at 96 dpi give 9 * 96 / 72 = 12.
    // The floor of 1 is there because Qt does not accept a pixel size of zero.
    font.setPixelSize(std::max(1, MulDiv(t.pointSize, GetScreenDpi(), 72)));
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    parent->GetWidget()->setFont(font);

    for (const DialogControlTemplate& c : t.controls) {
        const CRect pixels = MapDialogUnits(CRect(c.x, c.y, c.x + c.cx, c.y + c.cy), units);
        auto control = CreateDialogControl(c, pixels, parent);
        // Checked before the null test, so that no error message is shown for a dialog that is
        // already gone.
        if (CWnd::FromHandle(self) != parent)
            return false;
        if (!control) {
            CString error;
            error.Format("Dialog template %s, line %d: the control cannot be made.",
                t.name.GetString(), c.line);
            AfxMessageBox(error, MB_OK | MB_ICONSTOP);
            return false;
        }
        control->SetBackgroundColor(GetSysColor(COLOR_BTNFACE));
        if (defaultId && c.cls == ControlClass::Button
            && (c.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            *defaultId = c.id;
        controls.push_back(std::move(control));
    }
    // A label's mnemonic takes the focus to the control after it.
    for (std::size_t i = 0; i + 1 < controls.size(); ++i) {
        auto* label = dynamic_cast<QLabel*>(controls[i]->GetControlWidget());
        if (label && !label->property("noPrefix").toBool())
            label->setBuddy(controls[i + 1]->GetControlWidget());
    }
    return true;
}

// Accepts blanks, digits and blanks, with a minus sign only when isSigned. Anything else, such as
// "12a" or an empty text, gives 0 with *translated FALSE, which is how a refused text differs from
// a real "0".
UINT ParseDlgItemInt(const CString& text, BOOL* translated, BOOL isSigned)
{
    if (translated)
        *translated = FALSE;
    const char* p = text.GetString();
    while (*p == ' ' || *p == '\t')
        ++p;
    bool negative = false;
    if (isSigned && *p == '-') {
        negative = true;
        ++p;
    }
    if (*p < '0' || *p > '9')
        return 0;
    long long v = 0;
    while (*p >= '0' && *p <= '9') {
        v = v * 10 + (*p++ - '0');
        // Testing after each digit keeps v at or below 4294967295 before the next multiplication,
        // so the long long cannot overflow however long the text is.
        if (v > (long long)UINT_MAX)
            return 0;
    }
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p)
        return 0;
    if (negative)
        v = -v;
    // The sign is applied first, so "-2147483648" passes while "2147483648" is refused as a signed
    // number.
    if (isSigned && (v < INT_MIN || v > INT_MAX))
        return 0;
    if (translated)
        *translated = TRUE;
    // A negative number comes back as its unsigned bit pattern, "-1" as 4294967295; the caller
    // casts it to int.
    return UINT(v);
}

// Returns TRUE once the window stands, even if the init handler has already called EndDialog;
// DoModal looks at m_ended for that case. A second call while the window exists is refused.
BOOL CDialog::Build(CWnd* parent, const DialogTemplate* given)
{
    if (m_hWnd)
        return FALSE;
    // Copied, so the caller's template need not outlive this call.
    if (given)
        m_template = *given;
    else
        m_template = m_templateName.IsEmpty() ? LoadDialogTemplate(m_nIDHelp)
                                              : LoadDialogTemplate(m_templateName);
    if (!m_template)
        return FALSE;
    const DialogTemplate& t = *m_template;
    m_units = GetDialogBaseUnits(t.faceName, t.pointSize);
    // The state of an earlier run is cleared before any handler can run, since WM_INITDIALOG may
    // already end the dialog.
    m_ended = false;
    m_result = 0;
    m_defaultId = IDOK;
    m_controls.clear();

    const CRect client = MapDialogUnits(CRect(0, 0, t.cx, t.cy), m_units);
    const bool child = t.style & WS_CHILD;
    CRect rect(0, 0, client.Width(), client.Height());
    if (!child) {
        // Modal dialogs and those asking for it sit in the middle of their
        // owner (or of the screen).
        QRect over;
        if (parent && parent->GetWidget())
            over = parent->GetWidget()->window()->frameGeometry();
        else if (QScreen* screen = QGuiApplication::primaryScreen())
            over = screen->availableGeometry();
        // The rectangle still starts at 0,0, so the offset is the position itself: a centre at x
        // 500 and a width of 200 put the left edge at 400.
        if ((m_modal || (t.style & DS_CENTER)) && over.isValid())
            rect.OffsetRect(
                over.center().x() - rect.Width() / 2, over.center().y() - rect.Height() / 2);
    }
    // WS_VISIBLE is held back so that the window does not appear before its controls are made and
    // filled.
    if (!CreateEx(0, "DIALOG", t.caption, t.style & ~WS_VISIBLE, rect, parent, 0))
        return FALSE;
    HWND self = m_hWnd;
    if (!BuildDialogControls(this, t, m_units, m_controls, &m_defaultId)) {
        // The window may be what went away; it is destroyed here only if it still belongs to this
        // dialog.
        if (FromHandle(self) == this)
            DestroyWindow();
        return FALSE;
    }

    // A nonzero answer from OnInitDialog asks for the default focus. A handler that has placed the
    // focus itself returns FALSE to keep it.
    if (SendMessage(WM_INITDIALOG) && FromHandle(self) == this)
        FocusFirstControl();
    if (FromHandle(self) != this)
        return FALSE;
    SetUpResizing();
    // A modal dialog is modal from its first showing: Qt takes a window's
    // modality only as it is shown.
    if (m_modal)
        GetWidget()->setWindowModality(Qt::ApplicationModal);
    // A dialog ended during its own initialisation is never shown.
    if (!m_ended && (m_modal || (t.style & WS_VISIBLE)))
        ShowWindow(SW_SHOW);
    return TRUE;
}

bool CDialog::IsResizable() const
{
    // Before creation the template's style answers instead. WS_CAPTION is made of two bits, so
    // both must be present; a plain border alone would pass a simple test.
    const DWORD style = GetSafeHwnd() ? GetStyle() : (m_template ? m_template->style : 0);
    return !(style & WS_CHILD) && (style & WS_THICKFRAME) && (style & WS_CAPTION) == WS_CAPTION;
}

CString CDialog::PlacementKey() const
{
    CString key;
    if (m_nIDHelp)
        key.Format("%u", m_nIDHelp);
    else if (!m_templateName.IsEmpty())
        key = m_templateName;
    else if (m_template)
        key = m_template->name;
    return key;
}

void CDialog::AddFlexItem(int id, const CQvFlexHorizontal& horz, const CQvFlexVertical& vert)
{
    if (!m_flex)
        m_flex = std::make_unique<CQvFlexLayout>(this);
    m_flex->Add(id, horz, vert);
}

// For a child dialog, which IsResizable refuses and OnSize therefore does not lay out; its owner
// passes the base size and the new one.
void CDialog::LayOutFlexItems(const CSize& base, int cx, int cy)
{
    if (!m_flex || !GetSafeHwnd())
        return;
    m_flex->SetBaseSize(base.cx, base.cy);
    m_flex->Resize(cx, cy);
}

void CDialog::ForgetFlexPlaces()
{
    if (m_flex)
        m_flex->Reset();
}

// The order matters: the minimum size, the flex base and the grip are in place before the stored
// placement is applied, so a size it brings back is bounded and laid out like any other resize.
void CDialog::SetUpResizing()
{
    if (m_grip) {
        delete m_grip;
        m_grip = nullptr;
    }
    if (!IsResizable())
        return;
    QWidget* w = GetWidget();
    CRect client;
    GetClientRect(&client);
    // The first size is the least; the controls' places are taken at the
    // first resize, from where the template put them.
    w->setMinimumSize(w->size());
    if (m_flex) {
        m_flex->Reset();
        m_flex->SetBaseSize(client.Width(), client.Height());
    }
    auto* grip = new QSizeGrip(w);
    grip->resize(grip->sizeHint());
    m_grip = grip;
    PlaceGrip();
    grip->show();
    const CString key = PlacementKey();
    if (!key.IsEmpty())
        CWindowPosStore(key).Apply(this, TRUE);
}

void CDialog::PlaceGrip()
{
    if (!m_grip)
        return;
    QWidget* w = GetWidget();
    // A maximised window has no edge to drag.
    m_grip->setVisible(!w->isMaximized());
    // Bottom right corner in the window's own coordinates: a 16 pixel grip in a 400 pixel wide
    // window goes to x 384.
    m_grip->move(w->width() - m_grip->width(), w->height() - m_grip->height());
    m_grip->raise();
}

void CDialog::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    // A minimised size says nothing about the layout, so the controls stay where they are.
    if (type == SIZE_MINIMIZED)
        return;
    if (m_flex && IsResizable()) {
        m_flex->Resize(cx, cy);
        Invalidate(TRUE);
    }
    PlaceGrip();
}

void CDialog::FocusFirstControl()
{
    for (auto& c : m_controls) {
        // Asks for the WS_VISIBLE style bit, not for actual visibility as canTab does, because
        // Build calls this while the dialog is still hidden.
        if (!c->GetSafeHwnd() || !(c->GetStyle() & WS_TABSTOP) || !(c->GetStyle() & WS_VISIBLE)
            || !c->IsWindowEnabled())
            continue;
        // A window not yet active keeps the control for when it is: opening
        // a modeless window does not take the keyboard from another one.
        QWidget* window = GetWidget();
        if (window && window->isVisible() && !window->isActiveWindow()) {
            if (QWidget* control = c->GetWidget())
                control->setFocus(Qt::OtherFocusReason);
            if (dynamic_cast<CEdit*>(c.get()))
                c->SendMessage(EM_SETSEL, 0, -1);
            return;
        }
        GotoDlgCtrl(c.get());
        return;
    }
}

// Returns -1 as well when the dialog already has a window or is running, so one object cannot be
// run twice at once.
int CDialog::DoModal()
{
    if (m_hWnd || m_loop->loop)
        return -1;
    // Set before Build, which reads it to centre the window, make it modal and show it.
    m_modal = true;
    if (!Build(m_pParentWnd)) {
        m_modal = false;
        return -1;
    }
    // If EndDialog was called during initialisation there is no loop to stop, so none is started
    // and the recorded result is returned.
    if (!m_ended) {
        QWidget* w = GetWidget();
        w->setWindowModality(Qt::ApplicationModal);
        w->show();
        w->raise();
        w->activateWindow();
        QEventLoop loop;
        // The loop lives on this stack frame; the pointer is published for EndDialog and taken
        // back as soon as exec returns.
        m_loop->loop = &loop;
        loop.exec(QEventLoop::DialogExec);
        m_loop->loop = nullptr;
    }
    // Read before DestroyWindow, whose handlers could still call EndDialog and change it.
    const int result = m_result;
    if (m_hWnd)
        DestroyWindow();
    m_modal = false;
    return result;
}

// Does not destroy the window. Quitting lets exec return once the calling handler has finished, so
// that handler can still read the controls; DoModal destroys the window afterwards.
void CDialog::EndDialog(int result)
{
    m_result = result;
    m_ended = true;
    if (m_loop->loop)
        m_loop->loop->quit();
    else if (m_hWnd && !m_modal)
        ShowWindow(SW_HIDE);
}

void CDialog::OnDestroy()
{
    // A modal dialog destroyed from outside ends as if cancelled.
    if (m_loop->loop && !m_ended)
        EndDialog(IDCANCEL);
    // The placement is stored here, while the window still has its size and position.
    if (IsResizable()) {
        const CString key = PlacementKey();
        if (!key.IsEmpty())
            CWindowPosStore(key).Apply(this, FALSE);
    }
    // The window deletes the grip as its child, so only the pointer is dropped.
    m_grip = nullptr;
    CWnd::OnDestroy();
}

BOOL CDialog::UpdateData(BOOL saveAndValidate)
{
    if (!m_hWnd)
        return FALSE;
    CDataExchange dx(this, saveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (const DataExchangeFailure&) {
        // Fail leaves DoDataExchange by exception, so the fields after the refused one are not
        // exchanged, while members saved before it keep their new values.
        return FALSE;
    }
    return TRUE;
}

BOOL CDialog::OnInitDialog()
{
    // Loads the controls from the members; an override that skips this base call has to fill them
    // itself.
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*)
{
}

void CDialog::OnOK()
{
    // A refused value keeps the dialog open for correction.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDialog::OnDrawItem(int, LPDRAWITEMSTRUCT)
{
}
void CDialog::OnMeasureItem(int, LPMEASUREITEMSTRUCT)
{
}
void CDialog::OnVScroll(UINT, UINT, CWnd*)
{
}
void CDialog::OnHScroll(UINT, UINT, CWnd*)
{
}

void CDialog::OnNotification(int id, UINT code, Handler handler)
{
    // One handler per id and code: registering the pair again replaces the earlier one.
    m_handlers[{ id, code }] = std::move(handler);
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM)
{
    const int id = LOWORD(DWORD(wParam));
    const UINT code = HIWORD(DWORD(wParam));
    // The table is searched first, so a handler for IDOK or IDCANCEL replaces OnOK or OnCancel
    // altogether and must end the dialog itself.
    if (auto it = m_handlers.find({ id, code }); it != m_handlers.end()) {
        // The handler may replace itself in the table; run a copy.
        Handler handler = it->second;
        handler();
        return TRUE;
    }
    if (code == BN_CLICKED && id == IDOK) {
        OnOK();
        return TRUE;
    }
    if (code == BN_CLICKED && id == IDCANCEL) {
        OnCancel();
        return TRUE;
    }
    return FALSE;
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        // The answer travels back through SendMessage to Build, which decides on the focus by it.
        return OnInitDialog();
    case WM_DRAWITEM:
        OnDrawItem(int(wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        return TRUE;
    case WM_MEASUREITEM:
        OnMeasureItem(int(wParam), reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
        return TRUE;
    case WM_VSCROLL:
    case WM_HSCROLL: {
        // lParam carries the handle of the scrolling control; the low word of wParam is the code
        // and the high word the position, which leaves 16 bits for it.
        CWnd* from = FromHandle(reinterpret_cast<HWND>(lParam));
        const UINT code = LOWORD(DWORD(wParam)), pos = HIWORD(DWORD(wParam));
        if (message == WM_VSCROLL)
            OnVScroll(code, pos, from);
        else
            OnHScroll(code, pos, from);
        return 0;
    }
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}

void CDialog::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    // Enter and Esc typed with no control focused (a click on the dialog's
    // face took the keyboard) are the dialog's still.
    if ((key == VK_ESCAPE || key == VK_RETURN) && HandleDialogKey(key, nullptr))
        return;
    CWnd::OnKeyDown(key, repeat, flags);
}

void CDialog::OnClose()
{
    // Sent as a Cancel click instead of destroying the window, so a handler registered for
    // IDCANCEL also decides about closing.
    SendMessage(WM_COMMAND, MAKEWPARAM(WORD(IDCANCEL), WORD(BN_CLICKED)), 0);
}

BOOL CDialog::HandleDialogKey(UINT vk, CWnd* from)
{
    // A disabled button only beeps. A missing one still sends its command, so Esc cancels a dialog
    // that has no Cancel button.
    auto press = [this](int id) {
        CWnd* control = GetDlgItem(id);
        if (control && !control->IsWindowEnabled()) {
            MessageBeep(MB_OK);
            return;
        }
        SendMessage(WM_COMMAND, MAKEWPARAM(WORD(id), WORD(BN_CLICKED)),
            reinterpret_cast<LPARAM>(control ? control->GetSafeHwnd() : nullptr));
    };
    if (vk == VK_ESCAPE) {
        press(IDCANCEL);
        return TRUE;
    }
    if (vk != VK_RETURN)
        return FALSE;
    if (auto* button = dynamic_cast<CButton*>(from)) {
        const DWORD type = button->GetStyle() & BS_TYPEMASK;
        // Only push buttons take Enter for themselves; on a check box or radio button it goes on
        // to the default button.
        if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_OWNERDRAW) {
            button->SendMessage(BM_CLICK);
            return TRUE;
        }
    }
    press(m_defaultId);
    return TRUE;
}

int CDialog::GetDefID() const
{
    return m_defaultId;
}

void CDialog::SetDefID(int id)
{
    // Enter follows m_defaultId; the loop keeps the button drawn as default in step with it.
    m_defaultId = id;
    for (auto& c : m_controls)
        if (auto* push = dynamic_cast<QPushButton*>(c->GetControlWidget()))
            push->setDefault(c->GetDlgCtrlID() == id);
}

void CDialog::GotoDlgCtrl(CWnd* control)
{
    if (!control)
        return;
    control->SetFocus();
    if (dynamic_cast<CEdit*>(control))
        control->SendMessage(EM_SETSEL, 0, -1);
}

namespace {

bool canTab(CWnd* w)
{
    return w->GetSafeHwnd() && (w->GetStyle() & WS_TABSTOP) && w->IsWindowVisible()
        && w->IsWindowEnabled();
}

} // namespace

void CDialog::NextDlgCtrl() const
{
    const int n = int(m_controls.size());
    CWnd* focus = GetFocus();
    // With no control focused, -1 makes the first step land on index 0. From the last of five, (4
    // + 1 + 5) % 5 = 0 wraps to the start. An empty list skips the loop and with it the division
    // by zero.
    int at = -1;
    for (int i = 0; i < n; ++i)
        if (m_controls[std::size_t(i)].get() == focus)
            at = i;
    for (int k = 1; k <= n; ++k) {
        CWnd* w = m_controls[std::size_t((at + k + n) % n)].get();
        if (canTab(w)) {
            const_cast<CDialog*>(this)->GotoDlgCtrl(w);
            return;
        }
    }
}

void CDialog::PrevDlgCtrl() const
{
    const int n = int(m_controls.size());
    CWnd* focus = GetFocus();
    int at = 0;
    for (int i = 0; i < n; ++i)
        if (m_controls[std::size_t(i)].get() == focus)
            at = i;
    for (int k = 1; k <= n; ++k) {
        // In C++ the remainder of a negative number is negative, hence the added n: from index 0
        // of five, -1 % 5 + 5 = 4, the last control. With nothing focused the search starts there
        // too.
        CWnd* w = m_controls[std::size_t(((at - k) % n + n) % n)].get();
        if (canTab(w)) {
            const_cast<CDialog*>(this)->GotoDlgCtrl(w);
            return;
        }
    }
}

void CDialog::MapDialogRect(LPRECT rect) const
{
    // The units are measured in Build, so the dialog must have been created before this is of use.
    if (rect)
        *rect = MapDialogUnits(CRect(*rect), m_units);
}
