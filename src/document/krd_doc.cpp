// CKrdDoc: construction and destruction, the id map and root group, layers,
// working paths and the document's views.
#include "document/krd_doc.h"

#include "context/view_port.h"
#include "document/instance_registry.h"
#include "document/spatial_index.h"
#include "entities/entity.h"
#include "entities/group.h"
#include "entities/shade_entity.h"
#include "geometry/type_codes.h"
#include "platform/profile.h"

#include <algorithm>
#include <climits>
#include <cstring>

IMPLEMENT_DYNCREATE(CKrdDoc, CDocument)

CKrdDoc::CKrdDoc()
    : m_spatialIndex(std::make_unique<CSpatialIndex>())
{
    InitDrawingSettings();
}

void CKrdDoc::SetAcquiredDib(HGLOBAL dib)
{
    if (m_acquiredDib && m_acquiredDib != dib)
        GlobalFree(m_acquiredDib);
    m_acquiredDib = dib;
}

HGLOBAL CKrdDoc::TakeAcquiredDib()
{
    HGLOBAL dib = m_acquiredDib;
    m_acquiredDib = nullptr;
    return dib;
}

CKrdDoc::~CKrdDoc()
{
    // Written only when it differs, so that a document that changed nothing
    // leaves the profile alone.
    if (int(GetProfileInt("Drawing Options", "FillWideLine", 1)) != m_fillWideLine)
        WriteProfileInt("Drawing Options", "FillWideLine", m_fillWideLine);
    // Its views' depth buffers go with it, and the renders that run
    // against them end.
    if (const ShadeRenderer* renderer = GetShadeRenderer();
        renderer && renderer->releaseDepthBuffers)
        renderer->releaseDepthBuffers(*this);
    DeleteAllEntities();
    SetAcquiredDib(nullptr);
    // Outside programs must never be handed a drawing that is gone.
    if (CActiveDocRegistrar* registrar = FindActiveDocRegistrar())
        registrar->Revoke(this);
}

void CKrdDoc::RegisterActiveDocument()
{
    if (!m_createdNew)
        GetActiveDocRegistrar().Register(this);
}

void CKrdDoc::DeleteAllEntities()
{
    // Newest first: members usually come after the groups that own them, so
    // a closed group rarely has members left to delete. Each entity takes
    // itself out of the map; the root's list goes with the root.
    SettleWalksInPlace();
    m_rootGroup->RemoveAllMembers();
    while (m_idMap.size() > 1) {
        auto last = std::prev(m_idMap.end());
        const int id = last->first;
        last->second->Delete();
        if (auto left = m_idMap.find(id); left != m_idMap.end())
            UnmapEntity(left);
    }
    m_idMap.clear();
    m_idIndex.clear();
    ++m_mapRemovals;
    m_rootGroup.reset();
    m_spatialIndex->Reset();
}

std::optional<std::vector<int>> CKrdDoc::CollectRootCandidates(
    CGroup* group, CViewPort* view, const CRect& device, bool outlines)
{
    std::optional<std::vector<int>> ids;
    if (group && group != m_rootGroup.get())
        return ids;
    ids.emplace();
    if (!m_spatialIndex->Candidates(*this, view, device, *ids, outlines))
        ids.reset();
    return ids;
}

std::optional<std::vector<int>> CKrdDoc::CollectRootCandidatesNear(
    CGroup* group, const CPoint3D& point, double tolerance)
{
    std::optional<std::vector<int>> ids;
    if (group && group != m_rootGroup.get())
        return ids;
    ids.emplace();
    if (!m_spatialIndex->CandidatesNear(*this, point.x, point.y, tolerance, *ids))
        ids.reset();
    return ids;
}

void CKrdDoc::NoteEntityExtentsChanged(CEntity& entity)
{
    if (m_marksOnlyChange)
        return;
    if (m_spatialIndex->NoteChanged(entity.GetID()))
        entity.SetIndexStale(true);
}

// An id joins the index when it is no further past the index than the map
// is large, so the index stays within a few times the number of entities
// however sparse the ids of a file are.
void CKrdDoc::IndexEntity(int id, CEntity* entity)
{
    constexpr std::size_t kSmallIndex = 1024;
    const auto slot = std::size_t(id);
    if (slot >= m_idIndex.size()) {
        const std::size_t limit = 2 * m_idMap.size() + kSmallIndex;
        if (slot >= limit)
            return;
        const std::size_t from = m_idIndex.size();
        const std::size_t to = std::min(std::max(slot + 1, 2 * from), limit);
        m_idIndex.resize(to, nullptr);
        // Entries made while their ids lay beyond the index join it now.
        for (auto it = m_idMap.lower_bound(int(from)); it != m_idMap.end() && it->first < int(to);
             ++it)
            m_idIndex[std::size_t(it->first)] = it->second;
    }
    m_idIndex[slot] = entity;
}

bool CKrdDoc::MapEntity(int id, CEntity* entity)
{
    SettleWalksInPlace();
    // New ids, those of entities made or read, mostly come after every id in
    // the map: entered at its end without a search.
    if (m_idMap.empty() || std::prev(m_idMap.end())->first < id)
        m_idMap.emplace_hint(m_idMap.end(), id, entity);
    else if (!m_idMap.emplace(id, entity).second)
        return false;
    if (id >= 0)
        IndexEntity(id, entity);
    m_spatialIndex->NoteChanged(id);
    if (id > 0) {
        NoteMarkedIds(id, entity->GetMark());
        if (entity->GetTypeCode() == kConnectorType)
            m_connectorIds.push_back(id);
    }
    return true;
}

void CKrdDoc::UnmapEntity(std::map<int, CEntity*>::iterator entry)
{
    SettleWalksInPlace();
    if (entry->first >= 0 && std::size_t(entry->first) < m_idIndex.size())
        m_idIndex[std::size_t(entry->first)] = nullptr;
    m_spatialIndex->NoteChanged(entry->first);
    m_idMap.erase(entry);
    ++m_mapRemovals;
}

CEntity* CKrdDoc::GetEntity(int id) const
{
    if (id == -1)
        return m_rootGroup.get();
    if (id < 0 || id > m_nextEntityID)
        return nullptr;
    if (std::size_t(id) < m_idIndex.size())
        return m_idIndex[std::size_t(id)];
    auto it = m_idMap.find(id);
    return it != m_idMap.end() ? it->second : nullptr;
}

BOOL CKrdDoc::RegisterEntity(int id, CEntity* entity)
{
    if (id < 1 || !entity || !MapEntity(id, entity))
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
    if (id == kUnassignedEntityID)
        return FALSE;
    if (it == m_idMap.end() || it->second != entity) {
        // An entity whose id changed after it was entered.
        it = std::find_if(m_idMap.begin(), m_idMap.end(),
            [entity](const auto& entry) { return entry.second == entity; });
        if (it == m_idMap.end())
            return FALSE;
    }
    UnmapEntity(it);
    return TRUE;
}

const std::string& CKrdDoc::GetWorkPath(int slot) const
{
    return m_workPaths[slot == 1 ? 1 : 0];
}

void CKrdDoc::SetWorkPath(const char* path, int slot)
{
    m_workPaths[slot == 1 ? 1 : 0] = path ? path : "";
}

BYTE CKrdDoc::GetLayerFlags(int layer) const
{
    return layer >= 0 && layer < kLayerCount ? m_layerFlags[std::size_t(layer)] : 0;
}

void CKrdDoc::SetLayerFlags(int layer, BYTE flags)
{
    if (layer >= 0 && layer < kLayerCount)
        m_layerFlags[std::size_t(layer)] = flags;
}

CString CKrdDoc::GetLayerName(int layer) const
{
    if (layer < 0 || layer >= kLayerCount)
        return CString();
    const char* slot = m_layerNames.data() + std::size_t(layer) * kLayerNameSize;
    return CString(slot, int(strnlen(slot, kLayerNameSize)));
}

void CKrdDoc::SetLayerName(int layer, const char* name)
{
    if (layer < 0 || layer >= kLayerCount)
        return;
    char* slot = m_layerNames.data() + std::size_t(layer) * kLayerNameSize;
    const std::size_t length = strnlen(name, kLayerNameSize - 1);
    std::memcpy(slot, name, length);
    slot[length] = '\0';
}

void CKrdDoc::SetMultipleLayer(BOOL value)
{
    // Switched off while already off, the layers' editable bits are cleared
    // already: the saved states stay, joined by any layer unlocked since.
    const bool keepSaved = !value && !m_multipleLayer;
    m_multipleLayer = value;
    for (int layer = 0; layer < kLayerCount; ++layer) {
        if (layer == m_currentLayer)
            continue;
        BYTE& flags = m_layerFlags[std::size_t(layer)];
        if (value && (flags & 2) && (flags & 8))
            flags |= 4;
        // The saved bit copies the editable bit.
        if (keepSaved)
            flags = BYTE(flags | ((flags & 4) << 1));
        else
            flags = BYTE((flags & ~8) | ((flags & 4) << 1));
        if (!value)
            flags &= BYTE(~4);
    }
}

void CKrdDoc::SetShowAttribute(BOOL value, BOOL)
{
    m_showAttribute = value;
}

void CKrdDoc::AddView(CViewPort* view)
{
    if (view && std::find(m_views.begin(), m_views.end(), view) == m_views.end())
        m_views.push_back(view);
}

void CKrdDoc::RemoveView(CViewPort* view)
{
    m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
    if (m_activeView == view)
        m_activeView = nullptr;
    if (m_lastPointView == view)
        m_lastPointView = nullptr;
}

void CKrdDoc::UpdateViewWindows()
{
    m_updatingViews = 1;
    for (CViewPort* view : GetViews())
        view->UpdateWindow();
    m_updatingViews = 0;
}
