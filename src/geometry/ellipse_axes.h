// The first axis and axis ratio of ellipse input, read the same way by the
// outline generator, the definition builder and the ratio query.
#pragma once

#include "geometry/point3d.h"

#include <vector>

struct EllipseAxes {
    double a = 0.0; // first semi-axis
    double sine = 0.0; // of the first axis's direction
    double cosine = 1.0;
    double ratio = 1.0; // second semi-axis over the first
};

enum class EllipseFit {
    kFitted, // axes complete; slot 6 holds the second axis end
    kOnAxis, // three points, the third on the first axis line
    kBeyondAxisEnd, // the point lies farther along the axis than its end
};

// points has at least seven slots and count is 3 or 5 to 7 (four points are
// widened by the caller). May nudge slot 1 by 0.01 in x and rewrite slots 5
// and 6. On a failed fit the axis direction is set and the ratio is 1.0.
EllipseFit FitEllipseAxes(std::vector<CPoint3D>& points, int count, EllipseAxes* axes);
