// Command names to ids through the tables of ZTCMD.INI.
#include "geometry/command_names.h"

#include "context/app_context.h"
#include "platform/profile.h"

#include <cstdio>
#include <cstring>

namespace {

// Values are read into a buffer of this size, terminator included.
constexpr DWORD kValueSize = 50;

constexpr const char* kNameSection = "Tessaly Command Name";
constexpr const char* kIdSection = "Tessaly Command ID";

CString ReadValue(const char* section, const char* key, const char* file)
{
    char buffer[kValueSize] = {};
    GetPrivateProfileString(section, key, "", buffer, kValueSize, file);
    return CString(buffer);
}

// Standard and retired ids that typed lines and macros reach as the
// program's own commands.
constexpr struct {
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
    return LookupCommandId(name, noMapping, GetAppContext().GetCommandNamesPath().GetString());
}

WORD LookupCommandId(const char* name, int noMapping, const char* file)
{
    if (!name || !*name || !file || !*file)
        return 0;
    CString value = ReadValue(kNameSection, name, file);
    if (value.IsEmpty())
        value = ReadValue(kIdSection, name, file);
    if (std::strstr(value.GetString(), "ID_"))
        value = ReadValue(kIdSection, value.GetString(), file);
    if (value.IsEmpty())
        return 0;
    unsigned number = 0;
    if (std::sscanf(value.GetString(), "%u", &number) != 1)
        return 0;
    const WORD id = WORD(number & 0xFFFF);
    if (noMapping == 0)
        for (const auto& row : kReplacements)
            if (row.found == id)
                return row.replacement;
    return id;
}
