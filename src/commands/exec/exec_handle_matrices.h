// The matrices of a drag on a selected object's frame handle, as the band
// draws them and as the executor applies them: the same routines on both
// sides, so that what the user lets go of is what the band showed.
#pragma once

#include "geometry/matrix4.h"
#include "geometry/point3d.h"
#include "geometry/resize_handles.h"
#include "platform/types.h"

class CEntity;
class CKrdDoc;
class CViewPort;

// The entity's frame as the selection shows it: the corners of its stored
// screen frame taken back to world points through its group and the view
// (z 0), the edge middles halfway between them; points 8 to 14 zero.
void BuildObjectHandleFrame(CEntity& entity, CViewPort* view, CPoint3D frame[kHandleFramePoints]);

// The resize matrix of handle command `id` with the cursor at `cursor`, on
// the frame of the document's handle entity. With `firstCall` the frame is
// built afresh and kept for the rest of the drag; without it the kept frame
// is used, so that every step of one drag refers to the frame as it was
// when the drag began. An entity turned by its angle is resized in its own
// axes. The identity without a handle entity.
CMatrix4 MakeHandleDragTransform(
    WORD id, CKrdDoc& document, CViewPort* view, const CPoint3D& cursor, bool firstCall);
// The same on the frame of the moment (nothing kept); a proportional corner
// takes the factor of the axis that moved least.
CMatrix4 MakeHandleTransform(WORD id, CKrdDoc& document, CViewPort* view, const CPoint3D& point);

// Whether `MakeHandleDragTransform` must start a new frame for this step:
// the drag's entity, its saved copy or the command differ from the ones the
// kept frame belongs to.
bool IsNewHandleDrag(WORD id, const CEntity& entity);
// Forgets the kept frame (the next step starts a new one).
void ForgetHandleDragFrame();

// The executor's names for the two: the matrix on the frame of the moment,
// and the one on the handle entity's frame, kept for the drag when
// `fromEntity` is set.
inline CMatrix4 ResizeHandleMatrix(
    WORD id, CKrdDoc& document, CViewPort* view, const CPoint3D& point)
{
    return MakeHandleTransform(id, document, view, point);
}
inline CMatrix4 ResizeHandleMatrixFromEntity(
    WORD id, CKrdDoc& document, CViewPort* view, const CPoint3D& point, int fromEntity)
{
    return MakeHandleDragTransform(id, document, view, point, fromEntity != 0);
}
