// CKrdView: its answer to the previews' pick, to the document's pick and
// outline measure, and the small snaps the smart mouse runs at moves and
// clicks (the entity edge and centre, the selection handles) with the rule
// that accepts a snapped point.
#include "view/krd_view.h"

#include "context/app_context.h"
#include "document/entity_walker.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "entities/group.h"
#include "geometry/vector_math.h"
#include "view/entity_pick.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Screen rectangles are widened by this much before the edge snap measures.
constexpr int kEdgeSnapMargin = 10;
// The edge snap's tolerance, device units.
constexpr double kEdgeSnapPixels = 8.0;
// The centre snap catches a box centre this near the cursor.
constexpr int kCenterSnapPixels = 5;
// The reference handle and the eight selection handles.
constexpr int kReferenceSnapPixels = 5;
constexpr int kHandleSnapPixels = 4;
constexpr int kSnappedHandles = 8;
// GetHandlePointsWorld is given room for this many points, though only the first eight are tried
// as snaps.
constexpr int kHandlePointCount = 15;
// The pending command of an accepted snap: a click at the snapped point.
constexpr WORD kSnapClickCommand = 1024;

// The test is a square with its border included, not a circle: with 5 pixels, an offset of 4 by 5
// passes although it is more than 6 away.
bool Within(const CPoint& a, const CPoint& b, int pixels)
{
    return std::abs(a.x - b.x) <= pixels && std::abs(a.y - b.y) <= pixels;
}

} // namespace

// Returns 0 when nothing is hit, so an entity with id 0 could not be told from a miss. The leading
// :: reaches the free function; without it the name would find this class's own members.
int CKrdView::PickEntity(const CPoint3D& point, const char* kinds, int flags, double tolerance)
{
    CPoint3D at[3] = { point, point, point };
    int id = -1;
    int segment = -1;
    int extra = 0;
    if (!::PickEntity(this, at, &id, &segment, &extra, flags, tolerance, kinds, -1) || id < 0)
        return 0;
    return id;
}

// The return value is TRUE even when nothing was measured. Callers must look at the distance,
// where -1 stands for no result.
BOOL CKrdView::MeasureEntityOutline(CEntity& entity, const CPoint3D& point, double* distance)
{
    CPoint3D at[3] = { point, point, point };
    double best = -1.0;
    if (!::HitTestEntity(this, entity, 0, at, &best, 0.0, nullptr, nullptr, nullptr))
        best = -1.0;
    *distance = best;
    return TRUE;
}

// The caller's pointers go straight through, so point must be an array of the size the free
// function expects; the other callers here pass three points.
int CKrdView::PickEntityAsDrawn(CPoint3D* point, int* id, int* segment, int* extra, int flags,
    double tolerance, const char* kinds, int onlyId)
{
    return ::PickEntity(this, point, id, segment, extra, flags, tolerance, kinds, onlyId) ? 1 : 0;
}

// Works in two passes: the walk gathers the ids of entities whose widened screen box holds the
// cursor, then their outlines are measured. Leaving the inner block ends the walk and the
// transform reuse before measuring starts.
int CKrdView::SnapToEntityEdge(CPoint3D& point, int apply)
{
    if (!m_document)
        return 0;
    POINT device {};
    if (!WorldToDevicePoints(&point, &device, 1))
        return 0;
    const CPoint at(device.x, device.y);
    std::vector<int> near;
    {
        const CGroup::DeviceTransformReuse reuse;
        CRect around(at.x, at.y, at.x, at.y);
        around.InflateRect(kEdgeSnapMargin, kEdgeSnapMargin);
        CEntityWalker walk(m_document, m_document->GetRootGroup(), FALSE,
            CKrdDoc::kWalkSkipClosedGroups, this,
            m_document->CollectRootCandidates(nullptr, this, around));
        while (CEntity* entity = m_document->NextWalkEntity()) {
            if (entity->IsErased() || !entity->IsPointEditable())
                continue;
            CRect rect(0, 0, 0, 0);
            entity->GetScreenRect(&rect, this, 1);
            // Without the margin a level line, whose box has no height, could never contain the
            // cursor. A box from 100, 50 to 200, 50 becomes 90, 40 to 210, 60, so a cursor at 150,
            // 58 counts.
            rect.InflateRect(kEdgeSnapMargin, kEdgeSnapMargin);
            if (rect.PtInRect(at))
                near.push_back(entity->GetID());
        }
    }
    // The outline is measured in world units, so the pixel tolerance shrinks as the zoom grows: 8
    // pixels at zoom 2 are 4 units. A zoom that is not positive counts as 1.
    const double tolerance = kEdgeSnapPixels / (m_zoom > 0.0 ? m_zoom : 1.0);
    double best = -1.0;
    CPoint3D nearest[3] = { point, point, point };
    for (int id : near) {
        CEntity* entity = m_document->GetEntity(id);
        if (!entity)
            continue;
        ::HitTestEntity(this, *entity, 0, nearest, &best, tolerance, nullptr, nullptr, nullptr);
        // The first entity within tolerance wins, in walk order; a later one is not tried even if
        // it lies nearer.
        if (best >= 0.0 && best <= tolerance)
            break;
    }
    if (best < 0.0 || best > tolerance)
        return 0;
    POINT moved {};
    // The point found is checked once more on the screen and must lie within ten pixels of the
    // cursor on both axes.
    if (!WorldToDevicePoints(nearest, &moved, 1)
        || !Within(CPoint(moved.x, moved.y), at, kEdgeSnapMargin))
        return 0;
    // With apply at 0 the caller only learns whether there is a snap, and its point stays as it
    // was.
    if (apply)
        point = nearest[0];
    return 1;
}

int CKrdView::SnapToEntityCenter(CPoint3D& point)
{
    if (!m_document)
        return 0;
    POINT device {};
    if (!WorldToDevicePoints(&point, &device, 1))
        return 0;
    const CPoint at(device.x, device.y);
    const CGroup::DeviceTransformReuse reuse;
    CEntityWalker walk(m_document, m_document->GetRootGroup(), FALSE,
        CKrdDoc::kWalkSkipClosedGroups, this,
        m_document->CollectRootCandidates(nullptr, this, CRect(at.x, at.y, at.x, at.y)));
    while (CEntity* entity = m_document->NextWalkEntity()) {
        if (entity->IsErased())
            continue;
        CRect rect(0, 0, 0, 0);
        entity->GetScreenRect(&rect, this, 1);
        if (!rect.PtInRect(at))
            continue;
        // A box from 100, 20 to 140, 60 has its centre at 120, 40. A cursor at 124, 43 snaps to
        // it, while one at 126, 40 is 6 pixels off and the walk goes on.
        const CPoint centre((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
        if (Within(centre, at, kCenterSnapPixels))
            return StoreDeviceSnap(CPoint3D(centre.x, centre.y, 0.0), point);
    }
    return 0;
}

int CKrdView::SnapToSelectionHandle(CPoint3D& point)
{
    if (!m_document || !m_document->HasSelection())
        return 0;
    POINT device {};
    if (!WorldToDevicePoints(&point, &device, 1))
        return 0;
    const CPoint at(device.x, device.y);
    std::vector<CPoint3D> candidates;
    // The reference handle goes in first, so it wins where it overlaps one of the eight. Without
    // it the list starts with the frame's handles, and index 0 gets their smaller tolerance.
    const CHandleRecord* handles = m_document->GetHandlePoints();
    if (handles->count > 0)
        candidates.push_back(handles->points[0]);
    CPoint3D frame[kHandlePointCount];
    GetHandlePointsWorld(frame);
    candidates.insert(candidates.end(), frame, frame + kSnappedHandles);
    const bool hasReference = handles->count > 0;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        CPoint3D onDevice;
        WorldToDeviceExact(&candidates[i], &onDevice, 1);
        // Rounding serves the comparison only. The unrounded device point is what gets stored, so
        // the snap does not shift by part of a pixel.
        const CPoint c(int(std::lround(onDevice.x)), int(std::lround(onDevice.y)));
        const int pixels = hasReference && i == 0 ? kReferenceSnapPixels : kHandleSnapPixels;
        if (Within(c, at, pixels))
            return StoreDeviceSnap(onDevice, point);
    }
    return 0;
}

// Returns 1 in every case, so that the snaps can end with this call and report success.
int CKrdView::StoreDeviceSnap(const CPoint3D& device, CPoint3D& point)
{
    DeviceToWorld(&device, &point, 1);
    return 1;
}

int CKrdView::AcceptSmartMouseSnap(const CPoint3D& snapped, const CPoint3D& unsnapped)
{
    double dx = 0.0;
    double dy = 0.0;
    double fromCursor = 0.0;
    double fromCurrent = 0.0;
    PointDelta2D(unsnapped, snapped, &dx, &dy, &fromCursor);
    PointDelta2D(m_currentPoint, snapped, &dx, &dy, &fromCurrent);
    // The snap is taken only if it is no farther from the unsnapped point than from the current
    // one. With distances 2 and 12 it is taken; with 2 and 1 it is dropped and the cursor stays.
    // The function returns 1 either way.
    if (fromCursor <= fromCurrent) {
        m_pendingCommand = kSnapClickCommand;
        GetAppContext().UpdateCursor(kSnapClickCommand, 0);
        m_keyboardClickPoint = snapped;
        MoveCursorToPoint(snapped);
    }
    return 1;
}

// The horizontal flag is asked first and decides alone when both are set. A step of zero counts as
// positive horizontally, giving corners 0 and 3, but not vertically, where it gives 2 and 3. With
// neither flag no corner matches.
int CKrdView::IsCornerInDragDirection(int corner) const
{
    if (m_dragHorizontal) {
        if (m_dragStepX >= 0.0)
            return corner == 0 || corner == 3;
        return corner == 1 || corner == 2;
    }
    if (m_dragVertical) {
        if (m_dragStepY > 0.0)
            return corner == 0 || corner == 1;
        return corner == 2 || corner == 3;
    }
    return 0;
}
