// Character positions in UTF-8 text: the paragraph text is UTF-8, and every
// position, run length and extent counts characters, not bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace richtext {

constexpr bool IsContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Number of characters: every byte that does not continue a character
// starts one.
inline int CharCount(std::string_view text)
{
    int n = 0;
    for (char c : text)
        n += IsContinuationByte(c) ? 0 : 1;
    return n;
}

// Byte offset of character `index` (clamped to 0 and the end). Layout asks
// this for every piece of a paragraph, so whole words of eight bytes are
// counted at once while the character lies beyond them.
inline std::size_t ByteOffset(std::string_view text, int index)
{
    if (index <= 0)
        return 0;
    constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
    int seen = 0;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + i, 8);
        // A continuation byte has its top bit set and the next one clear;
        // the multiplication adds up the eight flags in the top byte.
        const std::uint64_t flags = (word & ~(word << 1) & kHighBits) >> 7;
        const int starts = 8 - int((flags * 0x0101010101010101ULL) >> 56);
        if (seen + starts > index)
            break;
        seen += starts;
    }
    for (; i < text.size(); ++i) {
        if (IsContinuationByte(text[i]))
            continue;
        if (seen == index)
            return i;
        ++seen;
    }
    return text.size();
}

// Characters start .. start + count - 1 of `text`.
inline std::string_view CharSlice(std::string_view text, int start, int count)
{
    std::size_t from = ByteOffset(text, start);
    std::size_t to = from + ByteOffset(text.substr(from), count);
    return text.substr(from, to - from);
}

// Character `index` (empty past the end).
inline std::string_view CharAt(std::string_view text, int index)
{
    return CharSlice(text, index, 1);
}

// `text` with every byte that is not part of a well-formed character
// replaced by U+FFFD, so that counting characters and drawing them agree.
std::string ValidUtf8(std::string_view text);

} // namespace richtext
