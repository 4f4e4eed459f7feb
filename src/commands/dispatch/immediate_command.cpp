// The run of a command that needs no further input: the bookkeeping every
// immediate command shares, and the table that names, for each command, the
// object that carries it out.
#include "commands/completion/krd_cmd_save.h"
#include "commands/dispatch/command_input_spec.h"
#include "commands/dispatch/completion_rows.h"
#include "commands/dispatch/image_map_commands.h"
#include "commands/dispatch/immediate_rows.h"
#include "commands/dispatch/picture_commands.h"
#include "commands/dispatch/program_commands.h"
#include "commands/dispatch/selection_move_starters.h"
#include "commands/exec/exec_mirror.h"
#include "commands/exec/exec_pulse_film.h"
#include "commands/exec/exec_rows_effects.h"
#include "commands/exec/exec_rows_fills.h"
#include "commands/exec/exec_rows_lines.h"
#include "commands/exec/exec_rows_select.h"
#include "commands/exec/exec_rows_text.h"
#include "commands/exec/exec_rows_tools.h"
#include "commands/exec/exec_rows_transform.h"
#include "commands/exec/exec_rows_undo.h"
#include "commands/exec/extrude_depth.h"
#include "commands/exec/krd_cmd_exec.h"
#include "context/app_context.h"
#include "context/frame_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "document/krd_fillet.h"
#include "document/krd_mat.h"
#include "document/krd_merge.h"
#include "document/krd_trim_double.h"
#include "document/krd_weed.h"
#include "document/program_points.h"
#include "document/zoxt_kerning.h"
#include "entities/entity.h"
#include "entities/group.h"
#include "exchange/export/image_export.h"
#include "exchange/export/kd_export.h"
#include "exchange/import/kd_import.h"
#include "items/draw_item_entity.h"
#include "items/enh_meta_item.h"
#include "items/picture_trace.h"
#include "platform/messages.h"
#include "platform/profile.h"
#include "platform/win_app.h"
#include "ui/dialogs/card/card_page_setup_dlg.h"
#include "ui/dialogs/fill_effects_sheet.h"
#include "ui/dialogs/material_sheet.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr WORD kSizePositionCommand = 10152;
constexpr WORD kFillEffectsCommand = 64409;
constexpr WORD kEntityFillEffectsCommand = 64438;
constexpr WORD kCopyCommand = 57634;
constexpr WORD kCutCommand = 57635;
constexpr WORD kPickCommandId = 10157;
constexpr WORD kWindowCommandId = 10158;
constexpr WORD kPick2DCommand = 10417;
constexpr WORD kChamferCommand = 10324;
constexpr int kShiftKey = 0x10;
constexpr int kControlKey = 0x11;

struct ImmediateCall {
    CKrdDoc& doc;
    WORD id;
    std::vector<CPoint3D>& points;
    int count;
    int keyState;
    bool control;
    bool shift;
    CPoint3D current; // the active view's current point at entry
};

using Handler = int (*)(ImmediateCall&);

// A row either runs a handler of this build or names the object its command
// waits for; that object's absence refuses the command.
struct ImmediateRow {
    WORD first;
    WORD last;
    Handler run;
    const char* waitsFor;
};

int Refuse()
{
    GetAppContext().SetCommandErrorId(int(kNotAvailableString));
    return 0;
}

// The 2-D select commands pick (10417) or select by window (10418) with the
// keys their mode stands for instead of the keys held.
int Select2D(ImmediateCall& call)
{
    const WORD as = call.id == kPick2DCommand ? kPickCommandId : kWindowCommandId;
    return RunPickOrWindowSelect(
        call.doc, as, call.points, call.count, GetAppContext().GetSelect2DKeyFlags());
}

// Fill Effects (64409) and Entity Fill Effects (64438, the first selected
// object only): the sheet, modal; its pages apply their own changes.
int RunFillEffects(ImmediateCall& call)
{
    if (call.id != kFillEffectsCommand && call.id != kEntityFillEffectsCommand)
        return Refuse();
    // The sheet shows only where windows can be seen.
    if (GetFrameContext().IsFrameVisible())
        RunFillEffectsSheet(call.doc, call.id == kEntityFillEffectsCommand ? TRUE : FALSE);
    return 1;
}

// Material & Texture (15434): the modeless sheet shown, or hidden again.
int RunMaterialSheet(ImmediateCall&)
{
    if (GetFrameContext().IsFrameVisible())
        ToggleMaterialSheet(AfxGetMainWnd());
    return 1;
}

// Select Previous: the current and the previous selection change places.
int SelectPrevious(ImmediateCall& call)
{
    call.doc.OnSelectionChanged(2, nullptr);
    call.doc.SelectPrevious(&call.doc);
    call.doc.OnSelectionChanged(0x81, nullptr);
    return 1;
}

// Set Selection Handles: up to two points, a second equal to the first
// dropped.
int SetSelectionHandles(ImmediateCall& call)
{
    call.doc.OnSelectionChanged(2, nullptr);
    call.doc.SetReferencePoints(call.points.data(), std::min(call.count, 2));
    call.doc.OnSelectionChanged(0x81, nullptr);
    return 1;
}

// Moving or duplicating the selection after a drag: Ctrl held or given
// with the release duplicates.
int DropSelection(ImmediateCall& call)
{
    const bool control = call.control || (call.keyState & MK_CONTROL) != 0;
    return RunSelectionDrop(call.doc, call.id, call.points, call.count, control, call.current);
}

// Chamfer and Fillet: the corner of the entities under the two points, cut
// off to the chamfer depth or rounded with the fillet radius.
int FilletCorner(ImmediateCall& call)
{
    const CAppContext& app = GetAppContext();
    const double distance
        = call.id == kChamferCommand ? app.GetChamferDepth() : app.GetFilletRadius();
    return CKrdFillet(&call.doc).FilletCorner(call.id, call.points.data(), call.count, distance);
}

// Round off line, Round off corners: with the fillet radius.
int RoundOff(ImmediateCall& call)
{
    return CKrdFillet(&call.doc).RoundOff(
        call.id, call.points.data(), call.count, GetAppContext().GetFilletRadius());
}

// Trim Double Lines: the junction of two double lines in the area.
int TrimDoubleLines(ImmediateCall& call)
{
    return CKrdTrimDouble(&call.doc).TrimJunction(call.points.data(), call.count);
}

// Weld Two and Weld Group. The weld tells the user itself why it failed (or
// says nothing, as for two clicks on one shape), so no second box follows.
int RunWeld(ImmediateCall& call)
{
    CKrdMerge merge(&call.doc);
    int count = call.count;
    const int result = call.id == 10671 ? merge.WeldGroup(call.id, call.points.data(), &count, 1)
                                        : merge.Weld(call.id, call.points.data(), &count, 1);
    if (!result)
        call.doc.SetCommandSucceeded(1);
    return result;
}

// Optimize Cutter Path: the cutting order of the whole drawing. A drawing
// of fewer than two entities keeps the order it had.
int OptimizeCutterPath(ImmediateCall& call)
{
    const int result = call.doc.OptimizeCutterPath();
    // Nothing to order is no failure to report; running out of memory has
    // said so itself.
    if (!result)
        call.doc.SetCommandSucceeded(1);
    return result;
}

// Origin: x and y of the first point; the rulers of every window on the
// drawing measure from there.
int SetOrigin(ImmediateCall& call)
{
    if (call.count < 1)
        return 0;
    CPoint3D* origin = call.doc.GetOriginPoint();
    origin->x = call.points[0].x;
    origin->y = call.points[0].y;
    for (CViewPort* view : call.doc.GetViews())
        view->UpdateRulers();
    return 1;
}

// Display Grid: the grid shown or hidden, the drawing's windows drawn again
// with it, and the choice kept in the profile.
int ToggleDisplayGrid(ImmediateCall& call)
{
    call.doc.SetShowGrid(call.doc.GetShowGrid() ? FALSE : TRUE);
    call.doc.SetFullRedraw(1);
    for (CViewPort* view : call.doc.GetViews())
        view->RedrawAllAndFeedback();
    GetAppContext().SaveGridOptions();
    return 1;
}

// Ruler: the rulers of the active view's drawing window shown or hidden, and
// the choice kept in the profile for the windows opened next.
int ToggleRulers(ImmediateCall& call)
{
    CViewPort* view = call.doc.GetActiveView();
    if (!view || call.doc.IsCreatedNew())
        return 1;
    const BOOL shown = view->AreRulersShown();
    WriteProfileInt("Ruler", "Show", shown ? 0 : 1);
    view->ShowRulers(!shown);
    return 1;
}

// Set a beginning point: the base of relative coordinate input.
int SetBeginningPoint(ImmediateCall& call)
{
    GetAppContext().SetBeginningPoint(call.count > 0 ? call.points[0] : CPoint3D());
    return 1;
}

int Cut(ImmediateCall& call)
{
    return RunCutSequence(
        call.doc, [&] { return RunCopySelection(call.doc); },
        [&] { return RunEraseSelection(call.doc); });
}

// The zoom, pan and fit commands: the active view builds the zoom object of
// its drawing and carries them out; without a view they are refused.
int RunViewCommand(ImmediateCall& call)
{
    const int done = ViewPortOf(call.doc.GetActiveView())
                         .RunViewCommand(call.id, call.points.data(), call.count);
    return done < 0 ? Refuse() : done;
}

// The text commands on picked lines: the text is the command record's.
int SaveTextOnLines(ImmediateCall& call)
{
    std::string text;
    call.doc.GetCommandFilePath(text);
    CKrdCmdSave save(&call.doc);
    return save.SaveTextCommand(call.points, call.count, text, call.id, 0, 0, 1.0f);
}

// Export DXF: an export that could not be written fails (Command failed!,
// with the file and the reason); a cancelled one is no failure and says
// nothing.
int ExportDxf(ImmediateCall& call)
{
    call.doc.SetCommandSucceeded(0);
    CKdExport exporter(&call.doc);
    return exporter.ExportDxfFile();
}

// Import DXF: the new entities are selected, with the first one's first
// point as the reference point; into an empty drawing the views are fitted
// instead, to the drawing rather than the paper, so that a drawing far from
// the page shows. A cancelled import keeps (and journals) what it made.
int RunImport(ImmediateCall& call, int (CKdImport::*read)())
{
    CKrdDoc& doc = call.doc;
    doc.SetCommandSucceeded(0);
    const bool held = doc.HasWalkEntity() != FALSE;
    const int start = doc.GetNextEntityID();
    bool made = false;
    {
        CKdImport importer(&doc);
        made
            = (importer.*read)() != 0 || (importer.WasCancelled() && doc.GetNextEntityID() > start);
    }
    if (!made)
        return 0;
    if (!held) {
        ViewPortOf(doc.GetActiveView()).RunViewCommand(10384, nullptr, 0);
        return 1;
    }
    doc.OnSelectionChanged(2, nullptr);
    doc.DeselectAll(1);
    CPoint3D first;
    if (doc.GetEntity(start) && doc.GetEntityPointCount(start) > 0) {
        doc.GetEntityPoints(start, 0, 1, &first);
        doc.SetReferencePoints(&first, 1);
    }
    for (int id = start; id < doc.GetNextEntityID(); ++id)
        if (doc.GetEntity(id))
            doc.SetEntityFlags(id, 1);
    doc.RebuildSelection();
    static const BYTE kSelectedFilter[] = { 4, 0 };
    doc.RedrawVisibleEntities(1, kSelectedFilter, int(sizeof kSelectedFilter));
    doc.OnSelectionChanged(0x81, nullptr);
    return 1;
}

int ImportDxf(ImmediateCall& call)
{
    return RunImport(call, &CKdImport::ImportDxfFile);
}

// Import IGES and Export IGES: as the DXF commands.
int ImportIges(ImmediateCall& call)
{
    return RunImport(call, &CKdImport::ImportIgesFile);
}

int ExportIges(ImmediateCall& call)
{
    call.doc.SetCommandSucceeded(0);
    CKdExport exporter(&call.doc);
    return exporter.ExportIgesFile();
}

// Import HPGL and Import XY: as Import DXF.
int ImportHpgl(ImmediateCall& call)
{
    return RunImport(call, &CKdImport::ImportHpglFile);
}

int ImportXyz(ImmediateCall& call)
{
    return RunImport(call, &CKdImport::ImportXyzFile);
}

int ImportWmf(ImmediateCall& call)
{
    return RunImport(call, &CKdImport::ImportWmfFile);
}

// Export WPG: as Export DXF.
int ExportWpg(ImmediateCall& call)
{
    call.doc.SetCommandSucceeded(0);
    CKdExport exporter(&call.doc);
    return exporter.ExportWpgFile();
}

// A running program's points: the count and the points into the list the
// program attached to the drawing.
int StoreProgramPoints(ImmediateCall& call)
{
    ProgramPointList* list = GetProgramPointList(&call.doc);
    if (!list)
        return 0;
    const int count = std::clamp(call.count, 0, ProgramPointList::kMostPoints);
    list->count = count;
    for (int i = 0; i < count; ++i)
        list->points[std::size_t(i)] = call.points[std::size_t(i)];
    return 1;
}

// The image export of the drawing: the file, the format by its extension,
// the format's options (exchange/export/image_export.h).
int ExportImage(ImmediateCall& call)
{
    call.doc.SetCommandSucceeded(0);
    return ExportSelectionImage(call.doc);
}

// HTML image map and its preview (image_map_commands.h).
int ExportImageMap(ImmediateCall& call)
{
    call.doc.SetCommandSucceeded(0);
    return ExportHtmlImageMapCommand(call.doc);
}

int PreviewImageMap(ImmediateCall& call)
{
    call.doc.SetCommandSucceeded(0);
    return PreviewHtmlImageMap(call.doc);
}

// Export Metafile: as Export DXF.
int ExportMetafile(ImmediateCall& call)
{
    call.doc.SetCommandSucceeded(0);
    CKdExport exporter(&call.doc);
    return exporter.ExportMetafile();
}

// Depth 0, 1, 2, 3 and 5: the selection's outlines become 3-D objects that
// many drawing units deep, and selected 3-D objects take that depth.
int ExtrudeToDepth(ImmediateCall& call)
{
    constexpr WORD kDepth0 = 10721;
    constexpr int kLevels[] = { 0, 1, 2, 3, 5 };
    const int level = kLevels[std::min<std::size_t>(call.id - kDepth0, std::size(kLevels) - 1)];
    ExtrudeSelection(call.doc, float(level * call.doc.GetDrawingUnit()), 0);
    return 1;
}

// Point Select Mode: the selected entity shows its points to edit, or its
// frame again.
int TogglePointSelectMode(ImmediateCall& call)
{
    const int* list = call.doc.LockSelectionList();
    const int first = list[0] > 0 ? list[1] : 0;
    call.doc.UnlockSelectionList();
    CEntity* entity = first > 0 ? call.doc.GetEntity(first) : nullptr;
    if (!entity)
        return 1;
    call.doc.OnSelectionChanged(2, nullptr);
    CAppContext& app = GetAppContext();
    app.SetPointSelect(app.GetPointSelectMode() ? 0 : 1);
    entity->InvalidateInViews(nullptr, 1);
    call.doc.OnSelectionChanged(0x81, nullptr);
    return 1;
}

// Explode: the first selected entity's metafile becomes drawing entities in
// the active view; 0 when that entity places no metafile.
int ExplodeClipArt(ImmediateCall& call)
{
    auto* placed = dynamic_cast<CDrawItemEntity*>(call.doc.GetFirstSelectedEntity());
    auto* metafile = placed ? dynamic_cast<CEnhMetaItem*>(placed->GetItem()) : nullptr;
    if (!metafile)
        return 0;
    const int result = metafile->Explode(placed, call.doc.GetActiveView());
    call.doc.UpdateAllViews(nullptr);
    return result;
}

// Group Objects: the selection becomes one user group, selected.
// Transparent color and Select Color take the colour under the click.
int RunPictureColour(ImmediateCall& call)
{
    return RunPictureColourCommand(call.doc, call.id, call.points.data(), call.count);
}

int GroupObjects(ImmediateCall& call)
{
    call.doc.OnSelectionChanged(2, nullptr);
    CGroup* group = call.doc.GroupSelection();
    if (!group)
        return 0;
    group->SetMark(1);
    call.doc.RebuildSelection();
    group->InvalidateInViews(nullptr, 1);
    call.doc.OnSelectionChanged(0x81, nullptr);
    return 1;
}

// Ungroup: the first selected group's members stand alone again.
int Ungroup(ImmediateCall& call)
{
    call.doc.OnSelectionChanged(2, nullptr);
    const int result = call.doc.UngroupSelection();
    call.doc.OnSelectionChanged(0x81, nullptr);
    return result;
}

// Combine Lines: the selected path and the one whose end meets it in the
// box become one line.
int CombineLines(ImmediateCall& call)
{
    if (!call.doc.HasSelection())
        return 0;
    CEntity* candidate = call.doc.FindJoinCandidate(call.points.data(), call.count);
    return call.doc.JoinTwoPaths(candidate, call.points.data(), call.count);
}

// Align Left, Center and Right at a clicked object: the object under the
// point takes part in the alignment as if it were selected, and is left as
// it was afterwards.
int AlignAtPicked(ImmediateCall& call)
{
    CViewPort* view = call.doc.GetActiveView();
    if (!view || call.count < 1)
        return 0;
    POINT device {};
    view->WorldToDevicePoints(&call.points[0], &device, 1);
    const int id = call.doc.PickEntity(device.x, device.y, nullptr, 0);
    CEntity* picked = id > 0 ? call.doc.GetEntity(id) : nullptr;
    const bool added = picked && !(picked->GetMark() & 1);
    if (added) {
        picked->SetMark(BYTE(picked->GetMark() | 1));
        call.doc.UpdateSelectionList(id, 1);
    }
    const WORD align = call.id == 10543 ? 10762 : call.id == 10544 ? 10763 : 10764;
    const int result = call.doc.AlignSelection(align);
    if (added && call.doc.GetEntity(id) == picked) {
        picked->SetMark(BYTE(picked->GetMark() & ~1));
        call.doc.UpdateSelectionList(id, 0);
        picked->InvalidateInViews(nullptr, 1);
    }
    return result;
}

int TogglePolarCoordinates(ImmediateCall&)
{
    GetFrameContext().TogglePolarCoordinates();
    return 1;
}

constexpr const char* kCmdExec = "CKrdCmdExec";

// The immediate commands by id or id range. Ids that no row names do
// nothing and succeed: their handler did the work before the command ended.
const ImmediateRow kImmediateRows[] = {
    // Selection.
    { 10157, 10158,
        [](ImmediateCall& c) {
            return RunPickOrWindowSelect(c.doc, c.id, c.points, c.count, c.keyState);
        },
        nullptr }, // pick at a point, select by window
    { 10417, 10418, Select2D, nullptr }, // the same in 2-D select mode
    { 10413, 10413, [](ImmediateCall& c) { return RunSelectByType(c.doc, c.id); },
        nullptr }, // Select Objects By Type
    { 10122, 10122, [](ImmediateCall& c) { return RunSelectByType(c.doc, c.id); },
        nullptr }, // its repeat
    { 10133, 10133, [](ImmediateCall& c) { return RunSelectAll(c.doc); }, nullptr }, // Select All
    { 10108, 10109, RunExecEffectsRow, nullptr }, // Select Fit, Select Patch
    { 10082, 10082, SelectPrevious, nullptr }, { 10166, 10166, SetSelectionHandles, nullptr },
    // The drop of a moved or duplicated selection.
    { 10167, 10170, DropSelection, nullptr }, // Duplicate, Selection Move
    { 10341, 10342, DropSelection, nullptr }, // copy by drag, Selection Move
    // Draw order, handles, transforms.
    { 10617, 10622,
        [](ImmediateCall& c) { return RunChangeDrawOrder(c.doc, c.id, c.points, c.count); },
        nullptr },
    { 10160, 10160,
        [](ImmediateCall& c) { return RunResizeByHandle(c.doc, c.id, c.points, c.count); },
        nullptr },
    { 10487, 10502,
        [](ImmediateCall& c) { return RunResizeByHandle(c.doc, c.id, c.points, c.count); },
        nullptr }, // resize by handle
    { 10503, 10506,
        [](ImmediateCall& c) { return RunSlantByHandle(c.doc, c.id, c.points, c.count); },
        nullptr },
    { 10507, 10510,
        [](ImmediateCall& c) { return RunRotateByHandle(c.doc, c.id, c.points, c.count); },
        nullptr },
    // Text size and font (exec_rows_text.h): Decrease size, Increase size,
    // the current font and the format bar's size.
    { 10791, 10792, RunExecTextRow, nullptr }, { 10795, 10796, RunExecTextRow, nullptr },
    { 11206, 11206, RunExecFitToShapeRow, nullptr }, // Fit to shape
    { 10907, 10910,
        [](ImmediateCall& c) { return RunResizeByHandle(c.doc, c.id, c.points, c.count); },
        nullptr },
    { 10171, 10171, [](ImmediateCall& c) { return RunRotate(c.doc, c.id, c.points, c.count); },
        nullptr }, // Rotate
    { 10185, 10185, [](ImmediateCall& c) { return RunRotate(c.doc, c.id, c.points, c.count); },
        nullptr }, // Freehand rotate
    { 10299, 10299, [](ImmediateCall& c) { return RunSlant(c.doc, c.id, c.points, c.count); },
        nullptr }, // Slant
    { 10192, 10193,
        [](ImmediateCall& c) { return RunSelectionZoom(c.doc, c.id, c.points, c.count); },
        nullptr }, // Selection Scale, Selection Zoom
    { 10050, 10050, RunExecLinesRow, nullptr }, // Selection Ortho
    { 10965, 10965, RunExecLinesRow, nullptr }, // Cookie cutter
    { 10952, 10952, RunExecLinesRow, nullptr }, // Wrap around grid
    { 10932, 10939,
        [](ImmediateCall& c) { return MirrorFlipSelection(c.doc, c.id, c.points.data(), c.count); },
        nullptr }, // Mirror, Flip
    { 10996, 10997, [](ImmediateCall& c) { return RunPulseFilm(c.doc, c.id, c.points, c.count); },
        nullptr }, // Pulse, Film
    // Lines and points.
    { 10079, 10079, RunExecLinesRow, nullptr }, // Smooth Line
    { 10067, 10067, RunExecLinesRow, nullptr }, // Break Line
    { 10064, 10065, RunExecLinesRow, nullptr }, // Curve to Line, Line to Curve
    { 10195, 10196, RunExecLinesRow, nullptr }, // Join Endpoints, Stretch
    { 10052, 10052, RunExecLinesRow, nullptr }, // Segment
    { 10155, 10156, RunExecLinesRow, nullptr }, // Trim, Trim Two Lines
    { 10424, 10424, RunExecLinesRow, nullptr }, // Trim between Two Lines
    { 10312, 10313, RunExecUndoRow, nullptr }, // Section Cutoff
    { 10428, 10428, RunExecUndoRow, nullptr }, // Extend
    { 10628, 10628, RunExecUndoRow, nullptr }, // Extend at the last hit
    { 10337, 10337, [](ImmediateCall& c) { return RunPointMove(c.doc, c.id, c.points, c.count); },
        nullptr }, // Point Move
    { 10625, 10626, RunExecUndoRow, nullptr }, // Remove a point, point sequence
    { 10627, 10627, RunExecUndoRow, nullptr }, // Add a point
    { 10382, 10382, [](ImmediateCall& c) { return RunPointMove(c.doc, c.id, c.points, c.count); },
        nullptr },
    // Move Point: the band has moved the point; the entity is drawn again
    // where it was and where it is.
    { 10388, 10388, [](ImmediateCall& c) { return RunPointMove(c.doc, c.id, c.points, c.count); },
        nullptr },
    // Text.
    { 10623, 10623, RunExecToolsRow, nullptr }, // Text Alignment
    { 10459, 10461,
        [](ImmediateCall& c) {
            return CKrdCmdExec(&c.doc).AlignTextArt(c.id, c.points.data(), c.count);
        },
        nullptr }, // Text to Left, Right, Center
    { 10462, 10463,
        [](ImmediateCall& c) {
            return CKrdCmdExec(&c.doc).ScaleTextArt(c.id, c.points, c.count, 0);
        },
        nullptr }, // Zoom text, Scale text
    { 10472, 10472, RunExecUndoRow, nullptr }, // Text Contour
    { 10113, 10113, SaveTextOnLines, nullptr }, // Text Arc
    { 10456, 10457, SaveTextOnLines, nullptr }, // Text Line-1, -2
    // Text Line-3, Fit-1, Fit-2, Balloon, Text Patch-1, -2.
    { 10464, 10469, SaveTextOnLines, nullptr },
    // Shadow and the 3-D effects.
    { 10471, 10471, RunExecEffectsRow, nullptr }, // Shadow
    { 10482, 10484, RunExecEffectsRow, nullptr }, // Wireframe, Solid, Gradient 3D Effect
    // Fills, effects, groups.
    { 10302, 10302, CombineLines, nullptr }, // Combine Lines
    { 11087, 11087, [](ImmediateCall& c) { return c.doc.PickUpFormatting(); },
        nullptr }, // Pick Up Formatting
    { 11088, 11088, [](ImmediateCall& c) { return c.doc.ApplyFormatting(); },
        nullptr }, // Apply Formatting
    { 10702, 10702, GroupObjects, nullptr }, // Group Objects
    { 10703, 10703, Ungroup, nullptr }, // Ungroup
    { 10188, 10188, RunExecLinesRow, nullptr }, // Group Explode
    { 10190, 10190, RunExecLinesRow, nullptr }, // Group Define
    { 10437, 10438, RunExecLinesRow, nullptr }, // Explode Selected Objects, Vector Convert
    // Erase, clipboard, undo.
    { 10111, 10111, [](ImmediateCall& c) { return RunEraseSelection(c.doc); }, nullptr }, // Erase
    { kCopyCommand, kCopyCommand, [](ImmediateCall& c) { return RunCopySelection(c.doc); },
        nullptr },
    { kCutCommand, kCutCommand, Cut, nullptr },
    { 10131, 10131, RunExecFillRow, nullptr }, // Copy Image (exec_rows_fills.h)
    { 10371, 10371, RunExecToolsRow, nullptr }, // Erase Last
    { 57643, 57644, RunExecUndoRow, nullptr }, // Undo, Redo
    // Units, measuring, properties, options, programs.
    { 10137, 10137, RunExecToolsRow, nullptr }, // Units
    { 10624, 10624, RunExecLinesRow, nullptr }, // Align Drawing
    { 10425, 10426, RunExecUndoRow, nullptr }, // Area, Angle Distance
    { 10216, 10216, RunExecUndoRow, nullptr }, // Line Angle
    { 10300, 10300, RunExecToolsRow, nullptr }, // Options...
    { 10761, 10761, RunExecToolsRow, nullptr }, // Align && Distribute
    { 10370, 10370, StoreProgramPoints, nullptr }, // a running program's points
    { 10123, 10123, [](ImmediateCall& c) { return RunPlexscriptProgram(c.doc); },
        nullptr }, // Run Plexscript...
    { 10124, 10124, [](ImmediateCall& c) { return RunKeystrokeMacro(c.doc); },
        nullptr }, // Macro Execute...
    { 10439, 10439, [](ImmediateCall& c) { return RunExecutableFileCommand(c.doc); },
        nullptr }, // Run Executable...
    // Fills, attribute pick-up and the line-style apply (exec_rows_fills.h).
    { 10479, 10481, RunExecFillRow, nullptr }, // Solid, Gradient, Pattern Fill
    { 10701, 10701, RunExecFillRow, nullptr }, // Texture Fill
    { 10338, 10338, RunExecFillRow, nullptr }, // Same Color As
    { 10882, 10882, RunPictureColour, nullptr }, // Transparent color
    { 11184, 11184, RunPictureColour, nullptr }, // Select Color
    { 10407, 10407, RunExecFillRow, nullptr }, // Change Color
    { 10410, 10410, RunExecFillRow, nullptr }, // Change Outline Color
    { 10022, 10022, RunExecFillRow, nullptr }, // same-as commands
    { 10032, 10032, RunExecFillRow, nullptr },
    { 10061, 10062, RunExecFillRow, nullptr }, // same line style, Apply to Selection
    { 10085, 10085, RunExecFillRow, nullptr }, { 10319, 10319, RunExecFillRow, nullptr },
    { 10591, 10596, RunExecFillRow, nullptr }, // same dimension settings
    // The other command objects.
    { 10458, 10458,
        [](ImmediateCall& c) { return CZoxtKerning(&c.doc).Kern(c.points.data(), c.count); },
        nullptr }, // Character Spacing
    { 10473, 10473, RunWeld, nullptr }, // Weld Two
    { 10671, 10671, RunWeld, nullptr }, // Weld Group
    { 10324, 10325, FilletCorner, nullptr }, // Chamfer, Fillet
    { 10629, 10630, RoundOff, nullptr }, // Round off line, corners
    { 10016, 10016, TrimDoubleLines, nullptr }, // Trim Double Lines
    { 10476, 10476,
        [](ImmediateCall& c) {
            return CKrdWeed(&c.doc).Run(1, c.doc.GetWeedDistance() * c.doc.GetDrawingUnit());
        },
        nullptr }, // the weed border, left in the drawing
    { 10475, 10475, OptimizeCutterPath, nullptr },
    { 10320, 10320, [](ImmediateCall& c) { return CKrdMat(&c.doc).Run(); },
        nullptr }, // Material List
    // Views.
    { 10038, 10039, RunViewCommand, nullptr }, // Zoom In, Zoom Out
    { 10041, 10041, RunViewCommand, nullptr }, // Pan
    { 10054, 10055, RunViewCommand, nullptr }, // Zoom In, Zoom Out
    { 10063, 10063, RunViewCommand, nullptr }, // Fit to Window
    { 10080, 10081, RunViewCommand, nullptr }, // Zoom Window, Zoom Previous
    { 10089, 10090, RunViewCommand, nullptr }, // Fit Paper to Window, to All Windows
    { 10229, 10229, RunViewCommand, nullptr }, // Zoom
    { 10329, 10329, RunViewCommand, nullptr },
    { 10094, 10097, RunViewCommand, nullptr }, // Same Angle / Angle Away From
    { 10210, 10210, RunViewCommand, nullptr }, // Crosshair
    { 10053, 10053, RunViewCommand, nullptr }, // filled wide lines
    { 10346, 10346, RunViewCommand, nullptr }, // Zoom Redo
    { 10009, 10009, RunViewCommand, nullptr }, // a program's view change
    { 10350, 10350, RunViewCommand, nullptr }, // Regenerate All Views
    { 10384, 10384, RunViewCommand, nullptr }, // Fit to All Windows
    { 10214, 10214, RunViewCommand, nullptr }, // repaint every drawing
    { 10477, 10478, RunViewCommand, nullptr }, // Fit to Paper, Center Drawing
    { 10353, 10353, RunViewCommand, nullptr }, // Tessaly Tile
    { 10049, 10049, RunViewCommand, nullptr }, // tiled views arranged again
    { 10027, 10027, RunViewCommand, nullptr }, // a drawing's windows to the front
    { 10048, 10048, RunViewCommand, nullptr }, // Tessaly Tile Settings...
    { 10335, 10336, RunViewCommand, nullptr }, // View Open..., View Save...
    { 10533, 10536, RunViewCommand, nullptr }, // Left, Right, Top, Bottom Page
    { 10378, 10378, TogglePolarCoordinates, nullptr }, // Enable/Disable Polar Coordinate
    { 10446, 10446,
        [](ImmediateCall& c) {
            return int(GetFrameContext().DefineDigitizerMenu(c.points.data(), c.count));
        },
        nullptr }, // Digitizer Menu Create: the menu's corners picked in the drawing
    { 10453, 10453,
        [](ImmediateCall& c) {
            return int(GetFrameContext().AddDigitizerItem(c.points.data(), c.count));
        },
        nullptr }, // a digitizer menu's command area picked in the drawing
    { 11218, 11218, ExplodeClipArt, nullptr }, // Explode
    { 10485, 10485,
        [](ImmediateCall& c) { return AutoTracePicture(c.doc, c.points.data(), c.count); },
        nullptr }, // Auto Trace
    // Pages, tools and dialogs.
    { 10474, 10474,
        [](ImmediateCall& c) {
            RunCardPageSetup(c.doc);
            return 1;
        },
        nullptr }, // Page Setup: the card page set-up
    { 10197, 10197, nullptr, "the keyboard page of the Options sheet" }, // Shortcut Keys...
    { 10301, 10301, nullptr, "the keyboard page of the Options sheet" }, // ... for Files
    { 10218, 10218, nullptr, "the menu page of the Options sheet" }, // Customize Menu...
    { 10310, 10310, nullptr, "the tool bar page of the Options sheet" }, // Customize Toolbars...
    { 10898, 10899,
        [](ImmediateCall& c) {
            return GetAppContext().RunDialogCommand(c.doc, c.id) ? 1 : Refuse();
        },
        nullptr }, // Undo Stack, Redo stack
    { 10152, 10152,
        [](ImmediateCall& c) {
            return GetAppContext().RunDialogCommand(c.doc, c.id) ? 1 : Refuse();
        },
        nullptr }, // Size && Position
    { 64409, 64409, RunFillEffects, nullptr }, // Fill Effects
    { 64438, 64438, RunFillEffects, nullptr }, // Entity Fill Effects
    { 15434, 15434, RunMaterialSheet, nullptr }, // Material & Texture
    { 57639, 57639, nullptr, "the view's paste special" }, // Paste Special
    { 10543, 10545, AlignAtPicked, nullptr }, // Align Left, Center, Right at an object
    { 10762, 10769, [](ImmediateCall& c) { return c.doc.AlignSelection(c.id); },
        nullptr }, // align and distribute
    // Depth extrusion and the selection's point mode.
    { 10721, 10725, ExtrudeToDepth, nullptr }, // Depth 0 to Depth 5
    { 10002, 10002, TogglePointSelectMode, nullptr }, // Point Select Mode
    // Origin and beginning point.
    { 10127, 10127, SetOrigin, nullptr },
    { 10333, 10333, ToggleDisplayGrid, nullptr }, // Display Grid
    { 10215, 10215, ToggleRulers, nullptr }, // Ruler
    { 10373, 10373, SetBeginningPoint, nullptr },
    // File exchange.
    { 10331, 10331, ExportDxf, nullptr }, // Export DXF
    { 10332, 10332, ImportDxf, nullptr }, // Import DXF
    { 10355, 10355, ExportIges, nullptr }, // Export IGES
    { 10359, 10359, ImportIges, nullptr }, // Import IGES
    { 10066, 10066, ImportHpgl, nullptr }, // Import HPGL
    { 10354, 10354, ImportXyz, nullptr }, // Import XY
    { 10340, 10340, ImportWmf, nullptr }, // Import Metafile
    { 10083, 10083, ExportWpg, nullptr }, // Export WPG
    { 10126, 10126, ExportMetafile, nullptr }, // Export Metafile
    { 10115, 10116, nullptr, "the DWG exchange" }, // Import DWG, Export DWG
    { 10207, 10208, ExportImage, nullptr }, // Image file, Save Bitmap (its rectangle)
    { 10905, 10905, ExportImage, nullptr }, // Save as JPEG (the selection)
    { 10912, 10912, ExportImage, nullptr }, // Save as JPEG (its rectangle)
    { 10964, 10964, PreviewImageMap, nullptr }, // Preview HTML image map
    { 10966, 10966, ExportImageMap, nullptr }, // HTML image map
};

const ImmediateRow* FindImmediateRow(WORD id)
{
    const auto row = std::find_if(std::begin(kImmediateRows), std::end(kImmediateRows),
        [id](const ImmediateRow& r) { return id >= r.first && id <= r.last; });
    return row == std::end(kImmediateRows) ? nullptr : row;
}

bool IsKeyDown(int key)
{
    return (GetKeyState(key) & 0x8000) != 0;
}

// The carried-out command's block in the keystroke-macro recording.
void RecordMacroCommand(CKrdDoc& doc, WORD id, int keyFlags)
{
    CKrdCmdExec(&doc).WriteMacroRecord(GetAppContext().macroRecording.file, id, keyFlags);
}

} // namespace

int RunCutSequence(
    CKrdDoc& doc, const std::function<int()>& copy, const std::function<int()>& erase)
{
    doc.SetCurrentCommand(kCopyCommand);
    copy();
    doc.SetCurrentCommand(kCutCommand);
    return erase();
}

const char* GetImmediateWaitingTarget(WORD id)
{
    const ImmediateRow* row = FindImmediateRow(FoldCommandId(id));
    return row ? row->waitsFor : nullptr;
}

int CKrdDoc::RunImmediateCommand(WORD id, int keyState)
{
    CAppContext& app = GetAppContext();
    const CPoint3D current = ViewPortOf(GetActiveView()).GetCurrentPoint();
    const bool control = IsKeyDown(kControlKey);
    const bool shift = IsKeyDown(kShiftKey);
    int result = 1;
    app.SetCommandErrorId(0);
    app.SetCommandErrorText(CString());

    std::vector<CPoint3D> points;
    const int count = GetCommandPoints(points);
    const WORD folded = FoldCommandId(id);
    // Size && Position has nothing to work on without a selection.
    if (folded == kSizePositionCommand && !HasSelection())
        return 1;
    if (const ImmediateRow* row = FindImmediateRow(folded)) {
        ImmediateCall call { *this, folded, points, count, keyState, control, shift, current };
        result = row->run ? row->run(call) : Refuse();
    }

    if (app.IsMacroRecording())
        RecordMacroCommand(*this, folded, keyState);
    if (result != 0)
        JournalNewEntities(folded, m_startMark);
    else if (!m_commandSucceeded)
        app.ReportCommandFailure();
    m_commandSucceeded = 0;
    return result;
}
