/*
 * Shows a prompt and takes one answer from the user. OnInitDialog fills in the prompt and limits
 * the field, and DoDataExchange carries the text between the field and m_answer, which GetAnswer
 * returns.
 */
#include "scripting/plexscript/script_input_dlg.h"

#include "context/frame_context.h"
#include "platform/ddx.h"
#include "scripting/plexscript/script_run_dlg.h"

namespace plexscript {

namespace {
constexpr int kPromptText = 6212;
constexpr int kAnswerField = 6211;
} // namespace

CScriptInputDlg::CScriptInputDlg(const std::string& prompt, CWnd* parent)
    : CDialog(IDD, parent)
    , m_prompt(prompt)
{
}

BOOL CScriptInputDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(kPromptText, m_prompt.c_str());
    if (CWnd* field = GetDlgItem(kAnswerField))
        field->SendMessage(EM_LIMITTEXT, kInputAnswerLimit, 0);
    GetFrameContext().CenterWindowOnFrame(this);
    GotoDlgCtrl(GetDlgItem(kAnswerField));
    // FALSE tells the dialog manager that the focus is already set; TRUE would move it to the
    // default control.
    return FALSE;
}

void CScriptInputDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    // DDX_Text works on a CString, so the answer is copied in before the exchange and back after
    // it.
    CString answer(m_answer.c_str());
    DDX_Text(dx, kAnswerField, answer);
    DDV_MaxChars(dx, answer, kInputAnswerLimit);
    m_answer = answer.GetString();
}

} // namespace plexscript
