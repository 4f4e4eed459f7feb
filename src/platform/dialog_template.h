// Dialog templates: the text form in resources/dialogs/, the parsed form the
// dialog engine builds windows from, and dialog units.
#pragma once

#include "platform/cstring.h"
#include "platform/messages.h"
#include "platform/types.h"

#include <optional>
#include <string_view>
#include <vector>

// Dialog styles.
constexpr DWORD DS_MODALFRAME = 0x0080;
constexpr DWORD DS_SETFONT = 0x0040;
constexpr DWORD DS_CENTER = 0x0800;

// Button styles.
constexpr DWORD BS_PUSHBUTTON = 0x0;
constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
constexpr DWORD BS_CHECKBOX = 0x2;
constexpr DWORD BS_AUTOCHECKBOX = 0x3;
constexpr DWORD BS_RADIOBUTTON = 0x4;
constexpr DWORD BS_3STATE = 0x5;
constexpr DWORD BS_AUTO3STATE = 0x6;
constexpr DWORD BS_GROUPBOX = 0x7;
constexpr DWORD BS_AUTORADIOBUTTON = 0x9;
constexpr DWORD BS_OWNERDRAW = 0xB;
constexpr DWORD BS_TYPEMASK = 0xF;
constexpr DWORD BS_LEFTTEXT = 0x20;

// Edit styles.
constexpr DWORD ES_LEFT = 0x0;
constexpr DWORD ES_CENTER = 0x1;
constexpr DWORD ES_RIGHT = 0x2;
constexpr DWORD ES_MULTILINE = 0x4;
constexpr DWORD ES_UPPERCASE = 0x8;
constexpr DWORD ES_LOWERCASE = 0x10;
constexpr DWORD ES_PASSWORD = 0x20;
constexpr DWORD ES_AUTOVSCROLL = 0x40;
constexpr DWORD ES_AUTOHSCROLL = 0x80;
constexpr DWORD ES_READONLY = 0x800;
constexpr DWORD ES_WANTRETURN = 0x1000;
constexpr DWORD ES_NUMBER = 0x2000;

// Static styles.
constexpr DWORD SS_LEFT = 0x0;
constexpr DWORD SS_CENTER = 0x1;
constexpr DWORD SS_RIGHT = 0x2;
constexpr DWORD SS_NOPREFIX = 0x80;
constexpr DWORD SS_SUNKEN = 0x1000;

// List box styles.
constexpr DWORD LBS_NOTIFY = 0x1;
constexpr DWORD LBS_SORT = 0x2;
constexpr DWORD LBS_OWNERDRAWFIXED = 0x10;
constexpr DWORD LBS_OWNERDRAWVARIABLE = 0x20;
constexpr DWORD LBS_HASSTRINGS = 0x40;
constexpr DWORD LBS_NOINTEGRALHEIGHT = 0x100;
constexpr DWORD LBS_MULTICOLUMN = 0x200;
constexpr DWORD LBS_EXTENDEDSEL = 0x800;
constexpr DWORD LBS_STANDARD = 0xA00003;

// Combo box styles.
constexpr DWORD CBS_SIMPLE = 0x1;
constexpr DWORD CBS_DROPDOWN = 0x2;
constexpr DWORD CBS_DROPDOWNLIST = 0x3;
constexpr DWORD CBS_TYPEMASK = 0x3;
constexpr DWORD CBS_OWNERDRAWFIXED = 0x10;
constexpr DWORD CBS_OWNERDRAWVARIABLE = 0x20;
constexpr DWORD CBS_AUTOHSCROLL = 0x40;
constexpr DWORD CBS_SORT = 0x100;
constexpr DWORD CBS_HASSTRINGS = 0x200;

// Up-down styles.
constexpr DWORD UDS_WRAP = 0x1;
constexpr DWORD UDS_SETBUDDYINT = 0x2;
constexpr DWORD UDS_ALIGNRIGHT = 0x4;
constexpr DWORD UDS_ALIGNLEFT = 0x8;
constexpr DWORD UDS_AUTOBUDDY = 0x10;
constexpr DWORD UDS_ARROWKEYS = 0x20;
constexpr DWORD UDS_HORZ = 0x40;
constexpr DWORD UDS_NOTHOUSANDS = 0x80;

// Scroll bar styles.
constexpr DWORD SBS_HORZ = 0x0;
constexpr DWORD SBS_VERT = 0x1;

// Track bar (slider) styles.
constexpr DWORD TBS_AUTOTICKS = 0x1;
constexpr DWORD TBS_VERT = 0x2;

// The kinds of control a template can hold.
enum class ControlClass { Button, Edit, Static, ListBox, ComboBox, UpDown, ScrollBar, TrackBar };

struct DialogControlTemplate {
    ControlClass cls = ControlClass::Static;
    int id = 0;
    CString text;
    int x = 0; // dialog units, in the dialog's client area
    int y = 0;
    int cx = 0;
    int cy = 0;
    DWORD style = 0; // always holds WS_CHILD and WS_VISIBLE unless taken out
    int line = 0; // where it stands in its template, for messages
};

struct DialogTemplate {
    CString name; // the id in decimal, or the template's name
    int id = 0; // 0 for a template known by name only
    CString caption;
    int cx = 0; // dialog units
    int cy = 0;
    int pointSize = 8;
    CString faceName = "MS Sans Serif";
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    std::vector<DialogControlTemplate> controls;
};

// Parses the text of one template. On failure returns nothing and says in
// `error` what is wrong, naming `source` (the template's name) and the line.
std::optional<DialogTemplate> ParseDialogTemplate(
    std::string_view text, const CString& source, CString& error);

// The embedded template with this id or name (resources/dialogs/<name>.dlg).
// A missing or broken template shows a message that names it (and the line)
// and returns nothing.
std::optional<DialogTemplate> LoadDialogTemplate(UINT id);
std::optional<DialogTemplate> LoadDialogTemplate(const char* name);
// The names of all embedded templates, sorted.
std::vector<CString> DialogTemplateNames();

// The face that stands in for a template's font on this system.
CString SubstituteDialogFace(const CString& face);

// Pixels per four horizontal and eight vertical dialog units for a font: the
// average width of its letters and its cell height.
struct DialogBaseUnits {
    int cx = 0;
    int cy = 0;
};
DialogBaseUnits GetDialogBaseUnits(const CString& faceName, int pointSize);
// Dialog units to pixels, as a dialog with those base units lays itself out.
CRect MapDialogUnits(const CRect& dlu, DialogBaseUnits units);
