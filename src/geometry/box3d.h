// CBox3D: axis-aligned 3-D extents made of two corner points.
#pragma once

#include "geometry/point3d.h"

// The box whose six coordinates are all 0 is the empty box; there is no other
// marker, so a box spanning just the origin is empty too.
struct CBox3D {
    CPoint3D min;
    CPoint3D max;

    bool IsEmpty() const;
    // This box becomes the union of a and b (either may be this box); an empty
    // operand is ignored. Always returns 1.
    int Union(const CBox3D& a, const CBox3D& b);
};
