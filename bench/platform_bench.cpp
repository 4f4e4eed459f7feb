// Benchmarks of the platform layer's hot paths.
#include "platform/cstring.h"
#include "platform/profile.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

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

namespace {

// Profile texts just under the 16 MB the profile reader accepts, in the
// shapes that cost the reader most: many keys, many sections, empty lines.
enum class ProfileShape { Keys, Sections, BlankLines };

std::string ProfileText(ProfileShape shape)
{
    constexpr std::size_t kSize = (16u << 20) - 64;
    std::string text;
    text.reserve(kSize);
    if (shape == ProfileShape::Keys)
        text = "[Settings]\n";
    char line[64];
    for (unsigned i = 0;; ++i) {
        int length = 1;
        line[0] = '\n';
        if (shape == ProfileShape::Keys)
            length = std::snprintf(line, sizeof line, "Key%07u=Value\n", i);
        else if (shape == ProfileShape::Sections)
            length = std::snprintf(line, sizeof line, "[S%07u]\nk=v\n", i);
        if (text.size() + std::size_t(length) > kSize)
            break;
        text.append(line, std::size_t(length));
    }
    return text;
}

// Peak resident memory of the whole process so far, in MB: run one shape per
// process (--benchmark_filter) to read it for that shape.
double PeakResidentMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

} // namespace

// Reads one value from a 16 MB profile and changes one, which parses the file
// and writes it whole.
static void BM_ProfileReadWrite16MB(benchmark::State& state)
{
    const std::string path = "/tmp/tessaly-bench-" + std::to_string(getpid()) + ".ini";
    const std::string text = ProfileText(ProfileShape(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        if (FILE* file = std::fopen(path.c_str(), "wb")) {
            std::fwrite(text.data(), 1, text.size(), file);
            std::fclose(file);
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(
            GetPrivateProfileString("Settings", "Key0000001", "", path.c_str()));
        WritePrivateProfileString("Settings", "Key0000002", "Changed", path.c_str());
    }
    std::remove(path.c_str());
    state.counters["file_MB"] = double(text.size()) / (1 << 20);
    state.counters["peak_rss_MB"] = PeakResidentMegabytes();
}
BENCHMARK(BM_ProfileReadWrite16MB)
    ->ArgName("shape")
    ->DenseRange(0, 2)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
