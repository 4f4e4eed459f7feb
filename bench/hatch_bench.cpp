// Hatches and gradient interiors into a 1920x1080 image, each beside plain
// QPainter doing the same work (the yardstick): 10,000 cross-hatched
// rectangles through CKrdHatch, against a Qt::CrossPattern brush; 1,000
// stars through the scan-line gradient of FillEntityInterior, against a
// QLinearGradient brush.
#include "entities/draw_entity.h"
#include "geometry/type_codes.h"
#include "platform/dc.h"
#include "render/effects.h"
#include "render/hatch.h"
#include "render/line_settings.h"
#include "bench_qt.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

// Draws fixed sets of shapes from seeded generators, so the two sides of a comparison work on
// equal coordinates. Shapes, polygons and entities are built before the timed loop, which then
// covers the drawing and the work each shape needs for it, such as copying points or setting up a
// gradient. The runs through the drawing code each make a Picture, whose constructor also resets
// the line clip and line settings. No image is cleared between rounds, so the RequireInk call
// after the loop is handed the result of them all.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// Closed rectangles of 40 x 30 all over the picture, each with its angle
// point, as hatch entities hold them.
std::vector<std::vector<CPoint3D>> Rectangles()
{
    // The fixed seed makes each call return the same list, so both rectangle benchmarks get equal
    // input. Flooring gives whole pixels, and the ranges keep the shapes inside: left is at most
    // 1879, which puts the right edge at 1919, and top at most 1049, which puts the bottom at
    // 1079.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> x(0, kWidth - 40), y(0, kHeight - 30);
    std::vector<std::vector<CPoint3D>> all;
    for (int i = 0; i < 10000; ++i) {
        const double left = std::floor(x(random)), top = std::floor(y(random));
        // Five points close the outline; the sixth lies one unit to the right of the first corner
        // and so gives a horizontal direction.
        all.push_back({ { left, top, 0 }, { left + 40, top, 0 }, { left + 40, top + 30, 0 },
            { left, top + 30, 0 }, { left, top, 0 }, { left + 1, top, 0 } });
    }
    return all;
}

// Five-pointed stars of radius 60, closed.
std::vector<std::vector<CPoint3D>> Stars()
{
    std::mt19937 random(11);
    // Centres stay one radius away from the borders, so no star is cut off.
    std::uniform_real_distribution<double> x(60, kWidth - 60), y(60, kHeight - 60);
    std::vector<std::vector<CPoint3D>> all;
    for (int i = 0; i < 1000; ++i) {
        const double cx = x(random), cy = y(random);
        std::vector<CPoint3D> star;
        // Eleven points in steps of 36 degrees, from 90 to 450, alternate between radius 60 and
        // 24. The last, k = 10, falls on the first again up to rounding, which closes the star.
        for (int k = 0; k <= 10; ++k) {
            const double a = std::acos(-1.0) * (0.5 + k / 5.0);
            const double r = k % 2 ? 24.0 : 60.0;
            star.push_back({ cx + r * std::cos(a), cy + r * std::sin(a), 0 });
        }
        all.push_back(star);
    }
    return all;
}

struct Picture {
    // Declared before the device context that is attached to it, so the image is built first and
    // destroyed last.
    QImage image { kWidth, kHeight, QImage::Format_RGB32 };
    CDC dc;
    Picture()
    {
        image.fill(Qt::white);
        dc.AttachImage(&image);
        LineClipRect() = { 0.0, 0.0, double(kWidth), double(kHeight) };
        // The settings are reached through a function and not owned by the Picture. Defaults go in
        // before the colour, as a value set by an earlier run would otherwise carry over.
        CurrentLineSettings() = LineSettings {};
        CurrentLineSettings().drawColour = RGB(40, 120, 200);
    }
};

void BM_CrossHatchedRectanglesQPainter(benchmark::State& state)
{
    std::vector<QPolygon> polygons;
    for (const auto& r : Rectangles()) {
        QPolygon polygon;
        // Stops before the angle point, which is no corner: five of the six points go into the
        // polygon.
        for (std::size_t i = 0; i + 1 < r.size(); ++i)
            polygon << QPoint(int(r[i].x), int(r[i].y));
        polygons.push_back(polygon);
    }
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (auto _ : state) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(QColor(40, 120, 200), 1));
        painter.setBrush(QBrush(QColor(40, 120, 200), Qt::CrossPattern));
        for (const QPolygon& polygon : polygons)
            painter.drawPolygon(polygon, Qt::WindingFill);
        painter.end();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 10000);
    RequireInk(state, image, 10000 * 10);
}
BENCHMARK(BM_CrossHatchedRectanglesQPainter)->Unit(benchmark::kMillisecond);

void BM_CrossHatchedRectanglesHatch(benchmark::State& state)
{
    const std::vector<std::vector<CPoint3D>> rectangles = Rectangles();
    Picture picture;
    CKrdHatch hatch;
    // Room for the five outline points and the angle point. The std::copy below does not grow it,
    // so a rectangle with more points would need a larger buffer.
    std::vector<CPoint3D> scratch(6);
    for (auto _ : state) {
        for (const auto& r : rectangles) {
            // The hatch turns its points into device points: a copy, as
            // the entities hand it.
            std::copy(r.begin(), r.end(), scratch.begin());
            hatch.Hatch(&picture.dc, nullptr, scratch.data(), 6, "WIN_CROSS");
        }
        // Makes the compiler assume that memory is read here, so it cannot drop the pixel writes.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 10000);
    RequireInk(state, picture.image, 10000 * 10);
}
BENCHMARK(BM_CrossHatchedRectanglesHatch)->Unit(benchmark::kMillisecond);

void BM_GradientStarsQPainter(benchmark::State& state)
{
    std::vector<QPolygonF> stars;
    for (const auto& s : Stars()) {
        QPolygonF polygon;
        for (const CPoint3D& p : s)
            polygon << QPointF(p.x, p.y);
        stars.push_back(polygon);
    }
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (auto _ : state) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(Qt::NoPen);
        for (const QPolygonF& star : stars) {
            const QRectF box = star.boundingRect();
            // The gradient is in picture coordinates, so each star needs its own. A star centred
            // at y = 540 has its box from about 491.5 to 600: red at the upper edge, blue at the
            // lower.
            QLinearGradient gradient(box.topLeft(), box.bottomLeft());
            gradient.setColorAt(0, QColor(255, 0, 0));
            gradient.setColorAt(1, QColor(0, 0, 255));
            painter.setBrush(gradient);
            painter.drawPolygon(star);
        }
        painter.end();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    RequireInk(state, image, 1000 * 50);
}
BENCHMARK(BM_GradientStarsQPainter)->Unit(benchmark::kMillisecond);

// Stars whose gradient points down (drawn row by row as they are) or up
// (turned half round, drawn in pieces along the turned rows).
void BM_GradientStarsFillEntityInterior(benchmark::State& state)
{
    // Argument 0 gives -1 and argument 1 gives +1, the y part of the gradient point set on each
    // star.
    const float direction = state.range(0) ? 1.0f : -1.0f;
    std::vector<std::unique_ptr<CDrawEntity>> stars;
    for (const auto& s : Stars()) {
        auto star = std::make_unique<CDrawEntity>();
        star->SetTypeCode(BYTE(kLineType));
        star->SetPointCount(short(s.size()));
        star->ReplacePoints(s.data(), int(s.size()));
        star->SetFill("", 2);
        // The same two colours as in the QPainter run, red first and blue second.
        star->SetFillColor(RGB(255, 0, 0), 0);
        star->SetFillColor(RGB(0, 0, 255), 1);
        star->SetGradientPoint(0.0f, direction);
        stars.push_back(std::move(star));
    }
    Picture picture;
    std::vector<CPoint3D> scratch;
    for (auto _ : state) {
        for (const auto& star : stars) {
            const int count = star->GetPointCount();
            // Refilled from the entity for each star, inside the timing, with two slots more than
            // the points: 13 for a star of 11.
            scratch.resize(std::size_t(count) + 2);
            star->GetPoints(scratch.data(), count, 0);
            FillEntityInterior(&picture.dc, nullptr, scratch, count, kLineType, *star, 0);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    RequireInk(state, picture.image, 1000 * 50);
}
BENCHMARK(BM_GradientStarsFillEntityInterior)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
