// Saving and opening a drawing of 100,000 lines (and of 10,000 and
// 1,000,000, for how the times grow), beside the yardstick:
// QDataStream writing the same lines' points to a file and reading them back.
// The drawing file stores every entity's whole attribute record beside its
// points (some 290 bytes a line, six times the points), and a save reaches
// the disk (fsync) before it replaces the old file; the second write
// yardstick does the same through QSaveFile.
// Beside the times, the save
// reports the drawing's own memory (resident memory with and without it) and
// the peak while saving over the same starting point, as a multiple of the
// drawing's: the process's high-water mark is reset (/proc/self/clear_refs)
// once the drawing is built, and freed heap is handed back first
// (malloc_trim) so that memory of earlier runs does not hide either.
#include "document/krd_doc.h"
#include "geometry/point3d.h"

#include <QDataStream>
#include <QFile>
#include <QSaveFile>
#include <QString>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The drawings measured: 100,000 lines, and 10,000 and 1,000,000 for how
// the times grow with the drawing.
void LineCounts(benchmark::internal::Benchmark* bench)
{
    bench->ArgName("lines")->Arg(100000)->Arg(10000)->Arg(1000000);
}

std::string BenchPath()
{
    return "/tmp/tessaly-bench-" + std::to_string(getpid()) + ".tsy";
}

void FillDrawing(CKrdDoc& doc, int lines)
{
    for (int i = 0; i < lines; ++i) {
        CPoint3D points[2]
            = { CPoint3D(i % 1000, i / 1000, 0), CPoint3D(i % 1000 + 5, i / 1000 + 3, 0) };
        doc.AddEntity(1, points, 2, "");
    }
}

// A field of /proc/self/status in MB ("VmRSS", "VmHWM").
double StatusMegabytes(const char* field)
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return 0.0;
    char line[256];
    double kilobytes = 0.0;
    const std::size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, field, length) == 0 && line[length] == ':')
            kilobytes = std::strtod(line + length + 1, nullptr);
    }
    std::fclose(status);
    return kilobytes / 1024.0;
}

void ResetPeakMemory()
{
    if (FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", refs);
        std::fclose(refs);
    }
}

void BM_SaveDrawing(benchmark::State& state)
{
    malloc_trim(0);
    const double before = StatusMegabytes("VmRSS");
    CKrdDoc doc;
    FillDrawing(doc, int(state.range(0)));
    malloc_trim(0);
    const double drawing = StatusMegabytes("VmRSS") - before;
    const std::string path = BenchPath();
    ResetPeakMemory();
    for (auto _ : state) {
        if (!doc.SaveDrawingFile(path.c_str()))
            state.SkipWithError("save failed");
    }
    const double peak = StatusMegabytes("VmHWM") - before;
    state.counters["drawing_MB"] = drawing;
    state.counters["peak_MB"] = peak;
    state.counters["peak_per_drawing"] = drawing > 0 ? peak / drawing : 0.0;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        std::fseek(file, 0, SEEK_END);
        state.counters["file_MB"] = double(std::ftell(file)) / (1024.0 * 1024.0);
        std::fclose(file);
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_SaveDrawing)->Apply(LineCounts)->Unit(benchmark::kMillisecond);

// The opened drawing is let go outside the timing.
void BM_OpenDrawing(benchmark::State& state)
{
    const std::string path = BenchPath();
    const int lines = int(state.range(0));
    {
        CKrdDoc doc;
        FillDrawing(doc, lines);
        doc.SaveDrawingFile(path.c_str());
    }
    for (auto _ : state) {
        auto doc = std::make_unique<CKrdDoc>();
        if (!doc->LoadDrawingFile(path.c_str())) {
            state.SkipWithError("open failed");
            break;
        }
        state.PauseTiming();
        // Every line came back.
        const int count = doc->GetEntityCount();
        doc.reset();
        if (count != lines) {
            state.SkipWithError(("opened " + std::to_string(count) + " entities").c_str());
            break;
        }
        state.ResumeTiming();
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_OpenDrawing)->Apply(LineCounts)->Unit(benchmark::kMillisecond);

// The lines' points, as FillDrawing makes them.
std::vector<double> LinePoints(int lines)
{
    std::vector<double> points;
    points.reserve(std::size_t(lines) * 6);
    for (int i = 0; i < lines; ++i)
        for (double v : { double(i % 1000), double(i / 1000), 0.0, double(i % 1000 + 5),
                 double(i / 1000 + 3), 0.0 })
            points.push_back(v);
    return points;
}

bool WritePoints(const std::string& path, const std::vector<double>& points)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QDataStream out(&file);
    out << quint32(points.size() / 6);
    for (double v : points)
        out << v;
    return out.status() == QDataStream::Ok && file.flush();
}

// Into a temporary beside the file, synced and renamed over it on commit.
bool SavePoints(const std::string& path, const std::vector<double>& points)
{
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    out << quint32(points.size() / 6);
    for (double v : points)
        out << v;
    return out.status() == QDataStream::Ok && file.commit();
}

void BM_YardstickQDataStreamWrite(benchmark::State& state)
{
    const std::vector<double> points = LinePoints(int(state.range(0)));
    const std::string path = BenchPath();
    for (auto _ : state) {
        if (!WritePoints(path, points)) {
            state.SkipWithError("write failed");
            break;
        }
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_YardstickQDataStreamWrite)->Apply(LineCounts)->Unit(benchmark::kMillisecond);

void BM_YardstickQDataStreamSaveFile(benchmark::State& state)
{
    const std::vector<double> points = LinePoints(int(state.range(0)));
    const std::string path = BenchPath();
    for (auto _ : state) {
        if (!SavePoints(path, points)) {
            state.SkipWithError("write failed");
            break;
        }
    }
    QFile file(QString::fromStdString(path));
    if (state.iterations() > 0 && file.size() != qint64(4 + points.size() * sizeof(double)))
        state.SkipWithError("the points were not all written");
    std::remove(path.c_str());
}
BENCHMARK(BM_YardstickQDataStreamSaveFile)->Apply(LineCounts)->Unit(benchmark::kMillisecond);

void BM_YardstickQDataStreamRead(benchmark::State& state)
{
    const std::vector<double> points = LinePoints(int(state.range(0)));
    const std::string path = BenchPath();
    WritePoints(path, points);
    std::vector<double> read;
    for (auto _ : state) {
        QFile file(QString::fromStdString(path));
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("open failed");
            break;
        }
        QDataStream in(&file);
        quint32 lines = 0;
        in >> lines;
        read.assign(std::size_t(lines) * 6, 0.0);
        for (double& v : read)
            in >> v;
        if (in.status() != QDataStream::Ok) {
            state.SkipWithError("read failed");
            break;
        }
    }
    if (state.iterations() > 0 && read != points)
        state.SkipWithError("the points did not come back");
    std::remove(path.c_str());
}
BENCHMARK(BM_YardstickQDataStreamRead)->Apply(LineCounts)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
