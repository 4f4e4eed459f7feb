// Ellipses, elliptic arcs and back arcs from their defining points, and the
// smooth spline through a curve's points.
#pragma once

#include "geometry/point3d.h"
#include "render/line_settings.h"

#include <vector>

class CDC;
class CViewPort;

// Type 2 ellipse, 5 back arc (clockwise), 7 elliptic arc, from 2 to 7 points
// (two: a circle of centre and rim point). A shape that comes out circular is
// drawn by DrawCircleArc; degenerate input draws nothing. `points` is
// overwritten with the drawn points.
void DrawEllipseEntity(CDC* dc, const CViewPort* view, int typeCode, std::vector<CPoint3D>& points,
    int count, const LineTypeChoice& line);

// The chord-length natural spline through the points, closed when the last
// point equals the first and there are at least four; fewer than three
// points are drawn as they are. `points` is overwritten with the samples.
void DrawCurve(CDC* dc, const CViewPort* view, std::vector<CPoint3D>& points, int count,
    const LineTypeChoice& line);
