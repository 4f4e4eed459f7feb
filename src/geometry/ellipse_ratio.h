// The axis ratio and major-axis direction of an ellipse from its defining
// points, and the mapping between the ellipse and the circle it stretches.
#pragma once

#include "geometry/point3d.h"

#include <vector>

// Reads the ellipse (type code 2) or elliptic arc definition points[0..count)
// and writes ratio (minor over major), and the sine and cosine of the major
// axis direction. May rewrite slots 1, 5 and 6, growing `points` to seven
// slots when it is shorter. Degenerate input leaves the outputs untouched.
void GetEllipseParameters(int typeCode, std::vector<CPoint3D>& points, int count, double* ratio,
    double* sine, double* cosine);

// Maps *point into the space where the ellipse about `centre` is a circle of
// its major radius; *distanceFactor is the new distance from the centre over
// the old (0 at the centre).
void EllipseToCircleSpace(CPoint3D centre, CPoint3D* point, double sine, double cosine,
    double ratio, double* distanceFactor);
// The inverse of EllipseToCircleSpace.
void CircleToEllipseSpace(
    CPoint3D centre, CPoint3D* point, double sine, double cosine, double ratio);
