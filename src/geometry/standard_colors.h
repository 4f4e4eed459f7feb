// The sixteen standard colours of drawing exchange and the mapping of any
// colour to the nearest of them.
#pragma once

#include "platform/types.h"

// Index 1-15 of the standard colour nearest to the colour; black, index 0,
// answers 1.
int NearestStandardColorIndex(COLORREF color);
// The palette-relative colour (0x02 above blue, green and red) of an index;
// indices above 15 wrap modulo 16, negative ones give black.
COLORREF GetStandardColor(int index);
