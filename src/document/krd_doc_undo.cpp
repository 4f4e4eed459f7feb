// CKrdDoc: undo steps made from the running command's journal, and the
// history that deletes for good what falls off its front.
#include "document/command_classes.h"
#include "document/entity_walker.h"
#include "document/krd_doc.h"
#include "entities/group.h"

namespace {

enum : BYTE { kErased = 1, kCreated = 2, kChanged = 3 };

} // namespace

void CKrdDoc::RecordUndoStep(const std::vector<int>& changed, int command)
{
    CUndoStep step;
    const int commandId = command & 0xFFFF;
    for (const int id : changed) {
        CEntity* entity = GetEntity(id);
        if (!entity || entity->IsUndoRecorded())
            continue;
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
                continue;
            step.push_back({ entity->GetUndoCopyID(), kChanged, commandId, id });
            break;
        default:
            continue;
        }
        entity->SetUndoRecorded(TRUE);
    }
    if (step.empty())
        return;
    m_undoSteps.push_back(std::move(step));
    if (m_undoSteps.size() <= kUndoHistory)
        return;

    const CUndoStep oldest = std::move(m_undoSteps.front());
    m_undoSteps.pop_front();
    for (const CUndoRecord& record : oldest) {
        CEntity* entity = record.firstId > 0 ? GetEntity(record.firstId) : nullptr;
        if (!entity || record.action == kCreated)
            continue;
        if (auto* group = dynamic_cast<CGroup*>(entity)) {
            // Every entity a walk of the group reaches goes, then the group
            // itself, so that no empty group stays behind in the map.
            std::vector<int> members;
            {
                CEntityWalker walk(this, group, TRUE, 0, nullptr);
                while (CEntity* member = NextWalkEntity())
                    members.push_back(member->GetID());
            }
            for (const int member : members) {
                if (CEntity* found = GetEntity(member))
                    found->Delete();
            }
            if (GetEntity(record.firstId) != group)
                continue;
        }
        entity->Delete();
    }
}

void CKrdDoc::CommitUndoStep(WORD command)
{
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
