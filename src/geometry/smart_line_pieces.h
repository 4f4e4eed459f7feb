// The pattern geometry of the built-in smart line types: which strokes are
// laid as symbols, the outline of one piece, the lightning bolt and the
// pulse heights.
#pragma once

#include "geometry/point3d.h"

#include <array>
#include <vector>

inline constexpr int kFirstCustomSmartLineType = 10;
inline constexpr int kPulseFactorCount = 1000;

// Types above 9 take their pattern from an entity of the document.
inline bool IsCustomSmartLineType(int type)
{
    return type >= kFirstCustomSmartLineType;
}

// Non-zero when stroke `stroke` is left out of the symbol loop: every stroke
// but 0 of Road, Railroad, Film, Pulse, Star and Chain, every stroke of the
// plain types; none of River, Lightning, People and the custom types.
int IsSmartLineStrokeSkipped(int type, int stroke);

// The strokes of a built-in type: 3 for Road, Railroad and River, 4 for
// People, 1 for the others.
int GetBuiltInSmartLineStrokeCount(int type);

// The 12-point bolt in the box of corners[0..1] (count must be 2 or more),
// the last point repeating the first; with the regular-shape flag the box
// becomes the square of its mean side. `out` grows as needed. 1, or 0 for
// fewer than two corners.
int GenerateLightningBoltPoints(
    const CPoint3D* corners, int count, std::vector<CPoint3D>& out, int* outCount);

// Piece `stroke` of built-in type 1 to 9 at `position`, turned by `angle`
// about it: `width` is the pattern length, `height` its height. Replaces
// `out`'s first *count points and grows it as needed. 0 (nothing written)
// for another type.
int BuildBuiltInSmartLinePiece(int type, int stroke, std::vector<CPoint3D>& out, int* count,
    const CPoint3D& position, double height, double width, double angle);

// Moves points[0..count) by `offset` in x and y and turns them by `angle`
// about `position`.
void PlaceSmartLinePiece(
    CPoint3D* points, int count, double dx, double dy, const CPoint3D& position, double angle);

// The pulse height factors: the run-time library's generator seeded with 1,
// each factor rand() / 32767. The same on every call, so redraws match.
const std::array<double, kPulseFactorCount>& SmartLinePulseFactors();
