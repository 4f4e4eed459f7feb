// The default document services and their installation.
#include "document/doc_services.h"

#include "document/krd_doc.h"
#include "entities/entity.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const DocumentServices* g_installed = nullptr;

std::vector<CPoint3D> PointsOf(const CEntity& entity)
{
    std::vector<CPoint3D> points(std::size_t(std::max<int>(entity.GetPointCount(), 0)));
    int count = 0;
    entity.GetAllPoints(points.data(), &count);
    points.resize(std::size_t(std::clamp<int>(count, 0, int(points.size()))));
    return points;
}

double SegmentDistance(const CPoint3D& p, const CPoint3D& a, const CPoint3D& b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double lengthSquared = dx * dx + dy * dy;
    double t = 0.0;
    if (lengthSquared > 0.0)
        t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

} // namespace

double DocumentServices::HitTestEntity(
    CKrdView*, CEntity& entity, const CPoint3D& point, double tolerance) const
{
    const std::vector<CPoint3D> points = PointsOf(entity);
    if (points.empty())
        return -1.0;
    double best = std::hypot(point.x - points[0].x, point.y - points[0].y);
    for (std::size_t i = 1; i < points.size(); ++i)
        best = std::min(best, SegmentDistance(point, points[i - 1], points[i]));
    return best <= tolerance ? best : -1.0;
}

double DocumentServices::NearestKeyPointDistance(
    CKrdView*, CEntity& entity, const CPoint3D& point) const
{
    double best = -1.0;
    for (const CPoint3D& p : PointsOf(entity)) {
        const double d = std::hypot(point.x - p.x, point.y - p.y);
        if (best < 0.0 || d < best)
            best = d;
    }
    return best;
}

void DocumentServices::DrawPointMarker(CKrdView*, const CPoint3D&) const
{
}

void DocumentServices::PostSelectionCount(int, CKrdDoc*) const
{
}

void DocumentServices::InvalidateLayerList() const
{
}

void DocumentServices::RedrawVisibleEntities(CKrdDoc& document, int mode, BYTE filter) const
{
    const BYTE bytes[] = { filter, 0 };
    document.RedrawVisibleEntities(mode, bytes, sizeof bytes);
}

CPoint3D DocumentServices::DeviceToWorld(CKrdView*, const CPoint3D& device) const
{
    return device;
}

BOOL DocumentServices::PointInEntityRegion(CKrdView*, CEntity&, CPoint) const
{
    return FALSE;
}

BOOL DocumentServices::HitTestWideLine(CKrdView*, CEntity&, CPoint) const
{
    return FALSE;
}

CRect DocumentServices::GetHandleFrame(CKrdView*) const
{
    return CRect(0, 0, 0, 0);
}

BOOL DocumentServices::TakeHandleDragged(CKrdView*) const
{
    return FALSE;
}

void DocumentServices::InvalidateDrawingRect(CKrdView*, const CRect&) const
{
}

void DocumentServices::RecalcHandleFrame(CKrdView*) const
{
}

void SetDocumentServices(const DocumentServices* services)
{
    g_installed = services;
}

const DocumentServices& GetDocumentServices()
{
    static const DocumentServices defaults;
    return g_installed ? *g_installed : defaults;
}
