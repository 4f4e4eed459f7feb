// Line styles: how a change of line type is classified (plain, smart, no
// outline).
#pragma once

#include "geometry/line_style_record.h"

// What applying line type `next` to an entity of line type `current` does.
enum LineStyleChange {
    kCopyLineStyle = 0, // the style's values are copied into the entity
    kPlainToSmart = 1, // the entity is replaced by a smart line
    kSmartToPlain = 2, // the smart line is replaced by a plain entity
    kHideOutline = 3, // only the line type becomes 99
    kShowOutline = 4, // only the line type leaves 99
};
int GetLineStyleChange(int current, int next);
