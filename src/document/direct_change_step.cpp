// Undo steps of changes made outside a command's run.
#include "document/direct_change_step.h"

#include "document/krd_doc.h"
#include "entities/entity.h"
#include "entities/group.h"

namespace {

// Journal states of the undo records.
constexpr int kErasedState = 1;
constexpr int kCreatedState = 2;
constexpr BYTE kChangedState = 3;

} // namespace

DirectChangeStep::DirectChangeStep(CKrdDoc& document, WORD command)
    : m_document(document)
    , m_command(command)
    , m_kept(document.SetJournalAside())
{
}

DirectChangeStep::~DirectChangeStep()
{
    // The step is recorded while the document's journal holds what was noted since the
    // constructor; the set-aside journal goes back only afterwards, so the two do not mix.
    if (m_changed) {
        const std::vector<int> changed = m_document.GetChangedEntityIDs();
        m_document.RecordUndoStep(changed, m_command);
        m_document.SetModifiedFlag(TRUE);
    }
    m_document.PutJournalBack(std::move(m_kept));
}

void DirectChangeStep::Changing(CEntity* entity)
{
    if (!entity || entity->GetID() <= 0)
        return;
    // A member of a group opened for member editing is saved with its group.
    const CGroup* owner = entity->GetOwnerGroup();
    const CEntity* saved
        = owner && owner->GetID() >= 1 && !owner->GetOwnsMembers() ? owner : entity;
    // The first save holds the state from before the step; another one after a change would make
    // Undo return to a half-changed entity.
    if (saved->GetJournalState() == kChangedState && !saved->IsUndoRecorded())
        return;
    m_document.SaveEntityForUndo(entity->GetID());
    m_changed = true;
}

void DirectChangeStep::Created(int id)
{
    if (id <= 0)
        return;
    // The second argument is the journal state to set: 2 here, 1 in Erased, 3 for an entity
    // changed in place.
    m_document.SetEntityDeleted(id, kCreatedState);
    m_changed = true;
}

void DirectChangeStep::Erased(int id)
{
    if (id <= 0)
        return;
    m_document.SetEntityDeleted(id, kErasedState);
    m_changed = true;
}

int DirectChangeStep::KeepCopy(CEntity* entity)
{
    if (!entity || entity->GetID() <= 0)
        return 0;
    const int copy = entity->Duplicate(entity->GetOwnerID());
    // A copy that cannot be found gives 0, which Settle takes as no copy.
    if (CEntity* kept = copy > 0 ? m_document.GetEntity(copy) : nullptr) {
        kept->SetErased(TRUE);
        return copy;
    }
    return 0;
}

void DirectChangeStep::Settle(CEntity* entity, int copy, int firstNewId)
{
    if (!entity)
        return;
    const int next = m_document.GetNextEntityID();
    // An entity erased with no new ids after it also counts as changed in place. Without a copy,
    // nothing is journalled.
    if (!entity->IsErased() || next <= firstNewId) {
        // Changed in place: the copy is what Undo puts back.
        if (copy > 0) {
            m_document.SetEntityDeleted(copy, kErasedState);
            m_document.SetEntityDeleted(entity->GetID(), kChangedState);
            m_changed = true;
        }
        return;
    }
    // The erased entity itself keeps the old state for Undo, so the copy is not needed.
    if (CEntity* kept = copy > 0 ? m_document.GetEntity(copy) : nullptr)
        kept->Delete();
    Erased(entity->GetID());
    // With firstNewId 41 and next 43, ids 41 and 42 are looked at; those missing or already erased
    // are passed over.
    for (int id = firstNewId; id < next; ++id)
        if (const CEntity* made = m_document.GetEntity(id); made && !made->IsErased())
            Created(id);
}
