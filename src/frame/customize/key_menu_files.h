// The files that keep the user's keys and menus beside the profile (never in
// the program's folder): ZTKEY.SYS, the keyboard as text (the count, then
// "flags,key,command" a line), and ZTMENU.SYS, the program's menus as a
// script (POPUP, MENUITEM and their BEGIN ... END blocks).
#pragma once

#include "frame/customize/accel_vector.h"
#include "platform/cstring.h"

#include <optional>
#include <string>
#include <vector>

class CMenu;

// `name` in the folder of the program profile.
CString UserConfigFile(const char* name);

// More entries than this are not the program's: such a file is refused.
constexpr int kMaxKeyFileEntries = kMaxStoredAccels;
// Writes ZTKEY.SYS (CR LF lines); FALSE when it cannot be written.
BOOL SaveKeyFile(const vectorACCEL& keys);
void RemoveKeyFile();
// The text of a key file, and the table a text gives: nothing when the file
// is missing, its count is no number, negative or above the cap, or fewer
// lines than the count follow; flags are masked to kAccelFlagMask and each
// field must be a number of 0-65535.
std::string KeyFileText(const vectorACCEL& keys);
std::optional<vectorACCEL> ParseKeyFile(const std::string& text);
std::optional<vectorACCEL> LoadKeyFile();

// One item of a menu as the script keeps it.
struct MenuRecord {
    int depth = 0; // 0 for a menu of the bar
    UINT id = 0; // 0 a separator, 0xFFFF a pop-up
    CString text;
};
// Names of commands in ZTCMD.INI: the name of an id ("" when it has none)
// and the id of a name (nothing when no command has it).
struct CommandNames {
    virtual ~CommandNames() = default;
    virtual CString NameOf(UINT id) const = 0;
    virtual std::optional<UINT> IdOf(const CString& name) const = 0;
};
// The names of the program's ZTCMD.INI (ids by symbol, raw ids).
const CommandNames& ProgramCommandNames();
// The records of a menu bar's pop-ups and their items (the MDI window list
// and the recent files after the first left out, a separator that ends a
// menu or stands before the window list dropped).
std::vector<MenuRecord> SnapshotMenuBar(CMenu& bar);
// The script of the records (CR LF lines, 4 blanks a level, the command
// token at column 41 after a short item).
std::string MenuScriptText(const std::vector<MenuRecord>& records, const CommandNames& names);
// The records a script gives; a token no command is named by and that is no
// number is refused (nothing, with the line in `error`), never taken as a
// separator.
std::optional<std::vector<MenuRecord>> ParseMenuScript(
    const std::string& text, const CommandNames& names, CString* error);
// The bar's pop-ups replaced by the records.
void RebuildMenuBar(CMenu& bar, const std::vector<MenuRecord>& records);
