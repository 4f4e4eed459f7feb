// Small meshes for the renderer's tests, already in device coordinates: a
// turned cube of six faces and a sphere grid of rows, as a parallel
// projection makes them (x right, y down, the depth growing away from the
// viewer, every value rounded half up like the view's mapping).
#pragma once

#include "shading/shade_scene.h"

#include <cmath>
#include <vector>

namespace shade_test {

struct Projection {
    double cx = 100, cy = 100, scale = 60, depthOffset = 1000;
    double ax = 0.5, ay = 0.6; // turns about x, then y

    CPoint3D operator()(double x, double y, double z) const
    {
        const double y1 = y * std::cos(ax) - z * std::sin(ax);
        const double z1 = y * std::sin(ax) + z * std::cos(ax);
        const double x2 = x * std::cos(ay) + z1 * std::sin(ay);
        const double z2 = -x * std::sin(ay) + z1 * std::cos(ay);
        auto round = [](double v) { return std::floor(v + 0.5); };
        return CPoint3D(
            round(cx + scale * x2), round(cy - scale * y1), round(depthOffset - scale * z2));
    }
};

// The corners of each face of the unit cube (-1 .. 1), closed.
inline std::vector<std::vector<CPoint3D>> CubeFaces(const Projection& p)
{
    const int faces[6][4] = { { 0, 1, 3, 2 }, { 4, 6, 7, 5 }, { 0, 4, 5, 1 }, { 2, 3, 7, 6 },
        { 0, 2, 6, 4 }, { 1, 5, 7, 3 } };
    std::vector<CPoint3D> corners;
    for (int i = 0; i < 8; ++i)
        corners.push_back(p(i & 4 ? 1 : -1, i & 2 ? 1 : -1, i & 1 ? 1 : -1));
    std::vector<std::vector<CPoint3D>> result;
    for (const auto& f : faces) {
        std::vector<CPoint3D> face;
        for (int k : f)
            face.push_back(corners[std::size_t(k)]);
        face.push_back(face.front());
        result.push_back(face);
    }
    return result;
}

// A sphere of radius 1 as a grid: `profiles` + 1 meridians (the last the
// first again), each of `points` points from pole to pole.
inline std::vector<std::vector<CPoint3D>> SphereRows(const Projection& p, int profiles, int points)
{
    const double pi = 3.14159265358979;
    std::vector<std::vector<CPoint3D>> rows;
    for (int i = 0; i <= profiles; ++i) {
        const double turn = 2 * pi * (i % profiles) / profiles;
        std::vector<CPoint3D> row;
        for (int j = 0; j < points; ++j) {
            const double a = pi * j / (points - 1);
            const double r = std::sin(a);
            // The poles exactly on the axis, as the solid commands keep them.
            const double x = j == 0 || j == points - 1 ? 0.0 : r * std::cos(turn);
            const double z = j == 0 || j == points - 1 ? 0.0 : r * std::sin(turn);
            row.push_back(p(x, std::cos(a), z));
        }
        rows.push_back(row);
    }
    return rows;
}

// The grid's cells as the scene builder makes them: corners (r, c),
// (r, c + 1), (r + 1, c + 1), (r + 1, c), closed, repeated corners dropped.
inline std::vector<ShadePolygon> GridCells(const std::vector<std::vector<CPoint3D>>& rows)
{
    std::vector<ShadePolygon> cells;
    for (std::size_t r = 0; r + 1 < rows.size(); ++r) {
        for (std::size_t c = 0; c + 1 < rows[r].size(); ++c) {
            const CPoint3D corners[5]
                = { rows[r][c], rows[r][c + 1], rows[r + 1][c + 1], rows[r + 1][c], rows[r][c] };
            ShadePolygon cell;
            for (const CPoint3D& q : corners) {
                if (!cell.points.empty() && cell.points.back().x == q.x
                    && cell.points.back().y == q.y && cell.points.back().z == q.z)
                    continue;
                cell.points.push_back(q);
            }
            if (cell.points.size() >= 4)
                cells.push_back(cell);
        }
    }
    return cells;
}

} // namespace shade_test
