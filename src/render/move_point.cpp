// Move Point: the dragged point's rules per shape and the command's end.
#include "render/move_point.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/entity.h"
#include "geometry/point_arrays.h"
#include "geometry/polygon_tests.h"
#include "geometry/type_codes.h"
#include "geometry/vector_math.h"
#include "render/render_view.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr double kTwoPi = 6.2831853071796;
constexpr double kPi = 3.1415926535898;
// In radians: a base line this close to 0 or kPi counts as level and is not turned.
constexpr double kAxisTolerance = 0.0001;

std::vector<CPoint3D> PointsOf(const CEntity* entity)
{
    // A negative point count is taken as an empty entity.
    std::vector<CPoint3D> points(
        static_cast<std::size_t>(std::max<int>(entity->GetPointCount(), 0)));
    // Starts at 0, so an entity that reports nothing yields an empty list. The clamp below keeps
    // the reported count within the buffer.
    int count = 0;
    if (!points.empty())
        entity->GetAllPoints(points.data(), &count);
    points.resize(static_cast<std::size_t>(std::clamp(count, 0, int(points.size()))));
    return points;
}

void SetPoint(CEntity* entity, int index, const CPoint3D& p)
{
    entity->SetPoints(&p, 1, index);
}

double Angle(double dx, double dy)
{
    double angle = 0.0;
    VectorAngle(dx, dy, &angle);
    return angle;
}

void Rotate(CPoint3D* points, int count, double angle, const CPoint3D& centre)
{
    RotatePointsXY(points, count, angle, centre);
}

void ConstrainMoonPoint(CViewPort* view, std::vector<CPoint3D>& p, CPoint3D& target, int index)
{
    // Only points 0 and 2 are restricted; for the others the target passes unchanged.
    if (p.size() < 4 || (index != 0 && index != 2))
        return;
    // The target travels as a fifth point, so one rotation brings it into the same frame as the
    // shape.
    CPoint3D work[5] = { p[0], p[1], p[2], p[3], target };
    const CPoint3D pivot = p[3];
    // After the turn the chord from point 3 to point 1 lies level with point 1 on the right, and
    // the limits become plain comparisons of y.
    const double angle = Angle(p[1].x - p[3].x, p[1].y - p[3].y);
    Rotate(work, 5, -angle, pivot);
    const double L = std::fabs(work[1].x - work[3].x);
    // The least gap between the two arcs narrows as the zoom factor grows: at factor 2 it is 1.5.
    const double m = 3.0 / ViewPortOf(view).GetZoomFactor();
    const CPoint3D arc[3] = { work[1], work[2], work[3] };
    // With point 1 on the right, a counter-clockwise arc has point 2 above the chord; otherwise
    // the limits are mirrored.
    const bool ccw = PolygonOrientation(arc, 3) > 0;
    CPoint3D& t = work[4];
    // Only the height is free: the point stays on the chord's perpendicular bisector.
    t.x = (work[1].x + work[3].x) / 2.0;
    // With the chord at y = 0, L = 8, point 2 at y = 6 and m = 0.5, point 0 stays between 2 and
    // 5.5. The L / 4 limit is applied last, so it wins when the two conflict.
    if (index == 0 && ccw)
        t.y = std::max(std::min(t.y, work[2].y - m), work[1].y + L / 4.0);
    else if (index == 0)
        t.y = std::min(std::max(t.y, work[2].y + m), work[1].y - L / 4.0);
    else if (ccw)
        t.y = std::max(t.y, work[0].y + m);
    else
        t.y = std::min(t.y, work[0].y - m);
    Rotate(&t, 1, angle, pivot);
    target = t;
}

// The inner corners of a star on the circle through the dragged corner.
void ReshapeStarInnerPoints(
    CViewPort* view, CEntity* entity, std::vector<CPoint3D>& p, CPoint3D& target)
{
    // Tips and inner corners alternate and the last point is not counted: 11 points make 5 tips.
    const int tips = (int(p.size()) - 1) / 2;
    if (tips < 2)
        return;
    CPoint3D c;
    entity->GetCenterOfGravity(&c, view);
    const double a0 = Angle(p[0].x - c.x, p[0].y - c.y);
    // Turning tip 0 to angle 0 shows on which side the first inner corner lies, and so which way
    // the points run round the centre.
    CPoint3D inner = p[1];
    Rotate(&inner, 1, -a0, c);
    const bool clockwise = inner.y < c.y;
    // Onto the bisector of tips 0 and 1, which runs through the centre.
    const double bisector = Angle(p[0].x + p[2].x - 2 * c.x, p[0].y + p[2].y - 2 * c.y);
    // The projection onto the bisector drops the sideways part of the drag.
    const double along
        = (target.x - c.x) * std::cos(bisector) + (target.y - c.y) * std::sin(bisector);
    target = { c.x + along * std::cos(bisector), c.y + along * std::sin(bisector), target.z };
    // A distance has no sign, so a drag across the centre still gives a positive radius and the
    // corners keep their directions.
    const double ri = std::hypot(target.x - c.x, target.y - c.y);
    const double step = kTwoPi / tips;
    // Inner corners sit half a step from the tips: with 5 tips the first is 36 degrees from tip 0.
    // Tips, at even indices, are untouched.
    for (int k = 0; k < tips && 2 * k + 1 < int(p.size()); ++k) {
        const double t = clockwise ? a0 - (k + 0.5) * step : a0 + (k + 0.5) * step;
        p[2 * k + 1] = { c.x + ri * std::cos(t), c.y + ri * std::sin(t), p[2 * k + 1].z };
    }
    entity->SetPoints(p.data(), int(p.size()), 0);
}

void ConstrainFacePoint(const std::vector<CPoint3D>& p, CPoint3D& target)
{
    if (p.size() < 3)
        return;
    // The last three points matter here, whichever index is dragged; the outer two of them form
    // the base line.
    CPoint3D work[4] = { p[p.size() - 3], p[p.size() - 2], p[p.size() - 1], target };
    const CPoint3D pivot = work[0];
    const double angle = Angle(work[2].x - work[0].x, work[2].y - work[0].y);
    Rotate(work, 4, -angle, pivot);
    // With the base from (0,0) to (10,0), a target of (3,4) becomes (5,4).
    work[3].x = (work[0].x + work[2].x) / 2.0;
    Rotate(&work[3], 1, angle, pivot);
    target = work[3];
}

void ConstrainDiagonalPoint(const std::vector<CPoint3D>& p, CPoint3D& target)
{
    if (p.size() < 6)
        return;
    CPoint3D work[7] = { p[0], p[1], p[2], p[3], p[4], p[5], target };
    const CPoint3D pivot = p[3];
    const double angle = Angle(p[0].x - p[3].x, p[0].y - p[3].y);
    // An angle near kPi needs no turn either, because the clamps below take their bounds with min
    // and max and work on both sides of point 0.
    const bool turn
        = std::fabs(angle) >= kAxisTolerance && std::fabs(angle - kPi) >= kAxisTolerance;
    if (turn)
        Rotate(work, 7, -angle, pivot);
    // These midpoints give the corner opposite point 0 of the box in which the target may move.
    const double mx = (work[1].x + work[2].x) / 2.0, my = (work[3].y + work[2].y) / 2.0;
    CPoint3D& t = work[6];
    t.x = std::clamp(t.x, std::min(work[0].x, mx), std::max(work[0].x, mx));
    t.y = std::clamp(t.y, std::min(work[0].y, my), std::max(work[0].y, my));
    // The smaller offset is used for both axes, which puts the point on a 45 degree line from
    // point 0: offsets (3,-2) become (2,-2).
    const double dx = t.x - work[0].x, dy = t.y - work[0].y;
    const double m = std::min(std::fabs(dx), std::fabs(dy));
    t.x = work[0].x + std::copysign(m, dx);
    t.y = work[0].y + std::copysign(m, dy);
    if (turn)
        Rotate(&t, 1, angle, pivot);
    target = t;
}

void RotateClockHand(
    CEntity* entity, const std::vector<CPoint3D>& p, const CPoint3D& target, int index)
{
    // The hands take five points each, from 3 and from 8, so 13 points are the fewest that hold
    // both.
    if (p.size() < 13 || (index != 3 && index != 8))
        return;
    const CPoint3D c = p[0];
    const double r = std::hypot(p[1].x - c.x, p[1].y - c.y);
    // Only the target's direction is used; its distance from the centre does not change the hand's
    // length.
    const double a = Angle(target.x - c.x, target.y - c.y);
    const double length = index == 3 ? r : r / 2.0;
    // Both hands get the same half width: with r = 16 the lengths are 16 and 8, and `side` is 2
    // for both.
    const double side = length / (index == 3 ? 8.0 : 4.0);
    const double ca = std::cos(a), sa = std::sin(a);
    // The outline runs tip, side, tail, side and back to the tip, so the first and fifth points
    // must stay equal.
    const CPoint3D hand[5] = { { c.x + length * ca, c.y + length * sa, 0.0 },
        { c.x + side * sa, c.y - side * ca, 0.0 }, { c.x - side * ca, c.y - side * sa, 0.0 },
        { c.x - side * sa, c.y + side * ca, 0.0 }, { c.x + length * ca, c.y + length * sa, 0.0 } };
    entity->SetPoints(hand, 5, index);
}

// An anchor of a piecewise Bezier carries its handles; a handle turns its
// twin the other way.
void MoveBezierAnchor(CEntity* entity, const CPoint3D& target, int i)
{
    std::vector<CPoint3D> p = PointsOf(entity);
    const int count = int(p.size());
    if (i < 0 || i >= count)
        return;
    // The displacement is taken before any shift, because shifting point i changes the value it is
    // measured from.
    const double dx = target.x - p[i].x, dy = target.y - p[i].y, dz = target.z - p[i].z;
    auto shift = [&](int k, double s) {
        p[k].x += s * dx;
        p[k].y += s * dy;
        p[k].z += s * dz;
    };
    shift(i, 1.0);
    // Anchors sit at multiples of 3. Of 7 points, anchor 3 carries handles 2 and 4, while the end
    // anchors 0 and 6 move alone.
    if (i % 3 == 0 && i > 0 && i < count - 1) {
        shift(i - 1, 1.0);
        shift(i + 1, 1.0);
    } else if (i % 3 == 1 && i > 2) {
        // Handle 4 follows anchor 3, so its twin is 2. Handle 1 has no twin, which is why i must
        // exceed 2.
        shift(i - 2, -1.0);
    } else if (i % 3 == 2 && i + 2 < count - 1) {
        // The mirrored case: handle 2 moves 4 the opposite way. The bound leaves out the last
        // handle, which has no anchor with a second handle after it.
        shift(i + 2, -1.0);
    }
    entity->SetPoints(p.data(), count, 0);
}

} // namespace

void ConstrainShapePoint(CViewPort* view, CEntity* entity, CPoint3D& target, int index)
{
    // This is a copy; the star and clock branches write to the entity themselves, the others only
    // adjust `target`.
    std::vector<CPoint3D> p = PointsOf(entity);
    switch (entity->GetTypeCode()) {
    case kMoonType:
        ConstrainMoonPoint(view, p, target, index);
        break;
    case kStarType:
        if (index == 1)
            ReshapeStarInnerPoints(view, entity, p, target);
        break;
    case kFaceType:
        ConstrainFacePoint(p, target);
        break;
    case kRoundBoxType:
        ConstrainDiagonalPoint(p, target);
        break;
    case kClockType:
        RotateClockHand(entity, p, target, index);
        break;
    default:
        break;
    }
}

void ApplyPointMove(CEntity* entity, const CPoint3D& target, int index, int, CViewPort* view)
{
    if (!GetAppContext().GetPointSelectMode()) {
        // The rules work on a copy because `target` is the caller's and must keep the dragged
        // position.
        CPoint3D moved = target;
        ConstrainShapePoint(view, entity, moved, index);
        const int type = entity->GetTypeCode();
        // Stars and clocks have been rewritten by their own rule. Storing the target as well would
        // pull a hand's tip away from its fixed length.
        if (type != kStarType && type != kClockType)
            SetPoint(entity, index, moved);
    } else if (ViewPortOf(view).IsControlKeyDown() || entity->GetTypeCode() != kNewBezierType) {
        // With the control key down a Bezier point moves alone, leaving its handles or twin where
        // they are.
        SetPoint(entity, index, target);
    } else {
        MoveBezierAnchor(entity, target, index);
    }
}

void MoveEntityPoint(
    CViewPort* view, const CPoint3D& target, CEntity* entity, int hitKind, int index)
{
    // Closedness is read before the move, so it describes the shape as it was before its end was
    // dragged.
    const int type = entity->GetTypeCode();
    const bool closed
        = entity->IsClosed() && type != kMoonType && type != kTextArtType && type != kClockType;
    ApplyPointMove(entity, target, index, hitKind, view);
    if (!closed)
        return;
    // The round box has one more point after its closing one: with 6 points, its closing point is
    // index 4.
    const int last = entity->GetPointCount() - 1 - (type == kRoundBoxType ? 1 : 0);
    if (index == 0)
        SetPoint(entity, last, target);
    else if (index == last)
        SetPoint(entity, 0, target);
}

void MoveListedPoints(CKrdDoc& document, CEntity* entity, const CPoint3D& oldPoint, int index)
{
    std::vector<CPoint3D> p = PointsOf(entity);
    if (index < 0 || index >= int(p.size()))
        return;
    // The entity already holds the moved point, so this is the distance it really went after the
    // shape's rule, not the cursor's distance.
    const double dx = p[index].x - oldPoint.x, dy = p[index].y - oldPoint.y,
                 dz = p[index].z - oldPoint.z;
    for (int k : std::as_const(document).GetSelectedPointIndices()) {
        // The dragged point is skipped because it has moved already; indices outside the entity
        // are ignored.
        if (k == index || k < 0 || k >= int(p.size()))
            continue;
        // Computed from the copy taken at the start, so an index listed twice still moves only
        // once.
        const CPoint3D moved(p[k].x + dx, p[k].y + dy, p[k].z + dz);
        SetPoint(entity, k, moved);
    }
}

void DrawMovePointFeedback(CDC* dc, CViewPort* view, CKrdDoc& document, const CPoint3D& target)
{
    // A last hit record must exist before this is called.
    const CHitRecord& hit = *document.GetLastHitRecord();
    CEntity* entity = document.GetEntity(hit.id);
    if (!entity)
        return;
    // An index one past the last point stands for the arrowhead, whose size follows the target
    // while the points stay put.
    if (hit.index == entity->GetPointCount() && entity->HasArrowheads()) {
        if (auto* drawn = dynamic_cast<CDrawEntity*>(entity))
            drawn->SetArrowheadSizeFromPoint(dc, view, target.x, target.y);
        return;
    }
    if (hit.index < 0 || hit.index >= entity->GetPointCount())
        return;
    // Starting each preview from the saved points keeps displacements from adding up as the cursor
    // moves.
    entity->CopyPointsFrom(entity->GetUndoCopyID());
    // Must be read after the restore and before the move, since MoveListedPoints measures the
    // displacement from it.
    CPoint3D oldPoint;
    entity->GetPoints(&oldPoint, 1, hit.index);
    MoveEntityPoint(view, target, entity, hit.kind, hit.index);
    const std::vector<int>& listed = document.GetSelectedPointIndices();
    // The other selected points follow only when the dragged point is itself selected.
    if (std::find(listed.begin(), listed.end(), hit.index) != listed.end())
        MoveListedPoints(document, entity, oldPoint, hit.index);
    entity->DrawOutline(dc, view, 0);
}

void EndMovePoint(CKrdDoc& document, bool cancelled)
{
    CEntity* entity = document.GetEntity(document.GetLastHitRecord()->id);
    // A finished move needs no work here, because the previews wrote straight into the entity.
    if (cancelled && entity && entity->GetUndoCopy())
        entity->CopyPointsFrom(entity->GetUndoCopyID());
}
