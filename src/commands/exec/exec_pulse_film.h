// Pulse and Film: the selected flat shape turned into a solid of
// revolution about an axis through the clicked point, parallel to y
// (Pulse) or to x (Film).
#pragma once

#include "geometry/point3d.h"
#include "platform/types.h"

#include <vector>

class C3DGridEntity;
class CKrdDoc;

// A 3-D grid in the root group for `profiles` turned copies, with the
// current colour, line thickness and scale and the current layer; null when
// the document refused it.
C3DGridEntity* AddRevolveGrid(CKrdDoc& doc, int profiles);
// Turns the profile in place `steps` + 1 times by totalAngle / steps about
// the line through `centre` parallel to `axis` (0 x, 1 y) and adds each turn
// to the grid, so the last lies on the first after a full turn; then the
// grid's extents, solid kind 3 and centred reference point. 1.
int RevolveProfile(C3DGridEntity& grid, std::vector<CPoint3D>& profile, int count, CPoint3D centre,
    int axis, double totalAngle, int steps);

// 10996 Pulse and 10997 Film on the first selected entity, turned about
// the first collected point. 1 done; 0 with nothing changed when nothing is
// selected, the entity has no outline to trace (or is a cookie cut, whose
// outer outline cannot be traced yet) or no point came.
int RunPulseFilm(CKrdDoc& doc, WORD id, std::vector<CPoint3D>& points, int count);
