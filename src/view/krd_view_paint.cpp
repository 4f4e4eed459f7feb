// Painting the drawing view.
#include "view/krd_view.h"

void CKrdView::RegenerateView()
{
    if (HasWindow())
        Invalidate(FALSE);
}

void CKrdView::InvalidateDrawingRect(const CRect& rect)
{
    if (HasWindow())
        InvalidateRect(&rect, FALSE);
}
