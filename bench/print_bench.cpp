// Printing 100,000 mixed entities (lines and four-point polylines) onto one
// PDF page through the view's page loop, beside a yardstick: QPainter on a
// QPdfWriter drawing the same polylines at the same place and resolution.
// The drawing is made once, in a drawing window of the real program.
#include "app/krd_app.h"
#include "context/app_context.h"
#include "document/krd_doc.h"
#include "document/print_settings.h"
#include "frame/child_frame.h"
#include "frame/main_frame.h"
#include "geometry/type_codes.h"
#include "platform/dc.h"
#include "platform/messages.h"
#include "platform/profile.h"
#include "platform/resources.h"
#include "view/krd_view.h"
#include "bench_qt.h"

#include <QApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kEntities = 100000;
constexpr int kDpi = 600;
// Letter paper, a 7.5 x 10 inch drawing area from half an inch in.
constexpr double kPaperWidth = 8.5, kPaperHeight = 11.0;

QApplication& Qt()
{
    return BenchApplication();
}

struct PrintProgram {
    QTemporaryDir dir;
    RecordingMessageHandler silent;
    std::unique_ptr<CKrdApp> app;
    CMainFrame* frame = nullptr;
    CKrdDoc* doc = nullptr;
    CKrdView* view = nullptr;
    // The entities' points in world units, each a polyline.
    std::vector<std::vector<CPoint3D>> shapes;
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;

    PrintProgram()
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

        std::mt19937 random(7);
        std::uniform_real_distribution<double> where(0.0, 700.0), step(-6.0, 6.0);
        for (int i = 0; i < kEntities; ++i) {
            const CPoint3D start(where(random), where(random), 0);
            std::vector<CPoint3D> points { start };
            const int count = i % 2 == 0 ? 2 : 4;
            for (int k = 1; k < count; ++k)
                points.push_back(
                    CPoint3D(points.back().x + step(random), points.back().y + step(random), 0));
            doc->AddEntity(i % 2 == 0 ? kLineType : kUnlistedPolylineType, points.data(),
                int(points.size()), "");
            for (const CPoint3D& p : points) {
                minX = std::min(minX, p.x);
                maxX = std::max(maxX, p.x);
                minY = std::min(minY, p.y);
                maxY = std::max(maxY, p.y);
            }
            shapes.push_back(std::move(points));
        }
        frame->SendMessage(WM_COMMAND, MAKEWPARAM(10063, 0)); // fit to window
        QApplication::processEvents();

        PrintSettings& s = *app->GetPrintWorkingCopy();
        s.marginLeft = s.marginTop = s.marginRight = s.marginBottom = 0.5f;
        s.usableWidth = 7.5f;
        s.usableHeight = 10.0f;
        s.printedWidth = 7.5f;
        s.printedHeight = 7.5f;
        PrintJobState& job = *app->GetPrintJob();
        job.panelsAcross = job.panelsDown = 1;
        job.panelSelectionKind = 1;
    }
    PrintSetup Setup(const QString& file) const
    {
        PrintSetup setup;
        setup.outputFile = file.toUtf8().constData();
        setup.paperWidth = int(kPaperWidth * 254);
        setup.paperHeight = int(kPaperHeight * 254);
        setup.margin = 0;
        setup.resolution = kDpi;
        return setup;
    }
};

PrintProgram& TheProgram()
{
    static PrintProgram* program = new PrintProgram; // kept to the end of the process
    return *program;
}

void BM_PrintPageLoop(benchmark::State& state)
{
    PrintProgram& p = TheProgram();
    const QString file = p.dir.path() + "/loop.pdf";
    // Argument 1: the job orders the drawing for a cutter first, as it does
    // from start-up; 0: without that step.
    p.app->GetPrintJob()->cutterPathOption = int(state.range(0));
    for (auto _ : state) {
        CDC dc;
        dc.CreatePrinterDC(p.Setup(file));
        dc.StartDoc("bench");
        // The job orders the drawing for a cutter before its first page.
        if (p.app->GetPrintJob()->cutterPathOption) {
            const BYTE marker = 64;
            p.doc->OptimizeCutterPath(&marker);
        }
        dc.StartPage();
        p.view->DrawPrintPanel(&dc, 1, 1);
        dc.EndPage();
        dc.EndDoc();
    }
    state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_PrintPageLoop)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The yardstick: the same polylines, scaled into the same square, with the
// pen the program's printer context strokes a cosmetic pen with (one pixel,
// round caps and joins), so that both write the same page.
void BM_PrintQPdfWriter(benchmark::State& state)
{
    PrintProgram& p = TheProgram();
    const QString file = p.dir.path() + "/yardstick.pdf";
    const double side = 7.5 * kDpi;
    const double scale = side / std::max(p.maxX - p.minX, p.maxY - p.minY);
    for (auto _ : state) {
        QPdfWriter writer(file);
        writer.setResolution(kDpi);
        writer.setPageLayout(QPageLayout(
            QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        QPainter painter(&writer);
        painter.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        std::vector<QPointF> points;
        for (const auto& shape : p.shapes) {
            points.clear();
            for (const CPoint3D& q : shape)
                points.emplace_back(
                    0.5 * kDpi + (q.x - p.minX) * scale, 0.5 * kDpi + (p.maxY - q.y) * scale);
            painter.drawPolyline(points.data(), int(points.size()));
        }
        painter.end();
    }
    state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_PrintQPdfWriter)->Unit(benchmark::kMillisecond);

} // namespace
