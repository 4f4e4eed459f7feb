// The command feedback of the drawing view: the current point kept in every
// view of the drawing, rubber bands, markers and the drawing cursor.
#include "view/krd_view.h"

#include "document/krd_doc.h"

void CKrdView::StorePointInAllViews(CPoint3D point)
{
    if (!m_document) {
        m_currentPoint = point;
        return;
    }
    for (CViewPort* view : m_document->GetViews())
        if (auto* krdView = dynamic_cast<CKrdView*>(view))
            krdView->m_currentPoint = point;
}

void CKrdView::DrawRubberBand(WORD, const CPoint3D&, int)
{
}
void CKrdView::DrawPointMarker(const CPoint3D&)
{
}

void CKrdView::RedrawAllAndFeedback()
{
    RegenerateView();
}

void CKrdView::SetCommandCursor(const CPoint3D&)
{
}
void CKrdView::MoveCursorToPoint(const CPoint3D& point)
{
    StorePointInAllViews(point);
}

void CKrdView::TakeFocus()
{
    if (HasWindow())
        SetFocus();
}

void CKrdView::RedrawEntity(int)
{
    RegenerateView();
}

BOOL CKrdView::IsScreenCursorInWindow() const
{
    return FALSE;
}

void CKrdView::DrawEntityInWindow(CEntity&, BOOL)
{
    RegenerateView();
}

void CKrdView::UpdateRulers()
{
}
