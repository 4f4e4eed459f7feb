// Dialog data exchange: DoDataExchange moves values between a dialog's
// members and its controls with the DDX_ functions and checks them with the
// DDV_ functions. A refused value shows its message, puts the focus back in
// the field (an edit with its text selected) and ends the exchange.
#pragma once

#include "platform/cstring.h"
#include "platform/dialog.h"

// String-table ids of the exchange's messages.
constexpr UINT AFX_IDP_PARSE_INT = 0xF110;
constexpr UINT AFX_IDP_PARSE_REAL = 0xF111;
constexpr UINT AFX_IDP_PARSE_INT_RANGE = 0xF112;
constexpr UINT AFX_IDP_PARSE_REAL_RANGE = 0xF113;
constexpr UINT AFX_IDP_PARSE_STRING_SIZE = 0xF114;

class CDataExchange {
public:
    CDataExchange(CDialog* dialog, BOOL saveAndValidate);
    // The controls of another window built from a template (a dialog bar).
    CDataExchange(CWnd* wnd, const DialogTemplate* dialogTemplate, BOOL saveAndValidate);

    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    // The template the controls came from (radio groups are read from it).
    const DialogTemplate* m_pTemplate = nullptr;
    // The control most recently exchanged, which a failed check goes back to.
    int m_idLastControl = 0;
    BOOL m_bEditLastControl = FALSE;

    // The control `id` (null when the dialog has none), remembered as the last.
    CWnd* PrepareCtrl(int id);
    CWnd* PrepareEditCtrl(int id);
    // Ends the exchange: the focus goes back to the last control and
    // UpdateData returns FALSE.
    [[noreturn]] void Fail();
};

// Thrown by CDataExchange::Fail and caught by UpdateData.
struct DataExchangeFailure { };

// "%1", "%2"... of `format` replaced by the arguments.
CString AfxFormatStrings(const char* format, const std::vector<CString>& args);

// Edit texts. Numbers are written plainly ("%d", up to 15 significant digits
// for doubles, 6 for floats); on saving, text that is not a whole number
// shows "Please enter an integer." (or "Please enter a number.").
void DDX_Text(CDataExchange* dx, int id, CString& value);
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, UINT& value);
void DDX_Text(CDataExchange* dx, int id, long& value);
void DDX_Text(CDataExchange* dx, int id, double& value);
void DDX_Text(CDataExchange* dx, int id, float& value);

// Check boxes: BST_ values. A control the window lacks is left out (one
// template can serve several ribbons with fewer controls), as in DDX_Radio.
void DDX_Check(CDataExchange* dx, int id, int& value);
// The radio group that starts at `id` (WS_GROUP) and runs to the next group:
// the index of the checked button, -1 for none.
void DDX_Radio(CDataExchange* dx, int id, int& value);

// List and combo boxes: the selected index, or the selected text (loading
// selects the first item that starts with it; the exact forms need the whole
// text).
void DDX_LBIndex(CDataExchange* dx, int id, int& index);
void DDX_LBString(CDataExchange* dx, int id, CString& value);
void DDX_LBStringExact(CDataExchange* dx, int id, CString& value);
void DDX_CBIndex(CDataExchange* dx, int id, int& index);
void DDX_CBString(CDataExchange* dx, int id, CString& value);
void DDX_CBStringExact(CDataExchange* dx, int id, CString& value);

// Binds `control` to the dialog's control `id` (null when it has none, or
// when that control is of another class).
template <class Control> void DDX_Control(CDataExchange* dx, int id, Control*& control)
{
    control = dynamic_cast<Control*>(dx->m_pDlgWnd->GetDlgItem(id));
}

// Range checks of the value just exchanged, made only when saving. Out of
// range shows "Please enter an integer between %1 and %2." (or "a number"
// for the floating-point forms) with the bounds.
void DDV_MinMaxInt(CDataExchange* dx, int value, int minVal, int maxVal);
void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT minVal, UINT maxVal);
void DDV_MinMaxLong(CDataExchange* dx, long value, long minVal, long maxVal);
void DDV_MinMaxDouble(CDataExchange* dx, const double& value, double minVal, double maxVal);
void DDV_MinMaxFloat(CDataExchange* dx, const float& value, float minVal, float maxVal);
// At most `count` characters.
void DDV_MaxChars(CDataExchange* dx, const CString& value, int count);
