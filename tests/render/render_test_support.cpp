// The rendering tests' canvas and fixture.
#include "render_test_support.h"

namespace render_test {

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

void TestView::WorldToDeviceExact(
    const CViewPort*, const CPoint3D* in, CPoint3D* out, int count) const
{
    for (int i = 0; i < count; ++i) {
        out[i] = in[i];
        if (flipHeight != 0.0)
            out[i].y = flipHeight - in[i].y;
    }
}

CPoint3D TestView::DeviceToWorld(const CViewPort* view, const CPoint3D& device) const
{
    CPoint3D world;
    WorldToDeviceExact(view, &device, &world, 1);
    return world;
}

void RenderTest::SetUp()
{
    CurrentLineSettings() = LineSettings {};
    ThickLineEndCaps() = kStartCap | kEndCap;
    SetRenderViewServices(&view);
}

void RenderTest::TearDown()
{
    SetRenderViewServices(nullptr);
    CurrentLineSettings() = LineSettings {};
    ThickLineEndCaps() = kStartCap | kEndCap;
}

} // namespace render_test
