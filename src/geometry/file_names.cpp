// File-name and text helpers. Texts are UTF-8: '/', '\' and '.' never occur
// inside a character of several bytes, so searching bytes for them steps
// over such characters as the search must.
#include "geometry/file_names.h"

#include "context/app_context.h"

#include <cstring>

namespace {

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

// The position just after the last folder separator of `text`, or 0.
std::size_t FileNameStart(const char* text, std::size_t length)
{
    for (std::size_t i = length; i > 0; --i)
        if (IsSeparator(text[i - 1]))
            return i;
    return 0;
}

// A dot and at most three characters: an extension in the file's name.
constexpr std::size_t kLongestExtension = 4;

} // namespace

void AppendDefaultExtension(CString& path, const char* extension)
{
    if (path.IsEmpty() || !extension)
        return;
    const char* text = path.GetString();
    const std::size_t length = std::strlen(text);
    const std::size_t name = FileNameStart(text, length);
    const char* dot = std::strrchr(text + name, '.');
    if (dot && std::size_t(text + length - dot) <= kLongestExtension)
        return;
    path += extension;
}

void ExpandProgramPath(CString& path)
{
    ExpandProgramPath(path, GetAppContext().GetProgramDirectory().GetString());
}

void ExpandProgramPath(CString& path, const char* programFolder)
{
    if (path.IsEmpty() || path[0] != '*')
        return;
    // A root folder keeps no separator of its own.
    CString folder = programFolder ? programFolder : "";
    folder.TrimRight("/\\");
    const int rest = path.GetLength() > 1 && IsSeparator(path[1]) ? 2 : 1;
    path = folder + "/" + path.Mid(rest);
}

char* AppendFilterString(char* position, const char* end, const char* text)
{
    if (!position || !end || position >= end)
        return nullptr;
    const std::size_t length = text ? std::strlen(text) : 0;
    // The text, its NUL and the list's closing NUL.
    if (std::size_t(end - position) < length + 2)
        return nullptr;
    if (length > 0)
        std::memcpy(position, text, length + 1);
    else
        *position = '\0';
    position += length + 1;
    *position = '\0';
    return position;
}

void StripPathAndExtension(char* text)
{
    if (!text)
        return;
    const std::size_t length = std::strlen(text);
    const std::size_t name = FileNameStart(text, length);
    std::memmove(text, text + name, length - name + 1);
    if (char* dot = std::strrchr(text, '.'))
        *dot = '\0';
}

void StripPathAndExtension(CString& text)
{
    const int length = text.GetLength();
    char* buffer = text.GetBuffer(length);
    StripPathAndExtension(buffer);
    text.ReleaseBuffer(-1);
}

const char* MatchSuffix(const char* text, const char* suffix, int k)
{
    if (!text || !suffix || k < 0)
        return nullptr;
    const std::size_t length = std::strlen(text);
    // Nothing of the text is left before the skipped characters: the
    // comparison would start before the text.
    if (std::size_t(k) >= length)
        return nullptr;
    std::size_t i = length - std::size_t(k); // one past the text's character to compare
    std::size_t j = std::strlen(suffix); // one past the suffix's character
    while (j > 0 && i > 0 && text[i - 1] == suffix[j - 1]) {
        --i;
        --j;
    }
    return j == 0 ? text + i : nullptr;
}
