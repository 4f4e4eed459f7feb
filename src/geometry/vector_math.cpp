// Direction angles, differences, distances and box tests in the plane and in space.
#include "geometry/vector_math.h"

#include "geometry/constants.h"

#include <cmath>

namespace {

double Length(double sumOfSquares)
{
    return sumOfSquares > 0.0 ? std::sqrt(sumOfSquares) : 0.0;
}

bool Between(double a, double b, double v)
{
    return a <= b ? (a <= v && v <= b) : (b <= v && v <= a);
}

} // namespace

void VectorAngle(double dx, double dy, double* angle)
{
    if (dx == 0.0 && dy == 0.0) {
        *angle = 0.0;
        return;
    }
    double a = std::atan2(dy, dx);
    if (a < 0.0)
        a += kTwoPi;
    *angle = a;
}

void AngleDifference(double a1, double a2, double* diff)
{
    double d = a2 - a1;
    if (d < 0.0)
        d += kTwoPi;
    else if (d > kTwoPi)
        d -= kTwoPi;
    *diff = d;
}

void Delta2D(double x1, double y1, double x2, double y2, double* dx, double* dy, double* distance)
{
    *dx = x2 - x1;
    *dy = y2 - y1;
    *distance = Length(*dx * *dx + *dy * *dy);
}

void Delta3D(double x1, double y1, double z1, double x2, double y2, double z2, double* dx,
    double* dy, double* dz, double* distance)
{
    *dx = x2 - x1;
    *dy = y2 - y1;
    *dz = z2 - z1;
    *distance = Length(*dx * *dx + *dy * *dy + *dz * *dz);
}

void PointDelta2D(CPoint3D a, CPoint3D b, double* dx, double* dy, double* distance)
{
    Delta2D(a.x, a.y, b.x, b.y, dx, dy, distance);
}

void PointDelta3D(CPoint3D a, CPoint3D b, double* dx, double* dy, double* dz, double* distance)
{
    Delta3D(a.x, a.y, a.z, b.x, b.y, b.z, dx, dy, dz, distance);
}

double PointDistance3D(CPoint3D a, CPoint3D b)
{
    double dx, dy, dz, distance;
    PointDelta3D(a, b, &dx, &dy, &dz, &distance);
    return distance;
}

int PointInBox2D(double x1, double y1, double x2, double y2, double x, double y)
{
    return Between(x1, x2, x) && Between(y1, y2, y) ? 1 : 0;
}

int PointInBox3D(
    double x1, double y1, double z1, double x2, double y2, double z2, double x, double y, double z)
{
    return PointInBox2D(x1, y1, x2, y2, x, y) && Between(z1, z2, z) ? 1 : 0;
}
