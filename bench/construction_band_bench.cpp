// One step of the construction commands' bands in a real 1920x1080 drawing
// view: the band at the old cursor erased and drawn at the new one. Parallel
// of a selected 4,998-point polyline (the offset worked out and drawn, twice)
// and Circle Tangent on two circles (both picks and the construction, twice).
// The yardsticks: QPainter drawing the same result polyline twice with
// RasterOp_NotSourceXorDestination into an image of the same size.
#include "context/app_context.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/entity.h"
#include "geometry/arc_points.h"
#include "geometry/offset_polyline.h"
#include "platform/messages.h"
#include "platform/view_base.h"
#include "platform/wnd.h"
#include "view/krd_view.h"
#include "bench_qt.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPoint>

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kPoints = 4998;
constexpr WORD kParallel = 10328;
constexpr WORD kCircleTangent = 10201;

// A gentle wave across most of the window, the same in every run.
std::vector<CPoint3D> Polyline()
{
    std::vector<CPoint3D> points;
    points.reserve(kPoints);
    for (int i = 0; i < kPoints; ++i) {
        const double x = 100.0 + 1600.0 * i / (kPoints - 1);
        const double y = 540.0 + 200.0 * std::sin(i * 0.004);
        points.push_back({ x, y, 0 });
    }
    return points;
}

QApplication& Qt()
{
    return BenchApplication();
}

// A 1920x1080 view at 100 % of a drawing whose entities the scene adds.
struct Scene {
    CAppContext settings;
    CKrdDoc doc;
    CKrdView* view = nullptr;

    Scene()
    {
        Qt();
        SetAppContext(&settings);
        doc.SetLayerFlags(1, 14);
    }
    int Add(int type, std::vector<CPoint3D> points)
    {
        CDrawEntity params(&doc);
        params.SetTypeCode(BYTE(type));
        params.SetColor(RGB(0, 0, 0));
        params.SetLayer(1);
        params.SetPointCount(short(points.size()));
        doc.AddEntityFromParams(&params, nullptr, points.data());
        return doc.GetNextEntityID() - 1;
    }
    void Open()
    {
        view = new CKrdView;
        CCreateContext context;
        context.m_pCurrentDoc = &doc;
        view->Create(nullptr, "drawing", WS_OVERLAPPED | WS_VISIBLE, CRect(0, 0, kWidth, kHeight),
            nullptr, 0, &context);
        view->SendMessage(WM_INITIALUPDATE);
        view->SetZoomFactor(1.0);
        view->SetViewTarget(CPoint3D(0, 0, 0));
        view->SetDeviceCenter(0.0, double(kHeight));
        view->UpdateViewTransform();
        doc.SetActiveView(view);
        doc.SetFullRedraw(1);
        view->Invalidate(FALSE);
        view->UpdateWindow();
    }
    void Run(WORD command, const CPoint3D& first)
    {
        doc.PushCommandRecord(command, 0);
        doc.AddCommandPoint(first);
        doc.SetCurrentCommand(command);
    }
    ~Scene()
    {
        if (view && CWnd::FromHandle(view->GetSafeHwnd()))
            view->DestroyWindow();
        QApplication::processEvents();
        SetAppContext(nullptr);
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
};

void BandSteps(benchmark::State& state, Scene& scene, WORD command, CPoint3D cursor)
{
    const QImage before = scene.view->GetClientImage().copy();
    scene.view->DrawRubberBand(command, cursor, -1);
    if (scene.view->GetClientImage() == before) {
        state.SkipWithError("the band draws nothing");
        return;
    }
    const double x = cursor.x;
    int step = 0;
    for (auto _ : state) {
        scene.view->DrawRubberBand(command, cursor, -1);
        cursor.x = x + (++step % 20);
        scene.view->DrawRubberBand(command, cursor, -1);
        benchmark::ClobberMemory();
    }
}

void Yardstick(benchmark::State& state, const std::vector<CPoint3D>& result)
{
    std::vector<QPoint> device;
    for (const CPoint3D& p : result)
        device.push_back(QPoint(int(std::floor(p.x + 0.5)), int(std::floor(kHeight - p.y + 0.5))));
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (auto _ : state) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
        painter.setPen(QPen(Qt::black, 0));
        painter.drawPolyline(device.data(), int(device.size()));
        painter.drawPolyline(device.data(), int(device.size()));
        painter.end();
        benchmark::ClobberMemory();
    }
}

void BM_ParallelBandStep(benchmark::State& state)
{
    Scene scene;
    const int id = scene.Add(1, Polyline());
    scene.doc.SetEntityFlags(id, 1);
    scene.doc.RebuildSelection();
    scene.Open();
    scene.Run(kParallel, CPoint3D(900, 900, 0));
    BandSteps(state, scene, kParallel, CPoint3D(900, 800, 0));
    state.SetItemsProcessed(state.iterations() * 2 * kPoints);
}
BENCHMARK(BM_ParallelBandStep)->Unit(benchmark::kMicrosecond);

void BM_YardstickParallelResultTwice(benchmark::State& state)
{
    // The offset the band draws at the cursor: the wave 60 units away.
    const std::vector<CPoint3D> wave = Polyline();
    std::vector<CPoint3D> result;
    MakeContourOutline(
        [&](const CPoint3D* points, int count) { result.assign(points, points + count); },
        wave.data(), int(wave.size()), 0, 60.0, kContourLeft, 0);
    Yardstick(state, result);
    state.SetItemsProcessed(state.iterations() * 2 * kPoints);
}
BENCHMARK(BM_YardstickParallelResultTwice)->Unit(benchmark::kMicrosecond);

void BM_CircleTangentBandStep(benchmark::State& state)
{
    Scene scene;
    scene.settings.SetTangentCircleRadius(150.0);
    scene.Add(16, { { 600, 540, 0 }, { 800, 540, 0 }, { 800, 540, 0 }, { 600, 740, 0 } });
    scene.Add(16, { { 1200, 540, 0 }, { 1400, 540, 0 }, { 1400, 540, 0 }, { 1200, 740, 0 } });
    scene.Open();
    scene.Run(kCircleTangent, CPoint3D(600, 740, 0));
    BandSteps(state, scene, kCircleTangent, CPoint3D(1200, 740, 0));
}
BENCHMARK(BM_CircleTangentBandStep)->Unit(benchmark::kMicrosecond);

void BM_YardstickCircleTangentResultTwice(benchmark::State& state)
{
    // The 18-step outline of the circle the band draws.
    std::vector<CPoint3D> circle { { 900, 758, 0 }, { 1050, 758, 0 } };
    int n = 2;
    GenerateCircleArcPoints(circle, &n, 18);
    circle.resize(std::size_t(n));
    Yardstick(state, circle);
}
BENCHMARK(BM_YardstickCircleTangentResultTwice)->Unit(benchmark::kMicrosecond);

} // namespace
