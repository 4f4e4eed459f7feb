// The cutting order of 100,000 lines beside the yardstick of the walk that
// collects their entry and exit points (the order's own first step). The
// lines lie on a grid, so that many distances are equal and the ties decide
// the order. The order is checked against the step-by-step pull on a part of
// the drawing (the pull is quadratic): same_order is 1 when they agree.
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "geometry/point3d.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int kLines = 100000;
constexpr int kCheckedLines = 20000;

void FillDrawing(CKrdDoc& doc, int lines)
{
    for (int i = 0; i < lines; ++i) {
        CPoint3D points[2] = { CPoint3D(i * 7 % 1000, i * 13 % 997, 0),
            CPoint3D(i * 7 % 1000 + 5, i * 13 % 997 + 3, 0) };
        doc.AddEntity(1, points, 2, "");
    }
}

CKrdDoc& Drawing()
{
    static std::unique_ptr<CKrdDoc> doc = [] {
        auto made = std::make_unique<CKrdDoc>();
        FillDrawing(*made, kLines);
        return made;
    }();
    return *doc;
}

// 1 when the order equals the one pulled entry by entry.
int SameAsStepwise()
{
    CKrdDoc doc;
    FillDrawing(doc, kCheckedLines);
    doc.OptimizeCutterPath();
    std::vector<int> fast;
    for (const CuttingEntry& entry : doc.GetCuttingOrder())
        fast.push_back(entry.id);
    // The same entries in walk order, pulled forward one step at a time.
    doc.ClearCuttingOrder();
    doc.BeginEntityWalk(doc.GetRootGroup(), FALSE, 0, nullptr, FALSE);
    while (CEntity* entity = doc.NextWalkEntity()) {
        CPoint3D points[2];
        int n = 0;
        entity->GetAllPoints(points, &n);
        doc.InsertCuttingEntry(entity->GetID(), points[0], points[1]);
    }
    doc.EndEntityWalk(nullptr);
    for (std::size_t i = 0; doc.PullNearestEntry(i); ++i) { }
    std::vector<int> stepwise;
    for (const CuttingEntry& entry : doc.GetCuttingOrder())
        stepwise.push_back(entry.id);
    return fast == stepwise ? 1 : 0;
}

void BM_CollectCuttingEntries(benchmark::State& state)
{
    CKrdDoc& doc = Drawing();
    std::vector<CuttingEntry> entries;
    for (auto _ : state) {
        entries.clear();
        doc.BeginEntityWalk(doc.GetRootGroup(), FALSE, 0, nullptr, FALSE);
        while (CEntity* entity = doc.NextWalkEntity()) {
            std::vector<CPoint3D> points(std::size_t(entity->GetPointCount()));
            int n = 0;
            entity->GetAllPoints(points.data(), &n);
            CuttingEntry entry;
            entry.start = points.front();
            entry.end = points.back();
            entry.id = entity->GetID();
            entries.push_back(entry);
        }
        doc.EndEntityWalk(nullptr);
        benchmark::DoNotOptimize(entries.data());
    }
    state.counters["entries"] = double(entries.size());
}
BENCHMARK(BM_CollectCuttingEntries)->Unit(benchmark::kMillisecond);

void BM_OptimizeCutterPath(benchmark::State& state)
{
    CKrdDoc& doc = Drawing();
    for (auto _ : state)
        benchmark::DoNotOptimize(doc.OptimizeCutterPath());
    state.counters["entries"] = double(doc.GetCuttingOrder().size());
    if (!std::getenv("CUTTER_NO_CHECK"))
        state.counters["same_order"] = SameAsStepwise();
}
BENCHMARK(BM_OptimizeCutterPath)->Unit(benchmark::kMillisecond);

// The order alone, over the entries the command collected.
void BM_OrderCuttingEntries(benchmark::State& state)
{
    CKrdDoc& doc = Drawing();
    doc.OptimizeCutterPath();
    const std::vector<CuttingEntry> collected = doc.GetCuttingOrder();
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<CuttingEntry> entries = collected;
        state.ResumeTiming();
        OrderCuttingEntriesFast(entries);
        benchmark::DoNotOptimize(entries.data());
    }
}
BENCHMARK(BM_OrderCuttingEntries)->Unit(benchmark::kMillisecond);

} // namespace
