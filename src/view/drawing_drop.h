// The drawing's own format dropped on a view (another copy of the program
// dragged a selection here): the format the drop target takes, and the drop.
#pragma once

#include "platform/types.h"

class CKrdView;
class COleDataObject;
class CPoint;

// The format the view's drop target accepts for it.
UINT DroppedDrawingFormat();
// Whether the drag carries a drawing of the program's own format.
bool HasDroppedDrawing(const COleDataObject* data);
// Adds the dropped drawing's entities with their lower corner at the
// device point, selected, as one undo step. TRUE when entities were added;
// FALSE, with the drawing as it was, when its bytes do not read.
BOOL DropDrawing(CKrdView* view, const COleDataObject* data, CPoint point);
