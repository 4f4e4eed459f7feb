// Shared pieces of the rendering tests: a canvas, a view stand-in installed
// for one test, and a fixture that starts every test from fresh line settings.
#pragma once

#include "platform/dc.h"
#include "render/line_settings.h"
#include "render/render_view.h"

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

// World to device 1:1 at the given zoom (y turned over when flipHeight is
// set), with the page and fill flag the test sets; records what it is told.
class TestView : public RenderViewServices {
public:
    double zoom = 1.0;
    double flipHeight = 0.0; // device y = flipHeight - world y when not 0
    int fillWideLine = 0;
    bool unitAspect = true;
    PageSetup page;
    mutable RECT pageRect {};
    mutable int gridCalls = 0;

    double GetZoomFactor(const CViewPort*) const override { return zoom; }
    void WorldToDeviceExact(
        const CViewPort* view, const CPoint3D* in, CPoint3D* out, int count) const override;
    CPoint3D DeviceToWorld(const CViewPort* view, const CPoint3D& device) const override;
    int GetFillWideLine(const CViewPort*) const override { return fillWideLine; }
    bool HasUnitAspect(const CViewPort*) const override { return unitAspect; }
    PageSetup GetPageSetup(const CViewPort*) const override { return page; }
    void SetPageDeviceRect(CViewPort*, const RECT& rect) const override { pageRect = rect; }
    void DrawGrid(CDC*, CViewPort*, int) const override { ++gridCalls; }
};

// Each test starts with solid thin lines, caps at rest and the test view.
class RenderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    TestView view;
};

} // namespace render_test
