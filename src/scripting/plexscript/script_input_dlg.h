// The question of a running program's INPUT: its prompt above an answer
// field of at most 80 characters, OK and Cancel.
#pragma once

#include "platform/dialog.h"

#include <string>

namespace plexscript {

class CScriptInputDlg : public CDialog {
public:
    enum { IDD = 4060 };
    explicit CScriptInputDlg(const std::string& prompt, CWnd* parent = nullptr);

    const std::string& GetAnswer() const { return m_answer; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    std::string m_prompt;
    std::string m_answer;
};

} // namespace plexscript
