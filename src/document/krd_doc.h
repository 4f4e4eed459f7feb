// CKrdDoc: the drawing document. This is the core the entity classes stand
// on: the id map that owns every entity, the root group, the entity walk,
// layers, the selection list, the change journal and reading and writing the
// entity objects of an archive.
#pragma once

#include "platform/document.h"
#include "platform/types.h"

#include <array>
#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <vector>

class CArchive;
class CEntity;
class CGroup;
class CKrdView;
struct CRuntimeClass;

class CKrdDoc : public CDocument {
    DECLARE_DYNCREATE(CKrdDoc)

public:
    // The most ids the selection list stores.
    static constexpr int kMaxListedSelection = 200;
    // Walk flags: groups that own their members are not entered; every group
    // is entered, not only plain ones of type 92.
    static constexpr int kWalkSkipClosedGroups = 1;
    static constexpr int kWalkEnterAllGroups = 4;

    CKrdDoc();
    // Deletes every entity.
    ~CKrdDoc() override;

    // The id map. Ids are full ints; the root group has id 0 and is also
    // answered for -1.
    CEntity* GetEntity(int id) const;
    // Enters the entity under the id and advances the next id. FALSE, with
    // nothing changed, when the id is taken; the caller keeps the entity.
    BOOL RegisterEntity(int id, CEntity* entity);
    // Takes the entity out of the map; FALSE when it was never entered.
    BOOL UnregisterEntity(int id, const CEntity* entity);
    CGroup* GetRootGroup() const { return m_rootGroup.get(); }
    int GetNextEntityID() const { return m_nextEntityID; }
    void SetNextEntityID(int id) { m_nextEntityID = id; }

    // The entity objects of an archive: an int count, then the objects, each
    // group followed by its members. Reading gives every object a new id,
    // rebuilds the groups from the order of the objects and adds the top
    // level to the root group. A failed read throws the archive's exception
    // and leaves the document as it was.
    void ReadEntities(CArchive& ar);
    void WriteEntities(CArchive& ar);

    // The entity walk: a snapshot of ids taken at the start, handed out one
    // entity at a time; walks nest. Forward walks give the oldest entity
    // first, backward walks the newest; an entered group comes before its
    // members either way.
    void BeginEntityWalk(
        CGroup* group, BOOL includeErased, int flags, CKrdView* view, BOOL backward);
    CEntity* NextWalkEntity();
    CEntity* NextWalkEntityInView(CKrdView* view);
    // Ends the innermost walk and trims the matrix stacks of the view it
    // began in back to their depth at the start.
    void EndEntityWalk(CKrdView* view);

    // Layers: flag bits 1 in use, 2 visible, 4 editable, 8 saved editable.
    BYTE GetLayerFlags(int layer) const;
    void SetLayerFlags(int layer, BYTE flags);
    short GetCurrentLayer() const { return m_currentLayer; }
    void SetCurrentLayer(int layer) { m_currentLayer = short(layer & 0xFF); }
    BOOL GetMultipleLayer() const { return m_multipleLayer; }
    // Switches editing on all layers; the current layer keeps its bits.
    void SetMultipleLayer(BOOL value);

    // The selection list: a count, then up to 200 ids.
    int* LockSelectionList() { return m_selection.data(); }
    void UnlockSelectionList() { }
    // Mode bit 1 adds the id, else removes it.
    void UpdateSelectionList(int id, int mode);
    // Lists the selected entities, newest first.
    void RebuildSelection();
    // Appends the listed entities (of the class when one is given).
    int CollectLastCreated(std::vector<CEntity*>& list, const CRuntimeClass* runtimeClass) const;
    CEntity* GetFirstSelectedEntity();
    // Closes again the group opened for editing its members.
    void CloseOpenedGroup();
    // Notification around selection changes; does nothing.
    void OnSelectionChanged(int code, CObject* object);

    // The journal of the running command: entity ids with their undo state.
    int SetEntityDeleted(int id, int state);
    const std::vector<int>& GetChangedEntityIDs() const { return m_changedEntities; }

    CKrdView* GetActiveView() const;
    // Every view repaints at once.
    void UpdateViewWindows();
    int GetUpdatingViews() const { return m_updatingViews; }
    void SetUpdatingViews(int flag) { m_updatingViews = flag; }

private:
    struct WalkState {
        std::deque<int> ids;
        CKrdView* view = nullptr;
        int depth = 0;
    };
    struct LoadState;

    void CollectWalkIds(
        WalkState& walk, CGroup* group, BOOL includeErased, int flags, BOOL backward) const;
    void ReadEntityObjects(CArchive& ar, LoadState& load);
    void LinkLoadedEntity(CEntity* entity, LoadState& load);
    void CloseLoadedGroup(LoadState& load);
    void DiscardLoadedGroup(CGroup* group, std::size_t loadedIndex, LoadState& load);
    void RefillSelectionList();
    void DeleteAllEntities();

    std::map<int, CEntity*> m_idMap;
    std::unique_ptr<CGroup> m_rootGroup;
    int m_nextEntityID = 1;
    std::vector<WalkState> m_walks;
    std::array<BYTE, 256> m_layerFlags;
    short m_currentLayer = 1;
    BOOL m_multipleLayer = TRUE;
    std::array<int, 1 + kMaxListedSelection> m_selection {};
    CEntity* m_firstSelected = nullptr;
    std::vector<int> m_changedEntities;
    int m_updatingViews = 0;
};
