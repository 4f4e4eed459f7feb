// The drawing's own clipboard format: the selection as the document stores
// it, and the least paste of it into a drawing.
#pragma once

#include "geometry/point3d.h"
#include "platform/types.h"

#include <vector>

class CFile;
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
// The same for the drawing's own format given as bytes (a drop).
int PasteDrawingBytes(
    CKrdDoc& document, std::vector<BYTE> bytes, const CPoint3D* placement, int placementType);

// What the clipboard offers for Paste, the drawing's own format first.
// Metafile is another program's Windows metafile, Bitmap a raster picture
// (CF_DIB), Picture the program's own vector picture.
enum class PasteSource { Drawing, Metafile, Bitmap, Picture, Text, Nothing };
PasteSource GetPasteSource();

// The start of Paste with a drawing on the clipboard: its header (extents,
// scale, reference points) read into the document's placement record, so
// that the placement shows the drawing's size: origin 0, the size of its
// extents, the reference points relative to the lower corner. 0, with the
// record as it was, when the clipboard holds no drawing or its header does
// not read.
int PreparePasteDrawing(CKrdDoc& document);
// The same for a drawing's stored contents (Merge's file): 0, with the
// record as it was, when the header does not read.
int PreparePlacementFromDrawing(CKrdDoc& document, CFile& file);

// The completion of Paste: the clipboard's drawing added with new ids at
// the placement (one point moves its lower corner there, two scale it into
// their box), on the current layer, selected, with the placement points as
// the reference points. 1 when entities were added, else 0.
int CompletePasteDrawing(CKrdDoc& document, const CPoint3D* placement, int count);
// A drop of the drawing's own format (another copy of the program dragged
// it): its entities added as Paste adds them, the drawing's lower corner at
// `at`, as one undo step of its own. 1 when entities were added; 0, with the
// drawing as it was, when the bytes do not read.
int DropNativeDrawing(CKrdDoc& document, std::vector<BYTE> bytes, const CPoint3D& at);
