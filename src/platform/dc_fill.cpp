// CDC pixels, and rectangle and region fills.
#include "platform/dc.h"

#include "platform/dc_impl.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace {
const gdi::BrushData* SolidBrush(COLORREF color, gdi::BrushData& storage);
} // namespace

// ---- Pixels ----

COLORREF CDC::SetPixel(int x, int y, COLORREF color)
{
    QPoint p = m_impl->s.map.ToDevice(x, y);
    if (m_impl->Vector()) {
        gdi::BrushData dot;
        gdi::FillVectorRegion(*m_impl, QRegion(p.x(), p.y(), 1, 1), SolidBrush(color, dot));
        return color & 0xFFFFFF;
    }
    gdi::Surface surface = m_impl->Surface();
    if (!surface.IsValid() || !m_impl->Clip().Contains(p.x(), p.y()))
        return CLR_INVALID;
    color &= 0xFFFFFF;
    if (surface.mono)
        color = gdi::ToMono(color);
    surface.Put(p.x(), p.y(), color);
    return color;
}

BOOL CDC::SetPixelV(int x, int y, COLORREF color)
{
    return SetPixel(x, y, color) != CLR_INVALID;
}

COLORREF CDC::GetPixel(int x, int y) const
{
    QPoint p = m_impl->s.map.ToDevice(x, y);
    gdi::Surface surface = m_impl->Surface();
    if (!surface.IsValid() || !m_impl->Clip().Contains(p.x(), p.y()))
        return CLR_INVALID;
    return surface.Get(p.x(), p.y());
}

// ---- Rectangles and regions ----

namespace {

// Rectangle arithmetic on caller's coordinates must not overflow.
int Saturate(std::int64_t v)
{
    return int(std::clamp<std::int64_t>(
        v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int SaturatedAdd(int a, std::int64_t b)
{
    return Saturate(a + b);
}

gdi::Mask MaskOfRegion(const QRegion& region, const QRect& visible, gdi::Cover cover)
{
    gdi::Mask mask(region.boundingRect() & visible);
    for (const QRect& r : region)
        for (int y = r.top(); y <= r.bottom(); ++y)
            mask.SetSpan(y, r.left(), r.right(), cover);
    return mask;
}

// Paints `region` with `brush` (mix mode `rop2`), or inverts it when the
// brush is null and rop2 is R2_NOT.
void FillDeviceRegion(CDC::Impl& impl, const QRegion& region, const gdi::BrushData* brush, int rop2)
{
    if (impl.Vector()) {
        if (rop2 != R2_NOT && rop2 != R2_NOP)
            gdi::FillVectorRegion(impl, region, brush);
        return;
    }
    gdi::Ink ink = impl.MakeInk();
    ink.rop2 = rop2;
    ink.brush = brush;
    gdi::Cover cover = brush ? gdi::kBrush : gdi::kPen;
    impl.PaintMask(MaskOfRegion(region, impl.VisibleBox(), cover), ink);
}

// The same for one device rectangle, painted straight from its rows.
void FillDeviceRect(CDC::Impl& impl, const QRect& rect, const gdi::BrushData* brush, int rop2)
{
    if (impl.Vector()) {
        if (rop2 != R2_NOT && rop2 != R2_NOP)
            gdi::FillVectorRegion(impl, QRegion(rect), brush);
        return;
    }
    gdi::Ink ink = impl.MakeInk();
    ink.rop2 = rop2;
    ink.brush = brush;
    gdi::Surface surface = impl.Surface();
    gdi::PaintRect(surface, rect, impl.Clip(), ink, brush ? gdi::kBrush : gdi::kPen);
}

// The device pixels of rectangles in logical units (either way round,
// right and bottom edges outside) moved as `move` says, as StoreSolidRects
// reads them; null when that is none or it reaches beyond an int.
QRect MovedReach(const RECT* rects, int count, const gdi::MovedEdges& move)
{
    std::int64_t left = 0, top = 0, right = -1, bottom = -1;
    bool any = false;
    for (int i = 0; i < count; ++i) {
        const RECT& r = rects[i];
        const std::int64_t x0 = r.left + move.dx, x1 = r.right + move.dx;
        const std::int64_t y0 = r.top + move.dy, y1 = r.bottom + move.dy;
        const std::int64_t l = std::min(x0, x1), t = std::min(y0, y1);
        const std::int64_t rr = std::max(x0, x1) - 1, b = std::max(y0, y1) - 1;
        if (l > rr || t > b)
            continue;
        left = any ? std::min(left, l) : l;
        top = any ? std::min(top, t) : t;
        right = any ? std::max(right, rr) : rr;
        bottom = any ? std::max(bottom, b) : b;
        any = true;
    }
    constexpr std::int64_t kLow = std::numeric_limits<int>::min() / 2;
    constexpr std::int64_t kHigh = std::numeric_limits<int>::max() / 2;
    if (!any || left < kLow || top < kLow || right > kHigh || bottom > kHigh)
        return QRect();
    return QRect(QPoint(int(left), int(top)), QPoint(int(right), int(bottom)));
}

// A solid fill of a device rectangle on a plain 32-bit picture whose clip
// holds the rectangle's part on it whole (a paint's background): its first
// row is set and copied to the rows below, which takes a fraction of the
// stores of setting each row. False, painting nothing, elsewhere.
bool CopySolidRows(CDC::Impl& impl, const QRect& rect, COLORREF color)
{
    gdi::Surface surface = impl.Surface();
    if (!surface.IsValid() || surface.kind != gdi::Surface::Kind::Xrgb32 || surface.mono)
        return false;
    const gdi::ClipSpans& clip = impl.Clip();
    const QRect area = rect & clip.Box() & surface.Rect();
    if (area.isEmpty())
        return true;
    if (!clip.Holds(area))
        return false;
    const QRgb value = qRgb(GetRValue(color), GetGValue(color), GetBValue(color));
    const std::size_t width = std::size_t(area.width());
    uchar* first = surface.top + area.top() * surface.stride + qsizetype(area.left()) * 4;
    QRgb* row = reinterpret_cast<QRgb*>(first);
    for (std::size_t x = 0; x < width; ++x)
        row[x] = value;
    uchar* below = first;
    for (int y = area.top() + 1; y <= area.bottom(); ++y) {
        below += surface.stride;
        std::memcpy(below, first, width * 4);
    }
    return true;
}

const gdi::BrushData* SolidBrush(COLORREF color, gdi::BrushData& storage)
{
    storage.style = BS_SOLID;
    storage.color = color & 0xFFFFFF;
    return &storage;
}

} // namespace

void CDC::FillRect(const RECT* rect, CBrush* brush)
{
    if (!rect || !brush || !brush->m_data)
        return;
    FillDeviceRect(*m_impl, m_impl->s.map.RectToDevice(*rect), brush->m_data.get(), R2_COPYPEN);
}

void CDC::FrameRect(const RECT* rect, CBrush* brush)
{
    if (!rect || !brush || !brush->m_data)
        return;
    QRect r = m_impl->s.map.RectToDevice(*rect);
    QRegion frame = QRegion(r) - QRegion(r.adjusted(1, 1, -1, -1));
    FillDeviceRegion(*m_impl, frame, brush->m_data.get(), R2_COPYPEN);
}

void CDC::InvertRect(const RECT* rect)
{
    if (rect)
        FillDeviceRect(*m_impl, m_impl->s.map.RectToDevice(*rect), nullptr, R2_NOT);
}

void CDC::FillSolidRect(const RECT* rect, COLORREF color)
{
    SetBkColor(color);
    if (!rect)
        return;
    const QRect device = m_impl->s.map.RectToDevice(*rect);
    if (!m_impl->Vector() && CopySolidRows(*m_impl, device, color))
        return;
    gdi::BrushData solid;
    FillDeviceRect(*m_impl, device, SolidBrush(color, solid), R2_COPYPEN);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color)
{
    RECT r { x, y, SaturatedAdd(x, cx), SaturatedAdd(y, cy) };
    FillSolidRect(&r, color);
}

void CDC::FillSolidRects(const RECT* rects, const COLORREF* colors, int count)
{
    if (!rects || !colors || count <= 0)
        return;
    if (m_impl->Vector()) {
        for (int i = 0; i < count; ++i) {
            gdi::BrushData solid;
            gdi::FillVectorRegion(*m_impl, QRegion(m_impl->s.map.RectToDevice(rects[i])),
                SolidBrush(colors[i], solid));
        }
        return;
    }
    gdi::Ink ink = m_impl->MakeInk();
    ink.rop2 = R2_COPYPEN;
    const gdi::Mapping& map = m_impl->s.map;
    // A client context notes only the rectangles' reach, so that the
    // window shows no more than that again.
    QRect reach;
    if (m_impl->attached && m_impl->tracked)
        for (int i = 0; i < count; ++i)
            if (const QRect r = map.RectToDevice(rects[i]); !r.isEmpty())
                reach |= r;
    gdi::Surface surface = m_impl->SurfaceFor(reach);
    // Each rectangle straight to its rows where the mapping only moves it.
    if (map.OneToOne()) {
        const gdi::ClipSpans& clip = m_impl->Clip();
        if (gdi::StoreSolidRects(
                surface, rects, map.Move(), colors, std::size_t(count), clip, ink))
            return;
        // A clip of several rectangles that holds every rectangle whole (the
        // handle squares inside one damaged rectangle of a repaint) cuts
        // nothing from them: they go to their rows as with one rectangle.
        const QRect box = MovedReach(rects, count, map.Move());
        if (!clip.IsRect() && clip.Holds(box)
            && gdi::StoreSolidRects(surface, rects, map.Move(), colors, std::size_t(count),
                gdi::ClipSpans(QRegion(box)), ink))
            return;
    }
    // Kept between calls: a warm fill allocates nothing.
    thread_local std::vector<QRect> device;
    device.resize(std::size_t(count));
    map.RectsToDevice(rects, count, device.data());
    gdi::PaintSolidRects(surface, device.data(), colors, device.size(), m_impl->Clip(), ink);
}

void CDC::Draw3dRect(const RECT* rect, COLORREF topLeft, COLORREF bottomRight)
{
    if (rect)
        Draw3dRect(rect->left, rect->top, Saturate(std::int64_t(rect->right) - rect->left),
            Saturate(std::int64_t(rect->bottom) - rect->top), topLeft, bottomRight);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight)
{
    int right = SaturatedAdd(x, cx), bottom = SaturatedAdd(y, cy);
    FillSolidRect(x, y, SaturatedAdd(cx, -1), 1, topLeft);
    FillSolidRect(x, y, 1, SaturatedAdd(cy, -1), topLeft);
    FillSolidRect(right, y, -1, cy, bottomRight);
    FillSolidRect(x, bottom, cx, -1, bottomRight);
}

void CDC::DrawFocusRect(const RECT* rect)
{
    if (!rect)
        return;
    QRect r = m_impl->s.map.RectToDevice(*rect);
    gdi::Mask mask(r & m_impl->VisibleBox());
    auto dot = [&](int x, int y) {
        if ((x + y) % 2 == 0)
            mask.Set(x, y, gdi::kPen);
    };
    for (int x = r.left(); x <= r.right(); ++x) {
        dot(x, r.top());
        dot(x, r.bottom());
    }
    for (int y = r.top() + 1; y < r.bottom(); ++y) {
        dot(r.left(), y);
        dot(r.right(), y);
    }
    gdi::Ink ink = m_impl->MakeInk();
    ink.rop2 = R2_NOT;
    m_impl->PaintMask(mask, ink);
}

BOOL CDC::FillRgn(CRgn* rgn, CBrush* brush)
{
    if (!rgn || !rgn->GetRegion() || !brush || !brush->m_data)
        return FALSE;
    FillDeviceRegion(*m_impl, *rgn->GetRegion(), brush->m_data.get(), R2_COPYPEN);
    return TRUE;
}

BOOL CDC::FillLogicalRgn(CRgn* rgn, CBrush* brush)
{
    if (!rgn || !rgn->GetRegion() || !brush || !brush->m_data)
        return FALSE;
    const gdi::Mapping& map = m_impl->s.map;
    if (map.OneToOne() && map.ToDevice(0, 0) == QPoint(0, 0))
        return FillRgn(rgn, brush);
    QRegion device;
    for (const QRect& r : *rgn->GetRegion())
        device += map.RectToDevice(RECT { r.left(), r.top(), r.right() + 1, r.bottom() + 1 });
    FillDeviceRegion(*m_impl, device, brush->m_data.get(), R2_COPYPEN);
    return TRUE;
}

BOOL CDC::FrameRgn(CRgn* rgn, CBrush* brush, int width, int height)
{
    if (!rgn || !rgn->GetRegion() || !brush || !brush->m_data || width < 1 || height < 1
        || width > 4096 || height > 4096)
        return FALSE;
    // The frame is what erosion by the pen size removes from the region.
    const QRegion& region = *rgn->GetRegion();
    QRegion across = region;
    for (int d = 1; d <= width; ++d)
        across &= region.translated(d, 0) & region.translated(-d, 0);
    QRegion eroded = across;
    for (int d = 1; d <= height; ++d)
        eroded &= across.translated(0, d) & across.translated(0, -d);
    FillDeviceRegion(*m_impl, region - eroded, brush->m_data.get(), R2_COPYPEN);
    return TRUE;
}

BOOL CDC::InvertRgn(CRgn* rgn)
{
    if (!rgn || !rgn->GetRegion())
        return FALSE;
    FillDeviceRegion(*m_impl, *rgn->GetRegion(), nullptr, R2_NOT);
    return TRUE;
}

BOOL CDC::PaintRgn(CRgn* rgn)
{
    if (!rgn || !rgn->GetRegion())
        return FALSE;
    if (m_impl->HasBrush())
        FillDeviceRegion(*m_impl, *rgn->GetRegion(), m_impl->s.brush.get(), m_impl->s.rop2);
    return TRUE;
}
