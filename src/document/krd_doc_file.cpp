// Reading and writing the entity objects of an archive. The reader enters
// each object as it goes and, when anything fails, takes everything it
// entered out again, so a bad file never leaves a half-read drawing.
#include "context/app_context.h"
#include "context/view_port.h"
#include "document/entity_walker.h"
#include "document/krd_doc.h"
#include "entities/connector.h"
#include "entities/draw_entity.h"
#include "entities/entity_types.h"
#include "entities/group.h"
#include "geometry/matrix4.h"
#include "geometry/type_codes.h"
#include "platform/archive.h"

#include <algorithm>
#include <climits>
#include <cmath>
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
    // The same, to look up: an object read before is either one of these or
    // entered in the map under its id.
    std::unordered_set<const CObject*> discardedObjects;
    std::vector<OpenGroup> open;
    const Placement* placement = nullptr;
    // The id each object read was stored under and the one it took, and
    // the connectors read, whose attachments name stored ids.
    std::vector<std::pair<int, int>> storedToNew;
    std::vector<CConnector*> connectors;
};

// Where and how the objects read are placed: moved or scaled into place,
// wrapped in a new group, selected, invalidated in the views.
struct CKrdDoc::Placement {
    bool wrap = false;
    bool transform = false;
    CMatrix4 matrix;
    bool select = false;
    bool redraw = false;
};

void CKrdDoc::ReadEntities(CArchive& ar)
{
    ReadEntityObjectsPlaced(ar, nullptr);
    RebuildSelection();
}

void CKrdDoc::ReadEntities(CArchive& ar, int placementIndex, const CPoint3D* placement,
    int placementType, BOOL redraw, CKrdDoc* source)
{
    SerializeHeader(ar);
    SerializeScale(ar);
    SerializeReferencePoints(ar);
    Placement place;
    place.wrap = placementIndex >= 0;
    place.redraw = redraw && !m_createdNew;
    // A drawing opened whole is new in every view: each view is invalidated
    // once, rather than at every entity read.
    const bool wholeViews = place.redraw && !placement && !source && placementIndex < 0;
    if (wholeViews)
        place.redraw = false;
    if (placement) {
        if (!source)
            DeselectAll(1);
        const CPoint3D& low = m_headerCorners[0];
        const CPoint3D offset(placement[0].x - low.x, placement[0].y - low.y, placement[0].z);
        SetReferencePoints(&placement[0], 1);
        place.select = !source;
        if (placementType == 1) {
            place.transform = true;
            place.matrix.SetTranslation(offset);
        } else if (placementType == 2) {
            place.transform = true;
            place.matrix = ScaleIntoBox(placement);
        }
    }
    ReadEntityObjectsPlaced(ar, &place);
    if (source)
        return;
    RebuildSelection();
    if (wholeViews)
        for (CViewPort* view : GetViews())
            view->InvalidateDrawingRect(view->GetClientRect());
    if (redraw)
        UpdateViewWindows();
}

// Type 2: the header box onto the rectangle from placement[0] to
// placement[1]. A box narrower than one world unit keeps scale 1 that way.
CMatrix4 CKrdDoc::ScaleIntoBox(const CPoint3D* placement)
{
    CPoint3D& first = m_loadedReferencePoints[0];
    CPoint3D& second = m_loadedReferencePoints[1];
    first.x = m_headerCorners[0].x;
    first.y = m_headerCorners[0].y;
    second.x = m_headerCorners[1].x;
    second.y = m_headerCorners[1].y;
    const double dx0 = second.x - first.x;
    const double dy0 = second.y - first.y;
    const double sx = std::fabs(dx0) >= 1.0 ? (placement[1].x - placement[0].x) / dx0 : 1.0;
    const double sy = std::fabs(dy0) >= 1.0 ? (placement[1].y - placement[0].y) / dy0 : 1.0;
    CMatrix4 to;
    to.SetTranslation(placement[0].x, placement[0].y, placement[0].z + first.z);
    CMatrix4 scale;
    scale.SetScale(sx, sy, 1.0);
    CMatrix4 from;
    from.SetTranslation(-first.x, -first.y, -first.z);
    return to * scale * from;
}

void CKrdDoc::ReadEntityObjectsPlaced(CArchive& ar, const Placement* placement)
{
    ArchiveDocumentScope scope(ar, this);
    LoadState load;
    load.savedNextID = m_nextEntityID;
    load.placement = placement;
    try {
        ReadEntityObjects(ar, load);
    } catch (...) {
        // Members come after their groups, so deleting newest first leaves
        // no closed group with members to delete.
        for (auto it = load.loaded.rbegin(); it != load.loaded.rend(); ++it) {
            if (*it)
                (*it)->Delete();
        }
        SetNextEntityID(load.savedNextID);
        throw;
    }
}

void CKrdDoc::ReadEntityObjects(CArchive& ar, LoadState& load)
{
    int count = 0;
    ar >> count;
    if (count < 0)
        AfxThrowArchiveException(CArchiveException::genericException);
    for (int i = 0; i < count; ++i) {
        if (m_nextEntityID >= INT_MAX - 1)
            AfxThrowArchiveException(CArchiveException::genericException);
        CEntity::TakeStoredId();
        CObject* object = ar.ReadObject(RUNTIME_CLASS(CEntity));
        const std::optional<int> stored = CEntity::TakeStoredId();
        // An object handed out again (a reference to one read before) would
        // be entered twice. Every object read so far is in the map under its
        // id but the groups dropped, so those two places are all there is to
        // look: no set of every object read is kept.
        if (!object || load.discardedObjects.count(object) != 0)
            AfxThrowArchiveException(CArchiveException::badIndex);
        auto* entity = static_cast<CEntity*>(object);
        const int id = entity->GetID();
        if (GetEntity(id) == entity)
            AfxThrowArchiveException(CArchiveException::badIndex);
        load.loaded.push_back(entity);
        if (id < 1 || !MapEntity(id, entity))
            AfxThrowArchiveException(CArchiveException::genericException);
        ++m_nextEntityID;
        if (stored)
            load.storedToNew.emplace_back(*stored, id);
        if (entity->GetTypeCode() == kConnectorType)
            if (auto* connector = dynamic_cast<CConnector*>(entity))
                load.connectors.push_back(connector);
        if (i == 0 && load.placement && load.placement->wrap
            && !entity->IsKindOf(RUNTIME_CLASS(CGroup)))
            WrapLoadedDrawing(std::size_t(count), load);
        LinkLoadedEntity(entity, load);
    }
    while (!load.open.empty())
        CloseLoadedGroup(load);
    // Connectors stay attached to the objects read with them.
    if (!load.connectors.empty()) {
        std::sort(load.storedToNew.begin(), load.storedToNew.end());
        for (CConnector* connector : load.connectors)
            connector->RelinkLoaded(load.storedToNew);
    }
}

// A merged drawing that does not start with a group arrives in a new one,
// which takes the id after the first object's and holds every object read.
void CKrdDoc::WrapLoadedDrawing(std::size_t count, LoadState& load)
{
    const CAppContext& app = GetAppContext();
    CDrawEntity params;
    params.SetColor(app.GetCurrentColor());
    params.SetLineThickness(app.GetLineThickness());
    params.SetLineScale(app.GetLineScale());
    params.SetLineType(app.GetLineType());
    params.SetLayer(BYTE(m_currentLayer));
    params.SetTypeCode(kGroupTypeCode);
    CGroup* group = AddGroup(&params, m_rootGroup.get());
    group->SetOwnsMembers(1);
    group->SetAngle(0.0);
    // The new group stands for the drawing in the selection: its members
    // are marked as they are read.
    if (load.placement->select)
        group->SetMark(1);
    // Before the first object, so that a rollback deletes the object first.
    load.loaded.insert(load.loaded.begin(), group);
    load.open.push_back({ group, 0, count });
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
    const Placement* placement = load.placement;
    const bool isGroup = entity->IsKindOf(RUNTIME_CLASS(CGroup));
    if (placement && placement->transform && load.open.empty() && !isGroup)
        entity->TransformPoints(placement->matrix, 0, 0);
    if (placement && placement->select)
        entity->SetMark(1);

    if (isGroup) {
        auto* group = static_cast<CGroup*>(entity);
        const std::size_t members = group->GetMemberIDs().size();
        group->RemoveAllMembers();
        if (members > 0) {
            load.open.push_back({ group, load.loaded.size() - 1, members });
            if (placement && placement->redraw && load.open.size() == 1)
                group->InvalidateInViews(nullptr, 0);
        } else if (group->GetTypeCode() == kGroupTypeCode) {
            DiscardLoadedGroup(group, load.loaded.size() - 1, load);
            return;
        } else {
            // A group that reads its members itself (a 3-D grid) is whole:
            // its area is known once its extents are.
            entity->RecalcExtents(1, 0);
            if (placement && placement->redraw)
                entity->InvalidateInViews(nullptr, 0);
            return;
        }
    } else if (placement && placement->redraw) {
        entity->InvalidateInViews(nullptr, 0);
    }
    entity->RecalcExtents(1, 0);
}

// A plain group that received none of its members goes the way of one
// stored empty, so that a drawing read twice does not change.
void CKrdDoc::CloseLoadedGroup(LoadState& load)
{
    const LoadState::OpenGroup open = load.open.back();
    load.open.pop_back();
    if (open.group->GetTypeCode() == kGroupTypeCode && open.group->GetMemberIDs().empty()) {
        DiscardLoadedGroup(open.group, open.loadedIndex, load);
        return;
    }
    const Placement* placement = load.placement;
    if (!placement || !load.open.empty())
        return;
    // A top-level group moves its members with it.
    if (placement->transform)
        open.group->TransformPoints(placement->matrix, 1, 1);
    if (placement->redraw)
        open.group->InvalidateInViews(nullptr, 0);
}

// An empty plain group is dropped; its id stays used, and it still counts as
// one of its parent's members.
void CKrdDoc::DiscardLoadedGroup(CGroup* group, std::size_t loadedIndex, LoadState& load)
{
    if (CGroup* parent = group->GetOwnerGroup())
        parent->RemoveChildID(group->GetID());
    UnregisterEntity(group->GetID(), group);
    load.loaded[loadedIndex] = nullptr;
    load.discardedObjects.insert(group);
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
