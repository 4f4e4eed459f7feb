// Point lists for the geometry tests, written as {x, y} pairs.
#pragma once

#include "geometry/point3d.h"

#include <vector>

using Points = std::vector<CPoint3D>;

struct XY {
    double x;
    double y;
};

// The points (x, y, 0) in order.
inline Points Make(const std::vector<XY>& xy)
{
    Points points;
    for (const XY& p : xy)
        points.emplace_back(p.x, p.y, 0.0);
    return points;
}
