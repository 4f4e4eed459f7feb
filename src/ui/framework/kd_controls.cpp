// The key-forwarding controls and the layer rows. The forwarding runs as an
// application-wide key filter so that it sees a key before the main window's
// own translation does, as a control's own key handling would.
#include "ui/framework/kd_controls.h"

#include "context/app_context.h"
#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "platform/dialog.h"
#include "platform/dialog_bar.h"
#include "platform/frame.h"
#include "platform/gdi_objects.h"
#include "platform/resources.h"
#include "platform/sys_colors.h"
#include "platform/win_app.h"
#include "platform/wnd_widget.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr UINT kArialString = 102;
constexpr int kLayerRowHeight = 20;
constexpr int kMostRowText = 254;
constexpr COLORREF kHiddenLayerText = 0x02000000 | RGB(192, 192, 192);
constexpr int kLayersOptionPage = 3;
constexpr WORD kOptionsCommand = 10300;

// Right clicks on the layer combo box.
class LayerComboClicks : public QObject {
public:
    explicit LayerComboClicks(CLayerComboBox* combo)
        : QObject(combo->GetWidget())
        , m_combo(combo->GetSafeHwnd())
    {
        if (QWidget* inner = combo->GetControlWidget())
            inner->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::MouseButtonPress
            || static_cast<QMouseEvent*>(event)->button() != Qt::RightButton)
            return false;
        auto* combo = dynamic_cast<CLayerComboBox*>(CWnd::FromHandle(m_combo));
        if (!combo)
            return false;
        HandlerScope scope;
        return !combo->OnRightButtonDown();
    }

private:
    HWND m_combo;
};

enum class ControlKind { Edit, Combo };

} // namespace

namespace {

// The one application filter of the fields made while a CKeyFieldRun lives,
// holding their forwarders newest first, as separate filters installed one
// after another would stand. Every event of the program passes an
// application filter: one for the main window's bars instead of one a field.
class SharedKeyFilter : public QObject {
public:
    // Installed with its first field, where that field's own filter would go.
    void Add(KeyForwarder* forwarder)
    {
        if (m_members.empty() && !m_installed) {
            qApp->installEventFilter(this);
            m_installed = true;
        }
        m_members.insert(m_members.begin(), forwarder);
    }
    void Remove(KeyForwarder* forwarder);
    bool IsEmpty() const { return m_members.empty(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<QPointer<KeyForwarder>> m_members;
    bool m_installed = false;
};

// The filter the fields made now join; none outside a run.
SharedKeyFilter* g_runFilter = nullptr;

} // namespace

// Offers the keys typed in one control to the main window under the
// control's key table, and tells an edit field when it is left.
class KeyForwarder : public QObject {
public:
    KeyForwarder(CDialogControl* control, ControlKind kind)
        : QObject(control->GetWidget())
        , m_control(control->GetSafeHwnd())
        , m_kind(kind)
        , m_shared(g_runFilter)
    {
        if (m_shared)
            m_shared->Add(this);
        else
            qApp->installEventFilter(this);
    }

    ~KeyForwarder() override
    {
        if (m_shared)
            m_shared->Remove(this);
    }

    bool Filter(QObject* watched, QEvent* event) { return eventFilter(watched, event); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type != QEvent::KeyPress && type != QEvent::FocusOut) || !watched->isWidgetType())
            return false;
        auto* control = dynamic_cast<CDialogControl*>(CWnd::FromHandle(m_control));
        QWidget* inner = control ? control->GetControlWidget() : nullptr;
        auto* widget = static_cast<QWidget*>(watched);
        if (!inner || !(widget == inner || inner->isAncestorOf(widget)))
            return false;
        if (type == QEvent::FocusOut)
            return LeftField(control, inner, static_cast<QFocusEvent*>(event));
        if (QApplication::activePopupWidget())
            return false;
        return ForwardKey(control, widget, static_cast<QKeyEvent*>(event));
    }

private:
    bool ForwardKey(CDialogControl* control, QWidget* widget, QKeyEvent* key)
    {
        CFrameContext& context = GetFrameContext();
        HACCEL table = m_kind == ControlKind::Edit ? context.GetEditAccelerators()
                                                   : context.GetComboAccelerators();
        auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
        const Qt::KeyboardModifiers mods = key->modifiers();
        const UINT vk = VirtualKeyFromQtKey(key->key(), mods & Qt::KeypadModifier);
        if (frame && frame->GetSafeHwnd() && table && vk) {
            BYTE modifiers = 0;
            if (mods & Qt::ShiftModifier)
                modifiers |= FSHIFT;
            if (mods & Qt::ControlModifier)
                modifiers |= FCONTROL;
            if (mods & Qt::AltModifier)
                modifiers |= FALT;
            // The frame translates with the control's table for this key.
            const HWND frameHandle = frame->GetSafeHwnd();
            HACCEL previous = frame->m_hAccelTable;
            frame->m_hAccelTable = table;
            BOOL translated = FALSE;
            {
                HandlerScope scope;
                translated = frame->TranslateKey(vk, modifiers);
            }
            if (CWnd::FromHandle(frameHandle) == frame)
                frame->m_hAccelTable = previous;
            if (translated)
                return true;
        }
        if (CWnd::FromHandle(m_control) != control)
            return true;
        // Tab only moves between the fields: leaving by it is no edit.
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (auto* edit = dynamic_cast<CKdEdit*>(control); edit && !tab)
            edit->m_typed = 1;
        if (!frame || !table)
            return false;
        // A key the table leaves is the control's alone: it goes straight
        // to the control, past the main window's own key table.
        static_cast<QObject*>(widget)->event(key);
        return true;
    }

    bool LeftField(CDialogControl* control, QWidget* inner, QFocusEvent* focus)
    {
        auto* edit = dynamic_cast<CKdEdit*>(control);
        if (!edit || focus->reason() == Qt::PopupFocusReason)
            return false;
        QWidget* now = QApplication::focusWidget();
        if (now && (now == inner || inner->isAncestorOf(now)))
            return false;
        HandlerScope scope;
        edit->FieldLeft();
        return false;
    }

    HWND m_control;
    ControlKind m_kind;
    QPointer<SharedKeyFilter> m_shared;
};

void SharedKeyFilter::Remove(KeyForwarder* forwarder)
{
    std::erase_if(
        m_members, [forwarder](const QPointer<KeyForwarder>& m) { return !m || m == forwarder; });
    // Gone with the last field; later, as a field may go while the filter
    // hands it a key.
    if (m_members.empty() && g_runFilter != this)
        deleteLater();
}

bool SharedKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::KeyPress && type != QEvent::FocusOut) || !watched->isWidgetType())
        return false;
    // A key may close a bar, and its fields with it: those gone meanwhile
    // are passed over, as a removed filter is.
    const std::vector<QPointer<KeyForwarder>> members = m_members;
    for (const QPointer<KeyForwarder>& member : members)
        if (member && member->Filter(watched, event))
            return true;
    return false;
}

CKeyFieldRun::CKeyFieldRun()
    : m_filter(new SharedKeyFilter)
    , m_outer(g_runFilter)
{
    g_runFilter = static_cast<SharedKeyFilter*>(m_filter);
}

CKeyFieldRun::~CKeyFieldRun()
{
    auto* filter = static_cast<SharedKeyFilter*>(m_filter);
    g_runFilter = static_cast<SharedKeyFilter*>(m_outer);
    // Its fields keep it until the last of them goes.
    if (filter->IsEmpty())
        delete filter;
}

// --- CKdEdit --------------------------------------------------------------------

CKdEdit::CKdEdit() = default;
CKdEdit::~CKdEdit() = default;

int CKdEdit::OnCreate(LPCREATESTRUCT cs)
{
    if (CEdit::OnCreate(cs) == -1)
        return -1;
    new KeyForwarder(this, ControlKind::Edit);
    return 0;
}

void CKdEdit::FieldLeft()
{
    const HWND self = m_hWnd;
    CWnd* parent = GetParent();
    if (auto* dialog = dynamic_cast<CDialog*>(parent))
        dialog->UpdateData(TRUE);
    else if (auto* bar = dynamic_cast<CDialogBar*>(parent))
        bar->UpdateData(TRUE);
    if (CWnd::FromHandle(self) != this || !m_typed)
        return;
    m_typed = 0;
    if (parent && CWnd::FromHandle(parent->GetSafeHwnd()) == parent)
        parent->SendMessage(kFieldLeftAfterTyping, WPARAM(GetDlgCtrlID()), 0);
}

// --- CKdComboBox ---------------------------------------------------------------

CKdComboBox::CKdComboBox() = default;
CKdComboBox::~CKdComboBox() = default;

int CKdComboBox::OnCreate(LPCREATESTRUCT cs)
{
    if (CComboBox::OnCreate(cs) == -1)
        return -1;
    new KeyForwarder(this, ControlKind::Combo);
    return 0;
}

// --- The layer rows -------------------------------------------------------------

int CLayerComboBox::OnCreate(LPCREATESTRUCT cs)
{
    if (CKdComboBox::OnCreate(cs) == -1)
        return -1;
    new LayerComboClicks(this);
    return 0;
}

BOOL CLayerComboBox::OnRightButtonDown()
{
    CFrameContext& frame = GetFrameContext();
    if (frame.IsModal()) {
        MessageBeep(UINT(-1));
        return FALSE;
    }
    if (const int page = GetAppContext().GetOptionPageNumber(kLayersOptionPage); page > 0) {
        frame.SetOptionsStartPage(page);
        if (CWnd* main = AfxGetMainWnd(); main && main->GetSafeHwnd())
            main->SendMessage(WM_COMMAND, kOptionsCommand, 0);
    }
    return TRUE;
}

void CLayerComboBox::MeasureLayerItem(LPMEASUREITEMSTRUCT mis) const
{
    CRect client;
    GetClientRect(&client);
    mis->itemHeight = kLayerRowHeight;
    mis->itemWidth = UINT(std::max(0L, long(client.right)));
}

void CLayerComboBox::DrawLayerItem(LPDRAWITEMSTRUCT dis) const
{
    DrawLayerListItem(dis);
}

CString LayerRowText(int layer, BOOL inUse, const char* name)
{
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, inUse ? "*%3d  " : " %3d  ", layer);
    CString text = prefix;
    text += name ? name : "";
    return text;
}

void DrawLayerListItem(LPDRAWITEMSTRUCT dis)
{
    if (!dis || !dis->pDC)
        return;
    if (!(dis->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) {
        if (dis->itemAction & ODA_FOCUS) {
            RECT focus = dis->rcItem;
            ++focus.top;
            --focus.bottom;
            dis->pDC->DrawFocusRect(&focus);
        }
        return;
    }
    CKrdDoc* doc = GetAppContext().GetActiveDocument();
    if (!doc)
        return;
    const int layer = int((dis->itemData >> 16) & 0xFFFF);
    if (layer > 255 || (dis->itemState & ODS_DISABLED))
        return;

    const BYTE flags = doc->GetLayerFlags(layer);
    const bool visible = flags & 2;
    const bool editable = flags & 4;
    const bool selected = dis->itemState & ODS_SELECTED;
    COLORREF text = GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
    const COLORREF back = GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
    if (!visible)
        text = kHiddenLayerText;

    LOGFONT description {};
    description.lfHeight = -13;
    description.lfWeight = 400;
    description.lfPitchAndFamily = 34;
    description.lfStrikeOut = !(visible && editable);
    CString face;
    if (!LoadString(kArialString, face))
        face = "Arial";
    std::snprintf(description.lfFaceName, sizeof description.lfFaceName, "%s", face.GetString());
    CFont font;
    font.CreateFontIndirect(&description);

    // The name is padded with blanks and the row cut to 254 characters.
    CString row = LayerRowText(layer, flags & 1, doc->GetLayerName(layer).GetString());
    std::string padded(row.GetString());
    padded.resize(kMostRowText, ' ');

    CDC& dc = *dis->pDC;
    RECT rect = dis->rcItem;
    dc.FillSolidRect(&rect, back);
    CFont* previous = dc.SelectObject(&font);
    const int mode = dc.SetBkMode(TRANSPARENT);
    const COLORREF previousColour = dc.SetTextColor(text);
    dc.DrawText(padded.c_str(), int(padded.size()), &rect, DT_SINGLELINE | DT_VCENTER);
    dc.SetTextColor(previousColour);
    dc.SetBkMode(mode);
    dc.SelectObject(previous);
}
