// Circles and circular arcs: one GDI ellipse for a plain circle that fits the
// device, a wedge for a thick arc whose band reaches the centre, else a
// polyline at a resolution that follows the size on screen.
#pragma once

#include "geometry/point3d.h"

#include <vector>

class CDC;
class CViewPort;

// points[0] the centre, [1] the start, [2] the end (counter-clockwise); with
// count 2, or the end equal to the start, a full circle. The definition is
// overwritten with the drawn points (the vector grows as needed). A start on
// the centre, or a count below 2 or beyond the vector, draws nothing.
void DrawCircleArc(CDC* dc, const CViewPort* view, std::vector<CPoint3D>& points, int count);
// Always tessellated: 12 to 100 segments per half turn, 1.25 per device
// pixel of radius; drawn with DrawPolyline.
void DrawCenterArc(CDC* dc, const CViewPort* view, std::vector<CPoint3D>& points, int count);
