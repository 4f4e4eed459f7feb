// The fixed lists of command ids behind the command classifications.
#include "document/command_classes.h"

#include "geometry/id_ranges.h"

namespace {

// Zooms and fits redraw what they move; the rest transform, recolour,
// reorder or group the selection. Ungroup (10703) saves its members itself,
// not the group they leave.
constexpr IdRange kChanging[] = { { 10038, 10039 }, { 10041, 10041 }, { 10054, 10055 },
    { 10080, 10081 }, { 10090, 10090 }, { 10111, 10111 }, { 10152, 10152 }, { 10160, 10160 },
    { 10168, 10171 }, { 10185, 10185 }, { 10192, 10194 }, { 10229, 10229 }, { 10230, 10293 },
    { 10299, 10299 }, { 10329, 10329 }, { 10337, 10337 }, { 10341, 10342 }, { 10382, 10382 },
    { 10384, 10384 }, { 10388, 10388 }, { 10407, 10407 }, { 10410, 10410 }, { 10477, 10478 },
    { 10487, 10510 }, { 10531, 10531 }, { 10543, 10545 }, { 10617, 10622 }, { 10625, 10627 },
    { 10702, 10702 }, { 10714, 10715 }, { 10718, 10719 }, { 10762, 10769 }, { 10791, 10792 },
    { 10795, 10796 }, { 10902, 10903 }, { 10907, 10910 }, { 10932, 10940 }, { 10989, 10992 },
    { 10994, 10994 }, { 11088, 11088 }, { 11206, 11206 }, { 57635, 57635 } };

// The corner commands (10324, 10325, 10629, 10630) and Trim Double Lines
// (10016) erase what they replace through the journal: an undo step brings
// it back.
// Section Cutoff and Section Delete (10312, 10313) and Extend (10428,
// 10628) change what they cut or extend themselves and journal it; being
// listed here makes their run an undo step. So do the three hatch commands
// (10045-10047): a hatch, and the gap Hatch Fill closes, can be undone.
constexpr IdRange kCreating[] = { { 10016, 10016 }, { 10018, 10018 }, { 10025, 10026 },
    { 10029, 10030 }, { 10045, 10047 }, { 10076, 10076 }, { 10078, 10078 },
    // Text Art typed on the drawing or edited in place there, Text Arc,
    // Attribute, the Text Line, Text Fit and Text Patch commands and Balloon
    // Text: the text, and the source text and lines it replaces, go and come
    // back with one Undo.
    { 10105, 10105 }, { 10110, 10110 }, { 10113, 10114 }, { 10456, 10457 }, { 10464, 10469 },
    { 10134, 10134 }, { 10151, 10151 }, { 10153, 10153 }, { 10155, 10155 }, { 10168, 10168 },
    { 10200, 10200 }, { 10298, 10298 }, { 10302, 10302 }, { 10305, 10305 }, { 10312, 10313 },
    { 10324, 10325 }, { 10341, 10341 }, { 10392, 10392 }, { 10406, 10406 }, { 10428, 10428 },
    { 10511, 10511 }, { 10520, 10520 }, { 10626, 10626 }, { 10628, 10630 }, { 10673, 10678 },
    { 10702, 10703 }, { 10721, 10725 }, { 10729, 10732 }, { 10752, 10752 }, { 10760, 10760 },
    { 10838, 10838 }, { 10855, 10855 }, { 10952, 10952 }, { 10956, 10957 }, { 10965, 10965 },
    { 10996, 10998 }, { 11146, 11146 }, { 11195, 11195 }, { 11218, 11218 }, { 15435, 15435 },
    { 57637, 57637 },
    // Weld Two and Weld Group: the sources they erase come back on Undo.
    { 10473, 10473 }, { 10671, 10671 },
    // Character Spacing: the split text comes back whole on Undo.
    { 10458, 10458 },
    // Erase Last: what it erases comes back on Undo.
    { 10371, 10371 },
    // The placement of Merge: the merged drawing goes again on Undo.
    { 10043, 10043 },
    // Load Bitmap: the placed bitmap goes on Undo, as an inserted picture does.
    { 10209, 10209 } };

constexpr IdRange kShapeDrawing[] = { { 10018, 10018 }, { 10025, 10025 }, { 10029, 10029 },
    { 10077, 10078 }, { 10171, 10171 }, { 10185, 10185 }, { 10200, 10200 }, { 10673, 10678 },
    { 10729, 10732 }, { 10752, 10753 }, { 10760, 10760 }, { 10838, 10838 }, { 10956, 10957 },
    { 11146, 11146 }, { 11195, 11195 }, { 11215, 11215 }, { 57637, 57637 } };

// Zoom In and Out at a point, Pan, Zoom In and Out, Zoom Window, Zoom
// Previous, Fit Paper to All Windows, Fit to All Windows.
constexpr IdRange kViewOnly[] = { { 10038, 10039 }, { 10041, 10041 }, { 10054, 10055 },
    { 10080, 10081 }, { 10090, 10090 }, { 10384, 10384 } };

constexpr IdRange kPictureAdjust[] = { { 10878, 10882 }, { 10885, 10888 }, { 10890, 10897 } };

} // namespace

bool IsArrowHeadCommand(int command)
{
    return command >= 11172 && command <= 11183;
}

bool IsPictureAdjustCommand(int command)
{
    return InIdRanges(kPictureAdjust, command);
}

bool IsEntityChangingCommand(int command)
{
    return InIdRanges(kChanging, command) || IsArrowHeadCommand(command)
        || IsPictureAdjustCommand(command);
}

bool IsEntityCreatingCommand(int command)
{
    return InIdRanges(kCreating, command);
}

bool IsViewOnlyCommand(int command)
{
    return InIdRanges(kViewOnly, command);
}

bool IsShapeDrawingCommand(int command)
{
    return InIdRanges(kShapeDrawing, command);
}
