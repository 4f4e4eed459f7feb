// CDocument's run-time class and its path handling.
#include "platform/document.h"

IMPLEMENT_DYNAMIC(CDocument, CObject)

void CDocument::SetPathName(const char* pathName)
{
    m_pathName = pathName;
    const int slash = m_pathName.ReverseFind('/');
    m_title = slash < 0 ? m_pathName : m_pathName.Mid(slash + 1);
}
