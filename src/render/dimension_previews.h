// The dimension kinds drawn and previewed by the dimension engine. The
// rendering layer cannot reach the engine, so the engine's drawers are
// installed here when its kinds are laid out; until then a stored
// dimension and a dimension command's band draw nothing.
#pragma once

#include "geometry/point3d.h"
#include "platform/types.h"

#include <string>
#include <vector>

class CDC;
class CEntity;
class CKrdDoc;
class CViewPort;

// What a stored dimension of type code 74 to 81 is drawn as.
enum class DimensionDrawKind {
    Angular,
    Linear,
    DiameterRadius,
    ArcLength,
    RadiusProgressive,
    Progressive,
    Chamfer,
    Coordinate,
};

// What a dimension command's band previews.
enum class DimensionPreviewKind {
    Balloon,
    Pullout,
    Extended,
    // Linear, by the direction sub-mode (its four values in this order).
    LinearMode10317,
    LinearMode10326,
    LinearMode10327,
    LinearMode10589,
    Angular,
    Progressive,
    RadiusProgressive,
    ArcLength,
    Chamfer,
    Diameter,
    Radius,
    Coordinates,
    Baseline,
};

struct DimensionDrawers {
    // The stored dimension `entity` with its points and style string.
    void (*draw)(DimensionDrawKind kind, CDC* dc, CViewPort* view, CPoint3D* points, int count,
        const char* style, CEntity* entity);
    // The band of a dimension command from its collected points.
    void (*preview)(
        DimensionPreviewKind kind, CDC* dc, CViewPort* view, CPoint3D* points, int count);
};
// Returns the drawers installed before; null uninstalls.
const DimensionDrawers* SetDimensionDrawers(const DimensionDrawers* drawers);

// The points a stored dimension of `typeCode` needs, 0 for a code that is no
// dimension kind.
int DimensionMinimumPoints(int typeCode);
// Draws the stored dimension: nothing for a code outside 74 to 81, too few
// points, no device context or no drawers.
void DrawDimension(CDC* dc, CViewPort* view, CPoint3D* points, int count, const char* style,
    CEntity* entity, int typeCode);
// The band of dimension command `command` (its low 16 bits) for `count`
// collected points: nothing below the points the command needs, for a
// linear command whose direction sub-mode is none of its four, for any other
// id, and without drawers.
void PreviewDimension(CDC* dc, CViewPort* view, int command, CPoint3D* points, int count);

// What extents, picking and explode ask of a stored dimension; installed by
// the dimension engine beside its drawers.
struct DimensionOutliners {
    // The outline of the stored dimension (its lines, arcs and the four
    // corners of its text box last) in place of its points.
    void (*outline)(CKrdDoc* doc, CViewPort* view, int typeCode, const char* style,
        std::vector<CPoint3D>& points, int* count);
    // Adds the dimension's plain pieces (lines, arrows, texts) to `doc`; 0
    // when the document refused one.
    int (*explode)(CKrdDoc* doc, CViewPort* view, CEntity* entity);
};
// Returns the outliners installed before; null uninstalls.
const DimensionOutliners* SetDimensionOutliners(const DimensionOutliners* outliners);
// The outline of a stored dimension of `typeCode` (74 to 81): the points and
// count are left as they are for another code, too few points, or without
// outliners.
void DimensionOutline(CKrdDoc* doc, CViewPort* view, int typeCode, const char* style,
    std::vector<CPoint3D>& points, int* count);
// Explodes a stored dimension into plain entities; 0 when nothing could be
// added (no outliners, or the document refused a piece).
int ExplodeDimension(CKrdDoc* doc, CViewPort* view, CEntity* entity);

// The rebuild of a stored dimension after one of its points moved; installed
// by the dimension engine beside its drawers. Nothing in the program calls it
// yet: no command drags a dimension's point through the engine.
struct DimensionRegenerator {
    // As DrawDimensionWithEngine, the points already given room.
    int (*regenerate)(CDC* dc, CViewPort* view, const char* style, CEntity* entity,
        std::vector<CPoint3D>& points, int* count, const CPoint3D& from, const CPoint3D& to,
        int draw, std::string* styleOut);
};
// Returns the regenerator installed before; null uninstalls.
const DimensionRegenerator* SetDimensionRegenerator(const DimensionRegenerator* regenerator);
// The stored dimension `entity` (its points, *count of them, and its style)
// laid out again by the engine after its point at `from` moved to `to`:
// drawn as a band into `dc` with `draw`, else the points, *count and, when
// asked, the style rewritten (the vector grows as the kind needs). 0 when
// the kind refuses, for a code that is not a regenerated kind (linear,
// coordinate, angular, arc length, chamfer, radius and diameter), too few
// points, or no regenerator.
int DrawDimensionWithEngine(CDC* dc, CViewPort* view, const char* style, CEntity* entity,
    std::vector<CPoint3D>& points, int* count, const CPoint3D& from, const CPoint3D& to, int draw,
    std::string* styleOut = nullptr);
