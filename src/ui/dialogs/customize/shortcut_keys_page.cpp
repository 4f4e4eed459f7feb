// The Shortcut Keys page of the Customize window.
#include "ui/dialogs/customize/shortcut_keys_page.h"

#include "context/app_context.h"
#include "frame/customize/key_menu_files.h"
#include "frame/main_frame.h"
#include "platform/dialog_controls.h"
#include "platform/file_dialog.h"
#include "platform/menu.h"
#include "platform/resources.h"
#include "ui/dialogs/customize/customize_keyboard_dlg.h"

#include <QFileInfo>

namespace {

// These numbers tie the handlers below to the controls of the page's dialog template. An id the
// template lacks makes GetDlgItem give null, which is why every lookup on this page is tested
// before use.
constexpr int IDC_CATEGORIES = 3140;
constexpr int IDC_COMMANDS = 3141;
constexpr int IDC_ASSIGN = 3143;
constexpr int IDC_REMOVE = 3144;
constexpr int IDC_RESET_ALL = 3145;
constexpr int IDC_NEW_KEY = 3146;
constexpr int IDC_CURRENT_KEYS = 3147;
constexpr int IDC_ALT = 3148;
constexpr int IDC_CTRL = 3149;
constexpr int IDC_SHIFT = 3150;
constexpr int IDC_NEW_KEY_TEXT = 3151;
constexpr int IDC_SAVE_DEFAULT = 6221;
constexpr int IDC_DIRECTORY = 6290;
constexpr int IDC_FOLDER = 6291;
constexpr int IDC_FOLDER_LABEL = 6292;
constexpr int IDC_LIST_LABEL = 6293;

constexpr UINT kFilesLabel = 64299;
constexpr UINT kInUse = 64300;
constexpr const char* kSeparatorLine = "----------------------------------";
constexpr std::size_t kMaxCommands = 200;
constexpr std::size_t kMaxCurrentKeys = 20;

// Takes the resource string when it loads and has text. A missing or empty string gives the
// fallback, so the caller never shows a blank.
CString StringOr(UINT id, const char* fallback)
{
    CString text;
    if (!LoadString(id, text) || text.IsEmpty())
        text = fallback;
    return text;
}

// Compares the key and its modifiers only: cmd is ignored, and so is any flag outside the mask.
// With a mask of 0x1D, fVirt 0x09 and 0x0B on the same key count as equal, because they differ
// only in bit 0x02.
bool SameKey(const ACCEL& a, const ACCEL& b)
{
    constexpr BYTE kKeyBits = FVIRTKEY | FSHIFT | FCONTROL | FALT;
    return a.key == b.key && (a.fVirt & kKeyBits) == (b.fVirt & kKeyBits);
}

} // namespace

const std::vector<WORD>& CShortcutKeysPage::NewKeyCodes()
{
    static const std::vector<WORD> codes = [] {
        std::vector<WORD> c;
        for (WORD k = 'A'; k <= 'Z'; ++k)
            c.push_back(k);
        for (WORD k = VK_F1; k <= VK_F1 + 11; ++k)
            c.push_back(k);
        for (WORD k = '0'; k <= '9'; ++k)
            c.push_back(k);
        // These are virtual-key codes, not characters: 46 is Delete here, not a full stop.
        for (WORD k :
            { 46, 106, 107, 109, 110, 111, 8, 27, 45, 32, 33, 34, 35, 36, 37, 39, 38, 40 })
            c.push_back(k);
        return c;
    }();
    return codes;
}

CShortcutKeysPage::CShortcutKeysPage(CMainFrame& frame)
    : CPropertyPage(IDD)
    , m_frame(frame)
{
    // Choosing a category refills the command list, and choosing a command refreshes its keys.
    // Anything that alters the key being composed goes through UpdateNewKey(), which alone decides
    // whether Assign is enabled.
    OnNotification(IDC_CATEGORIES, LBN_SELCHANGE, [this] { OnCategory(); });
    OnNotification(IDC_COMMANDS, LBN_SELCHANGE, [this] {
        ShowKeys();
        UpdateNewKey();
    });
    OnNotification(IDC_CURRENT_KEYS, LBN_SELCHANGE, [this] {
        auto* keys = dynamic_cast<CListBox*>(GetDlgItem(IDC_CURRENT_KEYS));
        if (CWnd* remove = GetDlgItem(IDC_REMOVE))
            remove->EnableWindow(keys && keys->GetCurSel() >= 0);
    });
    OnNotification(IDC_NEW_KEY, CBN_SELCHANGE, [this] { UpdateNewKey(); });
    OnClicked(IDC_ALT, [this] { UpdateNewKey(); });
    OnClicked(IDC_CTRL, [this] { UpdateNewKey(); });
    OnClicked(IDC_SHIFT, [this] { UpdateNewKey(); });
    OnClicked(IDC_ASSIGN, [this] { Assign(); });
    OnClicked(IDC_REMOVE, [this] { Remove(); });
    OnClicked(IDC_RESET_ALL, [this] { ResetAll(); });
    OnClicked(IDC_DIRECTORY, [this] { ChooseDirectory(); });
}

BOOL CShortcutKeysPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    auto* categories = dynamic_cast<CListBox*>(GetDlgItem(IDC_CATEGORIES));
    if (CMenu* bar = m_frame.GetMenu(); bar && categories) {
        // The program's menus, then the line and the file categories.
        const int count = int(bar->GetMenuItemCount());
        for (int pos = 0; pos < count; ++pos) {
            CString text;
            bar->GetMenuString(UINT(pos), text, MF_BYPOSITION);
            text = StripMenuText(text).Left(39);
            if (text.IsEmpty() || !bar->GetSubMenu(pos))
                continue;
            const int item = categories->AddString(text);
            categories->SetItemData(item, std::uintptr_t(pos));
        }
        m_firstFileCategory = categories->AddString(kSeparatorLine) + 1;
        for (FileCategory category : kFileCategories)
            categories->AddString(CategoryName(category));
    }
    if (auto* newKey = dynamic_cast<CComboBox*>(GetDlgItem(IDC_NEW_KEY)))
        for (WORD code : NewKeyCodes())
            newKey->AddString(CMainFrame::AccelKeyText(MakeKeyAccel(code, false, false, false)));
    if (categories && categories->GetCount() > 0) {
        categories->SetCurSel(0);
        // Called directly so that the command list, the key list and the folder controls match the
        // first category from the start.
        OnCategory();
    }
    UpdateNewKey();
    return TRUE;
}

std::optional<FileCategory> CShortcutKeysPage::ChosenCategory() const
{
    auto* categories = dynamic_cast<CListBox*>(GetDlgItem(IDC_CATEGORIES));
    const int sel = categories ? categories->GetCurSel() : -1;
    const int k = sel - m_firstFileCategory;
    if (sel < 0 || k < 0 || k >= int(std::size(kFileCategories)))
        return std::nullopt;
    return kFileCategories[k];
}

// Walks the menu depth first and flattens it: a pop-up's commands are listed in its place, without
// a line for the pop-up itself. The limit is tested against m_commands, which all levels of the
// recursion share, so it bounds the whole list and not each pop-up.
void CShortcutKeysPage::FillCommandList(CMenu& menu)
{
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_COMMANDS));
    const int count = int(menu.GetMenuItemCount());
    for (int pos = 0; list && pos < count && m_commands.size() < kMaxCommands; ++pos) {
        if (CMenu* popup = menu.GetSubMenu(pos)) {
            FillCommandList(*popup);
            continue;
        }
        const UINT id = menu.GetMenuItemID(pos);
        // Separators, the system's ids and the recent files are no commands
        // to bind.
        if (id == 0 || id >= 0xFF00 || (id >= 57616 && id <= 57631))
            continue;
        CString text;
        menu.GetMenuString(UINT(pos), text, MF_BYPOSITION);
        text = StripMenuText(text).Left(79);
        list->AddString(text);
        // Pushed together with the line just added, since SelectedCommand() looks the id up by
        // line number. The range test above guarantees that the id fits a WORD.
        m_commands.push_back(WORD(id));
    }
}

void CShortcutKeysPage::OnCategory()
{
    auto* categories = dynamic_cast<CListBox*>(GetDlgItem(IDC_CATEGORIES));
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_COMMANDS));
    const int sel = categories ? categories->GetCurSel() : -1;
    if (!list || sel < 0 || sel == m_firstFileCategory - 1)
        return; // the line changes nothing
    list->ResetContent();
    // Both vectors are emptied and only one is refilled, so nothing of the previous category can
    // be taken for a line of the new one.
    m_commands.clear();
    m_files.clear();
    const std::optional<FileCategory> category = ChosenCategory();
    const bool files = category.has_value();
    if (files) {
        const CString& folder = CategoryFolder(*category);
        m_files = ListBindableFiles(*category, folder);
        // Cut before the lines are added, so that m_files and the list keep the same length and
        // order. The lines show bare file names; the full path needed for a binding is found only
        // in m_files.
        if (m_files.size() > kMaxCommands)
            m_files.resize(kMaxCommands);
        for (const CString& path : m_files)
            list->AddString(
                QFileInfo(QString::fromUtf8(path.GetString())).fileName().toUtf8().constData());
        if (CWnd* field = GetDlgItem(IDC_FOLDER))
            field->SetWindowText(folder);
    } else if (CMenu* bar = m_frame.GetMenu()) {
        if (CMenu* popup = bar->GetSubMenu(int(categories->GetItemData(sel))))
            FillCommandList(*popup);
        // A menu starts with its first command selected. A file category starts with no selection,
        // so Assign stays disabled until a file is picked.
        if (list->GetCount() > 0)
            list->SetCurSel(0);
    }
    if (CWnd* label = GetDlgItem(IDC_LIST_LABEL))
        label->SetWindowText(files ? StringOr(kFilesLabel, "Files:") : CString("C&ommands:"));
    for (int id : { IDC_FOLDER_LABEL, IDC_FOLDER })
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(files ? SW_SHOW : SW_HIDE);
    if (CWnd* directory = GetDlgItem(IDC_DIRECTORY))
        directory->EnableWindow(files);
    ShowKeys();
    UpdateNewKey();
}

WORD CShortcutKeysPage::SelectedCommand() const
{
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_COMMANDS));
    const int sel = list ? list->GetCurSel() : -1;
    if (sel < 0)
        return 0;
    // A file line has an id only once the file is bound, so an unbound file yields 0, just as no
    // selection does. Assign() tells the two apart by checking the selection itself.
    if (const std::optional<FileCategory> category = ChosenCategory())
        return std::size_t(sel) < m_files.size()
            ? FindFileCommand(*category, m_files[std::size_t(sel)]).value_or(0)
            : 0;
    return std::size_t(sel) < m_commands.size() ? m_commands[std::size_t(sel)] : 0;
}

void CShortcutKeysPage::ShowKeys()
{
    auto* keys = dynamic_cast<CListBox*>(GetDlgItem(IDC_CURRENT_KEYS));
    if (!keys)
        return;
    keys->ResetContent();
    m_current.clear();
    if (const WORD command = SelectedCommand())
        m_current = m_frame.GetKeyTable().GetAccelsForCommand(command);
    // Trims the page's own copy, not the key table. With 21 keys on a command the last is not
    // listed, but it appears once one of the others is removed.
    if (m_current.size() > kMaxCurrentKeys)
        m_current.resize(kMaxCurrentKeys);
    for (const ACCEL& a : m_current)
        keys->AddString(CMainFrame::AccelKeyText(a));
    // The refilled list has no selection, so Remove waits until a line is chosen.
    if (CWnd* remove = GetDlgItem(IDC_REMOVE))
        remove->EnableWindow(FALSE);
}

ACCEL CShortcutKeysPage::NewKey() const
{
    auto* newKey = dynamic_cast<CComboBox*>(GetDlgItem(IDC_NEW_KEY));
    const int sel = newKey ? newKey->GetCurSel() : -1;
    if (sel < 0 || std::size_t(sel) >= NewKeyCodes().size())
        return MakeKeyAccel(0, false, false, false);
    return MakeKeyAccel(NewKeyCodes()[std::size_t(sel)], IsDlgButtonChecked(IDC_ALT) == BST_CHECKED,
        IsDlgButtonChecked(IDC_CTRL) == BST_CHECKED, IsDlgButtonChecked(IDC_SHIFT) == BST_CHECKED);
}

// The in-use mark only informs: it appears for a key bound to any command, the selected one
// included, and Assign stays available because assigning takes the key over.
void CShortcutKeysPage::UpdateNewKey()
{
    const ACCEL key = NewKey();
    CString text;
    if (key.key != 0) {
        text = CMainFrame::AccelKeyText(key);
        if (m_frame.GetKeyTable().FindCommand(key))
            text += StringOr(kInUse, "   -IN USE-");
    }
    if (CWnd* w = GetDlgItem(IDC_NEW_KEY_TEXT))
        w->SetWindowText(text);
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_COMMANDS));
    if (CWnd* assign = GetDlgItem(IDC_ASSIGN))
        assign->EnableWindow(key.key != 0 && list && list->GetCurSel() >= 0);
}

// Expects the complete table, not just the changed entry, because each destination receives the
// whole of it. Callers therefore edit a copy of the current table and pass that.
void CShortcutKeysPage::Apply(const vectorACCEL& keys)
{
    m_frame.InstallKeyTable(keys);
    keys.SaveToProfile("MainFrameAccel");
    if (IsDlgButtonChecked(IDC_SAVE_DEFAULT) == BST_CHECKED)
        SaveKeyFile(keys);
}

void CShortcutKeysPage::Assign()
{
    ACCEL entry = NewKey();
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_COMMANDS));
    const int sel = list ? list->GetCurSel() : -1;
    if (entry.key == 0 || sel < 0)
        return;
    WORD command = SelectedCommand();
    if (const std::optional<FileCategory> category = ChosenCategory()) {
        // A file keeps its id; a new one is handed out of its range (a full
        // range is refused with a message).
        if (!command) {
            if (std::size_t(sel) >= m_files.size())
                return;
            // Done before the table is copied or changed, so a refusal leaves every key as it was.
            const std::optional<WORD> id = BindFile(*category, m_files[std::size_t(sel)]);
            if (!id)
                return;
            command = *id;
        }
    }
    // Still 0 when the separator is chosen after a file category: the files remain listed, but no
    // category is in force and m_commands is empty.
    if (!command)
        return;
    vectorACCEL keys = m_frame.GetKeyTable();
    entry.cmd = command;
    auto same
        = std::find_if(keys.begin(), keys.end(), [&](const ACCEL& a) { return SameKey(a, entry); });
    if (same != keys.end()) {
        // The key ran something else: a file it ran and no other key runs
        // loses its binding.
        const WORD before = same->cmd;
        // The entry is redirected before the old command's keys are counted, so the count covers
        // only its other keys. If Ctrl+B was a file's sole key, the count is now empty and the
        // file is unbound. Reusing the entry also keeps one command per key.
        same->cmd = command;
        if (before != command && CategoryOf(before) && keys.GetAccelsForCommand(before).empty())
            UnbindFile(before);
    } else {
        // Earlier keys of the command stay, so a command can have several.
        keys.AddAccel(entry);
    }
    Apply(keys);
    ShowKeys();
    UpdateNewKey();
}

void CShortcutKeysPage::Remove()
{
    auto* current = dynamic_cast<CListBox*>(GetDlgItem(IDC_CURRENT_KEYS));
    const int sel = current ? current->GetCurSel() : -1;
    if (sel < 0 || std::size_t(sel) >= m_current.size())
        return;
    vectorACCEL keys = m_frame.GetKeyTable();
    const ACCEL removed = m_current[std::size_t(sel)];
    // Looked up by key, because a line number in Current Keys is a position in m_current and not
    // in the whole table.
    auto same = std::find_if(
        keys.begin(), keys.end(), [&](const ACCEL& a) { return SameKey(a, removed); });
    if (same == keys.end())
        return;
    // Read before the erase, which invalidates the iterator.
    const WORD command = same->cmd;
    keys.erase(same);
    // A file no key runs any more leaves ZTKEY.INI.
    if (CategoryOf(command) && keys.GetAccelsForCommand(command).empty())
        UnbindFile(command);
    Apply(keys);
    ShowKeys();
    UpdateNewKey();
}

void CShortcutKeysPage::ResetAll()
{
    // Copied before the reset, as the old entries are the only record here of which files had
    // keys.
    const vectorACCEL before = m_frame.GetKeyTable();
    m_frame.ResetKeyTable();
    vectorACCEL::ResetProfile();
    RemoveKeyFile();
    // No key runs a file any more.
    for (const ACCEL& a : before)
        if (CategoryOf(a.cmd))
            UnbindFile(a.cmd);
    ShowKeys();
    UpdateNewKey();
}

void CShortcutKeysPage::ChooseDirectory()
{
    const std::optional<FileCategory> category = ChosenCategory();
    if (!category)
        return;
    CFolderDialog dialog(nullptr, CategoryFolder(*category), this);
    // Set for exactly as long as the folder dialog runs, and cleared before the answer is examined
    // so that cancelling clears it too.
    m_frame.SetModalActive(TRUE);
    const int answer = dialog.DoModal();
    m_frame.SetModalActive(FALSE);
    if (answer != IDOK || dialog.GetFolderPath().IsEmpty())
        return;
    // Stored before OnCategory() runs, since that asks for the category's folder again and lists
    // the files from it.
    GetAppContext().SetFolder(PathKey(CategoryFolderKey(*category)), dialog.GetFolderPath());
    OnCategory();
}
