// The completion of an interactive command: the table that names, for each
// command, the preparation of its points and the routine that creates its
// entities, and the bookkeeping every creating command shares.
#include "commands/dispatch/complete_command.h"
#include "commands/completion/krd_cmd_save.h"
#include "commands/dispatch/clip_art_command.h"
#include "commands/dispatch/command_input_spec.h"
#include "commands/dispatch/completion_rows.h"
#include "commands/dispatch/picture_commands.h"
#include "commands/dispatch/text_art_start.h"
#include "commands/exec/exec_clipboard.h"
#include "commands/exec/exec_rows_transform.h"
#include "commands/exec/krd_cmd_exec.h"
#include "context/app_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "exchange/import/kd_import.h"
#include "render/fill_at_point.h"
#include "render/hatch.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace {

// Paste takes at most this many placement points.
constexpr int kMostPastePoints = 12;

// What a creator gets: the document, the (folded) command id, the point
// buffer with its count, and the text a text command takes from the path.
struct CompletionCall {
    CKrdDoc& doc;
    WORD id;
    std::vector<CPoint3D>& points;
    int& count;
    int kind;
    std::string text;
};

using Creator = int (*)(CompletionCall&);

constexpr WORD kHatchCommand = 10045;
constexpr WORD kTextArtCommand = 10110;

void EnsureRoom(std::vector<CPoint3D>& points, int count);

// Preparation steps, done in this order before the creator runs.
enum Preparation : unsigned {
    kNoPreparation = 0,
    // Without a collected point the view's current point becomes the only
    // one, in the buffer and in the record.
    kCurrentPointIfNone = 1u << 0,
    // The same, only while Merge selects just the merged entities.
    kCurrentPointIfMergeSelectsNew = 1u << 1,
    // The record's file path is the command's text.
    kTextFromPath = 1u << 2,
    // Three points are taken, whatever was collected.
    kThreePoints = 1u << 3,
    // Point 0 becomes the top-left and point 1 the bottom-right corner.
    kCornersNormalised = 1u << 4,
    // The centre and half axes of an ellipse from the box of the first and
    // last point.
    kEllipseAxes = 1u << 5,
    // The points move up two places for the two copies of the first
    // reference point.
    kArrayBase = 1u << 6,
    // At most four placement points.
    kFourPointsAtMost = 1u << 7,
    // Nothing is made (and nothing fails) without a collected point.
    kNothingWithoutPoint = 1u << 8,
};

struct CompletionRow {
    WORD first;
    WORD last;
    unsigned preparation;
    Creator create;
    int kind = 0; // the entity kind of the line rows
};

// Creators. A plain line type goes straight to the document; a patterned
// one is drawn by the completion object.
int CreateLine(CompletionCall& call)
{
    // A sketch released right after its last piece was made holds no point:
    // there is no line to add, and the command ends all the same.
    if (call.count < 2)
        return 1;
    if (CKrdDoc::IsPatternedLineType(GetAppContext().GetLineType()))
        return CompleteWithCmdSave(call.doc, call.id, call.points, call.count, call.text);
    return call.doc.AddEntity(call.kind, call.points.data(), call.count, "");
}

int CreateWithCmdSave(CompletionCall& call)
{
    return CompleteWithCmdSave(call.doc, call.id, call.points, call.count, call.text);
}

// The commands that place text hand it to the text engine.
int CreateText(CompletionCall& call)
{
    CKrdCmdSave save(&call.doc);
    return save.SaveTextCommand(call.points, call.count, call.text, call.id, 0, 0, 1.0f);
}

// Text Art places the dialog's drawing; Edit Text placed its own.
int CreateTextArtPlacement(CompletionCall& call)
{
    return CompleteTextArtPlacement(call.doc, call.id, call.points.data(), call.count);
}

// Insert Clip Art places the organizer's clip at its points.
int CreateClipArt(CompletionCall& call)
{
    const int count = std::clamp(call.count, 0, int(call.points.size()));
    return CompleteInsertClipArt(
        call.doc, std::span<const CPoint3D>(call.points.data(), std::size_t(count)));
}

// Hatch takes its points as the outline, Hatch Line as one point on each
// line to hatch.
int CreateHatch(CompletionCall& call)
{
    CKrdHatch hatch(&call.doc);
    if (call.id == kHatchCommand) {
        // The outline may gain its closing point and the angle point.
        EnsureRoom(call.points, call.count + 2);
        return hatch.CreateHatchEntity(call.points.data(), call.count);
    }
    return hatch.HatchPickedEntities(call.points.data(), call.count);
}

// Hatch Fill hatches the area around its one point.
int CreateHatchFill(CompletionCall& call)
{
    if (call.count < 1)
        return 0;
    CHatchFill fill(&call.doc);
    return fill.FillAtPoint(call.points[0]);
}

// Paste places the clipboard's drawing; the first points (twelve at most)
// are the placement. Text becomes text-art lines, the last at the point;
// a bitmap becomes a picture entity; the program's own vector pictures are
// not read back; with nothing on the clipboard nothing is made.
int CreatePaste(CompletionCall& call)
{
    const int count = std::min(call.count, kMostPastePoints);
    const PasteSource source = GetPasteSource();
    // A drawing that does not read whole is refused: the paste failed.
    if (source == PasteSource::Drawing)
        return CompletePasteDrawing(call.doc, call.points.data(), count);
    if (source == PasteSource::Text && count >= 1) {
        // Each line as Text Art makes it with one point.
        CKdImport importer(&call.doc);
        CKrdCmdSave save(&call.doc);
        const auto makeLine = [](void* context, const CPoint3D& at, const std::string& line) {
            std::vector<CPoint3D> points { at };
            return static_cast<CKrdCmdSave*>(context)->SaveTextCommand(
                points, 1, line, kTextArtCommand, 0, 0, 1.0f);
        };
        importer.ImportClipboardText(
            CKdImport::ReadClipboardText(), &call.points[0], makeLine, &save);
        return 1;
    }
    if (source == PasteSource::Metafile && count >= 1) {
        // The picture fills the placement box, its lower left at the point.
        const CHandleRecord& box = *call.doc.GetPlacementRecord();
        CKdImport importer(&call.doc);
        importer.ImportClipboardMetafile(CKdImport::ReadClipboardMetafile(), call.points[0],
            box.corners[1].x - box.corners[0].x, box.corners[1].y - box.corners[0].y);
        return 1;
    }
    if (source == PasteSource::Bitmap)
        return CompletePastePicture(call.doc, call.points.data(), count);
    if (source == PasteSource::Picture)
        return CompleteWithUnbuiltCreator(call.doc, call.id, call.points, call.count);
    return 1;
}

int MirrorSelection(CompletionCall& call)
{
    return RunMirrorSelection(call.doc, call.id, call.points, call.count);
}

// Duplicate: the copies go where the last point takes the selection from
// the reference point, or stay in place; the ghost frame goes.
int DuplicateSelection(CompletionCall& call)
{
    const int result = call.doc.GetDragMoveFlag()
        ? call.doc.DuplicateByDrag(call.points.data(), call.count)
        : call.doc.DuplicateInPlace(call.points.data(), call.count);
    call.doc.DeleteDragGhost();
    return result;
}

int CreateSymbol(CompletionCall& call)
{
    // The placement type is the number of placement points.
    const int placement = std::clamp(call.count, 0, 2);
    return call.doc.MergeAndReleaseStorage(call.points.data(), placement) ? 1 : 0;
}

int CreateLoadBitmap(CompletionCall& call)
{
    return CompleteLoadBitmapCommand(call.doc, call.points, call.count);
}

int CreateInsertPicture(CompletionCall& call)
{
    return CompleteInsertPictureCommand(call.doc, call.points, call.count);
}

int CreateAcquired(CompletionCall& call)
{
    return CompleteAcquireCommand(call.doc, call.points, call.count);
}

int CreateSolid(CompletionCall& call)
{
    const int result = call.doc.CompleteSolid(call.points, call.count);
    call.doc.SetCommandStartId(-1);
    return result;
}

int CreateRoundBox(CompletionCall& call)
{
    return call.doc.CompleteRoundBox(call.points, call.count);
}

int CreateClock(CompletionCall& call)
{
    return call.doc.CompleteClock(call.points, call.count);
}

int CreateLightningBolt(CompletionCall& call)
{
    return call.doc.CompleteLightningBolt(call.points, call.count);
}

// Every command whose completion makes entities, by id or id range. A
// command without a row completes as a failure: it has nothing to make.
const CompletionRow kCompletionRows[] = {
    { 10025, 10025, kNoPreparation, CreateLine, 1 }, // Line
    { 10211, 10211, kNoPreparation, CreateLine, 1 }, // Ortho Line
    { 10298, 10298, kNoPreparation, CreateLine, 1 }, // Sketch
    { 10998, 10998, kNoPreparation, CreateLine, 8 }, // Smart Sketch
    // Circles and arcs.
    { 10030, 10030, kNoPreparation, CreateWithCmdSave },
    { 10068, 10068, kNoPreparation, CreateWithCmdSave },
    { 10074, 10076, kNoPreparation, CreateWithCmdSave },
    { 10219, 10221, kNoPreparation, CreateWithCmdSave },
    { 10303, 10304, kNoPreparation, CreateWithCmdSave },
    { 10306, 10306, kNoPreparation, CreateWithCmdSave },
    { 10311, 10311, kNoPreparation, CreateWithCmdSave },
    { 10200, 10200, kEllipseAxes, CreateWithCmdSave }, // Circle/Ellipse
    { 10305, 10305, kNoPreparation, CreateWithCmdSave }, // Elliptical Arc
    // Tangents, perpendiculars, parallels, tick marks.
    { 10201, 10204, kNoPreparation, CreateWithCmdSave },
    { 10295, 10297, kNoPreparation, CreateWithCmdSave },
    { 10323, 10323, kNoPreparation, CreateWithCmdSave },
    { 10328, 10328, kNoPreparation, CreateWithCmdSave },
    { 10393, 10393, kNoPreparation, CreateWithCmdSave },
    // Polygons, curves, arrows, point marks, rectangles, connectors.
    { 10077, 10078, kNoPreparation, CreateWithCmdSave },
    { 10026, 10026, kNoPreparation, CreateWithCmdSave },
    { 10028, 10028, kNoPreparation, CreateWithCmdSave },
    { 10520, 10520, kNoPreparation, CreateWithCmdSave },
    { 10018, 10018, kNoPreparation, CreateWithCmdSave },
    { 10021, 10021, kNothingWithoutPoint, CreateWithCmdSave }, // Pointmark
    { 10029, 10029, kNoPreparation, CreateWithCmdSave },
    { 10151, 10151, kNoPreparation, CreateWithCmdSave },
    // Dimensions: the drawn item, then the dimension engine's kinds.
    { 10153, 10153, kNoPreparation, CreateWithCmdSave },
    { 10014, 10015, kNoPreparation, CreateWithCmdSave },
    { 10069, 10069, kNoPreparation, CreateWithCmdSave },
    { 10120, 10121, kNoPreparation, CreateWithCmdSave },
    { 10161, 10162, kNoPreparation, CreateWithCmdSave },
    { 10172, 10172, kNoPreparation, CreateWithCmdSave },
    { 10178, 10181, kNoPreparation, CreateWithCmdSave },
    { 10316, 10316, kNoPreparation, CreateWithCmdSave },
    { 10590, 10590, kNoPreparation, CreateWithCmdSave },
    // Texts.
    { 10110, 10110, kCurrentPointIfNone | kTextFromPath, CreateText }, // Text Art
    { 10114, 10114, kCurrentPointIfNone | kTextFromPath, CreateText }, // Attribute
    { 10086, 10086, kTextFromPath, CreateText }, // Bearing
    { 10314, 10314, kCurrentPointIfNone, CreateText }, // Text Block
    { 10470, 10470, kCurrentPointIfNone, CreateText }, // Auto Sign
    { 10760, 10760, kNoPreparation, CreateWithCmdSave }, // Text Box
    // Text art from the clipboard (create, edit) and Paste.
    { 10838, 10839, kCurrentPointIfNone, CreateTextArtPlacement },
    { 57637, 57637, kCurrentPointIfNone, CreatePaste },
    // Merge, symbols, arrays, mirror, duplicate.
    { 10043, 10043, kCurrentPointIfMergeSelectsNew | kFourPointsAtMost, CreateWithCmdSave },
    { 10357, 10357, kNoPreparation, CreateSymbol }, // Load Symbol and the symbol menus
    { 10134, 10134, kNoPreparation, CreateWithCmdSave }, // Circular Array
    { 10392, 10392, kArrayBase, CreateWithCmdSave }, // Array
    { 10194, 10194, kNoPreparation, MirrorSelection }, // Selection Mirror
    // Duplicate: Enter before a click drops the copy where the pointer is.
    { 10168, 10168, kCurrentPointIfNone, DuplicateSelection }, // Duplicate
    // Pictures.
    { 10209, 10209, kNoPreparation, CreateLoadBitmap }, // Load Bitmap...
    { 10855, 10855, kNoPreparation, CreateInsertPicture }, // Insert picture
    { 10856, 10856, kNoPreparation, CreateClipArt }, // Insert Clip Art
    { 10511, 10511, kNoPreparation, CreateAcquired }, // Acquire
    // Solids, made while their command ran.
    { 10673, 10678, kNoPreparation, CreateSolid },
    // Shapes.
    { 11146, 11146, kNoPreparation, CreateRoundBox },
    { 11195, 11195, kNoPreparation, CreateClock },
    { 10729, 10729, kCornersNormalised, CreateWithCmdSave }, // Star
    { 10730, 10730, kNoPreparation, CreateLightningBolt },
    { 10731, 10731, kThreePoints | kCornersNormalised, CreateWithCmdSave }, // Moon
    { 10732, 10732, kCornersNormalised, CreateWithCmdSave }, // Sun
    { 10752, 10753, kCornersNormalised, CreateWithCmdSave }, // Cloud, 4 Point Star
    { 10956, 10956, kThreePoints | kCornersNormalised, CreateWithCmdSave }, // Heart
    { 10957, 10957, kNoPreparation, CreateWithCmdSave }, // Face
    { 15435, 15435, kNoPreparation, CreateWithCmdSave }, // extrusion
    // Hatching.
    { 10045, 10046, kNoPreparation, CreateHatch },
    { 10047, 10047, kNoPreparation, CreateHatchFill },
};

const CompletionRow* FindCompletionRow(WORD id)
{
    const auto row = std::find_if(std::begin(kCompletionRows), std::end(kCompletionRows),
        [id](const CompletionRow& r) { return id >= r.first && id <= r.last; });
    return row == std::end(kCompletionRows) ? nullptr : row;
}

void EnsureRoom(std::vector<CPoint3D>& points, int count)
{
    if (int(points.size()) < count)
        points.resize(std::size_t(count));
}

void TakeCurrentPoint(CompletionCall& call)
{
    if (call.count > 0)
        return;
    const CPoint3D current = ViewPortOf(call.doc.GetActiveView()).GetCurrentPoint();
    EnsureRoom(call.points, 1);
    call.points[0] = current;
    call.count = 1;
    call.doc.SetCommandPoints(&current, 1);
}

void NormaliseCorners(std::vector<CPoint3D>& points)
{
    EnsureRoom(points, 2);
    CPoint3D& a = points[0];
    CPoint3D& b = points[1];
    const double left = std::min(a.x, b.x), right = std::max(a.x, b.x);
    const double top = std::max(a.y, b.y), bottom = std::min(a.y, b.y);
    a.x = left, a.y = top;
    b.x = right, b.y = bottom;
}

// The points move up two places and both new places take the document's
// first reference point.
void PutArrayBase(CompletionCall& call)
{
    EnsureRoom(call.points, call.count + 2);
    std::copy_backward(call.points.begin(), call.points.begin() + call.count,
        call.points.begin() + call.count + 2);
    const CPoint3D base = call.doc.GetHandlePoints()->points[0];
    call.points[0] = base;
    call.points[1] = base;
    call.count += 2;
}

// False when the row makes nothing for these points.
bool Prepare(const CompletionRow& row, CompletionCall& call)
{
    const unsigned steps = row.preparation;
    if ((steps & kNothingWithoutPoint) && call.count < 1)
        return false;
    if (steps & kCurrentPointIfNone)
        TakeCurrentPoint(call);
    if ((steps & kCurrentPointIfMergeSelectsNew) && GetAppContext().GetMergeSelectsNew())
        TakeCurrentPoint(call);
    if (steps & kFourPointsAtMost)
        call.count = std::min(call.count, 4);
    if (steps & kTextFromPath) {
        call.doc.GetCommandFilePath(call.text);
        if (call.text.size() > std::size_t(CKrdDoc::kCallerBufferSize))
            call.text.resize(std::size_t(CKrdDoc::kCallerBufferSize));
    }
    if (steps & kThreePoints) {
        call.count = 3;
        EnsureRoom(call.points, 3);
    }
    if (steps & kCornersNormalised)
        NormaliseCorners(call.points);
    if (steps & kEllipseAxes)
        call.doc.PrepareEllipsePoints(call.doc.GetActiveView(), call.points, call.count);
    if (steps & kArrayBase)
        PutArrayBase(call);
    return true;
}

// The carried-out command's block in the keystroke-macro recording.
void RecordMacroCommand(CKrdDoc& doc, WORD id, int keyFlags)
{
    CKrdCmdExec(&doc).WriteMacroRecord(GetAppContext().macroRecording.file, id, keyFlags);
}

} // namespace

int CompleteWithCreator(CKrdDoc& doc, WORD id, const CompletionCreator& create)
{
    const int savedNextId = doc.GetNextEntityID();
    const int savedTotalPoints = doc.GetTotalPoints();
    CAppContext& app = GetAppContext();
    app.SetCommandErrorId(0);

    std::vector<CPoint3D> points;
    int count = doc.GetCommandPoints(points);
    const int result = create(points, count);
    if (app.IsMacroRecording())
        RecordMacroCommand(doc, id, 0);

    if (result == 1) {
        doc.JournalNewEntities(id, doc.GetCommandStartMark());
        doc.SetModifiedFlag();
        return 1;
    }
    // The counters go back only when no entity took an id meanwhile: an id
    // in use must never be handed out again.
    bool created = false;
    for (int entityId = savedNextId; entityId < doc.GetNextEntityID() && !created; ++entityId)
        created = doc.GetEntity(entityId) != nullptr;
    if (created) {
        doc.SetModifiedFlag();
    } else {
        doc.SetNextEntityID(savedNextId);
        doc.SetEntityCount(savedTotalPoints);
    }
    app.ReportCommandFailure();
    return 0;
}

int CKrdDoc::CompleteCommand(WORD id)
{
    const WORD folded = FoldCommandId(id);
    return CompleteWithCreator(
        *this, folded, [this, folded](std::vector<CPoint3D>& points, int& count) {
            // A command without a row has nothing to make: it fails.
            const CompletionRow* row = FindCompletionRow(folded);
            if (!row)
                return 0;
            CompletionCall call { *this, folded, points, count, row->kind, {} };
            return Prepare(*row, call) ? row->create(call) : 1;
        });
}
