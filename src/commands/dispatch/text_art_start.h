// The drawing the Text Art dialog leaves on the clipboard, waiting to be
// placed by the command's click.
#pragma once

#include "geometry/point3d.h"
#include "platform/types.h"

class CKrdDoc;

// The dialog of a Text Art command ended: `placed` when it put its drawing
// on the clipboard for this document (its size then becomes the placement
// box); otherwise nothing is waiting and the click pastes nothing.
// 1 when a placement now waits.
int SetTextArtPlacement(CKrdDoc& document, bool placed);
bool IsTextArtPlacementPending(const CKrdDoc& document);

// The completion of Text Art (10838): the waiting drawing at the click,
// once. Edit Text (10839) placed its object itself and pastes nothing, and
// neither pastes what the clipboard held before the dialog.
int CompleteTextArtPlacement(CKrdDoc& document, WORD command, const CPoint3D* points, int count);
