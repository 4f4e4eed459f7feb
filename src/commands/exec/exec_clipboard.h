// The drawing's own clipboard format: the selection as the document stores
// it, and the least paste of it into a drawing.
#pragma once

#include "geometry/point3d.h"
#include "platform/types.h"

#include <vector>

class CKrdDoc;

// The format registered under the product name.
UINT GetNativeClipboardFormat();
// The selected entities (with everything nested in them) as the document's
// store writes them: header, scale, reference points, entity objects.
std::vector<BYTE> WriteSelectionArchive(CKrdDoc& document);
// Reads the drawing on the clipboard into the document: at `placement` when
// given (type 1 moves the drawing's lower corner there, 2 scales it into the
// box of two points), selected. 1 when entities were read; 0, with the
// drawing as it was, when the clipboard holds no drawing or it does not read.
int PasteNativeDrawing(CKrdDoc& document, const CPoint3D* placement, int placementType);
