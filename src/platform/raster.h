// The pixel rules behind the device context: which device pixels a line,
// figure or fill covers, and how covered pixels are painted with a mix mode.
// Private to the drawing layer.
#pragma once

#include "platform/gdi_data.h"

#include <QPolygonF>
#include <QRect>
#include <QRegion>

#include <algorithm>

#include <cstdint>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

class QPainterPath;

namespace gdi {

// Rows of pixels of a 32- or 24-bit image, possibly stored bottom row first.
struct Surface {
    enum class Kind { Xrgb32, Rgb888, Bgr888 };

    uchar* top = nullptr; // first byte of the picture's top row
    qsizetype stride = 0; // bytes from one row of the picture to the next below
    int width = 0;
    int height = 0;
    Kind kind = Kind::Xrgb32;
    bool mono = false; // a monochrome bitmap: only black and white
    // Every 32-bit pixel is opaque (a Format_RGB32 image): a copy within the
    // surface need not make its pixels opaque again.
    bool opaque = false;

    bool IsValid() const { return top != nullptr; }
    QRect Rect() const { return QRect(0, 0, width, height); }
    COLORREF Get(int x, int y) const;
    void Put(int x, int y, COLORREF color);
};

// The surface of an image, or an invalid one for formats we do not draw on.
Surface SurfaceOf(QImage& image);
Surface SurfaceOf(BitmapData& bitmap);

// Coverage of one drawing call. Each pixel is painted at most once, by the
// strongest of what covers it.
enum Cover : std::uint8_t { kNone = 0, kBrush = 1, kGap = 2, kPen = 3 };

// Runs of covered pixels within a box, kept as row spans: the cost follows
// the pixels covered, not the box.
class Mask {
public:
    struct Run {
        int y, first, last; // first..last inclusive
        Cover cover;
    };

    explicit Mask(QRect box);
    ~Mask();
    Mask(const Mask&) = default;
    Mask(Mask&&) noexcept = default;
    Mask& operator=(const Mask&) = default;
    Mask& operator=(Mask&&) noexcept = default;

    QRect Box() const { return m_box; }
    bool IsEmpty() const { return m_box.isEmpty(); }
    void Set(int x, int y, Cover cover);
    void SetSpan(int y, int x0, int x1, Cover cover); // x0..x1 inclusive

    // Calls `run(y, first, last, cover)` for disjoint runs, row by row from
    // the top and left to right within a row; where runs overlap the
    // strongest cover wins. With `layered`, a row whose runs overlap is
    // given as it stands, weakest cover first: for a painter whose result
    // does not depend on the pixel below, that paints the same.
    template <class F> void ForEachRun(F&& run, bool layered = false) const;

private:
    // Sorts the runs by row, then by first pixel.
    void Sort() const;
    void SortByRows(std::size_t rows) const;
    static void Resolve(
        const Run* begin, const Run* end, std::vector<Run>& out, std::vector<std::uint8_t>& row);

    QRect m_box;
    mutable std::vector<Run> m_runs;
    // Where each stretch of runs in (row, first pixel) order starts after
    // the first: a figure's fill and its outline each come in order.
    mutable std::vector<std::size_t> m_breaks;
};

// A clip as rows of disjoint spans, built once per clip change.
class ClipSpans {
public:
    ClipSpans() = default;
    explicit ClipSpans(const QRegion& region);

    QRect Box() const { return m_box; }
    bool IsEmpty() const { return m_box.isEmpty(); }
    bool IsRect() const { return m_rect; }
    bool Contains(int x, int y) const { return m_box.contains(x, y) && ContainsWithinBox(x, y); }
    // The same for a pixel known to lie in Box().
    bool ContainsWithinBox(int x, int y) const
    {
        if (m_rect)
            return true;
        auto [begin, end] = m_rows[std::size_t(y - m_box.top())];
        for (std::uint32_t i = begin; i < end && m_spans[i].first <= x; ++i)
            if (x <= m_spans[i].second)
                return true;
        return false;
    }
    // Calls `span(first, last)` for the parts of first..last in row y.
    template <class F> void ForEachSpan(int y, int first, int last, F&& span) const;
    // Whether every pixel of `box` (not empty) lies in the clip.
    bool Holds(const QRect& box) const;

private:
    QRect m_box;
    bool m_rect = false;
    std::vector<std::pair<int, int>> m_spans;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_rows; // [begin, end) per row of the box
};

// Builds a region row by row (rows in increasing order, runs in any order).
class RegionBuilder {
public:
    void Add(int y, int first, int last); // first..last inclusive
    QRegion Finish();

private:
    void EndRow();
    void FlushBand();

    bool m_started = false;
    int m_row = 0;
    int m_bandTop = 0;
    int m_bandBottom = 0;
    std::vector<std::pair<int, int>> m_runs;
    std::vector<std::pair<int, int>> m_band;
    std::vector<std::pair<int, int>> m_merged; // the row in hand, kept from row to row
    std::vector<QRect> m_rects;
};

// Regions are built within this box, so that a huge shape cannot take
// unbounded time.
QRect RegionLimit();
// NULLREGION, SIMPLEREGION or COMPLEXREGION.
int RegionType(const QRegion& region);

// Calls `span` for each run of pixels within `box` whose centres lie inside
// the polygons (corner coordinates: pixel (x, y) has its centre at x + 0.5,
// y + 0.5), row by row from the top.
using SpanSink = std::function<void(int y, int first, int last)>;
void ScanPolygons(
    const std::vector<QPolygonF>& polygons, bool winding, const QRect& box, const SpanSink& span);
void FillPolygons(
    Mask& mask, const std::vector<QPolygonF>& polygons, bool winding, Cover cover = kBrush);

// A rectangle with elliptic corners (corner coordinates, normalised), which
// is also a plain rectangle (no corners) and an ellipse (corners the size
// of the box). Each row holds one run of pixels.
struct RoundBox {
    double left = 0, top = 0, right = 0, bottom = 0;
    double cornerWidth = 0, cornerHeight = 0;

    // The run of row y as first..last; false when the row is empty.
    bool Row(int y, int& first, int& last) const;
    QRect Bounds() const;
};

void FillRoundBox(Mask& mask, const RoundBox& box, Cover cover = kBrush);
// The pixels of the filled box that touch a pixel outside it (4-neighbours):
// a thin, closed outline lying just inside the box.
std::vector<QPoint> RoundBoxOutline(const RoundBox& box, const QRect& within);

// Dash pattern of a thin pen, in pixels along the line's major axis.
struct LineStyle {
    std::vector<int> dashes; // on, off, on, off...; empty for solid
    int position = 0; // pixels of the pattern already used
    bool opaqueGaps = false; // gaps painted with the background colour

    int Period() const;
    Cover CoverAt(int step) const;
};

// The thin line from a to b without its last pixel (with it when
// `includeEnd`), in device pixels; the style position advances.
void PlotLine(Mask& mask, QPoint a, QPoint b, LineStyle& style, bool includeEnd = false);

// The outline of a wide pen along `path` (pixel-centre coordinates).
struct WideStroke {
    double width = 1;
    UINT endCap = PS_ENDCAP_ROUND;
    UINT join = PS_JOIN_ROUND;
    std::vector<double> dashes; // in pen widths; empty for solid
};
QPainterPath StrokeOutline(const QPainterPath& path, const WideStroke& stroke);
void StrokePath(Mask& mask, const QPainterPath& path, const WideStroke& stroke);

// Colours used to paint covered pixels.
struct Ink {
    int rop2 = 13; // R2_COPYPEN
    COLORREF pen = 0; // kPen
    COLORREF background = 0; // kGap, and the gaps of hatches when opaque
    bool opaque = false; // whether kGap and hatch gaps are painted
    const BrushData* brush = nullptr; // kBrush
    COLORREF textColor = 0; // monochrome patterns' black pixels
    QPoint brushOrigin;

    // The brush's colour at device pixel (x, y); false when it leaves the
    // pixel alone.
    bool BrushAt(int x, int y, COLORREF& color) const;
};

// Paints the covered pixels of `mask` that lie in `clip`.
void Paint(Surface& surface, const Mask& mask, const ClipSpans& clip, const Ink& ink);
// Whether a mix mode gives each pixel a result that does not depend on what
// the pixel held. Covers painted with such a mix one after the other,
// weakest first, end as one mask of them painted once would.
bool MixIgnoresTarget(int rop2);
// Paints the pixels of `box` whose centres lie inside the polygons, those
// within `clip`, with `cover`: what Paint does with a mask holding only that
// fill, without building one (the fill's runs come row by row and disjoint).
void PaintPolygons(Surface& surface, const std::vector<QPolygonF>& polygons, bool winding,
    const QRect& box, const ClipSpans& clip, const Ink& ink, Cover cover = kBrush);
// Paints every pixel of `rect` that lies in `clip` with `cover`: what Paint
// does with a mask holding the rectangle, without building one. Rectangle
// fills come by the hundred thousand (a gradient's rows), so they skip the
// mask, its sort and its region.
void PaintRect(Surface& surface, const QRect& rect, const ClipSpans& clip, const Ink& ink,
    Cover cover = kBrush);
// PaintRect for each rectangle with its cover, in order, from one painter:
// a small outlined rectangle (a handle) is five pieces, and setting up the
// mix for each cost more than painting it.
void PaintRects(Surface& surface, const QRect* rects, const Cover* covers, std::size_t count,
    const ClipSpans& clip, const Ink& ink);
// Paints rectangle i with a solid brush of colour i in the ink's mix, in
// order: what PaintRect does for each, painted from one call.
void PaintSolidRects(Surface& surface, const QRect* rects, const COLORREF* colors,
    std::size_t count, const ClipSpans& clip, const Ink& ink);
// How a one-to-one mapping takes a rectangle's edges to the device: each
// moved by the offset, then held within -limit..limit.
struct MovedEdges {
    std::int64_t dx = 0, dy = 0;
    std::int64_t limit = std::numeric_limits<int>::max();
};
// PaintSolidRects for rectangles in logical units (either way round, right
// and bottom edges outside) taken to the device as `move` says, each
// straight to its rows with no device rectangles in between, where colours
// are stored outright: a plain 32-bit surface, a clip of one rectangle and
// R2_COPYPEN (and a picture within the limit). False, painting nothing,
// elsewhere.
bool StoreSolidRects(Surface& surface, const RECT* rects, const MovedEdges& move,
    const COLORREF* colors, std::size_t count, const ClipSpans& clip, const Ink& ink);
// The rectangle `outer` (inclusive device bounds) outlined one pixel wide
// with the ink's pen and, when `fill`, filled inside with its brush: what
// PaintRects does with the frame's five pieces, each row stored at once
// where colours are stored outright (as for StoreSolidRects) and the brush
// is solid. False, painting nothing, elsewhere.
bool StoreFramedRect(
    Surface& surface, const QRect& outer, bool fill, const ClipSpans& clip, const Ink& ink);

// How a thin line's pen and gap pixels mix with the surface: worked out
// once for an ink, so that a context drawing many lines with the same pen
// and mix keeps it from one line to the next.
struct LineInk {
    struct Mix {
        COLORREF zero = 0, one = 0; // the result over a black and a white pixel
        QRgb nativeZero = 0, nativeOne = 0; // the same as a 32-bit surface stores them
    };
    Mix pen, gap;
    bool paintGaps = false;

    LineInk() = default;
    LineInk(const Ink& ink, bool mono);
    // Whether painting a pen pixel a second time leaves it as the first time did.
    bool Idempotent() const { return (pen.zero & ~pen.one & 0xFFFFFF) == 0; }
};

// Plots thin lines straight onto a surface, with the pixels PlotLine
// covers. A pixel reached twice is painted twice, so callers use it only
// where that cannot happen or cannot show (see Idempotent).
class LinePlotter {
public:
    LinePlotter(Surface& surface, const ClipSpans& clip, const Ink& ink);
    LinePlotter(Surface& surface, const ClipSpans& clip, const LineInk& ink);
    // The same with `box`, the part of the surface's rectangle the clip's
    // box covers, worked out by the caller (a context keeps it from one
    // line to the next).
    LinePlotter(Surface& surface, const ClipSpans& clip, const QRect& box, const LineInk& ink)
        : m_surface(surface)
        , m_clip(clip)
        , m_box(box)
        , m_ink(ink)
    {
    }

    bool Idempotent() const { return m_ink.Idempotent(); }
    void Plot(QPoint a, QPoint b, LineStyle& style, bool includeEnd = false);

private:
    // A solid line whose pixels all lie in the clip's box, the clip a
    // rectangle: no pixel is tested on the way.
    void PlotInside(QPoint a, QPoint b, bool includeEnd);
    // A line along one row: the clip's spans of the row walked, no pixel
    // tested against the clip (a solid pen fills them).
    void PlotRow(QPoint a, QPoint b, LineStyle& style, bool includeEnd);

    Surface& m_surface;
    const ClipSpans& m_clip;
    QRect m_box;
    LineInk m_ink;
};

// rop2 of pen colour p over destination d (24 bits).
COLORREF MixRop2(int rop2, COLORREF p, COLORREF d);
// Ternary raster operation (the code's middle byte) of pattern, source and
// destination (24 bits).
COLORREF MixRop3(DWORD rop, COLORREF p, COLORREF s, COLORREF d);
// Whether a ternary raster operation reads the source, or the pattern.
bool RopUsesSource(DWORD rop);
bool RopUsesPattern(DWORD rop);

// Black or white, as a monochrome surface stores `color`.
COLORREF ToMono(COLORREF color);

// Inline: a figure's fill sets its spans through here, one call per row.
inline void Mask::SetSpan(int y, int x0, int x1, Cover cover)
{
    if (y < m_box.top() || y > m_box.bottom() || cover == kNone)
        return;
    x0 = std::max(x0, m_box.left());
    x1 = std::min(x1, m_box.right());
    if (x0 > x1)
        return;
    if (!m_runs.empty()) {
        const Run& last = m_runs.back();
        if (last.y > y || (last.y == y && last.first > x0))
            m_breaks.push_back(m_runs.size());
    }
    m_runs.push_back({ y, x0, x1, cover });
}

template <class F> void Mask::ForEachRun(F&& run, bool layered) const
{
    Sort();
    std::vector<Run> resolved;
    std::vector<std::uint8_t> scratch;
    for (std::size_t i = 0, n = m_runs.size(); i < n;) {
        std::size_t j = i + 1;
        bool overlaps = false;
        int reach = m_runs[i].last;
        unsigned covers = 1u << m_runs[i].cover; // which covers the row holds
        for (; j < n && m_runs[j].y == m_runs[i].y; ++j) {
            overlaps = overlaps || m_runs[j].first <= reach;
            reach = std::max(reach, m_runs[j].last);
            covers |= 1u << m_runs[j].cover;
        }
        if (!overlaps) {
            for (std::size_t k = i; k < j; ++k)
                run(m_runs[k].y, m_runs[k].first, m_runs[k].last, m_runs[k].cover);
        } else if (layered) {
            for (Cover c : { kBrush, kGap, kPen }) {
                if (!(covers & (1u << c)))
                    continue;
                for (std::size_t k = i; k < j; ++k)
                    if (m_runs[k].cover == c)
                        run(m_runs[k].y, m_runs[k].first, m_runs[k].last, c);
            }
        } else {
            resolved.clear();
            Resolve(m_runs.data() + i, m_runs.data() + j, resolved, scratch);
            for (const Run& r : resolved)
                run(r.y, r.first, r.last, r.cover);
        }
        i = j;
    }
}

template <class F> void ClipSpans::ForEachSpan(int y, int first, int last, F&& span) const
{
    if (y < m_box.top() || y > m_box.bottom())
        return;
    first = std::max(first, m_box.left());
    last = std::min(last, m_box.right());
    if (first > last)
        return;
    if (m_rect) {
        span(first, last);
        return;
    }
    auto [begin, end] = m_rows[std::size_t(y - m_box.top())];
    for (std::uint32_t i = begin; i < end; ++i) {
        auto [a, b] = m_spans[i];
        if (a > last)
            break;
        if (b >= first)
            span(std::max(a, first), std::min(b, last));
    }
}

} // namespace gdi
