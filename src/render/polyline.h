// Polyline primitives: the entry every entity's lines end in (dashed, thin or
// thick by the current line settings), the segment clipper and the hollow
// ellipse and arc.
#pragma once

#include "geometry/point3d.h"
#include "platform/types.h"

class CDC;
class CViewPort;

// World points through `view`. Each draws with the pen (and brush) selected
// in `dc`; bad arguments (null, count < 2) draw nothing.

// Dashed when a dash pattern is set, else thick when the thickness exceeds
// two device pixels, else thin. A thick line compacts `points` in place (see
// DrawThickPolyline).
void DrawPolyline(CDC* dc, const CViewPort* view, CPoint3D* points, int count);

inline constexpr int kExactTransform = 0;
inline constexpr int kCachedTransform = 1;
// One GDI Polyline per run of joined segments, with the view's exact or
// cached transform. Segments reaching beyond 2^28 device units are cut to
// that range first, and segments with non-finite points are left out.
void DrawClippedPolyline(
    CDC* dc, const CViewPort* view, const CPoint3D* points, int count, int transform);

// Lays the pattern `dashPattern` along the polyline, continuing the phase
// kept in the current line settings. A pattern outside the table, or a cycle
// under five device pixels, draws the line undashed.
void DrawDashedPolyline(CDC* dc, const CViewPort* view, CPoint3D* points, int count);

// Most dash elements laid along one segment; the rest of a longer segment is
// left undrawn, which bounds the walk over a long segment seen close up.
inline constexpr int kMaxDashSteps = 29999;

// Cuts the segment to the rectangle (edges inclusive), changing x and y of
// the points in place: 0 when some of it is visible, -1 when none is. With
// the first point inside and the second outside, the points come back
// exchanged.
int ClipSegmentToRect(
    CPoint3D& p1, CPoint3D& p2, double xmin, double ymin, double xmax, double ymax);

// GDI Ellipse with the selected pen; unless `keepBrush`, the hollow stock
// brush is selected for the call.
void DrawHollowEllipse(CDC* dc, const CViewPort* view, const RECT& rect, bool keepBrush);
// GDI Arc with the hollow stock brush selected for the call.
void DrawHollowArc(CDC* dc, const CViewPort* view, const RECT& rect, POINT start, POINT end);
