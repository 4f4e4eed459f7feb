// The two bases of the command option ribbons. CKdDialog ribbons dock across
// the top of the main frame's client area; CRibbonDialog ribbons float at an
// offset from the active view that is kept in the profile. Both return the
// focus to the view on Enter and cancel the command on Esc.
#pragma once

#include "commands/dispatch/command_ribbon.h"
#include "platform/dialog.h"

class CDataExchange;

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
    BOOL ExchangeRibbon(BOOL save) override;

    // Selects the whole text of the edit that has the focus.
    void SelectFocusedEditText();

protected:
    // Enter: the focus goes back to the active view; the ribbon stays open.
    void OnOK() override;
    // Esc: the cancel command (10070) goes to the main frame; ending the
    // command closes the ribbon.
    void OnCancel() override;

private:
    UINT m_windowTemplate;
};

class CKdDialog : public CCommandRibbonDialog {
public:
    CKdDialog(UINT templateId, WORD command, CWnd* parent);

protected:
    BOOL OnInitDialog() override;
};

class CRibbonDialog : public CCommandRibbonDialog {
public:
    CRibbonDialog(UINT templateId, WORD command, CWnd* parent);

protected:
    BOOL OnInitDialog() override;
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
// previous value, clamped, shown again. Loading, and a field not read, writes
// the value formatted. A control missing from the template keeps the value,
// clamped into its range. FALSE when a value was refused.
BOOL ExchangeNumericField(
    CDataExchange* dx, const NumericField& field, double& value, int* edited = nullptr);
BOOL ExchangeNumericField(
    CDataExchange* dx, const NumericField& field, int& value, int* edited = nullptr);

// Holds the main frame's data-exchange guard for as long as it lives.
class DataExchangeGuard {
public:
    DataExchangeGuard();
    ~DataExchangeGuard();
    DataExchangeGuard(const DataExchangeGuard&) = delete;
    DataExchangeGuard& operator=(const DataExchangeGuard&) = delete;
};
