// The standard colour table and nearest-colour lookup.
#include "geometry/standard_colors.h"

namespace {

// Sits in the byte above the three colour channels, so OR-ing it onto an RGB value leaves red,
// green and blue as they are.
constexpr COLORREF kPaletteRelative = 0x02000000;

constexpr COLORREF kStandardColors[16] = {
    RGB(0, 0, 0),
    RGB(255, 255, 255),
    RGB(128, 0, 0),
    RGB(0, 128, 0),
    RGB(0, 0, 128),
    RGB(128, 128, 0),
    RGB(0, 128, 128),
    RGB(128, 0, 128),
    RGB(128, 128, 128),
    RGB(192, 192, 192),
    RGB(255, 0, 0),
    RGB(0, 255, 0),
    RGB(0, 0, 255),
    RGB(255, 255, 0),
    RGB(0, 255, 255),
    RGB(255, 0, 255),
};

// The root is left out because only the order of distances matters. The largest value, 3 * 255 *
// 255 = 195075, fits an int.
int SquaredDistance(COLORREF a, COLORREF b)
{
    const int dr = GetRValue(a) - GetRValue(b);
    const int dg = GetGValue(a) - GetGValue(b);
    const int db = GetBValue(a) - GetBValue(b);
    return dr * dr + dg * dg + db * db;
}

} // namespace

int NearestStandardColorIndex(COLORREF color)
{
    // The first of equally near entries wins, as a palette lookup does.
    int best = 0;
    for (int i = 1; i < 16; ++i) {
        if (SquaredDistance(color, kStandardColors[i])
            < SquaredDistance(color, kStandardColors[best]))
            best = i;
    }
    // Black takes part in the search and is replaced only here: RGB(10, 10, 10) is nearest to
    // entry 0 and so answers 1, the white entry.
    return best == 0 ? 1 : best;
}

COLORREF GetStandardColor(int index)
{
    if (index < 0)
        return kPaletteRelative | kStandardColors[0];
    return kPaletteRelative | kStandardColors[index % 16];
}
