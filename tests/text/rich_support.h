// What the rich-text tests share: the application that fonts need, a screen
// pinned at 96 pixels per inch, and a canvas to lay out and draw on.
#pragma once

#include "../support/qt_environment.h"
#include "platform/dc.h"

#include <QImage>

namespace rich_test {

inline bool RegisterEnvironment()
{
    static const bool registered = [] {
        test_support::RegisterQtEnvironment();
        SetScreenDpi(96);
        return true;
    }();
    return registered;
}

// A white image with a context drawing into it, prepared as a frame
// prepares one: one logical unit is one pixel, text on its base line.
struct Canvas {
    explicit Canvas(int width = 200, int height = 200)
        : image(width, height, QImage::Format_RGB32)
    {
        image.fill(0xFFFFFFFF);
        dc.AttachImage(&image);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextAlign(TA_BASELINE);
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowOrg(0, 0);
        dc.SetViewportOrg(0, 0);
        dc.SetWindowExt(0x7FFF, 0x7FFF);
        dc.SetViewportExt(0x7FFF, 0x7FFF);
    }
    QImage image;
    CDC dc;
};

} // namespace rich_test
