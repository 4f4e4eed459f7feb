// The dialog controls over Qt widgets.
#include "platform/dialog_controls.h"
#include "platform/dialog_bar.h"

#include "platform/cstring_qt.h"
#include "platform/dc.h"
#include "platform/dialog.h"
#include "platform/property_sheet.h"
#include "platform/resources.h"
#include "platform/wnd_widget.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace {

// The children of `parent` that are windows, in the order they were made
// (the template's order, which is also the tab order).
std::vector<CWnd*> childWindows(CWnd* parent)
{
    // Descendants include the windows inside child windows, so each one's parent is compared to
    // keep the direct children. CButton::RadioGroup and the up-down's automatic buddy rely on the
    // order of this list.
    std::vector<CWnd*> result;
    if (!parent || !parent->GetWidget())
        return result;
    for (WndWidget* w : WndWidget::descendants(parent->GetWidget()))
        if (CWnd* wnd = w->owner(); wnd && wnd->GetParent() == parent)
            result.push_back(wnd);
    return result;
}

template <class T> T* controlOf(HWND hWnd)
{
    // Gives null when the handle's window is not a T. Callbacks keep a handle instead of a pointer
    // and come through here, so one that runs late finds nothing rather than a dead object.
    return dynamic_cast<T*>(CWnd::FromHandle(hWnd));
}

// Paints what an owner-drawn item's parent draws into a picture of the
// item's size, then puts the picture on the widget.
template <class Draw> void paintOwnerDrawn(QPainter& painter, const QRect& rect, Draw draw)
{
    if (rect.isEmpty())
        return;
    QImage picture(rect.size(), QImage::Format_RGB32);
    // The picture starts white, so whatever the parent leaves undrawn, or a parent that does not
    // answer at all, shows as white.
    picture.fill(Qt::white);
    {
        // The device context lives in its own block: it lets go of the picture and ends before the
        // picture is painted on the widget.
        CDC dc;
        dc.AttachImage(&picture);
        draw(dc, CRect(0, 0, rect.width(), rect.height()));
        dc.DetachImage();
    }
    painter.drawImage(rect.topLeft(), picture);
}

const char* textArg(LPARAM lParam)
{
    // A null text pointer counts as empty text, so the callers can convert the result without a
    // check.
    const char* text = reinterpret_cast<const char*>(lParam);
    return text ? text : "";
}

// Copies `text` into a caller's buffer as LB_GETTEXT and WM_GETTEXT do.
LRESULT copyOut(const CString& text, LPARAM buffer)
{
    // The buffer's size is not known here. It must hold the text's length plus one byte for the
    // ending zero; WM_GETTEXT cuts the text to fit before it calls this, the list messages pass it
    // whole. The result leaves out the zero.
    if (!buffer)
        return LB_ERR;
    std::memcpy(reinterpret_cast<char*>(buffer), text.GetString(), std::size_t(text.GetLength()));
    reinterpret_cast<char*>(buffer)[text.GetLength()] = '\0';
    return text.GetLength();
}

// List texts compare without regard to ASCII case, as the sorted lists and
// the searches of list and combo boxes do.
int compareNoCase(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive);
}

// The common list operations of QListWidget and QComboBox, by index.
template <class Items> struct ListOps {
    // Held by reference, so the adapter must outlive this object; both WindowProc methods declare
    // the adapter just before it.
    Items& items;

    // Searches circularly, beginning after startAfter, and looks at that item last. With 3 items
    // and startAfter 1 the order is 2, 0, 1; with -1 it is 0, 1, 2. An inexact search matches the
    // start of an item, so an empty text matches the first one looked at.
    int find(int startAfter, const QString& text, bool exact) const
    {
        const int n = items.count();
        if (n == 0)
            return LB_ERR;
        const int first = startAfter < 0 || startAfter >= n ? 0 : startAfter + 1;
        for (int k = 0; k < n; ++k) {
            const int i = (first + k) % n;
            const QString item = items.text(i);
            if (exact ? compareNoCase(item, text) == 0 : item.startsWith(text, Qt::CaseInsensitive))
                return i;
        }
        return LB_ERR;
    }

    // Walks past the items that sort before the text or equal it, so a new item lands behind its
    // equals: "bee" put into ant, Bee, cat gets index 2. The list must already be in order,
    // because the walk stops at the first greater item.
    int sortedPosition(const QString& text) const
    {
        int i = 0;
        while (i < items.count() && compareNoCase(items.text(i), text) <= 0)
            ++i;
        return i;
    }
};

// Where an owner-drawn item of variable height keeps its height.
constexpr int kItemHeightRole = Qt::UserRole + 1;

// Gives ListOps one way to read either widget. The index must lie within the count, since the item
// is used without a null check.
struct ListWidgetItems {
    QListWidget* list;
    int count() const { return list->count(); }
    QString text(int i) const { return list->item(i)->text(); }
};

struct ComboItems {
    QComboBox* combo;
    int count() const { return combo->count(); }
    QString text(int i) const { return combo->itemText(i); }
};

} // namespace

// Carries text changes between the hosting window and the control, the
// control's focus changes to the parent, and Enter and Esc to the dialog.
class ControlBridge : public QObject {
public:
    // The bridge becomes a child of the hosting widget in CDialogControl::OnCreate, which deletes
    // it with that widget. It knows the control by handle, and OnDestroy clears the handle.
    explicit ControlBridge(HWND owner)
        : m_owner(owner)
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Looked up anew for each event, because events can still arrive after OnDestroy has
        // cleared the handle. Such events pass through unfiltered.
        auto* control = controlOf<CDialogControl>(m_owner);
        if (!control)
            return false;
        switch (event->type()) {
        case QEvent::EnabledChange:
            if (watched == control->GetWidget())
                PassMouseWhileDisabled(control->GetWidget());
            break;
        case QEvent::WindowTitleChange:
            // A title set on the hosting widget becomes the control's text. The control then
            // reports its change through ControlTextChanged, which would set the title again; the
            // syncing flag ends that circle.
            if (watched == control->GetWidget() && !syncing) {
                syncing = true;
                control->SetControlText(FromQString(control->GetWidget()->windowTitle()));
                syncing = false;
            }
            break;
        case QEvent::FocusIn:
            // The hosting widget's own focus events are ignored, since it hands the focus on to
            // the inner widget. The flag keeps moves between widgets inside the control from being
            // reported as a new arrival.
            if (watched != control->GetWidget() && !inside) {
                inside = true;
                notify(control, focusCodes.first);
            }
            break;
        case QEvent::FocusOut: {
            auto* focus = static_cast<QFocusEvent*>(event);
            // A popup that opens, such as a combo box's list, takes the focus for a while without
            // the person leaving the control, so no kill-focus code is sent for it.
            if (watched == control->GetWidget() || focus->reason() == Qt::PopupFocusReason)
                break;
            // A combo box's edit and its box are one control.
            QWidget* inner = control->GetControlWidget();
            // While a FocusOut event is delivered, Qt already names the widget that gets the focus
            // next. If that one is the inner widget or lies within it, the control has not lost
            // the focus.
            QWidget* now = QApplication::focusWidget();
            if (now && inner && (now == inner || inner->isAncestorOf(now)))
                break;
            if (inside) {
                inside = false;
                notify(control, focusCodes.second);
            }
            break;
        }
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            const int k = key->key();
            if (k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_Left || k == Qt::Key_Right) {
                // Arrows walk a radio group, wrapping at its ends.
                auto* radio = dynamic_cast<CButton*>(control);
                // An arrow in something other than a button is left to the widget, for instance to
                // move an edit's caret. For a button that is no radio button MoveInGroup answers
                // false, with the same effect.
                if (!radio)
                    break;
                HandlerScope scope;
                return radio->MoveInGroup(k == Qt::Key_Up || k == Qt::Key_Left ? -1 : +1);
            }
            if (k != Qt::Key_Return && k != Qt::Key_Enter && k != Qt::Key_Escape)
                break;
            // A multi-line edit that wants Enter gets a new line.
            if (k != Qt::Key_Escape
                && (control->GetStyle() & (ES_MULTILINE | ES_WANTRETURN))
                    == (ES_MULTILINE | ES_WANTRETURN)
                && dynamic_cast<CEdit*>(control))
                break;
            // The main Enter key and the one on the number pad are separate keys in Qt; both
            // become VK_RETURN.
            const UINT vk = k == Qt::Key_Escape ? VK_ESCAPE : VK_RETURN;
            // In a dialog bar the key is used up whether or not a button has the matching id, as
            // HandleBarKey sends the command either way.
            if (auto* bar = dynamic_cast<CDialogBar*>(control->GetParent())) {
                HandlerScope scope;
                bar->HandleBarKey(vk);
                return true;
            }
            auto* dialog = dynamic_cast<CDialog*>(control->GetParent());
            if (!dialog) {
                // The buttons of a property sheet: Esc is the sheet's Cancel.
                auto* sheet = dynamic_cast<CPropertySheet*>(control->GetParent());
                // Enter on one of the sheet's buttons is not handled here and goes on to the
                // widget.
                if (!sheet || vk != VK_ESCAPE)
                    break;
                HandlerScope scope;
                // A Cancel that cannot be pressed answers with a beep, and the key is still used
                // up so that nothing else acts on it.
                if (!sheet->PressButton(PSBTN_CANCEL))
                    MessageBeep(MB_OK);
                return true;
            }
            HandlerScope scope;
            // The dialog decides: its answer tells Qt whether the key is used up or still goes to
            // the widget.
            return dialog->HandleDialogKey(vk, control);
        }
        default:
            break;
        }
        // False lets the event go on to the widget. The cases that break merely observe it.
        return false;
    }

    // A disabled control is no window the mouse finds: what is clicked or
    // moved over it goes to the window under it, its parent (a dialog takes
    // the clicks on a disabled preview that way). Qt's disabled buttons
    // would take the clicks themselves.
    static void PassMouseWhileDisabled(QWidget* host)
    {
        host->setAttribute(Qt::WA_TransparentForMouseEvents, !host->isEnabled());
    }

    // Filters the control and everything inside it (a combo box's edit).
    void watch(QWidget* w)
    {
        // Reaches the children that exist now. A widget added inside the control later would not
        // have its focus and keys filtered.
        w->installEventFilter(this);
        for (QWidget* child : w->findChildren<QWidget*>())
            child->installEventFilter(this);
    }

    HWND m_owner;
    // True while text is being carried in either direction between the title and the control; the
    // side that would answer the change then stays quiet.
    bool syncing = false;
    std::pair<UINT, UINT> focusCodes { 0, 0 }; // set focus, kill focus

    bool inside = false; // the focus is in the control

private:
    static void notify(CDialogControl* control, UINT code)
    {
        // A code of 0 means the control reports no focus changes. This is the state until
        // SetFocusNotifications is called, and it stays so for labels, buttons and lists without
        // LBS_NOTIFY.
        if (code) {
            HandlerScope scope;
            control->Notify(code);
        }
    }
};

// Both pointers are borrowed. The hosting widget is the Qt parent of both objects and deletes
// them; OnDestroy clears the pointers.
struct CDialogControl::State {
    QWidget* control = nullptr;
    ControlBridge* bridge = nullptr;
};

CDialogControl::CDialogControl()
    : m_state(std::make_unique<State>())
{
}

CDialogControl::~CDialogControl()
{
    // The window must go while this class's handlers still exist.
    if (m_hWnd)
        DestroyWindow();
}

QWidget* CDialogControl::GetControlWidget() const
{
    // Null until OnCreate has stored the widget MakeControl returned, and again after OnDestroy.
    // Methods that can be called outside that time must check it.
    return m_state->control;
}

int CDialogControl::OnCreate(LPCREATESTRUCT cs)
{
    QWidget* host = GetWidget();
    // The bridge has to exist before MakeControl runs, because the MakeControl methods call
    // SetFocusNotifications, which stores the codes in the bridge and does nothing without one.
    m_state->bridge = new ControlBridge(m_hWnd);
    m_state->bridge->setParent(host);
    QWidget* control = MakeControl(cs->style, CString(cs->lpszName ? cs->lpszName : ""));
    if (!control)
        return -1;
    // From here on GetControlWidget finds the widget. During MakeControl it was still null, so a
    // message to the control at that time met a control without a widget.
    m_state->control = control;
    control->setParent(host);
    control->setGeometry(host->rect());
    // Focus given to the hosting window lands in the inner widget, where the keys are handled.
    host->setFocusProxy(control);
    host->setFocusPolicy(control->focusPolicy());
    host->installEventFilter(m_state->bridge);
    // The filter hears of changes only, so a control created disabled gets its mouse setting here.
    ControlBridge::PassMouseWhileDisabled(host);
    m_state->bridge->watch(control);
    // Without WS_TABSTOP the Tab key passes the control by, but a click can still focus it. A
    // widget that takes no focus at all, such as a label, keeps that policy.
    if (!(cs->style & WS_TABSTOP) && control->focusPolicy() != Qt::NoFocus)
        control->setFocusPolicy(Qt::ClickFocus);
    control->show();
    // Copies the first text to the window's title. It can work no earlier, since ControlText reads
    // the widget stored above.
    ControlTextChanged();
    return 0;
}

void CDialogControl::OnDestroy()
{
    // The bridge lives on until its Qt parent deletes it. Clearing its handle makes it ignore the
    // events that come while the widgets are torn down.
    if (m_state->bridge)
        m_state->bridge->m_owner = nullptr;
    m_state->bridge = nullptr;
    m_state->control = nullptr;
}

void CDialogControl::OnSize(UINT, int, int)
{
    // A size change can come before the inner widget exists or after it is gone.
    if (m_state->control)
        m_state->control->setGeometry(GetWidget()->rect());
}

LRESULT CDialogControl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETTEXT:
        SetWindowText(textArg(lParam));
        return TRUE;
    case WM_GETTEXT: {
        CString text;
        GetWindowText(text);
        // The zero check also guards the subtraction below: wParam is unsigned, and 0 - 1 would
        // wrap to a huge count.
        if (!lParam || wParam == 0)
            return 0;
        // wParam counts the ending zero. With wParam 5 the text "Hello!" is cut to "Hell", five
        // bytes are written and 4 is returned.
        text = text.Left(int(std::min<WPARAM>(wParam - 1, WPARAM(text.GetLength()))));
        return copyOut(text, lParam);
    }
    case WM_GETTEXTLENGTH:
        return GetWindowTextLength();
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}

CString CDialogControl::ControlText() const
{
    // For controls without text, such as list boxes and up-downs. A control with text overrides
    // this together with SetControlText, and calls ControlTextChanged when its text changes by
    // itself.
    return CString();
}

void CDialogControl::SetControlText(const CString&)
{
}

void CDialogControl::ControlTextChanged()
{
    // Returns when the change came from the title, which then has the text already. The title is
    // what keeps the window's text in step with the inner widget, so it must be brought up to date
    // before a notification lets the parent read it.
    if (!m_state->bridge || m_state->bridge->syncing)
        return;
    m_state->bridge->syncing = true;
    GetWidget()->setWindowTitle(ToQString(ControlText()));
    m_state->bridge->syncing = false;
}

void CDialogControl::SetFocusNotifications(UINT setCode, UINT killCode)
{
    // Takes effect only once OnCreate has made the bridge; the callers are the MakeControl
    // methods, which run after that.
    if (m_state->bridge)
        m_state->bridge->focusCodes = { setCode, killCode };
}

// The command carries the id in its low word and the code in its high word. The parent's handler
// may destroy the control, so nothing here touches a member after the send; callers that go on
// afterwards must look the control up again by its handle.
void CDialogControl::Notify(UINT code)
{
    CWnd* parent = GetParent();
    if (parent)
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(WORD(GetDlgCtrlID()), WORD(code)),
            reinterpret_cast<LPARAM>(m_hWnd));
}

void CDialogControl::DrawItem(DRAWITEMSTRUCT& dis)
{
    // Callers fill in the type, item, state, device context and rectangle; the id and the window
    // are added here. The structure is the caller's and need only live until the parent's handler
    // returns.
    dis.CtlID = UINT(GetDlgCtrlID());
    dis.hwndItem = m_hWnd;
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
}

void CDialogControl::MeasureItem(MEASUREITEMSTRUCT& mis)
{
    // The caller puts a default height in first. A parent that does not handle the message leaves
    // it as it is, so the default becomes the item's height.
    mis.CtlID = UINT(GetDlgCtrlID());
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
}

// Static ---------------------------------------------------------------------

BOOL CStatic::Create(LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    // WS_CHILD is added to whatever style the caller gives, as in the other controls' Create
    // methods.
    return CreateEx(0, "STATIC", text, style | WS_CHILD, rect, parent, id);
}

QWidget* CStatic::MakeControl(DWORD style, const CString& text)
{
    auto* label = new QLabel;
    // Plain text keeps a caption with angle brackets from being read as markup; Qt labels
    // otherwise guess the format.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    // The low two bits hold the alignment as a number: 0 is left, 1 centre, 2 right. Any other
    // value falls to the left case.
    const DWORD align = style & 0x3;
    label->setAlignment(Qt::AlignTop
        | (align == SS_CENTER       ? Qt::AlignHCenter
                : align == SS_RIGHT ? Qt::AlignRight
                                    : Qt::AlignLeft));
    if (style & SS_SUNKEN)
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setProperty("noPrefix", bool(style & SS_NOPREFIX));
    label->setFocusPolicy(Qt::NoFocus);
    label->setText(ToQString(text));
    return label;
}

CString CStatic::ControlText() const
{
    // MakeControl makes a label in every case, so the cast needs no check of the type, just of
    // null.
    auto* label = static_cast<QLabel*>(GetControlWidget());
    return label ? FromQString(label->text()) : CString();
}

void CStatic::SetControlText(const CString& text)
{
    if (auto* label = static_cast<QLabel*>(GetControlWidget()))
        label->setText(ToQString(text));
}

// Button ---------------------------------------------------------------------

// A button its parent draws (BS_OWNERDRAW): WM_DRAWITEM with the pressed,
// focus and disabled states.
class OwnerDrawButton : public QAbstractButton {
public:
    explicit OwnerDrawButton(HWND owner)
        : m_owner(owner)
    {
        // Reachable by both Tab and click, like an ordinary push button.
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // A repaint may come when the window can no longer be found; nothing is drawn then.
        auto* button = controlOf<CButton>(m_owner);
        if (!button)
            return;
        QPainter painter(this);
        // The rectangle the parent gets starts at 0, 0, since it draws into a picture and not on
        // the widget. States combine: a button held down with the focus has ODS_SELECTED and
        // ODS_FOCUS together.
        paintOwnerDrawn(painter, rect(), [&](CDC& dc, const CRect& r) {
            DRAWITEMSTRUCT dis;
            dis.CtlType = ODT_BUTTON;
            dis.itemState = (isDown() ? ODS_SELECTED : 0) | (hasFocus() ? ODS_FOCUS : 0)
                | (isEnabled() ? 0 : ODS_DISABLED);
            dis.pDC = &dc;
            dis.rcItem = r;
            HandlerScope scope;
            button->DrawItem(dis);
        });
    }

private:
    HWND m_owner;
};

namespace {

// A check box or radio button whose state only the program changes
// (BS_CHECKBOX, BS_3STATE, BS_RADIOBUTTON): a click only notifies.
template <class Base> class ManualButton : public Base {
protected:
    // Qt calls this on a click to toggle the state. Doing nothing keeps the state, while the
    // clicked signal still comes; the program's handler for BN_CLICKED then calls SetCheck if it
    // wants a change.
    void nextCheckState() override { }
};

bool isRadio(DWORD type)
{
    return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

} // namespace

BOOL CButton::Create(LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, "BUTTON", text, style | WS_CHILD, rect, parent, id);
}

QWidget* CButton::MakeControl(DWORD style, const CString& text)
{
    const DWORD type = style & BS_TYPEMASK;
    QAbstractButton* button = nullptr;
    // The lambda and the owner-drawn button keep this handle and not the object, and ask for the
    // control again when they run.
    HWND self = m_hWnd;
    switch (type) {
    case BS_GROUPBOX: {
        // A group box is no QAbstractButton in Qt, so it returns here without the click
        // connection. ControlText and SetControlText treat it apart for the same reason, and
        // GetCheck answers unchecked for it.
        auto* box = new QGroupBox(ToQString(text));
        box->setFocusPolicy(Qt::NoFocus);
        return box;
    }
    case BS_OWNERDRAW:
        button = new OwnerDrawButton(self);
        break;
    case BS_CHECKBOX:
        button = new ManualButton<QCheckBox>;
        break;
    case BS_3STATE:
        button = new ManualButton<QCheckBox>;
        static_cast<QCheckBox*>(button)->setTristate(true);
        break;
    case BS_AUTOCHECKBOX:
        button = new QCheckBox;
        break;
    case BS_AUTO3STATE:
        button = new QCheckBox;
        static_cast<QCheckBox*>(button)->setTristate(true);
        break;
    case BS_RADIOBUTTON:
        button = new ManualButton<QRadioButton>;
        break;
    case BS_AUTORADIOBUTTON:
        button = new QRadioButton;
        break;
    default: {
        auto* push = new QPushButton;
        // Qt would otherwise let a focused button in a dialog take over as the default one. The
        // default button is the one the style names.
        push->setAutoDefault(false);
        push->setDefault(type == BS_DEFPUSHBUTTON);
        button = push;
        break;
    }
    }
    if (isRadio(type))
        button->setAutoExclusive(false); // groups are the dialog's, by WS_GROUP
    button->setText(ToQString(text));
    // Qt sends clicked for a person's click and for click(), but not for setChecked, so SetCheck
    // causes no BN_CLICKED.
    QObject::connect(button, &QAbstractButton::clicked, button, [self] {
        if (auto* b = controlOf<CButton>(self)) {
            HandlerScope scope;
            b->Clicked();
        }
    });
    return button;
}

// The radio buttons of `button`'s group (WS_GROUP starts one), in order.
std::vector<CButton*> CButton::RadioGroup()
{
    std::vector<CButton*> group;
    std::vector<CWnd*> siblings = childWindows(GetParent());
    auto self = std::find(siblings.begin(), siblings.end(), this);
    if (self == siblings.end())
        return group;
    // Goes back to the nearest control with WS_GROUP, or to the first sibling if none has it, then
    // forward up to the next WS_GROUP. With A (group), B, C and D (group), asking from C gives A,
    // B, C. Controls of other kinds in between are left out but do not end the group.
    auto first = self;
    while (first != siblings.begin() && !((*first)->GetStyle() & WS_GROUP))
        --first;
    for (auto it = first; it != siblings.end(); ++it) {
        if (it != first && ((*it)->GetStyle() & WS_GROUP))
            break;
        auto* radio = dynamic_cast<CButton*>(*it);
        if (radio && isRadio(radio->GetStyle() & BS_TYPEMASK))
            group.push_back(radio);
    }
    return group;
}

void CButton::Clicked()
{
    // Check boxes of the automatic types have been toggled by Qt by now, and the manual types wait
    // for the program, so just the automatic radio button needs work before the notification.
    const DWORD type = GetStyle() & BS_TYPEMASK;
    if (type == BS_AUTORADIOBUTTON) {
        // Checking one radio button of a group clears the others.
        for (CButton* radio : RadioGroup())
            if (radio != this)
                radio->SetCheck(BST_UNCHECKED);
        // Qt's own exclusivity is off, so clicking a radio button that was already checked has
        // just unchecked it. This puts the check back.
        SetCheck(BST_CHECKED);
    }
    // Comes last, so a handler that asks for the check states gets the new ones.
    Notify(BN_CLICKED);
}

// True means the arrow key is used up, even when there is nowhere to go; false leaves the key to
// the widget.
bool CButton::MoveInGroup(int step)
{
    if (!isRadio(GetStyle() & BS_TYPEMASK))
        return false;
    std::vector<CButton*> group = RadioGroup();
    // Hidden and disabled buttons are stepped over. This button stays in whatever its state, since
    // the step is counted from its place.
    std::erase_if(group, [this](CButton* b) {
        return b != this && (!b->IsWindowVisible() || !b->IsWindowEnabled());
    });
    const auto self = std::find(group.begin(), group.end(), this);
    if (group.size() < 2 || self == group.end())
        return true;
    const std::ptrdiff_t n = std::ptrdiff_t(group.size());
    // Adding n keeps the dividend from going negative: from the first of 3 buttons, step -1 gives
    // (0 - 1 + 3) % 3 = 2, the last one. From the last, +1 gives (2 + 1 + 3) % 3 = 0.
    CButton* next = group[std::size_t((self - group.begin() + step + n) % n)];
    // The focus moves and the button is pressed, as a click would.
    next->SetFocus();
    // Goes through WindowProc to click(), so the checks are moved and BN_CLICKED is sent by
    // Clicked as for the mouse.
    next->SendMessage(BM_CLICK);
    return true;
}

int CButton::GetCheck() const
{
    // The dynamic cast fails for a group box, and push and owner-drawn buttons are not checkable;
    // they all answer unchecked. Check boxes are tried first because only they know the third
    // state.
    auto* button = dynamic_cast<QAbstractButton*>(GetControlWidget());
    if (!button || !button->isCheckable())
        return BST_UNCHECKED;
    if (auto* box = dynamic_cast<QCheckBox*>(button))
        return box->checkState() == Qt::PartiallyChecked ? BST_INDETERMINATE
            : box->isChecked()                           ? BST_CHECKED
                                                         : BST_UNCHECKED;
    return button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}

void CButton::SetCheck(int check)
{
    auto* button = dynamic_cast<QAbstractButton*>(GetControlWidget());
    if (!button || !button->isCheckable())
        return;
    // A box with two states takes any value but BST_UNCHECKED as checked, so BST_INDETERMINATE
    // checks it. A box with three states shows it as such.
    if (auto* box = dynamic_cast<QCheckBox*>(button); box && box->isTristate())
        box->setCheckState(check == BST_INDETERMINATE ? Qt::PartiallyChecked
                : check                               ? Qt::Checked
                                                      : Qt::Unchecked);
    else
        button->setChecked(check != BST_UNCHECKED);
}

void CButton::SetButtonStyle(UINT style, BOOL)
{
    auto* box = dynamic_cast<QCheckBox*>(GetControlWidget());
    if (!box)
        return;
    const UINT type = style & BS_TYPEMASK;
    // Switches a check box between two and three states; other button types are ignored, and so is
    // a control that is not a check box.
    if (type != BS_AUTOCHECKBOX && type != BS_AUTO3STATE)
        return;
    // The half-checked state has no place in a two-state box, so it is cleared before the third
    // state is taken away.
    if (type == BS_AUTOCHECKBOX && box->checkState() == Qt::PartiallyChecked)
        box->setCheckState(Qt::Unchecked);
    box->setTristate(type == BS_AUTO3STATE);
}

BOOL CButton::IsDefault() const
{
    auto* push = dynamic_cast<QPushButton*>(GetControlWidget());
    return push && push->isDefault();
}

CString CButton::ControlText() const
{
    QWidget* w = GetControlWidget();
    if (auto* box = dynamic_cast<QGroupBox*>(w))
        return FromQString(box->title());
    if (auto* button = dynamic_cast<QAbstractButton*>(w))
        return FromQString(button->text());
    return CString();
}

void CButton::SetControlText(const CString& text)
{
    QWidget* w = GetControlWidget();
    if (auto* box = dynamic_cast<QGroupBox*>(w))
        box->setTitle(ToQString(text));
    else if (auto* button = dynamic_cast<QAbstractButton*>(w))
        button->setText(ToQString(text));
}

LRESULT CButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case BM_GETCHECK:
        return GetCheck();
    case BM_SETCHECK:
        SetCheck(int(wParam));
        return 0;
    case BM_CLICK:
        // Has the full effect of a click, notification included. Qt ignores click() on a disabled
        // button, and a group box has no such method.
        if (auto* button = dynamic_cast<QAbstractButton*>(GetControlWidget()))
            button->click();
        return 0;
    default:
        return CDialogControl::WindowProc(message, wParam, lParam);
    }
}

// Edit -----------------------------------------------------------------------

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, "EDIT", "", style | WS_CHILD, rect, parent, id);
}

namespace {

// A multi-line edit's text has CR LF line breaks, as the program sees it;
// the control holds LF alone. Positions are converted between the two.
QString WithCrLf(const QString& text)
{
    // Expects LF alone: a CR already in the text would be doubled. The texts put into a multi-line
    // edit have their CRs removed for this reason.
    QString out = text;
    return out.replace(u'\n', QStringLiteral("\r\n"));
}

// Subtracts one for each CR before the position. In "ab", a line break, "cd" the program's
// position 4, before c, has one CR in front and becomes 3. Position 3, between CR and LF, becomes
// 2, before the break. Positions outside the text are clamped to its ends.
int ToControlPosition(const QString& text, int pos)
{
    const QString crlf = WithCrLf(text);
    pos = std::clamp(pos, 0, int(crlf.size()));
    return pos - int(crlf.left(pos).count(u'\r'));
}

int FromControlPosition(const QString& text, int pos)
{
    // The reverse: one is added for each line break before the position, so the control's 3 in the
    // same example becomes 4 again. The position must come from the control, as it is not clamped.
    return pos + int(text.left(pos).count(u'\n'));
}

} // namespace

QPlainTextEdit* CEdit::MultiLine() const
{
    // Null for a single-line edit or when there is no widget. The other methods try this first and
    // then the QLineEdit, so a change to one branch usually needs its counterpart in the other.
    return qobject_cast<QPlainTextEdit*>(GetControlWidget());
}

QWidget* CEdit::MakeControl(DWORD style, const CString& text)
{
    if (style & ES_MULTILINE) {
        auto* edit = new QPlainTextEdit;
        // Set before textChanged is connected, so the first text causes no EN_CHANGE.
        edit->setPlainText(ToQString(text).remove(u'\r'));
        // Tab moves to the next control instead of being typed into the text.
        edit->setTabChangesFocus(true);
        edit->setReadOnly(style & ES_READONLY);
        // Lines wrap at the widget's width unless the style asks for sideways scrolling, by the
        // caret or by a scroll bar.
        edit->setLineWrapMode(style & (ES_AUTOHSCROLL | WS_HSCROLL) ? QPlainTextEdit::NoWrap
                                                                    : QPlainTextEdit::WidgetWidth);
        edit->setVerticalScrollBarPolicy(
            style & WS_VSCROLL ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        edit->setHorizontalScrollBarPolicy(
            style & WS_HSCROLL ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        if (!(style & WS_BORDER))
            edit->setFrameShape(QFrame::NoFrame);
        SetFocusNotifications(EN_SETFOCUS, EN_KILLFOCUS);
        HWND self = m_hWnd;
        QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [self] {
            if (auto* e = controlOf<CEdit>(self)) {
                HandlerScope scope;
                // The title is updated first, so a handler of EN_CHANGE that asks for the window's
                // text gets the new one. The notification comes last because its handler may
                // destroy the edit.
                e->ControlTextChanged();
                e->Notify(EN_CHANGE);
            }
        });
        return edit;
    }
    auto* edit = new QLineEdit;
    edit->setText(ToQString(text));
    SetFocusNotifications(EN_SETFOCUS, EN_KILLFOCUS);
    // As in the static control, the low two bits are one number; values other than centre and
    // right mean left.
    const DWORD align = style & 0x3;
    edit->setAlignment(Qt::AlignVCenter
        | (align == ES_CENTER       ? Qt::AlignHCenter
                : align == ES_RIGHT ? Qt::AlignRight
                                    : Qt::AlignLeft));
    edit->setReadOnly(style & ES_READONLY);
    if (style & ES_PASSWORD)
        edit->setEchoMode(QLineEdit::Password);
    HWND self = m_hWnd;
    // This signal comes for typing and for texts the program sets alike, so EN_CHANGE is sent for
    // both.
    QObject::connect(edit, &QLineEdit::textChanged, edit, [self, style](const QString& t) {
        auto* e = controlOf<CEdit>(self);
        if (!e)
            return;
        auto* line = static_cast<QLineEdit*>(e->GetControlWidget());
        if (style & (ES_UPPERCASE | ES_LOWERCASE)) {
            const QString cased = style & ES_UPPERCASE ? t.toUpper() : t.toLower();
            if (cased != t) {
                // setText puts the caret at the end. Without this, typing in the middle of a word
                // would throw the caret out after each letter.
                const int cursor = line->cursorPosition();
                line->setText(cased); // comes back here with the cased text
                line->setCursorPosition(cursor);
                // The nested call has already updated the title and notified, so returning here
                // keeps it to one EN_CHANGE per change.
                return;
            }
        }
        if (style & ES_NUMBER) {
            QString digits = t;
            // Typing or pasting "12a" beeps and leaves "12". As with the letter case, setText
            // comes back here with the corrected text, and that nested call sends the
            // notification.
            digits.removeIf([](QChar c) { return !c.isDigit(); });
            if (digits != t) {
                MessageBeep(MB_OK);
                line->setText(digits);
                return;
            }
        }
        HandlerScope scope;
        e->ControlTextChanged();
        e->Notify(EN_CHANGE);
    });
    return edit;
}

CString CEdit::ControlText() const
{
    // The program gets CR LF line breaks, and the positions of SetSel and GetSel count them that
    // way too.
    if (QPlainTextEdit* multi = MultiLine())
        return FromQString(WithCrLf(multi->toPlainText()));
    auto* edit = qobject_cast<QLineEdit*>(GetControlWidget());
    return edit ? FromQString(edit->text()) : CString();
}

void CEdit::SetControlText(const CString& text)
{
    // The control keeps LF alone; ToControlPosition and FromControlPosition depend on there being
    // no CR in it.
    if (QPlainTextEdit* multi = MultiLine())
        multi->setPlainText(ToQString(text).remove(u'\r'));
    else if (auto* edit = qobject_cast<QLineEdit*>(GetControlWidget()))
        edit->setText(ToQString(text));
}

// A negative start removes the selection. An end that is negative or past the text means its end,
// so SetSel(0, -1) selects everything. In a multi-line edit the positions are those of the text
// with CR LF.
void CEdit::SetSel(int start, int end, BOOL noScroll)
{
    if (QPlainTextEdit* multi = MultiLine()) {
        const QString text = multi->toPlainText();
        QTextCursor cursor = multi->textCursor();
        if (start < 0) {
            cursor.clearSelection();
        } else {
            const int n = int(WithCrLf(text).size());
            // n counts the CRs as well, because start and end are still the program's positions at
            // this point; the conversion follows.
            if (end < 0 || end > n)
                end = n;
            // The caret goes to the end given last, as the edit keeps it.
            cursor.setPosition(ToControlPosition(text, std::min(start, n)));
            cursor.setPosition(ToControlPosition(text, end), QTextCursor::KeepAnchor);
        }
        // Setting the cursor scrolls it into view, so the old scroll position is saved first and
        // put back when the caller wants no scrolling.
        const int scroll = multi->verticalScrollBar()->value();
        multi->setTextCursor(cursor);
        if (noScroll)
            multi->verticalScrollBar()->setValue(scroll);
        return;
    }
    auto* edit = qobject_cast<QLineEdit*>(GetControlWidget());
    if (!edit)
        return;
    const int n = int(edit->text().size());
    if (start < 0) {
        edit->deselect();
        return;
    }
    if (end < 0 || end > n)
        end = n;
    start = std::min(start, n);
    // QLineEdit takes a start and a length. SetSel(5, 2) becomes start 2, length 3, so the order
    // of the two ends is lost here, unlike in the multi-line edit.
    edit->setSelection(std::min(start, end), std::abs(end - start));
}

void CEdit::GetSel(int& start, int& end) const
{
    // Both stay 0 when there is no widget.
    start = end = 0;
    if (QPlainTextEdit* multi = MultiLine()) {
        const QString text = multi->toPlainText();
        const QTextCursor cursor = multi->textCursor();
        // Without a selection both ends are the caret's position. With one, start is the smaller,
        // whichever end the caret is at.
        start = FromControlPosition(text, cursor.selectionStart());
        end = FromControlPosition(text, cursor.selectionEnd());
        return;
    }
    auto* edit = qobject_cast<QLineEdit*>(GetControlWidget());
    if (!edit)
        return;
    if (edit->hasSelectedText()) {
        start = edit->selectionStart();
        end = edit->selectionEnd();
    } else {
        start = end = edit->cursorPosition();
    }
}

void CEdit::LimitText(int chars)
{
    // Zero or less puts back 32767, the length QLineEdit starts with. A multi-line edit is not
    // limited.
    if (auto* edit = qobject_cast<QLineEdit*>(GetControlWidget()))
        edit->setMaxLength(chars <= 0 ? 32767 : chars);
}

BOOL CEdit::SetReadOnly(BOOL readOnly)
{
    if (QPlainTextEdit* multi = MultiLine()) {
        multi->setReadOnly(readOnly);
        return TRUE;
    }
    auto* edit = qobject_cast<QLineEdit*>(GetControlWidget());
    if (!edit)
        return FALSE;
    edit->setReadOnly(readOnly);
    return TRUE;
}

void CEdit::ScrollCaret()
{
    // A single-line edit keeps its caret in view by itself, so there is nothing to do for it.
    if (QPlainTextEdit* multi = MultiLine())
        multi->ensureCursorVisible();
}

LRESULT CEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case EM_SETSEL:
        SetSel(int(wParam), int(lParam));
        return 0;
    case EM_GETSEL: {
        int start = 0, end = 0;
        GetSel(start, end);
        // Each position gets a 16-bit word of the result; GetSel returns the full integers.
        return LRESULT(MAKELONG(WORD(start), WORD(end)));
    }
    case EM_LIMITTEXT:
        LimitText(int(wParam));
        return 0;
    case EM_SETREADONLY:
        return SetReadOnly(BOOL(wParam));
    case EM_SCROLLCARET:
        ScrollCaret();
        return TRUE;
    default:
        return CDialogControl::WindowProc(message, wParam, lParam);
    }
}

// List box -------------------------------------------------------------------

namespace {

// Changes made by the program send no notification.
class Quiet {
public:
    // Remembers whether signals were blocked before, so nested uses work: the inner one leaves
    // them blocked for the outer one. A null object makes it do nothing.
    explicit Quiet(QObject* o)
        : m_o(o)
        , m_was(o ? o->blockSignals(true) : false)
    {
    }
    ~Quiet()
    {
        if (m_o)
            m_o->blockSignals(m_was);
    }
    // A copy would restore the signals a second time, perhaps while the original still needs them
    // blocked.
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

private:
    // Borrowed; the object must still exist when the Quiet ends.
    QObject* m_o;
    bool m_was;
};

} // namespace

// The items of an owner-drawn list box, drawn by the parent, each as high as
// the parent said.
class OwnerDrawListItems : public QStyledItemDelegate {
public:
    explicit OwnerDrawListItems(HWND owner)
        : m_owner(owner)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override
    {
        auto* list = controlOf<CListBox>(m_owner);
        if (!list)
            return;
        // Just the states Qt knows for the item; DrawListItem adds the disabled state.
        const UINT state = (option.state & QStyle::State_Selected ? ODS_SELECTED : 0)
            | (option.state & QStyle::State_HasFocus ? ODS_FOCUS : 0);
        // The picture has the size of the item's rectangle, so the parent draws at 0, 0 whatever
        // row it is and however far the list is scrolled.
        paintOwnerDrawn(*painter, option.rect,
            [&](CDC& dc, const CRect& r) { list->DrawListItem(dc, index.row(), r, state); });
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // The item's own height comes first, then the height for the whole box, then Qt's. A
        // column width set by the program replaces the width in the same way; 0 means none was
        // set.
        const QVariant own = index.data(kItemHeightRole);
        auto* list = controlOf<CListBox>(m_owner);
        if (own.isValid())
            size.setHeight(own.toInt());
        else if (list && list->m_itemHeight > 0)
            size.setHeight(list->m_itemHeight);
        if (list && list->m_columnWidth > 0)
            size.setWidth(list->m_columnWidth);
        return size;
    }

private:
    HWND m_owner;
};

void CListBox::DrawListItem(CDC& dc, int index, const CRect& rect, UINT state)
{
    auto* list = static_cast<QListWidget*>(GetControlWidget());
    DRAWITEMSTRUCT dis;
    dis.CtlType = ODT_LISTBOX;
    dis.itemID = UINT(index);
    dis.itemState = state | (list && list->isEnabled() ? 0 : ODS_DISABLED);
    dis.pDC = &dc;
    dis.rcItem = rect;
    // An index outside the list leaves the item data at its initial value.
    if (list && index >= 0 && index < list->count())
        dis.itemData = std::uintptr_t(list->item(index)->data(Qt::UserRole).toULongLong());
    HandlerScope scope;
    DrawItem(dis);
}

BOOL CListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, "LISTBOX", "", style | WS_CHILD, rect, parent, id);
}

QWidget* CListBox::MakeControl(DWORD style, const CString&)
{
    auto* list = new QListWidget;
    // The plain style allows one selected row. Several messages further down answer LB_ERR unless
    // this mode is ExtendedSelection.
    list->setSelectionMode(style & LBS_EXTENDEDSEL ? QAbstractItemView::ExtendedSelection
                                                   : QAbstractItemView::SingleSelection);
    list->setVerticalScrollBarPolicy(
        style & WS_VSCROLL ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    list->setHorizontalScrollBarPolicy(
        style & WS_HSCROLL ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    if (!(style & WS_BORDER))
        list->setFrameShape(QFrame::NoFrame);
    if (style & LBS_MULTICOLUMN) {
        // Down each column, then on in the next; the box scrolls sideways.
        list->setFlow(QListView::TopToBottom);
        list->setWrapping(true);
        list->setResizeMode(QListView::Adjust);
        // Replaces the scroll bars chosen from the style above, so this block has to come after
        // them.
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
    if (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) {
        // The list does not own its delegate.
        auto* delegate = new OwnerDrawListItems(m_hWnd);
        delegate->setParent(list);
        list->setItemDelegate(delegate);
        if (style & LBS_OWNERDRAWFIXED) {
            // One height for all, asked once.
            MEASUREITEMSTRUCT mis;
            mis.CtlType = ODT_LISTBOX;
            // The font's height is the answer if the parent gives none.
            mis.itemHeight = UINT(list->fontMetrics().height());
            HandlerScope scope;
            MeasureItem(mis);
            // OwnerDrawListItems::sizeHint reads this for items without a height of their own, and
            // LB_SETITEMHEIGHT replaces it later.
            m_itemHeight = int(mis.itemHeight);
            // Qt may then measure one item and use its size for all, which holds because a fixed
            // box has one height.
            list->setUniformItemSizes(true);
        }
    }
    // Without LBS_NOTIFY the parent hears nothing of selection, double clicks or focus.
    if (style & LBS_NOTIFY) {
        SetFocusNotifications(LBN_SETFOCUS, LBN_KILLFOCUS);
        HWND self = m_hWnd;
        const bool several = style & LBS_EXTENDEDSEL;
        // The change is told as the selection moves (a click moves the
        // current row before it, a key both at once), so the handler reads
        // the new row. A box of several selected rows tells every change.
        QObject::connect(list, &QListWidget::itemSelectionChanged, list, [self, list, several] {
            const QList<QListWidgetItem*> selected = list->selectedItems();
            // In a single-selection box a selected row that is not yet the current one is passed
            // over. An empty selection is still told.
            if (!several && !selected.isEmpty() && selected.front() != list->currentItem())
                return;
            if (auto* l = controlOf<CListBox>(self)) {
                HandlerScope scope;
                l->Notify(LBN_SELCHANGE);
            }
        });
        QObject::connect(list, &QListWidget::itemDoubleClicked, list, [self](QListWidgetItem*) {
            if (auto* l = controlOf<CListBox>(self)) {
                HandlerScope scope;
                l->Notify(LBN_DBLCLK);
            }
        });
    }
    return list;
}

LRESULT CListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* list = static_cast<QListWidget*>(GetControlWidget());
    // Before the widget exists and after it is gone, list messages go to the base class like any
    // other message.
    if (!list)
        return CDialogControl::WindowProc(message, wParam, lParam);
    ListWidgetItems items { list };
    ListOps<ListWidgetItems> ops { items };
    // The count before the message is carried out; the index checks and the result of
    // LB_DELETESTRING are based on it.
    const int n = list->count();
    const int index = int(wParam);
    // The signals of the list are blocked for the length of the message, so rows the program adds,
    // removes or selects send no LBN_SELCHANGE. WM_SETTEXT is exempt.
    Quiet quiet(message == WM_SETTEXT ? nullptr : list);
    switch (message) {
    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
        // An owner-drawn box without strings keeps lParam as the item's data.
        const DWORD style = GetStyle();
        const bool ownerDraw = style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE);
        // In this case lParam may be any number and must not be read as a text pointer. Sorting is
        // left out as well, since there is no text to compare.
        const bool dataOnly = ownerDraw && !(style & LBS_HASSTRINGS);
        const QString text = dataOnly ? QString() : QString::fromUtf8(textArg(lParam));
        int at = n;
        // An index of -1 appends. An inserted string goes where it is told even in a sorted box;
        // sorting applies to LB_ADDSTRING alone.
        if (message == LB_INSERTSTRING && index >= 0)
            at = index;
        else if (message == LB_ADDSTRING && (style & LBS_SORT) && !dataOnly)
            at = ops.sortedPosition(text);
        if (at > n)
            return LB_ERR;
        list->insertItem(at, text);
        // The same place LB_GETITEMDATA reads, so the value comes back as the item's data.
        if (dataOnly)
            list->item(at)->setData(Qt::UserRole, qulonglong(lParam));
        // Items added after SetCheckStyle get their check box here; those already in the list got
        // it in that method.
        if (m_checkStyle) {
            list->item(at)->setFlags(list->item(at)->flags() | Qt::ItemIsUserCheckable);
            list->item(at)->setCheckState(Qt::Unchecked);
        }
        if (style & LBS_OWNERDRAWVARIABLE) {
            // Each item's height is asked as it comes.
            MEASUREITEMSTRUCT mis;
            mis.CtlType = ODT_LISTBOX;
            mis.itemID = UINT(at);
            // The font's height again serves as the default for a parent that gives no answer.
            mis.itemHeight = UINT(list->fontMetrics().height());
            mis.itemData = std::uintptr_t(list->item(at)->data(Qt::UserRole).toULongLong());
            HWND self = m_hWnd;
            {
                HandlerScope scope;
                MeasureItem(mis);
            }
            if (FromHandle(self) != this)
                return at;
            list->item(at)->setData(kItemHeightRole, int(mis.itemHeight));
        }
        return at;
    }
    case LB_SETITEMHEIGHT:
        if (lParam <= 0 || lParam > 255)
            return LB_ERR;
        if (GetStyle() & LBS_OWNERDRAWVARIABLE) {
            // In a variable box the height belongs to one item, so the index must be valid.
            // Otherwise it is the height for the whole box and the index is not looked at.
            if (index < 0 || index >= n)
                return LB_ERR;
            list->item(index)->setData(kItemHeightRole, int(lParam));
        } else {
            m_itemHeight = int(lParam);
        }
        // The heights are kept outside Qt's own layout, so the list has to be told to ask the
        // delegate again.
        list->doItemsLayout();
        return 0;
    case LB_SETCOLUMNWIDTH:
        // A negative width becomes 0, which leaves the width to Qt.
        m_columnWidth = std::max(0, index);
        list->doItemsLayout();
        return 0;
    case LB_GETITEMHEIGHT:
        if ((GetStyle() & LBS_OWNERDRAWVARIABLE) && index >= 0 && index < n)
            return list->item(index)->data(kItemHeightRole).toInt();
        // Without a height set or measured, the font's height is given.
        return m_itemHeight > 0 ? m_itemHeight : list->fontMetrics().height();
    case LB_DELETESTRING:
        if (index < 0 || index >= n)
            return LB_ERR;
        // takeItem removes the item from the list and hands it over, so it must be deleted here.
        // The result is the number of items left.
        delete list->takeItem(index);
        return n - 1;
    case LB_RESETCONTENT:
        list->clear();
        return 0;
    case LB_GETCOUNT:
        return n;
    case LB_GETCURSEL:
        // The current row can be unselected, for instance after LB_SETCARETINDEX, so both are
        // asked. LB_GETCARETINDEX gives the row in either case.
        return list->currentRow() < 0 || !list->currentItem()->isSelected() ? LB_ERR
                                                                            : list->currentRow();
    case LB_SETCURSEL:
        if (index < 0 || index >= n) {
            list->setCurrentRow(-1);
            list->clearSelection();
            return LB_ERR; // -1 clears the selection and still answers LB_ERR
        }
        list->setCurrentRow(index);
        // A row chosen by the program may lie outside the visible part, so it is scrolled into
        // view.
        list->scrollToItem(list->item(index));
        return index;
    case LB_GETTEXT:
        if (index < 0 || index >= n)
            return LB_ERR;
        // Copies the whole text: the caller asks LB_GETTEXTLEN first and provides that many bytes
        // plus one.
        return copyOut(FromQString(list->item(index)->text()), lParam);
    case LB_GETTEXTLEN:
        if (index < 0 || index >= n)
            return LB_ERR;
        return FromQString(list->item(index)->text()).GetLength();
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
        return ops.find(index, QString::fromUtf8(textArg(lParam)), message == LB_FINDSTRINGEXACT);
    case LB_SELECTSTRING: {
        // Matches the beginning of an item, like LB_FINDSTRING, and leaves the selection alone
        // when nothing is found.
        const int found = ops.find(index, QString::fromUtf8(textArg(lParam)), false);
        if (found != LB_ERR)
            list->setCurrentRow(found);
        return found;
    }
    case LB_GETITEMDATA:
        if (index < 0 || index >= n)
            return LB_ERR;
        // A stored value of -1 looks the same as LB_ERR to the caller.
        return LRESULT(list->item(index)->data(Qt::UserRole).toULongLong());
    case LB_SETITEMDATA:
        if (index < 0 || index >= n)
            return LB_ERR;
        list->item(index)->setData(Qt::UserRole, qulonglong(lParam));
        return 0;
    case LB_GETSELCOUNT:
        return list->selectionMode() == QAbstractItemView::ExtendedSelection
            ? int(list->selectedItems().size())
            : LB_ERR;
    case LB_GETSELITEMS: {
        if (list->selectionMode() != QAbstractItemView::ExtendedSelection)
            return LB_ERR;
        auto* out = reinterpret_cast<int*>(lParam);
        int written = 0;
        // Here wParam is the room in the caller's array, not a row. With rows 1, 3 and 4 selected
        // and room for 2, rows 1 and 3 are written and 2 is returned. A null array just counts, up
        // to the same limit.
        for (int row = 0; row < n && written < index; ++row) {
            if (list->item(row)->isSelected()) {
                if (out)
                    out[written] = row;
                ++written;
            }
        }
        return written;
    }
    case LB_GETSEL:
        if (index < 0 || index >= n)
            return LB_ERR;
        return list->item(index)->isSelected() ? 1 : 0;
    case LB_SETSEL: {
        // wParam: select or not; lParam: the row, -1 every row.
        const int row = int(lParam);
        // Single-selection boxes refuse this message; LB_SETCURSEL is their way to select.
        if (row < -1 || row >= n || list->selectionMode() != QAbstractItemView::ExtendedSelection)
            return LB_ERR;
        for (int i = 0; i < n; ++i)
            if (row == -1 || i == row)
                list->item(i)->setSelected(wParam != 0);
        return 0;
    }
    case LB_GETCARETINDEX:
        return list->currentRow() < 0 ? LB_ERR : list->currentRow();
    case LB_SETCARETINDEX:
        if (index < 0 || index >= n)
            return LB_ERR;
        // NoUpdate moves the caret and leaves the selected rows as they are; plain setCurrentRow
        // would select the row.
        list->setCurrentRow(index, QItemSelectionModel::NoUpdate);
        return 0;
    default:
        return CDialogControl::WindowProc(message, wParam, lParam);
    }
}

int CListBox::GetSelCount() const
{
    // SendMessage is not const, so the reading methods cast it away. The message itself changes
    // nothing in the list's contents.
    return int(const_cast<CListBox*>(this)->SendMessage(LB_GETSELCOUNT));
}
int CListBox::GetSelItems(int most, int* indexes) const
{
    // A negative room would turn into a huge unsigned number on the way, so it is raised to 0.
    return int(const_cast<CListBox*>(this)->SendMessage(
        LB_GETSELITEMS, WPARAM(std::max(most, 0)), reinterpret_cast<LPARAM>(indexes)));
}
int CListBox::GetSel(int index) const
{
    return int(const_cast<CListBox*>(this)->SendMessage(LB_GETSEL, WPARAM(index)));
}
int CListBox::SetSel(int index, BOOL select)
{
    return int(SendMessage(LB_SETSEL, WPARAM(select ? 1 : 0), LPARAM(index)));
}
int CListBox::GetCaretIndex() const
{
    return int(const_cast<CListBox*>(this)->SendMessage(LB_GETCARETINDEX));
}
int CListBox::SetCaretIndex(int index)
{
    return int(SendMessage(LB_SETCARETINDEX, WPARAM(index)));
}
void CListBox::SetCheckStyle(UINT style)
{
    // Kept for the items that come later; the insert messages, GetCheck and SetCheck look at it.
    // Zero means no check boxes.
    m_checkStyle = style;
    auto* list = static_cast<QListWidget*>(GetControlWidget());
    if (!list)
        return;
    for (int row = 0; row < list->count(); ++row) {
        QListWidgetItem* item = list->item(row);
        // Any nonzero style starts all present items unchecked, even those that had a check before
        // the call.
        if (style) {
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        } else {
            item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
            // Qt shows a check box for an item as long as it has a check state, so removing the
            // flag alone would leave the box on show.
            item->setData(Qt::CheckStateRole, QVariant());
        }
    }
}
int CListBox::GetCheck(int index) const
{
    auto* list = static_cast<QListWidget*>(GetControlWidget());
    // -1 for a bad index or a list without check boxes, which keeps that apart from BST_UNCHECKED.
    if (!list || !m_checkStyle || index < 0 || index >= list->count())
        return -1;
    return list->item(index)->checkState() == Qt::Checked ? BST_CHECKED : BST_UNCHECKED;
}
void CListBox::SetCheck(int index, int check)
{
    auto* list = static_cast<QListWidget*>(GetControlWidget());
    if (!list || !m_checkStyle || index < 0 || index >= list->count())
        return;
    // Like Quiet, this keeps a change made by the program from being signalled; here no message
    // passes through WindowProc to do it.
    const QSignalBlocker quiet(list);
    list->item(index)->setCheckState(check == BST_CHECKED ? Qt::Checked : Qt::Unchecked);
}

int CListBox::AddString(LPCTSTR text)
{
    // In an owner-drawn box without LBS_HASSTRINGS the pointer itself is stored as the item's data
    // and the text is not read.
    return int(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
}
int CListBox::InsertString(int index, LPCTSTR text)
{
    return int(SendMessage(LB_INSERTSTRING, WPARAM(index), reinterpret_cast<LPARAM>(text)));
}
int CListBox::DeleteString(UINT index)
{
    return int(SendMessage(LB_DELETESTRING, index));
}
void CListBox::ResetContent()
{
    SendMessage(LB_RESETCONTENT);
}
int CListBox::GetCount() const
{
    return int(const_cast<CListBox*>(this)->SendMessage(LB_GETCOUNT));
}
int CListBox::GetCurSel() const
{
    // Answers LB_ERR without sending when there is no window.
    return m_hWnd ? int(const_cast<CListBox*>(this)->SendMessage(LB_GETCURSEL)) : LB_ERR;
}
int CListBox::SetCurSel(int index)
{
    return int(SendMessage(LB_SETCURSEL, WPARAM(index)));
}
// Reads the widget directly instead of sending LB_GETTEXT, so no buffer has to be sized. On
// failure the text is emptied, so an old value does not stay in it.
int CListBox::GetText(int index, CString& text) const
{
    auto* list = static_cast<QListWidget*>(GetControlWidget());
    if (!list || index < 0 || index >= list->count()) {
        text.Empty();
        return LB_ERR;
    }
    text = FromQString(list->item(index)->text());
    return text.GetLength();
}
int CListBox::GetTextLen(int index) const
{
    return int(const_cast<CListBox*>(this)->SendMessage(LB_GETTEXTLEN, WPARAM(index)));
}
int CListBox::FindString(int startAfter, LPCTSTR prefix) const
{
    // startAfter is -1 to search from the first item. It travels as an unsigned wParam and is
    // turned back into an int in WindowProc.
    return int(const_cast<CListBox*>(this)->SendMessage(
        LB_FINDSTRING, WPARAM(startAfter), reinterpret_cast<LPARAM>(prefix)));
}
int CListBox::FindStringExact(int startAfter, LPCTSTR text) const
{
    return int(const_cast<CListBox*>(this)->SendMessage(
        LB_FINDSTRINGEXACT, WPARAM(startAfter), reinterpret_cast<LPARAM>(text)));
}
int CListBox::SelectString(int startAfter, LPCTSTR prefix)
{
    return int(SendMessage(LB_SELECTSTRING, WPARAM(startAfter), reinterpret_cast<LPARAM>(prefix)));
}
std::uintptr_t CListBox::GetItemData(int index) const
{
    return std::uintptr_t(const_cast<CListBox*>(this)->SendMessage(LB_GETITEMDATA, WPARAM(index)));
}
int CListBox::SetItemData(int index, std::uintptr_t data)
{
    return int(SendMessage(LB_SETITEMDATA, WPARAM(index), LPARAM(data)));
}

int CListBox::SetItemHeight(int index, UINT height)
{
    // The index counts only for LBS_OWNERDRAWVARIABLE; a height outside 1 to 255 is refused.
    return int(SendMessage(LB_SETITEMHEIGHT, WPARAM(index), LPARAM(height)));
}

void CListBox::SetColumnWidth(int width)
{
    SendMessage(LB_SETCOLUMNWIDTH, WPARAM(width));
}

int CListBox::GetItemHeight(int index) const
{
    return int(const_cast<CListBox*>(this)->SendMessage(LB_GETITEMHEIGHT, WPARAM(index)));
}

// Combo box ------------------------------------------------------------------

// The items of an owner-drawn combo box's list, drawn by the parent.
class OwnerDrawItems : public QStyledItemDelegate {
public:
    explicit OwnerDrawItems(HWND owner)
        : m_owner(owner)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override
    {
        auto* combo = controlOf<CComboBox>(m_owner);
        if (!combo)
            return;
        // Focus is not reported for rows of the list; the selection field has its own state in
        // OwnerDrawCombo.
        const UINT state = option.state & QStyle::State_Selected ? ODS_SELECTED : 0;
        paintOwnerDrawn(*painter, option.rect,
            [&](CDC& dc, const CRect& r) { combo->DrawComboItem(dc, index.row(), r, state); });
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        auto* combo = controlOf<CComboBox>(m_owner);
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // As in the list box: the item's own height, then that of the whole box, then Qt's.
        if (const QVariant own = index.data(kItemHeightRole); own.isValid())
            size.setHeight(own.toInt());
        else if (combo && combo->m_itemHeight > 0)
            size.setHeight(combo->m_itemHeight);
        return size;
    }

private:
    HWND m_owner;
};

// An owner-drawn combo box: the box is the style's, the selection field the
// parent's.
class OwnerDrawCombo : public QComboBox {
public:
    explicit OwnerDrawCombo(HWND owner)
        : m_owner(owner)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        // Text and icon are taken out so that the style draws just the frame and the arrow. The
        // field's contents are the parent's to draw.
        option.currentText.clear();
        option.currentIcon = QIcon();
        style()->drawComplexControl(QStyle::CC_ComboBox, &option, &painter, this);
        auto* combo = controlOf<CComboBox>(m_owner);
        if (!combo)
            return;
        const QRect field = style()->subControlRect(
            QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
        // The field shows as selected while the box has the focus. ODS_COMBOBOXEDIT lets the
        // parent tell it from a row of the list.
        const UINT state = ODS_COMBOBOXEDIT | (hasFocus() ? ODS_SELECTED | ODS_FOCUS : 0);
        // With nothing chosen the index is -1, and DrawComboItem passes that on as the item
        // number.
        paintOwnerDrawn(painter, field,
            [&](CDC& dc, const CRect& r) { combo->DrawComboItem(dc, currentIndex(), r, state); });
    }

private:
    HWND m_owner;
};

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, "COMBOBOX", "", style | WS_CHILD, rect, parent, id);
}

int CComboBox::OnCreate(LPCREATESTRUCT cs)
{
    const int result = CDialogControl::OnCreate(cs);
    // FitHeight asks the inner widget for its height, so it has to wait until the base class has
    // stored that widget.
    if (result == 0)
        FitHeight();
    return result;
}

QWidget* CComboBox::MakeControl(DWORD style, const CString&)
{
    HWND self = m_hWnd;
    const bool ownerDraw = style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE);
    QComboBox* combo = ownerDraw ? new OwnerDrawCombo(self) : new QComboBox;
    // Every type but the drop-down list gets an edit field.
    combo->setEditable((style & CBS_TYPEMASK) != CBS_DROPDOWNLIST);
    // Qt would otherwise add a typed text to the list on Enter; here items come from the program
    // alone.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMaxVisibleItems(12);
    SetFocusNotifications(CBN_SETFOCUS, CBN_KILLFOCUS);
    if (ownerDraw) {
        // The box does not own its delegate.
        auto* delegate = new OwnerDrawItems(self);
        delegate->setParent(combo);
        combo->setItemDelegate(delegate);
        MEASUREITEMSTRUCT mis;
        mis.CtlType = ODT_COMBOBOX;
        // A variable box asks for its selection field here, the items as
        // they come.
        if (style & CBS_OWNERDRAWVARIABLE)
            mis.itemID = UINT(-1);
        // The default for a parent that does not answer.
        mis.itemHeight = UINT(combo->fontMetrics().height());
        HandlerScope scope;
        MeasureItem(mis);
        // Used for the items without a height of their own, and as the default when a variable box
        // asks about a new item.
        m_itemHeight = int(mis.itemHeight);
    }
    // A person's choice of an item: the selection changed, then the choice
    // ended with it taken.
    QObject::connect(combo, &QComboBox::activated, combo, [self](int) {
        // The signal comes for a person's choice, even of the item already chosen, and not for
        // setCurrentIndex. The title is updated before the parent is told.
        if (auto* c = controlOf<CComboBox>(self)) {
            HandlerScope scope;
            c->ControlTextChanged();
            c->Notify(CBN_SELCHANGE);
        }
        // Looked up a second time because the handler of the first notification may have destroyed
        // the box.
        if (auto* c = controlOf<CComboBox>(self)) {
            HandlerScope scope;
            c->Notify(CBN_SELENDOK);
        }
    });
    // A drop-down list has no edit field. textEdited comes for typing but not for texts set by the
    // program, so those send no CBN_EDITCHANGE.
    if (combo->lineEdit())
        QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, combo, [self] {
            if (auto* c = controlOf<CComboBox>(self)) {
                HandlerScope scope;
                c->ControlTextChanged();
                c->Notify(CBN_EDITCHANGE);
            }
        });
    return combo;
}

void CComboBox::DrawComboItem(CDC& dc, int index, const CRect& rect, UINT state)
{
    auto* combo = static_cast<QComboBox*>(GetControlWidget());
    DRAWITEMSTRUCT dis;
    dis.CtlType = ODT_COMBOBOX;
    // No item is told as the largest unsigned value, which a parent must check before it uses the
    // number as an index.
    dis.itemID = index < 0 ? UINT(-1) : UINT(index);
    dis.itemState = state | (combo && combo->isEnabled() ? 0 : ODS_DISABLED);
    dis.pDC = &dc;
    dis.rcItem = rect;
    // Without a valid item the data keeps its initial value.
    if (combo && index >= 0 && index < combo->count())
        dis.itemData = std::uintptr_t(combo->itemData(index, Qt::UserRole).toULongLong());
    HandlerScope scope;
    DrawItem(dis);
}

// The window is as high as the selection field; the template's height is
// that of the dropped-down list.
void CComboBox::FitHeight()
{
    auto* combo = static_cast<QComboBox*>(GetControlWidget());
    if (!combo)
        return;
    // A height set through CB_SETITEMHEIGHT with index -1 wins over the one Qt suggests.
    const int height = m_fieldHeight > 0 ? m_fieldHeight : combo->sizeHint().height();
    QWidget* host = GetWidget();
    if (host->height() != height) {
        CRect r;
        // The rectangle comes in screen coordinates, but MoveWindow wants the parent's, so it is
        // converted first. Left, top and width stay the same.
        GetWindowRect(&r);
        if (CWnd* parent = GetParent())
            parent->ScreenToClient(&r);
        MoveWindow(r.left, r.top, r.Width(), height, FALSE);
    }
}

LRESULT CComboBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* combo = static_cast<QComboBox*>(GetControlWidget());
    if (!combo)
        return CDialogControl::WindowProc(message, wParam, lParam);
    ComboItems items { combo };
    ListOps<ComboItems> ops { items };
    const int n = combo->count();
    const int index = int(wParam);
    LRESULT result = 0;
    {
        // The block ends before ControlTextChanged is called below, so the signals are back by
        // then. WM_SETTEXT is exempt, as in the list box.
        Quiet quiet(message == WM_SETTEXT ? nullptr : combo);
        switch (message) {
        case CB_ADDSTRING:
        case CB_INSERTSTRING: {
            // An owner-drawn box without strings keeps lParam as the item's
            // data (the pointer is no text to read).
            const DWORD style = GetStyle();
            const bool ownerDraw = style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE);
            // As in the list box, such an item has no text to sort by and goes to the end.
            const bool dataOnly = ownerDraw && !(style & CBS_HASSTRINGS);
            const QString text = dataOnly ? QString() : QString::fromUtf8(textArg(lParam));
            int at = n;
            // An index of -1 appends here too, and sorting applies to CB_ADDSTRING alone.
            if (message == CB_INSERTSTRING && index >= 0)
                at = index;
            else if (message == CB_ADDSTRING && (style & CBS_SORT) && !dataOnly)
                at = ops.sortedPosition(text);
            if (at > n)
                return CB_ERR;
            // A new item is not chosen, even in an empty box.
            const int current = combo->currentIndex();
            combo->insertItem(at, text);
            if (dataOnly)
                combo->setItemData(at, qulonglong(lParam), Qt::UserRole);
            if (style & CBS_OWNERDRAWVARIABLE) {
                MEASUREITEMSTRUCT mis;
                mis.CtlType = ODT_COMBOBOX;
                mis.itemID = UINT(at);
                mis.itemHeight
                    = UINT(m_itemHeight > 0 ? m_itemHeight : combo->fontMetrics().height());
                mis.itemData = std::uintptr_t(combo->itemData(at, Qt::UserRole).toULongLong());
                HWND self = m_hWnd;
                {
                    HandlerScope scope;
                    MeasureItem(mis);
                }
                if (FromHandle(self) != this)
                    return at;
                combo->setItemData(at, int(mis.itemHeight), kItemHeightRole);
            }
            // The same item stays chosen. With item 2 current, an insert at 1 moves it to 3 and an
            // insert at 5 leaves it at 2. With none current it stays -1, which undoes Qt's choice
            // of the first item put into an empty box.
            const int keep = current < 0 ? -1 : current + (at <= current ? 1 : 0);
            if (combo->currentIndex() != keep)
                combo->setCurrentIndex(keep);
            // This and the other messages that can change the shown text leave by break, so the
            // title is updated after the block. The messages that just answer return at once.
            result = at;
            break;
        }
        case CB_DELETESTRING:
            if (index < 0 || index >= n)
                return CB_ERR;
            combo->removeItem(index);
            result = n - 1;
            break;
        case CB_RESETCONTENT:
            combo->clear();
            break;
        case CB_GETCOUNT:
            return n;
        case CB_GETCURSEL:
            return combo->currentIndex() < 0 ? CB_ERR : combo->currentIndex();
        case CB_SETCURSEL:
            // An index outside the list, -1 included, clears the choice and answers CB_ERR.
            combo->setCurrentIndex(index >= 0 && index < n ? index : -1);
            result = index >= 0 && index < n ? index : CB_ERR;
            break;
        case CB_GETLBTEXT:
            if (index < 0 || index >= n)
                return CB_ERR;
            // Copied whole; the caller sizes the buffer with CB_GETLBTEXTLEN plus one for the
            // ending zero.
            return copyOut(FromQString(combo->itemText(index)), lParam);
        case CB_GETLBTEXTLEN:
            if (index < 0 || index >= n)
                return CB_ERR;
            return FromQString(combo->itemText(index)).GetLength();
        case CB_FINDSTRING:
        case CB_FINDSTRINGEXACT:
            return ops.find(
                index, QString::fromUtf8(textArg(lParam)), message == CB_FINDSTRINGEXACT);
        case CB_SELECTSTRING:
            // A prefix search. When it fails the present choice stays.
            result = ops.find(index, QString::fromUtf8(textArg(lParam)), false);
            if (result != CB_ERR)
                combo->setCurrentIndex(int(result));
            break;
        case CB_GETITEMDATA:
            if (index < 0 || index >= n)
                return CB_ERR;
            return LRESULT(combo->itemData(index, Qt::UserRole).toULongLong());
        case CB_SETITEMDATA:
            if (index < 0 || index >= n)
                return CB_ERR;
            combo->setItemData(index, qulonglong(lParam), Qt::UserRole);
            return 0;
        case CB_SETITEMHEIGHT:
            if (lParam <= 0 || lParam > 255)
                return CB_ERR;
            // Index -1 means the selection field: the whole window changes its height, since it is
            // no higher than that field.
            if (index == -1) {
                m_fieldHeight = int(lParam);
                FitHeight();
            } else if (GetStyle() & CBS_OWNERDRAWVARIABLE) {
                if (index < 0 || index >= n)
                    return CB_ERR;
                combo->setItemData(index, int(lParam), kItemHeightRole);
            } else {
                // In a box that is not variable the index is otherwise ignored and the height goes
                // for the whole list.
                m_itemHeight = int(lParam);
            }
            combo->update();
            return 0;
        case CB_GETITEMHEIGHT:
            if (index == -1)
                return GetWidget()->height();
            if ((GetStyle() & CBS_OWNERDRAWVARIABLE) && index >= 0 && index < n)
                return combo->itemData(index, kItemHeightRole).toInt();
            return m_itemHeight > 0 ? m_itemHeight : combo->fontMetrics().height();
        default:
            return CDialogControl::WindowProc(message, wParam, lParam);
        }
    }
    // Choosing, deleting or clearing changes the text in the box while its signals are blocked, so
    // the title is brought up to date by hand.
    ControlTextChanged();
    return result;
}

CString CComboBox::ControlText() const
{
    auto* combo = static_cast<QComboBox*>(GetControlWidget());
    return combo ? FromQString(combo->currentText()) : CString();
}

void CComboBox::SetControlText(const CString& text)
{
    auto* combo = static_cast<QComboBox*>(GetControlWidget());
    // A drop-down list shows one of its items and takes no free text, so the call has no effect
    // there.
    if (combo && combo->isEditable())
        combo->setEditText(ToQString(text));
}

int CComboBox::AddString(LPCTSTR text)
{
    // As in the list box, an owner-drawn box without CBS_HASSTRINGS stores the pointer as data.
    return int(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
}
int CComboBox::InsertString(int index, LPCTSTR text)
{
    return int(SendMessage(CB_INSERTSTRING, WPARAM(index), reinterpret_cast<LPARAM>(text)));
}
int CComboBox::DeleteString(UINT index)
{
    return int(SendMessage(CB_DELETESTRING, index));
}
void CComboBox::ResetContent()
{
    SendMessage(CB_RESETCONTENT);
}
int CComboBox::GetCount() const
{
    return int(const_cast<CComboBox*>(this)->SendMessage(CB_GETCOUNT));
}
int CComboBox::GetCurSel() const
{
    return m_hWnd ? int(const_cast<CComboBox*>(this)->SendMessage(CB_GETCURSEL)) : CB_ERR;
}
int CComboBox::SetCurSel(int index)
{
    return int(SendMessage(CB_SETCURSEL, WPARAM(index)));
}
// Reads the widget itself, so no buffer is needed, and empties the text when the index is invalid.
int CComboBox::GetLBText(int index, CString& text) const
{
    auto* combo = static_cast<QComboBox*>(GetControlWidget());
    if (!combo || index < 0 || index >= combo->count()) {
        text.Empty();
        return CB_ERR;
    }
    text = FromQString(combo->itemText(index));
    return text.GetLength();
}
int CComboBox::GetLBTextLen(int index) const
{
    return int(const_cast<CComboBox*>(this)->SendMessage(CB_GETLBTEXTLEN, WPARAM(index)));
}
int CComboBox::FindString(int startAfter, LPCTSTR prefix) const
{
    return int(const_cast<CComboBox*>(this)->SendMessage(
        CB_FINDSTRING, WPARAM(startAfter), reinterpret_cast<LPARAM>(prefix)));
}
int CComboBox::FindStringExact(int startAfter, LPCTSTR text) const
{
    return int(const_cast<CComboBox*>(this)->SendMessage(
        CB_FINDSTRINGEXACT, WPARAM(startAfter), reinterpret_cast<LPARAM>(text)));
}
int CComboBox::SelectString(int startAfter, LPCTSTR prefix)
{
    return int(SendMessage(CB_SELECTSTRING, WPARAM(startAfter), reinterpret_cast<LPARAM>(prefix)));
}
std::uintptr_t CComboBox::GetItemData(int index) const
{
    return std::uintptr_t(const_cast<CComboBox*>(this)->SendMessage(CB_GETITEMDATA, WPARAM(index)));
}
int CComboBox::SetItemData(int index, std::uintptr_t data)
{
    return int(SendMessage(CB_SETITEMDATA, WPARAM(index), LPARAM(data)));
}
int CComboBox::SetItemHeight(int index, UINT height)
{
    // Index -1 sets the height of the selection field and may resize the window at once.
    return int(SendMessage(CB_SETITEMHEIGHT, WPARAM(index), LPARAM(height)));
}
int CComboBox::GetItemHeight(int index) const
{
    return int(const_cast<CComboBox*>(this)->SendMessage(CB_GETITEMHEIGHT, WPARAM(index)));
}

// Up-down --------------------------------------------------------------------

BOOL CSpinButtonCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, "UPDOWN", "", style | WS_CHILD, rect, parent, id);
}

QWidget* CSpinButtonCtrl::MakeControl(DWORD style, const CString&)
{
    // Qt has no bare pair of arrows, so a plain widget holds two tool buttons that share its
    // space.
    auto* box = new QWidget;
    const bool horizontal = style & UDS_HORZ;
    QBoxLayout* layout = horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(box))
                                    : static_cast<QBoxLayout*>(new QVBoxLayout(box));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    HWND self = m_hWnd;
    auto arrow = [&](Qt::ArrowType type, int delta) {
        auto* b = new QToolButton;
        b->setArrowType(type);
        // Holding an arrow down sends clicked again and again, and each one is a step.
        b->setAutoRepeat(true);
        // The focus stays where it is, for instance in the buddy, while the arrows are used.
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        QObject::connect(b, &QToolButton::clicked, b, [self, delta] {
            if (auto* spin = controlOf<CSpinButtonCtrl>(self)) {
                HandlerScope scope;
                spin->Step(delta);
            }
        });
        layout->addWidget(b);
    };
    // Up (or right) first; it raises the position.
    if (horizontal) {
        arrow(Qt::LeftArrow, -1);
        arrow(Qt::RightArrow, +1);
    } else {
        arrow(Qt::UpArrow, +1);
        arrow(Qt::DownArrow, -1);
    }
    box->setFocusPolicy(Qt::NoFocus);
    if (style & UDS_AUTOBUDDY) {
        std::vector<CWnd*> siblings = childWindows(GetParent());
        auto self_ = std::find(siblings.begin(), siblings.end(), this);
        // The buddy is the sibling made just before this control, so the order in the template
        // matters. The first child of the parent gets none.
        if (self_ != siblings.end() && self_ != siblings.begin())
            m_buddy = (*(self_ - 1))->m_hWnd;
    }
    return box;
}

// The end of the range stops the step, or wraps it with UDS_WRAP: in 0 to 10, a step up from 10
// gives 0 with the style and stays 10 without. When the position does not change, nothing is sent.
void CSpinButtonCtrl::Step(int delta)
{
    // The range may run either way: lower above upper reverses the arrows.
    const int lo = std::min(m_lower, m_upper), hi = std::max(m_lower, m_upper);
    // With lower 100 and upper 0 the up arrow gives -1, so it still moves towards the upper value.
    const int dir = m_lower <= m_upper ? delta : -delta;
    // Wider than int, so a step from the largest int is compared correctly instead of overflowing.
    long long pos = (long long)m_pos + dir;
    if (pos > hi)
        pos = GetStyle() & UDS_WRAP ? lo : hi;
    if (pos < lo)
        pos = GetStyle() & UDS_WRAP ? hi : lo;
    if (pos == m_pos)
        return;
    // Sets the buddy's text as well, so the parent's scroll handler finds position and text
    // already changed.
    SetPos32(int(pos));
    const UINT scroll = GetStyle() & UDS_HORZ ? WM_HSCROLL : WM_VSCROLL;
    HWND self = m_hWnd;
    if (CWnd* parent = GetParent())
        parent->SendMessage(scroll, MAKEWPARAM(WORD(SB_THUMBPOSITION), WORD(m_pos)),
            reinterpret_cast<LPARAM>(m_hWnd));
    // The first message's handler may have destroyed the control. The handle in the local is
    // checked before GetParent or m_pos is used again.
    if (CWnd* parent = CWnd::FromHandle(self) ? GetParent() : nullptr)
        parent->SendMessage(
            scroll, MAKEWPARAM(WORD(SB_ENDSCROLL), WORD(m_pos)), reinterpret_cast<LPARAM>(self));
}

void CSpinButtonCtrl::SetRange32(int lower, int upper)
{
    // The order of the two is kept, since a lower value above the upper one reverses the arrows.
    // The position is not moved into the new range until it is next set or stepped.
    m_lower = lower;
    m_upper = upper;
}

void CSpinButtonCtrl::GetRange32(int& lower, int& upper) const
{
    lower = m_lower;
    upper = m_upper;
}

int CSpinButtonCtrl::SetPos32(int pos)
{
    // std::clamp needs its bounds in order, which a reversed range would break.
    const int lo = std::min(m_lower, m_upper), hi = std::max(m_lower, m_upper);
    const int old = m_pos;
    m_pos = std::clamp(pos, lo, hi);
    // The buddy is kept by handle and looked up on each use, as it may be destroyed before this
    // control.
    if ((GetStyle() & UDS_SETBUDDYINT) && CWnd::FromHandle(m_buddy))
        CWnd::FromHandle(m_buddy)->SetWindowText(std::to_string(m_pos).c_str());
    // The position before the call, not the clamped new one.
    return old;
}

int CSpinButtonCtrl::GetPos32(BOOL* error) const
{
    if (error)
        *error = FALSE;
    return m_pos;
}

void CSpinButtonCtrl::SetBuddy(CWnd* buddy)
{
    m_buddy = buddy ? buddy->m_hWnd : nullptr;
    AlignToBuddy();
}

int CSpinButtonCtrl::OnCreate(LPCREATESTRUCT cs)
{
    const int result = CDialogControl::OnCreate(cs);
    // Aligning moves this window, so it waits until creation has succeeded. By now MakeControl has
    // found the automatic buddy.
    if (result == 0)
        AlignToBuddy();
    return result;
}

// With UDS_ALIGNRIGHT (or LEFT) the arrows sit inside the buddy's right (or
// left) edge, as high as the buddy, and the buddy gives up their width.
void CSpinButtonCtrl::AlignToBuddy()
{
    const DWORD align = GetStyle() & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT);
    CWnd* buddy = GetBuddy();
    CWnd* parent = GetParent();
    // Both windows are placed in the coordinates of one parent, so a buddy elsewhere is left
    // alone. Without an alignment style the arrows stay where they were put.
    if (!align || !buddy || !parent || buddy->GetParent() != parent)
        return;
    CRect b, own;
    buddy->GetWindowRect(&b);
    parent->ScreenToClient(&b);
    GetWindowRect(&own);
    // No wider than the buddy, so the width left to it does not go below 0.
    const int w = std::min(own.Width(), b.Width());
    // A buddy from 10 to 60 and arrows 16 wide: the buddy shrinks to 34 and the arrows start at 60
    // - 16 = 44. If both styles are set, the right side wins.
    if (align & UDS_ALIGNRIGHT) {
        buddy->MoveWindow(b.left, b.top, b.Width() - w, b.Height());
        MoveWindow(b.right - w, b.top, w, b.Height());
    } else {
        buddy->MoveWindow(b.left + w, b.top, b.Width() - w, b.Height());
        MoveWindow(b.left, b.top, w, b.Height());
    }
}

CWnd* CSpinButtonCtrl::GetBuddy() const
{
    return CWnd::FromHandle(m_buddy);
}

LRESULT CSpinButtonCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case UDM_SETRANGE32:
        SetRange32(int(wParam), int(lParam));
        return 0;
    case UDM_GETRANGE32:
        // Either pointer may be null when the caller wants just one end of the range.
        if (wParam)
            *reinterpret_cast<int*>(wParam) = m_lower;
        if (lParam)
            *reinterpret_cast<int*>(lParam) = m_upper;
        return 0;
    case UDM_SETPOS32:
        return SetPos32(int(lParam));
    case UDM_GETPOS32:
        return GetPos32(reinterpret_cast<BOOL*>(lParam));
    default:
        return CDialogControl::WindowProc(message, wParam, lParam);
    }
}

// Creation from a template ---------------------------------------------------

std::unique_ptr<CDialogControl> CreateDialogControl(
    const DialogControlTemplate& c, const CRect& pixels, CWnd* parent)
{
    // The class name and the object must agree: CreateEx makes the window and its OnCreate calls
    // the object's MakeControl for the widget.
    std::unique_ptr<CDialogControl> control;
    const char* className = "";
    switch (c.cls) {
    case ControlClass::Button:
        control = std::make_unique<CButton>();
        className = "BUTTON";
        break;
    case ControlClass::Edit:
        control = std::make_unique<CEdit>();
        className = "EDIT";
        break;
    case ControlClass::Static:
        control = std::make_unique<CStatic>();
        className = "STATIC";
        break;
    case ControlClass::ListBox:
        control = std::make_unique<CListBox>();
        className = "LISTBOX";
        break;
    case ControlClass::ComboBox:
        control = std::make_unique<CComboBox>();
        className = "COMBOBOX";
        break;
    case ControlClass::UpDown:
        control = std::make_unique<CSpinButtonCtrl>();
        className = "UPDOWN";
        break;
    case ControlClass::ScrollBar:
        control = std::make_unique<CScrollBar>();
        className = "SCROLLBAR";
        break;
    case ControlClass::TrackBar:
        control = std::make_unique<CSliderCtrl>();
        className = "TRACKBAR";
        break;
    }
    // On failure the unique_ptr deletes the object. An id is cut to 16 bits as WM_COMMAND carries
    // it, so -1 becomes 65535.
    if (!control->CreateEx(
            0, className, c.text, c.style | WS_CHILD, pixels, parent, UINT(c.id & 0xFFFF)))
        return nullptr;
    // The caller owns the control and must keep it as long as its window is wanted, because the
    // destructor destroys the window.
    return control;
}
