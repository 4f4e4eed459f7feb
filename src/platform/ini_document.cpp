// Parsing, lookup and line-preserving edits of INI text.
#include "platform/ini_document.h"

#include <algorithm>

namespace {

constexpr std::string_view kBlanks = " \t\r\f\v";
constexpr std::string_view kBom = "\xEF\xBB\xBF";

std::string_view trim(std::string_view s)
{
    std::size_t first = s.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

std::string fold(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

std::string_view unquote(std::string_view s)
{
    if (s.size() >= 2 && s.front() == s.back() && (s.front() == '"' || s.front() == '\''))
        return s.substr(1, s.size() - 2);
    return s;
}

bool hasLineBreak(std::string_view s)
{
    return s.find_first_of("\r\n") != std::string_view::npos;
}

} // namespace

IniDocument::IniDocument(std::string_view text)
{
    if (text.starts_with(kBom)) {
        m_bom = kBom;
        text.remove_prefix(kBom.size());
    }
    bool eolSeen = false;
    while (!text.empty()) {
        Line line;
        std::size_t nl = text.find('\n');
        std::string_view body = text.substr(0, nl);
        if (nl != std::string_view::npos) {
            bool crlf = body.ends_with('\r');
            if (crlf)
                body.remove_suffix(1);
            line.eol = crlf ? "\r\n" : "\n";
            if (!eolSeen)
                m_eol = line.eol;
            eolSeen = true;
            text.remove_prefix(nl + 1);
        } else {
            text = {};
        }
        line.text = body;
        classify(line);
        m_lines.push_back(std::move(line));
    }
    reindex();
}

void IniDocument::classify(Line& line)
{
    std::string_view t = trim(line.text);
    line.name.clear();
    line.value.clear();
    if (t.empty()) {
        line.kind = Kind::Blank;
    } else if (t.front() == ';') {
        line.kind = Kind::Comment;
    } else if (t.front() == '[') {
        line.kind = Kind::Section;
        line.name = trim(t.substr(1, t.find(']') - 1));
    } else if (std::size_t eq = t.find('='); eq != std::string_view::npos) {
        line.kind = Kind::Key;
        line.name = trim(t.substr(0, eq));
        line.value = unquote(trim(t.substr(eq + 1)));
    } else {
        line.kind = Kind::Other;
    }
}

void IniDocument::reindex()
{
    m_sections.clear();
    m_sectionByName.clear();
    Section* current = nullptr;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const Line& line = m_lines[i];
        if (line.kind == Kind::Section) {
            if (current)
                current->end = i;
            current = nullptr;
            if (m_sectionByName.emplace(fold(line.name), m_sections.size()).second) {
                m_sections.push_back({ i, i + 1, i, {}, {} });
                current = &m_sections.back();
            }
        } else if (current && line.kind == Kind::Key) {
            current->lastKey = i;
            if (current->keys.emplace(fold(line.name), i).second)
                current->keyLines.push_back(i);
        }
    }
    if (current)
        current->end = m_lines.size();
}

const IniDocument::Section* IniDocument::findSection(std::string_view name) const
{
    auto it = m_sectionByName.find(fold(trim(name)));
    return it == m_sectionByName.end() ? nullptr : &m_sections[it->second];
}

std::string IniDocument::Text() const
{
    std::string out = m_bom;
    for (const Line& line : m_lines)
        out.append(line.text).append(line.eol);
    return out;
}

std::optional<std::string> IniDocument::Value(std::string_view section, std::string_view key) const
{
    const Section* s = findSection(section);
    if (!s)
        return std::nullopt;
    auto it = s->keys.find(fold(trim(key)));
    if (it == s->keys.end())
        return std::nullopt;
    return m_lines[it->second].value;
}

std::vector<std::string> IniDocument::SectionNames() const
{
    std::vector<std::string> names;
    for (const Section& s : m_sections)
        names.push_back(m_lines[s.header].name);
    return names;
}

std::vector<std::string> IniDocument::KeyNames(std::string_view section) const
{
    std::vector<std::string> names;
    if (const Section* s = findSection(section))
        for (std::size_t i : s->keyLines)
            names.push_back(m_lines[i].name);
    return names;
}

void IniDocument::insertLine(std::size_t at, std::string text)
{
    // The line before may have been the file's last, without a line end.
    if (at > 0 && m_lines[at - 1].eol.empty())
        m_lines[at - 1].eol = m_eol;
    Line line;
    line.text = std::move(text);
    line.eol = m_eol;
    classify(line);
    m_lines.insert(m_lines.begin() + std::ptrdiff_t(at), std::move(line));
}

bool IniDocument::SetValue(std::string_view section, std::string_view key, std::string_view value)
{
    section = trim(section);
    key = trim(key);
    if (key.empty() || key.front() == ';' || key.front() == '['
        || key.find('=') != std::string_view::npos || section.find(']') != std::string_view::npos
        || hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value))
        return false;

    if (const Section* s = findSection(section)) {
        if (auto it = s->keys.find(fold(key)); it != s->keys.end()) {
            // Keep the key as written and the blanks after '='.
            Line& line = m_lines[it->second];
            std::size_t eq = line.text.find('=');
            std::size_t start = line.text.find_first_not_of(" \t", eq + 1);
            line.text.resize(std::min(start, line.text.size()));
            line.text.append(value);
            classify(line);
        } else {
            insertLine(s->lastKey + 1, std::string(key) + "=" + std::string(value));
        }
    } else {
        if (!m_lines.empty() && m_lines.back().kind != Kind::Blank)
            insertLine(m_lines.size(), "");
        insertLine(m_lines.size(), "[" + std::string(section) + "]");
        insertLine(m_lines.size(), std::string(key) + "=" + std::string(value));
    }
    reindex();
    return true;
}

bool IniDocument::DeleteKey(std::string_view section, std::string_view key)
{
    const Section* s = findSection(section);
    if (!s)
        return false;
    std::string folded = fold(trim(key));
    std::size_t before = m_lines.size();
    auto first = m_lines.begin() + std::ptrdiff_t(s->header);
    auto last = m_lines.begin() + std::ptrdiff_t(s->end);
    m_lines.erase(std::remove_if(first, last,
                      [&](const Line& l) { return l.kind == Kind::Key && fold(l.name) == folded; }),
        last);
    reindex();
    return m_lines.size() != before;
}

bool IniDocument::DeleteSection(std::string_view section)
{
    std::string folded = fold(trim(section));
    std::vector<Line> kept;
    bool doomed = false;
    for (Line& line : m_lines) {
        if (line.kind == Kind::Section)
            doomed = fold(line.name) == folded;
        if (!doomed)
            kept.push_back(std::move(line));
    }
    bool removed = kept.size() != m_lines.size();
    m_lines = std::move(kept);
    reindex();
    return removed;
}
