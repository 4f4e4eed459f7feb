// Plane pieces of contours, shared by the contour offset and the text
// outline: ends that meet, where two segments cross, a point's distance from
// a segment, the parts of a cut segment that are kept, and the chaining of
// pieces whose ends meet.
#pragma once

#include "geometry/point3d.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

namespace contour_pieces {

using Polyline = std::vector<CPoint3D>;

// Ends nearer than this in x and in y are one.
constexpr double kSameEnd = 1e-9;

inline bool SameEnd(const CPoint3D& a, const CPoint3D& b)
{
    return std::fabs(a.x - b.x) <= kSameEnd && std::fabs(a.y - b.y) <= kSameEnd;
}

// The crossing parameters of a-b with c-d along each; false when parallel.
inline bool CrossParameters(const CPoint3D& a, const CPoint3D& b, const CPoint3D& c,
    const CPoint3D& d, double& t, double& u)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double ex = d.x - c.x;
    const double ey = d.y - c.y;
    const double det = dx * ey - dy * ex;
    if (std::fabs(det) <= 1e-12 * std::max(std::hypot(dx, dy) * std::hypot(ex, ey), 1e-300))
        return false;
    const double wx = c.x - a.x;
    const double wy = c.y - a.y;
    t = (wx * ey - wy * ex) / det;
    u = (wx * dy - wy * dx) / det;
    return true;
}

// The distance of p from the segment a-b in the plane.
inline double SegmentDistance(const CPoint3D& p, const CPoint3D& a, const CPoint3D& b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double length = dx * dx + dy * dy;
    double t = length > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Walks the parts of a-b between the sorted parameters `at` (0 and 1 among
// them), skipping parts of no length: a part whose middle `keep` takes
// extends `current`, any other ends it and moves it to `pieces`. Answers
// whether a part was left out.
template <typename Keep>
bool KeepParts(const CPoint3D& a, const CPoint3D& b, const std::vector<double>& at,
    const Keep& keep, Polyline& current, std::vector<Polyline>& pieces)
{
    bool dropped = false;
    for (std::size_t i = 0; i + 1 < at.size(); ++i) {
        const CPoint3D p(a.x + at[i] * (b.x - a.x), a.y + at[i] * (b.y - a.y), 0.0);
        const CPoint3D q(a.x + at[i + 1] * (b.x - a.x), a.y + at[i + 1] * (b.y - a.y), 0.0);
        if (SameEnd(p, q))
            continue;
        if (keep(CPoint3D((p.x + q.x) / 2, (p.y + q.y) / 2, 0.0))) {
            if (current.empty())
                current.push_back(p);
            current.push_back(q);
        } else {
            dropped = true;
            if (!current.empty()) {
                pieces.push_back(std::move(current));
                current.clear();
            }
        }
    }
    return dropped;
}

// Chains pieces whose ends meet: a piece that starts where the chain ends is
// appended, and with `atBothEnds` a piece that ends where the chain starts is
// put before it. A chain that comes back to its start is closed exactly.
inline std::vector<Polyline> Chain(std::vector<Polyline> pieces, bool atBothEnds)
{
    std::vector<Polyline> chains;
    while (!pieces.empty()) {
        Polyline chain = std::move(pieces.front());
        pieces.erase(pieces.begin());
        for (bool grown = true; grown && !SameEnd(chain.front(), chain.back());) {
            grown = false;
            for (std::size_t i = 0; i < pieces.size(); ++i) {
                if (SameEnd(pieces[i].front(), chain.back())) {
                    chain.insert(chain.end(), pieces[i].begin() + 1, pieces[i].end());
                    pieces.erase(pieces.begin() + std::ptrdiff_t(i));
                    grown = true;
                    break;
                }
                if (atBothEnds && SameEnd(pieces[i].back(), chain.front())) {
                    chain.insert(chain.begin(), pieces[i].begin(), pieces[i].end() - 1);
                    pieces.erase(pieces.begin() + std::ptrdiff_t(i));
                    grown = true;
                    break;
                }
            }
        }
        if (chain.size() >= 3 && SameEnd(chain.front(), chain.back()))
            chain.back() = chain.front();
        chains.push_back(std::move(chain));
    }
    return chains;
}

} // namespace contour_pieces
