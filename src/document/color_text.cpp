// Parsing "red green blue" colour settings.
#include "document/color_text.h"

#include <cstdio>

void ParseColorText(const CString& text, COLORREF& color)
{
    int red = -1;
    int green = -1;
    int blue = -1;
    if (std::sscanf(text.GetString(), "%d %d %d", &red, &green, &blue) != 3)
        return;
    const auto inRange = [](int v) { return v >= 0 && v <= 255; };
    // The range test precedes the BYTE casts, which would turn 256 into 0. "255 128 0" gives
    // 0x020080FF, since RGB puts red lowest.
    if (inRange(red) && inRange(green) && inRange(blue))
        color = 0x02000000 | RGB(BYTE(red), BYTE(green), BYTE(blue));
}
