// Rotation matrices and point transforms the executor shares with the
// rest of the program: the rotation about an axis-parallel line, the
// transform of a point array, and the flat outline of an entity.
#pragma once

#include "geometry/matrix4.h"
#include "geometry/point3d.h"

#include <vector>

class CEntity;
class CViewPort;

// The rotation by `angle` (radians) about the line through `centre`
// parallel to axis 0 (x), 1 (y) or 2 (z). Any other axis turns about z.
CMatrix4 MakeAxisRotation(CPoint3D centre, double angle, int axis);

// x, y and z of `count` points become M (x, y, z, 1); no division by the
// fourth component, and each point's flag stays. Returns count (0 for a
// count of 0 or less).
int TransformPoints(const CMatrix4& matrix, CPoint3D* points, int count);

// 1 for an entity whose outline can be traced from its defining points: a
// cookie cut, or the types 1, 2, 4, 5, 6, 7, 8, 16, 27, 34-39 and 91.
int IsOutlineEntity(const CEntity& entity);

// The entity's drawable outline in the xy plane (z 0): `out` is grown to
// hold it, *count is its length.
void GetFlatOutline(const CEntity& entity, std::vector<CPoint3D>& out, int* count, CViewPort* view);
