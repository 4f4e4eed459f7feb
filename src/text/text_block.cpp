// The rows of a text block.
#include "text/text_block.h"

#include <algorithm>

namespace {

// Turns text into rows for a block or lines for a sign, and sizes a sign to its paper. Both
// splitters read CR LF as one break, but TextBlockRows also cuts long lines and drops an empty
// end, while SignLines keeps it. FitSign works from the line count and the longest line's length,
// which its caller supplies.
void AddPieces(std::vector<std::string>& rows, std::string line)
{
    std::replace(line.begin(), line.end(), '\t', ' ');
    if (line.empty()) {
        rows.emplace_back(" ");
        return;
    }
    std::size_t at = 0;
    while (at < line.size()) {
        std::size_t end = std::min(line.size(), at + kTextBlockPiece);
        // A piece ends before a continuation byte; a piece of nothing but
        // continuation bytes (broken text) is taken whole.
        std::size_t cut = end;
        // With a three-byte character on bytes 199 to 201, the cut moves from 200 back to 199 and
        // the character opens the next row.
        while (
            cut > at && cut < line.size() && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
            --cut;
        if (cut == at)
            cut = end;
        rows.push_back(line.substr(at, cut - at));
        at = cut;
    }
}

} // namespace

std::vector<std::string> TextBlockRows(const std::string& text)
{
    std::vector<std::string> rows;
    if (text.empty())
        return rows;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            AddPieces(rows, line);
            line.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            continue;
        }
        line += c;
    }
    // A break at the end adds no row: "a" and a line feed make one row here, but two lines in
    // SignLines.
    if (!line.empty())
        AddPieces(rows, line);
    return rows;
}

std::vector<std::string> SignLines(const std::string& text)
{
    std::vector<std::string> lines;
    if (text.empty())
        return lines;
    std::string line;
    // Tells a text ending in a break from one ending in characters, as `line` is empty after a
    // break.
    bool brokeLast = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            brokeLast = true;
            continue;
        }
        line += c;
        brokeLast = false;
    }
    if (!line.empty() || brokeLast)
        lines.push_back(line);
    return lines;
}

SignFit FitSign(
    int lines, double gap, double width, double height, double longest, double widthFactor)
{
    SignFit fit;
    if (lines <= 0)
        return fit;
    // Height in units of one line: 3 lines with gap 0.5 make 4 units, so a paper 80 high gives
    // height 20 and step 30.
    const double rows = lines + (lines - 1) * gap;
    fit.height = rows > 0.0 ? height / rows : height / lines;
    fit.step = (gap + 1.0) * fit.height;
    if (!(longest > 0.0) || !(widthFactor > 0.0))
        return fit;
    const double stretch = width / (longest * widthFactor);
    // Too long a line shrinks the letters instead of squeezing them: at 0.5 the height 20 becomes
    // 10, the step 15, and the drop (80 - 40) / 2 = 20.
    if (stretch < 1.0) {
        fit.height *= stretch;
        fit.step = (gap + 1.0) * fit.height;
        fit.drop = (height - rows * fit.height) / 2.0;
        fit.stretch = 1.0;
    } else {
        fit.stretch = stretch;
    }
    return fit;
}
