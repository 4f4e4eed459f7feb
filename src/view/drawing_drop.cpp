// A dropped drawing of the program's own format: read through the same
// all-or-nothing reader as Paste, never trusted.
#include "view/drawing_drop.h"

#include "commands/exec/exec_clipboard.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "platform/drop_target.h"
#include "platform/global_memory.h"
#include "view/krd_view.h"

#include <vector>

UINT DroppedDrawingFormat()
{
    return GetNativeClipboardFormat();
}

bool HasDroppedDrawing(const COleDataObject* data)
{
    return data && data->IsDataAvailable(DroppedDrawingFormat());
}

BOOL DropDrawing(CKrdView* view, const COleDataObject* data, CPoint point)
{
    CKrdDoc* document = view ? view->GetDocument() : nullptr;
    if (!document || !HasDroppedDrawing(data))
        return FALSE;
    // The bytes are copied out so that the lock and then the block, destroyed in reverse order,
    // are gone before the document is changed.
    std::vector<BYTE> bytes;
    {
        const GlobalBlock block = GlobalBlock::Adopt(data->GetGlobalData(DroppedDrawingFormat()));
        const GlobalBlock::Guard locked = block.Lock();
        const auto* from = static_cast<const BYTE*>(locked.data());
        // A block without data ends the drop here, before the active view is switched.
        if (!from)
            return FALSE;
        bytes.assign(from, from + locked.size());
    }
    document->SetActiveView(view);
    const CViewPort& port = ViewPortOf(view);
    // The drop point takes two steps, device to logical and then logical to world, entering the
    // second with a z of 0.
    const CPoint logical = port.DeviceToLogical(point);
    const CPoint3D at = port.DeviceToWorldPoint(CPoint3D(logical.x, logical.y, 0.0));
    // The vector is moved because nothing here reads the bytes afterwards.
    return DropNativeDrawing(*document, std::move(bytes), at) ? TRUE : FALSE;
}
