// The line drawing state and the table of built-in dash patterns.
#include "render/line_settings.h"

#include "context/app_context.h"
#include "document/krd_doc.h"

namespace {

// Record 0 is empty so that the pattern number indexes the table.
constexpr DashPatternRecord kPatterns[kDashPatternCount + 1] = {
    {},
    { 2, 33, { 21, 12 } },
    { 4, 36, { 12, 6, 12, 6 } },
    { 4, 36, { 21, 6, 3, 6 } },
    { 6, 38, { 14, 6, 3, 6, 3, 6 } },
    { 6, 39, { 1, 12, 1, 12, 1, 12 } },
    { 4, 36, { 23, 6, 1, 6 } },
    { 6, 37, { 9, 6, 9, 6, 1, 6 } },
    { 6, 38, { 18, 6, 1, 6, 1, 6 } },
    { 8, 52, { 14, 6, 3, 6, 8, 6, 3, 6 } },
    { 6, 41, { 20, 6, 3, 3, 3, 6 } },
    { 6, 46, { 14, 4, 14, 4, 6, 4 } },
    { 10, 76, { 32, 6, 6, 6, 1, 6, 1, 6, 6, 6 } },
};

// Sums the whole array of lengths; unused slots are zero and add nothing. For the first pattern,
// 21 + 12 = 33 matches. The leading number of a record is not checked.
constexpr bool TotalsMatch()
{
    for (const DashPatternRecord& record : kPatterns) {
        int sum = 0;
        for (BYTE length : record.lengths)
            sum += length;
        if (sum != record.total)
            return false;
    }
    return true;
}
// A changed dash length without a matching total stops the build.
static_assert(TotalsMatch());

} // namespace

// Returns the one shared object by reference, so a change made through it reaches the next hatch
// fill, which reads its drawing colour here.
LineSettings& CurrentLineSettings()
{
    static LineSettings settings;
    return settings;
}

int& ThickLineEndCaps()
{
    static int caps = kStartCap | kEndCap;
    return caps;
}

DeviceClipRect& LineClipRect()
{
    static DeviceClipRect rect;
    return rect;
}

// Number 0 gives null, not the empty record. The table is static, so the pointer stays valid.
const DashPatternRecord* GetDashPattern(int pattern)
{
    if (pattern < 1 || pattern > kDashPatternCount)
        return nullptr;
    return &kPatterns[pattern];
}

// Read from the application context on each call, so nothing is cached.
LineTypeChoice CurrentLineTypeChoice()
{
    const CAppContext& app = GetAppContext();
    const int lineType = app.GetLineType();
    return { lineType, app.GetLineThickness(), CKrdDoc::IsPatternedLineType(lineType) != 0 };
}
