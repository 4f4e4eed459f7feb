// The immediate commands the edit executor runs for undo and redo,
// measuring, section cutoff, extend and point editing: each builds a CKrdCmdExec on the
// document for the one command.
#pragma once

#include "geometry/point3d.h"
#include "platform/types.h"

#include <vector>

class CKrdDoc;

// Undo 57643 and Redo 57644, Area 10425, Angle Distance 10426, Line Angle
// 10216, Section Cutoff 10312, Section Delete 10313, Extend 10428 and
// 10628, the point editing 10625 to 10627 and Text Contour 10472 on the
// collected points. 1 done, 0 refused.
int RunUndoMeasureSectionCommand(CKrdDoc& doc, WORD id, std::vector<CPoint3D>& points, int count);

// A row's run function for any call record that carries the document, the
// command id and the points.
template <class Call> int RunExecUndoRow(Call& call)
{
    return RunUndoMeasureSectionCommand(call.doc, call.id, call.points, call.count);
}
