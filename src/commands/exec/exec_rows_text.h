// The immediate commands the edit executor runs for the text size and font
// commands: each builds a CKrdCmdExec on the document for the one command.
#pragma once

#include "geometry/point3d.h"
#include "platform/types.h"

#include <vector>

class CKrdDoc;

// Decrease size 10791, Increase size 10792, the size command 10796 and the
// current font 10795, on the selected text. 1 done (also when there was no
// text to change), 0 for any other id.
int RunTextSizeCommand(CKrdDoc& doc, WORD id, std::vector<CPoint3D>& points, int count);

// Fit to shape 11206: the selected text box keeps its text inside the
// closed shape under the last point (none there: a rectangle again) and
// grows to its size. 0, with nothing changed, without a selected text box
// or on a shape that is not closed.
int RunFitToShapeCommand(CKrdDoc& doc, std::vector<CPoint3D>& points, int count);

// A row's run function for any call record that carries the document, the
// command id and the points.
template <class Call> int RunExecTextRow(Call& call)
{
    return RunTextSizeCommand(call.doc, call.id, call.points, call.count);
}

template <class Call> int RunExecFitToShapeRow(Call& call)
{
    return RunFitToShapeCommand(call.doc, call.points, call.count);
}
