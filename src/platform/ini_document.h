// An INI file held line by line, so that a change rewrites only the lines it
// touches. Plain C++ with no file access: the profile functions and the
// fuzzer both work on it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Names compare without regard to ASCII case and with surrounding blanks
// trimmed; where a section or a key appears twice, the first one counts.
// Lines starting with ';' are comments; keys before the first section and
// lines without '=' are kept but never read.
class IniDocument {
public:
    IniDocument() = default;
    explicit IniDocument(std::string_view text);

    // The file text. A document not changed since parsing gives back exactly
    // the text it was made from.
    std::string Text() const;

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

private:
    enum class Kind { Blank, Comment, Section, Key, Other };
    struct Line {
        std::string text;
        std::string eol;
        Kind kind = Kind::Other;
        std::string name;
        std::string value;
    };
    struct Section {
        std::size_t header = 0;
        std::size_t end = 0;
        std::size_t lastKey = 0; // the header when the section has no keys
        std::vector<std::size_t> keyLines;
        std::unordered_map<std::string, std::size_t> keys;
    };

    static void classify(Line& line);
    void reindex();
    const Section* findSection(std::string_view name) const;
    void insertLine(std::size_t at, std::string text);

    std::string m_bom;
    std::string m_eol = "\n";
    std::vector<Line> m_lines;
    std::vector<Section> m_sections;
    std::unordered_map<std::string, std::size_t> m_sectionByName;
};
