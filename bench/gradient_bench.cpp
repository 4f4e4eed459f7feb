// Gradient fills: 10,000 rectangles of 100 x 100 pixels over a 1000 x 1000
// image, each rendered by the gradient renderer into a 32-bit section and
// copied onto a device context as the entity fill drawing does for a fill it
// has not kept (a fill of rows of one colour each is rendered one pixel wide
// and stretched across), beside QPainter filling the same rectangles with a
// QLinearGradient brush from the first colour at the top to the second at
// the bottom (the same picture as style 0, variant 0 with two colours).
// Both end in an RGB32 image, whose last rectangle each checks: a run that
// drew nothing cannot look fast. Compare the two times.
#include "platform/dc.h"
#include "raster/dib_image.h"
#include "raster/gradient_renderer.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kSide = 1000;
constexpr int kRectangles = 10000;
constexpr int kRect = 100;

QPoint Corner(int i)
{
    return QPoint((i % 100) * 9, (i / 100) * 9);
}

// The last rectangle, over every other: white in its top row, blue in its
// bottom one, each row one colour, bluer from row to row.
bool LastRectangleIsTheGradient(const QImage& canvas)
{
    const QPoint at = Corner(kRectangles - 1);
    auto near = [](QRgb pixel, int r, int g, int b) {
        return std::abs(qRed(pixel) - r) <= 3 && std::abs(qGreen(pixel) - g) <= 3
            && std::abs(qBlue(pixel) - b) <= 3;
    };
    if (!near(canvas.pixel(at), 255, 255, 255)
        || !near(canvas.pixel(at + QPoint(kRect - 1, kRect - 1)), 0, 0, 255))
        return false;
    int lastRed = 256;
    for (int y = 0; y < kRect; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(canvas.constScanLine(at.y() + y)) + at.x();
        if (std::any_of(row, row + kRect, [row](QRgb p) { return p != row[0]; })
            || qRed(row[0]) > lastRed)
            return false;
        lastRed = qRed(row[0]);
    }
    return true;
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
            CGradientRenderer renderer(&c1, &c2, &colorType, &style, &variant, &darkness, &preset,
                RECT { 0, 0, kRect, kRect });
            const int columns = renderer.DrawsRowsOfOneValue() ? 1 : kRect;
            CDibSection section;
            section.Create(columns, kRect, 32);
            renderer.CreateForMemoryDC(section.GetDC());
            renderer.Resize(columns, kRect);
            renderer.InitScene();
            renderer.Render();
            const QPoint at = Corner(i);
            dc.StretchBlt(
                at.x(), at.y(), kRect, kRect, section.GetDC(), 0, 0, columns, kRect, SRCCOPY);
        }
        benchmark::DoNotOptimize(canvas.constBits());
    }
    dc.DetachImage();
    if (!LastRectangleIsTheGradient(canvas))
        state.SkipWithError("the rectangles were not drawn");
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
    if (!LastRectangleIsTheGradient(canvas))
        state.SkipWithError("the rectangles were not drawn");
}

} // namespace

BENCHMARK(BM_GradientRenderer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterLinearGradient)->Unit(benchmark::kMillisecond);
