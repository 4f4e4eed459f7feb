// Reading and writing the entity objects of an archive. The reader enters
// each object as it goes and, when anything fails, takes everything it
// entered out again, so a bad file never leaves a half-read drawing.
#include "document/entity_walker.h"
#include "document/krd_doc.h"
#include "entities/entity_types.h"
#include "entities/group.h"
#include "platform/archive.h"

#include <climits>
#include <memory>
#include <unordered_set>

namespace {

// Points the archive at a document for the length of a read, so that every
// entity read takes its owner and its id from that document.
class ArchiveDocumentScope {
public:
    ArchiveDocumentScope(CArchive& ar, CDocument* document)
        : m_ar(ar)
        , m_previous(ar.m_pDocument)
    {
        ar.m_pDocument = document;
    }
    ~ArchiveDocumentScope() { m_ar.m_pDocument = m_previous; }
    ArchiveDocumentScope(const ArchiveDocumentScope&) = delete;
    ArchiveDocumentScope& operator=(const ArchiveDocumentScope&) = delete;

private:
    CArchive& m_ar;
    CDocument* m_previous;
};

} // namespace

struct CKrdDoc::LoadState {
    // A stored group whose members are still being read.
    struct OpenGroup {
        CGroup* group;
        std::size_t loadedIndex;
        std::size_t expected;
        std::size_t received = 0;
    };

    int savedNextID = 0;
    // Entered in the map, in file order; null where a group was dropped.
    std::vector<CEntity*> loaded;
    // Empty plain groups, out of the map and their parent; kept alive to the
    // end because the archive may still hand them out again.
    std::vector<std::unique_ptr<CEntity>> discarded;
    std::unordered_set<const CObject*> seen;
    std::vector<OpenGroup> open;
};

void CKrdDoc::ReadEntities(CArchive& ar)
{
    ArchiveDocumentScope scope(ar, this);
    LoadState load;
    load.savedNextID = m_nextEntityID;
    try {
        ReadEntityObjects(ar, load);
    } catch (...) {
        // Members come after their groups, so deleting newest first leaves
        // no closed group with members to delete.
        for (auto it = load.loaded.rbegin(); it != load.loaded.rend(); ++it) {
            if (*it)
                (*it)->Delete();
        }
        m_nextEntityID = load.savedNextID;
        throw;
    }
    RebuildSelection();
}

void CKrdDoc::ReadEntityObjects(CArchive& ar, LoadState& load)
{
    int count = 0;
    ar >> count;
    if (count < 0)
        AfxThrowArchiveException(CArchiveException::genericException);
    for (int i = 0; i < count; ++i) {
        if (m_nextEntityID == INT_MAX)
            AfxThrowArchiveException(CArchiveException::genericException);
        CObject* object = ar.ReadObject(RUNTIME_CLASS(CEntity));
        // An object handed out again (a reference to one read before) would
        // be entered twice.
        if (!object || !load.seen.insert(object).second)
            AfxThrowArchiveException(CArchiveException::badIndex);
        auto* entity = static_cast<CEntity*>(object);
        const int id = entity->GetID();
        if (GetEntity(id) == entity)
            AfxThrowArchiveException(CArchiveException::badIndex);
        load.loaded.push_back(entity);
        if (id < 1 || !m_idMap.emplace(id, entity).second)
            AfxThrowArchiveException(CArchiveException::genericException);
        ++m_nextEntityID;
        LinkLoadedEntity(entity, load);
    }
    while (!load.open.empty())
        CloseLoadedGroup(load);
}

// Stored groups are followed by their members: an object belongs to the
// innermost open group that has not yet received all of them, else to the
// root group. A stored member list gives only that number.
void CKrdDoc::LinkLoadedEntity(CEntity* entity, LoadState& load)
{
    while (!load.open.empty() && load.open.back().received >= load.open.back().expected)
        CloseLoadedGroup(load);
    CGroup* parent = m_rootGroup.get();
    if (!load.open.empty()) {
        parent = load.open.back().group;
        ++load.open.back().received;
    }
    parent->AddChildID(entity->GetID());
    entity->SetOwnerID(parent->GetID());

    if (entity->IsKindOf(RUNTIME_CLASS(CGroup))) {
        auto* group = static_cast<CGroup*>(entity);
        const std::size_t members = group->GetMemberIDs().size();
        group->RemoveAllMembers();
        if (members > 0) {
            load.open.push_back({ group, load.loaded.size() - 1, members });
        } else if (group->GetTypeCode() == kGroupTypeCode) {
            DiscardLoadedGroup(group, load.loaded.size() - 1, load);
            return;
        }
    }
    entity->RecalcExtents(1, 0);
}

// A plain group that received none of its members goes the way of one
// stored empty, so that a drawing read twice does not change.
void CKrdDoc::CloseLoadedGroup(LoadState& load)
{
    const LoadState::OpenGroup open = load.open.back();
    load.open.pop_back();
    if (open.group->GetTypeCode() == kGroupTypeCode && open.group->GetMemberIDs().empty())
        DiscardLoadedGroup(open.group, open.loadedIndex, load);
}

// An empty plain group is dropped; its id stays used, and it still counts as
// one of its parent's members.
void CKrdDoc::DiscardLoadedGroup(CGroup* group, std::size_t loadedIndex, LoadState& load)
{
    if (CGroup* parent = group->GetOwnerGroup())
        parent->RemoveChildID(group->GetID());
    UnregisterEntity(group->GetID(), group);
    load.loaded[loadedIndex] = nullptr;
    load.discarded.emplace_back(group);
}

void CKrdDoc::WriteEntities(CArchive& ar)
{
    std::vector<CEntity*> entities;
    {
        CGroupWalker walk(this, m_rootGroup.get(), FALSE, 0, nullptr);
        while (CEntity* entity = NextWalkEntity())
            entities.push_back(entity);
    }
    ar << int(entities.size());
    for (const CEntity* entity : entities)
        ar.WriteObject(entity);
}
