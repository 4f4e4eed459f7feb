// The printing window shown while a print job runs, and the pump that keeps
// the program answering (and the window's Cancel working) between the steps
// of a job.
#pragma once

#include "platform/dialog.h"

class CPrintingDlg : public CDialog {
public:
    // Clears the main frame's cancel request and shows the window modeless at
    // once, over `parent`; while it lives no other window takes input.
    explicit CPrintingDlg(CWnd* parent);
    ~CPrintingDlg() override;

    // The document (6107), printer (6108) and port (6109) lines.
    void SetJobLines(const CString& document, const CString& device, const CString& port);
    // The framed progress line (6113): `percent` of it filled.
    void ShowProgress(int percent);

protected:
    BOOL OnInitDialog() override;
    // Asks the job to stop (the main frame's cancel request) and closes.
    void OnCancel() override;
};

// Asked before each panel when the job pauses between panels (template
// 4158): the text, then "Print Next Panel."; OK goes on, Cancel stops.
class CPrintNextPanelDlg : public CDialog {
public:
    CPrintNextPanelDlg(const CString& text, CWnd* parent);

protected:
    BOOL OnInitDialog() override;

private:
    CString m_text;
};

// The printing window that is up, or null; the main frame's progress goes
// into its framed line.
CPrintingDlg* GetActivePrintingDlg();

// Lets waiting events through while no cancel is asked for; FALSE when the
// job is to stop (cancelled, or the program is quitting).
BOOL PumpPrintMessages();
