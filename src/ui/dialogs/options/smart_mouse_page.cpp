// The Smart Mouse page of the Options sheet: the twelve snap modes, the
// checked ones from top to bottom the smart mouse's priority list.
#include "context/app_context.h"
#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "platform/resources.h"
#include "ui/dialogs/options_dlgs.h"
#include "ui/framework/kd_dialog.h"

#include <QKeyEvent>
#include <QListWidget>

#include <array>
#include <utility>

namespace {

// Edits the smart mouse's priority list in a check list box whose row order is the order of
// priority. OnInitDialog fills the rows from the application's smartMousePriority vector and then
// adds the modes it lacks; Up, Down and Clear work on the rows alone. Commit reads the checked
// rows from top to bottom back into the vector and lets the active document reload its snap modes.
// A row carries just its text and check, so kModes translates between texts and command ids in
// both directions.
constexpr int kList = 6965;
constexpr int kUp = 6970;
constexpr int kDown = 6971;
constexpr int kClear = 7167;
constexpr int kRowHeight = 18;

// The name is both the row's text and the key that leads back to the command, so each name and
// each command may stand in the table once.
struct SnapMode {
    const char* name;
    int command;
};

// The page's standard order.
constexpr std::array<SnapMode, 12> kModes { {
    { "Gravity Mode", 10071 },
    { "Center Gravity", 10315 },
    { "Object Corner", 15426 },
    { "Object Center", 15427 },
    { "Center-align", 15437 },
    { "Object Edge", 15425 },
    { "Midpoint Mode", 15446 },
    { "Angle", 15428 },
    { "Vertical", 15432 },
    { "Horizontal", 15431 },
    { "Diagonal", 15433 },
    { "Snap Grid", 10212 },
} };

// Up or Left on the first row takes the last, Down or Right on the last
// row the first; elsewhere the keys move as usual.
class WrappingArrows : public QObject {
public:
    // The list becomes the filter's parent, so Qt deletes the filter together with the list.
    explicit WrappingArrows(QListWidget* list)
        : QObject(list)
        , m_list(list)
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // With fewer than two rows the first row is also the last and there is nowhere to go round
        // to.
        if (watched != m_list || event->type() != QEvent::KeyPress || m_list->count() < 2)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        const int row = m_list->currentRow();
        const int last = m_list->count() - 1;
        int to = -1;
        // The two ends are tested before the plain steps: otherwise Left on row 0 would give -1
        // and Right on row 11 of twelve would give 12, past the end. Up and Down between the ends
        // leave to at -1, so the list handles them itself.
        if ((key == Qt::Key_Up || key == Qt::Key_Left) && row == 0)
            to = last;
        else if ((key == Qt::Key_Down || key == Qt::Key_Right) && row == last)
            to = 0;
        else if (key == Qt::Key_Left)
            to = row - 1;
        else if (key == Qt::Key_Right)
            to = row + 1;
        // With no current row, row is -1 and Right would give 0; the second test leaves that key
        // to the list.
        if (to < 0 || row < 0)
            return false;
        m_list->setCurrentRow(to);
        return true;
    }

private:
    QListWidget* m_list;
};

void NoSelection()
{
    CFrameContext& frame = GetFrameContext();
    // The earlier state is kept and put back afterwards rather than cleared, because the sheet
    // this box appears over is modal itself.
    const BOOL modal = frame.SetModalActive(TRUE);
    AfxMessageBox("No list item selected!", MB_OK);
    frame.SetModalActive(modal);
}

} // namespace

CString CSmartMousePage::SnapCommandToModeName(int command)
{
    for (const SnapMode& mode : kModes)
        if (mode.command == command)
            return mode.name;
    return "";
}

// Compares the whole text, case included. An unknown name falls back to the first entry, so
// callers get a usable command in every case.
int CSmartMousePage::SnapModeNameToCommand(const CString& name)
{
    for (const SnapMode& mode : kModes)
        if (name == mode.name)
            return mode.command;
    return kModes.front().command;
}

// The 5 is this page's 1-based place in the sheet and must agree with the order in which
// RunOptionsSheet adds the pages.
CSmartMousePage::CSmartMousePage()
    : COptionsPage(4181, 5)
{
    OnClicked(kUp, [this] { OnRaisePriority(); });
    OnClicked(kDown, [this] { OnLowerPriority(); });
    OnClicked(kClear, [this] { OnClear(); });
    OnNotification(kList, LBN_SELCHANGE, [this] { SetModified(); });
}

CListBox* CSmartMousePage::List() const
{
    return dynamic_cast<CListBox*>(GetDlgItem(kList));
}

BOOL CSmartMousePage::OnInitDialog()
{
    COptionsPage::OnInitDialog();
    CListBox* list = List();
    if (!list)
        return TRUE;
    list->ResetContent();
    list->SetCheckStyle(BS_AUTOCHECKBOX);
    for (int command : GetAppContext().smartMousePriority) {
        const CString name = SnapCommandToModeName(command);
        // A command stored twice gets one row, at its first and so higher place: 10071, 15426,
        // 10071 gives Gravity Mode, then Object Corner.
        if (name.IsEmpty() || list->FindStringExact(-1, name) != LB_ERR)
            continue;
        list->SetCheck(list->AddString(name), BST_CHECKED);
    }
    for (const SnapMode& mode : kModes)
        if (list->FindStringExact(-1, mode.name) == LB_ERR)
            list->AddString(mode.name);
    // A change of a row's check box marks the page changed; the arrow keys
    // go round from one end of the list to the other.
    if (auto* widget = qobject_cast<QListWidget*>(list->GetControlWidget())) {
        // Connected after the rows are filled and checked, so the filling does not count as a
        // change by the user.
        QObject::connect(widget, &QListWidget::itemChanged, widget, [this] { SetModified(); });
        widget->installEventFilter(new WrappingArrows(widget));
    }
    GotoDlgCtrl(list);
    list->SetCurSel(0);
    list->SetItemHeight(0, kRowHeight);
    // The Up and Down buttons' tips are the strings of their ids.
    for (int id : { kUp, kDown }) {
        CString tip;
        if (CWnd* button = GetDlgItem(id); button && LoadString(UINT(id), tip))
            button->GetWidget()->setToolTip(QString::fromUtf8(tip.GetString()));
    }
    // Comes last, to clear a changed mark that setting up the list may have left.
    SetModified(FALSE);
    return TRUE;
}

// Exchanges two rows by deleting and inserting them again, with the checks carried over separately
// because an insertion takes only text. The selection ends on b, so it follows the row the user
// moved. The callers must have found the list and pass two different rows within it.
void CSmartMousePage::Swap(int a, int b)
{
    CListBox* list = List();
    CString textA, textB;
    list->GetText(a, textA);
    list->GetText(b, textB);
    const int checkA = list->GetCheck(a);
    const int checkB = list->GetCheck(b);
    const int first = std::min(a, b);
    const int second = std::max(a, b);
    const bool firstIsA = first == a;
    // The lower row goes first so that the upper index stays right, and the insertions run the
    // other way. With rows A B C D, a = 2 and b = 1, the deletions leave A D, then C goes in at 1
    // and B at 2: A C B D.
    list->DeleteString(UINT(second));
    list->DeleteString(UINT(first));
    list->InsertString(first, firstIsA ? textB : textA);
    list->InsertString(second, firstIsA ? textA : textB);
    list->SetCheck(first, firstIsA ? checkB : checkA);
    list->SetCheck(second, firstIsA ? checkA : checkB);
    list->SetCurSel(b);
    SetModified();
}

void CSmartMousePage::OnRaisePriority()
{
    CListBox* list = List();
    const int row = list ? list->GetCurSel() : LB_ERR;
    if (row == LB_ERR) {
        NoSelection();
        return;
    }
    if (row > 0 && list->GetCount() > 1)
        Swap(row, row - 1);
}

void CSmartMousePage::OnLowerPriority()
{
    CListBox* list = List();
    const int row = list ? list->GetCurSel() : LB_ERR;
    if (row == LB_ERR) {
        NoSelection();
        return;
    }
    // On the last of twelve rows the test is 12 < 12, so the row stays where it is.
    if (row + 1 < list->GetCount() && list->GetCount() > 1)
        Swap(row, row + 1);
}

// Every row unchecked; the priority list itself changes only at OK.
void CSmartMousePage::OnClear()
{
    CListBox* list = List();
    if (!list)
        return;
    for (int row = 0; row < list->GetCount(); ++row)
        list->SetCheck(row, BST_UNCHECKED);
    SetModified();
}

bool CSmartMousePage::Commit()
{
    if (!UpdateData(TRUE))
        return false;
    CListBox* list = List();
    if (list) {
        std::vector<int>& priority = GetAppContext().smartMousePriority;
        // Cleared only once the list is found, so without the control the stored priority stays as
        // it was. The place of an unchecked row is not stored: at the next opening it follows the
        // checked ones in the standard order.
        priority.clear();
        for (int row = 0; row < list->GetCount(); ++row) {
            if (list->GetCheck(row) != BST_CHECKED)
                continue;
            CString name;
            list->GetText(row, name);
            priority.push_back(SnapModeNameToCommand(name));
        }
        // Called after the vector is complete, so the document cannot load a half-filled list.
        if (CKrdDoc* doc = Document())
            doc->LoadSnapModes();
    }
    StoreStartPage();
    return true;
}
