// CDC lines, curves and filled figures. Coordinates become device pixels
// first; each call covers a mask once and paints it with the mix mode, so a
// pixel is never painted twice by one call.
#include "platform/dc.h"

#include "platform/dc_impl.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <numbers>

using gdi::Cover;
using gdi::Mask;
using gdi::RoundBox;

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

QPointF Centre(QPoint p)
{
    return QPointF(p.x() + 0.5, p.y() + 0.5);
}

// The box around `points` grown by what a pen can add, within what is visible.
QRect MaskBox(const CDC::Impl& impl, const std::vector<QPoint>& points)
{
    if (points.empty())
        return QRect();
    int l = points[0].x(), r = l, t = points[0].y(), b = t;
    for (QPoint p : points) {
        l = std::min(l, p.x());
        r = std::max(r, p.x());
        t = std::min(t, p.y());
        b = std::max(b, p.y());
    }
    int margin = int(std::ceil(impl.PenDeviceWidth())) + 2;
    return QRect(QPoint(l - margin, t - margin), QPoint(r + margin, b + margin))
        & impl.VisibleBox();
}

// A segment's two ends as the mapping takes them, the one-to-one case
// within the coordinate limit worked out here: a drawing pass gives the two
// ends of every line it draws.
void EndsToDevice(const gdi::Mapping& map, const POINT* ends, QPoint* device)
{
    if (map.OneToOne()) {
        constexpr std::int64_t kLimit = gdi::Mapping::kCoordinateLimit;
        const std::int64_t dx = std::int64_t(map.viewportOrg.x) - map.windowOrg.x;
        const std::int64_t dy = std::int64_t(map.viewportOrg.y) - map.windowOrg.y;
        const std::int64_t x0 = ends[0].x + dx, y0 = ends[0].y + dy;
        const std::int64_t x1 = ends[1].x + dx, y1 = ends[1].y + dy;
        const auto within = [](std::int64_t v) { return v >= -kLimit && v <= kLimit; };
        if (within(x0) && within(y0) && within(x1) && within(y1)) {
            device[0] = QPoint(int(x0), int(y0));
            device[1] = QPoint(int(x1), int(y1));
            return;
        }
    }
    device[0] = map.ToDevice(ends[0]);
    device[1] = map.ToDevice(ends[1]);
}

std::vector<QPoint> ToDevice(const CDC::Impl& impl, const POINT* points, int count)
{
    std::vector<QPoint> device;
    device.reserve(std::size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        device.push_back(impl.s.map.ToDevice(points[i]));
    return device;
}

// The pen's outline along device pixels; a thin pen leaves out the last
// pixel of an open line.
void AddPolyline(const CDC::Impl& impl, Mask& mask, const std::vector<QPoint>& points, bool closed,
    gdi::LineStyle& style)
{
    if (impl.PenIsNull() || points.empty())
        return;
    if (impl.PenIsThin()) {
        for (std::size_t i = 0; i + 1 < points.size(); ++i)
            gdi::PlotLine(mask, points[i], points[i + 1], style);
        if (closed)
            gdi::PlotLine(mask, points.back(), points.front(), style);
        return;
    }
    QPainterPath path(Centre(points[0]));
    for (std::size_t i = 1; i < points.size(); ++i)
        path.lineTo(Centre(points[i]));
    if (closed)
        path.closeSubpath();
    gdi::StrokePath(mask, path, impl.Wide());
}

// Device pixels along a flattened curve, without repeats.
std::vector<QPoint> Flatten(const QPainterPath& path)
{
    std::vector<QPoint> points;
    for (const QPolygonF& poly : path.toSubpathPolygons())
        for (QPointF p : poly) {
            QPoint q(int(std::lround(p.x())), int(std::lround(p.y())));
            if (points.empty() || points.back() != q)
                points.push_back(q);
        }
    return points;
}

void StartFigure(QPainterPath& path, QPoint p)
{
    path.moveTo(QPointF(p));
}

// A thin solid pen's single segment, the most common drawing call, with
// the surface, clip and ink the context keeps from one segment to the
// next: the pixels PlotThinPolyline's general set-up plots. False, drawing
// nothing, for other pens and other surfaces.
bool PlotSolidSegment(CDC::Impl& impl, const QPoint* ends)
{
    const gdi::PenData* pen = impl.s.pen.get();
    if (!pen || pen->width > 1 || pen->Kind() != PS_SOLID)
        return false;
    CDC::Impl::SegmentCache* setup = impl.SegmentSetup();
    if (!setup)
        return false;
    // The ends are read once the set-up is known, not held across its calls.
    const QPoint a = ends[0], b = ends[1];
    if (impl.attached && impl.tracked)
        impl.touched |= QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
            QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
    gdi::LinePlotter plotter(
        setup->surface, setup->spans, setup->box, impl.ThinLineInk(setup->surface.mono));
    gdi::LineStyle solid;
    plotter.Plot(a, b, solid);
    return true;
}

// A thin pen's polyline goes straight onto the surface when no pixel can be
// painted twice in a way that shows: a single segment never repeats a pixel,
// and a mix that inverts nothing gives the same pixel however often it is
// applied (as long as no gap pixel may meet a pen pixel).
bool PlotThinPolyline(CDC::Impl& impl, const QPoint* points, std::size_t count)
{
    if (count == 2 && PlotSolidSegment(impl, points))
        return true;
    if (count < 2 || impl.PenIsNull() || !impl.PenIsThin())
        return false;
    int left = points[0].x(), top = points[0].y(), right = left, bottom = top;
    for (std::size_t i = 1; i < count; ++i) {
        left = std::min(left, points[i].x());
        right = std::max(right, points[i].x());
        top = std::min(top, points[i].y());
        bottom = std::max(bottom, points[i].y());
    }
    gdi::Surface surface = impl.SurfaceFor(QRect(QPoint(left, top), QPoint(right, bottom)));
    gdi::LinePlotter plotter(surface, impl.Clip(), impl.ThinLineInk(surface.mono));
    gdi::LineStyle style = impl.ThinStyle();
    // One segment needs no look at its pattern here.
    if (count > 2 && !((style.Period() <= 0 || !style.opaqueGaps) && plotter.Idempotent()))
        return false;
    for (std::size_t i = 0; i + 1 < count; ++i)
        plotter.Plot(points[i], points[i + 1], style);
    return true;
}

void DrawPolyline(CDC::Impl& impl, const std::vector<QPoint>& points)
{
    if (PlotThinPolyline(impl, points.data(), points.size()))
        return;
    Mask mask(MaskBox(impl, points));
    gdi::LineStyle style = impl.ThinStyle();
    AddPolyline(impl, mask, points, false, style);
    impl.PaintMask(mask);
}

// Fills polygons straight onto the surface, then paints their outline over
// the fill, where that paints what one mask of both would: without an
// outline, or in a mix that does not read the target with an outline of pen
// pixels alone (a wide pen, or a thin one solid or with its gaps left
// clear), so that the outline painted over the fill wins as the stronger
// cover does and a pixel the outline reaches twice comes out the same. A
// thin outline goes straight onto the surface too; a wide one through a
// mask of its own, whose runs come in order from one scan. False, painting
// nothing, where the mask of both is needed. Filled figures come by the ten
// thousand in a drawing.
bool PaintPolygonsDirect(CDC::Impl& impl, const QRect& box,
    const std::vector<std::vector<QPoint>>& rings, const std::vector<QPolygonF>& polygons,
    bool winding)
{
    const bool pen = !impl.PenIsNull();
    const bool thin = impl.PenIsThin();
    gdi::LineStyle style;
    if (pen) {
        if (!gdi::MixIgnoresTarget(impl.s.rop2))
            return false;
        style = impl.ThinStyle();
        if (thin && style.Period() > 0 && style.opaqueGaps)
            return false;
    }
    gdi::Surface surface = impl.SurfaceFor(box);
    if (!surface.IsValid() || box.isEmpty())
        return true;
    const gdi::Ink ink = impl.MakeInk();
    const gdi::ClipSpans& clip = impl.Clip();
    if (!polygons.empty())
        gdi::PaintPolygons(surface, polygons, winding, box, clip, ink);
    if (!pen)
        return true;
    if (!thin) {
        Mask outline(box);
        for (const std::vector<QPoint>& ring : rings)
            AddPolyline(impl, outline, ring, true, style);
        impl.PaintMask(outline, ink);
        return true;
    }
    gdi::LinePlotter plotter(surface, clip, ink);
    for (const std::vector<QPoint>& ring : rings) {
        gdi::LineStyle ringStyle = style;
        for (std::size_t i = 0; i + 1 < ring.size(); ++i)
            plotter.Plot(ring[i], ring[i + 1], ringStyle);
        plotter.Plot(ring.back(), ring.front(), ringStyle);
    }
    return true;
}

} // namespace

// ---- Lines ----

CPoint CDC::GetCurrentPosition() const
{
    return m_impl->s.position;
}

CPoint CDC::MoveTo(int x, int y)
{
    POINT old = m_impl->s.position;
    m_impl->s.position = POINT { x, y };
    if (m_impl->Recording())
        StartFigure(m_impl->path, m_impl->s.map.ToDevice(x, y));
    return old;
}

BOOL CDC::LineTo(int x, int y)
{
    POINT to { x, y };
    return PolylineTo(&to, 1);
}

BOOL CDC::Polyline(const POINT* points, int count)
{
    if (!points || count < 2)
        return FALSE;
    // Only a printer's context draws as shapes.
    if (m_impl->print && m_impl->Vector())
        return gdi::DrawAsVector(*m_impl, false, [&] { return Polyline(points, count); });
    if (count == 2 && !m_impl->Recording()) {
        // A single segment: no buffers on the way.
        QPoint segment[2];
        EndsToDevice(m_impl->s.map, points, segment);
        if (!PlotThinPolyline(*m_impl, segment, 2))
            DrawPolyline(*m_impl, { segment[0], segment[1] });
        return TRUE;
    }
    std::vector<QPoint> device = ToDevice(*m_impl, points, count);
    if (m_impl->Recording()) {
        StartFigure(m_impl->path, device[0]);
        for (std::size_t i = 1; i < device.size(); ++i)
            m_impl->path.lineTo(QPointF(device[i]));
        return TRUE;
    }
    DrawPolyline(*m_impl, device);
    return TRUE;
}

BOOL CDC::PolylineTo(const POINT* points, int count)
{
    if (!points || count < 1)
        return FALSE;
    if (m_impl->Vector())
        return gdi::DrawAsVector(*m_impl, false, [&] { return PolylineTo(points, count); });
    QPoint from = m_impl->s.map.ToDevice(m_impl->s.position);
    if (count == 1 && !m_impl->Recording()) {
        // LineTo: no buffers on the way.
        QPoint segment[2] = { from, m_impl->s.map.ToDevice(points[0]) };
        m_impl->s.position = points[0];
        if (!PlotThinPolyline(*m_impl, segment, 2))
            DrawPolyline(*m_impl, { segment[0], segment[1] });
        return TRUE;
    }
    std::vector<QPoint> device = ToDevice(*m_impl, points, count);
    m_impl->s.position = points[count - 1];
    if (m_impl->Recording()) {
        // A closed figure leaves Qt's position at its start; GDI's stays put.
        if (m_impl->path.elementCount() == 0 || m_impl->path.currentPosition() != QPointF(from))
            StartFigure(m_impl->path, from);
        for (QPoint p : device)
            m_impl->path.lineTo(QPointF(p));
        return TRUE;
    }
    device.insert(device.begin(), from);
    DrawPolyline(*m_impl, device);
    return TRUE;
}

BOOL CDC::PolyPolyline(const POINT* points, const DWORD* counts, int polyCount)
{
    if (!points || !counts || polyCount < 1)
        return FALSE;
    for (int i = 0; i < polyCount; ++i)
        if (counts[i] < 2 || counts[i] > 0x7FFFFFFF)
            return FALSE;
    for (int i = 0; i < polyCount; ++i) {
        Polyline(points, int(counts[i]));
        points += counts[i];
    }
    return TRUE;
}

namespace {

// A cubic Bezier chain from `start` through `points` (three per curve).
QPainterPath Beziers(QPointF start, const std::vector<QPoint>& points)
{
    QPainterPath path(start);
    for (std::size_t i = 0; i + 2 < points.size(); i += 3)
        path.cubicTo(QPointF(points[i]), QPointF(points[i + 1]), QPointF(points[i + 2]));
    return path;
}

// Recorded curves start a figure, or continue the current one.
void DrawBeziers(CDC::Impl& impl, const QPainterPath& path, bool continueFigure)
{
    if (impl.Recording()) {
        if (continueFigure && impl.path.elementCount() > 0)
            impl.path.connectPath(path);
        else
            impl.path.addPath(path);
        return;
    }
    std::vector<QPoint> points = Flatten(path);
    if (impl.PenIsThin() || impl.PenIsNull()) {
        DrawPolyline(impl, points);
        return;
    }
    Mask mask(MaskBox(impl, points));
    gdi::StrokePath(mask, path.translated(0.5, 0.5), impl.Wide());
    impl.PaintMask(mask);
}

} // namespace

BOOL CDC::PolyBezier(const POINT* points, int count)
{
    if (!points || count < 4 || (count - 1) % 3 != 0)
        return FALSE;
    if (m_impl->Vector())
        return gdi::DrawAsVector(*m_impl, false, [&] { return PolyBezier(points, count); });
    std::vector<QPoint> device = ToDevice(*m_impl, points, count);
    DrawBeziers(*m_impl, Beziers(QPointF(device[0]), { device.begin() + 1, device.end() }), false);
    return TRUE;
}

BOOL CDC::PolyBezierTo(const POINT* points, int count)
{
    if (!points || count < 3 || count % 3 != 0)
        return FALSE;
    if (m_impl->Vector())
        return gdi::DrawAsVector(*m_impl, false, [&] { return PolyBezierTo(points, count); });
    QPoint from = m_impl->s.map.ToDevice(m_impl->s.position);
    m_impl->s.position = points[count - 1];
    DrawBeziers(*m_impl, Beziers(QPointF(from), ToDevice(*m_impl, points, count)), true);
    return TRUE;
}

// ---- Figures in a box ----

namespace {

enum class Part { Outline, Chord, Pie, Arc };

// An ellipse's arc between two radial directions, in device space. Angles
// are polar angles about the centre, counter-clockwise as seen.
struct ArcShape {
    RoundBox ellipse;
    double cx = 0, cy = 0;
    double from = 0, sweep = kTwoPi; // the arc counter-clockwise from `from`
    double startAngle = 0, endAngle = 0; // the caller's start and end
    bool clockwise = false;

    bool Contains(double x, double y) const
    {
        double d = std::fmod(std::atan2(-(y - cy), x - cx) - from + 2 * kTwoPi, kTwoPi);
        return d <= sweep + 1e-9;
    }
    QPointF PointAt(double angle) const
    {
        double rx = (ellipse.right - ellipse.left) / 2, ry = (ellipse.bottom - ellipse.top) / 2;
        double c = std::cos(angle), s = std::sin(angle);
        double k = 1 / std::sqrt((c / rx) * (c / rx) + (s / ry) * (s / ry));
        return QPointF(cx + k * c, cy - k * s);
    }
    QPoint PixelAt(double angle) const
    {
        QPointF p = PointAt(angle);
        QRect b = ellipse.Bounds();
        return QPoint(std::clamp(int(std::floor(p.x())), b.left(), b.right()),
            std::clamp(int(std::floor(p.y())), b.top(), b.bottom()));
    }
    QPoint CentrePixel() const { return QPoint(int(std::floor(cx)), int(std::floor(cy))); }
    bool Full() const { return sweep >= kTwoPi - 1e-12; }
};

double PolarAngle(double cx, double cy, QPoint p)
{
    return (p.x() == cx && p.y() == cy) ? 0 : std::atan2(-(p.y() - cy), p.x() - cx);
}

ArcShape MakeArc(const RoundBox& box, QPoint start, QPoint end, bool clockwise)
{
    ArcShape a;
    a.ellipse = box;
    a.cx = (box.left + box.right) / 2;
    a.cy = (box.top + box.bottom) / 2;
    a.startAngle = PolarAngle(a.cx, a.cy, start);
    a.endAngle = PolarAngle(a.cx, a.cy, end);
    a.clockwise = clockwise;
    a.from = clockwise ? a.endAngle : a.startAngle;
    double to = clockwise ? a.startAngle : a.endAngle;
    a.sweep = std::fmod(to - a.from + 2 * kTwoPi, kTwoPi);
    if (a.sweep < 1e-12)
        a.sweep = kTwoPi;
    return a;
}

// Qt's arcs take the ellipse's parametric angle, in degrees.
double ParametricDegrees(const QRectF& r, double polar)
{
    double t = std::atan2(r.width() * std::sin(polar), r.height() * std::cos(polar));
    return t * 180 / std::numbers::pi;
}

// Adds the arc from the caller's start to end, in the arc direction.
void AddArc(QPainterPath& path, const QRectF& r, const ArcShape& a, bool moveFirst)
{
    double t0 = ParametricDegrees(r, a.startAngle), t1 = ParametricDegrees(r, a.endAngle);
    double sweep = a.clockwise ? -std::fmod(t0 - t1 + 720, 360) : std::fmod(t1 - t0 + 720, 360);
    if (a.Full() || std::fabs(sweep) < 1e-9)
        sweep = a.clockwise ? -360 : 360;
    if (moveFirst)
        path.arcMoveTo(r, t0);
    path.arcTo(r, t0, sweep);
}

// A box figure as the device box it covers (corner coordinates).
struct BoxFigure {
    RoundBox box;
    Part part = Part::Outline;
    ArcShape arc;
};

QRectF PenRect(const CDC::Impl& impl, const RoundBox& b)
{
    // Wide pens run through pixel centres; an inside-frame pen stays inside.
    double inset = 0.5;
    if (impl.s.pen && impl.s.pen->Kind() == PS_INSIDEFRAME && !impl.PenIsThin())
        inset = impl.PenDeviceWidth() / 2;
    inset = std::min({ inset, (b.right - b.left) / 2, (b.bottom - b.top) / 2 });
    return QRectF(
        QPointF(b.left + inset, b.top + inset), QPointF(b.right - inset, b.bottom - inset));
}

QPainterPath WidePath(const CDC::Impl& impl, const BoxFigure& f)
{
    QRectF r = PenRect(impl, f.box);
    QPainterPath path;
    switch (f.part) {
    case Part::Outline: {
        double shrink = (f.box.right - f.box.left) - r.width();
        path.addRoundedRect(r, std::max(0.0, (f.box.cornerWidth - shrink) / 2),
            std::max(0.0, (f.box.cornerHeight - shrink) / 2));
        break;
    }
    case Part::Arc:
        AddArc(path, r, f.arc, true);
        break;
    case Part::Chord:
        AddArc(path, r, f.arc, true);
        path.closeSubpath();
        break;
    case Part::Pie:
        path.moveTo(r.center());
        AddArc(path, r, f.arc, false);
        path.closeSubpath();
        break;
    }
    return path;
}

// Sets the outline pixels of a thin pen; a styled pen runs round the figure
// counter-clockwise from its start.
void SetOutline(Mask& mask, std::vector<QPoint> points, const ArcShape& arc, gdi::LineStyle& style)
{
    if (!style.dashes.empty()) {
        auto key = [&](QPoint p) {
            double a = std::atan2(-(p.y() + 0.5 - arc.cy), p.x() + 0.5 - arc.cx) - arc.from;
            return std::fmod(a + 2 * kTwoPi, kTwoPi);
        };
        std::sort(
            points.begin(), points.end(), [&](QPoint a, QPoint b) { return key(a) < key(b); });
    }
    for (std::size_t i = 0; i < points.size(); ++i)
        if (Cover c = style.CoverAt(int(i)); c != gdi::kNone)
            mask.Set(points[i].x(), points[i].y(), c);
}

void AddThinOutline(const CDC::Impl& impl, Mask& mask, const BoxFigure& f)
{
    gdi::LineStyle style = impl.ThinStyle();
    // A styled outline is walked whole so that its dashes do not depend on the clip.
    QRect within = mask.Box();
    if (!style.dashes.empty())
        within = f.box.Bounds() & mask.Box().adjusted(-4096, -4096, 4096, 4096);
    std::vector<QPoint> points = gdi::RoundBoxOutline(f.box, within);
    if (f.part != Part::Outline && !f.arc.Full())
        std::erase_if(points, [&](QPoint p) { return !f.arc.Contains(p.x() + 0.5, p.y() + 0.5); });
    SetOutline(mask, std::move(points), f.arc, style);
    QPoint s = f.arc.PixelAt(f.arc.from), e = f.arc.PixelAt(f.arc.from + f.arc.sweep);
    if (f.part == Part::Chord && !f.arc.Full()) {
        gdi::PlotLine(mask, s, e, style, true);
    } else if (f.part == Part::Pie) {
        gdi::PlotLine(mask, f.arc.CentrePixel(), s, style, true);
        if (!f.arc.Full())
            gdi::PlotLine(mask, f.arc.CentrePixel(), e, style, true);
    }
}

void FillFigure(Mask& mask, const BoxFigure& f)
{
    if (f.part == Part::Outline) {
        gdi::FillRoundBox(mask, f.box);
        return;
    }
    const ArcShape& a = f.arc;
    QPointF s = a.PointAt(a.from), e = a.PointAt(a.from + a.sweep);
    QRect rows = mask.Box() & f.box.Bounds();
    int first, last;
    for (int y = rows.top(); y <= rows.bottom(); ++y) {
        if (!f.box.Row(y, first, last))
            continue;
        for (int x = std::max(first, rows.left()); x <= std::min(last, rows.right()); ++x) {
            double px = x + 0.5, py = y + 0.5;
            bool inside = a.Full();
            if (!inside && f.part == Part::Pie)
                inside = a.Contains(px, py);
            else if (!inside) // the chord keeps the arc's side
                inside = (e.x() - s.x()) * (py - s.y()) - (e.y() - s.y()) * (px - s.x()) >= -1e-9;
            if (inside)
                mask.Set(x, y, gdi::kBrush);
        }
    }
}

void DrawFigure(CDC::Impl& impl, BoxFigure f)
{
    // Without a pen GDI fills one pixel less to the right and below.
    if (impl.PenIsNull()) {
        f.box.right -= 1;
        f.box.bottom -= 1;
        if (f.part != Part::Outline) {
            f.box.cornerWidth = f.box.right - f.box.left;
            f.box.cornerHeight = f.box.bottom - f.box.top;
        }
        f.arc.ellipse = f.box;
        f.arc.cx = (f.box.left + f.box.right) / 2;
        f.arc.cy = (f.box.top + f.box.bottom) / 2;
    }
    if (f.box.right <= f.box.left || f.box.bottom <= f.box.top)
        return;
    int margin = int(std::ceil(impl.PenDeviceWidth())) + 2;
    Mask mask(f.box.Bounds().adjusted(-margin, -margin, margin, margin) & impl.VisibleBox());
    if (mask.IsEmpty())
        return;
    if (impl.HasBrush() && f.part != Part::Arc)
        FillFigure(mask, f);
    if (!impl.PenIsNull()) {
        if (impl.PenIsThin())
            AddThinOutline(impl, mask, f);
        else
            gdi::StrokePath(mask, WidePath(impl, f), impl.Wide());
    }
    impl.PaintMask(mask);
}

RoundBox DeviceBox(const CDC::Impl& impl, int l, int t, int r, int b)
{
    QRect d = impl.s.map.RectToDevice(RECT { l, t, r, b });
    return RoundBox { double(d.left()), double(d.top()), double(d.right() + 1),
        double(d.bottom() + 1), 0, 0 };
}

// Paths hold box figures with their right and bottom edges excluded.
QRectF PathRect(const RoundBox& b)
{
    return QRectF(QPointF(b.left, b.top), QPointF(b.right - 1, b.bottom - 1));
}

BOOL ArcFigure(
    CDC::Impl& impl, Part part, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    if (impl.Vector())
        return gdi::DrawAsVector(impl, part != Part::Arc,
            [&] { return ArcFigure(impl, part, x1, y1, x2, y2, x3, y3, x4, y4); });
    BoxFigure f;
    f.box = DeviceBox(impl, x1, y1, x2, y2);
    f.box.cornerWidth = f.box.right - f.box.left;
    f.box.cornerHeight = f.box.bottom - f.box.top;
    f.part = part;
    f.arc = MakeArc(f.box, impl.s.map.ToDevice(x3, y3), impl.s.map.ToDevice(x4, y4),
        impl.s.arcDirection == AD_CLOCKWISE);
    if (impl.Recording()) {
        QRectF r = PathRect(f.box);
        if (part == Part::Pie) {
            impl.path.moveTo(r.center());
            AddArc(impl.path, r, f.arc, false);
        } else {
            AddArc(impl.path, r, f.arc, true);
        }
        if (part != Part::Arc)
            impl.path.closeSubpath();
        return TRUE;
    }
    if (f.box.right > f.box.left && f.box.bottom > f.box.top)
        DrawFigure(impl, f);
    return TRUE;
}

} // namespace

BOOL CDC::Rectangle(int left, int top, int right, int bottom)
{
    // The common case, a plain one-pixel outline around any fill, paints the
    // frame's four sides and the inside straight from their rows; the
    // pixels are those of the general figure path.
    Impl& impl = *m_impl;
    if (impl.Vector() || impl.Recording() || impl.PenIsNull() || !impl.PenIsThin()
        || !impl.ThinStyle().dashes.empty())
        return RoundRect(left, top, right, bottom, 0, 0);
    const RoundBox box = DeviceBox(impl, left, top, right, bottom);
    if (box.right <= box.left || box.bottom <= box.top)
        return TRUE;
    const QRect outer(
        QPoint(int(box.left), int(box.top)), QPoint(int(box.right) - 1, int(box.bottom) - 1));
    const gdi::Ink ink = impl.MakeInk();
    gdi::Surface surface = impl.SurfaceFor(outer);
    const gdi::ClipSpans& clip = impl.Clip();
    // Handles of a large selection come by the ten thousand: where the pen
    // and the brush are stored outright each row is stored at once.
    if (gdi::StoreFramedRect(surface, outer, impl.HasBrush(), clip, ink))
        return TRUE;
    const QRect inner = outer.adjusted(1, 1, -1, -1);
    // The inside, then the top, bottom, left and right sides, from one
    // painter.
    QRect pieces[5];
    gdi::Cover covers[5];
    std::size_t count = 0;
    const auto add = [&](const QRect& r, gdi::Cover cover) {
        pieces[count] = r;
        covers[count++] = cover;
    };
    if (impl.HasBrush() && inner.isValid())
        add(inner, gdi::kBrush);
    add(QRect(outer.left(), outer.top(), outer.width(), 1), gdi::kPen);
    if (outer.height() > 1)
        add(QRect(outer.left(), outer.bottom(), outer.width(), 1), gdi::kPen);
    if (outer.height() > 2) {
        const int sideTop = outer.top() + 1, sideHeight = outer.height() - 2;
        add(QRect(outer.left(), sideTop, 1, sideHeight), gdi::kPen);
        if (outer.width() > 1)
            add(QRect(outer.right(), sideTop, 1, sideHeight), gdi::kPen);
    }
    gdi::PaintRects(surface, pieces, covers, count, clip, ink);
    return TRUE;
}

BOOL CDC::Rectangle(const RECT* r)
{
    return r ? Rectangle(r->left, r->top, r->right, r->bottom) : FALSE;
}

BOOL CDC::Ellipse(int left, int top, int right, int bottom)
{
    if (m_impl->Vector())
        return gdi::DrawAsVector(*m_impl, true, [&] { return Ellipse(left, top, right, bottom); });
    BoxFigure f;
    f.box = DeviceBox(*m_impl, left, top, right, bottom);
    if (m_impl->Recording()) {
        m_impl->path.addEllipse(PathRect(f.box));
        return TRUE;
    }
    f.box.cornerWidth = f.box.right - f.box.left;
    f.box.cornerHeight = f.box.bottom - f.box.top;
    f.arc = MakeArc(f.box, QPoint(), QPoint(), false);
    DrawFigure(*m_impl, f);
    return TRUE;
}

BOOL CDC::Ellipse(const RECT* r)
{
    return r ? Ellipse(r->left, r->top, r->right, r->bottom) : FALSE;
}

BOOL CDC::RoundRect(int left, int top, int right, int bottom, int width, int height)
{
    if (m_impl->Vector())
        return gdi::DrawAsVector(
            *m_impl, true, [&] { return RoundRect(left, top, right, bottom, width, height); });
    BoxFigure f;
    f.box = DeviceBox(*m_impl, left, top, right, bottom);
    f.box.cornerWidth = m_impl->s.map.WidthToDevice(width);
    f.box.cornerHeight = m_impl->s.map.HeightToDevice(height);
    if (m_impl->Recording()) {
        QRectF r = PathRect(f.box);
        if (f.box.cornerWidth > 0 && f.box.cornerHeight > 0)
            m_impl->path.addRoundedRect(r, f.box.cornerWidth / 2, f.box.cornerHeight / 2);
        else
            m_impl->path.addRect(r);
        return TRUE;
    }
    f.arc = MakeArc(f.box, QPoint(), QPoint(), false);
    DrawFigure(*m_impl, f);
    return TRUE;
}

BOOL CDC::RoundRect(const RECT* r, POINT corner)
{
    return r ? RoundRect(r->left, r->top, r->right, r->bottom, corner.x, corner.y) : FALSE;
}

BOOL CDC::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    return ArcFigure(*m_impl, Part::Arc, x1, y1, x2, y2, x3, y3, x4, y4);
}

BOOL CDC::Arc(const RECT* r, POINT start, POINT end)
{
    return r ? Arc(r->left, r->top, r->right, r->bottom, start.x, start.y, end.x, end.y) : FALSE;
}

BOOL CDC::ArcTo(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    // A line from the current position to the arc's start, then the arc.
    RoundBox box = DeviceBox(*m_impl, x1, y1, x2, y2);
    box.cornerWidth = box.right - box.left;
    box.cornerHeight = box.bottom - box.top;
    if (box.right <= box.left || box.bottom <= box.top)
        return FALSE;
    ArcShape a = MakeArc(box, m_impl->s.map.ToDevice(x3, y3), m_impl->s.map.ToDevice(x4, y4),
        m_impl->s.arcDirection == AD_CLOCKWISE);
    QPoint start = a.PixelAt(a.startAngle), end = a.PixelAt(a.endAngle);
    POINT logicalStart = m_impl->s.map.ToLogical(start.x(), start.y());
    if (m_impl->Recording()) {
        PolylineTo(&logicalStart, 1);
        AddArc(m_impl->path, PathRect(box), a, false);
    } else {
        PolylineTo(&logicalStart, 1);
        Arc(x1, y1, x2, y2, x3, y3, x4, y4);
    }
    m_impl->s.position = m_impl->s.map.ToLogical(end.x(), end.y());
    return TRUE;
}

BOOL CDC::ArcTo(const RECT* r, POINT start, POINT end)
{
    return r ? ArcTo(r->left, r->top, r->right, r->bottom, start.x, start.y, end.x, end.y) : FALSE;
}

BOOL CDC::Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    return ArcFigure(*m_impl, Part::Chord, x1, y1, x2, y2, x3, y3, x4, y4);
}

BOOL CDC::Chord(const RECT* r, POINT start, POINT end)
{
    return r ? Chord(r->left, r->top, r->right, r->bottom, start.x, start.y, end.x, end.y) : FALSE;
}

BOOL CDC::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    return ArcFigure(*m_impl, Part::Pie, x1, y1, x2, y2, x3, y3, x4, y4);
}

BOOL CDC::Pie(const RECT* r, POINT start, POINT end)
{
    return r ? Pie(r->left, r->top, r->right, r->bottom, start.x, start.y, end.x, end.y) : FALSE;
}

// ---- Polygons ----

BOOL CDC::Polygon(const POINT* points, int count)
{
    return PolyPolygon(points, &count, 1);
}

BOOL CDC::PolyPolygon(const POINT* points, const int* counts, int polyCount)
{
    if (!points || !counts || polyCount < 1)
        return FALSE;
    if (m_impl->Vector())
        return gdi::DrawAsVector(
            *m_impl, true, [&] { return PolyPolygon(points, counts, polyCount); });
    for (int i = 0; i < polyCount; ++i)
        if (counts[i] < 2)
            return FALSE;
    // Kept from call to call: a drawing of many filled figures allocates
    // nothing for each once warm.
    thread_local std::vector<std::vector<QPoint>> rings;
    thread_local std::vector<QPoint> all;
    thread_local std::vector<QPolygonF> polygons;
    rings.resize(std::size_t(polyCount));
    all.clear();
    for (int i = 0; i < polyCount; ++i) {
        std::vector<QPoint>& ring = rings[std::size_t(i)];
        ring.clear();
        for (int k = 0; k < counts[i]; ++k)
            ring.push_back(m_impl->s.map.ToDevice(points[k]));
        all.insert(all.end(), ring.begin(), ring.end());
        points += counts[i];
    }
    if (m_impl->Recording()) {
        for (const auto& ring : rings) {
            QPolygonF poly;
            for (QPoint p : ring)
                poly << QPointF(p);
            m_impl->path.addPolygon(poly);
            m_impl->path.closeSubpath();
        }
        return TRUE;
    }
    const QRect box = MaskBox(*m_impl, all);
    const bool winding = m_impl->s.polyFillMode == WINDING;
    if (m_impl->HasBrush()) {
        polygons.resize(rings.size());
        for (std::size_t k = 0; k < rings.size(); ++k) {
            QPolygonF& poly = polygons[k];
            poly.clear();
            poly.reserve(qsizetype(rings[k].size()));
            for (QPoint p : rings[k])
                poly << QPointF(p);
        }
    } else {
        polygons.clear();
    }
    if (PaintPolygonsDirect(*m_impl, box, rings, polygons, winding))
        return TRUE;
    Mask mask(box);
    gdi::FillPolygons(mask, polygons, winding);
    for (const auto& ring : rings) {
        gdi::LineStyle style = m_impl->ThinStyle();
        AddPolyline(*m_impl, mask, ring, true, style);
    }
    m_impl->PaintMask(mask);
    return TRUE;
}
