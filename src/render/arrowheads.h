// Arrowheads at the end of a polyline and the marks of point entities, drawn
// into a device context or, with no context, exploded into plain entities of
// the view's document.
#pragma once

#include "geometry/point3d.h"

#include <vector>

class CDC;
class CViewPort;

// Head styles: 1 open, 2 slash, 3 filled circle, 4 filled, 5 filled long,
// 6 none, 7 hollow circle, 8 hollow, 9 hollow long, 10 open 60 degrees,
// 11 filled 60 degrees, 12 hollow 60 degrees. Filled heads take the selected
// brush; an explode makes them hollow.

// The polyline, then the head of `size` world units at its last point;
// `points` is overwritten by the head. 0 below two points, else 1.
int DrawArrowHeadShape(CDC* dc, const CViewPort* view, std::vector<CPoint3D>& points, int count,
    int style, double size);
// An arrow entity: the polyline, then two points whose distance is the head
// size (under 0.01: no head). 0, drawing nothing, below four points.
int DrawArrowHead(
    CDC* dc, const CViewPort* view, std::vector<CPoint3D>& points, int count, int style);
// A point entity (type 70): the position, then two points whose distance is
// the mark size. Bars across for every style, a square for 2 and 4, a circle
// for 3 and 4. 0 below three points, else 1; `points` is overwritten.
int DrawPointMark(
    CDC* dc, const CViewPort* view, std::vector<CPoint3D>& points, int count, int style);
