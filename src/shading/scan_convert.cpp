/*
 * Turns a closed polygon into sorted edge crossings, one scanline at a time. Build sorts the edges
 * by their smaller y, Start collects those that cross the first scanline, and Advance moves on to
 * the next; they have to be called in that order, with y rising by one per Advance. Build stores
 * the two array pointers and makes no copy, so points and attributes must outlive the last Start
 * or Advance.
 */
#include "shading/scan_convert.h"

#include <cmath>

namespace {

// Edges flatter than this count as horizontal and are not activated, which keeps the division by
// the edge's height away from zero.
constexpr double kHorizontal = 0.00001;

} // namespace

void PolygonScan::Build(const CPoint3D* points, int n, const double* attributes)
{
    m_points = points;
    m_attributes = attributes;
    m_n = n;
    m_table.clear();
    m_active.clear();
    m_cursor = 0;
    for (int k = 0; k + 1 < n; ++k) {
        const CPoint3D& a = points[k];
        const CPoint3D& b = points[k + 1];
        Edge e;
        e.edge = k;
        if (std::fabs(a.y - b.y) < kHorizontal)
            e.direction = 2;
        else
            e.direction = a.y < b.y ? 1 : 0;
        e.key = a.y < b.y ? a.y : b.y;
        // Insertion after every entry with a key not above it: equal keys
        // keep the polygon's order.
        std::size_t at = m_table.size();
        m_table.push_back(e);
        while (at > 0 && m_table[at - 1].key > e.key) {
            m_table[at] = m_table[at - 1];
            --at;
        }
        m_table[at] = e;
    }
}

void PolygonScan::Activate(int entry, int y)
{
    const Edge& e = m_table[std::size_t(entry)];
    if (e.direction == 2)
        return;
    const int upper = e.direction == 1 ? e.edge : e.edge + 1;
    const int lower = e.direction == 1 ? e.edge + 1 : e.edge;
    const CPoint3D& u = m_points[upper];
    const CPoint3D& l = m_points[lower];
    // The lower end is left out so that a vertex shared by two edges counts once: with edges from
    // 0 to 5 and 5 to 9, scanline 5 crosses the second one only.
    if (!(u.y <= y && y < l.y))
        return;
    const double h = l.y - u.y;
    Active a;
    a.entry = entry;
    a.lowerY = l.y;
    a.dx = (l.x - u.x) / h;
    a.dz = (l.z - u.z) / h;
    // The start is taken at the scanline, not at the vertex: from (0, 0.5) to (10, 5.5), scanline
    // 1 gives x = 10 x 0.5 / 5 = 1.
    a.x = u.x + (l.x - u.x) * (y - u.y) / h;
    a.z = u.z + (y - u.y) * (l.z - u.z) / h;
    if (m_attributes) {
        const double iu = m_attributes[upper];
        const double il = m_attributes[lower];
        a.di = (il - iu) / h;
        a.i = iu + (y - u.y) * (il - iu) / h;
    }
    // After every entry whose x is not above it.
    std::size_t at = m_active.size();
    m_active.push_back(a);
    while (at > 0 && m_active[at - 1].x > a.x) {
        m_active[at] = m_active[at - 1];
        --at;
    }
    m_active[at] = a;
}

void PolygonScan::Start(int y)
{
    m_cursor = 0;
    m_active.clear();
    while (m_cursor < int(m_table.size()) && m_table[std::size_t(m_cursor)].key <= y) {
        Activate(m_cursor, y);
        ++m_cursor;
    }
}

void PolygonScan::Advance(int y)
{
    // Finished edges go (the others keep their order), the rest step on.
    std::size_t kept = 0;
    for (std::size_t k = 0; k < m_active.size(); ++k) {
        Active a = m_active[k];
        if (y >= a.lowerY)
            continue;
        a.x += a.dx;
        a.z += a.dz;
        a.i += a.di;
        m_active[kept++] = a;
    }
    m_active.resize(kept);
    // Selection from the back: the largest x among 0..i goes to i, the
    // first of equal ones staying the candidate.
    for (int i = int(m_active.size()) - 1; i >= 1; --i) {
        int best = i;
        for (int k = 0; k < i; ++k)
            if (m_active[std::size_t(k)].x > m_active[std::size_t(best)].x)
                best = k;
        if (best != i) {
            const Active moved = m_active[std::size_t(best)];
            for (int k = best; k < i; ++k)
                m_active[std::size_t(k)] = m_active[std::size_t(k + 1)];
            m_active[std::size_t(i)] = moved;
        }
    }
    // New edges come in after the sort because Activate's insertion expects a list in x order.
    while (m_cursor < int(m_table.size()) && m_table[std::size_t(m_cursor)].key <= y) {
        Activate(m_cursor, y);
        ++m_cursor;
    }
}
