// A dimension text of ten characters measured the way every preview mouse
// move measures it (CKdDim::MeasureText: the advances and the capital H from
// the glyph service, scaled to the text height), beside the yardstick:
// QFontMetricsF::horizontalAdvance of the same text in the same font. And a
// full redraw of 10,000 stored linear dimensions beside the same drawing
// exploded into its lines, Arrows and texts; the same for 10,000 stored
// diameter and progressive dimensions (5,000 of each).
#include "context/app_context.h"
#include "dimension/kd_dim.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "platform/dc.h"
#include "platform/gdi_objects.h"
#include "render/dimension_previews.h"
#include "render/line_settings.h"
#include "view/krd_view.h"
#include "bench_qt.h"

#include <QImage>

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QString>

#include <benchmark/benchmark.h>

namespace {

constexpr const char* kText = "1234.56789";
constexpr const char* kFace = "Liberation Sans";

void EnsureQt()
{
    BenchApplication();
}

void BM_DimMeasureText(benchmark::State& state)
{
    CKrdDoc doc;
    const std::string style = std::string("\x14") + "4000000034" + kFace;
    CKdDim dim(&doc, nullptr, style.c_str(), nullptr);
    for (auto _ : state) {
        CPoint3D box[5] = { CPoint3D(10, 10, 0), CPoint3D(10, 40, 0) };
        dim.MeasureText(box, 2, kText, 1);
        benchmark::DoNotOptimize(box[1].x);
    }
}
BENCHMARK(BM_DimMeasureText);

void BM_QtHorizontalAdvance(benchmark::State& state)
{
    EnsureQt();
    QFont font(kFace);
    font.setPixelSize(1000);
    const QString text = QString::fromLatin1(kText);
    for (auto _ : state) {
        const QFontMetricsF metrics(font);
        benchmark::DoNotOptimize(metrics.horizontalAdvance(text));
    }
}
BENCHMARK(BM_QtHorizontalAdvance);

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kDimensions = 10000;

// 10,000 linear dimensions of 20 to 80 units, text 8 high above their
// lines, spread over a full-screen view at 100 %; exploded when asked. Each
// redraw benchmark runs with filled heads (arrow:4, the default) and hollow
// ones (arrow:8).
struct DimensionScene {
    CKrdDoc doc;
    CKrdView view { &doc };
    QImage image { kWidth, kHeight, QImage::Format_RGB32 };
    CDC dc;
    std::vector<CEntity*> entities;

    // `arrow` is the dimensions' arrowhead style: 4 filled (the default), 8
    // hollow.
    DimensionScene(bool exploded, bool radialAndProgressive, int arrow)
    {
        EnsureQt();
        view.ResetCamera();
        view.SetDeviceCenter(0.0, double(kHeight));
        view.UpdateViewTransform();
        CAppContext& app = GetAppContext();
        doc.SetDrawingUnit(1.0);
        app.SetDimTextSize(8.0);
        app.SetDimTextLocation(1);
        app.SetDimArrowType(arrow);
        app.SetDimDirectionMode(10326);
        doc.SetCurrentCommand(10120);
        if (radialAndProgressive)
            MakeDiametersAndRows();
        for (int i = 0; i < kDimensions && !radialAndProgressive; ++i) {
            const double x = (i * 37) % (kWidth - 100), y = (i * 53) % (kHeight - 60);
            CPoint3D points[12]
                = { { x, y, 0 }, { x + 20 + i % 61, y + i % 7, 0 }, { x + 10, y + 30, 0 } };
            CKdDim dim(&doc, &view, "", nullptr);
            dim.m_attr.SetTypeCode(75);
            int count = 3;
            dim.CreateLinear(nullptr, points, &count);
        }
        if (exploded) {
            // Each dimension as the Explode command takes it, one at a time.
            const int first = doc.GetNextEntityID();
            for (int id = 1; id < first; ++id) {
                ExplodeDimension(&doc, &view, doc.GetEntity(id));
                doc.SetEntityDeleted(id, 1);
            }
        }
        for (int id = 1; id < doc.GetNextEntityID(); ++id)
            if (CEntity* e = doc.GetEntity(id); e && !e->IsErased())
                entities.push_back(e);
        dc.AttachImage(&image);
        LineClipRect() = { 0.0, 0.0, double(kWidth), double(kHeight) };
    }

    // 5,000 diameters (leader and line) of circles of radius 10 to 16,
    // the circles removed again, and 1,250 progressive rows of four points.
    void MakeDiametersAndRows()
    {
        CAppContext& app = GetAppContext();
        app.SetDimDiTextLocation(0);
        app.SetDimDirectionMode(10317);
        for (int i = 0; i < kDimensions / 2; ++i) {
            const double x = 40 + (i * 37) % (kWidth - 140), y = 20 + (i * 53) % (kHeight - 80);
            const double r = 10 + i % 7;
            CPoint3D circle[2] = { { x, y, 0 }, { x + r, y, 0 } };
            const int circleId = doc.GetNextEntityID();
            doc.AddEntity(16, circle, 2, "");
            doc.SetCurrentCommand(kDimDiameterCommand);
            CPoint3D points[12] = { { x + r, y, 0 }, { x + r + 25, y + 10, 0 } };
            CKdDim dim(&doc, &view, "", nullptr);
            dim.m_attr.SetTypeCode(76);
            int count = 2;
            dim.CreateDiameterRadius(nullptr, points, &count);
            doc.SetEntityDeleted(circleId, 1);
        }
        app.SetDimDirectionMode(10326);
        for (int i = 0; i < kDimensions / 8; ++i) {
            const double x = (i * 41) % (kWidth - 200), y = (i * 59) % (kHeight - 60);
            doc.SetCurrentCommand(kDimProgressiveCommand);
            CPoint3D points[16] = { { x, y, 0 }, { x + 30, y + 5, 0 }, { x + 70, y, 0 },
                { x + 110, y + 8, 0 }, { x + 160, y + 3, 0 }, { x + 10, y + 40, 0 } };
            CKdDim dim(&doc, &view, "", nullptr);
            dim.m_attr.SetTypeCode(79);
            int count = 6;
            dim.CreateProgressive(nullptr, points, &count);
        }
    }

    void Redraw()
    {
        image.fill(Qt::white);
        for (CEntity* e : entities)
            e->Draw(&dc, &view, 0, 1);
    }
};

// A redraw that drew (almost) nothing is reported, not timed as fast: every
// dimension leaves at least its text and lines.
void CheckDrawn(benchmark::State& state, const DimensionScene& scene)
{
    const qsizetype ink = InkedPixels(scene.image);
    if (scene.entities.empty() || ink < kDimensions * 20)
        state.SkipWithError("the dimensions drew (almost) nothing");
    state.counters["entities"] = double(scene.entities.size());
    state.counters["ink"] = double(ink);
}

void BM_RedrawStoredLinearDimensions(benchmark::State& state)
{
    DimensionScene scene(false, false, int(state.range(0)));
    for (auto _ : state) {
        scene.Redraw();
        benchmark::ClobberMemory();
    }
    CheckDrawn(state, scene);
}
BENCHMARK(BM_RedrawStoredLinearDimensions)
    ->ArgName("arrow")
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond);

void BM_RedrawExplodedLinearDimensions(benchmark::State& state)
{
    DimensionScene scene(true, false, int(state.range(0)));
    for (auto _ : state) {
        scene.Redraw();
        benchmark::ClobberMemory();
    }
    CheckDrawn(state, scene);
}
BENCHMARK(BM_RedrawExplodedLinearDimensions)
    ->ArgName("arrow")
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond);

void BM_RedrawStoredDiameterAndProgressiveDimensions(benchmark::State& state)
{
    DimensionScene scene(false, true, int(state.range(0)));
    for (auto _ : state) {
        scene.Redraw();
        benchmark::ClobberMemory();
    }
    CheckDrawn(state, scene);
}
BENCHMARK(BM_RedrawStoredDiameterAndProgressiveDimensions)
    ->ArgName("arrow")
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond);

void BM_RedrawExplodedDiameterAndProgressiveDimensions(benchmark::State& state)
{
    DimensionScene scene(true, true, int(state.range(0)));
    for (auto _ : state) {
        scene.Redraw();
        benchmark::ClobberMemory();
    }
    CheckDrawn(state, scene);
}
BENCHMARK(BM_RedrawExplodedDiameterAndProgressiveDimensions)
    ->ArgName("arrow")
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond);

} // namespace
