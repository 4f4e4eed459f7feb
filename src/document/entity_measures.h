// How long an outline is, and what an arc or an ellipse measures, from an
// entity's type code and points; lengths in drawing units, angles in degrees.
#pragma once

#include "geometry/point3d.h"

#include <vector>

class CKrdDoc;

// The length of the outline the points draw for the type code: curves (4)
// and Bezier curves (11, 12, 91) as tessellated, an Arrow (24) without its
// head's three points, any other code point to point; in x and y, over the
// drawing unit. 0 for fewer than two points.
double MeasurePolylineLength(const CKrdDoc& document, int typeCode, std::vector<CPoint3D> points);

struct ArcMeasures {
    double radius = 0.0; // drawing units
    double start = 0.0; // degrees
    double sweep = 0.0; // degrees; a start and end that meet give 360
    double length = 0.0; // drawing units
};
// The arc (centre, start, end); FALSE, nothing measured, for fewer than
// three points.
bool MeasureArc(const CKrdDoc& document, const std::vector<CPoint3D>& points, ArcMeasures* out);

struct EllipseMeasures {
    double axis1 = 0.0; // drawing units: centre to point 5
    double axis2 = 0.0; // centre to point 6
    double angle = 0.0; // degrees: of point 1 from the centre
    double sweep = 0.0; // degrees: 360 for an ellipse (2), else point 1 to 2
    double perimeter = 0.0; // drawing units, along the tessellated outline
};
// An Ellipse (2) or Ellipse Arc (7) of its seven defining points; FALSE,
// nothing measured, for another code or fewer points.
bool MeasureEllipse(const CKrdDoc& document, int typeCode, const std::vector<CPoint3D>& points,
    EllipseMeasures* out);
