// CKrdDoc: finding the entity under a point, for the view's picking and for
// Gravity snapping.
#include "document/krd_doc.h"

#include "document/doc_services.h"
#include "entities/draw_entity.h"
#include "entities/entity_types.h"
#include "entities/group.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kGridTypeCode = 32;
constexpr int kTextArtTypeCode = 43;
constexpr int kFirstGroupCode = 100;
// Distances that end the search at once.
constexpr double kGridHit = 0.1;

// Search flags.
constexpr int kCodeListAny = 0x80;
constexpr int kSkipMarked = 0x400;
constexpr int kSelectedOnly = 0x800;
constexpr int kUsePickFilter = 0x4000;
constexpr int kEditableOnly = 0x8000;

bool InCodes(const char* codes, int code)
{
    return codes && code > 0 && code < 256 && std::strchr(codes, code) != nullptr;
}

bool InPickFilter(CKrdDoc& doc, int id)
{
    const int* block = doc.LockPickFilter();
    const int count = std::clamp(block[0], 0, 4);
    bool listed = false;
    for (int i = 0; i < count && !listed; ++i)
        listed = block[1 + 2 * i] == id;
    doc.UnlockPickFilter();
    return listed;
}

// Steps 1-4 of the search: ids, kinds, flags and layers.
bool PassesFilters(CKrdDoc& doc, const CEntity& entity, int typeMode, int flags,
    const char* kindString, const char* codeList, int idFilter)
{
    if (entity.GetID() <= 0 || entity.IsErased())
        return false;
    if ((flags & kUsePickFilter) && InPickFilter(doc, entity.GetID()))
        return false;
    const int code = entity.GetTypeCode();
    const bool hasKinds = kindString && *kindString;
    if ((typeMode == 1 || typeMode == 2) && hasKinds) {
        const bool anyGroup = std::strchr(kindString, '+') && code > kFirstGroupCode;
        if (!InCodes(kindString, code) && !anyGroup)
            return false;
    }
    if ((typeMode == 1 || typeMode == 2) && idFilter >= 0 && entity.GetID() != idFilter)
        return false;
    if (typeMode == 3 && !InCodes(codeList, code))
        return false;
    if ((flags & kSkipMarked) && (entity.GetMark() & 8))
        return false;
    if ((flags & kSelectedOnly) && !(entity.GetMark() & 1))
        return false;
    const BYTE layer = doc.GetLayerFlags(entity.GetLayer());
    if (!(layer & 2))
        return false;
    if (flags & kEditableOnly) {
        if (!(layer & 4))
            return false;
        if (!doc.GetMultipleLayer() && entity.GetLayer() != doc.GetCurrentLayer())
            return false;
    }
    return true;
}

struct Search {
    CKrdDoc& doc;
    int typeMode;
    CPoint3D point;
    double tolerance;
    int flags;
    const char* codeList;
    const char* kindString;
    int idFilter;
    double& best;
    CEntity*& bestEntity;

    void Take(CEntity* entity, double distance)
    {
        best = distance;
        bestEntity = entity;
    }

    void Measure(CDrawEntity* entity)
    {
        const double d
            = GetDocumentServices().HitTestEntity(doc.GetActiveView(), *entity, point, tolerance);
        if (d >= 0.0 && (best < 0.0 || d < best))
            Take(entity, d);
    }

    // True when the search has ended.
    bool Run(const CGroup& group)
    {
        const std::vector<int>& ids = group.GetMemberIDs();
        for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
            CEntity* entity = *it > 0 ? doc.GetEntity(*it) : nullptr;
            if (!entity
                || !PassesFilters(doc, *entity, typeMode, flags, kindString, codeList, idFilter))
                continue;
            const int code = entity->GetTypeCode();
            const bool counted = typeMode == 1 || (flags & kCodeListAny) || InCodes(codeList, code);
            if (!counted || !entity->ExtentsContainPoint(point.x, point.y, tolerance))
                continue;
            if (code == kGridTypeCode) {
                Take(entity, kGridHit);
                return true;
            }
            if (entity->IsKindOf(RUNTIME_CLASS(CDrawEntity)))
                Measure(static_cast<CDrawEntity*>(entity));
            else if (entity->IsKindOf(RUNTIME_CLASS(CGroup)) && Run(*static_cast<CGroup*>(entity)))
                return true;
        }
        return false;
    }
};

} // namespace

int CKrdDoc::PickEntityAtPoint(int x, int y, CGroup* group, int)
{
    int picked = -1;
    BeginEntityWalk(group ? group : m_rootGroup.get(), FALSE, kWalkSkipClosedGroups, nullptr, TRUE);
    while (CEntity* entity = NextWalkEntity()) {
        if (entity->IsOnEditableLayer() && entity->HitTest(x, y)) {
            picked = entity->GetID();
            break;
        }
    }
    EndEntityWalk(nullptr);
    return picked;
}

void CKrdDoc::FindNearestInGroup(int typeMode, CGroup* group, const CPoint3D& point,
    double tolerance, double& bestDistance, CEntity*& bestEntity, int flags, const char* codeList,
    const char* kindString, int idFilter)
{
    Search search { *this, typeMode, point, tolerance, flags, codeList, kindString, idFilter,
        bestDistance, bestEntity };
    search.Run(group ? *group : *m_rootGroup);
}

void CKrdDoc::FindNearestVisibleInGroup(CGroup* group, const CPoint3D& point, double tolerance,
    double& bestDistance, CEntity*& bestEntity)
{
    const CGroup& searched = group ? *group : *m_rootGroup;
    const std::vector<int>& ids = searched.GetMemberIDs();
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
        CEntity* entity = *it > 0 ? GetEntity(*it) : nullptr;
        if (!entity || entity->IsErased() || !(GetLayerFlags(entity->GetLayer()) & 2))
            continue;
        int code = entity->GetTypeCode();
        if (code > kFirstGroupCode)
            code -= kFirstGroupCode;
        if (code == kTextArtTypeCode || !entity->ExtentsContainPoint(point.x, point.y, tolerance))
            continue;
        if (entity->IsKindOf(RUNTIME_CLASS(CDrawEntity))) {
            const double d
                = GetDocumentServices().NearestKeyPointDistance(GetActiveView(), *entity, point);
            if (d >= 0.0 && (bestDistance < 0.0 || d < bestDistance)) {
                bestDistance = d;
                bestEntity = entity;
            }
        } else if (entity->GetTypeCode() == kGroupTypeCode
            && entity->IsKindOf(RUNTIME_CLASS(CGroup))) {
            FindNearestVisibleInGroup(
                static_cast<CGroup*>(entity), point, tolerance, bestDistance, bestEntity);
        }
    }
}
