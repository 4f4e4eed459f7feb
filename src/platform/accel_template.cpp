// Reading accelerator tables.
#include "platform/accel_template.h"

#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/script_lexer.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>

namespace {

// Turns the text of accelerator tables into ACCEL entries and keeps such entries behind HACCEL
// handles. The parser goes line by line, first a header and then one key and command id per line;
// errors are thrown inside it and become a message and an empty result at its outer edge. Tables
// loaded by name and tables built from an array both pass through adopt, which enters them in one
// set of live handles. Lookup, copying and destruction consult that set before they touch a table.
constexpr const char* kFolder = ":/tessaly/accelerators";
constexpr const char* kSuffix = ".acc";

struct NamedKey {
    const char* name; // upper case
    UINT vk;
};

constexpr NamedKey kNamedKeys[] = {
    { "ENTER", VK_RETURN },
    { "ESC", VK_ESCAPE },
    { "SPACE", VK_SPACE },
    { "TAB", VK_TAB },
    { "BACKSPACE", VK_BACK },
    { "INSERT", VK_INSERT },
    { "DELETE", VK_DELETE },
    { "HOME", VK_HOME },
    { "END", VK_END },
    { "PAGEUP", VK_PRIOR },
    { "PAGEDOWN", VK_NEXT },
    { "UP", VK_UP },
    { "DOWN", VK_DOWN },
    { "LEFT", VK_LEFT },
    { "RIGHT", VK_RIGHT },
    { "PAUSE", VK_PAUSE },
    { "NUMADD", VK_ADD },
    { "NUMSUBTRACT", VK_SUBTRACT },
    { "NUMMULTIPLY", VK_MULTIPLY },
    { "NUMDIVIDE", VK_DIVIDE },
    { "NUMDECIMAL", VK_DECIMAL },
};

// Expects upper-case text and returns 0 for a key it does not know. Letters and digits need no
// table, since their virtual-key codes equal their ASCII codes.
UINT keyNamed(const std::string& u)
{
    if (u.size() == 1 && ((u[0] >= 'A' && u[0] <= 'Z') || (u[0] >= '0' && u[0] <= '9')))
        return UINT(u[0]);
    if (u.size() >= 2 && u[0] == 'F' && u.find_first_not_of("0123456789", 1) == std::string::npos) {
        // F12 gives n = 12 and so VK_F1 + 11; F0 and F25 fall through to the named keys, match
        // none and end as 0.
        const int n = std::stoi(u.substr(1));
        if (n >= 1 && n <= 24)
            return VK_F1 + UINT(n - 1);
    }
    if (u.size() == 4 && u.starts_with("NUM") && u[3] >= '0' && u[3] <= '9')
        return VK_NUMPAD0 + UINT(u[3] - '0');
    for (const NamedKey& k : kNamedKeys)
        if (u == k.name)
            return k.vk;
    return 0;
}

ACCEL parseKey(const std::string& text, WORD cmd)
{
    ACCEL a;
    a.cmd = cmd;
    std::string rest = script::Upper(text);
    for (;;) {
        // The search starts at 1, so a plus sign in first place counts as part of the key and not
        // as the end of an empty modifier. Ctrl+Shift+Insert loses CTRL, then SHIFT, and leaves
        // INSERT with fVirt = 0x01 | 0x08 | 0x04 = 0x0D.
        const std::size_t plus = rest.find('+', 1);
        if (plus == std::string::npos)
            break;
        const std::string mod = rest.substr(0, plus);
        if (mod == "CTRL")
            a.fVirt |= FCONTROL;
        else if (mod == "SHIFT")
            a.fVirt |= FSHIFT;
        else if (mod == "ALT")
            a.fVirt |= FALT;
        else
            throw script::Error { "unknown modifier \"" + mod + "\"" };
        rest = rest.substr(plus + 1);
    }
    const UINT vk = keyNamed(rest);
    if (!vk)
        throw script::Error { "unknown key \"" + text + "\"" };
    a.key = WORD(vk);
    return a;
}

} // namespace

std::optional<std::vector<ACCEL>> ParseAcceleratorTable(
    std::string_view text, const CString& source, CString& error)
{
    std::vector<ACCEL> table;
    // Modifiers are compared as bits, so Ctrl+Shift+A and Shift+Ctrl+A count as the same key.
    std::set<std::pair<BYTE, WORD>> keys;
    int lineNo = 0;
    bool haveHeader = false;
    try {
        for (std::string_view line : script::Lines(text)) {
            ++lineNo;
            const auto tokens = script::Tokenize(line);
            if (tokens.empty())
                continue;
            if (!haveHeader) {
                if (tokens.size() != 2 || tokens[0].quoted
                    || script::Upper(tokens[0].text) != "ACCELERATORS" || tokens[1].quoted)
                    throw script::Error { "the table must start with ACCELERATORS name" };
                haveHeader = true;
                continue;
            }
            if (tokens.size() != 2 || tokens[0].quoted)
                throw script::Error { "write key command-id" };
            // Id 0 is refused because FindAccelerator returns 0 for "no match".
            const WORD cmd = WORD(script::Number(tokens[1], "the command id", 1, 0xFFFF));
            const ACCEL a = parseKey(tokens[0].text, cmd);
            if (!keys.insert({ a.fVirt, a.key }).second)
                throw script::Error { "key \"" + tokens[0].text + "\" is used twice" };
            table.push_back(a);
        }
        if (!haveHeader)
            throw script::Error { "no ACCELERATORS line" };
    } catch (const script::Error& e) {
        error = script::Message("Accelerator table", source, lineNo, e.message);
        return std::nullopt;
    }
    return table;
}

std::optional<std::vector<ACCEL>> LoadAcceleratorTable(const char* name)
{
    return script::Load("Accelerator table", kFolder, name, kSuffix, ParseAcceleratorTable);
}

std::vector<CString> AcceleratorTableNames()
{
    return script::ResourceNames(kFolder, kSuffix);
}

struct HACCEL__ {
    std::vector<ACCEL> entries;
};

namespace {

std::set<HACCEL>& liveTables()
{
    static std::set<HACCEL> live;
    return live;
}

// Looks the pointer up by value without following it, so a handle whose table is already deleted
// can still be tested.
bool live(HACCEL table)
{
    return table && liveTables().contains(table);
}

HACCEL adopt(std::vector<ACCEL> entries)
{
    auto* table = new HACCEL__ { std::move(entries) };
    liveTables().insert(table);
    return table;
}

} // namespace

HACCEL LoadAccelerators(const char* name)
{
    auto entries = LoadAcceleratorTable(name);
    return entries ? adopt(std::move(*entries)) : nullptr;
}

HACCEL CreateAcceleratorTable(const ACCEL* entries, int count)
{
    if (!entries || count <= 0)
        return nullptr;
    return adopt(std::vector<ACCEL>(entries, entries + count));
}

int CopyAcceleratorTable(HACCEL table, ACCEL* out, int count)
{
    if (!live(table))
        return 0;
    if (!out)
        return int(table->entries.size());
    // A negative count becomes 0 and one beyond the table becomes its size, so copy_n stays within
    // the entries.
    const int n = std::clamp(count, 0, int(table->entries.size()));
    std::copy_n(table->entries.begin(), n, out);
    return n;
}

BOOL DestroyAcceleratorTable(HACCEL table)
{
    if (!live(table))
        return FALSE;
    liveTables().erase(table);
    delete table;
    return TRUE;
}

WORD FindAccelerator(HACCEL table, UINT vk, BYTE modifiers)
{
    if (!live(table))
        return 0;
    // Only these three bits take part, and they must match exactly: an entry for Ctrl+Insert does
    // not answer to Ctrl+Shift+Insert.
    constexpr BYTE kModifiers = FSHIFT | FCONTROL | FALT;
    for (const ACCEL& a : table->entries)
        if (a.key == vk && (a.fVirt & kModifiers) == (modifiers & kModifiers))
            return a.cmd;
    return 0;
}
