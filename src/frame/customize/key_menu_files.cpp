// ZTKEY.SYS and ZTMENU.SYS: writing, reading and the menu records between.
#include "frame/customize/key_menu_files.h"

#include "geometry/command_names.h"
#include "platform/menu.h"
#include "platform/profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>
#include <sstream>

namespace {

// Marks a record that opens a pop-up; its items follow it one depth lower in the tree. Numbers
// read from a script stop at 65279, so none of them can be taken for this mark.
constexpr UINT kPopupRecord = 0xFFFF;
// The first recent-file item is kept as a placeholder while the fifteen ids after it are skipped,
// so a saved menu has the same items however many recent files were showing.
constexpr UINT kRecentFile = 57616;
constexpr UINT kFirstRecentSkipped = 57617;
constexpr UINT kLastRecentSkipped = 57631;
constexpr UINT kFirstWindowItem = 65280;
constexpr int kMaxItemText = 79;
constexpr std::size_t kItemColumn = 40;
constexpr std::size_t kMaxScriptRecords = 4000;

bool WriteWhole(const CString& path, const std::string& text)
{
    // QSaveFile writes to a temporary file and replaces the target in commit(). A failed write
    // makes commit() return false and leaves the earlier file as it was.
    QSaveFile file(QString::fromUtf8(path.GetString()));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(text.data(), qint64(text.size()));
    return file.commit();
}

std::optional<std::string> ReadWhole(const CString& path)
{
    QFile file(QString::fromUtf8(path.GetString()));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

// The lines of a text, without their CR LF or LF.
std::vector<std::string> Lines(const std::string& text)
{
    // A last line without a line end still counts, and a final line end adds no empty line. An
    // empty text gives no lines at all.
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Accepts decimal digits with an optional leading minus, at most ten characters in all. A plus
// sign, an inner space or a lone minus gives nothing, as does a value outside low to high.
std::optional<long> Number(const std::string& text, long low, long high)
{
    if (text.empty() || text.size() > 10)
        return std::nullopt;
    long value = 0;
    std::size_t i = 0;
    const bool negative = text[0] == '-';
    if (negative)
        i = 1;
    if (i == text.size())
        return std::nullopt;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    if (negative)
        value = -value;
    if (value < low || value > high)
        return std::nullopt;
    return value;
}

std::string Trim(const std::string& s)
{
    const std::size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos)
        return {};
    const std::size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

// Used for BEGIN and END, which may be in either case. POPUP and MENUITEM are compared exactly by
// the parser.
bool SameWord(const std::string& a, const char* b)
{
    return QString::fromStdString(a).compare(QString::fromUtf8(b), Qt::CaseInsensitive) == 0;
}

// Writes the tree in preorder: a pop-up's record, then its contents at depth + 1, then its next
// sibling. AppendRecords and MenuScriptText rely on this order to rebuild the nesting from depths
// alone.
void WalkMenu(CMenu& menu, int depth, std::vector<MenuRecord>& records)
{
    const int count = int(menu.GetMenuItemCount());
    for (int pos = 0; pos < count; ++pos) {
        CString text;
        menu.GetMenuString(UINT(pos), text, MF_BYPOSITION);
        if (text.GetLength() > kMaxItemText)
            text = text.Left(kMaxItemText);
        // Tested before the id is looked at, because a pop-up has no command id of its own:
        // GetMenuItemID gives -1, which the range test below would skip as a window item.
        if (CMenu* popup = menu.GetSubMenu(pos)) {
            records.push_back({ depth, kPopupRecord, text });
            WalkMenu(*popup, depth + 1, records);
            continue;
        }
        const UINT id = menu.GetMenuItemID(pos);
        // Skipping these can leave the separator above them last in the menu; the loop at the end
        // then removes it.
        if (id >= kFirstWindowItem || (id >= kFirstRecentSkipped && id <= kLastRecentSkipped))
            continue;
        if (id == 0) {
            records.push_back({ depth, 0, CString() });
            continue;
        }
        records.push_back({ depth, id, text });
    }
    // A menu does not end with a separator.
    while (!records.empty() && records.back().id == 0 && records.back().depth == depth)
        records.pop_back();
}

// `next` is shared by all levels of the recursion. For depths 0, 1, 1, 0 the call for the first
// pop-up consumes the two records of depth 1 and stops at the last one, which the outer call then
// takes up as a sibling.
void AppendRecords(
    CMenu& menu, const std::vector<MenuRecord>& records, std::size_t& next, int depth)
{
    while (next < records.size() && records[next].depth >= depth) {
        const MenuRecord& r = records[next++];
        if (r.depth > depth)
            continue; // deeper than a pop-up holds: no pop-up above it
        if (r.id == kPopupRecord) {
            CMenu popup;
            popup.CreatePopupMenu();
            AppendRecords(popup, records, next, depth + 1);
            // Detach gives the handle over to the menu. Otherwise the destructor of `popup` would
            // destroy it at the end of this block.
            menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(popup.Detach()), r.text);
        } else if (r.id == 0) {
            menu.AppendMenu(MF_SEPARATOR);
        } else {
            menu.AppendMenu(MF_STRING, r.id, r.text);
        }
    }
}

class ZtcmdNames : public CommandNames {
public:
    CString NameOf(UINT id) const override
    {
        // An id without a name yields an empty string, which MenuScriptText takes as the sign to
        // write the number instead.
        char name[kCommandNameSize] = {};
        return GetCommandMacroName(WORD(id), name, 1) ? CString(name) : CString();
    }
    std::optional<UINT> IdOf(const CString& name) const override
    {
        if (name.IsEmpty())
            return std::nullopt;
        // An id of 0 means the name is unknown; the parser then tries the word as a number.
        const WORD id = LookupCommandId(name.GetString(), 1);
        return id ? std::optional<UINT>(id) : std::nullopt;
    }
};

} // namespace

const CommandNames& ProgramCommandNames()
{
    static const ZtcmdNames names;
    return names;
}

CString UserConfigFile(const char* name)
{
    const CString path = ProfileFolderFile(name);
    // The folder must exist before a file is saved, as QSaveFile does not create it. Loading and
    // removing use ProfileFolderFile directly and so create nothing.
    QDir().mkpath(QFileInfo(QString::fromUtf8(path.GetString())).absolutePath());
    return path;
}

std::string KeyFileText(const vectorACCEL& keys)
{
    // The leading count lets ParseKeyFile recognise a file that was cut short.
    std::string text = std::to_string(keys.size()) + "\r\n";
    for (const ACCEL& a : keys) {
        // Control and S (key 83) on command 100 becomes "11,83,100": 11 is FVIRTKEY 1, FNOINVERT 2
        // and FCONTROL 8. The longest line has 17 characters, well within the buffer.
        char line[48];
        std::snprintf(
            line, sizeof line, "%u,%u,%u\r\n", unsigned(a.fVirt), unsigned(a.key), unsigned(a.cmd));
        text += line;
    }
    return text;
}

BOOL SaveKeyFile(const vectorACCEL& keys)
{
    return WriteWhole(UserConfigFile("ZTKEY.SYS"), KeyFileText(keys));
}

void RemoveKeyFile()
{
    QFile::remove(QString::fromUtf8(ProfileFolderFile("ZTKEY.SYS").GetString()));
}

std::optional<vectorACCEL> ParseKeyFile(const std::string& text)
{
    const std::vector<std::string> lines = Lines(text);
    if (lines.empty())
        return std::nullopt;
    const std::optional<long> count = Number(Trim(lines[0]), 0, kMaxKeyFileEntries);
    // Too few lines refuse the file; lines beyond the count are ignored.
    if (!count || lines.size() < 1 + std::size_t(*count))
        return std::nullopt;
    vectorACCEL keys;
    for (long i = 0; i < *count; ++i) {
        const std::string& line = lines[std::size_t(i) + 1];
        std::vector<std::string> fields;
        std::size_t start = 0;
        for (;;) {
            // On the last field `comma` is npos, and the huge length passed to substr is cut at
            // the end of the line. "1,65," therefore gives a third, empty field, which Number
            // refuses.
            const std::size_t comma = line.find(',', start);
            fields.push_back(Trim(line.substr(start, comma - start)));
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
        // One bad line refuses the whole file, so a half-read keyboard is never returned.
        if (fields.size() != 3)
            return std::nullopt;
        const auto flags = Number(fields[0], 0, 0xFFFF);
        const auto key = Number(fields[1], 0, 0xFFFF);
        const auto cmd = Number(fields[2], 0, 0xFFFF);
        if (!flags || !key || !cmd)
            return std::nullopt;
        ACCEL a;
        // Flags up to 65535 are read but reduced to the five known bits: 147 becomes 19.
        a.fVirt = BYTE(*flags & kAccelFlagMask);
        a.key = WORD(*key);
        a.cmd = WORD(*cmd);
        keys.push_back(a);
    }
    return keys;
}

std::optional<vectorACCEL> LoadKeyFile()
{
    const std::optional<std::string> text = ReadWhole(ProfileFolderFile("ZTKEY.SYS"));
    // A file that cannot be opened and one that does not parse give the same empty result.
    return text ? ParseKeyFile(*text) : std::nullopt;
}

std::vector<MenuRecord> SnapshotMenuBar(CMenu& bar)
{
    std::vector<MenuRecord> records;
    const int count = int(bar.GetMenuItemCount());
    for (int pos = 0; pos < count; ++pos) {
        CMenu* popup = bar.GetSubMenu(pos);
        // Plain items of the bar are not recorded. RebuildMenuBar deletes pop-ups alone, so such
        // items outlast a rebuild without a record.
        if (!popup)
            continue;
        CString text;
        bar.GetMenuString(UINT(pos), text, MF_BYPOSITION);
        records.push_back({ 0, kPopupRecord, text });
        WalkMenu(*popup, 1, records);
    }
    return records;
}

std::string MenuScriptText(const std::vector<MenuRecord>& records, const CommandNames& names)
{
    std::string text = "KORDALYNE MENU\r\nBEGIN\r\n";
    // The BEGIN ... END blocks follow the depths.
    int open = 0;
    // `open` counts the pop-up blocks not yet ended. Going from depth 2 to 0 writes END after 8
    // spaces and then after 4, under the BEGIN each one closes.
    auto close = [&](int depth) {
        while (open > depth) {
            --open;
            text += std::string(std::size_t(4 * open + 4), ' ') + "END\r\n";
        }
    };
    for (const MenuRecord& r : records) {
        close(r.depth);
        const std::string indent(std::size_t(4 * (r.depth + 1)), ' ');
        if (r.id == kPopupRecord) {
            text += indent + "POPUP \"" + r.text.GetString() + "\"\r\n";
            text += indent + "BEGIN\r\n";
            open = r.depth + 1;
            continue;
        }
        if (r.id == 0) {
            text += indent + "MENUITEM SEPARATOR\r\n";
            continue;
        }
        // The tab before the shortcut text is written as a backslash and a t; ParseMenuScript
        // turns the pair back.
        std::string item = r.text.GetString();
        if (const std::size_t tab = item.find('\t'); tab != std::string::npos)
            item.replace(tab, 1, "\\t");
        const CString name = names.NameOf(r.id);
        // A fixed label replaces whatever text the item had at the moment of saving.
        if (r.id == kRecentFile && !name.IsEmpty())
            item = "Recent File";
        std::string part = "MENUITEM \"" + item + "\",";
        // A part of up to 38 characters is padded to 40, leaving at least two spaces before the
        // command. A longer one gets a single space.
        if (part.size() <= kItemColumn - 2)
            part.resize(kItemColumn, ' ');
        else
            part += ' ';
        text += indent + part
            + (name.IsEmpty() ? std::to_string(r.id) : std::string(name.GetString())) + "\r\n";
    }
    // Ends the pop-ups still open after the last record; the outer block gets its own END below.
    close(0);
    text += "END\r\n";
    return text;
}

std::optional<std::vector<MenuRecord>> ParseMenuScript(
    const std::string& text, const CommandNames& names, CString* error)
{
    const std::vector<std::string> lines = Lines(text);
    std::vector<MenuRecord> records;
    // depth: the level the next item goes to (0 before the outer BEGIN).
    int depth = -1;
    bool popupPending = false;
    // Starts at the second line: the title is skipped without being checked. Messages use n + 1,
    // the line as an editor counts it.
    for (std::size_t n = 1; n < lines.size(); ++n) {
        const std::string line = Trim(lines[n]);
        auto refuse = [&](const char* why) {
            if (error)
                error->Format("Line %d of the menu file: %s", int(n + 1), why);
            return std::nullopt;
        };
        if (records.size() > kMaxScriptRecords)
            return refuse("too many items");
        if (SameWord(line, "BEGIN")) {
            // The outer BEGIN takes the depth from -1 to 0, and the one after a pop-up goes a
            // level deeper. A BEGIN anywhere else leaves the depth alone.
            if (depth < 0 || popupPending)
                ++depth;
            popupPending = false;
            continue;
        }
        if (SameWord(line, "END")) {
            popupPending = false;
            // The END of the outer block takes the depth to -1 and stops the reading, so text
            // after it is ignored.
            if (--depth < 0)
                break;
            continue;
        }
        if (depth < 0)
            continue;
        if (line.rfind("POPUP ", 0) == 0) {
            // The name runs from the first quote to the last, so it may contain quotes itself. A
            // single quote makes both positions equal and is refused.
            const std::size_t a = line.find('"'), b = line.rfind('"');
            if (a == std::string::npos || b == a)
                return refuse("a pop-up without its name in quotes");
            records.push_back(
                { depth, kPopupRecord, CString(line.substr(a + 1, b - a - 1).c_str()) });
            popupPending = true;
            continue;
        }
        if (line.rfind("MENUITEM ", 0) == 0) {
            // An item with no quote at all is taken as a separator, whatever word follows
            // MENUITEM.
            const std::size_t a = line.find('"'), b = line.rfind('"');
            if (a == std::string::npos) {
                records.push_back({ depth, 0, CString() });
                continue;
            }
            // The last comma must come after the closing quote. Commas inside the text do no harm,
            // but one found there alone does not introduce a command.
            const std::size_t comma = line.rfind(',');
            if (b == a || comma == std::string::npos || comma < b)
                return refuse("an item without its text in quotes and a command after a comma");
            std::string item = line.substr(a + 1, b - a - 1);
            if (const std::size_t tab = item.find("\\t"); tab != std::string::npos)
                item.replace(tab, 2, "\t");
            const std::string token = Trim(line.substr(comma + 1));
            UINT id = 0;
            // A name is tried before a number. 0 is refused as a number because a record with id 0
            // is a separator.
            if (const std::optional<UINT> named = names.IdOf(CString(token.c_str())))
                id = *named;
            else if (const std::optional<long> number = Number(token, 1, kFirstWindowItem - 1))
                id = UINT(*number);
            else
                return refuse(("no command is named \"" + token + "\"").c_str());
            records.push_back({ depth, id, CString(item.c_str()) });
            continue;
        }
    }
    return records;
}

void RebuildMenuBar(CMenu& bar, const std::vector<MenuRecord>& records)
{
    // Runs from the end because each deletion shifts the items behind it.
    for (int pos = int(bar.GetMenuItemCount()) - 1; pos >= 0; --pos)
        if (bar.GetSubMenu(pos))
            bar.DeleteMenu(UINT(pos), MF_BYPOSITION);
    std::size_t next = 0;
    // Pop-ups of the bar go before anything else the bar holds.
    CMenu staging;
    // The new pop-ups are built in a menu of their own and moved over one by one, which leaves
    // this one empty when it is destroyed.
    staging.CreateMenu();
    AppendRecords(staging, records, next, 0);
    int at = 0;
    // Each turn takes away the first item by one branch or the other, so position 0 is the next
    // one and the loop ends.
    while (staging.GetMenuItemCount() > 0) {
        CString text;
        staging.GetMenuString(0, text, MF_BYPOSITION);
        CMenu* popup = staging.GetSubMenu(0);
        if (popup) {
            const HMENU h = popup->GetSafeHmenu();
            // RemoveMenu takes the pop-up out without destroying it, so its handle can go to the
            // bar. DeleteMenu here would destroy the pop-up about to be inserted.
            staging.RemoveMenu(0, MF_BYPOSITION);
            bar.InsertMenu(
                UINT(at++), MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(h), text);
        } else {
            // Commands and separators recorded at depth 0 are dropped; `at` does not advance, so
            // the pop-ups stay side by side.
            staging.DeleteMenu(0, MF_BYPOSITION);
        }
    }
}
