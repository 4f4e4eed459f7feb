// Thick outlines: the band of a wide line as its two offset sides (with
// optional end caps) or as one filled polygon, built from the offset corners
// of geometry/offset_corner.h.
#pragma once

#include "geometry/point3d.h"

#include <vector>

class CDC;
class CViewPort;

// Draws the band `lineThickness` wide around the polyline. Consecutive
// duplicate points are first removed from `points` itself (the caller's count
// stays as it was); fewer than two distinct points draw nothing. A polyline
// whose ends meet is closed and gets no caps; an open one gets the caps that
// ThickLineEndCaps asks for. With the document's fill flag the band is
// filled with the selected brush instead.
void DrawThickPolyline(CDC* dc, const CViewPort* view, CPoint3D* points, int count);
// The same band from its two sides, as BuildOffsetSide makes them at plus
// and minus half the thickness from the compacted points: for a caller that
// has the sides already.
void DrawThickSides(CDC* dc, const CViewPort* view, const std::vector<CPoint3D>& left,
    const std::vector<CPoint3D>& right, bool closed);
