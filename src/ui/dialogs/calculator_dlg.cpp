// The calculator.
#include "ui/dialogs/calculator_dlg.h"

#include "platform/win_app.h"
#include "ui/framework/edit_value.h"
#include "ui/framework/kd_dialog.h"

#include <QObject>
#include <QTimer>
#include <QWidget>

namespace {

// The results it takes: zero and negative values too.
constexpr NumericField kValueField { CCalculatorDlg::IDC_VALUE, -10000000000.0, 10000000000.0,
    kNoWrap, kLengthPrecision, kEditFeetInches };

CCalculatorDlg* g_calculator = nullptr;
// Where the last calculator was closed: its window's top-left corner.
CPoint g_lastCorner(0, 0);

} // namespace

CCalculatorDlg::CCalculatorDlg(CWnd* parent)
    : CDialog(IDD, parent)
{
}

void CCalculatorDlg::DoDataExchange(CDataExchange* dx)
{
    DataExchangeGuard guard;
    CDialog::DoDataExchange(dx);
    ExchangeNumericField(dx, kValueField, m_value);
}

BOOL CCalculatorDlg::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    CRect rect;
    GetWindowRect(&rect);
    MoveWindow(g_lastCorner.x, g_lastCorner.y, rect.Width(), rect.Height());
    return result;
}

void CCalculatorDlg::OnOK()
{
    UpdateData(TRUE);
}

void CCalculatorDlg::OnCancel()
{
    DestroyWindow();
}

BOOL CCalculatorDlg::DestroyWindow()
{
    if (GetSafeHwnd()) {
        CRect rect;
        GetWindowRect(&rect);
        g_lastCorner = rect.TopLeft();
    }
    const BOOL result = CDialog::DestroyWindow();
    if (g_calculator == this) {
        g_calculator = nullptr;
        // Close may come from this window's own button: the object goes once
        // that handler has returned.
        QTimer::singleShot(0, [dialog = this] { delete dialog; });
    }
    return result;
}

void OpenCalculator()
{
    if (g_calculator) {
        g_calculator->ShowWindow(SW_SHOW);
        if (QWidget* widget = g_calculator->GetWidget()) {
            widget->raise();
            widget->activateWindow();
        }
        return;
    }
    CWnd* frame = AfxGetMainWnd();
    auto* calculator = new CCalculatorDlg(frame);
    if (!calculator->Create(CCalculatorDlg::IDD, frame)) {
        delete calculator;
        return;
    }
    g_calculator = calculator;
    calculator->ShowWindow(SW_SHOW);
    // The main window's end takes the calculator with it.
    if (QWidget* frameWidget = frame ? frame->GetWidget() : nullptr)
        QObject::connect(frameWidget, &QObject::destroyed, calculator->GetWidget(), [calculator] {
            if (g_calculator == calculator) {
                g_calculator = nullptr;
                delete calculator;
            }
        });
}

CCalculatorDlg* GetOpenCalculator()
{
    return g_calculator;
}
