// Draw order: the selected entities move within the member list of the
// group that owns them. A member list is kept back to front: its first
// member is drawn first, at the back, and its last member in front.
#include "commands/exec/exec_transform_support.h"
#include "commands/exec/krd_cmd_exec.h"

#include "context/view_port.h"
#include "document/entity_walker.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "entities/group.h"

#include <algorithm>
#include <unordered_map>

using namespace exec_transform;

namespace {

constexpr WORD kToFront = 10617;
constexpr WORD kToBack = 10618;
constexpr WORD kForwardOne = 10619;
constexpr WORD kBackOne = 10620;
constexpr WORD kForwardTo = 10621;
constexpr WORD kBackTo = 10622;

bool IsErasedMember(const CKrdDoc& document, int id)
{
    const CEntity* entity = document.GetEntity(id);
    return entity && entity->IsErased();
}

// The nearest member in front of (or behind) the entity that is not
// erased; -1 when there is none.
int NeighbourInFront(const CKrdDoc& document, const CGroup& group, int id)
{
    int next = group.GetChildIDAfter(id);
    while (next != -1 && IsErasedMember(document, next))
        next = group.GetChildIDAfter(next);
    return next;
}

int NeighbourBehind(const CKrdDoc& document, const CGroup& group, int id)
{
    int previous = group.GetChildIDBefore(id);
    while (previous != -1 && IsErasedMember(document, previous))
        previous = group.GetChildIDBefore(previous);
    return previous;
}

// The entity under the running command's first point in the active view,
// -1 for none.
int PickTarget(CKrdDoc& document)
{
    CPoint3D world;
    document.GetCommandPoint(&world, 0);
    CPoint3D device;
    ViewPortOf(document.GetActiveView()).WorldToDevice(&world, &device, 1);
    return document.PickEntity(int(device.x), int(device.y), document.GetRootGroup(), 0);
}

// The member list after each of `moved` in turn is taken out and put at
// the end (`atEnd`: the list keeps their order there) or before the first
// member (the last moved then stands first). The group's held removals take
// them out in one pass, as one by one.
void MoveToEnd(CGroup& group, const std::vector<int>& moved, bool atEnd)
{
    group.HoldMemberRemovals();
    for (const int id : moved)
        group.RemoveChildID(id);
    group.ReleaseMemberRemovals();
    if (atEnd) {
        group.AppendMemberIDs(moved);
        return;
    }
    std::vector<int> list(moved.rbegin(), moved.rend());
    list.insert(list.end(), group.GetMemberIDs().begin(), group.GetMemberIDs().end());
    group.RemoveAllMembers();
    group.AppendMemberIDs(list);
}

} // namespace

int CKrdCmdExec::ChangeDrawOrder(WORD id, const CPoint3D* points, int count)
{
    (void)points, (void)count;
    if (!m_document)
        return 1;
    std::vector<int> selected;
    // The selected entities in walk order, found without the walk when they
    // are plain members of the root.
    std::vector<CEntity*> marked;
    if (m_document->CollectMarkedRootMembers(marked, false, true)) {
        for (CEntity* entity : marked)
            selected.push_back(entity->GetID());
    } else {
        CEntityWalker walk(
            m_document, m_document->GetRootGroup(), FALSE, CKrdDoc::kWalkSkipClosedGroups, nullptr);
        while (CEntity* entity = m_document->NextWalkEntity()) {
            if (entity->GetMark() & kSelectedBit)
                selected.push_back(entity->GetID());
        }
    }

    CPoint3D box[2];
    CEntity* last = nullptr;
    // To Front and To Back move each group's selected members after one
    // another, each to the same end of the list: the list is made again
    // once per group after the walk, as the moves one by one leave it.
    std::vector<std::pair<CGroup*, std::vector<int>>> toEnds;
    std::unordered_map<CGroup*, std::size_t> toEndOf;
    for (const int entityId : selected) {
        CEntity* entity = m_document->GetEntity(entityId);
        CGroup* group = entity ? entity->GetOwnerGroup() : nullptr;
        if (!entity)
            continue;
        CPoint3D extents[2];
        entity->CopyExtents(extents);
        if (!last) {
            box[0] = extents[0];
            box[1] = extents[1];
        }
        box[0] = CPoint3D(std::min(box[0].x, extents[0].x), std::min(box[0].y, extents[0].y),
            std::min(box[0].z, extents[0].z));
        box[1] = CPoint3D(std::max(box[1].x, extents[1].x), std::max(box[1].y, extents[1].y),
            std::max(box[1].z, extents[1].z));
        last = entity;
        if (!group)
            continue;
        switch (id) {
        case kToFront:
        case kToBack: {
            const auto [at, added] = toEndOf.try_emplace(group, toEnds.size());
            if (added)
                toEnds.emplace_back(group, std::vector<int> {});
            toEnds[at->second].second.push_back(entityId);
            break;
        }
        case kForwardOne:
            if (const int front = NeighbourInFront(*m_document, *group, entityId); front != -1) {
                group->RemoveChildID(entityId);
                group->InsertChildIDAfter(front, entityId);
            }
            break;
        case kBackOne:
            if (const int behind = NeighbourBehind(*m_document, *group, entityId); behind != -1) {
                group->RemoveChildID(entityId);
                group->InsertChildIDBefore(behind, entityId);
            }
            break;
        case kForwardTo:
        case kBackTo:
            if (const int target = PickTarget(*m_document); target > 0 && target != entityId) {
                group->RemoveChildID(entityId);
                if (id == kForwardTo)
                    group->InsertChildIDAfter(target, entityId);
                else
                    group->InsertChildIDBefore(target, entityId);
                // A target outside this group's list leaves the entity where
                // it was rather than out of every list.
                const std::vector<int>& members = group->GetMemberIDs();
                if (std::find(members.begin(), members.end(), entityId) == members.end())
                    group->AddChildID(entityId);
            }
            break;
        default:
            break;
        }
    }
    for (auto& [group, moved] : toEnds)
        MoveToEnd(*group, moved, id == kToFront);
    if (last) {
        last->InvalidateInViews(box, 1);
        m_document->OnSelectionChanged(0x81, nullptr);
    }
    return 1;
}
