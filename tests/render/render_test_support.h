// Shared pieces of the rendering tests: a canvas, a test view and a fixture
// that starts every test from fresh line settings.
#pragma once

#include "platform/dc.h"
#include "render/line_settings.h"
#include "render/render_view.h"

#include "../support/test_view_port.h"

#include <QImage>

#include <gtest/gtest.h>

namespace render_test {

constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;

struct Canvas {
    explicit Canvas(int width = 100, int height = 60);
    QImage image;
    CDC dc;

    bool Inked(int x, int y) const { return image.pixel(x, y) != kWhite; }
    // Bounding box of the pixels that are not white (null when none are).
    QRect InkBox() const;
    static QRect InkBoxOf(const QImage& image);
};

// Each test starts with solid thin lines, caps at rest and the test view.
class RenderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // World to device 1:1 (y turned over by FlipY), with the zoom, page and
    // fill flag the test sets.
    TestViewPort view;
};

} // namespace render_test
