// Drawing pictures scaled into a view: 100 pictures of 1000 x 1000 pixels,
// each shrunk into its cell of a 10 x 10 grid over a 1920 x 1080 image,
// through the picture library's DisplayPicture onto a device context, beside
// QPainter::drawImage of the same images into the same cells (no smoothing,
// as the device context samples the nearest pixel). Compare the two times.
#include "platform/dc.h"
#include "raster/pics.h"

#include "bench_qt.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kPictures = 100;
constexpr int kSide = 1000;

QImage Picture(int seed)
{
    QImage image(kSide, kSide, QImage::Format_RGB32);
    for (int y = 0; y < kSide; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kSide; ++x)
            row[x] = qRgb((x + seed * 7) & 255, (y + seed * 13) & 255, (x ^ y) & 255);
    }
    return image;
}

struct Pictures {
    Pictures()
    {
        for (int i = 0; i < kPictures; ++i) {
            auto picture = std::make_unique<CPicture>();
            picture->image = Picture(i);
            picture->width = kSide;
            picture->height = kSide;
            picture->bitsPerPixel = 24;
            pictures.push_back(std::move(picture));
        }
    }
    std::vector<std::unique_ptr<CPicture>> pictures;
};

Pictures& Shared()
{
    static Pictures pictures;
    return pictures;
}

RECT Cell(int i)
{
    const int w = kWidth / 10;
    const int h = kHeight / 10;
    const int x = (i % 10) * w;
    const int y = (i / 10) * h;
    return RECT { x, y, x + w, y + h };
}

void BM_DisplayPictureScaled(benchmark::State& state)
{
    BenchApplication();
    Pictures& shared = Shared();
    QImage view(kWidth, kHeight, QImage::Format_RGB32);
    view.fill(Qt::white);
    CDC dc;
    dc.AttachImage(&view);
    for (auto _ : state) {
        for (int i = 0; i < kPictures; ++i)
            CPics::DisplayPicture(shared.pictures[std::size_t(i)].get(), &dc, Cell(i));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * kPictures);
}
BENCHMARK(BM_DisplayPictureScaled)->Unit(benchmark::kMillisecond);

void BM_QPainterDrawImageScaled(benchmark::State& state)
{
    BenchApplication();
    Pictures& shared = Shared();
    QImage view(kWidth, kHeight, QImage::Format_RGB32);
    view.fill(Qt::white);
    QPainter painter(&view);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (auto _ : state) {
        for (int i = 0; i < kPictures; ++i) {
            const RECT c = Cell(i);
            painter.drawImage(
                QRect(int(c.left), int(c.top), int(c.right - c.left), int(c.bottom - c.top)),
                shared.pictures[std::size_t(i)]->image);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * kPictures);
}
BENCHMARK(BM_QPainterDrawImageScaled)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
