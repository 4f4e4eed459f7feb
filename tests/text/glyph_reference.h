// What the tests compare the text engine with: a glyph read by fontTools from
// the font file, and the native outline records decoded.
#pragma once

#include "platform/gdi_objects.h"

#include <string>
#include <vector>

namespace text_test {

struct ReferencePoint {
    double x = 0;
    double y = 0;
    bool onCurve = false;
};

struct GlyphReference {
    bool valid = false;
    int unitsPerEm = 0;
    int advance = 0;
    // xMin, yMin, xMax, yMax in font units.
    double box[4] = {};
    std::vector<std::vector<ReferencePoint>> contours;
};

// Runs tests/text/glyph_reference.py (fontTools) on the file.
GlyphReference ReadGlyphReference(const std::string& file, char character);

// A logical font at an em of 1000 asking for TrueType.
LOGFONT FontLog(const char* face, int weight, int italic);

// The points of a GGO_NATIVE buffer by polygon: the start and the ends of
// records on the curve, the spline controls off it.
std::vector<std::vector<ReferencePoint>> NativeContours(const std::vector<unsigned char>& buffer);

} // namespace text_test
