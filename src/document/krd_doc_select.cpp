// CKrdDoc: the selection list and the selection flags, group keys, the
// change journal and the delete-marked pass.
#include "document/krd_doc.h"

#include "context/frame_context.h"
#include "document/entity_walker.h"
#include "document/spatial_index.h"
#include "entities/draw_entity.h"
#include "entities/entity_types.h"
#include "entities/group.h"
#include "entities/view_update_batch.h"
#include "geometry/type_codes.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Flag bits: selected, previously selected, selection changed.
constexpr BYTE kSelected = 1;
constexpr BYTE kPreviouslySelected = 2;
constexpr BYTE kSelectionChanged = 0x40;
// The done mark of the renumbering of imported group keys.
constexpr BYTE kRenumbered = 0x80;
constexpr WORD kImportedKeyBits = 0x3FFF;
// The redraw of Select Previous: own colours, the selected entities whose
// selection changed.
constexpr int kOwnColors = 1;
constexpr BYTE kChangedSelectionFilter = 0x24;

bool IsListed(const CEntity& entity)
{
    return (entity.GetMark() & kSelected) && entity.GetTypeCode() != kUnlistedPolylineType;
}

// A block of ids kept from one use to the next on this thread: it is taken
// for the use (a use within it finds none kept and makes its own) and put
// back empty.
struct KeptIds {
    std::vector<int> ids;
    KeptIds()
        : ids(std::move(Kept()))
    {
        ids.clear();
    }
    ~KeptIds()
    {
        ids.clear();
        Kept() = std::move(ids);
    }
    KeptIds(const KeptIds&) = delete;
    KeptIds& operator=(const KeptIds&) = delete;

private:
    static std::vector<int>& Kept()
    {
        static thread_local std::vector<int> kept;
        return kept;
    }
};

// Tells the main frame how many entities a walk finds selected.
void PostSelectionCount(CKrdDoc& document, int count)
{
    GetFrameContext().PostSelectionCount(count, document.IsCreatedNew() ? &document : nullptr);
}

} // namespace

namespace {

// Ids noted again and again between questions are merged now and then.
void NoteMarkedId(std::vector<int>& ids, std::size_t& kept, int id)
{
    ids.push_back(id);
    if (ids.size() > 2 * kept + 1024) {
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        kept = ids.size();
    }
}

} // namespace

void CKrdDoc::NoteEntityMarked(const CEntity& entity, BYTE before)
{
    const int id = entity.GetID();
    if (id <= 0)
        return;
    const CEntity* entered = GetEntity(id);
    // An entity not yet entered is looked at when it is (MapEntity).
    if (!entered)
        return;
    if (entered != &entity) {
        m_markedIdsUnsure = true;
        return;
    }
    NoteMarkedIds(id, entity.GetMark(), before);
}

void CKrdDoc::NoteMarkedIds(int id, BYTE mark, BYTE before)
{
    constexpr BYTE kMarkedBits = kSelected | kPreviouslySelected;
    if ((mark & kMarkedBits) && !(before & kMarkedBits))
        NoteMarkedId(m_markedIds, m_markedIdsKept, id);
    if ((mark & kSelected) && !(before & kSelected))
        NoteMarkedId(m_selectedIds, m_selectedIdsKept, id);
}

bool CKrdDoc::CollectMarkedRootMembers(
    std::vector<CEntity*>& marked, bool backward, bool selectedOnly)
{
    marked.clear();
    if (m_markedIdsUnsure) {
        m_markedIds.clear();
        m_selectedIds.clear();
        for (const auto& [id, entity] : m_idMap)
            if (id > 0)
                NoteMarkedIds(id, entity->GetMark());
        m_markedIdsUnsure = false;
    }
    std::vector<int>& ids = selectedOnly ? m_selectedIds : m_markedIds;
    std::size_t& keptIds = selectedOnly ? m_selectedIdsKept : m_markedIdsKept;
    const BYTE bits = selectedOnly ? kSelected : BYTE(kSelected | kPreviouslySelected);
    // Ids no longer marked or entered leave the list. Asked again and again
    // with no mark changed in between, the list is already in order.
    if (!std::is_sorted(ids.begin(), ids.end()))
        std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    // In the same pass: what a walk of the root would find, root members
    // not erased. A group or an entity elsewhere would need the walk's
    // nesting.
    const int rootID = m_rootGroup->GetID();
    // Asked several times a click: the ids' block is kept for the next time.
    KeptIds keptWalked;
    std::vector<int>& walked = keptWalked.ids;
    walked.reserve(ids.size());
    marked.reserve(ids.size());
    bool plain = true;
    std::size_t kept = 0;
    const std::size_t indexed = m_idIndex.size();
    for (const int id : ids) {
        // The id index answers as GetEntity does for the ids it holds.
        CEntity* entity = id > 0 && id <= m_nextEntityID && std::size_t(id) < indexed
            ? m_idIndex[std::size_t(id)]
            : GetEntity(id);
        if (!entity || !(entity->GetMark() & bits))
            continue;
        ids[kept++] = id;
        if (!plain || id == rootID || entity->IsErased())
            continue;
        // A plain draw entity (nearly every one) is no group.
        if (entity->GetOwnerID() != rootID
            || (entity->GetRuntimeClass() != RUNTIME_CLASS(CDrawEntity)
                && entity->IsKindOf(RUNTIME_CLASS(CGroup)))) {
            plain = false;
            continue;
        }
        walked.push_back(id);
        marked.push_back(entity);
    }
    ids.resize(kept);
    keptIds = kept;
    if (!plain) {
        marked.clear();
        return false;
    }
    if (walked.empty())
        return true;
    bool reordered = false;
    if (!m_spatialIndex->OrderInRoot(*this, walked, &reordered)) {
        marked.clear();
        return false;
    }
    if (reordered)
        for (std::size_t i = 0; i < walked.size(); ++i)
            marked[i] = GetEntity(walked[i]);
    if (backward)
        std::reverse(marked.begin(), marked.end());
    return true;
}

void CKrdDoc::UpdateSelectionList(int id, int mode)
{
    int& count = m_selection[0];
    int* ids = m_selection.data() + 1;
    const int listed = std::clamp(count, 0, kMaxListedSelection);
    int* end = ids + listed;
    int* found = std::find(ids, end, id);
    if (mode & 1) {
        // Past 200 the id is only counted: nothing is written past the block.
        if (found == end && ++count <= kMaxListedSelection)
            ids[count - 1] = id;
    } else {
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
    ReportSelectionCount();
}

void CKrdDoc::RefillSelectionList()
{
    int* ids = m_selection.data() + 1;
    int stored = 0;
    std::vector<CEntity*> marked;
    if (CollectMarkedRootMembers(marked, false, true)) {
        for (CEntity* entity : marked) {
            if (stored == kMaxListedSelection)
                break;
            if (IsListed(*entity))
                ids[stored++] = entity->GetID();
        }
        return;
    }
    CEntityWalker walk(this, m_rootGroup.get(), FALSE, kWalkSkipClosedGroups, nullptr);
    while (CEntity* entity = NextWalkEntity()) {
        if (stored == kMaxListedSelection)
            break;
        if (IsListed(*entity))
            ids[stored++] = entity->GetID();
    }
}

void CKrdDoc::RebuildSelection()
{
    int& count = m_selection[0];
    int* ids = m_selection.data() + 1;
    count = 0;
    m_firstSelected = nullptr;
    // The walk ReportSelectionCount makes, counted on the way.
    int selected = 0;
    const auto take = [&](CEntity* entity) {
        if (entity->GetMark() & kSelected)
            ++selected;
        if (!IsListed(*entity))
            return;
        if (!m_firstSelected)
            m_firstSelected = entity;
        if (++count <= kMaxListedSelection)
            ids[count - 1] = entity->GetID();
    };
    std::vector<CEntity*> marked;
    if (CollectMarkedRootMembers(marked, true, true)) {
        for (CEntity* entity : marked)
            take(entity);
    } else {
        BeginEntityWalk(m_rootGroup.get(), FALSE, kWalkSkipClosedGroups, nullptr, TRUE);
        while (CEntity* entity = NextWalkEntity())
            take(entity);
        EndEntityWalk(nullptr);
    }
    count = std::min(count, kMaxListedSelection);
    PostSelectionCount(*this, selected);
}

void CKrdDoc::ReportSelectionCount()
{
    PostSelectionCount(*this, CountSelectedTopLevel());
}

void CKrdDoc::DeselectAll(int mode)
{
    m_firstSelected = nullptr;
    if (mode != 0 && !(mode & 1)) {
        CEntityWalker walk(this, m_rootGroup.get(), FALSE, 0, nullptr);
        while (CEntity* entity = NextWalkEntity())
            entity->SetMark(BYTE(entity->GetMark() & ~mode));
        return;
    }
    CEntity* last = nullptr;
    const auto deselect = [&](CEntity* entity) {
        if (entity->GetMark() & kPreviouslySelected)
            entity->SetMark(BYTE(entity->GetMark() & ~kPreviouslySelected));
        if (entity->GetMark() & kSelected) {
            entity->SetMark(kSelectionChanged | kPreviouslySelected);
            entity->InvalidateInViews(nullptr, 0);
            last = entity;
        }
    };
    // Only entities with one of the two bits change, and only their marks:
    // where they lie stays as the spatial index has it.
    struct MarksOnly {
        bool& flag;
        bool was;
        explicit MarksOnly(bool& f)
            : flag(f)
            , was(f)
        {
            flag = true;
        }
        ~MarksOnly() { flag = was; }
    } marksOnly(m_marksOnlyChange);
    std::vector<CEntity*> marked;
    if (CollectMarkedRootMembers(marked, false)) {
        for (CEntity* entity : marked)
            deselect(entity);
    } else {
        CEntityWalker walk(this, m_rootGroup.get(), FALSE, 0, nullptr);
        while (CEntity* entity = NextWalkEntity())
            deselect(entity);
    }
    m_firstSelected = nullptr;
    // One update makes the views repaint once. A plain draw entity has
    // given its rectangles above, and would give the same again.
    if (last && last->GetRuntimeClass() == RUNTIME_CLASS(CDrawEntity) && last->GetDocument()) {
        CKrdDoc* owner = last->GetDocument();
        owner->SetUpdatingViews(1);
        for (CViewPort* view : owner->GetViews())
            CViewUpdateBatch::UpdateView(owner, view);
        owner->SetUpdatingViews(0);
    } else if (last) {
        last->InvalidateInViews(nullptr, 1);
    }
    m_selection[0] = 0;
    m_handles[1] = m_handles[0];
}

void CKrdDoc::SelectPrevious(CKrdDoc* document)
{
    if (!document) {
        if (!HasSelection())
            return;
        const auto remember = [](CEntity* entity) {
            BYTE mark = BYTE(entity->GetMark() & ~kPreviouslySelected);
            if (mark & kSelected)
                mark |= kPreviouslySelected;
            entity->SetMark(mark);
        };
        // The mark is set again on every entity; only a group's setting can
        // change what it is not marked with (it passes its mark to its
        // members), so with no group in the root the marked entities are all
        // that change.
        std::vector<CEntity*> marked;
        std::vector<int> always;
        if (CollectMarkedRootMembers(marked, false) && m_spatialIndex->OfferedAlways(*this, always)
            && std::none_of(always.begin(), always.end(), [this](int id) {
                   const CEntity* entity = GetEntity(id);
                   return entity && entity->IsKindOf(RUNTIME_CLASS(CGroup));
               })) {
            for (CEntity* entity : marked)
                remember(entity);
        } else {
            CEntityWalker walk(this, m_rootGroup.get(), FALSE, 0, nullptr);
            while (CEntity* entity = NextWalkEntity())
                remember(entity);
        }
        m_handles[1] = m_handles[0];
        return;
    }
    bool changed = false;
    {
        CEntityWalker walk(this, m_rootGroup.get(), FALSE, 0, nullptr);
        while (CEntity* entity = NextWalkEntity()) {
            const BYTE state = entity->GetMark() & (kSelected | kPreviouslySelected);
            if (state == kPreviouslySelected)
                entity->SetMark(kSelectionChanged | kSelected);
            else if (state == kSelected)
                entity->SetMark(kSelectionChanged | kPreviouslySelected);
            else
                continue;
            WritePointsBack(*entity);
            changed = true;
        }
    }
    RebuildSelection();
    const CHandleRecord former = m_handles[0];
    if (m_selection[0] > 0)
        m_handles[0] = m_handles[1];
    else
        m_handles[0].count = 0;
    m_handles[1] = former;
    if (changed) {
        // Each view draws the entities whose selection changed, in their own
        // colours.
        const BYTE filter[] = { kChangedSelectionFilter, 0 };
        RedrawVisibleEntities(kOwnColors, filter, sizeof filter);
    }
}

// The points go back unchanged with their flags, which marks the drawing
// changed.
void CKrdDoc::WritePointsBack(CEntity& entity)
{
    std::vector<CPoint3D> points(std::size_t(std::max<int>(entity.GetPointCount(), 0)));
    int count = 0;
    entity.GetAllPoints(points.data(), &count);
    SetEntityPoints(points.data(), std::clamp(count, 0, int(points.size())), entity.GetID(), 0, 1);
}

BOOL CKrdDoc::HasSelection() const
{
    return m_selection[0] > 0;
}

BOOL CKrdDoc::GetFirstSelectedId(int* id)
{
    *id = -1;
    std::vector<CEntity*> marked;
    if (CollectMarkedRootMembers(marked, false, true)) {
        if (!marked.empty())
            *id = marked.front()->GetID();
        return *id != -1;
    }
    CEntityWalker walk(this, m_rootGroup.get(), FALSE, kWalkSkipClosedGroups, nullptr);
    if (CEntity* entity = NextSelectedWalkEntity())
        *id = entity->GetID();
    return *id != -1;
}

int CKrdDoc::CountSelected()
{
    if (!HasSelection())
        return 0;
    int count = 0;
    std::vector<CEntity*> marked;
    if (CollectMarkedRootMembers(marked, false, true)) {
        for (CEntity* entity : marked)
            count += IsListed(*entity) ? 1 : 0;
        return count;
    }
    CEntityWalker walk(this, m_rootGroup.get(), FALSE, kWalkSkipClosedGroups, nullptr);
    while (CEntity* entity = NextWalkEntity())
        count += IsListed(*entity) ? 1 : 0;
    return count;
}

int CKrdDoc::CountSelectedTopLevel()
{
    int count = 0;
    std::vector<CEntity*> marked;
    if (CollectMarkedRootMembers(marked, false, true))
        return int(marked.size());
    CEntityWalker walk(this, m_rootGroup.get(), FALSE, kWalkSkipClosedGroups, nullptr);
    while (NextSelectedWalkEntity())
        ++count;
    return count;
}

int CKrdDoc::GetNthSelectedId(int n)
{
    std::vector<CEntity*> marked;
    if (CollectMarkedRootMembers(marked, false, true)) {
        for (CEntity* entity : marked) {
            if (IsListed(*entity) && --n == 0)
                return entity->GetID() + 1;
        }
        return 0;
    }
    CEntityWalker walk(this, m_rootGroup.get(), FALSE, kWalkSkipClosedGroups, nullptr);
    while (CEntity* entity = NextWalkEntity()) {
        if (IsListed(*entity) && --n == 0)
            return entity->GetID() + 1;
    }
    return 0;
}

int CKrdDoc::GetEntityCount()
{
    int count = 0;
    CEntityWalker walk(this, m_rootGroup.get(), FALSE, 0, nullptr);
    while (NextWalkEntity())
        ++count;
    return count;
}

// The walk returns the root's members that are in the map and not erased
// before anything nested in them, so the first such member decides.
BOOL CKrdDoc::HasWalkEntity() const
{
    for (const int id : m_rootGroup->GetMemberIDs()) {
        if (id <= 0 || id == m_rootGroup->GetID())
            continue;
        if (const CEntity* entity = GetEntity(id); entity && !entity->IsErased())
            return TRUE;
    }
    return FALSE;
}

void CKrdDoc::SetReferencePoints(const CPoint3D* points, int n)
{
    CHandleRecord& record = m_handles[0];
    if (n <= 0) {
        record.count = 0;
        return;
    }
    record.points[0] = points[0];
    record.count = 1;
    if (n >= 2 && (points[1].x != points[0].x || points[1].y != points[0].y))
        record.points[record.count++] = points[1];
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

void CKrdDoc::CloseOpenedGroup()
{
    GetFrameContext().EndGroupEditing();
    m_selectedPointIndices.clear();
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

WORD CKrdDoc::AllocGroupKey() const
{
    for (std::size_t byte = 0; byte < m_groupKeys.size(); ++byte) {
        if (m_groupKeys[byte] == 0xFF)
            continue;
        for (int bit = 0; bit < 8; ++bit) {
            if (!(m_groupKeys[byte] & (1 << bit)))
                return WORD(byte * 8 + std::size_t(bit) + 1);
        }
    }
    return 0;
}

void CKrdDoc::MarkGroupKeyUsed(WORD key)
{
    if (key > kGroupKeyCapacity)
        return;
    if (key > 0)
        m_groupKeys[std::size_t(key - 1) / 8] |= BYTE(1 << ((key - 1) % 8));
    m_groupKeysUsed = TRUE;
}

void CKrdDoc::FreeGroupKey(WORD key, BOOL clearEntities)
{
    if (key == 0 || key > kGroupKeyCapacity)
        return;
    if (clearEntities) {
        CEntityWalker walk(this, m_rootGroup.get(), FALSE, 0, nullptr);
        while (CEntity* entity = NextWalkEntity()) {
            if (WORD(entity->GetGroupKey()) == key)
                SetEntityGroupKey(entity->GetID(), 0);
        }
    }
    m_groupKeys[std::size_t(key - 1) / 8] &= BYTE(~(1 << ((key - 1) % 8)));
}

BOOL CKrdDoc::AnyGroupKeyUsed()
{
    m_groupKeysUsed = std::any_of(m_groupKeys.begin(), m_groupKeys.end(), [](BYTE b) { return b; });
    return m_groupKeysUsed;
}

void CKrdDoc::ClearGroupKeys()
{
    m_groupKeys.fill(0);
    m_groupKeysUsed = FALSE;
}

void CKrdDoc::RenumberImportedGroupKeys(int first, int end)
{
    // No id lies at or above the next one.
    end = std::min(end, m_nextEntityID);
    for (int id = std::max(first, 1); id < end; ++id) {
        CEntity* entity = GetEntity(id);
        if (!entity)
            continue;
        if (entity->GetMark() & kRenumbered) {
            entity->SetMark(BYTE(entity->GetMark() & ~kRenumbered));
            continue;
        }
        const WORD imported = WORD(entity->GetGroupKey()) & kImportedKeyBits;
        if (imported == 0)
            continue;
        const WORD key = AllocGroupKey();
        MarkGroupKeyUsed(key);
        entity->SetGroupKey(short(key));
        // Entities already renumbered carry fresh keys and are left alone.
        for (int later = id + 1; later < end; ++later) {
            CEntity* member = GetEntity(later);
            if (!member || (member->GetMark() & kRenumbered)
                || (WORD(member->GetGroupKey()) & kImportedKeyBits) != imported)
                continue;
            member->SetGroupKey(short(key));
            member->SetMark(BYTE(member->GetMark() | kRenumbered));
        }
    }
}

void CKrdDoc::ReassignGroupKeys(int first, int last)
{
    first = std::max(first, 1);
    last = std::min(last, m_nextEntityID - 1);
    const auto clearFlags = [&] {
        for (int id = first; id <= last; ++id) {
            if (CEntity* entity = GetEntity(id))
                entity->SetMark(0);
        }
    };
    // The selected bit marks the entities done.
    const auto takesKey = [](const CEntity* entity) {
        return entity && !entity->IsErased() && entity->GetTypeCode() != kGroupTypeCode
            && !(entity->GetMark() & kSelected);
    };
    clearFlags();
    for (int id = first; id <= last; ++id) {
        CEntity* entity = GetEntity(id);
        if (!takesKey(entity) || entity->GetGroupKey() == 0)
            continue;
        const short copied = entity->GetGroupKey();
        const WORD key = AllocGroupKey();
        MarkGroupKeyUsed(key);
        for (int member = id; member <= last; ++member) {
            CEntity* other = GetEntity(member);
            if (!takesKey(other) || other->GetGroupKey() != copied)
                continue;
            other->SetGroupKey(short(key));
            other->SetMark(kSelected);
        }
    }
    clearFlags();
}

int CKrdDoc::SetEntityDeleted(int id, int state)
{
    if (id < 0)
        return 0;
    // The root group is never journaled.
    if (CEntity* entity = id > 0 ? GetEntity(id) : nullptr) {
        if (state == 1)
            entity->SetErased(TRUE);
        entity->SetJournalState(BYTE(state));
        entity->SetUndoRecorded(FALSE);
        m_changedEntities.push_back(id);
    }
    return 1;
}

int CKrdDoc::SaveEntityForUndo(int id)
{
    CEntity* saved = GetEntity(id);
    if (!saved || id <= 0)
        return 1;
    CGroup* owner = saved->GetOwnerGroup();
    // A member of a group opened for member editing saves the whole group.
    if (owner && owner->GetID() >= 1 && !owner->GetOwnsMembers())
        saved = owner;
    const int copyID = saved->Duplicate(saved->GetOwnerID());
    if (copyID > 0)
        SetEntityDeleted(copyID, 1);
    SetEntityDeleted(saved->GetID(), 3);
    return 1;
}

void CKrdDoc::EraseReplacedEntities(BYTE mask)
{
    std::vector<CEntity*> older;
    {
        CEntityWalker walk(this, m_rootGroup.get(), FALSE, 0, nullptr);
        while (CEntity* entity = NextWalkEntity()) {
            // An older entity an undo step names is erased all the same:
            // deleting it is what the journal state keeps from happening.
            if ((entity->GetMark() & mask & BYTE(~kSelected)) && !entity->IsErased()
                && entity->GetID() < m_startMark)
                older.push_back(entity);
        }
    }
    for (CEntity* entity : older) {
        entity->InvalidateInViews(nullptr, 0);
        entity->Erase(1);
    }
    DeleteFlaggedEntities(mask);
}

void CKrdDoc::DeleteFlaggedEntities(BYTE mask)
{
    {
        // The top level's list loses its deleted members in one pass.
        m_rootGroup->HoldMemberRemovals();
        CEntityWalker walk(this, m_rootGroup.get(), FALSE, 0, nullptr);
        while (CEntity* entity = NextWalkEntity()) {
            // Only the command's own mark bits count: callers pass 0x81, and
            // an entity that the user merely selected must stay.
            if ((entity->GetMark() & mask & BYTE(~kSelected)) && entity->GetJournalState() == 0) {
                // The views draw its place again without it: a command that
                // replaces entities leaves no picture of the ones it removed.
                if (!entity->IsErased())
                    entity->InvalidateInViews(nullptr, 0);
                entity->Delete();
            }
        }
    }
    m_rootGroup->ReleaseMemberRemovals();
    SetModifiedFlag();
    // The layers in use are those of the entities left.
    for (BYTE& flags : m_layerFlags)
        flags &= BYTE(~1);
    CEntityWalker walk(this, m_rootGroup.get(), FALSE, 0, nullptr);
    while (CEntity* entity = NextWalkEntity())
        m_layerFlags[entity->GetLayer()] |= 1;
}
