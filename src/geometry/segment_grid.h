// A sparse uniform grid over the segments of a polyline, for finding the
// segments that may cross a given one without testing every pair.
#pragma once

#include "geometry/point3d.h"

#include <cstdint>
#include <vector>

// Segment i runs from points[i] to points[i + 1]. The cell size is the mean
// segment extent, so a segment covers a few cells and the grid holds about as
// many entries as there are segments, however the outline is spread out.
class SegmentGrid {
public:
    SegmentGrid(const CPoint3D* points, int count);

    // Writes into `out`, in ascending order, every segment other than i that
    // shares a cell with segment i. Any segment that touches segment i, or
    // comes within a millionth of either's length of it, is among them.
    void Candidates(int i, std::vector<int>& out) const;

private:
    template <typename Visit> void VisitCells(int i, Visit visit) const;

    const CPoint3D* m_points;
    int m_segments;
    double m_cell = 0.0;
    double m_originX = 0.0;
    double m_originY = 0.0;
    // Members of each occupied cell, cell after cell; m_cellKeys[k] names the
    // cell whose members are m_members[m_cellStarts[k] .. m_cellStarts[k + 1]).
    std::vector<std::uint64_t> m_cellKeys;
    std::vector<int> m_cellStarts;
    std::vector<int> m_members;
    // The occupied cells of each segment, as indexes into m_cellKeys.
    std::vector<int> m_segmentStarts;
    std::vector<int> m_segmentCells;
};
