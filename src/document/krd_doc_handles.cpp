// CKrdDoc: the snap-mode switches and the selection handles in the views.
#include "document/krd_doc.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "document/entity_walker.h"
#include "entities/group.h"

namespace {

// The margin of a handle frame, and the more a dragged one needs.
constexpr int kHandleMargin = 6;
constexpr int kDraggedHandleMargin = 15;

} // namespace

void CKrdDoc::LoadSnapModes()
{
    m_snapModes.fill(0);
    // Clear stands for an emptied smart-mouse list; the list itself belongs
    // to the application.
    if (m_snapModesCleared)
        return;
    for (int command : GetAppContext().smartMousePriority)
        m_snapModes[std::size_t(SnapCommandToIndex(command))] = 1;
}

int CKrdDoc::GetSnapMode(int slot) const
{
    return slot >= 0 && slot < kSnapModes ? m_snapModes[std::size_t(slot)] : 0;
}

void CKrdDoc::InvalidateHandleFrames(BOOL repaint)
{
    for (CViewPort* each : GetViews()) {
        CViewPort& view = ViewPortOf(each);
        CRect frame = view.GetHandleFrame();
        // The empty frame a view keeps when nothing is selected holds no
        // handles; drawing its margin again at the origin would show nothing.
        if (!frame.IsRectNull() || HasSelection()) {
            frame.InflateRect(kHandleMargin, kHandleMargin);
            if (repaint && view.TakeHandleDragged())
                frame.InflateRect(kDraggedHandleMargin, kDraggedHandleMargin);
            // The frame is in scrolled device units, the invalid area in
            // client units.
            const CPoint scroll = view.GetScrollPosition();
            frame.OffsetRect(-scroll.x, -scroll.y);
            view.InvalidateDrawingRect(frame);
        }
        if (repaint)
            view.UpdateWindow();
    }
}

void CKrdDoc::RecalcViewHandles()
{
    for (CViewPort* view : GetViews())
        ViewPortOf(view).RecalcHandleFrame();
}

void CKrdDoc::RecalcSelectedExtents()
{
    std::vector<CEntity*> marked;
    if (CollectMarkedRootMembers(marked, false, true)) {
        // No groups among them.
        for (CEntity* entity : marked)
            entity->RecalcExtents(1, 0);
        return;
    }
    CEntityWalker walk(this, m_rootGroup.get(), FALSE, kWalkSkipClosedGroups, nullptr);
    while (CEntity* entity = NextSelectedWalkEntity()) {
        entity->RecalcExtents(1, 0);
        if (!entity->IsKindOf(RUNTIME_CLASS(CGroup)))
            continue;
        CPoint3D low;
        CPoint3D high;
        entity->GetExtents(low, high);
        CPoint3D centre = entity->GetReferencePoint();
        centre.x = (low.x + high.x) / 2.0;
        centre.y = (low.y + high.y) / 2.0;
        centre.z = (low.z + high.z) / 2.0;
        entity->SetReferencePoint(centre);
    }
}

void CKrdDoc::RefreshSelectionHandles(BOOL extentsCurrent)
{
    m_updatingViews = 1;
    InvalidateHandleFrames(FALSE);
    if (!extentsCurrent)
        RecalcSelectedExtents();
    RecalcViewHandles();
    InvalidateHandleFrames(TRUE);
    m_updatingViews = 0;
}
