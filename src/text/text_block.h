// The rows of a text block: each line of the text on rows of its own, a
// line longer than a piece continuing on the rows below.
#pragma once

#include <string>
#include <vector>

// The most bytes of one row.
inline constexpr std::size_t kTextBlockPiece = 200;

// The rows of `text`: lines end at CR (an LF after it is skipped) or a
// lone LF; a tab reads as a blank; an empty line is one blank (it takes
// its row and makes nothing); a line is cut into pieces of at most 200
// bytes, never inside a UTF-8 character.
std::vector<std::string> TextBlockRows(const std::string& text);

// Whether a row makes nothing (the blank of an empty line).
inline bool IsBlankTextBlockRow(const std::string& row)
{
    return row == " ";
}

// The lines of a sign: cut at CR LF, a lone CR or a lone LF; a break at the
// end leaves an empty last line.
std::vector<std::string> SignLines(const std::string& text);

// How a sign of `lines` lines fills a paper `width` x `height`: the text
// height and line step that fill the height with gaps of `gap` heights,
// the common stretch that makes the longest line (`longest` long at that
// height, letters `widthFactor` wide) span the width, and, when that line
// is too long even unstretched, the smaller height with the block dropped
// to the middle of the paper. A width factor of 0 or lines of no length
// stretch nothing.
struct SignFit {
    double height = 0.0;
    double step = 0.0;
    double stretch = 1.0;
    double drop = 0.0;
};
SignFit FitSign(
    int lines, double gap, double width, double height, double longest, double widthFactor);

// The measure of the text block last outlined by the rubber band: its width
// and height, what it was measured from (the text and the settings that
// size it) and the point count it was measured for. While the count is the
// same (and above 0) and the text and settings are, the band only places
// the kept measure at the new points. A command start forgets it (count 0).
struct TextBlockOutlineCache {
    int count = 0;
    std::string measuredFrom;
    double width = 0.0;
    double height = 0.0;
};
TextBlockOutlineCache& GetTextBlockCache();
void SetTextBlockCacheCount(int count);
bool IsTextBlockCacheValid(int count);
