// CKrdDoc: the id map and root group, layers, the selection list, the change
// journal and the document's views.
#include "document/krd_doc.h"

#include "document/entity_walker.h"
#include "entities/entity_types.h"
#include "entities/group.h"
#include "entities/view_services.h"

#include <algorithm>
#include <climits>

IMPLEMENT_DYNCREATE(CKrdDoc, CDocument)

namespace {

// The type that draws as a plain polyline and is never listed as selected.
constexpr BYTE kUnlistedTypeCode = 33;
// A new document starts every layer visible and editable.
constexpr BYTE kNewLayerFlags = 14;

} // namespace

CKrdDoc::CKrdDoc()
    : m_rootGroup(std::make_unique<CGroup>(this))
{
    m_layerFlags.fill(kNewLayerFlags);
    m_rootGroup->SetID(0);
    m_rootGroup->SetTypeCode(kGroupTypeCode);
    m_rootGroup->SetOwnerID(-1);
    m_idMap.emplace(0, m_rootGroup.get());
}

CKrdDoc::~CKrdDoc()
{
    DeleteAllEntities();
}

void CKrdDoc::DeleteAllEntities()
{
    // Newest first: members usually come after the groups that own them, so
    // a closed group rarely has members left to delete. Each entity takes
    // itself out of the map; the root's list goes with the root.
    m_rootGroup->RemoveAllMembers();
    while (m_idMap.size() > 1) {
        auto last = std::prev(m_idMap.end());
        const int id = last->first;
        last->second->Delete();
        m_idMap.erase(id);
    }
    m_idMap.clear();
    m_rootGroup.reset();
}

CEntity* CKrdDoc::GetEntity(int id) const
{
    if (id == -1)
        return m_rootGroup.get();
    auto it = m_idMap.find(id);
    return it != m_idMap.end() ? it->second : nullptr;
}

BOOL CKrdDoc::RegisterEntity(int id, CEntity* entity)
{
    if (id < 1 || !entity || !m_idMap.emplace(id, entity).second)
        return FALSE;
    if (m_nextEntityID < INT_MAX)
        ++m_nextEntityID;
    return TRUE;
}

BOOL CKrdDoc::UnregisterEntity(int id, const CEntity* entity)
{
    if (m_firstSelected == entity)
        m_firstSelected = nullptr;
    auto it = m_idMap.find(id);
    if (it == m_idMap.end() || it->second != entity) {
        // An entity whose id changed after it was entered.
        it = std::find_if(m_idMap.begin(), m_idMap.end(),
            [entity](const auto& entry) { return entry.second == entity; });
        if (it == m_idMap.end())
            return FALSE;
    }
    m_idMap.erase(it);
    return TRUE;
}

BYTE CKrdDoc::GetLayerFlags(int layer) const
{
    return layer >= 0 && layer < int(m_layerFlags.size()) ? m_layerFlags[std::size_t(layer)] : 0;
}

void CKrdDoc::SetLayerFlags(int layer, BYTE flags)
{
    if (layer >= 0 && layer < int(m_layerFlags.size()))
        m_layerFlags[std::size_t(layer)] = flags;
}

void CKrdDoc::SetMultipleLayer(BOOL value)
{
    m_multipleLayer = value;
    for (int layer = 0; layer < int(m_layerFlags.size()); ++layer) {
        if (layer == m_currentLayer)
            continue;
        BYTE& flags = m_layerFlags[std::size_t(layer)];
        if (value) {
            if ((flags & 2) && (flags & 8))
                flags |= 4;
        }
        // The saved bit copies the editable bit.
        flags = BYTE((flags & ~8) | ((flags & 4) << 1));
        if (!value)
            flags &= BYTE(~4);
    }
}

void CKrdDoc::UpdateSelectionList(int id, int mode)
{
    int& count = m_selection[0];
    int* ids = m_selection.data() + 1;
    const int listed = std::clamp(count, 0, kMaxListedSelection);
    int* end = ids + listed;
    int* found = std::find(ids, end, id);
    if (mode & 1) {
        if (found == end && ++count <= kMaxListedSelection)
            ids[count - 1] = id;
        return;
    }
    if (found != end) {
        std::move(found + 1, end, found);
        *(end - 1) = 0;
    }
    // An id that is not listed is only counted while the list overflows.
    if (count > 0 && (found != end || count > kMaxListedSelection))
        --count;
    if (found != end && count >= kMaxListedSelection)
        RefillSelectionList();
}

void CKrdDoc::RefillSelectionList()
{
    int* ids = m_selection.data() + 1;
    int stored = 0;
    CEntityWalker walk(this, m_rootGroup.get(), FALSE, kWalkSkipClosedGroups, nullptr);
    while (CEntity* entity = NextWalkEntity()) {
        if (stored == kMaxListedSelection)
            break;
        if ((entity->GetMark() & 1) && entity->GetTypeCode() != kUnlistedTypeCode)
            ids[stored++] = entity->GetID();
    }
}

void CKrdDoc::RebuildSelection()
{
    int& count = m_selection[0];
    int* ids = m_selection.data() + 1;
    count = 0;
    m_firstSelected = nullptr;
    BeginEntityWalk(m_rootGroup.get(), FALSE, kWalkSkipClosedGroups, nullptr, TRUE);
    while (CEntity* entity = NextWalkEntity()) {
        if (!(entity->GetMark() & 1) || entity->GetTypeCode() == kUnlistedTypeCode)
            continue;
        if (!m_firstSelected)
            m_firstSelected = entity;
        if (++count <= kMaxListedSelection)
            ids[count - 1] = entity->GetID();
    }
    EndEntityWalk(nullptr);
    count = std::min(count, kMaxListedSelection);
}

int CKrdDoc::CollectLastCreated(
    std::vector<CEntity*>& list, const CRuntimeClass* runtimeClass) const
{
    const int listed = std::clamp(m_selection[0], 0, kMaxListedSelection);
    int collected = 0;
    for (int i = 1; i <= listed; ++i) {
        const int id = m_selection[std::size_t(i)];
        CEntity* entity = id > 0 ? GetEntity(id) : nullptr;
        if (entity && (!runtimeClass || entity->IsKindOf(runtimeClass))) {
            list.push_back(entity);
            ++collected;
        }
    }
    return collected;
}

CEntity* CKrdDoc::GetFirstSelectedEntity()
{
    if (m_firstSelected)
        return m_firstSelected;
    BeginEntityWalk(m_rootGroup.get(), FALSE, 0, nullptr, TRUE);
    while (CEntity* entity = NextWalkEntity()) {
        if (entity->GetMark() & 1) {
            m_firstSelected = entity;
            break;
        }
    }
    EndEntityWalk(nullptr);
    return m_firstSelected;
}

void CKrdDoc::CloseOpenedGroup()
{
    // FIXME: also leave point-select mode, empty the point-handle list and
    // hide the main frame's member-editing bars once those exist.
    CEntity* selected = GetFirstSelectedEntity();
    if (!selected)
        return;
    selected->InvalidateInViews(nullptr, 1);
    CGroup* owner = selected->GetOwnerGroup();
    if (owner && owner->GetID() >= 1 && !owner->GetOwnsMembers()) {
        owner->SetOwnsMembers(1);
        owner->RecalcExtents(1, 0);
    }
}

void CKrdDoc::OnSelectionChanged(int, CObject*)
{
}

int CKrdDoc::SetEntityDeleted(int id, int state)
{
    if (id <= 0)
        return 0;
    if (CEntity* entity = GetEntity(id)) {
        if (state == 1)
            entity->SetErased(TRUE);
        entity->SetJournalState(BYTE(state));
        entity->SetUndoRecorded(FALSE);
        m_changedEntities.push_back(id);
    }
    return 1;
}

CKrdView* CKrdDoc::GetActiveView() const
{
    return GetViewServices().GetActiveView(*this);
}

void CKrdDoc::UpdateViewWindows()
{
    m_updatingViews = 1;
    const ViewServices& views = GetViewServices();
    for (CKrdView* view : views.GetViews(*this))
        views.UpdateWindow(view);
    m_updatingViews = 0;
}
