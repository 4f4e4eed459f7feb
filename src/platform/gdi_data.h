// What the drawing objects hold, shared between the objects and the device
// contexts that select them. Private to the drawing layer.
#pragma once

#include "platform/gdi_objects.h"

#include <QImage>

#include <vector>

namespace gdi {

// Tells a context whether the object it selected still exists.
struct ObjectToken {
    CGdiObject* object = nullptr;
};

struct PenData {
    UINT style = PS_SOLID; // full style word: style, cap, join, type
    int width = 0; // logical units; 0 and 1 mean one device pixel
    COLORREF color = 0;
    std::vector<DWORD> userStyle; // PS_USERSTYLE dash and gap lengths

    UINT Kind() const { return style & PS_STYLE_MASK; }
};

struct BrushData {
    UINT style = BS_SOLID;
    COLORREF color = 0;
    int hatch = 0;
    QImage pattern; // BS_PATTERN, RGB32
    bool monoPattern = false;
};

struct FontData {
    LOGFONT logFont {};
};

struct BitmapData {
    QImage image; // over `dib` for DIB sections
    int bitsPixel = 32; // 1 for monochrome bitmaps (kept as black and white RGB32)
    bool bottomUp = false; // DIB section rows stored bottom row first
    std::vector<BYTE> dib; // DIB section buffer
};

} // namespace gdi
