// Playing a Windows metafile of 10,000 records into a 1000 x 650 view through
// the program's own player and the device context, beside QPainter drawing the
// same figures (no anti-aliasing) with the same pens and brushes onto the same
// image. The metafile has one pen and, for each of 2,500 figures (polygons,
// rectangles, ellipses and polylines in turn), a brush made, selected and
// deleted: four records a figure. Compare the two times.
#include "platform/dc.h"
#include "raster/metafile_player.h"

#include "../tests/support/metafile_builder.h"
#include "bench_qt.h"

#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <benchmark/benchmark.h>

#include <utility>
#include <vector>

namespace {

// The metafile's window extent, both target images and the play rectangle share this size, so
// figure coordinates map one to one onto pixels.
constexpr int kWidth = 1000;
constexpr int kHeight = 650;
constexpr int kFigures = 2500;

// Every kind has at least two points, which the box code relies on when it reads the first and
// last.
struct Figure {
    int kind; // 0 polygon, 1 rectangle, 2 ellipse, 3 polyline
    std::vector<std::pair<int, int>> points; // the box's corners for 1 and 2
    std::uint32_t colour; // COLORREF
};

std::vector<Figure> Figures()
{
    std::vector<Figure> figures;
    for (int i = 0; i < kFigures; ++i) {
        // x stays within 0 to 939, y within 0 to 589 and s within 10 to 59, so a box's far corner
        // is at most (998, 648), inside the view. Polygons may reach a few pixels past an edge.
        const int x = (i * 37) % (kWidth - 60);
        const int y = (i * 53) % (kHeight - 60);
        const int s = 10 + i % 50;
        // The largest product, 2499 * 40503, still fits an int. The mask keeps 24 bits: figure 1
        // gets 0x009E37, which is red 0x37, green 0x9E, blue 0.
        const std::uint32_t colour = std::uint32_t((i * 40503) & 0xFFFFFF);
        Figure f { i % 4, {}, colour };
        if (f.kind == 0)
            f.points = { { x, y }, { x + s, y + 3 }, { x + s + 5, y + s }, { x + 4, y + s + 2 },
                { x - 3, y + s / 2 } };
        else if (f.kind == 3)
            f.points = { { x, y }, { x + s, y + s / 2 }, { x + s / 2, y + s }, { x + s, y + s } };
        else
            f.points = { { x, y }, { x + s, y + s } };
        figures.push_back(std::move(f));
    }
    return figures;
}

struct Shared {
    Shared()
    {
        figures = Figures();
        test_support::WmfBuilder w;
        w.WindowOrg(0, 0);
        w.WindowExt(kWidth, kHeight);
        // Metafile objects take the lowest free slot: the pen holds 0 for the whole recording, so
        // each brush lands in 1.
        w.Pen(0, 0, 0x000000);
        w.Select(0);
        for (const Figure& f : figures) {
            w.Brush(0, f.colour);
            w.Select(1);
            if (f.kind == 0)
                w.Polygon(f.points);
            else if (f.kind == 1)
                w.Rectangle(
                    f.points[0].first, f.points[0].second, f.points[1].first, f.points[1].second);
            else if (f.kind == 2)
                w.Ellipse(
                    f.points[0].first, f.points[0].second, f.points[1].first, f.points[1].second);
            else
                w.Polyline(f.points);
            // Frees slot 1 for the next brush. Without this the next brush would take slot 2, and
            // Select(1) would keep choosing the first one.
            w.Delete(1);
        }
        bytes = w.Metafile(2);
        metafile.SetWindowsBits(bytes.data(), bytes.size());
    }
    std::vector<Figure> figures;
    test_support::Bytes bytes;
    CMetafile metafile;
};

// Built on the first call, which both benchmarks make before their timed loop, so recording the
// metafile is not measured.
Shared& Get()
{
    static Shared shared;
    return shared;
}

void BM_PlayWmf10000Records(benchmark::State& state)
{
    BenchApplication();
    Shared& shared = Get();
    QImage view(kWidth, kHeight, QImage::Format_RGB32);
    CDC dc;
    dc.AttachImage(&view);
    for (auto _ : state) {
        // Clearing to white is left out of the time, and makes the ink check after the loop see
        // the last pass alone.
        state.PauseTiming();
        view.fill(Qt::white);
        state.ResumeTiming();
        shared.metafile.Play(&dc, RECT { 0, 0, kWidth, kHeight });
        benchmark::ClobberMemory();
    }
    // The threshold is a quarter of the view, 162,500 of 650,000 pixels, so a player that fails
    // quietly is not reported as fast.
    if (shared.metafile.IsNull() || InkedPixels(view) < kWidth * kHeight / 4)
        state.SkipWithError("the metafile drew nothing");
    // Brush, select, figure and delete make 10,000 items a pass; the few set-up records are not
    // counted.
    state.SetItemsProcessed(std::int64_t(state.iterations()) * kFigures * 4);
}
BENCHMARK(BM_PlayWmf10000Records)->Unit(benchmark::kMillisecond);

void BM_QPainterSameFigures(benchmark::State& state)
{
    BenchApplication();
    Shared& shared = Get();
    QImage view(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        state.PauseTiming();
        view.fill(Qt::white);
        state.ResumeTiming();
        QPainter painter(&view);
        painter.setRenderHint(QPainter::Antialiasing, false);
        // Width 0 is Qt's cosmetic pen, one pixel wide under any transform.
        painter.setPen(QPen(Qt::black, 0));
        for (const Figure& f : shared.figures) {
            const std::uint32_t c = f.colour;
            // A COLORREF keeps red in its low byte, the reverse of QRgb, so the channels are
            // unpacked by hand.
            painter.setBrush(QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
            QPolygon polygon;
            for (const auto& [x, y] : f.points)
                polygon << QPoint(x, y);
            // QRect counts its second corner as inside, hence the - 1: corners at x 37 and 48 give
            // a width of 11.
            const QRect box(QPoint(f.points[0].first, f.points[0].second),
                QPoint(f.points.back().first - 1, f.points.back().second - 1));
            if (f.kind == 0)
                painter.drawPolygon(polygon);
            else if (f.kind == 1)
                painter.drawRect(box);
            else if (f.kind == 2)
                painter.drawEllipse(box);
            else
                painter.drawPolyline(polygon);
        }
        painter.end();
        benchmark::ClobberMemory();
    }
    if (InkedPixels(view) < kWidth * kHeight / 4)
        state.SkipWithError("QPainter drew nothing");
    // Counts the same 10,000 items as the metafile run, so the two rates compare directly.
    state.SetItemsProcessed(std::int64_t(state.iterations()) * kFigures * 4);
}
BENCHMARK(BM_QPainterSameFigures)->Unit(benchmark::kMillisecond);

} // namespace
