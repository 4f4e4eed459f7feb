// The product of a matrix and one homogeneous point, inline for the loops
// that take many points to the device.
#pragma once

#include "geometry/matrix4.h"

// m times (x, y, z, w), each row summed in one fixed order: operator* sums
// through this too, so every caller gets the same bits.
inline CPoint3D MultiplyPoint(const CMatrix4& m, double x, double y, double z, double w)
{
    CPoint3D p(m(0, 0) * x + m(0, 1) * y + m(0, 2) * z + m(0, 3) * w,
        m(1, 0) * x + m(1, 1) * y + m(1, 2) * z + m(1, 3) * w,
        m(2, 0) * x + m(2, 1) * y + m(2, 2) * z + m(2, 3) * w);
    p.flag = m(3, 0) * x + m(3, 1) * y + m(3, 2) * z + m(3, 3) * w;
    return p;
}
