#include "commands/exec/exec_rows_undo.h"

#include "commands/exec/krd_cmd_exec.h"
#include "document/krd_doc.h"
#include "items/text_box_item.h"

int RunUndoMeasureSectionCommand(CKrdDoc& doc, WORD id, std::vector<CPoint3D>& points, int count)
{
    CKrdCmdExec exec(&doc);
    switch (id) {
    case 57643:
        // An edited text box ends its editing first: its edit is the step
        // undone.
        EndTextBoxEditing(doc);
        exec.Undo();
        return 1;
    case 57644:
        EndTextBoxEditing(doc);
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
    case 10428:
    case 10628:
        return exec.Extend(id, points.data(), count, 0);
    case 10625:
        return exec.RemoveHitPoint();
    case 10626:
        return exec.BreakAtHitPoint();
    case 10627:
        // Started by a press on the selected stroke, Add a point runs at
        // once: the point is the one pressed, which the handle test kept.
        if (count < 1) {
            points.assign(1, doc.GetLastHitRecord()->points[0]);
            count = 1;
            doc.SetCommandPoints(points.data(), count);
        }
        return exec.AddPointAtHit(points.data(), count);
    case 10472:
        return exec.TextContour(id, points.data(), count);
    default:
        return 0;
    }
}
