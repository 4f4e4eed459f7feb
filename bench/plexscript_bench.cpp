// A Plexscript loop beside the same loop in C++: X = X + I * 0.5 over
// 10,000,000 passes of a FOR loop, run headless. The interpreter keeps each
// line's parsed form, so a pass costs two lines' dispatch and two small
// evaluations; the yardstick is the compiled loop, and the same loop in Lua
// 5.4 where its library is installed (X a global, as Plexscript's are).
#include "platform/resources.h"
#include "scripting/plexscript/script_run_dlg.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#ifdef TESSALY_HAVE_LUA
extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}
#endif

namespace {

constexpr int kPasses = 10000000;
// X at the end of the loop: the sum of I * 0.5 over the passes (exact in a
// double).
constexpr double kSum = double(kPasses) * double(kPasses + 1) / 4.0;

bool IsTheSum(double x)
{
    return std::fabs(x - kSum) <= kSum * 1e-12;
}

class Silent : public MessageHandler {
public:
    int ShowMessage(const CString&, const CString&, UINT) override { return IDOK; }
    void Beep(UINT) override { }
};

void BM_NativeLoop(benchmark::State& state)
{
    double x = 0.0;
    for (auto _ : state) {
        x = 0.0;
        for (int i = 1; i <= kPasses; ++i) {
            x = x + i * 0.5;
            benchmark::DoNotOptimize(x);
        }
    }
    if (!IsTheSum(x))
        state.SkipWithError("the loop's sum is wrong");
}
BENCHMARK(BM_NativeLoop)->Unit(benchmark::kMillisecond);

void BM_PlexscriptLoop(benchmark::State& state)
{
    static Silent silent;
    SetMessageHandler(&silent);
    // The run forgets its variables when it ends: the program writes X to a
    // file, which is read back.
    const std::filesystem::path out = std::filesystem::temp_directory_path()
        / ("tessaly_plexscript_bench_" + std::to_string(::getpid()) + ".txt");
    const std::string program = "X = 0\nFOR I = 1 TO " + std::to_string(kPasses)
        + "\nX = X + I * 0.5\nNEXT\nOPEN \"O\", 1, \"" + out.string()
        + "\"\nPRINT #1, X\nCLOSE 1\n";
    for (auto _ : state) {
        std::filesystem::remove(out);
        plexscript::CScriptRunDlg run;
        run.LoadProgramBytes(program);
        run.SetRunMode(2);
        run.RunProgram();
        benchmark::DoNotOptimize(run.GetRunMode());
    }
    // A program that stopped early, or never ran, does not look fast.
    std::ifstream written(out);
    std::string text;
    std::getline(written, text);
    written.close();
    std::filesystem::remove(out);
    const double x = text.empty() ? 0.0 : std::strtod(text.c_str(), nullptr);
    if (!IsTheSum(x))
        state.SkipWithError(("X is \"" + text + "\", not the loop's sum").c_str());
}
BENCHMARK(BM_PlexscriptLoop)->Unit(benchmark::kMillisecond)->Iterations(1);

#ifdef TESSALY_HAVE_LUA
void BM_LuaLoop(benchmark::State& state)
{
    const std::string program
        = "X = 0\nfor I = 1, " + std::to_string(kPasses) + " do\nX = X + I * 0.5\nend\n";
    double x = 0.0;
    for (auto _ : state) {
        lua_State* lua = luaL_newstate();
        luaL_openlibs(lua);
        if (luaL_dostring(lua, program.c_str()) != LUA_OK) {
            state.SkipWithError(lua_tostring(lua, -1));
            lua_close(lua);
            break;
        }
        lua_getglobal(lua, "X");
        x = lua_tonumber(lua, -1);
        lua_close(lua);
    }
    if (!IsTheSum(x))
        state.SkipWithError("the loop's sum is wrong");
}
BENCHMARK(BM_LuaLoop)->Unit(benchmark::kMillisecond);
#endif

} // namespace

BENCHMARK_MAIN();
