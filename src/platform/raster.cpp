// Pixel coverage of lines, polygons and rounded boxes, and painting covered
// pixels with GDI's mix modes. Everything is exact integer or centre-sampled
// arithmetic, so results do not depend on the machine.
#include "platform/raster.h"

#include <QPainterPath>
#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>
#include <cstdlib>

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

std::int64_t RoundDiv(std::int64_t num, std::int64_t den)
{
    return FloorDiv(2 * num + den, 2 * den);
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

Mask::Mask(QRect box)
    : m_box(box.isValid() ? box : QRect())
{
    m_bits.assign(std::size_t(m_box.width()) * std::size_t(m_box.height()), kNone);
}

std::uint8_t Mask::At(int x, int y) const
{
    if (!m_box.contains(x, y))
        return kNone;
    return m_bits[std::size_t(y - m_box.top()) * m_box.width() + (x - m_box.left())];
}

void Mask::Set(int x, int y, Cover cover)
{
    if (!m_box.contains(x, y))
        return;
    std::uint8_t& b = m_bits[std::size_t(y - m_box.top()) * m_box.width() + (x - m_box.left())];
    b = std::max<std::uint8_t>(b, cover);
}

void Mask::SetSpan(int y, int x0, int x1, Cover cover)
{
    if (y < m_box.top() || y > m_box.bottom())
        return;
    x0 = std::max(x0, m_box.left());
    x1 = std::min(x1, m_box.right());
    std::uint8_t* row = &m_bits[std::size_t(y - m_box.top()) * m_box.width()];
    for (int x = x0; x <= x1; ++x)
        row[x - m_box.left()] = std::max<std::uint8_t>(row[x - m_box.left()], cover);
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
    std::vector<std::pair<int, int>> merged;
    for (auto run : m_runs) {
        if (!merged.empty() && run.first <= merged.back().second + 1)
            merged.back().second = std::max(merged.back().second, run.second);
        else
            merged.push_back(run);
    }
    m_runs.clear();
    if (merged != m_band || m_row != m_bandBottom + 1) {
        FlushBand();
        m_band = std::move(merged);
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

std::vector<Edge> EdgesOf(const std::vector<QPolygonF>& polygons)
{
    std::vector<Edge> edges;
    for (const QPolygonF& poly : polygons) {
        for (qsizetype i = 0; i < poly.size(); ++i) {
            QPointF p = poly[i], q = poly[(i + 1) % poly.size()];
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
    return edges;
}

void ScanRow(int y, std::vector<std::pair<double, int>>& crossings, bool winding, const QRect& box,
    const SpanSink& span)
{
    std::sort(crossings.begin(), crossings.end());
    int count = 0;
    for (std::size_t i = 0; i + 1 < crossings.size(); ++i) {
        count += winding ? crossings[i].second : 1;
        bool inside = winding ? count != 0 : (count & 1) != 0;
        if (!inside)
            continue;
        // Pixel centres in [a, b).
        int first = std::max(ClampToInt(std::ceil(crossings[i].first - 0.5)), box.left());
        int last = std::min(ClampToInt(std::ceil(crossings[i + 1].first - 0.5)) - 1, box.right());
        if (first <= last)
            span(y, first, last);
    }
}

} // namespace

void ScanPolygons(
    const std::vector<QPolygonF>& polygons, bool winding, const QRect& box, const SpanSink& span)
{
    if (box.isEmpty())
        return;
    std::vector<Edge> edges = EdgesOf(polygons);
    std::vector<const Edge*> active;
    std::vector<std::pair<double, int>> crossings;
    std::size_t next = 0;
    int firstRow = box.top();
    if (!edges.empty())
        firstRow = std::max(firstRow, ClampToInt(std::floor(edges.front().yTop)) - 1);
    for (int y = firstRow; y <= box.bottom(); ++y) {
        double centre = y + 0.5;
        while (next < edges.size() && edges[next].yTop <= centre)
            active.push_back(&edges[next++]);
        std::erase_if(active, [centre](const Edge* e) { return e->yBottom <= centre; });
        if (active.empty()) {
            if (next == edges.size())
                break;
            continue;
        }
        crossings.clear();
        for (const Edge* e : active)
            crossings.emplace_back(e->x0 + (centre - e->y0) * e->slope, e->direction);
        ScanRow(y, crossings, winding, box, span);
    }
}

void FillPolygons(Mask& mask, const std::vector<QPolygonF>& polygons, bool winding, Cover cover)
{
    ScanPolygons(polygons, winding, mask.Box(),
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

void PlotLine(Mask& mask, QPoint a, QPoint b, LineStyle& style, bool includeEnd)
{
    std::int64_t dx = std::int64_t(b.x()) - a.x(), dy = std::int64_t(b.y()) - a.y();
    std::int64_t n = std::max(std::llabs(dx), std::llabs(dy));
    std::int64_t steps = includeEnd ? n + 1 : n;
    // Walk the major axis only where it crosses the mask.
    bool xMajor = std::llabs(dx) >= std::llabs(dy);
    std::int64_t start = xMajor ? a.x() : a.y();
    std::int64_t sign = (xMajor ? dx : dy) < 0 ? -1 : 1;
    QRect box = mask.Box();
    std::int64_t lo = xMajor ? box.left() : box.top(), hi = xMajor ? box.right() : box.bottom();
    std::int64_t i0 = sign > 0 ? lo - start : start - hi;
    std::int64_t i1 = sign > 0 ? hi - start : start - lo;
    i0 = std::max<std::int64_t>(i0, 0);
    i1 = std::min(i1, steps - 1);
    for (std::int64_t i = i0; i <= i1; ++i) {
        Cover cover = style.CoverAt(int(i));
        if (cover == kNone)
            continue;
        std::int64_t minor = n == 0 ? 0 : RoundDiv(i * (xMajor ? dy : dx), n);
        int major = int(start + sign * i);
        if (xMajor)
            mask.Set(major, int(a.y() + minor), cover);
        else
            mask.Set(int(a.x() + minor), major, cover);
    }
    int period = style.Period();
    style.position = period > 0 ? int((style.position + n) % period) : 0;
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

void Paint(Surface& surface, const Mask& mask, const std::vector<QRect>& clip, const Ink& ink)
{
    if (!surface.IsValid())
        return;
    for (const QRect& r : clip) {
        QRect area = r & mask.Box() & surface.Rect();
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                COLORREF color;
                switch (mask.At(x, y)) {
                case kPen:
                    color = ink.pen;
                    break;
                case kGap:
                    if (!ink.opaque)
                        continue;
                    color = ink.background;
                    break;
                case kBrush:
                    if (!ink.BrushAt(x, y, color))
                        continue;
                    break;
                default:
                    continue;
                }
                if (surface.mono)
                    color = ToMono(color);
                surface.Put(x, y, MixRop2(ink.rop2, color, surface.Get(x, y)));
            }
        }
    }
}

} // namespace gdi
