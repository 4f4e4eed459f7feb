// Building the box tree over a polyline's segments.
#include "geometry/segment_box_tree.h"

#include <algorithm>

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
        Box box { points[first].x, points[first].y, points[first].x, points[first].y };
        for (int i = first; i <= last; ++i) {
            box.minX = std::min(box.minX, points[i].x);
            box.minY = std::min(box.minY, points[i].y);
            box.maxX = std::max(box.maxX, points[i].x);
            box.maxY = std::max(box.maxY, points[i].y);
        }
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
            }
            level[k] = box;
        }
        m_levels.push_back(std::move(level));
    }
}
