/*
 * Both helpers build a new application context, message recorder and run for each call, so no
 * variable or error carries over, and they copy the results out before those objects are
 * destroyed.
 */
#include "script_support.h"

namespace script_test {

Evaluation Evaluate(const std::string& text, int mode)
{
    TestAppContext app;
    MessageRecorder recorder;
    plexscript::CScriptRunDlg run;
    Evaluation result;
    result.kind = run.EvaluateExpression(text, result.number, result.text, mode);
    result.error = run.GetLastRaisedError();
    return result;
}

RunResult RunSource(const std::string& source)
{
    TestAppContext app;
    RecordingFrame frame;
    MessageRecorder recorder;
    plexscript::CScriptRunDlg run;
    RunResult result;
    // A program that loops by mistake fails its test instead of hanging it.
    run.SetLineBudget(1000000);
    result.loaded = run.LoadProgramBytes(source);
    if (result.loaded) {
        run.SetRunMode(2);
        run.RunProgram();
    }
    // Reached after a failed load too, so its messages and error are still returned.
    result.printed = frame.prompts;
    result.messages = recorder.handler.requests();
    result.error = run.GetLastRaisedError();
    return result;
}

} // namespace script_test
