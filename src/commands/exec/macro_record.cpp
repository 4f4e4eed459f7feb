// Keystroke-macro recording: the block a carried-out command writes to the
// recording's .k2m file (its macro name, the attributes it used, its points
// relative to the beginning point and its option values), and the file the
// user chooses to record into. The Plexscript loader reads the file back.
#include "commands/exec/krd_cmd_exec.h"

#include "context/app_context.h"
#include "context/frame_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "geometry/command_names.h"
#include "platform/file_dialog.h"
#include "platform/resources.h"
#include "platform/win_app.h"

#include <cstdarg>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// Turns one carried-out command into a text block: a ">" line with its macro name, then the
// parameter lines between braces. WriteMacroRecord is the way in: it maps the id through
// MacroRecordId, writes the attributes and points through a BlockWriter, and leaves the option
// lines to WriteCommandRow, which picks a family writer or its own switch. The values are read
// from the application context and the document at the time of the call, so points and options
// must still be those of the command. The beginning point is shared between blocks: the first
// block with points sets it. OpenMacroRecordFile supplies the open file.
constexpr WORD kSetBeginningPoint = 10373;
constexpr UINT kRecordTitleString = 64017;
constexpr UINT kRecordFilterString = 64014;
constexpr UINT kRecordFileString = 64016;
constexpr UINT kRecordExtensionString = 549;
constexpr UINT kOpenErrorString = 64012;

bool IsOneOf(WORD id, std::initializer_list<WORD> ids)
{
    for (const WORD each : ids)
        if (each == id)
            return true;
    return false;
}

// Both ends belong to the range: 10178 and 10181 are as much dimension commands as the two ids
// between them.
bool InRange(WORD id, WORD first, WORD last)
{
    return id >= first && id <= last;
}

// The three family tests run before the switch in WriteCommandRow, so an id added to a family
// never reaches a case label of its own there.
bool IsDimensionCommand(WORD id)
{
    return IsOneOf(id, { 10069, 10120, 10121, 10161, 10162, 10172, 10316, 10590 })
        || InRange(id, 10178, 10181);
}

bool IsTextCommand(WORD id)
{
    return IsOneOf(id, { 10110, 10113, 10114, 10314, 10456, 10457 }) || InRange(id, 10464, 10470);
}

bool IsFileCommand(WORD id)
{
    return IsOneOf(id,
        { 10020, 10043, 10066, 10115, 10116, 10126, 10132, 10208, 10209, 10228, 10330, 10331, 10332,
            10335, 10336, 10340, 10355, 10357, 10359, 10905 });
}

// Writes the lines of one command block; a line that names a parameter is
// written only when the parameter has a macro name.
class BlockWriter {
public:
    // A drawing unit of 0 is replaced by 1, as Length divides by it. The unit is read once, so a
    // writer serves one block and is made anew for the next.
    BlockWriter(std::FILE* file, const CKrdDoc& doc)
        : m_file(file)
        , m_unit(doc.GetDrawingUnit() != 0.0 ? doc.GetDrawingUnit() : 1.0)
    {
    }

    // Every line ends with CR LF, as the file's readers expect.
    void Line(const std::string& text) const
    {
        // fputs takes the text literally, so a percent sign in a path or a user's text is written
        // as it stands and is never read as a format.
        std::fputs(text.c_str(), m_file);
        std::fputs("\r\n", m_file);
    }
    void Raw(const char* format, ...) const
    {
        // Output beyond 511 characters is cut off by vsnprintf; the line end is added afterwards
        // by Line and so is never lost.
        char buffer[512];
        va_list args;
        va_start(args, format);
        std::vsnprintf(buffer, sizeof buffer, format, args);
        va_end(args);
        Line(buffer);
    }
    // "  <NAME" then `format`'s value, when parameter `id` has a name.
    bool Value(WORD id, const char* format, ...) const
    {
        // The name lookup decides whether there is a line at all: a parameter without a macro name
        // is skipped silently, and false tells the caller so.
        char name[64] = {};
        if (!GetParameterMacroName(id, name))
            return false;
        // Room for 399 characters, enough for numbers. Text of unknown length belongs in Quoted or
        // Bare, which build the line in a string and cut nothing for its length.
        char value[400];
        va_list args;
        va_start(args, format);
        std::vsnprintf(value, sizeof value, format, args);
        va_end(args);
        Line(std::string("  <") + name + " " + value);
        return true;
    }
    void Int(WORD id, int value) const { Value(id, "%d", value); }
    // Any nonzero value becomes 1. A setting with more than two states needs Int, or its states 1
    // and 2 would look alike in the file.
    void Flag(WORD id, int on) const { Value(id, "%d", on ? 1 : 0); }
    // The value goes out as stored, without conversion to the drawing unit; use Length where the
    // file must hold the size in user units.
    void Real(WORD id, double value) const { Value(id, "%.4f", value); }
    // With a drawing unit of 10, a stored size of 25 is written as 2.5000.
    void Length(WORD id, double value) const { Value(id, "%.4f", value / m_unit); }
    void Rgb(WORD id, COLORREF color) const
    {
        // A COLORREF keeps red in its lowest byte, so 0x00FF8040 is written as 64,128,255.
        Value(
            id, "%d,%d,%d", int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
    }
    // A quoted text. The reader takes every double quote away and works
    // out bracketed expressions, and a line ends at CR or LF: those
    // characters are written as expressions that give them back, so that no
    // text can end its line early or add a line of its own.
    void Quoted(WORD id, const std::string& text) const
    {
        // The text is escaped in a single pass into a second string, so the brackets of an
        // inserted expression are not escaped again. For example, a[1] becomes a[CHR$(91)]1]; a
        // closing bracket needs no escape once no opening one is left before it.
        std::string escaped;
        for (const char c : text) {
            switch (c) {
            case '"':
                escaped += "[CHR$(34)]";
                break;
            case '\r':
                escaped += "[CHR$(13)]";
                break;
            case '\n':
                escaped += "[CHR$(10)]";
                break;
            case '[':
                escaped += "[CHR$(91)]";
                break;
            default:
                escaped += c;
                break;
            }
        }
        char name[64] = {};
        if (GetParameterMacroName(id, name))
            Line(std::string("  <") + name + " \"" + escaped + "\"");
    }
    // A bare text: one line of it, without quotes.
    void Bare(WORD id, const CString& text) const
    {
        // Quotes and brackets pass through unchanged here, unlike in Quoted; only the rest after
        // the first CR or LF is dropped, so "0.5", CR, LF, "x" is written as 0.5.
        std::string line = text.GetString();
        const std::size_t end = line.find_first_of("\r\n");
        if (end != std::string::npos)
            line.erase(end);
        char name[64] = {};
        if (GetParameterMacroName(id, name))
            Line(std::string("  <") + name + " " + line);
    }
    // For markers, whose presence alone carries the meaning.
    void NameOnly(WORD id) const
    {
        char name[64] = {};
        if (GetParameterMacroName(id, name))
            Line(std::string("  <") + name);
    }
    // Static because the lookup needs no file: callers ask it before a loop, or to choose another
    // way of writing when a name is lacking.
    static bool Named(WORD id)
    {
        char name[64] = {};
        return GetParameterMacroName(id, name) != 0;
    }

private:
    // Borrowed from the caller: the writer neither flushes nor closes it.
    std::FILE* m_file;
    // Never 0, see the constructor.
    double m_unit;
};

std::string PathText(const CKrdDoc& doc)
{
    // An empty result stands for "no path": whatever a failed call left in the string is cleared,
    // and several callers leave out their line on an empty text.
    std::string path;
    if (!doc.GetCommandFilePath(path))
        path.clear();
    return path;
}

void WriteDimensionLines(const BlockWriter& w, const CAppContext& app, WORD id)
{
    w.Quoted(41022, app.defaultFont.lfFaceName);
    // The sizes and offsets of dimensions are written as stored, not divided by the drawing unit
    // as the text size in WriteTextLines is.
    w.Value(41021, "%.4f", app.dimTextSize);
    w.Flag(41010, app.staticDimension);
    w.Int(41061, app.dimLinePosition);
    w.Real(41012, app.dimLineOffset);
    w.Int(41025, app.dimArrowType);
    w.Real(41060, app.dimArrowSize);
    // Exactly one of the two extension settings is offered to the file, the gap for type 1 and the
    // length for any other type.
    if (app.dimExtType == 1)
        w.Real(41023, app.dimExtGap);
    else
        w.Real(41013, app.dimExtLength);
    w.Real(41024, app.dimExtOverShoot);
    // The family is looked up separately for each parameter, since DimensionFamily takes the
    // parameter id as well as the command; one index must not be reused for all three lines.
    w.Int(41071, app.dimText[DimensionFamily(id, 41071)].format);
    w.Int(41059, app.dimText[DimensionFamily(id, 41059)].precision);
    w.Int(41058, app.dimText[DimensionFamily(id, 41058)].location);
    // Index 0 leaves no line, and the same holds for the suffix below.
    if (app.GetDimPreIndex() != 0)
        w.Int(41064, app.GetDimPreIndex());
    if (app.GetDimSufIndex() != 0)
        w.Int(41065, app.GetDimSufIndex());
    if (app.dimAffix[kDimLinear].tolerType == 0) {
        w.Bare(41062, app.dimAffix[kDimLinear].toler1);
        w.Bare(41066, app.dimAffix[kDimLinear].toler2U);
        w.Bare(41067, app.dimAffix[kDimLinear].toler2D);
    }
}

int FontStyleBits(const CAppContext& app)
{
    // Bit 1 stands for a weight above 400, bit 2 for italic: weight 700 in italic gives 3, weight
    // 400 upright gives 0.
    return (app.defaultFont.lfWeight > 400 ? 1 : 0) | (app.defaultFont.lfItalic ? 2 : 0);
}

// The text of the text commands, line by line: a line of its own for each
// line, a marker for each empty line, and the multi-line marker first.
void WriteTextContent(const BlockWriter& w, const CAppContext& app)
{
    std::string text = app.GetTextContent().GetString();
    if (text.empty() || (!BlockWriter::Named(41018) && !BlockWriter::Named(41076)))
        return;
    // A single CR LF is enough for the marker, and it is written even when the text parameter
    // itself has no name.
    if (text.find("\r\n") != std::string::npos)
        w.NameOnly(41076);
    if (!BlockWriter::Named(41018))
        return;
    // Each turn either removes at least a line break or leaves the loop, so it ends. "A", CR LF,
    // CR LF, "B" runs as follows: the break at 1 writes "A" and removes three characters, the
    // break at 0 writes the empty-line marker and removes two, and with no break left "B" is
    // written last.
    while (!text.empty()) {
        const std::size_t end = text.find("\r\n");
        if (end != std::string::npos && end > 0) {
            w.Quoted(41018, text.substr(0, end));
            text.erase(0, end + 2);
        } else if (end == 0 && BlockWriter::Named(41075)) {
            w.NameOnly(41075);
            text.erase(0, 2);
        } else {
            // Reached for the last line, and also for an empty line when its marker has no name:
            // then the whole rest goes out as one text, its line breaks turned into expressions by
            // Quoted.
            w.Quoted(41018, text);
            break;
        }
    }
}

void WriteTextLines(const BlockWriter& w, const CAppContext& app, WORD id)
{
    w.Int(41019, FontStyleBits(app));
    w.Int(41020, app.textAlign);
    // The size is divided by the drawing unit; the angle and the line spacing below are written as
    // stored.
    w.Length(41021, app.textSize);
    if (id != 10114)
        w.Real(41008, app.textAngle);
    w.Quoted(41022, app.defaultFont.lfFaceName);
    if (id == 10113)
        w.Flag(41010, app.textSaveAsVector);
    if (id == 10314 || id == 10470)
        w.Real(41055, app.textLineSpacing);
    WriteTextContent(w, app);
}

void WriteFileLines(const BlockWriter& w, const CAppContext& app, const CKrdDoc& doc, WORD id)
{
    // The path always goes quoted: a path that begins with "<" is a file's
    // name like any other, never a parameter line of its own.
    w.Quoted(41037, PathText(doc));
    if (id == 10132 || id == 10043) {
        // Both are written with Int, so values above 1 survive; the scale commands 10167 and 10169
        // reduce the same scaleMode to 0 or 1 under another parameter.
        w.Int(41010, app.mergeSelectsNew);
        w.Int(41027, app.scaleMode);
    }
    // There is no Save As Special: its flag is always 0.
    if (id == 10330) {
        // One of the two markers is offered, never both.
        if (GetFileCommandState().saveOption)
            w.Value(41053, "1");
        else
            w.Value(41052, "1");
        // One line for each layer whose flags hold the bit 16: with layers 3 and 7 marked, two
        // lines are written, in ascending order.
        for (int layer = 0; layer < 256; ++layer)
            if (doc.GetLayerFlags(layer) & 16)
                w.Int(41049, layer);
    }
    // The test covers both lines: without a name for 41052 the confirmation line is left out too,
    // even if it has a name.
    if (id == 10020 && BlockWriter::Named(41052)) {
        w.Value(41052, "1");
        if (app.IsSaveDialogConfirmed())
            w.Value(41054, "1");
    }
}

void WriteViewChange(const BlockWriter& w, const CKrdDoc& doc)
{
    const CViewPort* view = doc.GetActiveView();
    if (!view)
        return;
    // Worked out again because the writer keeps its unit private and Length writes one number,
    // while these lines hold three. The zoom factor is not a length and stays undivided.
    const double unit = doc.GetDrawingUnit() != 0.0 ? doc.GetDrawingUnit() : 1.0;
    w.Value(41035, "%.4f", view->GetZoomFactor());
    CPoint3D target;
    view->GetViewTarget(&target);
    w.Value(41050, "%.4f,%.4f,%.4f", target.x / unit, target.y / unit, target.z / unit);
    CPoint3D eye;
    view->GetEyeVector(&eye);
    w.Value(41051, "%.4f,%.4f,%.4f", eye.x / unit, eye.y / unit, eye.z / unit);
}

// The option lines of the command's own row.
void WriteCommandRow(
    const BlockWriter& w, const CAppContext& app, const CKrdDoc& doc, WORD id, int keyFlags)
{
    // A family command returns here with its full set of lines; the switch is for ids outside the
    // three families.
    if (IsDimensionCommand(id)) {
        WriteDimensionLines(w, app, id);
        return;
    }
    if (IsTextCommand(id)) {
        WriteTextLines(w, app, id);
        return;
    }
    if (IsFileCommand(id)) {
        WriteFileLines(w, app, doc, id);
        return;
    }
    // A parameter id has no fixed meaning across commands: 41010 holds a flag, a type or a mode,
    // and 41013 a length or a path, depending on the case. Check the command, not only the id,
    // before changing a line.
    switch (id) {
    case 10009:
        WriteViewChange(w, doc);
        break;
    case 10014:
    case 10015:
        // With no path the text line is left out altogether, rather than written as an empty text.
        if (const std::string text = PathText(doc); !text.empty())
            w.Quoted(41018, text);
        if (id == 10014)
            w.Length(41021, app.balloonSize);
        break;
    case 10016:
    case 10196:
    case 10047:
    case 10312:
    case 10313:
    case 10428:
        w.Flag(41030, app.useSelection);
        break;
    case 10018:
        w.Real(41021, app.arrowHeadSize);
        w.Int(41010, app.arrowHeadType);
        break;
    case 10021:
        w.Int(41010, app.pointMarkType);
        w.Length(41021, app.pointMarkSize);
        break;
    case 10026:
        w.Flag(41010, app.arcCreateAs);
        break;
    case 10305:
        w.Flag(41010, app.GetEllipticalArcCreateAs());
        break;
    case 10068:
    case 10076:
    case 10219:
    case 10220:
    case 10221:
    case 10303:
    case 10304:
    case 10311:
        // The flag is common to the whole group; the tests below add to it, so 10311 gets the
        // flag, a radius and a length, while 10076 gets the flag alone.
        w.Flag(41010, app.GetArcCreateAsFlag());
        if (id == 10068)
            w.Real(41008, app.arcSpanAngle);
        if (id == 10219 || id == 10311)
            w.Length(41009, app.arcRadius);
        if (id == 10311)
            w.Length(41013, app.arcLength);
        break;
    case 10029:
        w.Int(41010, app.rectangleTwoPoint);
        break;
    case 10200:
        w.Flag(41010, app.GetEllipseCreateAs());
        break;
    case 10030:
    case 10074:
    case 10075:
    case 10201:
    case 10202:
    case 10306:
        w.Flag(41010, app.circleCreateAs);
        if (id == 10306 || id == 10201)
            w.Length(41009, app.circleRadius);
        break;
    case 10052:
        w.Int(41056, app.segmentCount);
        break;
    case 10077:
    case 10078:
        w.Int(41016, app.polygonSides);
        if (id == 10078)
            w.Int(41004, int(app.polygonOrientation));
        break;
    case 10086:
        w.Quoted(41022, app.defaultFont.lfFaceName);
        w.Int(41019, FontStyleBits(app));
        w.Int(41020, app.textAlign);
        w.Length(41021, app.textSize);
        w.Flag(41010, app.staticDimension);
        w.Int(41078, app.bearingOptions[0]);
        w.Int(41079, app.bearingOptions[1]);
        // The array order and the id order part here: index 2 goes to 41081 and index 3 to 41080.
        w.Int(41081, app.bearingOptions[2]);
        w.Int(41080, app.bearingOptions[3]);
        w.Int(41082, app.bearingReverseText);
        break;
    case 10122:
        if (doc.HasSelection()) {
            std::vector<bool> present(100, false);
            for (int entity = 1; entity < doc.GetNextEntityID(); ++entity)
                if ((doc.GetEntityFlags(entity) & 1) && doc.GetEntityType(entity) < 100)
                    present[doc.GetEntityType(entity)] = true;
            for (int type = 0; type < 100; ++type)
                if (present[std::size_t(type)])
                    w.Int(41010, type);
        }
        break;
    case 10134:
        w.Int(41026, app.circularArrayCount);
        w.Real(41008, app.circularArrayAngle);
        // The sense is turned round: the setting says "no rotation", the file gets 1 when the
        // copies do rotate.
        w.Int(41077, app.circularArrayNoRotate == 0 ? 1 : 0);
        break;
    case 10137:
        if (const std::string text = PathText(doc); !text.empty())
            w.Bare(41013, text.c_str());
        break;
    case 10155:
    case 10156:
        w.Flag(41010, app.trimShortEnd);
        break;
    case 10167:
    case 10169:
        w.Flag(41010, app.scaleMode);
        break;
    case 10171:
        w.Real(41008, app.rotateAngle);
        w.Real(41021, app.rotateStep);
        break;
    case 10192:
        // The casts make sure that %.4f receives doubles, as arguments passed through "..." are
        // not converted to fit the format.
        w.Value(41027, "%.4f,%.4f", double(app.scaleFactorX), double(app.scaleFactorY));
        break;
    case 10193:
        w.Real(41035, app.zoomFactor);
        break;
    case 10194:
        w.Int(41028, app.mirrorType);
        w.Flag(41010, app.mirrorCopy);
        break;
    case 10195:
        w.Flag(41029, app.endpointOnly);
        w.Flag(41030, app.useSelection);
        break;
    case 10204:
        w.Length(41013, app.perpendicularLength);
        break;
    case 10215:
        w.Int(41072, app.rulerDivision);
        break;
    case 10229:
    case 10329:
        w.Real(41021, app.zoomCommandFactor);
        w.Flag(41010, app.zoomStatic);
        break;
    case 10299:
        w.Int(41010, app.slantMode);
        // The angle is recorded only for mode 2; other modes write the mode alone.
        if (app.slantMode == 2)
            w.Real(41008, app.slantAngle);
        break;
    case 10323:
        w.Length(41055, app.parallelDistance);
        break;
    case 10324:
        w.Length(41011, app.chamferDepth);
        break;
    case 10325:
        w.Length(41009, app.filletRadius);
        break;
    case 10354:
        if (const std::string text = PathText(doc); !text.empty())
            w.Quoted(41037, text);
        w.Length(41021, app.xyImportPointSize);
        w.Int(41010, app.xyImportCreateAs);
        break;
    case 10392: {
        int first = 0;
        int second = 0;
        app.GetArrayCopies(&first, &second);
        w.Value(41026, "%d,%d", first, second);
        break;
    }
    case 10393:
        w.Int(41056, app.tickmarkCount);
        w.Int(41072, app.tickmarkDivisions);
        w.Length(41073, app.largeTickmarkSize);
        w.Length(41074, app.smallTickmarkSize);
        w.Length(41055, app.tickmarkDistance);
        w.Int(41010, app.tickmarkType);
        break;
    case 10417:
    case 10418: {
        const bool shift = (keyFlags & 4) != 0;
        const bool control = (keyFlags & 8) != 0;
        // Both keys must be tested first, or Shift would win and 3 could never come out. Key flags
        // of 12 give 3, 4 gives 1, 8 gives 2, and neither bit gives 0.
        w.Int(41010, shift && control ? 3 : shift ? 1 : control ? 2 : 0);
        break;
    }
    case 10471:
    case 10482:
    case 10483:
        w.Flag(41085, app.effectOption);
        break;
    case 10480:
        w.Rgb(41083, app.twoColorFill[0]);
        w.Rgb(41084, app.twoColorFill[1]);
        break;
    case 10481:
        w.Real(41027, app.patternScale);
        w.Real(41008, app.patternAngle);
        w.Int(41010, app.patternNumber);
        break;
    case 10484:
        w.Rgb(41083, app.effectColors[0]);
        w.Rgb(41084, app.effectColors[1]);
        w.Flag(41085, app.effectOption);
        break;
    default:
        // Such a command has no option lines; its block still holds the attributes and points
        // written before.
        break;
    }
}

} // namespace

// Answers 0 for a command that is never recorded, otherwise the id under whose macro name it is
// recorded. Several ids can share one: 10037 and 57601 both become 10228, and as that is a file
// command they get the file lines. No target is itself remapped, so applying the function twice
// changes nothing.
WORD CKrdCmdExec::MacroRecordId(WORD id)
{
    if (InRange(id, 10093, 10099) || InRange(id, 10128, 10130) || InRange(id, 10430, 10434)
        || IsOneOf(id,
            { 10123, 10124, 10135, 10136, 10187, 10198, 10308, 10309, 10348, 10362, 10363, 10365,
                10366, 10368 }))
        return 0;
    switch (id) {
    case 10037:
    case 57601:
        return 10228;
    case 57600:
        return 10227;
    case 57602:
        return 10387;
    case 57634:
        return 10004;
    case 57635:
        return 10005;
    case 57637:
        return 10006;
    case 57643:
        return 10007;
    case 57644:
        return 10008;
    case 10157:
        return 10417;
    case 10158:
        return 10418;
    case 10168:
        return 10167;
    case 10170:
        return 10169;
    case 10388:
        return 10337;
    case 10413:
        return 10122;
    default:
        return id;
    }
}

void CKrdCmdExec::WriteMacroRecord(std::FILE* file, WORD command, int keyFlags)
{
    if (!file || !m_document)
        return;
    // From here on only the mapped id counts, for the name, the attributes and the option lines
    // alike.
    const WORD id = MacroRecordId(command);
    if (id == 0)
        return;
    CAppContext& app = GetAppContext();
    const CKrdDoc& doc = *m_document;
    const BlockWriter w(file, doc);
    std::vector<CPoint3D> points;
    const int count = doc.GetCommandPoints(points);
    char name[64] = {};
    // The first command with points fixes the origin of the recording, and later blocks keep it.
    // The flag is set before the name is looked up, so this happens once even if no block can be
    // written for it.
    if (count > 0 && !app.macroRecording.beginningPointSet) {
        app.macroRecording.beginningPointSet = 1;
        app.SetBeginningPoint(points[0]);
        if (GetCommandMacroName(kSetBeginningPoint, name, 2)) {
            w.Raw(">%s", name);
            w.Line("{");
            w.Line("  }");
        }
    }
    // A command without a macro name leaves no block, but it may just have set the beginning
    // point, so the file is still flushed.
    if (!GetCommandMacroName(id, name, 2)) {
        std::fflush(file);
        return;
    }
    w.Raw(">%s", name);
    w.Line("{");
    if (app.IsMacroAttributeRecorded(1, id))
        w.Rgb(41001, app.GetCurrentColor());
    if (app.IsMacroAttributeRecorded(2, id))
        w.Int(41002, int(doc.GetCurrentLayer()));
    if (app.IsMacroAttributeRecorded(3, id))
        w.Value(41036, "%d,%.4f,%.4f", int(app.GetLineType()), double(app.lineScale),
            double(app.lineThickness));
    // The name is checked once before the loop, since without it no point would be written.
    if (count > 0 && BlockWriter::Named(41000)) {
        const double unit = doc.GetDrawingUnit() != 0.0 ? doc.GetDrawingUnit() : 1.0;
        // With a beginning point of (10, 20) and a unit of 2, the point (16, 30) is written as
        // 3.0000,5.0000,0.0000. The third coordinate is always 0, whatever height the point has.
        const CPoint3D base = app.beginningPoint;
        for (int i = 0; i < count; ++i)
            w.Value(41000, "%.4f,%.4f,%.4f", (points[std::size_t(i)].x - base.x) / unit,
                (points[std::size_t(i)].y - base.y) / unit, 0.0);
    }
    WriteCommandRow(w, app, doc, id, keyFlags);
    w.Line("  }");
    w.Line("");
    // Flushed after each block, so that a finished block does not wait in the stream's buffer
    // until the file is closed.
    std::fflush(file);
}

// Returns null both when the user cancels and when the file cannot be opened; only the second case
// shows a message. An open file passes to the caller, who has to close it.
std::FILE* CKrdCmdExec::OpenMacroRecordFile()
{
    CAppContext& app = GetAppContext();
    const CString extension = LoadStringOr(kRecordExtensionString, "MAC");
    CFileDialog dialog(FALSE, extension, LoadStringOr(kRecordFileString, "UNTITLED.K2M"),
        OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
        LoadStringOr(kRecordFilterString, "Macro Files (*.k2m)|*.k2m|All Files (*.*)|*.*||"),
        AfxGetMainWnd());
    // Kept in a variable because the dialog structure stores only the pointer: the string must
    // live until DoModal has returned.
    const CString title = LoadStringOr(kRecordTitleString, "Record Macro");
    dialog.m_ofn.lpstrTitle = title;
    dialog.m_ofn.lpstrInitialDir = app.GetMacroDir();
    CFrameContext& frame = GetFrameContext();
    // The earlier state is kept and put back afterwards, instead of plain FALSE, so that a call
    // made while another modal state is active does not end that state.
    BOOL modal = frame.SetModalActive(TRUE);
    const auto answer = dialog.DoModal();
    frame.SetModalActive(modal);
    if (answer != IDOK)
        return nullptr;
    const std::string path = dialog.GetPathName().str();
    const std::size_t slash = path.find_last_of('/');
    // The folder is remembered before the file is opened, so it is kept even when opening fails.
    // "/home/u/a.k2m" gives "/home/u"; a name without a slash gives an empty folder.
    app.paths[kMacroDir] = slash == std::string::npos ? CString() : CString(path.substr(0, slash));
    // Binary: the lines carry their own CR LF.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file)
        return file;
    CString message;
    message.Format(
        LoadStringOr(kOpenErrorString, "Error opening file %s.\nCheck the path and try it again."),
        path.c_str());
    modal = frame.SetModalActive(TRUE);
    AfxMessageBox(message, MB_OK);
    frame.SetModalActive(modal);
    // Only a failed open comes here; a cancelled dialog returns earlier and leaves the command's
    // state untouched.
    if (m_document)
        m_document->SetCommandSucceeded(1);
    return nullptr;
}
