// The automatic tiling layouts of a drawing's windows: where each tile lies
// in the main frame's drawing-window area and the zoom it is shown at.
#pragma once

#include "platform/types.h"

// The most tiles a layout has.
inline constexpr int kMostTiles = 6;

// The tiles of layout `layout` (1 to 11; anything else is one tile over the
// whole area) in a `width` x `height` area, origin at its top-left. Each
// output holds at least kMostTiles entries; the last tile is the main, the
// largest, one. Returns the number of tiles.
int ComputeTileLayoutIn(
    int width, int height, int layout, CPoint* positions, int* heights, int* widths, double* zooms);

// The same over the client rectangle of the main frame's drawing-window area.
int ComputeTileLayout(CPoint* positions, int* heights, int* widths, double* zooms, int layout);
