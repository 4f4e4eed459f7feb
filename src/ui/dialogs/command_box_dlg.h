// The typed-command box (command 10159): a one-line box over the main tool
// bar where the user types a command line. Its list holds the last twenty
// lines typed, newest first, and it opens with the newest selected so that
// Enter repeats it.
#pragma once

#include "platform/cstring.h"
#include "platform/dialog.h"

#include <vector>

class CDataExchange;
class CKrdDoc;

class CCommandBoxDlg : public CDialog {
public:
    static constexpr UINT IDD = 4008;
    static constexpr int IDC_COMMAND = 3408;
    // The most lines the history keeps, and the most characters a line has.
    static constexpr int kHistoryLines = 20;
    static constexpr int kMostChars = 256;

    explicit CCommandBoxDlg(CWnd* parent = nullptr);

    CString m_text; // combo 3408

    // Enters m_text into the history: a line already held (compared without
    // regard to case) moves to the newest place as now written; a new line
    // is appended, and with twenty held the oldest goes.
    void AddToHistory();
    // Fills the combo's list from the history, newest first, and shows the
    // newest line with all of it selected.
    void FillHistory();

    // The history the box works on, oldest first: the main frame's, or none.
    static std::vector<CString>* History();
    // Enters `line` into `history` as AddToHistory does.
    static void EnterLine(std::vector<CString>& history, const CString& line);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    // An empty line is Cancel; otherwise it enters the history.
    void OnOK() override;

private:
    void PlaceOverToolBar();
};

// Command 10159: runs the box modally with the main frame marked modal; a
// line confirmed with OK runs through the typed-command interpreter. The
// box's result.
int RunCommandBoxCommand(CKrdDoc& document);
