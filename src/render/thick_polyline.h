// Thick outlines: the band of a wide line as its two offset sides (with
// optional end caps) or as one filled polygon, built from the offset corners
// of geometry/offset_corner.h.
#pragma once

#include "geometry/point3d.h"

class CDC;
class CViewPort;

// Draws the band `lineThickness` wide around the polyline. Consecutive
// duplicate points are first removed from `points` itself (the caller's count
// stays as it was); fewer than two distinct points draw nothing. A polyline
// whose ends meet is closed and gets no caps; an open one gets the caps that
// ThickLineEndCaps asks for. With the document's fill flag the band is
// filled with the selected brush instead.
void DrawThickPolyline(CDC* dc, const CViewPort* view, CPoint3D* points, int count);
