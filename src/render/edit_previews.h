// Rubber-band previews of the transform and arrangement commands: the
// handle frame, rotation, slant, circular and rectangular arrays, the shadow
// and 3-D effects, the dragged picture and stretching a box by a handle.
#pragma once

#include "geometry/point3d.h"
#include "platform/types.h"

class CBitmap;
class CDC;
class CEntity;
class CKrdDoc;
class CViewPort;

inline constexpr int kCommandRotate = 10171;
inline constexpr int kCommandFreehandRotate = 10185;
inline constexpr int kCommandShadow = 10471;

// The document's handle frame mapped onto the handle command's points (at
// most eight are read); with none it stays where it is.
void DrawHandleFrameFeedback(
    CDC* dc, CViewPort* view, CKrdDoc& document, const CPoint3D* points, int count);
// With a cached picture and one point: the picture shifted from the first
// drawing handle it was built at to the point, in SRCINVERT. Else the handle
// frame.
void DrawDragImageFeedback(
    CDC* dc, CViewPort* view, CKrdDoc& document, const CPoint3D* points, int count);
// Rotate (point 0 the reference, point 1 the direction about the rotation
// centre, snapped) or, for any other command, the freehand rotation of the
// first selected 3-D group, which turns by one step per call.
void DrawRotateFeedback(
    CDC* dc, CViewPort* view, CKrdDoc& document, const CPoint3D* points, int count);
// The freehand step in radians for a drag value: 1 to 8 degrees by halves
// of a unit, 15 from 4 on, against the drag's sign.
double FreehandRotateStep(double value);
// The extruded extents box of the entity picked at point 0; the caller's
// points (room for five) receive the closed near box.
void DrawEffectFeedback(CDC* dc, CViewPort* view, CKrdDoc& document, CPoint3D* points, int count);

// Each draws over the document's handle box (its frame corners and first
// drawing handle R) and nothing when too few points are given.

// Points 0 (on the object) and 1 (its new place) shear the box about R;
// the caller's points change in slant mode 2.
void DrawSlantFeedback(CDC* dc, CViewPort* view, CKrdDoc& document, CPoint3D* points, int count);
// Point 0 is the centre of revolution: one box per copy.
void DrawCircularArrayFeedback(
    CDC* dc, CViewPort* view, CKrdDoc& document, const CPoint3D* points, int count);
// Point 0 fixes the first step, point 1 (when given) the second: one box per
// copy, never the handle box itself.
void DrawArrayFeedback(
    CDC* dc, CViewPort* view, CKrdDoc& document, const CPoint3D* points, int count);

// The Rotate drag's angle snapped to 5 degrees, the half added before
// truncation towards zero.
double SnapRotateAngle(double angle);

// The box entity and handle of the last hit, stretched to the cursor
// points[0]. With `draw` the box is drawn; without it the stretched corners
// go to points[0..3] in the order the entity stores them.
void StretchBoxByHandle(CDC* dc, CViewPort* view, CKrdDoc& document, CPoint3D* points, int draw);
