// A Plexscript loop beside the same loop in C++: X = X + I * 0.5 over
// 10,000,000 passes of a FOR loop, run headless. The interpreter keeps each
// line's parsed form, so a pass costs two lines' dispatch and two small
// evaluations; the yardstick is the compiled loop.
#include "platform/resources.h"
#include "scripting/plexscript/script_run_dlg.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kPasses = 10000000;

class Silent : public MessageHandler {
public:
    int ShowMessage(const CString&, const CString&, UINT) override { return IDOK; }
    void Beep(UINT) override { }
};

void BM_NativeLoop(benchmark::State& state)
{
    for (auto _ : state) {
        double x = 0.0;
        for (int i = 1; i <= kPasses; ++i) {
            x = x + i * 0.5;
            benchmark::DoNotOptimize(x);
        }
    }
}
BENCHMARK(BM_NativeLoop)->Unit(benchmark::kMillisecond);

void BM_PlexscriptLoop(benchmark::State& state)
{
    static Silent silent;
    SetMessageHandler(&silent);
    const std::string program
        = "X = 0\nFOR I = 1 TO " + std::to_string(kPasses) + "\nX = X + I * 0.5\nNEXT\n";
    for (auto _ : state) {
        plexscript::CScriptRunDlg run;
        run.LoadProgramBytes(program);
        run.SetRunMode(2);
        run.RunProgram();
        benchmark::DoNotOptimize(run.GetRunMode());
    }
}
BENCHMARK(BM_PlexscriptLoop)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
