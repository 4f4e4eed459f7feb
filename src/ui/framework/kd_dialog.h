// The two bases of the command option ribbons. CKdDialog ribbons dock across
// the top of the main frame's drawing area; CRibbonDialog ribbons float at an
// offset from the active view that is kept in the profile (never over the
// main window's menu bar). Both return the
// focus to the view on Enter and cancel the command on Esc.
#pragma once

#include "commands/dispatch/command_ribbon.h"
#include "platform/dialog.h"

class CDataExchange;

// Docks the current document's ribbon window across the top of the drawing
// area (the main window's MDI area, below its menu bar and tool bars) at its
// full width, keeping its own height, on top of the other windows, and shows
// it. Nothing without a document, a ribbon
// window or a main window. The main window calls it when it moves or is
// resized.
void PositionCommandRibbon();

class CCommandRibbonDialog;
// The window of the active document's command ribbon, when it has one.
CCommandRibbonDialog* GetActiveRibbonWindow();

// The remembered offset of the floating ribbons from the active view's
// top-left client corner ("Ribbon Box" "X" and "Y" in the profile).
CPoint GetRibbonBoxOffset();

// What the two bases share: the document's handle on the ribbon
// (CCommandRibbon) answered by the dialog window.
class CCommandRibbonDialog : public CDialog, public CCommandRibbon {
public:
    // `templateId` is the ribbon's own template (and help id); the window
    // may be made from another one (SetWindowTemplate).
    CCommandRibbonDialog(UINT templateId, WORD command, CWnd* parent);

    UINT GetWindowTemplate() const { return m_windowTemplate; }
    void SetWindowTemplate(UINT templateId) { m_windowTemplate = templateId; }

    BOOL HasRibbonWindow() const override;
    BOOL CreateRibbonWindow() override;
    void CloseRibbonWindow() override;
    void RefreshRibbonWindow() override;
    CRect GetRibbonWindowRect() const override;
    // Runs the data exchange under the main frame's data-exchange guard.
    // Saving is FALSE when a field refused its value (the field shows the
    // previous value again); without a window there is nothing to exchange.
    BOOL ExchangeRibbon(BOOL save) override;

    // Handlers the ribbons share. Select on focus: the whole text of the
    // edit that has the focus. Exchange on leave: the fields are saved at
    // once (a refused value shows its message now). Apply on leave: the
    // running command takes the values at once - read back directly while
    // the document hides the cursor, else through the rubber band of the
    // document's active view, redrawn at its current point with `mode`.
    void SelectFocusedEditText();
    BOOL ExchangeOnLeave() { return ExchangeRibbon(TRUE); }
    void ApplyOnLeave(int mode = 0) { ApplyToRunningCommand(mode); }
    // What apply on leave does, for option windows that are no ribbon.
    static void ApplyToRunningCommand(int mode);

    // The field exchange reports a refused value here, so that the ribbon's
    // exchange fails however its DoDataExchange combines its fields.
    void NoteRefusedValue() { m_valueRefused = true; }

protected:
    // Enter: the focus goes back to the active view; the ribbon stays open.
    void OnOK() override;
    // Esc: the cancel command (10070) goes to the main frame; ending the
    // command closes the ribbon.
    void OnCancel() override;

    // Opens the window at the top-left corner of the drawing area, where
    // the ribbon stays unless its base places it.
    int OnCreate(LPCREATESTRUCT cs) override;

private:
    UINT m_windowTemplate;
    bool m_valueRefused = false;
};

class CKdDialog : public CCommandRibbonDialog {
public:
    CKdDialog(UINT templateId, WORD command, CWnd* parent);

    // The help context of a help request carrying `requested`: with none
    // given, the running command's topic (command + 0x10000) while a
    // document runs a command and the template id is below 10000, else the
    // template's topic (id + 0x20000).
    DWORD GetHelpContext(DWORD requested) const;
    // F1: asks for the help context; FALSE when there is none. The program
    // ships no help viewer, so the context is kept (GetLastHelpContext).
    BOOL OnCommandHelp(DWORD requested);
    DWORD GetLastHelpContext() const { return m_lastHelpContext; }

protected:
    // Docks the ribbon (PositionCommandRibbon), then the standard set-up.
    BOOL OnInitDialog() override;

private:
    DWORD m_lastHelpContext = 0;
};

class CRibbonDialog : public CCommandRibbonDialog {
public:
    CRibbonDialog(UINT templateId, WORD command, CWnd* parent);
    // Closes the window while this class's OnDestroy can still keep the
    // ribbon's place.
    ~CRibbonDialog() override;

protected:
    // Places the ribbon at the remembered offset from the active view.
    BOOL OnInitDialog() override;
    // Keeps the ribbon's offset from the active view in the profile.
    void OnDestroy() override;
};

// One numeric field of a ribbon or dialog: its edit control and how it is
// read (ReadEditValue's range, wrap kind, precision code and parse flags).
struct NumericField {
    int control;
    double minimum;
    double maximum;
    int wrap;
    int precision;
    int parse;
};

// Exchanges one numeric field. Saving reads the edit when `edited` is null or
// set (then clears it); a refused value shows the range message and keeps the
// previous value, clamped, shown again (a ribbon's ExchangeRibbon then fails).
// Loading, and a field not read, writes the value formatted. A control missing
// from the template keeps the value, clamped into its range. FALSE when a
// value was refused.
BOOL ExchangeNumericField(
    CDataExchange* dx, const NumericField& field, double& value, int* edited = nullptr);
BOOL ExchangeNumericField(
    CDataExchange* dx, const NumericField& field, int& value, int* edited = nullptr);

// Holds the main frame's data-exchange guard for as long as it lives; the
// guard's previous state comes back afterwards, so guards may nest.
class DataExchangeGuard {
public:
    DataExchangeGuard();
    ~DataExchangeGuard();
    DataExchangeGuard(const DataExchangeGuard&) = delete;
    DataExchangeGuard& operator=(const DataExchangeGuard&) = delete;

private:
    BOOL m_previous;
};
