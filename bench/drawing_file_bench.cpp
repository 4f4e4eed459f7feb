// Saving and opening a drawing of 100,000 lines; the peak resident memory of
// the process is reported beside the times.
#include "document/krd_doc.h"
#include "geometry/point3d.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int kLines = 100000;

std::string BenchPath()
{
    return "/tmp/tessaly-bench-" + std::to_string(getpid()) + ".tsy";
}

void FillDrawing(CKrdDoc& doc)
{
    for (int i = 0; i < kLines; ++i) {
        CPoint3D points[2]
            = { CPoint3D(i % 1000, i / 1000, 0), CPoint3D(i % 1000 + 5, i / 1000 + 3, 0) };
        doc.AddEntity(1, points, 2, "");
    }
}

void ReportPeakMemory(benchmark::State& state)
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MB"] = double(usage.ru_maxrss) / 1024.0;
}

void BM_SaveDrawing(benchmark::State& state)
{
    CKrdDoc doc;
    FillDrawing(doc);
    const std::string path = BenchPath();
    for (auto _ : state) {
        if (!doc.SaveDrawingFile(path.c_str()))
            state.SkipWithError("save failed");
    }
    ReportPeakMemory(state);
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        std::fseek(file, 0, SEEK_END);
        state.counters["file_MB"] = double(std::ftell(file)) / (1024.0 * 1024.0);
        std::fclose(file);
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_SaveDrawing)->Unit(benchmark::kMillisecond);

void BM_OpenDrawing(benchmark::State& state)
{
    const std::string path = BenchPath();
    {
        CKrdDoc doc;
        FillDrawing(doc);
        doc.SaveDrawingFile(path.c_str());
    }
    for (auto _ : state) {
        CKrdDoc doc;
        if (!doc.LoadDrawingFile(path.c_str()))
            state.SkipWithError("open failed");
    }
    ReportPeakMemory(state);
    std::remove(path.c_str());
}
BENCHMARK(BM_OpenDrawing)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
