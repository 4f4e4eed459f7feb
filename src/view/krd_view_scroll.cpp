// Scrolling the drawing view and fitting the paper into it.
#include "view/krd_view.h"

void CKrdView::FitPaperToView(double, double)
{
}

void CKrdView::UpdateScrollSizes()
{
}
