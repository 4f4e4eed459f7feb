// The depth extrusion of the selection: every selected outline becomes a 3-D
// grid of a front and a back face (and a bevel face), with shaded caps for
// filled outlines and texts; a selected 3-D grid gets a new depth. Text Art
// uses it for its 3-D sample, and bends the result onto a cylinder, sphere,
// fold or cone for the shapes 16-19.
#pragma once

#include "geometry/point3d.h"

class C3DGridEntity;
class CKrdDoc;

// Extrudes the document's selection by `depth` (bevel: a third, scaled face
// in front); the result stays selected, except in the Text Art dialog's
// sample (`sample`), where nothing is drawn in views either.
void ExtrudeSelection(CKrdDoc& document, float depth, int bevel, bool sample = false);

// The points scaled by `factor` in x and y about the centre of their box;
// z keeps its offset from the centre.
void ScalePointsAboutCenter(const CPoint3D* points, int count, float factor, CPoint3D* out);

// The bends of the text-art shapes (x and y of the input are read; x, y and z
// of the output written).
void WarpPointsToCylinder(const CPoint3D* points, int count, const CPoint3D& minCorner,
    const CPoint3D& maxCorner, const CPoint3D& centre, double radius, double height,
    double longitude0, double longitude1, double baseY, CPoint3D* out);
void WarpPointsToSphere(const CPoint3D* points, int count, const CPoint3D& minCorner,
    const CPoint3D& maxCorner, const CPoint3D& centre, double radius, double longitude0,
    double longitude1, double latitude0, double latitude1, CPoint3D* out);
void WarpPointsToCone(const CPoint3D* points, int count, const CPoint3D& minCorner,
    const CPoint3D& maxCorner, const CPoint3D& centre, double radius, double height,
    double longitude0, double longitude1, double baseY, CPoint3D* out);
void FoldPointsAtQuarters(const CPoint3D* points, int count, const CPoint3D& minCorner,
    const CPoint3D& maxCorner, CPoint3D* out);

// Extruded text wrapped on a 3-D solid: the measurements of the solid the
// lettering is bent onto.
struct SolidWrapFrame {
    double longitude0 = 0, longitude1 = 0, latitude0 = 0, latitude1 = 0;
    double radius = 0, height = 0, boxWidth = 0, boxDepth = 0, baseY = 0;
    CPoint3D centre;
};

// The frame of `solid` (a sphere, box, cylinder or cone) for a text whose
// box runs from `m` to `M` and whose height is `h`; false for another kind
// of solid or one without the points its kind needs.
bool ComputeSolidWrapFrame(const C3DGridEntity& solid, const CPoint3D& m, const CPoint3D& M,
    double h, SolidWrapFrame* frame);
// The box bend: the lettering centred on the front face of a box `boxWidth`
// wide whose left front edge is at (x0, z0), folded back along the sides
// where it is wider.
void WrapPointsAroundBox(const CPoint3D* points, int count, const CPoint3D& m, const CPoint3D& M,
    CPoint3D* out, double baseY, double boxWidth, double x0, double z0);
// Bends every face and cap of `grid` onto the solid of kind `kind`, each
// further face pushed back by one more step.
void WrapGridOntoSolid(CKrdDoc& document, C3DGridEntity& grid, const SolidWrapFrame& frame,
    const CPoint3D& m, const CPoint3D& M, int kind);
// The first selected entity, a text, becomes extruded lettering `depth`
// deep lying on `solid`; the text is erased. 1 when done; 0, with nothing
// changed, for a solid that is not a sphere, box, cylinder or cone or a
// selection that does not start with a text.
int ExtrudeTextOnSolid(CKrdDoc& document, C3DGridEntity& solid, float depth, int bevel);
