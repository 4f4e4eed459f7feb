// Paths for text laid along a line: the table of lengths along a polyline,
// points given relative to a box mapped onto it at a distance along and an
// offset across, and the mitred offset of a closed outline.
#pragma once

#include "geometry/point3d.h"

#include <span>
#include <vector>

// "Cannot find a line to draw text along", the reason a pick of a path fails.
inline constexpr int kNoPathLineMessage = 64383;
// "Exceed maximum number of points on a line".
inline constexpr int kTooManyPathPointsMessage = 64384;
// The most points a path may have, and the bound on a path buffer's entries
// (its start, the path and the length table after it).
inline constexpr int kMostPathPoints = 1249;
inline constexpr int kPathBufferEntries = 2500;

// Length modes of the table: the plane distance between points, or only
// their distance along x.
inline constexpr int kPlaneLengths = 0;
inline constexpr int kLengthsAlongX = 1;

// Writes the length table of the `count` points at buffer[pathStart] into
// the `count` entries from buffer[pathStart + count] on: entry 0 is (0, 0),
// entry k holds in x the length from point 0 to point k and in y that of the
// segment from point k-1 to k. Only x and y of the entries are written.
// 0, nothing written, when the buffer cannot hold path and table.
int FillPathLengthTable(std::span<CPoint3D> buffer, int pathStart, int count, int lengthMode);

// Mapping modes: distances in drawing units with an offset across the path,
// fractions of the box with an offset that is a fraction of the last
// segment's length, and plain fractions along the path without an offset.
inline constexpr int kMapByLength = 1;
inline constexpr int kMapByFractionWithOffset = -1;
inline constexpr int kMapByFraction = 0;

// (u, v): the point's place in the box (x0, y0)-(x1, y1). kMapByLength gives
// the distances from the first corner; the other modes its fractions of the
// box (0 along a side under 1e-6), and kMapByFractionWithOffset then v as
// the rise over the run from the corner (0 when the run is under 1e-6).
void BoxRelativeCoords(
    double x, double y, double x0, double y0, double x1, double y1, double* u, double* v, int mode);

// The point at u along the `count` points at buffer[pathStart], whose length
// table starts at buffer[tableStart], moved v across it (to the left of the
// path's direction): u and v as drawing units (kMapByLength) or as
// fractions of the path's length and of its last segment's length. Beyond
// either end the end segment is followed on. 1 when the point lies on the
// path; 0 when it lies beyond the end in the modes with an offset (the point
// is written) or when the buffer does not hold the path and its table
// (nothing written). Plain fractions (no offset) always answer 1.
int MapPointAlongPath(int count, int pathStart, int tableStart, std::span<const CPoint3D> buffer,
    double u, double v, double* x, double* y, int mode);

// The closed outline `points` (the last equal to the first) moved `distance`
// to the right of its direction, each corner where the two moved edges meet
// (a counter-clockwise outline grows, a clockwise one shrinks). A straight
// corner moves square to its edge. `output` gets as many points as the
// outline, of which x and y are written; an outline of fewer than three
// points is copied as it is.
void OffsetClosedOutline(std::vector<CPoint3D>& output, int* outputCount,
    std::span<const CPoint3D> points, double distance);
