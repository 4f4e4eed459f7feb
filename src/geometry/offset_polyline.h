// Offset polylines and contour outlines: the line parallel to a polyline at a
// distance, mitred outside its corners, trimmed inside, with the loops of a
// closed outline that crosses itself cut away.
#pragma once

#include "geometry/point3d.h"

#include <functional>
#include <vector>

// The offset of points[0 .. count) by `distance`, to the left of the direction
// of travel when positive, to the right when negative; closed asks for a
// closed outline (the first point need not be repeated). Returns 1 and
// replaces `result` with the outline (z = 0, flags hold the offset codes of
// offset_segments.h); returns 0 and leaves `result` as it was when the offset
// collapses (fewer than 2 points open, 4 closed) or count < 2. The input is
// only read. Callers get both edges of a band by offsetting the points and
// the reversed points by the same positive distance.
int OffsetPolyline(
    const CPoint3D* points, int count, std::vector<CPoint3D>& result, int closed, double distance);

// Receives each polyline of a contour in turn.
using ContourSink = std::function<void(const CPoint3D* points, int count)>;

inline constexpr int kContourRight = 0;
inline constexpr int kContourLeft = 1;

// The contour of the polyline at `distance` (> 0) on `side`, after dropping
// points within 1e-5 of their predecessor and, with `reverse` set, reversing
// the points. An open contour comes out as one polyline; a closed one as the
// pieces left between its self-crossings. Nothing is emitted when the contour
// collapses. The caller draws the pieces or adds them to its document.
void MakeContourOutline(const ContourSink& emit, const CPoint3D* points, int count, int closed,
    double distance, int side, int reverse);
