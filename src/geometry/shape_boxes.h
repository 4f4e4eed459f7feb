// The box and point-array helpers that entity tessellation and the shape
// outlines share: ordering and squaring a box, stretching a shape to it.
#pragma once

#include "geometry/matrix4.h"
#include "geometry/point3d.h"

// A box is two corners, box[0] and box[1]; these routines read and write
// only their x and y. World y grows upwards, so the top-left corner has the
// smallest x and the largest y.

// Reverses the first n points (whole records); returns n / 2, the swaps made.
int ReversePoints(CPoint3D* points, int n);
// *point = matrix (x, y, z, 1); the flag is kept.
void TransformPointInPlace(CPoint3D* point, CMatrix4 matrix);
// T(centre) Rz(angle) T(-centre).
CMatrix4 RotationZAboutPoint(CPoint3D centre, double angle);

// 1 when a, b, c turn strictly counter-clockwise in the xy plane.
int IsCounterClockwise3(const CPoint3D& a, const CPoint3D& b, const CPoint3D& c);
// Swaps points 1 and 2 when points 1, 6, 2 do not turn counter-clockwise.
// Returns 1 when nothing changed, 0 after the swap, -1 (nothing done) for
// fewer than 7 points.
int MakeCounterClockwise3(CPoint3D* points, int count);

// Orders the box as (left, top), (right, bottom); width and height >= 0.
void NormalizeBox(CPoint3D* box, double* width, double* height);
// Normalises the box and makes it the square of its larger side, keeping the
// top-left corner.
CPoint3D* MakeSquareBox(CPoint3D* box);
// Squares the box; *centre (the first corner moved) is its middle. Returns
// half the side.
double GetSquareBoxCenter(CPoint3D* box, CPoint3D* centre);
// |dx| and |dy| of the box; 1 when both exceed 0.00001, else 0.
int GetBoxSize(const CPoint3D* box, double* width, double* height);
// The square a shape command draws with the regular-shape flag on: its side
// is the mean of the box's width and height, and it grows from the first
// point towards the second. Both outputs start as copies of box[0].
void GetRegularBoxCorners(const CPoint3D* box, CPoint3D* min, CPoint3D* max);
// The regular square when regularShape is set, else the box's own (min x,
// min y) and (max x, max y).
void GetBoxCorners(int regularShape, const CPoint3D* box, CPoint3D* min, CPoint3D* max);
// The regular-shape flag of the application's current view; 0 with none.
int CurrentRegularShapeFlag();
// Stretches a shape built in the square `box` to width x height, keeping the
// square's top-left corner. A square of side 0 leaves the points alone.
void StretchPointsToBox(
    CPoint3D* points, int count, const CPoint3D* box, double width, double height);
