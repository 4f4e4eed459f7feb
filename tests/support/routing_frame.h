// A bare main window for tests that need the main frame only as the gate of
// menu commands: it routes WM_COMMAND like the program's frame and answers
// the source code of the command it routes, and posts commands to itself.
#pragma once

#include "context/frame_context.h"
#include "platform/mdi.h"
#include "platform/messages.h"

namespace test_support {

class RoutingFrame : public CMDIFrameWnd, public CFrameContext {
public:
    int GetLastCommandCode() const override { return m_code; }
    void PostCommand(WORD command, int code) override
    {
        PostMessage(WM_COMMAND, MAKEWPARAM(command, WORD(code)), 0);
    }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        const int previous = m_code;
        m_code = HIWORD(DWORD(wParam));
        const BOOL handled = CMDIFrameWnd::OnCommand(wParam, lParam);
        m_code = previous;
        return handled;
    }

private:
    int m_code = 0;
};

} // namespace test_support
