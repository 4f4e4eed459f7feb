// TessellateEntity: an entity's defining points turned into its drawable
// outline according to its type code.
#pragma once

#include "geometry/point3d.h"
#include "platform/types.h"

#include <vector>

// Works in place on points[0..*count): on return they are the outline and
// *count its length, which is also returned; `points` grows when the outline
// needs more room and never shrinks. Codes with nothing to tessellate (every
// code below 2 or above 91 among them) keep points and count, and so does a
// count that is negative or larger than the buffer. zoomFactor is that of the
// view whose point density the Bezier and sketch outlines follow, or kNoView.
int TessellateEntity(WORD typeCode, std::vector<CPoint3D>& points, int* count, double zoomFactor);

// Whether TessellateEntity leaves the points and count of this type code as
// they are (so that a caller need keep no room for an outline).
bool TessellationKeepsPoints(WORD typeCode);
