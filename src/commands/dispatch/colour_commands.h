// The drawing's colour and fill commands that do their work themselves: the
// fill buttons (No Fill, Solid Fill, Pattern Fill), No Line, Color Apply to
// Selection and the Custom Color... commands. With a selection they change
// the selected entities (one undo step); without one, the application's
// current colours and the fill that new closed objects take.
#pragma once

#include "platform/types.h"

class CKrdDoc;

BOOL OnColourCommand(CKrdDoc& document, UINT id, void* extra);

// The colour of "r g b" numbers (blanks or commas, what follows ';'
// ignored) over `start`: each of the first three numbers within 0 to 255
// replaces its byte. The palette-relative flag is set.
COLORREF ParseColourNumbers(const char* text, COLORREF start);
