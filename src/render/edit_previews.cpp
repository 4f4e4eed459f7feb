// The slant, array and stretch previews.
#include "render/edit_previews.h"

#include "context/app_context.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "geometry/point_arrays.h"
#include "geometry/type_codes.h"
#include "render/command_previews.h"
#include "render/polyline.h"
#include "render/selection_handles.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr double kDegree = 3.1415926535898 / 180.0;
constexpr double kRotateStep = 0.08726646259971667; // 5 degrees
// Smallest distance from R, in world units, that a shear may divide by; nearer than this, no
// slanted box is drawn.
constexpr double kShearTolerance = 0.0001;

struct HandleBox {
    CPoint3D corners[5];
    CPoint3D reference;
};

// Expands two opposite corners into a closed ring: (0,0) and (4,2) give (0,0), (4,0), (4,2),
// (0,2), (0,0). The result is a copy, so the previews can move it without touching the document's
// record.
HandleBox GetHandleBox(CKrdDoc& document)
{
    const CHandleRecord& record = *document.GetHandlePoints();
    const CPoint3D a = record.corners[0], b = record.corners[1];
    return { { a, { b.x, a.y, a.z }, b, { a.x, b.y, a.z }, a }, record.points[0] };
}

// The transforms below often move only corners 0 to 3, so the fifth must be copied again before
// the ring is drawn.
void CloseBox(CPoint3D box[5])
{
    box[4] = box[0];
}

// Horizontal shear about R's height by dx over dy; false when degenerate.
bool ShearHorizontally(CPoint3D box[5], const CPoint3D& r, double dx, double dy)
{
    if (std::fabs(dy) < kShearTolerance)
        return false;
    // Corners level with R stay put. With dx 2 and dy 4, a corner 2 above R moves by 1, and the
    // grabbed point itself would move by exactly dx.
    for (int i = 0; i < 4; ++i)
        box[i].x += (box[i].y - r.y) * dx / dy;
    return true;
}

CPoint3D Along(const CPoint3D& p, double x, double y, double s)
{
    return { p.x + s * x, p.y + s * y, p.z };
}

} // namespace

void DrawSlantFeedback(CDC* dc, CViewPort* view, CKrdDoc& document, CPoint3D* points, int count)
{
    if (!dc || !points || count < 2)
        return;
    HandleBox box = GetHandleBox(document);
    const CPoint3D r = box.reference;
    bool drawn = false;
    switch (GetAppContext().GetSlantMode()) {
    case 0:
        drawn = ShearHorizontally(box.corners, r, points[1].x - points[0].x, points[0].y - r.y);
        break;
    case 1: {
        const double dx = points[0].x - r.x, dy = points[1].y - points[0].y;
        // The same limit as the horizontal shear; the loop condition keeps the division from
        // running when it fails.
        drawn = std::fabs(dx) >= kShearTolerance;
        for (int i = 0; drawn && i < 4; ++i)
            box.corners[i].y += (box.corners[i].x - r.x) * dy / dx;
        break;
    }
    case 2: {
        const double angle = GetAppContext().GetSlantAngle() * kDegree;
        // Turning box and points by -angle lets the horizontal shear work along the slanted axis.
        // Only the box is turned back; the caller's points stay turned.
        RotatePointsXY(box.corners, 4, -angle, r);
        RotatePointsXY(points, 2, -angle, r);
        drawn = ShearHorizontally(box.corners, r, points[1].x - points[0].x, points[0].y - r.y);
        RotatePointsXY(box.corners, 4, angle, r);
        break;
    }
    default:
        break;
    }
    if (!drawn)
        return;
    CloseBox(box.corners);
    DrawPolyline(dc, view, box.corners, 5);
}

void DrawCircularArrayFeedback(
    CDC* dc, CViewPort* view, CKrdDoc& document, const CPoint3D* points, int count)
{
    if (!dc || !points || count < 1)
        return;
    HandleBox box = GetHandleBox(document);
    const double total = GetAppContext().GetCircularArrayAngle();
    int n = GetAppContext().GetCircularArrayCount();
    if (n < 1)
        return;
    // An arc short of a full turn has a copy at both ends, so 90 degrees with 4 copies makes 3
    // steps of 30. A full turn keeps 4 steps of 90, the last landing on the original. A count of 1
    // is left alone so that the step never divides by zero.
    if (std::fabs(total) < 360.0 && n > 1)
        --n;
    const double step = total * kDegree / n;
    const CPoint3D centre = points[0];
    CPoint3D offsets[4];
    for (int i = 0; i < 4; ++i)
        offsets[i]
            = { box.corners[i].x - box.reference.x, box.corners[i].y - box.reference.y, 0.0 };
    CPoint3D r = box.reference;
    for (int k = 1; k <= n; ++k) {
        // Only R revolves here, and the box is rebuilt around it from the fixed offsets, so copies
        // stay upright. In both branches the turn accumulates: each pass starts from the previous
        // copy.
        if (GetAppContext().GetCircularArrayNoRotate()) {
            RotatePointsXY(&r, 1, step, centre);
            for (int i = 0; i < 4; ++i)
                box.corners[i] = { r.x + offsets[i].x, r.y + offsets[i].y, box.corners[i].z };
        } else {
            RotatePointsXY(box.corners, 4, step, centre);
        }
        CloseBox(box.corners);
        DrawBoxOutline(dc, view, box.corners);
    }
}

void DrawArrayFeedback(
    CDC* dc, CViewPort* view, CKrdDoc& document, const CPoint3D* points, int count)
{
    if (!dc || !points || count < 1)
        return;
    HandleBox box = GetHandleBox(document);
    int n1 = 0, n2 = 0;
    GetAppContext().GetArrayCopies(&n1, &n2);
    const CPoint3D r = box.reference;
    const double d1x = points[0].x - r.x, d1y = points[0].y - r.y;
    auto moved = [](const CPoint3D* from, CPoint3D* to, double dx, double dy) {
        // All five points move, so the ring stays closed, and source and target may be the same
        // array.
        for (int i = 0; i < 5; ++i)
            to[i] = Along(from[i], dx, dy, 1.0);
    };
    if (count == 1) {
        for (int k = 1; k < n1; ++k) {
            moved(box.corners, box.corners, d1x, d1y);
            DrawBoxOutline(dc, view, box.corners);
        }
        return;
    }
    const double d2x = points[1].x - r.x, d2y = points[1].y - r.y;
    // Each row's first box is drawn at the end of the row before, which leaves the handle box
    // undrawn. With n1 2 and n2 3 that gives 2 + 1 + 2 = 5 boxes.
    for (int row = 0; row < n1; ++row) {
        for (int k = 1; k < n2; ++k) {
            CPoint3D copy[5];
            moved(box.corners, copy, k * d2x, k * d2y);
            DrawBoxOutline(dc, view, copy);
        }
        if (row == n1 - 1)
            break;
        moved(box.corners, box.corners, d1x, d1y);
        DrawBoxOutline(dc, view, box.corners);
    }
}

double SnapRotateAngle(double angle)
{
    // 8 degrees gives trunc(1.6 + 0.5) = 2 steps, or 10 degrees; -8 gives trunc(-1.1) = -1 step,
    // or -5.
    return std::trunc(angle / kRotateStep + 0.5) * kRotateStep;
}

void StretchBoxByHandle(CDC* dc, CViewPort* view, CKrdDoc& document, CPoint3D* points, int draw)
{
    const CHitRecord& hit = *document.GetLastHitRecord();
    const CEntity* entity = document.GetEntity(hit.id);
    const int h = hit.index;
    if (!entity || !points || h < 0 || h > 7)
        return;
    CPoint3D handles[8];
    GetBoxHandlePoints(document, hit.id, handles);
    CPoint3D c[5] = { handles[0], handles[1], handles[2], handles[3] };
    const CPoint3D p = points[0];
    const double dx = p.x - handles[h].x, dy = p.y - handles[h].y;
    const bool picture = entity->GetTypeCode() == kPictureType;
    if (picture) {
        // Corner h's neighbours sharing its y and its x.
        static constexpr int kSameY[4] = { 1, 0, 3, 2 };
        static constexpr int kSameX[4] = { 3, 2, 1, 0 };
        if (h < 4) {
            // The picture stays axis-aligned: dragging corner 0 gives corner 1 its y and corner 3
            // its x, while corner 2 stays fixed.
            c[h] = p;
            c[kSameY[h]].y += dy;
            c[kSameX[h]].x += dx;
        } else if (h == 5 || h == 7) {
            c[h == 5 ? 1 : 0].x += dx;
            c[h == 5 ? 2 : 3].x += dx;
        } else {
            c[h == 4 ? 0 : 2].y += dy;
            c[h == 4 ? 1 : 3].y += dy;
        }
    } else {
        // A side of zero length yields a zero direction, so nothing moves along it and nothing is
        // divided by zero.
        auto unit = [](const CPoint3D& from, const CPoint3D& to, double* x, double* y) {
            const double length = std::hypot(to.x - from.x, to.y - from.y);
            *x = length > 0.0 ? (to.x - from.x) / length : 0.0;
            *y = length > 0.0 ? (to.y - from.y) / length : 0.0;
        };
        double ux, uy, vx, vy;
        unit(c[3], c[0], &ux, &uy);
        unit(c[1], c[0], &vx, &vy);
        // The drag is split into its parts along the box's own sides, so a turned rectangle keeps
        // its angle.
        const double pu = dx * ux + dy * uy, qv = dx * vx + dy * vy;
        // Per handle: the corners moved along u, those moved along v.
        struct Move {
            int u[2], v[2];
        };
        // -1 marks an empty slot. Handle 0 moves corner 1 along u and corner 3 along v; handle 4
        // moves corners 0 and 1 together along u.
        static constexpr Move kMoves[8] = { { { 1, -1 }, { 3, -1 } }, { { 0, -1 }, { 2, -1 } },
            { { 3, -1 }, { 1, -1 } }, { { 2, -1 }, { 0, -1 } }, { { 0, 1 }, { -1, -1 } },
            { { -1, -1 }, { 1, 2 } }, { { 3, 2 }, { -1, -1 } }, { { -1, -1 }, { 3, 0 } } };
        for (int k : kMoves[h].u)
            if (k >= 0)
                c[k] = Along(c[k], ux, uy, pu);
        for (int k : kMoves[h].v)
            if (k >= 0)
                c[k] = Along(c[k], vx, vy, qv);
        if (h < 4)
            c[h] = p;
    }
    CloseBox(c);
    if (draw) {
        DrawBoxOutline(dc, view, c);
        return;
    }
    // Drawing needs ring order, so the swap waits until after the draw branch; the caller then
    // receives ring corners 0, 1, 3, 2.
    if (!picture)
        std::swap(c[2], c[3]);
    // Overwrites the cursor in points[0], so the array needs room for four points.
    for (int i = 0; i < 4; ++i)
        points[i] = c[i];
}
