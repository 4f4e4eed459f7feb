// Ending a command: its work (completion or the immediate run), the
// selection of what it made, the undo step, leaving the command stack and
// resuming the command below, the tool boxes, the next command and the
// macro hand-over.
#include "commands/dispatch/command_input_spec.h"
#include "commands/dispatch/command_ribbon.h"
#include "commands/dispatch/execute_flags.h"
#include "context/app_context.h"
#include "context/frame_context.h"
#include "context/view_port.h"
#include "document/command_classes.h"
#include "document/krd_doc.h"
#include "document/automation_points.h"
#include "document/program_points.h"
#include "entities/draw_entity.h"

namespace {

constexpr WORD kUndoCommand = 57643;
constexpr WORD kStopCommand = 10125;
constexpr WORD kTextTypingCommand = 10105;
constexpr WORD kZoomPreviousCommand = 10081;
constexpr WORD kTextBoxEditCommand = 15448;
constexpr WORD kTextArtCommand = 10110;
constexpr WORD kMergeCommand = 10132;
constexpr WORD kMergeContinuation = 10043;
constexpr WORD kLoadSymbolCommand = 10357;
constexpr WORD kPasteCommand = 57637;
constexpr WORD kFirstSolidCommand = 10673; // Box
constexpr WORD kLastSolidCommand = 10678; // Donut
constexpr WORD kMacroCommandEnded = 10361;
constexpr WORD kMacroHandOver = 0x0800;
constexpr int kAllPressedButtons = 3;
constexpr int kStickyRestartCode = 8;
constexpr int kFollowUpCode = 2;
constexpr BYTE kEditableLayer = 4;
// Type codes the selection of new entities treats apart: a drawing entity of
// type 32 never gives the reference point, one of type 33 stays off the
// selection list.
constexpr BYTE kNoReferenceType = 32;
constexpr BYTE kUnlistedType = 33;

// Commands whose collected points carry no markers while they run.
bool KeepsMarkersOff(WORD command)
{
    return command == 10041 || command == 10298 || command == 10110 || command == 10328
        || command == 10998;
}

// The same without Parallel and Smart Sketch: the commands that get no
// markers back when they resume.
bool ResumesWithoutMarkers(WORD command)
{
    return command == 10041 || command == 10298 || command == 10110;
}

bool IsRepeatable(WORD id, WORD flags, bool automation, WORD lastRepeatable)
{
    if (GetAppContext().HasMacroRunWindow() || automation || (flags & kResetBaseFlag))
        return false;
    if (id == 0 || id == CKrdDoc::kIdleCommand || id == kTextTypingCommand || id == kStopCommand
        || id == kUndoCommand)
        return false;
    // Zoom Previous inside the text box editor repeats the editor.
    return !(id == kZoomPreviousCommand && lastRepeatable == kTextBoxEditCommand);
}

// The entities from startId up to the next id are selected (when the old
// selection is replaced) and redrawn.
void SelectNewEntities(CKrdDoc& doc, int startId)
{
    const CAppContext& app = GetAppContext();
    const WORD current = doc.GetCurrentCommand();
    const bool mergeKeepsOld
        = (current == kMergeContinuation || current == kMergeCommand) && app.GetMergeSelectsNew();
    const bool clearOld = (app.GetSelectAsCreated() && !mergeKeepsOld && current != kPasteCommand)
        || (app.GetMergeSelectsNew() && current == kLoadSymbolCommand);
    if (clearOld) {
        doc.OnSelectionChanged(2, nullptr);
        doc.DeselectAll(1);
    }
    bool anySelected = false;
    doc.SetOffscreenDrawFlag(1);
    int* list = doc.LockSelectionList();
    CHandleRecord& handles = *doc.GetHandlePoints();
    doc.BeginEntityWalk(doc.GetRootGroup(), FALSE, 0, nullptr, FALSE);
    while (CEntity* entity = doc.NextWalkEntityInView(nullptr)) {
        const int id = entity->GetID();
        if (id < startId || id >= doc.GetNextEntityID())
            continue;
        if (clearOld && (doc.GetLayerFlags(entity->GetLayer()) & kEditableLayer)) {
            entity->SetMark(1);
            auto* draw = dynamic_cast<CDrawEntity*>(entity);
            if (draw && draw->GetTypeCode() != kNoReferenceType && draw->GetPointCount() > 0) {
                draw->GetPoints(&handles.points[0], 1, 0);
                handles.count = 1;
            }
            if (entity->GetTypeCode() != kUnlistedType) {
                // The count goes on past the 200 ids the list stores.
                ++list[0];
                if (list[0] <= CKrdDoc::kMaxListedSelection)
                    list[list[0]] = id;
            }
        }
        if (!clearOld && !anySelected)
            anySelected = (entity->GetMark() & 1) != 0;
        entity->InvalidateInViews(nullptr, 0);
    }
    doc.EndEntityWalk(nullptr);
    doc.UnlockSelectionList();
    doc.UpdateViewWindows();
    doc.OnSelectionChanged(1, nullptr);
    doc.SetOffscreenDrawFlag(0);
    if (clearOld || anySelected)
        doc.OnSelectionChanged(0x81, nullptr);
}

} // namespace

// Not done here yet, for want of the objects: the popup window (the document
// keeps none), the typed text of Text Art and the view's text typing, the
// temporary snaps and the OLE change notification.
void CKrdDoc::ExecuteCommand(WORD id, WORD flags, int keyState, WORD* handOver)
{
    CAppContext& app = GetAppContext();
    CFrameContext& frame = GetFrameContext();

    const bool awaited = IsTopCommandFlagged() != 0;
    const bool automation = GetTopCommandFlag4000() != 0;
    if (awaited && m_silentMode)
        flags |= kKeepBarStateFlag;
    if (IsRepeatable(id, flags, automation, m_lastCommand))
        m_lastCommand = id;
    app.SetCommandBusy(0);

    const bool sticky = frame.IsCmdBarSticky() || frame.IsHotToolBarSticky();
    if (sticky) {
        const CommandInputSpec spec
            = GetCommandInputSpec(m_currentCommand, 0, CurrentInputState(GetAppContext(), *this));
        if (spec.points == 0 || m_currentCommand == kIdleCommand) {
            frame.ReleasePressedToolboxButton(kAllPressedButtons);
            flags &= WORD(~kKeepBarStateFlag);
        }
    }

    // The ending command's ribbon hands its values over and goes, unless the
    // command carries on or a sticky tool keeps it open.
    if (m_currentCommand != 0 && !(flags & kKeepRunningFlag) && m_commandRibbon && !sticky) {
        if (id != kTextArtCommand)
            app.ReadCommandRibbon(*this, m_currentCommand, nullptr, nullptr, 0, nullptr, nullptr);
        SetCommandRibbon(nullptr);
    }

    if (!KeepsMarkersOff(m_currentCommand))
        DrawCommandPointMarkers();
    app.UpdateCursor(m_currentCommand, 0);
    if (CViewPort* view = GetActiveView()) {
        const CPoint3D point = view->GetCurrentPoint();
        if (!app.smartMousePriority.empty()) {
            m_currentCommand = kIdleCommand;
            app.UpdateCursor(m_currentCommand, 0);
        } else {
            view->SetCommandCursor(point);
        }
    }

    if (flags & kCompleteFlag) {
        // A solid is made while its command runs; its id was noted then.
        // Without one (-1) the new entities are still those from the start
        // mark: the walk below must not take the whole drawing for new.
        const bool solid = id >= kFirstSolidCommand && id <= kLastSolidCommand;
        const int startId = solid && m_commandStartId >= 0 ? m_commandStartId : m_startMark;
        CompleteCommand(id);
        if (m_nextEntityID > startId) {
            frame.OnSelectionChanged();
            if (flags & kSelectNewFlag)
                SelectNewEntities(*this, startId);
        }
    } else if (flags & kImmediateFlag) {
        const BOOL wasModified = IsModified();
        SetModifiedFlag(FALSE);
        if (!RunImmediateCommand(id, keyState))
            flags &= WORD(~kKeepBarStateFlag);
        if (IsModified())
            frame.OnSelectionChanged();
        else
            SetModifiedFlag(wasModified);
    }

    RecalcViewHandles();
    CommitUndoStep(id);
    LoadSnapModes();

    WORD next = app.GetNextCommand();
    // After a shape the view's next idle release only clears this mode and
    // starts no handle drag.
    if (CViewPort* view = GetActiveView())
        view->SetReleaseMode(IsShapeDrawingCommand(id) ? 1 : 0);
    m_currentCommand = 0;

    if (flags & kEndAllFlags) {
        m_inputPointCount = 0;
        m_commands.clear();
        PushCommandRecord(0, 0);
    } else if (flags & kKeepRunningFlag) {
        m_inputPointCount = 0;
        if (!m_commands.empty()) {
            m_currentCommand = m_commands.back().commandId;
            m_commands.back().points.clear();
        }
        // The next run of the command starts its own undo step and
        // selection: what the finished run made is not journalled twice.
        m_startMark = m_nextEntityID;
        m_changedEntities.clear();
    } else if (flags & kResetBaseFlag) {
        if (!m_commands.empty()) {
            CCommandRecord& bottom = m_commands.front();
            bottom.commandId = 0;
            bottom.path.clear();
            bottom.points.clear();
        }
        m_inputPointCount = 0;
    } else {
        PopCommandRecord();
        if (m_commands.empty()) {
            PushCommandRecord(0, 0);
            m_inputPointCount = 0;
        } else {
            const CCommandRecord& top = m_commands.back();
            m_currentCommand = top.commandId;
            const int resumeFlags = top.flags;
            m_inputPointCount = int(top.points.size());
            if (m_currentCommand != 0) {
                const WORD resumed
                    = m_currentCommand == kMergeCommand ? kMergeContinuation : m_currentCommand;
                m_currentCommand = 0;
                app.StartCommand(*this, resumed, resumeFlags | kResumeStartFlag);
                // The start may have ended another command: read again. The
                // band and markers the nested start took off come back.
                if (!IsCursorInView())
                    SetFocusHold(0);
                CViewPort* view = GetActiveView();
                if (view && !IsCursorHidden()) {
                    view->TakeFocus();
                    app.UpdateCursor(m_currentCommand, 0);
                    if (m_inputPointCount > 0)
                        view->DrawRubberBand(m_currentCommand, view->GetCurrentPoint(), -1);
                    if (!ResumesWithoutMarkers(m_currentCommand))
                        DrawCommandPointMarkers();
                }
            }
        }
    }

    bool restart = false;
    if (sticky && frame.GetStickyCommand() != 0) {
        if (next == 0 && m_currentCommand == 0 && !(flags & kKeepBarStateFlag)) {
            next = frame.GetStickyCommand();
            restart = true;
        }
    } else if (!(flags & kKeepBarStateFlag)) {
        frame.ReleasePressedToolboxButton(kAllPressedButtons);
    }
    if (next == 0 && m_currentCommand == 0) {
        m_currentCommand = kIdleCommand;
        if (!frame.IsCmdBarSticky())
            frame.PressToolboxButton(kIdleCommand);
    }
    frame.ShowPrompt(m_currentCommand, nullptr);
    app.UpdateCursor(m_currentCommand, 0);
    if (CViewPort* view = GetActiveView()) {
        if (IsCursorInView()) {
            // The cursor was chosen for this command just above.
            const CPoint3D point = view->GetCurrentPoint();
            if (app.smartMousePriority.empty())
                view->SetCommandCursor(point);
        } else {
            // Ended with the mouse outside the drawing: the drawing cursor
            // comes back when the mouse does.
            SetFocusHold(0);
        }
        view->SetDragStartedFlag(0);
    }
    // The aerial window shows the whole drawing as the command left it, and
    // where the drawing window now is.
    frame.RefreshAerialView(*this);

    if (next != 0) {
        app.SetNextCommand(0);
        if (awaited && app.HasMacroRunWindow()) {
            // The waiting program takes the command itself.
            app.RunMacroProgramCommand(next);
            if (handOver)
                *handOver = 0;
            return;
        }
        if (!awaited) {
            const int code
                = restart ? (frame.IsCmdBarSticky() ? kStickyRestartCode : kFollowUpCode) : 0;
            frame.PostCommand(next, code);
        }
    }

    if (awaited) {
        const bool notifyNow = !handOver || (*handOver & kMacroHandOver);
        if (notifyNow) {
            if (handOver)
                *handOver = 0;
            if (app.HasMacroRunWindow())
                app.PostToMacroRunWindow(kMacroCommandEnded);
        } else {
            // The command about to start takes over the program's wait.
            *handOver = kMacroHandOver;
        }
    } else if (handOver) {
        *handOver = 0;
    }
    if (automation)
        m_automationDone = 1;
}

CommandInputState CurrentInputState(const CAppContext& app, CKrdDoc& doc)
{
    CommandInputState state;
    state.rectangleTwoPoint = app.GetRectangleTwoPoint();
    state.dimDirectionMode = app.GetDimDirectionMode();
    state.mirrorMode = app.GetMirrorMode();
    state.trimAreaMode = app.GetTrimAreaOnly() != 0;
    state.zoomStatic = app.zoomStatic;
    state.ellipticalArcStage = app.GetEllipticalArcStage();
    app.GetArrayCopies(&state.arrayCopiesX, &state.arrayCopiesY);
    state.extrudeVaryingScale = app.GetExtrudeVaryingScale();
    state.extrudeAlongCurve = app.GetExtrudeAlongCurve();
    state.referencePointCount = doc.GetHandlePoints()->count;
    doc.GetCommandFilePath(state.attributeText);
    // Tracing with the tablet, calibrating or under way.
    state.digitizerTracing = doc.GetTabletMode() != 0;
    if (const ProgramPointList* points = GetProgramPointList(&doc))
        state.macroPointCount = points->count;
    if (const AutomationPointBlock* block = GetAutomationPointBlock(&doc))
        state.automationPointCount = block->wanted;
    return state;
}
