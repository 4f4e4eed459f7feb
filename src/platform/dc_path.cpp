// CDC paths: figures recorded in device coordinates between BeginPath and
// EndPath, then filled, stroked or turned into a region.
#include "platform/dc.h"

#include "platform/dc_impl.h"

#include <cmath>

using gdi::PathState;

namespace {

std::vector<QPolygonF> Polygons(const QPainterPath& path)
{
    QList<QPolygonF> list = path.toSubpathPolygons();
    return std::vector<QPolygonF>(list.begin(), list.end());
}

gdi::Mask PathMask(const CDC::Impl& impl, const QPainterPath& path)
{
    int margin = int(std::ceil(impl.PenDeviceWidth())) + 2;
    QRect box = path.boundingRect().toAlignedRect().adjusted(-margin, -margin, margin, margin);
    return gdi::Mask(box & impl.VisibleBox());
}

// The pen along the path; a thin pen leaves out the last pixel of each figure
// (which a closed figure has drawn at its start).
void StrokeInto(const CDC::Impl& impl, gdi::Mask& mask, const QPainterPath& path)
{
    if (impl.PenIsNull())
        return;
    if (!impl.PenIsThin()) {
        gdi::StrokePath(mask, path.translated(0.5, 0.5), impl.Wide());
        return;
    }
    gdi::LineStyle style = impl.ThinStyle();
    for (const QPolygonF& poly : Polygons(path)) {
        QPoint last;
        for (qsizetype i = 0; i < poly.size(); ++i) {
            QPoint p(int(std::lround(poly[i].x())), int(std::lround(poly[i].y())));
            if (i > 0 && p != last)
                gdi::PlotLine(mask, last, p, style);
            last = p;
        }
    }
}

// Uses up a closed path: fills and/or strokes it.
BOOL Render(CDC::Impl& impl, bool fill, bool stroke)
{
    if (impl.pathState != PathState::Closed)
        return FALSE;
    QPainterPath path = impl.path;
    impl.path = QPainterPath();
    impl.pathState = PathState::None;
    if (impl.Vector()) {
        gdi::PaintVectorPath(impl, path, fill, stroke);
        return TRUE;
    }
    gdi::Mask mask = PathMask(impl, path);
    if (fill && impl.HasBrush())
        gdi::FillPolygons(mask, Polygons(path), impl.s.polyFillMode == WINDING);
    if (stroke)
        StrokeInto(impl, mask, path);
    impl.PaintMask(mask);
    return TRUE;
}

} // namespace

BOOL CDC::BeginPath()
{
    m_impl->path = QPainterPath();
    m_impl->pathState = PathState::Open;
    return TRUE;
}

BOOL CDC::EndPath()
{
    if (m_impl->pathState != PathState::Open)
        return FALSE;
    m_impl->pathState = PathState::Closed;
    return TRUE;
}

BOOL CDC::AbortPath()
{
    m_impl->path = QPainterPath();
    m_impl->pathState = PathState::None;
    return TRUE;
}

BOOL CDC::CloseFigure()
{
    if (m_impl->pathState != PathState::Open || m_impl->path.elementCount() == 0)
        return FALSE;
    m_impl->path.closeSubpath();
    return TRUE;
}

BOOL CDC::FillPath()
{
    return Render(*m_impl, true, false);
}
BOOL CDC::StrokePath()
{
    return Render(*m_impl, false, true);
}
BOOL CDC::StrokeAndFillPath()
{
    return Render(*m_impl, true, true);
}

BOOL CDC::FlattenPath()
{
    if (m_impl->pathState != PathState::Closed)
        return FALSE;
    QPainterPath flat;
    for (const QPolygonF& poly : Polygons(m_impl->path))
        flat.addPolygon(poly);
    m_impl->path = flat;
    return TRUE;
}

BOOL CDC::WidenPath()
{
    if (m_impl->pathState != PathState::Closed || m_impl->PenIsNull())
        return FALSE;
    // Outlined through pixel centres as a wide pen is, and simplified so that
    // it fills the same under either fill mode.
    m_impl->path
        = gdi::StrokeOutline(m_impl->path.translated(0.5, 0.5), m_impl->Wide()).simplified();
    return TRUE;
}

BOOL CDC::PathToRegion(CRgn* rgn)
{
    if (!rgn || m_impl->pathState != PathState::Closed)
        return FALSE;
    gdi::RegionBuilder builder;
    gdi::ScanPolygons(Polygons(m_impl->path), m_impl->s.polyFillMode == WINDING, gdi::RegionLimit(),
        [&](int y, int first, int last) { builder.Add(y, first, last); });
    m_impl->path = QPainterPath();
    m_impl->pathState = PathState::None;
    return rgn->CreateFromRegion(builder.Finish());
}
