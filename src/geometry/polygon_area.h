// The area and centroid of a polygon.
#pragma once

#include "geometry/point3d.h"

#include <span>

// Area and centroid of the polygon by a fan of triangles from its first point
// (x and y only). The area is signed: positive for a counter-clockwise
// polygon. A polygon of zero area (fewer than three points, or all on one
// line) has its centroid at (0, 0).
void PolygonAreaCentroid(const CPoint3D* points, int count, double* area, double* x, double* y);

// The area of the triangle (x1, y1), (x2, y2), (x3, y3), never negative.
double TriangleArea(double x1, double y1, double x2, double y2, double x3, double y3);

// The area of a closed polygon given with its closing point (the last point
// repeats the first; it is not read), never negative: the same fan as
// PolygonAreaCentroid, so clockwise and counter-clockwise outlines agree and
// the parts of a self-crossing outline that wind the other way count
// against the rest. 0 for fewer than three points.
double PolygonArea(std::span<const CPoint3D> points);
