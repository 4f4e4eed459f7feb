/*
 * Sets the enabled and checked state of menu items and bar buttons. Each handler receives its
 * CCmdUI through the untyped `extra`, works out an answer from the document or from the
 * application and frame contexts, and passes it on through Enable, SetCheck or both. Many of the
 * selection rules judge by the first selected entity, which the helpers at the top find, along
 * with the drawn outline it stands for. The handlers return TRUE whether or not the command can
 * work: the answer lies in the CCmdUI calls.
 */
#include "commands/dispatch/availability_rules.h"

#include "commands/exec/exec_clipboard.h"
#include "context/app_context.h"
#include "context/frame_context.h"
#include "context/view_port.h"
#include "document/entity_walker.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/entity.h"
#include "entities/entity_types.h"
#include "entities/grid_entity.h"
#include "entities/group.h"
#include "entities/text_entity.h"
#include "items/draw_item_entity.h"
#include "items/text_box_item.h"
#include "platform/clipboard.h"
#include "platform/cmd_target.h"
#include "ui/dialogs/material_sheet.h"

namespace {

// A shape whose slant, parallel and sweep are refused.
constexpr int kRefusesSlantType = 44;
constexpr int kTextArtType = 43;
// Type codes above this are groups.
constexpr int kGroupTypes = 100;

CCmdUI& Ui(void* extra)
{
    // The cast is unchecked: `extra` must point to a CCmdUI and must not be null, as it is
    // dereferenced at once.
    return *static_cast<CCmdUI*>(extra);
}

CEntity* FirstSelected(CKrdDoc& document)
{
    int id = 0;
    if (!document.GetFirstSelectedId(&id))
        return nullptr;
    return document.GetEntity(id);
}

// The drawn (not erased) outline members of a group that owns them, first
// one first.
CDrawEntity* FirstDrawnMember(CKrdDoc& document, CGroup& group)
{
    // Members that are missing, erased or not drawn outlines are passed over, so a group with
    // nothing else in it gives null.
    for (int id : group.GetMemberIDs())
        if (CEntity* member = document.GetEntity(id);
            member && !member->IsErased() && member->IsKindOf(RUNTIME_CLASS(CDrawEntity)))
            return static_cast<CDrawEntity*>(member);
    return nullptr;
}

// The outline a selection's first entity stands for: the entity itself when
// it is drawn, else the first drawn member of a group that owns its members.
CDrawEntity* SelectedOutline(CKrdDoc& document)
{
    CEntity* entity = FirstSelected(document);
    if (!entity)
        return nullptr;
    if (entity->IsKindOf(RUNTIME_CLASS(CDrawEntity)))
        return static_cast<CDrawEntity*>(entity);
    if (entity->IsKindOf(RUNTIME_CLASS(CGroup))) {
        auto* group = static_cast<CGroup*>(entity);
        if (group->GetOwnsMembers())
            return FirstDrawnMember(document, *group);
    }
    return nullptr;
}

// The walk stops at the second entity: a count of the whole drawing would
// walk every entity each time the bars are brought up to date.
bool HasTwoEntities(CKrdDoc& document)
{
    if (!document.HasWalkEntity())
        return false;
    // The loop never names `walk`, since the entities are asked of the document, but constructing
    // it sets up the walk: do not drop it as unused.
    CEntityWalker walk(&document, document.GetRootGroup(), FALSE, 0, nullptr);
    int count = 0;
    while (count < 2 && document.NextWalkEntity())
        ++count;
    return count >= 2;
}

bool HasEntity(CKrdDoc& document)
{
    return document.HasWalkEntity() != FALSE;
}

} // namespace

BOOL OnUpdateMaterialSheet(CKrdDoc&, UINT, void* extra)
{
    CMaterialSheet* sheet = GetMaterialSheet();
    Ui(extra).Enable(TRUE);
    // The sheet may be null or have no window; the tests run in this order so that visibility is
    // asked only of a sheet that has a window.
    Ui(extra).SetCheck(sheet && sheet->GetSafeHwnd() && sheet->IsWindowVisible() ? 1 : 0);
    return TRUE;
}

BOOL OnUpdateWithSelection(CKrdDoc& document, UINT id, void* extra)
{
    BOOL on = document.HasSelection();
    // Only these three ids look at the hit entity; when there is none, they follow the selection
    // alone.
    if (on && (id == 10299 || id == 10328 || id == 10995)) {
        const CEntity* handle = document.GetHitEntity();
        if (handle && handle->GetTypeCode() == kRefusesSlantType)
            on = FALSE;
    }
    Ui(extra).Enable(on);
    return TRUE;
}

BOOL OnUpdateGroupObjects(CKrdDoc& document, UINT, void* extra)
{
    int standing = 0;
    if (document.HasSelection()) {
        // list[0] holds the count and the ids start at list[1]. With {3, 12, 15, 20} and 15
        // erased, 12 and 20 bring `standing` to 2 and the command is enabled. The loop must not
        // return early, or the list would stay locked.
        const int* list = document.LockSelectionList();
        for (int i = 1; i <= list[0] && standing < 2; ++i)
            if (const CEntity* entity = document.GetEntity(list[i]); entity && !entity->IsErased())
                ++standing;
        document.UnlockSelectionList();
    }
    Ui(extra).Enable(standing >= 2);
    return TRUE;
}

BOOL OnUpdateUngroup(CKrdDoc& document, UINT, void* extra)
{
    const CEntity* first = document.HasSelection() ? document.GetFirstSelectedEntity() : nullptr;
    Ui(extra).Enable(first && first->GetTypeCode() == kGroupTypeCode);
    return TRUE;
}

BOOL OnUpdateSelectionAmongTwo(CKrdDoc& document, UINT, void* extra)
{
    Ui(extra).Enable(document.HasSelection() && HasTwoEntities(document));
    return TRUE;
}

BOOL OnUpdateWithEntities(CKrdDoc& document, UINT, void* extra)
{
    Ui(extra).Enable(HasEntity(document));
    return TRUE;
}

BOOL OnUpdateAlwaysEnabled(CKrdDoc&, UINT, void* extra)
{
    Ui(extra).Enable(TRUE);
    return TRUE;
}

BOOL OnUpdateLineAttributes(CKrdDoc& document, UINT, void* extra)
{
    CEntity* entity = FirstSelected(document);
    BOOL on = FALSE;
    // The type code is refused before the class is looked at, so such a shape stays off even if it
    // is a CDrawEntity. A group must pass three tests: not cookie-cut, owning its members, and
    // having a drawn one.
    if (entity && entity->GetTypeCode() != kRefusesSlantType) {
        if (entity->IsKindOf(RUNTIME_CLASS(CDrawEntity))) {
            on = TRUE;
        } else if (entity->IsKindOf(RUNTIME_CLASS(CGroup)) && !entity->IsCookieCut()) {
            auto* group = static_cast<CGroup*>(entity);
            on = group->GetOwnsMembers() && FirstDrawnMember(document, *group) != nullptr;
        }
    }
    Ui(extra).Enable(on);
    return TRUE;
}

BOOL OnUpdateOpenOutline(CKrdDoc& document, UINT, void* extra)
{
    // With no outline both this rule and OnUpdateClosedOutline are off; with one, exactly one of
    // the two is on.
    CDrawEntity* outline = SelectedOutline(document);
    Ui(extra).Enable(outline && !outline->IsClosed());
    return TRUE;
}

BOOL OnUpdateClosedOutline(CKrdDoc& document, UINT, void* extra)
{
    CDrawEntity* outline = SelectedOutline(document);
    Ui(extra).Enable(outline && outline->IsClosed());
    return TRUE;
}

BOOL OnUpdateFillEffects(CKrdDoc& document, UINT id, void* extra)
{
    if (document.IsCreatedNew()) {
        Ui(extra).Enable(FALSE);
        return TRUE;
    }
    return OnUpdateClosedOutline(document, id, extra);
}

BOOL OnUpdateObject3D(CKrdDoc& document, UINT, void* extra)
{
    CEntity* entity = FirstSelected(document);
    Ui(extra).Enable(entity && entity->IsKindOf(RUNTIME_CLASS(C3DGridEntity)));
    return TRUE;
}

BOOL OnUpdateTextSelected(CKrdDoc& document, UINT, void* extra)
{
    CEntity* entity = FirstSelected(document);
    BOOL on = FALSE;
    if (entity && entity->IsKindOf(RUNTIME_CLASS(CTextEntity)))
        on = TRUE;
    else if (entity && entity->IsKindOf(RUNTIME_CLASS(C3DGridEntity)))
        on = static_cast<C3DGridEntity*>(entity)->GetAttached() != nullptr;
    Ui(extra).Enable(on);
    return TRUE;
}

BOOL OnUpdateTextArtSelected(CKrdDoc& document, UINT, void* extra)
{
    BOOL on = FALSE;
    if (document.HasSelection()) {
        // list[1] is the first selected id; it is copied out before the unlock, so the list is not
        // read afterwards.
        int id = document.LockSelectionList()[1];
        document.UnlockSelectionList();
        const CEntity* entity = document.GetEntity(id);
        // A group leads to the text art object below it.
        if (entity && entity->GetTypeCode() > kGroupTypes) {
            // Walks down the ids to the nearest entity with a code below kGroupTypes, stepping
            // over unused ids and further groups. From a group with id 20, where 19 is another
            // group and 18 is text art, it ends at 18 and the command is enabled; any other shape
            // at 18 would end it too and leave the command greyed. If nothing is found, `entity`
            // is still the group and the last test fails.
            for (int below = id - 1; below > 0; --below) {
                const CEntity* candidate = document.GetEntity(below);
                if (candidate
                    && (candidate->GetTypeCode() == kTextArtType
                        || candidate->GetTypeCode() < kGroupTypes)) {
                    entity = candidate;
                    break;
                }
            }
        }
        on = entity && entity->GetTypeCode() == kTextArtType;
    }
    Ui(extra).Enable(on);
    return TRUE;
}

BOOL OnUpdatePointSelectMode(CKrdDoc& document, UINT, void* extra)
{
    CCmdUI& ui = Ui(extra);
    if (document.HasSelection() && FirstSelected(document)) {
        ui.Enable(TRUE);
        ui.SetCheck(GetAppContext().GetPointSelectMode() ? 1 : 0);
    } else {
        ui.Enable(FALSE);
        // State 2 is the indeterminate check: with no entity selected the setting shows as neither
        // on nor off.
        ui.SetCheck(2);
    }
    return TRUE;
}

BOOL OnUpdateDrawingItemSelected(CKrdDoc& document, UINT, void* extra)
{
    const auto* placed = dynamic_cast<const CDrawItemEntity*>(document.GetFirstSelectedEntity());
    Ui(extra).Enable(placed && placed->GetItem() != nullptr);
    return TRUE;
}

// Ruler: greyed in a document the embedding side made (it has no rulers),
// checked while the active view's drawing window shows its rulers.
BOOL OnUpdateRuler(CKrdDoc& document, UINT, void* extra)
{
    if (document.IsCreatedNew()) {
        Ui(extra).Enable(FALSE);
        return TRUE;
    }
    Ui(extra).Enable(TRUE);
    // Without an active view only the enabling is set and the check is left untouched.
    if (CViewPort* view = document.GetActiveView())
        Ui(extra).SetCheck(view->AreRulersShown() ? 1 : 0);
    return TRUE;
}

BOOL OnUpdateFillMode(CKrdDoc&, UINT id, void* extra)
{
    const int mode = GetAppContext().GetCurrentFillMode();
    bool checked = false;
    switch (id) {
    case 10522:
        checked = mode == 0;
        break;
    case 10523:
        checked = mode == 1;
        break;
    case 10524:
        // Modes 2, 101 and 102 share one item. A mode that no case names leaves all four items
        // unchecked.
        checked = mode == 2 || mode == 101 || mode == 102;
        break;
    case 10525:
        checked = mode == 3;
        break;
    default:
        break;
    }
    Ui(extra).SetCheck(checked ? 1 : 0);
    return TRUE;
}

// With no entity at the head of the selection neither fill is checked.
BOOL OnUpdateEntityFill(CKrdDoc& document, UINT id, void* extra)
{
    bool checked = false;
    if (document.HasSelection()) {
        const int first = document.LockSelectionList()[1];
        document.UnlockSelectionList();
        // Id 10916 stands for fill mode 0 and any other id for mode 1, so a further mode checks
        // neither.
        if (document.GetEntity(first))
            checked = document.GetEntityFillMode(first) == (id == 10916 ? 0 : 1);
    }
    Ui(extra).SetCheck(checked ? 1 : 0);
    return TRUE;
}

BOOL OnUpdateCardPage(CKrdDoc& document, UINT id, void* extra)
{
    CCmdUI& ui = Ui(extra);
    const int kind = document.GetPageLayoutKind();
    if (kind == 4 || kind == 5) {
        ui.Enable(TRUE);
        // The ids count up from 10547 for page 0: 10549 gives 2 and is checked while GetCardPage()
        // is 2. The cast to int keeps a smaller id from wrapping round to a large unsigned value.
        ui.SetCheck(document.GetCardPage() == int(id) - 10547 ? 1 : 0);
    } else {
        ui.Enable(FALSE);
        ui.SetCheck(0);
    }
    return TRUE;
}

BOOL OnUpdateDigitizerTracing(CKrdDoc& document, UINT, void* extra)
{
    Ui(extra).SetCheck(document.GetTabletMode());
    return TRUE;
}

BOOL OnUpdateCrosshair(CKrdDoc&, UINT, void* extra)
{
    Ui(extra).SetCheck(GetAppContext().GetCrosshair() ? 1 : 0);
    return TRUE;
}

BOOL OnUpdatePolarCoordinates(CKrdDoc&, UINT, void* extra)
{
    Ui(extra).SetCheck(GetFrameContext().IsPolarCoordinates() ? 1 : 0);
    return TRUE;
}

BOOL OnUpdateStoredPoints(CKrdDoc& document, UINT, void* extra)
{
    Ui(extra).Enable(document.GetTotalPoints() != 0);
    return TRUE;
}

BOOL OnUpdateUndoRedo(CKrdDoc& document, UINT id, void* extra)
{
    // Any id but these two reads the redo list. Of the two, only 57643 also counts a pending text
    // box edit; 10898 goes by the undo list alone.
    const bool undo = id == 57643 || id == 10898;
    // A text box edited with changes is undone once its editing ends.
    Ui(extra).Enable(!(undo ? document.GetUndoList() : document.GetRedoList()).empty()
        || (id == 57643 && IsTextBoxEditPending(document)));
    return TRUE;
}

BOOL OnUpdateZoomPrevious(CKrdDoc& document, UINT, void* extra)
{
    const CViewPort* view = document.GetActiveView();
    // A history of one entry is not enough: at least two are needed to enable the command.
    Ui(extra).Enable(view && view->GetZoomHistoryCount() > 1);
    return TRUE;
}

BOOL OnUpdateZoomRedo(CKrdDoc& document, UINT, void* extra)
{
    const CViewPort* view = document.GetActiveView();
    Ui(extra).Enable(view && view->GetZoomHistoryMark() == 1);
    return TRUE;
}

BOOL OnUpdateAutoTile(CKrdDoc& document, UINT, void* extra)
{
    Ui(extra).SetCheck(document.IsAutoTiled() ? 1 : 0);
    return TRUE;
}

BOOL OnUpdateRunProgram(CKrdDoc&, UINT, void* extra)
{
    const CAppContext& app = GetAppContext();
    // Also while a recording is paused: its file is still open.
    Ui(extra).Enable(!app.macroRecording.file && !app.HasMacroRunWindow());
    return TRUE;
}

BOOL OnUpdateStopProgram(CKrdDoc&, UINT, void* extra)
{
    if (!GetAppContext().HasMacroRunWindow())
        Ui(extra).Enable(FALSE);
    return TRUE;
}

BOOL OnUpdatePaste(CKrdDoc&, UINT id, void* extra)
{
    BOOL on = IsClipboardFormatAvailable(CF_METAFILEPICT)
        || IsClipboardFormatAvailable(kForeignMetafileFormat);
    // Both branches accept the two metafile formats and CF_DIB. Id 57637 adds the native format
    // and plain text, the other branch adds CF_BITMAP, so with only text on the clipboard the
    // first is enabled and the other greyed.
    if (id == 57637)
        on = on || IsClipboardFormatAvailable(GetNativeClipboardFormat())
            || IsClipboardFormatAvailable(CF_DIB) || IsClipboardFormatAvailable(CF_TEXT);
    else
        on = on || IsClipboardFormatAvailable(CF_DIB) || IsClipboardFormatAvailable(CF_BITMAP);
    Ui(extra).Enable(on);
    return TRUE;
}
