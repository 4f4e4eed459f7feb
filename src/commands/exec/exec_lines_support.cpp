/*
 * Shared helpers that read entities as point lists and turn point lists back into entities.
 * Entities are passed on as ids, and new ones are found by comparing the document's next id before
 * and after adding. Lengths and distances ignore z.
 */
#include "commands/exec/exec_lines_support.h"

#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/entity.h"
#include "entities/group.h"
#include "geometry/entity_tessellation.h"
#include "geometry/spline_points.h"
#include "geometry/type_codes.h"

#include <algorithm>
#include <cmath>

namespace exec_lines {

std::vector<CPoint3D> ReadPoints(const CEntity& entity)
{
    const int n = std::max<int>(entity.GetPointCount(), 0);
    std::vector<CPoint3D> points(static_cast<std::size_t>(n));
    if (n > 0)
        entity.GetPoints(points.data(), n, 0);
    return points;
}

std::vector<int> SelectedIds(CKrdDoc& doc, bool withGroups)
{
    std::vector<int> ids;
    doc.BeginEntityWalk(doc.GetRootGroup(), FALSE, 0, nullptr, FALSE);
    while (CEntity* entity = doc.NextWalkEntity()) {
        // An erased entity is left out even when its mark bit is still set.
        if (!entity->IsErased() && (entity->GetMark() & 1)
            && (withGroups || !entity->IsKindOf(RUNTIME_CLASS(CGroup))))
            ids.push_back(entity->GetID());
    }
    // The walk is closed before the ids go out, so the caller can edit the document with no walk
    // open.
    doc.EndEntityWalk(nullptr);
    return ids;
}

double PlaneDistance(const CPoint3D& a, const CPoint3D& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

double PolylineLength(const CPoint3D* points, int count)
{
    double length = 0.0;
    // Fewer than two points give 0. The points (0,0), (3,4), (3,10) give 5 + 6 = 11.
    for (int i = 1; i < count; ++i)
        length += PlaneDistance(points[i - 1], points[i]);
    return length;
}

double ZoomOf(CKrdDoc& doc)
{
    CViewPort* view = doc.GetActiveView();
    const double zoom = ViewPortOf(view).GetZoomFactor();
    return view && zoom > 0.0 ? zoom : kNoView;
}

std::vector<CPoint3D> OutlineOf(CKrdDoc& doc, const CEntity& entity)
{
    std::vector<CPoint3D> points = ReadPoints(entity);
    int count = int(points.size());
    const int type = entity.GetTypeCode();
    if (type != kLineType && type != kPlaneType && count > 0) {
        TessellateEntity(WORD(type), points, &count, ZoomOf(doc));
        // Brings the vector to the count the tessellation reports, so that its size is the
        // outline's length; a negative count empties it.
        points.resize(static_cast<std::size_t>(std::max(count, 0)));
    }
    return points;
}

bool AddPiece(CKrdDoc& doc, CDrawEntity& params, int type, std::vector<CPoint3D> points,
    std::vector<int>* made)
{
    // Too few points for a line count as nothing to do, not as a refusal.
    if (points.size() < 2)
        return true;
    // This writes to the caller's template, which keeps the new type and cleared mark afterwards.
    params.SetTypeCode(BYTE(type));
    params.SetMark(0);
    const int first = doc.GetNextEntityID();
    const int added = doc.AddEntityChunked(&params, "", points.data(), int(points.size()));
    // With next id 40 before and 43 after, ids 40, 41 and 42 are visited. Pieces made before a
    // refusal are reported too, so `made` can grow although the result is false.
    for (int id = first; id < doc.GetNextEntityID(); ++id) {
        if (CEntity* entity = doc.GetEntity(id)) {
            if (made)
                made->push_back(id);
            entity->InvalidateInViews(nullptr, 0);
        }
    }
    return added != 0;
}

void TakeAttributes(CKrdDoc& doc, int id, int source, bool withKey)
{
    doc.SetEntityColor(id, doc.GetEntityColor(source));
    doc.SetEntityLineType(id, doc.GetEntityLineType(source));
    doc.SetEntityLineScale(id, doc.GetEntityLineScale(source));
    doc.SetEntityLineThickness(id, doc.GetEntityLineThickness(source));
    // Without `withKey` the entity keeps the group key it has.
    if (withKey)
        doc.SetEntityGroupKey(id, doc.GetEntityGroupKey(source));
}

} // namespace exec_lines
