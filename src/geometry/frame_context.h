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

    // Auto-save: the setting applies to the current drawing, a period has
    // ended and the save waits for the idle pass, and that pass. Without a
    // main frame nothing is saved automatically.
    virtual BOOL IsAutoSaveActive() const { return FALSE; }
    virtual BOOL IsAutoSavePending() const { return FALSE; }
    virtual void AutoSaveDocuments() {}
    virtual void StartAutoSaveTimer() {}
    // Where the file named by a user-file command (25000 and on) came from;
    // 0 when no such command is running.
    virtual int GetFileCommandSource() const { return 0; }

    // Window state: the main frame is shown (ribbon windows may exist), the
    // program is the active application, a modal box of ours is up, a
    // dialog is inside its initialisation.
    virtual BOOL IsFrameVisible() const { return FALSE; }
    virtual BOOL IsAppActive() const { return FALSE; }
    virtual BOOL IsModal() const { return FALSE; }
    virtual BOOL IsDialogInitialising() const { return FALSE; }
};

// The main frame every layer asks; null restores the plain instance. Not
// owned; must outlive its installation.
void SetFrameContext(CFrameContext* context);
CFrameContext& GetFrameContext();
