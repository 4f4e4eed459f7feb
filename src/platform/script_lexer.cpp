// Lexing and loading of the small resource scripts.
#include "platform/script_lexer.h"

#include "platform/cstring_qt.h"
#include "platform/resources.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <charconv>

namespace script {

// Reads small resource scripts and cuts them into lines and tokens, with helpers for numbers,
// error texts and embedded files. Load fetches a script through ReadResource and hands its text to
// a parser, which can walk it with Lines and Tokenize. Tokenize and Number throw an Error that
// holds just the complaint; Message adds the script's name and line. Lines returns views into the
// caller's text, so that text must outlive them.
std::vector<Token> Tokenize(std::string_view line, Lexing lexing)
{
    const auto separates
        = [&](char c) { return c == ' ' || c == '\t' || (c == ',' && lexing.commaSeparates); };
    // A quote ends a word even without a space: ab"cd" gives the word ab and the text cd. '#' is
    // not among the ends, so a#b stays one word and a comment begins only where a token could
    // start.
    const auto endsWord
        = [&](char c) { return separates(c) || c == '"' || (c == '|' && lexing.pipeTokens); };
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (separates(c)) {
            ++i;
            continue;
        }
        if (c == '#' && lexing.hashComments)
            break;
        if (c == '|' && lexing.pipeTokens) {
            tokens.push_back({ "|", false });
            ++i;
            continue;
        }
        if (c == '"') {
            // Marked as quoted from the start, so that "" still gives a token and Number can
            // refuse a text such as "12".
            Token t { "", true };
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char d = line[i++];
                if (d == '"') {
                    closed = true;
                    break;
                }
                if (d != '\\') {
                    t.text += d;
                    continue;
                }
                // A backslash at the very end has nothing to escape; leaving here with closed
                // still false reports the text as not closed instead of reading past the line.
                if (i == line.size())
                    break;
                switch (line[i++]) {
                case 'n':
                    t.text += '\n';
                    break;
                case 't':
                    t.text += '\t';
                    break;
                case '"':
                    t.text += '"';
                    break;
                case '\\':
                    t.text += '\\';
                    break;
                default:
                    throw Error { "unknown escape in a text" };
                }
            }
            if (!closed)
                throw Error { "a text is not closed with \"" };
            tokens.push_back(std::move(t));
            continue;
        }
        // The character at i is no separator, quote or pipe token here, so the word has at least
        // one character and the outer loop moves on.
        std::size_t end = i;
        while (end < line.size() && !endsWord(line[end]))
            ++end;
        tokens.push_back({ std::string(line.substr(i, end - i)), false });
        i = end;
    }
    return tokens;
}

// Changes ASCII letters only, whatever the locale; the bytes of other characters stay as they are.
std::string Upper(std::string_view s)
{
    std::string u(s);
    std::transform(u.begin(), u.end(), u.begin(),
        [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; });
    return u;
}

// Takes off the sign, then the 0x prefix, which from_chars does not accept itself, and puts the
// sign back before the range test: -0x10 gives -16. Both lo and hi are allowed values.
long Number(const Token& t, const char* what, long lo, long hi)
{
    if (t.quoted)
        throw Error { std::string(what) + " must be a number" };
    std::string_view s = t.text;
    bool negative = false;
    if (s.starts_with('-')) {
        negative = true;
        s.remove_prefix(1);
    }
    int base = 10;
    if (s.starts_with("0x") || s.starts_with("0X")) {
        base = 16;
        s.remove_prefix(2);
    }
    long value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, base);
    // The comparison with the end refuses trailing characters: 12px stops at the p. A value too
    // large for a long fails through ec.
    if (s.empty() || ec != std::errc() || end != s.data() + s.size())
        throw Error { std::string(what) + " must be a number, not \"" + t.text + "\"" };
    if (negative)
        value = -value;
    if (value < lo || value > hi)
        throw Error { std::string(what) + " is out of range" };
    return value;
}

// Empty lines are kept, so that index plus one is the line number for Message. A final line break
// adds no line: "a\n\nb\n" gives a, an empty line and b.
std::vector<std::string_view> Lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        lines.push_back(line);
        if (nl == std::string_view::npos)
            break;
        text.remove_prefix(nl + 1);
    }
    return lines;
}

CString Message(const char* kind, const CString& source, int line, const std::string& message)
{
    CString text;
    text.Format("%s %s, line %d: %s", kind, source.GetString(), line, message.c_str());
    return text;
}

std::optional<std::string> ReadResource(const char* folder, const CString& name, const char* suffix)
{
    QFile file(QString(folder) + '/' + ToQString(name) + suffix);
    // An empty name is refused before opening, or the bare suffix would be taken for a file name.
    // An empty file is not a missing one: it gives an empty string.
    if (name.IsEmpty() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

std::vector<CString> ResourceNames(const char* folder, const char* suffix)
{
    std::vector<CString> names;
    const QString pattern = QString("*") + suffix;
    // Counted in bytes but cut off in QString characters, so the suffix has to be plain ASCII.
    const int cut = int(std::char_traits<char>::length(suffix));
    for (const QString& f : QDir(folder).entryList({ pattern }, QDir::Files))
        names.push_back(FromQString(f.chopped(cut)));
    std::sort(names.begin(), names.end());
    return names;
}

void ShowError(const CString& message)
{
    AfxMessageBox(message, MB_OK | MB_ICONSTOP);
}

} // namespace script
