// CDocument's run-time class, its path handling and its life cycle.
#include "platform/document.h"

#include "platform/atomic_file.h"
#include "platform/doc_template.h"
#include "platform/resources.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <set>

// Takes a document from new or open through save to close, asking about unsaved changes on the
// way. Closing goes through SaveModified, which on Yes runs DoFileSave, DoSave and OnSaveDocument
// in turn; derived classes supply the reading and writing of the file itself. Frames are reached
// through one shared set of hooks, each tested for null before use. Closed auto-deleted documents
// wait in a shared set until a zero timer deletes them.
IMPLEMENT_DYNAMIC(CDocItem, CObject)
IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

namespace {

constexpr UINT kIdsSaveChanges = 61699;
constexpr UINT kIdsUntitled = 61443;

DocumentViewHooks s_hooks;

// Documents closed and waiting to be deleted from the event loop; one that
// is deleted some other way first leaves the set in its destructor.
std::set<CDocument*>& pendingDeletion()
{
    static std::set<CDocument*> pending;
    return pending;
}

} // namespace

void SetDocumentViewHooks(const DocumentViewHooks& hooks)
{
    s_hooks = hooks;
}

CDocument::~CDocument()
{
    // Takes back a pending deletion, so that the timer set by OnCloseDocument finds no entry and
    // does not delete the document a second time.
    pendingDeletion().erase(this);
    if (!m_viewList.empty() && s_hooks.closeFrames)
        s_hooks.closeFrames(this);
    if (m_pDocTemplate)
        m_pDocTemplate->RemoveDocument(this);
}

void CDocument::AddView(CViewBase* view)
{
    if (view && std::find(m_viewList.begin(), m_viewList.end(), view) == m_viewList.end()) {
        m_viewList.push_back(view);
        // The windows are numbered again once a document shows in more.
        if (s_hooks.updateFrameTitles)
            s_hooks.updateFrameTitles(this);
    }
}

void CDocument::RemoveView(CViewBase* view)
{
    // Frames are titled again only if a view was really removed and another one remains to be
    // numbered.
    const auto removed = std::erase(m_viewList, view);
    if (removed && !m_viewList.empty() && s_hooks.updateFrameTitles)
        s_hooks.updateFrameTitles(this);
}

POSITION CDocument::GetFirstViewPosition() const
{
    return m_viewList.empty() ? nullptr : reinterpret_cast<POSITION>(std::uintptr_t(1));
}

CViewBase* CDocument::GetNextView(POSITION& pos) const
{
    // For a null position the subtraction wraps to the largest value; the null test below returns
    // before that value could be used as an index.
    const std::size_t i = reinterpret_cast<std::uintptr_t>(pos) - 1;
    if (!pos || i >= m_viewList.size()) {
        pos = nullptr;
        return nullptr;
    }
    pos = i + 1 < m_viewList.size() ? reinterpret_cast<POSITION>(std::uintptr_t(i + 2)) : nullptr;
    return m_viewList[i];
}

BOOL CDocument::CanCloseFrame(CFrameWnd* frame)
{
    // A document that stays open in another frame need not be saved now.
    if (s_hooks.shownElsewhere && s_hooks.shownElsewhere(this, frame))
        return TRUE;
    return SaveModified();
}

void CDocument::OnFileClose()
{
    if (!SaveModified())
        return;
    OnCloseDocument();
}

void CDocument::OnCloseDocument()
{
    if (s_hooks.closeFrames)
        s_hooks.closeFrames(this);
    if (!m_bAutoDelete || !QCoreApplication::instance())
        return;
    CDocument* self = this;
    pendingDeletion().insert(self);
    // The lambda holds a bare pointer, so it asks the set first: closing twice starts two timers
    // but leaves one entry, and the first timer to run erases it and deletes the document.
    QTimer::singleShot(0, QCoreApplication::instance(), [self] {
        if (pendingDeletion().erase(self))
            delete self;
    });
}

BOOL CDocument::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    if (CCmdTarget::OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    return m_pDocTemplate && m_pDocTemplate->OnCmdMsg(id, code, extra, handlerInfo);
}

void CDocument::SetPathName(const char* pathName)
{
    m_pathName = pathName;
    const int slash = m_pathName.ReverseFind('/');
    // For "/a/b.x" the last slash is at 2, so the title is "b.x"; a path without a slash becomes
    // the title whole.
    SetTitle(slash < 0 ? m_pathName.GetString() : m_pathName.Mid(slash + 1).GetString());
}

void CDocument::SetTitle(const char* title)
{
    m_title = title;
    if (s_hooks.updateFrameTitles)
        s_hooks.updateFrameTitles(this);
}

BOOL CDocument::OnNewDocument()
{
    m_pathName.Empty();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnOpenDocument(const char* path)
{
    // A failed read returns before the path and the modified flag change; what has happened to the
    // contents by then is up to the override.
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
        // No ends up here: the close goes on and the changes stay unsaved.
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
    // one or one in a folder that takes no new file does: the user names the
    // file again.
    const bool writable = CanReplaceFileAtomically(m_pathName);
    // A null path, like an empty one, makes the base DoSave return FALSE; an override can take it
    // as the sign to ask for a name.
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
