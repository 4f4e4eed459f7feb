// Whether a command may run now: the fixed lists that apply to an empty
// drawing, to a drawing with nothing selected and to a running macro program
// that locks the interface, and the availability flag each command carries
// in the string table (commands this product does not offer read "1").
#pragma once

#include "platform/types.h"

class CKrdDoc;

// What the filter looks at besides the command id.
struct AvailabilityInputs {
    // The current drawing, or null.
    const CKrdDoc* document = nullptr;
    // The program has finished starting; before that the drawing-state
    // lists do not apply.
    bool startupFinished = false;
    // A macro program's run window is open and the program locked the user
    // interface (bit 0 of its program-lock value).
    bool programLocked = false;
    // The source code of the command being asked about (4: posted by the
    // running macro program, which is never locked out).
    WORD commandSource = 0;
};

// The idle command the filter falls back to.
inline constexpr WORD kIdleCommandId = 10000;

// 1 when the command is unavailable, else 0. `postIdle` (when given) is set
// when the caller should post the idle command: the command is not offered
// by this product and the current drawing runs no command.
int IsCommandDisabled(UINT id, const AvailabilityInputs& inputs, bool* postIdle = nullptr);

// The string-table entry that holds a command's availability flag.
UINT AvailabilityStringId(UINT id);
