// The document's entity walk and the scoped walkers.
#include "context/view_port.h"
#include "document/entity_walker.h"
#include "document/krd_doc.h"
#include "entities/entity_types.h"
#include "entities/group.h"

#include <algorithm>
#include <utility>

IMPLEMENT_DYNAMIC(CEntityWalker, CObject)
IMPLEMENT_DYNAMIC(CGroupWalker, CEntityWalker)

void CKrdDoc::BeginEntityWalk(CGroup* group, BOOL includeErased, int flags, CViewPort* view,
    BOOL backward, const std::vector<int>* topLevel)
{
    // A finished walk's buffer is reused, so that a redraw of a large
    // drawing does not allocate its list again. The walk counts as begun
    // before the view is asked, so that a walk begun meanwhile nests.
    if (m_walkDepth == m_walks.size())
        m_walks.emplace_back();
    const std::size_t slot = m_walkDepth++;
    {
        WalkState& walk = m_walks[slot];
        walk.steps.clear();
        walk.next = 0;
        walk.removals = m_mapRemovals;
        walk.view = nullptr;
        walk.depth = 0;
        if (group)
            CollectWalkIds(walk, group, includeErased, flags, backward, topLevel);
    }
    CViewPort* walkView = view ? view : GetActiveView();
    const int depth = walkView ? ViewPortOf(walkView).GetMatrixStackDepth() : 0;
    m_walks[slot].view = walkView;
    m_walks[slot].depth = depth;
}

// Depth first, each entered group before its members. Nesting is followed
// with a stack of its own, so deep files cannot exhaust the call stack, and
// a group is never entered while it is being collected.
void CKrdDoc::CollectWalkIds(WalkState& walk, CGroup* group, BOOL includeErased, int flags,
    BOOL backward, const std::vector<int>* topLevel) const
{
    struct Level {
        const CGroup* group;
        std::size_t next;
        const std::vector<int>* ids;
    };
    std::vector<Level> levels { { group, 0, topLevel ? topLevel : &group->GetMemberIDs() } };
    // The groups on the stack are marked, so that a deep nest is not
    // searched level by level for each group it holds; whatever ends the
    // collection takes the marks away.
    struct Unmark {
        std::vector<Level>& levels;
        ~Unmark()
        {
            for (const Level& level : levels)
                level.group->SetBeingCollected(false);
        }
    } unmark { levels };
    group->SetBeingCollected(true);
    walk.steps.reserve(levels.front().ids->size());
    while (!levels.empty()) {
        Level& level = levels.back();
        const std::vector<int>& ids = *level.ids;
        if (level.next >= ids.size()) {
            level.group->SetBeingCollected(false);
            levels.pop_back();
            continue;
        }
        const std::size_t index = level.next++;
        const int id = ids[backward ? ids.size() - 1 - index : index];
        if (id <= 0)
            continue;
        CEntity* entity = GetEntity(id);
        if (!entity || (entity->IsErased() && !includeErased))
            continue;
        if (!entity->IsKindOf(RUNTIME_CLASS(CGroup))) {
            walk.steps.push_back({ id, entity });
            continue;
        }
        const auto* member = static_cast<const CGroup*>(entity);
        const bool enter = member->GetTypeCode() == kGroupTypeCode || (flags & kWalkEnterAllGroups);
        const bool closed = (flags & kWalkSkipClosedGroups) && member->GetOwnsMembers();
        const bool entered = enter && !closed && !member->IsBeingCollected();
        if (!entered || member->GetOwnsMembers() || !(flags & kWalkLeaveOutOpenGroups))
            walk.steps.push_back({ id, entity });
        if (entered) {
            levels.push_back({ member, 0, &member->GetMemberIDs() });
            member->SetBeingCollected(true);
        }
    }
}

CEntity* CKrdDoc::NextWalkEntity()
{
    if (m_walkDepth == 0)
        return nullptr;
    WalkState& walk = m_walks[m_walkDepth - 1];
    while (walk.next < walk.steps.size()) {
        const WalkStep step = walk.steps[walk.next++];
        if (step.id == m_rootGroup->GetID())
            continue;
        // Entries are never replaced in the map, so with no removal since
        // the walk began its entity is still the one under the id.
        if (walk.removals == m_mapRemovals)
            return step.entity;
        if (auto it = m_idMap.find(step.id); it != m_idMap.end())
            return it->second;
    }
    return nullptr;
}

CEntity* CKrdDoc::NextWalkEntityInView(CViewPort*)
{
    return NextWalkEntity();
}

// The matrices are trimmed in the view the walk began in, which is the one
// the walk's group transforms were pushed on.
void CKrdDoc::EndEntityWalk(CViewPort*)
{
    if (m_walkDepth == 0)
        return;
    WalkState& walk = m_walks[--m_walkDepth];
    CViewPort* view = walk.view;
    const int depth = walk.depth;
    walk.steps.clear();
    if (view) {
        ViewPortOf(view).TrimMatrixStacks(depth);
        CGroup::ForgetViewTransform();
    }
}

CEntityWalker::CEntityWalker(CKrdDoc* document, CGroup* group, BOOL includeErased, int flags,
    CViewPort* view, const std::vector<int>* topLevel)
    : m_pDocument(document)
    , m_pView(view)
{
    if (m_pDocument)
        m_pDocument->BeginEntityWalk(group, includeErased, flags, view, FALSE, topLevel);
}

CEntityWalker::~CEntityWalker()
{
    if (m_pDocument)
        m_pDocument->EndEntityWalk(m_pView);
}

CGroupWalker::CGroupWalker(
    CKrdDoc* document, CGroup* group, BOOL includeErased, int flags, CViewPort* view)
    : CEntityWalker(document, group, includeErased, flags | CKrdDoc::kWalkEnterAllGroups, view)
{
}

CEntity* CKrdDoc::NextSelectedWalkEntity()
{
    while (CEntity* entity = NextWalkEntity()) {
        if (entity->GetMark() & 1)
            return entity;
    }
    return nullptr;
}

void CKrdDoc::RecalcSelectionBox()
{
    CPoint3D minimum;
    CPoint3D maximum;
    bool first = true;
    CEntityWalker walk(this, m_rootGroup.get(), FALSE, kWalkSkipClosedGroups, nullptr);
    while (CEntity* entity = NextWalkEntity()) {
        if (entity->IsErased() || !(entity->GetMark() & 1))
            continue;
        CPoint3D low;
        CPoint3D high;
        entity->GetExtents(low, high);
        if (first) {
            minimum = low;
            maximum = high;
            first = false;
            continue;
        }
        minimum.x = std::min(minimum.x, low.x);
        minimum.y = std::min(minimum.y, low.y);
        maximum.x = std::max(maximum.x, high.x);
        maximum.y = std::max(maximum.y, high.y);
    }
    m_selectionBox[0] = minimum;
    m_selectionBox[1] = maximum;
    m_selectionBox[2].x = (minimum.x + maximum.x) / 2;
    m_selectionBox[2].y = (minimum.y + maximum.y) / 2;
}

void CKrdDoc::GetSelectionBox(CPoint3D* minimum, CPoint3D* maximum, CPoint3D* centre) const
{
    *minimum = m_selectionBox[0];
    *maximum = m_selectionBox[1];
    if (centre)
        *centre = m_selectionBox[2];
}

CEntity* CKrdDoc::GetFirstListedEntity()
{
    return m_selection[0] > 0 ? GetEntity(m_selection[1]) : nullptr;
}

CEntity* CKrdDoc::GetFirstSelectedEntity()
{
    if (m_firstSelected)
        return m_firstSelected;
    BeginEntityWalk(m_rootGroup.get(), FALSE, 0, nullptr, TRUE);
    m_firstSelected = NextSelectedWalkEntity();
    EndEntityWalk(nullptr);
    return m_firstSelected;
}

void CKrdDoc::RefreshFirstSelectedEntity()
{
    m_firstSelected = nullptr;
    BeginEntityWalk(m_rootGroup.get(), FALSE, kWalkSkipClosedGroups, nullptr, TRUE);
    m_firstSelected = NextSelectedWalkEntity();
    EndEntityWalk(nullptr);
}

CEntity* CKrdDoc::FindSelectedEntityOfClass(const CRuntimeClass* runtimeClass)
{
    CEntityWalker walk(this, m_rootGroup.get(), FALSE, 0, nullptr);
    while (CEntity* entity = NextWalkEntity()) {
        if (entity->GetMark() == 1 && entity->IsKindOf(runtimeClass))
            return entity;
    }
    return nullptr;
}

CEntity* CKrdDoc::FindRootMemberOfClass(const CRuntimeClass* runtimeClass) const
{
    const std::vector<int>& ids = m_rootGroup->GetMemberIDs();
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
        CEntity* entity = *it > 0 ? GetEntity(*it) : nullptr;
        if (entity && !entity->IsErased() && entity->IsKindOf(runtimeClass))
            return entity;
    }
    return nullptr;
}

void CKrdDoc::EraseAllEntities()
{
    CEntityWalker walk(this, m_rootGroup.get(), FALSE, 0, nullptr);
    while (CEntity* entity = NextWalkEntity())
        entity->SetErased(TRUE);
}

int CKrdDoc::SnapCommandToIndex(int command)
{
    static constexpr std::pair<int, int> kSlots[]
        = { { 15426, 0 }, { 15427, 1 }, { 15438, 2 }, { 15446, 2 }, { 10072, 3 }, { 15425, 3 },
              { 15429, 4 }, { 15433, 5 }, { 15431, 6 }, { 15432, 7 }, { 15428, 8 }, { 15439, 9 },
              { 15440, 10 }, { 15441, 11 }, { 15442, 12 }, { 15443, 13 }, { 15444, 14 },
              { 15445, 15 }, { 10071, 16 }, { 10315, 17 }, { 10212, 18 }, { 15437, 19 } };
    for (const auto& [id, slot] : kSlots) {
        if (id == command)
            return slot;
    }
    return 20;
}
