#include "ui/framework/kd_dialog.h"

#include "document/krd_doc.h"
#include "geometry/app_context.h"
#include "geometry/frame_context.h"
#include "geometry/view_port.h"
#include "platform/ddx.h"
#include "platform/dialog_controls.h"
#include "platform/win_app.h"
#include "ui/framework/edit_value.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr WORD kCancelCommand = 10070;

} // namespace

CCommandRibbonDialog::CCommandRibbonDialog(UINT templateId, WORD command, CWnd* parent)
    : CDialog(templateId, parent)
    , CCommandRibbon(command)
    , m_windowTemplate(templateId)
{
}

BOOL CCommandRibbonDialog::HasRibbonWindow() const
{
    return GetSafeHwnd() != nullptr;
}

BOOL CCommandRibbonDialog::CreateRibbonWindow()
{
    if (HasRibbonWindow())
        return TRUE;
    return Create(m_windowTemplate, m_pParentWnd ? m_pParentWnd : AfxGetMainWnd());
}

void CCommandRibbonDialog::CloseRibbonWindow()
{
    if (HasRibbonWindow())
        DestroyWindow();
}

void CCommandRibbonDialog::RefreshRibbonWindow()
{
    if (!HasRibbonWindow())
        return;
    Invalidate();
    UpdateWindow();
}

CRect CCommandRibbonDialog::GetRibbonWindowRect() const
{
    CRect rect(0, 0, 0, 0);
    if (HasRibbonWindow())
        GetWindowRect(&rect);
    return rect;
}

BOOL CCommandRibbonDialog::ExchangeRibbon(BOOL save)
{
    if (!HasRibbonWindow())
        return TRUE;
    return UpdateData(save);
}

void CCommandRibbonDialog::SelectFocusedEditText()
{
    if (auto* edit = dynamic_cast<CEdit*>(CWnd::GetFocus()))
        edit->SetSel(0, -1);
}

void CCommandRibbonDialog::OnOK()
{
    CKrdDoc* document = GetAppContext().GetActiveDocument();
    if (!document)
        return;
    if (CViewPort* view = document->GetActiveView()) {
        view->TakeFocus();
        view->SetFocusLostFlag(0);
    }
}

void CCommandRibbonDialog::OnCancel()
{
    GetFrameContext().PostCommand(kCancelCommand, 0);
}

CKdDialog::CKdDialog(UINT templateId, WORD command, CWnd* parent)
    : CCommandRibbonDialog(templateId, command, parent)
{
}

BOOL CKdDialog::OnInitDialog()
{
    return CDialog::OnInitDialog();
}

CRibbonDialog::CRibbonDialog(UINT templateId, WORD command, CWnd* parent)
    : CCommandRibbonDialog(templateId, command, parent)
{
}

BOOL CRibbonDialog::OnInitDialog()
{
    return CDialog::OnInitDialog();
}

void CRibbonDialog::OnDestroy()
{
    CDialog::OnDestroy();
}

DataExchangeGuard::DataExchangeGuard()
{
    GetFrameContext().SetDialogInitialising(TRUE);
}

DataExchangeGuard::~DataExchangeGuard()
{
    GetFrameContext().SetDialogInitialising(FALSE);
}

BOOL ExchangeNumericField(CDataExchange* dx, const NumericField& field, double& value, int* edited)
{
    CWnd* edit = dx->m_pDlgWnd ? dx->m_pDlgWnd->GetDlgItem(field.control) : nullptr;
    if (!edit) {
        value = std::clamp(value, field.minimum, field.maximum);
        return TRUE;
    }
    if (dx->m_bSaveAndValidate && (!edited || *edited)) {
        if (edited)
            *edited = 0;
        double read = value;
        const int ok = ReadEditValue(edit, field.minimum, field.maximum, &read, value, field.wrap,
            1.0, field.precision, field.parse | kEditWriteBack | kEditMessage);
        value = read;
        return ok ? TRUE : FALSE;
    }
    ReadEditValue(
        edit, field.minimum, field.maximum, nullptr, value, field.wrap, 1.0, field.precision, 0);
    return TRUE;
}

BOOL ExchangeNumericField(CDataExchange* dx, const NumericField& field, int& value, int* edited)
{
    double held = value;
    const BOOL ok = ExchangeNumericField(dx, field, held, edited);
    value = int(std::lround(held));
    return ok;
}
