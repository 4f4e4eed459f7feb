// Views as the frames and documents see them, and the document's part that
// needs them.
#include "platform/view_base.h"

#include "platform/document.h"
#include "platform/frame.h"

#include <algorithm>
#include <vector>

// Ties views to their document and their frame. A view joins its document's list in OnCreate and
// leaves it in OnDestroy, or in the destructor if it is still attached then; commands it does not
// take go on to the document. What a document needs of its views' windows, closing them, looking
// for other frames and renewing titles, is handed to it as hooks while this file's statics are
// initialised.
IMPLEMENT_DYNAMIC(CViewBase, CWnd)

namespace {

std::vector<CViewBase*> viewsOf(CDocument* doc)
{
    std::vector<CViewBase*> views;
    for (POSITION pos = doc->GetFirstViewPosition(); pos;)
        views.push_back(doc->GetNextView(pos));
    return views;
}

void closeFrames(CDocument* doc)
{
    // Handles are kept, not pointers: destroying one window may take others with it, so each is
    // looked up again just before its turn. A frame holding two views is listed once, and a view
    // without a frame is destroyed itself.
    std::vector<HWND> frames;
    for (CViewBase* view : viewsOf(doc)) {
        CFrameWnd* frame = view->GetParentFrame();
        CWnd* target = frame ? static_cast<CWnd*>(frame) : view;
        if (std::find(frames.begin(), frames.end(), target->GetSafeHwnd()) == frames.end())
            frames.push_back(target->GetSafeHwnd());
    }
    for (HWND h : frames)
        if (CWnd* wnd = CWnd::FromHandle(h))
            wnd->DestroyWindow();
}

BOOL shownElsewhere(CDocument* doc, CFrameWnd* frame)
{
    for (CViewBase* view : viewsOf(doc))
        if (view->GetParentFrame() != frame)
            return TRUE;
    return FALSE;
}

// A window saved under a new name (Save As) shows that name; the windows of
// a document shown in more than one are numbered 1, 2... in the order of
// their views, and shown as "name:1", "name:2".
void updateFrameTitles(CDocument* doc)
{
    std::vector<HWND> frames;
    for (CViewBase* view : viewsOf(doc))
        if (CFrameWnd* frame = view->GetParentFrame();
            frame && std::find(frames.begin(), frames.end(), frame->GetSafeHwnd()) == frames.end())
            frames.push_back(frame->GetSafeHwnd());
    int number = 0;
    for (HWND h : frames)
        if (auto* frame = dynamic_cast<CFrameWnd*>(CWnd::FromHandle(h))) {
            // With a single frame left the number goes back to 0, which clears one given while
            // there were more.
            frame->m_nWindow = frames.size() > 1 ? ++number : 0;
            frame->OnUpdateFrameTitle(TRUE);
        }
}

const bool s_hooksInstalled = [] {
    SetDocumentViewHooks({ &closeFrames, &shownElsewhere, &updateFrameTitles });
    return true;
}();

} // namespace

void CDocument::UpdateAllViews(CViewBase* sender, LPARAM hint, CObject* hintObject)
{
    // A view's handler may add or remove views: walk a copy.
    for (CViewBase* view : viewsOf(this)) {
        // The list is read again before each call, so a view that an earlier handler removed is
        // only compared by address, not called. Views added during the walk are not told.
        const auto now = viewsOf(this);
        if (view != sender && std::find(now.begin(), now.end(), view) != now.end())
            view->OnUpdate(sender, hint, hintObject);
    }
}

CViewBase::~CViewBase()
{
    // Must be set before DestroyWindow: PostNcDestroy would otherwise delete the object whose
    // destructor is already running.
    m_destroying = true;
    if (m_hWnd)
        DestroyWindow();
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

CFrameWnd* CViewBase::GetParentFrame() const
{
    for (CWnd* w = GetParent(); w; w = w->GetParent())
        if (auto* frame = dynamic_cast<CFrameWnd*>(w))
            return frame;
    return nullptr;
}

void CViewBase::OnInitialUpdate()
{
    OnUpdate(nullptr, 0, nullptr);
}

void CViewBase::OnUpdate(CViewBase*, LPARAM, CObject*)
{
    Invalidate(TRUE);
}

void CViewBase::OnActivateView(BOOL activate, CViewBase* activateView, CViewBase*)
{
    if (activate && activateView == this)
        SetFocus();
}

BOOL CViewBase::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    if (CWnd::OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    return m_pDocument && m_pDocument->OnCmdMsg(id, code, extra, handlerInfo);
}

int CViewBase::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    auto* context = static_cast<CCreateContext*>(cs->lpCreateParams);
    // Joining waits until the base class has succeeded, so a view whose window failed is not
    // listed.
    if (context && context->m_pCurrentDoc) {
        m_pDocument = context->m_pCurrentDoc;
        m_pDocument->AddView(this);
    }
    return 0;
}

void CViewBase::OnDestroy()
{
    if (CFrameWnd* frame = GetParentFrame())
        if (frame->GetActiveView() == this)
            frame->SetActiveView(nullptr, FALSE);
    if (m_pDocument) {
        m_pDocument->RemoveView(this);
        // Cleared so that the destructor does not remove the view a second time.
        m_pDocument = nullptr;
    }
    CWnd::OnDestroy();
}

void CViewBase::PostNcDestroy()
{
    if (!m_destroying)
        delete this;
}
