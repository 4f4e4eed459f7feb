// The drawing view painting 100,000 mixed entities in a real 1920x1080
// window on the offscreen platform: a full redraw (the paint rebuilds the
// off-screen picture from the drawing and copies it to the window), a paint
// of an unchanged view (one copy), and a pan by 40 pixels (the picture moves
// and only the uncovered strip is drawn). The yardstick draws the same
// figures with plain QPainter into a picture of the same size, all of them
// and, for the pan, the moved picture with the strip drawn again. The
// display grid of lines over the whole window, beside QPainter drawing the
// same dotted and solid lines.
#include "commands/exec/krd_cmd_exec.h"
#include "context/app_context.h"
#include "context/frame_context.h"
#include "document/entity_walker.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/group.h"
#include "platform/dc.h"
#include "platform/messages.h"
#include "platform/view_base.h"
#include "platform/wnd.h"
#include "view/krd_view.h"
#include "view/view_grid.h"
#include "bench_qt.h"

#include <QApplication>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QImage>
#include <QLine>
#include <QLineF>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kEntities = 100000;
constexpr int kPan = 40;

// One figure of the drawing: its world points, closed and filled or not,
// and its pen width.
struct Figure {
    std::vector<CPoint3D> points;
    bool filled = false;
    float width = 0.0f;
};

// Lines (60 %), open polylines of five points (20 %), filled boxes (10 %)
// and lines four units wide (10 %), up to 40 units across, the same in
// every run, over a world area a little larger than the window.
std::vector<Figure> Figures()
{
    std::mt19937 random(29);
    std::vector<Figure> figures;
    figures.reserve(kEntities);
    for (int i = 0; i < kEntities; ++i) {
        const double x = double(random() % (kWidth + 400)) - 200.0;
        const double y = double(random() % (kHeight + 400)) - 200.0;
        const double angle = (random() % 3600) * 0.0017453292519943296;
        const double length = 2 + random() % 39;
        const double dx = length * std::cos(angle), dy = length * std::sin(angle);
        Figure figure;
        switch (i % 10) {
        case 0:
        case 1:
            for (int k = 0; k < 5; ++k)
                figure.points.push_back(
                    { x + k * dx / 4, y + ((k % 2) ? dy / 4 : -dy / 4) + k * dy / 4, 0 });
            break;
        case 2:
            figure.points = { { x, y, 0 }, { x + length, y, 0 }, { x + length, y + length / 2, 0 },
                { x, y + length / 2, 0 }, { x, y, 0 } };
            figure.filled = true;
            break;
        case 3:
            figure.points = { { x, y, 0 }, { x + dx, y + dy, 0 } };
            figure.width = 4.0f;
            break;
        default:
            figure.points = { { x, y, 0 }, { x + dx, y + dy, 0 } };
            break;
        }
        figures.push_back(std::move(figure));
    }
    return figures;
}

void AddFigures(CKrdDoc& doc, const std::vector<Figure>& figures)
{
    for (const Figure& figure : figures) {
        CDrawEntity entity(&doc);
        entity.SetTypeCode(1);
        entity.SetColor(figure.filled ? RGB(40, 120, 200) : RGB(0, 0, 0));
        entity.SetLayer(1);
        entity.SetPointCount(int(figure.points.size()));
        if (figure.width > 0.0f)
            entity.SetLineThickness(figure.width);
        if (figure.filled) {
            entity.SetFillKind(1);
            entity.SetFillColor(RGB(200, 220, 240), 0);
        }
        doc.AddEntityFromParams(&entity, nullptr, figure.points.data());
    }
}

// The program's Qt side, made once.
QApplication& Qt()
{
    return BenchApplication();
}

// A drawing of the figures shown in a 1920x1080 view at 100 %, with world y
// upwards from the bottom edge.
struct ViewScene {
    CAppContext settings;
    CKrdDoc doc;
    CKrdView* view = nullptr;

    explicit ViewScene(const std::vector<Figure>& figures)
    {
        Qt();
        SetAppContext(&settings);
        // Visible, editable and selectable, as a new drawing's layers are:
        // the picks and the window select take what they find.
        doc.SetLayerFlags(1, 14);
        AddFigures(doc, figures);
        view = new CKrdView;
        CCreateContext context;
        context.m_pCurrentDoc = &doc;
        view->Create(nullptr, "drawing", WS_OVERLAPPED | WS_VISIBLE, CRect(0, 0, kWidth, kHeight),
            nullptr, 0, &context);
        view->SendMessage(WM_INITIALUPDATE);
        view->SetScrollSizes(MM_TEXT, CSize(8 * kWidth, 8 * kHeight));
        // The scroll bars take some of the window: the client area gets the
        // full size.
        CRect window;
        view->GetWindowRect(&window);
        const CRect client = view->GetClientRect();
        view->MoveWindow(window.left, window.top, window.Width() + kWidth - client.Width(),
            window.Height() + kHeight - client.Height());
        view->ScrollToPosition(CPoint(0, 0));
        view->SetZoomFactor(1.0);
        view->SetViewTarget(CPoint3D(0, 0, 0));
        view->SetDeviceCenter(0.0, double(kHeight));
        view->UpdateViewTransform();
        Paint(true);
    }
    ~ViewScene()
    {
        if (CWnd::FromHandle(view->GetSafeHwnd()))
            view->DestroyWindow();
        QApplication::processEvents();
        SetAppContext(nullptr);
    }
    ViewScene(const ViewScene&) = delete;
    ViewScene& operator=(const ViewScene&) = delete;

    void Paint(bool full)
    {
        if (full)
            doc.SetFullRedraw(1);
        view->Invalidate(FALSE);
        view->UpdateWindow();
    }
};

void BM_ViewFullRedraw(benchmark::State& state)
{
    ViewScene scene(Figures());
    for (auto _ : state) {
        scene.Paint(true);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_ViewFullRedraw)->Unit(benchmark::kMillisecond);

void BM_ViewUnchangedPaint(benchmark::State& state)
{
    ViewScene scene(Figures());
    for (auto _ : state) {
        scene.Paint(false);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ViewUnchangedPaint)->Unit(benchmark::kMillisecond);

void BM_ViewPan(benchmark::State& state)
{
    ViewScene scene(Figures());
    int step = 0;
    for (auto _ : state) {
        // Right and back, so that every pan uncovers a 40-pixel strip.
        scene.view->ScrollToPosition(CPoint((++step % 2) * kPan, 0));
        scene.view->UpdateWindow();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ViewPan)->Unit(benchmark::kMillisecond);

// The figures in device pixels, as the view shows them.
struct DeviceFigure {
    std::vector<QPoint> points;
    bool filled = false;
    int width = 0;
};

std::vector<DeviceFigure> DeviceFigures()
{
    std::vector<DeviceFigure> device;
    for (const Figure& figure : Figures()) {
        DeviceFigure d;
        for (const CPoint3D& p : figure.points)
            d.points.push_back(
                QPoint(int(std::floor(p.x + 0.5)), int(std::floor(kHeight - p.y + 0.5))));
        d.filled = figure.filled;
        d.width = int(figure.width);
        device.push_back(std::move(d));
    }
    return device;
}

void DrawFigures(QPainter& painter, const std::vector<DeviceFigure>& figures)
{
    const QPen thin(Qt::black, 0);
    const QPen blue(QColor(40, 120, 200), 0);
    const QPen wide(Qt::black, 4);
    const QBrush fill(QColor(200, 220, 240));
    for (const DeviceFigure& f : figures) {
        if (f.filled) {
            painter.setPen(blue);
            painter.setBrush(fill);
            painter.drawPolygon(f.points.data(), int(f.points.size()));
        } else {
            painter.setPen(f.width ? wide : thin);
            painter.drawPolyline(f.points.data(), int(f.points.size()));
        }
    }
}

void BM_YardstickQPainterFullRedraw(benchmark::State& state)
{
    const std::vector<DeviceFigure> figures = DeviceFigures();
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(QColor(192, 255, 255));
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        DrawFigures(painter, figures);
        painter.end();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_YardstickQPainterFullRedraw)->Unit(benchmark::kMillisecond);

void BM_YardstickQPainterPan(benchmark::State& state)
{
    const std::vector<DeviceFigure> figures = DeviceFigures();
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(QColor(192, 255, 255));
    int step = 0;
    for (auto _ : state) {
        // The picture moves by the pan and the strip it uncovers is drawn.
        const int dx = (++step % 2) ? -kPan : kPan;
        const QImage moved = image.copy();
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.drawImage(dx, 0, moved);
        const QRect strip
            = dx < 0 ? QRect(kWidth - kPan, 0, kPan, kHeight) : QRect(0, 0, kPan, kHeight);
        painter.setClipRect(strip);
        painter.fillRect(strip, QColor(192, 255, 255));
        painter.translate(dx < 0 ? -kPan : 0, 0);
        DrawFigures(painter, figures);
        painter.end();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_YardstickQPainterPan)->Unit(benchmark::kMillisecond);

// The spatial index on 1,000,000 lines in the same window: a pick at a
// point, as a click with nothing selected asks it, beside
// QGraphicsScene::itemAt on the same lines; the search of a window select
// that takes about 10,000 of them (the candidates the index offers, tested
// as the select tests them) and the whole Select by Window command, beside
// QGraphicsScene::items of the same rectangle. Set-up (the drawing, the
// scene, the first index build) stays out of the timed loops.
constexpr int kManyLines = 1000000;
constexpr int kWindowLines = 10000;

std::vector<Figure> ManyLines()
{
    std::mt19937 random(31);
    std::vector<Figure> lines;
    lines.reserve(kManyLines);
    for (int i = 0; i < kManyLines; ++i) {
        const double x = double(random() % (kWidth + 400)) - 200.0;
        const double y = double(random() % (kHeight + 400)) - 200.0;
        const double angle = (random() % 3600) * 0.0017453292519943296;
        const double length = 2 + random() % 39;
        Figure figure;
        figure.points
            = { { x, y, 0 }, { x + length * std::cos(angle), y + length * std::sin(angle), 0 } };
        lines.push_back(std::move(figure));
    }
    return lines;
}

QLineF DeviceLine(const Figure& line)
{
    return QLineF(
        line.points[0].x, kHeight - line.points[0].y, line.points[1].x, kHeight - line.points[1].y);
}

struct ManyLinesScene {
    std::vector<Figure> lines = ManyLines();
    ViewScene scene { lines };
    // Points spread over the window, the same for both sides.
    std::vector<QPoint> points;
    // A square about the middle of the window holding about kWindowLines
    // lines whole.
    QRect window;

    ManyLinesScene()
    {
        std::mt19937 random(7);
        for (int i = 0; i < 512; ++i)
            points.emplace_back(int(random() % kWidth), int(random() % kHeight));
        std::vector<QRectF> boxes;
        boxes.reserve(lines.size());
        for (const Figure& line : lines)
            boxes.push_back(QRectF(DeviceLine(line).p1(), DeviceLine(line).p2()).normalized());
        // The smallest half side that takes kWindowLines, by halving.
        int low = 1;
        int high = kHeight / 2;
        while (low < high) {
            const int half = (low + high) / 2;
            const QRectF square(kWidth / 2 - half, kHeight / 2 - half, 2 * half, 2 * half);
            int inside = 0;
            for (const QRectF& box : boxes)
                inside += square.contains(box) ? 1 : 0;
            if (inside >= kWindowLines)
                high = half;
            else
                low = half + 1;
        }
        window = QRect(kWidth / 2 - low, kHeight / 2 - low, 2 * low, 2 * low);
        // The index is built at the first question.
        scene.doc.PickEntity(points[0].x(), points[0].y(), nullptr, 0);
    }
};

// Made once and kept to the end of the process: destroyed at exit, the
// scene's view processed the events pending for the repaint benchmarks'
// main frame after Qt's own globals had gone, and the program crashed.
ManyLinesScene& ManyLinesInView()
{
    static ManyLinesScene* many = new ManyLinesScene;
    SetAppContext(&many->scene.settings);
    return *many;
}

struct ManyLinesGraphicsScene {
    QGraphicsScene scene;
    ManyLinesGraphicsScene()
    {
        scene.setSceneRect(-400, -400, kWidth + 800, kHeight + 800);
        for (const Figure& line : ManyLines())
            scene.addLine(DeviceLine(line));
        // The scene's index is built at its first question.
        scene.itemAt(QPointF(1, 1), QTransform());
    }
};

QGraphicsScene& ManyLinesGraphics()
{
    static ManyLinesGraphicsScene* many = new ManyLinesGraphicsScene; // kept, as above
    return many->scene;
}

void BM_PickOfAMillionLines(benchmark::State& state)
{
    ManyLinesScene& many = ManyLinesInView();
    many.scene.doc.DeselectAll(0);
    std::size_t i = 0;
    for (auto _ : state) {
        const QPoint& at = many.points[i++ % many.points.size()];
        benchmark::DoNotOptimize(many.scene.doc.PickEntity(at.x(), at.y(), nullptr, 0));
    }
}
BENCHMARK(BM_PickOfAMillionLines)->Unit(benchmark::kMicrosecond);

// The worst case of the index: the first pick after the root's list was
// reordered (the newest line sent back and brought to the front again), which
// rebuilds the index whole.
void BM_PickAfterAReorderOfAMillionLines(benchmark::State& state)
{
    ManyLinesScene& many = ManyLinesInView();
    CKrdDoc& doc = many.scene.doc;
    many.scene.doc.DeselectAll(0);
    CGroup* root = doc.GetRootGroup();
    const int newest = root->GetMemberIDs().back();
    std::size_t i = 0;
    for (auto _ : state) {
        root->RemoveChildID(newest);
        root->AddChildID(newest);
        const QPoint& at = many.points[i++ % many.points.size()];
        benchmark::DoNotOptimize(doc.PickEntity(at.x(), at.y(), nullptr, 0));
    }
}
BENCHMARK(BM_PickAfterAReorderOfAMillionLines)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_YardstickGraphicsSceneItemAt(benchmark::State& state)
{
    QGraphicsScene& scene = ManyLinesGraphics();
    const std::vector<QPoint>& points = ManyLinesInView().points;
    std::size_t i = 0;
    for (auto _ : state) {
        const QPoint& at = points[i++ % points.size()];
        benchmark::DoNotOptimize(scene.itemAt(QPointF(at), QTransform()));
    }
}
BENCHMARK(BM_YardstickGraphicsSceneItemAt)->Unit(benchmark::kMicrosecond);

// A pick after each move of another 10,000 of the million lines, as a user
// drags one block after another: every move changes 10,000 boxes of the
// index, which packs its trees again once an eighth of its boxes changed.
// The blocks move one unit and, in the second half of the run, back. The
// slowest step by the wall clock shows whether one pays for a packing.
constexpr int kMovedBlock = 10000;
constexpr int kMoveSteps = 40;

void BM_PickAfterEachMoveOfABlock(benchmark::State& state)
{
    ManyLinesScene& many = ManyLinesInView();
    CKrdDoc& doc = many.scene.doc;
    doc.DeselectAll(0);
    const std::vector<int> ids = doc.GetRootGroup()->GetMemberIDs();
    double slowest = 0.0;
    int step = 0;
    for (auto _ : state) {
        const auto begun = std::chrono::steady_clock::now();
        const int block = step % (kMoveSteps / 2);
        const CPoint3D offset(step < kMoveSteps / 2 ? 1.0 : -1.0, 0.0, 0.0);
        for (int i = block * kMovedBlock; i < (block + 1) * kMovedBlock; ++i)
            doc.GetEntity(ids[std::size_t(i)])->Move(offset, 1);
        const QPoint& at = many.points[std::size_t(step) % many.points.size()];
        benchmark::DoNotOptimize(doc.PickEntity(at.x(), at.y(), nullptr, 0));
        slowest = std::max(slowest,
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begun).count());
        ++step;
    }
    state.counters["slowest_ms"] = slowest;
}
BENCHMARK(BM_PickAfterEachMoveOfABlock)->Unit(benchmark::kMillisecond)->Iterations(kMoveSteps);

// The same moves of the scene's items, each followed by QGraphicsScene::itemAt.
void BM_YardstickGraphicsSceneItemAtAfterEachMove(benchmark::State& state)
{
    QGraphicsScene& scene = ManyLinesGraphics();
    const std::vector<QPoint>& points = ManyLinesInView().points;
    // The scene's items in the order they were added.
    QList<QGraphicsItem*> items = scene.items(Qt::AscendingOrder);
    double slowest = 0.0;
    int step = 0;
    for (auto _ : state) {
        const auto begun = std::chrono::steady_clock::now();
        const int block = step % (kMoveSteps / 2);
        const qreal dx = step < kMoveSteps / 2 ? 1.0 : -1.0;
        for (int i = block * kMovedBlock; i < (block + 1) * kMovedBlock; ++i)
            items[i]->moveBy(dx, 0.0);
        const QPoint& at = points[std::size_t(step) % points.size()];
        benchmark::DoNotOptimize(scene.itemAt(QPointF(at), QTransform()));
        slowest = std::max(slowest,
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begun).count());
        ++step;
    }
    state.counters["slowest_ms"] = slowest;
}
BENCHMARK(BM_YardstickGraphicsSceneItemAtAfterEachMove)->Unit(benchmark::kMillisecond)->Iterations(kMoveSteps);

// The search of a window select: the entities whose screen rectangles lie
// in the window, found as the command finds them.
void BM_WindowSelectSearchOfAMillionLines(benchmark::State& state)
{
    ManyLinesScene& many = ManyLinesInView();
    CKrdDoc& doc = many.scene.doc;
    CKrdView* view = many.scene.view;
    const CRect window(
        many.window.left(), many.window.top(), many.window.right() + 1, many.window.bottom() + 1);
    const CPoint3D box[2] = { { double(window.left), double(window.top), 0.0 },
        { double(window.right), double(window.bottom), 0.0 } };
    std::size_t found = 0;
    for (auto _ : state) {
        found = 0;
        CKrdCmdExec::FindInWindow(doc, view, box, window, false, [&](CEntity&) { ++found; });
    }
    state.counters["found"] = double(found);
}
BENCHMARK(BM_WindowSelectSearchOfAMillionLines)->Unit(benchmark::kMillisecond);

// The whole command: deselecting, marking, the selection list and the
// redraw of what changed.
void BM_WindowSelectCommandOfAMillionLines(benchmark::State& state)
{
    ManyLinesScene& many = ManyLinesInView();
    CKrdDoc& doc = many.scene.doc;
    CKrdView* view = many.scene.view;
    CPoint3D corners[2];
    const POINT device[2] = { { many.window.left(), many.window.top() },
        { many.window.right() + 1, many.window.bottom() + 1 } };
    view->DevicePointToWorld(device[0], &corners[0]);
    view->DevicePointToWorld(device[1], &corners[1]);
    CKrdCmdExec exec(&doc);
    for (auto _ : state) {
        CPoint3D points[2] = { corners[0], corners[1] };
        exec.SelectInWindow(view, points, 2, 0);
        many.scene.Paint(false);
    }
    doc.DeselectAll(0);
}
BENCHMARK(BM_WindowSelectCommandOfAMillionLines)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_YardstickGraphicsSceneItemsInRect(benchmark::State& state)
{
    QGraphicsScene& scene = ManyLinesGraphics();
    const QRectF window(ManyLinesInView().window);
    std::size_t found = 0;
    for (auto _ : state) {
        const QList<QGraphicsItem*> items = scene.items(window, Qt::ContainsItemBoundingRect);
        found = std::size_t(items.size());
        benchmark::DoNotOptimize(items.data());
    }
    state.counters["found"] = double(found);
}
BENCHMARK(BM_YardstickGraphicsSceneItemsInRect)->Unit(benchmark::kMillisecond);

// The display grid of lines, dotted every quarter and solid every half of
// the drawing unit, over the whole 1920x1080 window (the paper boundary
// hidden), drawn into a picture of the window's size.
class NoPaperBoundary : public CFrameContext {
public:
    BOOL GetNoPaperBoundary() const override { return TRUE; }
};

constexpr COLORREF kGridColour = RGB(192, 192, 192);

struct GridScene {
    NoPaperBoundary frame;
    ViewScene scene { std::vector<Figure>() };
    GridScene()
    {
        SetFrameContext(&frame);
        scene.settings.SetGridColor(kGridColour);
        scene.doc.SetShowGrid(TRUE);
        scene.doc.SetGridType(1);
    }
    ~GridScene() { SetFrameContext(nullptr); }
    GridScene(const GridScene&) = delete;
    GridScene& operator=(const GridScene&) = delete;
};

void BM_GridLines(benchmark::State& state)
{
    GridScene grid;
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    CDC dc;
    dc.AttachImage(&image);
    for (auto _ : state) {
        image.fill(Qt::white);
        DrawGrid(1, &dc, grid.scene.view);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_GridLines)->Unit(benchmark::kMicrosecond);

// The grid's lines in device pixels: those a `step` apart from the world
// origin strictly inside the window, through the view's transform.
std::vector<QLine> GridLines(CKrdView& view, double step)
{
    CPoint3D low, high;
    view.DevicePointToWorld(POINT { 0, kHeight }, &low);
    view.DevicePointToWorld(POINT { kWidth, 0 }, &high);
    std::vector<QLine> lines;
    auto add = [&](CPoint3D a, CPoint3D b) {
        POINT device[2];
        const CPoint3D world[2] = { a, b };
        view.WorldToDevicePoints(world, device, 2);
        lines.emplace_back(int(device[0].x), int(device[0].y), int(device[1].x), int(device[1].y));
    };
    for (double x = std::floor(low.x / step + 1) * step; x < high.x; x += step)
        add({ x, low.y, 0 }, { x, high.y, 0 });
    for (double y = std::floor(low.y / step + 1) * step; y < high.y; y += step)
        add({ low.x, y, 0 }, { high.x, y, 0 });
    return lines;
}

void BM_YardstickQPainterGridLines(benchmark::State& state)
{
    GridScene grid;
    const double unit = grid.scene.doc.GetDrawingUnit();
    const std::vector<QLine> fine = GridLines(*grid.scene.view, unit / 4);
    const std::vector<QLine> main = GridLines(*grid.scene.view, unit / 2);
    const QColor colour(192, 192, 192);
    const QPen dotted(colour, 0, Qt::DotLine);
    const QPen solid(colour, 0);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(dotted);
        painter.drawLines(fine.data(), int(fine.size()));
        painter.setPen(solid);
        painter.drawLines(main.data(), int(main.size()));
        painter.end();
        benchmark::ClobberMemory();
    }
    state.counters["lines"] = double(fine.size() + main.size());
}
BENCHMARK(BM_YardstickQPainterGridLines)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
