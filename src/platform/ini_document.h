// An INI file held as its text with an index of its sections and keys, so
// that a change rewrites only the lines it touches and a large file costs
// little more than its own size. Plain C++ with no file access: the profile
// functions and the fuzzer both work on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Names compare without regard to ASCII case and with surrounding blanks
// trimmed; where a section or a key appears twice, the first one counts.
// Lines starting with ';' are comments; keys before the first section and
// lines without '=' are kept but never read. Lines end in LF or CRLF.
// A text of 4 GiB or more is kept but not read.
class IniDocument {
public:
    IniDocument() = default;
    explicit IniDocument(std::string&& text);
    explicit IniDocument(std::string_view text);
    explicit IniDocument(const char* text)
        : IniDocument(std::string_view(text))
    {
    }

    // The file text. A document not changed since parsing gives back exactly
    // the text it was made from.
    const std::string& Text() const { return m_text; }

    // Trimmed, and without one pair of enclosing double or single quotes.
    std::optional<std::string> Value(std::string_view section, std::string_view key) const;
    // Each name once, in file order, spelled as first written.
    std::vector<std::string> SectionNames() const;
    std::vector<std::string> KeyNames(std::string_view section) const;

    // Changes the key's line, or adds the key after the section's last key,
    // or adds the section at the end. false when the names or the value can
    // not be written as one line that reads back as the same names.
    bool SetValue(std::string_view section, std::string_view key, std::string_view value);
    // Both true when something was removed. A section is removed wherever it
    // appears; a key only from the section that is read.
    bool DeleteKey(std::string_view section, std::string_view key);
    bool DeleteSection(std::string_view section);

    // How many edits have changed the text since the document was made, so
    // that a caller can tell an edit that left everything as it was.
    std::size_t ChangeCount() const { return m_changes; }

private:
    using Offset = std::uint32_t;
    // A section as read: the first one of its name. Offsets into the text.
    struct Section {
        Offset header = 0; // start of the header line
        Offset end = 0; // start of the next header line, or the end
        Offset insertAt = 0; // after the last key line, or after the header
    };
    struct Line;

    void reindex();
    Line lineAt(std::size_t start) const;
    std::optional<std::size_t> findSection(std::string_view name) const;
    // Start of the key's line, which counts for the section.
    std::optional<std::size_t> findKey(std::size_t section, std::string_view key) const;
    void addSectionSlot(std::size_t section);
    // false when the section already holds a key of the line's name.
    bool addKeySlot(std::size_t section, std::size_t lineStart);
    // Puts `lines` (each with its line end) in at `at`, ending the line
    // before when it had no line end.
    void insertLines(std::size_t at, std::string lines);
    // Removes the lines of [from, to) that `doomed` picks, moving the rest
    // down in place; false when it picked none (the text is then unchanged).
    template <class Doomed> bool removeLines(std::size_t from, std::size_t to, Doomed doomed);
    void changed();

    std::string m_text;
    std::size_t m_bodyStart = 0; // after a byte-order mark
    std::string m_eol = "\n";
    std::vector<Section> m_sections;
    // Open-addressing tables: a section's index + 1, a key line's start + 1;
    // 0 marks a free slot.
    std::vector<Offset> m_sectionSlots;
    std::vector<Offset> m_keySlots;
    std::size_t m_keyCount = 0;
    std::size_t m_changes = 0;
};
