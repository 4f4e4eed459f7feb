// The rubber bands of a drag on a selected object's frame handle: resize
// (10487-10502), slant (10503-10506) and rotate (10507-10510). Each is drawn
// in NOTXOR from the command's point list, whose first point is the cursor.
#pragma once

#include "geometry/matrix4.h"
#include "geometry/point3d.h"
#include "platform/types.h"

class CDC;
class CEntity;
class CKrdDoc;
class CViewPort;

// The handle entity, restored from its saved copy, resized by the drag's
// matrix and drawn as an outline: the entity itself follows the handle, so
// that the drag ends where the band shows.
void DrawHandleFeedback(
    CDC* dc, CViewPort* view, CKrdDoc& document, WORD id, const CPoint3D* list, int count);
// The first selected entity slanted by the view frame's handle.
void DrawHandleSlantFeedback(
    CDC* dc, CViewPort* view, CKrdDoc& document, WORD id, const CPoint3D* list, int count);
// The view frame turned about its centre by the handle's angle (snapped to
// the rotate step when that is on); the command ribbon shows the angle.
void DrawRotateHandleFeedback(
    CDC* dc, CViewPort* view, CKrdDoc& document, WORD id, const CPoint3D* list, int count);

// The entity restored from its saved copy and transformed by `matrix`; an
// ellipse becomes the outline it slants into (a slanted ellipse is none).
// Drawn as an outline. Nothing without the entity or its copy.
void DrawSlantedEntity(CEntity* entity, const CMatrix4& matrix, CDC* dc, CViewPort* view);

// The handle band of `id` when it is one of the three families above;
// false for any other command.
bool DrawHandleBand(
    CDC* dc, CViewPort* view, CKrdDoc& document, WORD id, const CPoint3D* list, int count);
