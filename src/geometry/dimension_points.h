// Dimensions made from a few definition points: the twelve points of a
// linear dimension and the placement of an angular one's text, each with the
// style text the dimension engine draws them by, and a linear dimension's
// points turned back into the definition points it was made from.
#pragma once

#include "geometry/point3d.h"
#include "platform/cstring.h"

#include <span>

inline constexpr int kLinearDimensionType = 75;
inline constexpr int kAngularDimensionType = 74;
// The points of a linear dimension, and the most an angular one is built
// from.
inline constexpr int kLinearDimensionPoints = 12;
inline constexpr int kMostAngularDimensionPoints = 12;

// From the definition points I0 to I7 in x, y and z (I0, I1 the dimension
// line's ends, I2-I3 and I4-I5 the two extension lines, I6-I7 a length):
// the twelve points of a linear dimension in their place, the count 12, type
// code 75 and its style text, ending with the current font's tag. Two
// coincident points of a pair give that pair no direction. 0, nothing
// changed, when an array holds fewer than twelve entries.
int BuildLinearDimensionFromPoints(int* typeCode, std::span<double> x, std::span<double> y,
    std::span<double> z, int* count, CString& style);

// From the vertex (point 0), the two legs' points (1 and 2) and the length
// between entries 7 and 8: points 7 and 8 placed along the middle of the two
// legs' directions, half a length and one and a half lengths beyond the
// first leg's radius (written back when the count reaches them), type code
// 74 and the style text. 0, nothing changed, for a count outside 0 to 12 or
// arrays that do not hold nine entries and the count.
int BuildAngularDimensionFromPoints(int* typeCode, std::span<double> x, std::span<double> y,
    std::span<double> z, int count, CString& style);

// The twelve points of a linear dimension back to the definition points the
// linear builder takes: points 7, 9, 2, 3, 4, 5, then (0, 0, 0) and (d, 0, 0)
// with d the plane distance between points 10 and 11. 0, nothing changed,
// for fewer than twelve points.
int LinearDimensionToInputPoints(std::span<CPoint3D> points);
