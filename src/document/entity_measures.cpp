/*
 * Turns an entity's type code and points into lengths, radii and angles. Points that must become
 * an outline go through a generator on a private copy, and PathLength then adds up the straight
 * pieces, so curved outlines measure as chords. Some generators take the active view's zoom.
 * Angles stay in radians until stored, and each length is divided by the drawing unit just once.
 */
#include "document/entity_measures.h"

#include "context/view_port.h"
#include "document/krd_doc.h"
#include "geometry/arc_points.h"
#include "geometry/entity_tessellation.h"
#include "geometry/spline_points.h"
#include "geometry/vector_math.h"

#include <cmath>
#include <numbers>

namespace {

constexpr int kMeasuredCurveType = 4;
constexpr int kMeasuredBezierType = 11;
constexpr int kMeasuredBezierCurveType = 12;
constexpr int kMeasuredArrowType = 24;
constexpr int kMeasuredNewBezierType = 91;
constexpr int kMeasuredEllipseType = 2;
constexpr int kMeasuredEllipseArcType = 7;
// A number of points, unrelated to the type code 7 above.
constexpr int kEllipseDefinition = 7;
constexpr int kEllipseSteps = 18;
constexpr double kDegrees = 180.0 / std::numbers::pi;

// A unit that is zero, negative or not finite counts as 1, so the divisions by it keep results
// finite and their sign unchanged.
double Unit(const CKrdDoc& document)
{
    const double unit = document.GetDrawingUnit();
    return unit > 0.0 && std::isfinite(unit) ? unit : 1.0;
}

// Stops at the smaller of count and the vector's size, since a generator reports its count apart
// from the vector. Fewer than two points give 0.
double PathLength(const std::vector<CPoint3D>& points, int count)
{
    double total = 0.0;
    for (int i = 1; i < count && i < int(points.size()); ++i)
        total += std::hypot(points[std::size_t(i)].x - points[std::size_t(i - 1)].x,
            points[std::size_t(i)].y - points[std::size_t(i - 1)].y);
    return total;
}

double ZoomOfActiveView(const CKrdDoc& document)
{
    const CViewPort* view = document.GetActiveView();
    return view ? view->GetZoomFactor() : kNoView;
}

// A chain of Bezier segments measured segment by segment from its control
// points, so that no thinning of a long chain shortens it.
double BezierChainLength(
    const CKrdDoc& document, int typeCode, const std::vector<CPoint3D>& control)
{
    double total = 0.0;
    // Both carry the place in the chain from one generator call to the next, so they must live
    // outside the loop.
    int more = 0, segment = 0;
    // A chain has fewer segments than control points.
    for (std::size_t guard = 0; guard <= control.size(); ++guard) {
        // Each round starts from the untouched control points, because the generator puts the
        // segment's outline into the vector it is given.
        std::vector<CPoint3D> work = control;
        int count = int(control.size());
        const int made = typeCode == kMeasuredNewBezierType
            ? GenerateBezierSegment(work, 0, &count, &more, &segment)
            : GenerateSmoothBezierSegment(
                ZoomOfActiveView(document), work, 0, &count, &more, &segment);
        if (!made)
            break;
        total += PathLength(work, count);
        if (!more)
            break;
    }
    return total;
}

} // namespace

double MeasurePolylineLength(const CKrdDoc& document, int typeCode, std::vector<CPoint3D> points)
{
    int count = int(points.size());
    if (count < 2)
        return 0.0;
    double length = 0.0;
    if (typeCode == kMeasuredBezierCurveType || typeCode == kMeasuredNewBezierType) {
        length = BezierChainLength(document, typeCode, points);
    } else {
        // Tessellation updates points and count together. An arrow of 5 points is measured over
        // its first 3; one of 3 or fewer measures 0.
        if (typeCode == kMeasuredCurveType || typeCode == kMeasuredBezierType)
            TessellateEntity(WORD(typeCode), points, &count, ZoomOfActiveView(document));
        else if (typeCode == kMeasuredArrowType)
            count = count > 3 ? count - 2 : 0;
        length = PathLength(points, count);
    }
    return length / Unit(document);
}

bool MeasureArc(const CKrdDoc& document, const std::vector<CPoint3D>& points, ArcMeasures* out)
{
    if (points.size() < 3 || !out)
        return false;
    const CPoint3D& c = points[0];
    // The start point alone sets the radius; the end point gives only a direction.
    const double radius = std::hypot(points[1].x - c.x, points[1].y - c.y) / Unit(document);
    double start = 0.0, end = 0.0;
    VectorAngle(points[1].x - c.x, points[1].y - c.y, &start);
    VectorAngle(points[2].x - c.x, points[2].y - c.y, &end);
    // A start of 90 and an end of 45 degrees differ by -45, which becomes a sweep of 315.
    double sweep = end - start;
    if (end < start)
        sweep += 2.0 * std::numbers::pi;
    if (std::fabs(sweep) < 1e-7)
        sweep = 2.0 * std::numbers::pi;
    out->radius = radius;
    out->start = start * kDegrees;
    out->sweep = sweep * kDegrees;
    // The sweep is still in radians here, as radius times angle requires: radius 2 and a quarter
    // turn give about 3.14.
    out->length = sweep * radius;
    return true;
}

bool MeasureEllipse(const CKrdDoc& document, int typeCode, const std::vector<CPoint3D>& points,
    EllipseMeasures* out)
{
    if ((typeCode != kMeasuredEllipseType && typeCode != kMeasuredEllipseArcType)
        || points.size() < std::size_t(kEllipseDefinition) || !out)
        return false;
    const double unit = Unit(document);
    const CPoint3D& c = points[0];
    double a1 = 0.0, a2 = 0.0, sweep = 0.0;
    VectorAngle(points[1].x - c.x, points[1].y - c.y, &a1);
    VectorAngle(points[2].x - c.x, points[2].y - c.y, &a2);
    AngleDifference(a1, a2, &sweep);
    // Just the seven defining points are copied; the generator then replaces them with the outline
    // and updates count.
    std::vector<CPoint3D> outline(points.begin(), points.begin() + kEllipseDefinition);
    int count = kEllipseDefinition;
    const int drawn = GenerateEllipsePoints(
        typeCode == kMeasuredEllipseType ? kMeasuredEllipseType : kMeasuredEllipseArcType, outline,
        &count, kEllipseSteps);
    out->axis1 = std::hypot(points[5].x - c.x, points[5].y - c.y) / unit;
    out->axis2 = std::hypot(points[6].x - c.x, points[6].y - c.y) / unit;
    out->angle = a1 * kDegrees;
    out->sweep = typeCode == kMeasuredEllipseType ? 360.0 : sweep * kDegrees;
    // When no outline is generated the perimeter is 0, yet the other measures stand and the call
    // still succeeds.
    out->perimeter = drawn ? PathLength(outline, count) / unit : 0.0;
    return true;
}
