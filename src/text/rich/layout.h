// Laid-out lines of formatted text: one record per line and one segment per
// run part on a line, with what drawing, the caret, hit tests and the
// selection highlight need.
#pragma once

#include "platform/dc.h"
#include "platform/types.h"
#include "text/rich/tree.h"

#include <string_view>
#include <utility>
#include <vector>

class CTCharFormat;
class CTParagraph;
class CTTextLeaf;

class CTLineInfo {
public:
    CTLineInfo() = default;
    CTLineInfo(int x, int y)
        : m_ptOrigin(x, y)
    {
    }
    int BaseLine() const { return m_ptOrigin.y + m_size.cy - m_nDescent; }

    int m_nDescent = 0; // below the base line
    CPoint m_ptOrigin; // top-left corner
    CSize m_size; // width of the segments, line height
};

// Whether the character `code` ends a word for the caret's word steps: white
// space and punctuation of the 7-bit range, and above it the characters
// Unicode classes as punctuation.
bool IsWordBreakChar(char32_t code);
// The same for one UTF-8 encoded character.
bool IsWordBreakChar(std::string_view character);

// Gives the `count` lines from `first` on (the lines of one text line laid
// out beside each other) their largest descent and height; a run of one line
// keeps its own.
void EqualizeLineRun(CTLineList& lines, int first, int count);

class CTLineSegment {
public:
    int GetLength() const { return m_nEnd - m_nStart; }
    // Draws the characters (and the bullet of a paragraph's first line)
    // relative to `origin`, turned by `angle` tenths of a degree.
    void Draw(CDC& dc, CPoint origin, int zoom, int angle) const;
    // Inverts the highlight of columns from..to (to = -1: to the box's end).
    void InvertRange(CDC& dc, CPoint origin, int from, int to) const;
    // Top of the caret before column `column`.
    CPoint CaretPoint(int column) const;
    int Height() const { return m_rect.Height(); }
    // The column boundary nearest to `dx` pixels from the box's left.
    int ColumnAt(int dx) const;
    CTParagraph* GetParagraph() const;

    CTTextLeaf* m_pLeaf = nullptr;
    CTLineInfo* m_pLine = nullptr;
    TEXTMETRIC m_tm {};
    int m_nOffset = 0; // base-line offset, positive raises
    BYTE m_bFirstLine = 0; // draws the bullet
    std::vector<std::pair<int, int>> m_gaps; // widened blank, extra pixels
    int m_nStart = 0;
    int m_nEnd = 0;
    CRect m_rect;
    std::vector<int> m_extents { 0 }; // right edge of each character
};

// The bullet: the Symbol face's character 0xB7, a middle dot (U+2022 in our
// UTF-8 text).
inline constexpr const char* kBulletFace = "Symbol";
inline constexpr std::string_view kBulletText = "\xE2\x80\xA2";
// The face the bullet is drawn in: Symbol where its font has the bullet, else
// the default sans-serif face, as where no Symbol font is installed.
const char* BulletFace();

// Size of UTF-8 `chars` in the format's font at `zoom`, without the
// internal leading.
CSize MeasureText(int zoom, CDC& dc, std::string_view chars, const CTCharFormat& format);
// How many characters fit `maxExtent`; their extents, size, the font's
// metrics and the base-line offset.
int FitText(int zoom, CDC& dc, std::string_view chars, int maxExtent, const CTCharFormat& format,
    std::vector<int>& extents, CSize& size, TEXTMETRIC& tm, int& offset);
