// Parsing, lookup and line-preserving edits of INI text. The text is kept
// once; the index holds offsets into it, and names are read from the text
// when a lookup compares them.
#include "platform/ini_document.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Construction ends in reindex(), which walks the text through lineAt() and fills the section list
// and two hash tables; a lookup hashes a name, probes for a slot and confirms the hit by reading
// that line again. Edits look up their place first, change the text through splice() or
// removeLines(), and finish in changed(), which rebuilds the whole index because the offsets
// behind the edit have moved. Between the edit and that rebuild the stored offsets are stale and
// must not be used. The views in a Line point into the text too, so they last only until the next
// edit.
constexpr std::string_view kBlanks = " \t\r\f\v";
constexpr std::string_view kBom = "\xEF\xBB\xBF";
// An offset of this value or more does not fit a slot (slots hold offset + 1).
constexpr std::size_t kMaxIndexedSize = std::numeric_limits<std::uint32_t>::max() - 1;

// Text with at least one non-blank character has a last one as well, so the second search needs no
// check. Blank text gives an empty view.
std::string_view trim(std::string_view s)
{
    std::size_t first = s.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

// Only A to Z are folded, so bytes above 127 compare exactly and the result does not depend on the
// locale.
char fold(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool sameName(std::string_view a, std::string_view b)
{
    // The size test must come first: std::equal is given no end for `b` and would read past a
    // shorter name.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return fold(x) == fold(y);
    });
}

// FNV-1a over the folded name, started from `seed`, then mixed so that the
// low bits used for the slot depend on every byte.
std::uint64_t hashName(std::string_view name, std::uint64_t seed)
{
    // Sections hash with seed 0 and keys with their section's index + 1, so the same key name in
    // two sections starts from different values in the one key table. Folding here must match
    // sameName(), or names that compare equal would land in different probe chains.
    std::uint64_t h = 0xCBF29CE484222325ull ^ seed;
    for (char c : name) {
        h ^= std::uint8_t(fold(c));
        h *= 0x100000001B3ull;
    }
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    return h;
}

std::string_view unquote(std::string_view s)
{
    // At least two characters are needed, so that a lone quote does not count as both the opening
    // and the closing one. `"a"` gives a, `""` gives an empty value, and `"a'` stays as it is.
    if (s.size() >= 2 && s.front() == s.back() && (s.front() == '"' || s.front() == '\''))
        return s.substr(1, s.size() - 2);
    return s;
}

bool hasLineBreak(std::string_view s)
{
    return s.find_first_of("\r\n") != std::string_view::npos;
}

// Tables start at this many slots (a power of two) and double when three
// quarters full.
constexpr std::size_t kFirstSlotCount = 8;

} // namespace

// One line of the text: where it starts, where its text ends (before the
// line end) and where the next line starts; its kind, and for headers and
// keys the name and the raw value as views into the document's text.
struct IniDocument::Line {
    enum class Kind { Blank, Comment, Section, Key, Other };
    std::size_t start = 0;
    std::size_t textEnd = 0;
    std::size_t next = 0;
    Kind kind = Kind::Other;
    std::string_view name;
    std::string_view value;
};

IniDocument::IniDocument(std::string_view text)
    : IniDocument(std::string(text))
{
}

IniDocument::IniDocument(std::string&& text)
    : m_text(std::move(text))
{
    if (std::string_view(m_text).starts_with(kBom))
        m_bodyStart = kBom.size();
    const std::size_t nl = m_text.find('\n', m_bodyStart);
    // The first line end decides the style of every line added later; the other lines keep their
    // own. The test against the body start keeps `nl - 1` inside the body when the text opens with
    // a line feed.
    if (nl != std::string::npos)
        m_eol = nl > m_bodyStart && m_text[nl - 1] == '\r' ? "\r\n" : "\n";
    reindex();
}

IniDocument::Line IniDocument::lineAt(std::size_t start) const
{
    Line line;
    line.start = start;
    const char* base = m_text.data();
    const void* nl = std::memchr(base + start, '\n', m_text.size() - start);
    if (nl) {
        const std::size_t at = std::size_t(static_cast<const char*>(nl) - base);
        line.next = at + 1;
        // For "ab\r\n" read from 0 the line feed is at 3, so the text ends at 2 and the next line
        // starts at 4. A carriage return without a line feed ends no line.
        line.textEnd = at > start && base[at - 1] == '\r' ? at - 1 : at;
    } else {
        line.next = line.textEnd = m_text.size();
    }
    const std::string_view t = trim(std::string_view(base + start, line.textEnd - start));
    if (t.empty()) {
        line.kind = Line::Kind::Blank;
    } else if (t.front() == ';') {
        line.kind = Line::Kind::Comment;
    } else if (t.front() == '[') {
        line.kind = Line::Kind::Section;
        // "[ab]" finds the bracket at 3 and takes 2 characters from 1. Without a closing bracket
        // npos - 1 is still a huge count, which substr cuts to the rest of the line, so "[ab" also
        // names ab. Text after the bracket is ignored.
        line.name = trim(t.substr(1, t.find(']') - 1));
    } else if (std::size_t eq = t.find('='); eq != std::string_view::npos) {
        line.kind = Line::Kind::Key;
        line.name = trim(t.substr(0, eq));
        line.value = trim(t.substr(eq + 1));
    }
    return line;
}

void IniDocument::reindex()
{
    // Fresh vectors, so that the old tables are given back before the new
    // ones grow.
    m_sections = {};
    m_sectionSlots = {};
    m_keySlots = {};
    m_keyCount = 0;
    // With both slot tables left empty, findSection() and findKey() return at once and every name
    // reads as absent.
    if (m_text.size() > kMaxIndexedSize)
        return;
    m_sectionSlots.assign(kFirstSlotCount, 0);
    m_keySlots.assign(kFirstSlotCount, 0);
    // The section being read; none before the first header and under a
    // repeated one.
    constexpr std::size_t kNone = std::size_t(-1);
    std::size_t current = kNone;
    for (std::size_t at = m_bodyStart; at < m_text.size();) {
        const Line line = lineAt(at);
        if (line.kind == Line::Kind::Section) {
            // Any header closes the section being read, a repeated one too, so the keys below a
            // repeat belong to no section.
            if (current != kNone)
                m_sections[current].end = Offset(line.start);
            current = kNone;
            if (!findSection(line.name)) {
                // The end is the end of the text for now and is corrected when the next header
                // turns up. The section must be in the list before addSectionSlot(), which counts
                // it and reads its name from there.
                m_sections.push_back(
                    { Offset(line.start), Offset(m_text.size()), Offset(line.next) });
                current = m_sections.size() - 1;
                addSectionSlot(current);
            }
        } else if (current != kNone && line.kind == Line::Kind::Key) {
            // A repeated key also moves the insertion point, though addKeySlot() gives it no slot,
            // so a new key goes below all the key lines of the section.
            m_sections[current].insertAt = Offset(line.next);
            addKeySlot(current, line.start);
        }
        at = line.next;
    }
    m_sections.shrink_to_fit();
}

std::optional<std::size_t> IniDocument::findSection(std::string_view name) const
{
    if (m_sectionSlots.empty())
        return std::nullopt;
    name = trim(name);
    const std::uint64_t hash = hashName(name, 0);
    const std::size_t mask = m_sectionSlots.size() - 1;
    // Linear probing stops at a free slot; growth at three quarters full guarantees there is one.
    // Different names can share a chain, so each candidate's name is compared.
    for (std::size_t slot = hash & mask; m_sectionSlots[slot]; slot = (slot + 1) & mask) {
        const std::size_t index = m_sectionSlots[slot] - 1;
        if (sameName(lineAt(m_sections[index].header).name, name))
            return index;
    }
    return std::nullopt;
}

std::optional<std::size_t> IniDocument::findKey(std::size_t section, std::string_view key) const
{
    if (m_keySlots.empty())
        return std::nullopt;
    key = trim(key);
    const Section& range = m_sections[section];
    const std::uint64_t hash = hashName(key, section + 1);
    const std::size_t mask = m_keySlots.size() - 1;
    for (std::size_t slot = hash & mask; m_keySlots[slot]; slot = (slot + 1) & mask) {
        const std::size_t start = m_keySlots[slot] - 1;
        // The table is shared by all sections. The range test drops keys of other sections before
        // their lines are parsed.
        if (start > range.header && start < range.end && sameName(lineAt(start).name, key))
            return start;
    }
    return std::nullopt;
}

namespace {

void putSlot(std::vector<std::uint32_t>& slots, std::uint64_t hash, std::size_t entry)
{
    // The mask works only for a power-of-two size. The caller makes sure that a slot is free and
    // that the entry is not in the table yet.
    const std::size_t mask = slots.size() - 1;
    std::size_t slot = hash & mask;
    while (slots[slot])
        slot = (slot + 1) & mask;
    slots[slot] = std::uint32_t(entry);
}

} // namespace

void IniDocument::addSectionSlot(std::size_t section)
{
    // The new section is already counted here, so with 8 slots (limit 6) the sixth one doubles the
    // table to 16. Old entries must be placed again because the mask has changed.
    if (m_sectionSlots.size() / 4 * 3 < m_sections.size() + 1) {
        std::vector<Offset> grown(m_sectionSlots.size() * 2, 0);
        m_sectionSlots.swap(grown);
        for (const Offset entry : grown) {
            if (entry)
                putSlot(
                    m_sectionSlots, hashName(lineAt(m_sections[entry - 1].header).name, 0), entry);
        }
    }
    putSlot(m_sectionSlots, hashName(lineAt(m_sections[section].header).name, 0), section + 1);
}

bool IniDocument::addKeySlot(std::size_t section, std::size_t lineStart)
{
    const std::string_view name = lineAt(lineStart).name;
    // The section's end is still the end of the text while it is being read, so earlier keys pass
    // the range test in findKey(). The first line of a name keeps the slot.
    if (findKey(section, name))
        return false;
    if (m_keySlots.size() / 4 * 3 < m_keyCount + 1) {
        // Each old entry goes back under the section it lies in.
        std::vector<Offset> grown(m_keySlots.size() * 2, 0);
        m_keySlots.swap(grown);
        for (const Offset entry : grown) {
            if (!entry)
                continue;
            const std::size_t start = entry - 1;
            // Sections are listed in file order, so their headers are sorted. With headers at 0,
            // 40 and 90, a key line at 52 gives index 2 as the first header behind it, hence owner
            // 1. This holds because keys under a repeated header have no slot.
            const auto after = std::upper_bound(m_sections.begin(), m_sections.end(), start,
                [](std::size_t at, const Section& s) { return at < s.header; });
            const std::size_t owner = std::size_t(after - m_sections.begin()) - 1;
            putSlot(m_keySlots, hashName(lineAt(start).name, owner + 1), entry);
        }
    }
    putSlot(m_keySlots, hashName(name, section + 1), lineStart + 1);
    ++m_keyCount;
    return true;
}

std::optional<std::string> IniDocument::Value(std::string_view section, std::string_view key) const
{
    const std::optional<std::size_t> s = findSection(section);
    if (!s)
        return std::nullopt;
    const std::optional<std::size_t> line = findKey(*s, key);
    if (!line)
        return std::nullopt;
    return std::string(unquote(lineAt(*line).value));
}

std::vector<std::string> IniDocument::SectionNames() const
{
    std::vector<std::string> names;
    for (const Section& s : m_sections)
        names.emplace_back(lineAt(s.header).name);
    return names;
}

std::vector<std::string> IniDocument::KeyNames(std::string_view section) const
{
    std::vector<std::string> names;
    const std::optional<std::size_t> s = findSection(section);
    if (!s)
        return names;
    for (std::size_t at = lineAt(m_sections[*s].header).next; at < m_sections[*s].end;) {
        const Line line = lineAt(at);
        // A repeated key is left out, because findKey() answers with the start of the first line
        // of that name.
        if (line.kind == Line::Kind::Key && findKey(*s, line.name) == line.start)
            names.emplace_back(line.name);
        at = line.next;
    }
    return names;
}

namespace {

// Replaces `count` bytes at `at`. A text that grows is built anew at its
// exact size: growing it in place could reserve twice the size of a large
// file.
void splice(std::string& text, std::size_t at, std::size_t count, std::string_view with)
{
    if (with.size() <= count) {
        text.replace(at, count, with);
        return;
    }
    std::string grown;
    grown.reserve(text.size() - count + with.size());
    grown.append(text, 0, at).append(with).append(text, at + count);
    text.swap(grown);
}

} // namespace

void IniDocument::insertLines(std::size_t at, std::string lines)
{
    // The line before may have been the file's last, without a line end.
    if (at == m_text.size() && at > m_bodyStart && m_text.back() != '\n')
        lines.insert(0, m_eol);
    splice(m_text, at, 0, lines);
}

void IniDocument::changed()
{
    ++m_changes;
    reindex();
}

bool IniDocument::SetValue(std::string_view section, std::string_view key, std::string_view value)
{
    section = trim(section);
    key = trim(key);
    // Each refused form would read back as something else: a leading ';' as a comment, a leading
    // '[' as a header, an '=' in the key as an earlier split, a ']' as an earlier end of the
    // section name.
    if (key.empty() || key.front() == ';' || key.front() == '['
        || key.find('=') != std::string_view::npos || section.find(']') != std::string_view::npos
        || hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value))
        return false;
    if (m_text.size() > kMaxIndexedSize)
        return false;

    if (const std::optional<std::size_t> s = findSection(section)) {
        if (const std::optional<std::size_t> found = findKey(*s, key)) {
            // Keep the key as written and the blanks after '='.
            const Line line = lineAt(*found);
            const std::size_t eq = m_text.find('=', line.start);
            // For "a =  x" the '=' is at 2 and the value starts at 5. With an empty value the
            // search runs into the line end, a later line or npos, and the minimum brings it back
            // to the end of this line.
            const std::size_t start
                = std::min(m_text.find_first_not_of(" \t", eq + 1), line.textEnd);
            // The comparison takes the text as written, with quotes and trailing blanks. An equal
            // value returns before changed(), so ChangeCount() stays as it was.
            if (std::string_view(m_text).substr(start, line.textEnd - start) == value)
                return true;
            splice(m_text, start, line.textEnd - start, value);
        } else {
            insertLines(
                m_sections[*s].insertAt, std::string(key).append("=").append(value).append(m_eol));
        }
    } else {
        std::string lines;
        if (m_text.size() > m_bodyStart) {
            // The last line: the one the final line end closes, if any.
            const std::size_t end = m_text.back() == '\n' ? m_text.size() - 1 : m_text.size();
            // In "[a]\nk=1\n" the final line end is at 7, the one before it at 3, so the last line
            // starts at 4. It is not blank, so an empty line is put before the new header; a text
            // already ending in an empty line gets no second one.
            const std::size_t before
                = end > m_bodyStart ? m_text.rfind('\n', end - 1) : std::string::npos;
            const std::size_t start
                = before == std::string::npos || before < m_bodyStart ? m_bodyStart : before + 1;
            if (lineAt(start).kind != Line::Kind::Blank)
                lines = m_eol;
        }
        lines.append("[").append(section).append("]").append(m_eol);
        lines.append(key).append("=").append(value).append(m_eol);
        insertLines(m_text.size(), std::move(lines));
    }
    changed();
    return true;
}

// Kept lines slide down over removed ones in a single pass. `kept` never passes the line being
// read, so unread lines stay intact, and `doomed` sees a line before its bytes move. Both bounds
// must be line starts or the end of the text.
template <class Doomed>
bool IniDocument::removeLines(std::size_t from, std::size_t to, Doomed doomed)
{
    std::size_t kept = from;
    bool removed = false;
    for (std::size_t at = from; at < to;) {
        const Line line = lineAt(at);
        const std::size_t length = line.next - line.start;
        if (doomed(line)) {
            removed = true;
        } else {
            if (kept != line.start)
                std::memmove(m_text.data() + kept, m_text.data() + line.start, length);
            kept += length;
        }
        at = line.next;
    }
    // The bytes from `kept` to `to` are leftovers of lines already moved or removed. When nothing
    // was picked, `kept` equals `to` and no byte has moved.
    if (removed)
        m_text.erase(kept, to - kept);
    return removed;
}

bool IniDocument::DeleteKey(std::string_view section, std::string_view key)
{
    const std::optional<std::size_t> s = findSection(section);
    if (!s)
        return false;
    key = trim(key);
    const Section range = m_sections[*s];
    // Repeated lines of the key go as well; otherwise the second one would become the value that
    // is read.
    if (!removeLines(range.header, range.end, [&](const Line& line) {
            return line.kind == Line::Kind::Key && sameName(line.name, key);
        }))
        return false;
    changed();
    return true;
}

bool IniDocument::DeleteSection(std::string_view section)
{
    section = trim(section);
    // A section goes from its header to the next header.
    bool doomed = false;
    // The whole text is scanned because repeated sections are not in the index. `doomed` carries
    // over from one line to the next and changes only at a header, so lines before the first
    // header stay.
    if (!removeLines(m_bodyStart, m_text.size(), [&](const Line& line) {
            if (line.kind == Line::Kind::Section)
                doomed = sameName(line.name, section);
            return doomed;
        }))
        return false;
    changed();
    return true;
}
