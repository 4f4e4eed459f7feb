// The closed outline of an entity drawn with a thickness: its tessellated
// outline offset by half the width to both sides.
#pragma once

#include "geometry/point3d.h"

#include <vector>

// What the outline reads of the entity.
struct WideLineEntity {
    int typeCode = 1;
    const CPoint3D* points = nullptr;
    int count = 0;
    double thickness = 0.0;
    // A smart line's band is as wide as its pattern (GetSmartLineHalfWidth)
    // and is outlined at any zoom.
    bool smartLine = false;
    double smartHalfWidth = 0.0;
};

// Replaces output[0 .. *count) with the outline at `zoomFactor` (kNoView
// reads as 1.0): one side out and the other back for an open line, the outer
// and inner rings in turn for a closed one (first point equal to the last, at
// least three points). Returns 1; 0 with output and count untouched when a
// plain line is thinner than three device units, or either side collapses.
int BuildWideLineOutline(
    const WideLineEntity& entity, std::vector<CPoint3D>& output, int* count, double zoomFactor);
