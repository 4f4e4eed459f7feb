// Tangent lines and tangent circles worked out in the plane: the tangents
// from a point and between two circles, the circles of a given radius that
// touch two lines or circles, and the circles that touch three. Everything is
// analytic (no entity is made to intersect), works in x and y (z of every
// result is 0) and answers 0 rather than a point that is not a number.
#pragma once

#include "geometry/point3d.h"

// A circle by centre and radius.
struct PlaneCircle {
    CPoint3D centre;
    double radius = 0.0;
};

// A candidate of the tangent-circle constructions: its centre and a point of
// it (where a line is involved, the point where the circle touches the line).
struct TangentCircleResult {
    CPoint3D centre;
    CPoint3D rim;
};

// The two points where the tangents from `from` touch the circle: 1 with
// them (the first on the right of the way from the centre to `from`), 0 when
// `from` lies at the centre, inside the circle or on it.
int TangentPointsFromPoint(
    const PlaneCircle& circle, const CPoint3D& from, CPoint3D* first, CPoint3D* second);

// The common tangent of two circles whose touching points lie nearest the two
// clicks (`nearFirst` by the first circle, `nearSecond` by the second): the
// two outer tangents, and the two crossing ones when the circles lie apart.
// 1 with the touching points, 0 for concentric circles, a zero radius or one
// circle inside the other.
int NearestCommonTangent(const PlaneCircle& first, const PlaneCircle& second,
    const CPoint3D& nearFirst, const CPoint3D& nearSecond, CPoint3D* onFirst, CPoint3D* onSecond);

// The meeting points of two circles: their number (0, 1 or 2). Concentric
// circles, equal ones and one inside the other meet nowhere.
int IntersectPlaneCircles(const PlaneCircle& a, const PlaneCircle& b, CPoint3D out[2]);
// The meeting points of the infinite line through a and b with the circle.
int IntersectPlaneLineCircle(
    const CPoint3D& a, const CPoint3D& b, const PlaneCircle& circle, CPoint3D out[2]);
// The meeting point of the infinite lines a0-a1 and b0-b1: 0 for parallel or
// degenerate lines.
int IntersectPlaneLines(
    const CPoint3D& a0, const CPoint3D& a1, const CPoint3D& b0, const CPoint3D& b1, CPoint3D* out);
// The foot of the perpendicular from p on the infinite line a-b (a itself
// for a degenerate line).
CPoint3D PlanePerpendicularFoot(const CPoint3D& a, const CPoint3D& b, const CPoint3D& p);

// Circle Tangent: the circle of `radius` in the angle of the two lines
// between the rays from their meeting point through the two picks.
int CircleTangentToTwoLines(const CPoint3D& pickA, const CPoint3D& pickB, const CPoint3D& line1a,
    const CPoint3D& line1b, const CPoint3D& line2a, const CPoint3D& line2b, double radius,
    TangentCircleResult* out);
// Circle Tangent on two circles: the centre nearest `reference` among the
// meeting points of the circles grown and shrunk by the radius, or, for a
// ring between concentric circles exactly two radii wide, the circle in the
// ring at `pickB` (the second pick, on the second circle).
int CircleTangentToTwoCircles(const PlaneCircle& first, const PlaneCircle& second, double radius,
    const CPoint3D& reference, const CPoint3D& pickB, TangentCircleResult* out);
// Circle Tangent on a line and a circle: the centre nearest `reference` on
// the line's two offsets by the radius, where they meet the circle grown or
// shrunk by the radius.
int CircleTangentToLineCircle(const PlaneCircle& circle, const CPoint3D& line0,
    const CPoint3D& line1, double radius, const CPoint3D& reference, TangentCircleResult* out);

// A point on the bisector of the angle a-v-b: 0 when a or b is v.
int AngleBisectorPoint(const CPoint3D& v, const CPoint3D& a, const CPoint3D& b, CPoint3D* out);
// The candidate whose circle passes nearest the reference points (the sum of
// their distances from it); the first of equals.
int ChooseTangentCircle(const TangentCircleResult* candidates, int count,
    const CPoint3D* references, int referenceCount);

// Circle Tangent to 3 Lines. The picks lie on the entities already; every
// construction chooses among its candidates by them.
// Three lines, each given by two points.
int CircleTangentToThreeLines(
    const CPoint3D picks[3], const CPoint3D lines[3][2], TangentCircleResult* out);
// Two parallel lines and a transversal; with `search` the parallel pair is
// found among the three by slope, else lines 0 and 1 are it.
int CircleTangentToParallelLines(const CPoint3D* references, int referenceCount,
    const CPoint3D lines[3][2], int search, TangentCircleResult* out);
// Three circles: the circle touching all three from outside.
int CircleTangentToThreeCircles(
    const PlaneCircle circles[3], const CPoint3D references[3], TangentCircleResult* out);
// A line (two points) and two circles, touched from outside.
int CircleTangentToLineTwoCircles(const CPoint3D line[2], const PlaneCircle& a,
    const PlaneCircle& b, const CPoint3D references[3], TangentCircleResult* out);
// Two lines and a circle, touched from outside or enclosed.
int CircleTangentToTwoLinesCircle(const CPoint3D lineA[2], const CPoint3D lineB[2],
    const PlaneCircle& circle, const CPoint3D references[3], TangentCircleResult* out);
