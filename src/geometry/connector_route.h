// How a connector leaves one object and enters another: the side of an
// object's box an end point is snapped to, the frame of an attachment, the
// test of a straight route against a box and the orthogonal detours.
#pragma once

#include "geometry/point3d.h"

// Sides of a box, as the direction in which a connector leaves it (world y
// upwards); kNoSide when no side was snapped.
inline constexpr int kSideLeft = 0;
inline constexpr int kSideRight = 1;
inline constexpr int kSideBottom = 2;
inline constexpr int kSideTop = 3;
inline constexpr int kNoSide = -1;

// One end of a connector: the side it leaves or enters through and the
// attachment point.
struct ConnectorAttach {
    int side = kSideBottom;
    double x = 0.0;
    double y = 0.0;
};

// An object's extents box: left = minimum x, top = maximum y.
struct EntityBox {
    double left = 0.0;
    double top = 0.0;
    double width = 0.0;
    double height = 0.0;
};

// Where a point lies along a side of the box, as a fraction of the side
// from its end of lower x (bottom and top) or lower y (left and right),
// held to 0 to 1; 0.5 on a side of no length or for a point that is no number.
double FractionAlongSide(const EntityBox& box, int side, double x, double y);
// The point that fraction along the side; x and y are written, z is left.
void PointOnSide(const EntityBox& box, int side, double along, CPoint3D& point);

// The side of the box (minimum and maximum corners) nearest to `point`
// whose perpendicular foot lies on it, when that is at most `limit` away:
// the point moves onto it and its code is returned. Sides are tried bottom,
// right, top, left; a later one wins a tie. kNoSide leaves the point alone.
int SnapPointToBoxSide(
    CPoint3D& point, const CPoint3D& minimum, const CPoint3D& maximum, double limit);

// Direction 0: world (x, y) into the attachment's frame (u, v), v pointing
// out of the object through its side, u to its right; direction 1 back.
// Only x and y of the point change.
void TransformAttachFrame(int direction, const ConnectorAttach& attach, CPoint3D& point);

// Whether the bounding box of the points stays clear of the box shrunk by
// `margin` on every side (touching counts as in the way).
bool IsRouteClear(const CPoint3D* points, int count, const EntityBox& box, double margin);

// The orthogonal route from the start attachment to the end one, written
// over out[0..] (x and y only; room for six) and its point count, 3 to 6.
int BuildConnectorDetour(const ConnectorAttach& start, const ConnectorAttach& end, CPoint3D* out);
