// The Customize window and its Toolbars page.
#include "ui/dialogs/customize/customize_window.h"

#include "app/krd_app.h"
#include "context/app_context.h"
#include "frame/bars/bar_support.h"
#include "frame/bars/cust_tool_bar.h"
#include "frame/customize/file_bindings.h"
#include "frame/main_frame.h"
#include "platform/ddx.h"
#include "platform/file_dialog.h"
#include "platform/menu.h"
#include "platform/resources.h"
#include "platform/wnd_widget.h"
#include "ui/dialogs/customize/customize_keyboard_dlg.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFileInfo>
#include <QListWidget>
#include <QMdiArea>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <string>

namespace {

// Builds the Customize sheet, a modeless window with pages for toolbars, a drag source of
// commands, the menus and shortcut keys, plus a small dialog that edits the menu bar itself. The
// pages keep no copy of what they edit: they look bars up by control id and menus by handle in the
// main frame, change them on the spot and then refill their lists. On the menu page the categories
// feed the command list, the chosen menu feeds the list of places, and Add, Change and Remove join
// one line of each. The sheet is created hidden, and closing it hides it again, so
// ShowCustomizeWindow must prepare the bars and refresh the toolbar list for every showing. While
// it shows, the document area is disabled.
constexpr UINT kCaption = 6; // "Customize"
constexpr UINT kCloseText = 7;
constexpr UINT kKeyboardText = 8;
constexpr int IDC_BARS = 7093;
constexpr int IDC_COMMANDS = 7094;
constexpr int IDC_NEW = 7100;
constexpr int IDC_RENAME = 7101;
constexpr int IDC_DELETE = 7102;
constexpr int IDC_RESET = 7103;
constexpr int IDC_LARGE = 6228;
constexpr int IDC_TIPS = 6229;
constexpr int IDC_NAME = 7099;
constexpr UINT kNewToolbarDialog = 4399;
constexpr UINT kRenameToolbarDialog = 30746;
constexpr int kKeyboardButton = 12321; // the sheet's Apply button

// A string that fails to load and one that loads empty are treated alike, so a button never ends
// up without a caption as long as the fallback has text.
CString StringOr(UINT id, const char* fallback)
{
    CString text;
    if (!LoadString(id, text) || text.IsEmpty())
        text = fallback;
    return text;
}

// Gives the Qt list behind a list box, for the check marks, icons and mouse events handled here. A
// null window, a window that is no dialog control and a control of another kind all give nullptr,
// so callers can pass GetDlgItem's result unchecked. Row i is used as the same line through either
// interface.
QListWidget* ListOf(CWnd* list)
{
    auto* control = dynamic_cast<CDialogControl*>(list);
    return control ? qobject_cast<QListWidget*>(control->GetControlWidget()) : nullptr;
}

// Showing the sheet disables the document area; both HideCustomize and OnDestroy enable it again,
// so it cannot stay dead when the sheet is destroyed while it shows.
void SetMdiEnabled(CMainFrame& frame, bool enabled)
{
    if (QMdiArea* area = frame.GetMdiArea())
        area->setEnabled(enabled);
}

} // namespace

// --- Name dialogs ---------------------------------------------------------------------

CToolBarNameDlg::CToolBarNameDlg(UINT templateId, const CString& name, CWnd* parent)
    : CDialog(templateId, parent)
    , m_name(name)
{
}

// m_name is both the proposed text and the answer: the exchange puts it in the field when the
// dialog opens and reads it back on OK. Callers therefore use it only after DoModal returned IDOK.
void CToolBarNameDlg::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_NAME, m_name);
}

// --- Toolbars page ---------------------------------------------------------------------

CToolBarsPage::CToolBarsPage(CMainFrame& frame)
    : CPropertyPage(IDD)
    , m_frame(frame)
{
    OnNotification(IDC_BARS, LBN_SELCHANGE, [this] { UpdateButtons(); });
    OnClicked(IDC_NEW, [this] { NewBar(); });
    OnClicked(IDC_RENAME, [this] { RenameBar(); });
    OnClicked(IDC_DELETE, [this] { DeleteBar(); });
    OnClicked(IDC_RESET, [this] { ResetBar(); });
    OnClicked(IDC_LARGE, [this] { ToggleLargeButtons(); });
    OnClicked(IDC_TIPS, [this] { ToggleToolTips(); });
}

// The base call comes first because the controls used below must exist. The list's signal is
// connected before the first fill, which works because FillToolBarList and UpdateChecks raise
// m_filling around their own changes.
BOOL CToolBarsPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    CheckDlgButton(IDC_LARGE, GetAppContext().largeButtons ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_TIPS, m_frame.GetShowToolTips() ? BST_CHECKED : BST_UNCHECKED);
    if (QListWidget* list = ListOf(GetDlgItem(IDC_BARS))) {
        // A bar's check shows and hides it.
        QObject::connect(list, &QListWidget::itemChanged, list, [this](QListWidgetItem* item) {
            // itemChanged comes for changes made by code as well as by a click. Without this test,
            // filling the list or following the bars would be taken for the user's wish and would
            // show or hide bars.
            if (m_filling)
                return;
            CControlBar* bar = m_frame.GetControlBar(UINT(item->data(Qt::UserRole).toUInt()));
            if (!bar)
                return;
            const bool shown = item->checkState() == Qt::Checked;
            // The frame is asked only when the bar's state really differs from the check, so an
            // item change that leaves the check as it was moves nothing.
            if (bool(bar->IsWindowVisible()) != shown)
                m_frame.ShowControlBar(bar, shown, FALSE);
        });
        // The checks follow the bars while the page shows.
        auto* timer = new QTimer(list);
        // A bar can be shown or hidden by other means than this list, so the checks are compared
        // with the bars four times a second. The timer is a child of the list and the list is the
        // connection's context, so neither outlives the widget the handler works on.
        timer->setInterval(250);
        QObject::connect(timer, &QTimer::timeout, list, [this] {
            if (GetWidget() && GetWidget()->isVisible())
                UpdateChecks();
        });
        timer->start();
    }
    FillToolBarList();
    if (auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_BARS)); list && list->GetCount() > 0)
        list->SetCurSel(0);
    UpdateButtons();
    return TRUE;
}

// Rebuilds the list from the frame's bars, leaving out those that are no palette bars or have no
// title. ResetContent also drops the selection, so callers that need a selected line set it
// afterwards.
void CToolBarsPage::FillToolBarList()
{
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_BARS));
    if (!list)
        return;
    m_filling = true;
    list->ResetContent();
    for (CControlBar* bar : m_frame.GetControlBars()) {
        auto* palette = dynamic_cast<CPaletteBar*>(bar);
        CString title;
        if (palette)
            palette->GetWindowText(title);
        if (!palette || title.IsEmpty())
            continue;
        const int item = list->AddString(title);
        // The line carries the bar's control id, not a pointer. A bar deleted later is then simply
        // not found instead of being reached through a dead pointer.
        list->SetItemData(item, std::uintptr_t(palette->GetDlgCtrlID()));
    }
    // The second pass runs when all lines are in and reads each row's id back from the list box,
    // so it does not depend on the order in which the bars were added. The id is copied to
    // Qt::UserRole because the itemChanged handler and UpdateChecks see the Qt items, not the list
    // box's data.
    if (QListWidget* widget = ListOf(list))
        for (int i = 0; i < widget->count(); ++i) {
            QListWidgetItem* item = widget->item(i);
            item->setData(Qt::UserRole, uint(list->GetItemData(i)));
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        }
    m_filling = false;
    UpdateChecks();
}

// Sets the checks from the bars' visibility; a bar that no longer exists counts as hidden. It runs
// from the timer as well as after a fill, so it writes only the checks that differ.
void CToolBarsPage::UpdateChecks()
{
    QListWidget* widget = ListOf(GetDlgItem(IDC_BARS));
    if (!widget)
        return;
    m_filling = true;
    for (int i = 0; i < widget->count(); ++i) {
        QListWidgetItem* item = widget->item(i);
        CControlBar* bar = m_frame.GetControlBar(UINT(item->data(Qt::UserRole).toUInt()));
        const Qt::CheckState state = bar && bar->IsWindowVisible() ? Qt::Checked : Qt::Unchecked;
        if (item->checkState() != state)
            item->setCheckState(state);
    }
    m_filling = false;
}

// Looks the bar up anew on each call through the id in the selected line. The result is nullptr
// without a selection, for an id the frame no longer knows and for a bar of another kind.
CPaletteBar* CToolBarsPage::GetSelectedBar() const
{
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_BARS));
    const int sel = list ? list->GetCurSel() : -1;
    if (sel < 0)
        return nullptr;
    return dynamic_cast<CPaletteBar*>(m_frame.GetControlBar(UINT(list->GetItemData(sel))));
}

// Rename and Delete are for the user's own bars, Reset for a customisable bar that is not the
// user's and has something to go back to. Without a selected bar both casts give null, so all
// three buttons go grey. Call it after each change of list or selection made by code.
void CToolBarsPage::UpdateButtons()
{
    CPaletteBar* bar = GetSelectedBar();
    const bool user = dynamic_cast<CUserDefinedToolBar*>(bar) != nullptr;
    auto* custom = dynamic_cast<CCustToolBar*>(bar);
    if (CWnd* w = GetDlgItem(IDC_RENAME))
        w->EnableWindow(user);
    if (CWnd* w = GetDlgItem(IDC_DELETE))
        w->EnableWindow(user);
    // Reset gives a bar of the program earlier buttons back.
    if (CWnd* w = GetDlgItem(IDC_RESET))
        w->EnableWindow(custom && !user && custom->CanReset());
}

void CToolBarsPage::NewBar()
{
    CToolBarNameDlg dialog(kNewToolbarDialog, m_frame.TakeUserToolBarName(), GetParent());
    if (dialog.DoModal() != IDOK)
        return;
    // The new bar is placed relative to the frame's top left corner: with the frame at (100, 50)
    // it appears at (140, 130).
    CRect at;
    m_frame.GetWindowRect(&at);
    if (!m_frame.NewUserToolBar(dialog.m_name, CPoint(at.left + 40, at.top + 80)))
        return;
    FillToolBarList();
    // The new bar selected.
    if (auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_BARS)))
        list->SelectString(-1, dialog.m_name);
    UpdateButtons();
}

// Cancel and a name the frame refuses both leave the bar and the list as they were. After a rename
// the list is rebuilt, so the line is found again by its new name.
void CToolBarsPage::RenameBar()
{
    auto* bar = dynamic_cast<CUserDefinedToolBar*>(GetSelectedBar());
    if (!bar)
        return;
    CString title;
    bar->GetWindowText(title);
    CToolBarNameDlg dialog(kRenameToolbarDialog, title, GetParent());
    if (dialog.DoModal() != IDOK || !m_frame.RenameUserToolBar(*bar, dialog.m_name))
        return;
    FillToolBarList();
    if (auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_BARS)))
        list->SelectString(-1, dialog.m_name);
    UpdateButtons();
}

void CToolBarsPage::DeleteBar()
{
    auto* bar = dynamic_cast<CUserDefinedToolBar*>(GetSelectedBar());
    if (!bar
        || AfxMessageBox(
               "Do you really want to delete this toolbar?", MB_OKCANCEL | MB_ICONQUESTION)
            != IDOK)
        return;
    // The bar pointer must not be used after this call. The rebuilt list has no selection, so the
    // first line is selected before the buttons are judged again.
    m_frame.DeleteUserToolBar(bar);
    FillToolBarList();
    if (auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_BARS)); list && list->GetCount() > 0)
        list->SetCurSel(0);
    UpdateButtons();
}

// GetKeyState is negative while the key is down, so Ctrl is read at the moment of the click and
// passed on as the choice between the two sets of buttons.
void CToolBarsPage::ResetBar()
{
    // With Ctrl the buttons the bar was made with, otherwise those it had
    // when the window opened.
    if (auto* bar = dynamic_cast<CCustToolBar*>(GetSelectedBar()))
        bar->OnResetButtons(GetKeyState(VK_CONTROL) < 0);
}

void CToolBarsPage::ToggleLargeButtons()
{
    const bool large = IsDlgButtonChecked(IDC_LARGE) == BST_CHECKED;
    // The setting changes before the loop because the bars load their pictures for the set now in
    // force. The layout is computed once after the loop, when every reloaded bar has its new size.
    GetAppContext().largeButtons = large ? 1 : 0;
    // The bars that have a strip in both sets, and the customisable ones,
    // take the new set's.
    for (CControlBar* bar : m_frame.GetControlBars())
        if (auto* palette = dynamic_cast<CPaletteBar*>(bar); palette
            && (dynamic_cast<CCustToolBar*>(palette)
                || GetToolbarBitmapId(palette->GetDlgCtrlID()) >= 0))
            palette->LoadBarBitmap();
    m_frame.RecalcLayout();
}

void CToolBarsPage::ToggleToolTips()
{
    const bool tips = IsDlgButtonChecked(IDC_TIPS) == BST_CHECKED;
    m_frame.SetShowToolTips(tips ? TRUE : FALSE);
    // Only the two tip bits change; docking side, borders and the other style bits stay. With
    // CBRS_TOOLTIPS 0x10 and CBRS_FLYBY 0x20, a style of 0x2034 becomes 0x2004 when tips go off
    // and 0x2034 again when they come back.
    for (CControlBar* bar : m_frame.GetControlBars())
        bar->SetBarStyle(tips ? bar->GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY
                              : bar->GetBarStyle() & ~DWORD(CBRS_TOOLTIPS | CBRS_FLYBY));
}

// --- Commands page ---------------------------------------------------------------------

// The press, moves and release of a drag from the command list: a press on
// a line arms it, a move with the button held drags it, the release drops it.
class CCommandsPage::DragWatch : public QObject {
public:
    // The list is the parent, so the watch dies with it and m_list stays valid. The filter sits on
    // the viewport because that is the widget which receives the mouse events of a Qt item view.
    DragWatch(CCommandsPage& page, QListWidget& list)
        : QObject(&list)
        , m_page(page)
        , m_list(list)
    {
        list.viewport()->installEventFilter(this);
    }

protected:
    // Returning true keeps an event from the list. The press is passed on, so the list selects the
    // pressed line; the moves of a drag are swallowed, so the selection stays on that line until
    // the release reads it with currentRow. Events that are not mouse events pass untouched.
    bool eventFilter(QObject*, QEvent* event) override
    {
        auto* mouse = dynamic_cast<QMouseEvent*>(event);
        if (!mouse)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            // A press on the empty area below the lines does not arm the watch, so moving from
            // there never starts a drag.
            if (mouse->button() == Qt::LeftButton)
                m_armed = m_list.itemAt(mouse->position().toPoint()) != nullptr;
            return false;
        case QEvent::MouseMove:
            if (m_armed && (mouse->buttons() & Qt::LeftButton)) {
                const QPoint global = mouse->globalPosition().toPoint();
                CCustToolBar* target = CCustToolBar::BarAt(CPoint(global.x(), global.y()));
                const bool onBar = target != nullptr;
                {
                    HandlerScope scope;
                    CCustToolBar::MoveInsertMark(target, CPoint(global.x(), global.y()));
                }
                const QCursor cursor(onBar ? Qt::DragCopyCursor : Qt::ForbiddenCursor);
                // Qt keeps override cursors on a stack. The first move pushes one and later moves
                // replace it, so the single restore at the release, or in the destructor, takes it
                // off again. A push on each move would leave cursors behind.
                if (!m_dragging) {
                    m_dragging = true;
                    QApplication::setOverrideCursor(cursor);
                } else if (QApplication::overrideCursor()->shape() != cursor.shape()) {
                    QApplication::changeOverrideCursor(cursor);
                }
                return true;
            }
            return false;
        case QEvent::MouseButtonRelease: {
            if (mouse->button() != Qt::LeftButton)
                return false;
            const bool dragging = m_dragging;
            // The state is cleared before the drop is carried out, and also after a plain click.
            // The earlier value decides: without a drag the release goes on to the list as an
            // ordinary click.
            m_armed = m_dragging = false;
            if (!dragging)
                return false;
            QApplication::restoreOverrideCursor();
            const QPoint global = mouse->globalPosition().toPoint();
            HandlerScope scope;
            // The marks go before the drop changes the target bar's buttons. The page then finds
            // the bar under the point again for itself and ignores a release beside all bars.
            CCustToolBar::HideInsertMarks();
            m_page.DropCommand(m_list.currentRow(), CPoint(global.x(), global.y()));
            return true;
        }
        default:
            return false;
        }
    }

public:
    ~DragWatch() override
    {
        // If the list is destroyed in the middle of a drag, no release arrives any more. Without
        // this the override cursor would stay on for the whole application and the insert mark on
        // its bar.
        if (m_dragging) {
            QApplication::restoreOverrideCursor();
            CCustToolBar::HideInsertMarks();
        }
    }

private:
    CCommandsPage& m_page;
    QListWidget& m_list;
    bool m_armed = false;
    bool m_dragging = false;
};

CCommandsPage::CCommandsPage(CMainFrame& frame)
    : CPropertyPage(IDD)
    , m_frame(frame)
{
    OnNotification(IDC_BARS, LBN_SELCHANGE, [this] { FillCommandList(); });
}

CCommandsPage::~CCommandsPage()
{
    // The watch goes with the list (the page's window) before the page.
    if (GetSafeHwnd())
        DestroyWindow();
}

// Customisable bars are left out of the sources, since they are the targets of the drag. The watch
// is attached once per list, while FillCommandList runs again for each chosen bar.
BOOL CCommandsPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    auto* bars = dynamic_cast<CListBox*>(GetDlgItem(IDC_BARS));
    if (!bars)
        return TRUE;
    for (CControlBar* bar : m_frame.GetControlBars()) {
        auto* palette = dynamic_cast<CPaletteBar*>(bar);
        CString title;
        if (palette)
            palette->GetWindowText(title);
        if (!palette || dynamic_cast<CCustToolBar*>(palette) || title.IsEmpty())
            continue;
        const int item = bars->AddString(title);
        bars->SetItemData(item, std::uintptr_t(palette->GetDlgCtrlID()));
    }
    if (bars->GetCount() > 0)
        bars->SetCurSel(0);
    if (QListWidget* list = ListOf(GetDlgItem(IDC_COMMANDS)))
        new DragWatch(*this, *list); // the list's widget owns it
    FillCommandList();
    return TRUE;
}

CPaletteBar* CCommandsPage::GetCurrentBar() const
{
    return dynamic_cast<CPaletteBar*>(m_frame.GetControlBar(m_currentBar));
}

// Sets m_currentBar together with the lines, so the button indexes in the list belong to that bar.
// DropCommand relies on this pairing and reads the bar from m_currentBar, not from the selection.
// Without a selection the id becomes 0 and the list stays empty when no bar has that id.
void CCommandsPage::FillCommandList()
{
    auto* bars = dynamic_cast<CListBox*>(GetDlgItem(IDC_BARS));
    auto* commands = dynamic_cast<CListBox*>(GetDlgItem(IDC_COMMANDS));
    if (!bars || !commands)
        return;
    commands->ResetContent();
    const int sel = bars->GetCurSel();
    m_currentBar = sel >= 0 ? UINT(bars->GetItemData(sel)) : 0;
    CPaletteBar* bar = GetCurrentBar();
    if (!bar)
        return;
    QListWidget* list = ListOf(commands);
    // The buttons, not the separators and wide controls: each line keeps its
    // button's index.
    for (int i = 0; i < bar->GetCount(); ++i) {
        UINT id = 0, style = 0;
        int image = 0;
        bar->GetButtonInfo(i, id, style, image);
        if ((style & TBBS_SEPARATOR) || id == 0)
            continue;
        const int item = commands->AddString(CommandDisplayName(WORD(id)));
        // The line number and the button index drift apart once something is skipped. For a bar of
        // button, separator, button the two lines carry the indexes 0 and 2.
        commands->SetItemData(item, std::uintptr_t(i));
        if (QAction* action = bar->GetButtonAction(i); action && list && list->item(item))
            list->item(item)->setIcon(action->icon());
    }
}

// Turns a line of the command list into a button on the bar under the screen point. It gives FALSE
// and changes nothing when there is no such line (currentRow is -1 in a list without a current
// row), no source bar or no customisable bar at the point, and also when the bar refuses the
// button.
BOOL CCommandsPage::DropCommand(int line, CPoint screen)
{
    auto* commands = dynamic_cast<CListBox*>(GetDlgItem(IDC_COMMANDS));
    CPaletteBar* bar = GetCurrentBar();
    CCustToolBar* target = CCustToolBar::BarAt(screen);
    if (!commands || !bar || !target || line < 0 || line >= commands->GetCount())
        return FALSE;
    // The button's id and style are read from the source bar at the drop. Only the command and the
    // check box style are carried over; the new button starts enabled whatever the state of the
    // source.
    const int index = int(commands->GetItemData(line));
    UINT id = 0, style = 0;
    int image = 0;
    bar->GetButtonInfo(index, id, style, image);
    CustButton button;
    button.command = int(id);
    button.state = CustButton::kButtonEnabled;
    if (style & TBBS_CHECKBOX)
        button.style = CustButton::kButtonCheck;
    if (!target->InsertButton(target->HitTestInsert(screen), button))
        return FALSE;
    // Trailing separators are trimmed after the insertion, when it is known which button is last,
    // and before the bar is told of the change and laid out, so both see the final buttons.
    target->RemoveTrailingSeparators();
    target->OnToolbarChange();
    target->RecalcBarLayout();
    return TRUE;
}

// --- Menu page ----------------------------------------------------------------------------

namespace {

constexpr int IDC_MENU_CATEGORIES = 3165;
constexpr int IDC_MENU_COMMANDS = 3170;
constexpr int IDC_WHAT_MENU = 3477;
constexpr int IDC_PLACE = 3478;
constexpr int IDC_MENU_NAME = 3169;
constexpr int IDC_MENU_ADD = 3167;
constexpr int IDC_MENU_CHANGE = 3161;
constexpr int IDC_MENU_DIRECTORY = 3479;
constexpr int IDC_MENU_REMOVE = 3162;
constexpr int IDC_MENU_RESET = 3160;
constexpr int IDC_SAVE_DEFAULT = 3164;
constexpr int IDC_MENU_BAR = 3178;
constexpr int IDC_BAR_RENAME = 3179;
// These markers share m_commands with real command ids, where 0 stands for the separator line. A
// menu command with one of these values would be mistaken for a special line.
constexpr UINT kPopupLine = 0xFFFF;
constexpr UINT kFileLine = 0xFFFE;
// The Auto line: the command of the item at the chosen place.
constexpr UINT kAutoLine = 0xFFFD;
// The category lines of files carry this plus the category's index.
constexpr std::uintptr_t kMenuFileCategory = 100000;

// Both the names read from the menu bar for the lists and the names typed by the user are cut to
// this many characters.
constexpr int kMaxMenuText = 79;

} // namespace

CMenuPage::CMenuPage(CMainFrame& frame)
    : CPropertyPage(IDD)
    , m_frame(frame)
{
    // The handlers form a chain: a category refills the commands, a command sets the name, a menu
    // refills the places, and each path ends in UpdateButtons. The fill functions call the next
    // step themselves, because selecting a line by code sends no selection message.
    OnNotification(IDC_MENU_CATEGORIES, LBN_SELCHANGE, [this] { FillCommands(); });
    OnNotification(IDC_MENU_COMMANDS, LBN_SELCHANGE, [this] { OnCommand(); });
    OnNotification(IDC_WHAT_MENU, CBN_SELCHANGE, [this] { FillPlaces(); });
    // With Auto the name follows the item at the place.
    OnNotification(IDC_PLACE, CBN_SELCHANGE, [this] {
        auto* commands = dynamic_cast<CListBox*>(GetDlgItem(IDC_MENU_COMMANDS));
        const int line = commands ? commands->GetCurSel() : -1;
        if (line >= 0 && std::size_t(line) < m_commands.size()
            && m_commands[std::size_t(line)] == kAutoLine)
            OnCommand();
        else
            UpdateButtons();
    });
    OnNotification(IDC_MENU_NAME, EN_CHANGE, [this] { UpdateButtons(); });
    OnClicked(IDC_MENU_ADD, [this] { Add(); });
    OnClicked(IDC_MENU_CHANGE, [this] { Change(); });
    OnClicked(IDC_MENU_DIRECTORY, [this] { ChooseDirectory(); });
    OnClicked(IDC_MENU_REMOVE, [this] { Remove(); });
    OnClicked(IDC_MENU_RESET, [this] { Reset(); });
    OnClicked(IDC_MENU_BAR, [this] { EditMenuBar(); });
    // Ticking the box stores the menus as they are at once. While it stays ticked, Changed stores
    // them after each edit; clearing it stores nothing and undoes nothing.
    OnClicked(IDC_SAVE_DEFAULT, [this] {
        if (IsDlgButtonChecked(IDC_SAVE_DEFAULT) == BST_CHECKED)
            m_frame.SaveMenuFile();
    });
}

BOOL CMenuPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    CheckDlgButton(IDC_SAVE_DEFAULT, BST_CHECKED);
    FillCategories();
    FillMenuNames();
    return TRUE;
}

// Lists the top-level menus of the frame's menu snapshot and then the file categories. One number
// per line tells the two apart: below kMenuFileCategory it is an index into the snapshot, from
// there on an index into kFileCategories, so 100002 means the entry with index 2.
void CMenuPage::FillCategories()
{
    auto* categories = dynamic_cast<CListBox*>(GetDlgItem(IDC_MENU_CATEGORIES));
    if (!categories)
        return;
    categories->ResetContent();
    int index = 0;
    for (const MenuRecord& r : m_frame.GetMenuSnapshot()) {
        if (r.depth == 0) {
            const int item = categories->AddString(StripMenuText(r.text));
            categories->SetItemData(item, std::uintptr_t(index));
        }
        // The index counts every record, not just the top-level ones, because FillCommands goes on
        // from it. With depths 0, 1, 1, 0 the second menu gets index 3.
        ++index;
    }
    for (std::size_t k = 0; k < std::size(kFileCategories); ++k) {
        const int item = categories->AddString(CategoryName(kFileCategories[k]));
        categories->SetItemData(item, kMenuFileCategory + k);
    }
    if (categories->GetCount() > 0)
        categories->SetCurSel(0);
    FillCommands();
}

// Line n of the list belongs to entry n of m_commands, m_texts and m_paths. Each branch must
// therefore add to all four together, with an empty path where there is no file; a missed one
// would give later lines the wrong command or file.
void CMenuPage::FillCommands()
{
    auto* categories = dynamic_cast<CListBox*>(GetDlgItem(IDC_MENU_CATEGORIES));
    auto* commands = dynamic_cast<CListBox*>(GetDlgItem(IDC_MENU_COMMANDS));
    if (!categories || !commands)
        return;
    commands->ResetContent();
    m_commands.clear();
    m_texts.clear();
    m_paths.clear();
    const std::vector<MenuRecord>& records = m_frame.GetMenuSnapshot();
    const int sel = categories->GetCurSel();
    if (CWnd* directory = GetDlgItem(IDC_MENU_DIRECTORY))
        directory->EnableWindow(sel >= 0 && categories->GetItemData(sel) >= kMenuFileCategory);
    if (sel >= 0 && categories->GetItemData(sel) >= kMenuFileCategory) {
        // A category's files: an item runs its file.
        const FileCategory category
            = kFileCategories[categories->GetItemData(sel) - kMenuFileCategory];
        for (const CString& path : ListBindableFiles(category, CategoryFolder(category))) {
            const QFileInfo info(QString::fromUtf8(path.GetString()));
            commands->AddString(info.fileName().toUtf8().constData());
            m_commands.push_back(kFileLine);
            m_texts.push_back(info.completeBaseName().toUtf8().constData());
            m_paths.push_back(path);
        }
        // In an empty folder there is no line to select. OnCommand and UpdateButtons then see -1,
        // which disables the name field, Add and Change.
        commands->SetCurSel(0);
        OnCommand();
        return;
    }
    if (sel >= 0) {
        // The commands of the menu as the program made it, its pop-ups'
        // too.
        for (std::size_t i = categories->GetItemData(sel) + 1;
             i < records.size() && records[i].depth > 0; ++i) {
            // Besides having no command to offer, these two ids would read as the separator and
            // pop-up markers in m_commands.
            if (records[i].id == 0 || records[i].id == kPopupLine)
                continue;
            // The key text after the tab is dropped, but the & is kept for the name field: a
            // record "&Open\tCtrl+O" is listed as "Open" and proposed as "&Open".
            CString text = records[i].text;
            if (const int tab = text.Find('\t'); tab >= 0)
                text = text.Left(tab);
            commands->AddString(StripMenuText(text));
            m_commands.push_back(records[i].id);
            m_texts.push_back(text);
            m_paths.emplace_back();
        }
    }
    commands->AddString("< Auto >");
    m_commands.push_back(kAutoLine);
    m_texts.push_back("");
    m_paths.emplace_back();
    commands->AddString("< Popup Menu >");
    m_commands.push_back(kPopupLine);
    m_texts.push_back("&New Menu");
    m_paths.emplace_back();
    commands->AddString("> --- Separator --- <");
    m_commands.push_back(0);
    m_texts.push_back("");
    m_paths.emplace_back();
    commands->SetCurSel(0);
    OnCommand();
}

// Puts the chosen line's proposed name into the field, replacing what was typed. For Auto it is
// the present text of the item at the chosen place without its key text, or empty at an end line.
// A separator takes no name, so the field is disabled for it.
void CMenuPage::OnCommand()
{
    auto* commands = dynamic_cast<CListBox*>(GetDlgItem(IDC_MENU_COMMANDS));
    const int sel = commands ? commands->GetCurSel() : -1;
    if (sel >= 0 && std::size_t(sel) < m_commands.size()
        && m_commands[std::size_t(sel)] == kAutoLine) {
        // The item at the place, to be named anew.
        CString text;
        if (const Place* place = ChosenPlace(); place && !place->end)
            if (CMenu* menu = CMenu::FromHandle(place->menu)) {
                menu->GetMenuString(UINT(place->position), text, MF_BYPOSITION);
                if (const int tab = text.Find('\t'); tab >= 0)
                    text = text.Left(tab);
            }
        SetDlgItemText(IDC_MENU_NAME, text);
    } else if (sel >= 0 && std::size_t(sel) < m_texts.size())
        SetDlgItemText(IDC_MENU_NAME, m_texts[std::size_t(sel)]);
    if (CWnd* name = GetDlgItem(IDC_MENU_NAME))
        name->EnableWindow(
            sel >= 0 && std::size_t(sel) < m_commands.size() && m_commands[std::size_t(sel)] != 0);
    UpdateButtons();
}

// Lists the menu bar's pop-ups and keeps the selected line number where it can. With the last of
// four chosen and one menu gone, min(3, 2) selects the new last line. It ends in FillPlaces
// because the same line may now mean another menu.
void CMenuPage::FillMenuNames()
{
    auto* names = dynamic_cast<CComboBox*>(GetDlgItem(IDC_WHAT_MENU));
    CMenu* bar = m_frame.GetDrawingMenuBar();
    if (!names || !bar)
        return;
    const int chosen = std::max(names->GetCurSel(), 0);
    names->ResetContent();
    const int count = int(bar->GetMenuItemCount());
    for (int pos = 0; pos < count; ++pos) {
        if (!bar->GetSubMenu(pos))
            continue;
        CString text;
        bar->GetMenuString(UINT(pos), text, MF_BYPOSITION);
        const int item = names->AddString(text.Left(kMaxMenuText));
        // Bar items without a pop-up are skipped, so the line number is not the position on the
        // bar. ChosenMenu needs the position stored here.
        names->SetItemData(item, std::uintptr_t(pos));
    }
    if (names->GetCount() > 0)
        names->SetCurSel(std::min(chosen, names->GetCount() - 1));
    FillPlaces();
}

CMenu* CMenuPage::ChosenMenu() const
{
    auto* names = dynamic_cast<CComboBox*>(GetDlgItem(IDC_WHAT_MENU));
    CMenu* bar = m_frame.GetDrawingMenuBar();
    const int sel = names ? names->GetCurSel() : -1;
    return bar && sel >= 0 ? bar->GetSubMenu(int(names->GetItemData(sel))) : nullptr;
}

// Lists a menu and, three spaces deeper per level, its pop-ups, adding one entry to m_places for
// each line. A pop-up with two items gives four lines: its heading, the two items and an end line.
// The heading's place lies in the outer menu, the end line's in the pop-up itself.
void CMenuPage::AddPlaces(CMenu& menu, int depth)
{
    auto* places = dynamic_cast<CComboBox*>(GetDlgItem(IDC_PLACE));
    const CString indent(std::string(std::size_t(3 * depth), ' ').c_str());
    const int count = int(menu.GetMenuItemCount());
    for (int pos = 0; pos < count; ++pos) {
        CString text;
        menu.GetMenuString(UINT(pos), text, MF_BYPOSITION);
        if (const int tab = text.Find('\t'); tab >= 0)
            text = text.Left(tab);
        // For a pop-up the id of -1 becomes a huge UINT, which the test for ids from 65280 up
        // would catch; hence the pop-up is looked up before that test. Skipped items remain in the
        // menu, and m_places stores the real position, so the lines after them still point at the
        // right item.
        const UINT id = menu.GetMenuItemID(pos);
        CMenu* popup = menu.GetSubMenu(pos);
        // A pop-up has no id of its own (-1): it is listed with its items.
        if (!popup && (id >= 65280 || (id >= 57617 && id <= 57631)))
            continue;
        CString shown = popup ? indent + "< " + text + " >"
            : id == 0         ? indent + "----- Separator -----"
                              : indent + text;
        places->AddString(shown);
        m_places.push_back({ menu.GetSafeHmenu(), pos, false });
        if (popup) {
            AddPlaces(*popup, depth + 1);
            places->AddString(indent + "--- < End Popup > ---");
            // The position is one past the last item, so an insertion there appends to the pop-up.
            // The end flag keeps Change and Remove away from it, as there is no item at that
            // position.
            m_places.push_back({ popup->GetSafeHmenu(), int(popup->GetMenuItemCount()), true });
        }
    }
}

// Rebuilds the list and m_places together and keeps the selected line number, limited to the new
// length. Pointers got from ChosenPlace are invalid after this call.
void CMenuPage::FillPlaces()
{
    auto* places = dynamic_cast<CComboBox*>(GetDlgItem(IDC_PLACE));
    if (!places)
        return;
    const int chosen = std::max(places->GetCurSel(), 0);
    places->ResetContent();
    m_places.clear();
    if (CMenu* menu = ChosenMenu()) {
        AddPlaces(*menu, 0);
        places->AddString("------- End Menu -------");
        m_places.push_back({ menu->GetSafeHmenu(), int(menu->GetMenuItemCount()), true });
    }
    if (places->GetCount() > 0)
        places->SetCurSel(std::min(chosen, places->GetCount() - 1));
    UpdateButtons();
}

// Decides from the command line, the place and the name which buttons make sense. It is called
// after each change of one of them, sometimes while the places are still empty, so each part may
// be missing.
void CMenuPage::UpdateButtons()
{
    auto* commands = dynamic_cast<CListBox*>(GetDlgItem(IDC_MENU_COMMANDS));
    const int line = commands ? commands->GetCurSel() : -1;
    const Place* place = ChosenPlace();
    CString name;
    GetDlgItemText(IDC_MENU_NAME, name);
    // The 1 for a missing selection is just a value that is neither the separator nor a marker;
    // the separate flag below keeps the buttons off in that case.
    const UINT command
        = line >= 0 && std::size_t(line) < m_commands.size() ? m_commands[std::size_t(line)] : 1;
    const bool chosen = line >= 0 && std::size_t(line) < m_commands.size();
    // Auto names the item at the place anew: it adds nothing.
    if (CWnd* add = GetDlgItem(IDC_MENU_ADD))
        add->EnableWindow(
            place && chosen && (command == 0 || (command != kAutoLine && !name.IsEmpty())));
    // Change: a pop-up takes a name with Popup Menu, a command's item a
    // command (Auto: its own) and a name; a separator or an end nothing.
    bool change = false;
    if (place && chosen && !place->end && command != kFileLine && !name.IsEmpty())
        if (CMenu* menu = CMenu::FromHandle(place->menu)) {
            const UINT id = menu->GetMenuItemID(place->position);
            if (menu->GetSubMenu(place->position))
                change = command == kPopupLine;
            else
                change = id != 0 && command != 0 && command != kPopupLine;
        }
    if (CWnd* w = GetDlgItem(IDC_MENU_CHANGE))
        w->EnableWindow(change);
    if (CWnd* remove = GetDlgItem(IDC_MENU_REMOVE))
        remove->EnableWindow(place && !place->end);
    if (CWnd* reset = GetDlgItem(IDC_MENU_RESET))
        reset->EnableWindow(m_frame.CanResetMenus());
}

// The pointer goes into m_places and is good only until the next FillPlaces. It is nullptr when no
// line is selected or the list does not match the vector.
const CMenuPage::Place* CMenuPage::ChosenPlace() const
{
    auto* places = dynamic_cast<CComboBox*>(GetDlgItem(IDC_PLACE));
    const int place = places ? places->GetCurSel() : -1;
    return place >= 0 && std::size_t(place) < m_places.size() ? &m_places[std::size_t(place)]
                                                              : nullptr;
}

// A backslash and t typed before a key text become the item's tab.
CString CMenuPage::TypedName() const
{
    CString name;
    GetDlgItemText(IDC_MENU_NAME, name);
    // The two typed characters are replaced by one tab, hence the 2. From Open\tF3 the first 4
    // characters are kept and the rest is taken from position 6, which gives Open, a tab and F3.
    // Only the first such pair is converted, and the length limit is applied after it.
    if (const int at = name.Find("\\t"); at >= 0)
        name = name.Left(at) + "\t" + name.Mid(at + 2);
    return name.Left(kMaxMenuText);
}

// Gives the item at the place the chosen command and name. It repeats the tests of UpdateButtons
// with the converted name and beeps when the pair does not fit: a pop-up takes only the Popup Menu
// line, and a separator cannot be changed.
void CMenuPage::Change()
{
    auto* commands = dynamic_cast<CListBox*>(GetDlgItem(IDC_MENU_COMMANDS));
    const int line = commands ? commands->GetCurSel() : -1;
    const Place* place = ChosenPlace();
    if (!place || place->end || line < 0 || std::size_t(line) >= m_commands.size())
        return;
    CMenu* menu = CMenu::FromHandle(place->menu);
    if (!menu)
        return;
    const CString name = TypedName();
    const UINT at = UINT(place->position);
    UINT id = m_commands[std::size_t(line)];
    if (CMenu* popup = menu->GetSubMenu(int(at))) {
        // A pop-up keeps its items under the new name.
        if (id != kPopupLine || name.IsEmpty()) {
            MessageBeep(MB_OK);
            return;
        }
        // RemoveMenu takes the pop-up off without destroying it, unlike DeleteMenu, so the same
        // handle can be inserted again with its items. The handle is read first, while the item is
        // still in the menu.
        const HMENU handle = popup->GetSafeHmenu();
        menu->RemoveMenu(at, MF_BYPOSITION);
        menu->InsertMenu(at, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(handle), name);
        Changed();
        return;
    }
    const UINT before = menu->GetMenuItemID(int(at));
    // Auto keeps the item's own command and changes just the text. As the ids are then equal, a
    // file's item also keeps its binding below.
    if (id == kAutoLine)
        id = before;
    if (name.IsEmpty() || id == 0 || id == kPopupLine || id == kFileLine || before == 0) {
        MessageBeep(MB_OK);
        return;
    }
    // A file's item that gives way takes its binding with it.
    if (before != id && CategoryOf(WORD(before)))
        UnbindMenuFile(WORD(before));
    menu->ModifyMenu(at, MF_BYPOSITION | MF_STRING, id, name);
    Changed();
}

void CMenuPage::Add()
{
    auto* places = dynamic_cast<CComboBox*>(GetDlgItem(IDC_PLACE));
    auto* commands = dynamic_cast<CListBox*>(GetDlgItem(IDC_MENU_COMMANDS));
    const int place = places ? places->GetCurSel() : -1;
    const int line = commands ? commands->GetCurSel() : -1;
    if (place < 0 || std::size_t(place) >= m_places.size() || line < 0
        || std::size_t(line) >= m_commands.size())
        return;
    CMenu* menu = CMenu::FromHandle(m_places[std::size_t(place)].menu);
    if (!menu)
        return;
    const CString name = TypedName();
    const UINT at = UINT(m_places[std::size_t(place)].position);
    UINT id = m_commands[std::size_t(line)];
    if (id == kFileLine) {
        auto* categories = dynamic_cast<CListBox*>(GetDlgItem(IDC_MENU_CATEGORIES));
        const int cat = categories ? categories->GetCurSel() : -1;
        // The name is tested before the file is bound. Otherwise an empty name would leave a
        // binding with no item on any menu.
        if (cat < 0 || name.IsEmpty())
            return;
        // A full range is refused with a message.
        const std::optional<WORD> file
            = BindMenuFile(kFileCategories[categories->GetItemData(cat) - kMenuFileCategory],
                m_paths[std::size_t(line)]);
        if (!file)
            return;
        id = *file;
    }
    if (id == 0) {
        menu->InsertMenu(at, MF_BYPOSITION | MF_SEPARATOR);
    } else if (id == kPopupLine) {
        CMenu popup;
        popup.CreatePopupMenu();
        // Detach hands the new pop-up to the menu. Without it the local CMenu would destroy the
        // pop-up at the end of the block, and the item would hold a dead handle.
        menu->InsertMenu(
            at, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(popup.Detach()), name);
    } else {
        if (name.IsEmpty())
            return;
        menu->InsertMenu(at, MF_BYPOSITION | MF_STRING, id, name);
    }
    Changed();
}

void CMenuPage::Remove()
{
    auto* places = dynamic_cast<CComboBox*>(GetDlgItem(IDC_PLACE));
    const int place = places ? places->GetCurSel() : -1;
    if (place < 0 || std::size_t(place) >= m_places.size() || m_places[std::size_t(place)].end)
        return;
    if (CMenu* menu = CMenu::FromHandle(m_places[std::size_t(place)].menu)) {
        // A file's item takes its binding with it.
        const int at = m_places[std::size_t(place)].position;
        // The bindings are released before the deletion because the ids are read from the items,
        // and DeleteMenu destroys a pop-up with everything in it. The pop-up is tested first, as
        // it has no command id of its own.
        if (CMenu* popup = menu->GetSubMenu(at))
            UnbindFilesOf(*popup);
        else if (CategoryOf(WORD(menu->GetMenuItemID(at))))
            UnbindMenuFile(WORD(menu->GetMenuItemID(at)));
        menu->DeleteMenu(UINT(at), MF_BYPOSITION);
    }
    Changed();
}

// Releases the file bindings of a menu and of its pop-ups at any depth, leaving the items in
// place. Call it just before the menu is deleted; the Menu Bar dialog uses it too.
void CMenuPage::UnbindFilesOf(CMenu& menu)
{
    for (int pos = 0; pos < int(menu.GetMenuItemCount()); ++pos) {
        if (CMenu* popup = menu.GetSubMenu(pos))
            UnbindFilesOf(*popup);
        else if (CategoryOf(WORD(menu.GetMenuItemID(pos))))
            UnbindMenuFile(WORD(menu.GetMenuItemID(pos)));
    }
}

void CMenuPage::Reset()
{
    // The bindings are dropped only after the frame has put its menus back; if it does not, items
    // that run files may still be there and need them.
    if (!m_frame.ResetMenus())
        return;
    // No file is on the program's menus.
    UnbindAllMenuFiles();
    FillMenuNames();
}

void CMenuPage::ChooseDirectory()
{
    auto* categories = dynamic_cast<CListBox*>(GetDlgItem(IDC_MENU_CATEGORIES));
    const int sel = categories ? categories->GetCurSel() : -1;
    if (sel < 0 || categories->GetItemData(sel) < kMenuFileCategory)
        return;
    const FileCategory category = kFileCategories[categories->GetItemData(sel) - kMenuFileCategory];
    CFolderDialog dialog(nullptr, CategoryFolder(category), this);
    // The frame is told of the modal state just around the folder dialog, and the flag is taken
    // back before the answer is tested, so Cancel does not leave it set.
    m_frame.SetModalActive(TRUE);
    const int answer = dialog.DoModal();
    m_frame.SetModalActive(FALSE);
    if (answer != IDOK || dialog.GetFolderPath().IsEmpty())
        return;
    // The folder is stored under the category's key before the refill, since FillCommands takes
    // the folder from the category again. An empty answer is dropped like Cancel.
    GetAppContext().SetFolder(PathKey(CategoryFolderKey(category)), dialog.GetFolderPath());
    FillCommands();
}

// The dialog edits the live menu bar and reports each edit through the callback, which refreshes
// the shortcuts and the places. The list of menu names holds bar positions that those edits can
// shift, so it is rebuilt on return.
void CMenuPage::EditMenuBar()
{
    CMenuBarDlg dialog(
        m_frame, [this] { Changed(); }, GetParent());
    dialog.DoModal();
    FillMenuNames();
}

// The page's Add, Change and Remove and the edits of the Menu Bar dialog end here. Shortcuts are
// brought up to date before the menus are stored. FillPlaces is last because positions have moved;
// it also invalidates any Place pointer the caller still holds.
void CMenuPage::Changed()
{
    m_frame.UpdateMenuShortcuts();
    if (IsDlgButtonChecked(IDC_SAVE_DEFAULT) == BST_CHECKED)
        m_frame.SaveMenuFile();
    FillPlaces();
}

// --- Menu Bar dialog ------------------------------------------------------------------

CMenuBarDlg::CMenuBarDlg(CMainFrame& frame, std::function<void()> changed, CWnd* parent)
    : CDialog(4051, parent)
    , m_frame(frame)
    , m_changed(std::move(changed))
{
    // The control ids are shared with the menu page, but the kinds differ: IDC_PLACE is a combo
    // box there and a list box here, so the casts and the notification codes differ too.
    OnNotification(IDC_PLACE, LBN_SELCHANGE, [this] { UpdateButtons(); });
    OnNotification(IDC_MENU_NAME, EN_CHANGE, [this] { UpdateButtons(); });
    OnClicked(IDC_MENU_ADD, [this] { Add(); });
    OnClicked(IDC_MENU_REMOVE, [this] { Remove(); });
    OnClicked(IDC_BAR_RENAME, [this] { Rename(); });
}

BOOL CMenuBarDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    FillMenuNames();
    return TRUE;
}

// Lists every item of the bar, those without a pop-up too, and keeps the selected line where
// possible. Unlike the page's list of places it always ends with a line that stands for the
// position after the last menu.
void CMenuBarDlg::FillMenuNames()
{
    auto* places = dynamic_cast<CListBox*>(GetDlgItem(IDC_PLACE));
    CMenu* bar = m_frame.GetDrawingMenuBar();
    if (!places || !bar)
        return;
    const int chosen = std::max(places->GetCurSel(), 0);
    places->ResetContent();
    const int count = int(bar->GetMenuItemCount());
    for (int pos = 0; pos < count; ++pos) {
        CString text;
        bar->GetMenuString(UINT(pos), text, MF_BYPOSITION);
        const int item = places->AddString(text.Left(kMaxMenuText));
        places->SetItemData(item, std::uintptr_t(pos));
    }
    const int end = places->AddString("------- End Menu Bar -------");
    // The end line carries the item count as its position. On a bar of five menus that is 5, so
    // Add on that line appends a sixth.
    places->SetItemData(end, std::uintptr_t(count));
    places->SetCurSel(std::min(chosen, places->GetCount() - 1));
    UpdateButtons();
}

// Gives the bar position of the selected line, or -1 without a selection. The end line also has a
// valid position, which is right for Add; Remove and Rename must ask for the flag and stop there,
// as no menu stands at it.
int CMenuBarDlg::SelectedPosition(bool* end) const
{
    auto* places = dynamic_cast<CListBox*>(GetDlgItem(IDC_PLACE));
    const int sel = places ? places->GetCurSel() : -1;
    if (end)
        *end = places && sel == places->GetCount() - 1;
    return sel >= 0 ? int(places->GetItemData(sel)) : -1;
}

void CMenuBarDlg::UpdateButtons()
{
    bool end = false;
    const int at = SelectedPosition(&end);
    CString name;
    GetDlgItemText(IDC_MENU_NAME, name);
    if (CWnd* w = GetDlgItem(IDC_MENU_ADD))
        w->EnableWindow(at >= 0 && !name.IsEmpty());
    if (CWnd* w = GetDlgItem(IDC_MENU_REMOVE))
        w->EnableWindow(at >= 0 && !end);
    if (CWnd* w = GetDlgItem(IDC_BAR_RENAME))
        w->EnableWindow(at >= 0 && !end && !name.IsEmpty());
}

void CMenuBarDlg::Add()
{
    CMenu* bar = m_frame.GetDrawingMenuBar();
    const int at = SelectedPosition();
    CString name;
    GetDlgItemText(IDC_MENU_NAME, name);
    if (!bar || at < 0 || name.IsEmpty())
        return;
    // The new menu starts empty and is filled on the menu page. Detach gives the bar the
    // ownership; the local object would otherwise destroy the pop-up on return.
    CMenu popup;
    popup.CreatePopupMenu();
    bar->InsertMenu(UINT(at), MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(popup.Detach()),
        name.Left(kMaxMenuText));
    m_changed();
    FillMenuNames();
}

void CMenuBarDlg::Remove()
{
    CMenu* bar = m_frame.GetDrawingMenuBar();
    bool end = false;
    const int at = SelectedPosition(&end);
    if (!bar || at < 0 || end)
        return;
    // The files in the menu lose their bindings while its items can still be read. The change is
    // reported after the deletion, so the callback stores a bar without the menu.
    if (CMenu* popup = bar->GetSubMenu(at))
        CMenuPage::UnbindFilesOf(*popup);
    bar->DeleteMenu(UINT(at), MF_BYPOSITION);
    m_changed();
    FillMenuNames();
}

void CMenuBarDlg::Rename()
{
    CMenu* bar = m_frame.GetDrawingMenuBar();
    bool end = false;
    const int at = SelectedPosition(&end);
    CString name;
    GetDlgItemText(IDC_MENU_NAME, name);
    // Items without a pop-up are not renamed here, because the rename works by taking the pop-up's
    // handle off the bar and inserting it again at the same position under the new text.
    CMenu* popup = bar && at >= 0 && !end ? bar->GetSubMenu(at) : nullptr;
    if (!popup || name.IsEmpty())
        return;
    const HMENU handle = popup->GetSafeHmenu();
    bar->RemoveMenu(UINT(at), MF_BYPOSITION);
    bar->InsertMenu(UINT(at), MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(handle),
        name.Left(kMaxMenuText));
    m_changed();
    FillMenuNames();
}

// --- The sheet -----------------------------------------------------------------------------

CCustomizeSheet::CCustomizeSheet(CMainFrame& frame)
    : CPropertySheet(kCaption, &frame)
    , m_frame(frame)
    , m_toolBars(frame)
    , m_commands(frame)
    , m_menu(frame)
    , m_shortcutKeys(frame)
{
    // The pages are members of the sheet, so the pointers stay good as long as the sheet does. The
    // order of the calls is the order of the tabs.
    AddPage(&m_toolBars);
    AddPage(&m_commands);
    AddPage(&m_menu);
    AddPage(&m_shortcutKeys);
}

// The sheet's standard buttons get new roles: OK becomes Close, Cancel disappears and Apply opens
// the keyboard dialog. The base call must come first so that the buttons exist. Apply is enabled
// by hand because a property sheet keeps it grey until a page reports a change.
BOOL CCustomizeSheet::OnInitDialog()
{
    CPropertySheet::OnInitDialog();
    if (CWnd* close = GetDlgItem(IDOK))
        close->SetWindowText(StringOr(kCloseText, "Close"));
    if (CWnd* cancel = GetDlgItem(IDCANCEL))
        cancel->ShowWindow(SW_HIDE);
    if (CWnd* keyboard = GetDlgItem(kKeyboardButton)) {
        keyboard->SetWindowText(StringOr(kKeyboardText, "Keyboard..."));
        keyboard->EnableWindow(TRUE);
    }
    return TRUE;
}

// The clicks are caught before the base class sees them, since its own handling of OK and Cancel
// would end the sheet. Both just hide it here, and TRUE marks the command as handled.
BOOL CCustomizeSheet::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(DWORD(wParam));
    if (HIWORD(DWORD(wParam)) == BN_CLICKED) {
        if (id == kKeyboardButton) {
            CCustomizeKeyboardDlg keyboard(m_frame, this);
            keyboard.DoModal();
            return TRUE;
        }
        if (id == IDOK || id == IDCANCEL) {
            HideCustomize();
            return TRUE;
        }
    }
    return CPropertySheet::OnCommand(wParam, lParam);
}

void CCustomizeSheet::OnClose()
{
    HideCustomize();
}

// Esc first calls off a button drag in progress and then hides the sheet, so no drag goes on
// without the window.
void CCustomizeSheet::OnKeyDown(UINT nChar, UINT repCnt, UINT flags)
{
    if (nChar == VK_ESCAPE) {
        CCustToolBar::CancelDrag();
        HideCustomize();
        return;
    }
    CPropertySheet::OnKeyDown(nChar, repCnt, flags);
}

// The frame's pointer is cleared only if it still names this sheet, so the end of one sheet cannot
// wipe out the entry of another.
void CCustomizeSheet::OnDestroy()
{
    SetMdiEnabled(m_frame, true);
    if (m_frame.GetCustomizeWindow() == this)
        m_frame.SetCustomizeWindow(nullptr);
    CPropertySheet::OnDestroy();
}

// The counterpart of ShowCustomizeWindow for Close, Esc and the title bar. The window and its
// pages live on, so the next showing finds the selections on the menu page as they were left.
void CCustomizeSheet::HideCustomize()
{
    ShowWindow(SW_HIDE);
    SetMdiEnabled(m_frame, true);
}

// Gives the hidden, centred sheet, or nullptr when its window cannot be created, in which case the
// unique_ptr deletes the object. The caller gets a plain pointer that it must not delete.
CWnd* CreateCustomizeWindow(CMainFrame& frame)
{
    auto sheet = std::make_unique<CCustomizeSheet>(frame);
    if (!sheet->Create(&frame))
        return nullptr;
    sheet->ShowWindow(SW_HIDE);
    frame.CenterWindowOnFrame(sheet.get());
    // The frame's window owns it from now on: it goes with the frame.
    return sheet.release();
}

// Does nothing for a window that is not the Customize sheet. BeginAdjust runs on all customisable
// bars before the sheet appears, so no edit can come before the state that a plain Reset goes back
// to. The toolbar list is refilled each time because OnInitDialog does not run again for a sheet
// that was merely hidden.
void ShowCustomizeWindow(CWnd& window)
{
    auto* sheet = dynamic_cast<CCustomizeSheet*>(&window);
    if (!sheet)
        return;
    auto* frame = static_cast<CMainFrame*>(GetMainFrame());
    SetMdiEnabled(*frame, false);
    // The window's showing is the bars' adjustment: each keeps its buttons
    // as they are now for a plain Reset.
    for (CControlBar* bar : frame->GetControlBars())
        if (auto* custom = dynamic_cast<CCustToolBar*>(bar))
            custom->BeginAdjust();
    sheet->ShowWindow(SW_SHOW);
    sheet->GetToolBarsPage().FillToolBarList();
}
