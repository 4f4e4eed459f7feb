// Benchmarks of entity tessellation and offsetting over a drawing-sized mix of
// entity kinds, of offsetting single long closed outlines, and of mapping
// points along a path.
#include "geometry/bezier_arcs.h"
#include "geometry/entity_tessellation.h"
#include "geometry/offset_polyline.h"
#include "geometry/path_mapping.h"
#include "geometry/shape_outlines.h"
#include "geometry/spline_points.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

struct Entity {
    WORD type;
    std::vector<CPoint3D> points;
};

constexpr int kEntities = 100000;

// Defining points of one entity of the kind, placed and sized by i.
Entity MakeEntity(int kind, int i)
{
    const double x = (i % 317) * 7.0, y = (i / 317) * 5.0, s = 10.0 + (i % 13);
    const auto p = [&](double dx, double dy) { return CPoint3D(x + dx * s, y + dy * s, 0); };
    std::vector<CPoint3D> box = { p(0, 1), p(1.6, 0) }, out;
    int n = 0;
    switch (kind) {
    case 0: // a polyline of 12 points
        for (int k = 0; k < 12; ++k)
            out.push_back(p(k * 0.3, std::sin(k + i) * 0.5));
        return { 1, out };
    case 1:
        return { 16, { p(0, 0), p(1, 0) } };
    case 2:
        return { 2, { p(0, 0), p(1.5, 0), p(0, 0.7) } };
    case 3:
        return { 7, { p(0, 0), p(1.5, 0), p(0, 0.7), p(1, 1), p(1, 1), p(1.5, 0), p(0, 0.7) } };
    case 4:
        for (int k = 0; k < 9; ++k)
            out.push_back(p(k * 0.4, std::cos(k * 0.7 + i) * 0.6));
        return { 4, out };
    case 5:
        return { 11, { p(0, 0), p(0.3, 1), p(1.2, 1), p(1.5, 0) } };
    case 6:
        return { 12, { p(0, 0), p(0.3, 1), p(1.2, 0), p(1.5, -1), p(2.5, 0), p(3, 1) } };
    case 7:
        EllipseBezierPoints(p(0, 1), p(0, 0), p(1.6, 0), out, &n);
        out.resize(n);
        return { 35, out };
    case 8:
        GenerateHeartPoints(box.data(), out, &n);
        out.resize(n);
        return { 36, out };
    case 9:
        GenerateFacePoints(box.data(), out, &n);
        out.resize(n);
        return { 37, out };
    case 10:
        GenerateSunPoints(box.data(), out, &n);
        out.resize(n);
        return { 38, out };
    case 11:
        return { 34, { p(0.5, -0.5), p(0, 0), p(1, -0.5), p(0, -1) } };
    case 12:
        return { 39, { p(2, 0), p(2, 1), p(0, 1), p(0, 0), p(2, 0), p(1.8, 0.1) } };
    default:
        return { 26, { p(0, 0), p(1, 0.2), p(0, 0.8) } };
    }
}

const std::vector<Entity>& Drawing()
{
    static const std::vector<Entity> drawing = [] {
        std::vector<Entity> entities;
        entities.reserve(kEntities);
        for (int i = 0; i < kEntities; ++i)
            entities.push_back(MakeEntity(i % 14, i));
        return entities;
    }();
    return drawing;
}

bool IsClosed(const std::vector<CPoint3D>& points, int count)
{
    return count >= 4 && points[0].x == points[count - 1].x && points[0].y == points[count - 1].y;
}

void BM_TessellateEntities(benchmark::State& state)
{
    const std::vector<Entity>& drawing = Drawing();
    std::vector<CPoint3D> work;
    long long outlinePoints = 0;
    for (auto _ : state) {
        for (const Entity& entity : drawing) {
            work.assign(entity.points.begin(), entity.points.end());
            int count = static_cast<int>(entity.points.size());
            outlinePoints += TessellateEntity(entity.type, work, &count, kNoView);
        }
    }
    state.SetItemsProcessed(state.iterations() * kEntities);
    state.counters["outline points"] = benchmark::Counter(
        static_cast<double>(outlinePoints), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TessellateEntities)->Unit(benchmark::kMillisecond);

void BM_TessellateAndOffsetEntities(benchmark::State& state)
{
    const std::vector<Entity>& drawing = Drawing();
    std::vector<CPoint3D> work, offset;
    long long offsetPoints = 0;
    for (auto _ : state) {
        for (const Entity& entity : drawing) {
            work.assign(entity.points.begin(), entity.points.end());
            int count = static_cast<int>(entity.points.size());
            TessellateEntity(entity.type, work, &count, kNoView);
            if (OffsetPolyline(work.data(), count, offset, IsClosed(work, count), 1.5))
                offsetPoints += static_cast<long long>(offset.size());
        }
    }
    state.SetItemsProcessed(state.iterations() * kEntities);
    state.counters["offset points"]
        = benchmark::Counter(static_cast<double>(offsetPoints), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TessellateAndOffsetEntities)->Unit(benchmark::kMillisecond);

// A closed wavy ring of n points, counter-clockwise: radius 100 with 40 waves
// of amplitude 8. Its troughs curve tighter than the offset distance, so the
// inner offset crosses itself at every wave and loses a loop there.
std::vector<CPoint3D> WavyRing(int n)
{
    std::vector<CPoint3D> ring;
    ring.reserve(n);
    for (int i = 0; i < n; ++i) {
        const double a = 6.283185307179586 * i / n;
        const double r = 100.0 + 8.0 * std::sin(40.0 * a);
        ring.emplace_back(r * std::cos(a), r * std::sin(a), 0.0);
    }
    return ring;
}

// Both offsets of the ring, outward and inward by the distance. Time per n
// shows the growth: compare the 4,000 and 16,000 point cases. At 2 each
// trough loses a small loop; at 20 the troughs vanish and the joins between
// runs test long stretches of offset against the ring.
void BM_OffsetClosedOutline(benchmark::State& state, double distance)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<CPoint3D> ring = WavyRing(n);
    std::vector<CPoint3D> outward, inward;
    for (auto _ : state) {
        benchmark::DoNotOptimize(OffsetPolyline(ring.data(), n, outward, 1, -distance));
        benchmark::DoNotOptimize(OffsetPolyline(ring.data(), n, inward, 1, distance));
    }
    state.SetComplexityN(n);
    state.counters["outward points"] = static_cast<double>(outward.size());
    state.counters["inward points"] = static_cast<double>(inward.size());
}
BENCHMARK_CAPTURE(BM_OffsetClosedOutline, at_2, 2.0)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(16000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oAuto);
BENCHMARK_CAPTURE(BM_OffsetClosedOutline, at_20, 20.0)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(16000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oAuto);

// Points mapped along a path: a wavy path of 1,200 points with its length
// table, and 100,000 distances along it spread over its length in an order
// no cache can guess. The yardstick finds the same segments with
// std::lower_bound on the same table; the mapping adds the step over
// repeated points, the interpolation and the offset across the path.
constexpr int kPathPoints = 1200;
constexpr int kMappedPoints = 100000;

struct MappingCase {
    std::vector<CPoint3D> buffer;
    std::vector<double> distances;
};

const MappingCase& Mapping()
{
    static const MappingCase mapping = [] {
        MappingCase m;
        for (int i = 0; i < kPathPoints; ++i)
            m.buffer.emplace_back(i * 0.5, 20.0 * std::sin(i * 0.05), 0.0);
        m.buffer.resize(2 * kPathPoints);
        FillPathLengthTable(m.buffer, 0, kPathPoints, kPlaneLengths);
        const double total = m.buffer.back().x;
        std::uint32_t state = 12345;
        for (int k = 0; k < kMappedPoints; ++k) {
            state = state * 1664525u + 1013904223u;
            m.distances.push_back(total * (state >> 8) / double(1u << 24));
        }
        return m;
    }();
    return mapping;
}

void BM_MapPointsAlongPath(benchmark::State& state)
{
    const MappingCase& m = Mapping();
    for (auto _ : state) {
        double sum = 0.0;
        for (const double s : m.distances) {
            double x = 0.0;
            double y = 0.0;
            MapPointAlongPath(kPathPoints, 0, kPathPoints, m.buffer, s, 1.5, &x, &y, kMapByLength);
            sum += x + y;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kMappedPoints);
}
BENCHMARK(BM_MapPointsAlongPath)->Unit(benchmark::kMillisecond);

void BM_LowerBoundOnTheLengthTable(benchmark::State& state)
{
    const MappingCase& m = Mapping();
    const auto first = m.buffer.begin() + kPathPoints + 1;
    const auto last = m.buffer.end();
    for (auto _ : state) {
        std::ptrdiff_t sum = 0;
        for (const double s : m.distances) {
            sum += std::lower_bound(first, last, s, [](const CPoint3D& l, double value) {
                return l.x < value;
            }) - first;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kMappedPoints);
}
BENCHMARK(BM_LowerBoundOnTheLengthTable)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
