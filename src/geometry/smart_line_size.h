// Pattern size and half width of the patterned (smart) line types, which
// wide-line outlines, hit tests and extents share with smart-line drawing.
#pragma once

#include "geometry/box3d.h"

// What the document contributes: its drawing unit (world units per user unit)
// and, for a custom type, the extents of that type's pattern entity (null when
// the document's pattern list is empty or the entity is missing).
struct SmartLinePatternSource {
    double drawingUnit = 1.0;
    const CBox3D* customExtents = nullptr;
};

// Pattern length and height of a line type at `scale`: built-in types (9 and
// below, plain types keep the Road size) in eighths, times scale and the
// drawing unit; custom types (10 and up) the pattern's own extents, or 4 by 3
// unscaled without a pattern.
void GetSmartLinePatternSize(
    const SmartLinePatternSource& source, int type, double* width, double* height, double scale);

// Half the band width of a smart line drawn at `scale`: 0.75 times the pattern
// height, the whole height for Pulse (5).
double GetSmartLineHalfWidth(const SmartLinePatternSource& source, int type, double scale);
