// The reference rasteriser: dense masks and pixel-by-pixel painting.
#include "reference_raster.h"

#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace reference {

namespace {

// Rasterises lines, polygons, strokes and rounded boxes into a Mask, a dense byte grid over one
// box, and then mixes that mask into a QImage. The shape functions write through Mask::Set, which
// drops pixels outside the box and keeps the stronger of two covers, so shapes may overlap in any
// order. Paint comes last and turns each cover into a colour from Ink, combined with the image
// under a ROP2 mode. PlotLine also advances the LineStyle it is given, so the segments of a dashed
// path must be drawn in order with one style object.
std::int64_t FloorDiv(std::int64_t num, std::int64_t den)
{
    std::int64_t q = num / den;
    // Division truncates towards zero, so a negative inexact quotient needs one less: -7 / 2 gives
    // -3 and becomes -4. `den` must be positive.
    return (num % den != 0 && num < 0) ? q - 1 : q;
}

std::int64_t RoundDiv(std::int64_t num, std::int64_t den)
{
    // Halves go up, also below zero: 1/2 gives 1 and -1/2 gives 0.
    return FloorDiv(2 * num + den, 2 * den);
}

int ToInt(double v)
{
    constexpr double limit = 1 << 29;
    // Converting a double outside int's range is undefined, hence the clamp first. NaN fails both
    // comparisons and ends at the lower limit.
    return v > limit ? 1 << 29 : (v > -limit ? int(v) : -(1 << 29));
}

} // namespace

Mask::Mask(QRect box)
    : m_box(box)
{
    m_bits.assign(
        std::size_t(std::max(box.width(), 0)) * std::size_t(std::max(box.height(), 0)), kNone);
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
    for (int x = x0; x <= x1; ++x)
        Set(x, y, cover);
}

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
    // With dashes {3, 2} and position 4, step 0 gives k = 4, one into the gap, and step 2 gives k
    // = 1, back in the dash.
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
    bool xMajor = std::llabs(dx) >= std::llabs(dy);
    for (std::int64_t i = 0; i < steps; ++i) {
        Cover cover = style.CoverAt(int(i));
        if (cover == kNone)
            continue;
        // From (0,0) to (5,2), step 3 gives 6/5, rounded to 1, and step 4 gives 8/5, rounded to 2.
        // A single point has n = 0 and must not divide.
        std::int64_t minor = n == 0 ? 0 : RoundDiv(i * (xMajor ? dy : dx), n);
        std::int64_t major = (xMajor ? a.x() : a.y()) + ((xMajor ? dx : dy) < 0 ? -i : i);
        if (xMajor)
            mask.Set(int(major), int(a.y() + minor), cover);
        else
            mask.Set(int(a.x() + minor), int(major), cover);
    }
    int period = style.Period();
    // Advances by n even when the end pixel was drawn, because the next segment starts on that
    // same pixel.
    style.position = period > 0 ? int((style.position + n) % period) : 0;
}

void FillPolygons(Mask& mask, const std::vector<QPolygonF>& polygons, bool winding, Cover cover)
{
    struct Edge {
        QPointF top, bottom;
        int direction;
    };
    std::vector<Edge> edges;
    for (const QPolygonF& poly : polygons)
        for (qsizetype i = 0; i < poly.size(); ++i) {
            QPointF p = poly[i], q = poly[(i + 1) % poly.size()];
            // Horizontal edges cross no row centre, and skipping them keeps the slope's divisor
            // from being zero.
            if (p.y() == q.y())
                continue;
            edges.push_back(p.y() < q.y() ? Edge { p, q, 1 } : Edge { q, p, -1 });
        }
    QRect box = mask.Box();
    std::vector<std::pair<double, int>> crossings;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        double centre = y + 0.5;
        crossings.clear();
        // The top is included and the bottom not, so a vertex lying exactly on a row centre, where
        // one edge ends and the next goes on down, counts once.
        for (const Edge& e : edges)
            if (e.top.y() <= centre && centre < e.bottom.y()) {
                double slope = (e.bottom.x() - e.top.x()) / (e.bottom.y() - e.top.y());
                crossings.emplace_back(e.top.x() + (centre - e.top.y()) * slope, e.direction);
            }
        std::sort(crossings.begin(), crossings.end());
        int count = 0;
        for (std::size_t i = 0; i + 1 < crossings.size(); ++i) {
            count += winding ? crossings[i].second : 1;
            bool inside = winding ? count != 0 : (count & 1) != 0;
            if (!inside)
                continue;
            // A pixel belongs to the span when its centre is at or after the left crossing and
            // before the right one: crossings 2.5 and 5.5 fill pixels 2 to 4.
            int first = ToInt(std::ceil(crossings[i].first - 0.5));
            int last = ToInt(std::ceil(crossings[i + 1].first - 0.5)) - 1;
            mask.SetSpan(y, std::max(first, box.left()), std::min(last, box.right()), cover);
        }
    }
}

void StrokeRound(Mask& mask, const QPainterPath& path, double width)
{
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    stroker.setMiterLimit(10);
    QList<QPolygonF> outline = stroker.createStroke(path).toSubpathPolygons();
    FillPolygons(mask, std::vector<QPolygonF>(outline.begin(), outline.end()), true, kPen);
}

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
            // For a 20 by 20 box at the origin with corners of 8, row 0 has dy = 3.5 and half
            // about 1.94, so it covers pixels 2 to 17.
            double half = rx * std::sqrt(t);
            lo = left + rx - half;
            hi = right - rx + half;
        }
    }
    first = ToInt(std::ceil(lo - 0.5 - 1e-9));
    last = ToInt(std::floor(hi - 0.5 + 1e-9));
    return first <= last;
}

void FillRoundBox(Mask& mask, const RoundBox& box, Cover cover)
{
    int first, last;
    for (int y = mask.Box().top(); y <= mask.Box().bottom(); ++y)
        if (box.Row(y, first, last))
            mask.SetSpan(y, first, last, cover);
}

void OutlineRoundBox(Mask& mask, const RoundBox& box, Cover cover)
{
    // One pixel larger all round, so that neighbours beyond the mask's edge are read from the
    // filled shape; otherwise a box running past the mask would gain a false outline there.
    Mask inside(mask.Box().adjusted(-1, -1, 1, 1));
    FillRoundBox(inside, box, kPen);
    QRect b = mask.Box();
    for (int y = b.top(); y <= b.bottom(); ++y)
        for (int x = b.left(); x <= b.right(); ++x)
            if (inside.At(x, y)
                && !(inside.At(x - 1, y) && inside.At(x + 1, y) && inside.At(x, y - 1)
                    && inside.At(x, y + 1)))
                mask.Set(x, y, cover);
}

COLORREF MixRop2(int rop2, COLORREF p, COLORREF d)
{
    // The mode minus one is a four-bit truth table over pen and destination: mode 7 gives 6, pen
    // xor destination, and mode 13 gives 12, the pen alone.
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

namespace {

bool HatchAt(int hatch, int x, int y)
{
    switch (hatch) {
    case 0:
        return y == 0;
    case 1:
        return x == 0;
    case 2:
        return x == y;
    case 3:
        return x + y == 7;
    case 4:
        return x == 0 || y == 0;
    case 5:
        return x == y || x + y == 7;
    }
    return false;
}

} // namespace

void Paint(QImage& image, const Mask& mask, const QRegion& clip, const Ink& ink)
{
    // A region's rectangles do not overlap, so each pixel is mixed once; a second xor would undo
    // the first.
    for (const QRect& r : clip& image.rect()) {
        QRect area = r & mask.Box();
        for (int y = area.top(); y <= area.bottom(); ++y)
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
                    if (ink.brush == Ink::Brush::None)
                        continue;
                    if (ink.brush == Ink::Brush::Solid
                        || HatchAt(ink.hatch, ((x % 8) + 8) % 8, ((y % 8) + 8) % 8)) {
                        color = ink.brushColor;
                    } else {
                        if (!ink.opaque)
                            continue;
                        color = ink.background;
                    }
                    break;
                default:
                    continue;
                }
                // The threshold is about half of 765: a sum of 382 goes black, 383 white.
                if (ink.mono)
                    color = GetRValue(color) + GetGValue(color) + GetBValue(color) > 382
                        ? RGB(255, 255, 255)
                        : RGB(0, 0, 0);
                QRgb v = image.pixel(x, y);
                COLORREF d = RGB(BYTE(qRed(v)), BYTE(qGreen(v)), BYTE(qBlue(v)));
                COLORREF m = MixRop2(ink.rop2, color, d);
                image.setPixel(x, y, qRgb(GetRValue(m), GetGValue(m), GetBValue(m)));
            }
    }
}

} // namespace reference
