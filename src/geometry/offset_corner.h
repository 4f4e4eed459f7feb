// The offset corner that wide-line sides and outlines are built from: a
// corner of a polyline moved sideways by a distance, mitred or bevelled.
#pragma once

#include "geometry/point3d.h"

#include <vector>

// Offsets the corner P0-P1-P2 by d (positive to the left of the direction of
// travel). `out` receives A0, A1, [B0], B1: the offset incoming segment and
// the offset outgoing one; B0 is left out when it meets A1 (a mitre), and
// P2 equal to P1 in x and y gives just A0, A1. A mitre reaching more than
// 1.5 |d| past the segment ends is cut to a bevel. Returns 1.
int OffsetCornerPoints(const CPoint3D& p0, const CPoint3D& p1, const CPoint3D& p2, CPoint3D out[4],
    double d, int* count);

// Drops, in place, every point equal in x and y to the one before it;
// returns the count left (0 for none).
int CompactPolylinePoints(CPoint3D* points, int count);

// One side of the polyline p[0 .. n) (no two neighbours equal in x and y) at
// the signed distance d, its corners joined as OffsetCornerPoints makes them;
// when `closed`, the side is joined onto itself at the first point.
void BuildOffsetSide(const CPoint3D* p, int n, bool closed, double d, std::vector<CPoint3D>& side);
