// The depth extrusion of the selection: every selected outline becomes a 3-D
// grid of a front and a back face (and a bevel face), with shaded caps for
// filled outlines and texts; a selected 3-D grid gets a new depth. Text Art
// uses it for its 3-D sample, and bends the result onto a cylinder, sphere,
// fold or cone for the shapes 16-19.
#pragma once

#include "geometry/point3d.h"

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
