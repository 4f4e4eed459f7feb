/*
 * Computes the matrix that resizes the document's hit entity from one of its frame handles.
 * BuildObjectHandleFrame gives the handle points in world terms, and ResizeMatrix combines them
 * with the cursor and the entity's angle and reference point. MakeHandleDragTransform holds its
 * frame in one static record, which IsNewHandleDrag compares and ForgetHandleDragFrame
 * invalidates. MakeHandleTransform works on a local frame and leaves that record alone.
 */
#include "commands/exec/exec_handle_matrices.h"

#include "context/app_context.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "entities/group.h"
#include "geometry/point_arrays.h"

namespace {

// One handle drag runs at a time; its frame is kept here from its first
// step to its last.
struct DragFrame {
    CPoint3D frame[kHandleFramePoints];
    int entityID = 0;
    int undoCopyID = 0;
    WORD command = 0;
    bool valid = false;
};

DragFrame& KeptFrame()
{
    static DragFrame kept;
    return kept;
}

// The text size commands scale about the point whatever the frame: they
// need no handle entity.
CMatrix4 ResizeMatrix(
    WORD id, const CEntity* entity, const CPoint3D frame[8], CPoint3D cursor, ProportionalRule rule)
{
    const double angle = entity && entity->HasAngle() ? entity->GetAngle() : 0.0;
    const CPoint3D reference = entity ? entity->GetReferencePoint() : CPoint3D();
    // The cursor is turned back by the entity's angle, so that the scale is measured along the
    // entity's own axes. It is a by-value copy; the caller's point stays.
    if (angle != 0.0)
        RotatePointsXY(&cursor, 1, -angle, reference);
    const HandleScale scale = ComputeHandleScale(id, frame, cursor,
        IsProportionalHandle(id, entity ? entity->GetTypeCode() : 0), rule,
        GetAppContext().GetTextScale());
    return HandleScaleMatrix(scale, angle, reference);
}

CMatrix4 Identity()
{
    CMatrix4 m;
    m.SetIdentity();
    return m;
}

} // namespace

void BuildObjectHandleFrame(CEntity& entity, CViewPort* view, CPoint3D frame[kHandleFramePoints])
{
    // Only points 0 to 7 are written below; the others keep what this call gives them.
    InitHandleFrame(frame);
    entity.UpdateScreenFrame(view);
    const CPoint* stored = entity.GetScreenFrame();
    // Stored bottom-left, bottom-right, top-right, top-left in world terms.
    CPoint3D device[4];
    for (int i = 0; i < 4; ++i)
        device[i] = CPoint3D(stored[i].x, stored[i].y, 0.0);
    CPoint3D world[4] = { device[0], device[1], device[2], device[3] };
    CGroup* group
        = entity.GetGroupOwnsMembers() ? static_cast<CGroup*>(&entity) : entity.GetOwnerGroup();
    if (group)
        group->DeviceToWorld(device, world, 4, view);
    // Reorders the corners to top-left, top-right, bottom-left, bottom-right: frame[0] takes
    // world[3], the top-left. The middles below rely on it: 4 is top, 5 bottom, 6 left, 7 right.
    const int order[4] = { 3, 2, 0, 1 };
    for (int i = 0; i < 4; ++i) {
        frame[i] = CPoint3D(world[order[i]].x, world[order[i]].y, 0.0);
        frame[i].flag = 1.0;
    }
    const auto middle = [&](int a, int b) {
        CPoint3D m((frame[a].x + frame[b].x) / 2.0, (frame[a].y + frame[b].y) / 2.0,
            (frame[a].z + frame[b].z) / 2.0);
        m.flag = 1.0;
        return m;
    };
    frame[4] = middle(0, 1);
    frame[5] = middle(2, 3);
    frame[6] = middle(0, 2);
    frame[7] = middle(1, 3);
}

bool IsNewHandleDrag(WORD id, const CEntity& entity)
{
    const DragFrame& kept = KeptFrame();
    // The undo copy tells apart two drags of the same entity with the same command.
    return !kept.valid || kept.entityID != entity.GetID()
        || kept.undoCopyID != entity.GetUndoCopyID() || kept.command != id;
}

void ForgetHandleDragFrame()
{
    KeptFrame().valid = false;
}

CMatrix4 MakeHandleDragTransform(
    WORD id, CKrdDoc& document, CViewPort* view, const CPoint3D& cursor, bool firstCall)
{
    CEntity* entity = document.GetHitEntity();
    if (!entity)
        return Identity();
    DragFrame& kept = KeptFrame();
    // A changed entity or command is not noticed here: the caller must pass `firstCall` for it.
    if (firstCall || !kept.valid) {
        BuildObjectHandleFrame(*entity, view, kept.frame);
        kept.entityID = entity->GetID();
        kept.undoCopyID = entity->GetUndoCopyID();
        kept.command = id;
        kept.valid = true;
    }
    // Only the frame is kept; angle and reference point are read from the entity at each step.
    return ResizeMatrix(id, entity, kept.frame, cursor, ProportionalRule::Larger);
}

CMatrix4 MakeHandleTransform(WORD id, CKrdDoc& document, CViewPort* view, const CPoint3D& point)
{
    CEntity* entity = document.GetHitEntity();
    CPoint3D frame[kHandleFramePoints];
    InitHandleFrame(frame);
    // The text sizes scale about the point and need no frame.
    if (IsResizeHandleCommand(id)) {
        if (!entity)
            return Identity();
        BuildObjectHandleFrame(*entity, view, frame);
    }
    // For a text size command the entity may be null here; ResizeMatrix then uses angle 0 and a
    // default reference point.
    return ResizeMatrix(id, entity, frame, point, ProportionalRule::Smaller);
}
