// The rubber bands of Mirror and Flip (10932-10939), which turn the
// selection itself from its saved copies as the cursor moves, and of Pulse
// and Film (10996, 10997), which draw the first selected object's mirror
// image without touching the drawing.
#pragma once

#include "geometry/point3d.h"
#include "platform/types.h"

class CDC;
class CEntity;
class CKrdDoc;
class CViewPort;

// Every selected entity with a copy saved by the running command, restored
// from it, mirrored about the axis halfway between the first one's centre
// and the last point of the list, and drawn as an outline.
void DrawMirrorFeedback(
    CDC* dc, CViewPort* view, CKrdDoc& document, WORD id, const CPoint3D* list, int count);
// The axis through the first point of the list, the mirror image of the
// first selected object's outline and the lines from its extreme points to
// their images. Nothing for a cookie-cut group or an object without such an
// outline.
void DrawPulseFilmFeedback(
    CDC* dc, CViewPort* view, CKrdDoc& document, WORD id, const CPoint3D* list, int count);

// The band of `id` when it is Mirror, Flip, Pulse, Film or Move Point (the
// picked point of the entity dragged to the cursor); false for any other
// command.
bool DrawMirrorBand(
    CDC* dc, CViewPort* view, CKrdDoc& document, WORD id, const CPoint3D* list, int count);
