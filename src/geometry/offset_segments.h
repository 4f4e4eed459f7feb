// The building blocks of offset outlines: offsetting a run of segments with
// mitred or trimmed corners, trimming piece ends that come too near the
// source, joining and closing pieces, and the offset of a Bezier outline.
#pragma once

#include "geometry/point3d.h"

class SegmentBoxTree;

// Point codes kept in the flag of offset points. An odd code marks a point of
// an extended (outer) run whose corner may move past the segment ends; joins
// store the bitwise OR of the two codes they merge.
inline constexpr int kOuterOffsetCode = 1;
inline constexpr int kInnerOffsetCode = 2;

// Twice the signed area of the triangle abc in the xy plane; positive turns
// left.
double TurnOf(const CPoint3D& a, const CPoint3D& b, const CPoint3D& c);

// Whether two directions count as parallel, or a corner between them as
// straight, given their cross product (or a corner's turn) and their lengths.
// Straight is a cross product below 1e-6, or, where the lengths multiply to
// less than 0.1, a sine below 1e-5 (about 0.0006 degrees): a finely drawn
// curve keeps its corners however short its segments. A direction shorter
// than 1e-9 has none.
bool IsStraightTurn(double cross, double lengthA, double lengthB);

// A positive distance offsets to the left of the direction of travel. Output
// arrays need room for `count` points; every produced point has z = 0.

// Mitred corners at every vertex: always `count` points (count >= 2).
void OffsetSegments(
    const CPoint3D* source, CPoint3D* output, int count, int* outCount, double distance);
// Corners trimmed at the crossing of the offset segments; segments that
// vanish inside a corner are dropped, so *outCount may come out below 2.
void OffsetAndTrimSegments(
    const CPoint3D* source, CPoint3D* output, int count, int* outCount, double distance);

// Drops the points at both ends of an offset piece that lie nearer to the
// source than the distance. Returns the new count, also written to
// *offsetCount; a two-point piece gives 0 when both ends and its middle are
// near, else 2. The source may come with a box tree over its first count - 2
// segments, which speeds the search up and changes nothing else.
int TrimNearSourceEnds(const CPoint3D* source, CPoint3D* offset, int count, int* offsetCount,
    double distance, const SegmentBoxTree* sourceBoxes = nullptr);

// The piece being closed or joined is buffer[*start .. *start + *count - 1];
// points before it are the pieces already joined. On return the same two
// values describe the result; a closing join that finds no crossing sets
// both to 0. The joins test pieces against the source as TrimNearSourceEnds
// does, with the same optional box tree.

// Closes a single-run contour at the crossing of its last and first segments.
void JoinOffsetSegments(const CPoint3D* source, int sourceCount, CPoint3D* buffer, int* start,
    int* count, double distance, const SegmentBoxTree* sourceBoxes = nullptr);

inline constexpr int kJoinToPrevious = 0;
inline constexpr int kCloseContour = 1;
// kJoinToPrevious: joins the piece to the one before it at their mitre point
// (refusing one more than 500 segment lengths away); may move the piece's
// start. kCloseContour: closes a contour of several runs; `strict` refuses a
// crossing on the wrong side of the start vertex.
void JoinOffsetSegmentsMitred(const CPoint3D* source, int sourceCount, CPoint3D* buffer, int* start,
    int* count, int mode, int strict, double distance, const SegmentBoxTree* sourceBoxes = nullptr);

// Offsets a closed outline of cubic Bezier control points (anchors at 0, 3,
// ..., count - 1, the last equal to the first) to the right of its direction
// of travel; each anchor moves with its two handles. Writes x and y of
// `count` output points and returns 1; 0 and nothing written when the count
// is not of the form 3k + 1 with k >= 1.
int OffsetBezierOutline(
    CPoint3D* output, int* outCount, const CPoint3D* outline, int count, double distance);
