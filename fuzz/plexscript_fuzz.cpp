// Arbitrary bytes as a Plexscript program: loaded and run headless, every
// program must end (a line budget stops loops) without a crash, whatever
// its statements, expressions and labels. WINDOW and the other output
// statements build their windows as in the program, on Qt's off-screen
// platform.
#include "platform/resources.h"
#include "scripting/plexscript/script_run_dlg.h"

#include <QApplication>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// Messages and beeps go nowhere: the harness shows nothing.
class Silent : public MessageHandler {
public:
    int ShowMessage(const CString&, const CString&, UINT) override { return IDOK; }
    void Beep(UINT) override { }
};

// Starts no program the input names, and waits for no key: ANYKEY reads a
// space at once, as when the wait is interrupted.
class FuzzRun : public plexscript::CScriptRunDlg {
protected:
    bool StartExecutable(const std::string&) override { return false; }
    int WaitForAnyKey() override { return 32; }
};

constexpr long long kLineBudget = 20000;

// The program always runs with an application object; so does the harness.
void EnsureApplication()
{
    if (QCoreApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_plexscript";
    static char* argv[] = { name, nullptr };
    static QApplication application(argc, argv);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    EnsureApplication();
    static Silent silent;
    SetMessageHandler(&silent);
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    FuzzRun run;
    run.SetLineBudget(kLineBudget);
    // Compiled programs are read too, with a key of the harness's own.
    run.SetCompiledScheme(0x5A, 7);
    if (run.LoadProgramBytes(bytes)) {
        run.SetRunMode(2);
        run.RunProgram();
    }
    return 0;
}
