// The run of a Plexscript program or keystroke macro: the application keeps
// the one run window, starts it for the Run Plexscript and Macro Execute
// commands, hands it the commands that concern it, and lets it go at Stop.
#include "app/krd_app.h"
#include "document/krd_doc.h"
#include "platform/messages.h"
#include "scripting/plexscript/script_run_window.h"

#include <QFileInfo>

namespace {

constexpr WORD kCommandStarted = 10369;
constexpr WORD kResumeProgram = 10361;
constexpr WORD kStopProgram = 10125;

} // namespace

BOOL CKrdApp::HasMacroRunWindow() const
{
    return m_scriptRun && m_scriptRun->GetSafeHwnd();
}

void CKrdApp::RunMacroProgramCommand(WORD command)
{
    if (m_scriptRun && !m_scriptRun->RunProgramCommand(std::string(), command))
        m_scriptRun->RaiseError(100);
}

void CKrdApp::PostToMacroRunWindow(WORD command)
{
    if (!HasMacroRunWindow())
        return;
    // A command that started is told at once: its own work may take longer
    // than the second the run waits for it.
    if (command == kCommandStarted) {
        m_scriptRun->OnCommandDone();
        return;
    }
    m_scriptRun->PostMessage(WM_COMMAND, command, 0);
}

BOOL CKrdApp::IsScriptRunning() const
{
    return m_scriptRun && m_scriptRun->GetRunMode() == 2;
}

int CKrdApp::StartProgramRun(CKrdDoc& document, const CString& path, BOOL macro)
{
    (void)macro;
    EndProgramRun();
    // One program at a time: a run still in its lines is not replaced.
    if (m_scriptRun)
        return 0;
    auto run = std::make_unique<plexscript::CScriptRunWindow>(&document);
    run->addParameter = [this](WORD id, const std::string& value, bool point) {
        if (point)
            AddPointParameter(id, value.c_str());
        else
            AddCommandParameter(id, value.c_str());
    };
    run->freeParameters = [this] {
        FreeCommandParameters();
        FreePointParameters();
    };
    run->newDrawing = [this] { OnFileNew(); };
    run->SetProgramFolder(
        QFileInfo(QString::fromUtf8(path.GetString())).absolutePath().toStdString());
    if (!run->CreateHidden(m_pMainWnd)) {
        SetNextCommand(kStopProgram);
        return 0;
    }
    m_scriptRun = std::move(run);
    if (!m_scriptRun->LoadProgram(path.GetString())) {
        SetNextCommand(kStopProgram);
        return 0;
    }
    // A program a client on the bus started is named, so the user sees
    // what runs in the program's name (its CHAIN and RUN are named too).
    if (document.GetTopCommandFlag4000())
        m_scriptRun->SetForAnotherProgram(true);
    m_scriptRun->SetRunMode(2);
    SetNextCommand(kResumeProgram);
    return 1;
}

void CKrdApp::EndProgramRun()
{
    if (!m_scriptRun)
        return;
    // Asked from a turn of the event loop inside the run's own lines: the
    // run ends as on Esc and posts Stop again once it is off the stack.
    if (m_scriptRun->IsRunningLines()) {
        m_scriptRun->RequestEscape();
        return;
    }
    m_scriptRun->EndRun();
    m_scriptRun.reset();
}
