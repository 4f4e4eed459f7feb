// CKrdDoc: finding the entity under a point, for the view's picking and for
// Gravity snapping.
#include "document/krd_doc.h"

#include "context/view_port.h"
#include "document/area_entity.h"
#include "document/entity_walker.h"
#include "entities/draw_entity.h"
#include "entities/entity_types.h"
#include "entities/group.h"
#include "geometry/type_codes.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace {

// Kinds whose classes come with their own subsystems are told by their
// codes from geometry/type_codes.h meanwhile.

// Distances that end the search at once.
constexpr double kGridHit = 0.1;
// Both distances are positive because a negative best means that nothing has been found yet.
constexpr double kTextHit = 0.000001;
// The pick distance of PickNearestInList, in pixels.
constexpr double kPickPixels = 8.0;

// Search flags.
constexpr int kCodeListAny = 0x80;
// Tests mark bit 8, while kSelectedOnly tests mark bit 1, so the two flags can be combined.
constexpr int kSkipMarked = 0x400;
constexpr int kSelectedOnly = 0x800;
// The pick filter is a list of exclusions: an entity whose id it holds is passed over.
constexpr int kUsePickFilter = 0x4000;
constexpr int kEditableOnly = 0x8000;

// Codes are stored as characters. Zero is refused because strchr would match the terminator, and
// values from 256 up because strchr narrows its argument to a char: 321 would pass for 65.
bool InCodes(const char* codes, int code)
{
    return codes && code > 0 && code < 256 && std::strchr(codes, code) != nullptr;
}

bool InPickFilter(CKrdDoc& doc, int id)
{
    // The ids stand at odd places of the block, so a count of 3 reads elements 1, 3 and 5. The
    // loop ends through its condition rather than a return, so the unlock below is reached on a
    // match too.
    const int* block = doc.LockPickFilter();
    const int count = doc.GetPickFilterCount();
    bool listed = false;
    for (int i = 0; i < count && !listed; ++i)
        listed = block[1 + 2 * i] == id;
    doc.UnlockPickFilter();
    return listed;
}

// Modes 1 and 2 read a group code above 100 as the kind it groups once the
// kind string has been tested.
int SearchCode(int typeMode, int code)
{
    return (typeMode == 1 || typeMode == 2) && code >= kFirstGroupType ? code - kGroupedTypeOffset
                                                                       : code;
}

// Steps 1-4 of the search: ids, kinds, flags and layers. The code the later
// steps test, or -1 when the entity is passed over. The first mode of the
// filtered search also passes over grids and plain groups.
int FilteredCode(CKrdDoc& doc, const CEntity& entity, int typeMode, int flags,
    const char* kindString, const char* codeList, int idFilter, bool filtered = false)
{
    if (entity.GetID() <= 0 || entity.IsErased())
        return -1;
    if ((flags & kUsePickFilter) && InPickFilter(doc, entity.GetID()))
        return -1;
    const int code = entity.GetTypeCode();
    const bool hasKinds = kindString && *kindString;
    // The kind string is compared with the raw code, before group codes are shifted. A '+'
    // anywhere in it admits every group code, and a null or empty string sets no limit.
    if ((typeMode == 1 || typeMode == 2) && hasKinds) {
        const bool anyGroup = std::strchr(kindString, '+') && code >= kFirstGroupType;
        if (!InCodes(kindString, code) && !anyGroup)
            return -1;
    }
    // A negative idFilter means any id. Mode 3 does not look at it.
    if ((typeMode == 1 || typeMode == 2) && idFilter >= 0 && entity.GetID() != idFilter)
        return -1;
    // Mode 3 requires a listed raw code here, even with kCodeListAny set, so a null list passes
    // over everything.
    if (typeMode == 3 && !InCodes(codeList, code))
        return -1;
    const int searchCode = SearchCode(typeMode, code);
    // This tests the shifted code, so a group code that maps to the grid kind is passed over like
    // a grid itself.
    if (typeMode == 1 && filtered && (searchCode == kGridType || searchCode == kGroupTypeCode))
        return -1;
    if ((flags & kSkipMarked) && (entity.GetMark() & 8))
        return -1;
    if ((flags & kSelectedOnly) && !(entity.GetMark() & 1))
        return -1;
    // Layer bit 2 is needed in every mode, and bit 4 only for an editable search. Layer flags of 2
    // therefore pass a plain search and fail an editable one, while 6 passes both.
    const BYTE layer = doc.GetLayerFlags(entity.GetLayer());
    if (!(layer & 2))
        return -1;
    if (flags & kEditableOnly) {
        if (!(layer & 4))
            return -1;
        // With multiple-layer off, being editable is not enough: the entity must also lie on the
        // current layer.
        if (!doc.GetMultipleLayer() && entity.GetLayer() != doc.GetCurrentLayer())
            return -1;
    }
    return searchCode;
}

// The first text from the head of the group's member list (newest first);
// the group itself when it holds none.
CEntity* FirstTextMember(CKrdDoc& doc, CEntity& group)
{
    if (!group.IsKindOf(RUNTIME_CLASS(CGroup)))
        return &group;
    // Only direct members are looked at; a text inside a nested group is not found. Ids of zero or
    // below are skipped without a lookup.
    const std::vector<int>& ids = static_cast<CGroup&>(group).GetMemberIDs();
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
        CEntity* member = *it > 0 ? doc.GetEntity(*it) : nullptr;
        if (member && member->GetTypeCode() == kTextType)
            return member;
    }
    return &group;
}

} // namespace

// Tells whether PickNearestInList may take an entity as a surface rather than measure the distance
// to its line. Draw items, planes and texts always qualify. Other entities must be closed, and a
// closed CDrawEntity must also have a fill, so an unfilled outline is still picked by distance.
bool IsAreaEntity(CEntity& entity)
{
    const int code = entity.GetTypeCode();
    if (code == kDrawItemType || code == kPlaneType || code == kTextType)
        return true;
    if (!entity.IsClosed())
        return false;
    return !entity.IsKindOf(RUNTIME_CLASS(CDrawEntity)) || entity.GetFillKind() != 0;
}

namespace {

bool ScreenRectContains(CEntity& entity, CViewPort* view, int x, int y)
{
    CRect rect(0, 0, 0, 0);
    entity.GetScreenRect(&rect, view, 1);
    return rect.PtInRect(CPoint(x, y));
}

// The arguments of one search, kept together so that descending into a group passes on only its
// member list. best and bestEntity refer to the caller's variables: every level compares against
// the same running result, and whatever the caller put there beforehand takes part. The caller
// must start best below zero for an empty result.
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

    // Overwrites without comparing, so a text or grid hit replaces even a closer line found
    // earlier. Distance and entity are set together to stay a pair.
    void Take(CEntity* entity, double distance)
    {
        best = distance;
        bestEntity = entity;
    }

    // A negative distance is a miss. The strict comparison keeps the first of two equals: from -1,
    // distances 3, 3 and 2 take the first, keep it, then take the third.
    void Measure(CDrawEntity* entity)
    {
        const double d = CKrdDoc::HitTestEntity(doc.GetActiveView(), *entity, point, tolerance);
        if (d >= 0.0 && (best < 0.0 || d < best))
            Take(entity, d);
    }

    // True when the search has ended.
    bool Run(const CGroup& group) { return Run(group.GetMemberIDs()); }
    // Walks from the end of the list, newest member first. A true result passes up through every
    // enclosing group and stops them all; false only means that the walk ran out, and best may
    // still hold a find.
    bool Run(const std::vector<int>& ids)
    {
        for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
            CEntity* entity = *it > 0 ? doc.GetEntity(*it) : nullptr;
            int code = entity
                ? FilteredCode(doc, *entity, typeMode, flags, kindString, codeList, idFilter)
                : -1;
            if (code < 0)
                continue;
            // In the code-list modes a plain group stands by its first text.
            CEntity* tested = entity;
            if (typeMode != 1 && code == kGroupTypeCode) {
                tested = FirstTextMember(doc, *entity);
                code = SearchCode(typeMode, tested->GetTypeCode());
            }
            // Mode 1 admits every kind that FilteredCode let through. In the other modes an
            // unlisted group is dropped here, so its members are not searched either.
            const bool counted = typeMode == 1 || (flags & kCodeListAny) || InCodes(codeList, code);
            if (!counted || !tested->ExtentsContainPoint(point.x, point.y, tolerance))
                continue;
            // Being within the extents is enough for these kinds; no distance is measured. The
            // entity recorded is the text itself, not the group it stood for.
            if (typeMode != 1 && (code == kTextType || code == kDrawItemType)) {
                Take(tested, kTextHit);
                return true;
            }
            if (code == kGridType) {
                Take(tested, kGridHit);
                return true;
            }
            // Lines compete by distance, while a group is searched through its full member list
            // with the same filters.
            if (entity->IsKindOf(RUNTIME_CLASS(CDrawEntity)))
                Measure(static_cast<CDrawEntity*>(entity));
            else if (entity->IsKindOf(RUNTIME_CLASS(CGroup)) && Run(*static_cast<CGroup*>(entity)))
                return true;
        }
        return false;
    }
};

} // namespace

namespace {

// The topmost entity on an editable layer hit at (x, y) of a backward walk of
// `root` over `candidates` (every member when there are none); -1 for none.
int TopmostHit(CKrdDoc& doc, CGroup* root, const std::optional<std::vector<int>>& candidates,
    int x, int y)
{
    // The walk is closed after the loop, so leaving on a hit must be a break and not a return.
    int picked = -1;
    // The view's transform and scroll position are read once.
    const CGroup::DeviceTransformReuse reuse;
    doc.BeginEntityWalk(root, FALSE, CKrdDoc::kWalkSkipClosedGroups, nullptr, TRUE, candidates);
    while (CEntity* entity = doc.NextWalkEntity()) {
        if (entity->IsOnEditableLayer() && entity->HitTest(x, y)) {
            picked = entity->GetID();
            break;
        }
    }
    doc.EndEntityWalk(nullptr);
    return picked;
}

} // namespace

// A null group means the root group. The rectangle handed to the index has no size: both corners
// are the point.
int CKrdDoc::PickEntityAtPoint(int x, int y, CGroup* group, int)
{
    // Only the entities whose rectangles may hold the point are tested, in
    // the order the whole walk would test them.
    return TopmostHit(*this, group ? group : m_rootGroup.get(),
        CollectRootCandidates(group, GetActiveView(), CRect(x, y, x, y)), x, y);
}

// The result comes back only through bestDistance and bestEntity, which stay untouched when
// nothing is taken. An index answer that is present but empty searches nothing; only an absent one
// falls back to the whole member list.
void CKrdDoc::FindNearestInGroup(int typeMode, CGroup* group, const CPoint3D& point,
    double tolerance, double& bestDistance, CEntity*& bestEntity, int flags, const char* codeList,
    const char* kindString, int idFilter)
{
    Search search { *this, typeMode, point, tolerance, flags, codeList, kindString, idFilter,
        bestDistance, bestEntity };
    // Only the members whose extents may come within the tolerance can be
    // taken, and they are met in the same order.
    if (const auto candidates = CollectRootCandidatesNear(group, point, tolerance))
        search.Run(*candidates);
    else
        search.Run(group ? *group : *m_rootGroup);
}

// Finds the nearest key point on visible layers, whether or not they are editable. The tolerance
// only widens the extents test; the distance found is not held against it, so it can be larger.
void CKrdDoc::FindNearestVisibleInGroup(CGroup* group, const CPoint3D& point, double tolerance,
    double& bestDistance, CEntity*& bestEntity)
{
    const CGroup& searched = group ? *group : *m_rootGroup;
    // Kept in a local for the whole loop, since ids can refer into it.
    const auto candidates = CollectRootCandidatesNear(group, point, tolerance);
    const std::vector<int>& ids = candidates ? *candidates : searched.GetMemberIDs();
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
        CEntity* entity = *it > 0 ? GetEntity(*it) : nullptr;
        if (!entity || entity->IsErased() || !(GetLayerFlags(entity->GetLayer()) & 2))
            continue;
        // Group codes are shifted first, so that text art is passed over both as a single entity
        // and as a group of that kind.
        int code = entity->GetTypeCode();
        if (code >= kFirstGroupType)
            code -= kGroupedTypeOffset;
        if (code == kTextArtType || !entity->ExtentsContainPoint(point.x, point.y, tolerance))
            continue;
        if (entity->IsKindOf(RUNTIME_CLASS(CDrawEntity))) {
            const double d = NearestKeyPointDistance(GetActiveView(), *entity, point);
            if (d >= 0.0 && (bestDistance < 0.0 || d < bestDistance)) {
                bestDistance = d;
                bestEntity = entity;
            }
        } else if (entity->GetTypeCode() == kGroupTypeCode
            && entity->IsKindOf(RUNTIME_CLASS(CGroup))) {
            // The running best goes down by reference, so a member replaces it only when it is
            // closer than everything met so far.
            FindNearestVisibleInGroup(
                static_cast<CGroup*>(entity), point, tolerance, bestDistance, bestEntity);
        }
    }
}

// With a selection, the pick first looks beneath a selected entity under the point; without one it
// takes the topmost hit. Both give -1 for nothing.
int CKrdDoc::PickEntity(int x, int y, CGroup* group, int ignored)
{
    return HasSelection() ? PickEntityPreferSelected(x, y, group, ignored)
                          : PickEntityAtPoint(x, y, group, ignored);
}

// Lets a repeated pick at one spot reach what is covered. With A over B over C and B selected, A
// is passed over and C is returned if hit. With C selected nothing lies below, so the plain pick
// starts again from the top and gives A.
int CKrdDoc::PickEntityPreferSelected(int x, int y, CGroup* group, int)
{
    CViewPort* view = GetActiveView();
    CGroup* root = group ? group : m_rootGroup.get();
    // One question to the index serves this walk and the plain pick after it.
    const std::optional<std::vector<int>> candidates
        = CollectRootCandidates(group, view, CRect(x, y, x, y));
    bool underSelected = false;
    int picked = -1;
    {
        // The inner block ends this reuse before TopmostHit sets up its own.
        const CGroup::DeviceTransformReuse reuse;
        BeginEntityWalk(root, FALSE, kWalkSkipClosedGroups, view, TRUE, candidates);
        while (CEntity* entity = NextWalkEntity()) {
            if (!entity->IsOnEditableLayer())
                continue;
            if (!underSelected) {
                // The selected entity counts by its screen rectangle, which is looser than
                // HitTest. It is not a result of this pass; only entities met after it are.
                underSelected = (entity->GetMark() & 1) && ScreenRectContains(*entity, view, x, y);
                continue;
            }
            if (entity->HitTest(x, y)) {
                picked = entity->GetID();
                break;
            }
        }
        EndEntityWalk(view);
    }
    // Nothing lies below: the topmost entity hit, as a plain pick gives it.
    return picked != -1 ? picked : TopmostHit(*this, root, candidates, x, y);
}

BOOL CKrdDoc::PointInEntityRegion(CEntity* entity, int x, int y)
{
    return entity && ViewPortOf(GetActiveView()).PointInEntityRegion(*entity, CPoint(x, y));
}

// Appends to ids without clearing it, which lets the nested call below add to the same list.
void CKrdDoc::CollectEntitiesAtPoint(
    CGroup* group, int x, int y, std::vector<int>& ids, const CRuntimeClass* runtimeClass)
{
    CViewPort* view = GetActiveView();
    const CPoint point(x, y);
    CViewPort& port = ViewPortOf(view);
    const CGroup::DeviceTransformReuse reuse;
    // The nested call opens another walk on the same document while this one is under way, so
    // walks have to nest.
    CEntityWalker walk(this, group ? group : m_rootGroup.get(), FALSE, kWalkSkipClosedGroups, view,
        CollectRootCandidates(group, view, CRect(x, y, x, y)));
    while (CEntity* entity = NextWalkEntity()) {
        // A null runtimeClass accepts every class. The test comes before groups are opened below,
        // so a group that is not of the wanted class is not searched by the nested call.
        if (!entity->IsOnEditableLayer() || entity->IsErased()
            || (runtimeClass && !entity->IsKindOf(runtimeClass))
            || !ScreenRectContains(*entity, view, x, y))
            continue;
        const int code = entity->GetTypeCode();
        bool hit = false;
        if (code == kDrawItemType) {
            hit = true;
        } else if (entity->IsClosed()) {
            // The rectangle test has already passed, so for most closed kinds the region only
            // matters where it narrows the hit: a grid needs its region, a filled shape its region
            // or its wide line. Text art, text arcs and unfilled shapes need nothing more.
            const bool inRegion = port.PointInEntityRegion(*entity, point);
            if (code == kTextArtType || code == kTextArcType)
                hit = true;
            else if (code == kGridType)
                hit = inRegion;
            else if (entity->GetFillKind() != 0)
                hit = inRegion || port.HitTestWideLine(*entity, point);
            else
                hit = true;
        } else if (entity->IsKindOf(RUNTIME_CLASS(CDrawEntity))) {
            hit = true;
        } else if (entity->IsKindOf(RUNTIME_CLASS(CGroup))) {
            auto& inner = static_cast<CGroup&>(*entity);
            // A group that owns its members is listed under its own id. Any other group is never
            // listed itself, only what is found in it.
            hit = inner.GetOwnsMembers() != 0;
            // The walk has entered open plain groups already.
            if (!hit && code != kGroupTypeCode)
                CollectEntitiesAtPoint(&inner, x, y, ids, runtimeClass);
        }
        if (hit)
            ids.push_back(entity->GetID());
    }
}

// Goes through ids in the order given. An area entity is taken on sight, with no position test, so
// the list should hold entities already found at the point, as CollectEntitiesAtPoint gathers
// them. picked is -1 when nothing qualifies.
void CKrdDoc::PickNearestInList(int x, int y, const std::vector<int>& ids, int* picked)
{
    *picked = -1;
    CViewPort* view = GetActiveView();
    const double zoom = ViewPortOf(view).GetZoomFactor();
    // Turns the pixel distance into world units: 4 at zoom 2, 16 at zoom 0.5. A zoom of zero or
    // below uses 8 and avoids the division.
    const double tolerance = zoom > 0.0 ? kPickPixels / zoom : kPickPixels;
    const CPoint3D point = ViewPortOf(view).DeviceToWorldPoint(CPoint3D(x, y, 0.0));
    double best = -1.0;
    int bestId = -1;
    for (int id : ids) {
        CEntity* entity = id > 0 ? GetEntity(id) : nullptr;
        if (!entity)
            continue;
        if (IsAreaEntity(*entity)) {
            *picked = id;
            return;
        }
        // Groups are not measured by distance. One that owns its members is picked when something
        // in it lies at the point; any other is passed over.
        if (entity->IsKindOf(RUNTIME_CLASS(CGroup))) {
            std::vector<int> inside;
            if (static_cast<CGroup*>(entity)->GetOwnsMembers())
                CollectEntitiesAtPoint(static_cast<CGroup*>(entity), x, y, inside, nullptr);
            if (!inside.empty()) {
                *picked = id;
                return;
            }
            continue;
        }
        const double d = HitTestEntity(view, *entity, point, tolerance);
        if (d >= 0.0 && (best < 0.0 || d < best)) {
            best = d;
            bestId = id;
        }
        // The first entity within the tolerance ends the loop, so list order comes before
        // closeness. With a tolerance of 4 and distances 6, 3 and 1, the 6 is noted, the 3
        // replaces it and wins, and the 1 is not measured.
        if (d >= 0.0 && d <= tolerance)
            break;
    }
    // The loop can also end with a best beyond the tolerance, which is refused here.
    if (best >= 0.0 && best <= tolerance)
        *picked = bestId;
}

// Returns the first match from the newest member back, judged by extents alone; no distances are
// compared. In mode 1 grids and plain groups are passed over.
CEntity* CKrdDoc::FindNearestInGroupFiltered(int typeMode, CGroup* group, const CPoint3D& point,
    double tolerance, int flags, const char* codeList, const char* kindString, int idFilter)
{
    // The pick filter is not consulted in this search. The nested call gets the original flags and
    // drops the bit again.
    const int searchFlags = flags & ~kUsePickFilter;
    const auto candidates = CollectRootCandidatesNear(group, point, tolerance);
    const std::vector<int>& ids
        = candidates ? *candidates : (group ? *group : *m_rootGroup).GetMemberIDs();
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
        CEntity* entity = *it > 0 ? GetEntity(*it) : nullptr;
        const int code = entity ? FilteredCode(*this, *entity, typeMode, searchFlags, kindString,
                             codeList, idFilter, true)
                                : -1;
        // The code test must come first: a null entity has the code -1 and is skipped before it is
        // used.
        if (code < 0 || !entity->ExtentsContainPoint(point.x, point.y, tolerance))
            continue;
        if (typeMode != 1 && !(flags & kCodeListAny) && !InCodes(codeList, code))
            continue;
        if (entity->IsKindOf(RUNTIME_CLASS(CDrawEntity)))
            return entity;
        // The first group that matches decides the result: its answer is returned even when null,
        // and older members are not tried.
        if (entity->IsKindOf(RUNTIME_CLASS(CGroup)))
            return FindNearestInGroupFiltered(typeMode, static_cast<CGroup*>(entity), point,
                tolerance, flags, codeList, kindString, idFilter);
        return nullptr;
    }
    return nullptr;
}
