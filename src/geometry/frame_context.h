#pragma once

// What the main frame answers: the prompt line, the tool boxes and their
// sticky tools, the command gate's last routed command. Lower layers ask
// through GetFrameContext(); the plain instance answers as a program that
// has no main window (headless runs, tests of the lower layers): no prompt,
// no tool boxes, nothing sticky.

#include "platform/types.h"

class CFrameContext {
public:
    CFrameContext() = default;
    CFrameContext(const CFrameContext&) = delete;
    CFrameContext& operator=(const CFrameContext&) = delete;
    virtual ~CFrameContext() = default;

    // Prompt line: the prompt of a command, or a text when one is given.
    virtual void ShowPrompt(WORD command, const char* text) { (void)command, (void)text; }

    // Tool boxes. A tool is sticky after a double click on its button in the
    // command bar or in a hot tool bar; the sticky command restarts when the
    // running one ends.
    virtual BOOL IsCmdBarSticky() const { return FALSE; }
    virtual BOOL IsHotToolBarSticky() const { return FALSE; }
    virtual WORD GetStickyCommand() const { return 0; }
    virtual void SetStickyCommand(WORD command) { (void)command; }
    virtual void PressToolboxButton(WORD command) { (void)command; }
    virtual void ReleasePressedToolboxButton(int which) { (void)which; }

    // The source code of the command routed last (the high word of its
    // command message): 1 accelerator, 2 bar button or follow-up, 4 macro
    // program, 8 sticky restart, 0x20 typed command line, 0x80 automation.
    virtual int GetLastCommandCode() const { return 0; }
    // Posts a command message to the main frame (code in the high word).
    virtual void PostCommand(WORD command, int code) { (void)command, (void)code; }

    // The frame's own hook after the selection changed.
    virtual void OnSelectionChanged() {}

    // Window state: the main frame is shown (ribbon windows may exist), the
    // program is the active application, a modal box of ours is up, a
    // dialog is inside its initialisation.
    virtual BOOL IsFrameVisible() const { return FALSE; }
    virtual BOOL IsAppActive() const { return FALSE; }
    virtual BOOL IsModal() const { return FALSE; }
    virtual BOOL IsDialogInitialising() const { return FALSE; }

    // The drawing pass. While a redraw runs, the frame's redraw accelerator
    // table stands in for its own and the frame holds the focus; FALSE puts
    // back the table and the focus. A pass asked to clears the frame's
    // redraw flag instead. The progress bar of a print pass covers
    // done / total x span + start percent of its width.
    virtual void UseRedrawAccelerators(BOOL redraw) { (void)redraw; }
    virtual void ClearRedrawFlag() { }
    virtual void ShowProgress(int done, int total, int startPercent, int span)
    {
        (void)done, (void)total, (void)startPercent, (void)span;
    }
};

// The main frame every layer asks; null restores the plain instance. Not
// owned; must outlive its installation.
void SetFrameContext(CFrameContext* context);
CFrameContext& GetFrameContext();
