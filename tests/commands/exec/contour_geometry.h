// Distances between outlines made of polylines, for comparing contours with
// the mitred buffers recorded from Shapely.
#pragma once

#include "geometry/point3d.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace contour_test {

using Ring = std::vector<CPoint3D>;
using Rings = std::vector<Ring>;

inline double SegmentDistance(const CPoint3D& p, const CPoint3D& a, const CPoint3D& b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double length = dx * dx + dy * dy;
    double t = length > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// The largest distance from a point of one set of polylines (sampled along
// every side) to the nearest polyline of the other.
inline double DirectedHausdorff(const Rings& from, const Rings& to)
{
    double worst = 0.0;
    for (const Ring& ring : from) {
        for (std::size_t i = 0; i + 1 < ring.size(); ++i) {
            for (int k = 0; k <= 100; ++k) {
                const double t = k / 100.0;
                const CPoint3D p(ring[i].x + t * (ring[i + 1].x - ring[i].x),
                    ring[i].y + t * (ring[i + 1].y - ring[i].y), 0);
                double nearest = 1e300;
                for (const Ring& other : to) {
                    for (std::size_t j = 0; j + 1 < other.size(); ++j)
                        nearest = std::min(nearest, SegmentDistance(p, other[j], other[j + 1]));
                }
                worst = std::max(worst, nearest);
            }
        }
    }
    return worst;
}

inline double Hausdorff(const Rings& a, const Rings& b)
{
    return std::max(DirectedHausdorff(a, b), DirectedHausdorff(b, a));
}

inline bool IsClosed(const Ring& ring)
{
    return ring.size() >= 4 && ring.front().x == ring.back().x && ring.front().y == ring.back().y;
}

} // namespace contour_test
