// The calculator (command 10427): a modeless window in which an expression
// is typed and Compute shows its value, with the program's number
// precision. One at a time; it comes back where it was last closed.
#pragma once

#include "platform/dialog.h"

class CCalculatorDlg : public CDialog {
public:
    static constexpr UINT IDD = 4117;
    static constexpr int IDC_VALUE = 6816;

    explicit CCalculatorDlg(CWnd* parent = nullptr);

    // Keeps the window's place for the next calculator.
    BOOL DestroyWindow() override;

    double m_value = 0.0;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    // Compute: the field is read and shows the value; the window stays.
    void OnOK() override;
    // Close: the window goes, and the calculator with it.
    void OnCancel() override;
};

// Opens the calculator over the main window, or raises the one open.
void OpenCalculator();
// The calculator open now, or null.
CCalculatorDlg* GetOpenCalculator();
