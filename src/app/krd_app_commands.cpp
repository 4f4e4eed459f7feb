// CKrdApp's part in running commands: the start gate every command passes,
// the transfer of the running command's ribbon into the settings, and the
// mouse cursor of each command.
#include "app/krd_app.h"

#include "commands/dispatch/command_input_spec.h"
#include "commands/dispatch/command_ribbon.h"
#include "context/frame_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "entities/text_entity.h"
#include "geometry/type_codes.h"
#include "platform/cursor.h"
#include "platform/resources.h"
#include "platform/win_app.h"
#include "text/editing/text_input.h"
#include "text/text_block.h"
#include "ui/dialogs/hyperlink_dlg.h"
#include "ui/dialogs/ribbons/ribbon_factory.h"
#include "ui/dialogs/text_art_dlg.h"
#include "ui/dialogs/text_art_effect_dlgs.h"
#include "ui/framework/tip_page.h"

#include <algorithm>
#include <initializer_list>

namespace {

constexpr WORD kObjectSelectMode = 10000;
constexpr WORD kCancelCommand = 10070;
constexpr WORD kTextArt = 10110;
constexpr WORD kEllipticalArc = 10305;
constexpr WORD kTextArtCreate = 10838;
constexpr WORD kTextArtEdit = 10839;
constexpr WORD kShadowCommand = 10927;
constexpr WORD kCharacterSpacing = 10993;
constexpr WORD kProgramCommandStarted = 10369;

// Start flags.
constexpr int kOrdinaryStart = 0x0008; // ends the running command first
constexpr int kNestedStart = 0x0040; // runs above the running command
constexpr int kResumedNested = 0x0200; // comes back after a nested command
constexpr int kPlaceRibbonOnly = 0x0400;
constexpr int kMacroStart = 0x0800;
constexpr int kAutomationStart = 0x4000;
constexpr int kTypedStart = 0x8000;
constexpr int kResumeStart = 0x10000; // only the current id is set again

// What the ending call adds when the new command came from a bar button.
constexpr int kEndedFromBar = 0x0100;

// Source codes of the command message routed last.
constexpr int kFromAccelerator = 1;
constexpr int kFromBar = 2;
constexpr int kFromMacro = 4;
constexpr int kFromStickyRestart = 8;
constexpr int kFromTypedLine = 0x20;
constexpr int kFromAutomation = 0x80;

// The record's file path holds 255 characters and its terminator.
constexpr int kRecordPathSize = 256;

// Marks of the entities a text-on-lines command replaces.
constexpr BYTE kReplacedMark = 0x80;

bool IsOneOf(WORD id, std::initializer_list<WORD> ids)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Text Line-1, -2, -3, Text Fit-1, -2, Text Patch-1, -2.
bool TakesTextFromTextArt(WORD id)
{
    return IsOneOf(id, { 10456, 10457, 10464, 10465, 10466, 10468, 10469 });
}

// Ribbons of check boxes and choices: whatever they hold is stored and the
// command never waits for them (Rectangle, Round Box, the cookie cutter,
// Selection Mirror, Join Endpoints, Stretch, Trim Double Lines, the
// selected-objects-only ribbon, the 3-D views, Texture Fill, the extrusion).
bool StoresWithoutCheck(WORD id)
{
    return IsOneOf(id,
               { 10029, 11146, 10965, 10194, 10195, 10196, 10016, 10203, 10295, 10296, 10297, 10312,
                   10313, 10428, 10701, 15435 })
        || (id >= 10673 && id <= 10677);
}

// The Angle Away From commands show a refused angle's setting again but go
// on with it.
bool GoesOnAfterRefusal(WORD id)
{
    return id == 10096 || id == 10097;
}

// Ribbons that take typed input keep the focus when their command starts.
bool RibbonKeepsFocus(WORD id)
{
    return IsOneOf(id,
        { 10014, 10015, 10113, 10114, 10192, 10193, 10314, 10456, 10457, 10464, 10465, 10466, 10467,
            10468, 10469, 10470, 10472, 10838, 10839 });
}

// Balloon, Pullout, Text Art, Text Arc, Attribute: an automation start
// without interaction hands them the text content through the record.
bool TakesAutomationText(WORD id)
{
    return IsOneOf(id, { 10014, 10015, kTextArt, 10113, 10114 });
}

// Ribbon windows exist only where they can be seen.
BOOL RibbonWindowsAllowed()
{
    return GetFrameContext().IsFrameVisible();
}

// The command's tip balloon, the first time the command starts.
void ShowCommandTip(WORD id)
{
    ShowTip(int(id), 0, nullptr);
}

} // namespace

int CKrdApp::StartCommand(CKrdDoc& doc, WORD id, int flags)
{
    // A block outline measured for the last command is not this one's.
    SetTextBlockCacheCount(0);
    CFrameContext& frame = GetFrameContext();
    const int code = frame.GetLastCommandCode();
    if (m_splashWindow && code == kFromAccelerator)
        return 0;

    CViewPort* startView = doc.GetActiveView();
    const CPoint3D start = ViewPortOf(startView).GetCurrentPoint();

    if (code == kFromMacro)
        flags |= kMacroStart;
    else if (code == kFromTypedLine)
        flags |= kTypedStart;
    else if (code == kFromAutomation)
        flags |= kAutomationStart;
    WORD handOver = (flags & kMacroStart) ? WORD(kMacroStart) : WORD(0);
    const bool fromBar = code == kFromStickyRestart || code == kFromBar;

    // An ordinary start ends the running command: completed when it has
    // its points, else cancelled. The idle command with no points (no
    // selection box under way) is left running.
    const WORD cur = doc.GetCurrentCommand();
    if ((flags & kOrdinaryStart) && cur != 0
        && (cur != kObjectSelectMode || doc.GetInputPointCount() > 0) && doc.GetActiveView()) {
        CViewPort* view = doc.GetActiveView();
        WORD runId = cur;
        int needed = 0;
        WORD endFlags = 0;
        ReadCommandRibbon(doc, cur, &runId, &needed, -1, &endFlags, nullptr);
        if (doc.IsCursorHidden())
            view->RedrawAllAndFeedback();
        view->DrawRubberBand(cur, view->GetCurrentPoint(), -1);
        if (!fromBar)
            frame.SetStickyCommand(0);
        // Text typed on the drawing and not yet made an object goes with the
        // command: its letters, drawn over the drawing, go from the views.
        if (CTextInput* input = CTextInput::Find(&doc); input && input->IsTyping()) {
            input->DrawInViews(0);
            input->InvalidateInViews();
            input->EndTyping();
        }
        const int count = doc.GetInputPointCount();
        int ending = count >= needed && count > 0 ? endFlags : kOrdinaryStart;
        if (fromBar)
            ending |= kEndedFromBar;
        doc.ExecuteCommand(runId, WORD(ending), 0, &handOver);
    }

    // A sticky tool keeps its ribbon open between its runs; a command that
    // is not that tool gets its own ribbon, so the old one goes.
    const bool sticky = frame.IsCmdBarSticky() || frame.IsHotToolBarSticky();
    CCommandRibbon* held = doc.GetCommandRibbon();
    const bool hadRibbon = held != nullptr;
    const bool heldIsStarting = held && held->GetCommand() == FoldCommandId(id);
    if (cur != 0 && held && !(sticky && heldIsStarting)) {
        if (flags & kNestedStart)
            ReadCommandRibbon(doc, cur, nullptr, nullptr, 0, nullptr, nullptr);
        if (held->HasRibbonWindow())
            held->CloseRibbonWindow();
        doc.SetCommandRibbon(nullptr);
    }

    if (flags & kResumeStart)
        doc.SetCurrentCommand(id);
    else
        doc.BeginCommand(id, WORD(flags & 0xFFFF), handOver);
    // The program that posted the command stops waiting for it to start.
    if ((flags & kMacroStart) && HasMacroRunWindow())
        PostToMacroRunWindow(kProgramCommandStarted);

    // The restarted tool's ribbon stays open and nothing further happens.
    if (sticky && (heldIsStarting || (!hadRibbon && code == kFromStickyRestart)))
        return 1;

    const bool silentMacro = (flags & kMacroStart) && doc.GetSilentMode();
    bool placeOnly = false;
    if (!silentMacro) {
        frame.PressToolboxButton(id);
        placeOnly = (flags & kPlaceRibbonOnly) != 0;
    }

    bool skipToInteraction = false;
    bool toFocus = false;
    if (!placeOnly) {
        ApplyCommandParameters(doc, id, flags & 0xFFFF);
        if (silentMacro) {
            skipToInteraction = true;
        } else {
            if (flags & kAutomationStart) {
                ApplyAutomationParameters(doc, id);
                if (doc.GetAutomationInteraction() == 0) {
                    if (TakesAutomationText(id))
                        doc.SetCommandFilePath(GetTextContent().GetString());
                    skipToInteraction = true;
                } else if (id == kTextArt) {
                    doc.SetCommandFilePath(GetTextContent().GetString());
                }
            }
            if (!skipToInteraction) {
                const BOOL windowsAllowed = RibbonWindowsAllowed();
                id = FoldCommandId(id);
                OpenCommandRibbon(doc, id, flags, windowsAllowed);
            }
        }
    }

    if (!skipToInteraction) {
        // Place the ribbon: the tool boxes it covers stay on top of it.
        CCommandRibbon* ribbon = doc.GetCommandRibbon();
        if (ribbon && ribbon->HasRibbonWindow()) {
            ribbon->RefreshRibbonWindow();
            frame.RaiseToolboxesOver(ribbon->GetRibbonWindowRect());
        }
        toFocus = true;
    }
    // A command coming back after a nested one always gives the view the
    // focus; otherwise the ribbons that take typed input keep it.
    if (toFocus && ((flags & kResumedNested) || !RibbonKeepsFocus(id))) {
        if (CViewPort* view = doc.GetActiveView()) {
            view->TakeFocus();
            view->SetFocusLostFlag(0);
        }
    } else if (toFocus) {
        frame.FocusRibbon();
    }

    doc.SetAutomationInteraction(1);
    if (doc.IsCursorHidden() && doc.GetActiveView()) {
        doc.SetFocusHold(1);
        if (IsInteractiveCommand(doc.GetCurrentCommand(), doc.GetInputPointCount()))
            doc.GetActiveView()->SetCommandCursor(start);
    }
    // A command started by a key leaves the screen cursor on the drawing
    // cursor while its ribbon opens.
    CCommandRibbon* ribbon = doc.GetCommandRibbon();
    if (ribbon && ribbon->HasRibbonWindow() && code == kFromAccelerator && startView) {
        const WORD running = doc.GetCurrentCommand();
        doc.SetCurrentCommand(0);
        startView->MoveCursorToPoint(start);
        doc.SetCurrentCommand(running);
    }
    ApplySuppliedPoints(doc, id, flags & 0xFFFF);
    if (!(flags & kResumeStart))
        ShowCommandTip(id);
    return 1;
}

void CKrdApp::OnHyperlink()
{
    if (CKrdDoc* doc = GetCurrentDocument())
        RunHyperlinkDialog(*doc);
}

void CKrdApp::SetRibbonMaker(RibbonMaker maker)
{
    m_ribbonMaker = std::move(maker);
}

// The settings some commands reset when they start come first; then the
// command's ribbon is made with the main window as parent, recorded as the
// document's ribbon (its window's placement looks for it there), primed
// from the settings and, where ribbons can be seen, given its window.
void CKrdApp::OpenCommandRibbon(CKrdDoc& doc, WORD id, int flags, BOOL windowsAllowed)
{
    ResetStartSettings(doc, id, flags);
    // Text Art and Edit Text run their dialog instead of a ribbon, where
    // windows can be seen; coming back after a nested command (the redraw
    // an edit posts) does not open it again.
    if (id == kTextArtCreate || id == kTextArtEdit) {
        if (windowsAllowed && !(flags & (kResumeStart | kResumedNested)))
            RunTextArtStart(doc, id);
        return;
    }
    // Shadow and Character Spacing run theirs.
    if (id == kShadowCommand || id == kCharacterSpacing) {
        if (windowsAllowed && !(flags & (kResumeStart | kResumedNested)))
            id == kShadowCommand ? RunShadowStart(doc) : RunSpacingStart(doc);
        return;
    }
    std::unique_ptr<CCommandRibbon> made = m_ribbonMaker ? m_ribbonMaker(id, AfxGetMainWnd())
                                                         : CreateCommandRibbon(id, AfxGetMainWnd());
    if (!made)
        return;
    CCommandRibbon* ribbon = made.release();
    doc.SetCommandRibbon(ribbon);
    ribbon->LoadSettings(doc, flags);
    if (windowsAllowed && !ribbon->HasRibbonWindow())
        ribbon->CreateRibbonWindow();
}

void CKrdApp::ResetStartSettings(CKrdDoc& doc, WORD id, int flags)
{
    switch (id) {
    case 10229: // Zoom starts with the drawing size not kept.
        SetZoomStatic(0);
        break;
    case kEllipticalArc:
        SetEllipticalArcStage(0);
        break;
    case 10192: // Selection Scale afresh starts at 1.0, resumed it keeps its factors.
        if (!(flags & (kResumedNested | kMacroStart))) {
            SetScaleX(1.0f);
            SetScaleY(1.0f);
        }
        break;
    case 10016: // Trim Double Lines, Stretch, Parallel by Distance, Fillet, Round off
    case 10196:
    case 10323:
    case 10325:
    case 10629:
    case 10630:
        // "Selected objects only" means nothing without a selection.
        if (!doc.HasSelection())
            SetSelectOnly(0);
        break;
    case kTextArt:
        SetVerticalText(0);
        break;
    case 10113: // Text Arc and Text Contour lay out the text content.
    case 10472:
        doc.SetCommandFilePath(GetTextContent().GetString());
        break;
    default:
        break;
    }
}

int CKrdApp::ReadCommandRibbon(CKrdDoc& doc, WORD id, WORD* completionId, int* points, int query,
    WORD* completionFlags, int* mostPoints)
{
    if (GetFrameContext().IsDialogInitialising())
        return 0;
    id = FoldCommandId(id);
    int result = 1;
    if (CCommandRibbon* ribbon = doc.GetCommandRibbon(); ribbon && RibbonWindowsAllowed()) {
        // The text-on-lines commands take their text from the drawing, not
        // from the ribbon.
        if (!TakesTextFromTextArt(id) && ribbon->HasRibbonWindow()) {
            if (ribbon->ExchangeRibbon(TRUE) || StoresWithoutCheck(id)) {
                ribbon->StoreSettings(doc);
            } else {
                // The ribbon shows the last good values again and the
                // command waits (the Angle Away From commands go on).
                ribbon->LoadSettings(doc, -1);
                ribbon->ExchangeRibbon(FALSE);
                if (!GoesOnAfterRefusal(id))
                    result = 0;
            }
        }
        if (id == kEllipticalArc)
            SetEllipticalArcStage(0);
        if (TakesTextFromTextArt(id))
            TakeSelectedTextArt(doc);
    }
    if (completionId && points)
        GetCommandInputSpec(doc, id, completionId, points, query, completionFlags, mostPoints);
    return result;
}

void CKrdApp::SetCommandRibbonAngle(CKrdDoc& doc, double degrees)
{
    if (CCommandRibbon* ribbon = doc.GetCommandRibbon())
        ribbon->ShowAngle(degrees);
}

void CKrdApp::TakeSelectedTextArt(CKrdDoc& doc)
{
    if (!doc.HasSelection())
        return;
    const int e = doc.LockSelectionList()[1];
    CEntity* entity = doc.GetEntity(e);
    if (!entity || entity->GetTypeCode() != kTextArtType) {
        AfxMessageBox("Must Select a text entity first", MB_OK);
        GetFrameContext().PostCommand(kCancelCommand, 0);
        doc.UnlockSelectionList();
        return;
    }
    // The text art and its control lines make way for the laid-out text: a
    // text entity takes its members with it; a Text Art stored plain has
    // them after it, one for each unit of its line-thickness value.
    const double followers = entity->IsKindOf(RUNTIME_CLASS(CTextEntity))
        ? 0.0
        : std::clamp(double(entity->GetLineThickness()) + 0.05, 0.0,
            double(std::max(doc.GetNextEntityID() - e, 0)));
    const int last = e + int(followers);
    char text[kRecordPathSize];
    doc.GetEntityTextToBuffer(text, e, kRecordPathSize);
    doc.SetCommandFilePath(text);
    doc.OnSelectionChanged(2, nullptr);
    doc.DeselectAll(1);
    if (CViewPort* view = doc.GetActiveView())
        view->RedrawEntity(e);
    // Only this command's marks may decide what goes: marks another
    // command left behind are cleared first (the selection is already).
    doc.DeselectAll(kReplacedMark);
    for (int replaced = e; replaced <= last; ++replaced)
        doc.SetEntityFlags(replaced, BYTE(kReplacedMark | 1));
    doc.EraseReplacedEntities(BYTE(kReplacedMark | 1));
    doc.UnlockSelectionList();
}

void CKrdApp::GetCommandInputSpec(CKrdDoc& doc, WORD id, WORD* completionId, int* points, int query,
    WORD* completionFlags, int* mostPoints) const
{
    const CommandInputSpec spec = ::GetCommandInputSpec(id, query, CurrentInputState(*this, doc));
    if (completionId)
        *completionId = spec.completionId;
    if (points)
        *points = spec.points;
    if (completionFlags)
        *completionFlags = WORD(spec.flags);
    if (mostPoints)
        *mostPoints = spec.mostPoints;
}

void CKrdApp::UpdateCursor(WORD id, int force)
{
    const CFrameContext& frame = GetFrameContext();
    CursorQuery query;
    query.appActive = frame.IsAppActive();
    query.modal = frame.IsModal();
    CKrdDoc* doc = GetActiveDocument();
    query.hasDocument = doc != nullptr;
    query.cropMode = cropMode;
    query.macroRecording = IsMacroRecording();
    query.pointSelect = GetPointSelectMode() != 0;
    if (doc) {
        query.tracingState = doc->GetTabletMode();
        query.currentCommand = doc->GetCurrentCommand();
        query.inputPointCount = doc->GetInputPointCount();
        query.lastHitHandle = doc->GetLastHitRecord()->index;
        // The first selected entity is looked up only for the shapes that
        // turn with it (the shape is chosen several times a click).
        int first = 0;
        if (CursorReadsHandleBoxAngle(id) && doc->HasSelection() && doc->GetFirstSelectedId(&first))
            if (const CEntity* entity = doc->GetEntity(first))
                query.handleBoxAngle = entity->GetAngle();
        // Only crop mode asks where the screen cursor is (the shape is
        // chosen several times a click).
        if (const CViewPort* view = cropMode ? doc->GetActiveView() : nullptr)
            query.cursorInView = view->IsScreenCursorInWindow();
    }
    ApplyCursor(ChooseCommandCursor(id, force, query));
}

void CKrdApp::SetSizingCursorForAngle(double degrees)
{
    ApplyCursor(SizingCursorForAngle(degrees));
}

void CKrdApp::ApplyCursor(const CommandCursor& cursor)
{
    switch (cursor.kind) {
    case CommandCursor::kUnchanged:
        return;
    case CommandCursor::kHidden:
        SetCursor(nullptr);
        break;
    case CommandCursor::kStandard:
        SetCursor(LoadStandardCursor(cursor.id));
        break;
    case CommandCursor::kResource: {
        // A shape not drawn yet shows as the general drawing cursor rather
        // than as no pointer at all.
        HCURSOR shape = LoadCursor(cursor.id);
        if (!shape)
            shape = LoadCursor(kDrawingCursor);
        SetCursor(shape ? shape : LoadStandardCursor(IDC_ARROW));
        break;
    }
    }
    m_chosenCursor = cursor;
}
