// The prompt line in the first pane of the status bar, the running
// command's point count beside it, the text a macro program puts there, and
// the progress bar of long work in the status area.
#include "document/krd_doc.h"
#include "frame/main_frame.h"
#include "platform/menu.h"
#include "platform/resources.h"

#include <QApplication>
#include <QProgressBar>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

constexpr WORD kReadyId = 57345;
constexpr WORD kIdleCommand = 10000;
constexpr WORD kNoPromptId = 0xFFFF;
constexpr int kCustomPromptLength = 81;

// The part of a prompt string the line shows: up to its first line break.
CString FirstLine(const CString& text)
{
    const int newline = text.Find('\n');
    return newline >= 0 ? text.Left(newline) : text;
}

} // namespace

void CMainFrame::SetCustomPrompt(const char* text)
{
    m_customPrompt = text ? CString(text).Left(kCustomPromptLength) : CString();
}

CString CMainFrame::GetPromptText() const
{
    return m_statusBar.GetSafeHwnd() ? m_statusBar.GetPaneText(0) : CString();
}

CString CMainFrame::GetPointCountText() const
{
    return m_statusBar.GetSafeHwnd() ? m_statusBar.GetPaneText(1) : CString();
}

void CMainFrame::ShowPrompt(WORD command, const char* text)
{
    // A text given with a command is that command's prompt from now on
    // (a running program's prompt for the points it asks for).
    if (text && command != 0)
        SetCustomPrompt(text);
    const CKrdDoc* doc = GetCurrentDocument();
    if (!doc || !m_showStatusBar || !m_statusBar.GetSafeHwnd())
        return;
    const auto show = [this](const CString& line) {
        m_statusBar.SetPaneText(0, line);
        m_statusBar.UpdateWindow();
    };
    if (text) {
        m_lastPromptId = kNoPromptId;
        show(text);
        return;
    }
    // The count as "%d" would print it, without a formatted print for each
    // prompt (a click shows several).
    char count[16];
    *std::to_chars(count, count + sizeof count - 1, doc->GetInputPointCount()).ptr = '\0';
    m_statusBar.SetPaneText(1, count);

    const auto showReady = [&] {
        m_lastPromptId = kReadyId;
        CString ready;
        if (!LoadString(kReadyId, ready))
            ready = "Ready";
        show(FirstLine(ready));
    };
    if (command == 0 || command == kNoPromptId) {
        showReady();
        return;
    }
    // The prompt proper (command + 10000) first, then the command's own
    // string; "?" stands for the text a macro program set.
    CString prompt;
    WORD id = 0;
    if (command <= 0xFFFF - 10000 && LoadString(command + 10000u, prompt))
        id = WORD(command + 10000);
    else if (LoadString(command, prompt))
        id = command;
    if (id == 0) {
        if (m_lastPromptId != kReadyId)
            showReady();
        return;
    }
    if (m_lastPromptId == id)
        return;
    m_lastPromptId = id;
    show(prompt == "?" ? m_customPrompt : FirstLine(prompt));
}

// A bar button's or a menu item's tip is shown over the prompt, so the
// prompt is not what the line shows any more: the next prompt is shown again
// even when it is the same. When the tip goes, the prompt of the running
// command comes back ("Ready" while none runs).
LRESULT CMainFrame::OnSetMessageString(WPARAM id, LPARAM text)
{
    m_lastPromptId = kNoPromptId;
    const CKrdDoc* doc = GetCurrentDocument();
    if (!doc || text || UINT(id) != AFX_IDS_IDLEMESSAGE)
        return CMDIFrameWnd::WindowProc(WM_SETMESSAGESTRING, id, text);
    const WORD running = doc->GetCurrentCommand();
    ShowPrompt(running == kIdleCommand ? 0 : running, nullptr);
    return 0;
}

// --- Progress in the status area ----------------------------------------------

void CMainFrame::BeginStatusProgress()
{
    if (!m_progressBar)
        return;
    m_progressBar->setValue(0);
    m_progressBar->show();
    m_progressBar->repaint();
}

void CMainFrame::StepStatusProgress(int done, int total, int start, int span)
{
    if (!m_progressBar || total == 0)
        return;
    if (start == -100) {
        m_progressBar->reset();
        return;
    }
    const double fraction = double(done) / double(total) * span / 100.0 + start / 100.0;
    const int percent = int(std::lround(std::clamp(fraction, 0.0, 1.0) * 100.0));
    m_progressBar->setValue(percent);
    // Long work runs without returning to the event loop: paint now.
    m_progressBar->repaint();
}

void CMainFrame::EndStatusProgress()
{
    if (m_progressBar)
        m_progressBar->hide();
}
