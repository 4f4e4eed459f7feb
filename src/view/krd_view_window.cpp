// The window side of the drawing view: joining and leaving the drawing,
// the initial update, activation, sizing and the plain paint.
#include "view/krd_view.h"

#include "document/krd_doc.h"
#include "platform/dc.h"
#include "render/drawing_pass.h"

IMPLEMENT_DYNCREATE(CKrdView, CScrollView)

CRect CKrdView::GetClientRect() const
{
    if (!HasWindow())
        return m_clientRect;
    CRect client;
    CWnd::GetClientRect(&client);
    return client;
}

CPoint CKrdView::GetScrollPosition() const
{
    return HasWindow() ? CScrollView::GetScrollPosition() : m_scrollPosition;
}

void CKrdView::UpdateWindow()
{
    if (HasWindow())
        CWnd::UpdateWindow();
}

int CKrdView::OnCreate(LPCREATESTRUCT cs)
{
    if (CScrollView::OnCreate(cs) == -1)
        return -1;
    if (!m_document)
        m_document = dynamic_cast<CKrdDoc*>(CViewBase::GetDocument());
    if (m_document)
        m_document->AddView(this);
    return 0;
}

void CKrdView::OnDestroy()
{
    if (m_document) {
        if (m_document->GetActiveView() == this)
            m_document->SetActiveView(nullptr);
        m_document->RemoveView(this);
    }
    CScrollView::OnDestroy();
}

void CKrdView::OnSize(UINT type, int cx, int cy)
{
    CScrollView::OnSize(type, cx, cy);
    m_clientRect = CRect(0, 0, cx, cy);
}

void CKrdView::OnInitialUpdate()
{
    m_clientRect = GetClientRect();
    ResetCamera();
    CScrollView::OnInitialUpdate();
}

void CKrdView::OnActivateView(BOOL activate, CViewBase* activateView, CViewBase* deactiveView)
{
    if (activate && m_document)
        m_document->SetActiveView(this);
    CScrollView::OnActivateView(activate, activateView, deactiveView);
}
