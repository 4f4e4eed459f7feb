// The selection's handle frame of a view: the box the selection covers on
// the screen, from which the box handles, the handle snap and the rotate and
// slant handles take their points.
#include "view/krd_view.h"

#include "document/krd_doc.h"

void CKrdView::RecalcHandleFrame()
{
    if (!m_document)
        return;
    CRect frame(0, 0, 0, 0);
    if (!m_document->HasSelection() || !m_document->GetScreenExtents(&frame, TRUE, this, nullptr))
        frame = CRect(0, 0, 0, 0);
    m_handleFrame = frame;
    m_document->RecalcSelectionBox();
}
