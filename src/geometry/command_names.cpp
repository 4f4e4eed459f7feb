// Command and parameter names to ids and back through the tables of
// ZTCMD.INI.
#include "geometry/command_names.h"

#include "context/app_context.h"
#include "platform/profile.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kCommandIdNameSection = "Tessaly Command ID Name";
constexpr const char* kCommandMacroSection = "Tessaly Macro Command Name";
constexpr const char* kCommandNameSection = "Tessaly Command Name";
constexpr const char* kCommandIdSection = "Tessaly Command ID";
constexpr const char* kParameterIdNameSection = "Tessaly Command Parameter ID Name";
constexpr const char* kParameterMacroSection = "Tessaly Macro Command Parameter Name";
constexpr const char* kParameterNameSection = "Tessaly Command Parameter Name";
constexpr const char* kParameterIdSection = "Tessaly Command Parameter ID";

// The sections and symbol prefix that LookupId needs, so one routine serves both commands and
// parameters.
struct NameSections {
    const char* name;
    const char* id;
    // Text that marks a value as a symbol still to be resolved. "IDM_" does not contain "ID_", so
    // the two markers do not match each other's symbols.
    const char* symbolMarker;
};
constexpr NameSections kCommandSections { kCommandNameSection, kCommandIdSection, "ID_" };
constexpr NameSections kParameterSections { kParameterNameSection, kParameterIdSection, "IDM_" };

// The empty default makes a missing key read as an empty string. A value longer than 49 characters
// comes back cut to the buffer.
CString ReadValue(const char* section, const char* key, const char* file)
{
    char buffer[kCommandNameSize] = {};
    GetPrivateProfileString(section, key, "", buffer, kCommandNameSize, file);
    return CString(buffer);
}

// A value as "%u" reads it: blanks, then decimal digits. A value that is no
// number, or one past 16 bits, names nothing: keeping its low 16 bits would
// run some unrelated command.
WORD ReadId(const CString& value)
{
    const char* text = value.GetString();
    while (std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    // from_chars takes no plus sign, so it is stepped over here. A minus sign is left in place and
    // makes the parse fail, giving 0.
    if (*text == '+')
        ++text;
    unsigned long number = 0;
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, number);
    // Text after the digits is ignored: "10228 x" gives 10228, while "65536" and "abc" give 0. A
    // listed value of 0 looks the same to callers as a name that is not listed.
    if (error != std::errc() || stop == text || number > 0xFFFF)
        return 0;
    return WORD(number);
}

// Resolves a name in at most three reads. A typed name whose value is "ID_X" is looked up again as
// "ID_X" in the id section, and the number found there, say "10228", becomes the id.
WORD LookupId(const char* name, const char* file, const NameSections& sections)
{
    if (!name || !*name || !file || !*file)
        return 0;
    CString value = ReadValue(sections.name, name, file);
    if (value.IsEmpty())
        value = ReadValue(sections.id, name, file);
    // The marker may stand anywhere in the value, and a value from either section is tested. Only
    // one such step is taken, so a symbol that leads to another symbol ends in ReadId as text and
    // gives 0.
    if (std::strstr(value.GetString(), sections.symbolMarker))
        value = ReadValue(sections.id, value.GetString(), file);
    if (value.IsEmpty())
        return 0;
    return ReadId(value);
}

// Builds keys such as "C10228" or "P12". The longest, a letter and 65535, takes six characters and
// a terminator.
CString ReadSymbol(const char* section, char letter, WORD id, const char* file)
{
    char key[16];
    std::snprintf(key, sizeof key, "%c%u", letter, unsigned(id));
    return ReadValue(section, key, file);
}

// Cuts the name to 49 characters and terminates it, so `out` must have room for kCommandNameSize
// bytes.
void CopyName(const CString& name, char* out)
{
    std::snprintf(out, kCommandNameSize, "%s", name.GetString());
}

const char* CommandNamesFile()
{
    return GetAppContext().GetCommandNamesPath().GetString();
}

// Standard and retired ids that typed lines and macros reach as the
// program's own commands.
constexpr struct {
    // Compared with the final number, after any symbol has been resolved.
    WORD found;
    WORD replacement;
} kReplacements[] = {
    { 57600, 10227 }, // File New
    { 57601, 10228 }, // File Open
    { 57602, 10387 }, // File Close
    { 57634, 10004 }, // Edit Copy
    { 57635, 10005 }, // Edit Cut
    { 57637, 10006 }, // Edit Paste
    { 57643, 10007 }, // Edit Undo
    { 57644, 10008 }, // Edit Redo
    { 10037, 10228 }, { 10157, 10417 }, { 10158, 10418 }, { 10168, 10167 }, // Duplicate
    { 10170, 10169 }, // Selection Move
    { 10388, 10337 }, // Move Point
    { 10413, 10122 }, // Select Objects By Type
};

} // namespace

WORD LookupCommandId(const char* name, int noMapping)
{
    return LookupCommandId(name, noMapping, CommandNamesFile());
}

WORD LookupCommandId(const char* name, int noMapping, const char* file)
{
    const WORD id = LookupId(name, file, kCommandSections);
    // One pass is enough, because no replacement is itself listed as a found id. With mapping on,
    // 57601 comes back as 10228; an id without a row, 0 included, passes through.
    if (noMapping == 0)
        for (const auto& row : kReplacements)
            if (row.found == id)
                return row.replacement;
    return id;
}

WORD LookupParameterId(const char* name)
{
    return LookupParameterId(name, CommandNamesFile());
}

WORD LookupParameterId(const char* name, const char* file)
{
    return LookupId(name, file, kParameterSections);
}

int GetCommandMacroName(WORD id, char* out, int mode)
{
    return GetCommandMacroName(id, out, mode, CommandNamesFile());
}

int GetCommandMacroName(WORD id, char* out, int mode, const char* file)
{
    if (!out)
        return 0;
    const CString symbol = ReadSymbol(kCommandIdNameSection, 'C', id, file);
    // Mode 1 copies before testing, so an id without a symbol leaves an empty string in `out`. The
    // other modes return before writing.
    if (mode == 1) {
        CopyName(symbol, out);
        return *out ? 1 : 0;
    }
    if (symbol.IsEmpty())
        return 0;
    CString name = ReadValue(kCommandMacroSection, symbol.GetString(), file);
    // In mode 2 a command without a macro name therefore writes an empty string and answers 0.
    if (name.IsEmpty() && mode == 0)
        name = symbol;
    CopyName(name, out);
    return *out ? 1 : 0;
}

int GetParameterMacroName(WORD id, char* out)
{
    return GetParameterMacroName(id, out, CommandNamesFile());
}

int GetParameterMacroName(WORD id, char* out, const char* file)
{
    if (!out)
        return 0;
    // The symbol is the key to the macro name, so the id must be turned into it first.
    const CString symbol = ReadSymbol(kParameterIdNameSection, 'P', id, file);
    if (symbol.IsEmpty())
        return 0;
    CString name = ReadValue(kParameterMacroSection, symbol.GetString(), file);
    if (name.IsEmpty())
        name = symbol;
    CopyName(name, out);
    return *out ? 1 : 0;
}
