/*
 * Turns a command id into one operation on the document's selection or picked points and returns
 * that operation's own result. RunFillPickupCommand is the way in: it limits the point count, then
 * its switch hands the points to a CKrdCmdExec, while the two colour commands branch to
 * ChangeSelectionColor, which needs no points. An id outside the switch gives 0 and changes
 * nothing.
 */
#include "commands/exec/exec_rows_fills.h"

#include "commands/exec/exec_lines_support.h"
#include "commands/exec/krd_cmd_exec.h"
#include "context/app_context.h"
#include "document/krd_doc.h"
#include "entities/grid_entity.h"

#include <algorithm>

int ChangeSelectionColor(CKrdDoc& doc, WORD id)
{
    // Every selected entity takes the colour, found before any changes.
    const std::vector<int> selected = exec_lines::SelectedIds(doc, true);
    const COLORREF colour = GetAppContext().GetCurrentColor();
    int changed = 0;
    for (int entityId : selected) {
        CEntity* entity = doc.GetEntity(entityId);
        if (!entity)
            continue;
        // With 10407, a 3-D grid gets its own colour and another entity gets fill colour 0; with
        // 10410 the type makes no difference.
        if (id == 10410 || dynamic_cast<C3DGridEntity*>(entity))
            entity->SetColor(colour);
        else
            doc.SetEntityFillColor(entity->GetID(), colour, 0);
        entity->InvalidateInViews(nullptr, 1);
        ++changed;
    }
    // Ids that no longer resolve are not counted, so the document is marked modified only after a
    // real change.
    if (!changed)
        return 0;
    doc.SetModifiedFlag(TRUE);
    doc.UpdateAllViews(nullptr);
    doc.OnSelectionChanged(0x81, nullptr);
    return 1;
}

int RunFillPickupCommand(CKrdDoc& doc, WORD id, std::vector<CPoint3D>& points, int count)
{
    CKrdCmdExec exec(&doc);
    // A count of 3 with 2 points becomes 2, and -1 becomes 0.
    count = std::clamp(count, 0, int(points.size()));
    switch (id) {
    case 10407:
    case 10410:
        return ChangeSelectionColor(doc, id);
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
