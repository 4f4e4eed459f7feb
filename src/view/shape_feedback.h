// The rubber bands of the shape commands whose outline is not the entity's
// own drawing: lightning, round box, clock, smart sketch and the solids.
// Each takes the collected points with the cursor appended and draws
// nothing with fewer than two.
#pragma once

#include "geometry/point3d.h"
#include "platform/types.h"

#include <vector>

class CDC;
class CKrdDoc;
class CViewPort;

// The bolt in the box of the first two points, as a thin polyline.
void DrawLightningFeedback(
    CDC* dc, CViewPort* view, const std::vector<CPoint3D>& points, int count);
// Four quarter ellipses in the corners (a tenth of the box) and the sides.
void DrawRoundBoxFeedback(CDC* dc, CViewPort* view, const std::vector<CPoint3D>& points, int count);
// The two hands and the twelve tick squares in the square of the box.
void DrawClockFeedback(CDC* dc, CViewPort* view, const std::vector<CPoint3D>& points, int count);
// The sketch of the collected points (however many) and the piece from the
// last of them through the view's last sample to the cursor: straight when
// it looks flat, else an arc.
void DrawSmartSketchFeedback(
    CDC* dc, CViewPort* view, CKrdDoc& document, const std::vector<CPoint3D>& points, int count);
// The solid the command made when it began, rebuilt from the points and
// drawn as an outline (Sphere and Hemisphere in a square box).
void DrawSolidPrimitiveFeedback(CDC* dc, CViewPort* view, CKrdDoc& document, WORD command,
    std::vector<CPoint3D>& points, int count);
