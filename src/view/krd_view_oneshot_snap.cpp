// The one-shot snap of a press: a snap command chosen from the menu or a
// button waits in the document (its pending snap) and is applied to the
// point of the next press, then dropped. The Move variants only move the
// cursor and end the press there; Intersect-2 takes two presses, the first
// of which only records its line.
#include "document/krd_doc.h"
#include "view/krd_view.h"
#include "view/point_snap.h"

namespace {

constexpr WORD kPointMove = 10337;

bool OnlyMovesTheCursor(WORD snap)
{
    switch (snap) {
    case snap_id::kGravityMove:
    case snap_id::kLineSnapMove:
    case snap_id::kIntersect1Move:
    case snap_id::kIntersect2Move:
    case snap_id::kMidpointMove:
    case snap_id::kCenterOfGravityMove:
        return true;
    default:
        return false;
    }
}

} // namespace

CKrdView::OneShotSnap CKrdView::ApplyOneShotSnap(WORD command, CPoint3D& point)
{
    CKrdDoc* doc = m_document;
    const WORD snap = doc->GetPendingSnap();
    CPoint3D snapped = point;
    int found = 0;
    if (snap == 0) {
        // Point Move starts on the nearest key point.
        if (command != kPointMove || doc->GetInputPointCount() != 0)
            return OneShotSnap::None;
        found = SnapGravity(*this, snapped, TRUE);
    } else if (snap == snap_id::kIntersect2 || snap == snap_id::kIntersect2Move) {
        if (doc->GetPickFilterCount() != 1) {
            // The first of the two presses keeps its line and ends here; the
            // snap waits for the second. A press that finds no line to keep
            // is an Intersect-2 that failed.
            if (SnapIntersectionTwoPicks(*this, snapped) && doc->GetPickFilterCount() == 1)
                return OneShotSnap::Stop;
            snapped = point;
        } else {
            found = SnapIntersectionTwoPicks(*this, snapped);
        }
    } else {
        found = RunSnapRoutine(*this, snap, snapped, TRUE);
    }

    if (found) {
        point = snapped;
        MoveCursorToPoint(point);
    }
    doc->SetPendingSnap(0);
    if (OnlyMovesTheCursor(snap))
        return OneShotSnap::Stop;
    return found ? OneShotSnap::Snapped : OneShotSnap::None;
}
