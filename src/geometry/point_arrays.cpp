// Rotation of point arrays, regular polygons, three-point rectangles and the
// Newell normal.
#include "geometry/point_arrays.h"

#include "context/app_context.h"
#include "geometry/constants.h"
#include "geometry/vector_math.h"

#include <cmath>

CPoint3D* RotatePointsXY(CPoint3D* points, int count, double angle, CPoint3D centre)
{
    if (count <= 0)
        return nullptr;
    const double c = std::cos(angle), s = std::sin(angle);
    for (int i = 0; i < count; ++i) {
        // Both offsets are taken before either coordinate is written, since the new y also needs
        // the old x.
        const double x = points[i].x - centre.x;
        const double y = points[i].y - centre.y;
        points[i].x = x * c - y * s + centre.x;
        points[i].y = x * s + y * c + centre.y;
    }
    return points;
}

CPoint3D* RotatePointsAboutOrigin(CPoint3D* points, int count, double angle)
{
    return RotatePointsXY(points, count, angle, CPoint3D());
}

namespace {

// Polygon-2: turns the centre and the second point into two consecutive
// vertices.
void CentreToVertices(CPoint3D* points, int sides, double exterior)
{
    const CPoint3D centre = points[0];
    CPoint3D& vertex = points[1];
    double dx, dy, d;
    PointDelta2D(centre, vertex, &dx, &dy, &d);
    if (GetAppContext().GetPolygonOrientation() == 1) {
        // The point is the midpoint of a side: step along the side to its end.
        const double step = d * std::tan(kPi / sides);
        // For a square with centre (0, 0) and side midpoint (1, 0) the step is 1 * tan(pi / 4) =
        // 1, so the vertex becomes (1, 1).
        vertex.x -= dy / d * step;
        vertex.y += dx / d * step;
        // Until here d reached only to the side; the other vertex needs the distance to a corner.
        PointDelta2D(centre, vertex, &dx, &dy, &d);
    }
    double angle;
    VectorAngle(dx, dy, &angle);
    // One exterior angle back from the second vertex, so the first side runs counter-clockwise:
    // (1, -1) to (1, 1) in the square above.
    points[0].x = centre.x + d * std::cos(angle - exterior);
    points[0].y = centre.y + d * std::sin(angle - exterior);
}

} // namespace

int GenerateRegularPolygonPoints(int commandId, CPoint3D* points, int* count, int sides)
{
    // Tested before anything is written; coinciding points would also make CentreToVertices divide
    // by zero.
    if (*count < 2 || sides < 3 || (points[0].x == points[1].x && points[0].y == points[1].y))
        return 0;
    const double exterior = kTwoPi / sides;
    if (commandId == kPolygon2Command)
        CentreToVertices(points, sides, exterior);
    double dx, dy, d, b;
    PointDelta2D(points[0], points[1], &dx, &dy, &d);
    VectorAngle(dx, dy, &b);
    for (int i = 2; i < sides; ++i) {
        // Each side keeps the length d and turns by the exterior angle: four sides from (0, 0),
        // (1, 0) go on to (1, 1) and (0, 1).
        b += exterior;
        points[i].x = points[i - 1].x + d * std::cos(b);
        points[i].y = points[i - 1].y + d * std::sin(b);
    }
    points[sides] = points[0];
    *count = sides + 1;
    return 1;
}

void GenerateRectanglePoints(CPoint3D* points, int* count)
{
    double dx, dy, d, b;
    PointDelta2D(points[0], points[1], &dx, &dy, &d);
    VectorAngle(dx, dy, &b);
    CPoint3D defining[3] = { points[0], points[1], points[2] };
    // With the first side laid along x, the corners can be read off as plain x and y values.
    RotatePointsAboutOrigin(defining, 3, -b);
    const double x0 = defining[0].x, y0 = defining[0].y;
    // The third point gives only its height above the side, so (0, 0), (4, 0), (1, 3) make a 4 by
    // 3 box.
    const double x1 = defining[1].x, y2 = defining[2].y;
    // The closed outline, then its first two edges again.
    const double outline[8][2] = { { x0, y0 }, { x1, y0 }, { x1, y2 }, { x0, y2 }, { x0, y2 },
        { x0, y0 }, { x1, y0 }, { x1, y2 } };
    for (int i = 0; i < 8; ++i) {
        points[i].x = outline[i][0];
        points[i].y = outline[i][1];
    }
    RotatePointsAboutOrigin(points, 8, b);
    *count = 8;
}

int PolygonNormal(const CPoint3D* points, int count, double* normal, int unit)
{
    if (count <= 0)
        return 0;
    double n[3] = { 0.0, 0.0, 0.0 };
    // Starting i at the last point brings in the closing edge; a repeated end point merely adds
    // zero terms.
    for (int i = count - 1, j = 0; j < count; i = j++) {
        n[0] += (points[i].y - points[j].y) * (points[i].z + points[j].z);
        n[1] += (points[i].z - points[j].z) * (points[i].x + points[j].x);
        // A unit square drawn counter-clockwise in the xy plane sums to (0, 0, 2), twice its area
        // along +z.
        n[2] += (points[i].x - points[j].x) * (points[i].y + points[j].y);
    }
    if (unit) {
        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // Collinear points or fewer than three span no area; normal is left untouched then.
        if (length == 0.0)
            return 0;
        for (double& v : n)
            v /= length;
    }
    for (int k = 0; k < 3; ++k)
        normal[k] = n[k];
    return 1;
}
