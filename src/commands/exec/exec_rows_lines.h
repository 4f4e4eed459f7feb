// The immediate commands the edit executor runs on lines and groups: Trim,
// Segment, Join Endpoints, Stretch, Smooth, Selection Ortho, Break Line, the
// Curve/Line swaps, the cookie cutter, the group keys, Explode, Vector
// Convert and Align Drawing. Each builds a CKrdCmdExec for the one command.
#pragma once

#include "geometry/point3d.h"
#include "platform/types.h"

#include <vector>

class CKrdDoc;

// 1 done, 0 refused (the caller reports it).
int RunLinesCommand(CKrdDoc& doc, WORD id, std::vector<CPoint3D>& points, int count);

template <class Call> int RunExecLinesRow(Call& call)
{
    return RunLinesCommand(call.doc, call.id, call.points, call.count);
}
