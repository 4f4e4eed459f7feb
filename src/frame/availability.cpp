// The command-availability filter.
#include "frame/availability.h"

#include "document/krd_doc.h"
#include "platform/cstring.h"
#include "platform/resources.h"

#include <algorithm>
#include <span>

namespace {

// Commands that need something drawn: unavailable while the drawing has
// never held an entity. The root group takes id 0, so the next free id of
// such a drawing is at most 1.
constexpr WORD kNeedEntities[] = { 10010, 10016, 10017, 10019, 10020, 10052, 10063, 10082, 10083,
    10116, 10126, 10133, 10155, 10156, 10196, 10201, 10202, 10203, 10204, 10207, 10216, 10295,
    10296, 10297, 10307, 10312, 10313, 10320, 10323, 10324, 10325, 10328, 10331, 10355, 10371,
    10384, 10413, 10424, 10428, 10473, 10477, 10478, 10671, 10905 };

// Commands that work on the selection: unavailable when nothing is selected.
constexpr WORD kNeedSelection[] = { 10050, 10064, 10065, 10067, 10079, 10111, 10134, 10166, 10167,
    10169, 10171, 10188, 10190, 10192, 10193, 10194, 10302, 10392, 10437, 57634, 57635 };

// What the user may still do while a running macro program locks the
// interface (besides the 64 palette colours).
constexpr WORD kPassProgramLock[] = { 10000, 10002, 10009, 10011, 10022, 10023, 10027, 10032, 10038,
    10039, 10040, 10041, 10042, 10049, 10053, 10061, 10063, 10070, 10071, 10072, 10073, 10080,
    10081, 10085, 10092, 10106, 10127, 10128, 10129, 10130, 10137, 10142, 10152, 10163, 10164,
    10166, 10187, 10197, 10198, 10210, 10212, 10213, 10214, 10218, 10222, 10229, 10300, 10310,
    10315, 10319, 10333, 10334, 10338, 10346, 10350, 10353, 10363, 10374, 10375, 10376, 10377,
    10379, 10380, 10384, 10385, 10427, 10446, 10447, 10448, 10449, 10450, 10452, 10454, 10591,
    10592, 10593, 10594, 10595, 10596, 10600, 10882, 10940, 10944, 11184, 11215, 15438, 57648,
    57649, 57650, 57651, 57652, 57664, 57666, 57668, 57672 };

constexpr int kFirstEntityId = 1;
constexpr WORD kFirstPaletteColour = 10230;
constexpr WORD kLastPaletteColour = 10293;

bool Lists(std::span<const WORD> list, UINT id)
{
    return std::find(list.begin(), list.end(), WORD(id)) != list.end();
}

bool InCommandRanges(UINT id)
{
    return (id >= 57601 && id <= 63999) || (id >= 10000 && id <= 14999);
}

} // namespace

UINT AvailabilityStringId(UINT id)
{
    if (id >= 57601 && id <= 63999)
        return id - 57344;
    if (id >= 10000 && id <= 14999)
        return id + 5000;
    return id;
}

int IsCommandDisabled(UINT id, const AvailabilityInputs& inputs, bool* postIdle)
{
    if (postIdle)
        *postIdle = false;
    id &= 0xFFFF;
    if (inputs.startupFinished && inputs.document) {
        const CKrdDoc& doc = *inputs.document;
        if (doc.GetNextEntityID() <= kFirstEntityId) {
            if (Lists(kNeedEntities, id))
                return 1;
        } else if (!doc.HasSelection() && Lists(kNeedSelection, id)) {
            return 1;
        }
    }
    if (inputs.programLocked && (inputs.commandSource & 4) == 0) {
        const bool colour = id >= kFirstPaletteColour && id <= kLastPaletteColour;
        if (!colour && !Lists(kPassProgramLock, id))
            return 1;
    }
    CString flag;
    const bool offered = !LoadString(AvailabilityStringId(id), flag) || flag != "1";
    if (offered)
        return 0;
    if (postIdle && InCommandRanges(id) && inputs.document
        && inputs.document->GetCurrentCommand() == 0)
        *postIdle = true;
    return 1;
}
