// Gradient fills: 10,000 rectangles of 100 x 100 pixels over a 1000 x 1000
// image, each rendered by the gradient renderer into a 24-bit section and
// copied onto a device context (what the entity fill drawing does for a
// fill it has not kept), beside QPainter filling the same rectangles with a
// QLinearGradient brush from the first colour at the top to the second at
// the bottom (the same picture as style 0, variant 0 with two colours).
// Compare the two times.
#include "platform/dc.h"
#include "raster/dib_image.h"
#include "raster/gradient_renderer.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

constexpr int kSide = 1000;
constexpr int kRectangles = 10000;
constexpr int kRect = 100;

QPoint Corner(int i)
{
    return QPoint((i % 100) * 9, (i / 100) * 9);
}

void BM_GradientRenderer(benchmark::State& state)
{
    QImage canvas(kSide, kSide, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    CDC dc;
    dc.AttachImage(&canvas);
    COLORREF c1 = RGB(255, 255, 255), c2 = RGB(0, 0, 255);
    int colorType = 1, style = 0, variant = 0, darkness = 0, preset = 0;
    for (auto _ : state) {
        for (int i = 0; i < kRectangles; ++i) {
            CDibSection section;
            section.Create(kRect, kRect, 32);
            CGradientRenderer renderer(&c1, &c2, &colorType, &style, &variant, &darkness, &preset,
                RECT { 0, 0, kRect, kRect });
            renderer.CreateForMemoryDC(section.GetDC());
            renderer.Resize(kRect, kRect);
            renderer.InitScene();
            renderer.Render();
            const QPoint at = Corner(i);
            dc.BitBlt(at.x(), at.y(), kRect, kRect, section.GetDC(), 0, 0, SRCCOPY);
        }
        benchmark::DoNotOptimize(canvas.constBits());
    }
    dc.DetachImage();
}

void BM_QPainterLinearGradient(benchmark::State& state)
{
    QImage canvas(kSide, kSide, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    for (auto _ : state) {
        QPainter p(&canvas);
        for (int i = 0; i < kRectangles; ++i) {
            const QPoint at = Corner(i);
            QLinearGradient gradient(at, at + QPoint(0, kRect));
            gradient.setColorAt(0, QColor(255, 255, 255));
            gradient.setColorAt(1, QColor(0, 0, 255));
            p.fillRect(QRect(at, QSize(kRect, kRect)), gradient);
        }
        p.end();
        benchmark::DoNotOptimize(canvas.constBits());
    }
}

} // namespace

BENCHMARK(BM_GradientRenderer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterLinearGradient)->Unit(benchmark::kMillisecond);
