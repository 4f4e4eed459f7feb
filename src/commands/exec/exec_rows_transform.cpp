// The executor's transform commands for the document's command runs.
#include "commands/exec/exec_rows_transform.h"

#include "commands/exec/krd_cmd_exec.h"

// Both zoom commands share this path, and the id tells the executor which one is meant.
int RunSelectionZoom(CKrdDoc& document, WORD id, std::vector<CPoint3D>& points, int count)
{
    // The immediate run passes no point: the selection scales about
    // handle 0.
    (void)count;
    // The count is the literal 0, so the call is the same however many points were collected.
    return CKrdCmdExec(&document).SelectionZoom(id, points.data(), 0);
}

// The id is dropped, so the executor can tell the rotate commands apart only by the points and
// count. The count goes on as given, without being limited to the vector's size.
int RunRotate(CKrdDoc& document, WORD, std::vector<CPoint3D>& points, int count)
{
    return CKrdCmdExec(&document).Rotate(points.data(), count);
}

int RunSlant(CKrdDoc& document, WORD, std::vector<CPoint3D>& points, int count)
{
    return CKrdCmdExec(&document).Slant(points.data(), count);
}

// The id goes along because it names the handle being dragged.
int RunSlantByHandle(CKrdDoc& document, WORD id, std::vector<CPoint3D>& points, int count)
{
    return CKrdCmdExec(&document).SlantByHandle(id, points.data(), count);
}

int RunRotateByHandle(CKrdDoc& document, WORD id, std::vector<CPoint3D>& points, int count)
{
    return CKrdCmdExec(&document).RotateByHandle(id, points.data(), count);
}

int RunMirrorSelection(CKrdDoc& document, WORD id, std::vector<CPoint3D>& points, int count)
{
    return CKrdCmdExec(&document).MirrorSelection(id, points.data(), count);
}

int RunChangeDrawOrder(CKrdDoc& document, WORD id, std::vector<CPoint3D>& points, int count)
{
    return CKrdCmdExec(&document).ChangeDrawOrder(id, points.data(), count);
}
