/*
 * Draws the moving feedback for a drag on one of the selection's handles. DrawHandleBand picks a
 * routine from the command id, and each routine takes the cursor from list[0], so an empty list
 * draws nothing. Resizing and slanting change the entity itself: its points are restored from its
 * undo copy, transformed and drawn as an outline. Grid depth handles leave the drawing to the
 * grid, while rotation draws a turned frame polygon and reports the angle to the command ribbon
 * without touching any entity.
 */
#include "view/handle_bands.h"

#include "commands/exec/exec_handle_matrices.h"
#include "context/app_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "entities/grid_entity.h"
#include "entities/transformed_feedback.h"
#include "geometry/entity_tessellation.h"
#include "geometry/resize_handles.h"
#include "geometry/shape_boxes.h"
#include "geometry/type_codes.h"
#include "render/polyline.h"

#include <algorithm>
#include <vector>

namespace {

constexpr double kRadiansToDegrees = 57.295779513082195;

bool IsSlantHandleCommand(WORD id)
{
    return id >= 10503 && id <= 10506;
}

bool IsRotateHandleCommand(WORD id)
{
    return id >= 10507 && id <= 10510;
}

// The grid the selection starts with, when it is one.
C3DGridEntity* FirstSelectedGrid(CKrdDoc& document)
{
    // Element 0 must be positive before list[1], the first entity id, may be read.
    const int* list = document.LockSelectionList();
    CEntity* first = list[0] > 0 ? document.GetEntity(list[1]) : nullptr;
    return first && first->IsKindOf(RUNTIME_CLASS(C3DGridEntity))
        ? static_cast<C3DGridEntity*>(first)
        : nullptr;
}

// The depth handles of a grid (10902 the top, 10903 the bottom) move its
// first profile and face by the depth the cursor stands for; the other
// stretch handles show nothing while dragged.
void DrawGridStretchFeedback(
    CDC* dc, CViewPort* view, CKrdDoc& document, WORD id, const CPoint3D& cursor)
{
    // The caller tested the first selected entity, but the grid dragged here is the hit entity, so
    // its type is checked again.
    auto* grid = dynamic_cast<C3DGridEntity*>(document.GetHitEntity());
    if (!grid || (id != 10902 && id != 10903))
        return;
    CPoint3D low, high;
    grid->GetExtents(low, high);
    CPoint3D centres[2] = { { (low.x + high.x) / 2, (low.y + high.y) / 2, high.z },
        { (low.x + high.x) / 2, (low.y + high.y) / 2, low.z } };
    // A flat grid would put both centres on one point and give a zero height, so the top is lifted
    // by 3: with low.z = high.z = 5 the centres lie at 8 and 5.
    if (high.z - low.z <= 0.00001)
        centres[0].z = centres[1].z + 3.0;
    const double height = centres[0].z - centres[1].z;
    CPoint3D device[2];
    grid->WorldToDevice(centres, device, 2, view);
    const CPoint3D upper = ViewPortOf(view).DeviceToWorldPoint(device[0]);
    const CPoint3D lower = ViewPortOf(view).DeviceToWorldPoint(device[1]);
    grid->DragDepthHandle(
        dc, view, 0, GridStretchOffset(id, height, upper, lower, device[0], device[1], cursor));
}

} // namespace

void DrawHandleFeedback(
    CDC* dc, CViewPort* view, CKrdDoc& document, WORD id, const CPoint3D* list, int count)
{
    if (!dc || !list || count < 1)
        return;
    if (IsGridStretchId(id) && FirstSelectedGrid(document)) {
        DrawGridStretchFeedback(dc, view, document, id, list[0]);
        return;
    }
    CEntity* entity = document.GetHitEntity();
    if (!entity || !IsResizeHandleCommand(id))
        return;
    // The matrix is worked out from the hit entity even when the points it moves below belong to
    // the remembered one.
    const CMatrix4 matrix
        = MakeHandleDragTransform(id, document, view, list[0], IsNewHandleDrag(id, *entity));
    // The ghost frame stands in for the entity while the drag shows frames.
    CEntity* shown = document.GetFrameDragFlag() && document.GetRememberedEntity()
        ? document.GetRememberedEntity()
        : entity;
    if (!shown->GetUndoCopy())
        return;
    // Each call starts again from the saved points, so a drag that doubles the size and then
    // triples it ends at three times the original, not six.
    shown->CopyPointsFrom(shown->GetUndoCopyID());
    // Read after the restore and put back after the transform, so the matrix leaves the reference
    // point where the saved copy had it.
    const CPoint3D reference = shown->GetReferencePoint();
    shown->TransformPoints(matrix, 0, 0);
    shown->SetReferencePoint(reference);
    if (shown->GetTypeCode() == kEllipseArcType)
        NormalizeEllipseArcOrientation(shown);
    shown->DrawOutline(dc, view, 0);
}

void DrawSlantedEntity(CEntity* entity, const CMatrix4& matrix, CDC* dc, CViewPort* view)
{
    if (!dc || !entity || !entity->GetUndoCopy())
        return;
    entity->CopyPointsFrom(entity->GetUndoCopyID());
    if (entity->GetTypeCode() == kEllipseType) {
        int count = std::max<int>(entity->GetPointCount(), 0);
        std::vector<CPoint3D> outline(static_cast<std::size_t>(count));
        if (count > 0)
            entity->GetAllPoints(outline.data(), &count);
        // The curve is turned into points before the matrix is applied; count goes in as the
        // number of defining points and comes back as the number of outline points.
        TessellateEntity(WORD(kEllipseType), outline, &count, ViewPortOf(view).GetZoomFactor());
        // Keeps the loop and ReplacePoints inside the vector whatever count came back.
        count = std::clamp(count, 0, int(outline.size()));
        for (int i = 0; i < count; ++i)
            TransformPointInPlace(&outline[std::size_t(i)], matrix);
        // The entity itself becomes a line holding the outline points, so type, points and count
        // have to change together before it is drawn.
        entity->SetTypeCode(BYTE(kLineType));
        entity->ReplacePoints(outline.data(), count);
        entity->SetPointCount(short(count));
    } else {
        entity->TransformPoints(matrix, 0, 0);
    }
    entity->DrawOutline(dc, view, 0);
}

void DrawHandleSlantFeedback(
    CDC* dc, CViewPort* view, CKrdDoc& document, WORD id, const CPoint3D* list, int count)
{
    if (!dc || !list || count < 1)
        return;
    CPoint3D frame[kHandleFramePoints];
    ViewPortOf(view).GetHandlePointsWorld(frame);
    DrawSlantedEntity(
        document.GetFirstSelectedEntity(), MakeSlantHandleTransform(id, frame, list[0]), dc, view);
}

void DrawRotateHandleFeedback(
    CDC* dc, CViewPort* view, CKrdDoc& document, WORD id, const CPoint3D* list, int count)
{
    if (!dc || !list || count < 1)
        return;
    CPoint3D frame[kHandleFramePoints];
    ViewPortOf(view).GetHandlePointsWorld(frame);
    CAppContext& app = GetAppContext();
    const double step = app.IsRotateStepOn() ? app.GetRotateStep() : 0.0;
    const double angle = RotateHandleAngle(id, frame, list[0], step);
    CPoint3D polygon[5];
    RotatedFramePolygon(frame, angle, polygon);
    DrawPolyline(dc, view, polygon, 5);
    const double degrees = angle * kRadiansToDegrees;
    // The ribbon shows the angle's own sign in mathematical mode and the opposite one otherwise:
    // an angle of 0.5236 radians reads as 30 or as -30 degrees.
    app.SetCommandRibbonAngle(document, app.IsMathematicalAngle() ? degrees : -degrees);
}

// True means that the id belongs to a handle family, not that something was drawn: a null dc or an
// empty list still answers true.
bool DrawHandleBand(
    CDC* dc, CViewPort* view, CKrdDoc& document, WORD id, const CPoint3D* list, int count)
{
    if (IsResizeHandleCommand(id) || IsGridStretchId(id))
        DrawHandleFeedback(dc, view, document, id, list, count);
    else if (IsSlantHandleCommand(id))
        DrawHandleSlantFeedback(dc, view, document, id, list, count);
    else if (IsRotateHandleCommand(id))
        DrawRotateHandleFeedback(dc, view, document, id, list, count);
    else
        return false;
    return true;
}
