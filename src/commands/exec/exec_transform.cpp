// The shared transform machinery of the edit executor: the plane point
// transform, the per-entity transform with its arc direction test, and the
// move and scale of the whole selection.
#include "commands/exec/exec_transform_support.h"
#include "commands/exec/krd_cmd_exec.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "document/entity_walker.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "entities/entity_types.h"
#include "entities/group.h"
#include "geometry/arc_points.h"
#include "geometry/handle_transform.h"
#include "geometry/point_arrays.h"
#include "geometry/type_codes.h"
#include "geometry/vector_math.h"

#include <algorithm>
#include <cmath>

namespace exec_transform {

// Yields the second point generated along the arc, one step in from its start, which tells which
// way round the arc runs. Returns false and leaves the witness unwritten when there are fewer than
// two points, when the first two coincide in x and y, or when fewer than two points are generated.
bool ArcWitness(const CPoint3D* points, int count, CPoint3D* witness)
{
    if (count < 2 || SameXY(points[0], points[1]))
        return false;
    // The generator works in place on the vector and its count, so it gets a copy and the caller's
    // defining points stay as they are.
    std::vector<CPoint3D> arc(points, points + count);
    int n = count;
    GenerateCircleArcPoints(arc, &n, kArcSteps);
    if (n < 2)
        return false;
    *witness = arc[1];
    return true;
}

// Regenerates the arc from its transformed points and compares its second point with the
// transformed witness. If either coordinate is off by more than the tolerance, the arc now runs
// the other way round, as it can after a mirror, and exchanging points 1 and 2 turns it back.
void KeepArcOnWitness(CPoint3D* points, int count, const CPoint3D& witness)
{
    CPoint3D regenerated;
    if (count < 3 || !ArcWitness(points, count, &regenerated))
        return;
    if (std::fabs(regenerated.x - witness.x) > kWitnessTolerance
        || std::fabs(regenerated.y - witness.y) > kWitnessTolerance)
        std::swap(points[1], points[2]);
}

bool IsTransformedSelected(const CEntity& entity)
{
    return (entity.GetMark() & kSelectedBit) && entity.GetTypeCode() != kGroupTypeCode;
}

// The first match in walk order, or null when nothing selected qualifies. The loop leaves by break
// rather than by return, so that the walk is closed on both ways out.
CEntity* FirstTransformableSelected(CKrdDoc& document)
{
    CEntity* found = nullptr;
    document.BeginEntityWalk(
        document.GetRootGroup(), FALSE, CKrdDoc::kWalkSkipClosedGroups, nullptr, TRUE);
    while (CEntity* entity = document.NextWalkEntity()) {
        const int type = entity->GetTypeCode();
        if ((entity->GetMark() & kSelectedBit) && type != kDrawItemType && type <= 100
            && type != kUnlistedPolylineType) {
            found = entity;
            break;
        }
    }
    document.EndEntityWalk(nullptr);
    return found;
}

// Copies at most three handles, so the output needs room for three whatever the record's count
// says.
int CopyHandles(const CHandleRecord& handles, CPoint3D* out)
{
    const int n = std::clamp(handles.count, 0, 3);
    std::copy(handles.points, handles.points + n, out);
    return n;
}

bool AnySnapActive()
{
    return !GetAppContext().smartMousePriority.empty();
}

} // namespace exec_transform

using namespace exec_transform;

namespace {

bool IsCircleLike(const CEntity& entity)
{
    switch (entity.GetTypeCode()) {
    case kEllipseType:
    case kBackArcType:
    case kEllipseArcType:
    case kCircleArcType:
    case kFirstDimensionType: // Dimension Angle
        return true;
    case kArrowType:
        return entity.GetLineType() == 3;
    default:
        return false;
    }
}

// An Arrow's arc leaves out its two arrowhead points.
int ArcPointCount(const CEntity& entity, int count)
{
    // An arrow of 5 points gives 3 for its arc. With fewer than 2 points the result is negative,
    // which ArcWitness refuses.
    return entity.GetTypeCode() == kArrowType ? count - 2 : count;
}

// Redraw filter of the selected entities: flag byte "selected", no types.
constexpr BYTE kSelectedFilter[] = { 4, 0 };
constexpr int kOwnColors = 1;

// The reference triple of the handles: one handle gives axes of length 10
// along x and y; two give the direction to handle 1 and the y axis; three
// (and none) are taken as they are.
void ReferenceTriple(const CHandleRecord& handles, CPoint3D a[3])
{
    a[0] = handles.points[0];
    if (handles.count == 1) {
        a[1] = a[0].Offset(10, 0, 0);
        a[2] = a[0].Offset(0, 10, 0);
    } else if (handles.count == 2) {
        a[1] = handles.points[1];
        a[2] = a[0].Offset(0, 10, 0);
    } else {
        a[1] = handles.points[1];
        a[2] = handles.points[2];
    }
}

// The planar distance of two points.
double Distance2D(const CPoint3D& a, const CPoint3D& b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

} // namespace

// Scales, then mirrors, then rotates about the centre, but does not add the centre back: results
// are relative to the origin and the caller places them. Mode 0 flips x, 1 flips y, any other
// value flips nothing; z is untouched. With centre (3,2), scale 2, sine 1 and cosine 0, point
// (5,2) becomes (0,4).
void CKrdCmdExec::TransformPoints2D(CPoint3D* points, int count, CPoint3D centre, double scaleX,
    double scaleY, double sine, double cosine, int mirrorMode)
{
    for (int i = 0; i < count; ++i) {
        double dx = (points[i].x - centre.x) * scaleX;
        double dy = (points[i].y - centre.y) * scaleY;
        if (mirrorMode == 0)
            dx = -dx;
        else if (mirrorMode == 1)
            dy = -dy;
        points[i].x = dx * cosine - dy * sine;
        points[i].y = dx * sine + dy * cosine;
    }
}

// With an id of 0 or more, the entity's points are read into the buffer and the incoming count is
// ignored; a negative id transforms the points already in the buffer. Nothing is written back to
// the document, which is the caller's step. An id that names no entity gives count 0.
void CKrdCmdExec::TransformEntity(int id, std::vector<CPoint3D>& out, int* count, CPoint3D offset,
    CPoint3D centre, double scaleX, double scaleY, double sine, double cosine, int mirrorMode,
    double preRotation)
{
    const CEntity* entity = id >= 0 && m_document ? m_document->GetEntity(id) : nullptr;
    if (id >= 0 && !entity) {
        *count = 0;
        return;
    }
    // A pre-rotation turns the points, flips y and turns them back, which mirrors about a slanted
    // line, so it overrides the mode passed in.
    if (preRotation != 0.0)
        mirrorMode = 1;
    const int n = entity ? std::max<int>(entity->GetPointCount(), 0) : std::max(*count, 0);
    if (entity) {
        // The buffer only grows. When it is reused for a smaller entity, old points remain past
        // the returned count, so callers must go by the count and not by the size.
        out.resize(std::max<std::size_t>(out.size(), std::size_t(n)));
        m_document->GetEntityPoints(id, 0, n, out.data());
    }

    const auto transform = [&](CPoint3D* points, int k) {
        if (preRotation != 0.0)
            RotatePointsAboutOrigin(points, k, preRotation);
        TransformPoints2D(points, k, centre, scaleX, scaleY, sine, cosine, mirrorMode);
        // Turned back before the offset is added, so the offset is applied along the drawing's own
        // axes.
        if (preRotation != 0.0)
            RotatePointsAboutOrigin(points, k, -preRotation);
        for (int i = 0; i < k; ++i) {
            points[i].x += offset.x;
            points[i].y += offset.y;
        }
    };

    CPoint3D witness;
    const bool circle = entity && IsCircleLike(*entity);
    const int arcCount = entity ? ArcPointCount(*entity, n) : 0;
    // The witness must be taken before the points change; it then goes through the same transform
    // and shows where the arc should run.
    const bool hasWitness = circle && ArcWitness(out.data(), arcCount, &witness);
    transform(out.data(), n);
    if (hasWitness && n >= 3) {
        transform(&witness, 1);
        KeepArcOnWitness(out.data(), arcCount, witness);
    }
    *count = n;
}

int CKrdCmdExec::MoveSelection(CPoint3D from, CPoint3D to)
{
    const CPoint3D d(to.x - from.x, to.y - from.y, 0.0);
    if (!m_document)
        return 1;
    // The selection is walked rather than read from the selection list,
    // which names only its first 200 entities.
    std::vector<CEntity*> selected;
    // Entities are gathered first and moved only after the walk is closed, so no move happens in
    // the middle of a walk.
    m_document->BeginEntityWalk(
        m_document->GetRootGroup(), FALSE, CKrdDoc::kWalkSkipClosedGroups, nullptr, TRUE);
    while (CEntity* entity = m_document->NextWalkEntity()) {
        if ((entity->GetMark() & kSelectedBit) && entity->GetTypeCode() != kUnlistedPolylineType)
            selected.push_back(entity);
    }
    m_document->EndEntityWalk(nullptr);

    // While snapping, an entity with an undo copy first takes that copy's points again, so the
    // shift counts from there and does not add to an earlier one.
    const bool snapping = AnySnapActive();
    for (CEntity* entity : selected) {
        // An undo-copy id that names no copy leaves the entity as it is.
        if (snapping && entity->GetUndoCopyID() > 0 && entity->GetUndoCopy())
            entity->CopyPointsFrom(entity->GetUndoCopyID());
        entity->MoveAndRedraw(d, 0);
    }
    m_document->RefreshSelectionHandles();
    if (m_handles) {
        for (int i = 0; i < std::clamp(m_handles->count, 0, 4); ++i) {
            m_handles->points[i].x += d.x;
            m_handles->points[i].y += d.y;
        }
    }
    return 1;
}

// Carries the first handle onto the first point and turns the direction from handle 0 to handle 1
// into that from b0 to b1, so it moves and rotates as well as scales.
int CKrdCmdExec::ScaleSelection(WORD id, const CPoint3D* points, int count)
{
    if (!m_document || !m_handles)
        return 1;
    CPoint3D a[3];
    ReferenceTriple(*m_handles, a);
    a[0].z = 0.0;
    CPoint3D b0 = count > 0 ? points[0] : a[0];
    b0.z = 0.0;
    // With a single point, b1 repeats the handles' own vector: there is no turn, and the distance
    // ratio below is 1.
    const CPoint3D b1 = count >= 2 ? points[1] : b0.Offset(a[1].x - a[0].x, a[1].y - a[0].y, 0);

    const CAppContext& app = GetAppContext();
    double scaleX = 1.0;
    double scaleY = 1.0;
    if (id == 10192) {
        scaleX = app.GetScaleFactorX();
        scaleY = app.GetScaleFactorY();
    } else if (id == 10193) {
        scaleX = scaleY = app.GetZoomFactor();
    } else {
        // Handles 10 apart and points 20 apart give factor 2. Coinciding handles have no length to
        // divide by and keep the size.
        const double reference = Distance2D(a[0], a[1]);
        scaleX = scaleY = reference > 0.0 ? Distance2D(b0, b1) / reference : 1.0;
    }
    double from = 0.0;
    double to = 0.0;
    double turn = 0.0;
    VectorAngle(a[1].x - a[0].x, a[1].y - a[0].y, &from);
    VectorAngle(b1.x - b0.x, b1.y - b0.y, &to);
    AngleDifference(from, to, &turn);
    const double sine = std::sin(turn);
    const double cosine = std::cos(turn);

    std::vector<CPoint3D> buffer;
    std::vector<int> ids;
    m_document->BeginEntityWalk(m_document->GetRootGroup(), FALSE, 0, nullptr, FALSE);
    while (CEntity* entity = m_document->NextWalkEntity()) {
        if (IsTransformedSelected(*entity))
            ids.push_back(entity->GetID());
    }
    m_document->EndEntityWalk(nullptr);
    for (const int entityId : ids) {
        // The views draw where it stood again, with its handles.
        if (CEntity* entity = m_document->GetEntity(entityId))
            entity->InvalidateInViews(nullptr, 0);
        int n = 0;
        // The first handle is the centre and b0 the offset. With a[0] at (0,0), b0 at (5,5),
        // factor 2 and a quarter turn (sine 1), a handle at (10,0) lands on (5,25).
        TransformEntity(entityId, buffer, &n, b0, a[0], scaleX, scaleY, sine, cosine, -1, 0.0);
        m_document->SetEntityPoints(buffer.data(), n, entityId, 0, 0);
        CEntity* entity = m_document->GetEntity(entityId);
        if (!entity)
            continue;
        entity->RecalcExtents(1, 1);
        // A member's new place shifts the middle of its group, so the owner's reference point is
        // renewed after each member; an owner whose id is not above 0 is left out.
        if (CGroup* owner = entity->GetOwnerGroup(); owner && owner->GetID() > 0)
            owner->CenterReferencePoint();
    }

    std::vector<CPoint3D> reference(a, a + 3);
    int n = 3;
    // Id -1 sends the handle triple through the same transform, so the handles stay with the
    // entities. Only those that exist are stored back.
    TransformEntity(-1, reference, &n, b0, a[0], scaleX, scaleY, sine, cosine, -1, 0.0);
    for (int i = 0; i < std::clamp(m_handles->count, 0, 3); ++i)
        m_handles->points[i] = reference[std::size_t(i)];

    m_document->RedrawVisibleEntities(kOwnColors, kSelectedFilter, int(sizeof kSelectedFilter));
    m_document->UpdateViewWindows();
    return 1;
}

// Passes on one point only, so the selection is never turned; without a point the first handle is
// the target and stays in place. The factors come from the application settings for 10192 and
// 10193, and are 1 for other ids.
int CKrdCmdExec::SelectionZoom(WORD id, const CPoint3D* points, int count)
{
    if (!m_document || !m_handles)
        return 1;
    const CPoint3D target = count == 0 ? m_handles->points[0] : points[0];
    m_document->OnSelectionChanged(2, nullptr);
    const int result = ScaleSelection(id, &target, 1);
    m_document->OnSelectionChanged(0x81, nullptr);
    return result;
}

// Chooses between a plain move and a full transform. 10169 with two points moves from the first to
// the second; a single point or a single handle moves the first handle to the first point;
// otherwise the points are merged with the handles and scaled. With no points nothing moves, but
// both selection notices are still sent.
int CKrdCmdExec::SelectionMoveByPoints(WORD id, const CPoint3D* points, int count)
{
    if (!m_document || !m_handles)
        return 1;
    m_document->OnSelectionChanged(2, nullptr);
    int result = 1;
    if (id == 10169 && count >= 2) {
        result = MoveSelection(points[0], points[1]);
    } else if ((count == 1 || m_handles->count == 1) && count >= 1) {
        result = MoveSelection(m_handles->points[0], points[0]);
    } else if (count >= 1) {
        CPoint3D merged[5];
        const int n = PointsThroughHandles(points, count, merged);
        result = ScaleSelection(id, merged, n);
    }
    m_document->OnSelectionChanged(0x81, nullptr);
    return result;
}

int CKrdCmdExec::PointsThroughHandles(const CPoint3D* points, int count, CPoint3D (&out)[5]) const
{
    int n = std::min(count, 3);
    std::copy(points, points + n, out);
    // The transform works on a copy of the handles, as this method must not change the stored
    // ones. Three are copied whatever the count.
    CPoint3D handles[3];
    std::copy(m_handles->points, m_handles->points + 3, handles);
    ComputeHandleTransform({ m_handles->corners, m_handles->count, handles }, out, &n, 1,
        GetAppContext().GetScaleMode());
    // The count is passed by address to the transform, so callers must use the returned value and
    // not the number of points they gave.
    return n;
}
