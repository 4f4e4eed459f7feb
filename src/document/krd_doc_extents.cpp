// CKrdDoc: the extents of entities, of the drawing and of the selection, in
// world units and as drawn in a view.
#include "document/krd_doc.h"

#include "context/view_port.h"
#include "document/entity_walker.h"
#include "entities/entity_types.h"
#include "entities/group.h"
#include "geometry/type_codes.h"

#include <algorithm>

namespace {

// Merges entity boxes into one box, in world units from GetExtents or in device units from
// GetScreenRect. Queries limited to the selection first try CollectMarkedRootMembers and, when it
// returns false, walk from the root group and test each entity's mark. The helpers that return
// screen extents as points, world points or doubles all lead to GetScreenExtents, which alone
// reports whether anything was counted. The others show an empty result only through their output:
// a box at the origin, or an inverted one from GetDrawingBox.
constexpr BYTE kSelected = 1;
// The Copy command counts only the selected entities.
constexpr WORD kCopyCommand = 57634;
// The empty drawing's box, unless the exact box is asked for.
constexpr double kMinimumExtent = 0.01;

} // namespace

// Returns 0 in two cases that differ in their output: an unknown id leaves both points untouched,
// while a grid has its box filled in all the same. Only x and y are written, so z keeps whatever
// the caller had there.
int CKrdDoc::GetEntityExtents(int id, CPoint3D* minimum, CPoint3D* maximum) const
{
    CEntity* entity = GetEntity(id);
    if (!entity)
        return 0;
    CPoint3D low;
    CPoint3D high;
    entity->GetExtents(low, high);
    minimum->x = low.x;
    minimum->y = low.y;
    maximum->x = high.x;
    maximum->y = high.y;
    return entity->GetTypeCode() == kGridType ? 0 : 1;
}

void CKrdDoc::GetDrawingExtents(
    CPoint3D* minimum, CPoint3D* maximum, BOOL selectedOnly, BOOL exact, BOOL allLayers)
{
    double box[4] = { 0.0, 0.0, 0.0, 0.0 };
    bool first = true;
    const bool onlySelected = selectedOnly || m_currentCommand == kCopyCommand;
    const auto take = [&](const CEntity* entity) {
        if (onlySelected && !(entity->GetMark() & kSelected))
            return;
        // Unless allLayers is set, an entity counts only if its layer's flags contain the bit of
        // value 2.
        if (!allLayers && !(GetLayerFlags(entity->GetLayer()) & 2))
            return;
        CPoint3D low;
        CPoint3D high;
        entity->GetExtents(low, high);
        // The first entity replaces the zeros instead of being merged with them. Otherwise a lone
        // entity from (5, 5) to (9, 8) would give a box from (0, 0) to (9, 8).
        if (first) {
            box[0] = low.x;
            box[1] = low.y;
            box[2] = high.x;
            box[3] = high.y;
            first = false;
            return;
        }
        box[0] = std::min(box[0], low.x);
        box[1] = std::min(box[1], low.y);
        box[2] = std::max(box[2], high.x);
        box[3] = std::max(box[3], high.y);
    };
    std::vector<CEntity*> marked;
    // A false result does not mean an empty selection, only that the walk below has to find the
    // marked entities. The filter tests the mark on both paths.
    if (onlySelected && CollectMarkedRootMembers(marked, false, true)) {
        for (const CEntity* entity : marked)
            take(entity);
    } else {
        CEntityWalker walk(this, m_rootGroup.get(), FALSE, 0, nullptr);
        while (CEntity* entity = NextWalkEntity())
            take(entity);
    }
    // This also widens a drawing that is flat in one direction: a vertical line at x = 3 gets a
    // box from 3 to 3.01. Only an exactly zero size is changed.
    if (!exact && box[2] == box[0])
        box[2] += kMinimumExtent;
    if (!exact && box[3] == box[1])
        box[3] += kMinimumExtent;
    minimum->x = box[0];
    minimum->y = box[1];
    maximum->x = box[2];
    maximum->y = box[3];
}

void CKrdDoc::GetDrawingBox(CPoint3D* minimum, CPoint3D* maximum)
{
    *minimum = CPoint3D(1e30, 1e30, 1e30);
    *maximum = CPoint3D(-1e30, -1e30, -1e30);
    // The box stays inverted, minimum 1e30 and maximum -1e30, so a caller can tell "nothing
    // selected" by minimum being greater than maximum.
    if (!HasSelection())
        return;
    const auto take = [&](const CEntity* entity) {
        // A marked plain group adds no box of its own; only marked entities of other types extend
        // the result. Unlike GetDrawingExtents, this ignores layers and also covers z.
        if (!(entity->GetMark() & kSelected) || entity->GetTypeCode() == kGroupTypeCode)
            return;
        CPoint3D low;
        CPoint3D high;
        entity->GetExtents(low, high);
        ExtendBoxByPoint(*minimum, *maximum, low.x, low.y, low.z);
        ExtendBoxByPoint(*minimum, *maximum, high.x, high.y, high.z);
    };
    std::vector<CEntity*> marked;
    if (CollectMarkedRootMembers(marked, false, true)) {
        for (const CEntity* entity : marked)
            take(entity);
        return;
    }
    CEntityWalker walk(this, m_rootGroup.get(), FALSE, 0, nullptr);
    while (CEntity* entity = NextSelectedWalkEntity())
        take(entity);
}

// When nothing is counted the result is FALSE and *rect is not written, so callers that use the
// rectangle regardless must set it beforehand.
BOOL CKrdDoc::GetScreenExtents(CRect* rect, BOOL selectedOnly, CViewPort* view, const CRect* clip)
{
    if (!view)
        view = GetActiveView();
    bool counted = false;
    const auto take = [&](CEntity* entity) {
        if ((selectedOnly && !(entity->GetMark() & kSelected))
            || !(GetLayerFlags(entity->GetLayer()) & 2) || entity->IsInCookieCut())
            return;
        CRect drawn;
        entity->GetScreenRect(&drawn, view, 1);
        // IntersectRect trims the rectangle as well as testing it, so only the part inside the
        // clip joins the union: 0 to 50 against a clip of 20 to 100 adds 20 to 50. A rectangle
        // without width or height counts as empty and is dropped when a clip is given.
        if (clip && !drawn.IntersectRect(drawn, *clip))
            return;
        if (!counted) {
            *rect = drawn;
            // From here on *rect holds a real entity's rectangle; the caller's earlier contents
            // never enter the union.
            counted = true;
            return;
        }
        rect->left = std::min(rect->left, drawn.left);
        rect->top = std::min(rect->top, drawn.top);
        rect->right = std::max(rect->right, drawn.right);
        rect->bottom = std::max(rect->bottom, drawn.bottom);
    };
    // The selection's frame: the marked entities are all the walk would
    // take.
    std::vector<CEntity*> marked;
    if (selectedOnly && CollectMarkedRootMembers(marked, false, true)) {
        {
            // The view's transform composed once for all of them, as a walk
            // in the view does.
            const CGroup::DeviceTransformReuse reuse;
            for (CEntity* entity : marked)
                take(entity);
        }
        // As at the end of a walk in the view.
        if (view)
            CGroup::ForgetViewTransform();
        return counted ? TRUE : FALSE;
    }
    {
        // The same for every entity in the view (Fit to Window measures them
        // all).
        const CGroup::DeviceTransformReuse reuse;
        CEntityWalker walk(this, m_rootGroup.get(), FALSE, kWalkSkipClosedGroups, view);
        while (CEntity* entity = NextWalkEntity())
            take(entity);
    }
    if (view)
        CGroup::ForgetViewTransform();
    return counted ? TRUE : FALSE;
}

// The zero rectangle survives when nothing is counted, so both points are then (0, 0, 0).
// Otherwise they are device coordinates, with left and top in minimum.
void CKrdDoc::GetScreenExtentsPoints(
    CViewPort*, CPoint3D* minimum, CPoint3D* maximum, BOOL selectedOnly)
{
    CRect rect(0, 0, 0, 0);
    GetScreenExtents(&rect, selectedOnly, nullptr, nullptr);
    *minimum = CPoint3D(rect.left, rect.top, 0.0);
    *maximum = CPoint3D(rect.right, rect.bottom, 0.0);
}

void CKrdDoc::GetScreenExtentsWorld(
    CViewPort* view, CPoint3D* minimum, CPoint3D* maximum, BOOL selectedOnly)
{
    CPoint3D low;
    CPoint3D high;
    GetScreenExtentsPoints(view, &low, &high, selectedOnly);
    if (!view)
        view = GetActiveView();
    *minimum = ViewPortOf(view).DeviceToWorldPoint(low);
    *maximum = ViewPortOf(view).DeviceToWorldPoint(high);
}

// The array must have room for four doubles. These are world coordinates, while
// GetScreenExtentsRect fills the same layout in device units.
void CKrdDoc::GetScreenExtentsCorners(CViewPort* view, double* corners, BOOL selectedOnly)
{
    CPoint3D low;
    CPoint3D high;
    GetScreenExtentsWorld(view, &low, &high, selectedOnly);
    corners[0] = low.x;
    corners[1] = low.y;
    corners[2] = high.x;
    corners[3] = high.y;
}

void CKrdDoc::GetScreenExtentsRect(CViewPort*, double* sides, BOOL selectedOnly)
{
    CRect rect(0, 0, 0, 0);
    GetScreenExtents(&rect, selectedOnly, nullptr, nullptr);
    sides[0] = rect.left;
    sides[1] = rect.top;
    sides[2] = rect.right;
    sides[3] = rect.bottom;
}
