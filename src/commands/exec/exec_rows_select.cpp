// The immediate run's entries into the executor's selection, clipboard and
// handle commands: each builds the executor for its one call.
#include "commands/exec/exec_rows_select.h"

#include "commands/exec/krd_cmd_exec.h"
#include "document/krd_doc.h"
#include "entities/entity.h"

namespace {

constexpr WORD kPickCommand = 10157;
constexpr WORD kRepeatSelectByType = 10122;
constexpr WORD kBoxHandleMove = 10382;

} // namespace

int RunPickOrWindowSelect(
    CKrdDoc& doc, WORD id, std::vector<CPoint3D>& points, int count, int keyState)
{
    CKrdCmdExec exec(&doc);
    doc.OnSelectionChanged(2, nullptr);
    if (id != kPickCommand) {
        exec.SelectByWindow(points.data(), count, keyState);
        doc.OnSelectionChanged(0x81, nullptr);
        return 1;
    }
    doc.SelectPrevious(nullptr);
    exec.PickAtPoint(keyState);
    // The pick leaves its entity as the one whose handles and points the
    // next commands take.
    CEntity* first = doc.GetFirstSelectedEntity();
    if (first) {
        doc.SetPointEditEntityID(first->GetID());
        doc.SetHitEntityID(first->GetID());
    } else
        doc.SetReferencePoints(nullptr, 0);
    return 1;
}

int RunSelectByType(CKrdDoc& doc, WORD id)
{
    CKrdCmdExec exec(&doc);
    return id == kRepeatSelectByType ? exec.RepeatSelectByType() : exec.SelectByType();
}

int RunSelectAll(CKrdDoc& doc)
{
    CKrdCmdExec(&doc).SelectAll();
    return 1;
}

int RunCopySelection(CKrdDoc& doc)
{
    CKrdCmdExec(&doc).CopySelection();
    return 1;
}

int RunEraseSelection(CKrdDoc& doc)
{
    CKrdCmdExec(&doc).EraseSelection();
    return 1;
}

int RunPointMove(CKrdDoc& doc, WORD id, std::vector<CPoint3D>& points, int count)
{
    CKrdCmdExec exec(&doc);
    if (id == kBoxHandleMove)
        return exec.MoveBoxHandle(points.data(), count);
    return exec.FinishPointMove(id, points.data(), count);
}

int RunResizeByHandle(CKrdDoc& doc, WORD id, std::vector<CPoint3D>& points, int count)
{
    return CKrdCmdExec(&doc).ResizeByHandle(id, points.data(), count);
}
