// The offset and contour outline as first written, kept as a slow yardstick:
// a closed input is turned one vertex at a time until a change of turning
// comes first, every pair of result segments is tested for crossings, every
// near-source test visits the whole source, and a turn counts as straight
// below an absolute 1e-6. The faster routines must give the same points
// wherever the straight-turn test agrees.
#pragma once

#include "geometry/offset_polyline.h"
#include "geometry/point3d.h"

#include <vector>

// Same contract as OffsetPolyline.
int ReferenceOffsetPolyline(
    const CPoint3D* points, int count, std::vector<CPoint3D>& result, int closed, double distance);

// Same contract as MakeContourOutline.
void ReferenceContourOutline(const ContourSink& emit, const CPoint3D* points, int count, int closed,
    double distance, int side, int reverse);
