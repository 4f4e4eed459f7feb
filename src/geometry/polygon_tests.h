// Polygon tests in the xy plane: inside/outside, orientation, segment
// crossings, splitting a polyline at its crossings with another, and copying.
#pragma once

#include "geometry/matrix4.h"
#include "geometry/point3d.h"

#include <vector>

// 1 when (x, y) lies outside the polygon, 0 when inside. The polygon may or
// may not repeat its first point; fewer than 1 point counts as outside.
int IsPointOutsidePolygon(const CPoint3D* points, int count, double x, double y);

// 1 counter-clockwise, -1 clockwise, 0 for a zero doubled signed area.
int PolygonOrientation(const CPoint3D* points, int count);

// 1 and the crossing of segment AB with segment CD in *out (x, y, and z of A;
// the flag is not written), else 0. A crossing at the very start of either
// segment does not count, one at its end does; near-parallel segments never
// cross.
int IntersectSegments(CPoint3D a, CPoint3D b, CPoint3D c, CPoint3D d, CPoint3D* out);

// Ordering for points by x, largest first: 1 when b.x > a.x, -1 when b.x <
// a.x, else 0.
int CompareDescendingX(const CPoint3D& a, const CPoint3D& b);

// Sorts points lying on a segment from `origin` by their distance from it,
// nearest first. Returns 1.
int SortPointsAlongSegment(CPoint3D origin, CPoint3D* points, int count);

// `out` becomes the polyline with every crossing with the cutter inserted,
// nearest first along each segment; the index in `out` of each inserted point
// is appended to newIndices. Returns 1 when a crossing was inserted, else 0.
int SplitPolylineAtIntersections(const CPoint3D* points, int count, const CPoint3D* cutter,
    int cutterCount, std::vector<CPoint3D>& out, std::vector<int>& newIndices);

// Copies count whole point records; nothing for count <= 0.
void CopyPoints(const CPoint3D* source, int count, CPoint3D* destination);

// For a run of more than two points, the whole point at (first + last) / 2;
// otherwise only out->x and out->y are set, to the middle of the two ends.
void MiddlePointOfRun(const CPoint3D* points, int first, int last, CPoint3D* out);

// T(+centre) S(scaleX, scaleY, 1) T(-centre).
void ScaleXYAboutPoint(CMatrix4* out, CPoint3D centre, double scaleX, double scaleY);
