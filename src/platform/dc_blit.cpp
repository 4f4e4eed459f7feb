// CDC blits: BitBlt, StretchBlt and PatBlt with ternary raster operations,
// nearest-pixel scaling and mirroring, and GDI's monochrome conversions.
#include "platform/dc.h"

#include "platform/dc_impl.h"
#include "platform/word_fill.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// Where each destination pixel along one axis reads its source pixel.
struct AxisMap {
    int sourceStart = 0;
    std::int64_t sourceSize = 0; // signed: negative runs backwards
    std::int64_t destSize = 0; // signed

    int SourceAt(int index) const // index from the destination's low end
    {
        const std::int64_t n = std::llabs(destSize);
        const std::int64_t k = destSize > 0 ? index : n - 1 - index;
        // Unscaled, (2k + 1) n / 2n is k itself.
        const std::int64_t m = std::llabs(sourceSize);
        const std::int64_t f = m == n ? k : (2 * k + 1) * m / (2 * n);
        return int(sourceSize > 0 ? sourceStart + f : sourceStart - 1 - f);
    }
};

// The source pixels a blit reads, copied first when they are also written.
class SourcePixels {
public:
    SourcePixels(const gdi::Surface& surface, bool sameAsDest)
        : m_surface(surface)
    {
        if (!sameAsDest)
            return;
        m_copy.resize(std::size_t(surface.width) * std::size_t(surface.height));
        for (int y = 0; y < surface.height; ++y)
            for (int x = 0; x < surface.width; ++x)
                m_copy[std::size_t(y) * surface.width + x] = surface.Get(x, y);
    }
    bool Contains(int x, int y) const { return m_surface.Rect().contains(x, y); }
    COLORREF Get(int x, int y) const
    {
        return m_copy.empty() ? m_surface.Get(x, y) : m_copy[std::size_t(y) * m_surface.width + x];
    }

private:
    gdi::Surface m_surface;
    std::vector<COLORREF> m_copy;
};

// Bytes of one pixel of a surface.
int PixelBytes(const gdi::Surface& surface)
{
    return surface.kind == gdi::Surface::Kind::Xrgb32 ? 4 : 3;
}

// 32-bit pixels copied and made opaque, sixteen and then four at a time
// where the machine can (a damaged rectangle's rows are hundreds wide).
void CopyOpaque(QRgb* to, const QRgb* from, std::size_t count)
{
    std::size_t i = 0;
#ifdef __SSE2__
    const __m128i alpha = _mm_set1_epi32(int(0xFF000000u));
    const auto in = [from](std::size_t k) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + k));
    };
    const auto out = [to](std::size_t k, __m128i v) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + k), v);
    };
    for (; i + 16 <= count; i += 16) {
        const __m128i a = in(i), b = in(i + 4), c = in(i + 8), d = in(i + 12);
        out(i, _mm_or_si128(a, alpha));
        out(i + 4, _mm_or_si128(b, alpha));
        out(i + 8, _mm_or_si128(c, alpha));
        out(i + 12, _mm_or_si128(d, alpha));
    }
    for (; i + 4 <= count; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i),
            _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)), alpha));
#endif
    for (; i < count; ++i)
        to[i] = from[i] | 0xFF000000u;
}

// A plain copy between surfaces of one pixel layout, neither scaled nor
// mirrored, row by row. Writing a 32-bit pixel makes it opaque, as the pixel
// rule does; pixels whose source lies outside the source surface stay as
// they were.
void CopyRows(gdi::Surface& out, const gdi::Surface& in, const QRect& dest, QPoint sourceAt,
    const std::vector<QRect>& clip)
{
    const int bytes = PixelBytes(out);
    const QPoint shift = sourceAt - dest.topLeft(); // source = destination + shift
    QRect reach = dest & in.Rect().translated(-shift);
    if (reach.isEmpty())
        return;
    const bool sameSurface = in.top == out.top && in.stride == out.stride;
    // Within one surface through one clip rectangle, the rows move in place
    // (a scroll): in the order that reads every source row before it is
    // written, each row with memmove. Its pixels are already opaque.
    if (sameSurface && clip.size() == 1 && (bytes == 3 || out.opaque)) {
        const QRect area = clip.front() & reach;
        if (area.isEmpty())
            return;
        const std::size_t rowBytes = std::size_t(area.width()) * std::size_t(bytes);
        const auto move = [&](int y) {
            std::memmove(out.top + y * out.stride + qsizetype(area.left()) * bytes,
                in.top + (y + shift.y()) * in.stride + qsizetype(area.left() + shift.x()) * bytes,
                rowBytes);
        };
        if (shift.y() >= 0)
            for (int y = area.top(); y <= area.bottom(); ++y)
                move(y);
        else
            for (int y = area.bottom(); y >= area.top(); --y)
                move(y);
        return;
    }
    // The same pixels read and written otherwise: the source is taken first,
    // so that every destination pixel gets the source as it was.
    std::vector<uchar> copy;
    qsizetype copyStride = 0;
    if (sameSurface) {
        const QRect from = reach.translated(shift);
        copyStride = qsizetype(from.width()) * bytes;
        copy.resize(std::size_t(copyStride) * std::size_t(from.height()));
        for (int y = 0; y < from.height(); ++y)
            std::memcpy(copy.data() + std::size_t(y) * std::size_t(copyStride),
                in.top + (from.top() + y) * in.stride + qsizetype(from.left()) * bytes,
                std::size_t(copyStride));
    }
    const auto sourceRow = [&](int y, int x) -> const uchar* {
        if (sameSurface)
            return copy.data() + std::size_t(y - reach.top()) * std::size_t(copyStride)
                + std::size_t(x - reach.left()) * std::size_t(bytes);
        return in.top + (y + shift.y()) * in.stride + qsizetype(x + shift.x()) * bytes;
    };
    for (const QRect& r : clip) {
        const QRect area = r & reach;
        if (area.isEmpty())
            continue;
        const std::size_t width = std::size_t(area.width());
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const uchar* from = sourceRow(y, area.left());
            uchar* to = out.top + y * out.stride + qsizetype(area.left()) * bytes;
            if (bytes == 3) {
                std::memcpy(to, from, width * 3);
                continue;
            }
            CopyOpaque(reinterpret_cast<QRgb*>(to), reinterpret_cast<const QRgb*>(from), width);
        }
    }
}

// A scaled (or mirrored) copy between two 32-bit colour surfaces: each
// destination pixel takes the source pixel the axis maps give, as the
// general loop below does, with the column map worked out once.
void StretchCopy32(gdi::Surface& out, const gdi::Surface& in, const QRect& dest, const AxisMap& mx,
    const AxisMap& my, const std::vector<QRect>& clip)
{
    // Only the columns some clip rectangle shows are mapped: a destination
    // far wider than the surface costs no more than the surface.
    int low = dest.right() + 1;
    int high = dest.left() - 1;
    for (const QRect& r : clip) {
        const QRect area = r & dest;
        if (!area.isEmpty()) {
            low = std::min(low, area.left());
            high = std::max(high, area.right());
        }
    }
    if (low > high)
        return;
    // One source column stretched across (a picture of rows of one colour
    // each): every row is a fill of its one pixel.
    if (std::llabs(mx.sourceSize) == 1) {
        const int sx = mx.SourceAt(0);
        if (sx < 0 || sx >= in.width)
            return;
        for (const QRect& r : clip) {
            const QRect area = r & dest;
            for (int y = area.top(); y <= area.bottom(); ++y) {
                const int sy = my.SourceAt(y - dest.top());
                if (sy < 0 || sy >= in.height)
                    continue;
                const QRgb pixel
                    = reinterpret_cast<const QRgb*>(in.top + sy * in.stride)[sx] | 0xFF000000u;
                FillWords(reinterpret_cast<QRgb*>(out.top + y * out.stride) + area.left(),
                    area.width(), pixel);
            }
        }
        return;
    }
    std::vector<int> columns(std::size_t(high - low + 1));
    for (int x = low; x <= high; ++x)
        columns[std::size_t(x - low)] = mx.SourceAt(x - dest.left());
    for (const QRect& r : clip) {
        const QRect area = r & dest;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const int sy = my.SourceAt(y - dest.top());
            if (sy < 0 || sy >= in.height)
                continue;
            const auto* from = reinterpret_cast<const QRgb*>(in.top + sy * in.stride);
            auto* to = reinterpret_cast<QRgb*>(out.top + y * out.stride);
            const int* column = columns.data() + (area.left() - low);
            for (int x = area.left(); x <= area.right(); ++x, ++column) {
                const int sx = *column;
                if (sx >= 0 && sx < in.width)
                    to[x] = from[sx] | 0xFF000000u;
            }
        }
    }
}

BOOL Blit(
    CDC::Impl& dst, QPoint d0, QPoint d1, const CDC::Impl* src, QPoint s0, QPoint s1, DWORD rop)
{
    gdi::Surface out = dst.Surface();
    if (!out.IsValid())
        return FALSE;
    bool useSource = gdi::RopUsesSource(rop), usePattern = gdi::RopUsesPattern(rop);
    gdi::Surface in;
    if (useSource) {
        if (!src || !(in = src->Surface()).IsValid())
            return FALSE;
    }
    AxisMap mx { s0.x(), std::int64_t(s1.x()) - s0.x(), std::int64_t(d1.x()) - d0.x() };
    AxisMap my { s0.y(), std::int64_t(s1.y()) - s0.y(), std::int64_t(d1.y()) - d0.y() };
    if (mx.destSize == 0 || my.destSize == 0
        || (useSource && (mx.sourceSize == 0 || my.sourceSize == 0)))
        return TRUE;
    QRect dest(QPoint(std::min(d0.x(), d1.x()), std::min(d0.y(), d1.y())),
        QPoint(std::max(d0.x(), d1.x()) - 1, std::max(d0.y(), d1.y()) - 1));
    if (rop == SRCCOPY && mx.sourceSize == mx.destSize && my.sourceSize == my.destSize
        && mx.destSize > 0 && my.destSize > 0 && in.kind == out.kind && in.mono == out.mono) {
        CopyRows(out, in, dest, s0, dst.ClipRects());
        return TRUE;
    }
    const bool sameSurface = useSource && in.top == out.top && in.stride == out.stride;
    if (rop == SRCCOPY && !sameSurface && in.kind == gdi::Surface::Kind::Xrgb32
        && out.kind == gdi::Surface::Kind::Xrgb32 && !in.mono && !out.mono) {
        StretchCopy32(out, in, dest, mx, my, dst.ClipRects());
        return TRUE;
    }
    SourcePixels source(in, sameSurface);
    gdi::Ink pattern = dst.MakeInk();
    pattern.opaque = true; // a blit's pattern always has its hatch background
    for (const QRect& r : dst.ClipRects()) {
        QRect area = r & dest;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            int sy = my.SourceAt(y - dest.top());
            for (int x = area.left(); x <= area.right(); ++x) {
                COLORREF s = 0, p = 0;
                if (useSource) {
                    int sx = mx.SourceAt(x - dest.left());
                    if (!source.Contains(sx, sy))
                        continue;
                    s = source.Get(sx, sy);
                    // Monochrome to colour uses the text and background
                    // colours; colour to monochrome keys on the source's
                    // background colour.
                    if (in.mono && !out.mono)
                        s = s == kWhite ? dst.s.bkColor : dst.s.textColor;
                    else if (!in.mono && out.mono)
                        s = s == src->s.bkColor ? kWhite : kBlack;
                }
                if (usePattern && !pattern.BrushAt(x, y, p))
                    continue;
                if (out.mono)
                    p = gdi::ToMono(p);
                COLORREF d = out.Get(x, y);
                out.Put(x, y, rop == SRCCOPY ? s : gdi::MixRop3(rop, p, s, d));
            }
        }
    }
    return TRUE;
}

// A blit onto a page: pictures are drawn scaled into the destination (the
// page has no pixels to mix with, so only copies of the source, its
// negative and plain fills are drawn).
BOOL VectorBlit(
    CDC::Impl& dst, QPoint d0, QPoint d1, const CDC::Impl* src, QPoint s0, QPoint s1, DWORD rop)
{
    const QRect dest = QRect(d0, d1 - QPoint(1, 1)).normalized();
    QPainter& p = dst.VectorPainter();
    if (gdi::RopUsesSource(rop)) {
        const QImage* in = src ? src->Image() : nullptr;
        if (!in || in->isNull())
            return FALSE;
        if (rop != SRCCOPY && rop != NOTSRCCOPY)
            return TRUE;
        // The image of a DIB section stored bottom row first holds its rows
        // upside down: the part is taken from there and turned upright.
        const QRect wanted = QRect(s0, s1 - QPoint(1, 1)).normalized();
        const gdi::Surface rows = src->Surface();
        QImage part = rows.IsValid() && rows.stride < 0
            ? in->copy(QRect(wanted.left(), in->height() - 1 - wanted.bottom(), wanted.width(),
                           wanted.height()))
                  .mirrored(false, true)
            : in->copy(wanted);
        if (rop == NOTSRCCOPY)
            part.invertPixels();
        // Mirrored blits keep their mirroring.
        part = part.mirrored(
            (d1.x() < d0.x()) != (s1.x() < s0.x()), (d1.y() < d0.y()) != (s1.y() < s0.y()));
        p.drawImage(QRectF(dest), part);
        return TRUE;
    }
    gdi::BrushData solid;
    const gdi::BrushData* brush = nullptr;
    if (rop == PATCOPY)
        brush = dst.s.brush.get();
    else if (rop == BLACKNESS || rop == WHITENESS) {
        solid.color = rop == BLACKNESS ? kBlack : kWhite;
        brush = &solid;
    }
    gdi::FillVectorRegion(dst, QRegion(dest), brush);
    return TRUE;
}

QPoint Corner(const gdi::Mapping& map, std::int64_t x, std::int64_t y)
{
    auto clamp
        = [](std::int64_t v) { return int(std::clamp<std::int64_t>(v, -(1 << 29), 1 << 29)); };
    return map.ToDevice(clamp(x), clamp(y));
}

} // namespace

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, DWORD rop)
{
    return StretchBlt(x, y, width, height, src, xSrc, ySrc, width, height, rop);
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc,
    int srcWidth, int srcHeight, DWORD rop)
{
    const gdi::Mapping& map = m_impl->s.map;
    QPoint d0 = Corner(map, x, y),
           d1 = Corner(map, std::int64_t(x) + width, std::int64_t(y) + height);
    const Impl* source = src ? src->m_impl.get() : nullptr;
    QPoint s0, s1;
    if (source) {
        s0 = Corner(source->s.map, xSrc, ySrc);
        s1 = Corner(source->s.map, std::int64_t(xSrc) + srcWidth, std::int64_t(ySrc) + srcHeight);
    }
    if (m_impl->Vector())
        return VectorBlit(*m_impl, d0, d1, source, s0, s1, rop);
    return Blit(*m_impl, d0, d1, source, s0, s1, rop);
}

BOOL CDC::PatBlt(int x, int y, int width, int height, DWORD rop)
{
    if (gdi::RopUsesSource(rop))
        return FALSE;
    return StretchBlt(x, y, width, height, nullptr, 0, 0, 0, 0, rop);
}
