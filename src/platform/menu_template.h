// Menu templates: the text form in resources/menus/ and the parsed form
// CMenu builds menus from.
#pragma once

#include "platform/cstring.h"
#include "platform/types.h"

#include <optional>
#include <string_view>
#include <vector>

// Menu item flags, as the menu calls take and return them.
constexpr UINT MF_STRING = 0x0;
constexpr UINT MF_ENABLED = 0x0;
constexpr UINT MF_UNCHECKED = 0x0;
constexpr UINT MF_BYCOMMAND = 0x0;
constexpr UINT MF_GRAYED = 0x1;
constexpr UINT MF_DISABLED = 0x2;
constexpr UINT MF_BITMAP = 0x4;
constexpr UINT MF_CHECKED = 0x8;
constexpr UINT MF_POPUP = 0x10;
constexpr UINT MF_MENUBARBREAK = 0x20;
constexpr UINT MF_MENUBREAK = 0x40;
constexpr UINT MF_HILITE = 0x80;
constexpr UINT MF_OWNERDRAW = 0x100;
constexpr UINT MFT_RADIOCHECK = 0x200;
constexpr UINT MF_BYPOSITION = 0x400;
constexpr UINT MF_SEPARATOR = 0x800;
constexpr UINT MF_DEFAULT = 0x1000;

struct MenuItemTemplate {
    UINT flags = MF_STRING; // MF_POPUP for a pop-up, MF_SEPARATOR for a line
    UINT id = 0;
    CString text; // with '&' before the mnemonic and "\t" before the key
    std::vector<MenuItemTemplate> items; // a pop-up's items
    int line = 0;
};

struct MenuTemplate {
    CString name;
    std::vector<MenuItemTemplate> items;
};

// Parses one menu script:
//   MENU 4369                      # id, or a name starting with a letter
//   POPUP "&Toolbars"              # [GRAYED] [INACTIVE]
//       MENUITEM "&Standard" 10300 # [CHECKED] [GRAYED] [INACTIVE]
//                                  # [MENUBREAK] [MENUBARBREAK] [RADIO]
//       MENUITEM SEPARATOR
//   END
// On failure returns nothing and says in `error` what is wrong, naming
// `source` and the line.
std::optional<MenuTemplate> ParseMenuTemplate(
    std::string_view text, const CString& source, CString& error);

// The embedded menu with this id or name (resources/menus/<name>.menu). A
// missing or broken one shows a message naming it (and the line) and
// returns nothing.
std::optional<MenuTemplate> LoadMenuTemplate(const char* name);
std::optional<MenuTemplate> LoadMenuTemplate(UINT id);
// The names of all embedded menus, sorted.
std::vector<CString> MenuTemplateNames();
