// One step of a resize-handle drag's band on a 10,000-point polyline in a
// real 1920x1080 drawing view: the band at the old cursor erased and drawn
// at the new one (the polyline restored from its saved copy, resized and
// drawn as an outline, twice). The yardstick: QPainter drawing the same
// polyline twice with RasterOp_NotSourceXorDestination into an image of the
// same size.
#include "context/app_context.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/entity.h"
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
constexpr int kPoints = 10000;
constexpr WORD kBottomRightHandle = 10488;

// A zigzag across most of the window, the same in every run.
std::vector<CPoint3D> Polyline()
{
    std::vector<CPoint3D> points;
    points.reserve(kPoints);
    for (int i = 0; i < kPoints; ++i) {
        const double x = 100.0 + 1600.0 * i / (kPoints - 1);
        const double y = 540.0 + 300.0 * std::sin(i * 0.37) * std::cos(i * 0.011);
        points.push_back({ x, y, 0 });
    }
    return points;
}

QApplication& Qt()
{
    return BenchApplication();
}

// The polyline in a 1920x1080 view at 100 %, its bottom-right handle's
// command running with the copy the drag starts from.
struct BandScene {
    CAppContext settings;
    CKrdDoc doc;
    CKrdView* view = nullptr;
    int id = 0;

    BandScene()
    {
        Qt();
        SetAppContext(&settings);
        doc.SetLayerFlags(1, 14);
        std::vector<CPoint3D> points = Polyline();
        CDrawEntity params(&doc);
        params.SetTypeCode(1);
        params.SetColor(RGB(0, 0, 0));
        params.SetLayer(1);
        params.SetPointCount(kPoints);
        doc.AddEntityFromParams(&params, nullptr, points.data());
        id = doc.GetNextEntityID() - 1;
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
        doc.SetFullRedraw(1);
        view->Invalidate(FALSE);
        view->UpdateWindow();
        CEntity* entity = doc.GetEntity(id);
        if (!entity)
            return;
        // The copy a handle command saves when it starts.
        const int copy = entity->Duplicate(entity->GetOwnerID());
        if (CEntity* saved = doc.GetEntity(copy))
            saved->SetErased(TRUE);
        doc.SetHitEntityID(id);
        doc.SetCurrentCommand(kBottomRightHandle);
    }
    ~BandScene()
    {
        if (CWnd::FromHandle(view->GetSafeHwnd()))
            view->DestroyWindow();
        QApplication::processEvents();
        SetAppContext(nullptr);
    }
    BandScene(const BandScene&) = delete;
    BandScene& operator=(const BandScene&) = delete;
};

void BM_ResizeBandStep(benchmark::State& state)
{
    BandScene scene;
    const CEntity* polyline = scene.doc.GetEntity(scene.id);
    if (!polyline || !polyline->GetUndoCopy()) {
        state.SkipWithError("the polyline or its saved copy could not be made");
        return;
    }
    CPoint3D cursor(1700, 240, 0);
    scene.view->DrawRubberBand(kBottomRightHandle, cursor, -1);
    int step = 0;
    for (auto _ : state) {
        // Erased where it was, drawn one step further.
        scene.view->DrawRubberBand(kBottomRightHandle, cursor, -1);
        cursor.x = 1700 + (++step % 40);
        scene.view->DrawRubberBand(kBottomRightHandle, cursor, -1);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 2 * kPoints);
}
BENCHMARK(BM_ResizeBandStep)->Unit(benchmark::kMicrosecond);

void BM_YardstickQPainterNotXorTwice(benchmark::State& state)
{
    std::vector<QPoint> device;
    for (const CPoint3D& p : Polyline())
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
    state.SetItemsProcessed(state.iterations() * 2 * kPoints);
}
BENCHMARK(BM_YardstickQPainterNotXorTwice)->Unit(benchmark::kMicrosecond);

} // namespace
