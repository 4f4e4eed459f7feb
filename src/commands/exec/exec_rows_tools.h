// The immediate commands the edit executor runs on the drawing as a whole
// or through its dialogs: Text Alignment, Units, Erase Last, Options and
// Align && Distribute. Each builds a CKrdCmdExec for the one command.
#pragma once

#include "geometry/point3d.h"
#include "platform/types.h"

#include <vector>

class CKrdDoc;

// 1 done, 0 refused (the caller reports it).
int RunToolsCommand(CKrdDoc& doc, WORD id, std::vector<CPoint3D>& points, int count);

template <class Call> int RunExecToolsRow(Call& call)
{
    return RunToolsCommand(call.doc, call.id, call.points, call.count);
}
