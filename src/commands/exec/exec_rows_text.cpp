/*
 * Changes selected text by command. Size and font ids go through a CKrdCmdExec with a limited
 * point count, while fitting to a shape bypasses the executor and works on the text box item
 * directly.
 */
#include "commands/exec/exec_rows_text.h"

#include "commands/exec/krd_cmd_exec.h"
#include "document/krd_doc.h"
#include "items/draw_item_entity.h"
#include "items/text_box_item.h"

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

int RunFitToShapeCommand(CKrdDoc& doc, std::vector<CPoint3D>& points, int count)
{
    auto* box = doc.HasSelection() ? dynamic_cast<CDrawItemEntity*>(doc.GetFirstListedEntity())
                                   : nullptr;
    // Item stays null with no selection or when the first listed entity holds no text box, and the
    // command then ends before any picking.
    CTextBoxItem* item = box ? box->GetTextBoxItem() : nullptr;
    if (!item || count < 1 || points.empty())
        return 0;
    CViewPort* view = doc.GetActiveView();
    int id = -1, segment = -1;
    CPoint3D at = points[std::size_t(std::min<int>(count, int(points.size())) - 1)];
    CEntity* shape = nullptr;
    // A miss leaves shape null, and FitToShape is still called with it.
    if (doc.PickEntity(view, at, &id, &segment, 0, 0.0, nullptr) && id > 0)
        shape = doc.GetEntity(id);
    return item->FitToShape(box, shape, view) ? 1 : 0;
}
