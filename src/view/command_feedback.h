// What the views draw for the running command: its rubber band, the marker
// of a collected point and the drawing cursor. Each is drawn by its caller
// with R2_NOTXORPEN and a pen in the colour FeedbackPenColour gives, so that
// drawing it twice leaves the picture as it was.
#pragma once

#include "geometry/point3d.h"
#include "platform/types.h"

class CDC;
class CKrdDoc;
class CViewPort;

// The pen colour that shows `wanted` over paper-coloured pixels under
// R2_NOTXORPEN: per channel the complement of (wanted XOR paper). A wanted
// colour equal to the paper shows as the paper's complement.
COLORREF FeedbackPenColour(COLORREF wanted, COLORREF paper);

// The rubber band of `command` from the running command's collected points
// with the cursor point appended (unless it has the last point's x and y);
// nothing unless the command holds more points than `minimumCount`.
void DrawCommandFeedback(CDC* dc, CViewPort* view, CKrdDoc& document, WORD command,
    const CPoint3D* cursor, int minimumCount);

// The marker of a collected point: a small cross whose centre pixel is drawn
// once, when the point's device position lies in the view's client area.
void DrawPointCross(CDC* dc, CViewPort* view, const CPoint3D& point);

// The drawing cursor at a world point, with a pen of its own that shows the
// cursor colour over the paper: nothing while the document hides the cursor
// or traces with the tablet, or when the point lies outside the client
// area. With the crosshair option a cross hair over the whole client area;
// else a plus reaching 7 pixels left and up and 8 right and down
// (DrawCursorPlus), or four diagonal strokes from 8 pixels out to 1 pixel
// from the centre (DrawCursorX).
void DrawCursorPlus(CDC* dc, CViewPort* view, const CPoint3D& point);
void DrawCursorX(CDC* dc, CViewPort* view, const CPoint3D& point);
