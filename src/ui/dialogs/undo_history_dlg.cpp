// The undo and redo history lists.
#include "ui/dialogs/undo_history_dlg.h"

#include "commands/exec/krd_cmd_exec.h"
#include "context/app_context.h"
#include "document/krd_doc.h"
#include "platform/dialog_controls.h"
#include "platform/resources.h"
#include "platform/win_app.h"

#include <QApplication>
#include <QEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <deque>

namespace {

constexpr BYTE kCreated = 2;

// The one history list shown; a new one, a choice, or the end of the main
// window ends it. Held plainly: nothing of it may outlive the windows.
CUndoHistoryDlg* g_shown = nullptr;

void EndNow(CUndoHistoryDlg* list)
{
    list->DestroyWindow();
    delete list;
}

void EndShown()
{
    if (!g_shown)
        return;
    // The window may be ending from inside one of its own handlers: it is
    // taken out of the slot now and goes once the handler has returned.
    CUndoHistoryDlg* ending = g_shown;
    g_shown = nullptr;
    ending->ShowWindow(SW_HIDE);
    QTimer::singleShot(0, [ending] { EndNow(ending); });
}

// What a step is called: the short name of its command (the string after
// the last line feed of the command's text), else what its first record did.
CString StepName(const CUndoStep& step)
{
    if (step.empty())
        return CString("Modify Entity");
    const CUndoRecord& first = step.front();
    CString text;
    if (first.commandId > 0 && LoadString(UINT(first.commandId), text)) {
        std::string name = static_cast<const char*>(text);
        const std::size_t feed = name.rfind('\n');
        if (feed != std::string::npos)
            name = name.substr(feed + 1);
        if (!name.empty())
            return CString(name.c_str());
    }
    return CString(first.action == kCreated ? "Create Entity" : "Modify Entity");
}

} // namespace

// Follows the mouse over the list: a move points at a row, a click on one
// chooses it.
class CUndoHistoryDlg::Tracker : public QObject {
public:
    Tracker(CUndoHistoryDlg& owner, QListWidget& list)
        : m_owner(owner)
        , m_list(list)
    {
        list.viewport()->setMouseTracking(true);
        list.viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::MouseMove && event->type() != QEvent::MouseButtonPress
            && event->type() != QEvent::MouseButtonRelease)
            return false;
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        const QListWidgetItem* item = m_list.itemAt(at);
        const int row = item ? m_list.row(item) : -1;
        if (event->type() == QEvent::MouseMove) {
            if (row >= 0)
                m_owner.Hover(row);
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease && row >= 0)
            m_owner.Choose(row);
        // The list's own selection never follows the buttons.
        return true;
    }

private:
    CUndoHistoryDlg& m_owner;
    QListWidget& m_list;
};

CUndoHistoryDlg::CUndoHistoryDlg(CKrdDoc& document, int redo)
    : CDialog(IDD, nullptr)
    , m_redo(redo)
    , m_document(document)
{
    // The list goes when the keys go elsewhere (a click beside it).
    OnNotification(IDC_LIST, LBN_KILLFOCUS, [this] {
        if (GetShownUndoHistory() != this)
            return;
        QWidget* focus = QApplication::focusWidget();
        if (!focus || !GetWidget() || !GetWidget()->isAncestorOf(focus))
            EndShown();
    });
}

CUndoHistoryDlg::~CUndoHistoryDlg() = default;

BOOL CUndoHistoryDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    auto* box = dynamic_cast<CListBox*>(GetDlgItem(IDC_LIST));
    if (!box)
        return TRUE;
    box->ResetContent();
    // One row a step, newest first, so that a row's count is the number of
    // steps its click plays back.
    const std::deque<CUndoStep>& steps
        = m_redo ? m_document.GetRedoList() : m_document.GetUndoList();
    for (auto step = steps.rbegin(); step != steps.rend(); ++step)
        box->AddString(StepName(*step));
    if (auto* list = qobject_cast<QListWidget*>(box->GetControlWidget())) {
        list->setSelectionMode(QAbstractItemView::MultiSelection);
        m_tracker = std::make_unique<Tracker>(*this, *list);
    }
    box->SetFocus();
    return FALSE;
}

void CUndoHistoryDlg::Hover(int row)
{
    auto* box = dynamic_cast<CListBox*>(GetDlgItem(IDC_LIST));
    auto* list = box ? qobject_cast<QListWidget*>(box->GetControlWidget()) : nullptr;
    if (!list || row < 0 || row >= list->count() || row == m_hovered)
        return;
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setSelected(i <= row);
    m_hovered = row;
    char text[64];
    const char* verb = m_redo ? "Redo" : "Undo";
    std::snprintf(text, sizeof text, row == 0 ? "%s %d Action" : "%s %d Actions", verb, row + 1);
    SetDlgItemText(IDC_LABEL, text);
}

void CUndoHistoryDlg::Choose(int row)
{
    // The drawing may have been closed while the list was up.
    if (GetAppContext().GetActiveDocument() != &m_document) {
        EndShown();
        return;
    }
    CKrdCmdExec exec(&m_document);
    for (int i = 0; i <= row; ++i) {
        if (m_redo)
            exec.Redo();
        else
            exec.Undo();
    }
    EndShown();
}

void ShowUndoHistory(CKrdDoc& document, int redo)
{
    EndShown();
    auto list = std::make_unique<CUndoHistoryDlg>(document, redo);
    if (!list->Create(CUndoHistoryDlg::IDD, nullptr)) {
        AfxMessageBox("The history list could not be shown.", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Below the main window's tool bars, a little in from its left edge.
    if (CWnd* main = AfxGetMainWnd(); main && main->GetSafeHwnd()) {
        CRect frame;
        main->GetWindowRect(&frame);
        CRect own;
        list->GetWindowRect(&own);
        list->MoveWindow(frame.left + 60, frame.top + 60, own.Width(), own.Height(), TRUE);
    }
    list->ShowWindow(SW_SHOW);
    g_shown = list.release();
    // The list goes with the main window.
    if (CWnd* main = AfxGetMainWnd(); main && main->GetWidget()) {
        CUndoHistoryDlg* shown = g_shown;
        QObject::connect(main->GetWidget(), &QObject::destroyed, [shown] {
            if (g_shown != shown)
                return;
            g_shown = nullptr;
            EndNow(shown);
        });
    }
}

CUndoHistoryDlg* GetShownUndoHistory()
{
    return g_shown;
}
