// The document's entity walk and the scoped walkers.
#include "context/view_port.h"
#include "document/entity_walker.h"
#include "document/krd_doc.h"
#include "entities/entity_types.h"
#include "entities/group.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <utility>

IMPLEMENT_DYNAMIC(CEntityWalker, CObject)
IMPLEMENT_DYNAMIC(CGroupWalker, CEntityWalker)

namespace {

// The walks reading in place, in the order they began: the document and
// its walk's slot.
std::vector<std::pair<CKrdDoc*, std::size_t>>& WalksInPlace()
{
    static std::vector<std::pair<CKrdDoc*, std::size_t>> walks;
    return walks;
}

void ForgetWalkInPlace(CKrdDoc* document, std::size_t slot)
{
    auto& walks = WalksInPlace();
    for (auto it = walks.rbegin(); it != walks.rend(); ++it) {
        if (it->first == document && it->second == slot) {
            walks.erase(std::next(it).base());
            break;
        }
    }
    CEntity::s_walksInPlace = int(walks.size());
}

// Numbers the walks, so that a group knows which walk is inside it.
std::uint64_t g_lastWalkMark = 0;

// A drawing pass reads every entity the walk hands it, and a large drawing
// does not fit the cache: the first bytes of the entity this many steps on
// (what the walk, the clip test and the drawing of a line read; see the
// member order of CEntity) are fetched while the one in hand is drawn, and
// the points of the one half as far on, whose entity has arrived by then.
constexpr std::size_t kFetchAhead = 8;
constexpr std::size_t kFetchPointsAhead = kFetchAhead / 2;
constexpr std::size_t kFetchedBytes = 128;

void FetchAhead(const CEntity* entity)
{
    // An entity starts anywhere in a cache line: its first bytes may reach
    // into a third.
    const char* bytes = reinterpret_cast<const char*>(entity);
    for (std::size_t offset = 0; offset < kFetchedBytes; offset += 64)
        __builtin_prefetch(bytes + offset);
    __builtin_prefetch(bytes + kFetchedBytes - 1);
}

// The points' block is not aligned to a cache line: the first two points
// (a line's) may end in the next one.
void FetchPointsAhead(const CEntity* entity)
{
    if (const CPoint3D* points = entity->GetPointStorage()) {
        const auto first = reinterpret_cast<std::uintptr_t>(points);
        __builtin_prefetch(points);
        __builtin_prefetch(reinterpret_cast<const void*>(first + 2 * sizeof(CPoint3D) - 1));
    }
}

} // namespace

void CKrdDoc::BeginEntityWalk(CGroup* group, BOOL includeErased, int flags, CViewPort* view,
    BOOL backward, const std::vector<int>* topLevel)
{
    // A finished walk's buffers are reused, so that a redraw of a large
    // drawing does not allocate them again. The walk counts as begun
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
        walk.inPlace = false;
        walk.levels.clear();
        if (group)
            StartWalk(walk, slot, group, includeErased, flags, backward, topLevel);
    }
    CViewPort* walkView = view ? view : GetActiveView();
    const int depth = walkView ? ViewPortOf(walkView).GetMatrixStackDepth() : 0;
    m_walks[slot].view = walkView;
    m_walks[slot].depth = depth;
}

void CKrdDoc::StartWalk(WalkState& walk, std::size_t slot, CGroup* group, BOOL includeErased,
    int flags, BOOL backward, const std::vector<int>* topLevel)
{
    walk.includeErased = includeErased;
    walk.flags = flags;
    walk.backward = backward;
    walk.mark = ++g_lastWalkMark;
    // The caller's list is copied: it need not outlive the walk.
    const std::vector<int>* ids = &group->GetMemberIDs();
    if (topLevel) {
        walk.topLevel.assign(topLevel->begin(), topLevel->end());
        ids = &walk.topLevel;
    }
    walk.levels.push_back({ group, ids->data(), ids->size(), 0, group->GetWalkMark() });
    group->SetWalkMark(walk.mark);
    walk.inPlace = true;
    WalksInPlace().emplace_back(this, slot);
    CEntity::s_walksInPlace = int(WalksInPlace().size());
}

// Depth first, each entered group before its members. Nesting is followed
// with a stack of its own, so deep files cannot exhaust the call stack, and
// a group is never entered while the walk is inside it: the groups on the
// stack carry the walk's mark, so a deep nest is not searched level by
// level for each group it holds.
bool CKrdDoc::AdvanceWalk(WalkState& walk, WalkStep& step) const
{
    while (!walk.levels.empty()) {
        WalkLevel& level = walk.levels.back();
        if (level.next >= level.count) {
            level.group->SetWalkMark(level.outerMark);
            walk.levels.pop_back();
            continue;
        }
        const std::size_t index = level.next++;
        const int id = level.ids[walk.backward ? level.count - 1 - index : index];
        // The entity `steps` on in the level, when the id index has it.
        const auto ahead = [&](std::size_t steps) -> const CEntity* {
            const std::size_t at = index + steps;
            if (at >= level.count)
                return nullptr;
            const int other = level.ids[walk.backward ? level.count - 1 - at : at];
            return other > 0 && std::size_t(other) < m_idIndex.size()
                ? m_idIndex[std::size_t(other)]
                : nullptr;
        };
        if (const CEntity* next = ahead(kFetchAhead))
            FetchAhead(next);
        if (const CEntity* next = ahead(kFetchPointsAhead))
            FetchPointsAhead(next);
        if (id <= 0)
            continue;
        CEntity* entity = GetEntity(id);
        if (!entity || (entity->IsErased() && !walk.includeErased))
            continue;
        step = { id, entity };
        if (!entity->IsKindOf(RUNTIME_CLASS(CGroup)))
            return true;
        const auto* member = static_cast<const CGroup*>(entity);
        const int flags = walk.flags;
        const bool enter = member->GetTypeCode() == kGroupTypeCode || (flags & kWalkEnterAllGroups);
        const bool closed = (flags & kWalkSkipClosedGroups) && member->GetOwnsMembers();
        const bool entered = enter && !closed && member->GetWalkMark() != walk.mark;
        if (entered) {
            const std::vector<int>& ids = member->GetMemberIDs();
            walk.levels.push_back({ member, ids.data(), ids.size(), 0, member->GetWalkMark() });
            member->SetWalkMark(walk.mark);
        }
        if (!entered || member->GetOwnsMembers() || !(flags & kWalkLeaveOutOpenGroups))
            return true;
    }
    return false;
}

void CKrdDoc::SettleWalk(WalkState& walk)
{
    walk.steps.clear();
    walk.next = 0;
    WalkStep step {};
    while (AdvanceWalk(walk, step))
        walk.steps.push_back(step);
    walk.inPlace = false;
}

void CKrdDoc::LeaveWalkLevels(WalkState& walk)
{
    for (auto it = walk.levels.rbegin(); it != walk.levels.rend(); ++it)
        it->group->SetWalkMark(it->outerMark);
    walk.levels.clear();
}

// Innermost first: a walk that settles leaves the groups it was inside with
// the marks the walks around it gave them.
void CKrdDoc::SettleWalksInPlace()
{
    if (CEntity::s_walksInPlace == 0)
        return;
    std::vector<std::pair<CKrdDoc*, std::size_t>> walks;
    walks.swap(WalksInPlace());
    CEntity::s_walksInPlace = 0;
    for (auto it = walks.rbegin(); it != walks.rend(); ++it)
        it->first->SettleWalk(it->first->m_walks[it->second]);
}

CEntity* CKrdDoc::NextWalkEntity()
{
    if (m_walkDepth == 0)
        return nullptr;
    const std::size_t slot = m_walkDepth - 1;
    WalkState& walk = m_walks[slot];
    if (walk.inPlace) {
        WalkStep step {};
        while (AdvanceWalk(walk, step)) {
            if (step.id != m_rootGroup->GetID())
                return step.entity;
        }
        walk.inPlace = false;
        ForgetWalkInPlace(this, slot);
        return nullptr;
    }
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
    const std::size_t slot = --m_walkDepth;
    WalkState& walk = m_walks[slot];
    if (walk.inPlace) {
        LeaveWalkLevels(walk);
        walk.inPlace = false;
        ForgetWalkInPlace(this, slot);
    }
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
    const auto take = [&](CEntity* entity) {
        if (entity->IsErased() || !(entity->GetMark() & 1))
            return;
        CPoint3D low;
        CPoint3D high;
        entity->GetExtents(low, high);
        if (first) {
            minimum = low;
            maximum = high;
            first = false;
            return;
        }
        minimum.x = std::min(minimum.x, low.x);
        minimum.y = std::min(minimum.y, low.y);
        maximum.x = std::max(maximum.x, high.x);
        maximum.y = std::max(maximum.y, high.y);
    };
    std::vector<CEntity*> marked;
    if (CollectMarkedRootMembers(marked, false, true)) {
        for (CEntity* entity : marked)
            take(entity);
    } else {
        CEntityWalker walk(this, m_rootGroup.get(), FALSE, kWalkSkipClosedGroups, nullptr);
        while (CEntity* entity = NextWalkEntity())
            take(entity);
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
    m_firstSelected = LastSelectedInWalk(0);
    return m_firstSelected;
}

void CKrdDoc::RefreshFirstSelectedEntity()
{
    m_firstSelected = nullptr;
    m_firstSelected = LastSelectedInWalk(kWalkSkipClosedGroups);
}

// The first selected entity of a backward walk.
CEntity* CKrdDoc::LastSelectedInWalk(int flags)
{
    std::vector<CEntity*> marked;
    if (CollectMarkedRootMembers(marked, true, true))
        return marked.empty() ? nullptr : marked.front();
    BeginEntityWalk(m_rootGroup.get(), FALSE, flags, nullptr, TRUE);
    CEntity* found = NextSelectedWalkEntity();
    EndEntityWalk(nullptr);
    return found;
}

CEntity* CKrdDoc::FindSelectedEntityOfClass(const CRuntimeClass* runtimeClass)
{
    std::vector<CEntity*> marked;
    if (CollectMarkedRootMembers(marked, false, true)) {
        for (CEntity* entity : marked)
            if (entity->GetMark() == 1 && entity->IsKindOf(runtimeClass))
                return entity;
        return nullptr;
    }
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
