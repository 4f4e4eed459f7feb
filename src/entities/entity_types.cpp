// The entity type-code table.
#include "entities/entity_types.h"

#include "geometry/type_codes.h"

#include <algorithm>
#include <iterator>

namespace {

// Names are what a drawing entity calls itself by default, spelling
// included; they appear in stored drawings' object lists.
constexpr EntityTypeInfo kTypes[] = {
    { 1, "Vector", "Vector" },
    { 2, "Ellipse", "Ellipse" },
    { 3, "Text", "Text" },
    { 4, "Curve", "Curve (Spline)" },
    { 5, "Back Arc", "Back Arc" },
    { 6, "", "" },
    { 7, "Ellipse Arc", "Elliptical Arc" },
    { 8, "Smart Sketch", "" },
    { 9, "Connector", "" },
    { 10, "Dimension", "" },
    { 11, "Bezier", "Curve (Bezier)" },
    { 12, "Bezier Curve", "Curve (Bezier)" },
    { 15, "Attribute", "Attribute" },
    { 16, "Circle/Arc", "Circle / Arc" },
    { 17, "", "Hatch" },
    { 22, "Text Arc", "Text Arc" },
    { 24, "Arrow", "Arrow" },
    { 26, "Symbol", "Symbol" },
    { 27, "", "" },
    { 31, "Plane", "" },
    { 32, "", "" },
    { 33, "", "" },
    { 34, "Moon", "" },
    { 35, "Cloud", "" },
    { 36, "Heart", "" },
    { 37, "Face", "" },
    { 38, "Sun", "" },
    { 39, "", "" },
    { 43, "New Text", "Text (Art)" },
    { 44, "", "" },
    { 70, "Point", "Pointmark" },
    { 74, "Dimension Angle", "Dimension Angle" },
    { 75, "Dimension", "Dimension Distance" },
    { 76, "Dimension Diameter Radius", "Dimension Diameter / Radius" },
    { 77, "Dimension Arc", "Dimension Arc" },
    { 78, "Dimension Radus Progress", "Dimension Radius Progressive" },
    { 79, "Dimension Progress", "Dimension Progressive" },
    { 80, "Dimension Chamfer", "Dimension Chamfer" },
    { 81, "Dimension Coordinate", "Dimension Coordinate" },
    { 90, "", "Bitmap" },
    { 91, "New Bezier Curve", "Curve (Bezier)" },
    { kGroupTypeCode, "", "" },
    { 93, "", "" },
};

// FindEntityTypeInfo searches this table by halving, so a row added out of order stops the build
// here instead of making lookups miss. Equal neighbouring codes pass the check, and a lookup would
// then return the first of them.
static_assert(std::is_sorted(std::begin(kTypes), std::end(kTypes),
    [](const EntityTypeInfo& a, const EntityTypeInfo& b) { return a.code < b.code; }));

} // namespace

std::span<const EntityTypeInfo> GetEntityTypeTable()
{
    // The span views the static array, so it stays valid for the whole run and the caller owns
    // nothing. The codes have gaps, so a position is not a code: index 12 holds code 15.
    return kTypes;
}

const EntityTypeInfo* FindEntityTypeInfo(int code)
{
    // Finds the first row whose code is not below the one asked for. Code 13 is not in the table,
    // so the search stops at the row of 15 and the equality test below turns that into null.
    const auto* it = std::lower_bound(std::begin(kTypes), std::end(kTypes), code,
        [](const EntityTypeInfo& row, int c) { return row.code < c; });
    // The end test must come first: for code 94 the search runs past the last row, 93, and there
    // is nothing to dereference.
    return it != std::end(kTypes) && it->code == code ? it : nullptr;
}

// Works without the table, so a new kind with editable points needs a case here as well as a row
// there. Codes unknown to the table give 0.
int IsPointEditableType(int code)
{
    switch (code) {
    case kLineType:
    case kEllipseType:
    case kCurveType:
    case kEllipseArcType:
    case kSketchType:
    case kBezierType:
    case kBezierCurveType:
    case kStarType:
    case kMoonType:
    case kCloudType:
    case kHeartType:
    case kFaceType:
    case kSunType:
    case kRoundBoxType:
    case kNewBezierType:
        return 1;
    default:
        return 0;
    }
}
