// The immediate commands the edit executor runs for fills, attribute
// pick-up and the line-style apply: each builds a CKrdCmdExec on the
// document for the one command.
#pragma once

#include "geometry/point3d.h"
#include "platform/types.h"

#include <vector>

class CKrdDoc;

// Solid, Gradient and Pattern Fill 10479-10481, Change Color 10407 and
// Change Outline Color 10410, Texture Fill 10701, the
// pick-up commands 10338, 10022, 10032, 10061, 10085, 10319 and 10591-10596
// (on the first collected point), Apply to Selection 10062 and Copy Image
// 10131. 1 done, 0 refused.
int RunFillPickupCommand(CKrdDoc& doc, WORD id, std::vector<CPoint3D>& points, int count);

// Change Color (10407) and Change Outline Color (10410): the application's
// current colour goes to the first selected entity, as its colour for 10410
// or a 3-D grid, else as its fill colour 0 (a group's draw-entity members
// too). 1 done, 0 with nothing selected.
int ChangeSelectionColor(CKrdDoc& doc, WORD id);

// A row's run function for any call record that carries the document, the
// command id and the points.
template <class Call> int RunExecFillRow(Call& call)
{
    return RunFillPickupCommand(call.doc, call.id, call.points, call.count);
}
