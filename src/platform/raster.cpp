// Pixel coverage of lines, polygons and rounded boxes, and painting covered
// pixels with GDI's mix modes. Everything is exact integer or centre-sampled
// arithmetic, so results do not depend on the machine.
#include "platform/raster.h"

#include "platform/word_fill.h"

#include <QPainterPath>
#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace gdi {

namespace {

constexpr double kEpsilon = 1e-9;

// Integers far beyond any surface, so that pixel arithmetic cannot overflow.
int ClampToInt(double v)
{
    constexpr double limit = 1 << 29;
    if (!(v > -limit)) // also NaN
        return -(1 << 29);
    if (v > limit)
        return 1 << 29;
    return int(v);
}

// Floor of num / den for den > 0.
std::int64_t FloorDiv(std::int64_t num, std::int64_t den)
{
    std::int64_t q = num / den;
    return (num % den != 0 && num < 0) ? q - 1 : q;
}

} // namespace

COLORREF Surface::Get(int x, int y) const
{
    const uchar* p = top + y * stride;
    switch (kind) {
    case Kind::Xrgb32: {
        QRgb v = reinterpret_cast<const QRgb*>(p)[x];
        return RGB(BYTE(qRed(v)), BYTE(qGreen(v)), BYTE(qBlue(v)));
    }
    case Kind::Rgb888:
        p += 3 * x;
        return RGB(p[0], p[1], p[2]);
    case Kind::Bgr888:
        p += 3 * x;
        return RGB(p[2], p[1], p[0]);
    }
    return 0;
}

void Surface::Put(int x, int y, COLORREF color)
{
    uchar* p = top + y * stride;
    switch (kind) {
    case Kind::Xrgb32:
        reinterpret_cast<QRgb*>(p)[x] = qRgb(GetRValue(color), GetGValue(color), GetBValue(color));
        return;
    case Kind::Rgb888:
        p += 3 * x;
        p[0] = GetRValue(color);
        p[1] = GetGValue(color);
        p[2] = GetBValue(color);
        return;
    case Kind::Bgr888:
        p += 3 * x;
        p[0] = GetBValue(color);
        p[1] = GetGValue(color);
        p[2] = GetRValue(color);
        return;
    }
}

Surface SurfaceOf(QImage& image)
{
    Surface s;
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        s.kind = Surface::Kind::Xrgb32;
        break;
    case QImage::Format_RGB888:
        s.kind = Surface::Kind::Rgb888;
        break;
    case QImage::Format_BGR888:
        s.kind = Surface::Kind::Bgr888;
        break;
    default:
        return s;
    }
    if (image.isNull())
        return s;
    s.top = image.bits();
    s.stride = image.bytesPerLine();
    s.width = image.width();
    s.height = image.height();
    s.opaque = image.format() == QImage::Format_RGB32;
    return s;
}

Surface SurfaceOf(BitmapData& bitmap)
{
    if (bitmap.dib.empty()) {
        Surface s = SurfaceOf(bitmap.image);
        s.mono = bitmap.bitsPixel == 1;
        return s;
    }
    // Write the DIB buffer itself: bits() could detach the image from it.
    Surface s;
    s.kind = bitmap.image.format() == QImage::Format_BGR888 ? Surface::Kind::Bgr888
                                                            : Surface::Kind::Xrgb32;
    s.width = bitmap.image.width();
    s.height = bitmap.image.height();
    s.stride = bitmap.image.bytesPerLine();
    s.top = bitmap.dib.data();
    if (bitmap.bottomUp) {
        s.top += (s.height - 1) * s.stride;
        s.stride = -s.stride;
    }
    return s;
}

COLORREF ToMono(COLORREF color)
{
    int sum = GetRValue(color) + GetGValue(color) + GetBValue(color);
    return sum > 382 ? RGB(255, 255, 255) : RGB(0, 0, 0);
}

// ---- Mask ----

namespace {

// The buffers of masks gone, for the next ones: a drawing of many small
// figures then allocates nothing per figure. A few are kept, none huge.
struct KeptBuffers {
    static constexpr std::size_t kCount = 4;
    static constexpr std::size_t kMostRuns = std::size_t(1) << 16;
    std::vector<std::vector<Mask::Run>> runs;
    std::vector<std::vector<std::size_t>> breaks;
    KeptBuffers()
    {
        runs.reserve(kCount);
        breaks.reserve(kCount);
    }
};

KeptBuffers& Kept()
{
    thread_local KeptBuffers kept;
    return kept;
}

template <class T> void TakeKept(std::vector<std::vector<T>>& kept, std::vector<T>& into)
{
    if (kept.empty())
        return;
    into = std::move(kept.back());
    kept.pop_back();
    into.clear();
}

template <class T> void Keep(std::vector<std::vector<T>>& kept, std::vector<T>& from)
{
    if (from.capacity() != 0 && from.capacity() <= KeptBuffers::kMostRuns
        && kept.size() < KeptBuffers::kCount)
        kept.push_back(std::move(from));
}

} // namespace

Mask::Mask(QRect box)
    : m_box(box.isValid() ? box : QRect())
{
    KeptBuffers& kept = Kept();
    TakeKept(kept.runs, m_runs);
    TakeKept(kept.breaks, m_breaks);
}

Mask::~Mask()
{
    KeptBuffers& kept = Kept();
    Keep(kept.runs, m_runs);
    Keep(kept.breaks, m_breaks);
}

void Mask::Set(int x, int y, Cover cover)
{
    // Spelt out: QRect::contains is not inlined, and this runs per pixel.
    if (x < m_box.left() || x > m_box.right() || y < m_box.top() || y > m_box.bottom())
        return;
    // Figures set their pixels along rows: grow the last run where we can.
    if (!m_runs.empty()) {
        Run& last = m_runs.back();
        if (last.y == y && last.cover == cover) {
            if (x == last.last + 1) {
                last.last = x;
                return;
            }
            if (x == last.first - 1) {
                last.first = x;
                std::size_t n = m_runs.size();
                if (n >= 2 && (m_breaks.empty() || m_breaks.back() != n - 1) && m_runs[n - 2].y == y
                    && m_runs[n - 2].first > x)
                    m_breaks.push_back(n - 1);
                return;
            }
        }
    }
    SetSpan(y, x, x, cover);
}

void Mask::Sort() const
{
    if (m_breaks.empty())
        return;
    auto before
        = [](const Run& a, const Run& b) { return a.y != b.y ? a.y < b.y : a.first < b.first; };
    const std::size_t rows = std::size_t(m_box.height());
    if (m_breaks.size() <= 8) {
        // A few ordered stretches: merge them in linear time.
        for (std::size_t i = 0; i < m_breaks.size(); ++i) {
            std::size_t end = i + 1 < m_breaks.size() ? m_breaks[i + 1] : m_runs.size();
            std::inplace_merge(m_runs.begin(), m_runs.begin() + std::ptrdiff_t(m_breaks[i]),
                m_runs.begin() + std::ptrdiff_t(end), before);
        }
    } else if (rows <= 4 * m_runs.size() + 4096) {
        SortByRows(rows);
    } else {
        std::sort(m_runs.begin(), m_runs.end(), before);
    }
    m_breaks.clear();
}

// Outlines come as many short stretches (a thin line going up adds its
// rows backwards), so the runs are dealt out to their rows, which keep
// them in the order they came, and each row is then put in order by its
// first pixel: linear in the runs and rows, where a general sort is not.
void Mask::SortByRows(std::size_t rows) const
{
    thread_local std::vector<std::uint32_t> rowEnd;
    thread_local std::vector<Run> dealt;
    const int top = m_box.top();
    rowEnd.assign(rows + 1, 0);
    for (const Run& r : m_runs)
        ++rowEnd[std::size_t(r.y - top) + 1];
    for (std::size_t i = 1; i <= rows; ++i)
        rowEnd[i] += rowEnd[i - 1];
    dealt.resize(m_runs.size());
    for (const Run& r : m_runs)
        dealt[rowEnd[std::size_t(r.y - top)]++] = r;
    auto byFirst = [](const Run& a, const Run& b) { return a.first < b.first; };
    std::size_t begin = 0;
    for (std::size_t row = 0; row < rows; ++row) {
        const std::size_t end = rowEnd[row];
        if (end - begin > 16) {
            std::sort(dealt.begin() + std::ptrdiff_t(begin), dealt.begin() + std::ptrdiff_t(end),
                byFirst);
        } else {
            for (std::size_t i = begin + 1; i < end; ++i) {
                const Run r = dealt[i];
                std::size_t j = i;
                for (; j > begin && dealt[j - 1].first > r.first; --j)
                    dealt[j] = dealt[j - 1];
                dealt[j] = r;
            }
        }
        begin = end;
    }
    // Copied back rather than swapped, so that both buffers stay as large
    // as they have grown and the next mask allocates nothing.
    std::copy(dealt.begin(), dealt.end(), m_runs.begin());
}

void Mask::Resolve(
    const Run* begin, const Run* end, std::vector<Run>& out, std::vector<std::uint8_t>& row)
{
    // One row, sorted by first pixel; runs may overlap.
    int y = begin->y;
    auto count = std::size_t(end - begin);
    if (count <= 16) {
        // Few runs: the strongest cover between each two neighbouring run ends.
        int edges[32];
        std::size_t n = 0;
        for (const Run* r = begin; r != end; ++r) {
            edges[n++] = r->first;
            edges[n++] = r->last + 1;
        }
        std::sort(edges, edges + n);
        n = std::size_t(std::unique(edges, edges + n) - edges);
        for (std::size_t k = 0; k + 1 < n; ++k) {
            int from = edges[k], to = edges[k + 1] - 1;
            std::uint8_t cover = kNone;
            for (const Run* r = begin; r != end && r->first <= from; ++r)
                if (r->last >= from)
                    cover = std::max<std::uint8_t>(cover, r->cover);
            if (cover == kNone)
                continue;
            if (!out.empty() && out.back().cover == cover && out.back().last + 1 == from)
                out.back().last = to;
            else
                out.push_back({ y, from, to, Cover(cover) });
        }
        return;
    }
    int from = begin->first, to = begin->last;
    for (const Run* r = begin; r != end; ++r)
        to = std::max(to, r->last);
    row.assign(std::size_t(to - from + 1), kNone);
    for (const Run* r = begin; r != end; ++r)
        for (int x = r->first; x <= r->last; ++x) {
            std::uint8_t& b = row[std::size_t(x - from)];
            b = std::max<std::uint8_t>(b, r->cover);
        }
    for (int x = from; x <= to;) {
        auto cover = Cover(row[std::size_t(x - from)]);
        int last = x;
        while (last < to && row[std::size_t(last + 1 - from)] == cover)
            ++last;
        if (cover != kNone)
            out.push_back({ y, x, last, cover });
        x = last + 1;
    }
}

// ---- Clip ----

bool ClipSpans::Holds(const QRect& box) const
{
    if (box.isEmpty() || !m_box.contains(box))
        return false;
    if (m_rect)
        return true;
    // Each row of the box one span from its left to its right.
    for (int y = box.top(); y <= box.bottom(); ++y) {
        int spans = 0;
        bool whole = false;
        ForEachSpan(y, box.left(), box.right(), [&](int a, int b) {
            ++spans;
            whole = a == box.left() && b == box.right();
        });
        if (spans != 1 || !whole)
            return false;
    }
    return true;
}

ClipSpans::ClipSpans(const QRegion& region)
{
    m_box = region.boundingRect();
    if (m_box.isEmpty()) {
        m_box = QRect();
        return;
    }
    m_rect = region.rectCount() == 1;
    if (m_rect)
        return;
    std::vector<QRect> rects(region.begin(), region.end());
    std::sort(rects.begin(), rects.end(),
        [](const QRect& a, const QRect& b) { return a.top() < b.top(); });
    // Rows change only where a rectangle starts or ends.
    std::vector<int> breaks;
    for (const QRect& r : rects) {
        breaks.push_back(r.top());
        breaks.push_back(r.bottom() + 1);
    }
    std::sort(breaks.begin(), breaks.end());
    breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());
    m_rows.assign(std::size_t(m_box.height()), { 0, 0 });
    std::vector<const QRect*> active;
    std::vector<std::pair<int, int>> row;
    std::size_t next = 0;
    for (std::size_t k = 0; k + 1 < breaks.size(); ++k) {
        int top = breaks[k], bottom = breaks[k + 1] - 1;
        while (next < rects.size() && rects[next].top() <= top)
            active.push_back(&rects[next++]);
        std::erase_if(active, [top](const QRect* r) { return r->bottom() < top; });
        row.clear();
        for (const QRect* r : active)
            row.emplace_back(r->left(), r->right());
        std::sort(row.begin(), row.end());
        auto begin = std::uint32_t(m_spans.size());
        for (auto span : row) {
            if (m_spans.size() > begin && span.first <= m_spans.back().second + 1)
                m_spans.back().second = std::max(m_spans.back().second, span.second);
            else
                m_spans.push_back(span);
        }
        auto end = std::uint32_t(m_spans.size());
        for (int y = top; y <= bottom; ++y)
            m_rows[std::size_t(y - m_box.top())] = { begin, end };
    }
}

// ---- Regions ----

void RegionBuilder::Add(int y, int first, int last)
{
    if (m_started && y != m_row)
        EndRow();
    m_started = true;
    m_row = y;
    m_runs.emplace_back(first, last);
}

void RegionBuilder::EndRow()
{
    // Merge touching runs: QRegion wants them maximal.
    std::sort(m_runs.begin(), m_runs.end());
    m_merged.clear();
    for (auto run : m_runs) {
        if (!m_merged.empty() && run.first <= m_merged.back().second + 1)
            m_merged.back().second = std::max(m_merged.back().second, run.second);
        else
            m_merged.push_back(run);
    }
    m_runs.clear();
    if (m_merged != m_band || m_row != m_bandBottom + 1) {
        FlushBand();
        // The band's buffer, emptied, takes the next row.
        m_band.swap(m_merged);
        m_bandTop = m_row;
    }
    m_bandBottom = m_row;
}

void RegionBuilder::FlushBand()
{
    for (auto [a, b] : m_band)
        m_rects.emplace_back(QPoint(a, m_bandTop), QPoint(b, m_bandBottom));
    m_band.clear();
}

QRegion RegionBuilder::Finish()
{
    if (m_started)
        EndRow();
    FlushBand();
    QRegion region;
    if (!m_rects.empty())
        region.setRects(m_rects.data(), int(m_rects.size()));
    return region;
}

QRect RegionLimit()
{
    constexpr int limit = 1 << 18;
    return QRect(-limit, -limit, 2 * limit, 2 * limit);
}

int RegionType(const QRegion& region)
{
    if (region.isEmpty())
        return NULLREGION;
    return region.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// ---- Polygons ----

namespace {

struct Edge {
    double x0, y0, slope, yTop, yBottom;
    int direction;
};

void EdgesOf(const std::vector<QPolygonF>& polygons, std::vector<Edge>& edges)
{
    edges.clear();
    for (const QPolygonF& poly : polygons) {
        const qsizetype n = poly.size();
        for (qsizetype i = 0; i < n; ++i) {
            QPointF p = poly[i], q = poly[i + 1 < n ? i + 1 : 0];
            if (!std::isfinite(p.x()) || !std::isfinite(p.y()) || !std::isfinite(q.x())
                || !std::isfinite(q.y()) || p.y() == q.y())
                continue;
            int direction = q.y() > p.y() ? 1 : -1;
            if (direction < 0)
                std::swap(p, q);
            edges.push_back(
                { p.x(), p.y(), (q.x() - p.x()) / (q.y() - p.y()), p.y(), q.y(), direction });
        }
    }
    std::sort(
        edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.yTop < b.yTop; });
}

// An edge that crosses the row in hand, and where.
struct Crossing {
    double x;
    int direction;
    const Edge* edge;
};

// Row order: by x, then by direction.
bool Before(const Crossing& a, const Crossing& b)
{
    return a.x < b.x || (!(b.x < a.x) && a.direction < b.direction);
}

// Puts a row's crossings in order. They come in the order of the row
// above, where edges rarely change places, so an insertion sort does little
// more than look; many new or many edges are sorted outright. Either way
// the row gets the one ordered sequence of its crossings.
void SortCrossings(std::vector<Crossing>& crossings, std::size_t added)
{
    if (added > 8 || crossings.size() > 64) {
        std::sort(crossings.begin(), crossings.end(), Before);
        return;
    }
    for (std::size_t i = 1; i < crossings.size(); ++i) {
        if (!Before(crossings[i], crossings[i - 1]))
            continue;
        const Crossing c = crossings[i];
        std::size_t j = i;
        for (; j > 0 && Before(c, crossings[j - 1]); --j)
            crossings[j] = crossings[j - 1];
        crossings[j] = c;
    }
}

template <class Sink>
void ScanRow(int y, const std::vector<Crossing>& crossings, bool winding, const QRect& box, Sink& span)
{
    int count = 0;
    for (std::size_t i = 0; i + 1 < crossings.size(); ++i) {
        count += winding ? crossings[i].direction : 1;
        bool inside = winding ? count != 0 : (count & 1) != 0;
        if (!inside)
            continue;
        // Pixel centres in [a, b).
        int first = std::max(ClampToInt(std::ceil(crossings[i].x - 0.5)), box.left());
        int last = std::min(ClampToInt(std::ceil(crossings[i + 1].x - 0.5)) - 1, box.right());
        if (first <= last)
            span(y, first, last);
    }
}

template <class Sink>
void Scan(const std::vector<QPolygonF>& polygons, bool winding, const QRect& box, Sink&& span)
{
    if (box.isEmpty())
        return;
    // Kept from call to call: a figure's scan allocates nothing once warm.
    thread_local std::vector<Edge> edges;
    EdgesOf(polygons, edges);
    // The edges crossing the row, kept in the order of the row above.
    thread_local std::vector<Crossing> active;
    active.clear();
    std::size_t next = 0;
    int firstRow = box.top();
    if (!edges.empty())
        firstRow = std::max(firstRow, ClampToInt(std::floor(edges.front().yTop)) - 1);
    for (int y = firstRow; y <= box.bottom(); ++y) {
        double centre = y + 0.5;
        const std::size_t before = next;
        for (; next < edges.size() && edges[next].yTop <= centre; ++next)
            active.push_back({ 0.0, edges[next].direction, &edges[next] });
        std::erase_if(active, [centre](const Crossing& c) { return c.edge->yBottom <= centre; });
        if (active.empty()) {
            if (next == edges.size())
                break;
            continue;
        }
        for (Crossing& c : active)
            c.x = c.edge->x0 + (centre - c.edge->y0) * c.edge->slope;
        SortCrossings(active, next - before);
        ScanRow(y, active, winding, box, span);
    }
}

} // namespace

void ScanPolygons(
    const std::vector<QPolygonF>& polygons, bool winding, const QRect& box, const SpanSink& span)
{
    Scan(polygons, winding, box, span);
}

void FillPolygons(Mask& mask, const std::vector<QPolygonF>& polygons, bool winding, Cover cover)
{
    Scan(polygons, winding, mask.Box(),
        [&](int y, int first, int last) { mask.SetSpan(y, first, last, cover); });
}

// ---- Rounded boxes ----

bool RoundBox::Row(int y, int& first, int& last) const
{
    double centre = y + 0.5;
    if (centre < top || centre > bottom)
        return false;
    double rx = std::min(cornerWidth, right - left) / 2;
    double ry = std::min(cornerHeight, bottom - top) / 2;
    double lo = left, hi = right;
    if (rx > 0 && ry > 0) {
        double dy = 0;
        if (centre < top + ry)
            dy = top + ry - centre;
        else if (centre > bottom - ry)
            dy = centre - (bottom - ry);
        if (dy > 0) {
            double t = 1 - (dy / ry) * (dy / ry);
            if (t < 0)
                return false;
            double half = rx * std::sqrt(t);
            lo = left + rx - half;
            hi = right - rx + half;
        }
    }
    // Centres in [lo, hi]; the tolerance keeps mirror images identical.
    first = ClampToInt(std::ceil(lo - 0.5 - kEpsilon));
    last = ClampToInt(std::floor(hi - 0.5 + kEpsilon));
    return first <= last;
}

QRect RoundBox::Bounds() const
{
    int l = ClampToInt(std::floor(left)), t = ClampToInt(std::floor(top));
    int r = ClampToInt(std::ceil(right)), b = ClampToInt(std::ceil(bottom));
    return QRect(QPoint(l, t), QPoint(r - 1, b - 1));
}

void FillRoundBox(Mask& mask, const RoundBox& box, Cover cover)
{
    QRect rows = mask.Box() & box.Bounds();
    int first, last;
    for (int y = rows.top(); y <= rows.bottom(); ++y)
        if (box.Row(y, first, last))
            mask.SetSpan(y, first, last, cover);
}

std::vector<QPoint> RoundBoxOutline(const RoundBox& box, const QRect& within)
{
    std::vector<QPoint> points;
    QRect rows = within & box.Bounds();
    int first, last, pf, pl, nf, nl;
    for (int y = rows.top(); y <= rows.bottom(); ++y) {
        if (!box.Row(y, first, last))
            continue;
        // Interior pixels have all four neighbours inside.
        int innerFirst = first + 1, innerLast = last - 1;
        if (box.Row(y - 1, pf, pl) && box.Row(y + 1, nf, nl)) {
            innerFirst = std::max({ innerFirst, pf, nf });
            innerLast = std::min({ innerLast, pl, nl });
        } else {
            innerLast = innerFirst - 1;
        }
        int from = std::max(first, within.left()), to = std::min(last, within.right());
        for (int x = from; x <= to; ++x)
            if (x < innerFirst || x > innerLast)
                points.emplace_back(x, y);
    }
    return points;
}

// ---- Lines ----

int LineStyle::Period() const
{
    int period = 0;
    for (int d : dashes)
        period += std::max(d, 0);
    return period;
}

Cover LineStyle::CoverAt(int step) const
{
    int period = Period();
    if (period <= 0)
        return kPen;
    int k = int((std::int64_t(position) + step) % period);
    for (std::size_t i = 0; i < dashes.size(); ++i) {
        if (k < dashes[i])
            return i % 2 == 0 ? kPen : (opaqueGaps ? kGap : kNone);
        k -= std::max(dashes[i], 0);
    }
    return kPen;
}

namespace {

// One step along a thin line: the remainder r of the minor coordinate's
// exact quotient q grows by `step` (at most `den` either way) and carries
// into q.
template <class T> void StepRemainder(std::int64_t& r, T& q, std::int64_t step, std::int64_t den)
{
    r += step;
    if (r >= den) {
        r -= den;
        ++q;
    } else if (r < 0) {
        r += den;
        --q;
    }
}

// Walks the pixels of the thin line from a to b whose major coordinate lies
// within `box`, calling `pixel(x, y, cover)`. The minor coordinate of step i
// is i * minor / n rounded to nearest (halves up), kept as an exact quotient
// and remainder from step to step.
template <class F>
void WalkLine(QPoint a, QPoint b, LineStyle& style, bool includeEnd, const QRect& box, F&& pixel)
{
    std::int64_t dx = std::int64_t(b.x()) - a.x(), dy = std::int64_t(b.y()) - a.y();
    std::int64_t n = std::max(std::llabs(dx), std::llabs(dy));
    std::int64_t steps = includeEnd ? n + 1 : n;
    int period = style.Period();
    bool xMajor = std::llabs(dx) >= std::llabs(dy);
    std::int64_t start = xMajor ? a.x() : a.y();
    std::int64_t sign = (xMajor ? dx : dy) < 0 ? -1 : 1;
    std::int64_t lo = xMajor ? box.left() : box.top(), hi = xMajor ? box.right() : box.bottom();
    std::int64_t i0 = sign > 0 ? lo - start : start - hi;
    std::int64_t i1 = sign > 0 ? hi - start : start - lo;
    i0 = std::max<std::int64_t>(i0, 0);
    i1 = std::min(i1, steps - 1);
    if (i0 <= i1 && !box.isEmpty()) {
        std::int64_t minorDelta = xMajor ? dy : dx;
        std::int64_t origin = xMajor ? a.y() : a.x();
        std::int64_t den = 2 * std::max<std::int64_t>(n, 1);
        std::int64_t numerator = 2 * i0 * minorDelta + n;
        std::int64_t q = n == 0 ? 0 : FloorDiv(numerator, den);
        std::int64_t r = numerator - q * den;
        std::int64_t stepR = 2 * minorDelta;
        for (std::int64_t i = i0; i <= i1; ++i) {
            Cover cover = period > 0 ? style.CoverAt(int(i)) : kPen;
            if (cover != kNone) {
                int major = int(start + sign * i), minor = int(origin + q);
                if (xMajor)
                    pixel(major, minor, cover);
                else
                    pixel(minor, major, cover);
            }
            StepRemainder(r, q, stepR, den);
        }
    }
    style.position = period > 0 ? int((style.position + n) % period) : 0;
}

} // namespace

void PlotLine(Mask& mask, QPoint a, QPoint b, LineStyle& style, bool includeEnd)
{
    WalkLine(a, b, style, includeEnd, mask.Box(),
        [&mask](int x, int y, Cover cover) { mask.Set(x, y, cover); });
}

QPainterPath StrokeOutline(const QPainterPath& path, const WideStroke& stroke)
{
    QPainterPathStroker stroker;
    stroker.setWidth(stroke.width);
    stroker.setCapStyle(stroke.endCap == PS_ENDCAP_FLAT ? Qt::FlatCap
            : stroke.endCap == PS_ENDCAP_SQUARE         ? Qt::SquareCap
                                                        : Qt::RoundCap);
    stroker.setJoinStyle(stroke.join == PS_JOIN_BEVEL ? Qt::BevelJoin
            : stroke.join == PS_JOIN_MITER            ? Qt::MiterJoin
                                                      : Qt::RoundJoin);
    stroker.setMiterLimit(10);
    if (!stroke.dashes.empty())
        stroker.setDashPattern(QList<qreal>(stroke.dashes.begin(), stroke.dashes.end()));
    return stroker.createStroke(path);
}

void StrokePath(Mask& mask, const QPainterPath& path, const WideStroke& stroke)
{
    QList<QPolygonF> outline = StrokeOutline(path, stroke).toSubpathPolygons();
    FillPolygons(mask, std::vector<QPolygonF>(outline.begin(), outline.end()), true, kPen);
}

// ---- Painting ----

namespace {

bool HatchAt(int hatch, int x, int y)
{
    switch (hatch) {
    case HS_HORIZONTAL:
        return y == 0;
    case HS_VERTICAL:
        return x == 0;
    case HS_FDIAGONAL:
        return x == y;
    case HS_BDIAGONAL:
        return x + y == 7;
    case HS_CROSS:
        return x == 0 || y == 0;
    case HS_DIAGCROSS:
        return x == y || x + y == 7;
    }
    return false;
}

int Wrap(int v, int period)
{
    int r = v % period;
    return r < 0 ? r + period : r;
}

} // namespace

bool Ink::BrushAt(int x, int y, COLORREF& color) const
{
    if (!brush)
        return false;
    switch (brush->style) {
    case BS_SOLID:
        color = brush->color;
        return true;
    case BS_HATCHED:
        if (HatchAt(brush->hatch, Wrap(x - brushOrigin.x(), 8), Wrap(y - brushOrigin.y(), 8))) {
            color = brush->color;
            return true;
        }
        color = background;
        return opaque;
    case BS_PATTERN: {
        const QImage& p = brush->pattern;
        QRgb v
            = p.pixel(Wrap(x - brushOrigin.x(), p.width()), Wrap(y - brushOrigin.y(), p.height()));
        color = RGB(BYTE(qRed(v)), BYTE(qGreen(v)), BYTE(qBlue(v)));
        if (brush->monoPattern)
            color = color == RGB(0, 0, 0) ? textColor : background;
        return true;
    }
    }
    return false;
}

COLORREF MixRop2(int rop2, COLORREF p, COLORREF d)
{
    // rop2 - 1 is a truth table indexed by (pen bit * 2 + destination bit).
    unsigned table = unsigned(rop2 - 1);
    COLORREF r = 0;
    if (table & 1)
        r |= ~p & ~d;
    if (table & 2)
        r |= ~p & d;
    if (table & 4)
        r |= p & ~d;
    if (table & 8)
        r |= p & d;
    return r & 0xFFFFFF;
}

COLORREF MixRop3(DWORD rop, COLORREF p, COLORREF s, COLORREF d)
{
    // The middle byte is a truth table indexed by pattern * 4 + source * 2 + destination.
    unsigned table = (rop >> 16) & 0xFF;
    COLORREF r = 0;
    for (unsigned i = 0; i < 8; ++i)
        if (table & (1u << i))
            r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    return r & 0xFFFFFF;
}

bool RopUsesSource(DWORD rop)
{
    unsigned table = (rop >> 16) & 0xFF;
    return ((table >> 2) & 0x33) != (table & 0x33);
}

bool RopUsesPattern(DWORD rop)
{
    unsigned table = (rop >> 16) & 0xFF;
    return ((table >> 4) & 0x0F) != (table & 0x0F);
}

namespace {

// A mix mode with a fixed pen colour is, bit for bit, one of: clear, set,
// keep or invert the destination bit. Its results over black and over white
// hold all of that.
struct FixedMix {
    COLORREF zero = 0, one = 0;

    FixedMix() = default;
    FixedMix(int rop2, COLORREF color)
        : zero(MixRop2(rop2, color, 0))
        , one(MixRop2(rop2, color, 0xFFFFFF))
    {
    }
    bool ReadsTarget() const { return zero != one; }
};

QRgb Native(COLORREF c)
{
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)) & 0xFFFFFF;
}

// Paints x0..x1 of row y with a fixed mix; the target is read only where the
// mix depends on it.
void FillRun(Surface& s, int y, int x0, int x1, const FixedMix& mix)
{
    uchar* row = s.top + y * s.stride;
    switch (s.kind) {
    case Surface::Kind::Xrgb32: {
        QRgb* p = reinterpret_cast<QRgb*>(row);
        QRgb zero = Native(mix.zero), one = Native(mix.one);
        if (!mix.ReadsTarget()) {
            std::fill(p + x0, p + x1 + 1, zero | 0xFF000000u);
            return;
        }
        for (int x = x0; x <= x1; ++x)
            p[x] = 0xFF000000u | (zero & ~p[x]) | (one & p[x]);
        return;
    }
    case Surface::Kind::Rgb888:
    case Surface::Kind::Bgr888: {
        bool rgb = s.kind == Surface::Kind::Rgb888;
        uchar z[3] = { uchar(GetRValue(mix.zero)), uchar(GetGValue(mix.zero)),
            uchar(GetBValue(mix.zero)) };
        uchar o[3]
            = { uchar(GetRValue(mix.one)), uchar(GetGValue(mix.one)), uchar(GetBValue(mix.one)) };
        if (!rgb) {
            std::swap(z[0], z[2]);
            std::swap(o[0], o[2]);
        }
        uchar* p = row + 3 * x0;
        for (int x = x0; x <= x1; ++x, p += 3)
            for (int c = 0; c < 3; ++c)
                p[c] = uchar((z[c] & ~p[c]) | (o[c] & p[c]));
        return;
    }
    }
}

// Paints runs of one call: colours and their mixes are worked out once.
// Pixels first..last of a 32-bit row set to `value`, eight pixels a pass
// where the run is long enough (FillWords).
inline void StorePixels(QRgb* row, int first, int last, QRgb value)
{
    FillWords(row + first, last - first + 1, value);
}

class RunPainter {
public:
    RunPainter(Surface& surface, const Ink& ink)
        : m_surface(surface)
        , m_ink(ink)
    {
        m_pen = FixedMix(ink.rop2, Colour(ink.pen));
        m_gap = FixedMix(ink.rop2, Colour(ink.background));
        m_readsTarget = !MixIgnoresTarget(ink.rop2);
        m_solidBrush = ink.brush && ink.brush->style == BS_SOLID;
        if (m_solidBrush)
            m_brush = FixedMix(ink.rop2, Colour(ink.brush->color));
        // Most runs are a few pixels of one colour set outright on a 32-bit
        // picture: those are stored here without a call.
        const bool direct = surface.kind == Surface::Kind::Xrgb32;
        m_penDirect = direct && !m_pen.ReadsTarget();
        m_penNative = Native(m_pen.zero) | 0xFF000000u;
        m_brushDirect = direct && m_solidBrush && !m_brush.ReadsTarget();
        m_brushNative = Native(m_brush.zero) | 0xFF000000u;
    }

    // Whether every cover paints a pixel without regard to what it held.
    bool Overwrites() const
    {
        return m_solidBrush && !m_brush.ReadsTarget() && !m_pen.ReadsTarget()
            && !m_gap.ReadsTarget();
    }

    void Run(int y, int first, int last, Cover cover)
    {
        switch (cover) {
        case kPen:
            if (m_penDirect)
                Store(y, first, last, m_penNative);
            else
                FillRun(m_surface, y, first, last, m_pen);
            return;
        case kGap:
            if (m_ink.opaque)
                FillRun(m_surface, y, first, last, m_gap);
            return;
        case kBrush:
            if (m_brushDirect) {
                Store(y, first, last, m_brushNative);
                return;
            }
            if (m_solidBrush) {
                FillRun(m_surface, y, first, last, m_brush);
                return;
            }
            for (int x = first; x <= last; ++x) {
                COLORREF color;
                if (m_ink.BrushAt(x, y, color))
                    m_surface.Put(x, y,
                        MixRop2(
                            m_ink.rop2, Colour(color), m_readsTarget ? m_surface.Get(x, y) : 0));
            }
            return;
        default:
            return;
        }
    }

private:
    COLORREF Colour(COLORREF c) const { return m_surface.mono ? ToMono(c) : c; }
    void Store(int y, int first, int last, QRgb value)
    {
        StorePixels(
            reinterpret_cast<QRgb*>(m_surface.top + y * m_surface.stride), first, last, value);
    }

    Surface& m_surface;
    const Ink& m_ink;
    FixedMix m_pen, m_gap, m_brush;
    bool m_solidBrush = false;
    bool m_readsTarget = true;
    bool m_penDirect = false;
    bool m_brushDirect = false;
    QRgb m_penNative = 0;
    QRgb m_brushNative = 0;
};

} // namespace

void Paint(Surface& surface, const Mask& mask, const ClipSpans& clip, const Ink& ink)
{
    if (!surface.IsValid() || mask.IsEmpty())
        return;
    QRect area = mask.Box() & clip.Box() & surface.Rect();
    if (area.isEmpty())
        return;
    RunPainter painter(surface, ink);
    int top = area.top(), bottom = area.bottom(), left = area.left(), right = area.right();
    if (clip.IsRect()) {
        mask.ForEachRun(
            [&](int y, int first, int last, Cover cover) {
                first = std::max(first, left);
                last = std::min(last, right);
                if (y >= top && y <= bottom && first <= last)
                    painter.Run(y, first, last, cover);
            },
            painter.Overwrites());
        return;
    }
    mask.ForEachRun(
        [&](int y, int first, int last, Cover cover) {
            if (y >= top && y <= bottom)
                clip.ForEachSpan(y, std::max(first, left), std::min(last, right),
                    [&](int a, int b) { painter.Run(y, a, b, cover); });
        },
        painter.Overwrites());
}

bool MixIgnoresTarget(int rop2)
{
    // The mix's truth table: whether the result changes with the target bit.
    const unsigned table = unsigned(rop2 - 1);
    return (table & 1) == ((table >> 1) & 1) && ((table >> 2) & 1) == ((table >> 3) & 1);
}

void PaintPolygons(Surface& surface, const std::vector<QPolygonF>& polygons, bool winding,
    const QRect& box, const ClipSpans& clip, const Ink& ink, Cover cover)
{
    if (!surface.IsValid() || cover == kNone)
        return;
    // Scanning within the painted area gives the spans of the whole box cut
    // to it: a row's crossings do not depend on the box.
    const QRect area = box & clip.Box() & surface.Rect();
    if (area.isEmpty())
        return;
    RunPainter painter(surface, ink);
    if (clip.IsRect()) {
        Scan(polygons, winding, area,
            [&](int y, int first, int last) { painter.Run(y, first, last, cover); });
        return;
    }
    Scan(polygons, winding, area, [&](int y, int first, int last) {
        clip.ForEachSpan(y, first, last, [&](int a, int b) { painter.Run(y, a, b, cover); });
    });
}

namespace {

// The part of `area` (already within the clip's box and the surface) in the
// clip, painted with `cover`.
void PaintRectWith(RunPainter& painter, const QRect& area, const ClipSpans& clip, Cover cover)
{
    const int left = area.left(), right = area.right();
    if (clip.IsRect()) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            painter.Run(y, left, right, cover);
        return;
    }
    for (int y = area.top(); y <= area.bottom(); ++y)
        clip.ForEachSpan(y, left, right, [&](int a, int b) { painter.Run(y, a, b, cover); });
}

} // namespace

void PaintRect(
    Surface& surface, const QRect& rect, const ClipSpans& clip, const Ink& ink, Cover cover)
{
    if (!surface.IsValid() || cover == kNone)
        return;
    const QRect area = rect & clip.Box() & surface.Rect();
    if (area.isEmpty())
        return;
    RunPainter painter(surface, ink);
    PaintRectWith(painter, area, clip, cover);
}

void PaintRects(Surface& surface, const QRect* rects, const Cover* covers, std::size_t count,
    const ClipSpans& clip, const Ink& ink)
{
    if (!surface.IsValid())
        return;
    const QRect within = clip.Box() & surface.Rect();
    std::optional<RunPainter> painter;
    for (std::size_t i = 0; i < count; ++i) {
        if (covers[i] == kNone)
            continue;
        // The pieces of a frame come by the hundred thousand (the handles
        // of a large selection): two valid rectangles meet here without a
        // call into Qt.
        const QRect& r = rects[i];
        const QRect area = r.isValid() && within.isValid()
            ? QRect(QPoint(std::max(r.left(), within.left()), std::max(r.top(), within.top())),
                  QPoint(std::min(r.right(), within.right()),
                      std::min(r.bottom(), within.bottom())))
            : r & within;
        if (area.isEmpty())
            continue;
        if (!painter)
            painter.emplace(surface, ink);
        PaintRectWith(*painter, area, clip, covers[i]);
    }
}

namespace {

// Whether solid colours copied onto the surface within the clip are stored
// outright, without a painter per colour: a plain 32-bit picture with a
// clip of one rectangle.
bool StoresOutright(const Surface& surface, const ClipSpans& clip, const Ink& ink)
{
    return surface.kind == Surface::Kind::Xrgb32 && !surface.mono && clip.IsRect()
        && ink.rop2 == 13 /* R2_COPYPEN */;
}

// Pixels left..right of rows top..bottom (inclusive) of such a surface set
// to `color`.
inline void StoreRect(Surface& surface, int left, int top, int right, int bottom, COLORREF color)
{
    const QRgb value = Native(color & 0xFFFFFF) | 0xFF000000u;
    const qsizetype stride = surface.stride;
    uchar* row = surface.top + top * stride;
    for (int y = top; y <= bottom; ++y, row += stride)
        StorePixels(reinterpret_cast<QRgb*>(row), left, right, value);
}

} // namespace

void PaintSolidRects(Surface& surface, const QRect* rects, const COLORREF* colors,
    std::size_t count, const ClipSpans& clip, const Ink& ink)
{
    if (!surface.IsValid() || count == 0)
        return;
    const QRect within = clip.Box() & surface.Rect();
    if (within.isEmpty())
        return;
    // The part of rectangle i within the clip's box and the surface, as
    // inclusive bounds; false when there is none.
    auto part = [&](std::size_t i, int& left, int& top, int& right, int& bottom) {
        const QRect& r = rects[i];
        left = std::max(r.left(), within.left());
        top = std::max(r.top(), within.top());
        right = std::min(r.right(), within.right());
        bottom = std::min(r.bottom(), within.bottom());
        return r.isValid() && left <= right && top <= bottom;
    };
    int left = 0, top = 0, right = 0, bottom = 0;
    if (StoresOutright(surface, clip, ink)) {
        for (std::size_t i = 0; i < count; ++i)
            if (part(i, left, top, right, bottom))
                StoreRect(surface, left, top, right, bottom, colors[i]);
        return;
    }
    BrushData brush;
    brush.style = BS_SOLID;
    Ink solid = ink;
    solid.brush = &brush;
    std::optional<RunPainter> painter;
    for (std::size_t i = 0; i < count; ++i) {
        if (!part(i, left, top, right, bottom))
            continue;
        const COLORREF color = colors[i] & 0xFFFFFF;
        if (!painter || color != brush.color) {
            brush.color = color;
            painter.emplace(surface, solid);
        }
        for (int y = top; y <= bottom; ++y) {
            if (clip.IsRect())
                painter->Run(y, left, right, kBrush);
            else
                clip.ForEachSpan(
                    y, left, right, [&](int a, int b) { painter->Run(y, a, b, kBrush); });
        }
    }
}

bool StoreSolidRects(Surface& surface, const RECT* rects, const MovedEdges& move,
    const COLORREF* colors, std::size_t count, const ClipSpans& clip, const Ink& ink)
{
    if (!surface.IsValid() || !StoresOutright(surface, clip, ink))
        return false;
    const QRect within = clip.Box() & surface.Rect();
    if (within.isEmpty())
        return true;
    const std::int64_t dx = move.dx, dy = move.dy;
    // The edges are not held within -limit..limit here: within a box inside
    // -limit..limit - 1 that changes no rectangle's part (an edge held at
    // one end lies beyond the box on that side either way, and a rectangle
    // with both edges held at one end has no part in it either way). A
    // picture reaching past that is left to the mapping's own rectangles.
    if (within.left() < -move.limit || within.top() < -move.limit || within.right() >= move.limit
        || within.bottom() >= move.limit)
        return false;
    const std::int64_t boxLeft = within.left(), boxTop = within.top();
    const std::int64_t boxRight = within.right(), boxBottom = within.bottom();
    for (std::size_t i = 0; i < count; ++i) {
        const RECT& r = rects[i];
        const std::int64_t x0 = r.left + dx, x1 = r.right + dx;
        const std::int64_t y0 = r.top + dy, y1 = r.bottom + dy;
        // Right and bottom edges lie outside: the last pixel is one short.
        const std::int64_t left = std::max(std::min(x0, x1), boxLeft);
        const std::int64_t right = std::min(std::max(x0, x1) - 1, boxRight);
        const std::int64_t top = std::max(std::min(y0, y1), boxTop);
        const std::int64_t bottom = std::min(std::max(y0, y1) - 1, boxBottom);
        if (left <= right && top <= bottom)
            StoreRect(surface, int(left), int(top), int(right), int(bottom), colors[i]);
    }
    return true;
}

bool StoreFramedRect(
    Surface& surface, const QRect& outer, bool fill, const ClipSpans& clip, const Ink& ink)
{
    if (!surface.IsValid() || !StoresOutright(surface, clip, ink)
        || (fill && (!ink.brush || ink.brush->style != BS_SOLID)))
        return false;
    const QRect within = clip.Box() & surface.Rect();
    const int left = outer.left(), top = outer.top();
    const int right = outer.right(), bottom = outer.bottom();
    const int x0 = std::max(left, within.left()), x1 = std::min(right, within.right());
    const int y0 = std::max(top, within.top()), y1 = std::min(bottom, within.bottom());
    if (!outer.isValid() || within.isEmpty() || x0 > x1 || y0 > y1)
        return true;
    const QRgb pen = Native(ink.pen & 0xFFFFFF) | 0xFF000000u;
    const QRgb brush = fill ? Native(ink.brush->color & 0xFFFFFF) | 0xFF000000u : 0;
    // The sides and the inside of the middle rows, as far as the clip lets
    // them; the inside is empty when the frame is two pixels wide or less.
    const bool leftSide = left >= x0, rightSide = right > left && right <= x1;
    const int inside0 = std::max(left + 1, x0), inside1 = std::min(right - 1, x1);
    const qsizetype stride = surface.stride;
    uchar* bytes = surface.top + y0 * stride;
    for (int y = y0; y <= y1; ++y, bytes += stride) {
        QRgb* row = reinterpret_cast<QRgb*>(bytes);
        if (y == top || y == bottom) {
            StorePixels(row, x0, x1, pen);
            continue;
        }
        if (leftSide)
            row[left] = pen;
        if (rightSide)
            row[right] = pen;
        if (fill && inside0 <= inside1)
            StorePixels(row, inside0, inside1, brush);
    }
    return true;
}

// ---- Lines straight onto the surface ----

LineInk::LineInk(const Ink& ink, bool mono)
{
    auto colour = [&](COLORREF c) { return mono ? ToMono(c) : c; };
    auto mix = [&](COLORREF c) {
        COLORREF zero = MixRop2(ink.rop2, colour(c), 0),
                 one = MixRop2(ink.rop2, colour(c), 0xFFFFFF);
        return Mix { zero, one, Native(zero), Native(one) };
    };
    pen = mix(ink.pen);
    gap = mix(ink.background);
    paintGaps = ink.opaque;
}

LinePlotter::LinePlotter(Surface& surface, const ClipSpans& clip, const Ink& ink)
    : LinePlotter(surface, clip, LineInk(ink, surface.mono))
{
}

namespace {

// a & b, worked out here where both have their edges in order (a context
// makes a plotter for every line it draws); QRect's own otherwise.
QRect Common(const QRect& a, const QRect& b)
{
    if (!a.isValid() || !b.isValid())
        return a & b;
    const int left = std::max(a.left(), b.left()), right = std::min(a.right(), b.right());
    const int top = std::max(a.top(), b.top()), bottom = std::min(a.bottom(), b.bottom());
    if (left > right || top > bottom)
        return QRect();
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

LinePlotter::LinePlotter(Surface& surface, const ClipSpans& clip, const LineInk& ink)
    : m_surface(surface)
    , m_clip(clip)
    , m_box(surface.IsValid() ? Common(clip.Box(), surface.Rect()) : QRect())
    , m_ink(ink)
{
}

namespace {

// The line's pixels that lie in the clip.
template <class Put>
void WalkClipped(const QRect& box, const ClipSpans& clip, QPoint a, QPoint b, LineStyle& style,
    bool includeEnd, Put&& put)
{
    int top = box.top(), bottom = box.bottom(), left = box.left(), right = box.right();
    if (clip.IsRect()) {
        WalkLine(a, b, style, includeEnd, box, [&](int x, int y, Cover cover) {
            if (y >= top && y <= bottom && x >= left && x <= right)
                put(x, y, cover);
        });
        return;
    }
    WalkLine(a, b, style, includeEnd, box, [&](int x, int y, Cover cover) {
        if (y >= top && y <= bottom && x >= left && x <= right && clip.ContainsWithinBox(x, y))
            put(x, y, cover);
    });
}

// The pixels of the thin line from a to b that WalkLine gives, for a line
// known to lie in the box: step i has the minor coordinate i * minor / n
// rounded to nearest (halves up), the same exact quotient and remainder.
template <class Put> void WalkInside(QPoint a, QPoint b, bool includeEnd, Put&& put)
{
    const int dx = b.x() - a.x(), dy = b.y() - a.y();
    const int adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    const bool xMajor = adx >= ady;
    const int n = xMajor ? adx : ady;
    const int steps = includeEnd ? n + 1 : n;
    const int majorStep = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const std::int64_t minorDelta = xMajor ? dy : dx;
    const std::int64_t den = 2 * std::int64_t(std::max(n, 1));
    const std::int64_t stepR = 2 * minorDelta;
    // Step 0: the quotient of n over 2n is 0 (n > 0), or 0 over 2 (n = 0).
    std::int64_t r = n;
    int major = xMajor ? a.x() : a.y();
    int minor = xMajor ? a.y() : a.x();
    for (int i = 0; i < steps; ++i) {
        if (xMajor)
            put(major, minor);
        else
            put(minor, major);
        major += majorStep;
        StepRemainder(r, minor, stepR, den);
    }
}

} // namespace

void LinePlotter::PlotInside(QPoint a, QPoint b, bool includeEnd)
{
    const LineInk::Mix& mix = m_ink.pen;
    if (m_surface.kind == Surface::Kind::Xrgb32) {
        uchar* top = m_surface.top;
        const qsizetype stride = m_surface.stride;
        if (mix.nativeZero == mix.nativeOne) {
            // The pen's result does not depend on the pixel below.
            const QRgb value = 0xFF000000u | mix.nativeZero;
            WalkInside(a, b, includeEnd, [&](int x, int y) {
                reinterpret_cast<QRgb*>(top + y * stride)[x] = value;
            });
            return;
        }
        WalkInside(a, b, includeEnd, [&](int x, int y) {
            QRgb& p = reinterpret_cast<QRgb*>(top + y * stride)[x];
            p = 0xFF000000u | (mix.nativeZero & ~p) | (mix.nativeOne & p);
        });
        return;
    }
    WalkInside(a, b, includeEnd, [&](int x, int y) {
        COLORREF d = m_surface.Get(x, y);
        m_surface.Put(x, y, (mix.zero & ~d) | (mix.one & d));
    });
}

void LinePlotter::PlotRow(QPoint a, QPoint b, LineStyle& style, bool includeEnd)
{
    // The pixels WalkLine gives a line along a row: from a towards b, b
    // itself only with includeEnd, step i at a.x() + i or a.x() - i; the
    // pattern goes on by the line's length whatever is drawn.
    const std::int64_t length = std::llabs(std::int64_t(b.x()) - a.x());
    const int period = style.Period();
    const auto advance = [&] { style.position = period > 0 ? int((style.position + length) % period) : 0; };
    const int y = a.y();
    const std::int64_t steps = length + (includeEnd ? 1 : 0);
    if (y < m_box.top() || y > m_box.bottom() || steps == 0)
        return advance();
    const bool back = b.x() < a.x();
    const std::int64_t far = back ? std::int64_t(a.x()) - (steps - 1) : std::int64_t(a.x()) + (steps - 1);
    const std::int64_t first = std::max<std::int64_t>(std::min<std::int64_t>(a.x(), far), m_box.left());
    const std::int64_t last = std::min<std::int64_t>(std::max<std::int64_t>(a.x(), far), m_box.right());
    if (first > last)
        return advance();
    const bool xrgb = m_surface.kind == Surface::Kind::Xrgb32;
    QRgb* row = xrgb ? reinterpret_cast<QRgb*>(m_surface.top + y * m_surface.stride) : nullptr;
    const auto put = [&](int x, const LineInk::Mix& mix) {
        if (xrgb) {
            QRgb& p = row[x];
            p = 0xFF000000u | (mix.nativeZero & ~p) | (mix.nativeOne & p);
        } else {
            const COLORREF d = m_surface.Get(x, y);
            m_surface.Put(x, y, (mix.zero & ~d) | (mix.one & d));
        }
    };
    const LineInk::Mix& pen = m_ink.pen;
    if (period > 0) {
        m_clip.ForEachSpan(y, int(first), int(last), [&](int x0, int x1) {
            for (int x = x0; x <= x1; ++x) {
                const Cover cover = style.CoverAt(int(back ? std::int64_t(a.x()) - x : x - std::int64_t(a.x())));
                if (cover == kPen)
                    put(x, pen);
                else if (cover == kGap && m_ink.paintGaps)
                    put(x, m_ink.gap);
            }
        });
    } else if (xrgb && pen.nativeZero == pen.nativeOne) {
        // The pen's result does not depend on the pixel below.
        const QRgb value = 0xFF000000u | pen.nativeZero;
        m_clip.ForEachSpan(y, int(first), int(last), [&](int x0, int x1) { std::fill(row + x0, row + x1 + 1, value); });
    } else {
        m_clip.ForEachSpan(y, int(first), int(last), [&](int x0, int x1) {
            for (int x = x0; x <= x1; ++x)
                put(x, pen);
        });
    }
    advance();
}

void LinePlotter::Plot(QPoint a, QPoint b, LineStyle& style, bool includeEnd)
{
    // Every pixel of the line lies in the box its end points span.
    // The box is an intersection, so empty or with its edges in order: the
    // plain comparisons are what QRect::contains answers, without its call.
    const auto inBox = [this](QPoint p) {
        return p.x() >= m_box.left() && p.x() <= m_box.right() && p.y() >= m_box.top()
            && p.y() <= m_box.bottom();
    };
    if (style.dashes.empty() && m_clip.IsRect() && inBox(a) && inBox(b)) {
        PlotInside(a, b, includeEnd);
        style.position = 0;
        return;
    }
    if (a.y() == b.y()) {
        PlotRow(a, b, style, includeEnd);
        return;
    }
    if (m_surface.kind == Surface::Kind::Xrgb32) {
        uchar* top = m_surface.top;
        qsizetype stride = m_surface.stride;
        WalkClipped(m_box, m_clip, a, b, style, includeEnd, [&](int x, int y, Cover cover) {
            if (cover == kGap && !m_ink.paintGaps)
                return;
            const LineInk::Mix& mix = cover == kGap ? m_ink.gap : m_ink.pen;
            QRgb& p = reinterpret_cast<QRgb*>(top + y * stride)[x];
            p = 0xFF000000u | (mix.nativeZero & ~p) | (mix.nativeOne & p);
        });
        return;
    }
    WalkClipped(m_box, m_clip, a, b, style, includeEnd, [&](int x, int y, Cover cover) {
        if (cover == kGap && !m_ink.paintGaps)
            return;
        const LineInk::Mix& mix = cover == kGap ? m_ink.gap : m_ink.pen;
        COLORREF d = m_surface.Get(x, y);
        m_surface.Put(x, y, (mix.zero & ~d) | (mix.one & d));
    });
}

} // namespace gdi
