// Reading dialog templates and converting dialog units.
#include "platform/dialog_template.h"

#include "platform/cstring_qt.h"
#include "platform/dc.h"
#include "platform/resources.h"
#include "platform/script_lexer.h"

#include <QFont>
#include <QFontMetrics>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <unordered_map>

namespace {

// Turns the text of a dialog template into a DialogTemplate and works out how many pixels its
// dialog units cover. The load functions hand a resource folder, a suffix and ParseDialogTemplate
// to the script loader; the parser splits the text into lines and tokens and takes header lines
// before control lines. Its helpers report bad input by throwing script::Error, which the parser
// catches and turns into a message with the line number. Measuring is separate: GetDialogBaseUnits
// yields the base units of a font, and MapDialogUnits needs them to convert a rectangle.
constexpr const char* kTemplateFolder = ":/tessaly/dialogs";

// Dialog units beyond this are certainly a typing error; keeping them small
// also keeps every pixel size far from overflowing.
constexpr long kMaxDialogUnits = 10000;

// Built on the first call and kept from then on. Keys must be upper case, because styles()
// upper-cases a word before looking it up. A style without a row here is rejected as unknown
// unless the template gives it as a number. Values overlap between control classes:
// BS_DEFPUSHBUTTON, ES_CENTER and SS_CENTER are all 1.
const std::unordered_map<std::string, DWORD>& styleNames()
{
    static const std::unordered_map<std::string, DWORD> names = {
        { "WS_POPUP", WS_POPUP },
        { "WS_CHILD", WS_CHILD },
        { "WS_VISIBLE", WS_VISIBLE },
        { "WS_DISABLED", WS_DISABLED },
        { "WS_BORDER", WS_BORDER },
        { "WS_DLGFRAME", WS_DLGFRAME },
        { "WS_CAPTION", WS_CAPTION },
        { "WS_SYSMENU", WS_SYSMENU },
        { "WS_THICKFRAME", WS_THICKFRAME },
        { "WS_VSCROLL", WS_VSCROLL },
        { "WS_HSCROLL", WS_HSCROLL },
        { "WS_GROUP", WS_GROUP },
        { "WS_TABSTOP", WS_TABSTOP },
        { "DS_MODALFRAME", DS_MODALFRAME },
        { "DS_SETFONT", DS_SETFONT },
        { "DS_CENTER", DS_CENTER },
        { "BS_PUSHBUTTON", BS_PUSHBUTTON },
        { "BS_DEFPUSHBUTTON", BS_DEFPUSHBUTTON },
        { "BS_CHECKBOX", BS_CHECKBOX },
        { "BS_AUTOCHECKBOX", BS_AUTOCHECKBOX },
        { "BS_RADIOBUTTON", BS_RADIOBUTTON },
        { "BS_3STATE", BS_3STATE },
        { "BS_AUTO3STATE", BS_AUTO3STATE },
        { "BS_GROUPBOX", BS_GROUPBOX },
        { "BS_AUTORADIOBUTTON", BS_AUTORADIOBUTTON },
        { "BS_OWNERDRAW", BS_OWNERDRAW },
        { "BS_LEFTTEXT", BS_LEFTTEXT },
        { "ES_LEFT", ES_LEFT },
        { "ES_CENTER", ES_CENTER },
        { "ES_RIGHT", ES_RIGHT },
        { "ES_MULTILINE", ES_MULTILINE },
        { "ES_UPPERCASE", ES_UPPERCASE },
        { "ES_LOWERCASE", ES_LOWERCASE },
        { "ES_PASSWORD", ES_PASSWORD },
        { "ES_AUTOVSCROLL", ES_AUTOVSCROLL },
        { "ES_AUTOHSCROLL", ES_AUTOHSCROLL },
        { "ES_READONLY", ES_READONLY },
        { "ES_WANTRETURN", ES_WANTRETURN },
        { "ES_NUMBER", ES_NUMBER },
        { "SS_LEFT", SS_LEFT },
        { "SS_CENTER", SS_CENTER },
        { "SS_RIGHT", SS_RIGHT },
        { "SS_NOPREFIX", SS_NOPREFIX },
        { "SS_SUNKEN", SS_SUNKEN },
        { "LBS_NOTIFY", LBS_NOTIFY },
        { "LBS_SORT", LBS_SORT },
        { "LBS_OWNERDRAWFIXED", LBS_OWNERDRAWFIXED },
        { "LBS_OWNERDRAWVARIABLE", LBS_OWNERDRAWVARIABLE },
        { "LBS_HASSTRINGS", LBS_HASSTRINGS },
        { "LBS_NOINTEGRALHEIGHT", LBS_NOINTEGRALHEIGHT },
        { "LBS_MULTICOLUMN", LBS_MULTICOLUMN },
        { "LBS_EXTENDEDSEL", LBS_EXTENDEDSEL },
        { "LBS_STANDARD", LBS_STANDARD },
        { "CBS_SIMPLE", CBS_SIMPLE },
        { "CBS_DROPDOWN", CBS_DROPDOWN },
        { "CBS_DROPDOWNLIST", CBS_DROPDOWNLIST },
        { "CBS_OWNERDRAWFIXED", CBS_OWNERDRAWFIXED },
        { "CBS_OWNERDRAWVARIABLE", CBS_OWNERDRAWVARIABLE },
        { "CBS_AUTOHSCROLL", CBS_AUTOHSCROLL },
        { "CBS_SORT", CBS_SORT },
        { "CBS_HASSTRINGS", CBS_HASSTRINGS },
        { "UDS_WRAP", UDS_WRAP },
        { "UDS_SETBUDDYINT", UDS_SETBUDDYINT },
        { "UDS_ALIGNRIGHT", UDS_ALIGNRIGHT },
        { "UDS_ALIGNLEFT", UDS_ALIGNLEFT },
        { "UDS_AUTOBUDDY", UDS_AUTOBUDDY },
        { "UDS_ARROWKEYS", UDS_ARROWKEYS },
        { "UDS_HORZ", UDS_HORZ },
        { "SBS_HORZ", SBS_HORZ },
        { "SBS_VERT", SBS_VERT },
        { "TBS_AUTOTICKS", TBS_AUTOTICKS },
        { "TBS_VERT", TBS_VERT },
        { "UDS_NOTHOUSANDS", UDS_NOTHOUSANDS },
    };
    return names;
}

// Ignores case. An empty result sends the parser on to its unknown-keyword error.
std::optional<ControlClass> classNamed(std::string_view word)
{
    const std::string u = script::Upper(word);
    if (u == "BUTTON")
        return ControlClass::Button;
    if (u == "EDIT")
        return ControlClass::Edit;
    if (u == "STATIC")
        return ControlClass::Static;
    if (u == "LISTBOX")
        return ControlClass::ListBox;
    if (u == "COMBOBOX")
        return ControlClass::ComboBox;
    if (u == "UPDOWN")
        return ControlClass::UpDown;
    if (u == "SCROLLBAR")
        return ControlClass::ScrollBar;
    if (u == "TRACKBAR")
        return ControlClass::TrackBar;
    return std::nullopt;
}

// Style names joined by '|' (or spaces); "NOT name" takes a bit out.
DWORD styles(const std::vector<script::Token>& tokens, std::size_t from, DWORD start)
{
    // Words apply from left to right on top of `start`. If that is WS_CHILD | WS_VISIBLE, then
    // "WS_BORDER | NOT WS_VISIBLE" leaves WS_CHILD | WS_BORDER.
    DWORD style = start;
    // Set by NOT and cleared after the next style, so one NOT takes out one style.
    bool remove = false;
    for (std::size_t i = from; i < tokens.size(); ++i) {
        const script::Token& t = tokens[i];
        if (!t.quoted && t.text == "|")
            continue;
        const std::string u = script::Upper(t.text);
        if (!t.quoted && u == "NOT") {
            remove = true;
            continue;
        }
        DWORD bits = 0;
        // A word that starts with a digit is read as a number, so bits that have no name in the
        // table can still be given.
        if (!t.quoted && (u.starts_with("0X") || (!u.empty() && u[0] >= '0' && u[0] <= '9'))) {
            bits = DWORD(script::Number(t, "a style", 0, 0xFFFFFFFFL));
        } else {
            auto it = styleNames().find(u);
            if (t.quoted || it == styleNames().end())
                throw script::Error { "unknown style \"" + t.text + "\"" };
            bits = it->second;
        }
        style = remove ? style & ~bits : style | bits;
        remove = false;
    }
    if (remove)
        throw script::Error { "NOT must be followed by a style" };
    return style;
}

// The count includes the keyword itself: "SIZE 200 100" is three tokens.
void expectCount(const std::vector<script::Token>& tokens, std::size_t n, const char* form)
{
    if (tokens.size() != n)
        throw script::Error { std::string("expected ") + form };
}

} // namespace

std::optional<DialogTemplate> ParseDialogTemplate(
    std::string_view text, const CString& source, CString& error)
{
    // Starts with the defaults of DialogTemplate, which stay in force for optional header lines
    // that are left out, such as 8 points for FONT.
    DialogTemplate dlg;
    bool haveDialog = false;
    bool haveSize = false;
    std::set<std::string> headers;
    std::set<int> ids;
    int lineNo = 0;
    try {
        for (std::string_view line : script::Lines(text)) {
            // Counted before blank and comment lines are skipped, so the number in a message
            // matches the text.
            ++lineNo;
            const std::vector<script::Token> tokens = script::Tokenize(line, script::kDialogLexing);
            if (tokens.empty() || (!tokens[0].quoted && tokens[0].text.starts_with('#')))
                continue;
            if (tokens[0].quoted)
                throw script::Error { "a line must start with a keyword or a control class" };
            const std::string keyword = script::Upper(tokens[0].text);
            const bool header = keyword == "DIALOG" || keyword == "CAPTION" || keyword == "SIZE"
                || keyword == "FONT" || keyword == "STYLE";
            if (header) {
                if (!dlg.controls.empty())
                    throw script::Error { keyword + " must come before the controls" };
                if (!headers.insert(keyword).second)
                    throw script::Error { keyword + " is given twice" };
            } else if (!haveDialog || !haveSize) {
                // Any line that is not a header ends here until both are known, so even a misspelt
                // keyword gets this message at that point.
                throw script::Error { "DIALOG and SIZE must come before the controls" };
            }
            if (keyword == "DIALOG") {
                expectCount(tokens, 2, "DIALOG id-or-name");
                // An empty quoted string is a token too and must be refused before its first
                // character is read below.
                if (tokens[1].text.empty())
                    throw script::Error { "the dialog needs an id or a name" };
                const char c = tokens[1].text[0];
                // A leading digit means an id, so a name cannot start with one. The name is then
                // made from the parsed number: 102 gives id 102 and name "102". A named template
                // keeps id 0, which the range starting at 1 leaves free.
                if (c >= '0' && c <= '9') {
                    dlg.id = int(script::Number(tokens[1], "the dialog id", 1, 0xFFFF));
                    dlg.name = CString(std::to_string(dlg.id));
                } else {
                    dlg.name = CString(tokens[1].text);
                }
                haveDialog = true;
            } else if (keyword == "CAPTION") {
                expectCount(tokens, 2, "CAPTION \"text\"");
                if (!tokens[1].quoted)
                    throw script::Error { "the caption must be quoted" };
                dlg.caption = CString(tokens[1].text);
            } else if (keyword == "SIZE") {
                expectCount(tokens, 3, "SIZE width height");
                dlg.cx = int(script::Number(tokens[1], "the width", 1, kMaxDialogUnits));
                dlg.cy = int(script::Number(tokens[2], "the height", 1, kMaxDialogUnits));
                haveSize = true;
            } else if (keyword == "FONT") {
                expectCount(tokens, 3, "FONT points \"face\"");
                dlg.pointSize = int(script::Number(tokens[1], "the point size", 1, 72));
                if (!tokens[2].quoted || tokens[2].text.empty())
                    throw script::Error { "the font face must be quoted" };
                dlg.faceName = CString(tokens[2].text);
            } else if (keyword == "STYLE") {
                // Starts from 0, so a STYLE line replaces the default style instead of adding to
                // it.
                dlg.style = styles(tokens, 1, 0);
            } else if (auto cls = classNamed(keyword)) {
                // The seven are the class, the id, the text and four numbers; styles start at
                // index 7 and may be absent.
                if (tokens.size() < 7)
                    throw script::Error { "expected class id \"text\" x y width height [styles]" };
                DialogControlTemplate c;
                c.cls = *cls;
                c.line = lineNo;
                c.id = int(script::Number(tokens[1], "the control id", -1, 0xFFFF));
                if (!tokens[2].quoted)
                    throw script::Error { "the control text must be quoted" };
                c.text = CString(tokens[2].text);
                c.x = int(script::Number(tokens[3], "x", -kMaxDialogUnits, kMaxDialogUnits));
                c.y = int(script::Number(tokens[4], "y", -kMaxDialogUnits, kMaxDialogUnits));
                c.cx = int(script::Number(tokens[5], "the width", 0, kMaxDialogUnits));
                c.cy = int(script::Number(tokens[6], "the height", 0, kMaxDialogUnits));
                c.style = styles(tokens, 7, WS_CHILD | WS_VISIBLE);
                // Many controls may share -1, but any other id, 0 included, can occur once.
                if (c.id != -1 && !ids.insert(c.id).second)
                    throw script::Error { "control id " + std::to_string(c.id) + " is used twice" };
                dlg.controls.push_back(std::move(c));
            } else {
                throw script::Error { "unknown keyword or control class \"" + tokens[0].text
                    + "\"" };
            }
        }
        // These two checks run after the loop, so their message carries the number of the last
        // line read.
        if (!haveDialog)
            throw script::Error { "no DIALOG line" };
        if (!haveSize)
            throw script::Error { "no SIZE line" };
    } catch (const script::Error& e) {
        // Whatever was parsed before the error is dropped; the caller gets the message and no
        // partial template.
        error = script::Message("Dialog template", source, lineNo, e.message);
        return std::nullopt;
    }
    return dlg;
}

std::optional<DialogTemplate> LoadDialogTemplate(UINT id)
{
    // An id is looked up by its decimal text. The temporary string lives until the call has
    // returned.
    return LoadDialogTemplate(std::to_string(id).c_str());
}

std::optional<DialogTemplate> LoadDialogTemplate(const char* name)
{
    return script::Load("Dialog template", kTemplateFolder, name, ".dlg", ParseDialogTemplate);
}

std::vector<CString> DialogTemplateNames()
{
    // Uses the same folder and suffix as LoadDialogTemplate, so the names listed are ones it can
    // look up.
    return script::ResourceNames(kTemplateFolder, ".dlg");
}

CString SubstituteDialogFace(const CString& face)
{
    // Entries are upper case because the face is upper-cased before the lookup. The default face,
    // MS Sans Serif, becomes Liberation Sans.
    static const std::set<std::string> sans = { "MS SANS SERIF", "MS SHELL DLG", "MS SHELL DLG 2",
        "MICROSOFT SANS SERIF", "ARIAL", "TAHOMA", "HELV", "SYSTEM" };
    static const std::set<std::string> serif = { "TIMES NEW ROMAN", "MS SERIF", "TMS RMN" };
    static const std::set<std::string> mono = { "COURIER NEW", "COURIER" };
    const std::string u = script::Upper(face.str());
    if (sans.contains(u))
        return "Liberation Sans";
    if (serif.contains(u))
        return "Liberation Serif";
    if (mono.contains(u))
        return "Liberation Mono";
    return face;
}

DialogBaseUnits GetDialogBaseUnits(const CString& faceName, int pointSize)
{
    QFont font(ToQString(SubstituteDialogFace(faceName)));
    // Points to pixels: 8 points at 96 dpi are 768 / 72 = 10.67, rounded to 11. The lower bound is
    // there because Qt ignores a pixel size of 0 or less.
    font.setPixelSize(std::max(1, MulDiv(pointSize, GetScreenDpi(), 72)));
    font.setStyleStrategy(QFont::NoAntialias);
    font.setHintingPreference(QFont::PreferNoHinting);
    // With kerning on, the width of the alphabet string would depend on which letters stand side
    // by side.
    font.setKerning(false);
    const QFontMetrics m(font);
    // The mean width of the 52 letters, rounded: the width a dialog font is
    // laid out by.
    const int letters = m.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Rounds the mean in whole numbers: 290 pixels give 290 / 26 = 11, then (11 + 1) / 2 = 6, for
    // a true mean of 5.58.
    return { (letters / 26 + 1) / 2, m.height() };
}

CRect MapDialogUnits(const CRect& dlu, DialogBaseUnits units)
{
    // Each edge is rounded on its own, so controls that share an edge in dialog units share it in
    // pixels. In return a size can vary with position: with units.cx = 5, edges 0 and 2 land on 0
    // and 3, but 7 and 9 land on 9 and 11.
    return CRect(MulDiv(dlu.left, units.cx, 4), MulDiv(dlu.top, units.cy, 8),
        MulDiv(dlu.right, units.cx, 4), MulDiv(dlu.bottom, units.cy, 8));
}
