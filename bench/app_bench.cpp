// Loading the whole settings store: the application's three-layer loader
// against QSettings reading the same INI file key by key. Start-up to the
// first shown window with its first drawing, against a bare QMainWindow with
// a QMdiArea shown in the same program. The settings the exit writes, a
// group at a time, against the same keys written one rewrite each.
#include "app/krd_app.h"
#include "document/krd_doc.h"
#include "frame/child_frame.h"
#include "frame/main_frame.h"
#include "geometry/point3d.h"
#include "platform/ini_document.h"
#include "platform/profile.h"
#include "view/krd_view.h"

#include <QAction>
#include <QApplication>
#include <QDataStream>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QSet>
#include <QSettings>
#include <QStyle>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// A profile holding every key the loader reads, with values that are not
// the defaults, and a defaults file with the keys looked up there.
class SettingsFiles {
public:
    SettingsFiles()
    {
        profile = (m_dir.path() + "/tessaly.ini").toStdString();
        defaults = (m_dir.path() + "/ZTDEF.INI").toStdString();
        SetProfilePath(profile.c_str());
        CKrdApp app;
        app.programDirectory = m_dir.path().toUtf8().constData();
        app.LoadSettings();
        for (int i = 0; i < TextListBlock::kSlots; ++i) {
            std::snprintf(app.textList.texts[i], TextListBlock::kSlotSize, "recent text %d", i);
            std::snprintf(app.keywordList.texts[i], TextListBlock::kSlotSize, "keyword %d", i);
        }
        app.textList.count = app.keywordList.count = TextListBlock::kSlots;
        for (int i = 0; i < 24; ++i)
            app.smartMousePriority.push_back(10200 + i);
        app.SaveSettings(0xFFF);
        app.SaveExitSettings();
        std::string dimension = "\n[Dimension]\n";
        const char* infixes[] = { "", "A", "AR", "CH", "CO", "RP", "PR", "D", "R" };
        for (const char* infix : infixes) {
            for (int n = 0; n < 6; ++n) {
                dimension += std::string("Dim") + infix + "Prefix" + std::to_string(n) + "=p\n";
                dimension += std::string("Dim") + infix + "Suffix" + std::to_string(n) + "=s\n";
            }
            dimension += std::string("Dim") + infix + "Toler1=0.02\n";
            dimension += std::string("Dim") + infix + "TolerType=1\n";
        }
        QFile file(QString::fromStdString(profile));
        file.open(QIODevice::Append);
        file.write(dimension.c_str());
        file.close();
        QFile::copy(QString(TESSALY_RESOURCE_DIR) + "/ZTDEF.INI", QString::fromStdString(defaults));
        // Every (section, key) of the profile, for the yardstick.
        QSettings settings(QString::fromStdString(profile), QSettings::IniFormat);
        for (const QString& group : settings.childGroups()) {
            settings.beginGroup(group);
            for (const QString& key : settings.childKeys())
                keys.push_back(group + "/" + key);
            settings.endGroup();
        }
    }
    ~SettingsFiles() { SetProfilePath(nullptr); }

    std::string profile;
    std::string defaults;
    std::vector<QString> keys;

private:
    QTemporaryDir m_dir;
};

SettingsFiles& Files()
{
    static SettingsFiles files;
    return files;
}

void BM_LoadSettingsStore(benchmark::State& state)
{
    SettingsFiles& files = Files();
    for (auto _ : state) {
        CKrdApp app;
        app.defaultsPath = files.defaults.c_str();
        app.LoadSettings();
        app.LoadSmartMouseList();
        app.LoadLateSettings();
        benchmark::DoNotOptimize(app.zoomInOut);
    }
    state.counters["keys"] = double(files.keys.size());
}
BENCHMARK(BM_LoadSettingsStore)->Unit(benchmark::kMicrosecond);

// The yardstick: QSettings opening the profile and reading every key.
void BM_QSettingsReadEveryKey(benchmark::State& state)
{
    SettingsFiles& files = Files();
    for (auto _ : state) {
        QSettings settings(QString::fromStdString(files.profile), QSettings::IniFormat);
        int length = 0;
        for (const QString& key : files.keys)
            length += int(settings.value(key).toString().size());
        benchmark::DoNotOptimize(length);
    }
    state.counters["keys"] = double(files.keys.size());
}
BENCHMARK(BM_QSettingsReadEveryKey)->Unit(benchmark::kMicrosecond);

// ---- Start-up with a drawing of 100,000 lines ----

constexpr int kStartLines = 100000;

CPoint3D StartLinePoint(int i, int end)
{
    return CPoint3D(i % 1000 + end * 5, i / 1000 + end * 3, 0);
}

// Paint events, by widget, since the last Clear.
class PaintWatch : public QObject {
public:
    PaintWatch() { qApp->installEventFilter(this); }
    ~PaintWatch() override { qApp->removeEventFilter(this); }
    PaintWatch(const PaintWatch&) = delete;
    PaintWatch& operator=(const PaintWatch&) = delete;
    bool Painted(const QWidget* widget) const { return m_painted.contains(widget); }
    void Clear() { m_painted.clear(); }
    // Handles events until `widget` has been painted, at most 20 s.
    bool WaitForPaint(const std::function<QWidget*()>& widget)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 20000) {
            QApplication::processEvents();
            if (QWidget* w = widget(); w && Painted(w))
                return true;
        }
        return false;
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            m_painted.insert(object);
        return false;
    }

private:
    QSet<const QObject*> m_painted;
};

// Start-up from the command line naming a drawing of 100,000 lines to its
// drawing window painted: the main frame with its menus and bars, the file
// read and the lines drawn.
void BM_StartWithDrawingToFirstPaint(benchmark::State& state)
{
    QTemporaryDir dir;
    SetProfilePath((dir.path() + "/tessaly.ini").toUtf8().constData());
    const QString drawing = dir.path() + "/lines.tsy";
    {
        CKrdDoc doc;
        for (int i = 0; i < kStartLines; ++i) {
            CPoint3D points[2] = { StartLinePoint(i, 0), StartLinePoint(i, 1) };
            doc.AddEntity(1, points, 2, "");
        }
        if (!doc.SaveDrawingFile(drawing.toUtf8().constData())) {
            state.SkipWithError("the drawing could not be saved");
            return;
        }
    }
    const QString program = QCoreApplication::applicationDirPath();
    PaintWatch watch;
    int count = 0;
    for (auto _ : state) {
        watch.Clear();
        CKrdApp app;
        SetAppContext(&app);
        app.ParseCommandLine({ drawing });
        app.InitSettings(program);
        app.paths[kExecutableDir] = dir.path().toUtf8().constData();
        CKrdApp::WindowClasses classes;
        classes.drawingFrame = RUNTIME_CLASS(CKrdFrame);
        classes.drawingView = RUNTIME_CLASS(CKrdView);
        classes.makeMainFrame = [] { return new CMainFrame; };
        if (!app.InitWindows(classes)) {
            state.SkipWithError("the main window could not be made");
            break;
        }
        const bool painted = watch.WaitForPaint([&app]() -> QWidget* {
            CKrdDoc* doc = app.GetCurrentDocument();
            if (!doc || doc->GetViews().empty())
                return nullptr;
            auto* view = dynamic_cast<CKrdView*>(doc->GetViews()[0]);
            return view ? view->GetWidget() : nullptr;
        });
        state.PauseTiming();
        count = app.GetCurrentDocument() ? app.GetCurrentDocument()->GetEntityCount() : 0;
        app.m_pMainWnd->DestroyWindow();
        QApplication::processEvents();
        SetFrameContext(nullptr);
        SetAppContext(nullptr);
        state.ResumeTiming();
        if (!painted || count != kStartLines) {
            state.SkipWithError(
                ("painted " + std::to_string(painted) + ", " + std::to_string(count) + " entities")
                    .c_str());
            break;
        }
    }
    SetProfilePath(nullptr);
}
BENCHMARK(BM_StartWithDrawingToFirstPaint)->Unit(benchmark::kMillisecond);

// The lines of a points file, fitted into a widget as it paints.
class LinesWidget : public QWidget {
public:
    explicit LinesWidget(std::vector<QLineF> lines)
        : m_lines(std::move(lines))
    {
        for (const QLineF& l : m_lines)
            m_box |= QRectF(l.p1(), l.p2()).normalized();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.setPen(QPen(Qt::black, 0));
        const double scale = std::min(width() / m_box.width(), height() / m_box.height());
        painter.translate(0, height());
        painter.scale(scale, -scale);
        painter.translate(-m_box.left(), -m_box.top());
        for (const QLineF& l : m_lines)
            painter.drawLine(l);
    }

private:
    std::vector<QLineF> m_lines;
    QRectF m_box;
};

// The yardstick: a main window with menus, three tool bars and an MDI area,
// whose one sub-window reads the same lines' points from a QDataStream file
// and paints them.
void BM_QMainWindowPaintingLines(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/lines.dat";
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            state.SkipWithError("the points could not be written");
            return;
        }
        QDataStream out(&file);
        out << quint32(kStartLines);
        for (int i = 0; i < kStartLines; ++i)
            for (int end : { 0, 1 }) {
                const CPoint3D p = StartLinePoint(i, end);
                out << p.x << p.y << p.z;
            }
    }
    PaintWatch watch;
    for (auto _ : state) {
        watch.Clear();
        auto* window = new QMainWindow;
        for (const char* title : { "&File", "&Edit", "&View", "&Draw", "&Tools", "&Help" }) {
            QMenu* menu = window->menuBar()->addMenu(title);
            for (int i = 0; i < 12; ++i)
                menu->addAction(QString("Item %1").arg(i));
        }
        for (int bar = 0; bar < 3; ++bar) {
            QToolBar* tools = window->addToolBar(QString("Bar %1").arg(bar));
            for (int i = 0; i < 16; ++i)
                tools->addAction(
                    window->style()->standardIcon(QStyle::SP_FileIcon), QString("Tool %1").arg(i));
        }
        auto* area = new QMdiArea(window);
        window->setCentralWidget(area);
        std::vector<QLineF> lines;
        {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                state.SkipWithError("the points could not be read");
                delete window;
                break;
            }
            QDataStream in(&file);
            quint32 count = 0;
            in >> count;
            lines.reserve(count);
            for (quint32 i = 0; i < count; ++i) {
                double a[3];
                double b[3];
                in >> a[0] >> a[1] >> a[2] >> b[0] >> b[1] >> b[2];
                lines.emplace_back(a[0], a[1], b[0], b[1]);
            }
        }
        const std::size_t count = lines.size();
        auto* canvas = new LinesWidget(std::move(lines));
        area->addSubWindow(canvas)->showMaximized();
        window->resize(1024, 720);
        window->show();
        const bool painted = watch.WaitForPaint([canvas] { return canvas; });
        state.PauseTiming();
        delete window;
        QApplication::processEvents();
        state.ResumeTiming();
        if (!painted || count != std::size_t(kStartLines)) {
            state.SkipWithError("the lines were not painted");
            break;
        }
    }
}
BENCHMARK(BM_QMainWindowPaintingLines)->Unit(benchmark::kMillisecond);

// Start-up from the parsed command line to the main window shown with
// "Untitled-1" in its drawing window, the events of showing it handled.
void BM_StartToFirstWindow(benchmark::State& state)
{
    QTemporaryDir dir;
    SetProfilePath((dir.path() + "/tessaly.ini").toUtf8().constData());
    const QString program = QCoreApplication::applicationDirPath();
    for (auto _ : state) {
        CKrdApp app;
        SetAppContext(&app);
        app.ParseCommandLine({});
        app.InitSettings(program);
        app.paths[kExecutableDir] = dir.path().toUtf8().constData();
        CKrdApp::WindowClasses classes;
        classes.drawingFrame = RUNTIME_CLASS(CKrdFrame);
        classes.drawingView = RUNTIME_CLASS(CKrdView);
        classes.makeMainFrame = [] { return new CMDIFrameWnd; };
        if (!app.InitWindows(classes)) {
            state.SkipWithError("the main window could not be made");
            break;
        }
        QApplication::processEvents();
        benchmark::DoNotOptimize(app.GetCurrentDocument());
        state.PauseTiming();
        app.m_pMainWnd->DestroyWindow();
        QApplication::processEvents();
        SetAppContext(nullptr);
        state.ResumeTiming();
    }
    SetProfilePath(nullptr);
}
BENCHMARK(BM_StartToFirstWindow)->Unit(benchmark::kMillisecond);

// The yardstick: a main window with an MDI area and one sub-window, shown.
void BM_QMainWindowWithMdiArea(benchmark::State& state)
{
    for (auto _ : state) {
        auto* window = new QMainWindow;
        auto* area = new QMdiArea(window);
        window->setCentralWidget(area);
        area->addSubWindow(new QWidget)->showMaximized();
        window->resize(1024, 720);
        window->show();
        QApplication::processEvents();
        state.PauseTiming();
        delete window;
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_QMainWindowWithMdiArea)->Unit(benchmark::kMillisecond);

// The program from start-up to the moment before its exit: the main frame
// with its first drawing, a folder of its own for the profile.
class RunningProgram {
public:
    explicit RunningProgram(const QString& profile)
    {
        SetProfilePath(profile.toUtf8().constData());
        SetAppContext(&m_app);
        m_app.ParseCommandLine({});
        m_app.InitSettings(QCoreApplication::applicationDirPath());
        m_app.paths[kExecutableDir] = m_dir.path().toUtf8().constData();
        CKrdApp::WindowClasses classes;
        classes.drawingFrame = RUNTIME_CLASS(CKrdFrame);
        classes.drawingView = RUNTIME_CLASS(CKrdView);
        classes.makeMainFrame = [] { return new CMainFrame; };
        m_started = m_app.InitWindows(classes);
        QApplication::processEvents();
    }
    ~RunningProgram()
    {
        if (CWnd* main = m_app.m_pMainWnd)
            main->DestroyWindow();
        QApplication::processEvents();
        SetFrameContext(nullptr);
        SetAppContext(nullptr);
        SetProfilePath(nullptr);
    }
    bool Started() const { return m_started; }
    CKrdApp& App() { return m_app; }
    // What the exit writes: the main window's settings as it closes, its
    // typed command lines as it goes, then the application's settings.
    void Exit()
    {
        m_app.m_pMainWnd->SendMessage(WM_CLOSE);
        QApplication::processEvents();
        m_app.ExitInstance();
    }

private:
    QTemporaryDir m_dir;
    CKrdApp m_app;
    bool m_started = false;
};

// Every (section, key, value) of a profile, in file order.
struct ProfileKey {
    std::string section, key, value;
};
std::vector<ProfileKey> KeysOf(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const IniDocument doc(file.readAll().toStdString());
    std::vector<ProfileKey> keys;
    for (const std::string& section : doc.SectionNames())
        for (const std::string& key : doc.KeyNames(section))
            keys.push_back({ section, key, doc.Value(section, key).value_or("") });
    return keys;
}

// The exit as the program runs it, into a profile on disk: each group of
// settings is one atomic rewrite (with its fsync).
void BM_ExitWritesSettings(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString profile = dir.path() + "/tessaly.ini";
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(profile);
        {
            RunningProgram program(profile);
            if (!program.Started()) {
                state.SkipWithError("the main window could not be made");
                break;
            }
            state.ResumeTiming();
            program.Exit();
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.counters["keys"] = double(KeysOf(profile).size());
}
BENCHMARK(BM_ExitWritesSettings)->Unit(benchmark::kMillisecond);

// The yardstick, and what the exit did before: the same keys and values,
// each written as a rewrite of its own.
void BM_ExitKeysOneRewriteEach(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString profile = dir.path() + "/tessaly.ini";
    {
        RunningProgram program(profile);
        if (!program.Started()) {
            state.SkipWithError("the main window could not be made");
            return;
        }
        program.Exit();
    }
    const std::vector<ProfileKey> keys = KeysOf(profile);
    const std::string target = (dir.path() + "/one-by-one.ini").toStdString();
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(QString::fromStdString(target));
        state.ResumeTiming();
        for (const ProfileKey& k : keys)
            WritePrivateProfileString(
                k.section.c_str(), k.key.c_str(), k.value.c_str(), target.c_str());
    }
    state.counters["keys"] = double(keys.size());
}
BENCHMARK(BM_ExitKeysOneRewriteEach)->Unit(benchmark::kMillisecond);

// --- Idling --------------------------------------------------------------------

constexpr int kIdleMilliseconds = 5000;

double ProcessCpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Counts the paint events of every widget while it lives.
class PaintCounter : public QObject {
public:
    PaintCounter() { qApp->installEventFilter(this); }
    ~PaintCounter() override { qApp->removeEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// The event loop left to itself for 5 s: the process CPU time it used is
// the iteration's time; the share of a core and the paints are counters.
void IdleFiveSeconds(benchmark::State& state)
{
    for (auto _ : state) {
        PaintCounter counter;
        QEventLoop loop;
        QTimer::singleShot(kIdleMilliseconds, &loop, &QEventLoop::quit);
        const double start = ProcessCpuSeconds();
        loop.exec();
        const double used = ProcessCpuSeconds() - start;
        state.SetIterationTime(used);
        state.counters["core_percent"] = 100.0 * used / (kIdleMilliseconds / 1000.0);
        state.counters["paints"] = counter.paints;
    }
}

// The program as started, its main frame 1920x1080, the first drawing with
// `lines` lines drawn in its window.
void IdleProgram(benchmark::State& state, int lines)
{
    QTemporaryDir dir;
    RunningProgram program(dir.path() + "/tessaly.ini");
    if (!program.Started()) {
        state.SkipWithError("the main window could not be made");
        return;
    }
    CWnd* main = program.App().m_pMainWnd;
    main->GetWidget()->resize(1920, 1080);
    main->GetWidget()->show();
    CKrdDoc* doc = program.App().GetCurrentDocument();
    if (!doc) {
        state.SkipWithError("no drawing");
        return;
    }
    for (int i = 0; i < lines; ++i) {
        CPoint3D points[2]
            = { CPoint3D(i % 1000, i / 1000, 0), CPoint3D(i % 1000 + 5, i / 1000 + 3, 0) };
        doc->AddEntity(1, points, 2, "");
    }
    doc->SetFullRedraw(1);
    for (CViewPort* port : doc->GetViews())
        if (auto* view = dynamic_cast<CKrdView*>(port))
            view->Invalidate(FALSE);
    // The picture is drawn and the start-up's work done before the rest.
    QEventLoop settle;
    QTimer::singleShot(500, &settle, &QEventLoop::quit);
    settle.exec();
    IdleFiveSeconds(state);
}

void BM_IdleEmptyDrawing(benchmark::State& state)
{
    IdleProgram(state, 0);
}
BENCHMARK(BM_IdleEmptyDrawing)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_IdleHundredThousandLines(benchmark::State& state)
{
    IdleProgram(state, 100000);
}
BENCHMARK(BM_IdleHundredThousandLines)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The yardstick: a main window with a tool bar of seven buttons with icons
// and an MDI area with one sub-window, 1920x1080, idling as long.
void BM_IdleQMainWindowToolBarMdiArea(benchmark::State& state)
{
    QMainWindow window;
    auto* bar = window.addToolBar("Standard");
    for (int i = 0; i < 7; ++i)
        bar->addAction(window.style()->standardIcon(QStyle::SP_FileIcon), QString::number(i));
    auto* area = new QMdiArea(&window);
    window.setCentralWidget(area);
    area->addSubWindow(new QWidget)->showMaximized();
    window.resize(1920, 1080);
    window.show();
    QEventLoop settle;
    QTimer::singleShot(500, &settle, &QEventLoop::quit);
    settle.exec();
    IdleFiveSeconds(state);
}
BENCHMARK(BM_IdleQMainWindowToolBarMdiArea)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// A change of the selection's kind as the frame makes it: the property bar
// switched from the Line kind to the 2-D Shape kind and back (each switch
// keeps the bar's place in the profile, an atomic rewrite), the Property
// menu refilled each time.
void BM_PropertyBarKindChange(benchmark::State& state)
{
    QTemporaryDir dir;
    RunningProgram program(dir.path() + "/tessaly.ini");
    auto* frame = dynamic_cast<CMainFrame*>(program.App().m_pMainWnd);
    if (!program.Started() || !frame) {
        state.SkipWithError("the main window could not be made");
        return;
    }
    frame->GetWidget()->resize(1280, 800);
    frame->GetWidget()->show();
    QApplication::processEvents();
    for (auto _ : state) {
        frame->SetPropertyBarLine();
        frame->SetPropertyMenu(6);
        QApplication::processEvents();
        frame->SetPropertyBar2DShape();
        frame->SetPropertyMenu(3);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_PropertyBarKindChange)->Unit(benchmark::kMillisecond);

// The yardstick: a docked QToolBar given 11 and then 15 buttons with icons
// cut from the strips, and a menu of the menu bar refilled with as many
// items, the events handled after each.
void BM_QToolBarAndMenuRefill(benchmark::State& state)
{
    QMainWindow window;
    QToolBar* bar = window.addToolBar("Property");
    QMenu* menu = window.menuBar()->addMenu("&Property");
    window.setCentralWidget(new QMdiArea(&window));
    window.resize(1280, 800);
    window.show();
    QApplication::processEvents();
    const QImage line(QString(TESSALY_RESOURCE_DIR) + "/bitmaps/10946.png");
    const QImage shape(QString(TESSALY_RESOURCE_DIR) + "/bitmaps/10947.png");
    auto refill = [&](const QImage& strip) {
        bar->clear();
        menu->clear();
        for (int x = 0; x + 24 <= strip.width(); x += 24) {
            const QIcon icon(QPixmap::fromImage(strip.copy(x, 0, 24, 23)));
            bar->addAction(icon, QString::number(x));
            menu->addAction(QString::number(x));
        }
        QApplication::processEvents();
    };
    for (auto _ : state) {
        refill(line);
        refill(shape);
    }
}
BENCHMARK(BM_QToolBarAndMenuRefill)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
