// The command gate every command passes, the key texts behind menu items,
// the keyboard the user saved, and the help requests.
#include "document/krd_doc.h"
#include "frame/availability.h"
#include "frame/main_frame.h"
#include "frame/property_menu.h"
#include "platform/messages.h"
#include "platform/profile.h"
#include "platform/resources.h"
#include "platform/win_app.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {

constexpr UINT kFinishCommand = 10073; // Enter
constexpr UINT kLeaveCombo = 10391; // Esc in a bar's combo box

constexpr UINT kExitCommand = 57665;
constexpr UINT kFirstFileCommand = 25000;
constexpr UINT kLastFileCommand = 27000;
constexpr UINT kFirstRecentFileSkipped = 57617;
constexpr UINT kLastRecentFileSkipped = 57631;
constexpr UINT kFirstSystemId = 65280;
constexpr int kMaxItemText = 80;

// Asks the update handlers whether a command is still enabled; stops at the
// first handler that answers.
class CKrdTestCmdUI : public CTestCmdUI {
public:
    using CTestCmdUI::CTestCmdUI;
    void SetCheck(int) override { }
    void SetRadio(BOOL) override { }
    void SetText(const char*) override { }
};

// The id a user-file command is handled under, or the id itself.
UINT FoldFileCommand(UINT id)
{
    if ((id > 25000 && id < 25500) || (id > 25500 && id < 26000) || (id > 26000 && id < 26500)
        || (id > 26500 && id < 27000))
        return id / 500 * 500;
    return id;
}

struct KeyName {
    UINT vk;
    const char* name;
};
constexpr KeyName kKeyNames[] = {
    { VK_RETURN, "Enter" },
    { VK_ESCAPE, "Esc" },
    { VK_SPACE, "Space" },
    { VK_TAB, "Tab" },
    { VK_BACK, "Backspace" },
    { VK_INSERT, "Ins" },
    { VK_DELETE, "Del" },
    { VK_HOME, "Home" },
    { VK_END, "End" },
    { VK_PRIOR, "PgUp" },
    { VK_NEXT, "PgDn" },
    { VK_UP, "Up" },
    { VK_DOWN, "Down" },
    { VK_LEFT, "Left" },
    { VK_RIGHT, "Right" },
    { VK_PAUSE, "Pause" },
    { VK_ADD, "Num +" },
    { VK_SUBTRACT, "Num -" },
    { VK_MULTIPLY, "Num *" },
    { VK_DIVIDE, "Num /" },
    { VK_DECIMAL, "Num ." },
};

// Rewrites the key text of every item of `menu` and its pop-ups.
void UpdateItemKeys(CMenu& menu, const std::vector<ACCEL>& keys)
{
    const int count = int(menu.GetMenuItemCount());
    for (int pos = 0; pos < count; ++pos) {
        const UINT id = menu.GetMenuItemID(pos);
        if (id == UINT(-1)) {
            if (CMenu* popup = menu.GetSubMenu(pos))
                UpdateItemKeys(*popup, keys);
            continue;
        }
        if (id == 0 || id >= kFirstSystemId
            || (id >= kFirstRecentFileSkipped && id <= kLastRecentFileSkipped))
            continue;
        CString text;
        menu.GetMenuString(UINT(pos), text, MF_BYPOSITION);
        if (text.GetLength() > kMaxItemText)
            text = text.Left(kMaxItemText);
        CString label = text;
        CString oldKey;
        const int tab = text.Find('\t');
        if (tab >= 0) {
            label = text.Left(tab);
            oldKey = text.Mid(tab + 1);
        }
        // From the last entry to the first, so that the first in table
        // order wins.
        CString key;
        for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
            if (it->cmd != id)
                continue;
            const CString name = CMainFrame::AccelKeyText(*it);
            if (!name.IsEmpty())
                key = name;
        }
        if (key == oldKey)
            continue;
        const CString newText = key.IsEmpty() ? label : label + "\t" + key;
        const UINT state = menu.GetMenuState(UINT(pos), MF_BYPOSITION);
        menu.ModifyMenu(
            UINT(pos), MF_BYPOSITION | MF_STRING | (state & (MF_CHECKED | MF_GRAYED)), id, newText);
    }
}

} // namespace

// --- The gate -----------------------------------------------------------------

AvailabilityInputs CMainFrame::GetAvailabilityInputs(WORD source) const
{
    AvailabilityInputs inputs;
    inputs.document = GetCurrentDocument();
    inputs.startupFinished = m_startupFinished;
    inputs.programLocked = m_programLocked;
    inputs.commandSource = source;
    return inputs;
}

BOOL CMainFrame::IsCommandDisabled(UINT id) const
{
    return ::IsCommandDisabled(id, GetAvailabilityInputs(m_commandSource)) != 0;
}

BOOL CMainFrame::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (IsCustomizeWindowVisible()) {
        MessageBeep(MB_OK);
        return TRUE;
    }
    if (m_printing)
        return TRUE;
    const WORD source = HIWORD(DWORD(wParam));
    const UINT arrived = LOWORD(DWORD(wParam));
    m_commandSource = source;
    if (lParam != 0)
        return CMDIFrameWnd::OnCommand(wParam, lParam);

    UINT id = arrived;
    if (arrived > kFirstFileCommand && arrived < kLastFileCommand) {
        m_fileCommandId = WORD(arrived);
        m_fileCommandSource = 1;
        id = FoldFileCommand(arrived);
        if (id != arrived) {
            wParam = MAKEWPARAM(id, source);
            if (source == kCommandFromMenu)
                m_fileCommandSource = 99;
        }
    } else {
        m_fileCommandSource = 0;
    }

    // The filter is asked before anything runs, whatever the source: a
    // command the drawing's state or the product rules out cannot be
    // started by a key, a bar or a program either.
    bool postIdle = false;
    if (::IsCommandDisabled(arrived, GetAvailabilityInputs(source), &postIdle)) {
        if (postIdle)
            PostCommand(kIdleCommandId, 0);
        MessageBeep(MB_OK);
        return TRUE;
    }

    // Enter typed in a field of the coordinate bar locks the field's pair of
    // coordinates; the drawing's Enter then leaves the command running.
    if (id == kFinishCommand && GetFocusPlace() == FocusPlace::CoordinateBar)
        m_coordinateBar.LockFromFocus();
    // Esc typed in the zoom box leaves the zoom as it was.
    if (id == kLeaveCombo && m_standardBar.IsTypingZoom())
        m_standardBar.CancelTypedZoom();

    const HWND self = m_hWnd;
    const BOOL result = CMDIFrameWnd::OnCommand(wParam, lParam);
    if (id == kExitCommand || CWnd::FromHandle(self) != this)
        return result;
    CKrdTestCmdUI state(id);
    OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &state, nullptr);
    if (!state.m_bEnabled)
        PostCommand(kIdleCommandId, 0);
    return result;
}

BOOL CMainFrame::IsCustomizeWindowVisible() const
{
    return m_customizeWindow && m_customizeWindow->GetSafeHwnd()
        && m_customizeWindow->IsWindowVisible();
}

void CMainFrame::HideCustomizeWindow()
{
    if (m_customizeWindow && m_customizeWindow->GetSafeHwnd())
        m_customizeWindow->ShowWindow(SW_HIDE);
}

void CMainFrame::OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu)
{
    if (!sysMenu)
        FillEmptyPropertyMenu(*this, popup);
    CMDIFrameWnd::OnInitMenuPopup(popup, index, sysMenu);
    if (!popup)
        return;
    // Items the availability filter refuses show greyed, as their update
    // handlers' would.
    const int count = int(popup->GetMenuItemCount());
    const AvailabilityInputs inputs = GetAvailabilityInputs(kCommandFromMenu);
    for (int pos = 0; pos < count; ++pos) {
        const UINT id = popup->GetMenuItemID(pos);
        if (id != 0 && id != UINT(-1) && ::IsCommandDisabled(id, inputs))
            popup->EnableMenuItem(UINT(pos), MF_BYPOSITION | MF_GRAYED);
    }
}

// --- Keys ---------------------------------------------------------------------

CString CMainFrame::AccelKeyText(const ACCEL& entry)
{
    CString key;
    const UINT vk = entry.key;
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) {
        key = CString(char(vk));
    } else if (vk >= VK_F1 && vk <= VK_F1 + 23) {
        key.Format("F%u", vk - VK_F1 + 1);
    } else if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) {
        key.Format("Num %u", vk - VK_NUMPAD0);
    } else {
        for (const KeyName& k : kKeyNames)
            if (k.vk == vk)
                key = k.name;
    }
    if (key.IsEmpty())
        return key;
    CString text;
    if (entry.fVirt & FCONTROL)
        text += "Ctrl+";
    if (entry.fVirt & FSHIFT)
        text += "Shift+";
    if (entry.fVirt & FALT)
        text += "Alt+";
    return text + key;
}

BOOL CMainFrame::LoadSavedAccelerators()
{
    // A stored table of no entries is a keyboard without keys; only a
    // missing value, the marker of the built-in table or a block that does
    // not read leave the tables alone.
    std::optional<vectorACCEL> keys = ReadAccelProfile("MainFrameAccel");
    // Without a table in the profile, the one in ZTKEY.SYS beside it.
    if (!keys && !HasStoredAccelProfile("MainFrameAccel"))
        keys = LoadKeyFile();
    if (!keys)
        return FALSE;
    InstallKeyTable(*keys);
    return TRUE;
}

vectorACCEL CMainFrame::GetKeyTable() const
{
    std::vector<ACCEL> keys(std::size_t(CopyAcceleratorTable(m_hAccelTable, nullptr, 0)));
    keys.resize(std::size_t(CopyAcceleratorTable(m_hAccelTable, keys.data(), int(keys.size()))));
    return vectorACCEL(keys.data(), keys.data() + keys.size());
}

void CMainFrame::InstallKeyTable(const vectorACCEL& keys)
{
    HACCEL table = keys.CreateAccelTable();
    if (m_ownAccelerators)
        DestroyAcceleratorTable(m_ownAccelerators);
    m_ownAccelerators = table;
    m_hAccelTable = table;
    UpdateMenuShortcuts(keys);
}

void CMainFrame::ResetKeyTable()
{
    if (m_ownAccelerators) {
        DestroyAcceleratorTable(m_ownAccelerators);
        m_ownAccelerators = nullptr;
    }
    m_hAccelTable = m_resourceAccelerators;
    UpdateMenuShortcuts(GetKeyTable());
}

void CMainFrame::UpdateMenuShortcuts()
{
    UpdateMenuShortcuts(GetKeyTable());
}

void CMainFrame::UpdateMenuShortcuts(const std::vector<ACCEL>& keys)
{
    // The menu bar of the frame and the one drawing windows bring: the keys
    // are the frame's whichever shows. A child's system menu never sits in
    // this menu bar, so every position is the program's own.
    for (HMENU handle : GetProgramMenuBars())
        if (CMenu* menu = CMenu::FromHandle(handle))
            UpdateItemKeys(*menu, keys);
}

std::vector<HMENU> CMainFrame::GetProgramMenuBars() const
{
    std::vector<HMENU> menus;
    auto add = [&](HMENU h) {
        if (IsMenu(h) && std::find(menus.begin(), menus.end(), h) == menus.end())
            menus.push_back(h);
    };
    if (CMenu* bar = GetMenu())
        add(bar->GetSafeHmenu());
    add(m_hMenuDefault);
    if (CWinApp* app = AfxGetApp()) {
        POSITION pos = app->GetFirstDocTemplatePosition();
        while (pos) {
            auto* tmpl = dynamic_cast<CMultiDocTemplate*>(app->GetNextDocTemplate(pos));
            if (tmpl)
                add(tmpl->m_hMenuShared);
        }
    }
    return menus;
}

// --- Help -----------------------------------------------------------------------

DWORD CMainFrame::GetCommandHelpContext() const
{
    const CKrdDoc* doc = GetCurrentDocument();
    if (doc && doc->GetCurrentCommand() != 0)
        return DWORD(doc->GetCurrentCommand()) + 0x10000;
    return DWORD(m_nIDHelp) + 0x20000;
}

void CMainFrame::OnCommandHelp()
{
    // No help file ships with the program: the request is kept for the
    // help viewer to come, and nothing is shown.
    m_lastHelpContext = GetCommandHelpContext();
}

void CMainFrame::OnContextHelp()
{
    m_lastHelpContext = GetCommandHelpContext();
}
