// Polygon scan conversion shared by every rasteriser of the shading
// renderer: the sorted edge table, the active edge list of the current
// scanline, the step to the next scanline. Crossings are paired (0, 1),
// (2, 3)... by the caller (even-odd rule).
#pragma once

#include "geometry/point3d.h"

#include <vector>

class PolygonScan {
public:
    // Edge k joins point k to point k + 1 of the closed polygon of n points
    // (n - 1 edges). `attributes` (n values, or null) are interpolated
    // along the edges like the depth.
    void Build(const CPoint3D* points, int n, const double* attributes);
    // The active list for the first scanline.
    void Start(int y);
    // From scanline y - 1 to scanline y.
    void Advance(int y);

    int Count() const { return int(m_active.size()); }
    double X(int k) const { return m_active[std::size_t(k)].x; }
    double Z(int k) const { return m_active[std::size_t(k)].z; }
    double I(int k) const { return m_active[std::size_t(k)].i; }
    int EdgeCursor() const { return m_cursor; }

private:
    struct Edge {
        int edge = 0;
        int direction = 0; // 1 downward, 0 upward, 2 horizontal
        double key = 0.0; // the smaller y
    };
    struct Active {
        int entry = 0; // position in the edge table
        double lowerY = 0; // the y of the edge's lower end
        double x = 0, z = 0, dx = 0, dz = 0, i = 0, di = 0;
    };
    // Adds the edge at table position `entry` when it crosses y.
    void Activate(int entry, int y);

    const CPoint3D* m_points = nullptr;
    const double* m_attributes = nullptr;
    int m_n = 0;
    std::vector<Edge> m_table;
    std::vector<Active> m_active;
    int m_cursor = 0;
};
