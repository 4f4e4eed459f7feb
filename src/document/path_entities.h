// Entities taken as paths for text and shapes laid along them: picking a
// line, curve, circle, arc or ellipse and the end it was picked at, pairing
// two picked paths, and a path's drawable points with their length table.
#pragma once

#include "geometry/point3d.h"

#include <vector>

class CKrdDoc;

// The kinds a path is picked among, as the document's pick takes them (each
// code one character): lines, curves, Bezier curves, circles and arcs,
// ellipses, elliptic arcs, back arcs and new Bezier curves.
extern const char kPathPickKinds[];
// How near a pick must lie to its path, in device units.
inline constexpr double kPathPickTolerance = 20.0;

// End codes and pairings of picked paths.
inline constexpr int kPickedNearStart = 1;
inline constexpr int kPickedNearEnd = 2;
inline constexpr int kPathsSameWay = 1;
inline constexpr int kSecondPathReversed = 2;

// The entity among the path kinds that the document's pick finds within
// the tolerance of the world point (on the input view); -1 when none.
int PickPathEntity(CKrdDoc& document, const CPoint3D& point);

// The path under points[0] (a world point) in the document (none: the
// active one): its id, its points in `points`, and whether the pick lies
// nearer its start (1) or its end (2) - for circles, arcs and ellipses by
// the angles from the centre to the pick, the start and the end. 0, with
// the reason 64383 recorded for the command's failure, when there is none.
int PickPathEntityEnd(std::vector<CPoint3D>& points, int* id, CKrdDoc* document = nullptr);

// Two paths picked at points[0] and points[1]: their ids, the end code of
// the first, and whether the second runs the same way (1) or must be taken
// in reverse (2), judged by the chords from start to end of the two (the
// second reversed when the connections between their ends cross). The first
// path's points go into `points`, its chord, from the picked end on, into
// elements 0 and 1. 0 when either pick fails (64383 recorded).
int GetPickedPathPoints(std::vector<CPoint3D>& points, int* firstId, int* secondId, int* firstEnd,
    int* pairing, CKrdDoc* document = nullptr);

// The drawable outline of an entity: circles, arcs, ellipses, curves and
// Bezier curves generated from their defining points as a path takes them
// (18 steps a quarter, 200 curve points, the Bezier thinning at the input
// view's zoom), the other kinds their points as stored. The flags are clear.
std::vector<CPoint3D> EntityPathOutline(CKrdDoc& document, int id);

// The path of entity `id` (lines, curves, Bezier curves, circles and arcs,
// ellipses and elliptic arcs; member lines by their own kind) from
// buffer[start] on, reversed with `reverse`, followed by its length table
// (geometry/path_mapping.h; `lengthMode` as there). `count`, `pathStart` and
// `tableStart` tell where they lie; the buffer grows to hold them. 1 when
// the path was produced; 0 for a kind that is no path, and 0 with
// `messageId` 64384 ("Exceed maximum number of points on a line", for the
// caller to show) for a line, circle or ellipse of more than 1,249 points or
// a path and table that reach 2,500 entries.
int GetEntityPathPoints(int id, int* count, int* pathStart, int* tableStart,
    std::vector<CPoint3D>& buffer, int start, int reverse, int lengthMode, CKrdDoc* document,
    int* messageId);
