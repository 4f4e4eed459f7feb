// The type-code dispatch of entity tessellation.
#include "geometry/entity_tessellation.h"

#include "geometry/arc_points.h"
#include "geometry/curved_shapes.h"
#include "geometry/point_arrays.h"
#include "geometry/sketch_geometry.h"
#include "geometry/spline_points.h"

#include <algorithm>

namespace {

// The Symbol's rotated box: its three defining points become 8.
void SymbolBox(std::vector<CPoint3D>& points, int* count)
{
    if (*count < 3)
        return;
    if (points.size() < 8)
        points.resize(8);
    GenerateRectanglePoints(points.data(), count);
}

void DropTrailingPoints(int* count, int n)
{
    *count = std::max(*count - n, 0);
}

} // namespace

int TessellateEntity(WORD typeCode, std::vector<CPoint3D>& points, int* count, double zoomFactor)
{
    if (*count < 0 || static_cast<std::size_t>(*count) > points.size())
        return *count;
    switch (typeCode) {
    case 2: // Ellipse
    case 5: // Back Arc
    case 7: // Ellipse Arc
        GenerateEllipsePoints(typeCode, points, count, 18);
        break;
    case 4: // Curve: about 200 points in all
        GenerateCurvePoints(points, count, nullptr, 200);
        break;
    case 8: // Smart Sketch
        GenerateSmartSketchPoints(zoomFactor, points, count);
        break;
    case 9: // Connector, Dimension and Arrow keep two points that are not outline
    case 10:
    case 24:
        DropTrailingPoints(count, 2);
        break;
    case 11: // Bezier
        GenerateBezierPoints(zoomFactor, points, count);
        break;
    case 12: // Bezier Curve
        GenerateBezierCurvePoints(zoomFactor, points, count, kSmoothBezierChain);
        break;
    case 16: // Circle/Arc
        GenerateCircleArcPoints(points, count, 18);
        break;
    case 26: // Symbol
        SymbolBox(points, count);
        break;
    case 34: // Moon
        GenerateMoonPoints(points, count, 1);
        break;
    case 37: // Face: the head only
        *count = std::min(*count, 13);
        [[fallthrough]];
    case 35: // Cloud
    case 36: // Heart
    case 91: // New Bezier Curve
        GenerateBezierCurvePoints(zoomFactor, points, count, kPiecewiseBezier);
        break;
    case 38: // Sun: the rays; the disc inside them adds nothing to the outline
        *count = std::min(*count, 32);
        break;
    case 39: // Round Box
        GenerateRoundBoxPoints(points, count);
        break;
    default:
        break;
    }
    return *count;
}
