// The Customize Keyboard dialog.
#include "ui/dialogs/customize/customize_keyboard_dlg.h"

#include "context/app_context.h"
#include "frame/customize/key_menu_files.h"
#include "frame/main_frame.h"
#include "platform/menu.h"
#include "platform/resources.h"
#include "platform/wnd_widget.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QKeySequenceEdit>
#include <QWidget>
#include <functional>

namespace {

// The shortcut field takes every key typed into it, Enter and Esc with
// their modifiers too: none of them is the dialog's while it has the
// keyboard.
class ShortcutField : public QKeySequenceEdit {
public:
    using QKeySequenceEdit::QKeySequenceEdit;
    // Runs after each key typed and released (the dialog's assignment line
    // and buttons follow the field).
    std::function<void()> typed;

protected:
    // Qt asks with ShortcutOverride before it matches shortcuts. Accepting it makes the key arrive
    // as an ordinary press, so a combination such as Ctrl+S is recorded here instead of running
    // its command.
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::ShortcutOverride) {
            e->accept();
            return true;
        }
        return QKeySequenceEdit::event(e);
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        QKeySequenceEdit::keyPressEvent(e);
        // Accepted after the base call, which may have ignored the key; an ignored key would
        // travel on to the dialog, where Esc would close it.
        e->accept();
        // One key combination: the field keeps the first.
        if (keySequence().count() > 1)
            setKeySequence(QKeySequence(keySequence()[0]));
    }
    void keyReleaseEvent(QKeyEvent* e) override
    {
        QKeySequenceEdit::keyReleaseEvent(e);
        e->accept();
        // Called after the base has handled the release, so the callback reads the field's current
        // sequence.
        if (typed)
            typed();
    }
};

constexpr int IDC_CLOSE = 7100;
constexpr int IDC_ASSIGN = 7101;
constexpr int IDC_REMOVE = 7102;
constexpr int IDC_RESET_ALL = 7103;
constexpr int IDC_CATEGORIES = 7093;
constexpr int IDC_COMMANDS = 7094;
constexpr int IDC_HOT_KEY = 7168;
constexpr int IDC_CURRENT_KEYS = 7169;
constexpr int IDC_DESCRIPTION = 7052;
constexpr int IDC_ASSIGNMENT = 7174;

constexpr UINT kResetQuestion = 64440;
// Category lines of files carry this plus the category's index.
constexpr std::uintptr_t kFileCategoryData = 1000;

constexpr UINT kAssignedTo = 64441;
constexpr UINT kUnassigned = 64442;

// The fallback serves both a missing string and an empty one.
CString StringOr(UINT id, const char* fallback)
{
    CString text;
    if (!LoadString(id, text) || text.IsEmpty())
        text = fallback;
    return text;
}

} // namespace

// Drops the shortcut text after the tab and the mnemonic marks: "&Open\tCtrl+O" becomes "Open".
CString StripMenuText(const CString& text)
{
    CString stripped = text;
    const int tab = stripped.Find('\t');
    if (tab >= 0)
        stripped = stripped.Left(tab);
    stripped.Remove('&');
    return stripped;
}

// Takes the part after the last line break of the command's string: "Opens a drawing\nOpen" gives
// "Open". A string without a break is used whole; when nothing is left, command 32000 shows as
// "commandID 32000".
CString CommandDisplayName(WORD command)
{
    CString text;
    LoadString(command, text);
    const int nl = text.ReverseFind('\n');
    if (nl >= 0)
        text = text.Mid(nl + 1);
    if (text.IsEmpty())
        text.Format("commandID %d", int(command));
    return text;
}

CCustomizeKeyboardDlg::CCustomizeKeyboardDlg(CMainFrame& frame, CWnd* parent)
    : CDialog(IDD, parent)
    , m_frame(frame)
{
    // Close goes through OnOK, the path that installs and saves the edited keys.
    OnClicked(IDC_CLOSE, [this] { OnOK(); });
    OnClicked(IDC_ASSIGN, [this] { Assign(); });
    OnClicked(IDC_REMOVE, [this] { Remove(); });
    OnClicked(IDC_RESET_ALL, [this] { ResetAll(); });
    OnNotification(IDC_CATEGORIES, LBN_SELCHANGE, [this] { OnCategory(); });
    OnNotification(IDC_COMMANDS, LBN_SELCHANGE, [this] { ShowCommandKeys(); });
    OnNotification(IDC_CURRENT_KEYS, LBN_SELCHANGE, [this] { UpdateButtons(); });
}

CCustomizeKeyboardDlg::~CCustomizeKeyboardDlg()
{
    // The field may outlive the dialog's object for a moment: it calls
    // nothing of it any more.
    if (auto* field = dynamic_cast<ShortcutField*>(m_hotKey.data()))
        field->typed = nullptr;
}

// Builds the shortcut field and the category list, then copies the frame's key table, and selects
// the first category last, because that selection looks up keys in the copy.
BOOL CCustomizeKeyboardDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The shortcut field over the place the template keeps for it.
    if (CWnd* place = GetDlgItem(IDC_HOT_KEY); place && place->GetWidget() && GetWidget()) {
        const QRect at = place->GetWidget()->geometry();
        place->ShowWindow(SW_HIDE);
        auto* field = new ShortcutField(GetWidget());
        field->setObjectName("shortcut");
        field->setGeometry(at);
        field->show();
        field->typed = [this] {
            HandlerScope scope;
            ShowAssignment();
            UpdateButtons();
        };
        m_hotKey = field;
    }
    if (CWnd* assignment = GetDlgItem(IDC_ASSIGNMENT))
        assignment->ShowWindow(SW_HIDE);

    auto* categories = dynamic_cast<CListBox*>(GetDlgItem(IDC_CATEGORIES));
    if (CMenu* bar = m_frame.GetMenu(); bar && categories) {
        const int count = int(bar->GetMenuItemCount());
        // Position 0 of the menu bar is left out. Each item carries its menu position, since
        // skipped entries make the list row differ from it.
        for (int pos = 1; pos < count; ++pos) {
            CString text;
            bar->GetMenuString(UINT(pos), text, MF_BYPOSITION);
            text = StripMenuText(text);
            if (text.IsEmpty() || !bar->GetSubMenu(pos))
                continue;
            const int item = categories->AddString(text);
            categories->SetItemData(item, std::uintptr_t(pos));
        }
    }
    // Then the files' categories.
    if (categories)
        for (std::size_t k = 0; k < std::size(kFileCategories); ++k) {
            const int item = categories->AddString(CategoryName(kFileCategories[k]));
            categories->SetItemData(item, kFileCategoryData + k);
        }
    // All edits go to this copy, and the frame's table stays as it is until OK. The modified flag
    // is cleared so that OnOK sees only changes made in this dialog.
    m_working = m_frame.GetKeyTable();
    m_working.SetModified(false);
    // Remembers which file commands had keys at the start, so that those left without one can be
    // unbound later.
    for (const ACCEL& a : m_working)
        if (CategoryOf(a.cmd))
            m_fileCommandsBefore.push_back(a.cmd);
    if (categories && categories->GetCount() > 0) {
        categories->SetCurSel(0);
        OnCategory();
    }
    UpdateButtons();
    return TRUE;
}

// Walks a menu depth first and lists its commands, each carrying its command id. An entry "Left"
// in the popup "Align" is listed as "Align: Left"; in deeper popups only the nearest popup's name
// is shown.
void CCustomizeKeyboardDlg::FillCommands(CMenu& menu, const CString& prefix)
{
    auto* commands = dynamic_cast<CListBox*>(GetDlgItem(IDC_COMMANDS));
    if (!commands)
        return;
    const int count = int(menu.GetMenuItemCount());
    for (int pos = 0; pos < count; ++pos) {
        CString text;
        menu.GetMenuString(UINT(pos), text, MF_BYPOSITION);
        text = StripMenuText(text);
        if (CMenu* popup = menu.GetSubMenu(pos)) {
            FillCommands(*popup, text + ": ");
            continue;
        }
        const UINT id = menu.GetMenuItemID(pos);
        // Separators report id 0 and have no command to bind.
        if (id == 0 || id == UINT(-1) || text.IsEmpty())
            continue;
        const int item = commands->AddString(prefix + text);
        commands->SetItemData(item, std::uintptr_t(id));
    }
}

// Refills the command list for the selected category. What an item's data means depends on the
// category: an index into m_files for files, a command id for menus. The list and m_files must
// therefore change together.
void CCustomizeKeyboardDlg::OnCategory()
{
    auto* categories = dynamic_cast<CListBox*>(GetDlgItem(IDC_CATEGORIES));
    auto* commands = dynamic_cast<CListBox*>(GetDlgItem(IDC_COMMANDS));
    CMenu* bar = m_frame.GetMenu();
    if (!categories || !commands || !bar)
        return;
    commands->ResetContent();
    m_files.clear();
    const int sel = categories->GetCurSel();
    const std::uintptr_t data = sel >= 0 ? categories->GetItemData(sel) : 0;
    // Data of 1002 selects kFileCategories[2], while 3 is the menu at position 3 of the bar.
    if (sel >= 0 && data >= kFileCategoryData) {
        const FileCategory category = kFileCategories[data - kFileCategoryData];
        m_files = ListBindableFiles(category, CategoryFolder(category));
        for (std::size_t i = 0; i < m_files.size(); ++i) {
            const QFileInfo info(QString::fromUtf8(m_files[i].GetString()));
            const int item = commands->AddString(info.fileName().toUtf8().constData());
            commands->SetItemData(item, i);
        }
    } else if (sel >= 0) {
        if (CMenu* popup = bar->GetSubMenu(int(data)))
            FillCommands(*popup, "");
    }
    if (commands->GetCount() > 0)
        commands->SetCurSel(0);
    // Runs for an empty list too, so that the keys and description of the previous category don't
    // remain.
    ShowCommandKeys();
}

// Tells a file from a menu command by the category's data. On false neither output has been
// written, so callers may use them only after true.
bool CCustomizeKeyboardDlg::SelectedFile(FileCategory& category, CString& path) const
{
    auto* categories = dynamic_cast<CListBox*>(GetDlgItem(IDC_CATEGORIES));
    auto* commands = dynamic_cast<CListBox*>(GetDlgItem(IDC_COMMANDS));
    const int cat = categories ? categories->GetCurSel() : -1;
    const int sel = commands ? commands->GetCurSel() : -1;
    if (cat < 0 || sel < 0 || categories->GetItemData(cat) < kFileCategoryData)
        return false;
    const std::size_t index = commands->GetItemData(sel);
    if (index >= m_files.size())
        return false;
    category = kFileCategories[categories->GetItemData(cat) - kFileCategoryData];
    path = m_files[index];
    return true;
}

// A file that has no command id yet has no keys, which gives an empty list.
vectorACCEL CCustomizeKeyboardDlg::FileKeys(FileCategory category, const CString& path) const
{
    vectorACCEL keys;
    const std::optional<WORD> id = FindFileCommand(category, path);
    if (id)
        keys = m_working.GetAccelsForCommand(*id);
    return keys;
}

// Returns 0 when nothing is selected. A file without an id answers with the first id of its
// category's range, which is enough to fetch a description and enable Assign. That id may belong
// to another file, so it must not be used to look up or store this file's keys.
WORD CCustomizeKeyboardDlg::SelectedCommand() const
{
    FileCategory category {};
    CString path;
    if (SelectedFile(category, path))
        return FindFileCommand(category, path).value_or(RangeOf(category).first);
    auto* commands = dynamic_cast<CListBox*>(GetDlgItem(IDC_COMMANDS));
    const int sel = commands ? commands->GetCurSel() : -1;
    return sel >= 0 ? WORD(commands->GetItemData(sel)) : 0;
}

void CCustomizeKeyboardDlg::ShowCommandKeys()
{
    auto* keys = dynamic_cast<CListBox*>(GetDlgItem(IDC_CURRENT_KEYS));
    if (!keys)
        return;
    keys->ResetContent();
    const WORD command = SelectedCommand();
    FileCategory category {};
    CString path;
    m_commandKeys = SelectedFile(category, path) ? FileKeys(category, path)
                                                 : m_working.GetAccelsForCommand(command);
    for (std::size_t i = 0; i < m_commandKeys.size(); ++i) {
        const int item = keys->AddString(CMainFrame::AccelKeyText(m_commandKeys[i]));
        // Rows carry their index into m_commandKeys, so a row finds its key whatever its place in
        // the list.
        keys->SetItemData(item, i);
    }
    if (CWnd* description = GetDlgItem(IDC_DESCRIPTION)) {
        CString prompt;
        m_frame.GetMessageString(command, prompt);
        description->SetWindowText(prompt);
    }
    UpdateButtons();
}

// Turns the field's first combination into a table entry with its command not yet chosen. A key of
// 0 means there is no usable key, and callers test for that.
ACCEL CCustomizeKeyboardDlg::GetHotKeyAccel() const
{
    ACCEL entry = MakeKeyAccel(0, false, false, false);
    if (!m_hotKey || m_hotKey->keySequence().isEmpty())
        return entry;
    const QKeyCombination combination = m_hotKey->keySequence()[0];
    const Qt::KeyboardModifiers mods = combination.keyboardModifiers();
    // The keypad flag is passed along because a keypad digit has a different virtual key from the
    // same digit in the top row.
    const UINT vk = VirtualKeyFromQtKey(combination.key(), mods & Qt::KeypadModifier);
    // Virtual keys fit in one byte, so anything above 0xFF counts as no key.
    if (vk == 0 || vk > 0xFF)
        return entry;
    return MakeKeyAccel(
        WORD(vk), mods & Qt::AltModifier, mods & Qt::ControlModifier, mods & Qt::ShiftModifier);
}

// Looks the key up in the working copy, so keys assigned or removed since the dialog opened are
// already reflected. Without a usable key the line is hidden.
void CCustomizeKeyboardDlg::ShowAssignment()
{
    CWnd* assignment = GetDlgItem(IDC_ASSIGNMENT);
    if (!assignment)
        return;
    const ACCEL key = GetHotKeyAccel();
    if (key.key == 0) {
        assignment->ShowWindow(SW_HIDE);
        return;
    }
    const WORD command = m_working.FindCommand(key);
    const CString name
        = command ? CommandDisplayName(command) : StringOr(kUnassigned, "[Unassigned]");
    assignment->SetWindowText(StringOr(kAssignedTo, "Currently assigned to: \n  ") + name);
    assignment->ShowWindow(SW_SHOW);
}

// Remove needs a selected key; Assign needs both a usable combination and a command. Whatever
// changes the field or either selection must lead here.
void CCustomizeKeyboardDlg::UpdateButtons()
{
    auto* keys = dynamic_cast<CListBox*>(GetDlgItem(IDC_CURRENT_KEYS));
    if (CWnd* remove = GetDlgItem(IDC_REMOVE))
        remove->EnableWindow(keys && keys->GetCurSel() >= 0);
    if (CWnd* assign = GetDlgItem(IDC_ASSIGN))
        assign->EnableWindow(GetHotKeyAccel().key != 0 && SelectedCommand() != 0);
}

// Gives the typed key to the selected command in the working copy. A file may first need an id of
// its own, and that binding is made at once, not on OK.
void CCustomizeKeyboardDlg::Assign()
{
    WORD command = SelectedCommand();
    ACCEL entry = GetHotKeyAccel();
    if (!command || entry.key == 0)
        return;
    FileCategory category {};
    CString path;
    if (SelectedFile(category, path)) {
        // A file takes the id it has, else the next free one of its range;
        // a full range is refused with a message.
        std::optional<WORD> id = FindFileCommand(category, path);
        if (!id) {
            id = BindFile(category, path);
            if (!id)
                return;
            // Recorded so that OnCancel can release the id again; ids the file already had are not
            // added.
            m_boundThisRun.push_back(*id);
        }
        // Replaces the range's first id, which SelectedCommand may have returned for a file not
        // yet bound.
        command = *id;
    }
    entry.cmd = command;
    m_working.AddAccel(entry);
    m_commandKeys.push_back(entry);
    if (auto* keys = dynamic_cast<CListBox*>(GetDlgItem(IDC_CURRENT_KEYS))) {
        // The new key is shown on top but appended to m_commandKeys, so the row needs its index:
        // with two keys held, row 0 carries 2.
        const int item = keys->InsertString(0, CMainFrame::AccelKeyText(entry));
        keys->SetItemData(item, m_commandKeys.size() - 1);
    }
    // Cleared before the two updates below, which then hide the assignment line and disable
    // Assign.
    if (m_hotKey)
        m_hotKey->clear();
    ShowAssignment();
    UpdateButtons();
}

// Takes the key out of the working copy and the list but leaves it in m_commandKeys. Erasing it
// there would shift the indexes other rows carry: after removing index 1 of three, the rows left
// still point at 0 and 2.
void CCustomizeKeyboardDlg::Remove()
{
    auto* keys = dynamic_cast<CListBox*>(GetDlgItem(IDC_CURRENT_KEYS));
    const int sel = keys ? keys->GetCurSel() : -1;
    if (sel < 0)
        return;
    const std::size_t index = keys->GetItemData(sel);
    if (index < m_commandKeys.size())
        m_working.RemoveAccel(m_commandKeys[index]);
    keys->DeleteString(UINT(sel));
    UpdateButtons();
}

void CCustomizeKeyboardDlg::ResetAll()
{
    if (AfxMessageBox(
            StringOr(kResetQuestion, "Are you sure you want to reset the key assignments?"),
            MB_YESNO | MB_ICONQUESTION)
        != IDYES)
        return;
    // At once, and not undone by Esc.
    m_frame.ResetKeyTable();
    vectorACCEL::ResetProfile();
    RemoveKeyFile();
    // Copied after the frame's reset, so the dialog goes on from the default keys. With the flag
    // cleared, OK has nothing to save unless more changes follow.
    m_working = m_frame.GetKeyTable();
    m_working.SetModified(false);
    // No key runs a file any more: the files leave ZTKEY.INI.
    UnbindUnusedFiles();
    // Emptied only after the unbinding, which walks both lists. OnCancel then has no earlier
    // bindings to release.
    m_fileCommandsBefore.clear();
    m_boundThisRun.clear();
    ShowCommandKeys();
}

// Checks the file commands that had keys at the start and those bound since, and unbinds the ones
// without a key in m_working. The working table must be in its final state before this runs.
void CCustomizeKeyboardDlg::UnbindUnusedFiles() const
{
    std::vector<WORD> ids = m_fileCommandsBefore;
    ids.insert(ids.end(), m_boundThisRun.begin(), m_boundThisRun.end());
    for (WORD id : ids)
        if (m_working.GetAccelsForCommand(id).empty())
            UnbindFile(id);
}

void CCustomizeKeyboardDlg::OnOK()
{
    // An unmodified table is neither installed nor written, and the dialog just closes.
    if (m_working.IsModified()) {
        m_frame.InstallKeyTable(m_working);
        m_working.SaveToProfile("MainFrameAccel");
        SaveKeyFile(m_working);
        // A file no key runs any more leaves ZTKEY.INI.
        UnbindUnusedFiles();
    }
    EndDialog(IDOK);
}

// The working copy is simply dropped, as the frame never received it. Bindings were made at once
// by Assign, so those of this run are taken back here; older ones stay, since their keys are still
// in the frame's table.
void CCustomizeKeyboardDlg::OnCancel()
{
    for (WORD id : m_boundThisRun)
        UnbindFile(id);
    CDialog::OnCancel();
}
