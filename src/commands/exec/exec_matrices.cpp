// Rotation matrices and point transforms (see exec_matrices.h).
#include "commands/exec/exec_matrices.h"

#include "context/view_port.h"
#include "entities/entity.h"
#include "geometry/entity_tessellation.h"
#include "geometry/spline_points.h"

#include <algorithm>

CMatrix4 MakeAxisRotation(CPoint3D centre, double angle, int axis)
{
    CMatrix4 toOrigin;
    toOrigin.SetTranslation(-centre.x, -centre.y, -centre.z);
    CMatrix4 rotation;
    if (axis == 0)
        rotation.SetRotationX(angle);
    else if (axis == 1)
        rotation.SetRotationY(angle);
    else
        rotation.SetRotationZ(angle);
    CMatrix4 back;
    back.SetTranslation(centre.x, centre.y, centre.z);
    // The rightmost factor acts first: shift to the origin, turn, shift back. A half turn about z
    // with centre (2,0,0) takes (3,0,0) to (1,0,0), then (-1,0,0), then (1,0,0).
    return (back * rotation) * toOrigin;
}

int TransformPoints(const CMatrix4& matrix, CPoint3D* points, int count)
{
    if (count <= 0)
        return 0;
    for (int i = 0; i < count; ++i) {
        // The copy is needed because x is overwritten before y and z are computed from it.
        const CPoint3D p = points[i];
        points[i].x = matrix(0, 0) * p.x + matrix(0, 1) * p.y + matrix(0, 2) * p.z + matrix(0, 3);
        points[i].y = matrix(1, 0) * p.x + matrix(1, 1) * p.y + matrix(1, 2) * p.z + matrix(1, 3);
        points[i].z = matrix(2, 0) * p.x + matrix(2, 1) * p.y + matrix(2, 2) * p.z + matrix(2, 3);
    }
    return count;
}

int IsOutlineEntity(const CEntity& entity)
{
    // A cookie cut qualifies whatever its type code.
    if (entity.IsCookieCut())
        return 1;
    switch (entity.GetTypeCode()) {
    case 1:
    case 2:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 16:
    case 27:
    case 34:
    case 35:
    case 36:
    case 37:
    case 38:
    case 39:
    case 91:
        return 1;
    default:
        return 0;
    }
}

void GetFlatOutline(const CEntity& entity, std::vector<CPoint3D>& out, int* count, CViewPort* view)
{
    int n = std::max<int>(entity.GetPointCount(), 0);
    // The buffer only grows here, so a caller can reuse it; entries past *count may be left over,
    // and its size is not the outline's length.
    out.resize(std::max<std::size_t>(out.size(), std::size_t(n)));
    n = entity.GetPoints(out.data(), n, 0);
    TessellateEntity(WORD(entity.GetTypeCode()), out, &n, view ? view->GetZoomFactor() : kNoView);
    // Flattening comes after the tessellation so that the points it produces get z 0 too.
    for (int i = 0; i < n; ++i)
        out[std::size_t(i)].z = 0.0;
    *count = n;
}
