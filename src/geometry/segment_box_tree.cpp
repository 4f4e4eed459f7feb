// Building the box tree over a polyline's segments.
#include "geometry/segment_box_tree.h"

#include <algorithm>
#include <cmath>

namespace {

// What the distances of the chord test may be off by through rounding, for
// points as far from the origin as these: far more than they can be, and
// far less than anything the tree is asked about.
double RoundingSlack(double ax, double ay, double bx, double by)
{
    return 1e-9 * (1.0 + std::max({ std::fabs(ax), std::fabs(ay), std::fabs(bx), std::fabs(by) }));
}

} // namespace

SegmentBoxTree::SegmentBoxTree(const CPoint3D* points, int segments)
    : m_points(points)
    , m_segments(std::max(0, segments))
{
    if (m_segments == 0)
        return;
    std::vector<Box> leaves((m_segments + kLeaf - 1) / kLeaf);
    for (std::size_t k = 0; k < leaves.size(); ++k) {
        const int first = static_cast<int>(k) * kLeaf;
        const int last = std::min(first + kLeaf, m_segments);
        Box box { points[first].x, points[first].y, points[first].x, points[first].y,
            points[first].x, points[first].y, points[last].x, points[last].y, 0.0 };
        double stray2 = 0.0;
        for (int i = first; i <= last; ++i) {
            box.minX = std::min(box.minX, points[i].x);
            box.minY = std::min(box.minY, points[i].y);
            box.maxX = std::max(box.maxX, points[i].x);
            box.maxY = std::max(box.maxY, points[i].y);
            stray2 = std::max(stray2, ChordDistance2(box, points[i].x, points[i].y));
        }
        // The run's points lie within the stray of the chord, and so do the
        // segments between them: the band about a segment is convex.
        box.stray = std::sqrt(stray2) + RoundingSlack(box.minX, box.minY, box.maxX, box.maxY);
        leaves[k] = box;
    }
    m_levels.push_back(std::move(leaves));
    while (m_levels.back().size() > 1) {
        const std::vector<Box>& below = m_levels.back();
        std::vector<Box> level((below.size() + 1) / 2);
        for (std::size_t k = 0; k < level.size(); ++k) {
            Box box = below[2 * k];
            if (2 * k + 1 < below.size()) {
                const Box& other = below[2 * k + 1];
                box.minX = std::min(box.minX, other.minX);
                box.minY = std::min(box.minY, other.minY);
                box.maxX = std::max(box.maxX, other.maxX);
                box.maxY = std::max(box.maxY, other.maxY);
                box.bx = other.bx;
                box.by = other.by;
                // Each half lies within its stray of its own chord, whose
                // ends lie this near the joined chord.
                box.stray = 0.0;
                for (const Box* half : { &below[2 * k], &other }) {
                    const double reach = std::sqrt(std::max(ChordDistance2(box, half->ax, half->ay),
                        ChordDistance2(box, half->bx, half->by)));
                    box.stray = std::max(box.stray, half->stray + reach);
                }
                box.stray += RoundingSlack(box.minX, box.minY, box.maxX, box.maxY);
            }
            level[k] = box;
        }
        m_levels.push_back(std::move(level));
    }
}
