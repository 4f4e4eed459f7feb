// CWinApp: the application object as a command target, the last one a
// command reaches, with the main window and the document templates.
#pragma once

#include "platform/cmd_target.h"
#include "platform/document.h"

#include <memory>
#include <vector>

class CDocTemplate;
class CWnd;

class CWinApp : public CCmdTarget {
    DECLARE_DYNAMIC(CWinApp)

public:
    // The newest application object is the one AfxGetApp returns, until it
    // is destroyed.
    CWinApp();
    ~CWinApp() override;

    CWnd* m_pMainWnd = nullptr;

    // Takes the template over; it lives as long as the application.
    void AddDocTemplate(CDocTemplate* docTemplate);
    POSITION GetFirstDocTemplatePosition() const;
    CDocTemplate* GetNextDocTemplate(POSITION& pos) const;

private:
    std::vector<std::unique_ptr<CDocTemplate>> m_templates;
    CWinApp* m_previous = nullptr;
};

// The application object, or null.
CWinApp* AfxGetApp();
// The application's main window, or null.
CWnd* AfxGetMainWnd();
