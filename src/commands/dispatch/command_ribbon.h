// The option ribbon of a running command: the small modeless window that
// shows the command's values while it collects points. The ribbons of the
// single commands derive from this; the document owns the running one
// (CKrdDoc::GetCommandRibbon).
#pragma once

#include "platform/types.h"

class CCommandRibbon {
public:
    explicit CCommandRibbon(WORD command)
        : m_command(command)
    {
    }
    CCommandRibbon(const CCommandRibbon&) = delete;
    CCommandRibbon& operator=(const CCommandRibbon&) = delete;
    virtual ~CCommandRibbon() = default;

    // The command the ribbon was opened for.
    WORD GetCommand() const { return m_command; }

    // A ribbon may exist without its window (a hidden automation run, a
    // program whose main window is not shown); without one there is
    // nothing to read, place or close.
    virtual BOOL HasWindow() const { return FALSE; }
    virtual void DestroyWindow() { }
    // Repaints the window at once.
    virtual void RefreshWindow() { }
    // The window's rectangle in screen coordinates.
    virtual CRect GetWindowRect() const { return CRect(0, 0, 0, 0); }

private:
    WORD m_command;
};
