// Boxes around runs of consecutive segments of a polyline, halved level by
// level down to a few segments: which segments may come near a point is found
// without visiting the whole polyline.
#pragma once

#include "geometry/point3d.h"

#include <cmath>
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
    // not a number visits every segment. The test must depend on i, x and y
    // alone: which segments it is called for, and in what order, is the
    // tree's business.
    template <typename Test> bool AnyNear(double x, double y, double reach, Test test) const;

private:
    // A run's box, and the chord from its first point to its last with how
    // far the run strays from it: a run along a curve is thin beside its
    // chord even where its box, lying slantwise, is wide.
    struct Box {
        double minX;
        double minY;
        double maxX;
        double maxY;
        double ax;
        double ay;
        double bx;
        double by;
        double stray;
    };
    static constexpr int kLeaf = 4;

    // Whether (x, y) lies within reach of the box and of the band about its
    // chord. A point with a coordinate that is not a number is kept.
    static bool Holds(const Box& box, double x, double y, double reach)
    {
        if (std::isnan(x) || std::isnan(y))
            return true;
        if (x < box.minX - reach || x > box.maxX + reach || y < box.minY - reach
            || y > box.maxY + reach)
            return false;
        const double dx = x < box.minX ? box.minX - x : (x > box.maxX ? x - box.maxX : 0.0);
        const double dy = y < box.minY ? box.minY - y : (y > box.maxY ? y - box.maxY : 0.0);
        if (dx * dx + dy * dy > reach * reach)
            return false;
        const double band = reach + box.stray;
        return !(ChordDistance2(box, x, y) > band * band);
    }
    // The squared distance from (x, y) to the chord.
    static double ChordDistance2(const Box& box, double x, double y)
    {
        const double sx = box.bx - box.ax, sy = box.by - box.ay;
        const double length2 = sx * sx + sy * sy;
        double t = length2 > 0.0 ? ((x - box.ax) * sx + (y - box.ay) * sy) / length2 : 0.0;
        t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
        const double gx = x - (box.ax + t * sx), gy = y - (box.ay + t * sy);
        return gx * gx + gy * gy;
    }

    const CPoint3D* m_points;
    int m_segments;
    mutable int m_lastFound = 0;
    // m_levels[0] boxes kLeaf segments each, every further level pairs the
    // boxes of the one before; the last level has a single box.
    std::vector<std::vector<Box>> m_levels;
};

template <typename Test>
bool SegmentBoxTree::AnyNear(double x, double y, double reach, Test test) const
{
    // Points asked one after another mostly lie along the polyline, near
    // the segment found last: that one is tried first.
    if (m_lastFound < m_segments && test(m_lastFound))
        return true;
    if (m_levels.empty() || !Holds(m_levels.back()[0], x, y, reach))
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
        if (node.level == 0) {
            const int first = node.index * kLeaf;
            const int last = first + kLeaf < m_segments ? first + kLeaf : m_segments;
            for (int i = first; i < last; ++i) {
                if (i != m_lastFound && test(i)) {
                    m_lastFound = i;
                    return true;
                }
            }
            continue;
        }
        // The half whose chord lies nearer is searched first: where the
        // point is near the polyline at all, it is most likely near there.
        const int below = node.level - 1;
        const std::vector<Box>& boxes = m_levels[below];
        const int child = node.index * 2;
        const bool second = child + 1 < static_cast<int>(boxes.size());
        const bool holdsFirst = Holds(boxes[child], x, y, reach);
        const bool holdsSecond = second && Holds(boxes[child + 1], x, y, reach);
        if (holdsFirst && holdsSecond) {
            const bool secondNearer
                = ChordDistance2(boxes[child + 1], x, y) < ChordDistance2(boxes[child], x, y);
            stack[top++] = { below, secondNearer ? child : child + 1 };
            stack[top++] = { below, secondNearer ? child + 1 : child };
        } else if (holdsFirst) {
            stack[top++] = { below, child };
        } else if (holdsSecond) {
            stack[top++] = { below, child + 1 };
        }
    }
    return false;
}
