// Handle squares as solid rectangles. Where a context copies colours onto a
// picture one to one, a square outlined with a solid one-pixel pen and filled
// with a solid brush paints its rectangle's border in the pen's colour and
// the rectangle one pixel in with the brush's: two solid rectangles, which
// one FillSolidRects call paints without selecting a pen and a brush.
#pragma once

#include "platform/dc.h"

#include <vector>

// True where `dc` paints those two rectangles' pixels exactly as Rectangle
// paints the outlined square: the copy mix, a mapping that only moves, a
// picture, not a printer.
inline bool PaintsHandlesSolid(CDC* dc)
{
    return dc->GetROP2() == R2_COPYPEN && dc->GetMapMode() == MM_TEXT && dc->GetImage()
        && !dc->IsPrinting();
}

// The square of Rectangle(left, top, right, bottom) as its two solid
// rectangles, written to rects[0..1] and colours[0..1].
inline void SolidSquare(int left, int top, int right, int bottom, COLORREF border, COLORREF inside,
    RECT* rects, COLORREF* colours)
{
    rects[0] = RECT { left, top, right, bottom };
    colours[0] = border;
    rects[1] = RECT { left + 1, top + 1, right - 1, bottom - 1 };
    colours[1] = inside;
}

// The squares of Rectangle(left, top, right, bottom) as solid rectangles.
struct SolidSquares {
    std::vector<RECT> rects;
    std::vector<COLORREF> colours;

    void Add(int left, int top, int right, int bottom, COLORREF border, COLORREF inside)
    {
        rects.resize(rects.size() + 2);
        colours.resize(colours.size() + 2);
        SolidSquare(left, top, right, bottom, border, inside, &rects[rects.size() - 2],
            &colours[colours.size() - 2]);
    }
    void Paint(CDC* dc)
    {
        if (!rects.empty())
            dc->FillSolidRects(rects.data(), colours.data(), int(rects.size()));
        rects.clear();
        colours.clear();
    }
};
