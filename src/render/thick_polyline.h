// Thick outlines: the band of a wide line as its two offset sides (with
// optional end caps) or as one filled polygon, and the mitred or bevelled
// offset corner both are built from.
#pragma once

#include "geometry/point3d.h"

class CDC;
class CKrdView;

// Offsets the corner P0-P1-P2 by d (positive to the left of the direction of
// travel). `out` receives A0, A1, [B0], B1: the offset incoming segment and
// the offset outgoing one; B0 is left out when it meets A1 (a mitre), and
// P2 equal to P1 in x and y gives just A0, A1. A mitre reaching more than
// 1.5 |d| past the segment ends is cut to a bevel. Returns 1.
int OffsetCornerPoints(const CPoint3D& p0, const CPoint3D& p1, const CPoint3D& p2, CPoint3D out[4],
    double d, int* count);

// Draws the band `lineThickness` wide around the polyline. Consecutive
// duplicate points are first removed from `points` itself (the caller's count
// stays as it was); fewer than two distinct points draw nothing. A polyline
// whose ends meet is closed and gets no caps; an open one gets the caps that
// ThickLineEndCaps asks for. With the document's fill flag the band is
// filled with the selected brush instead.
void DrawThickPolyline(CDC* dc, const CKrdView* view, CPoint3D* points, int count);
