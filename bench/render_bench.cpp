// Benchmarks of a full redraw into a 1920x1080 image: thin lines through the
// polyline entry, filled shapes drawn as filled wide-line bands, and both as
// draw entities of a document through its drawing pass. 100,000 short lines
// are also drawn three ways side by side: plain QPainter without
// antialiasing (the yardstick), the device context alone, and the
// document's drawing pass (walk, transform, clip test, device context).
// 10,000 of them go through the pass in a nest of groups 10,000 deep, beside
// the same lines flat (the yardstick) and in groups side by side. Last, the
// wireframes and the fill region of 3-D sphere grids beside QPainter and
// QRegion on the same polylines and cells.
#include "context/app_context.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/entity_types.h"
#include "entities/grid_entity.h"
#include "entities/group.h"
#include "geometry/point_arrays.h"
#include "geometry/solid_frames.h"
#include "geometry/type_codes.h"
#include "platform/dc.h"
#include "platform/gdi_objects.h"
#include "render/drawing_pass.h"
#include "render/line_settings.h"
#include "render/polyline.h"
#include "render/render_view.h"
#include "view/krd_view.h"
#include "bench_qt.h"

#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <QRegion>

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// The drawing view at 100 %, showing world y upwards from the bottom edge
// of the picture, so that world and device coincide but for the turn.
void ShowPicture(CKrdView& view)
{
    view.ResetCamera();
    view.SetDeviceCenter(0.0, double(kHeight));
    view.UpdateViewTransform();
}

struct Scene {
    QImage image { kWidth, kHeight, QImage::Format_RGB32 };
    CDC dc;
    Scene()
    {
        image.fill(Qt::white);
        dc.AttachImage(&image);
        LineClipRect() = { 0.0, 0.0, double(kWidth), double(kHeight) };
        CurrentLineSettings() = LineSettings {};
    }
};

void BM_RedrawLines(benchmark::State& state)
{
    Scene scene;
    std::vector<CPoint3D> lines;
    for (int i = 0; i < 100000; ++i) {
        const double x = (i * 37) % kWidth, y = (i * 53) % kHeight;
        lines.push_back({ x, y, 0 });
        lines.push_back({ x + 40 * std::cos(i), y + 40 * std::sin(i), 0 });
    }
    for (auto _ : state) {
        for (std::size_t i = 0; i < lines.size(); i += 2) {
            CPoint3D segment[2] = { lines[i], lines[i + 1] };
            DrawPolyline(&scene.dc, nullptr, segment, 2);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 100000);
    RequireInk(state, scene.image, 100000);
}
BENCHMARK(BM_RedrawLines)->Unit(benchmark::kMillisecond);

void BM_RedrawFilledShapes(benchmark::State& state)
{
    Scene scene;
    // Wide lines are filled as one polygon, as the document says.
    CKrdDoc doc;
    doc.SetFillWideLine(TRUE);
    CKrdView view(&doc);
    ShowPicture(view);
    CBrush brush;
    brush.CreateSolidBrush(RGB(40, 120, 200));
    scene.dc.SelectObject(&brush);
    CurrentLineSettings().lineThickness = 6.0;
    // Closed ten-corner stars of radius 10 to 40.
    std::vector<std::vector<CPoint3D>> shapes;
    for (int i = 0; i < 10000; ++i) {
        const double cx = (i * 97) % kWidth, cy = (i * 61) % kHeight, r = 10 + i % 31;
        std::vector<CPoint3D> star;
        for (int k = 0; k <= 10; ++k) {
            const double a = k * 0.6283185307179586, s = k % 2 ? 0.5 : 1.0;
            star.push_back({ cx + s * r * std::cos(a), cy + s * r * std::sin(a), 0 });
        }
        shapes.push_back(star);
    }
    for (auto _ : state) {
        for (const auto& shape : shapes) {
            std::vector<CPoint3D> points = shape;
            DrawPolyline(&scene.dc, &view, points.data(), int(points.size()));
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 10000);
    RequireInk(state, scene.image, 10000 * 20);
}
BENCHMARK(BM_RedrawFilledShapes)->Unit(benchmark::kMillisecond);

// The corners of the 10,000 stars above, closed.
std::vector<std::vector<CPoint3D>> Stars()
{
    std::vector<std::vector<CPoint3D>> stars;
    for (int i = 0; i < 10000; ++i) {
        const double cx = (i * 97) % kWidth, cy = (i * 61) % kHeight, r = 10 + i % 31;
        std::vector<CPoint3D> points(11);
        for (int k = 0; k < 10; ++k) {
            const double a = k * 0.6283185307179586, s = k % 2 ? 0.5 : 1.0;
            points[k] = { cx + s * r * std::cos(a), cy + s * r * std::sin(a), 0 };
        }
        points[10] = points[0];
        stars.push_back(std::move(points));
    }
    return stars;
}

// The stars as the document's creation routine makes them: closed, filled
// and 6 units wide.
void AddStarEntities(CKrdDoc& doc)
{
    CDrawEntity star(&doc);
    star.SetTypeCode(1);
    star.SetColor(RGB(40, 120, 200));
    star.SetLineThickness(6.0f);
    star.SetWideLineFill(1);
    star.SetFillKind(1);
    star.SetFillColor(RGB(200, 220, 240), 0);
    star.SetPointCount(11);
    star.SetLayer(1);
    for (const auto& points : Stars())
        doc.AddEntityFromParams(&star, nullptr, points.data());
}

// The same 100,000 lines and 10,000 stars as above, made by the document's
// creation routine.
void AddSceneEntities(CKrdDoc& doc)
{
    CDrawEntity line(&doc);
    line.SetTypeCode(1);
    line.SetColor(RGB(0, 0, 0));
    line.SetPointCount(2);
    line.SetLayer(1);
    for (int i = 0; i < 100000; ++i) {
        const double x = (i * 37) % kWidth, y = (i * 53) % kHeight;
        const CPoint3D points[]
            = { { x, y, 0 }, { x + 40 * std::cos(i), y + 40 * std::sin(i), 0 } };
        doc.AddEntityFromParams(&line, nullptr, points);
    }
    AddStarEntities(doc);
}

void BM_RedrawDocument(benchmark::State& state)
{
    CAppContext settings;
    SetAppContext(&settings);
    Scene scene;
    CKrdDoc doc;
    // Wide-line bands follow the document's flag, which each entity sets
    // from its own while it draws.
    CKrdView view(&doc);
    ShowPicture(view);
    doc.SetLayerFlags(1, 2);
    AddSceneEntities(doc);
    for (auto _ : state) {
        doc.DrawEntities(&scene.dc, &view, nullptr, 0, 0, 1);
        benchmark::ClobberMemory();
    }
    SetAppContext(nullptr);
    state.SetItemsProcessed(state.iterations() * 110000);
    RequireInk(state, scene.image, 100000);
}
BENCHMARK(BM_RedrawDocument)->Unit(benchmark::kMillisecond);

// 100,000 lines up to 40 pixels long at random places and angles, the
// same in every run.
std::vector<CPoint3D> ShortLines()
{
    std::mt19937 random(13);
    std::vector<CPoint3D> ends;
    ends.reserve(200000);
    for (int i = 0; i < 100000; ++i) {
        const double x = random() % kWidth, y = random() % kHeight;
        const double angle = (random() % 3600) * 0.0017453292519943296;
        const double length = 2 + random() % 39;
        ends.push_back({ x, y, 0 });
        ends.push_back({ x + length * std::cos(angle), y + length * std::sin(angle), 0 });
    }
    return ends;
}

// The lines rounded to pixels, as the pass hands them to the device.
std::vector<POINT> DeviceLines()
{
    std::vector<POINT> device;
    for (const CPoint3D& p : ShortLines())
        device.push_back({ RoundDevice(p.x), RoundDevice(p.y) });
    return device;
}

void BM_ShortLinesQPainter(benchmark::State& state)
{
    const std::vector<POINT> lines = DeviceLines();
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (auto _ : state) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(Qt::black, 0));
        for (std::size_t i = 0; i < lines.size(); i += 2)
            painter.drawLine(lines[i].x, lines[i].y, lines[i + 1].x, lines[i + 1].y);
        painter.end();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 100000);
    RequireInk(state, image, 100000);
}
BENCHMARK(BM_ShortLinesQPainter)->Unit(benchmark::kMillisecond);

void BM_ShortLinesDeviceContext(benchmark::State& state)
{
    const std::vector<POINT> lines = DeviceLines();
    Scene scene;
    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    scene.dc.SelectObject(&pen);
    for (auto _ : state) {
        for (std::size_t i = 0; i < lines.size(); i += 2)
            scene.dc.Polyline(&lines[i], 2);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 100000);
    RequireInk(state, scene.image, 100000);
}
BENCHMARK(BM_ShortLinesDeviceContext)->Unit(benchmark::kMillisecond);

// Redraws the document that `fill` makes through its drawing pass, once per
// iteration after a first pass, with the picture as the clip.
template <class Fill> void RunDrawingPass(benchmark::State& state, int items, Fill fill)
{
    CAppContext settings;
    SetAppContext(&settings);
    Scene scene;
    CKrdDoc doc;
    // Wide-line bands follow the document's flag, which each entity sets
    // from its own while it draws.
    CKrdView view(&doc);
    ShowPicture(view);
    doc.SetLayerFlags(1, 2);
    fill(doc);
    const double clip[4] = { 0, 0, kWidth, kHeight };
    // The first pass builds each closed entity's screen region, which every
    // later one reuses: it is left out, so that each run times repaints alike
    // however many iterations it has.
    doc.DrawEntities(&scene.dc, &view, clip, 0, 0, 1);
    for (auto _ : state) {
        doc.DrawEntities(&scene.dc, &view, clip, 0, 0, 1);
        benchmark::ClobberMemory();
    }
    SetAppContext(nullptr);
    state.SetItemsProcessed(state.iterations() * items);
    RequireInk(state, scene.image, items);
}

// The drawing view maps world to device one to one (y turned), and the pass tests each line's
// screen box against a clip of the whole picture, as a view's repaint does.
void BM_ShortLinesDrawingPass(benchmark::State& state)
{
    RunDrawingPass(state, 100000, [](CKrdDoc& doc) {
        CDrawEntity line(&doc);
        line.SetTypeCode(1);
        line.SetColor(RGB(0, 0, 0));
        line.SetPointCount(2);
        line.SetLayer(1);
        const std::vector<CPoint3D> lines = ShortLines();
        for (std::size_t i = 0; i < lines.size(); i += 2)
            doc.AddEntityFromParams(&line, nullptr, &lines[i]);
    });
}
BENCHMARK(BM_ShortLinesDrawingPass)->Unit(benchmark::kMillisecond);

// The stars' yardstick: QPainter without antialiasing filling each star
// and outlining it with a 6-pixel pen.
void BM_FilledStarsQPainter(benchmark::State& state)
{
    std::vector<QPolygon> stars;
    for (const auto& star : Stars()) {
        QPolygon polygon;
        for (const CPoint3D& p : star)
            polygon << QPoint(RoundDevice(p.x), RoundDevice(p.y));
        stars.push_back(polygon);
    }
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (auto _ : state) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(QColor(40, 120, 200), 6));
        painter.setBrush(QColor(200, 220, 240));
        for (const QPolygon& star : stars)
            painter.drawPolygon(star);
        painter.end();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 10000);
    RequireInk(state, image, 10000 * 20);
}
BENCHMARK(BM_FilledStarsQPainter)->Unit(benchmark::kMillisecond);

// The same stars as entities through the document's pass, clipped to the
// picture as a view's repaint does.
void BM_FilledStarsDrawingPass(benchmark::State& state)
{
    RunDrawingPass(state, 10000, [](CKrdDoc& doc) { AddStarEntities(doc); });
}
BENCHMARK(BM_FilledStarsDrawingPass)->Unit(benchmark::kMillisecond);

// 10,000 short lines, one to a level of a nest of plain groups 10,000 deep
// (each group holds its line and the next group), beside the same lines
// flat in the drawing, and beside the same groups and lines with no nest (a
// group of one line each, side by side). The pass composes the chain of a
// group once, and a group below a plain one takes its owner's chain, so the
// nest costs what its groups cost side by side; what it costs over the flat
// lines is the reading of 10,000 more entities.
constexpr int kNestDepth = 10000;

std::vector<CPoint3D> NestLines()
{
    std::vector<CPoint3D> ends = ShortLines();
    ends.resize(2 * kNestDepth);
    return ends;
}

// Adds the lines, each to the group `parentOf` gives for it (null: the
// drawing itself), as the document adds a line to a group.
template <class ParentOf> void AddNestLines(CKrdDoc& doc, ParentOf parentOf)
{
    CDrawEntity line(&doc);
    line.SetTypeCode(1);
    line.SetColor(RGB(0, 0, 0));
    line.SetLayer(1);
    const std::vector<CPoint3D> lines = NestLines();
    for (std::size_t i = 0; i < lines.size(); i += 2)
        doc.AddLineToGroup(&line, &lines[i], 2, parentOf(doc));
}

CGroup* AddPlainGroup(CKrdDoc& doc, CGroup* parent)
{
    CDrawEntity group(&doc);
    group.SetTypeCode(kGroupTypeCode);
    group.SetLayer(1);
    return doc.AddGroup(&group, parent);
}

void BM_NestFlatDrawingPass(benchmark::State& state)
{
    RunDrawingPass(state, kNestDepth,
        [](CKrdDoc& doc) { AddNestLines(doc, [](CKrdDoc&) -> CGroup* { return nullptr; }); });
}
BENCHMARK(BM_NestFlatDrawingPass)->Unit(benchmark::kMillisecond);

void BM_NestDeepDrawingPass(benchmark::State& state)
{
    RunDrawingPass(state, kNestDepth, [](CKrdDoc& doc) {
        CGroup* parent = nullptr;
        AddNestLines(doc, [&parent](CKrdDoc& d) { return parent = AddPlainGroup(d, parent); });
    });
}
BENCHMARK(BM_NestDeepDrawingPass)->Unit(benchmark::kMillisecond);

void BM_NestSideBySideDrawingPass(benchmark::State& state)
{
    RunDrawingPass(state, kNestDepth, [](CKrdDoc& doc) {
        AddNestLines(doc, [](CKrdDoc& d) { return AddPlainGroup(d, nullptr); });
    });
}
BENCHMARK(BM_NestSideBySideDrawingPass)->Unit(benchmark::kMillisecond);

// 3-D grids: the wireframes of 1,000 spheres (17 meridians of 17 points, as
// the Sphere command makes them) drawn by the grids, beside QPainter drawing
// the same rows and columns as device polylines (the yardstick); and one
// sphere's fill region of the cells that face the viewer, beside a QRegion
// united from the same cells.
void AddSpheres(CKrdDoc& doc, int count, double radius)
{
    for (int i = 0; i < count; ++i) {
        const CPoint3D centre(40 + (i * 97) % (kWidth - 80), 40 + (i * 61) % (kHeight - 80), 0.0);
        std::vector<CPoint3D> meridian = { centre, centre.Offset(radius, 0, 0) };
        int points = 2;
        SolidFrame frame;
        int sense = 0;
        if (!BuildSolidFrame(meridian, &points, frame, kSphereCommand, 16, 16, &sense))
            continue;
        CDrawEntity params;
        params.SetPointCount(17);
        C3DGridEntity* sphere = doc.AddGridEntity(&params, nullptr);
        sphere->SetSolidKind(kGridSphere);
        CDrawEntity line;
        line.SetTypeCode(BYTE(kLineType));
        doc.AddRevolvedProfiles(&line, meridian.data(), points, frame, 6.2831853071796, 16, sphere);
        sphere->RecalcExtents(1, 0);
    }
}

std::vector<C3DGridEntity*> Grids(CKrdDoc& doc)
{
    std::vector<C3DGridEntity*> grids;
    for (int id : doc.GetRootGroup()->GetMemberIDs())
        if (auto* grid = dynamic_cast<C3DGridEntity*>(doc.GetEntity(id)))
            grids.push_back(grid);
    return grids;
}

QPolygon DevicePolygon(CKrdView& view, const CPoint3D* points, int count)
{
    std::vector<POINT> device(static_cast<std::size_t>(count));
    view.WorldToDevicePoints(points, device.data(), count);
    QPolygon polygon;
    for (const POINT& p : device)
        polygon << QPoint(p.x, p.y);
    return polygon;
}

struct SphereScene {
    CAppContext settings;
    Scene scene;
    CKrdDoc doc;
    CKrdView view { &doc };
    SphereScene(int count, double radius)
    {
        SetAppContext(&settings);
        ShowPicture(view);
        AddSpheres(doc, count, radius);
    }
    ~SphereScene() { SetAppContext(nullptr); }
};

void BM_SphereWireframesQPainter(benchmark::State& state)
{
    SphereScene spheres(1000, 20.0);
    std::vector<QPolygon> polylines;
    for (C3DGridEntity* grid : Grids(spheres.doc)) {
        const int rows = grid->GetProfileCount();
        for (int position = 1; position <= rows; ++position) {
            std::vector<CPoint3D> points(17);
            int count = 0;
            grid->GetProfile(position)->GetAllPoints(points.data(), &count);
            polylines.push_back(DevicePolygon(spheres.view, points.data(), count));
        }
        for (int column = 0; column < grid->GetColumnCount(); ++column) {
            std::vector<CPoint3D> points;
            for (int position = 1; position <= rows; ++position) {
                CPoint3D p;
                grid->GetProfile(position)->GetPoints(&p, 1, column);
                points.push_back(p);
            }
            polylines.push_back(DevicePolygon(spheres.view, points.data(), int(points.size())));
        }
    }
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (auto _ : state) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(Qt::black, 0));
        for (const QPolygon& polyline : polylines)
            painter.drawPolyline(polyline);
        painter.end();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    RequireInk(state, image, 1000 * 20);
}
BENCHMARK(BM_SphereWireframesQPainter)->Unit(benchmark::kMillisecond);

void BM_SphereWireframes(benchmark::State& state)
{
    SphereScene spheres(1000, 20.0);
    const std::vector<C3DGridEntity*> grids = Grids(spheres.doc);
    for (auto _ : state) {
        for (C3DGridEntity* grid : grids)
            grid->Draw(&spheres.scene.dc, &spheres.view, 0, 1);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    RequireInk(state, spheres.scene.image, 1000 * 20);
}
BENCHMARK(BM_SphereWireframes)->Unit(benchmark::kMillisecond);

// One sphere filling most of the picture's height.
constexpr double kBigSphere = 500.0;

void BM_SphereFillRegionQRegion(benchmark::State& state)
{
    SphereScene spheres(1, kBigSphere);
    C3DGridEntity* sphere = Grids(spheres.doc).front();
    std::vector<QPolygon> cells;
    std::vector<CPoint3D> cell;
    for (int row = 1; row < sphere->GetProfileCount(); ++row) {
        for (int column = 0; column + 1 < sphere->GetColumnCount(); ++column) {
            int count = 0;
            sphere->GetCellPolygon(cell, &count, row, column);
            double normal[3] = { 0, 0, 0 };
            if (count >= 4 && PolygonNormal(cell.data(), count, normal, 1) && normal[2] > 0.0)
                cells.push_back(DevicePolygon(spheres.view, cell.data(), count));
        }
    }
    for (auto _ : state) {
        QRegion region;
        for (const QPolygon& polygon : cells)
            region = region.united(QRegion(polygon, Qt::OddEvenFill));
        benchmark::DoNotOptimize(region);
    }
    state.counters["cells"] = double(cells.size());
    if (cells.empty())
        state.SkipWithError("no cell faces the viewer");
}
BENCHMARK(BM_SphereFillRegionQRegion)->Unit(benchmark::kMillisecond);

void BM_SphereFillRegion(benchmark::State& state)
{
    SphereScene spheres(1, kBigSphere);
    C3DGridEntity* sphere = Grids(spheres.doc).front();
    bool empty = false;
    for (auto _ : state) {
        CRgn region;
        sphere->BuildFillRegion(&region, &spheres.view);
        benchmark::DoNotOptimize(region.GetRegion());
        empty = !region.GetRegion() || region.GetRegion()->isEmpty();
    }
    if (empty)
        state.SkipWithError("the sphere's fill region is empty");
}
BENCHMARK(BM_SphereFillRegion)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
