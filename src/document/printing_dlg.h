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

protected:
    BOOL OnInitDialog() override;
    // Asks the job to stop (the main frame's cancel request) and closes.
    void OnCancel() override;
};

// Lets waiting events through while no cancel is asked for; FALSE when the
// job is to stop (cancelled, or the program is quitting).
BOOL PumpPrintMessages();
