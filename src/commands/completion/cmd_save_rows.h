// The completion rows of the drawing commands that CKrdCmdSave creates: the
// preparation each row makes of the collected points and the creator it
// calls. The dispatcher's completion phase hands these rows over whole.
#pragma once

#include "geometry/point3d.h"
#include "platform/types.h"

#include <vector>

class CKrdDoc;

// Whether the command completes through CKrdCmdSave here.
bool IsCmdSaveRow(WORD id);
// The creator of the row alone, on points the dispatcher has prepared (the
// ellipse axes, the array's reference points, the normalised corners): its
// result, or 0 for an id that is no row here.
int CallCmdSaveCreator(CKrdDoc& document, WORD id, std::vector<CPoint3D>& points, int count);
// Prepares the points as the row says and calls its creator on a
// CKrdCmdSave built for the document; the creator's result (1 made, 0
// refused), or 1 for an id that is no row here. `points` holds the collected
// points (any number; it grows as the creator needs) and may be rewritten.
int RunCmdSaveRow(CKrdDoc& document, WORD id, std::vector<CPoint3D>& points, int count);
