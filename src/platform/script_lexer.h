// The lexer shared by the small resource scripts (menus, accelerator tables,
// tool bars, dialog templates): words and quoted texts a line, errors that
// name the script and the line.
#pragma once

#include "platform/cstring.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace script {

struct Token {
    std::string text;
    bool quoted = false;
};

// Thrown by the helpers below; the parser turns it into its message.
struct Error {
    std::string message;
};

// What sets the scripts' lines apart. The menus, accelerator tables and tool
// bars separate words by commas too and end a line at a word starting with
// '#'; the dialog templates join styles with '|', a word of its own, and keep
// '#' and ',' as parts of words.
struct Lexing {
    bool commaSeparates = true;
    bool hashComments = true;
    bool pipeTokens = false;
};
inline constexpr Lexing kDialogLexing { false, false, true };

// Splits a line into words and "quoted texts" (escapes \" \\ \n \t), with
// spaces and tabs between them. Throws on a text that is not closed or an
// unknown escape.
std::vector<Token> Tokenize(std::string_view line, Lexing lexing = {});

std::string Upper(std::string_view s);

// A decimal or 0x-hexadecimal number from lo to hi; throws naming `what`.
long Number(const Token& t, const char* what, long lo, long hi);

// The lines of `text` (a trailing '\r' dropped), numbered from 1.
std::vector<std::string_view> Lines(std::string_view text);

// "<kind> <source>, line <n>: <message>"
CString Message(const char* kind, const CString& source, int line, const std::string& message);

// The embedded file `folder`/`name``suffix` (":/tessaly/..."), or nothing.
std::optional<std::string> ReadResource(
    const char* folder, const CString& name, const char* suffix);
// The names (without the suffix) of the embedded files of a folder, sorted.
std::vector<CString> ResourceNames(const char* folder, const char* suffix);

// Shows a script's error (a missing script or a parse error) to the user.
void ShowError(const CString& message);

// The embedded script `folder`/`name``suffix` parsed with `parse`
// (text, source name, error out); a missing script ("<kind> <name> is
// missing.") or a parse error is shown, and the result is then empty.
template <class Parse>
auto Load(const char* kind, const char* folder, const char* name, const char* suffix, Parse parse)
{
    const CString source(name ? name : "");
    CString error;
    using Result = decltype(parse(std::string_view(), source, error));
    const auto text = ReadResource(folder, source, suffix);
    if (!text) {
        error.Format("%s %s is missing.", kind, source.GetString());
        ShowError(error);
        return Result();
    }
    Result result = parse(*text, source, error);
    if (!result)
        ShowError(error);
    return result;
}

} // namespace script
