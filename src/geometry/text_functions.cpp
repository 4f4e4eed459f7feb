// Text line reading, blank trimming and line-end cutting.
#include "geometry/text_functions.h"

#include <cstring>

// Bytes go in one at a time until a line feed, the end of the file or a full buffer. A line longer
// than size - 1 bytes comes back in pieces over several calls.
int ReadTextLine(std::FILE* file, char* buffer, int size, int keepNewline)
{
    if (!file || !buffer || size < 2)
        return 0;
    int length = 0;
    while (length < size - 1) {
        int c = std::getc(file);
        if (c == EOF)
            break;
        // The byte after a CR must be read to recognise a pair. If it is no LF it is pushed back,
        // and the lone CR stays in the line as data.
        if (c == '\r') {
            const int next = std::getc(file);
            if (next == '\n')
                c = '\n';
            else if (next != EOF)
                std::ungetc(next, file);
        }
        buffer[length++] = char(c);
        if (c == '\n')
            break;
    }
    buffer[length] = '\0';
    if (length == 0)
        return 0;
    if (!keepNewline) {
        if (char* newline = std::strchr(buffer, '\n'))
            *newline = '\0';
    }
    return 1;
}

void TrimBlanks(char* text)
{
    if (!text)
        return;
    std::size_t start = 0;
    while (text[start] == ' ')
        ++start;
    std::size_t length = std::strlen(text + start);
    // Source and target overlap, hence memmove; the extra byte carries the terminator along.
    std::memmove(text, text + start, length + 1);
    while (length > 0 && text[length - 1] == ' ')
        text[--length] = '\0';
}

int IsNotSpaceOrNak(int code)
{
    // Masking drops the high bit, so 0xA0 counts as a space too.
    const int low = code & 0x7F;
    return (low == 0x15 || low == 0x20) ? 0 : 1;
}

namespace {

bool IsLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

} // namespace

int TrimTextLineEnd(char* text, int length)
{
    if (!text || length < 0)
        return 0;
    const std::size_t room = std::size_t(length) + 1;
    int joins = 0;
    for (;;) {
        const std::size_t n = strnlen(text, room);
        // Comparing as signed keeps a length of 0 working: the limit is then -1, not a huge
        // unsigned number.
        if (long(n) >= long(length) - 1) {
            text[length] = '\0';
            break;
        }
        if (n > 0 && IsLineEnd(text[n - 1])) {
            text[n - 1] = '\0';
            break;
        }
        if (joins == 2)
            return 2;
        ++joins;
        // Overwriting the terminator makes the next strnlen run on into the piece behind it.
        text[n] = '\x14';
    }
    const std::size_t n = std::strlen(text);
    if (n > 0 && IsLineEnd(text[n - 1]))
        text[n - 1] = '\0';
    return joins;
}
