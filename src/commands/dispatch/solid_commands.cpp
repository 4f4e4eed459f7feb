/*
 * Runs the commands on a selected 3-D object and sets the state of their menu items. Most handlers
 * take the first selected entity, test its class and do nothing if it does not fit; Wireframe
 * scans further down the selection list. A change to a shaded object frees its shade bitmap and
 * invalidates it in the views, so that it is not drawn from the old rendering. The Depth and
 * Lighting pop-ups change nothing themselves: a choice goes to the main window as a command. One
 * table of light commands serves the pop-up, the setter and the check mark, which keeps them in
 * agreement.
 */
#include "commands/dispatch/solid_commands.h"

#include "commands/dispatch/snap_commands.h"

#include "context/app_context.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/grid_entity.h"
#include "platform/cmd_target.h"
#include "platform/cursor.h"
#include "platform/menu.h"
#include "platform/win_app.h"
#include "platform/wnd.h"

#include <algorithm>
#include <vector>

namespace {

constexpr WORD kTiltUp = 10714;
constexpr WORD kTiltLeft = 10715;
constexpr WORD kTiltDown = 10718;
constexpr WORD kTiltRight = 10719;
// The running command is ended first; the immediate phase.
constexpr int kOrdinary = 0x0008;
constexpr WORD kImmediate = 0x2000;
constexpr BYTE kGroupType = 92;
// The light positions' commands by light index: the index counts the 3 x 3
// grid of positions row by row, the ids run column by column.
constexpr UINT kLightCommands[9]
    = { 34001, 34004, 34007, 34002, 34005, 34008, 34003, 34006, 34009 };
// The middle entry, 34005, and the fallback of both light conversions.
constexpr int kFrontLight = 4;

// The cast is unchecked, so this is for update handlers, whose `extra` points to a CCmdUI.
CCmdUI& Ui(void* extra)
{
    return *static_cast<CCmdUI*>(extra);
}

// Null when nothing is selected or no first id is found. Callers test the result or pass it to
// dynamic_cast, which accepts null.
CEntity* FirstSelected(CKrdDoc& document)
{
    int id = 0;
    if (!document.HasSelection() || !document.GetFirstSelectedId(&id))
        return nullptr;
    return document.GetEntity(id);
}

} // namespace

BOOL OnTilt(CKrdDoc& document, UINT id, void*)
{
    const int* list = document.LockSelectionList();
    // Element 0 is the count and the ids start at element 1. The id is copied out because the list
    // is read only while locked.
    const int first = list[0] > 0 ? list[1] : 0;
    document.UnlockSelectionList();
    auto* shaded = first > 0 ? dynamic_cast<CShadeEntity*>(document.GetEntity(first)) : nullptr;
    if (!document.HasSelection() || !shaded)
        return TRUE;
    GetAppContext().StartCommand(document, WORD(id), kOrdinary);
    shaded->FreeShadeBitmap();
    // Invalidated before the turn, while the extents still cover the old picture.
    shaded->InvalidateInViews(nullptr, 0);
    switch (id) {
    case kTiltUp:
        shaded->TiltUp();
        break;
    case kTiltDown:
        shaded->TiltDown();
        break;
    case kTiltLeft:
        shaded->TiltLeft();
        break;
    case kTiltRight:
        shaded->TiltRight();
        break;
    default:
        break;
    }
    // The extents must be those of the turned shape before it is invalidated again, or parts
    // outside the old ones might not be repainted.
    shaded->RecalcExtents(1, 0);
    shaded->InvalidateInViews(nullptr, 1);
    document.ExecuteCommand(WORD(id), kImmediate);
    return TRUE;
}

// A group of the drawing's own that holds a 3-D object would enable the
// tilts too; this build makes no such groups yet (Group Objects waits).
BOOL OnUpdateTilt(CKrdDoc& document, UINT, void* extra)
{
    CEntity* entity = FirstSelected(document);
    Ui(extra).Enable(entity && entity->IsKindOf(RUNTIME_CLASS(C3DGridEntity)));
    return TRUE;
}

BOOL OnDepthMenu(CKrdDoc&, UINT, void*)
{
    // The ids are consecutive but the depths skip 4: 10724 is depth 3 and 10725 is depth 5.
    constexpr PopupItem kItems[] = { { 10721, "0 Depth" }, { 10722, "1" }, { 10723, "2" },
        { 10724, "3" }, { 10725, "5" }, { 0, nullptr }, { 10726, "Customize" } };
    TrackPopupAtCursor(kItems, AfxGetMainWnd());
    return TRUE;
}

BOOL OnUpdateDepthMenu(CKrdDoc& document, UINT, void* extra)
{
    CEntity* entity = FirstSelected(document);
    Ui(extra).Enable(
        entity && (entity->IsKindOf(RUNTIME_CLASS(CDrawEntity)) || entity->IsCookieCut()));
    return TRUE;
}

int LightIndexOfCommand(UINT id)
{
    // Id 34002 is found at index 3, and LightCommandOfIndex(3) gives 34002 back.
    for (int index = 0; index < 9; ++index)
        if (kLightCommands[index] == id)
            return index;
    return kFrontLight;
}

UINT LightCommandOfIndex(int index)
{
    // An index such as -1 or 9 gives 34005 instead of reading outside the table.
    return index >= 0 && index < 9 ? kLightCommands[index] : kLightCommands[kFrontLight];
}

BOOL OnWireframe(CKrdDoc& document, UINT, void*)
{
    if (!document.HasSelection())
        return TRUE;
    std::vector<int> ids;
    const int* list = document.LockSelectionList();
    // Copies at most 200 ids, so the list is unlocked before any entity is changed.
    for (int i = 1; i <= std::min(list[0], 200); ++i)
        ids.push_back(list[i]);
    document.UnlockSelectionList();
    for (int id : ids) {
        CEntity* entity = document.GetEntity(id);
        if (!entity)
            continue;
        auto* grid = dynamic_cast<C3DGridEntity*>(entity);
        // Entities that are neither a 3-D grid nor of the group type are passed over. With a line,
        // a group and a 3-D object selected in that order, the line is skipped and the group ends
        // the scan, so the object keeps its state.
        if (!grid && entity->GetTypeCode() != kGroupType)
            continue;
        if (grid) {
            grid->ToggleWireframe();
            grid->FreeShadeBitmap();
        }
        entity->InvalidateInViews(nullptr, 1);
        break;
    }
    // Reached even if the scan found nothing to switch.
    document.OnSelectionChanged(0, nullptr);
    return TRUE;
}

BOOL OnUpdateWireframe(CKrdDoc& document, UINT, void* extra)
{
    auto* grid = dynamic_cast<C3DGridEntity*>(FirstSelected(document));
    Ui(extra).Enable(grid != nullptr);
    // Fill kind 0 is the wireframe state; 2 is the indeterminate check.
    Ui(extra).SetCheck(grid ? (grid->GetFillKind() == 0 ? 1 : 0) : 2);
    return TRUE;
}

BOOL OnLighting(CKrdDoc& document, UINT, void*)
{
    if (!dynamic_cast<CShadeEntity*>(FirstSelected(document)))
        return TRUE;
    // In light-index order: from the left, above to below; then the middle
    // column; then from the right.
    constexpr const char* kNames[9] = { "Upper Left", "Left", "Lower Left", "Top", "Front",
        "Bottom", "Upper Right", "Right", "Lower Right" };
    PopupItem items[9];
    // Names and commands are paired by light index: index 1 is "Left" with 34004, index 3 is "Top"
    // with 34002.
    for (int index = 0; index < 9; ++index)
        items[index] = { kLightCommands[index], kNames[index] };
    TrackPopupAtCursor(items, AfxGetMainWnd());
    return TRUE;
}

BOOL OnUpdateLighting(CKrdDoc& document, UINT, void* extra)
{
    CEntity* entity = FirstSelected(document);
    Ui(extra).Enable(entity
        && (entity->IsKindOf(RUNTIME_CLASS(C3DGridEntity))
            || entity->IsKindOf(RUNTIME_CLASS(CGroup))));
    return TRUE;
}

BOOL OnLightPosition(CKrdDoc& document, UINT id, void*)
{
    int first = 0;
    if (!document.HasSelection() || !document.GetFirstSelectedId(&first))
        return TRUE;
    auto* shaded = dynamic_cast<CShadeEntity*>(document.GetEntity(first));
    if (!shaded)
        return TRUE;
    // Id 34006, for example, sets light index 7.
    shaded->SetLightPosition(LightIndexOfCommand(id));
    shaded->FreeShadeBitmap();
    shaded->InvalidateInViews(nullptr, 1);
    // Reached only after a light was set, so a selection that does not fit leaves the document
    // unmodified.
    document.SetModifiedFlag(TRUE);
    return TRUE;
}

BOOL OnUpdateLightPosition(CKrdDoc& document, UINT id, void* extra)
{
    auto* shaded = dynamic_cast<CShadeEntity*>(FirstSelected(document));
    Ui(extra).Enable(TRUE);
    Ui(extra).SetCheck(shaded && shaded->GetLightPosition() == LightIndexOfCommand(id) ? 1 : 0);
    return TRUE;
}
