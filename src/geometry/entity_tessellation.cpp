// The type-code dispatch of entity tessellation.
#include "geometry/entity_tessellation.h"

#include "geometry/arc_points.h"
#include "geometry/curved_shapes.h"
#include "geometry/point_arrays.h"
#include "geometry/sketch_geometry.h"
#include "geometry/spline_points.h"
#include "geometry/type_codes.h"

#include <algorithm>

namespace {

// The Symbol's rotated box: its three defining points become 8.
void SymbolBox(std::vector<CPoint3D>& points, int* count)
{
    if (*count < 3)
        return;
    // GenerateRectanglePoints gets a bare pointer and cannot grow the buffer, so room for all 8
    // points is made first.
    if (points.size() < 8)
        points.resize(8);
    GenerateRectanglePoints(points.data(), count);
}

// Only the count shrinks; the dropped points stay in the buffer. A count of 1 less 2 gives 0, not
// -1.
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
    case kEllipseType:
    case kBackArcType:
    case kEllipseArcType:
        GenerateEllipsePoints(typeCode, points, count, 18);
        break;
    case kCurveType: // 200 points in all
        GenerateCurvePoints(points, count, nullptr, 200);
        break;
    case kSketchType:
        GenerateSmartSketchPoints(zoomFactor, points, count);
        break;
    case kConnectorType: // these keep two points that are not outline
    case kDimensionType:
    case kArrowType:
        DropTrailingPoints(count, 2);
        break;
    case kBezierType:
        GenerateBezierPoints(zoomFactor, points, count);
        break;
    case kBezierCurveType:
        GenerateBezierCurvePoints(zoomFactor, points, count, kSmoothBezierChain);
        break;
    case kCircleArcType:
        GenerateCircleArcPoints(points, count, 18);
        break;
    case kSymbolType:
        SymbolBox(points, count);
        break;
    case kMoonType:
        // Too few points make this return 0 without changing anything, and since that result is
        // dropped, the defining points themselves come back as the outline.
        GenerateMoonPoints(points, count, 1);
        break;
    case kFaceType: // the head only
        *count = std::min(*count, 13);
        // The face joins the piecewise chains only after its count is cut to at most 13, so later
        // points are not counted in the chain.
        [[fallthrough]];
    case kCloudType:
    case kHeartType:
    case kNewBezierType:
        GenerateBezierCurvePoints(zoomFactor, points, count, kPiecewiseBezier);
        break;
    case kSunType: // the rays; the disc inside them adds nothing to the outline
        *count = std::min(*count, 32);
        break;
    case kRoundBoxType:
        GenerateRoundBoxPoints(points, count);
        break;
    default:
        break;
    }
    return *count;
}

// Mirrors the cases of TessellateEntity by hand: a code handled there but absent here would answer
// true, and a caller would keep no room for its outline. The answer depends on the code alone, so
// it is false even where a call changes nothing, such as a moon with too few points.
bool TessellationKeepsPoints(WORD typeCode)
{
    switch (typeCode) {
    case kEllipseType:
    case kBackArcType:
    case kEllipseArcType:
    case kCurveType:
    case kSketchType:
    case kConnectorType:
    case kDimensionType:
    case kArrowType:
    case kBezierType:
    case kBezierCurveType:
    case kCircleArcType:
    case kSymbolType:
    case kMoonType:
    case kFaceType:
    case kCloudType:
    case kHeartType:
    case kNewBezierType:
    case kSunType:
    case kRoundBoxType:
        return false;
    default:
        return true;
    }
}
