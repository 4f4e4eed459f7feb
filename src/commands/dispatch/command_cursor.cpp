// The cursor of each command: a table of id lists, read once into an index,
// and the few rules that look at what the program is doing.
#include "commands/dispatch/command_cursor.h"
#include "commands/dispatch/id_list_index.h"

#include "platform/cursor.h"

#include <cmath>
#include <cstdlib>
#include <unordered_map>

namespace {

// How a row's cursor is found.
enum class Rule {
    kFixed, // the row's cursor
    kSameNumber, // the resource of the command's own number
    kObjectSelect, // by macro recording, point-select mode and collected points
    kHitHandle, // by the handle of the last hit record
    kRotatedHandle, // by the direction of the rotated box's handle
    kQuickOrRotated, // resource 1012 while quick clicks are off, else as kRotatedHandle
    kSmartSketch, // the shape the smart sketch recognises
};

struct CursorRow {
    const char* ids; // "10487-10490" for a range
    Rule rule;
    CommandCursor cursor;
};

constexpr CommandCursor Standard(UINT id)
{
    return { CommandCursor::kStandard, id };
}

constexpr CommandCursor Resource(UINT id)
{
    return { CommandCursor::kResource, id };
}

constexpr CommandCursor kArrow = Standard(IDC_ARROW);
constexpr CommandCursor kNone {};

// clang-format off
constexpr CursorRow kRows[] = {
    { "1006 10600 15448", Rule::kFixed, kArrow },
    { "1024", Rule::kFixed, Standard(IDC_CROSS) },
    { "1007", Rule::kFixed, Standard(IDC_SIZEWE) },
    { "1008", Rule::kFixed, Standard(IDC_SIZENS) },
    { "1009", Rule::kFixed, Standard(IDC_SIZENESW) },
    { "1010", Rule::kFixed, Standard(IDC_SIZENWSE) },
    // Move Point.
    { "1012 10344 10388", Rule::kFixed, Resource(1012) },
    // Add a point, point editing, Line split, Remove a point.
    { "1017 10627", Rule::kFixed, Resource(1017) },
    { "1018 10626", Rule::kFixed, Resource(1018) },
    { "1019 10628", Rule::kFixed, Resource(1019) },
    { "1020 10625", Rule::kFixed, Resource(1020) },
    // Slant, Auto Trace.
    { "4243 10299 10485", Rule::kFixed, Resource(kDrawingCursor) },
    { "4230 1025 1027-1037", Rule::kSameNumber, kNone },
    // Selection move by the reference point, Wrap around grid, Cookie cutter.
    { "1039 10343 10952 10965", Rule::kFixed, Resource(1039) },
    // Connector, Dimension.
    { "4244 10151 10153", Rule::kFixed, Resource(4244) },
    { "10000", Rule::kObjectSelect, kNone },
    // Commands that pick without showing where (Same Color As, the snaps
    // to a picked entity).
    { "10022 10032 10061 10085 10319 10338 10591-10596", Rule::kFixed,
      { CommandCursor::kHidden, 0 } },
    { "10038", Rule::kFixed, Resource(1001) }, // Zoom In
    { "10039", Rule::kFixed, Resource(1002) }, // Zoom Out
    { "10229 10940", Rule::kFixed, Resource(1000) }, // Zoom
    { "10080 10944", Rule::kFixed, Resource(1003) }, // Zoom Window
    { "10041", Rule::kFixed, Resource(4381) }, // Pan
    { "10105 10110", Rule::kFixed, Standard(IDC_IBEAM) }, // Text Art
    { "10160", Rule::kFixed, Resource(4311) },
    { "10171 10507-10510", Rule::kFixed, Resource(1023) }, // Rotate
    // Freehand rotate, Pulse, Film.
    { "10185 10223 10996 10997", Rule::kFixed, Resource(4312) },
    { "10298", Rule::kFixed, Resource(1016) }, // Sketch
    { "10341", Rule::kFixed, Resource(1042) }, // copy by drag
    { "10342", Rule::kFixed, Resource(1004) }, // Selection Move
    { "10382", Rule::kHitHandle, kNone },
    { "10395", Rule::kFixed, Resource(1013) },
    { "10396", Rule::kFixed, Resource(1014) },
    // Resize by the handles of a rotated box: corners, then edges.
    { "10487-10490", Rule::kRotatedHandle, kNone },
    { "10491-10494", Rule::kQuickOrRotated, kNone },
    // Resize by the handles of an upright box.
    { "10495-10496", Rule::kFixed, Standard(IDC_SIZENWSE) },
    { "10497-10498", Rule::kFixed, Standard(IDC_SIZENESW) },
    { "10499-10500", Rule::kFixed, Standard(IDC_SIZENS) },
    { "10501-10502", Rule::kFixed, Standard(IDC_SIZEWE) },
    // Slant by the handles.
    { "10503-10504", Rule::kFixed, Resource(1021) },
    { "10505-10506", Rule::kFixed, Resource(1022) },
    { "10882", Rule::kFixed, Resource(4308) }, // Transparent color
    { "10902", Rule::kFixed, Resource(4310) },
    { "10903", Rule::kFixed, Resource(4307) },
    { "10907", Rule::kFixed, Resource(4413) },
    { "10908", Rule::kFixed, Resource(4414) },
    { "10909", Rule::kFixed, Resource(4415) },
    { "10910", Rule::kFixed, Resource(4416) },
    { "10998", Rule::kSmartSketch, kNone }, // Smart Sketch
    { "11184", Rule::kFixed, Resource(30758) }, // Select Color
    // Commands that set options or open files and dialogs.
    { "10002 10003 10009 10011 10017 10019 10020 10023 10027 10037 10040 10042 10043 10048 "
      "10063 10066 10081 10083 10089 10090 10093 10099 10103 10106 10115 10116 10122-10126 "
      "10128-10130 10132 10133 10159 10192 10193 10197 10207 10213 10215 10227 10228 10300 "
      "10301 10318 10320 10330-10333 10335 10336 10340 10346 10350 10353-10355 10359 10372 "
      "10384 10387 10413 10415 10416 10420 10422 10423 10439 10474 10477 10478 10905 "
      "57600-57602 57607 57609 57664 57672", Rule::kFixed, kArrow },
    { "3026", Rule::kFixed, kNone },
};
// clang-format on

const CursorRow* FindRow(WORD command)
{
    static const IdRowIndex<CursorRow> index = IndexRowsByIds(kRows);
    const auto found = index.find(command);
    return found == index.end() ? nullptr : found->second;
}

bool IsMoveOrCopyCommand(WORD id)
{
    return (id >= 10167 && id <= 10170) || id == 10341 || id == 10342 || id == 10382 || id == 10388
        || (id >= 10625 && id <= 10628) || id == 10952 || id == 10965;
}

// The direction a resize handle pulls in on an upright box, in degrees:
// 10487-10488 and 10489-10490 the two diagonals, 10491-10492 the top and
// bottom edges, 10493-10494 the left and right ones.
double HandleDirection(WORD id)
{
    if (id <= 10488)
        return 135.0;
    if (id <= 10490)
        return 45.0;
    if (id <= 10492)
        return 90.0;
    return 0.0;
}

CommandCursor RotatedHandleCursor(WORD id, double boxAngle)
{
    double degrees = std::fmod(HandleDirection(id) + boxAngle, 360.0);
    if (degrees < 0.0)
        degrees += 360.0;
    return SizingCursorForAngle(degrees);
}

CommandCursor FromRow(const CursorRow& row, WORD id, const CursorQuery& query)
{
    switch (row.rule) {
    case Rule::kFixed:
        return row.cursor;
    case Rule::kSameNumber:
        return Resource(id);
    case Rule::kObjectSelect:
        if (query.macroRecording)
            return Resource(1011);
        if (query.pointSelect)
            return Resource(1015);
        return query.inputPointCount > 0 ? Resource(kDrawingCursor) : kArrow;
    case Rule::kHitHandle:
        switch (query.lastHitHandle) {
        case 0:
        case 2:
            return Standard(IDC_SIZENESW);
        case 1:
        case 3:
            return Standard(IDC_SIZENWSE);
        case 4:
        case 6:
            return Standard(IDC_SIZENS);
        default:
            return Standard(IDC_SIZEWE);
        }
    case Rule::kRotatedHandle:
        return RotatedHandleCursor(id, query.handleBoxAngle);
    case Rule::kQuickOrRotated:
        return query.quickClickExempt ? Resource(1012)
                                      : RotatedHandleCursor(id, query.handleBoxAngle);
    case Rule::kSmartSketch:
        return Resource(query.smartSketchCursor);
    }
    return kNone;
}

} // namespace

CommandCursor SizingCursorForAngle(double a)
{
    if ((a >= 0.0 && a < 15.0) || (a >= 345.0 && a < 360.0) || (a >= 165.0 && a < 195.0))
        return Standard(IDC_SIZEWE);
    if ((a >= 15.0 && a < 75.0) || (a >= 195.0 && a < 255.0))
        return Standard(IDC_SIZENESW);
    if ((a >= 75.0 && a < 105.0) || (a >= 255.0 && a < 285.0))
        return Standard(IDC_SIZENS);
    if ((a >= 285.0 && a < 345.0) || (a >= 105.0 && a < 165.0))
        return Standard(IDC_SIZENWSE);
    return kNone;
}

BOOL CursorReadsHandleBoxAngle(WORD id)
{
    const CursorRow* row = FindRow(id);
    return row && (row->rule == Rule::kRotatedHandle || row->rule == Rule::kQuickOrRotated);
}

CommandCursor ChooseCommandCursor(WORD id, int force, const CursorQuery& query)
{
    if (force == 0 && (!query.appActive || query.modal))
        id = 0;
    // Tracing with the tablet: the tablet's own cursor stands for the mouse.
    if (query.tracingState == 1)
        return { CommandCursor::kHidden, 0 };
    if (query.tracingState == 2 || query.tracingState == 3)
        return kArrow;
    if (!query.hasDocument)
        return kNone;
    if (query.cropMode && query.cursorInView) {
        if (id >= 10487 && id <= 10494)
            return Resource(4437);
        if (id != 1039 && id != 10343 && id != 10952 && id != 10965)
            return Resource(104);
    }
    if (IsMoveOrCopyCommand(id) && query.currentCommand == id) {
        if (id == 10168 || id == 10341)
            return Resource(1042);
        if (id == 10170 || id == 10342)
            return Resource(1004);
        return Resource(kDrawingCursor);
    }
    if (const CursorRow* row = FindRow(id))
        return FromRow(*row, id, query);
    return id == 0 ? kArrow : Resource(kDrawingCursor);
}

namespace {

struct IdRow {
    const char* ids;
};

// The commands that draw no running feedback.
constexpr IdRow kWithoutFeedback[] = {
    { "1006-1010 1012 1039 10002 10009 10017 10019 10020 10022 10027 10032 10038-10042 "
      "10054 10055 10063 10066 10081 10085 10103 10105 10106 10110 10115 10116 10122-10126 "
      "10128-10130 10132 10133 10151-10153 10160 10171 10185 10192 10193 10207 10213 "
      "10227-10229 10298 10300 10318 10331-10333 10335 10336 10338 10340 10350 10353-10355 "
      "10359 10372 10384 10387 10395 10396 10413 10415 10439 10487-10510 10591 10882 "
      "10902 10903 10905 10907-10910 10952 10965 10995 11184 11215 25000 25500 26000 "
      "57600-57602 57607 57609 57664 57672" },
};

const IdRowIndex<IdRow>& WithoutFeedback()
{
    static const IdRowIndex<IdRow> index = IndexRowsByIds(kWithoutFeedback);
    return index;
}

} // namespace

BOOL IsInteractiveCommand(WORD id, int inputPointCount)
{
    if (id == 0)
        return FALSE;
    if (id == 10000)
        return inputPointCount > 0;
    return WithoutFeedback().count(id) ? FALSE : TRUE;
}
