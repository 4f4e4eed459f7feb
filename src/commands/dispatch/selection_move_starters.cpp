// The starters of Duplicate, Selection Move and the copy by drag, and the
// drop that ends them.
#include "commands/dispatch/selection_move_starters.h"

#include "commands/exec/krd_cmd_exec.h"
#include "context/app_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/entity.h"

#include <numbers>

namespace {

constexpr int kOrdinary = 0x0008;
constexpr WORD kDuplicate = 10168;
constexpr WORD kMoveByPoints = 10169;
constexpr WORD kMoveHandles = 10170;
constexpr WORD kDragCopy = 10341;
constexpr int kWholeBand = -1;
constexpr WORD kRotate = 10171;
constexpr WORD kFreehandRotate = 10185;
constexpr WORD kSlant = 10299;
// OnNudgeStep subtracts this id from the arriving one to index its step table, so 10989 to 10992
// must stay consecutive and in the order up, down, left, right.
constexpr WORD kNudgeUp = 10989;
constexpr WORD kNudgeRight = 10992;
constexpr WORD kNudge = 10994;
// The immediate phase of CKrdDoc::ExecuteCommand.
constexpr WORD kImmediate = 0x2000;
constexpr int kRedrawInViews = 1;

// A command a program runs silently shows no feedback.
bool RunsSilently(const CKrdDoc& document)
{
    return document.GetSilentMode() && document.IsTopCommandFlagged();
}

// Gives a newly started command its first rubber band at the view's current point, without waiting
// for a mouse move. Call it only after the start has succeeded. Without an active view the ribbon
// is still read, but nothing is drawn.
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

// The selection test comes first in the condition, so with nothing selected neither a ghost is
// made nor a command started.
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
    // The record's handle points decide the kind of move: with a count of 2 the command is 10170,
    // with 0 it is 10169. Only 10169 gets a first band below.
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

// Serves whichever command id arrives, passing it on to both the start and the band. The drawing
// box goes into the handle record's first two corners before the start, so it is already there
// when the command begins.
BOOL OnArrayStart(CKrdDoc& document, UINT id, void*)
{
    if (!document.HasSelection())
        return TRUE;
    CHandleRecord& handles = *document.GetHandlePoints();
    document.GetDrawingBox(&handles.corners[0], &handles.corners[1]);
    if (GetAppContext().StartCommand(document, WORD(id), kOrdinary))
        DrawFirstBand(document, WORD(id));
    return TRUE;
}

BOOL OnRotateStart(CKrdDoc& document, UINT, void*)
{
    if (!document.HasSelection() || !GetAppContext().StartCommand(document, kRotate, kOrdinary))
        return TRUE;
    CEntity* entity = document.GetFirstSelectedEntity();
    if (!entity)
        return TRUE;
    // The reference point is centred before it is read, because the rotation centre here and the
    // marker below both take it from the entity.
    entity->CenterReferencePoint();
    document.SetRotationCenter(entity->GetReferencePoint());
    // The entity's angle is in radians. A quarter turn of pi/2 gives 90 degrees, which the ribbon
    // shows as 90 with mathematical angles and as -90 otherwise; the stored rotate angle keeps the
    // plain 90.
    const double degrees = entity->GetAngle() * 180.0 / std::numbers::pi;
    GetAppContext().SetRotateAngle(degrees);
    GetAppContext().SetCommandRibbonAngle(
        document, GetAppContext().IsMathematicalAngle() ? degrees : -degrees);
    if (CViewPort* view = document.GetActiveView())
        view->DrawPointMarker(entity->GetReferencePoint());
    return TRUE;
}

// The entity leaves the views only once the command has started, so a refused start leaves it
// drawn.
BOOL OnFreehandRotateStart(CKrdDoc& document, UINT, void*)
{
    CEntity* entity = document.GetFirstSelectedEntity();
    if (GetAppContext().StartCommand(document, kFreehandRotate, kOrdinary) && entity)
        entity->EraseFromViews();
    return TRUE;
}

BOOL OnSlantStart(CKrdDoc& document, UINT, void*)
{
    // Slant runs without the start gate: the running command id alone
    // switches the selection handles to the slant markers.
    document.SetCurrentCommand(kSlant);
    if (CEntity* entity = document.GetFirstSelectedEntity())
        entity->InvalidateInViews(nullptr, kRedrawInViews);
    return TRUE;
}

BOOL OnNudgeStep(CKrdDoc& document, UINT id, void*)
{
    // This range check also keeps the index into the four-row step table within bounds.
    if (id < kNudgeUp || id > kNudgeRight)
        return TRUE;
    if (!GetAppContext().StartCommand(document, WORD(id), kOrdinary))
        return TRUE;
    // Up, down, left, right (y grows downwards on the screen, upwards in
    // the drawing).
    static constexpr int kSteps[4][2] = { { 0, -1 }, { 0, 1 }, { -1, 0 }, { 1, 0 } };
    // For example, 10992 gives row 3, { 1, 0 }, one step to the right.
    const int* step = kSteps[id - kNudgeUp];
    if (document.GetNudgeByDistance()) {
        // The distance is scaled by the drawing unit: 2 with a unit of 2.5 moves by 5. The y step
        // changes sign, so up, { 0, -1 }, becomes (0, 5).
        const double distance = document.GetNudgeDistance() * document.GetDrawingUnit();
        const CPoint3D to(step[0] * distance, -step[1] * distance, 0.0);
        CKrdCmdExec(&document).MoveSelection(CPoint3D(), to);
        document.OnSelectionChanged(0, nullptr);
    } else if (CViewPort* view = document.GetActiveView()) {
        // Without a set distance the step is one device unit, so its length in the drawing depends
        // on the view's scale. Both ends go through the view's conversion, which is why y is not
        // negated here.
        const CPoint3D from = view->DeviceToWorldPoint(CPoint3D(0.0, 0.0, 0.0));
        const CPoint3D to = view->DeviceToWorldPoint(CPoint3D(step[0], step[1], 0.0));
        CKrdCmdExec(&document).MoveSelection(from, to);
        document.OnSelectionChanged(0, nullptr);
    }
    // Reached after either kind of step, and also when there is no active view and nothing moved,
    // so a started nudge still gets its immediate phase.
    document.ExecuteCommand(WORD(id), kImmediate);
    return TRUE;
}

BOOL OnNudgeDialog(CKrdDoc& document, UINT, void*)
{
    if (!GetAppContext().StartCommand(document, kNudge, kOrdinary))
        return TRUE;
    GetAppContext().RunDialogCommand(document, kNudge);
    document.ExecuteCommand(kNudge, kImmediate);
    return TRUE;
}

// Finishes a move or copy. Control turns a move into a duplicate whatever the id, and the
// document's drag flag picks the drag variant of either. The ghost made at the start is deleted
// whatever the result.
int RunSelectionDrop(CKrdDoc& document, WORD id, std::vector<CPoint3D>& points, int count,
    bool control, const CPoint3D& current)
{
    // A drop without points uses the current position as its only point, so the calls below get at
    // least one. The caller's vector is replaced, but its own count is not, since count is passed
    // by value.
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
