// Routines on point arrays shared by many commands: rotation in the xy plane,
// regular polygons, three-point rectangles and the Newell normal.
#pragma once

#include "geometry/point3d.h"

// Command ids whose points GenerateRegularPolygonPoints reads.
inline constexpr int kPolygonCommand = 10077; // 1,2-Edge
inline constexpr int kPolygon2Command = 10078; // 1-Center, 2-Vertex

// Rotates x and y of every point counter-clockwise about the centre's x and
// y; z and flag are kept. Returns the array, or null when count is 0 or less.
CPoint3D* RotatePointsXY(CPoint3D* points, int count, double angle, CPoint3D centre);
CPoint3D* RotatePointsAboutOrigin(CPoint3D* points, int count, double angle);

// Turns the first two points into the n + 1 points of a closed regular
// polygon turning counter-clockwise from its first side (the buffer must hold
// n + 1 points). For Polygon-2 the points are a centre and a vertex, or the
// midpoint of a side when the polygon orientation option is 1. Returns 0 and
// changes nothing for fewer than 2 points, fewer than 3 sides or coinciding
// first points.
int GenerateRegularPolygonPoints(int commandId, CPoint3D* points, int* count, int sides);

// The Rectangle command's box from three points (two on one side, the third
// on the opposite side): the closed outline and its first two edges again,
// 8 points written over the buffer (x and y only).
void GenerateRectanglePoints(CPoint3D* points, int* count);

// Newell vector of the polygon (closing edge included) into normal[0..2]:
// twice the area vector, or with `unit` set the unit normal. Returns 1, or 0
// when count is 0 or less, or with `unit` set for a zero vector.
int PolygonNormal(const CPoint3D* points, int count, double* normal, int unit);
