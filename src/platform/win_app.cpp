// The application object.
#include "platform/win_app.h"

#include "platform/doc_template.h"

// Keeps the current application object, each new one remembering its predecessor so that its
// destructor can bring it back, and owns the document templates, which callers walk by position.
IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

namespace {

CWinApp* s_app = nullptr;

} // namespace

CWinApp::CWinApp()
    : m_previous(s_app)
{
    s_app = this;
}

CWinApp::~CWinApp()
{
    if (s_app == this)
        s_app = m_previous;
}

void CWinApp::AddDocTemplate(CDocTemplate* docTemplate)
{
    if (docTemplate)
        m_templates.emplace_back(docTemplate);
}

POSITION CWinApp::GetFirstDocTemplatePosition() const
{
    return m_templates.empty() ? nullptr : reinterpret_cast<POSITION>(std::uintptr_t(1));
}

CDocTemplate* CWinApp::GetNextDocTemplate(POSITION& pos) const
{
    // A position is the index plus one, leaving null for the end: two templates give 1, 2, null. A
    // null position wraps to a huge index and is refused below.
    const std::size_t i = reinterpret_cast<std::uintptr_t>(pos) - 1;
    if (!pos || i >= m_templates.size()) {
        pos = nullptr;
        return nullptr;
    }
    pos = i + 1 < m_templates.size() ? reinterpret_cast<POSITION>(std::uintptr_t(i + 2)) : nullptr;
    return m_templates[i].get();
}

CWinApp* AfxGetApp()
{
    return s_app;
}

CWnd* AfxGetMainWnd()
{
    return s_app ? s_app->m_pMainWnd : nullptr;
}
