// Pieces of the immediate-command run that tests reach on their own.
#pragma once

#include "platform/types.h"

#include <functional>

class CKrdDoc;

// Cut: the copy runs as Copy (57634) and the erase as Cut (57635), which
// stays the current command; the result is the erase's.
int RunCutSequence(
    CKrdDoc& doc, const std::function<int()>& copy, const std::function<int()>& erase);

// The target object a row of the immediate run hands its command to, when
// that object is not part of this build (null when the row is carried out,
// or no row names the id). docs/commands.md lists them.
const char* GetImmediateWaitingTarget(WORD id);
