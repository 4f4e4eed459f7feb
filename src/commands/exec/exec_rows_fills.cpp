#include "commands/exec/exec_rows_fills.h"

#include "commands/exec/krd_cmd_exec.h"

#include <algorithm>

int RunFillPickupCommand(CKrdDoc& doc, WORD id, std::vector<CPoint3D>& points, int count)
{
    CKrdCmdExec exec(&doc);
    count = std::clamp(count, 0, int(points.size()));
    switch (id) {
    case 10479:
    case 10480:
    case 10481:
        return exec.FillEntity(id, points.data(), count);
    case 10701:
        return exec.TextureFillEntity(id, points.data(), count);
    case 10062:
        return exec.ApplyLineStyleToSelection();
    case 10131:
        return exec.CopyImageToClipboard(points.data(), count);
    case 10022:
    case 10032:
    case 10061:
    case 10085:
    case 10319:
    case 10338:
    case 10591:
    case 10592:
    case 10593:
    case 10594:
    case 10595:
    case 10596:
        // The pick-ups look at the first collected point only.
        return count > 0 ? exec.PickUpAttributes(id, points[0]) : 0;
    default:
        return 0;
    }
}
