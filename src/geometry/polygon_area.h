// The area and centroid of a polygon.
#pragma once

#include "geometry/point3d.h"

// Area and centroid of the polygon by a fan of triangles from its first point
// (x and y only). The area is signed: positive for a counter-clockwise
// polygon. A polygon of zero area (fewer than three points, or all on one
// line) has its centroid at (0, 0).
void PolygonAreaCentroid(const CPoint3D* points, int count, double* area, double* x, double* y);
