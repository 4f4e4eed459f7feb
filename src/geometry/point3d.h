// CPoint3D: the point record of every defining point, outline and vertex, and
// the epsilon used to treat a scale factor as exactly 1.
#pragma once

// x, y, z and a flag slot. The flag marks points for the array's owner; the
// matrix product reads and writes it as the homogeneous w.
struct CPoint3D {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double flag = 0.0;

    constexpr CPoint3D() = default;
    constexpr CPoint3D(double x0, double y0, double z0)
        : x(x0)
        , y(y0)
        , z(z0)
    {
    }

    // Both return a new point with a clear flag.
    constexpr CPoint3D Difference(double dx, double dy, double dz) const
    {
        return { x - dx, y - dy, z - dz };
    }
    constexpr CPoint3D Offset(double dx, double dy, double dz) const
    {
        return { x + dx, y + dy, z + dz };
    }
    // Moves this point and keeps its flag.
    constexpr CPoint3D& Translate(double dx, double dy, double dz)
    {
        x += dx;
        y += dy;
        z += dz;
        return *this;
    }
};

// The same place in plan: x and y equal exactly, z and the flag aside.
constexpr bool SameXY(const CPoint3D& a, const CPoint3D& b)
{
    return a.x == b.x && a.y == b.y;
}

// 2^-52. A scale factor s counts as 1 when |s - 1| is not greater than this.
constexpr double MachineEpsilon()
{
    return 2.220446049250313080847e-16;
}
