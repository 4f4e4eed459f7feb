// The input entries of the commands that collect points: one row per
// group of commands that share their counts and completion flags, and the
// entries whose counts follow the program's state.
#include "commands/dispatch/command_input_spec.h"
#include "commands/dispatch/id_list_index.h"

#include "platform/cstring.h"
#include "platform/resources.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <unordered_map>

namespace {

// The points that complete a command, the points every non-zero query
// gets where that differs (kSameAsComplete otherwise: only query 1 asks for
// the most), the most points and the completion flags.
constexpr int kSameAsComplete = -1;

struct SpecRow {
    const char* ids; // ids and ranges "first-last", separated by spaces
    int complete;
    int anyQuery;
    int most;
    int flags;
};

constexpr int kRepeating = kKeepRunningFlag | kCompleteFlag | kSelectNewFlag; // 0x23
constexpr int kCompleteSelect = kCompleteFlag | kSelectNewFlag; // 3

// clang-format off
constexpr SpecRow kRows[] = {
    // Object Select Mode, Select Fit, Set Selection Handles.
    { "10000 10108 10166", 1, kSameAsComplete, 2, kImmediateFlag },
    // Selection Scale and Zoom.
    { "10009 10192 10193", 0, kSameAsComplete, 0, kImmediateFlag },
    // Set Drawing Handles, the rotations.
    { "10010 10171 10185 10344", 0, kSameAsComplete, 2, kImmediateFlag },
    // Balloon, Pullout and the dimensions that go on from point to point.
    { "10014 10015 10069 10161 10162 10178 10590", 2, kSameAsComplete, 200, kDefaultCompletionFlags },
    // Arrow, Line, Curve, Ortho Line, Sketch, Smart Sketch.
    { "10018 10025 10026 10211 10298 10998", 2, kSameAsComplete, 4998, kRepeating },
    // Pointmark.
    { "10021", 0, kSameAsComplete, 1, kRepeating },
    // Commands that take one pick.
    { "10022 10032 10052 10061 10085 10094 10096 10127 10307 10319 10334 10338 10373 10388 "
      "10417 10456 10457 10464 10467 10479 10481 10531 10591-10596 10621 10622 10627 10628 "
      "10629 10701 10882 11184 11206 11215", 1, kSameAsComplete, 1, kImmediateFlag },
    // Bezier Curve.
    { "10028", 4, kSameAsComplete, 200, kRepeating },
    // Circles, arcs, polygons and tangents of two points.
    { "10030 10068 10074 10077 10078 10172 10200 10219 10295 10296 10297 10303 10304", 2,
      kSameAsComplete, 2, kDefaultCompletionFlags },
    // Zoom In, Zoom Out.
    { "10038 10039 10940", 0, 1, 1, kImmediateFlag },
    // Commands of two points or picks run at once.
    { "10041 10080 10095 10097 10137 10156 10169 10195 10216 10299 10302 10312 10313 10324 "
      "10325 10337 10418 10426 10428 10453 10458 10465 10466 10471 10473 10482 10483 10484 "
      "10623 10671 10944", 2, kSameAsComplete, 2, kImmediateFlag },
    // Hatch, Hatch Line.
    { "10045", 3, kSameAsComplete, 4998, kDefaultCompletionFlags },
    { "10046", 1, kSameAsComplete, 4998, kDefaultCompletionFlags },
    // Hatch Fill, Circle-4.
    { "10047 10306", 1, kSameAsComplete, 1, kDefaultCompletionFlags },
    // Fits, fill colour, line style and sizes: no points.
    { "10063 10089 10090 10091 10092 10384 10791 10792 10795 10796 15448", 0, kSameAsComplete,
      0, kDefaultCompletionFlags },
    // Three-point circles and arcs, Bearing.
    { "10075 10076 10086 10220 10221 10311", 3, kSameAsComplete, 3, kDefaultCompletionFlags },
    // Select Patch, Stretch, Text Patch.
    { "10109 10196 10468 10469", 4, kSameAsComplete, 4, kImmediateFlag },
    // Text Art, Load Bitmap, Text Block, Auto Sign.
    { "10110 10209 10314 10470", 0, kSameAsComplete, 2, kDefaultCompletionFlags },
    // Text Arc, Trim between Two Lines.
    { "10113 10424", 3, kSameAsComplete, 3, kImmediateFlag },
    // Dimension Angle.
    { "10121", 3, kSameAsComplete, 4, kDefaultCompletionFlags },
    // Copy Image, Save Bitmap.
    { "10131 10208 10912", 0, 2, 2, kImmediateFlag },
    // Circular Array.
    { "10134", 1, kSameAsComplete, 1, kDefaultCompletionFlags },
    // Connector, Dimension, the solids, shapes and Text Box.
    { "10151 10153 10673 10674 10675 10676 10677 10678 10729 10730 10731 10732 10752 10753 "
      "10760 10956 10957 11195", 2, kSameAsComplete, 2, kCompleteSelect },
    // Commands on the selection that may take one point.
    { "10155 10160 10382 10485 10487-10502 10503-10506 10507-10510 10543 10544 10545 10902 "
      "10903 10907-10910 10932 10933 10934 10935 10936 10937 10938 10939 10952 10965 10996 "
      "10997 11172 11173 11174 11175 11176 11178 11179 11180 11181 11182 11183", 0,
      kSameAsComplete, 1, kImmediateFlag },
    // Duplicate, tangent and perpendicular circles and lines, parallels.
    { "10167 10201 10203 10204 10323 10328", 2, kSameAsComplete, 2, kDefaultCompletionFlags },
    // Dimension Coordinates.
    { "10181", 3, kSameAsComplete, 3, kRepeating },
    // Circle Tangent to 3 Lines.
    { "10202", 3, kSameAsComplete, 3, kDefaultCompletionFlags },
    // Placed insertions: Load Symbol, Tickmark, Text Art, pictures, Paste.
    { "10357 10393 10838 10855 10856 57637", 1, kSameAsComplete, 2, kDefaultCompletionFlags },
    // Area.
    { "10425", 3, kSameAsComplete, 200, kImmediateFlag },
    // Text to Left, Right, Center.
    { "10459 10460 10461", 2, kSameAsComplete, 3, kImmediateFlag },
    // Zoom text, Scale text.
    { "10462 10463", 3, kSameAsComplete, 4, kImmediateFlag },
    // Gradient Fill.
    { "10480", 1, 3, 3, kImmediateFlag },
    // Acquire.
    { "10511", 0, kSameAsComplete, 1, kDefaultCompletionFlags },
    // Bezier Curve.
    { "10520", 4, kSameAsComplete, 4998, kRepeating },
    // Align Drawing.
    { "10624", 2, kSameAsComplete, 4, kImmediateFlag },
    // Round off corners.
    { "10630", 1, kSameAsComplete, 1, kImmediateFlag | kKeepRunningFlag | kSelectNewFlag },
    { "10679", 1, kSameAsComplete, 1, kCompleteSelect },
    // Edit Text, Shadow, Character Spacing.
    { "10839 10927 10993", 0, kSameAsComplete, 0, kSelectNewFlag },
};
// clang-format on

const SpecRow* FindRow(WORD command)
{
    static const IdRowIndex<SpecRow> index = IndexRowsByIds(kRows);
    const auto found = index.find(command);
    return found == index.end() ? nullptr : found->second;
}

std::string UpperCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
        [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

// Attribute: the field codes in its text decide how many points it measures.
int AttributePointCount(const std::string& attributeText)
{
    const std::string text = UpperCase(attributeText);
    if (text.find(UpperCase(LoadStringOr(160, "{AREA}").str())) != std::string::npos)
        return 200;
    if (text.find(UpperCase(LoadStringOr(161, "{LENGTH}").str())) != std::string::npos)
        return 3;
    return 1;
}

// An entry whose points to complete and most points follow the state.
struct Counts {
    int complete;
    int most;
    int flags;
};

// The entries whose counts are the same for every query.
CommandInputSpec Fixed(WORD id, int count, int flags)
{
    return { id, count, count, flags };
}

CommandInputSpec ForQuery(WORD id, int query, Counts counts)
{
    return { id, query == kQueryMostPoints ? counts.most : counts.complete, counts.most,
        counts.flags };
}

// Entries that answer every non-zero query with the most points.
CommandInputSpec ForAnyQuery(WORD id, int query, int complete, int most, int flags)
{
    return { id, query != 0 ? most : complete, most, flags };
}

bool StateDependent(WORD id, int query, const CommandInputState& state, CommandInputSpec& spec)
{
    switch (id) {
    case 10016: // Trim Double Lines
        spec = Fixed(id, state.trimAreaMode ? 2 : 6, kImmediateFlag);
        return true;
    case 10029: // Rectangle
    case 11146: // Round Box
        spec = ForQuery(id, query, { 2, state.rectangleTwoPoint ? 2 : 3, kCompleteSelect });
        return true;
    case 10043:
    case 10132: // Merge
        spec = ForQuery(id, query, { 0, state.pendingPlacement, kDefaultCompletionFlags });
        return true;
    case 10341:
    case 10342: // Selection Move
        spec = ForQuery(id, query, { 0, state.pendingPlacement, kImmediateFlag });
        return true;
    case 10114: // Attribute
        spec = ForQuery(
            id, query, { 0, AttributePointCount(state.attributeText), kDefaultCompletionFlags });
        return true;
    case 10120: // Dimension
    case 10316: // Dimension Distance Only
        spec = ForQuery(
            id, query, { state.dimDirectionMode == 10589 ? 3 : 2, 3, kDefaultCompletionFlags });
        return true;
    case 10168: // Duplicate
        spec = ForQuery(id, query, { 0, state.referencePointCount, kDefaultCompletionFlags });
        return true;
    case 10170: // Selection Move
        spec = ForQuery(id, query, { 0, state.referencePointCount, kImmediateFlag });
        return true;
    case 10179: // Dimension Diameter
    case 10180: // Dimension Radius
    {
        const bool direct = state.dimDirectionMode == 10326 || state.dimDirectionMode == 10599;
        spec = ForQuery(id, query, { 2, direct ? 2 : 200, kDefaultCompletionFlags });
        return true;
    }
    case 10194: // Selection Mirror
        spec = Fixed(id, state.mirrorMode == 2 ? 1 : 2, kDefaultCompletionFlags);
        return true;
    case 10229: // Zoom
    case 10329:
        // The static zoom frames a window of two points; the other zooms at
        // one.
        spec = state.zoomStatic ? ForAnyQuery(10329, query, 0, 2, kImmediateFlag)
                                : ForAnyQuery(10229, query, 0, 1, kImmediateFlag);
        return true;
    case 10305: // Elliptical Arc
    {
        const int stage = state.ellipticalArcStage;
        spec = Fixed(id, stage == 0 ? 3 : stage == 1 ? 4 : 5, kDefaultCompletionFlags);
        return true;
    }
    case 10370:
        spec = ForAnyQuery(id, query, 1, state.macroPointCount, kImmediateFlag);
        return true;
    case 10392: // Array
        spec = Fixed(
            id, state.arrayCopiesX > 1 && state.arrayCopiesY > 1 ? 2 : 1, kDefaultCompletionFlags);
        return true;
    case 10444:
        spec = ForAnyQuery(id, query, 1, state.automationPointCount, kDefaultCompletionFlags);
        return true;
    case 10446: // Digitizer Menu Create
        spec = Fixed(id, state.digitizerMenu ? 1 : 3, kImmediateFlag);
        return true;
    case 10600: // Digitizer Tracing Mode
        spec = Fixed(id, state.digitizerTracing ? 0 : 2, kImmediateFlag);
        return true;
    case 15435: // extrusion of the selection
        // Along a curve one point picks the curve; with varying scales a
        // path of up to one scale entry per point (the main frame's table
        // holds 200) is drawn instead. A straight extrusion gives its depth
        // with two points.
        if (!state.extrudeAlongCurve)
            spec = Fixed(id, 2, kDefaultCompletionFlags);
        else if (!state.extrudeVaryingScale)
            spec = Fixed(id, 1, kDefaultCompletionFlags);
        else
            spec = ForQuery(id, query, { 2, 200, kDefaultCompletionFlags });
        return true;
    default:
        return false;
    }
}

} // namespace

WORD FoldCommandId(WORD command)
{
    if (command >= 11500 && command <= 11999)
        return 10123;
    if (command >= 12000 && command <= 12499)
        return 10357;
    return command;
}

CommandInputSpec GetCommandInputSpec(WORD command, int query, const CommandInputState& state)
{
    const WORD id = FoldCommandId(command);
    CommandInputSpec spec;
    spec.completionId = id;
    if (StateDependent(id, query, state, spec))
        return spec;
    const SpecRow* row = FindRow(id);
    if (!row)
        return spec;
    spec.mostPoints = row->most;
    spec.flags = row->flags;
    if (query == kQueryMostPoints)
        spec.points = row->most;
    else if (query != 0 && row->anyQuery != kSameAsComplete)
        spec.points = row->anyQuery;
    else
        spec.points = row->complete;
    return spec;
}
