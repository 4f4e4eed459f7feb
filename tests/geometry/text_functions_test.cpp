// Reading and trimming text lines, type-code sets and the standard colours.
#include "geometry/standard_colors.h"
#include "geometry/text_functions.h"
#include "geometry/type_codes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A temporary file holding the bytes, read from the start.
struct TextFile {
    // tmpfile opens a binary update stream, so the CR and LF bytes of a test reach the reader
    // exactly as written on every platform.
    explicit TextFile(const std::string& bytes)
        : file(std::tmpfile())
    {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        // An update stream needs a repositioning call between writing and reading. Without it the
        // read would be undefined, and it would not begin at the first byte.
        std::rewind(file);
    }
    ~TextFile() { std::fclose(file); }
    // Copies are off because two objects holding the same stream would both close it.
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;
    std::FILE* file;
};

// Calls ReadTextLine until it returns 0 and keeps the text each successful call left in the
// buffer. The tests can then compare a whole file as one list, including how it was split.
std::vector<std::string> ReadAll(const std::string& bytes, int size, int keepNewline)
{
    TextFile text(bytes);
    std::vector<std::string> lines;
    // The vector has at least one element, so data() is usable even for a size of 0. The reader is
    // still told the size the caller gave.
    std::vector<char> buffer(std::max(size, 1));
    while (ReadTextLine(text.file, buffer.data(), size, keepNewline))
        lines.emplace_back(buffer.data());
    return lines;
}

using Lines = std::vector<std::string>;

} // namespace

TEST(ReadTextLine, ReadsLinesTakingCrLfAsOneLineEnd)
{
    const std::string bytes = "first\r\nsecond\n\nlast";
    // The empty third line counts as a successful read, so an empty string must not be taken for
    // the end of the file. The last line is returned although no newline ends it.
    EXPECT_EQ(ReadAll(bytes, 260, 0), (Lines { "first", "second", "", "last" }));
    // With newlines kept, CR LF comes back as a single \n, and "last" gets none added.
    EXPECT_EQ(ReadAll(bytes, 260, 1), (Lines { "first\n", "second\n", "\n", "last" }));
    EXPECT_EQ(ReadAll("a\rb\n", 260, 1), (Lines { "a\rb\n" })); // a lone CR stays
}

TEST(ReadTextLine, SplitsLinesLongerThanTheBuffer)
{
    // A size of 4 holds three characters and the NUL. The seven letters come back as "abc" and
    // "def", then "g\n" closes the line, and "hi\n" just fits.
    EXPECT_EQ(ReadAll("abcdefg\nhi\n", 4, 1), (Lines { "abc", "def", "g\n", "hi\n" }));
    // A size of 1 has room for the NUL alone, so the first call must return 0. Returning an empty
    // piece instead would keep the loop in ReadAll running forever.
    EXPECT_EQ(ReadAll("abc\n", 1, 0), Lines {});
    EXPECT_EQ(ReadTextLine(nullptr, nullptr, 10, 0), 0);
}

TEST(TrimBlanks, RemovesSpacesAtBothEndsOnly)
{
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        { "  ab c  ", "ab c" },
        { "   ", "" },
        { "", "" },
        { "\tx ", "\tx" },
        { "x", "x" },
    };
    for (const Case& c : cases) {
        // Trimming works in place, so each literal is copied to writable memory. The longest case
        // needs eight characters and its NUL.
        char buffer[16];
        std::strcpy(buffer, c.text);
        TrimBlanks(buffer);
        EXPECT_STREQ(buffer, c.expected) << '"' << c.text << '"';
    }
}

TEST(IsNotSpaceOrNak, LooksAtTheLowSevenBits)
{
    struct Case {
        // With the eighth bit dropped, 0x95 becomes 0x15 and 0xA0 becomes 0x20, so both give 0.
        // Tab and NUL are neither of the two codes and give 1.
        int code, expected;
    } cases[] = { { 0x41, 1 }, { 0x20, 0 }, { 0x15, 0 }, { 0x95, 0 }, { 0xA0, 0 }, { 0x09, 1 },
        { 0x00, 1 } };
    for (const Case& c : cases)
        EXPECT_EQ(IsNotSpaceOrNak(c.code), c.expected) << c.code;
}

TEST(TrimTextLineEnd, CutsTheLineEndOrJoinsTheNextPiece)
{
    // The byte strings are built with an explicit length because a std::string made from a plain
    // literal would stop at its first NUL.
    struct Case {
        const char* what;
        std::string bytes; // the buffer's content, NULs included
        int length;
        // A joined NUL becomes the character \x14. The literals are split after it because a hex
        // escape takes in every hex digit that follows, so "\x14cd" would be read as one escape.
        const char* expected;
        int joins;
    } cases[] = {
        { "CR LF", std::string("ab\r\n\0", 5), 10, "ab", 0 },
        { "LF", std::string("ab\n\0", 4), 10, "ab", 0 },
        { "joined once", std::string("ab\0cd\n\0", 7), 10,
            "ab\x14"
            "cd",
            1 },
        { "joined twice", std::string("a\0b\0c\n\0", 7), 10,
            "a\x14"
            "b\x14"
            "c",
            2 },
        { "gives up after two", std::string("a\0b\0c\0d\n\0", 9), 10,
            "a\x14"
            "b\x14"
            "c",
            2 },
        { "full buffer", std::string("abc\r\0", 5), 5, "abc", 0 },
        { "full buffer ending in LF", std::string("abc\n", 4), 4, "abc", 0 },
        { "no terminator at all", std::string("abcd", 4), 3, "abc", 0 },
    };
    for (const Case& c : cases) {
        std::vector<char> buffer(c.bytes.begin(), c.bytes.end());
        // Everything past the case's bytes is filled with z, up to one character beyond length. A
        // line end that was not cut, or a missing terminator, then shows up as extra text in the
        // comparison.
        buffer.resize(std::size_t(c.length) + 1, 'z');
        EXPECT_EQ(TrimTextLineEnd(buffer.data(), c.length), c.joins) << c.what;
        // strnlen stops at the end of the vector, so an unterminated result fails the comparison
        // and is not read past the buffer.
        EXPECT_EQ(std::string(buffer.data(), strnlen(buffer.data(), buffer.size())), c.expected)
            << c.what;
    }
}

TEST(TypeCodes, SetMembership)
{
    struct Case {
        // The codes sit in pairs on both sides of an edge of a set, such as 73 and 74, 81 and 82,
        // or 100 and 101. Codes 17, 90 and 203 are text-bearing without being in the
        // text-or-dimension set.
        int code, path, textBearing, textOrDimension;
    } cases[] = {
        { 1, 1, 0, 0 },
        { 3, 0, 1, 1 },
        { 16, 1, 0, 0 },
        { 17, 0, 1, 0 },
        { 73, 0, 0, 0 },
        { 74, 0, 1, 1 },
        { 81, 0, 1, 1 },
        { 82, 0, 0, 0 },
        { 90, 0, 1, 0 },
        { 91, 1, 0, 0 },
        { 92, 0, 0, 0 },
        { 100, 0, 0, 0 },
        { 101, 1, 0, 0 },
        { 116, 1, 0, 0 },
        { 191, 1, 0, 0 },
        { 103, 0, 0, 0 },
        { 203, 0, 1, 0 },
        { 0, 0, 0, 0 },
        { -99, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsPathEntityType(c.code), c.path) << c.code;
        EXPECT_EQ(IsTextBearingType(c.code), c.textBearing) << c.code;
        EXPECT_EQ(IsTextOrDimensionType(c.code), c.textOrDimension) << c.code;
    }
}

TEST(StandardColors, NearestIndexByDistanceInRgb)
{
    // numpy: argmin of squared RGB distance to the sixteen colours, 0 read as 1
    struct Case {
        // The top byte takes no part in the distance: the last case sets it to 2 and still gives
        // 10, as RGB(250, 5, 5) does. That colour is 25 + 25 + 25 = 75 from pure red.
        COLORREF color;
        int expected;
    } cases[] = {
        { RGB(0, 0, 0), 1 },
        { RGB(250, 5, 5), 10 },
        { RGB(255, 255, 255), 1 },
        { RGB(130, 126, 2), 5 },
        { RGB(190, 190, 190), 9 },
        { RGB(100, 100, 100), 8 },
        { RGB(0, 0, 200), 12 },
        { RGB(10, 10, 10), 1 },
        { RGB(60, 0, 70), 4 },
        { RGB(200, 230, 40), 13 },
        { 0x02000000u | RGB(250, 5, 5), 10 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(NearestStandardColorIndex(c.color), c.expected) << std::hex << c.color;
}

TEST(StandardColors, IndicesWrapAndNegativeIsBlack)
{
    struct Case {
        // Indices wrap at sixteen, so 17 gives the white of index 1. A negative index does not
        // wrap: -3 gives the black of index 0.
        int index;
        COLORREF expected;
    } cases[] = {
        { 0, 0x02000000u },
        { 1, 0x02FFFFFFu },
        { 2, 0x02000080u },
        { 10, 0x020000FFu },
        { 12, 0x02FF0000u },
        { 15, 0x02FF00FFu },
        { 17, 0x02FFFFFFu },
        { -3, 0x02000000u },
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetStandardColor(c.index), c.expected) << c.index;
}
