/*
 * Maps a command id to a single call on a CKrdCmdExec made for the document. The switch decides
 * which arguments the call gets: the points, the first point only, or none. An unlisted id returns
 * 0.
 */
#include "commands/exec/exec_rows_lines.h"

#include "commands/exec/krd_cmd_exec.h"

#include <algorithm>

int RunLinesCommand(CKrdDoc& doc, WORD id, std::vector<CPoint3D>& points, int count)
{
    CKrdCmdExec exec(&doc);
    // A count of 5 with 2 points gives 2, so no case is told of more points than the vector holds.
    const int n = std::min(count, int(points.size()));
    switch (id) {
    case 10155:
    case 10156:
    case 10424:
        return exec.Trim(id, points.data(), n);
    case 10052:
        return n >= 1 ? exec.Segment(points[0]) : 0;
    case 10195:
        return exec.JoinEndpoints(points.data(), n);
    case 10196:
        return exec.StretchSection(points.data(), n);
    case 10079:
        return exec.SmoothLine();
    case 10050:
        return exec.SelectionOrtho();
    case 10067:
        return exec.BreakLine();
    case 10064:
        return exec.ChangeLineCurve(4, 1);
    case 10065:
        return exec.ChangeLineCurve(1, 4);
    case 10190:
        // This case reports 1 whatever the call did, unlike those that return the executor's
        // result.
        exec.GroupDefine();
        return 1;
    case 10188:
        exec.GroupExplode();
        return 1;
    case 10437:
    case 10438:
        exec.ExplodeOrVectorize(id);
        return 1;
    case 10624:
        return exec.AlignDrawing(points.data(), n);
    case 10965:
        return exec.CookieCut(id, points.data(), n);
    case 10952:
        return exec.WrapAroundGrid(points.data(), n);
    default:
        return 0;
    }
}
