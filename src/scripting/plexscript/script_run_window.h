// The run of a program in the real window: a hidden child of the main frame
// (dialog 4023) that receives the commands of the run (10361 the awaited
// command ended or the run resumes, 10369 it started) and its timer 1 (a
// posted command that never started), and lets Qt have a turn every few
// milliseconds while lines run, so Esc arrives; other input waits.
#pragma once

#include "platform/dialog.h"
#include "scripting/plexscript/script_run_dlg.h"

#include <chrono>
#include <functional>
#include <memory>

class QObject;

namespace plexscript {

class CScriptRunWindow : public CDialog, public CScriptRunDlg {
public:
    explicit CScriptRunWindow(CKrdDoc* document);
    ~CScriptRunWindow() override;

    // Creates the hidden window as a child of `parent`.
    BOOL CreateHidden(CWnd* parent);

    // The application's parameter store and the New command, which live
    // above this layer.
    std::function<void(WORD, const std::string&, bool)> addParameter;
    std::function<void()> freeParameters;
    std::function<void()> newDrawing;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT_PTR id) override;

    void StartCommandTimer() override;
    void KillCommandTimer() override;
    void PostStop() override;
    void PostResume() override;
    void PumpEvents() override;
    void EnsureDrawing() override;
    void AddParameter(WORD id, const std::string& value, bool point) override;
    void FreeParameters() override;
    void SetWaitMode(int mode) override;

private:
    class InputHold;
    class Activation;
    std::unique_ptr<Activation> m_activation;
};

} // namespace plexscript
