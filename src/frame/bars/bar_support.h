// What the frame's bars share: the two button-size sets and the map from a
// bar's large strip to the strip of the current set, the "Toolbars" pop-up
// the bars show on a right click and the fixed 256-colour palette. The strip
// holder CKdBitmapBar lives in ui/framework, where the dialogs reach it too.
#pragma once

#include "platform/control_bar.h"
#include "platform/menu.h"
#include "ui/framework/kd_bitmap_bar.h"

#include <QImage>

#include <array>

class CBitmap;

// The button and image sizes of the current set ("Toolbar Button" "Size":
// large 31 x 30 and 24 x 23, small 23 x 22 and 16 x 15).
void GetToolbarButtonSizes(SIZE* button, SIZE* image);
// The strip id of a bar's large strip id in the large or the small set; -1
// when the small set has none.
int MapToolbarBitmapId(int id, BOOL large);
// The same for the current set.
int GetToolbarBitmapId(int id);

// The first pop-up of menu 4369 (the bars' toggles and Customize...), null
// when the menu cannot be loaded. `menu` keeps it.
CMenu* LoadToolbarsPopupMenu(CMenu* menu);
// A right click on a bar at its client point: while the main frame is modal
// only a beep, else the "Toolbars" pop-up there, left-aligned, its command
// going to the main frame.
void ShowToolbarsMenu(CWnd* bar, CPoint client);

// Keeps a window of `width` x `height` whose corner is at (*x, *y) on the
// screen: 10 pixels at a time to the left (up) while its right (bottom) edge
// is not 20 pixels inside the screen's, then no further than 0.
void ClampWindowToScreen(int width, int height, int* x, int* y);

// The fixed palette: 8 red x 8 green x 4 blue levels, entry n = 16 row + k.
struct FixedPaletteEntry {
    BYTE red, green, blue, flags;
};
std::array<FixedPaletteEntry, 256> CreateFixedPalette();
