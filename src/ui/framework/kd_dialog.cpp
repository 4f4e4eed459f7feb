// The ribbon bases: where a ribbon window goes (docked over the main window
// or floating beside the active view), what Enter, Esc and F1 do in it, and
// the numeric field exchange every ribbon shares.
#include "ui/framework/kd_dialog.h"

#include "context/app_context.h"
#include "context/frame_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "platform/ddx.h"
#include "platform/dialog_controls.h"
#include "platform/mdi.h"
#include "platform/profile.h"
#include "platform/win_app.h"
#include "ui/framework/edit_value.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

constexpr WORD kCancelCommand = 10070;
constexpr WORD kContextHelpCommand = 57669;
constexpr UINT kFirstOwnTopic = 10000;
constexpr DWORD kCommandTopics = 0x10000;
constexpr DWORD kWindowTopics = 0x20000;
constexpr const char* kRibbonBoxSection = "Ribbon Box";

// The remembered offset of the floating ribbons, as last read or written.
CPoint g_ribbonBoxOffset(0, 0);

// The active view's window; views answer the view questions and are
// windows as well.
CWnd* ActiveViewWindow(CKrdDoc* doc)
{
    if (!doc)
        return nullptr;
    auto* window = dynamic_cast<CWnd*>(doc->GetActiveView());
    return window && window->GetSafeHwnd() ? window : nullptr;
}

// A widget's rectangle on the screen.
QRect ScreenRect(const QWidget* widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

// The drawing area on the screen: the main window's MDI area, below its menu
// bar and tool bars; the main window's client area when it has none.
QRect DrawingArea(CWnd* main)
{
    if (auto* frame = dynamic_cast<CMDIFrameWnd*>(main))
        if (const QMdiArea* area = frame->GetMdiArea())
            return ScreenRect(area);
    CRect client;
    main->GetClientRect(&client);
    main->ClientToScreen(&client);
    return QRect(client.left, client.top, client.Width(), client.Height());
}

// The main window's menu bar on the screen; empty when it shows none.
QRect MenuBarArea(CWnd* main)
{
    auto* frame = dynamic_cast<CFrameWnd*>(main);
    const QMainWindow* window = frame ? frame->GetMainWindow() : nullptr;
    const QWidget* bar = window ? window->menuWidget() : nullptr;
    return bar && bar->isVisible() ? ScreenRect(bar) : QRect();
}

// Puts a ribbon's window, frame and all, with its top-left corner at
// `corner`, `width` wide (its own width when 0) and as high as it is. A
// window manager's frame, where there is one, counts in the width; a
// top-level window's position is its frame's.
void PlaceRibbonFrame(CWnd* ribbon, QPoint corner, int width = 0)
{
    const QWidget* widget = ribbon->GetWidget();
    if (!widget)
        return;
    const QSize frameExtra = widget->frameGeometry().size() - widget->size();
    const int clientWidth = width > 0 ? std::max(1, width - frameExtra.width()) : widget->width();
    ribbon->MoveWindow(corner.x(), corner.y(), clientWidth, widget->height(), FALSE);
}

// A ribbon shows without taking the keyboard from the view; the commands
// whose ribbon takes typed text give it the focus themselves.
void BringToTopAndShow(CWnd* window)
{
    if (QWidget* widget = window->GetWidget())
        widget->setAttribute(Qt::WA_ShowWithoutActivating);
    window->ShowWindow(SW_SHOW);
    if (QWidget* widget = window->GetWidget())
        widget->raise();
}

// F1 in a docked ribbon asks for its help topic; Shift+F1 is the main
// window's context help. The other keys are the dialog's.
class RibbonHelpKeys : public QObject {
public:
    explicit RibbonHelpKeys(CKdDialog* ribbon)
        : m_ribbon(ribbon->GetSafeHwnd())
        , m_window(ribbon->GetWidget() ? ribbon->GetWidget()->window() : nullptr)
    {
        // Goes with the ribbon's window.
        setParent(ribbon->GetWidget());
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType() || !m_window)
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->window() != m_window)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_F1)
            return false;
        auto* ribbon = dynamic_cast<CKdDialog*>(CWnd::FromHandle(m_ribbon));
        if (!ribbon)
            return false;
        if (key->modifiers() & Qt::ShiftModifier) {
            if (CWnd* main = AfxGetMainWnd())
                main->SendMessage(WM_COMMAND, kContextHelpCommand, 0);
            return true;
        }
        return ribbon->OnCommandHelp(0) != FALSE;
    }

private:
    HWND m_ribbon;
    QPointer<QWidget> m_window;
};

} // namespace

CCommandRibbonDialog* GetActiveRibbonWindow()
{
    CKrdDoc* doc = GetAppContext().GetActiveDocument();
    auto* ribbon = doc ? dynamic_cast<CCommandRibbonDialog*>(doc->GetCommandRibbon()) : nullptr;
    return ribbon && ribbon->GetSafeHwnd() ? ribbon : nullptr;
}

void PositionCommandRibbon()
{
    CWnd* ribbon = GetActiveRibbonWindow();
    CWnd* main = AfxGetMainWnd();
    if (!ribbon || !main || !main->GetSafeHwnd())
        return;
    const QRect area = DrawingArea(main);
    PlaceRibbonFrame(ribbon, area.topLeft(), area.width());
    BringToTopAndShow(ribbon);
}

CPoint GetRibbonBoxOffset()
{
    return g_ribbonBoxOffset;
}

// --- CCommandRibbonDialog ------------------------------------------------------

CCommandRibbonDialog::CCommandRibbonDialog(UINT templateId, WORD command, CWnd* parent)
    : CDialog(templateId, parent)
    , CCommandRibbon(command)
    , m_windowTemplate(templateId)
{
}

int CCommandRibbonDialog::OnCreate(LPCREATESTRUCT cs)
{
    if (CDialog::OnCreate(cs) == -1)
        return -1;
    // Where the template puts a ribbon, before its base places it (or for
    // the ribbons whose base does not): the drawing area's top-left corner,
    // as the owner's client corner below its menu and bars.
    if (CWnd* main = AfxGetMainWnd(); main && main->GetSafeHwnd())
        PlaceRibbonFrame(this, DrawingArea(main).topLeft());
    return 0;
}

BOOL CCommandRibbonDialog::HasRibbonWindow() const
{
    return GetSafeHwnd() != nullptr;
}

BOOL CCommandRibbonDialog::CreateRibbonWindow()
{
    if (HasRibbonWindow())
        return TRUE;
    return Create(m_windowTemplate, m_pParentWnd ? m_pParentWnd : AfxGetMainWnd());
}

void CCommandRibbonDialog::CloseRibbonWindow()
{
    if (HasRibbonWindow())
        DestroyWindow();
}

void CCommandRibbonDialog::RefreshRibbonWindow()
{
    if (!HasRibbonWindow())
        return;
    Invalidate();
    UpdateWindow();
}

CRect CCommandRibbonDialog::GetRibbonWindowRect() const
{
    CRect rect(0, 0, 0, 0);
    if (HasRibbonWindow())
        GetWindowRect(&rect);
    return rect;
}

BOOL CCommandRibbonDialog::ExchangeRibbon(BOOL save)
{
    if (!HasRibbonWindow())
        return TRUE;
    DataExchangeGuard guard;
    m_valueRefused = false;
    const BOOL exchanged = UpdateData(save);
    const bool refused = m_valueRefused;
    m_valueRefused = false;
    return exchanged && !refused;
}

void CCommandRibbonDialog::SelectFocusedEditText()
{
    if (auto* edit = dynamic_cast<CEdit*>(CWnd::GetFocus()))
        edit->SetSel(0, -1);
}

void CCommandRibbonDialog::ApplyToRunningCommand(int mode)
{
    CAppContext& app = GetAppContext();
    CKrdDoc* document = app.GetActiveDocument();
    if (!document)
        return;
    if (document->IsCursorHidden()) {
        app.ReadCommandRibbon(
            *document, document->GetCurrentCommand(), nullptr, nullptr, 0, nullptr, nullptr);
        return;
    }
    // The view that takes the document's input is the one whose rubber
    // band shows the running command.
    if (CViewPort* view = document->GetActiveView()) {
        const CPoint3D point = view->GetCurrentPoint();
        view->RefreshRubberBand(point, point, mode);
    }
}

void CCommandRibbonDialog::OnOK()
{
    CKrdDoc* document = GetAppContext().GetActiveDocument();
    if (!document)
        return;
    if (CViewPort* view = document->GetActiveView()) {
        view->TakeFocus();
        view->SetFocusLostFlag(0);
    }
}

void CCommandRibbonDialog::OnCancel()
{
    // Posted rather than sent: cancelling the command deletes this ribbon,
    // which must not happen inside its own Esc handler.
    if (CWnd* main = AfxGetMainWnd(); main && main->GetSafeHwnd())
        main->PostMessage(WM_COMMAND, kCancelCommand, 0);
}

// --- CKdDialog --------------------------------------------------------------------

CKdDialog::CKdDialog(UINT templateId, WORD command, CWnd* parent)
    : CCommandRibbonDialog(templateId, command, parent)
{
}

DWORD CKdDialog::GetHelpContext(DWORD requested) const
{
    if (requested != 0 || m_nIDHelp == 0)
        return requested;
    const CKrdDoc* document = GetAppContext().GetActiveDocument();
    const WORD running = document ? document->GetCurrentCommand() : 0;
    if (running != 0 && m_nIDHelp < kFirstOwnTopic)
        return kCommandTopics + running;
    return kWindowTopics + m_nIDHelp;
}

BOOL CKdDialog::OnCommandHelp(DWORD requested)
{
    const DWORD context = GetHelpContext(requested);
    if (context == 0)
        return FALSE;
    m_lastHelpContext = context;
    return TRUE;
}

BOOL CKdDialog::OnInitDialog()
{
    PositionCommandRibbon();
    if (GetWidget())
        new RibbonHelpKeys(this);
    return CDialog::OnInitDialog();
}

// --- CRibbonDialog ----------------------------------------------------------------

CRibbonDialog::CRibbonDialog(UINT templateId, WORD command, CWnd* parent)
    : CCommandRibbonDialog(templateId, command, parent)
{
}

CRibbonDialog::~CRibbonDialog()
{
    CloseRibbonWindow();
}

BOOL CRibbonDialog::OnInitDialog()
{
    g_ribbonBoxOffset = CPoint(int(GetProfileInt(kRibbonBoxSection, "X", 0)),
        int(GetProfileInt(kRibbonBoxSection, "Y", 0)));
    CWnd* ribbon = GetActiveRibbonWindow();
    if (CWnd* view = ActiveViewWindow(GetAppContext().GetActiveDocument()); ribbon && view) {
        CPoint corner = g_ribbonBoxOffset;
        view->ClientToScreen(&corner);
        QRect frame = ribbon->GetWidget()->frameGeometry();
        frame.moveTopLeft(QPoint(corner.x, corner.y));
        // An offset that would hide the menu bar puts the ribbon just below
        // it.
        if (CWnd* main = AfxGetMainWnd(); main && main->GetSafeHwnd())
            if (const QRect menu = MenuBarArea(main); frame.intersects(menu))
                frame.moveTop(menu.bottom() + 1);
        PlaceRibbonFrame(ribbon, frame.topLeft());
        BringToTopAndShow(ribbon);
    }
    return CDialog::OnInitDialog();
}

void CRibbonDialog::OnDestroy()
{
    CRect rect;
    GetWindowRect(&rect);
    CKrdDoc* document = GetAppContext().GetActiveDocument();
    if (CWnd* view = ActiveViewWindow(document)) {
        CPoint corner = rect.TopLeft();
        view->ScreenToClient(&corner);
        g_ribbonBoxOffset = corner;
        WriteProfileInt(kRibbonBoxSection, "X", corner.x);
        WriteProfileInt(kRibbonBoxSection, "Y", corner.y);
    }
    CDialog::OnDestroy();
}

// --- Field exchange ---------------------------------------------------------------

DataExchangeGuard::DataExchangeGuard()
    : m_previous(GetFrameContext().IsDialogInitialising())
{
    GetFrameContext().SetDialogInitialising(TRUE);
}

DataExchangeGuard::~DataExchangeGuard()
{
    GetFrameContext().SetDialogInitialising(m_previous);
}

BOOL ExchangeNumericField(CDataExchange* dx, const NumericField& field, double& value, int* edited)
{
    CWnd* edit = dx->m_pDlgWnd ? dx->m_pDlgWnd->GetDlgItem(field.control) : nullptr;
    if (!edit) {
        value = std::clamp(value, field.minimum, field.maximum);
        return TRUE;
    }
    if (dx->m_bSaveAndValidate && (!edited || *edited)) {
        if (edited)
            *edited = 0;
        double read = value;
        const int ok = ReadEditValue(edit, field.minimum, field.maximum, &read, value, field.wrap,
            1.0, field.precision, field.parse | kEditWriteBack | kEditMessage);
        value = read;
        if (!ok) {
            if (auto* ribbon = dynamic_cast<CCommandRibbonDialog*>(dx->m_pDlgWnd))
                ribbon->NoteRefusedValue();
            return FALSE;
        }
        return TRUE;
    }
    ReadEditValue(
        edit, field.minimum, field.maximum, nullptr, value, field.wrap, 1.0, field.precision, 0);
    return TRUE;
}

BOOL ExchangeNumericField(CDataExchange* dx, const NumericField& field, int& value, int* edited)
{
    double held = value;
    const BOOL ok = ExchangeNumericField(dx, field, held, edited);
    value = int(std::lround(held));
    return ok;
}
