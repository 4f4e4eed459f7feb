// CKrdDoc: the user groups: Group Objects gathers the selection into one,
// Ungroup gives a group's members back to its owner, and the outermost
// user group that holds an entity.
#include "document/entity_walker.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/entity_types.h"
#include "entities/group.h"

#include <vector>

namespace {

constexpr BYTE kSelected = 1;

bool IsGroup(const CEntity& entity)
{
    return entity.GetTypeCode() == kGroupTypeCode && entity.IsKindOf(RUNTIME_CLASS(CGroup));
}

} // namespace

CGroup* CKrdDoc::GroupSelection()
{
    // What goes into the group, in drawing order: the selected entities
    // that stand on their own. A plain open group stays where it is and
    // gives its selected members; a group that owns its members (a user
    // group among them) goes whole.
    std::vector<int> ids;
    {
        CEntityWalker walk(this, m_rootGroup.get(), FALSE, kWalkSkipClosedGroups, nullptr);
        while (CEntity* entity = NextWalkEntity()) {
            if (entity->IsErased() || !(entity->GetMark() & kSelected))
                continue;
            if (IsGroup(*entity)) {
                const auto& group = static_cast<const CGroup&>(*entity);
                if (!group.GetUserGroup() && !group.GetOwnsMembers())
                    continue;
            }
            ids.push_back(entity->GetID());
        }
    }
    if (ids.empty())
        return nullptr;
    return GroupEntities(ids.data(), int(ids.size()));
}

int CKrdDoc::UngroupSelection()
{
    CEntity* first = GetFirstSelectedEntity();
    if (!first || !IsGroup(*first))
        return 0;
    auto* group = static_cast<CGroup*>(first);
    if (group->GetCookieCut() || group->FindCookieCutMember())
        return 0;
    CGroup* owner = group->GetOwnerGroup();
    if (!owner)
        owner = m_rootGroup.get();
    std::vector<int> members;
    for (const int id : group->GetMemberIDs())
        if (CEntity* member = id > 0 ? GetEntity(id) : nullptr; member && !member->IsErased())
            members.push_back(id);
    // Each member keeps a copy in the group, so that Undo gives the group
    // its members back under their own ids.
    for (const int id : members)
        SaveEntityForUndo(id);
    for (const int id : members) {
        CEntity* member = GetEntity(id);
        if (!member)
            continue;
        group->RemoveChildID(id);
        member->SetOwnerID(owner->GetID());
        owner->AddMember(id);
        member->SetMark(kSelected);
        member->RecalcExtents(1, 0);
        member->InvalidateInViews(nullptr, 1);
    }
    group->SetMark(0);
    SetEntityDeleted(group->GetID(), 1);
    owner->RecalcExtents(1, 0);
    RebuildSelection();
    InvalidateHandleFrames(TRUE);
    return 1;
}

int CKrdDoc::FindOutermostUserGroup(int id)
{
    CEntity* entity = GetEntity(id);
    if (!entity)
        return 0;
    CGroup* group = IsGroup(*entity) ? static_cast<CGroup*>(entity) : entity->GetOwnerGroup();
    int outermost = 0;
    // The root group has id 0 and ends the chain.
    for (int steps = 0; group && group->GetID() > 0 && steps < 10000; ++steps) {
        if (group->GetUserGroup())
            outermost = group->GetID();
        group = group->GetOwnerGroup();
    }
    return outermost;
}
