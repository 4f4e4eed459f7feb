// A dimension text of ten characters measured the way every preview mouse
// move measures it (CKdDim::MeasureText: the advances and the capital H from
// the glyph service, scaled to the text height), beside the yardstick:
// QFontMetricsF::horizontalAdvance of the same text in the same font.
#include "context/app_context.h"
#include "dimension/kd_dim.h"
#include "document/krd_doc.h"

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
    static int argc = 1;
    static char name[] = "bench_render";
    static char* argv[] = { name, nullptr };
    if (QCoreApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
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

} // namespace
