// What the drawing window repaints when little has changed, through the real
// main frame and its drawing window (offscreen, a view of about 1920x1080)
// over 1,000,000 short lines: a scroll-bar arrow step, a pan, a click that
// selects a line, the drop of 10,000 dragged lines, Zoom In, Fit to Window
// and a paint with nothing changed. Each stands beside a yardstick drawn with
// plain QPainter into a QImage of the same size: the picture moved plus the
// uncovered strip, the damaged rectangles alone (their lines, and their lines
// with the selection's handles), the whole drawing (after the
// lines' bounding box over a packed array, for Fit to Window), and one copy of
// the picture; a click on an empty QWidget gives the floor of the event path,
// and a plain QWidget that repaints the click's rectangles with QPainter the
// same click done the plain Qt way.
// The drawing is made once; every benchmark starts from it.
#include "app/krd_app.h"
#include "context/app_context.h"
#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "entities/group.h"
#include "frame/child_frame.h"
#include "frame/main_frame.h"
#include "geometry/type_codes.h"
#include "platform/messages.h"
#include "platform/profile.h"
#include "platform/resources.h"
#include "view/krd_view.h"
#include "bench_qt.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <benchmark/benchmark.h>
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/point.hpp>
#include <boost/geometry/index/rtree.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kLines = 1000000;
// The middle of the longer line of the block of moved lines, in world units.
constexpr CPoint3D kHold(70.0, 120.0, 0.0);
// Where the drag takes hold of the block: on that line, 10 units from its
// middle and its end, away from their handles.
constexpr CPoint3D kGrip(60.0, 120.0, 0.0);
constexpr int kMoved = 10000;
// A place in the view where no line is.
constexpr CPoint3D kNothingThere(150.0, 600.0, 0.0);
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr WORD kZoomIn = 10054;
constexpr WORD kZoomOut = 10055;
constexpr WORD kFitToWindow = 10063;
constexpr WORD kPan = 10041;
constexpr WORD kIdle = 10000;
constexpr WORD kSelectionMove = 10342;
constexpr WORD kUndo = 57643;
constexpr WORD kToFront = 10617;
constexpr WORD kSelectAll = 10133;
constexpr WORD kErase = 10111;

QApplication& Qt()
{
    return BenchApplication();
}

struct Segment {
    CPoint3D a, b;
};

// The lines in world units: 990,000 short lines over [0, 1800] x [0, 1000];
// the 10,000 that are moved in a block of their own at the left (with a hole
// where the drag takes hold of them), below a
// band kept free for the two lines the click selects.
std::vector<Segment> Segments()
{
    std::mt19937 random(41);
    std::vector<Segment> lines;
    lines.reserve(kLines);
    auto add = [&](double x0, double y0, double w, double h) {
        const double x = x0 + double(random() % int(w * 10)) / 10.0;
        const double y = y0 + double(random() % int(h * 10)) / 10.0;
        const double dx = double(int(random() % 13) - 6);
        const double dy = double(int(random() % 13) - 6);
        lines.push_back({ CPoint3D(x, y, 0), CPoint3D(x + dx + 1, y + dy, 0) });
    };
    // The block keeps a hole free of handles where the drag takes hold of it,
    // about one longer line.
    lines.push_back({ kHold.Difference(20.0, 0.0, 0.0), kHold.Difference(-20.0, 0.0, 0.0) });
    while (int(lines.size()) < kMoved) {
        add(20.0, 20.0, 200.0, 200.0);
        const Segment& s = lines.back();
        if (std::fabs(s.a.x - kHold.x) < 24 && std::fabs(s.a.y - kHold.y) < 24)
            lines.pop_back();
    }
    for (int i = kMoved; i < kLines - 2; ++i)
        add(300.0, 0.0, 1500.0, 900.0);
    // Two long lines alone in the top band.
    lines.push_back({ CPoint3D(400, 960, 0), CPoint3D(700, 960, 0) });
    lines.push_back({ CPoint3D(1000, 960, 0), CPoint3D(1300, 960, 0) });
    return lines;
}

// A user's click on a widget: the mouse moved there, pressed and released,
// and the events processed. Kept out of line, so that a profile can collect
// the clicks alone.
__attribute__((noinline)) void ClickAt(QWidget* widget, QPoint at, Qt::KeyboardModifiers keys = {})
{
    QTest::mouseMove(widget, at);
    QTest::mousePress(widget, Qt::LeftButton, keys, at);
    QTest::mouseRelease(widget, Qt::LeftButton, keys, at);
    QApplication::processEvents();
}

// The program with one drawing of the lines in a maximised drawing window.
struct Program {
    QTemporaryDir dir;
    RecordingMessageHandler silent;
    std::unique_ptr<CKrdApp> app;
    CMainFrame* frame = nullptr;
    CKrdDoc* doc = nullptr;
    CKrdView* view = nullptr;
    QWidget* widget = nullptr;
    std::vector<Segment> lines;

    Program()
    {
        Qt();
        SetMessageHandler(&silent);
        SetProfilePath((dir.path() + "/tessaly.ini").toUtf8().constData());
        app = std::make_unique<CKrdApp>();
        SetAppContext(app.get());
        app->CreateDocTemplate(RUNTIME_CLASS(CKrdFrame), RUNTIME_CLASS(CKrdView));
        frame = new CMainFrame;
        frame->LoadFrame(kMainFrameResource);
        app->m_pMainWnd = frame;
        frame->ShowWindow(SW_SHOW);
        frame->SetStartupFinished(TRUE);
        QApplication::processEvents();
        frame->SendMessage(WM_COMMAND, 57600);
        QApplication::processEvents();
        doc = app->GetCurrentDocument();
        view = dynamic_cast<CKrdView*>(doc->GetViews()[0]);
        widget = view->GetWidget();
        // The frame grows until the drawing window's client area is the
        // wanted size.
        if (CWnd* child = view->GetParentFrame())
            child->ShowWindow(SW_SHOWMAXIMIZED);
        QApplication::processEvents();
        const CRect client = view->GetClientRect();
        const QSize size = frame->GetWidget()->size();
        frame->GetWidget()->resize(
            size.width() + kWidth - client.Width(), size.height() + kHeight - client.Height());
        QApplication::processEvents();

        lines = Segments();
        for (Segment& s : lines) {
            CPoint3D points[2] = { s.a, s.b };
            doc->AddEntity(kLineType, points, 2, "");
        }
        Command(kFitToWindow);
        // Object Select Mode, as its menu item gives it.
        Command(kIdle);
        Settle();
    }
    void Command(WORD id)
    {
        frame->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0));
        QApplication::processEvents();
    }
    // Object Select Mode and the whole picture drawn again: a benchmark
    // before may have left another command running (Pan keeps panning).
    void Settle()
    {
        Command(kIdle);
        doc->SetFullRedraw(1);
        view->Invalidate(FALSE);
        view->UpdateWindow();
        QApplication::processEvents();
    }
    QPoint WidgetAt(const CPoint3D& world) const
    {
        POINT logical {};
        view->WorldToDevicePoints(&world, &logical, 1);
        const CPoint scroll = view->GetScrollPosition();
        CPoint client(logical.x - scroll.x, logical.y - scroll.y);
        view->ClientToScreen(&client);
        return widget->mapFromGlobal(QPoint(client.x, client.y));
    }
    // Where a world point lands in the client area, as a QPointF.
    QPointF ClientAt(const CPoint3D& world) const
    {
        const QPoint at = WidgetAt(world);
        const QPoint screen = widget->mapToGlobal(at);
        CPoint client(screen.x(), screen.y());
        view->ScreenToClient(&client);
        return QPointF(client.x, client.y);
    }
    void Click(QPoint at, Qt::KeyboardModifiers keys = {}) { ClickAt(widget, at, keys); }
};

Program& TheProgram()
{
    static Program* program = new Program; // kept to the end of the process
    // The other benchmarks of this program put contexts of their own in
    // place (the pick's scene its settings): the program's again.
    SetAppContext(program->app.get());
    SetFrameContext(program->frame);
    return *program;
}

// The lines as the view shows them now, in client pixels.
std::vector<QLineF> ClientLines(const Program& p)
{
    std::vector<QLineF> out;
    out.reserve(p.lines.size());
    for (const Segment& s : p.lines) {
        POINT d[2] {};
        const CPoint3D w[2] = { s.a, s.b };
        p.view->WorldToDevicePoints(w, d, 2);
        const CPoint scroll = p.view->GetScrollPosition();
        out.emplace_back(
            d[0].x - scroll.x, d[0].y - scroll.y, d[1].x - scroll.x, d[1].y - scroll.y);
    }
    return out;
}

// The yardstick's picture: the lines drawn by QPainter on white.
void DrawLines(QImage& image, const std::vector<QLineF>& lines, const QRectF& clip)
{
    QPainter painter(&image);
    painter.setClipRect(clip);
    painter.fillRect(clip, Qt::white);
    painter.setPen(QPen(Qt::black, 0));
    for (const QLineF& l : lines) {
        const QRectF box = QRectF(l.p1(), l.p2()).normalized().adjusted(-1, -1, 1, 1);
        if (box.intersects(clip))
            painter.drawLine(l);
    }
}

// The lines' boxes in client pixels in an R-tree, the index of a yardstick.
namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;
using PixelPoint = bg::model::point<double, 2, bg::cs::cartesian>;
using PixelBox = bg::model::box<PixelPoint>;
using LineBox = std::pair<PixelBox, std::size_t>;
using LineTree = bgi::rtree<LineBox, bgi::quadratic<16>>;

PixelBox BoxOf(const QRectF& r)
{
    return PixelBox(PixelPoint(r.left(), r.top()), PixelPoint(r.right(), r.bottom()));
}

// ---- Scroll-bar arrow and pan ----

void BM_RepaintScrollArrow(benchmark::State& state)
{
    Program& p = TheProgram();
    p.Settle();
    int step = 0;
    for (auto _ : state) {
        // Right and back: every step uncovers a strip.
        p.view->SendMessage(WM_HSCROLL, (++step % 2) ? SB_LINERIGHT : SB_LINELEFT);
        p.view->UpdateWindow();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RepaintScrollArrow)->Unit(benchmark::kMillisecond);

void BM_RepaintPan(benchmark::State& state)
{
    Program& p = TheProgram();
    p.Settle();
    const CPoint3D a = p.view->ClientToWorld(CPoint(500, 500));
    const CPoint3D b = p.view->ClientToWorld(CPoint(510, 500));
    int step = 0;
    for (auto _ : state) {
        const CPoint3D points[2] = { (step % 2) ? b : a, (step % 2) ? a : b };
        ++step;
        p.view->RunViewCommand(kPan, points, 2);
        p.view->UpdateWindow();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RepaintPan)->Unit(benchmark::kMillisecond);

// The yardstick of both: the picture moved by 10 pixels in place, the lines
// that meet the strip it uncovers found by a query of an R-tree of the lines'
// boxes (as the program finds them in its spatial index) and drawn, and the
// picture copied once to the window.
void BM_RepaintYardstickBlitAndStrip(benchmark::State& state)
{
    Program& p = TheProgram();
    const std::vector<QLineF> lines = ClientLines(p);
    std::vector<LineBox> boxes;
    boxes.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const QRectF r = QRectF(lines[i].p1(), lines[i].p2()).normalized().adjusted(-1, -1, 1, 1);
        boxes.emplace_back(BoxOf(r), i);
    }
    const LineTree tree(boxes.begin(), boxes.end()); // packed, as the program's is
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    DrawLines(image, lines, image.rect());
    QImage window(kWidth, kHeight, QImage::Format_RGB32);
    constexpr int kStep = 10;
    int step = 0;
    std::vector<LineBox> found;
    std::vector<QLineF> strip;
    std::size_t drawn = 0;
    for (auto _ : state) {
        const bool right = (++step % 2) != 0;
        const int bytes = (kWidth - kStep) * 4;
        for (int y = 0; y < kHeight; ++y) {
            uchar* row = image.scanLine(y);
            if (right)
                std::memmove(row + kStep * 4, row, std::size_t(bytes));
            else
                std::memmove(row, row + kStep * 4, std::size_t(bytes));
        }
        const QRectF uncovered
            = right ? QRectF(0, 0, kStep, kHeight) : QRectF(kWidth - kStep, 0, kStep, kHeight);
        found.clear();
        tree.query(bgi::intersects(BoxOf(uncovered)), std::back_inserter(found));
        strip.clear();
        for (const LineBox& f : found)
            strip.push_back(lines[f.second]);
        DrawLines(image, strip, uncovered);
        drawn += strip.size();
        {
            QPainter painter(&window);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(0, 0, image);
        }
        benchmark::ClobberMemory();
    }
    // The window shows the picture, lines and all (the strips at the edges
    // of the fitted drawing hold few lines or none).
    if (state.iterations() > 0 && (window != image || InkedPixels(window) < 100000))
        state.SkipWithError("the window does not show the moved picture");
    state.counters["strip_lines"]
        = state.iterations() > 0 ? double(drawn) / double(state.iterations()) : 0.0;
}
BENCHMARK(BM_RepaintYardstickBlitAndStrip)->Unit(benchmark::kMillisecond);

// ---- Selection changes ----

// A click on one lone line, then on the other: each click deselects one and
// selects the other.
void BM_RepaintClickSelect(benchmark::State& state)
{
    Program& p = TheProgram();
    p.Settle();
    const QPoint at[2] = { p.WidgetAt(CPoint3D(550, 960, 0)), p.WidgetAt(CPoint3D(1150, 960, 0)) };
    int step = 0;
    // The first click, untimed, brings the mouse into the window, as a
    // user's hand is there when it clicks: the command the program began
    // with the mouse elsewhere draws the whole view again at the first move.
    p.Click(at[0]);
    // The ids of the two lines, the last two added.
    const int ids[2] = { p.doc->GetEntityCount() - 1, p.doc->GetEntityCount() };
    int first = 0;
    const bool firstSelected = p.doc->CountSelected() == 1 && p.doc->GetFirstSelectedId(&first) && first == ids[0];
    // The clicks are timed alone, as the yardstick's are: no pause in the loop
    // (each pause and resume reads the process's CPU clock twice).
    for (auto _ : state) {
        p.Click(at[++step % 2]);
        benchmark::ClobberMemory();
    }
    // The last click selected its line, and it alone.
    int last = 0;
    state.counters["selected"] = firstSelected && p.doc->CountSelected() == 1 && p.doc->GetFirstSelectedId(&last)
            && last == ids[step % 2]
        ? 1.0
        : 0.0;
    p.Click(p.WidgetAt(kNothingThere)); // deselects
}
BENCHMARK(BM_RepaintClickSelect)->Unit(benchmark::kMillisecond);

// QTest::mouseMove puts the pointer there (QCursor::setPos), and the
// offscreen platform gives the move to the first top-level window that holds
// the point: the program's main frame, when the yardstick's window lies
// under it. A yardstick's window goes to the right of every other window, so
// that its clicks' moves reach it.
void PlaceApart(QWidget& widget)
{
    int right = 0;
    for (QWidget* other : QApplication::topLevelWidgets())
        if (other != &widget && other->isVisible())
            right = std::max(right, other->frameGeometry().right() + 1);
    widget.move(right + 32, 0);
}

// Counts the mouse moves that reach a window.
class MoveCounter : public QObject {
public:
    int moves = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseMove)
            ++moves;
        return QObject::eventFilter(watched, event);
    }
};

// The floor under a click: the same mouse move, press, release and event
// processing on an empty top-level QWidget of the view's size, which does
// nothing with them.
void BM_RepaintYardstickEmptyWidgetClick(benchmark::State& state)
{
    Qt();
    QWidget empty;
    empty.resize(kWidth, kHeight);
    PlaceApart(empty);
    empty.show();
    QApplication::processEvents();
    MoveCounter counter;
    empty.windowHandle()->installEventFilter(&counter);
    const QPoint at[2] = { QPoint(550, 200), QPoint(1150, 200) };
    int step = 0;
    for (auto _ : state) {
        ClickAt(&empty, at[++step % 2]);
        benchmark::ClobberMemory();
    }
    // Each click's move reached the widget's window.
    state.counters["moves"] = double(counter.moves) / double(state.iterations());
}
BENCHMARK(BM_RepaintYardstickEmptyWidgetClick)->Unit(benchmark::kMillisecond);

// A selected line's handle squares as the drawing window shows them: one on
// each corner of the line's box and one on the middle of each edge longer
// than 15 pixels, each a 7x7 square in the handles' colour around a 5x5
// inside in the paper's (the first selected entity's inside green).
struct Handle {
    QRect square;
    bool first = false;
};

void AddHandles(std::vector<Handle>& out, const QLineF& l, bool first)
{
    const QPoint a(int(std::min(l.x1(), l.x2())), int(std::min(l.y1(), l.y2())));
    const QPoint b(int(std::max(l.x1(), l.x2())), int(std::max(l.y1(), l.y2())));
    const QPoint corners[4] = { a, QPoint(b.x(), a.y()), b, QPoint(a.x(), b.y()) };
    for (int i = 0; i < 4; ++i) {
        const QPoint& c = corners[i];
        const QPoint& next = corners[(i + 1) % 4];
        out.push_back({ QRect(c.x() - 4, c.y() - 4, 7, 7), first });
        if (std::abs(c.x() - next.x()) > 15 || std::abs(c.y() - next.y()) > 15) {
            const QPoint m = (c + next) / 2;
            out.push_back({ QRect(m.x() - 4, m.y() - 4, 7, 7), first });
        }
    }
}

void DrawHandles(QPainter& painter, const std::vector<Handle>& handles)
{
    for (const Handle& h : handles) {
        painter.fillRect(h.square, QColor(0, 0, 255));
        painter.fillRect(h.square.adjusted(1, 1, -1, -1), h.first ? QColor(0, 255, 0) : QColor(Qt::white));
    }
}

// The yardstick of a click: the two lines' rectangles drawn again with the
// lines that meet them (found beforehand) and the selection's handles, and
// copied to a window picture. Kept out of line, so that a profile can
// collect it alone.
__attribute__((noinline)) void DrawDamage(QImage& picture, QImage& window, const std::vector<QLineF>& lines,
    const std::vector<QRectF>& damage, const std::vector<Handle>& handles)
{
    QPainter painter(&picture);
    painter.setPen(QPen(Qt::black, 0));
    for (const QRectF& r : damage) {
        painter.setClipRect(r);
        painter.fillRect(r, Qt::white);
        for (const QLineF& l : lines)
            painter.drawLine(l);
        DrawHandles(painter, handles);
    }
    painter.end();
    QPainter copy(&window);
    for (const QRectF& r : damage)
        copy.drawImage(r, picture, r);
}

std::vector<QLineF> Meeting(const std::vector<QLineF>& lines, const std::vector<QRectF>& damage)
{
    std::vector<QLineF> out;
    for (const QLineF& l : lines) {
        const QRectF box = QRectF(l.p1(), l.p2()).normalized().adjusted(-1, -1, 1, 1);
        for (const QRectF& r : damage)
            if (box.intersects(r)) {
                out.push_back(l);
                break;
            }
    }
    return out;
}

QRectF ClientBox(const Program& p, CPoint3D a, CPoint3D b, double margin)
{
    return QRectF(p.ClientAt(a), p.ClientAt(b))
        .normalized()
        .adjusted(-margin, -margin, margin, margin);
}

// Times the yardstick of a partial repaint: the damaged rectangles drawn
// again with the lines that meet them and, with the argument 1, the handles
// of the selected lines (indices into the drawing's lines), and the picture
// put on the window. The argument 0 draws the lines alone.
void TimeDamageRedraw(benchmark::State& state, const Program& p, const std::vector<QRectF>& damage,
    const std::vector<int>& selected)
{
    const std::vector<QLineF> all = ClientLines(p);
    const std::vector<QLineF> lines = Meeting(all, damage);
    std::vector<Handle> handles;
    if (state.range(0) != 0)
        for (int i : selected)
            AddHandles(handles, all[size_t(i)], i == selected.front());
    QImage picture(kWidth, kHeight, QImage::Format_RGB32), window(picture);
    picture.fill(Qt::white);
    for (auto _ : state) {
        DrawDamage(picture, window, lines, damage, handles);
        benchmark::ClobberMemory();
    }
    state.counters["handles"] = double(handles.size());
}

std::vector<QRectF> ClickDamage(const Program& p)
{
    return { ClientBox(p, CPoint3D(400, 960, 0), CPoint3D(700, 960, 0), 7),
        ClientBox(p, CPoint3D(1000, 960, 0), CPoint3D(1300, 960, 0), 7) };
}

void BM_RepaintYardstickClickDamage(benchmark::State& state)
{
    Program& p = TheProgram();
    TimeDamageRedraw(state, p, ClickDamage(p), { kLines - 1 });
}
BENCHMARK(BM_RepaintYardstickClickDamage)->ArgName("handles")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same click the plain Qt way: a widget of the view's size takes the
// mouse move, press and release, selects the line under the press, asks for
// the two lines' rectangles to be repainted, and paints them with QPainter
// (the lines that meet them, the selected line's handles) when Qt sends the
// paint event.
class DamageWidget : public QWidget {
public:
    std::vector<QLineF> lines; // those that meet the damage
    std::vector<QRectF> damage;
    std::vector<Handle> handles[2]; // of each selectable line
    int selected = 0;
    int paints = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        for (int i = 0; i < 2; ++i)
            if (damage[size_t(i)].contains(event->position()))
                selected = i;
        for (const QRectF& r : damage)
            update(r.toAlignedRect());
    }
    void paintEvent(QPaintEvent* event) override
    {
        ++paints;
        QPainter painter(this);
        painter.setPen(QPen(Qt::black, 0));
        for (const QRect& r : event->region()) {
            painter.setClipRect(r);
            painter.fillRect(r, Qt::white);
            for (const QLineF& l : lines)
                painter.drawLine(l);
            DrawHandles(painter, handles[selected]);
        }
    }
};

void BM_RepaintYardstickClickInWidget(benchmark::State& state)
{
    Program& p = TheProgram();
    const std::vector<QLineF> all = ClientLines(p);
    DamageWidget widget;
    widget.damage = ClickDamage(p);
    widget.lines = Meeting(all, widget.damage);
    for (int i = 0; i < 2; ++i)
        AddHandles(widget.handles[i], all[size_t(kLines - 2 + i)], true);
    widget.setAttribute(Qt::WA_OpaquePaintEvent);
    widget.resize(kWidth, kHeight);
    PlaceApart(widget);
    widget.show();
    QApplication::processEvents();
    MoveCounter counter;
    widget.windowHandle()->installEventFilter(&counter);
    const QPoint at[2] = { widget.damage[0].center().toPoint(), widget.damage[1].center().toPoint() };
    int step = 0;
    widget.paints = 0;
    for (auto _ : state) {
        ClickAt(&widget, at[++step % 2]);
        benchmark::ClobberMemory();
    }
    // Each click was painted, and its move reached the widget's window.
    state.counters["paints"] = double(widget.paints) / double(state.iterations());
    state.counters["moves"] = double(counter.moves) / double(state.iterations());
}
BENCHMARK(BM_RepaintYardstickClickInWidget)->Unit(benchmark::kMillisecond);

// The 10,000 lines of the block selected by a window, taken hold of and
// dragged by 10 pixels, right and left in turn, and dropped.
struct BlockDrag {
    Program& p;
    QPoint from;
    QPoint to;
    int step = 0;
    int dragged = 0;

    explicit BlockDrag(Program& program)
        : p(program)
    {
        p.Settle();
        Select();
    }
    // A window around the block selects it.
    void Select()
    {
        // A click where nothing is clears what an earlier click left: a
        // selection, the handles of a lone line's points.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        p.Click(p.WidgetAt(kNothingThere));
        const QPoint corner1 = p.WidgetAt(CPoint3D(10, 230, 0));
        const QPoint corner2 = p.WidgetAt(CPoint3D(235, 10, 0));
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QTest::mouseMove(p.widget, corner1);
        QTest::mousePress(p.widget, Qt::LeftButton, {}, corner1);
        for (int i = 1; i <= 4; ++i)
            QTest::mouseMove(p.widget, corner1 + (corner2 - corner1) * i / 4);
        QTest::mouseRelease(p.widget, Qt::LeftButton, {}, corner2);
        QApplication::processEvents();
        // The selection took the focus from the drawing window and gave it
        // back: a user's next click there only takes the focus back. It lands
        // where nothing is, so that nothing else happens should the window
        // have kept the focus.
        if (p.view->GetFocusLostFlag())
            p.Click(p.WidgetAt(kNothingThere));
        from = p.WidgetAt(kGrip);
    }
    ~BlockDrag() { p.Click(p.WidgetAt(kNothingThere)); }
    // Takes hold of the block and drags it; true when the drag runs.
    bool Drag()
    {
        to = from + QPoint((++step % 2) ? 10 : -10, 0);
        // A press where the last release was, within the double-click time,
        // would be a double click.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QTest::mouseMove(p.widget, from);
        QTest::mousePress(p.widget, Qt::LeftButton, {}, from);
        QApplication::processEvents();
        for (int i = 1; i <= 2; ++i) {
            QTest::mouseMove(p.widget, from + (to - from) * i / 2);
            QApplication::processEvents();
        }
        const bool running = p.doc->GetCurrentCommand() == kSelectionMove;
        dragged += running ? 1 : 0;
        return running;
    }
    // Kept out of line, so that a profile can collect the drop alone.
    __attribute__((noinline)) void Drop()
    {
        QTest::mouseRelease(p.widget, Qt::LeftButton, {}, to);
        QApplication::processEvents();
        from = to;
    }
    // Every drag of the run ran; a run in which a press did not take hold
    // of the selection measured something else.
    void Check(benchmark::State& state) const
    {
        state.counters["dragged"] = double(dragged);
        if (dragged != int(state.iterations()))
            state.SkipWithError("a press did not take hold of the selection");
    }
};

// Only the drop (the release) is timed.
void BM_RepaintDropMovedSelection(benchmark::State& state)
{
    BlockDrag block(TheProgram());
    state.counters["selected"] = double(block.p.doc->CountSelected());
    // The slowest drop by the wall clock: a drop that pays for work the
    // earlier ones left (a packing of the index, say) shows here.
    double slowest = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        block.Drag();
        state.ResumeTiming();
        const auto begun = std::chrono::steady_clock::now();
        block.Drop();
        benchmark::ClobberMemory();
        slowest = std::max(slowest,
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begun).count());
    }
    state.counters["slowest_ms"] = slowest;
    block.Check(state);
}
// Each drop changes 10,000 boxes of the index: a run of 30 meets its
// packings again, which come about one drop in a dozen.
BENCHMARK(BM_RepaintDropMovedSelection)->Unit(benchmark::kMillisecond)->Iterations(30);

// Undo of the drop, by its menu item through the main frame: the block goes
// back where it was, and the selection is rebuilt from the versions put back
// (none of them selected). Only the Undo is timed; its yardstick is the
// drop's without handles (the same two places drawn again).
void BM_RepaintUndoDrop(benchmark::State& state)
{
    BlockDrag block(TheProgram());
    CKrdDoc& doc = *block.p.doc;
    // The block's first line, where it lies now.
    auto where = [&doc] {
        CPoint3D low, high;
        doc.GetEntity(1)->GetExtents(low, high);
        return low;
    };
    double slowest = 0.0;
    double dropTime = 0.0;
    int putBack = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const CPoint3D at = where();
        block.Drag();
        const auto dropped = std::chrono::steady_clock::now();
        block.Drop();
        // The drop after an Undo ends what Redo could bring back: the
        // 10,000 moved versions go for good.
        dropTime += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - dropped).count();
        const bool moved = !SameXY(where(), at);
        state.ResumeTiming();
        const auto begun = std::chrono::steady_clock::now();
        block.p.Command(kUndo);
        benchmark::ClobberMemory();
        slowest = std::max(slowest,
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begun).count());
        state.PauseTiming();
        putBack += (moved && SameXY(where(), at)) ? 1 : 0;
        block.Select();
        state.ResumeTiming();
    }
    state.counters["slowest_ms"] = slowest;
    // Each Undo put the moved block back where it was.
    state.counters["put_back"] = double(putBack) / double(state.iterations());
    // The untimed drops by the wall clock, each but the first after an Undo.
    state.counters["drop_ms"] = dropTime / double(state.iterations());
    block.Check(state);
}
BENCHMARK(BM_RepaintUndoDrop)->Unit(benchmark::kMillisecond)->Iterations(30);

// To Front of the selected block by its menu item through the main frame:
// the 10,000 lines move to the front of the 1,000,000 in the drawing's list
// (each saved for Undo) and their rectangle is drawn again. Its yardstick is
// the drop's with handles (the same rectangle drawn again with the handles).
void BM_RepaintToFrontOfTheBlock(benchmark::State& state)
{
    BlockDrag block(TheProgram());
    CKrdDoc& doc = *block.p.doc;
    const std::vector<int>& order = doc.GetRootGroup()->GetMemberIDs();
    int atFront = 0;
    for (auto _ : state) {
        block.p.Command(kToFront);
        benchmark::ClobberMemory();
        state.PauseTiming();
        // The block's first line now stands among the last of the list.
        const auto at = std::find(order.end() - std::min<std::ptrdiff_t>(order.size(), 3 * kMoved), order.end(), 1);
        atFront += at != order.end() ? 1 : 0;
        state.ResumeTiming();
    }
    state.counters["at_front"] = double(atFront) / double(state.iterations());
    state.counters["selected"] = double(doc.CountSelected());
}
BENCHMARK(BM_RepaintToFrontOfTheBlock)->Unit(benchmark::kMillisecond)->Iterations(10);

// The yardstick of the drop: the block's rectangle before and after the
// move drawn again with the lines that meet them and the handles of the
// 10,000 selected lines.
void BM_RepaintYardstickDropDamage(benchmark::State& state)
{
    Program& p = TheProgram();
    QRectF block = ClientBox(p, CPoint3D(14, 14, 0), CPoint3D(226, 226, 0), 7);
    const std::vector<QRectF> damage = { block.adjusted(0, 0, 10, 0) };
    std::vector<int> selected(kMoved);
    for (int i = 0; i < kMoved; ++i)
        selected[size_t(i)] = i;
    TimeDamageRedraw(state, p, damage, selected);
}
BENCHMARK(BM_RepaintYardstickDropDamage)->ArgName("handles")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// ---- Select All and the click that ends it ----

// Select All by its menu item through the main frame: every line selected
// and the whole window drawn again with a million lines' handles. The click
// on nothing that follows is untimed. Its yardstick is the full redraw with
// every line's handles (BM_RepaintYardstickFullRedrawWithHandles).
void BM_RepaintSelectAll(benchmark::State& state)
{
    Program& p = TheProgram();
    p.Settle();
    double selected = 0;
    for (auto _ : state) {
        p.Command(kSelectAll);
        benchmark::ClobberMemory();
        state.PauseTiming();
        selected += double(p.doc->CountSelected());
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        p.Click(p.WidgetAt(kNothingThere));
        state.ResumeTiming();
    }
    state.counters["selected"] = selected / double(state.iterations());
}
BENCHMARK(BM_RepaintSelectAll)->Unit(benchmark::kMillisecond)->Iterations(3);

// The click on nothing after Select All: every line deselected and the
// whole window drawn again without handles. Its yardstick is the full
// redraw of the lines (BM_RepaintYardstickFullRedraw at the zoom of the
// fit, BM_RepaintYardstickFullRedrawWithHandles with handles:0).
void BM_RepaintClickAwayFromAll(benchmark::State& state)
{
    Program& p = TheProgram();
    p.Settle();
    double left = 0;
    for (auto _ : state) {
        state.PauseTiming();
        p.Command(kSelectAll);
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        state.ResumeTiming();
        p.Click(p.WidgetAt(kNothingThere));
        benchmark::ClobberMemory();
        state.PauseTiming();
        left += double(p.doc->CountSelected());
        state.ResumeTiming();
    }
    state.counters["left_selected"] = left / double(state.iterations());
}
BENCHMARK(BM_RepaintClickAwayFromAll)->Unit(benchmark::kMillisecond)->Iterations(3);

// Erase of every line by its menu item after Select All (untimed), and the
// Undo that brings them back (timed apart, argument 1): each draws the whole
// window again. Their yardsticks are the full redraws above (without and
// with the handles).
// The timed command of a benchmark, kept out of line so that a profile can
// collect it alone.
__attribute__((noinline)) void TimedCommand(Program& p, WORD id)
{
    p.Command(id);
}

void BM_RepaintEraseAllAndUndo(benchmark::State& state)
{
    Program& p = TheProgram();
    p.Settle();
    const bool timeUndo = state.range(0) != 0;
    double left = 0;
    double back = 0;
    for (auto _ : state) {
        state.PauseTiming();
        p.Command(kSelectAll);
        if (timeUndo)
            p.Command(kErase);
        state.ResumeTiming();
        TimedCommand(p, timeUndo ? kUndo : kErase);
        benchmark::ClobberMemory();
        state.PauseTiming();
        if (!timeUndo) {
            left += double(p.doc->GetRootGroup()->GetMemberIDs().size() - size_t(std::count_if(
                p.doc->GetRootGroup()->GetMemberIDs().begin(), p.doc->GetRootGroup()->GetMemberIDs().end(),
                [&](int id) { const CEntity* e = p.doc->GetEntity(id); return !e || e->IsErased(); })));
            p.Command(kUndo);
        }
        back += double(p.doc->CountSelected());
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        p.Click(p.WidgetAt(kNothingThere));
        state.ResumeTiming();
    }
    if (!timeUndo)
        state.counters["left_after_erase"] = left / double(state.iterations());
    state.counters["selected_after"] = back / double(state.iterations());
}
BENCHMARK(BM_RepaintEraseAllAndUndo)->ArgName("undo")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

// The yardstick of Select All and of the click that ends it: every line
// drawn again by QPainter at the view's zoom, with (argument 1) or without
// (0) every line's handles.
void BM_RepaintYardstickFullRedrawWithHandles(benchmark::State& state)
{
    Program& p = TheProgram();
    const std::vector<QLineF> lines = ClientLines(p);
    std::vector<Handle> handles;
    if (state.range(0) != 0)
        for (size_t i = 0; i < lines.size(); ++i)
            AddHandles(handles, lines[i], i == 0);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        painter.fillRect(image.rect(), Qt::white);
        painter.setPen(QPen(Qt::black, 0));
        for (const QLineF& l : lines)
            painter.drawLine(l);
        DrawHandles(painter, handles);
        painter.end();
        benchmark::ClobberMemory();
    }
    state.counters["handles"] = double(handles.size());
}
BENCHMARK(BM_RepaintYardstickFullRedrawWithHandles)
    ->ArgName("handles")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// ---- Zoom and the unchanged paint ----

void BM_RepaintZoomIn(benchmark::State& state)
{
    Program& p = TheProgram();
    p.Settle();
    for (auto _ : state) {
        p.Command(kZoomIn);
        state.PauseTiming();
        p.Command(kZoomOut);
        state.ResumeTiming();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RepaintZoomIn)->Unit(benchmark::kMillisecond);

// Zoom In as its key gives it with the mouse over the drawing: the drawing
// cursor shows, so the start of the command does not draw every view again
// before the zoom does (as it does above, a menu or a bar button having taken
// the mouse away).
void BM_RepaintZoomInMouseInWindow(benchmark::State& state)
{
    Program& p = TheProgram();
    p.Settle();
    QTest::mouseMove(p.widget, p.WidgetAt(kNothingThere));
    QApplication::processEvents();
    int hidden = 0;
    for (auto _ : state) {
        p.Command(kZoomIn);
        state.PauseTiming();
        hidden += p.doc->IsCursorHidden() ? 1 : 0;
        p.Command(kZoomOut);
        state.ResumeTiming();
        benchmark::ClobberMemory();
    }
    state.counters["cursor_hidden"] = double(hidden);
}
BENCHMARK(BM_RepaintZoomInMouseInWindow)->Unit(benchmark::kMillisecond);

// The yardstick of Zoom In: every line drawn again by QPainter, scaled.
void BM_RepaintYardstickFullRedraw(benchmark::State& state)
{
    Program& p = TheProgram();
    const std::vector<QLineF> lines = ClientLines(p);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        painter.fillRect(image.rect(), Qt::white);
        painter.setPen(QPen(Qt::black, 0));
        painter.translate(kWidth / 2.0, kHeight / 2.0);
        painter.scale(2.0, 2.0);
        painter.translate(-kWidth / 2.0, -kHeight / 2.0);
        for (const QLineF& l : lines)
            painter.drawLine(l);
        painter.end();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RepaintYardstickFullRedraw)->Unit(benchmark::kMillisecond);

// ---- Fit to Window ----

// Fit to Window after a Zoom In (untimed): the screen extents of every line,
// the zoom and scroll that fit them, and the whole drawing drawn again.
void BM_RepaintFitToWindow(benchmark::State& state)
{
    Program& p = TheProgram();
    p.Settle();
    for (auto _ : state) {
        state.PauseTiming();
        p.Command(kZoomIn);
        state.ResumeTiming();
        p.Command(kFitToWindow);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RepaintFitToWindow)->Unit(benchmark::kMillisecond);

// The lines' world points packed two to a QLineF, as a plain array.
std::vector<QLineF> PackedWorldLines(const Program& p)
{
    std::vector<QLineF> out;
    out.reserve(p.lines.size());
    for (const Segment& s : p.lines)
        out.emplace_back(s.a.x, s.a.y, s.b.x, s.b.y);
    return out;
}

// The bounding box of the lines by a plain loop over the packed array.
QRectF PackedBox(const std::vector<QLineF>& lines)
{
    double left = lines.front().x1(), right = left;
    double top = lines.front().y1(), bottom = top;
    for (const QLineF& l : lines) {
        left = std::min({ left, l.x1(), l.x2() });
        right = std::max({ right, l.x1(), l.x2() });
        top = std::min({ top, l.y1(), l.y2() });
        bottom = std::max({ bottom, l.y1(), l.y2() });
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

// The yardstick of Fit to Window: the lines' bounding box over the packed
// array, then every line drawn by QPainter.
void BM_RepaintYardstickFitToWindow(benchmark::State& state)
{
    Program& p = TheProgram();
    const std::vector<QLineF> world = PackedWorldLines(p);
    const std::vector<QLineF> lines = ClientLines(p);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        const QRectF box = PackedBox(world);
        benchmark::DoNotOptimize(box);
        QPainter painter(&image);
        painter.fillRect(image.rect(), Qt::white);
        painter.setPen(QPen(Qt::black, 0));
        for (const QLineF& l : lines)
            painter.drawLine(l);
        painter.end();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RepaintYardstickFitToWindow)->Unit(benchmark::kMillisecond);

// The part of Fit to Window that measures: the screen extents of every line
// in the view.
void BM_RepaintFitExtents(benchmark::State& state)
{
    Program& p = TheProgram();
    CRect extents(0, 0, 0, 0);
    for (auto _ : state) {
        p.doc->GetScreenExtents(&extents, FALSE, nullptr, nullptr);
        benchmark::DoNotOptimize(extents);
    }
}
BENCHMARK(BM_RepaintFitExtents)->Unit(benchmark::kMillisecond);

// Its yardstick: the bounding box over the packed array alone.
void BM_RepaintYardstickPackedBox(benchmark::State& state)
{
    const std::vector<QLineF> world = PackedWorldLines(TheProgram());
    for (auto _ : state) {
        const QRectF box = PackedBox(world);
        benchmark::DoNotOptimize(box);
    }
}
BENCHMARK(BM_RepaintYardstickPackedBox)->Unit(benchmark::kMillisecond);

void BM_RepaintNothingChanged(benchmark::State& state)
{
    Program& p = TheProgram();
    p.Settle();
    for (auto _ : state) {
        p.view->Invalidate(FALSE);
        p.view->UpdateWindow();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RepaintNothingChanged)->Unit(benchmark::kMillisecond);

void BM_RepaintYardstickImageCopy(benchmark::State& state)
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (auto _ : state) {
        QImage copy = image.copy();
        benchmark::DoNotOptimize(copy.bits());
    }
}
BENCHMARK(BM_RepaintYardstickImageCopy)->Unit(benchmark::kMillisecond);

} // namespace
