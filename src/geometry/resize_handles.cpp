/*
 * Turns the drag of a frame handle, named by a command id, into a scale, a matrix, an angle or a
 * distance. A resize takes two steps: ComputeHandleScale finds the fixed point and the factors,
 * and HandleScaleMatrix builds the matrix from them, both in the frame's unturned axes. A slant
 * gives its matrix directly, while a rotation gives an angle that RotatedFramePolygon can apply
 * about the same centre. No state is kept between calls, and an id outside a calculation's range
 * gives a result that changes nothing.
 */
#include "geometry/resize_handles.h"

#include "geometry/point_arrays.h"
#include "geometry/shape_boxes.h"
#include "geometry/vector_math.h"

#include <cmath>

namespace {

// The sixteen ids are two runs of eight in the same handle order, so the offset from here modulo 8
// picks the table row: 10497 gives 10 % 8 = 2, the top-right corner dragged against the
// bottom-left.
constexpr WORD kFirstResize = 10487;
constexpr WORD kLastResize = 10502;
constexpr WORD kFirstFreeResize = 10495;
constexpr WORD kDecreaseSize = 10791;
constexpr WORD kIncreaseSize = 10792;
constexpr WORD kSizeBy = 10796;
constexpr WORD kFirstSlant = 10503;
constexpr WORD kLastSlant = 10506;
constexpr WORD kFirstRotate = 10507;
constexpr WORD kLastRotate = 10510;
constexpr int kClockType = 44;
constexpr double kQuarterTurn = 1.5707963267949;
constexpr double kThinFrame = 0.0001;
constexpr double kDegrees = 3.1415926535898 / 180.0;

// Frame positions.
constexpr int kTopLeft = 0;
constexpr int kTopRight = 1;
constexpr int kBottomLeft = 2;
constexpr int kBottomRight = 3;
// The numbering is relied on: values below kTopMiddle are corners, those below kLeftMiddle are the
// top or bottom edge, and opposite edges differ only in the lowest bit.
constexpr int kTopMiddle = 4;
constexpr int kBottomMiddle = 5;
constexpr int kLeftMiddle = 6;
constexpr int kRightMiddle = 7;

// Frame positions of the point that follows the cursor and of the one that stays.
struct ResizeHandle {
    int dragged;
    int fixed;
};

// By id from 10487 (and again from 10495).
constexpr ResizeHandle kResizeHandles[8] = {
    { kTopLeft, kBottomRight },
    { kBottomRight, kTopLeft },
    { kTopRight, kBottomLeft },
    { kBottomLeft, kTopRight },
    { kTopMiddle, kBottomMiddle },
    { kBottomMiddle, kTopMiddle },
    { kLeftMiddle, kRightMiddle },
    { kRightMiddle, kLeftMiddle },
};

CMatrix4 Translation(double x, double y, double z)
{
    CMatrix4 m;
    m.SetTranslation(x, y, z);
    return m;
}

CMatrix4 Identity()
{
    CMatrix4 m;
    m.SetIdentity();
    return m;
}

// A corner: both axes, refused when the cursor crosses the fixed point in
// one axis only.
void ScaleByCorner(const CPoint3D& d, const CPoint3D& n, bool proportional, ProportionalRule rule,
    double* sx, double* sy)
{
    // d runs from the fixed point to the dragged corner and n from the fixed point to the cursor.
    // Every early return leaves the caller's factors as they were.
    if (d.x != 0.0 && d.y != 0.0) {
        if (n.x == 0.0 || n.y == 0.0)
            return;
        // Crossing in both axes is allowed and gives two negative factors: with d = (4, 2), a
        // cursor at n = (-4, -2) gives -1 and -1, but (-4, 2) is refused.
        const bool flipX = n.x * d.x < 0.0;
        const bool flipY = n.y * d.y < 0.0;
        if (flipX != flipY)
            return;
        *sx = n.x / d.x;
        *sy = n.y / d.y;
        if (proportional) {
            // Magnitudes are compared but the signed factor is taken, so a flip survives. Factors
            // 2 and 1.5 become 2 for Larger and 1.5 for Smaller.
            const double ax = std::fabs(*sx), ay = std::fabs(*sy);
            const bool takeX = rule == ProportionalRule::Larger ? ax >= ay : ax < ay;
            *sx = *sy = takeX ? *sx : *sy;
        }
    } else if (d.x != 0.0) {
        // A frame without height has no y factor to measure, so x alone decides.
        if (n.x == 0.0)
            return;
        *sy = 1.0;
        *sx = n.x / d.x;
        if (proportional)
            *sy = *sx;
    } else if (d.y != 0.0) {
        if (n.y == 0.0)
            return;
        *sx = 1.0;
        *sy = n.y / d.y;
        if (proportional)
            *sx = *sy;
    }
}

} // namespace

bool IsResizeHandleCommand(WORD id)
{
    return id >= kFirstResize && id <= kLastResize;
}

bool IsCornerHandleCommand(WORD id)
{
    return (id >= 10487 && id <= 10490) || (id >= 10495 && id <= 10498);
}

bool IsProportionalHandle(WORD id, int typeCode)
{
    // For this type the corner test replaces the split into sets: 10495 keeps the proportions and
    // 10491 does not.
    if (typeCode == kClockType)
        return IsCornerHandleCommand(id);
    return id >= kFirstResize && id < kFirstFreeResize;
}

void InitHandleFrame(CPoint3D frame[kHandleFramePoints])
{
    for (int i = 0; i < kHandleFramePoints; ++i)
        frame[i] = CPoint3D();
}

HandleScale ComputeHandleScale(WORD id, const CPoint3D frame[8], const CPoint3D& cursor,
    bool proportional, ProportionalRule rule, double sizeFactor)
{
    HandleScale s;
    if (id == kDecreaseSize || id == kIncreaseSize || id == kSizeBy) {
        s.fixed = cursor;
        s.sx = s.sy = id == kDecreaseSize ? 0.85 : id == kIncreaseSize ? 1.15 : sizeFactor;
    } else if (IsResizeHandleCommand(id)) {
        const ResizeHandle handle = kResizeHandles[(id - kFirstResize) % 8];
        const CPoint3D& f = frame[handle.fixed];
        const CPoint3D& g = frame[handle.dragged];
        s.fixed = f;
        const CPoint3D d(g.x - f.x, g.y - f.y, 0.0);
        const CPoint3D n(cursor.x - f.x, cursor.y - f.y, 0.0);
        if (handle.dragged < kTopMiddle) {
            ScaleByCorner(d, n, proportional, rule, &s.sx, &s.sy);
        } else if (handle.dragged < kLeftMiddle) {
            // The other axis takes the magnitude, so dragging past the fixed edge mirrors one axis
            // only: with `proportional` false, d.y = 2 and n.y = -3 give sy = -1.5 and sx = 1.5.
            if (d.y != 0.0 && n.y != 0.0) {
                s.sy = n.y / d.y;
                s.sx = proportional ? 1.0 : std::fabs(s.sy);
            }
        } else if (d.x != 0.0 && n.x != 0.0) {
            s.sx = n.x / d.x;
            s.sy = proportional ? 1.0 : std::fabs(s.sx);
        }
    } else {
        return s;
    }
    s.sz = proportional ? s.sy : 1.0;
    // With z at 0, a depth factor other than 1 scales about the plane z = 0, whatever depth the
    // frame point had.
    s.fixed.z = 0.0;
    return s;
}

CMatrix4 HandleScaleMatrix(const HandleScale& scale, double angle, const CPoint3D& reference)
{
    CMatrix4 factors;
    factors.SetScale(scale.sx, scale.sy, scale.sz);
    const CPoint3D& f = scale.fixed;
    const CMatrix4 about = Translation(f.x, f.y, f.z) * factors * Translation(-f.x, -f.y, -f.z);
    if (angle == 0.0)
        return about;
    // Read from the right: turn the object upright, scale it along its own axes, turn it back.
    // Both turns need the same reference point.
    return RotationZAboutPoint(reference, angle) * about * RotationZAboutPoint(reference, -angle);
}

CMatrix4 MakeSlantHandleTransform(WORD id, const CPoint3D frame[8], const CPoint3D& cursor)
{
    if (id < kFirstSlant || id > kLastSlant)
        return Identity();
    // The dragged edge's middle Q and the opposite one R; the left and right
    // edges are worked a quarter turn about R, where they lie across like
    // the top and bottom.
    const int k = id - kFirstSlant;
    // Flipping the lowest bit of k gives the opposite edge: 10503 has k = 0 and takes the bottom
    // middle, 10505 has k = 2 and takes the right middle.
    const CPoint3D reference = frame[kTopMiddle + (k ^ 1)];
    const CPoint3D& moved = frame[kTopMiddle + k];
    const bool turned = k >= 2;
    // The second point is the cursor moved onto the dragged edge's line, so only movement along
    // the edge counts.
    CPoint3D q[2]
        = { moved, turned ? CPoint3D(moved.x, cursor.y, 0.0) : CPoint3D(cursor.x, moved.y, 0.0) };
    if (turned)
        RotatePointsXY(q, 2, -kQuarterTurn, reference);
    const double height = q[0].y - reference.y;
    // The shear divides by this height, so a frame too thin to measure is left alone.
    if (std::fabs(height) < kThinFrame)
        return Identity();
    const double shear = (q[1].x - q[0].x) / height;
    CMatrix4 m = Identity();
    // Together the two entries give x' = x + shear * (y - reference.y), which leaves the line
    // through the reference in place. With height 10 and a drag of 2 the shear is 0.2, and a point
    // halfway up moves by 1.
    m(0, 1) = shear;
    m(0, 3) = -shear * reference.y;
    if (!turned)
        return m;
    return RotationZAboutPoint(reference, kQuarterTurn) * m
        * RotationZAboutPoint(reference, -kQuarterTurn);
}

CPoint3D RotateHandleCentre(const CPoint3D frame[8])
{
    return CPoint3D(frame[kTopMiddle].x, frame[kLeftMiddle].y, 0.0);
}

double RotateHandleAngle(
    WORD id, const CPoint3D frame[8], const CPoint3D& cursor, double stepDegrees)
{
    if (id < kFirstRotate || id > kLastRotate)
        return 0.0;
    static constexpr int kCorner[4] = { kTopLeft, kTopRight, kBottomLeft, kBottomRight };
    const CPoint3D centre = RotateHandleCentre(frame);
    const CPoint3D& handle = frame[kCorner[id - kFirstRotate]];
    double own = 0.0;
    VectorAngle(handle.x - centre.x, handle.y - centre.y, &own);
    CPoint3D turned = cursor;
    // Turning the cursor back by the handle's own direction, instead of subtracting two angles,
    // avoids a negative result: a handle at 135 degrees and a cursor at 90 give 315, not -45.
    RotatePointsXY(&turned, 1, -own, centre);
    double angle = 0.0;
    VectorAngle(turned.x - centre.x, turned.y - centre.y, &angle);
    // Adding a half before the floor rounds to the nearest step: with steps of 15 degrees, 37
    // becomes 30 and 38 becomes 45.
    if (stepDegrees > 0.0)
        angle = std::floor(angle / kDegrees / stepDegrees + 0.5) * stepDegrees * kDegrees;
    return angle;
}

void RotatedFramePolygon(const CPoint3D frame[8], double angle, CPoint3D out[5])
{
    // The corners are taken around the outline; in frame order the polygon would cross itself.
    out[0] = frame[kBottomLeft];
    out[1] = frame[kBottomRight];
    out[2] = frame[kTopRight];
    out[3] = frame[kTopLeft];
    RotatePointsXY(out, 4, angle, RotateHandleCentre(frame));
    // Copied after the turn, so the outline closes exactly.
    out[4] = out[0];
}

bool IsGridStretchId(WORD id)
{
    return id == 10160 || id == 10902 || id == 10903 || (id >= 10907 && id <= 10910);
}

double GridStretchOffset(WORD id, double height, const CPoint3D& upper, const CPoint3D& lower,
    const CPoint3D& deviceUpper, const CPoint3D& deviceLower, const CPoint3D& cursor)
{
    // Of the ids IsGridStretchId accepts, just these two have an offset here.
    if (id != 10902 && id != 10903)
        return 0.0;
    double dx = 0.0, dy = 0.0, across = 0.0;
    PointDelta2D(deviceUpper, deviceLower, &dx, &dy, &across);
    const double scale = height >= 1e-6 && across >= 1e-6 ? height / across : 2.0;
    double angle = 0.0;
    VectorAngle(upper.x - lower.x, upper.y - lower.y, &angle);
    CPoint3D turned[2] = { upper, cursor };
    // Turning about `lower` lays the line from lower to upper along +x and leaves `lower` in
    // place, so its x needs no turning. With lower (0, 0), upper (0, 4) and cursor (1, 6), the
    // turned x values are 4 and 6: at scale 0.5 the top handle gives 1 and the bottom one 3, and
    // the sideways 1 is ignored.
    RotatePointsXY(turned, 2, -angle, lower);
    const double from = id == 10902 ? turned[0].x : lower.x;
    return scale * (turned[1].x - from);
}
