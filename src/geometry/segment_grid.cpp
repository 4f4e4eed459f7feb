// The sparse segment grid behind the crossing search of closed offsets.
#include "geometry/segment_grid.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Crossings count up to a millionth of a segment past its ends; the grid
// reaches twice that far, and a thousandth of a cell more for rounding.
constexpr double kEndReach = 2e-6;
constexpr double kCellSlack = 1e-3;

std::uint64_t CellKey(double cx, double cy)
{
    // Cells start one to the left of and below the origin; the shift keeps
    // both indexes positive.
    const auto x = static_cast<std::uint64_t>(static_cast<std::int64_t>(cx) + 2);
    const auto y = static_cast<std::uint64_t>(static_cast<std::int64_t>(cy) + 2);
    return (x << 32) | (y & 0xffffffffu);
}

} // namespace

template <typename Visit> void SegmentGrid::VisitCells(int i, Visit visit) const
{
    const CPoint3D& a = m_points[i];
    const CPoint3D& b = m_points[i + 1];
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double extent = std::max(std::fabs(dx), std::fabs(dy));
    const double margin = kEndReach * extent + kCellSlack * m_cell;
    // Pieces no longer than a cell, so that a long slanted segment covers the
    // cells along it rather than its whole bounding box.
    const int pieces = std::max(1, static_cast<int>(std::ceil(extent / m_cell)));
    for (int k = 0; k < pieces; ++k) {
        const double f0 = static_cast<double>(k) / pieces;
        const double f1 = static_cast<double>(k + 1) / pieces;
        const double x0 = a.x + dx * f0, y0 = a.y + dy * f0;
        const double x1 = k + 1 == pieces ? b.x : a.x + dx * f1;
        const double y1 = k + 1 == pieces ? b.y : a.y + dy * f1;
        const double cx0 = std::floor((std::min(x0, x1) - margin - m_originX) / m_cell);
        const double cx1 = std::floor((std::max(x0, x1) + margin - m_originX) / m_cell);
        const double cy0 = std::floor((std::min(y0, y1) - margin - m_originY) / m_cell);
        const double cy1 = std::floor((std::max(y0, y1) + margin - m_originY) / m_cell);
        for (double cx = cx0; cx <= cx1; ++cx) {
            for (double cy = cy0; cy <= cy1; ++cy)
                visit(CellKey(cx, cy));
        }
    }
}

SegmentGrid::SegmentGrid(const CPoint3D* points, int count)
    : m_points(points)
    , m_segments(std::max(0, count - 1))
{
    if (m_segments == 0)
        return;
    double sum = 0.0;
    m_originX = points[0].x;
    m_originY = points[0].y;
    for (int i = 0; i < count; ++i) {
        m_originX = std::min(m_originX, points[i].x);
        m_originY = std::min(m_originY, points[i].y);
        if (i + 1 < count)
            sum += std::max(
                std::fabs(points[i + 1].x - points[i].x), std::fabs(points[i + 1].y - points[i].y));
    }
    m_cell = sum / m_segments;
    // Points all in one place, or not finite: one cell holds every segment.
    if (!(m_cell > 0.0) || !std::isfinite(m_cell) || !std::isfinite(m_originX)
        || !std::isfinite(m_originY)) {
        m_cell = 0.0;
        return;
    }

    std::vector<std::pair<std::uint64_t, int>> entries;
    entries.reserve(static_cast<std::size_t>(m_segments) * 4);
    std::vector<std::uint64_t> keys;
    for (int i = 0; i < m_segments; ++i) {
        keys.clear();
        VisitCells(i, [&](std::uint64_t key) { keys.push_back(key); });
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        for (std::uint64_t key : keys)
            entries.emplace_back(key, i);
    }
    std::sort(entries.begin(), entries.end());

    m_members.reserve(entries.size());
    std::vector<int> cellOfEntry(entries.size());
    std::vector<int> perSegment(static_cast<std::size_t>(m_segments) + 1, 0);
    for (std::size_t e = 0; e < entries.size(); ++e) {
        if (m_cellKeys.empty() || m_cellKeys.back() != entries[e].first) {
            m_cellKeys.push_back(entries[e].first);
            m_cellStarts.push_back(static_cast<int>(e));
        }
        m_members.push_back(entries[e].second);
        cellOfEntry[e] = static_cast<int>(m_cellKeys.size()) - 1;
        ++perSegment[entries[e].second + 1];
    }
    m_cellStarts.push_back(static_cast<int>(entries.size()));

    for (int i = 0; i < m_segments; ++i)
        perSegment[i + 1] += perSegment[i];
    m_segmentStarts = perSegment;
    m_segmentCells.resize(entries.size());
    for (std::size_t e = 0; e < entries.size(); ++e)
        m_segmentCells[perSegment[entries[e].second]++] = cellOfEntry[e];
}

void SegmentGrid::Candidates(int i, std::vector<int>& out) const
{
    out.clear();
    if (i < 0 || i >= m_segments)
        return;
    if (m_cell == 0.0) {
        for (int j = 0; j < m_segments; ++j) {
            if (j != i)
                out.push_back(j);
        }
        return;
    }
    for (int k = m_segmentStarts[i]; k < m_segmentStarts[i + 1]; ++k) {
        const int cell = m_segmentCells[k];
        for (int m = m_cellStarts[cell]; m < m_cellStarts[cell + 1]; ++m) {
            if (m_members[m] != i)
                out.push_back(m_members[m]);
        }
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}
