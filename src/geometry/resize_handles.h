// The geometry of dragging a handle of a selected object's frame: which
// point stays, how far each axis stretches, the shear of a slant handle and
// the angle of a rotate handle. Everything here works on a frame of eight
// world points in this order: the top-left, top-right, bottom-left and
// bottom-right corners, then the middles of the top, bottom, left and right
// edges.
#pragma once

#include "geometry/matrix4.h"
#include "geometry/point3d.h"
#include "platform/types.h"

inline constexpr int kHandleFramePoints = 15;

// The resize handles: 10487-10494 keep the proportions, 10495-10502 scale
// each axis freely; the corners are the first four of each set.
bool IsResizeHandleCommand(WORD id);
// 10487-10490 and 10495-10498.
bool IsCornerHandleCommand(WORD id);
// Whether a resize keeps the proportions: the first set does; for a clock
// (type 44) every corner does and no edge does, so that a corner keeps it
// round and an edge stretches it evenly.
bool IsProportionalHandle(WORD id, int typeCode);

// Sets all fifteen points of a handle frame to zero.
void InitHandleFrame(CPoint3D frame[kHandleFramePoints]);

// Which of two candidate factors a proportional corner takes: the drag
// follows the axis that moved most; a single resize that is not a drag
// takes the one that moved least, so that the object never outgrows the
// point.
enum class ProportionalRule { Larger, Smaller };

struct HandleScale {
    double sx = 1.0;
    double sy = 1.0;
    double sz = 1.0;
    CPoint3D fixed; // the point that stays
};

// The scale of a resize handle (or of the text size commands 10791 0.85,
// 10792 1.15 and 10796 `sizeFactor`, all about the cursor) for the cursor
// `cursor`, already expressed in the frame's unturned axes. A degenerate
// frame, a cursor on an axis through the fixed point and a corner dragged
// across that point in one axis only leave the factors at 1.
HandleScale ComputeHandleScale(WORD id, const CPoint3D frame[8], const CPoint3D& cursor,
    bool proportional, ProportionalRule rule, double sizeFactor);

// T(F) S T(-F), turned by `angle` about `reference` when `angle` is not
// zero (the object's frame is upright in its own turned axes).
CMatrix4 HandleScaleMatrix(const HandleScale& scale, double angle, const CPoint3D& reference);

// The shear of slant handle 10503 (top), 10504 (bottom), 10505 (left) or
// 10506 (right) dragged to `cursor`: the line through the opposite edge's
// middle, parallel to the dragged edge, stays and the dragged edge follows
// the cursor along itself. The identity for other ids and for a frame
// thinner than 0.0001 across the dragged edge.
CMatrix4 MakeSlantHandleTransform(WORD id, const CPoint3D frame[8], const CPoint3D& cursor);

// The turn of rotate handle 10507 (top-left), 10508 (top-right), 10509
// (bottom-left) or 10510 (bottom-right) dragged to `cursor`, in radians in
// [0, 2 pi): the handle's own direction from the centre counts as no turn.
// With `stepDegrees` above 0 the angle snaps to the nearest multiple of it.
double RotateHandleAngle(
    WORD id, const CPoint3D frame[8], const CPoint3D& cursor, double stepDegrees);
// The centre a rotate handle turns about: the top middle's x and the left
// middle's y.
CPoint3D RotateHandleCentre(const CPoint3D frame[8]);
// The frame's corners bottom-left, bottom-right, top-right, top-left and the
// first again, turned by `angle` about the rotate centre.
void RotatedFramePolygon(const CPoint3D frame[8], double angle, CPoint3D out[5]);

// The stretch handles of a selected 3-D grid object: 10160, 10902, 10903
// and 10907-10910.
bool IsGridStretchId(WORD id);
// How far the depth handle 10902 (the top) or 10903 (the bottom) of a grid
// has been dragged, in world depth: the grid's top and bottom centres U and
// L as the view plane shows them (`upper`, `lower`), the same on the device
// (`deviceUpper`, `deviceLower`) and the grid's world height. The cursor is
// measured along U - L from U (10902) or L (10903), and the device distance
// between the two gives the scale from the plane to depth (2 when either is
// too small to measure). 0 for other ids.
double GridStretchOffset(WORD id, double height, const CPoint3D& upper, const CPoint3D& lower,
    const CPoint3D& deviceUpper, const CPoint3D& deviceLower, const CPoint3D& cursor);
