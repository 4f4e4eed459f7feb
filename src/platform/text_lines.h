// Splitting buffered bytes into text lines, shared by the text readers of
// files and archives.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

// Appends to `line` the bytes of [first, last) up to the first line feed and
// returns how many bytes it consumed (the line feed included). `ended` tells
// whether the line feed was found; a carriage return before it is dropped, so
// CRLF and LF both end a line.
inline std::size_t TakeTextLine(std::string& line, const char* first, const char* last, bool& ended)
{
    const auto* newline = static_cast<const char*>(std::memchr(first, '\n', std::size_t(last - first)));
    ended = newline != nullptr;
    line.append(first, ended ? newline : last);
    if (ended && !line.empty() && line.back() == '\r')
        line.pop_back();
    return std::size_t((ended ? newline + 1 : last) - first);
}
