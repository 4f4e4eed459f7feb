// Drawing test helpers, and the application object that fonts need.
#include "gdi_test_support.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <random>

namespace gdi_test {

namespace {

// Fonts need a GUI application; one lives for the whole run.
class GuiEnvironment : public ::testing::Environment {
public:
    // gtest runs this when the test run starts, before the first test, so code in static
    // initialisers cannot count on the application.
    void SetUp() override
    {
        // Qt picks its platform plugin while the application is constructed, so this must come
        // first; offscreen needs no display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // QGuiApplication keeps referring to argc and argv, so they are static and outlive it.
        static int argc = 1;
        static char name[] = "test_platform_gdi";
        static char* argv[] = { name, nullptr };
        m_app = std::make_unique<QGuiApplication>(argc, argv);
        SetScreenDpi(96);
    }
    // Ends the application while main is still running rather than during static destruction.
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QGuiApplication> m_app;
};

// The call registers the environment before main runs, and gtest takes ownership, so nothing here
// may delete it.
[[maybe_unused]] ::testing::Environment* const g_environment
    = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

} // namespace

Canvas::Canvas(int width, int height, QRgb fill)
    : image(width, height, QImage::Format_RGB32)
{
    // A QImage made from a size alone holds uninitialised pixels.
    image.fill(fill);
    dc.AttachImage(&image);
}

QImage NoiseImage(int width, int height, unsigned seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, 0xFF000000u | (random() & 0xFFFFFF));
    return image;
}

QRect InkBox(const QImage& image, QRgb background)
{
    // Uniting with a null rectangle gives the other one, so the first differing pixel starts the
    // box: (2, 3) and (5, 4) give a 4 by 2 box at (2, 3).
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                box |= QRect(x, y, 1, 1);
    return box;
}

int CountPixels(const QImage& image, QRgb color)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == color;
    return n;
}

int CountChanged(const QImage& a, const QImage& b)
{
    // The loops follow the size of `a`, so `b` must be at least as large.
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

std::string Difference(const QImage& actual, const QImage& expected)
{
    // The increment runs just for differing pixels, and the old value 0 picks out the first in row
    // order.
    int count = 0;
    std::string first;
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x)
            if (actual.pixel(x, y) != expected.pixel(x, y) && count++ == 0)
                first = " first at (" + std::to_string(x) + ", " + std::to_string(y)
                    + "): " + QString::number(actual.pixel(x, y), 16).toStdString() + " vs "
                    + QString::number(expected.pixel(x, y), 16).toStdString();
    return count == 0 ? std::string("same") : std::to_string(count) + " pixels differ," + first;
}

} // namespace gdi_test
