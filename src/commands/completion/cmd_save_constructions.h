// The completion rows of the construction commands: tangent lines, tangent
// circles, perpendiculars, parallels and tick marks.
#pragma once

#include "geometry/point3d.h"
#include "platform/types.h"

#include <vector>

class CKrdCmdSave;

bool IsConstructionRow(WORD id);
// The row's save method on the collected points: 1 made, 0 refused.
int CallConstructionCreator(CKrdCmdSave& save, WORD id, std::vector<CPoint3D>& points, int count);
