// The device context's rasteriser against plain QPainter (no antialiasing) on
// the same work, into a 1920x1080 RGB32 image. Each device context case is
// followed by its QPainter yardstick; compare the two times.
#include "platform/dc.h"
#include "platform/gdi_objects.h"

#include <QImage>
#include <QPainter>
#include <QRegion>

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

struct Line {
    QPoint a, b;
};

// Short lines (up to 40 pixels) in every direction, some crossing the edges.
const std::vector<Line>& ShortLines()
{
    // The list is built on the first call and kept, so both rasterisers draw identical lines.
    // DcLines and PainterLines receive it as an argument, so its construction falls outside their
    // timed loops.
    static const std::vector<Line> lines = [] {
        std::mt19937 random(20261216);
        // Both ends are inclusive: x runs from -20 to 1940 and y from -20 to 1100, so a start
        // point can lie outside the image.
        std::uniform_int_distribution<int> x(-20, kWidth + 20), y(-20, kHeight + 20);
        std::uniform_real_distribution<double> angle(0, 6.283185307179586), length(0, 40);
        std::vector<Line> out;
        for (int i = 0; i < 100000; ++i) {
            QPoint a(x(random), y(random));
            // Declarators in one statement are evaluated left to right, so the angle is always
            // drawn before the length. Swapping them changes every line.
            double t = angle(random), r = length(random);
            // Each offset is rounded to whole pixels: r = 10 at a quarter turn gives (0, 10),
            // while r = 0.3 gives (0, 0), a line whose two ends coincide.
            out.push_back({ a,
                a + QPoint(int(std::lround(r * std::cos(t))), int(std::lround(r * std::sin(t)))) });
        }
        return out;
    }();
    return lines;
}

// Ten-corner stars of radius 10 to 40.
const std::vector<std::vector<QPoint>>& Stars()
{
    static const std::vector<std::vector<QPoint>> stars = [] {
        std::mt19937 random(77);
        std::uniform_int_distribution<int> x(0, kWidth), y(0, kHeight), radius(10, 40);
        std::vector<std::vector<QPoint>> out;
        for (int i = 0; i < 10000; ++i) {
            double cx = x(random), cy = y(random), r = radius(random);
            std::vector<QPoint> star;
            for (int k = 0; k < 10; ++k) {
                // Corners are 36 degrees apart and odd ones sit at half the radius. With r = 40,
                // corner 0 is at (cx + 40, cy) and corner 1 is 20 from the centre, which rounds to
                // (cx + 16, cy + 12).
                double a = k * 0.6283185307179586, s = k % 2 ? 0.5 : 1.0;
                // The first corner is not repeated at the end, since the polygon calls join the
                // last point to the first themselves.
                star.emplace_back(int(std::lround(cx + s * r * std::cos(a))),
                    int(std::lround(cy + s * r * std::sin(a))));
            }
            out.push_back(std::move(star));
        }
        return out;
    }();
    return stars;
}

// Fifty rectangles scattered over the image.
QRegion FiftyRects()
{
    // The fixed seed restarts on each call, so both clipped benchmarks get the same region.
    std::mt19937 random(50);
    std::uniform_int_distribution<int> x(0, kWidth - 100), y(0, kHeight - 100), size(40, 300);
    // Adding a rectangle unites it with the region, so overlaps merge and the region's own
    // rectangles need not number fifty. One starting at x = 1820 with width 300 runs past the
    // right edge.
    QRegion region;
    for (int i = 0; i < 50; ++i)
        region += QRect(x(random), y(random), size(random), size(random));
    return region;
}

QImage Blank()
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    // A new QImage has uninitialised pixels, so it needs this fill before anything is drawn.
    image.fill(Qt::white);
    return image;
}

void ReportLines(benchmark::State& state, std::size_t count)
{
    // Widening both factors first keeps the product in 64 bits: 100 iterations of 100,000 lines
    // report 10,000,000 items.
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(count));
}

void DcLines(benchmark::State& state, CDC& dc, const std::vector<Line>& lines)
{
    for (auto _ : state) {
        for (const Line& l : lines) {
            // LineTo starts at the current position, so without this move the separate lines would
            // be joined into one chain.
            dc.MoveTo(l.a.x(), l.a.y());
            dc.LineTo(l.b.x(), l.b.y());
        }
        // This makes the compiler treat memory as read and written here, so it cannot discard the
        // pixel writes. The image is not cleared between iterations: later ones draw over the same
        // picture.
        benchmark::ClobberMemory();
    }
    ReportLines(state, lines.size());
}

void PainterLines(benchmark::State& state, QPainter& painter, const std::vector<Line>& lines)
{
    for (auto _ : state) {
        for (const Line& l : lines)
            painter.drawLine(l.a, l.b);
        benchmark::ClobberMemory();
    }
    ReportLines(state, lines.size());
}

QPen PainterPen(int width)
{
    // QPen defaults to square caps and bevel joins, so the round styles must be set explicitly.
    QPen pen(QColor(200, 30, 30), width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

void BM_DcShortLines(benchmark::State& state)
{
    QImage image = Blank();
    CDC dc;
    dc.AttachImage(&image);
    CPen pen(PS_SOLID, 1, RGB(200, 30, 30));
    dc.SelectObject(&pen);
    DcLines(state, dc, ShortLines());
}
// Benchmarks run in the order they are registered, which keeps each case next to its yardstick.
BENCHMARK(BM_DcShortLines)->Unit(benchmark::kMillisecond);

void BM_QPainterShortLines(benchmark::State& state)
{
    QImage image = Blank();
    // The painter is declared after the image so that it is destroyed first, as QPainter requires
    // of its paint device.
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(PainterPen(1));
    PainterLines(state, painter, ShortLines());
}
BENCHMARK(BM_QPainterShortLines)->Unit(benchmark::kMillisecond);

void BM_DcFilledStars(benchmark::State& state)
{
    QImage image = Blank();
    CDC dc;
    dc.AttachImage(&image);
    CPen pen(PS_SOLID, 6, RGB(200, 30, 30));
    CBrush brush(RGB(40, 120, 200));
    dc.SelectObject(&pen);
    dc.SelectObject(&brush);
    // The corners are converted to POINT before the loop, so the timing covers only the drawing.
    std::vector<std::vector<POINT>> stars;
    for (const auto& star : Stars()) {
        std::vector<POINT> points;
        for (QPoint p : star)
            points.push_back(POINT { p.x(), p.y() });
        stars.push_back(std::move(points));
    }
    for (auto _ : state) {
        for (const auto& star : stars)
            dc.Polygon(star.data(), int(star.size()));
        benchmark::ClobberMemory();
    }
    ReportLines(state, stars.size());
}
BENCHMARK(BM_DcFilledStars)->Unit(benchmark::kMillisecond);

void BM_QPainterFilledStars(benchmark::State& state)
{
    QImage image = Blank();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(PainterPen(6));
    painter.setBrush(QColor(40, 120, 200));
    for (auto _ : state) {
        for (const auto& star : Stars())
            painter.drawPolygon(star.data(), int(star.size()));
        benchmark::ClobberMemory();
    }
    ReportLines(state, Stars().size());
}
BENCHMARK(BM_QPainterFilledStars)->Unit(benchmark::kMillisecond);

const std::vector<Line>& Diagonal()
{
    // A single line spanning 1900 columns and 1000 rows, so one iteration counts as one item.
    static const std::vector<Line> line { { QPoint(10, 40), QPoint(1910, 1040) } };
    return line;
}

void BM_DcDiagonal(benchmark::State& state)
{
    QImage image = Blank();
    CDC dc;
    dc.AttachImage(&image);
    DcLines(state, dc, Diagonal());
}
BENCHMARK(BM_DcDiagonal)->Unit(benchmark::kMicrosecond);

void BM_QPainterDiagonal(benchmark::State& state)
{
    QImage image = Blank();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(PainterPen(1));
    PainterLines(state, painter, Diagonal());
}
BENCHMARK(BM_QPainterDiagonal)->Unit(benchmark::kMicrosecond);

void BM_DcShortLinesClipped(benchmark::State& state)
{
    QImage image = Blank();
    CDC dc;
    dc.AttachImage(&image);
    CPen pen(PS_SOLID, 1, RGB(200, 30, 30));
    dc.SelectObject(&pen);
    CRgn clip;
    clip.CreateFromRegion(FiftyRects());
    dc.SelectClipRgn(&clip);
    DcLines(state, dc, ShortLines());
}
BENCHMARK(BM_DcShortLinesClipped)->Unit(benchmark::kMillisecond);

void BM_QPainterShortLinesClipped(benchmark::State& state)
{
    QImage image = Blank();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(PainterPen(1));
    // The painter has no transform, so the region's coordinates are image pixels.
    painter.setClipRegion(FiftyRects());
    PainterLines(state, painter, ShortLines());
}
BENCHMARK(BM_QPainterShortLinesClipped)->Unit(benchmark::kMillisecond);

} // namespace

// This defines main, so it must stay outside the unnamed namespace.
BENCHMARK_MAIN();
