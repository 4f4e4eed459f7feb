// CKrdDoc: aligning the selected entities on one another's edges or
// centres, and spacing them evenly, as the active view shows them.
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "entities/entity_types.h"
#include "entities/group.h"
#include "platform/types.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace {

// Turns one align or space command into moves of the selected entities, working in the active
// view's screen units. The selection is gathered first, each entity's screen rectangle and centre
// are then measured into one list along with the box around them all, and only after that is
// anything moved. The targets therefore rest on positions from before the first move. Screen
// offsets are turned into world offsets just before an entity moves, and the selection handles are
// refreshed once at the end.
constexpr BYTE kSelected = 1;

struct Placed {
    CEntity* entity;
    CRect rect;
    int centreX;
    int centreY;
};

bool IsGroup(const CEntity& entity)
{
    return entity.GetTypeCode() == kGroupTypeCode && entity.IsKindOf(RUNTIME_CLASS(CGroup));
}

} // namespace

int CKrdDoc::AlignSelection(WORD id)
{
    if (id < 10762 || id > 10769)
        return 0;
    CViewPort* view = GetActiveView();
    if (!view)
        return 0;
    // The selected top-level entities; a single selected group gives its
    // members instead.
    std::vector<CEntity*> selected;
    for (const int member : m_rootGroup->GetMemberIDs())
        if (CEntity* entity = member > 0 ? GetEntity(member) : nullptr;
            entity && !entity->IsErased() && (entity->GetMark() & kSelected))
            selected.push_back(entity);
    // Set when the members of a single group stand in for it; plain groups nested among them are
    // then kept as whole objects instead of being skipped below.
    bool members = false;
    if (selected.size() == 1 && IsGroup(*selected[0])) {
        const auto* group = static_cast<CGroup*>(selected[0]);
        selected.clear();
        members = true;
        for (const int member : group->GetMemberIDs())
            if (CEntity* entity = member > 0 ? GetEntity(member) : nullptr;
                entity && !entity->IsErased())
                selected.push_back(entity);
    }
    std::vector<Placed> placed;
    // Starts inside out, so the first rectangle replaces all four sides through min and max.
    CRect all(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
    for (CEntity* entity : selected) {
        // A plain group is not one object; a user group is.
        if (IsGroup(*entity) && !static_cast<CGroup*>(entity)->GetUserGroup() && !members)
            continue;
        CRect rect;
        entity->GetScreenRect(&rect, view, 1);
        all.left = std::min(all.left, rect.left);
        all.top = std::min(all.top, rect.top);
        all.right = std::max(all.right, rect.right);
        all.bottom = std::max(all.bottom, rect.bottom);
        placed.push_back(
            { entity, rect, (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2 });
    }
    // With nothing measured the box is still inside out, so no target can be taken from it; the
    // command id was valid, hence 1.
    if (placed.empty())
        return 1;
    const CPoint3D origin = view->DeviceToWorldPoint(CPoint3D(0.0, 0.0, 0.0));
    // The offset is the difference of two converted points, so the view's scroll position cancels
    // out and its scale remains.
    const auto move = [&](CEntity* entity, int dx, int dy) {
        if (dx == 0 && dy == 0)
            return;
        const CPoint3D to = view->DeviceToWorldPoint(CPoint3D(dx, dy, 0.0));
        entity->MoveAndRedraw(CPoint3D(to.x - origin.x, to.y - origin.y, 0.0), 0);
    };
    const int centreX = (all.left + all.right) / 2;
    const int centreY = (all.top + all.bottom) / 2;
    switch (id) {
    case 10762:
        for (const Placed& p : placed)
            move(p.entity, all.left - p.rect.left, 0);
        break;
    case 10763:
        for (const Placed& p : placed)
            move(p.entity, centreX - p.centreX, 0);
        break;
    case 10764:
        for (const Placed& p : placed)
            move(p.entity, all.right - p.rect.right, 0);
        break;
    case 10766:
        for (const Placed& p : placed)
            move(p.entity, 0, all.top - p.rect.top);
        break;
    case 10767:
        for (const Placed& p : placed)
            move(p.entity, 0, centreY - p.centreY);
        break;
    case 10768:
        for (const Placed& p : placed)
            move(p.entity, 0, all.bottom - p.rect.bottom);
        break;
    case 10765:
    case 10769: {
        // The first and last stay; those between are spaced evenly by
        // their centres.
        const bool across = id == 10769;
        // Neighbours are found by position, not by selection order; entities with equal centres
        // keep their order in the list.
        std::stable_sort(placed.begin(), placed.end(), [across](const Placed& a, const Placed& b) {
            return across ? a.centreX < b.centreX : a.centreY < b.centreY;
        });
        const int count = int(placed.size());
        // Two entities are both ends and have nothing between them; the check also keeps the
        // division by count - 1 away from zero.
        if (count < 3)
            break;
        const int first = across ? placed.front().centreX : placed.front().centreY;
        const int last = across ? placed.back().centreX : placed.back().centreY;
        for (int i = 1; i < count - 1; ++i) {
            const Placed& p = placed[std::size_t(i)];
            // Multiplying before dividing keeps rounding from adding up: for centres 0 to 200 and
            // four entities the targets are 66 and 133, while a rounded step of 66 would give 132.
            const int wanted = first + (last - first) * i / (count - 1);
            if (across)
                move(p.entity, wanted - p.centreX, 0);
            else
                move(p.entity, 0, wanted - p.centreY);
            p.entity->InvalidateInViews(nullptr, 1);
        }
        break;
    }
    default:
        break;
    }
    RefreshSelectionHandles();
    OnSelectionChanged(0x81, nullptr);
    return 1;
}
