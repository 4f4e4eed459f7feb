// Duplicate, Selection Move and the copy by drag: the handlers that prepare
// them before the first point (the ghost frame, the placement record of the
// selection, the first rubber band) and their drop, the immediate run that
// moves or duplicates the selection. The command table and the immediate
// table name them.
#pragma once

#include "geometry/point3d.h"
#include "platform/types.h"

#include <vector>

class CKrdDoc;

// 10167 and 10168: Duplicate, started as 10168.
BOOL OnDuplicateStart(CKrdDoc& document, UINT id, void* extra);
// 10169 and 10170: Selection Move, started as 10170 while the drawing holds
// reference points, else as 10169.
BOOL OnSelectionMoveStart(CKrdDoc& document, UINT id, void* extra);
// 10341: the selection dragged with Ctrl.
BOOL OnDragCopyStart(CKrdDoc& document, UINT id, void* extra);

// The transform starters: the command starts on the selection and shows its
// preview before the first click.
// 10134 Circular Array and 10392 Array: the copies' frames follow the
// selection's box, kept in the drawing-handle corners.
BOOL OnArrayStart(CKrdDoc& document, UINT id, void* extra);
// 10171 Rotate: about the centre of the first selected entity, from its
// angle.
BOOL OnRotateStart(CKrdDoc& document, UINT id, void* extra);
// 10185 Freehand rotate: the entity turns as a plain outline.
BOOL OnFreehandRotateStart(CKrdDoc& document, UINT id, void* extra);
// 10299 Slant: the slant markers replace the selection handles; the
// handle pressed next names the slant.
BOOL OnSlantStart(CKrdDoc& document, UINT id, void* extra);
// 10989 to 10992: the selection moves up, down, left or right by the
// document's nudge distance when it nudges by distance, else by one device
// unit of the active view.
BOOL OnNudgeStep(CKrdDoc& document, UINT id, void* extra);
// 10994 Nudge: the Nudge dialog (the windows show it), then the command ends.
BOOL OnNudgeDialog(CKrdDoc& document, UINT id, void* extra);

// The drop of 10167 to 10170, 10341 and 10342. Without a collected point the
// view's current point is the only one. Ctrl (held, or in `keyState`) or
// Duplicate 10168 duplicates, anything else moves; the ghost frame goes.
int RunSelectionDrop(CKrdDoc& document, WORD id, std::vector<CPoint3D>& points, int count,
    bool control, const CPoint3D& current);
