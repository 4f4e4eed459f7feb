// The rendering tests' canvas and fixture.
#include "render_test_support.h"

namespace render_test {

// Gives tests a white image to draw into through a device context and measures the ink as the box
// around the pixels that are not white, while the fixture resets the shared line settings around
// each test.
Canvas::Canvas(int width, int height)
    : image(width, height, QImage::Format_RGB32)
{
    image.fill(kWhite);
    dc.AttachImage(&image);
}

QRect Canvas::InkBox() const
{
    return InkBoxOf(image);
}

QRect Canvas::InkBoxOf(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != kWhite)
                box |= QRect(x, y, 1, 1);
    return box;
}

void RenderTest::SetUp()
{
    CurrentLineSettings() = LineSettings {};
    ThickLineEndCaps() = kStartCap | kEndCap;
}

void RenderTest::TearDown()
{
    // Reset again so that changed settings do not reach tests outside this fixture.
    CurrentLineSettings() = LineSettings {};
    ThickLineEndCaps() = kStartCap | kEndCap;
}

} // namespace render_test
