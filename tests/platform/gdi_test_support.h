// Helpers for the drawing tests: a canvas (an image with a context drawing
// into it) and questions about which pixels changed.
#pragma once

#include "platform/dc.h"

#include <QImage>

#include <string>

namespace gdi_test {

constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;

struct Canvas {
    explicit Canvas(int width = 40, int height = 40, QRgb fill = kWhite);
    QImage image;
    CDC dc;
};

// An RGB32 image of noise, the same for the same seed.
QImage NoiseImage(int width, int height, unsigned seed);
// Bounding box of the pixels that differ from `background` (null if none).
QRect InkBox(const QImage& image, QRgb background = kWhite);
int CountPixels(const QImage& image, QRgb color);
int CountChanged(const QImage& a, const QImage& b);
// Where two images differ, as "n pixels differ, first at (x, y): a vs b",
// or "same".
std::string Difference(const QImage& actual, const QImage& expected);

} // namespace gdi_test
