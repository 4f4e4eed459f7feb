// The immediate commands the edit executor runs for the shadow and 3-D
// effects and for fit and patch warping: each builds a CKrdCmdExec on the
// document for the one command.
#pragma once

#include "geometry/point3d.h"
#include "platform/types.h"

#include <vector>

class CKrdDoc;

// Shadow 10471, the 3-D effects 10482 to 10484, Select Fit 10108 and Select
// Patch 10109 on the collected points. 1 done, 0 refused.
int RunEffectsWarpCommand(CKrdDoc& doc, WORD id, std::vector<CPoint3D>& points, int count);

// A row's run function for any call record that carries the document, the
// command id and the points.
template <class Call> int RunExecEffectsRow(Call& call)
{
    return RunEffectsWarpCommand(call.doc, call.id, call.points, call.count);
}
