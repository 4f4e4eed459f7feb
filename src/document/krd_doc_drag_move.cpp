// Moving and duplicating the selection by dragging it: the ghost frame the
// drag may show, the placement record of the selection, and the drop, which
// puts every selected entity (or a copy of it) where the drag left it.
//
// While the selection is dragged its move feedback (view/selection_move_
// feedback.cpp), and the smart mouse's alignment, move the selected entities
// themselves, always starting again from the copy this command saved of each
// at its start. The drop does the same: every entity first takes its points
// back from that copy and is then translated once, so a dragged selection
// ends exactly where the drop puts it, however often it moved meanwhile.
#include "context/app_context.h"
#include "context/view_port.h"
#include "document/entity_walker.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/entity.h"
#include "entities/group.h"
#include "entities/view_update_batch.h"
#include "geometry/matrix4.h"
#include "geometry/placement.h"
#include "geometry/type_codes.h"

#include <algorithm>
#include <vector>

namespace {

constexpr BYTE kSelectedBit = 1;
constexpr int kCreatedState = 2;
// The resize-by-handle commands, whose ghost follows the handle's entity.
constexpr WORD kFirstResize = 10487;
constexpr WORD kLastResize = 10502;

// A shown copy of `source` in its owner, journalled as created and
// unselected; the source keeps its own saved-copy id.
void AddShownDuplicate(CKrdDoc& doc, CEntity& source)
{
    const int keptCopyID = source.GetUndoCopyID();
    const int id = source.Duplicate(source.GetOwnerID());
    source.SetUndoCopyID(keptCopyID);
    CEntity* duplicate = id > 0 ? doc.GetEntity(id) : nullptr;
    if (!duplicate)
        return;
    duplicate->SetErased(FALSE);
    duplicate->SetMark(0);
    duplicate->SetUndoCopyID(0);
    doc.SetEntityDeleted(id, kCreatedState);
    duplicate->RecalcExtents(1, 1);
    duplicate->InvalidateInViews(nullptr, 0);
}

// Whether the rectangle the entity invalidates in a view is the device image
// of its extents and nothing more, so that equal extents give an equal
// rectangle: a plain draw entity without an angle, arrowheads, a shadow or
// a 3-D text effect.
bool RectFollowsExtents(const CEntity& entity)
{
    return entity.GetRuntimeClass() == RUNTIME_CLASS(CDrawEntity) && !entity.HasAngle()
        && !entity.HasArrowheads() && entity.GetShadowStyle() == 0
        && entity.GetTypeCode() != kTextArtType;
}

bool SameExtents(const CEntity& entity, const CPoint3D& low, const CPoint3D& high)
{
    CPoint3D nowLow, nowHigh;
    entity.GetExtents(nowLow, nowHigh);
    return nowLow.x == low.x && nowLow.y == low.y && nowLow.z == low.z && nowHigh.x == high.x
        && nowHigh.y == high.y && nowHigh.z == high.z;
}

bool IsDragged(const CEntity* entity)
{
    return (entity->GetMark() & kSelectedBit) && !entity->IsErased()
        && entity->GetTypeCode() != kUnlistedPolylineType;
}

// The selected entities a drag moves, in walk order. `everySelected` tells
// whether they are every selected entity the selection's own bookkeeping
// counts (the drawing's own members, none of them left out).
std::vector<CEntity*> DragSelection(CKrdDoc& doc, bool* everySelected)
{
    std::vector<CEntity*> selected;
    if (doc.CollectMarkedRootMembers(selected, false, true)) {
        const std::size_t counted = selected.size();
        std::erase_if(selected, [](const CEntity* entity) { return !IsDragged(entity); });
        *everySelected = selected.size() == counted;
        return selected;
    }
    *everySelected = false;
    CEntityWalker walk(&doc, doc.GetRootGroup(), FALSE, CKrdDoc::kWalkSkipClosedGroups, nullptr);
    while (CEntity* entity = doc.NextWalkEntity()) {
        if (IsDragged(entity))
            selected.push_back(entity);
    }
    return selected;
}

} // namespace

std::vector<CEntity*> CKrdDoc::CollectDragSelection()
{
    bool everySelected = false;
    return DragSelection(*this, &everySelected);
}

CEntity* CKrdDoc::CommandUndoCopy(const CEntity& entity) const
{
    // A copy older than this command holds a state the user has moved on
    // from: it is no start for this drag.
    if (entity.GetUndoCopyID() <= 0 || entity.GetUndoCopyID() < GetCommandStartMark())
        return nullptr;
    return entity.GetUndoCopy();
}

void CKrdDoc::GetSelectionScreenFrame(CViewPort* view, CPoint3D corners[4])
{
    CRect rect;
    GetScreenExtents(&rect, TRUE, view, nullptr);
    const CPoint3D device[4] = {
        CPoint3D(rect.left, rect.top, 0.0),
        CPoint3D(rect.right, rect.top, 0.0),
        CPoint3D(rect.right, rect.bottom, 0.0),
        CPoint3D(rect.left, rect.bottom, 0.0),
    };
    ViewPortOf(view ? view : GetActiveView()).DeviceToWorld(device, corners, 4);
    for (int i = 0; i < 4; ++i)
        corners[i].z = 0.0;
}

void CKrdDoc::CreateDragGhost()
{
    DeleteDragGhost();
    const std::vector<CEntity*> selected = CollectDragSelection();
    CViewPort* view = GetActiveView();
    const WORD command = GetCurrentCommand();
    CPoint3D outline[5];
    CEntity* framed = nullptr;
    if (command >= kFirstResize && command <= kLastResize)
        framed = GetHitEntity();
    else if (selected.size() == 1)
        framed = selected.front();
    if (framed) {
        // Four corners, the closing point and the four edge midpoints.
        CPoint3D frame[9];
        framed->GetSelectionFrame(view, frame, 5);
        std::copy(frame, frame + 4, outline);
    } else if (!selected.empty()) {
        GetSelectionScreenFrame(view, outline);
    } else {
        return;
    }
    outline[4] = outline[0];
    AddEntity(kLineType, outline, 5, "");
    const int id = GetNextEntityID() - 1;
    CEntity* ghost = GetEntity(id);
    if (!ghost)
        return;
    m_rememberedEntityID = id;
    ghost->SetLineType(0);
    ghost->SetLineThickness(0.0f);
    ghost->SetLineScale(0.0f);
    ghost->SetFillKind(0);
    ghost->SetColor(GetAppContext().GetRubberColor());
    ghost->SetMark(0);
    ghost->SetErased(TRUE);
    // The copy each feedback starts from; Duplicate names it in the ghost.
    const int copyID = ghost->Duplicate(ghost->GetOwnerID());
    if (CEntity* copy = copyID > 0 ? GetEntity(copyID) : nullptr)
        copy->SetErased(TRUE);
}

void CKrdDoc::DeleteDragGhost()
{
    if (CEntity* ghost = GetRememberedEntity()) {
        const int copyID = ghost->GetUndoCopyID();
        if (CEntity* copy = copyID > 0 && copyID != ghost->GetID() ? GetEntity(copyID) : nullptr)
            copy->Delete();
        // Where its feedback was last drawn.
        ghost->InvalidateInViews(nullptr, 0);
        ghost->Delete();
    }
    m_rememberedEntityID = -1;
    // Without a ghost a drag shows the selection itself.
    m_dragMove.frameDrag = 0;
}

void CKrdDoc::PrepareSelectionBox()
{
    CHandleRecord& box = *GetPlacementRecord();
    const CHandleRecord& reference = *GetHandlePoints();
    CPoint3D minimum, maximum;
    GetDrawingExtents(&minimum, &maximum, TRUE, FALSE, FALSE);
    box.corners[0] = minimum;
    box.corners[1] = CPoint3D(maximum.x - minimum.x, maximum.y - minimum.y, 0.0);
    box.count = std::clamp(reference.count, 0, 4);
    for (int i = 0; i < box.count; ++i) {
        box.points[i] = reference.points[i];
        box.points[i].x -= minimum.x;
        box.points[i].y -= minimum.y;
    }
    // The placement is told by the size and the relative points alone.
    box.corners[0] = CPoint3D();
}

BOOL CKrdDoc::TransformSelection(const CMatrix4& matrix)
{
    // Each entity's rectangles are taken three times in every view: the
    // view's transform is composed once for all of them, and each view is
    // given all of them at once.
    const CGroup::DeviceTransformReuse reuse;
    const CDrawingRectGathering gathering(this);
    bool everySelected = false;
    for (CEntity* entity : DragSelection(*this, &everySelected)) {
        // Where the drag's feedback left it, and where it stood before. The
        // feedback moves the points alone: its extents are usually still
        // those of where it stood, and equal extents give equal rectangles,
        // which are then given again instead of taken anew.
        const CDrawingRectGathering::Count left = CDrawingRectGathering::Waiting(this);
        entity->InvalidateInViews(nullptr, 0);
        const CDrawingRectGathering::Count taken = CDrawingRectGathering::Waiting(this);
        const bool follows = RectFollowsExtents(*entity);
        CPoint3D low, high;
        entity->GetExtents(low, high);
        if (CEntity* copy = CommandUndoCopy(*entity)) {
            entity->CopyPointsFrom(copy->GetID());
            entity->RecalcExtents(1, 1);
            if (follows && RectFollowsExtents(*entity) && SameExtents(*entity, low, high)
                && CDrawingRectGathering::GatherAgain(this, left, taken))
                entity->NoteExtentsChanged();
            else
                entity->InvalidateInViews(nullptr, 0);
        }
        entity->TransformPoints(matrix, 1, 1);
        entity->InvalidateInViews(nullptr, 0);
    }
    // Each moved entity's extents were taken last by its move, as the
    // selection's refresh takes them.
    return everySelected ? TRUE : FALSE;
}

void CKrdDoc::DuplicateTransformed(const CMatrix4& matrix)
{
    const CDrawingRectGathering gathering(this);
    for (CEntity* entity : CollectDragSelection()) {
        entity->InvalidateInViews(nullptr, 0);
        CEntity* copy = CommandUndoCopy(*entity);
        if (copy) {
            entity->CopyPointsFrom(copy->GetID());
            entity->RecalcExtents(1, 1);
        }
        // The duplicate stays where the entity stood at the start; without
        // a saved copy the entity itself, not yet moved, is duplicated.
        CEntity* source = copy ? copy : entity;
        AddShownDuplicate(*this, *source);
        entity->TransformPoints(matrix, 1, 1);
        entity->InvalidateInViews(nullptr, 0);
    }
}

void CKrdDoc::FinishDrop(const CPoint3D* points, int count, BOOL extentsCurrent)
{
    if (count > 0)
        SetReferencePoints(&points[count - 1], 1);
    RefreshSelectionHandles(extentsCurrent);
    UpdateViewWindows();
}

int CKrdDoc::DuplicateInPlace(const CPoint3D* points, int count)
{
    for (CEntity* entity : CollectDragSelection()) {
        CEntity* copy = CommandUndoCopy(*entity);
        if (!copy)
            continue;
        AddShownDuplicate(*this, *copy);
    }
    FinishDrop(points, count);
    return 1;
}

int CKrdDoc::DuplicateByDrag(const CPoint3D* points, int count)
{
    DuplicateTransformed(MakeDragTranslation(GetHandlePoints()->points[0], points, count));
    FinishDrop(points, count);
    return 1;
}

int CKrdDoc::MoveSelectionByDrag(const CPoint3D* points, int count)
{
    const BOOL extentsCurrent
        = TransformSelection(MakeDragTranslation(GetHandlePoints()->points[0], points, count));
    FinishDrop(points, count, extentsCurrent);
    return 1;
}

int CKrdDoc::FinishSelectionMove(const CPoint3D* points, int count)
{
    {
        const CDrawingRectGathering gathering(this);
        for (CEntity* entity : CollectDragSelection()) {
            entity->RecalcExtents(1, 1);
            entity->InvalidateInViews(nullptr, 0);
        }
    }
    FinishDrop(points, count);
    return 1;
}
