// The raised or sunken edge drawn around rectangles by the program's own
// controls.
#pragma once

#include "platform/types.h"

class CDC;

// Style bits of Draw3DFrame.
enum : UINT {
    kFramePressed = 0x01, // the two edge pens change places
    kFrameFocused = 0x10, // a border in the button-text colour and a focus rectangle
};

// Draws the edge of the rectangle (left, top, right, bottom) in the desktop's
// button colours. A positive depth raises it, a negative depth sinks it; a
// magnitude above 1 adds the inner shadow line.
void Draw3DFrame(CDC* dc, int left, int top, int right, int bottom, UINT style, int depth);
