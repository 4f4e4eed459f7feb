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

namespace {

constexpr WORD kTiltUp = 10714;
constexpr WORD kTiltLeft = 10715;
constexpr WORD kTiltDown = 10718;
constexpr WORD kTiltRight = 10719;
// The running command is ended first; the immediate phase.
constexpr int kOrdinary = 0x0008;
constexpr WORD kImmediate = 0x2000;

CCmdUI& Ui(void* extra)
{
    return *static_cast<CCmdUI*>(extra);
}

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
    const int first = list[0] > 0 ? list[1] : 0;
    document.UnlockSelectionList();
    auto* shaded = first > 0 ? dynamic_cast<CShadeEntity*>(document.GetEntity(first)) : nullptr;
    if (!document.HasSelection() || !shaded)
        return TRUE;
    GetAppContext().StartCommand(document, WORD(id), kOrdinary);
    shaded->FreeShadeBitmap();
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
