// Shared pieces of the text engine tests: font suffixes, a canvas with a
// test view, and the expected picture of a text filled by QPainter from the
// same font file.
#pragma once

#include "document/krd_doc.h"
#include "platform/dc.h"

#include "../support/test_app_context.h"
#include "../support/test_view_port.h"

#include <QImage>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <string>

namespace text_test {

constexpr QRgb kWhite = 0xFFFFFFFF;

// The text followed by the font suffix of `face` at `weight`.
std::string WithFont(const std::string& text, const char* face, int weight = 400, int italic = 0,
    const char* tail = "");

struct Canvas {
    Canvas(int width, int height);
    QImage image;
    CDC dc;
    int Ink() const;
    QRect InkBox() const;
    bool Inked(int x, int y) const { return image.pixel(x, y) != kWhite; }
};

// World to device: y turned over at `height`, scaled by `zoom`.
void SetZoom(TestViewPort& view, double zoom, double height);

// The outline of `text` in `face` as QPainter would fill and outline it: glyphs from the
// file at an em of 1000, scaled by `scale` (device pixels per font unit),
// the baseline starting at device (x, y).
QPainterPath ExpectedTextPath(
    const char* face, const std::string& text, double scale, double x, double y);
QImage ExpectedImage(const QPainterPath& path, int width, int height);
// Pixels inked in one image with no ink within a pixel in the other, over
// pixels inked in either.
double Mismatch(const QImage& a, const QImage& b);

// `image` against the checked-in picture tests/data/text/`name`; when it
// differs (or there is none) the test fails and the image is written to
// `name` in the working directory to be looked at.
void CompareWithPicture(const QImage& image, const char* name);

// Every pixel `plain` inks keeps its colour in `drawn`: what an effect or a
// shadow adds lies behind the glyphs.
bool GlyphsOnTop(const QImage& plain, const QImage& drawn);
int CountColour(const QImage& image, QRgb colour);

// The capital H's height at an em of 1000 as fontTools reads the file.
double ReferenceCapitalHeight(const char* face);

class TextEngineTest : public ::testing::Test {
protected:
    TextEngineTest();
    TestAppContext settings;
    CKrdDoc doc;
    TestViewPort view;
};

} // namespace text_test
