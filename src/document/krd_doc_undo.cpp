// CKrdDoc: undo steps made from the running command's journal, and the
// history that deletes for good what falls off its front.
#include "document/command_classes.h"
#include "document/entity_walker.h"
#include "document/krd_doc.h"
#include "document/spatial_index.h"
#include "entities/connector.h"
#include "entities/group.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace {

enum : BYTE { kErased = 1, kCreated = 2, kChanged = 3 };

} // namespace

namespace {

// The ids among `reach` that the steps name, in either field.
std::unordered_set<int> NamedAmong(
    const std::deque<CUndoStep>& steps, const std::unordered_set<int>& reach)
{
    std::unordered_set<int> named;
    for (const CUndoStep& step : steps) {
        for (const CUndoRecord& record : step) {
            if (reach.count(record.firstId))
                named.insert(record.firstId);
            if (record.action == kChanged && reach.count(record.secondId))
                named.insert(record.secondId);
        }
    }
    return named;
}

// Holds the member removals of the groups that own the given entities for
// its lifetime (CGroup::HoldMemberRemovals): the deletions of a whole step
// of a long drawing take one pass over each member list. The groups are
// found again by id at the end, as a deletion may take one of them away.
class MemberRemovalHold {
public:
    MemberRemovalHold(CKrdDoc& doc, const std::vector<int>& ids)
        : m_doc(doc)
    {
        std::unordered_set<int> seen;
        for (const int id : ids) {
            const CEntity* entity = doc.GetEntity(id);
            CGroup* owner = entity ? entity->GetOwnerGroup() : nullptr;
            if (owner && seen.insert(owner->GetID()).second) {
                owner->HoldMemberRemovals();
                m_owners.push_back(owner->GetID());
            }
        }
    }
    ~MemberRemovalHold()
    {
        for (const int id : m_owners)
            if (auto* group = dynamic_cast<CGroup*>(m_doc.GetEntity(id)))
                group->ReleaseMemberRemovals();
    }
    MemberRemovalHold(const MemberRemovalHold&) = delete;
    MemberRemovalHold& operator=(const MemberRemovalHold&) = delete;

private:
    CKrdDoc& m_doc;
    std::vector<int> m_owners;
};

} // namespace

void CKrdDoc::DeleteUnnamedEntities(const std::vector<int>& ids, const std::deque<CUndoStep>& kept)
{
    if (ids.empty())
        return;
    // What the deletions may reach: the ids and what walks of the groups
    // among them reach. Only these are looked for in the kept steps, so
    // that a long history of large steps is read once, without a set of
    // every id it names.
    std::unordered_set<int> reach(ids.begin(), ids.end());
    std::unordered_set<int> walked;
    for (const int id : ids) {
        auto* group = dynamic_cast<CGroup*>(GetEntity(id));
        if (!group || !walked.insert(id).second)
            continue;
        CEntityWalker walk(this, group, TRUE, 0, nullptr);
        while (CEntity* member = NextWalkEntity())
            reach.insert(member->GetID());
    }
    const std::unordered_set<int> named = NamedAmong(kept, reach);
    const MemberRemovalHold hold(*this, ids);
    for (const int id : ids)
        DeleteUnnamedEntity(id, named);
}

void CKrdDoc::DeleteUnnamedEntity(int id, const std::unordered_set<int>& named)
{
    CEntity* entity = id > 0 && !named.count(id) ? GetEntity(id) : nullptr;
    if (!entity)
        return;
    if (auto* group = dynamic_cast<CGroup*>(entity)) {
        // Every entity a walk of the group reaches goes, then the group
        // itself, so that no empty group stays behind in the map; a member
        // that a kept step names stays.
        std::vector<int> members;
        {
            CEntityWalker walk(this, group, TRUE, 0, nullptr);
            while (CEntity* member = NextWalkEntity())
                members.push_back(member->GetID());
        }
        for (const int member : members) {
            if (named.count(member))
                continue;
            if (CEntity* found = GetEntity(member))
                found->Delete();
        }
        if (GetEntity(id) != group)
            return;
    }
    entity->Delete();
}

void CKrdDoc::RecordUndoStep(const std::vector<int>& changed, int command)
{
    // Connectors attached to what changed follow it in the same step.
    const std::vector<int> followers = FollowChangedEntities(*this, changed);
    CUndoStep step;
    const int commandId = command & 0xFFFF;
    const auto record = [&](int id) {
        CEntity* entity = GetEntity(id);
        if (!entity || entity->IsUndoRecorded())
            return;
        switch (entity->GetJournalState()) {
        case kErased:
            entity->SetErased(TRUE);
            step.push_back({ id, kErased, commandId, 0 });
            break;
        case kCreated:
            step.push_back({ id, kCreated, commandId, 0 });
            break;
        case kChanged:
            // A change whose group has gone since cannot be put back; the
            // other entities of the command still can.
            if (!GetEntity(entity->GetOwnerID()))
                return;
            step.push_back({ entity->GetUndoCopyID(), kChanged, commandId, id });
            break;
        default:
            return;
        }
        entity->SetUndoRecorded(TRUE);
    };
    for (const int id : changed)
        record(id);
    for (const int id : followers)
        record(id);
    if (m_journalledUnit) {
        step.unitChanged = true;
        step.unitBefore = *m_journalledUnit;
        step.unitAfter = m_drawingUnit;
        m_journalledUnit.reset();
    }
    if (step.empty() && !step.unitChanged)
        return;
    m_undoSteps.push_back(std::move(step));

    // A new step ends what Redo could bring back: its hidden entities (the
    // undone creations and the changed versions) are reachable from nowhere
    // else and go for good.
    if (!m_redoSteps.empty()) {
        const std::deque<CUndoStep> dropped = std::move(m_redoSteps);
        m_redoSteps.clear();
        std::vector<int> hidden;
        for (const CUndoStep& old : dropped) {
            for (const CUndoRecord& record : old) {
                const CEntity* entity = GetEntity(record.firstId);
                if (entity && entity->IsErased())
                    hidden.push_back(record.firstId);
            }
        }
        // What the new step names stays (an erasure done again erases the
        // entities Redo would have erased): a sorted list of its ids keeps a
        // large step out of the search of the whole history.
        if (!hidden.empty()) {
            std::vector<int> named;
            named.reserve(m_undoSteps.back().size());
            for (const CUndoRecord& record : m_undoSteps.back()) {
                named.push_back(record.firstId);
                if (record.action == kChanged)
                    named.push_back(record.secondId);
            }
            std::sort(named.begin(), named.end());
            std::erase_if(hidden,
                [&named](int id) { return std::binary_search(named.begin(), named.end(), id); });
        }
        DeleteUnnamedEntities(hidden, m_undoSteps);
    }
    if (m_undoSteps.size() <= kUndoHistory)
        return;

    const CUndoStep oldest = std::move(m_undoSteps.front());
    m_undoSteps.pop_front();
    std::vector<int> gone;
    for (const CUndoRecord& record : oldest) {
        if (record.action != kCreated)
            gone.push_back(record.firstId);
    }
    DeleteUnnamedEntities(gone, m_undoSteps);
}

void CKrdDoc::RemapExchangedEntities(CEntity* first, CEntity* second)
{
    // Each is still entered under the id the other now carries: the two
    // entries exchange their entities where they stand.
    const auto firstEntry = m_idMap.find(second->GetID());
    const auto secondEntry = m_idMap.find(first->GetID());
    if (firstEntry != m_idMap.end() && secondEntry != m_idMap.end() && firstEntry != secondEntry
        && firstEntry->second == first && secondEntry->second == second) {
        SettleWalksInPlace();
        std::swap(firstEntry->second, secondEntry->second);
        for (const auto& entry : { firstEntry, secondEntry }) {
            if (entry->first >= 0 && std::size_t(entry->first) < m_idIndex.size())
                m_idIndex[std::size_t(entry->first)] = entry->second;
            m_spatialIndex->NoteChanged(entry->first);
            if (entry->first > 0)
                NoteMarkedIds(entry->first, entry->second->GetMark());
        }
        // A walk's looked-up entity may no longer be the one under its id.
        ++m_mapRemovals;
        return;
    }
    const auto takeOut = [this](const CEntity* entity, int id) {
        const auto entry = m_idMap.find(id);
        if (entry != m_idMap.end() && entry->second == entity)
            UnmapEntity(entry);
    };
    takeOut(first, second->GetID());
    takeOut(second, first->GetID());
    MapEntity(first->GetID(), first);
    MapEntity(second->GetID(), second);
}

void CKrdDoc::CommitUndoStep(WORD command)
{
    if (IsViewOnlyCommand(command))
        return;
    if (IsEntityChangingCommand(command) || IsEntityCreatingCommand(command))
        RecordUndoStep(m_changedEntities, command);
}

void CKrdDoc::JournalNewEntities(WORD command, int startId)
{
    if (startId >= m_nextEntityID || !IsEntityCreatingCommand(command))
        return;
    std::vector<int> created;
    {
        CEntityWalker walk(this, m_rootGroup.get(), FALSE, 0, nullptr);
        while (CEntity* entity = NextWalkEntity()) {
            if (!entity->IsErased() && entity->GetID() >= startId)
                created.push_back(entity->GetID());
        }
    }
    for (const int id : created)
        SetEntityDeleted(id, kCreated);
}
