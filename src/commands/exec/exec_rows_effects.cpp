/*
 * Picks the executor method for an effect or warp command by its id and passes back that method's
 * result, or 0 for an id it does not know.
 */
#include "commands/exec/exec_rows_effects.h"

#include "commands/exec/krd_cmd_exec.h"

#include <algorithm>

int RunEffectsWarpCommand(CKrdDoc& doc, WORD id, std::vector<CPoint3D>& points, int count)
{
    CKrdCmdExec exec(&doc);
    // A count larger than the vector is cut to its size.
    const int n = std::min(count, int(points.size()));
    switch (id) {
    case 10471:
    case 10482:
    case 10483:
    case 10484:
        return exec.ApplyEffect(id, points.data(), n);
    case 10108:
        return exec.FitSelection(points.data(), n);
    case 10109:
        return exec.FitSelectionToPatch(points.data(), n);
    default:
        return 0;
    }
}
