// The drawing view's message handlers and the services it gives the program.
#include "view/krd_view.h"

void CKrdView::RefreshCommandFeedback()
{
}

void CKrdView::ClearCoordinateLocks()
{
    for (int& lock : m_lock)
        lock = 0;
    TakeFocus();
}
