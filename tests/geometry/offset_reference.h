// The closed-outline offset as it was first written, kept as a slow yardstick:
// it turns a closed input one vertex at a time until a change of turning comes
// first, tests every pair of result segments for crossings, and counts a turn
// as straight below an absolute 1e-6. The faster routine must give the same
// points wherever the straight-turn test agrees.
#pragma once

#include "geometry/point3d.h"

#include <vector>

// Same contract as OffsetPolyline.
int ReferenceOffsetPolyline(
    const CPoint3D* points, int count, std::vector<CPoint3D>& result, int closed, double distance);
