// Point snapping: the routines that move a world point onto something of the
// drawing (the nearest key point, an intersection, the middle of a segment
// or arc, the centre of gravity of an outline, the grid). Each takes the view
// it measures in and a world point, and returns 1 with the point replaced by
// the snapped one, or 0 with the point left as it was.
#pragma once

#include "geometry/point3d.h"
#include "platform/types.h"

class CKrdDoc;
class CViewPort;

// The snap command ids.
namespace snap_id {
inline constexpr WORD kGravity = 10071;
inline constexpr WORD kLineSnap = 10072;
inline constexpr WORD kIntersect1 = 10163;
inline constexpr WORD kIntersect2 = 10164;
inline constexpr WORD kSnapGrid = 10212;
inline constexpr WORD kDisableSnap = 10222;
inline constexpr WORD kCenterOfGravity = 10315;
inline constexpr WORD kGravityMove = 10374;
inline constexpr WORD kLineSnapMove = 10375;
inline constexpr WORD kIntersect1Move = 10376;
inline constexpr WORD kIntersect2Move = 10377;
inline constexpr WORD kMidpointMove = 10379;
inline constexpr WORD kCenterOfGravityMove = 10380;
inline constexpr WORD kMidpoint = 15438;
} // namespace snap_id

// The nearest key point within 6 device units (any distance with
// `unlimited`): of the entity nearest the point, then of the running
// command's own points. During Move Point the point being moved is skipped.
int SnapGravity(CViewPort& view, CPoint3D& point, BOOL unlimited);
// Intersect-1: the nearest entity and the next nearest one it meets.
int SnapIntersection(CViewPort& view, CPoint3D& point);
// Intersect-2, one click at a time: the first click keeps its entity (and
// answers 1 with the point unchanged), the second intersects with it.
int SnapIntersectionTwoPicks(CViewPort& view, CPoint3D& point);
// The middle of the nearest segment, or of the nearest arc along the arc;
// only within 10 device units of the point.
int SnapMidpoint(CViewPort& view, CPoint3D& point);
// The centroid of the nearest closed outline; only within 5 device units.
int SnapCenterOfGravity(CViewPort& view, CPoint3D& point);
// The nearest entity's outline (Line Snap) within `reach` device units (0:
// the pick's own tolerance); 0 when there is none.
int SnapToLine(CViewPort& view, CPoint3D& point, double reach = 0.0);

// The grid: subdivisions of the drawing unit at the view's zoom (8 up to
// 100 %, 16, 32, 64 up to 800 %, 96 above), the device x length of a world
// length, the snap step of the document's active view, whether a point lies
// off the paper, and the snap itself.
int GetGridSubdivisions(const CViewPort& view);
int DeviceLengthOf(const CViewPort& view, double length);
double GetGridSnapStep(CKrdDoc& document);
BOOL IsOutsidePaper(CKrdDoc& document, double x, double y);
int SnapToGrid(CKrdDoc& document, CPoint3D& point);

// A snap command's action at a point: the snap routine of the command run
// on `point`; 1 when it snapped (the point moved), 0 otherwise. Commands
// that are not snaps give 0. `unlimited`: Gravity and Line Snap reach any
// distance (the snap a press takes up from the menu).
int RunSnapRoutine(CViewPort& view, WORD command, CPoint3D& point, BOOL unlimited = FALSE);
// Whether a snap command clicks at the snapped point (else it only moves
// the cursor there).
bool SnapCommandClicks(WORD command);
