// The rubber band of the commands that move or duplicate the selection
// (Duplicate 10167, 10168; Selection Move 10169, 10170, 10341, 10342): the
// selection, or the ghost frame the starter made for it, drawn as outlines
// translated from the document's reference point to the last point. Each
// drawing starts again from the saved copies, so drawing twice in NOTXOR
// leaves the picture as it was.
#pragma once

#include "geometry/point3d.h"
#include "platform/types.h"

class CDC;
class CKrdDoc;
class CViewPort;

bool IsSelectionMoveCommand(WORD command);

// The ghost frame (the document's remembered entity) moved; nothing without one.
void DrawRememberedEntityMoveFeedback(
    CDC* dc, CViewPort* view, CKrdDoc& document, const CPoint3D* list, int count);
// Every selected entity moved.
void DrawSelectionMoveFeedback(
    CDC* dc, CViewPort* view, CKrdDoc& document, const CPoint3D* list, int count);
// The one of the two the running command shows: the ghost while the drag
// shows frames (a starter made one), else the selection.
void DrawMoveFeedback(
    CDC* dc, CViewPort* view, CKrdDoc& document, WORD command, const CPoint3D* list, int count);
