// Benchmarks of the platform layer's hot paths.
#include "platform/cstring.h"

#include <benchmark/benchmark.h>

static void BM_CStringFormat(benchmark::State& state)
{
    CString s;
    int i = 0;
    for (auto _ : state) {
        s.Format("%d,%0.4f", i, i * 0.5);
        ++i;
        benchmark::DoNotOptimize(s.GetLength());
    }
}
BENCHMARK(BM_CStringFormat);

BENCHMARK_MAIN();
