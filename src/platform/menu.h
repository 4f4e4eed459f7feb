// CMenu: menu bars and pop-up menus from menu templates, over QMenu and
// QAction. Each item carries its command id; choosing it sends WM_COMMAND
// (id, source 0) to the window that owns the menu. When a pop-up opens, its
// owner gets WM_INITMENUPOPUP, where frames run the update handlers.
#pragma once

#include "platform/cstring.h"
#include "platform/menu_template.h"
#include "platform/messages.h"
#include "platform/types.h"

class CWnd;
class QMenu;

// An opaque menu handle; CMenu::FromHandle turns it back into a menu.
struct HMENU__;
using HMENU = HMENU__*;

constexpr UINT WM_INITMENU = 0x0116;
constexpr UINT WM_INITMENUPOPUP = 0x0117;
// Asks a frame to show a command's prompt in its status bar: wParam the
// string id, or lParam the text itself. Menus send it for the item pointed
// at, and AFX_IDS_IDLEMESSAGE when they close.
constexpr UINT WM_SETMESSAGESTRING = 0x0362;
constexpr UINT AFX_IDS_IDLEMESSAGE = 0xE001;

// TrackPopupMenu flags.
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_LEFTBUTTON = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_CENTERALIGN = 0x0004;
constexpr UINT TPM_RIGHTALIGN = 0x0008;
constexpr UINT TPM_NONOTIFY = 0x0080;
constexpr UINT TPM_RETURNCMD = 0x0100;

class CMenu {
public:
    CMenu() = default;
    // Destroys the menu it holds, as DestroyMenu does.
    ~CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    HMENU m_hMenu = nullptr;

    HMENU GetSafeHmenu() const { return m_hMenu; }
    operator HMENU() const { return m_hMenu; }
    // A CMenu for a live handle that lives as long as the menu; null for a
    // destroyed or unknown one.
    static CMenu* FromHandle(HMENU menu);
    BOOL Attach(HMENU menu);
    HMENU Detach();

    BOOL CreateMenu();
    BOOL CreatePopupMenu();
    // Destroys the menu and the pop-ups it holds.
    BOOL DestroyMenu();
    // From the menu template with this id or name; a template that does not
    // read shows its message and gives FALSE.
    BOOL LoadMenu(UINT id);
    BOOL LoadMenu(const char* name);

    // Items are found by command id (MF_BYCOMMAND, searching the pop-ups
    // too) or by position (MF_BYPOSITION).
    UINT GetMenuItemCount() const; // UINT(-1) for no menu
    // The item's id; UINT(-1) for a pop-up or no item, 0 for a separator.
    UINT GetMenuItemID(int pos) const;
    CMenu* GetSubMenu(int pos) const;
    // The item's MF_ flags (a pop-up's item count in the high byte), or
    // UINT(-1) when there is no such item.
    UINT GetMenuState(UINT item, UINT flags) const;
    // The item's text with its '&' and "\t"; the length, 0 when none.
    int GetMenuString(UINT item, CString& text, UINT flags) const;
    int GetMenuString(UINT item, char* buffer, int maxCount, UINT flags) const;
    // The previous MF_CHECKED or MF_UNCHECKED, UINT(-1) when no item.
    UINT CheckMenuItem(UINT item, UINT check);
    // The previous MF_ENABLED, MF_GRAYED or MF_DISABLED, UINT(-1) when no item.
    UINT EnableMenuItem(UINT item, UINT enable);

    // `idOrPopup` is the command id, or with MF_POPUP the pop-up's handle,
    // which this menu takes over.
    BOOL AppendMenu(UINT flags, UINT_PTR idOrPopup = 0, const char* text = nullptr);
    BOOL InsertMenu(UINT item, UINT flags, UINT_PTR idOrPopup = 0, const char* text = nullptr);
    BOOL ModifyMenu(UINT item, UINT flags, UINT_PTR idOrPopup = 0, const char* text = nullptr);
    // Removes the item; a pop-up is destroyed.
    BOOL DeleteMenu(UINT item, UINT flags);
    // Removes the item; a pop-up lives on (its handle stays valid).
    BOOL RemoveMenu(UINT item, UINT flags);

    // Shows the pop-up at the screen point and waits until it closes. The
    // chosen command goes to `owner`, or with TPM_RETURNCMD is returned
    // (0 when nothing was chosen).
    BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT rect = nullptr);

    // The Qt menu behind the handle (null for none).
    QMenu* GetQMenu() const;
};

// Whether `menu` names a live menu.
BOOL IsMenu(HMENU menu);

// For frames: the menu's commands and pop-up notices go to `owner`, and
// `changed` runs after each change of its items (the frame shows the menu as
// its menu bar and redraws it).
void SetMenuOwner(HMENU menu, HWND owner);
void SetMenuChangedHook(HMENU menu, void (*changed)(HMENU menu, void* context), void* context);
