// The geometry of the box-handle move and of resizing and slanting by a
// frame handle.
#pragma once

#include "geometry/matrix4.h"
#include "geometry/point3d.h"
#include "platform/types.h"

// The eight handle points of a box (corners 0 to 3 around it, then the
// middles of sides 0-1, 1-2, 2-3 and 3-0) with handle `handle` moved to
// `to`: a corner drags its two sides and keeps the opposite corner, a side's
// middle moves that side and keeps the opposite one. Only the corners are
// rewritten.
void MoveBoxHandlePoints(CPoint3D box[8], int handle, const CPoint3D& to);
// The shear that a slant handle command (10503 top, 10504 bottom, 10505
// left, 10506 right side) and the point it was dragged to give for the
// selection frame (its handle points in world terms, the side middles at 4
// top, 5 bottom, 6 left and 7 right): the line through the opposite side's
// middle, parallel to the dragged side, stays, and the dragged side follows
// the point along itself. Other ids, and a frame thinner than 0.0001 across
// the dragged side, give the identity.
CMatrix4 SlantByHandleMatrix(WORD id, const CPoint3D frame[8], const CPoint3D& to);
