// Boxes around runs of consecutive segments of a polyline, halved level by
// level down to a few segments: which segments may come near a point is found
// without visiting the whole polyline.
#pragma once

#include "geometry/point3d.h"

#include <vector>

class SegmentBoxTree {
public:
    // Segment i runs from points[i] to points[i + 1], for i in [0, segments).
    // The points must outlive the tree.
    SegmentBoxTree(const CPoint3D* points, int segments);

    const CPoint3D* Points() const { return m_points; }
    int Segments() const { return m_segments; }

    // Calls test(i) for the segments whose box lies within `reach` of (x, y),
    // until one call returns true; returns whether one did. A point that is
    // not a number visits every segment.
    template <typename Test> bool AnyNear(double x, double y, double reach, Test test) const;

private:
    struct Box {
        double minX;
        double minY;
        double maxX;
        double maxY;
    };
    static constexpr int kLeaf = 4;

    // Whether (x, y) lies within reach of the box. Written so that a
    // comparison with a NaN keeps the box.
    static bool Holds(const Box& box, double x, double y, double reach)
    {
        if (x < box.minX - reach || x > box.maxX + reach || y < box.minY - reach
            || y > box.maxY + reach)
            return false;
        const double dx = x < box.minX ? box.minX - x : (x > box.maxX ? x - box.maxX : 0.0);
        const double dy = y < box.minY ? box.minY - y : (y > box.maxY ? y - box.maxY : 0.0);
        return !(dx * dx + dy * dy > reach * reach);
    }

    const CPoint3D* m_points;
    int m_segments;
    // m_levels[0] boxes kLeaf segments each, every further level pairs the
    // boxes of the one before; the last level has a single box.
    std::vector<std::vector<Box>> m_levels;
};

template <typename Test>
bool SegmentBoxTree::AnyNear(double x, double y, double reach, Test test) const
{
    if (m_levels.empty())
        return false;
    struct Node {
        int level;
        int index;
    };
    Node stack[64];
    int top = 0;
    stack[top++] = { static_cast<int>(m_levels.size()) - 1, 0 };
    while (top > 0) {
        const Node node = stack[--top];
        if (!Holds(m_levels[node.level][node.index], x, y, reach))
            continue;
        if (node.level == 0) {
            const int first = node.index * kLeaf;
            const int last = first + kLeaf < m_segments ? first + kLeaf : m_segments;
            for (int i = first; i < last; ++i) {
                if (test(i))
                    return true;
            }
            continue;
        }
        const int below = node.level - 1;
        const int child = node.index * 2;
        if (child + 1 < static_cast<int>(m_levels[below].size()))
            stack[top++] = { below, child + 1 };
        stack[top++] = { below, child };
    }
    return false;
}
