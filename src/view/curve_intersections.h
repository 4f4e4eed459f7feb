// Where a line meets a circle, an arc or an ellipse, where two circles meet
// and where two lines meet, in the xy plane; the intersection snaps and the
// construction commands use them. Entities are read by id from the document.
#pragma once

#include "geometry/point3d.h"

class CKrdDoc;

// A line A-B and a curve entity (circle or arc 16, ellipse 2, back arc 5,
// ellipse arc 7). o1 and o2 come in as reference points and go out as the
// two intersections, the one nearer its reference first; with `pick` set
// only the one nearest o1 counts.
struct CLineCurveIntersection {
    CPoint3D a, b;
    int entityId = 0;
    double o1x = 0.0, o1y = 0.0;
    double o2x = 0.0, o2y = 0.0;
    int pick = 0;
};

// 1 when a point counts; the outputs are written whenever the line meets
// the curve's circle, and left alone when it misses.
int IntersectLineWithCurve(const CKrdDoc& document, CLineCurveIntersection& query);
// The counting intersection nearest the pick point `pick` into `out` (x and y).
int IntersectLineWithCircle(const CKrdDoc& document, const CPoint3D& a, const CPoint3D& b,
    int entityId, const CPoint3D& pick, CPoint3D* out, int pickFlag);
// Two circles (type 16) by id: (x1, y1) and (x2, y2) bring two pick points
// and take the intersections, the one nearer both picks first. 0 when they
// do not meet (apart, one inside the other, or concentric).
int IntersectTwoCircles(
    const CKrdDoc& document, int id1, int id2, double* x1, double* y1, double* x2, double* y2);
int IntersectCircles(const CKrdDoc& document, int id1, int id2, const CPoint3D& pick,
    const CPoint3D& second, CPoint3D* out);
// The infinite lines a1-a2 and b1-b2: 0 for parallel lines (out untouched),
// else 1 with x and y of the meeting point.
int IntersectLineSegments(const CKrdDoc& document, const CPoint3D& a1, const CPoint3D& a2,
    const CPoint3D& b1, const CPoint3D& b2, CPoint3D* out);

// The ratio of the second semi-axis to the first and the direction of the
// first axis of an ellipse's points (room for seven; slots 5 and 6 are
// completed). Nothing is written for fewer than three points, or for an arc
// whose start equals its end.
void EllipseParameters(
    int kind, CPoint3D* points, int count, double* ratio, double* sine, double* cosine);
