// Desktop element colours, taken from Qt's palette.
#include "platform/sys_colors.h"

#include <QGuiApplication>
#include <QPalette>

namespace {

// Answers system colour indexes with colours from the application's Qt palette, or from a fixed
// set where the palette cannot serve. GetSysColor reads the palette at each call and keeps
// nothing, so a changed palette shows at the next call. Alpha is dropped on the way to a COLORREF.
COLORREF fromQColor(const QColor& c)
{
    return RGB(BYTE(c.red()), BYTE(c.green()), BYTE(c.blue()));
}

// Serves programs without a GUI application and the indexes GetSysColor does not map, such as the
// caption colours, which therefore stay the same under every palette. An unknown index gives
// black.
COLORREF classicColor(int index)
{
    switch (index) {
    case COLOR_SCROLLBAR:
    case COLOR_BTNFACE:
    case COLOR_MENU:
    case COLOR_3DLIGHT:
    case COLOR_INACTIVECAPTION:
        return RGB(192, 192, 192);
    case COLOR_BTNSHADOW:
    case COLOR_GRAYTEXT:
    case COLOR_BACKGROUND:
        return RGB(128, 128, 128);
    case COLOR_WINDOW:
    case COLOR_BTNHIGHLIGHT:
    case COLOR_HIGHLIGHTTEXT:
    case COLOR_CAPTIONTEXT:
        return RGB(255, 255, 255);
    case COLOR_ACTIVECAPTION:
    case COLOR_HIGHLIGHT:
        return RGB(0, 0, 128);
    case COLOR_INFOBK:
        return RGB(255, 255, 225);
    default:
        return RGB(0, 0, 0);
    }
}

} // namespace

COLORREF GetSysColor(int index)
{
    // The cast gives null both when there is no application object and when it is a plain
    // QCoreApplication, so the palette is asked only where a GUI application exists.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return classicColor(index);
    const QPalette palette = QGuiApplication::palette();
    switch (index) {
    case COLOR_BTNFACE:
    case COLOR_MENU:
    case COLOR_SCROLLBAR:
        return fromQColor(palette.color(QPalette::Button));
    case COLOR_BTNSHADOW:
        return fromQColor(palette.color(QPalette::Mid));
    case COLOR_BTNHIGHLIGHT:
        return fromQColor(palette.color(QPalette::Light));
    case COLOR_3DLIGHT:
        return fromQColor(palette.color(QPalette::Midlight));
    case COLOR_3DDKSHADOW:
        return fromQColor(palette.color(QPalette::Shadow));
    case COLOR_WINDOW:
        return fromQColor(palette.color(QPalette::Base));
    case COLOR_WINDOWTEXT:
    case COLOR_MENUTEXT:
        return fromQColor(palette.color(QPalette::WindowText));
    case COLOR_BTNTEXT:
        return fromQColor(palette.color(QPalette::ButtonText));
    // Taken from the Disabled group, as the default group would give the colour of usable text.
    case COLOR_GRAYTEXT:
        return fromQColor(palette.color(QPalette::Disabled, QPalette::Text));
    case COLOR_HIGHLIGHT:
        return fromQColor(palette.color(QPalette::Highlight));
    case COLOR_HIGHLIGHTTEXT:
        return fromQColor(palette.color(QPalette::HighlightedText));
    case COLOR_INFOTEXT:
        return fromQColor(palette.color(QPalette::ToolTipText));
    case COLOR_INFOBK:
        return fromQColor(palette.color(QPalette::ToolTipBase));
    default:
        return classicColor(index);
    }
}
