#include "commands/exec/exec_rows_text.h"

#include "commands/exec/krd_cmd_exec.h"

#include <algorithm>

int RunTextSizeCommand(CKrdDoc& doc, WORD id, std::vector<CPoint3D>& points, int count)
{
    CKrdCmdExec exec(&doc);
    const int n = std::clamp(count, 0, int(points.size()));
    switch (id) {
    case 10791:
    case 10792:
    case 10796:
        return exec.ResizeByHandle(id, points.data(), n);
    case 10795:
        return exec.ApplyCurrentFont(id, points.data(), n);
    default:
        return 0;
    }
}
