// The keys that end, cancel or step back in the running command (Enter
// 10073, Esc 10070), and the keys that move the keyboard focus between the
// view, the command's option ribbon, the coordinate bar and its layer combo
// box. Steps that belong to the view's window side (its focus, coordinate
// locks, command cursor, sketch stroke and cursor moves) come with it.
#include "commands/dispatch/command_input_spec.h"
#include "commands/exec/exec_select_support.h"
#include "context/app_context.h"
#include "context/frame_context.h"
#include "context/view_port.h"
#include "document/entity_walker.h"
#include "document/krd_doc.h"
#include "document/program_points.h"
#include "entities/entity.h"

#include <vector>

namespace {

using FocusPlace = CFrameContext::FocusPlace;

constexpr WORD kIdleCommand = 10000;
constexpr WORD kShowCoordinateBar = 10034;
constexpr WORD kViewTextTyping = 10105;
constexpr WORD kTextArt = 10110;
constexpr WORD kSketch = 10298;
// A running program's request for a point: Enter ends it with any count.
constexpr WORD kProgramPoint = 10370;
constexpr WORD kTextArtPath = 10838;
constexpr WORD kEditText = 10839;
constexpr WORD kSmartSketch = 10998;
constexpr WORD kFirstSolid = 10673;
constexpr WORD kLastSolid = 10678;

// Flags of CKrdDoc::ExecuteCommand: end without completing; keep the
// command running, which Enter never does.
constexpr WORD kEndOnly = 0x0004;
constexpr WORD kRepeat = 0x0020;
// Rubber-band modes: the whole band, the band while points are collected.
constexpr int kWholeBand = -1;
constexpr int kCollectingBand = 0;
// The pressed buttons of every tool box.
constexpr int kAllToolboxes = 3;
constexpr int kLayerComboEntered = 3;

// Text commands whose ribbon takes typed text: Enter in their ribbon
// finishes the command as Enter in the view does.
bool TakesTypedText(WORD command)
{
    switch (command) {
    case kTextArt:
    case 10113:
    case 10114:
    case 10314:
    case 10470:
    case kTextArtPath:
    case kEditText:
        return true;
    default:
        return false;
    }
}

} // namespace

void CKrdDoc::OnFinishCommand()
{
    CFrameContext& frame = GetFrameContext();
    const FocusPlace focus = frame.GetFocusPlace();
    // Typing in the coordinate bar, Enter only takes the typed values; the
    // command goes on.
    if (focus == FocusPlace::CoordinateBar)
        return;
    // Elsewhere Enter only brings the focus back to the view, unless a text
    // command's ribbon has it.
    CViewPort* view = GetActiveView();
    if (focus == FocusPlace::Ribbon || focus == FocusPlace::Elsewhere) {
        if (view) {
            view->TakeFocus();
            view->SetFocusLostFlag(0);
        }
        if (!(focus == FocusPlace::Ribbon && TakesTypedText(m_currentCommand)))
            return;
    }
    const WORD current = m_currentCommand;
    // The application fills these in; without one the command's own input
    // entry stands.
    const CommandInputSpec spec = GetCommandInputSpec(current, 0, CommandInputState());
    WORD runId = spec.completionId;
    int needed = spec.points;
    WORD flags = WORD(spec.flags);
    int most = spec.mostPoints;
    if (!GetAppContext().ReadCommandRibbon(*this, current, &runId, &needed, 0, &flags, &most))
        return;
    if (view && IsCursorHidden())
        view->RedrawAllAndFeedback();
    if (view)
        view->DrawRubberBand(
            current, view->GetCurrentPoint(), needed == 0 ? kWholeBand : kCollectingBand);
    if (m_inputPointCount >= needed || current == kProgramPoint) {
        ExecuteCommand(runId, WORD(flags & ~kRepeat));
    } else {
        frame.ReleasePressedToolboxButton(kAllToolboxes);
        ExecuteCommand(runId, kEndOnly);
    }
}

void CKrdDoc::OnCancelCommand()
{
    CFrameContext& frame = GetFrameContext();
    m_dragOut = 0;
    const FocusPlace focus = frame.GetFocusPlace();
    if (focus == FocusPlace::None)
        return;
    CViewPort* view = GetActiveView();
    if (focus == FocusPlace::CoordinateBar) {
        // Esc in the coordinate bar drops what was typed there as locks and
        // goes back to the drawing.
        if (view)
            view->ClearCoordinateLocks();
        return;
    }
    frame.ReleasePressedToolboxButton(kAllToolboxes);
    const WORD current = m_currentCommand;
    // Sketch keeps its stroke whatever Esc does.
    if (current == 0 || current == kSketch)
        return;
    const bool drawn = view && !IsCursorHidden();
    CCommandRecord* top = TopCommand();
    if (current == kSmartSketch) {
        // Smart Sketch is never cancelled by Esc: it steps back two points,
        // the last piece's middle and end. The stroke is under way again
        // through that middle, with the pointer at that end: a click there
        // gives the piece back.
        if (m_inputPointCount > 0 && top && drawn) {
            CPoint3D last;
            GetCommandLastPoint(&last);
            view->DrawRubberBand(current, view->GetCurrentPoint(), kCollectingBand);
            const int held = int(top->points.size());
            CPoint3D middle;
            if (held >= 2)
                GetCommandPoint(&middle, held - 2);
            view->RestartSketchStroke(held >= 2 ? &middle : nullptr);
            for (int n = 0; n < 2 && RemoveLastCommandPoint(); ++n) { }
            view->DrawRubberBand(current, view->GetCurrentPoint(), kWholeBand);
            view->MoveCursorToPoint(last);
        }
    } else if (m_inputPointCount > 0 && current != kTextArt && current != kViewTextTyping) {
        // Step back one point; the command goes on.
        if (top && !top->points.empty()) {
            if (drawn) {
                view->DrawRubberBand(current, view->GetCurrentPoint(), kCollectingBand);
                view->DrawPointMarker(top->points.back());
            }
            RemoveLastCommandPoint();
            if (drawn)
                view->DrawRubberBand(current, view->GetCurrentPoint(), kWholeBand);
        }
        // A solid made at the press has no size without its point: it goes,
        // or the next press would make another beside it.
        if (current >= kFirstSolid && current <= kLastSolid && m_inputPointCount == 0) {
            if (CEntity* solid = m_commandStartId >= 0 ? GetEntity(m_commandStartId) : nullptr) {
                // The band has given it its size since it was made.
                solid->RecalcExtents(1, 0);
                solid->EraseFromViews();
            }
            CancelCommandEffects(current);
        }
    } else if (current == kIdleCommand) {
        if (HasSelection()) {
            if (view && IsCursorHidden())
                view->RedrawAllAndFeedback();
            if (view)
                view->SetCommandCursor(view->GetCurrentPoint());
            // The record's marks go with the selection, and can stand off
            // every selected entity: the views draw where they stood with
            // the entities the deselection draws.
            InvalidateRecordMarks(*this, *GetHandlePoints());
            DeselectAll(0);
            SetReferencePoints(nullptr, 0);
            ReportSelectionCount();
            if (view)
                view->SetCommandCursor(view->GetCurrentPoint());
        }
    } else {
        // A program asking for points that gets none goes on with none.
        if (current == kProgramPoint)
            if (ProgramPointList* points = GetProgramPointList(this))
                points->count = 0;
        if (view && IsCursorHidden())
            view->RedrawAllAndFeedback();
        EraseCommandRubberBand(current);
        CancelCommandEffects(current);
        ExecuteCommand(current, kEndOnly);
    }
    // Whatever Esc did, a ghost frame left from a drag goes with its copy.
    DeleteDragGhost();
}

void CKrdDoc::EraseCommandRubberBand(WORD command)
{
    // Text Art draws no band before its first point unless a reference point
    // places it.
    const bool textArt = command == kTextArtPath || command == kEditText;
    if (textArt && m_inputPointCount == 0 && m_handles[0].count == 0)
        return;
    if (CViewPort* view = GetActiveView())
        view->DrawRubberBand(command, view->GetCurrentPoint(), kWholeBand);
}

void CKrdDoc::CancelCommandEffects(WORD command)
{
    // A solid shows its entities while its handles are dragged: they go
    // with the command.
    if (command >= kFirstSolid && command <= kLastSolid) {
        if (m_commandStartId >= 0) {
            CEntityWalker walk(this, m_rootGroup.get(), FALSE, 0, nullptr);
            while (CEntity* entity = NextWalkEntity()) {
                if (entity->GetID() >= m_commandStartId)
                    entity->Delete();
            }
        }
        m_commandStartId = -1;
    }
    // While the selection is moved or duplicated the smart mouse drags its
    // first entity along with the cursor; it goes back to the copy this
    // command saved of it. An older copy is not this command's to restore.
    if (command == 10168 || command == 10169 || command == 10170 || command == 10342) {
        // The guides it was lined up by go first: the entity is drawn back
        // over where they crossed it.
        for (CViewPort* view : m_views)
            if (view)
                view->TakeMoveGuidesOff();
        std::vector<CEntity*> moved;
        {
            CEntityWalker walk(this, m_rootGroup.get(), FALSE, 0, nullptr);
            while (CEntity* entity = NextWalkEntity()) {
                if ((entity->GetMark() & 1) && CommandUndoCopy(*entity))
                    moved.push_back(entity);
            }
        }
        for (CEntity* entity : moved) {
            // Where it was dragged to is drawn again once it has gone back,
            // with where it goes back to.
            entity->InvalidateInViews(nullptr, 0);
            entity->CopyPointsFrom(entity->GetUndoCopyID());
            entity->RecalcExtents(1, 1);
            entity->InvalidateInViews(nullptr, 1);
        }
    }
    // The ghost frame of a move or duplicate goes with it.
    if ((command >= 10167 && command <= 10170) || command == 10341)
        DeleteDragGhost();
}

void CKrdDoc::OnFocusCoordinateBar()
{
    CFrameContext& frame = GetFrameContext();
    const FocusPlace focus = frame.GetFocusPlace();
    if (focus == FocusPlace::None || !frame.HasCoordinateBar())
        return;
    if (!frame.IsCoordinateBarVisible())
        frame.PostCommand(kShowCoordinateBar, 0);
    if (focus == FocusPlace::CoordinateBar)
        frame.FocusMainFrame();
    else
        frame.FocusCoordinateBar();
}

void CKrdDoc::OnCycleFocus()
{
    CFrameContext& frame = GetFrameContext();
    const FocusPlace focus = frame.GetFocusPlace();
    const bool ribbon = frame.IsRibbonVisible();
    const bool bar = frame.IsCoordinateBarVisible();
    if (ribbon && bar) {
        if (focus == FocusPlace::Ribbon)
            frame.FocusCoordinateBar();
        else if (focus == FocusPlace::CoordinateBar)
            frame.FocusMainFrame();
        else
            frame.FocusRibbon();
    } else if (ribbon) {
        if (focus == FocusPlace::Ribbon)
            frame.FocusMainFrame();
        else
            frame.FocusRibbon();
    } else if (bar) {
        if (focus == FocusPlace::CoordinateBar)
            frame.FocusMainFrame();
        else
            frame.FocusCoordinateBar();
    } else {
        frame.FocusMainFrame();
    }
}

void CKrdDoc::OnRestoreLayerCombo()
{
    CFrameContext& frame = GetFrameContext();
    if (frame.GetLayerComboState() == kLayerComboEntered) {
        frame.FocusMainFrame();
        frame.SelectLayerComboItem(frame.GetRememberedLayerSelection());
        OnSelectCurrentLayer();
    }
    frame.SetLayerComboState(0);
}

void CKrdDoc::OnLeaveLayerCombo()
{
    GetFrameContext().FocusMainFrame();
}
