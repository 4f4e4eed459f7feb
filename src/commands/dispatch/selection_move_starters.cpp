// The starters of Duplicate, Selection Move and the copy by drag, and the
// drop that ends them.
#include "commands/dispatch/selection_move_starters.h"

#include "document/krd_doc.h"
#include "geometry/app_context.h"
#include "geometry/view_port.h"

namespace {

constexpr int kOrdinary = 0x0008;
constexpr WORD kDuplicate = 10168;
constexpr WORD kMoveByPoints = 10169;
constexpr WORD kMoveHandles = 10170;
constexpr WORD kDragCopy = 10341;
constexpr int kWholeBand = -1;

// A command a program runs silently shows no feedback.
bool RunsSilently(const CKrdDoc& document)
{
    return document.GetSilentMode() && document.IsTopCommandFlagged();
}

void DrawFirstBand(CKrdDoc& document, WORD command)
{
    if (document.IsCursorHidden() || RunsSilently(document))
        return;
    GetAppContext().ReadCommandRibbon(document, command, nullptr, nullptr, 0, nullptr, nullptr);
    if (CViewPort* view = document.GetActiveView())
        view->DrawRubberBand(command, view->GetCurrentPoint(), kWholeBand);
}

// The common start: the drag shows the ghost frame (never a picture of the
// selection), then the command starts; a refused start leaves no ghost.
bool StartWithGhost(CKrdDoc& document, WORD command)
{
    GetAppContext().dragBitmap = 0;
    document.CreateDragGhost();
    document.SetFrameDragFlag(1);
    if (GetAppContext().StartCommand(document, command, kOrdinary))
        return true;
    document.DeleteDragGhost();
    return false;
}

} // namespace

BOOL OnDuplicateStart(CKrdDoc& document, UINT, void*)
{
    if (!document.HasSelection() || !StartWithGhost(document, kDuplicate))
        return TRUE;
    document.PrepareSelectionBox();
    DrawFirstBand(document, kDuplicate);
    return TRUE;
}

BOOL OnSelectionMoveStart(CKrdDoc& document, UINT, void*)
{
    if (!document.HasSelection())
        return TRUE;
    const WORD command = document.GetHandlePoints()->count > 0 ? kMoveHandles : kMoveByPoints;
    if (!StartWithGhost(document, command))
        return TRUE;
    document.PrepareSelectionBox();
    if (command == kMoveByPoints)
        DrawFirstBand(document, command);
    return TRUE;
}

BOOL OnDragCopyStart(CKrdDoc& document, UINT, void*)
{
    if (!document.HasSelection() || !StartWithGhost(document, kDragCopy))
        return TRUE;
    DrawFirstBand(document, kDragCopy);
    return TRUE;
}

int RunSelectionDrop(CKrdDoc& document, WORD id, std::vector<CPoint3D>& points, int count,
    bool control, const CPoint3D& current)
{
    if (count < 1) {
        points.assign(1, current);
        count = 1;
    }
    const bool drag = document.GetDragMoveFlag() != 0;
    int result = 0;
    if (control || id == kDuplicate)
        result = drag ? document.DuplicateByDrag(points.data(), count)
                      : document.DuplicateInPlace(points.data(), count);
    else
        result = drag ? document.MoveSelectionByDrag(points.data(), count)
                      : document.FinishSelectionMove(points.data(), count);
    document.DeleteDragGhost();
    return result;
}
