// The Customize window and its Toolbars page.
#include "ui/dialogs/customize/customize_window.h"

#include "app/krd_app.h"
#include "context/app_context.h"
#include "frame/bars/cust_tool_bar.h"
#include "frame/main_frame.h"
#include "platform/ddx.h"
#include "platform/resources.h"
#include "ui/dialogs/customize/customize_keyboard_dlg.h"

#include <QListWidget>
#include <QMdiArea>
#include <QTimer>
#include <QWidget>

namespace {

constexpr UINT kCaption = 6; // "Customize"
constexpr UINT kCloseText = 7;
constexpr UINT kKeyboardText = 8;
constexpr int IDC_BARS = 7093;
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

CString StringOr(UINT id, const char* fallback)
{
    CString text;
    if (!LoadString(id, text) || text.IsEmpty())
        text = fallback;
    return text;
}

QListWidget* ListOf(CWnd* list)
{
    auto* control = dynamic_cast<CDialogControl*>(list);
    return control ? qobject_cast<QListWidget*>(control->GetControlWidget()) : nullptr;
}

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

BOOL CToolBarsPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    CheckDlgButton(IDC_LARGE, GetAppContext().largeButtons ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_TIPS, m_frame.GetShowToolTips() ? BST_CHECKED : BST_UNCHECKED);
    if (QListWidget* list = ListOf(GetDlgItem(IDC_BARS))) {
        // A bar's check shows and hides it.
        QObject::connect(list, &QListWidget::itemChanged, list, [this](QListWidgetItem* item) {
            if (m_filling)
                return;
            CControlBar* bar = m_frame.GetControlBar(UINT(item->data(Qt::UserRole).toUInt()));
            if (!bar)
                return;
            const bool shown = item->checkState() == Qt::Checked;
            if (bool(bar->IsWindowVisible()) != shown)
                m_frame.ShowControlBar(bar, shown, FALSE);
        });
        // The checks follow the bars while the page shows.
        auto* timer = new QTimer(list);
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
        list->SetItemData(item, std::uintptr_t(palette->GetDlgCtrlID()));
    }
    if (QListWidget* widget = ListOf(list))
        for (int i = 0; i < widget->count(); ++i) {
            QListWidgetItem* item = widget->item(i);
            item->setData(Qt::UserRole, uint(list->GetItemData(i)));
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        }
    m_filling = false;
    UpdateChecks();
}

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

CPaletteBar* CToolBarsPage::GetSelectedBar() const
{
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_BARS));
    const int sel = list ? list->GetCurSel() : -1;
    if (sel < 0)
        return nullptr;
    return dynamic_cast<CPaletteBar*>(m_frame.GetControlBar(UINT(list->GetItemData(sel))));
}

void CToolBarsPage::UpdateButtons()
{
    CPaletteBar* bar = GetSelectedBar();
    const bool user = dynamic_cast<CUserDefinedToolBar*>(bar) != nullptr;
    auto* custom = dynamic_cast<CCustToolBar*>(bar);
    if (CWnd* w = GetDlgItem(IDC_RENAME))
        w->EnableWindow(user);
    if (CWnd* w = GetDlgItem(IDC_DELETE))
        w->EnableWindow(user);
    // Reset gives a bar of the program the buttons it was made with.
    if (CWnd* w = GetDlgItem(IDC_RESET))
        w->EnableWindow(custom && !user && custom->CanReset());
}

void CToolBarsPage::NewBar()
{
    CToolBarNameDlg dialog(kNewToolbarDialog, m_frame.TakeUserToolBarName(), GetParent());
    if (dialog.DoModal() != IDOK)
        return;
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
    m_frame.DeleteUserToolBar(bar);
    FillToolBarList();
    if (auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_BARS)); list && list->GetCount() > 0)
        list->SetCurSel(0);
    UpdateButtons();
}

void CToolBarsPage::ResetBar()
{
    if (auto* bar = dynamic_cast<CCustToolBar*>(GetSelectedBar()))
        bar->OnResetButtons(TRUE);
}

void CToolBarsPage::ToggleLargeButtons()
{
    const bool large = IsDlgButtonChecked(IDC_LARGE) == BST_CHECKED;
    GetAppContext().largeButtons = large ? 1 : 0;
    for (CControlBar* bar : m_frame.GetControlBars())
        if (auto* palette = dynamic_cast<CPaletteBar*>(bar))
            palette->LoadBarBitmap();
    m_frame.RecalcLayout();
}

void CToolBarsPage::ToggleToolTips()
{
    const bool tips = IsDlgButtonChecked(IDC_TIPS) == BST_CHECKED;
    m_frame.SetShowToolTips(tips ? TRUE : FALSE);
    for (CControlBar* bar : m_frame.GetControlBars())
        bar->SetBarStyle(tips ? bar->GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY
                              : bar->GetBarStyle() & ~DWORD(CBRS_TOOLTIPS | CBRS_FLYBY));
}

// --- The sheet -----------------------------------------------------------------------------

CCustomizeSheet::CCustomizeSheet(CMainFrame& frame)
    : CPropertySheet(kCaption, &frame)
    , m_frame(frame)
    , m_toolBars(frame)
{
    AddPage(&m_toolBars);
}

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

void CCustomizeSheet::OnKeyDown(UINT nChar, UINT repCnt, UINT flags)
{
    if (nChar == VK_ESCAPE) {
        CCustToolBar::CancelDrag();
        HideCustomize();
        return;
    }
    CPropertySheet::OnKeyDown(nChar, repCnt, flags);
}

void CCustomizeSheet::OnDestroy()
{
    SetMdiEnabled(m_frame, true);
    if (m_frame.GetCustomizeWindow() == this)
        m_frame.SetCustomizeWindow(nullptr);
    CPropertySheet::OnDestroy();
}

void CCustomizeSheet::HideCustomize()
{
    ShowWindow(SW_HIDE);
    SetMdiEnabled(m_frame, true);
}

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

void ShowCustomizeWindow(CWnd& window)
{
    auto* sheet = dynamic_cast<CCustomizeSheet*>(&window);
    if (!sheet)
        return;
    SetMdiEnabled(*static_cast<CMainFrame*>(GetMainFrame()), false);
    sheet->ShowWindow(SW_SHOW);
    sheet->GetToolBarsPage().FillToolBarList();
}
