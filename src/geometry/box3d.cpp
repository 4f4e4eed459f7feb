// Emptiness and union of 3-D extents.
#include "geometry/box3d.h"

namespace {

// On equal values b's is taken, as the union rule asks.
double Smaller(double a, double b)
{
    return a < b ? a : b;
}
double Larger(double a, double b)
{
    return a > b ? a : b;
}

} // namespace

bool CBox3D::IsEmpty() const
{
    return min.x == 0.0 && min.y == 0.0 && min.z == 0.0 && max.x == 0.0 && max.y == 0.0
        && max.z == 0.0;
}

int CBox3D::Union(const CBox3D& a, const CBox3D& b)
{
    if (a.IsEmpty()) {
        *this = b;
        return 1;
    }
    if (b.IsEmpty()) {
        *this = a;
        return 1;
    }
    // Work on copies: this box may be a or b. The flag slots stay as they were.
    const CBox3D first = a;
    const CBox3D second = b;
    min.x = Smaller(first.min.x, second.min.x);
    min.y = Smaller(first.min.y, second.min.y);
    min.z = Smaller(first.min.z, second.min.z);
    max.x = Larger(first.max.x, second.max.x);
    max.y = Larger(first.max.y, second.max.y);
    max.z = Larger(first.max.z, second.max.z);
    return 1;
}
