// CDocument's run-time class, its path handling and its life cycle.
#include "platform/document.h"

#include "platform/resources.h"

#include <unistd.h>

IMPLEMENT_DYNAMIC(CDocItem, CObject)
IMPLEMENT_DYNAMIC(CDocument, CObject)

namespace {

constexpr UINT kIdsSaveChanges = 61699;
constexpr UINT kIdsUntitled = 61443;

} // namespace

void CDocument::SetPathName(const char* pathName)
{
    m_pathName = pathName;
    const int slash = m_pathName.ReverseFind('/');
    m_title = slash < 0 ? m_pathName : m_pathName.Mid(slash + 1);
}

BOOL CDocument::OnNewDocument()
{
    m_pathName.Empty();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnOpenDocument(const char* path)
{
    if (!ReadDocumentFile(path))
        return FALSE;
    SetPathName(path);
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnSaveDocument(const char* path)
{
    if (!WriteDocumentFile(path))
        return FALSE;
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::SaveModified()
{
    if (!IsModified())
        return TRUE;
    switch (AskSaveChanges()) {
    case IDCANCEL:
        return FALSE;
    case IDYES:
        return DoFileSave();
    default:
        return TRUE;
    }
}

BOOL CDocument::DoSave(const char* path, BOOL replace)
{
    if (!path || !*path || !OnSaveDocument(path))
        return FALSE;
    if (replace)
        SetPathName(path);
    return TRUE;
}

BOOL CDocument::DoFileSave()
{
    // A missing file counts as one that cannot be written, as a read-only
    // one does: the user names the file again.
    const bool writable = !m_pathName.IsEmpty() && access(m_pathName.GetString(), W_OK) == 0;
    return DoSave(writable ? m_pathName.GetString() : nullptr, TRUE);
}

int CDocument::AskSaveChanges() const
{
    CString name = m_pathName;
    if (name.IsEmpty())
        name = m_title;
    if (name.IsEmpty() && !LoadString(kIdsUntitled, name))
        name = "Untitled";
    CString format;
    if (!LoadString(kIdsSaveChanges, format))
        format = "Save changes to %1?";
    format.Replace("%1", name);
    return AfxMessageBox(format.GetString(), MB_YESNOCANCEL);
}

BOOL CDocument::ReadDocumentFile(const char*)
{
    return FALSE;
}

BOOL CDocument::WriteDocumentFile(const char*)
{
    return FALSE;
}
