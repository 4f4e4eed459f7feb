#include "commands/exec/exec_rows_undo.h"

#include "commands/exec/krd_cmd_exec.h"

int RunUndoMeasureSectionCommand(CKrdDoc& doc, WORD id, std::vector<CPoint3D>& points, int count)
{
    CKrdCmdExec exec(&doc);
    switch (id) {
    case 57643:
        exec.Undo();
        return 1;
    case 57644:
        exec.Redo();
        return 1;
    case 10425:
        return exec.MeasureArea(points, count);
    case 10426:
        return exec.MeasureAngleDistance(points.data(), count);
    case 10216:
        return exec.MeasureLineAngle(points.data(), count);
    case 10312:
    case 10313:
        return exec.SectionCutoff(id, points.data(), count);
    default:
        return 0;
    }
}
