// The string table and the one gate through which every message box and beep
// passes. The gate's handler is replaceable: the program installs one that
// shows real message boxes, tests install one that records what was asked.
#pragma once

#include "platform/cstring.h"

// Looks up string `id` of the string table (resources/strings.txt). FALSE and
// an empty `out` when there is no such string.
BOOL LoadString(UINT id, CString& out);
