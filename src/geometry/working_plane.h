// Working planes: plane normals with a fixed orientation rule, the rotation
// record that lays a plane onto the xy plane, moving points between world
// and plane coordinates, the plane of a polygon, and circles and arcs that
// lie in any plane.
#pragma once

#include "geometry/point3d.h"

#include <span>
#include <vector>

// Turns a plane's normal onto +z: first about the y axis, then about the x
// axis. In plane coordinates the normal is the z axis and z is the height
// above the plane through the origin.
struct PlaneRotation {
    double cosY = 1.0;
    double sinY = 0.0;
    double cosX = 1.0;
    double sinX = 0.0;
};

// Orient flag of the routines below: kOrient turns normals towards +z (a
// vertical one towards -y, one along x towards -x); kKeepSign keeps the sign
// the cross product gave.
inline constexpr int kKeepSign = 0;
inline constexpr int kOrient = 1;

// Result codes of PlaneNormalFromThreePoints.
inline constexpr int kPlaneNormalFound = 0;
inline constexpr int kFirstEdgeNull = 12;
inline constexpr int kSecondEdgeNull = 23;
inline constexpr int kPointsCollinear = 27;

// The unit normal of (a - b) x (c - b). With a null edge an axis normal is
// chosen from the dominant axes of the two edges (the code still says which
// edge was null). Collinear points answer kPointsCollinear with the cross
// product as computed (not normalised); two null edges, or a null edge along
// the other's axis, answer it with a zero normal.
int PlaneNormalFromThreePoints(
    CPoint3D a, CPoint3D b, CPoint3D c, double* nx, double* ny, double* nz, int orient);

// The record of a unit normal; (0, 0, 1) gives the identity.
void PlaneRotationFromNormal(double nx, double ny, double nz, PlaneRotation* record, int orient);
// The record of the direction from p to q. Without orientation (or for a
// direction of length 1e-8 or less) the direction is used as it is; a zero
// direction gives the identity.
void PlaneRotationFromPoints(CPoint3D p, CPoint3D q, PlaneRotation* record, int orient);

// One point between world and plane coordinates, in place; the flag stays.
CPoint3D& WorldToPlanePoint(CPoint3D& point, const PlaneRotation& record);
CPoint3D& PlaneToWorldPoint(CPoint3D& point, const PlaneRotation& record);
void WorldToPlaneXYZ(double* x, double* y, double* z, const PlaneRotation& record);
void PlaneToWorldXYZ(double* x, double* y, double* z, const PlaneRotation& record);

// Modes of the array forms: every point turned, every point put at a given
// height, or at the height of the first point.
inline constexpr int kPlaneEveryPoint = 1;
inline constexpr int kPlaneGivenHeight = 0;
inline constexpr int kPlaneFirstHeight = -1;

// kPlaneEveryPoint turns every point into the plane. Any other mode turns x
// and y and sets z to `height`; kPlaneFirstHeight takes the height from the
// first point's turned z instead.
void WorldToPlanePoints(
    std::span<CPoint3D> points, const PlaneRotation& record, int mode, double height);
// kPlaneEveryPoint turns every point back. Any other mode reads each point
// as (x, y, height) first; kPlaneFirstHeight takes that height from the
// first point's z as it was passed in.
void PlaneToWorldPoints(
    std::span<CPoint3D> points, const PlaneRotation& record, int mode, double height);

// The cosine of the angle at v between p - v and q - v; 1.0 when either edge
// is practically null (squared length 1e-16 or less).
double CosineAtVertex3D(CPoint3D v, CPoint3D p, CPoint3D q);

// The plane of a polygon (the last point may repeat the first) from three of
// its points as far from collinear as can be found quickly: 1 and the unit
// normal; 0 for fewer than two points, or points that all lie on one line.
int PolygonPlaneNormal(
    std::span<const CPoint3D> points, double* nx, double* ny, double* nz, int orient);
// 1 and the record of the polygon's normal (the orient flag applies to the
// normal), 0 when no normal was found; the record is then left as it was.
int PolygonPlaneRotation(std::span<const CPoint3D> points, PlaneRotation* record, int orient);

// GenerateEllipticArcPoints computed in plane coordinates at `height` and
// written in world coordinates. Degenerate input writes nothing and keeps
// the count.
void Generate3DEllipticArcPoints(double radius, int direction, double ratio, double startAngle,
    double endAngle, double cx, double cy, double cz, double cosine, double sine,
    std::vector<CPoint3D>& points, int* count, int steps, double height,
    const PlaneRotation& record);
// The counter-clockwise arc of the definition (centre, start, end) in the
// plane of the record, at the centre's height, over the definition. A zero
// radius starts the arc 0.01 along plane x. With fewer than three points or
// no usable step count the definition stays as it was.
void Generate3DCenterArcPoints(
    std::vector<CPoint3D>& points, int* count, const PlaneRotation& record, int steps);
// The circle or arc through its definition (centre, start, end, direction
// point) in 3-D. Two points make a full circle; without a direction point
// the plane is the one the current view shows the centre and start in (the
// fixed view at 100 % when no drawing window is active). When no plane
// exists the definition becomes the line (end, start) with count 2.
void Generate3DCircleArcPoints(std::vector<CPoint3D>& points, int* count, int steps);

// Rotations about z and then y, each given by its cosine and sine; both
// turn the same way as the y rotation of a PlaneRotation.
CPoint3D& RotatePointAboutZThenY(
    CPoint3D& point, double cosZ, double sinZ, double cosY, double sinY);
void RotateXYZAboutZThenY(
    double* x, double* y, double* z, double cosZ, double sinZ, double cosY, double sinY);
// The direction from p to q as (h / d, dy / d, |dx| / h', dz / h'), with d
// the distance, h' the length of the xz projection and h that length with
// the sign of dx. A zero distance gives (1, 0) in the first pair, a zero
// projection (1, 0) in the second.
void DirectionAnglesRecord(CPoint3D p, CPoint3D q, double record[4]);
