// What lies behind or inside a closed entity, below its outline: its 3-D
// effect (a wireframe, solid, gradient or shadow copy pushed away by an
// offset) and its interior (solid, gradient, hatch pattern or texture).
#pragma once

#include "geometry/point3d.h"
#include "platform/types.h"

#include <vector>

class CDC;
class CDrawEntity;
class CViewPort;

// The copy's grey under a shadow.
inline constexpr unsigned kShadowGrey = 0x02808080;

// Both routines take the entity's defining points (the first `count` of
// `points`, read as a `typeCode` entity's), turn them into its outline and
// paint in the entity's colours; `points` is overwritten. With `erase` every
// brush is of the paper colour. Neither ever changes the entity.
void Draw3DEffect(CDC* dc, CViewPort* view, std::vector<CPoint3D>& points, int count, int typeCode,
    const CDrawEntity& entity, int erase);
// The effect of one closed outline whose far copy is already placed:
// `points` holds the outline's `n` points and then the copy's, in the same
// order for the wireframe and solid kinds, backwards for the gradient and
// shadow kinds. `points` is overwritten.
void Draw3DEffectCopy(CDC* dc, CViewPort* view, std::vector<CPoint3D>& points, int n,
    const CDrawEntity& entity, int erase);
// One band of a gradient effect's sweep from the far copy toward the
// outline: how far its far edge lies from the copy (device pixels) and its
// colour.
struct GradientEffectBand {
    int dx;
    int dy;
    COLORREF colour;
};
// The bands of the sweep for (dx, dy), the outline's first device point
// less its copy's: one a pixel along the larger axis, from the second colour
// at the copy toward the first, later ones painted over earlier ones.
// `edge` gets the band's near edge less its far edge (two pixels along the
// larger axis). None when the copy lies on the outline.
std::vector<GradientEffectBand> GradientEffectSweep(
    int dx, int dy, COLORREF first, COLORREF second, POINT* edge);
// The texture fill's result for a texture, 1 otherwise.
int FillEntityInterior(CDC* dc, CViewPort* view, std::vector<CPoint3D>& points, int count,
    int typeCode, const CDrawEntity& entity, int erase);
// The texture named by the fill (a bare file name in the texture folder),
// tiled at the hatch scale (stretched over the outline's box below 0.0001)
// and clipped to the closed outline of `count` points. 0 when there is no
// such picture.
int FillEntityTexture(CDC* dc, CViewPort* view, const std::vector<CPoint3D>& outline, int count,
    const CDrawEntity& entity, int erase);
// The entity's 3-D effect copy from its own points, for the kinds whose
// outline may carry one (lines, stars, ellipses and their arcs, curves and
// Beziers); nothing for the others or without an effect.
void DrawEntityEffect(CDC* dc, CViewPort* view, const CDrawEntity& entity, int erase);
