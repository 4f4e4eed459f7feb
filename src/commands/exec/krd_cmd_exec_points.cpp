// Point editing at the last hit: break a line at the hit point, remove the
// hit point, add a point in the hit segment.
#include "commands/exec/krd_cmd_exec.h"

#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/entity.h"
#include "geometry/type_codes.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace {

// The fewest points an entity keeps when one is removed.
int MinimumPointCount(int type)
{
    switch (type) {
    case kConnectorType:
    case kDimensionType:
    case kArrowType:
        return 4;
    case kHatchType:
        return 5;
    default:
        return 2;
    }
}

// The hit entity when it is one the point editing works on (Text Art
// members are not handled here).
CEntity* HitEntity(CKrdDoc& doc)
{
    CEntity* entity = doc.GetEntity(doc.GetLastHitRecord()->id);
    if (!entity || entity->IsErased() || entity->GetTypeCode() == kTextArtType)
        return nullptr;
    return entity;
}

std::vector<CPoint3D> AllPoints(const CEntity& entity)
{
    std::vector<CPoint3D> points(
        static_cast<std::size_t>(std::max<int>(entity.GetPointCount(), 0)));
    entity.GetPoints(points.data(), int(points.size()), 0);
    return points;
}

void StorePoints(CEntity& entity, const std::vector<CPoint3D>& points)
{
    entity.InvalidateInViews(nullptr, 0);
    entity.ReplacePoints(points.data(), int(points.size()));
    entity.SetPointCount(short(points.size()));
    entity.RecalcExtents(1, 0);
    entity.InvalidateInViews(nullptr, 0);
}

} // namespace

int CKrdCmdExec::BreakAtHitPoint()
{
    CEntity* entity = m_document ? HitEntity(*m_document) : nullptr;
    if (!entity)
        return 0;
    CKrdDoc& doc = *m_document;
    const CHitRecord& hit = *doc.GetLastHitRecord();
    const std::vector<CPoint3D> points = AllPoints(*entity);
    const int count = int(points.size());
    const int k = hit.index == 0 ? 1 : hit.index;
    if (count < 2 || k < 1 || k >= count)
        return 0;
    const CPoint3D& b = points[std::size_t(k - 1)];
    const CPoint3D& a = points[std::size_t(k)];
    const double length = std::hypot(a.x - b.x, a.y - b.y);
    // A segment of no length has no line to project on.
    if (length == 0.0)
        return 0;
    const CPoint3D& p = hit.points[0];
    const double t = ((p.x - b.x) * (a.x - b.x) + (p.y - b.y) * (a.y - b.y)) / length / length;
    CPoint3D cut(b.x + (a.x - b.x) * t, b.y + (a.y - b.y) * t, p.z);
    cut.flag = p.flag;

    CDrawEntity params(&doc);
    std::vector<CPoint3D> scratch(static_cast<std::size_t>(count));
    doc.GetEntityData(entity->GetID(), &params, scratch.data(), nullptr, nullptr);
    const int type = entity->GetTypeCode();
    const signed char lineType = params.GetLineType();
    const BYTE fill = entity->GetFillKind();

    const auto add = [&](std::vector<CPoint3D> piece, int pieceType, signed char pieceLineType) {
        params.SetTypeCode(BYTE(pieceType));
        params.SetLineType(pieceLineType);
        const int id = doc.GetNextEntityID();
        if (!doc.AddEntityChunked(&params, "", piece.data(), int(piece.size())))
            return;
        if (pieceType == kArrowType)
            doc.SetEntityType(id, BYTE(kArrowType));
        if (piece.size() > 2)
            doc.SetEntityFillMode(id, fill);
        if (CEntity* made = doc.GetEntity(id))
            made->InvalidateInViews(nullptr, 0);
    };
    // The piece before the cut of an arrow is a plain line.
    std::vector<CPoint3D> first(points.begin(), points.begin() + k);
    first.push_back(cut);
    const double arrowSize = params.GetArrowheadSize();
    if (type == kArrowType) {
        params.SetArrowheadSize(0.0);
        add(first, kLineType, 0);
        params.SetArrowheadSize(arrowSize);
    } else {
        add(first, type, lineType);
    }
    // The piece after the cut takes the entity's own kind again, and no
    // flag: neither the selection nor a command's mark goes with it.
    std::vector<CPoint3D> second { cut };
    second.insert(second.end(), points.begin() + k, points.end());
    params.SetMark(0);
    add(second, type, lineType);

    entity->SetErased(TRUE);
    entity->InvalidateInViews(nullptr, 0);
    doc.RebuildSelection();
    doc.SetModifiedFlag(TRUE);
    return 1;
}

int CKrdCmdExec::RemoveHitPoint()
{
    CEntity* entity = m_document ? HitEntity(*m_document) : nullptr;
    if (!entity)
        return 0;
    std::vector<CPoint3D> points = AllPoints(*entity);
    const int i = m_document->GetLastHitRecord()->index;
    const int count = int(points.size());
    if (i < 0 || i >= count || count < MinimumPointCount(entity->GetTypeCode()))
        return 1;
    const bool closed = entity->IsClosed() != 0;
    points.erase(points.begin() + i);
    // Removing the first point of a closed outline closes it on the new one.
    if (i == 0 && closed && !points.empty())
        points.back() = points.front();
    StorePoints(*entity, points);
    m_document->SetModifiedFlag(TRUE);
    return 1;
}

int CKrdCmdExec::AddPointAtHit(const CPoint3D* points, int count)
{
    CEntity* entity = m_document ? HitEntity(*m_document) : nullptr;
    if (!entity || count < 1)
        return 0;
    std::vector<CPoint3D> outline = AllPoints(*entity);
    // The point count is 16 bits: a full entity takes no further point.
    if (outline.size() >= std::size_t(SHRT_MAX))
        return 0;
    const int index = m_document->GetLastHitRecord()->index;
    const int j = std::clamp(index == 0 ? 1 : index, 0, int(outline.size()));
    outline.insert(outline.begin() + j, points[0]);
    StorePoints(*entity, outline);
    m_document->SetModifiedFlag(TRUE);
    // The new point is a handle of the selection; the frame hears of the
    // selection again, as after a click that picks.
    m_document->RefreshSelectionHandles();
    m_document->ReportSelectionCount();
    return 1;
}
