// The drawing document's command table and the forms of its handlers. Each
// row is one entry of the document's command map; the rows are asked in
// order and the first whose kind and ids match answers alone.
#include "commands/dispatch/command_map.h"

#include "commands/dispatch/availability_rules.h"
#include "commands/dispatch/clip_art_command.h"
#include "commands/dispatch/colour_commands.h"
#include "commands/dispatch/completion_rows.h"
#include "commands/dispatch/digitizer_tracing.h"
#include "commands/dispatch/immediate_rows.h"
#include "commands/dispatch/merge_command.h"
#include "commands/dispatch/picture_commands.h"
#include "commands/dispatch/program_commands.h"
#include "commands/dispatch/selection_move_starters.h"
#include "commands/dispatch/snap_commands.h"
#include "commands/dispatch/solid_commands.h"
#include "commands/exec/exec_clipboard.h"
#include "commands/exec/krd_cmd_exec.h"
#include "context/app_context.h"
#include "context/attribute_popup.h"
#include "context/frame_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "exchange/import/kd_import.h"
#include "platform/cmd_target.h"
#include "platform/dialog_controls.h"
#include "platform/resources.h"
#include "platform/view_base.h"
#include "platform/win_app.h"
#include "platform/wnd.h"
#include "ui/dialogs/card/card_wizard.h"
#include "ui/dialogs/card/text_art_assistant.h"

#include <string>
#include <vector>

namespace {

using Form = DocHandlerForm;
using Kind = DocEntryKind;

// Start flags: the running command is ended first; the command runs on
// top of the running one, which resumes when it ends.
constexpr int kOrdinary = 0x0008;
constexpr int kNested = 0x0040;
// The immediate phase of CKrdDoc::ExecuteCommand.
constexpr WORD kImmediate = 0x2000;
// Whether the rubber band or the run follows a refused start.
constexpr bool kOnAcceptance = false;
constexpr bool kRegardless = true;
constexpr WORD kOptionsCommand = 10300;
constexpr WORD kPasteCommand = 57637;
// ExecuteCommand: the command ends without making anything.
constexpr WORD kEndOnly = 0x0004;
constexpr UINT kStartupProgramCommand = 11999;
// A program menu item's program path is its string at id + 9500.
constexpr UINT kProgramPathString = 9500;

// What the handlers that are not built yet wait for.
constexpr const char* kWaitsForColours = "colour and fill commands (colour dialogs, palette)";
constexpr const char* kWaitsForPictures = "clipboard, picture insertion and image export";
constexpr const char* kWaitsForFileCommands = "file, program and window commands of the document";
constexpr const char* kWaitsForTransforms = "selection move, duplicate and transform handlers";
constexpr const char* kWaitsForOptionLists = "drop-down option lists and attribute popups";
constexpr const char* kWaitsForGrouping = "selection, grouping and item services";
constexpr const char* kWaitsForUndoLists = "the undo and redo history windows";
constexpr const char* kWaitsForOptionPages = "the pages of the Options sheet (dialogs)";
constexpr const char* kWaitsForTextureDialog = "the texture dialog (its handler does nothing)";
constexpr const char* kWaitsForTools = "tool, program and window command handlers";
constexpr const char* kWaitsForScripting = "scripting and automation";
constexpr const char* kWaitsForMail = "mail sending (application shell)";
constexpr const char* kWaitsForAvailability = "command availability rules";
constexpr const char* kWaitsForFurtherRules = "the update rules of the further command handlers";

template <void (CKrdDoc::*fn)()> BOOL Call(CKrdDoc& document, UINT, void*)
{
    (document.*fn)();
    return TRUE;
}

BOOL DoNothing(CKrdDoc&, UINT, void*)
{
    return TRUE;
}

// Line Style and Line Width pop up the main window's Line Type and Line Width
// menus by their button.
BOOL OnAttributePopup(CKrdDoc&, UINT id, void*)
{
    if (CWnd* main = AfxGetMainWnd(); main && main->GetSafeHwnd())
        main->SendMessage(kAttributePopupMessage, WPARAM(id), 0);
    return TRUE;
}

// Wizard...: the greeting card and certificate wizard on the drawing.
BOOL RunWizard(CKrdDoc& document, UINT, void*)
{
    card::RunWizardCommand(document);
    return TRUE;
}

// Text Art Design Assistant...: its pages, then the Text Art they describe.
BOOL RunTextArtAssistant(CKrdDoc& document, UINT, void*)
{
    card::RunTextArtAssistant(document);
    return TRUE;
}

// Commands that only show a dialog: the windows answer them.
BOOL RunDialogCommand(CKrdDoc& document, UINT id, void*)
{
    GetAppContext().RunDialogCommand(document, WORD(id));
    return TRUE;
}

// Cookie cutter and Wrap around grid: with a selection they start with the
// selection's picture in every view, which follows the cursor while the
// "DragBitmap" option is on.
BOOL StartWithDragImages(CKrdDoc& document, UINT id, void*)
{
    if (!document.HasSelection())
        return TRUE;
    // Before the start, which shows the first band: it is drawn and taken
    // away with the same picture.
    if (GetAppContext().GetDragBitmap())
        for (CViewPort* view : document.GetViews())
            view->BuildSelectionImage();
    if (!GetAppContext().StartCommand(document, WORD(id), kOrdinary))
        return TRUE;
    // The band is shown at once where the cursor is: the first move takes it
    // away from there.
    if (CViewPort* view = document.GetActiveView())
        view->DrawRubberBand(WORD(id), view->GetCurrentPoint(), -1);
    return TRUE;
}

// Drawing Info and What's New: over the running command, which resumes
// after it.
BOOL OnInformationDialog(CKrdDoc& document, UINT id, void*)
{
    if (!GetAppContext().StartCommand(document, WORD(id), kNested))
        return TRUE;
    GetAppContext().RunDialogCommand(document, WORD(id));
    for (CViewPort* view : document.GetViews())
        view->RedrawAllAndFeedback();
    document.ExecuteCommand(WORD(id), kImmediate);
    return TRUE;
}

constexpr DocCommandRow Row(Form form, UINT first, UINT last, int flag, WORD runId = 0)
{
    DocCommandRow row;
    row.firstId = first;
    row.lastId = last;
    row.form = form;
    row.startFlag = flag;
    row.runId = runId;
    return row;
}

constexpr DocCommandRow Start(UINT id, int flag)
{
    return Row(Form::Start, id, id, flag);
}
// A range whose handler starts the id it is given.
constexpr DocCommandRow Start(UINT first, UINT last, int flag)
{
    return Row(Form::Start, first, last, flag);
}
constexpr DocCommandRow StartRun(UINT id, int flag, WORD runId = 0)
{
    return Row(Form::StartRun, id, id, flag, runId);
}
constexpr DocCommandRow StartRunPage(UINT id, int flag, WORD runId = 0)
{
    return Row(Form::StartRunPage, id, id, flag, runId);
}
constexpr DocCommandRow SelectionStart(UINT id, int flag)
{
    return Row(Form::SelectionStart, id, id, flag);
}
constexpr DocCommandRow SelectionPreview(UINT id, bool regardless)
{
    DocCommandRow row = Row(Form::SelectionPreview, id, id, kOrdinary);
    row.regardless = regardless;
    return row;
}
constexpr DocCommandRow StartPreview(UINT id, bool regardless)
{
    DocCommandRow row = Row(Form::StartPreview, id, id, kOrdinary);
    row.regardless = regardless;
    return row;
}
constexpr DocCommandRow OptionsRun(UINT id, int flag, bool regardless)
{
    DocCommandRow row = Row(Form::OptionsRun, id, id, flag);
    row.regardless = regardless;
    return row;
}
constexpr DocCommandRow CountedRun(UINT id)
{
    return Row(Form::CountedRun, id, id, kOrdinary);
}
constexpr DocCommandRow CountedStart(UINT id)
{
    return Row(Form::CountedStart, id, id, kOrdinary);
}
constexpr DocCommandRow SelectionRun(UINT id)
{
    return Row(Form::SelectionRun, id, id, kOrdinary);
}
// `page`: index of the application's Options page number.
constexpr DocCommandRow OptionsPage(UINT id, int page)
{
    DocCommandRow row = Row(Form::OptionsPage, id, id, 0);
    row.optionPage = page;
    return row;
}
// A row whose handler is built while the work its command leads to is not:
// its items show greyed until that work is built.
constexpr DocCommandRow WorkWaits(DocCommandRow row, const char* waitsFor)
{
    row.workWaitsFor = waitsFor;
    return row;
}
constexpr DocCommandRow SnapToggle(UINT id)
{
    DocCommandRow row = Row(Form::SnapToggle, id, id, 0);
    row.handler = &OnSnapModeToggle;
    row.handlerName = "ToggleSnapMode";
    return row;
}
constexpr DocCommandRow Handler(UINT id, DocRowHandler handler, const char* name)
{
    DocCommandRow row = Row(Form::Handler, id, id, 0);
    row.handler = handler;
    row.handlerName = name;
    return row;
}
// A command with result whose handler is built: FALSE passes the id on.
constexpr DocCommandRow HandlerResult(
    UINT first, UINT last, DocRowHandler handler, const char* name)
{
    DocCommandRow row = Handler(first, handler, name);
    row.kind = Kind::CommandWithResult;
    row.lastId = last;
    return row;
}
constexpr DocCommandRow Refused(UINT id, const char* name, const char* waitsFor)
{
    DocCommandRow row = Row(Form::Handler, id, id, 0);
    row.handlerName = name;
    row.waitsFor = waitsFor;
    return row;
}
constexpr DocCommandRow RefusedResult(UINT first, UINT last, const char* name, const char* waitsFor)
{
    DocCommandRow row = Refused(first, name, waitsFor);
    row.kind = Kind::CommandWithResult;
    row.lastId = last;
    return row;
}
constexpr DocCommandRow Update(UINT first, UINT last, const char* rule, const char* waitsFor)
{
    DocCommandRow row = Row(Form::UpdateRule, first, last, 0);
    row.kind = Kind::Update;
    row.handlerName = rule;
    row.waitsFor = waitsFor;
    return row;
}
constexpr DocCommandRow Update(UINT id, const char* rule, const char* waitsFor)
{
    return Update(id, id, rule, waitsFor);
}
// An update entry whose rule is built, for one id or a range.
constexpr DocCommandRow UpdateWith(UINT first, UINT last, DocRowHandler handler, const char* rule)
{
    DocCommandRow row = Row(Form::UpdateRule, first, last, 0);
    row.kind = Kind::Update;
    row.handler = handler;
    row.handlerName = rule;
    return row;
}
constexpr DocCommandRow UpdateWith(UINT id, DocRowHandler handler, const char* rule)
{
    return UpdateWith(id, id, handler, rule);
}
// A snap command that acts at the current point or at the next click.
constexpr DocCommandRow SnapCommand(UINT id)
{
    return Handler(id, &OnSnapCommand, "OnSnapCommand");
}
constexpr DocCommandRow LayerComboSelEnd(UINT id, DocRowHandler handler, const char* name)
{
    DocCommandRow row = Handler(id, handler, name);
    row.kind = Kind::LayerComboSelEnd;
    return row;
}

BOOL OnPaste(CKrdDoc& document, UINT, void*);
BOOL OnSaveImage(CKrdDoc& document, UINT id, void*);
BOOL RunOnSelectedText(CKrdDoc& document, UINT id, void*);
BOOL OnExit(CKrdDoc& document, UINT, void*);
BOOL OnClose(CKrdDoc& document, UINT, void*);
BOOL OnRunProgramMenuItem(CKrdDoc& document, UINT id, void*);

// Every entry of the document's command map, in lookup order. Names after
// the rows are the commands' tooltips.
constexpr DocCommandRow kRows[] = {
    // Starters of the commands that collect points; the nested ones (0x40) run on top of the
    // running command.
    Start(10016, kOrdinary), // Trim Double Lines
    Start(10018, kOrdinary), // Arrow
    Start(10021, kOrdinary), // Pointmark
    Start(10025, kOrdinary), // Line
    Start(10026, kOrdinary), // Curve
    Start(10028, kOrdinary), // Bezier Curve
    Start(10029, kOrdinary), // Rectangle
    Start(10030, kOrdinary), // Circle
    Start(10045, kOrdinary), // Hatch
    Start(10046, kOrdinary), // Hatch Line
    Start(10047, kOrdinary), // Hatch Fill
    Start(10052, kOrdinary), // Segment
    Start(10068, kOrdinary), // Arc
    Start(10074, kOrdinary), // Circle-2
    Start(10075, kOrdinary), // Circle-3
    Start(10076, kOrdinary), // Arc-3
    Start(10077, kOrdinary), // Polygon
    Start(10078, kOrdinary), // Polygon-2
    Start(10086, kOrdinary), // Bearing
    Start(10120, kOrdinary), // Dimension
    Start(10121, kOrdinary), // Dimension Angle
    Start(10151, kOrdinary), // Connector
    Start(10153, kOrdinary), // Dimension
    Start(10155, kOrdinary), // Trim
    Start(10156, kOrdinary), // Trim Two Lines
    Start(10195, kOrdinary), // Join Endpoints
    Start(10196, kOrdinary), // Stretch
    Start(10200, kOrdinary), // Circle/Ellipse
    Start(10201, kOrdinary), // Circle Tangent
    Start(10202, kOrdinary), // Circle Tangent to 3 Lines
    Start(10203, kOrdinary), // Perpendicular-1
    Start(10204, kOrdinary), // Perpendicular-2
    Start(10211, kOrdinary), // Ortho Line
    Start(10219, kOrdinary), // Arc-2
    Start(10220, kOrdinary), // Arc-4
    Start(10221, kOrdinary), // Arc-5
    Start(10295, kOrdinary), // Tangent to a Circle
    Start(10296, kOrdinary), // Tangent from a Circle
    Start(10297, kOrdinary), // Tangent between Circles
    Start(10298, kOrdinary), // Sketch
    Start(10302, kOrdinary), // Combine Lines
    Start(10303, kOrdinary), // Quarter Circle
    Start(10304, kOrdinary), // Semi-Circle
    Start(10305, kOrdinary), // Elliptical Arc
    Start(10311, kOrdinary), // Arc-6
    Start(10312, kOrdinary), // Section Cutoff
    Start(10313, kOrdinary), // Section Delete
    Start(10323, kOrdinary), // Parallel by Distance
    Start(10324, kOrdinary), // Chamfer
    Start(10325, kOrdinary), // Fillet
    Start(10328, kOrdinary), // Parallel
    Start(10337, kOrdinary), // Point Move
    Start(10342, kOrdinary), // Selection Move
    Start(10373, kOrdinary), // Set a beginning point
    Start(10393, kOrdinary), // Tickmark
    Start(10424, kOrdinary), // Trim between Two Lines
    Start(10428, kOrdinary), // Extend
    Start(10456, kOrdinary), // Text Line-1
    Start(10457, kOrdinary), // Text Line-2
    Start(10464, kOrdinary), // Text Line-3
    Start(10465, kOrdinary), // Text Fit-1
    Start(10466, kOrdinary), // Text Fit-2
    Start(10468, kOrdinary), // Text Patch-1
    Start(10469, kOrdinary), // Text Patch-2
    Start(10471, kOrdinary), // Shadow
    Start(10473, kOrdinary), // Weld Two
    Start(10479, kOrdinary), // Solid Fill
    Start(10480, kOrdinary), // Gradient Fill
    Start(10481, kOrdinary), // Pattern Fill
    Start(10482, kOrdinary), // Wireframe 3D Effect
    Start(10483, kOrdinary), // Solid 3D Effect
    Start(10484, kOrdinary), // Gradient 3D Effect
    Start(10485, kOrdinary), // Auto Trace
    Start(10520, kOrdinary), // Bezier Curve
    Start(10531, kOrdinary), // Text Fit
    Start(10671, kOrdinary), // Weld Group
    Start(10673, kOrdinary), // Box
    Start(10674, kOrdinary), // Cone
    Start(10675, kOrdinary), // Cylinder
    Start(10676, kOrdinary), // Sphere
    Start(10677, kOrdinary), // Hemisphere
    Start(10678, kOrdinary), // Donut
    Start(10679, kOrdinary),
    Start(10701, kOrdinary), // Texture Fill
    Start(10729, kOrdinary), // Star
    Start(10730, kOrdinary), // Lightning bolt
    Start(10731, kOrdinary), // Moon
    Start(10732, kOrdinary), // Sun
    Start(10752, kOrdinary), // Cloud
    Start(10753, kOrdinary), // 4 Point Star
    Start(10760, kOrdinary), // Text Box
    Start(10838, 10839, kOrdinary), // Text Art, Edit Text
    Start(10927, kOrdinary), // Shadow
    Start(10956, kOrdinary), // Heart
    Start(10957, kOrdinary), // Face
    Start(10993, kOrdinary), // Character Spacing
    Start(10998, kOrdinary), // Smart Sketch
    Start(11146, kOrdinary), // Round Box
    Start(11195, kOrdinary), // Clock
    Start(11206, kOrdinary), // Fit to shape
    Start(15420, kOrdinary), // Text Fit
    Start(10022, kNested),
    Start(10032, kNested),
    Start(10038, kNested), // Zoom In
    Start(10039, kNested), // Zoom Out
    Start(10041, kNested), // Pan
    Start(10061, kNested),
    Start(10080, kNested), // Zoom Window
    Start(10085, kNested),
    Start(10127, kNested), // Origin
    Start(10137, kNested), // Units
    Start(10229, kNested), // Zoom
    Start(10319, kNested),
    Start(10329, kNested),
    Start(10338, kNested), // Same Color As
    Start(10591, kNested),
    Start(10592, kNested),
    Start(10593, kNested),
    Start(10594, kNested),
    Start(10595, kNested),
    Start(10596, kNested),
    Start(10940, kNested), // Zoom
    Start(10944, kNested), // Zoom Window
    Start(11215, kNested), // Edit Child

    // Starters that run the command at once when it is accepted.
    StartRun(10050, kOrdinary), // Selection Ortho
    StartRun(10064, kOrdinary), // Curve to Line
    StartRun(10065, kOrdinary), // Line to Curve
    StartRun(10066, kOrdinary), // Import HPGL
    StartRun(10067, kOrdinary), // Break Line
    StartRun(10079, kOrdinary), // Smooth Line
    StartRun(10083, kOrdinary), // Export WPG
    StartRun(10111, kOrdinary), // Erase
    StartRun(10115, kOrdinary), // Import DWG
    StartRun(10116, kOrdinary), // Export DWG
    StartRun(10126, kOrdinary), // Export Metafile
    StartRun(10197, kOrdinary), // Shortcut Keys...
    StartRun(10218, kOrdinary), // Customize Menu...
    StartRun(10301, kOrdinary), // Shortcut Keys for Files...
    StartRun(10310, kOrdinary), // Customize Toolbars...
    StartRun(10320, kOrdinary), // Material List
    StartRun(10331, kOrdinary), // Export DXF
    StartRun(10332, kOrdinary), // Import DXF
    StartRun(10335, kOrdinary), // View Open...
    StartRun(10336, kOrdinary), // View Save...
    StartRun(10340, kOrdinary), // Import Metafile
    StartRun(10354, kOrdinary), // Import XY
    StartRun(10355, kOrdinary), // Export IGES
    StartRun(10359, kOrdinary), // Import IGES
    StartRun(10371, kOrdinary), // Erase Last
    StartRun(10472, kOrdinary), // Text Contour
    StartRun(57639, kOrdinary), // Paste Special
    StartRun(10004, kOrdinary, 57634), // Copy
    StartRun(57634, kOrdinary), // Copy
    StartRun(10005, kOrdinary, 57635), // Cut
    StartRun(57635, kOrdinary), // Cut
    StartRun(10007, kOrdinary, 57643), // Undo
    StartRun(57643, kOrdinary), // Undo
    StartRun(10008, kOrdinary, 57644), // Redo
    StartRun(57644, kOrdinary), // Redo
    StartRun(11153, kOrdinary, 10207), // Image file: the image export of the selection
    StartRun(10040, kNested), // Redraw
    StartRun(10054, kNested), // Zoom In
    StartRun(10055, kNested), // Zoom Out
    StartRun(10063, kNested), // Fit to Window
    StartRun(10081, kNested), // Zoom Previous
    StartRun(10089, kNested), // Fit Paper to Window
    StartRun(10090, kNested), // Fit Paper to All Windows
    StartRun(10106, kNested), // Refresh
    StartRun(10152, kNested), // Size & Position
    StartRun(10210, kNested), // Crosshair
    StartRun(10214, kNested),
    StartRun(10350, kNested), // Regenerate All Views
    StartRun(10384, kNested), // Fit to All Windows
    StartRun(11218, kNested), // Explode
    StartRun(10700, kNested, 10040), // runs Redraw

    // Colour, outline and page commands: start and run, the run only when the start is accepted.
    StartRunPage(10053, kNested),
    StartRunPage(10407, kNested), // Change Color
    StartRunPage(10410, kNested), // Change Outline Color
    StartRunPage(10533, kNested), // Left Page
    StartRunPage(10534, kNested), // Right Page
    StartRunPage(10535, kNested), // Top Page
    StartRunPage(10536, kNested), // Bottom Page
    StartRunPage(10548, kNested), // Front Page
    StartRunPage(10549, kNested), // Inside Page
    StartRunPage(10550, kNested), // Back Page
    StartRunPage(10524, kNested, 64409), // Gradient Fill: runs the fill-effects command
    StartRunPage(10062, kOrdinary),

    // Starters that need a selection.
    SelectionStart(10108, kOrdinary), // Select Fit
    SelectionStart(10109, kOrdinary), // Select Patch
    SelectionStart(10192, kOrdinary), // Selection Scale
    SelectionStart(10193, kOrdinary), // Selection Zoom
    SelectionStart(10194, kOrdinary), // Selection Mirror
    SelectionStart(10344, kOrdinary),
    SelectionStart(10487, kOrdinary), // Resize
    SelectionStart(10488, kOrdinary), // Resize
    SelectionStart(10489, kOrdinary), // Resize
    SelectionStart(10490, kOrdinary), // Resize
    SelectionStart(10491, kOrdinary), // Resize
    SelectionStart(10492, kOrdinary), // Resize
    SelectionStart(10493, kOrdinary), // Resize
    SelectionStart(10494, kOrdinary), // Resize
    SelectionStart(10495, kOrdinary), // Resize
    SelectionStart(10496, kOrdinary), // Resize
    SelectionStart(10497, kOrdinary), // Resize
    SelectionStart(10498, kOrdinary), // Resize
    SelectionStart(10499, kOrdinary), // Resize
    SelectionStart(10500, kOrdinary), // Resize
    SelectionStart(10501, kOrdinary), // Resize
    SelectionStart(10502, kOrdinary), // Resize
    SelectionStart(10543, kOrdinary), // Align Left
    SelectionStart(10544, kOrdinary), // Align Center
    SelectionStart(10545, kOrdinary), // Align Right
    SelectionStart(15435, kOrdinary),
    SelectionStart(10166, kNested), // Set Selection Handles

    // Starters that need a selection and show the first rubber band: on acceptance, then
    // regardless.
    SelectionPreview(10160, kOnAcceptance),
    SelectionPreview(10382, kOnAcceptance),
    SelectionPreview(10503, kOnAcceptance), // Slant
    SelectionPreview(10504, kOnAcceptance), // Slant
    SelectionPreview(10505, kOnAcceptance), // Slant
    SelectionPreview(10506, kOnAcceptance), // Slant
    SelectionPreview(10507, kOnAcceptance), // rotate by handle
    SelectionPreview(10508, kOnAcceptance), // rotate by handle
    SelectionPreview(10509, kOnAcceptance), // rotate by handle
    SelectionPreview(10510, kOnAcceptance), // rotate by handle
    SelectionPreview(10902, kOnAcceptance), // resize by handle
    SelectionPreview(10903, kOnAcceptance), // resize by handle
    SelectionPreview(10907, kOnAcceptance), // resize by handle
    SelectionPreview(10908, kOnAcceptance), // resize by handle
    SelectionPreview(10909, kOnAcceptance), // resize by handle
    SelectionPreview(10910, kOnAcceptance), // resize by handle
    SelectionPreview(10932, kRegardless), // Mirror right
    SelectionPreview(10933, kRegardless), // Mirror left
    SelectionPreview(10934, kRegardless), // Mirror down
    SelectionPreview(10935, kRegardless), // Mirror up
    SelectionPreview(10936, kRegardless), // Flip right
    SelectionPreview(10937, kRegardless), // Flip left
    SelectionPreview(10938, kRegardless), // Flip down
    SelectionPreview(10939, kRegardless), // Flip up
    SelectionPreview(10996, kRegardless), // Pulse
    SelectionPreview(10997, kRegardless), // Film

    // Starters that show the first rubber band.
    StartPreview(10113, kOnAcceptance), // Text Arc
    StartPreview(10114, kOnAcceptance), // Attribute
    StartPreview(10314, kOnAcceptance), // Text Block
    StartPreview(10306, kRegardless), // Circle-4

    // Options and alignment: start and run, on acceptance or regardless.
    OptionsRun(10300, kNested, kOnAcceptance), // Options...
    OptionsRun(10761, kNested, kOnAcceptance), // Align & Distribute
    OptionsRun(10762, kNested, kOnAcceptance),
    OptionsRun(10763, kNested, kOnAcceptance), // Align Center
    OptionsRun(10764, kNested, kOnAcceptance), // Align Right
    OptionsRun(10765, kNested, kOnAcceptance), // Distribute Vertical
    OptionsRun(10766, kNested, kOnAcceptance), // Align Top
    OptionsRun(10767, kNested, kOnAcceptance), // Align Center
    OptionsRun(10768, kNested, kOnAcceptance), // Align Bottom
    OptionsRun(10769, kNested, kOnAcceptance), // Distribute Horizontal
    OptionsRun(10000, kOrdinary, kRegardless), // Object Select Mode
    OptionsRun(10002, kNested, kRegardless), // Point Select Mode
    OptionsRun(10378, kNested, kRegardless), // Enable/Disable Polar Coordinate

    // Start and run only with an entity in the drawing, or only with a selection.
    CountedRun(10082), // Select Previous
    CountedRun(10133), // Select All
    SelectionRun(10188), // Group Explode
    SelectionRun(10190), // Group Define
    SelectionRun(10437), // Explode Selected Objects
    SelectionRun(10438), // Vector Convert

    // Open the Options sheet on the page the application numbered for the command.
    WorkWaits(OptionsPage(10011, 3), kWaitsForOptionPages), // Layer Options...
    WorkWaits(OptionsPage(10213, 2), kWaitsForOptionPages), // Snap Grid Size...
    OptionsPage(10318, 8), // Drawing Options...
    OptionsPage(10708, 9),

    // Snap-mode toggles.
    SnapToggle(15425), // Linesnap/Edge
    SnapToggle(15426), // Corner
    SnapToggle(15427), // Center
    SnapToggle(15428), // Angle
    SnapToggle(15429), // Tangent
    SnapToggle(15431), // Horizontal
    SnapToggle(15432), // Vertical
    SnapToggle(15433), // Diagonal
    SnapToggle(15437), // Center Align
    SnapToggle(15439), // Angle 0
    SnapToggle(15440), // Angle 15
    SnapToggle(15441), // Angle 30
    SnapToggle(15442), // Angle 45
    SnapToggle(15443), // Angle 60
    SnapToggle(15444), // Angle 75
    SnapToggle(15445), // Angle 90
    SnapToggle(15446), // Midpoint
    SnapCommand(10071), // Gravity
    SnapCommand(10072), // Line Snap
    Handler(10212, &OnSnapGrid, "OnSnapGrid"), // Snap Grid
    SnapCommand(10315), // Center of Gravity
    SnapCommand(15438), // Midpoint

    // Layers, and the Enter, Esc and focus keys.
    Handler(6045, &Call<&CKrdDoc::OnChangeLayer>, "OnChangeLayer"), // Change layer
    Handler(10031, &Call<&CKrdDoc::OnCloseLayerDialog>, "OnCloseLayerDialog"),
    Handler(10073, &Call<&CKrdDoc::OnFinishCommand>, "OnFinishCommand"), // Enter
    Handler(10070, &Call<&CKrdDoc::OnCancelCommand>, "OnCancelCommand"), // Esc
    Handler(10205, &Call<&CKrdDoc::OnCycleFocus>, "OnCycleFocus"), // Shift+F6
    Handler(10206, &Call<&CKrdDoc::OnFocusCoordinateBar>, "OnFocusCoordinateBar"), // Space, F6
    Handler(10389, &Call<&CKrdDoc::OnRestoreLayerCombo>, "OnRestoreLayerCombo"),
    Handler(10391, &Call<&CKrdDoc::OnLeaveLayerCombo>,
        "OnLeaveLayerCombo"), // Esc in the layer combo box

    // Colour and fill commands.
    Handler(10044, &OnColourCommand, "OnApplyColor"), // Color Apply to Selection
    Handler(10023, &OnColourCommand, "OnCustomColor"), // Custom Color...
    Handler(10036, &OnColourCommand, "OnCustomEntityColor"), // Custom Color...
    Handler(10538, &OnColourCommand, "OnCustomBrushColor"), // Custom Color...
    Handler(10539, &OnColourCommand, "OnCustomFillColor"), // Custom Color...
    Handler(10540, &OnColourCommand, "OnCustomPenColor"), // Custom Color...
    RefusedResult(
        10230, 10293, "OnPaletteColor", kWaitsForColours), // Select color: the palette cells
    Handler(10522, &OnColourCommand, "OnNoFillButton"), // No Fill
    Handler(10523, &OnColourCommand, "OnSolidFillButton"), // Solid Fill
    Handler(10525, &OnColourCommand, "OnPatternFillButton"), // Pattern Fill
    Handler(10537, &OnColourCommand, "OnNoLine"), // No Line
    Handler(10916, &OnColourCommand, "OnNoFill"), // No Fill
    Handler(10917, &OnColourCommand, "OnSolidFill"), // Solid Fill
    Handler(15436, &DoNothing, "OnFillEffects"), // Fill Effects: does nothing

    // Clipboard, picture insertion and image export.
    Handler(10006, OnPaste, "OnPaste"), // Paste
    Handler(57637, OnPaste, "OnPaste"), // Paste
    Handler(10208, OnSaveImage, "OnSaveBitmap"), // Save Bitmap...
    Handler(10209, &OnLoadBitmap, "OnLoadBitmap"), // Load Bitmap...
    Handler(10855, &OnInsertPicture, "OnInsertPicture"), // Insert picture
    Handler(10856, &OnInsertClipArt, "OnInsertClipArt"), // Insert Clip Art
    Handler(10905, OnSaveImage, "OnSaveJpeg"), // Save as JPEG

    // File, program and window commands. A program menu item that is not handled passes on; the
    // executable entry after it on the same ids is never asked.
    Refused(57610, "OnUpdateFile", kWaitsForFileCommands), // Update File
    Handler(57665, &OnExit, "OnExit"), // Exit
    Handler(10043, &OnMerge, "OnMerge"), // Merge...
    Handler(10132, &OnMerge, "OnMerge"), // Merge...
    Refused(10037, "OnReopenWorkFile", kWaitsForFileCommands), // reopen from the working path
    Handler(10017, &OnPrint, "OnPrint"), // Print...
    Handler(10042, &OnInformationDialog, "OnDrawingInfo"), // Drawing Info...
    Handler(57672, &OnInformationDialog, "OnWhatsNew"), // New features
    Handler(10123, &OnRunPlexscript, "OnRunProgram"), // Run Plexscript...
    Handler(10124, &OnRunPlexscript, "OnRunProgram"), // Macro Execute...
    Handler(10125, &OnStopProgram, "OnStopProgram"), // Stop
    Handler(10187, &OnStopProgram, "OnStopProgram"), // Stop Plexscript
    Handler(10362, &OnMacroRecord, "OnMacroRecord"), // Macro Record...
    Handler(10366, &OnMacroRecordingState, "OnPauseRecording"), // Pause Recording
    Handler(10365, &OnMacroRecordingState, "OnContinueRecording"), // Continue Recording
    Handler(10363, &OnMacroRecordingState, "OnStopRecording"), // Stop Recording
    HandlerResult(
        11500, 11999, &OnRunProgramMenuItem, "OnRunProgramMenuItem"), // program menu items
    RefusedResult(
        11500, 11999, "OnRunExecutableMenuItem", kWaitsForFileCommands), // executable menu items
    RefusedResult(12000, 12499, "OnSymbolMenuItem", kWaitsForFileCommands), // symbol menu items
    Handler(25000, &OnFileCommand, "OnFileMacroCommand"), // a file bound to a key or menu item
    Handler(25500, &OnFileCommand, "OnFileExecutableCommand"),
    Handler(26500, &OnFileCommand, "OnFileSymbolCommand"),
    Handler(10415, &OnCustomize, "OnCustomize"), // Customize...
    Handler(10600, &OnDigitizerTracing, "OnDigitizerTracing"), // Digitizer Tracing Mode
    Handler(10970, &OnPaperBoundary, "OnPaperBoundary"), // Paper Boundary
    RefusedResult(11172, 11183, "OnArrowHead", kWaitsForFileCommands), // arrow heads

    // Snap commands.
    SnapCommand(10163), // Intersect-1
    SnapCommand(10164), // Intersect-2
    Handler(10222, &OnDisableSnapMode, "OnDisableSnapMode"), // Disable Snap Mode
    SnapCommand(10374), // Gravity Move
    SnapCommand(10375), // Linesnap Move
    SnapCommand(10376), // Intersect-1 Move
    SnapCommand(10377), // Intersect-2 Move
    SnapCommand(10379), // Midpoint Move
    SnapCommand(10380), // Center of Gravity Move
    Handler(15447, &OnClearSnapModes, "OnClearSnapModes"), // Clear

    // Selection moves, duplicates and transforms.
    Handler(10134, &OnArrayStart, "OnArrayStart"), // Circular Array
    Handler(10392, &OnArrayStart, "OnArrayStart"), // Array
    Handler(10167, &OnDuplicateStart, "OnDuplicateStart"), // Duplicate
    Handler(10168, &OnDuplicateStart, "OnDuplicateStart"), // Duplicate
    Handler(10169, &OnSelectionMoveStart, "OnSelectionMoveStart"), // Selection Move
    Handler(10170, &OnSelectionMoveStart, "OnSelectionMoveStart"), // Selection Move
    Handler(10341, &OnDragCopyStart, "OnDragCopyStart"),
    Handler(10171, &OnRotateStart, "OnRotateStart"), // Rotate
    Handler(10185, &OnFreehandRotateStart, "OnFreehandRotateStart"), // Freehand rotate
    Refused(10223, "selection move or transform", kWaitsForTransforms),
    Handler(10299, &OnSlantStart, "OnSlantStart"), // Slant
    Refused(10906, "selection move or transform", kWaitsForTransforms), // Z-direction Stretch
    Handler(10952, &StartWithDragImages, "OnWrapAroundGrid"), // Wrap around grid
    Handler(10965, &StartWithDragImages, "OnCookieCutter"), // Cookie cutter
    Handler(10989, &OnNudgeStep, "OnNudgeStep"), // Alt+Up
    Handler(10990, &OnNudgeStep, "OnNudgeStep"), // Alt+Down
    Handler(10991, &OnNudgeStep, "OnNudgeStep"), // Alt+Left
    Handler(10992, &OnNudgeStep, "OnNudgeStep"), // Alt+Right
    Handler(10994, &OnNudgeDialog, "OnNudgeDialog"), // Nudge

    // Drop-down option lists and attribute popups.
    Refused(10931, "OnMirrorListHidden", kWaitsForOptionLists), // Mirror
    Handler(10941, &RunDialogCommand, "OnMirrorList"), // Mirror
    Handler(10942, &RunDialogCommand, "OnMirrorList"), // Mirror
    Handler(10943, &RunDialogCommand, "OnMirrorList"), // Mirror
    Handler(10968, &RunDialogCommand, "OnMirrorList"), // Mirror
    Handler(11212, &RunDialogCommand, "OnMirrorList"), // Mirror
    Handler(10995, &RunDialogCommand, "OnSweepList"), // Sweep
    Handler(10867, &RunDialogCommand, "OnDirection"), // Direction
    Handler(10406, &OnAttributePopup, "OnLineStyle"), // Line Style
    Handler(10189, &OnAttributePopup, "OnLineWidth"), // Line Width
    Refused(10532, "OnArrowEnd", kWaitsForOptionLists), // Add Arrow End

    // The further command handlers of the document: starters, and handlers that wait for their
    // subsystems.
    Refused(6147, "own handler", kWaitsForTools), // Close info Box
    StartRun(10009, kNested),
    Refused(10010, "own handler", kWaitsForTools), // Set Drawing Handles
    Start(10014, kOrdinary), // Balloon
    Start(10015, kOrdinary), // Pullout
    StartRun(10027, kNested),
    StartRun(10048, kNested), // Tessaly Tile Settings...
    StartRun(10049, kNested),
    Start(10069, kOrdinary), // Dimension Extended
    Refused(10087, "own handler", kWaitsForTools),
    Handler(10093, &RunDialogCommand, "OnCustomAngle"), // Custom Angle
    Handler(10094, &OnNestedAngleCommand, "OnNestedAngleCommand"), // Same Angle As A Line
    Handler(10095, &OnNestedAngleCommand, "OnNestedAngleCommand"), // Same Angle As Two Points
    Handler(10096, &OnNestedAngleCommand, "OnNestedAngleCommand"), // Angle Away From A Line
    Handler(10097, &OnNestedAngleCommand, "OnNestedAngleCommand"), // Angle Away From Two Points
    Handler(10098, &OnFixedDistance, "OnFixedDistance"), // Fixed Distance
    Handler(10099, &RunDialogCommand, "OnCustomDistance"), // Custom Distance
    StartRun(10103, kNested),
    StartRun(10122, kOrdinary),
    Start(10131, kOrdinary), // Copy Image
    Handler(10135, &OnAngleLock, "OnAngleLock"), // 45 Degrees
    Handler(10136, &OnAngleLock, "OnAngleLock"), // 135 Degrees
    StartRun(10157, kOrdinary),
    StartRun(10158, kOrdinary),
    Handler(10159, &RunDialogCommand, "OnTypedCommand"),
    Handler(11092, &RunDialogCommand, "OnMoreLine"), // More Line ...
    Start(10161, kOrdinary), // Dimension Progressive
    Start(10162, kOrdinary), // Dimension Radius Progressive
    Start(10172, kOrdinary), // Dimension Arc
    Start(10178, kOrdinary), // Dimension Chamfer
    Start(10179, kOrdinary), // Dimension Diameter
    Start(10180, kOrdinary), // Dimension Radius
    Start(10181, kOrdinary), // Dimension Coordinates
    StartRunPage(10215, kNested), // Ruler
    Start(10216, kOrdinary), // Line Angle
    Handler(10308, &OnAngleLock, "OnAngleLock"), // 120 Degrees
    Handler(10309, &OnAngleLock, "OnAngleLock"), // 150 Degrees
    Start(10316, kOrdinary), // Dimension Distance Only
    Handler(10333, &OnDisplayGrid, "OnDisplayGrid"), // Display Grid
    Start(10334, kNested), // Set Grid Center
    StartRun(10346, kNested), // Zoom Redo
    StartRun(10353, kNested), // Tessaly Tile
    Handler(10361, &OnResumeProgram, "own handler"), // the program goes on
    Start(10370, kOrdinary),
    Handler(10387, &OnClose, "OnClose"),
    StartPreview(10388, kOnAcceptance), // Move Point
    Handler(10402, &OnRepeatProgram, "own handler"),
    StartRun(10413, kOrdinary), // Select Objects By Type
    Start(10417, kOrdinary),
    Start(10418, kOrdinary),
    Start(10425, kOrdinary), // Area
    Start(10426, kOrdinary), // Angle Distance
    Handler(10427, &RunDialogCommand, "OnCalculator"), // Calculator
    Handler(10429, &OnPointControl, "OnPointControl"), // Point Control
    Handler(10430, &OnAngleLock, "OnAngleLock"), // Vertical
    Handler(10431, &OnAngleLock, "OnAngleLock"), // Horizontal
    Handler(10432, &OnAngleLock, "OnAngleLock"), // 30 Degrees
    Handler(10433, &OnAngleLock, "OnAngleLock"), // 60 Degrees
    Handler(10434, &OnAngleLock, "OnAngleLock"), // Previous Angle
    Handler(10435, &OnAngleLock, "OnAngleLock"), // ? Degrees More
    Handler(10436, &OnAngleLock, "OnAngleLock"), // ? Degrees Less
    Start(10458, kOrdinary), // Character Spacing
    Start(10459, kOrdinary), // Text to Left
    Start(10460, kOrdinary), // Text to Right
    Start(10461, kOrdinary), // Text to Center
    Start(10462, kOrdinary), // Zoom text
    Start(10463, kOrdinary), // Scale text
    Start(10467, kOrdinary), // Balloon
    StartPreview(10470, kRegardless), // Auto Sign
    StartRun(10474, kNested), // Change page layout settings
    StartRunPage(10475, kOrdinary), // Optimize Cutter Path
    StartRunPage(10476, kOrdinary),
    StartRun(10477, kOrdinary), // Fit to Paper
    StartRun(10478, kOrdinary), // Center Drawing
    Handler(10486, &OnRunProgramChoice, "OnRunProgram"), // Run Executable, Macro, or Plexscript
    Handler(10511, &OnAcquireImage, "OnAcquireImage"), // Acquire
    Handler(10512, &OnSelectScanner, "OnSelectSource"), // Select Source
    Refused(10521, "own handler", kWaitsForTools),
    Start(10590, kOrdinary), // Dimension Baseline
    StartRun(10617, kOrdinary), // To Front
    StartRun(10618, kOrdinary), // To Back
    StartRun(10619, kOrdinary), // Forward One
    StartRun(10620, kOrdinary), // Back One
    Start(10621, kOrdinary), // Forward To...
    Start(10622, kOrdinary), // Back To...
    Start(10623, kOrdinary), // Text Alignment
    CountedStart(10624), // Align Drawing
    StartRun(10625, kOrdinary), // Remove a point
    StartRun(10626, kOrdinary),
    StartRun(10627, kOrdinary), // Add a point
    StartPreview(10628, kOnAcceptance),
    Start(10629, kOrdinary), // Round off line
    Start(10630, kOrdinary), // Round off corners
    SelectionRun(10702), // Group Objects
    SelectionRun(10703), // Ungroup
    Refused(10709, "own handler", kWaitsForGrouping), // Set Indivisible
    Handler(10714, &OnTilt, "OnTilt"), // Tilt up
    Handler(10715, &OnTilt, "OnTilt"), // Tilt left
    Handler(10716, &OnDepthMenu, "OnDepthMenu"), // Depth
    Handler(10718, &OnTilt, "OnTilt"), // Tilt down
    Handler(10719, &OnTilt, "OnTilt"), // Tilt right
    StartRun(10721, kOrdinary), // Depth 0
    StartRun(10722, kOrdinary), // Depth 1
    StartRun(10723, kOrdinary), // Depth 2
    StartRun(10724, kOrdinary), // Depth 3
    StartRun(10725, kOrdinary), // Depth 5
    Handler(10726, &DoNothing, "no action"),
    Handler(10756, &OnWireframe, "OnWireframe"), // Wireframe
    Handler(10758, &OnLighting, "OnLighting"), // Lighting
    Handler(10759, &RunDialogCommand, "OnObjectShadow"), // Shadow
    Handler(10791, &RunOnSelectedText, "text selection starter"), // Decrease size
    Handler(10792, &RunOnSelectedText, "text selection starter"), // Increase size
    SelectionRun(10795),
    Handler(10796, &RunOnSelectedText, "text selection starter"),
    Handler(10878, &OnAdjustPicture, "OnAdjustPicture"), // Increase contrast
    Handler(10879, &OnAdjustPicture, "OnAdjustPicture"), // Decrease contrast
    Handler(10880, &OnAdjustPicture, "OnAdjustPicture"), // Increase brightness
    Handler(10881, &OnAdjustPicture, "OnAdjustPicture"), // Decrease brightness
    Handler(10882, &OnPictureColourCommand, "own handler"), // Transparent color
    Handler(10884, &OnPictureFilterMenu, "own handler"), // Filter
    Handler(10885, &OnAdjustPicture, "OnAdjustPicture"), // Smooth
    Handler(10886, &OnAdjustPicture, "OnAdjustPicture"), // Smooth+
    Handler(10887, &OnAdjustPicture, "OnAdjustPicture"), // Blur
    Handler(10888, &OnAdjustPicture, "OnAdjustPicture"), // Sharpen
    Handler(10890, &OnAdjustPicture, "OnAdjustPicture"), // Detail
    Handler(10891, &OnAdjustPicture, "OnAdjustPicture"), // Edge Enhance
    Handler(10892, &OnAdjustPicture, "OnAdjustPicture"), // Edge Enhance+
    Handler(10893, &OnAdjustPicture, "OnAdjustPicture"), // Find Edges
    Handler(10894, &OnAdjustPicture, "OnAdjustPicture"), // Contour
    Handler(10895, &OnAdjustPicture, "OnAdjustPicture"), // Emboss
    Handler(10896, &OnAdjustPicture, "OnAdjustPicture"), // Emboss+
    Handler(10897, &OnAdjustPicture, "OnAdjustPicture"), // Convert To Gray
    StartRun(10898, kNested), // Undo Stack
    StartRun(10899, kNested), // Redo stack
    Handler(10904, &OnResetPicture, "OnResetPicture"), // Reset picture
    Handler(10920, &RunWizard, "RunWizardCommand"), // Wizard...
    Handler(10921, &RunTextArtAssistant, "RunTextArtAssistant"), // Text Art Design Assistant...
    Handler(10929, &OnShowAerialView, "OnShowAerialView"), // Aerial View
    WorkWaits(Handler(10954, &DoNothing, "no action"), kWaitsForTextureDialog), // Texture
    Handler(10955, &OnToggleSmartMouse, "OnToggleSmartMouse"), // Smartmouse
    StartRun(10966, kOrdinary), // HTML image map
    Refused(10967, "own handler", kWaitsForTools), // Edit Text Box Content
    StartRunPage(10988, kNested, 64438), // Fill effects
    StartRun(11087, kOrdinary), // Pick Up Formatting
    StartRun(11088, kOrdinary), // Apply Formatting
    Handler(11150, &OnCropPicture, "OnCropPicture"), // Crop Picture
    Handler(11184, &OnPictureColourCommand, "own handler"), // Select Color
    StartRunPage(15434, kNested), // Material & Texture
    HandlerResult(34001, 34009, &OnLightPosition, "OnLightPosition"), // light positions
    Handler(57602, &OnClose, "OnClose"), // Close

    // Handled elsewhere: the document store's own file and symbol commands, and commands of later
    // subsystems.
    Handler(10019, &Call<&CKrdDoc::OnFileSave>, "OnFileSave"), // Save...
    Handler(10020, &Call<&CKrdDoc::OnFileSaveAs>, "OnFileSaveAs"), // Save As...
    Handler(10186, &Call<&CKrdDoc::OnSaveSelected>, "OnSaveSelected"),
    Handler(10330, &Call<&CKrdDoc::OnSaveLayers>, "OnSaveLayers"),
    Handler(10357, &Call<&CKrdDoc::OnLoadSymbol>, "OnLoadSymbol"), // Load Symbol
    Handler(10439, &OnRunExecutable, "OnRunExecutable"), // Run Executable...
    StartRun(10964, kOrdinary), // Preview HTML image map
    Handler(10422, &OnSendDocument, "OnFileSendMail"), // Send Document

    // The move handler also lists Selection Move 10342; the starter above always answers it first.
    Handler(10342, &OnSelectionMoveStart, "OnSelectionMoveStart"), // Selection Move

    // The current-layer combo box of the coordinate bar.
    LayerComboSelEnd(
        3200, &Call<&CKrdDoc::OnSelectCurrentLayer>, "OnSelectCurrentLayer"), // Current Layer

    // Update entries: the enable, check and text rules of menu items and buttons
    // (availability_rules.h). A rule not built yet leaves its items enabled.
    UpdateWith(10050, &OnUpdateWithSelection, "with a selection"),
    UpdateWith(10064, &OnUpdateWithSelection, "with a selection"),
    UpdateWith(10065, &OnUpdateWithSelection, "with a selection"),
    UpdateWith(10067, &OnUpdateWithSelection, "with a selection"),
    UpdateWith(10079, &OnUpdateWithSelection, "with a selection"),
    UpdateWith(10108, &OnUpdateWithSelection, "with a selection"),
    UpdateWith(10109, &OnUpdateWithSelection, "with a selection"),
    UpdateWith(10111, &OnUpdateWithSelection, "with a selection"),
    UpdateWith(10134, &OnUpdateWithSelection, "with a selection"),
    UpdateWith(10152, &OnUpdateWithSelection, "with a selection"),
    UpdateWith(10166, &OnUpdateWithSelection, "with a selection"),
    UpdateWith(10167, &OnUpdateWithSelection, "with a selection"),
    UpdateWith(10169, &OnUpdateWithSelection, "with a selection"),
    UpdateWith(10171, &OnUpdateWithSelection, "with a selection"),
    UpdateWith(10185, &OnUpdateWithSelection, "with a selection"),
    UpdateWith(10186, &OnUpdateWithSelection, "with a selection"),
    UpdateWith(10188, &OnUpdateWithSelection, "with a selection"),
    UpdateWith(10190, &OnUpdateWithSelection, "with a selection"),
    UpdateWith(10192, &OnUpdateWithSelection, "with a selection"),
    UpdateWith(10193, &OnUpdateWithSelection, "with a selection"),
    UpdateWith(10194, &OnUpdateWithSelection, "with a selection"),
    UpdateWith(10299, &OnUpdateWithSelection, "with a selection"),
    UpdateWith(10328, &OnUpdateWithSelection, "with a selection"),
    UpdateWith(10392, &OnUpdateWithSelection, "with a selection"),
    UpdateWith(10437, &OnUpdateWithSelection, "with a selection"),
    UpdateWith(10995, &OnUpdateWithSelection, "with a selection"),
    UpdateWith(57634, &OnUpdateWithSelection, "with a selection"),
    UpdateWith(57635, &OnUpdateWithSelection, "with a selection"),
    UpdateWith(11087, &OnUpdateWithSelection, "with a selection"),
    UpdateWith(11088, &OnUpdateWithSelection, "with a selection"),
    UpdateWith(10952, &OnUpdateWithSelection, "with a selection"),
    UpdateWith(15434, &OnUpdateMaterialSheet, "checked while the sheet shows"),
    UpdateWith(10965, &OnUpdateWithSelection, "with a selection"),
    UpdateWith(10994, &OnUpdateWithSelection, "with a selection"),
    UpdateWith(10617, &OnUpdateSelectionAmongTwo, "with a selection of two entities"),
    UpdateWith(10618, &OnUpdateSelectionAmongTwo, "with a selection of two entities"),
    UpdateWith(10619, &OnUpdateSelectionAmongTwo, "with a selection of two entities"),
    UpdateWith(10620, &OnUpdateSelectionAmongTwo, "with a selection of two entities"),
    UpdateWith(10621, &OnUpdateSelectionAmongTwo, "with a selection of two entities"),
    UpdateWith(10622, &OnUpdateSelectionAmongTwo, "with a selection of two entities"),
    UpdateWith(10016, &OnUpdateAlwaysEnabled, "picks what it works on after it starts"),
    UpdateWith(10046, &OnUpdateAlwaysEnabled, "picks what it works on after it starts"),
    UpdateWith(10047, &OnUpdateAlwaysEnabled, "picks what it works on after it starts"),
    UpdateWith(10052, &OnUpdateAlwaysEnabled, "picks what it works on after it starts"),
    UpdateWith(10083, &OnUpdateAlwaysEnabled, "picks what it works on after it starts"),
    UpdateWith(10126, &OnUpdateAlwaysEnabled, "picks what it works on after it starts"),
    UpdateWith(10131, &OnUpdateAlwaysEnabled, "picks what it works on after it starts"),
    UpdateWith(10155, &OnUpdateAlwaysEnabled, "picks what it works on after it starts"),
    UpdateWith(10156, &OnUpdateAlwaysEnabled, "picks what it works on after it starts"),
    UpdateWith(10195, &OnUpdateAlwaysEnabled, "picks what it works on after it starts"),
    UpdateWith(10196, &OnUpdateAlwaysEnabled, "picks what it works on after it starts"),
    UpdateWith(10201, &OnUpdateAlwaysEnabled, "picks what it works on after it starts"),
    UpdateWith(10202, &OnUpdateAlwaysEnabled, "picks what it works on after it starts"),
    UpdateWith(10203, &OnUpdateAlwaysEnabled, "picks what it works on after it starts"),
    UpdateWith(10204, &OnUpdateAlwaysEnabled, "picks what it works on after it starts"),
    UpdateWith(10216, &OnUpdateAlwaysEnabled, "picks what it works on after it starts"),
    UpdateWith(10307, &OnUpdateAlwaysEnabled, "picks what it works on after it starts"),
    UpdateWith(10312, &OnUpdateAlwaysEnabled, "picks what it works on after it starts"),
    UpdateWith(10313, &OnUpdateAlwaysEnabled, "picks what it works on after it starts"),
    UpdateWith(10320, &OnUpdateAlwaysEnabled, "picks what it works on after it starts"),
    UpdateWith(10323, &OnUpdateAlwaysEnabled, "picks what it works on after it starts"),
    UpdateWith(10324, &OnUpdateAlwaysEnabled, "picks what it works on after it starts"),
    UpdateWith(10325, &OnUpdateAlwaysEnabled, "picks what it works on after it starts"),
    UpdateWith(10355, &OnUpdateAlwaysEnabled, "picks what it works on after it starts"),
    UpdateWith(10393, &OnUpdateAlwaysEnabled, "picks what it works on after it starts"),
    UpdateWith(10413, &OnUpdateAlwaysEnabled, "picks what it works on after it starts"),
    UpdateWith(10424, &OnUpdateAlwaysEnabled, "picks what it works on after it starts"),
    UpdateWith(10428, &OnUpdateAlwaysEnabled, "picks what it works on after it starts"),
    UpdateWith(10471, &OnUpdateAlwaysEnabled, "picks what it works on after it starts"),
    UpdateWith(10479, &OnUpdateAlwaysEnabled, "picks what it works on after it starts"),
    UpdateWith(10480, &OnUpdateAlwaysEnabled, "picks what it works on after it starts"),
    UpdateWith(10482, &OnUpdateAlwaysEnabled, "picks what it works on after it starts"),
    UpdateWith(10483, &OnUpdateAlwaysEnabled, "picks what it works on after it starts"),
    UpdateWith(10484, &OnUpdateAlwaysEnabled, "picks what it works on after it starts"),
    UpdateWith(10017, &OnUpdateWithEntities, "with an entity in the drawing"),
    UpdateWith(10019, &OnUpdateWithEntities, "with an entity in the drawing"),
    UpdateWith(10020, &OnUpdateWithEntities, "with an entity in the drawing"),
    UpdateWith(10063, &OnUpdateWithEntities, "with an entity in the drawing"),
    UpdateWith(10082, &OnUpdateWithEntities, "with an entity in the drawing"),
    UpdateWith(10133, &OnUpdateWithEntities, "with an entity in the drawing"),
    UpdateWith(10371, &OnUpdateWithEntities, "with an entity in the drawing"),
    UpdateWith(10384, &OnUpdateWithEntities, "with an entity in the drawing"),
    UpdateWith(10964, &OnUpdateWithEntities, "with an entity in the drawing"),
    UpdateWith(10966, &OnUpdateWithEntities, "with an entity in the drawing"),
    UpdateWith(10208, &OnUpdateWithEntities, "with an entity in the drawing"),
    UpdateWith(10905, &OnUpdateWithEntities, "with an entity in the drawing"),
    UpdateWith(11153, &OnUpdateWithEntities, "with an entity in the drawing"),
    UpdateWith(10295, &OnUpdateWithEntities, "with an entity in the drawing"),
    UpdateWith(10296, &OnUpdateWithEntities, "with an entity in the drawing"),
    UpdateWith(10297, &OnUpdateWithEntities, "with an entity in the drawing"),
    UpdateWith(10151, &OnUpdateAlwaysEnabled, "always"),
    UpdateWith(10153, &OnUpdateAlwaysEnabled, "always"),
    UpdateWith(10189, &OnUpdateLineAttributes, "line attributes of the selection"),
    UpdateWith(10406, &OnUpdateLineAttributes, "line attributes of the selection"),
    UpdateWith(11067, &OnUpdateLineAttributes, "line attributes of the selection"),
    UpdateWith(10941, &OnUpdateOpenOutline, "open outline selected"),
    UpdateWith(10302, &OnUpdateOpenOutline, "open outline selected"),
    UpdateWith(10532, &OnUpdateOpenOutline, "open outline selected"),
    UpdateWith(10721, &OnUpdateClosedOutline, "closed outline selected"),
    UpdateWith(10722, &OnUpdateClosedOutline, "closed outline selected"),
    UpdateWith(10723, &OnUpdateClosedOutline, "closed outline selected"),
    UpdateWith(10724, &OnUpdateClosedOutline, "closed outline selected"),
    UpdateWith(10725, &OnUpdateClosedOutline, "closed outline selected"),
    UpdateWith(10942, &OnUpdateClosedOutline, "closed outline selected"),
    UpdateWith(10988, &OnUpdateFillEffects, "closed outline selected, not in a new document"),
    UpdateWith(10918, &OnUpdateObject3D, "3-D object selected"),
    UpdateWith(10839, &OnUpdateTextSelected, "text selected"),
    UpdateWith(10993, &OnUpdateTextSelected, "text selected"),
    UpdateWith(10472, &OnUpdateTextArtSelected, "text art selected"),
    UpdateWith(10485, &OnUpdatePictureSelected, "picture selected"),
    UpdateWith(11218, &OnUpdateDrawingItemSelected, "drawing item selected"),
    Update(10906, "Z-stretch toggle", kWaitsForAvailability),
    UpdateWith(10002, &OnUpdatePointSelectMode, "point select mode"),
    UpdateWith(10522, &OnUpdateFillMode, "current fill mode"),
    UpdateWith(10523, &OnUpdateFillMode, "current fill mode"),
    UpdateWith(10524, &OnUpdateFillMode, "current fill mode"),
    UpdateWith(10525, &OnUpdateFillMode, "current fill mode"),
    UpdateWith(10916, &OnUpdateEntityFill, "fill of the first selected entity"),
    UpdateWith(10917, &OnUpdateEntityFill, "fill of the first selected entity"),
    UpdateWith(10548, &OnUpdateCardPage, "greeting-card page"),
    UpdateWith(10549, &OnUpdateCardPage, "greeting-card page"),
    UpdateWith(10550, &OnUpdateCardPage, "greeting-card page"),
    UpdateWith(10600, &OnUpdateDigitizerTracing, "digitizer tracing"),
    UpdateWith(10955, &OnUpdateSmartMouse, "Smartmouse window shown"),
    UpdateWith(10215, &OnUpdateRuler, "not in a new document; ruler bar shown"),
    UpdateWith(10210, &OnUpdateCrosshair, "crosshair"),
    UpdateWith(10378, &OnUpdatePolarCoordinates, "polar coordinates"),
    UpdateWith(10337, &OnUpdateStoredPoints, "stored points"),
    UpdateWith(57643, &OnUpdateUndoRedo, "undo and redo stacks"),
    UpdateWith(10898, &OnUpdateUndoRedo, "undo and redo stacks"),
    UpdateWith(57644, &OnUpdateUndoRedo, "undo and redo stacks"),
    UpdateWith(10899, &OnUpdateUndoRedo, "undo and redo stacks"),
    UpdateWith(10123, &OnUpdateRunProgram, "no program running"),
    UpdateWith(10124, &OnUpdateRunProgram, "no program running"),
    UpdateWith(10125, &OnUpdateStopProgram, "a program running"),
    UpdateWith(10187, &OnUpdateStopProgram, "a program running"),
    UpdateWith(10362, &OnUpdateMacroRecording, "no recording"),
    UpdateWith(10366, &OnUpdateMacroRecording, "a recording not paused"),
    UpdateWith(10365, &OnUpdateMacroRecording, "a paused recording"),
    UpdateWith(10363, &OnUpdateMacroRecording, "a recording"),
    UpdateWith(57637, &OnUpdatePaste, "clipboard formats"),
    UpdateWith(57639, &OnUpdatePaste, "clipboard formats"),
    UpdateWith(10071, &OnUpdateSnapMode, "snap mode"),
    UpdateWith(10212, &OnUpdateSnapMode, "snap mode"),
    UpdateWith(10315, &OnUpdateSnapMode, "snap mode"),
    UpdateWith(15437, &OnUpdateSnapMode, "snap mode"),
    UpdateWith(15438, &OnUpdateSnapMode, "snap mode"),
    UpdateWith(15425, &OnUpdateSnapMode, "snap mode"),
    UpdateWith(15426, &OnUpdateSnapMode, "snap mode"),
    UpdateWith(15427, &OnUpdateSnapMode, "snap mode"),
    UpdateWith(15428, &OnUpdateSnapMode, "snap mode"),
    UpdateWith(15429, &OnUpdateSnapMode, "snap mode"),
    UpdateWith(15431, &OnUpdateSnapMode, "snap mode"),
    UpdateWith(15432, &OnUpdateSnapMode, "snap mode"),
    UpdateWith(15433, &OnUpdateSnapMode, "snap mode"),
    UpdateWith(15439, &OnUpdateSnapMode, "snap mode"),
    UpdateWith(15440, &OnUpdateSnapMode, "snap mode"),
    UpdateWith(15441, &OnUpdateSnapMode, "snap mode"),
    UpdateWith(15442, &OnUpdateSnapMode, "snap mode"),
    UpdateWith(15443, &OnUpdateSnapMode, "snap mode"),
    UpdateWith(15444, &OnUpdateSnapMode, "snap mode"),
    UpdateWith(15445, &OnUpdateSnapMode, "snap mode"),
    UpdateWith(15446, &OnUpdateSnapMode, "snap mode"),
    UpdateWith(15447, &OnUpdateClearSnapModes, "no-snap switch"),
    UpdateWith(10072, &OnUpdateLeaveAsIs, "leaves the item as it is"),
    UpdateWith(10222, &OnUpdateLeaveAsIs, "leaves the item as it is"),
    UpdateWith(10163, &OnUpdateLeaveAsIs, "leaves the item as it is"),
    UpdateWith(10164, &OnUpdateLeaveAsIs, "leaves the item as it is"),
    UpdateWith(10537, &OnUpdateLeaveAsIs, "leaves the item as it is"),
    UpdateWith(10223, &OnUpdateLeaveAsIs, "leaves the item as it is"),

    // Later entries for ids an earlier update entry answers: never asked.
    Update(10965, "picture or 3-D object selected", kWaitsForAvailability),
    Update(10299, "line attributes of the selection", kWaitsForAvailability),
    Update(10155, "open outline selected", kWaitsForAvailability),
    Update(10052, "with a selected entity", kWaitsForAvailability),

    // Update entries of the further command handlers, and of Run Executable.
    UpdateWith(10081, &OnUpdateZoomPrevious, "a view to go back to"),
    UpdateWith(10093, &OnUpdateAngleLock, "angle lock"),
    UpdateWith(10094, &OnUpdateNestedAngleCommand, "nested angle command"),
    UpdateWith(10095, &OnUpdateNestedAngleCommand, "nested angle command"),
    UpdateWith(10096, &OnUpdateNestedAngleCommand, "nested angle command"),
    UpdateWith(10097, &OnUpdateNestedAngleCommand, "nested angle command"),
    UpdateWith(10098, &OnUpdateFixedDistance, "fixed distance"),
    UpdateWith(10135, &OnUpdateAngleLock, "angle lock"),
    UpdateWith(10136, &OnUpdateAngleLock, "angle lock"),
    UpdateWith(10308, &OnUpdateAngleLock, "angle lock"),
    UpdateWith(10309, &OnUpdateAngleLock, "angle lock"),
    UpdateWith(10333, &OnUpdateDisplayGrid, "grid shown"),
    UpdateWith(10346, &OnUpdateZoomRedo, "a Zoom Redo step"),
    UpdateWith(10353, &OnUpdateAutoTile, "tiled automatically"),
    UpdateWith(10422, &OnUpdateSendDocument, "a mail tool"),
    UpdateWith(10430, &OnUpdateAngleLock, "angle lock"),
    UpdateWith(10431, &OnUpdateAngleLock, "angle lock"),
    UpdateWith(10432, &OnUpdateAngleLock, "angle lock"),
    UpdateWith(10433, &OnUpdateAngleLock, "angle lock"),
    UpdateWith(10434, &OnUpdateAngleLock, "angle lock"),
    UpdateWith(10435, &OnUpdateAngleLock, "angle lock"),
    UpdateWith(10436, &OnUpdateAngleLock, "angle lock"),
    UpdateWith(10511, &OnUpdateScanner, "scanning built, no acquisition waiting"),
    UpdateWith(10512, &OnUpdateScanner, "scanning built, no acquisition waiting"),
    Update(10521, "own rule", kWaitsForFurtherRules),
    UpdateWith(10702, &OnUpdateGroupObjects, "two or more selected"),
    UpdateWith(10703, &OnUpdateUngroup, "a group selected first"),
    Update(10709, "own rule", kWaitsForFurtherRules),
    UpdateWith(10714, &OnUpdateTilt, "3-D object selected"),
    UpdateWith(10715, &OnUpdateTilt, "3-D object selected"),
    UpdateWith(10716, &OnUpdateDepthMenu, "outline or cookie cut selected"),
    UpdateWith(10718, &OnUpdateTilt, "3-D object selected"),
    UpdateWith(10719, &OnUpdateTilt, "3-D object selected"),
    UpdateWith(10756, &OnUpdateWireframe, "3-D object selected, checked as wireframe"),
    UpdateWith(10758, &OnUpdateLighting, "3-D object or group selected"),
    UpdateWith(10759, &OnUpdateObject3D, "3-D object selected"),
    UpdateWith(10878, &OnUpdateAdjustPicture, "picture selected"),
    UpdateWith(10879, &OnUpdateAdjustPicture, "picture selected"),
    UpdateWith(10880, &OnUpdateAdjustPicture, "picture selected"),
    UpdateWith(10881, &OnUpdateAdjustPicture, "picture selected"),
    UpdateWith(10882, &OnUpdateTransparentColor, "picture selected"),
    UpdateWith(10884, &OnUpdateAdjustPicture, "picture selected"),
    // The filters of the Filter popup and of the Picture menu: nothing to
    // filter without a picture.
    UpdateWith(10885, 10888, &OnUpdateAdjustPicture, "picture selected"),
    UpdateWith(10890, 10897, &OnUpdateAdjustPicture, "picture selected"),
    UpdateWith(10904, &OnUpdateResetPicture, "selected picture changed"),
    Update(10927, "own rule", kWaitsForFurtherRules),
    UpdateWith(10970, &OnUpdatePaperBoundary, "boundary shown"),
    UpdateWith(10999, &OnUpdateAlwaysEnabled, "always"),
    UpdateWith(11150, &OnUpdateCropPicture, "picture or metafile selected, checked in crop mode"),
    UpdateWith(11184, &OnUpdateSelectColor, "picture selected"),
    UpdateWith(34001, 34009, &OnUpdateLightPosition, "checked for the object's light"),
    Update(10439, "own rule", kWaitsForScripting),
};

int StartCommand(CKrdDoc& document, WORD command, int flag)
{
    return GetAppContext().StartCommand(document, command, flag);
}

void StartAndRun(CKrdDoc& document, WORD command, int flag, bool regardless)
{
    if (StartCommand(document, command, flag) || regardless)
        document.ExecuteCommand(command, kImmediate);
}

void StartWithPreview(CKrdDoc& document, WORD command, bool regardless)
{
    if (StartCommand(document, command, kOrdinary) || regardless)
        DrawInitialRubberBand(document, command);
}

CommandMap::Kind MapKind(Kind kind)
{
    switch (kind) {
    case Kind::Command:
        return CommandMap::Kind::Command;
    case Kind::CommandWithResult:
        return CommandMap::Kind::CommandWithResult;
    case Kind::Update:
        return CommandMap::Kind::Update;
    case Kind::LayerComboSelEnd:
        break;
    }
    return CommandMap::Kind::Notification;
}

bool Matches(const DocCommandRow& row, UINT id, Kind kind)
{
    if (id < row.firstId || id > row.lastId)
        return false;
    if (kind == Kind::Command)
        return row.kind == Kind::Command || row.kind == Kind::CommandWithResult;
    return row.kind == kind;
}

// The table installs itself in the document when the program is loaded.
const bool g_installed = (CKrdDoc::SetCommandMapSource(&GetDocumentCommandMap), true);

// The text size commands start and run only while a text is selected.
BOOL RunOnSelectedText(CKrdDoc& document, UINT id, void*)
{
    if (document.HasSelection() && CKrdCmdExec(&document).FindSelectedText())
        StartAndRun(document, WORD(id), kOrdinary, false);
    return TRUE;
}

// Paste starts and takes the size of the clipboard's drawing, of its
// text's lines or of its picture for its placement. The program's own
// vector pictures are not read back; with nothing to paste the command ends
// at once.
// Save Bitmap (10208) and Save as JPEG (10905): with a selection the image
// export runs at once (10207, 10905); without one the user drags the
// rectangle first (10208, 10912), and the export follows its second point.
BOOL OnSaveImage(CKrdDoc& document, UINT id, void*)
{
    constexpr WORD kSaveBitmap = 10208;
    constexpr WORD kImageOfSelection = 10207;
    constexpr WORD kJpegRectangle = 10912;
    const bool bitmap = id == kSaveBitmap;
    if (document.HasSelection())
        StartAndRun(document, bitmap ? kImageOfSelection : WORD(id), kOrdinary, false);
    else
        StartCommand(document, bitmap ? kSaveBitmap : kJpegRectangle, kOrdinary);
    return TRUE;
}

BOOL OnPaste(CKrdDoc& document, UINT, void*)
{
    if (!StartCommand(document, kPasteCommand, kOrdinary))
        return TRUE;
    switch (GetPasteSource()) {
    case PasteSource::Drawing:
        if (PreparePasteDrawing(document))
            return TRUE;
        break;
    case PasteSource::Text: {
        // The lines' block is the placement box; the click makes them.
        CKdImport importer(&document);
        if (importer.ImportClipboardText(CKdImport::ReadClipboardText(), nullptr, nullptr, nullptr))
            return TRUE;
        break;
    }
    case PasteSource::Metafile: {
        // Another program's metafile: its picture's box is the placement.
        CKdImport importer(&document);
        if (importer.PrepareClipboardMetafile(CKdImport::ReadClipboardMetafile()))
            return TRUE;
        break;
    }
    case PasteSource::Bitmap:
        if (PreparePastePicture(document))
            return TRUE;
        break;
    case PasteSource::Picture:
        GetAppContext().SetCommandErrorId(int(kNotAvailableString));
        GetAppContext().ReportCommandFailure();
        break;
    case PasteSource::Nothing:
        break;
    }
    document.ExecuteCommand(kPasteCommand, kEndOnly);
    return TRUE;
}

// Exit closes the main window, which asks about every modified drawing and
// ends the program when it goes; Cancel keeps everything open.
BOOL OnExit(CKrdDoc&, UINT, void*)
{
    if (CWnd* main = AfxGetMainWnd())
        main->SendMessage(WM_CLOSE);
    return TRUE;
}

// Close asks to save the drawing's changes, then closes it with its windows.
BOOL OnClose(CKrdDoc& document, UINT, void*)
{
    document.OnFileClose();
    return TRUE;
}

// A program menu item runs the Plexscript program its string (id + 9500)
// names; an item without one is not the drawing's and passes on. So does
// the start-up program (11999): the application runs each program of the
// start-up section once, the executable as well as the Plexscript program.
BOOL OnRunProgramMenuItem(CKrdDoc& document, UINT id, void*)
{
    CString path;
    if (id == kStartupProgramCommand || !LoadString(id + kProgramPathString, path)
        || path.IsEmpty())
        return FALSE;
    if (!StartCommand(document, WORD(id), kOrdinary))
        return FALSE;
    std::string expanded = path.str();
    document.SetCommandFilePathExpanded(expanded);
    document.ExecuteCommand(WORD(id), kImmediate);
    return TRUE;
}

} // namespace

namespace {

// A view's own table is asked before its drawing's: a command the view
// handles never reaches the drawing's waiting row.
bool ViewHandles(CKrdDoc& document, UINT id)
{
    POSITION pos = document.GetFirstViewPosition();
    while (pos) {
        CViewBase* view = document.GetNextView(pos);
        AFX_CMDHANDLERINFO info {};
        if (view && view->CWnd::OnCmdMsg(id, CN_COMMAND, nullptr, &info))
            return true;
    }
    return false;
}

// Whether the drawing's own table runs command `id`.
bool DocumentRuns(UINT id)
{
    return FindDocumentCommandRow(id, Kind::Command)
        || FindDocumentCommandRow(id, Kind::CommandWithResult);
}

// Whether a document class of its own, its template, a view of the drawing,
// the main window or the application handles command `id`, which the
// drawing's table does not run.
bool HandledOutsideTheTable(CKrdDoc& document, UINT id)
{
    AFX_CMDHANDLERINFO info {};
    if (document.OnCmdMsg(id, CN_COMMAND, nullptr, &info) || ViewHandles(document, id))
        return true;
    if (CWnd* main = AfxGetMainWnd(); main && main->OnCmdMsg(id, CN_COMMAND, nullptr, &info))
        return true;
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(id, CN_COMMAND, nullptr, &info);
}

} // namespace

bool IsWaitingCommand(const DocCommandRow& row)
{
    return row.IsRefused() && row.kind == Kind::Command
        && FindDocumentCommandRow(row.firstId, Kind::Command) == &row;
}

const char* GetWaitingWork(const DocCommandRow& row)
{
    if (row.IsRefused() || row.kind != Kind::Command
        || FindDocumentCommandRow(row.firstId, Kind::Command) != &row)
        return nullptr;
    if (row.workWaitsFor)
        return row.workWaitsFor;
    switch (row.form) {
    case Form::StartRun:
    case Form::StartRunPage:
    case Form::OptionsRun:
    case Form::CountedRun:
    case Form::SelectionRun:
        return GetImmediateWaitingTarget(row.runId ? row.runId : WORD(row.firstId));
    default:
        return nullptr;
    }
}

namespace {

// A waiting command with result whose update rule waits as well: nothing
// in the program answers its ids, so it greys like a waiting command. (A
// command with result and no rule of its own passes on to the window that
// sent it, a dialog's own buttons, and is left alone.)
bool IsWaitingResultWithoutRule(const DocCommandRow& row)
{
    if (!row.IsRefused() || row.kind != Kind::CommandWithResult
        || FindDocumentCommandRow(row.firstId, Kind::Command) != &row)
        return false;
    const DocCommandRow* rule = FindDocumentCommandRow(row.firstId, Kind::Update);
    return rule && rule->IsRefused();
}

} // namespace

std::span<const DocCommandRow> GetDocumentCommandRows()
{
    return kRows;
}

const DocCommandRow* FindDocumentCommandRow(UINT id, DocEntryKind kind)
{
    for (const DocCommandRow& row : kRows) {
        if (Matches(row, id, kind))
            return &row;
    }
    return nullptr;
}

const CommandMap* GetDocumentCommandMap(const CommandMap* base)
{
    static const CommandMap map(base, [] {
        std::vector<CommandMap::Entry> entries;
        entries.reserve(2 * std::size(kRows));
        // A command whose handler is still waiting shows greyed in the menus
        // and on the bars, ahead of any enable rule of its own, so that a
        // user never picks an item that could only beep; so does one whose
        // handler is built but leads to work that is not (a dialog, a sheet
        // page, an immediate run still to come), which could do nothing. A
        // row that a built row in front of it shadows is never asked and
        // greys nothing.
        for (const DocCommandRow& row : kRows) {
            const bool workWaits = GetWaitingWork(row) != nullptr;
            if (!IsWaitingCommand(row) && !IsWaitingResultWithoutRule(row) && !workWaits)
                continue;
            CommandMap::Entry entry;
            entry.kind = MapKind(Kind::Update);
            entry.code = CN_UPDATE_COMMAND_UI;
            entry.firstId = row.firstId;
            entry.lastId = row.lastId;
            entry.call = [workWaits](CCmdTarget& target, UINT id, void* extra) {
                auto* ui = static_cast<CCmdUI*>(extra);
                // A document class of its own answers from its own table
                // first: what it handles there is not waiting.
                if (target.GetRuntimeClass() != RUNTIME_CLASS(CKrdDoc))
                    return TRUE;
                auto& document = static_cast<CKrdDoc&>(target);
                if (ViewHandles(document, id)) {
                    ui->ContinueRouting();
                    return TRUE;
                }
                // A built rule still sets the item's check.
                if (const DocCommandRow* rule = FindDocumentCommandRow(id, Kind::Update);
                    workWaits && rule && !rule->IsRefused())
                    RunDocumentCommandRow(*rule, document, id, extra);
                ui->Enable(FALSE);
                return TRUE;
            };
            entries.push_back(std::move(entry));
        }
        for (const DocCommandRow& row : kRows) {
            CommandMap::Entry entry;
            entry.kind = MapKind(row.kind);
            entry.code = row.kind == Kind::LayerComboSelEnd ? int(CBN_SELENDOK)
                : row.kind == Kind::Update                  ? CN_UPDATE_COMMAND_UI
                                                            : CN_COMMAND;
            entry.firstId = row.firstId;
            entry.lastId = row.lastId;
            // An update rule of a command the drawing does not run shows it
            // enabled only while someone else handles it: enabled with no
            // handler anywhere, a pick could only beep.
            bool commandless = false;
            for (UINT id = row.firstId;
                 row.kind == Kind::Update && id <= row.lastId && !commandless; ++id)
                commandless = !DocumentRuns(id);
            entry.call = [&row, commandless](CCmdTarget& target, UINT id, void* extra) {
                auto& document = static_cast<CKrdDoc&>(target);
                if (commandless && !DocumentRuns(id) && !HandledOutsideTheTable(document, id)) {
                    static_cast<CCmdUI*>(extra)->Enable(FALSE);
                    return TRUE;
                }
                return RunDocumentCommandRow(row, document, id, extra);
            };
            entries.push_back(std::move(entry));
        }
        return entries;
    }());
    (void)g_installed;
    return &map;
}

BOOL RunDocumentCommandRow(const DocCommandRow& row, CKrdDoc& document, UINT id, void* extra)
{
    if (row.IsRefused()) {
        if (row.kind == Kind::Update) {
            // The framework's default for an item whose rule is missing.
            static_cast<CCmdUI*>(extra)->Enable(TRUE);
            return TRUE;
        }
        MessageBeep(0);
        return row.kind == Kind::CommandWithResult ? FALSE : TRUE;
    }
    const WORD command = row.runId ? row.runId : WORD(id);
    switch (row.form) {
    case Form::Start:
        StartCommand(document, command, row.startFlag);
        break;
    // A start that was refused leaves whatever command was running on top:
    // running the immediate phase then would end that command instead.
    case Form::StartRun:
    case Form::StartRunPage:
        StartAndRun(document, command, row.startFlag, false);
        break;
    case Form::SelectionStart:
        if (document.HasSelection())
            StartCommand(document, command, row.startFlag);
        break;
    case Form::SelectionPreview:
        if (document.HasSelection())
            StartWithPreview(document, command, row.regardless);
        break;
    case Form::StartPreview:
        StartWithPreview(document, command, row.regardless);
        break;
    case Form::OptionsRun:
        StartAndRun(document, command, row.startFlag, row.regardless);
        break;
    case Form::CountedRun:
        if (document.HasWalkEntity())
            StartAndRun(document, command, row.startFlag, false);
        break;
    case Form::CountedStart:
        if (document.HasWalkEntity())
            StartCommand(document, command, row.startFlag);
        break;
    case Form::SelectionRun:
        if (document.HasSelection())
            StartAndRun(document, command, row.startFlag, false);
        break;
    case Form::OptionsPage:
        if (const int page = GetAppContext().GetOptionPageNumber(row.optionPage); page > 0) {
            GetFrameContext().SetOptionsStartPage(page);
            if (const DocCommandRow* options
                = FindDocumentCommandRow(kOptionsCommand, Kind::Command))
                return RunDocumentCommandRow(*options, document, kOptionsCommand, extra);
        }
        break;
    case Form::SnapToggle:
    case Form::Handler:
    case Form::UpdateRule:
        return row.handler ? row.handler(document, id, extra) : TRUE;
    }
    return TRUE;
}

void DrawInitialRubberBand(CKrdDoc& document, WORD command)
{
    if (document.IsCursorHidden())
        return;
    GetAppContext().ReadCommandRibbon(document, command, nullptr, nullptr, 0, nullptr, nullptr);
    if (CViewPort* view = document.GetActiveView())
        view->DrawRubberBand(command, view->GetCurrentPoint(), -1);
}
