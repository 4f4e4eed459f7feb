// The snap commands and the point constraint commands of the document.
#include "commands/dispatch/snap_commands.h"

#include "commands/dispatch/command_map.h"
#include "context/app_context.h"
#include "context/frame_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "platform/cmd_target.h"
#include "platform/cursor.h"
#include "platform/mdi.h"
#include "platform/menu.h"
#include "platform/menu_template.h"
#include "platform/resources.h"
#include "platform/win_app.h"

#include <cstdio>

namespace {

constexpr WORD kGravity = 10071;
constexpr WORD kLineSnap = 10072;
constexpr WORD kIntersect1 = 10163;
constexpr WORD kIntersect2 = 10164;
constexpr WORD kCenterOfGravity = 10315;
constexpr WORD kIntersect1Move = 10376;
constexpr WORD kIntersect2Move = 10377;
constexpr WORD kMidpointMove = 10379;
constexpr WORD kMidpoint = 15438;
constexpr WORD kDisplayGrid = 10333;
constexpr WORD kSnapGrid = 10212;
constexpr int kNested = 0x0040;
constexpr WORD kImmediate = 0x2000;
// Shares the angle lock word with the bits of kAngleLocks. The largest of those is 2048, so
// flipping this one leaves the angle bits alone.
constexpr int kFixedDistanceBit = 0x8000;

// The commands whose toggle also switches a snap mode.
bool TogglesMode(UINT id)
{
    // The intersections and the Move forms are absent here: OnSnapCommand applies them once or
    // leaves them pending, without switching a mode.
    return id == kGravity || id == kLineSnap || id == kCenterOfGravity || id == kMidpoint;
}

bool ResetsPickList(UINT id)
{
    // Midpoint is in this list and in TogglesMode, so one press both clears the pick filter and
    // toggles its slot.
    return id == kIntersect1 || id == kIntersect1Move || id == kIntersect2 || id == kIntersect2Move
        || id == kMidpoint || id == kMidpointMove;
}

// Ties a menu command to its bit in the frame's angle lock word and to the number of input points
// at which OnUpdateAngleLock enables the item. Each bit is a distinct power of two, so one mask
// test tells whether a lock is on.
struct AngleLock {
    UINT id;
    int bit;
    int minimumPoints;
};
constexpr AngleLock kAngleLocks[] = {
    { 10430, 16, 1 }, // Vertical
    { 10431, 1, 1 }, // Horizontal
    { 10432, 2, 1 }, // 30 Degrees
    { 10135, 4, 1 }, // 45 Degrees
    { 10433, 8, 1 }, // 60 Degrees
    { 10308, 32, 1 }, // 120 Degrees
    { 10136, 64, 1 }, // 135 Degrees
    { 10309, 128, 1 }, // 150 Degrees
    { 10434, 1024, 2 }, // Previous Angle
    { 10435, 256, 2 }, // ? Degrees More
    { 10436, 512, 2 }, // ? Degrees Less
    { 10093, 2048, 1 }, // Custom Angle
};

const AngleLock* FindAngleLock(UINT id)
{
    for (const AngleLock& lock : kAngleLocks) {
        if (lock.id == id)
            return &lock;
    }
    return nullptr;
}

} // namespace

BOOL OnSnapModeToggle(CKrdDoc& document, UINT id, void*)
{
    document.ToggleSnapMode(int(id), CKrdDoc::SnapCommandToIndex(int(id)));
    return TRUE;
}

BOOL OnSnapCommand(CKrdDoc& document, UINT id, void*)
{
    // The filter is cleared before the snap is applied or left pending, so neither path starts
    // with the picks of an earlier snap.
    if (ResetsPickList(id)) {
        document.ClearPickFilter();
    }
    if (TogglesMode(id))
        document.ToggleSnapMode(int(id), CKrdDoc::SnapCommandToIndex(int(id)));
    const bool fromKey = GetFrameContext().GetLastCommandCode() == kCommandFromAccelerator;
    // The two kIntersect2 commands go on to the pending snap even when they come from a key; the
    // others act at once. For example, Midpoint from a key is applied in the snap view, while from
    // a menu it waits as the pending snap.
    if (fromKey && id != kIntersect2 && id != kIntersect2Move) {
        // Without a snap view the key press is still consumed, and nothing is left pending.
        if (CViewPort* view = document.GetSnapView())
            view->ApplySnapCommand(WORD(id));
        return TRUE;
    }
    document.SetPendingSnap(WORD(id));
    return TRUE;
}

BOOL OnSnapGrid(CKrdDoc& document, UINT id, void* extra)
{
    // The toggle comes first because OnDisplayGrid, once run, compares this slot with the grid and
    // corrects it. With both off, the toggle turns the snap on, the grid is then shown, and the
    // two agree without a second toggle.
    document.ToggleSnapMode(int(id), CKrdDoc::SnapCommandToIndex(int(id)));
    // Display Grid makes the grid follow; while its handler is missing the
    // toggle stands alone rather than beeping.
    const DocCommandRow* grid = FindDocumentCommandRow(kDisplayGrid, DocEntryKind::Command);
    if (grid && !grid->IsRefused())
        RunDocumentCommandRow(*grid, document, kDisplayGrid, extra);
    return TRUE;
}

BOOL OnDisplayGrid(CKrdDoc& document, UINT, void*)
{
    // The command is executed only if it could be started; the comparison below runs in either
    // case.
    if (GetAppContext().StartCommand(document, kDisplayGrid, kNested))
        document.ExecuteCommand(kDisplayGrid, kImmediate);
    const int slot = CKrdDoc::SnapCommandToIndex(kSnapGrid);
    // Read after the command has run, since running it is what changes the grid. Toggling only on
    // a difference keeps a slot that already agrees from being flipped away from the grid.
    const bool shown = document.GetShowGrid() != FALSE;
    if ((document.GetSnapMode(slot) != 0) != shown)
        document.ToggleSnapMode(kSnapGrid, slot);
    return TRUE;
}

BOOL OnUpdateDisplayGrid(CKrdDoc& document, UINT, void* extra)
{
    static_cast<CCmdUI*>(extra)->SetCheck(document.GetShowGrid() ? 1 : 0);
    return TRUE;
}

BOOL OnShowAerialView(CKrdDoc& document, UINT, void*)
{
    GetFrameContext().ShowAerialView(document);
    return TRUE;
}

BOOL OnCustomize(CKrdDoc&, UINT, void*)
{
    if (!GetFrameContext().ShowCustomize())
        MessageBeep(0);
    return TRUE;
}

BOOL OnToggleSmartMouse(CKrdDoc& document, UINT, void*)
{
    // The old state is kept because the switch is changed before the test below needs it.
    const BOOL wasOn = document.GetSmartMouse();
    document.SetSmartMouse(wasOn ? FALSE : TRUE);
    // Has to come before LoadSnapModes, which reads this list; in the other order the modes would
    // be loaded from the old entries.
    if (wasOn)
        GetAppContext().smartMousePriority.clear();
    document.LoadSnapModes();
    GetFrameContext().ToggleSmartmouseBar();
    return TRUE;
}

BOOL OnUpdateSmartMouse(CKrdDoc&, UINT, void* extra)
{
    static_cast<CCmdUI*>(extra)->SetCheck(GetFrameContext().IsSmartmouseBarVisible() ? 1 : 0);
    return TRUE;
}

BOOL OnPaperBoundary(CKrdDoc& document, UINT, void*)
{
    CFrameContext& frame = GetFrameContext();
    frame.SetNoPaperBoundary(frame.GetNoPaperBoundary() ? FALSE : TRUE);
    // One view's repaint covers every view of the drawing, and draws the
    // running command's band and markers again.
    if (!document.GetViews().empty())
        document.GetViews().front()->RedrawAllAndFeedback();
    return TRUE;
}

BOOL OnUpdatePaperBoundary(CKrdDoc&, UINT, void* extra)
{
    // The frame stores the hidden state, so the check is its inverse.
    static_cast<CCmdUI*>(extra)->SetCheck(GetFrameContext().GetNoPaperBoundary() ? 0 : 1);
    return TRUE;
}

BOOL OnDisableSnapMode(CKrdDoc& document, UINT, void*)
{
    // Zero stands for no pending snap. The toggled snap modes are not touched here;
    // OnClearSnapModes deals with those.
    document.SetPendingSnap(0);
    return TRUE;
}

BOOL OnClearSnapModes(CKrdDoc& document, UINT, void*)
{
    document.ToggleNoSnap();
    return TRUE;
}

BOOL OnUpdateSnapMode(CKrdDoc& document, UINT, void* extra)
{
    auto* cmdUI = static_cast<CCmdUI*>(extra);
    // The slot comes from the item's own id in the CCmdUI, not from the id argument.
    document.UpdateSnapModeUI(cmdUI, CKrdDoc::SnapCommandToIndex(int(cmdUI->m_nID)));
    return TRUE;
}

BOOL OnUpdateClearSnapModes(CKrdDoc& document, UINT, void* extra)
{
    static_cast<CCmdUI*>(extra)->SetCheck(document.GetSnapModesCleared() ? 1 : 0);
    return TRUE;
}

BOOL OnUpdateLeaveAsIs(CKrdDoc&, UINT, void*)
{
    return TRUE;
}

int AngleLockBit(UINT id)
{
    const AngleLock* lock = FindAngleLock(id);
    // Zero is no lock's bit, so OnAngleLock can use it to turn away an id that has no entry.
    return lock ? lock->bit : 0;
}

int AngleLockMinimumPoints(UINT id)
{
    const AngleLock* lock = FindAngleLock(id);
    // An id without an entry needs no points, so OnUpdateAngleLock enables its item, but its zero
    // bit keeps the item unchecked.
    return lock ? lock->minimumPoints : 0;
}

BOOL OnAngleLock(CKrdDoc& document, UINT id, void*)
{
    const int bit = AngleLockBit(id);
    // A lock constrains the points of a running command, so with none running (0) the request is
    // consumed without effect.
    if (document.GetCurrentCommand() != 0 && bit != 0)
        GetFrameContext().SetAngleLockMode(bit);
    return TRUE;
}

BOOL OnUpdateAngleLock(CKrdDoc& document, UINT id, void* extra)
{
    auto* cmdUI = static_cast<CCmdUI*>(extra);
    const UINT item = cmdUI->m_nID ? cmdUI->m_nID : id;
    // With one point entered, Previous Angle (10434) needs two, so it is greyed and also shown
    // unchecked, even if its bit 1024 is set.
    const bool enabled = document.GetInputPointCount() >= AngleLockMinimumPoints(item);
    cmdUI->Enable(enabled ? TRUE : FALSE);
    cmdUI->SetCheck(enabled && (GetFrameContext().GetAngleLockMode() & AngleLockBit(item)) ? 1 : 0);
    return TRUE;
}

BOOL OnNestedAngleCommand(CKrdDoc& document, UINT id, void*)
{
    // These commands nest inside a running one to supply its angle, so they do not start on their
    // own.
    if (document.GetCurrentCommand() != 0)
        GetAppContext().StartCommand(document, WORD(id), kNested);
    return TRUE;
}

BOOL OnUpdateNestedAngleCommand(CKrdDoc& document, UINT id, void* extra)
{
    auto* cmdUI = static_cast<CCmdUI*>(extra);
    const UINT item = cmdUI->m_nID ? cmdUI->m_nID : id;
    // While the item's own command is the current one, its enabled state is left as it is.
    if (document.GetCurrentCommand() != item)
        cmdUI->Enable(document.GetInputPointCount() >= 1 ? TRUE : FALSE);
    return TRUE;
}

BOOL OnFixedDistance(CKrdDoc& document, UINT, void*)
{
    if (document.GetCurrentCommand() == 0)
        return TRUE;
    CFrameContext& frame = GetFrameContext();
    // The exclusive or flips this bit and passes the angle bits on: with Vertical (16) locked the
    // mode goes from 0x0010 to 0x8010, and back on the next call.
    frame.SetAngleLockMode(frame.GetAngleLockMode() ^ kFixedDistanceBit);
    return TRUE;
}

BOOL OnUpdateFixedDistance(CKrdDoc& document, UINT, void* extra)
{
    auto* cmdUI = static_cast<CCmdUI*>(extra);
    const CFrameContext& frame = GetFrameContext();
    char text[64];
    // The text is rebuilt on each update so that it shows the latest distance: 2.5 reads "&Fixed
    // Distance (2.5000)". The size argument cuts off longer text.
    std::snprintf(text, sizeof text, "&Fixed Distance (%.4lf)", frame.GetLastDistance());
    cmdUI->SetText(text);
    cmdUI->Enable(document.GetInputPointCount() >= 1 ? TRUE : FALSE);
    cmdUI->SetCheck((frame.GetAngleLockMode() & kFixedDistanceBit) ? 1 : 0);
    return TRUE;
}

BOOL OnPointControl(CKrdDoc&, UINT, void*)
{
    auto* frame = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    CMDIChildWnd* child = frame ? frame->MDIGetActive() : nullptr;
    // The dynamic_cast gives null if the main window is not an MDI frame, which ends here too, as
    // does having no active child.
    if (!child || !child->IsWindowVisible())
        return TRUE;
    const CFrameContext& context = GetFrameContext();
    char more[64];
    char less[64];
    char fixed[64];
    // The menu table points into these three arrays, so they must stay in scope until
    // TrackPopupAtCursor returns. A lock angle of 15 gives "15.0 Degrees &More".
    std::snprintf(more, sizeof more, "%.1lf Degrees &More", context.GetLockAngle());
    std::snprintf(less, sizeof less, "%.1lf Degrees &Less", context.GetLockAngle());
    std::snprintf(fixed, sizeof fixed, "&Fixed Distance (%.4lf)", context.GetLastDistance());
    // The angle lock ids must match those in kAngleLocks; OnAngleLock ignores a choice it cannot
    // find there.
    const PopupItem items[]
        = { { 10430, "&Vertical" }, { 10431, "&Horizontal" }, { 10432, "&30 Degrees" },
              { 10135, "&45 Degrees" }, { 10433, "&60 Degrees" }, { 10308, "1&20 Degrees" },
              { 10136, "&135 Degrees" }, { 10309, "1&50 Degrees" }, { 10434, "&Previous Angle" },
              { 10435, more }, { 10436, less }, { 0, nullptr }, { 10093, "&Custom Angle..." },
              { 10094, "&Same Angle As A Line" }, { 10095, "S&ame Angle As Two Points" },
              { 10096, "&Angle Away From A Line" }, { 10097, "A&ngle Away From Two Points" },
              { 0, nullptr }, { 10098, fixed }, { 10099, "Custom &Distance..." } };
    TrackPopupAtCursor(items, frame);
    return TRUE;
}

void TrackPopupAtCursor(std::span<const PopupItem> items, CWnd* owner)
{
    CMenu menu;
    if (!menu.CreatePopupMenu())
        return;
    for (const PopupItem& item : items) {
        // The id decides, not the text, because a separator's text is null.
        if (item.id == 0)
            menu.AppendMenu(MF_SEPARATOR);
        else
            menu.AppendMenu(MF_STRING, item.id, item.text);
    }
    POINT cursor {};
    // GetCursorPos gives screen coordinates, which is what TrackPopupMenu expects.
    GetCursorPos(&cursor);
    menu.TrackPopupMenu(TPM_LEFTBUTTON, cursor.x, cursor.y, owner);
    menu.DestroyMenu();
}
