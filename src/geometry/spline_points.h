// Natural cubic splines through curve control points, and cubic Bezier
// segments and chains, turned into polylines.
#pragma once

#include "geometry/point3d.h"

#include <vector>

// Generators write over the control points from slot 0, growing `points` as
// the outline needs (it never shrinks); *count is the number of control points
// on entry and of outline points on return.

// The zoom factor argument of a view-dependent density (1.0 = 100 %); kNoView
// stands for "no view" and gives the fixed 18 points per segment.
inline constexpr double kNoView = 0.0;

// Second derivatives m[0..n) of the natural cubic spline through (t[i], v[i]).
void ComputeSplineSecondDerivatives(const double* t, const double* v, double* m, int n);
// The spline's value at x within interval i (t[i] .. t[i + 1]).
double EvaluateSpline(double x, const double* t, const double* v, const double* m, int i);

// The chord-length natural spline through the control points, closed when the
// first and last points coincide and there are at least four. `budget` over
// the count gives the points per span (1 to 12). The whole curve comes in one
// call: *resume, when given, is cleared on return; given as 0 with fewer than
// three points, nothing is generated.
void GenerateCurvePoints(std::vector<CPoint3D>& points, int* count, int* resume, int budget);

// n >= 2 points of the cubic Bezier with the four control points into out
// (room for n points).
void EvaluateBezierPoints(CPoint3D* out, const CPoint3D* control, int n);

// One cubic Bezier from four control points: 1, or 0 for fewer than four
// points or a control polygon of length 0.
int GenerateBezierPoints(double zoomFactor, std::vector<CPoint3D>& points, int* count);

// The next segment of a chain whose control points start at points[start]:
// the segment's points are written from points[start] on and *count becomes
// their number (on entry, the chain's control-point count). *segment counts
// the segments done and restarts when *more comes in as 0; *more says whether
// another segment follows. Returns 1, or 0 when no segment is left or it is
// degenerate.
// Smooth chain: anchor and handle pairs, the incoming handle mirrored.
int GenerateSmoothBezierSegment(double zoomFactor, std::vector<CPoint3D>& points, int start,
    int* count, int* more, int* segment);
// Piecewise cubic: segments share their end points; 18 points each.
int GenerateBezierSegment(
    std::vector<CPoint3D>& points, int start, int* count, int* more, int* segment);

// Bezier chain kinds.
inline constexpr int kSmoothBezierChain = 0;
inline constexpr int kPiecewiseBezier = 1;

// The whole chain; 121 points or more are thinned to about 121 by averaging
// runs of points. Fewer than four control points come out unchanged. Returns 1.
int GenerateBezierCurvePoints(
    double zoomFactor, std::vector<CPoint3D>& points, int* count, int kind);
