// The three Bezier kinds: one cubic (type 11), the smooth chain of anchor
// and handle pairs (type 12) and the piecewise cubic (type 91).
#pragma once

#include "geometry/point3d.h"
#include "render/line_settings.h"

#include <vector>

class CDC;
class CViewPort;

// Four control points, tessellated at the view's zoom and drawn with
// DrawPolyline; fewer points or a control polygon of length 0 draw nothing.
void DrawBezier(CDC* dc, const CViewPort* view, std::vector<CPoint3D>& points, int count);

// Segment by segment; an open chain caps only its first start and its last
// end, a closed one (first two points equal to the last two) none. `points`
// comes back holding the last segment's points.
void DrawSmoothBezierCurve(CDC* dc, const CViewPort* view, std::vector<CPoint3D>& points, int count,
    const LineTypeChoice& line);

// 3n + 1 points go to GDI PolyBezier untessellated while every device point
// stays 10 units inside the 16-bit range; otherwise, and for a patterned
// line type, the tessellated curve is drawn. Uncapped thick lines.
void DrawBezierCurve(CDC* dc, const CViewPort* view, const std::vector<CPoint3D>& points, int count,
    const LineTypeChoice& line);
