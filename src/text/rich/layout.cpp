// Line layout of paragraphs: measuring runs, breaking lines (also around
// obstacles), placing segments, and drawing them, also turned.
#include "text/rich/layout.h"

#include "text/rich/rect_list.h"
#include "text/rich/utf8.h"

#include <QChar>
#include <QFont>
#include <QFontMetrics>
#include <QList>
#include <QString>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>
#include <numbers>

using richtext::ByteOffset;
using richtext::CharSlice;

namespace {

// Only this one character parts words for line breaking, justification and the skipping of blanks;
// a tab or a no-break space counts as part of a word.
constexpr char kBlank = ' ';

// Selects the format's font for the life of the guard.
class FontScope {
public:
    FontScope(CDC& dc, const CTCharFormat& format, int zoom, int escapement = 0,
        int* offset = nullptr, const char* face = nullptr)
        : m_dc(dc)
    {
        // The given face replaces the format's own after ToLogFont has filled the structure. The
        // name is cleared first and at most LF_FACESIZE - 1 bytes are copied, so it stays
        // zero-terminated even when cut.
        LOGFONT lf {};
        format.ToLogFont(lf, zoom, offset, escapement);
        if (face) {
            std::fill(std::begin(lf.lfFaceName), std::end(lf.lfFaceName), '\0');
            std::copy_n(
                face, std::min<std::size_t>(std::strlen(face), LF_FACESIZE - 1), lf.lfFaceName);
        }
        m_font.CreateFontIndirect(&lf);
        m_old = m_dc.SelectObject(&m_font);
    }
    // The old font goes back before m_font is destroyed, since a GDI font must not be deleted
    // while a device context still has it selected.
    ~FontScope() { m_dc.SelectObject(m_old); }
    FontScope(const FontScope&) = delete;
    FontScope& operator=(const FontScope&) = delete;

private:
    CDC& m_dc;
    CFont m_font;
    CFont* m_old = nullptr;
};

// One entry per character, not per byte, so that indexes agree with run lengths and caret
// positions: "é a" is four bytes and gives false, true, false.
std::vector<bool> BlanksOf(std::string_view text)
{
    std::vector<bool> blanks;
    for (char c : text)
        if (!richtext::IsContinuationByte(c))
            blanks.push_back(c == kBlank);
    return blanks;
}

// Calls f(run, first character of the part, its length) for each run part
// of characters start..start+count-1.
template <class F> void ForEachRunPart(const CTParagraph& p, int start, int count, F f)
{
    int runStart = 0;
    const int end = start + count;
    for (int i = 0; i < p.LeafCount() && runStart < end; ++i) {
        CTTextLeaf* run = p.Leaf(i);
        // Both ends count from the paragraph's start, not the run's. With runs of 3 and 5
        // characters, start 2 and count 4 give (first run, 2, 1) and (second run, 3, 3). Runs
        // without a share are passed over, and f ends the walk by returning false.
        const int from = std::max(start, runStart), to = std::min(end, runStart + run->m_nLength);
        runStart += run->m_nLength;
        if (to > from && !f(run, from, to - from))
            return;
    }
}

// Turns a point about the origin as the text is turned.
CSize Rotate(int x, int y, int angle)
{
    // Angles are tenths of a degree, counter-clockwise on a y axis that grows downwards: at 900
    // the point (10, 0) becomes (0, -10), straight up. Unturned text skips the floating-point
    // work. Adding 0.5 before floor rounds to the nearest pixel for negative values too.
    if (angle == 0 || angle == 3600)
        return CSize(x, y);
    const double theta = angle * std::numbers::pi / 1800;
    const double c = std::cos(theta), s = std::sin(theta);
    return CSize(int(std::floor(x * c + y * s + 0.5)), int(std::floor(y * c - x * s + 0.5)));
}

// Draws characters with the advances the extents give, so that the glyphs
// sit where the caret and the highlight expect them.
void DrawPiece(CDC& dc, CPoint at, std::string_view chars, const int* advances)
{
    // ExtTextOut gets one advance per byte here, while the advances come one per character. The
    // lead byte carries the whole advance and continuation bytes get 0, so a two-byte character 7
    // wide becomes 7, 0.
    std::vector<int> dx(chars.size(), 0);
    for (std::size_t i = 0, c = 0; i < chars.size(); ++i)
        if (!richtext::IsContinuationByte(chars[i]))
            dx[i] = advances[c++];
    dc.ExtTextOut(at.x, at.y, 0, nullptr, chars.data(), UINT(chars.size()), dx.data());
}

} // namespace

CSize MeasureText(int zoom, CDC& dc, std::string_view chars, const CTCharFormat& format)
{
    FontScope font(dc, format, zoom);
    SIZE size {};
    // With no pointer for the fitting count, the maximum extent of 0 is ignored and the whole text
    // is measured.
    dc.GetTextExtentExPoint(chars.data(), int(chars.size()), 0, nullptr, nullptr, &size);
    TEXTMETRIC tm;
    dc.GetTextMetrics(&tm);
    return CSize(size.cx, size.cy - tm.tmInternalLeading);
}

// Returns how many leading characters fit into maxExtent. The extents are running totals: entry i
// is the distance from the text's start to the right edge of character i. Ascent, descent and the
// format's vertical offset come back as well, because the caller needs them to place the run on a
// base line.
int FitText(int zoom, CDC& dc, std::string_view chars, int maxExtent, const CTCharFormat& format,
    std::vector<int>& extents, CSize& size, TEXTMETRIC& tm, int& offset)
{
    offset = 0;
    FontScope font(dc, format, zoom, 0, &offset);
    // There are never more characters than bytes, so this is room enough. Afterwards the list is
    // cut to the fitting characters but keeps one entry when nothing fits.
    extents.assign(chars.size() + 1, 0);
    int fit = 0;
    SIZE whole {};
    dc.GetTextExtentExPoint(
        chars.data(), int(chars.size()), maxExtent, &fit, extents.data(), &whole);
    extents.resize(std::size_t(std::max(fit, 1)));
    dc.GetTextMetrics(&tm);
    size = CSize(fit > 0 ? extents[std::size_t(fit - 1)] : 0, whole.cy - tm.tmInternalLeading);
    return fit;
}

// ---- Measuring and placing ----

CSize CTParagraph::MeasureRange(int zoom, CDC& dc, int start, int count) const
{
    // Each run is measured in its own font: widths add up, and the height is that of the tallest
    // run. An empty range gives 0 by 0.
    CSize size;
    ForEachRunPart(*this, start, count, [&](CTTextLeaf* run, int from, int n) {
        CSize part = MeasureText(zoom, dc, CharSlice(m_text, from, n), run->Format());
        size.cx += part.cx;
        size.cy = std::max(size.cy, part.cy);
        return true;
    });
    return size;
}

int CTParagraph::FitRange(int zoom, CDC& dc, int start, int count, int maxExtent, CSize& size) const
{
    // Without lists PlaceRange only measures: it stores no line or segment and returns the number
    // of characters that fit.
    return PlaceRange(zoom, dc, start, count, maxExtent, 0, 0, nullptr, nullptr, 0, size);
}

// Places one line's characters, one segment per run part, and returns how many fitted, which may
// be fewer than count. BreakLine has chosen the range beforehand; nothing here looks for word
// ends. `size` receives the width, including justification, and the height, by which the caller
// moves down.
int CTParagraph::PlaceRange(int zoom, CDC& dc, int start, int count, int maxExtent, int x, int y,
    CTLineList* lines, CTSegmentList* segments, int justify, CSize& size) const
{
    CTLineInfo* line = nullptr;
    if (segments && lines) {
        // The line is added before it is known whether anything fits, so it can end up without
        // segments. The list holds pointers to lines, so the address kept in the segments stays
        // valid while the list grows.
        lines->push_back(std::make_unique<CTLineInfo>(x, y));
        line = lines->back().get();
    }
    // The line's own blanks: every line of a long paragraph passes here.
    const std::vector<bool> blanks = BlanksOf(richtext::CharSlice(m_text, start, count));
    auto isBlank = [&](int i) {
        i -= start;
        return i >= 0 && i < int(blanks.size()) && blanks[std::size_t(i)];
    };

    // Justification: the extra pixels go to the blanks before the trailing ones.
    int end = start + count;
    int innerEnd = end;
    while (innerEnd > start && isBlank(innerEnd - 1))
        --innerEnd;
    int blankCount = 0;
    for (int i = start; i < innerEnd; ++i)
        blankCount += isBlank(i) ? 1 : 0;
    int share = 0, oddOnes = 0, served = 0;
    if (justify > 0 && blankCount > 0) {
        // The remainder goes to the first blanks, one pixel each: 7 pixels over 3 blanks give 3,
        // 2, 2. `served` counts across runs, so this holds for the line as a whole, not for each
        // run.
        share = justify / blankCount;
        oddOnes = justify % blankCount;
    } else {
        // Zero turns off the widening loop below for lines that are not justified or have no inner
        // blank.
        blankCount = 0;
    }

    int placed = 0, width = 0, height = 0, descent = 0;
    ForEachRunPart(*this, start, count, [&](CTTextLeaf* run, int from, int n) {
        std::vector<int> extents;
        CSize part;
        TEXTMETRIC tm {};
        int offset = 0;
        const int fit = FitText(zoom, dc, CharSlice(m_text, from, n), maxExtent - width,
            run->Format(), extents, part, tm, offset);
        if (fit <= 0)
            return false;
        std::vector<std::pair<int, int>> gaps;
        for (int i = 0; i < fit && served < blankCount; ++i) {
            if (!isBlank(from + i) || from + i >= innerEnd)
                continue;
            const int extra = share + (served < oddOnes ? 1 : 0);
            ++served;
            // Extents are running totals, so widening a blank moves its own right edge and that of
            // every later character in the run. The gap remembers the blank's column in the
            // segment, where Draw will split the text.
            for (int k = i; k < fit; ++k)
                extents[std::size_t(k)] += extra;
            gaps.emplace_back(i, extra);
            part.cx += extra;
        }
        if (line) {
            auto segment = std::make_unique<CTLineSegment>();
            segment->m_pLeaf = run;
            segment->m_pLine = line;
            segment->m_tm = tm;
            segment->m_nOffset = offset;
            segment->m_gaps = std::move(gaps);
            segment->m_nStart = from;
            segment->m_nEnd = from + fit;
            segment->m_rect = CRect(x, y, x + part.cx, y + part.cy);
            segment->m_extents = std::move(extents);
            segments->push_back(std::move(segment));
        }
        x += part.cx;
        placed += fit;

        descent = std::max(descent, int(tm.tmDescent));
        // Draw subtracts the offset from the base line, so a negative one lowers the run and needs
        // more room below: descent 3 with offset -4 makes 7.
        if (offset < 0) {
            descent -= offset;
            height -= offset;
        } else if (offset > 0) {
            // A raised run needs its ascent on top of the offset: descent 3, offset 5, ascent 12
            // and no external leading ask for a line at least 20 high.
            height = std::max(height, int(descent + offset + tm.tmAscent + tm.tmExternalLeading));
        }
        width += part.cx;
        height = std::max(height, int(part.cy));
        // A run that fits only in part ends the line; going on would place later characters after
        // a hole.
        return fit == n;
    });
    size = CSize(width, height);
    if (line) {
        line->m_size = size;
        line->m_nDescent = descent;
    }
    return placed;
}

// A Symbol font that keeps its glyphs under the symbol encoding only (URW's,
// which Ghostscript brings) draws nothing for U+2022.
const char* BulletFace()
{
    // The font is asked once, at the first call, and the answer holds for the rest of the process.
    static const bool symbolHasBullet = QFontMetrics(QFont(kBulletFace)).inFontUcs4(0x2022);
    return symbolHasBullet ? kBulletFace : "sans-serif";
}

int CTParagraph::BulletWidth(CDC& dc, int zoom) const
{
    // dxOffset is in 1440ths of an inch: 360 at 96 dpi is 24 pixels. The product is taken in 64
    // bits so that a large offset cannot overflow. A bullet glyph wider than this wins, so it does
    // not run into the text.
    const int reserved = int(std::int64_t(m_pParaFormat->dxOffset) * GetScreenDpi() / 1440);
    if (m_children.empty())
        return reserved;
    CTCharFormat bullet = Leaf(0)->Format();
    bullet.SetFaceName(BulletFace());
    return std::max(reserved, int(MeasureText(zoom, dc, kBulletText, bullet).cx));
}

// ---- Word breaks and line runs ----

bool IsWordBreakChar(char32_t code)
{
    // In ASCII, white space and all of ispunct count, including signs such as + and $. Beyond it
    // only Unicode punctuation does, so neither a no-break space nor the euro sign is a break.
    // BreakLine does not use this test; lines break at spaces.
    if (code < 128)
        return std::isspace(int(code)) || std::ispunct(int(code));
    return QChar::isPunct(code);
}

bool IsWordBreakChar(std::string_view character)
{
    if (character.empty())
        return false;
    // The cast keeps a byte above 127 from turning negative and then into a huge code.
    if (character.size() == 1)
        return IsWordBreakChar(char32_t(static_cast<unsigned char>(character[0])));
    const QList<uint> codes
        = QString::fromUtf8(character.data(), qsizetype(character.size())).toUcs4();
    return codes.size() == 1 && IsWordBreakChar(char32_t(codes.front()));
}

// Gives side-by-side lines, which start at the same y, one base line and one height: heights 14
// and 20 with descents 3 and 5 become 20 and 5 for both. A single line or a range outside the list
// is left alone.
void EqualizeLineRun(CTLineList& lines, int first, int count)
{
    if (count <= 1 || first < 0 || std::size_t(first) + std::size_t(count) > lines.size())
        return;
    int descent = 0, height = 0;
    for (int i = first; i < first + count; ++i) {
        descent = std::max(descent, lines[std::size_t(i)]->m_nDescent);
        height = std::max(height, int(lines[std::size_t(i)]->m_size.cy));
    }
    for (int i = first; i < first + count; ++i) {
        lines[std::size_t(i)]->m_nDescent = descent;
        lines[std::size_t(i)]->m_size.cy = height;
    }
}

// ---- Breaking lines ----

int CTParagraph::BreakLine(int zoom, CDC& dc, const std::vector<bool>& blanks, int start, int width,
    bool cutWords, int& tallest) const
{
    const int length = int(blanks.size());
    auto measure = [&](int from, int to) {
        CSize s = MeasureRange(zoom, dc, from, to - from);
        tallest = std::max(tallest, int(s.cy));
        return s;
    };
    // Whole words while they fit.
    int candidate = start, pos = start;
    bool reachedEnd = false;
    for (;;) {
        candidate = pos;
        while (pos < length && !blanks[std::size_t(pos)])
            ++pos;
        if (pos < length)
            ++pos; // the blank after the word
        if (pos >= length) {
            reachedEnd = true;
            break;
        }
        if (measure(start, pos - 1).cx >= width)
            break;
    }
    // Blanks at the break stay out of the line, so they do not shift right-aligned or centred
    // text; the caller skips them before the next line. With 10-pixel characters and width 65, "aa
    // bbb cc dd" has its candidate at 7 and ends at 6.
    int end = candidate;
    while (end > start && blanks[std::size_t(end - 1)])
        --end;
    // Blanks alone make no word: a line of leading blanks and a word too
    // long for it is cut like any over-long word.
    if (reachedEnd || end == start)
        end = pos;

    // Deals with the paragraph's last words and with a first word that is too long. "abcdefgh" at
    // 10 pixels a character and width 35 has 3 characters fitting and no blank to go back to: it
    // ends at 3 with cutWords, otherwise at 0, which leaves the word for a wider place.
    if (end > start && measure(start, end).cx > width) {
        CSize fitted;
        const int fit = FitRange(zoom, dc, start, end - start, width, fitted);
        if (fit < end - start) {
            int blank = start + fit - 1;
            while (blank > start && !blanks[std::size_t(blank)])
                --blank;
            if (blank > start)
                end = blank; // before the last blank that still fits
            else if (cutWords)
                end = start + fit;
            else
                end = start;
        }
    }
    return end;
}

void CTParagraph::LayoutEmpty(
    CTLineList& lines, CTSegmentList& segments, CDC& dc, CRect& rect, int left, int zoom) const
{
    if (m_children.empty())
        return;
    CTTextLeaf* run = Leaf(0);
    std::vector<int> extents;
    CSize size;
    TEXTMETRIC tm {};
    int offset = 0;
    FitText(
        zoom, dc, std::string_view(&kBlank, 1), INT_MAX, run->Format(), extents, size, tm, offset);
    auto line = std::make_unique<CTLineInfo>(left, rect.top);
    int descent = int(tm.tmDescent), height = 0;
    if (offset < 0) {
        descent -= offset;
        height -= offset;
    } else if (offset > 0) {
        height = std::max(height, int(descent + offset + tm.tmAscent + tm.tmExternalLeading));
    }
    height = std::max(height, int(size.cy));
    line->m_size = CSize(size.cx, height);
    line->m_nDescent = descent;

    auto segment = std::make_unique<CTLineSegment>();
    segment->m_pLeaf = run;
    segment->m_pLine = line.get();
    segment->m_tm = tm;
    segment->m_nOffset = offset;
    segment->m_bFirstLine = 1;
    segment->m_rect = CRect(left, rect.top, left + size.cx, rect.top + size.cy);
    rect.top += height;
    lines.push_back(std::move(line));
    segments.push_back(std::move(segment));
}

// Lines are laid out upright whatever the angle; CTLineSegment::Draw turns each piece of text when
// it draws.
void CTParagraph::Layout(CTLineList& lines, CTSegmentList& segments, CDC& dc, CRect& rect,
    const CTRectList* obstacles, int zoom, int /*angle: drawing only*/)
{
    LayoutLines(lines, segments, dc, rect, obstacles, zoom);
}

// `rect.top` is input and output: it comes back as the paragraph's lower edge, where the next
// paragraph can start.
void CTParagraph::LayoutLines(CTLineList& lines, CTSegmentList& segments, CDC& dc, CRect& rect,
    const CTRectList* obstacles, int zoom) const
{
    const int fullWidth = rect.Width();
    int bullet = 0;
    // The upper bound is kept at 0 or more because std::clamp is undefined when its bounds are
    // reversed, as a rectangle of negative width would make them.
    if (m_pParaFormat->HasBulletBits())
        bullet = std::clamp(BulletWidth(dc, zoom), 0, std::max(fullWidth, 0));
    if (IsEmpty()) {
        LayoutEmpty(lines, segments, dc, rect, rect.left + bullet, zoom);
        return;
    }
    if (obstacles && !obstacles->IsEmpty()) {
        LayoutAroundObstacles(lines, segments, dc, rect, *obstacles, zoom, bullet);
        return;
    }
    const std::vector<bool> blanks = BlanksOf(m_text);
    const int length = int(blanks.size());
    int y = rect.top, pos = 0;
    for (bool first = true; pos < length; first = false) {
        // Blanks left over from the previous break are dropped, while those that open the
        // paragraph are kept as typed.
        if (!first)
            while (pos < length && blanks[std::size_t(pos)])
                ++pos;
        if (pos >= length)
            break;
        // The first line starts after the bullet and is that much narrower.
        const int left = rect.left + (first ? bullet : 0);
        const int width = rect.right - left;
        int tallest = 0;
        const int end = BreakLine(zoom, dc, blanks, pos, width, true, tallest);
        // Not even one character fits the width. Going on would loop for ever, so the rest of the
        // paragraph gets no lines.
        if (end <= pos)
            break;
        const int lineWidth = int(MeasureRange(zoom, dc, pos, end - pos).cx);
        int x = left, justify = 0;
        switch (m_pParaFormat->wAlignment) {
        case PFA_RIGHT:
            x = rect.right - lineWidth;
            break;
        case PFA_CENTER:
            x = (left + rect.right - lineWidth) / 2;
            break;
        case PFA_JUSTIFY:
            // The paragraph's last line keeps its natural width.
            if (end < length)
                justify = width - lineWidth;
            break;
        }
        const std::size_t firstSegment = segments.size();
        CSize placedSize;
        const int placed = PlaceRange(
            zoom, dc, pos, end - pos, width, x, y, &lines, &segments, justify, placedSize);
        if (first && segments.size() > firstSegment)
            segments[firstSegment]->m_bFirstLine = 1;
        y += placedSize.cy;
        if (placed <= 0)
            break;
        pos += placed;
    }
    rect.top = y;
}

// Works down in bands. A band is as high as its text, and each free span between the obstacles
// takes one line of it, left to right in the order GetFreeSpans gives. A band is settled only when
// nothing in it is taller than the height its spans were computed for.
void CTParagraph::LayoutAroundObstacles(CTLineList& lines, CTSegmentList& segments, CDC& dc,
    CRect& rect, const CTRectList& obstacles, int zoom, int bullet) const
{
    const std::vector<bool> blanks = BlanksOf(m_text);
    const int length = int(blanks.size());
    const int fullWidth = rect.Width();
    // Far enough that no layout of a sane box gets there; obstacles reaching
    // further would only push the text out of any number range.
    constexpr int kLowest = INT_MAX / 4;
    int y = rect.top, pos = 0;
    bool firstLine = true, stop = false;
    while (!stop && pos < length && y < kLowest) {
        int h = int(MeasureRange(zoom, dc, pos, 1).cy);
        bool restart = true;
        const std::size_t bandLines = lines.size(), bandSegments = segments.size();
        int bandPos = pos;
        while (restart) {
            restart = false;
            // Throw away what this band placed before it grew taller.
            segments.resize(bandSegments);
            lines.resize(bandLines);
            bandPos = pos;
            bool bandFirst = firstLine;
            CRect bounds = rect;
            bounds.left += firstLine ? bullet : 0;
            CTRectList spans;
            obstacles.GetFreeSpans(y, h, bounds, spans);
            for (const CRect& span : spans.Rects()) {
                if (!bandFirst)
                    while (bandPos < length && blanks[std::size_t(bandPos)])
                        ++bandPos;
                if (bandPos >= length)
                    break;
                const int width = span.Width();
                if (width <= 0)
                    continue;
                int tallest = 0;
                const int end
                    = BreakLine(zoom, dc, blanks, bandPos, width, width >= fullWidth, tallest);
                // A taller band may meet other obstacles, so its spans no longer hold: if h was 12
                // and a run measures 18, the band starts over at 18. As h only grows, the restarts
                // come to an end. `pos` is untouched until then.
                if (tallest > h) {
                    h = tallest;
                    restart = true;
                    break;
                }
                // Words are cut only in a span as wide as the box. A narrower one may take
                // nothing, and the next span, or a band further down, gets the word.
                if (end <= bandPos) {
                    if (width >= fullWidth) {
                        stop = true; // not even one character fits the box
                        break;
                    }
                    continue;
                }
                const int lineWidth = int(MeasureRange(zoom, dc, bandPos, end - bandPos).cx);
                int x = span.left, justify = 0;
                switch (m_pParaFormat->wAlignment) {
                case PFA_RIGHT:
                    x = span.right - lineWidth;
                    break;
                case PFA_CENTER:
                    x = (span.left + span.right - lineWidth) / 2;
                    break;
                case PFA_JUSTIFY:
                    if (end < length)
                        justify = width - lineWidth;
                    break;
                }
                const std::size_t firstSegment = segments.size();
                CSize placedSize;
                const int placed = PlaceRange(zoom, dc, bandPos, end - bandPos, width, x, y, &lines,
                    &segments, justify, placedSize);
                // Marks the segment that draws the bullet. It is the first one actually placed,
                // which need not be in the first span.
                if (bandFirst && segments.size() > firstSegment)
                    segments[firstSegment]->m_bFirstLine = 1;
                bandFirst = false;
                if (placed <= 0)
                    break;
                bandPos += placed;
            }
        }
        // After equalizing, all lines of the band have the same height, so the first one's is
        // enough to move down by. When no span took text, `firstLine` stays set, and the bullet
        // indent goes to the next band instead.
        if (lines.size() > bandLines) {
            EqualizeLineRun(lines, int(bandLines), int(lines.size() - bandLines));
            y += lines[bandLines]->m_size.cy;
            firstLine = false;
        } else {
            y += obstacles.ClearanceBelow(y);
        }
        pos = bandPos;
    }
    rect.top = y;
}

// ---- Segments ----

CTParagraph* CTLineSegment::GetParagraph() const
{
    return m_pLeaf ? m_pLeaf->GetParagraph() : nullptr;
}

// Text is placed by its base line, so the device context must align text that way, as
// CTFrame::PrepareDC sets it up. `origin` is the point the text turns about, and segment
// coordinates are relative to it.
void CTLineSegment::Draw(CDC& dc, CPoint origin, int zoom, int angle) const
{
    CTParagraph* paragraph = GetParagraph();
    if (!paragraph || !m_pLine)
        return;
    const CTCharFormat& format = m_pLeaf->Format();
    const int escapement = angle % 3600;
    COLORREF oldColour = dc.GetTextColor();
    {
        FontScope font(dc, format, zoom, escapement);
        if ((format.dwMask & CFM_COLOR) && !(format.dwEffects & CFE_AUTOCOLOR))
            dc.SetTextColor(format.crTextColor);
        const int baseY = m_pLine->BaseLine() - m_nOffset;
        const std::string_view chars = CharSlice(paragraph->Text(), m_nStart, GetLength());
        const int count = GetLength();
        std::vector<int> advances(std::size_t(std::max(count, 0)));
        // Turns running totals back into single advances: extents 7, 15, 20 give 7, 8, 5.
        for (int i = 0; i < count && i < int(m_extents.size()); ++i)
            advances[std::size_t(i)]
                = m_extents[std::size_t(i)] - (i > 0 ? m_extents[std::size_t(i - 1)] : 0);
        // Pieces end at each widened blank; each starts where the extents
        // put it and is placed (turned) on its own.
        int pieceStart = 0;
        auto drawPiece = [&](int pieceEnd) {
            if (pieceEnd <= pieceStart)
                return;
            // Each piece starts from its unturned position, so rounding starts afresh instead of
            // adding up along a turned line. A gap at column 3 ends a piece after character 3, and
            // the next one starts at m_extents[3].
            const int x
                = m_rect.left + (pieceStart > 0 ? m_extents[std::size_t(pieceStart - 1)] : 0);
            CPoint at = origin + Rotate(x, baseY, angle);
            const std::size_t from = ByteOffset(chars, pieceStart);
            const std::size_t to = ByteOffset(chars, pieceEnd);
            DrawPiece(dc, at, chars.substr(from, to - from), advances.data() + pieceStart);
            pieceStart = pieceEnd;
        };
        for (const auto& gap : m_gaps)
            drawPiece(gap.first + 1);
        drawPiece(count);
    }
    // The first font guard has ended, so the bullet can select its own face; the run's colour is
    // still set and the bullet shares it. It is placed back from the segment's left edge, so it
    // follows the text on centred and right-aligned lines.
    if (m_bFirstLine && paragraph->Format().HasBulletBits() && paragraph->Format().dxOffset > 0) {
        FontScope font(dc, format, zoom, escapement, nullptr, BulletFace());
        const int x = m_rect.left - paragraph->BulletWidth(dc, zoom);
        CPoint at = origin + Rotate(x, m_pLine->BaseLine() - m_nOffset, angle);
        dc.TextOut(at.x, at.y, kBulletText.data(), int(kBulletText.size()));
    }
    dc.SetTextColor(oldColour);
}

void CTLineSegment::InvertRange(CDC& dc, CPoint origin, int from, int to) const
{
    if (!m_pLine)
        return;
    // The x just after `column` characters; 0 is the segment's left edge.
    auto edge = [&](int column) {
        if (column <= 0)
            return m_rect.left;
        column = std::min(column, int(m_extents.size()));
        return m_rect.left + m_extents[std::size_t(column - 1)];
    };
    const int left = edge(from);
    // -1 means up to the segment's end, and 0 gives an empty box, which is not drawn. The box
    // takes the line's height, not the segment's, so the highlight is even across runs of
    // different sizes. Inverting the same range again removes it.
    const int right = to == -1 ? m_rect.right : to == 0 ? left : edge(to);
    CRect box(left, m_pLine->m_ptOrigin.y, right, m_pLine->m_ptOrigin.y + m_pLine->m_size.cy);
    box.OffsetRect(origin);
    if (!box.IsRectEmpty())
        dc.InvertRect(&box);
}

CPoint CTLineSegment::CaretPoint(int column) const
{
    column = std::clamp(column, 0, GetLength());
    int x = m_rect.left;
    if (column > 0 && column <= int(m_extents.size()))
        x += m_extents[std::size_t(column - 1)];
    int y = m_rect.top;
    // Stands the caret on the line's base line, moved by the run's offset. A line at 100, 20 high
    // with descent 5, has its base line at 115; a font descent of 3 and a Height() of 14 put the
    // caret's top at 104 and its foot at 118.
    if (m_pLine)
        y = m_pLine->m_ptOrigin.y + m_pLine->m_size.cy - m_pLine->m_nDescent + m_tm.tmDescent
            - Height() - m_nOffset;
    return CPoint(x, y);
}

// `dx` counts from the segment's left edge. The result is the nearest boundary between characters,
// from 0 to the segment's length; points beyond either end give that end.
int CTLineSegment::ColumnAt(int dx) const
{
    const int length = GetLength();
    if (dx <= 0 || length <= 0 || m_extents.empty())
        return 0;
    if (dx >= m_extents[std::size_t(std::min(length, int(m_extents.size())) - 1)])
        return length;
    int previous = 0;
    for (int i = 0; i < length; ++i) {
        const int boundary = m_extents[std::size_t(i)];
        // Halfway goes to the right: with extents 10 and 20, dx 14 gives column 1 and dx 15 gives
        // column 2. The check above made sure that some boundary lies beyond dx, so the loop
        // returns before it runs past the extents.
        if (dx < boundary)
            return dx - previous < boundary - dx ? i : i + 1;
        previous = boundary;
    }
    return length;
}
