// The modeless progress window of imports and exports, and the message pump
// that keeps it and the drawing windows' painting alive while a job runs.
#pragma once

#include "platform/dialog.h"

#include <chrono>
#include <memory>

// Whether windows can be shown at all (a widget application runs).
bool CanShowProgress();

class CProgressDlg : public CDialog {
public:
    explicit CProgressDlg(CWnd* parent = nullptr);
    ~CProgressDlg() override;

    // The window from template 4077, modeless; window-modal while it lives,
    // so that no other window takes input.
    BOOL Create();
    // The bar at done / total of a stage that spans `span` percent from
    // `base` percent; 0 when there is no bar control.
    int SetPercent(int done, int total, int span, int base);
    // The percentage the bar shows now.
    int GetPercent() const { return m_percent; }

    // Set by Cancel (the button or Esc); never reset.
    BOOL m_cancelled = FALSE;

protected:
    BOOL OnInitDialog() override;
    void OnCancel() override;

private:
    int m_percent = 0;
};

// Hands the event loop its due while a job runs: at most every few
// milliseconds it delivers painting, timers and what the progress window
// gets; input to other windows and close requests wait (they are dropped, as
// a busy program would). Answers whether the job is to stop.
class CJobPump {
public:
    explicit CJobPump(CProgressDlg* progress);
    ~CJobPump();
    CJobPump(const CJobPump&) = delete;
    CJobPump& operator=(const CJobPump&) = delete;

    // True when the progress window was cancelled.
    bool Step();
    // Runs the loop now, whatever the time since the last step.
    bool StepNow();

private:
    class Filter;
    CProgressDlg* m_progress;
    std::unique_ptr<Filter> m_filter;
    std::chrono::steady_clock::time_point m_last;
};
