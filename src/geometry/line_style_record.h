// The application's line-style record, and which line types are drawn with a
// pattern. Kept here, below the entities, because the application context
// holds the styles.
#pragma once

#include "platform/types.h"

// One of the application's line styles, 40 bytes as the application keeps
// it. A style id of -999 means that the caller gives no record.
struct LineStyleRecord {
    int styleID = -999;
    int reserved1 = 0;
    double lineScale = 0.0;
    double lineThickness = 0.0;
    int reserved2 = 0;
    COLORREF backgroundColor = 0; // a smart line's bands
    COLORREF foregroundColor = 0; // its inner band and filled pieces
    COLORREF color = 0;
};
static_assert(sizeof(LineStyleRecord) == 40);

inline constexpr int kNoStyleRecord = -999;
inline constexpr int kNoOutlineLineType = 99;

// Line types 1 and up, 99 (no outline) aside, are drawn with a pattern.
inline bool IsSmartLineType(int lineType)
{
    return lineType >= 1 && lineType != kNoOutlineLineType;
}
