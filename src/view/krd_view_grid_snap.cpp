// The grid snaps the mouse move and the click run while Snap Grid is in the
// smart mouse list: the point under the cursor onto the grid, or, while the
// selection is dragged, the selection box so that one of its corners ahead
// of the movement sits on a grid point.
#include "document/krd_doc.h"
#include "geometry/vector_math.h"
#include "view/krd_view.h"
#include "view/point_snap.h"

namespace {

// Farther than any corner's snap can move it.
constexpr double kNoCorner = 1000000.0;

} // namespace

int CKrdView::GridSnapPoint(CPoint3D& point)
{
    if (!m_document)
        return 0;
    CPoint3D snapped = point;
    if (!SnapToGrid(*m_document, snapped))
        return 0;
    AcceptSmartMouseSnap(snapped, point);
    point = snapped;
    return 1;
}

int CKrdView::GridSnapMovingSelection(CPoint3D& point)
{
    if (!m_document)
        return 0;
    // The selection box around the cursor, from the offsets of its corners
    // to the reference point that the press kept.
    const double minX = m_selectionBoxOffsets[0];
    const double minY = m_selectionBoxOffsets[1];
    const double maxX = m_selectionBoxOffsets[2];
    const double maxY = m_selectionBoxOffsets[3];
    const CPoint3D corners[4] = {
        CPoint3D(point.x + minX, point.y + minY, point.z),
        CPoint3D(point.x + maxX, point.y + minY, point.z),
        CPoint3D(point.x + maxX, point.y + maxY, point.z),
        CPoint3D(point.x + minX, point.y + maxY, point.z),
    };
    double best = kNoCorner;
    int bestCorner = -1;
    CPoint3D bestSnapped;
    UpdateDragDirection(point);

    int result = 0;
    for (int i = 0; i < 4; ++i) {
        if (IsCornerInDragDirection(i))
            continue;
        CPoint3D snapped = corners[i];
        result = SnapToGrid(*m_document, snapped);
        if (!result)
            continue;
        double dx = 0.0, dy = 0.0, d = 0.0;
        PointDelta2D(snapped, corners[i], &dx, &dy, &d);
        // A later corner wins a tie.
        if (d <= best) {
            best = d;
            bestCorner = i;
            bestSnapped = snapped;
        }
    }
    if (bestCorner >= 0) {
        const CPoint3D cursor = point;
        point.x += bestSnapped.x - corners[bestCorner].x;
        point.y += bestSnapped.y - corners[bestCorner].y;
        AcceptSmartMouseSnap(point, cursor);
        m_dragHorizontal = 0;
        m_dragVertical = 0;
    }
    return result;
}
