// Draw entities turned into plain lines: the conversion of curves and
// ready-made shapes into line entities that follow their outline, the
// counter-clockwise order of elliptic arcs and stars, and pie slices cut
// from a circle.
#include "entities/draw_entity.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "geometry/arc_points.h"
#include "geometry/constants.h"
#include "geometry/curved_shapes.h"
#include "geometry/polygon_tests.h"
#include "geometry/shape_boxes.h"
#include "geometry/sketch_geometry.h"
#include "geometry/spline_points.h"
#include "geometry/type_codes.h"
#include "geometry/vector_math.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace {

// The flag bit that marks the converted object for the delete pass.
constexpr BYTE kConvertMark = 8;
// Given to each new line in TakeConvertedAttributes, before ConvertToLines rebuilds the selection.
constexpr BYTE kSelectedMark = 1;
constexpr int kArcSteps = 18;
constexpr int kCurveBudget = 200;
// The face: three outlines of 13 Bezier points, then the mouth.
constexpr int kFacePartPoints = 13;
constexpr int kFaceParts = 4;
// The sun: eight rays of four points, then the disc's 13 Bezier points.
constexpr int kSunRays = 8;
constexpr int kRayPoints = 4;
constexpr int kSunDiscPoints = 13;
// The clock: hands at points 3-7 and 8-12, twelve square hour marks.
constexpr int kHandPoints = 5;
constexpr int kFirstHand = 3;
constexpr int kSecondHand = 8;
constexpr int kHourMarks = 12;
constexpr double kHourMarkHalfSide = 10.0;

// Decides which types ConvertToLines may replace. A type accepted here needs a branch there or in
// AddOutlineLine, because the source is deleted whether or not lines were added for it.
bool IsConvertedToLines(int type)
{
    switch (type) {
    case kEllipseType:
    case kCurveType:
    case kSketchType:
    case kCircleArcType:
    case kClockType:
    case kNewBezierType:
        return true;
    default:
        return IsSketchShapeType(type);
    }
}

// Without a view the generators receive kNoView in place of a zoom factor.
double ZoomOfView(const CViewPort* view)
{
    return view ? view->GetZoomFactor() : kNoView;
}

// One line entity through the points with the document's current settings.
void AddLine(CKrdDoc& document, std::vector<CPoint3D>& points, int count)
{
    // A line needs two points, the count has to fit a short, and it must not run past the buffer.
    // Anything else adds no entity, so callers can pass empty parts without testing them.
    if (count < 2 || count > SHRT_MAX || std::size_t(count) > points.size())
        return;
    document.AddEntity(kLineType, points.data(), count, "");
}

// `count` points of `source` from `start` on, as far as it has them.
std::vector<CPoint3D> TakePart(const std::vector<CPoint3D>& source, int start, int count)
{
    // Cuts the part at the end of the source: with 40 points, start 32 and count 13 give end 40
    // and thus 8 points.
    const int end = std::min(start + count, int(source.size()));
    if (start < 0 || start >= end)
        return {};
    return { source.begin() + start, source.begin() + end };
}

// Takes the part by value because the generator rewrites and grows it in place, with n going in as
// the number of control points and coming out as the number of curve points.
void AddBezierPart(CKrdDoc& document, std::vector<CPoint3D> part, double zoom, bool close)
{
    int n = int(part.size());
    if (n == 0)
        return;
    GenerateBezierCurvePoints(zoom, part, &n, kPiecewiseBezier);
    if (close && n > 0) {
        // The buffer may be longer than the n points in use. Trimming it first puts the closing
        // point directly behind the last curve point.
        part.resize(std::size_t(n));
        part.push_back(part.front());
        ++n;
    }
    AddLine(document, part, n);
}

// The parts start at points 0, 13, 26 and 39. The mouth takes whatever follows point 39, so 43
// points leave it 4, and it alone is closed. With too few points the later parts come out empty
// and are skipped.
void AddFaceLines(CKrdDoc& document, const std::vector<CPoint3D>& points, double zoom)
{
    const int count = int(points.size());
    for (int j = 0; j < kFaceParts; ++j) {
        const int start = kFacePartPoints * j;
        const bool mouth = j == kFaceParts - 1;
        const int n = mouth ? count - start : kFacePartPoints;
        AddBezierPart(document, TakePart(points, start, n), zoom, mouth);
    }
}

// Rays start at points 0, 4, up to 28 and go in as straight lines; the disc uses points 32 to 44
// and is run through the Bezier generator.
void AddSunLines(CKrdDoc& document, const std::vector<CPoint3D>& points, double zoom)
{
    for (int r = 0; r < kSunRays; ++r) {
        std::vector<CPoint3D> ray = TakePart(points, kRayPoints * r, kRayPoints);
        AddLine(document, ray, int(ray.size()));
    }
    AddBezierPart(document, TakePart(points, kSunRays * kRayPoints, kSunDiscPoints), zoom, false);
}

void AddClockLines(CKrdDoc& document, const std::vector<CPoint3D>& points)
{
    for (int start : { kFirstHand, kSecondHand }) {
        std::vector<CPoint3D> hand = TakePart(points, start, kHandPoints);
        AddLine(document, hand, int(hand.size()));
    }
    // The marks need the centre in point 0 and a rim point in point 1, whose distance is the
    // radius.
    if (points.size() < 2)
        return;
    double dx = 0.0, dy = 0.0, radius = 0.0;
    PointDelta2D(points[0], points[1], &dx, &dy, &radius);
    const double h = kHourMarkHalfSide;
    for (int k = 0; k < kHourMarks; ++k) {
        // Marks sit 30 degrees apart: k = 3 gives 90 degrees, which is the centre moved by the
        // radius along y.
        const double angle = k * kPi / 6.0;
        const double x = points[0].x + radius * std::cos(angle);
        const double y = points[0].y + radius * std::sin(angle);
        // Five points, the last repeating the first to close the square. The side is 20 units
        // whatever the radius of the clock.
        std::vector<CPoint3D> mark { { x + h, y - h, 0.0 }, { x + h, y + h, 0.0 },
            { x - h, y + h, 0.0 }, { x - h, y - h, 0.0 }, { x + h, y - h, 0.0 } };
        AddLine(document, mark, int(mark.size()));
    }
}

// The kinds whose outline is one line, generated in place.
void AddOutlineLine(CKrdDoc& document, int type, std::vector<CPoint3D> points, CViewPort* view)
{
    int n = int(points.size());
    switch (type) {
    case kEllipseType:
        GenerateEllipsePoints(type, points, &n, kArcSteps);
        break;
    case kCurveType:
        GenerateCurvePoints(points, &n, nullptr, kCurveBudget);
        break;
    case kSketchType:
        GenerateSmartSketchPoints(ZoomOfView(view), points, &n);
        break;
    case kCircleArcType:
        GenerateCircleArcPoints(points, &n, kArcSteps);
        break;
    case kMoonType:
        GenerateMoonPoints(points, &n, 1);
        break;
    case kCloudType:
    case kHeartType:
    case kNewBezierType:
        // Uses kNoView instead of the view's zoom, so the view passed in does not affect these
        // outlines.
        GenerateBezierCurvePoints(kNoView, points, &n, kPiecewiseBezier);
        break;
    case kRoundBoxType:
        GenerateRoundBoxPoints(points, &n);
        break;
    default:
        return;
    }
    AddLine(document, points, n);
}

// What a converted line takes over from the object it replaces.
void TakeConvertedAttributes(CEntity& line, const CEntity& source)
{
    line.SetColor(source.GetColor());
    line.SetLineType(source.GetLineType());
    line.SetLineScale(source.GetLineScale());
    line.SetLineThickness(source.GetLineThickness());
    // The line starts with group key 0 rather than the key of the source.
    line.SetGroupKey(0);
    line.SetMark(kSelectedMark);
    line.SetFill(source.GetFillName(), source.GetFillKind());
    const CFillEffect& from = source.GetFillEffect();
    const CFillEffect& kept = line.GetFillEffect();
    line.SetFillAttributes(from.firstColor, from.secondColor, from.colorMode, from.gradientStyle,
        from.variant, from.shade, from.preset, from.angle, kept.radialX, kept.radialY,
        kept.radialParameter);
}

} // namespace

int IsClosedShapeType(CDrawEntity& entity)
{
    const int type = entity.GetTypeCode();
    // For a sketch the answer depends on the single entity, so it is settled before the test by
    // type.
    if (type == kSketchType)
        return entity.IsClosed() ? 1 : 0;
    return IsSketchShapeType(type) ? 1 : 0;
}

// Marks and erases the object, adds the lines that follow its outline, copies its attributes to
// them and then deletes it. The points are read before any of this starts.
void CDrawEntity::ConvertToLines()
{
    // A type-6 object has no outline of its own: it stays as it is rather
    // than vanish with nothing in its place.
    if (!m_pDocument || !IsConvertedToLines(m_typeCode))
        return;
    CKrdDoc& document = *m_pDocument;
    // Entities added from here on are found by ID, from this value up to the next free one at the
    // time of the loop.
    const int firstNew = document.GetNextEntityID();
    CViewPort* view = document.GetActiveView();
    if (!view)
        view = GetAppContext().GetCurrentView();
    // The generators grow the buffer as their outline needs, so no outline
    // is cut at a fixed size.
    std::vector<CPoint3D> points(std::size_t(std::max<int>(m_pointCount, 0)));
    GetPoints(points.data(), int(points.size()), 0);

    document.DeselectAll(kConvertMark);
    // Set after DeselectAll has run with the same bit; the other order could take the mark off
    // before the delete pass looks for it.
    SetMark(kConvertMark);
    SetErased(TRUE);

    switch (m_typeCode) {
    case kFaceType:
        AddFaceLines(document, points, ZoomOfView(view));
        break;
    case kSunType:
        AddSunLines(document, points, ZoomOfView(view));
        break;
    case kClockType:
        AddClockLines(document, points);
        break;
    default:
        AddOutlineLine(document, m_typeCode, std::move(points), view);
        break;
    }

    for (int id = firstNew; id < document.GetNextEntityID(); ++id) {
        if (CEntity* line = document.GetEntity(id))
            TakeConvertedAttributes(*line, *this);
    }
    // Has to follow the loop, which still reads colour, line style and fill from this object.
    document.DeleteFlaggedEntities(kConvertMark);
    document.RebuildSelection();
}

void CDrawEntity::MakeCounterClockwise()
{
    const int count = std::clamp(int(m_pointCount), 0, int(m_points.size()));
    std::vector<CPoint3D> points(m_points.begin(), m_points.begin() + count);
    if (m_typeCode == kEllipseArcType) {
        MakeCounterClockwise3(points.data(), count);
    } else if (m_typeCode == kStarType && count >= 3) {
        // Uses the last point but one, because in an outline that ends on its first point the last
        // one would leave only two distinct corners.
        const CPoint3D triangle[3] = { points[0], points[1], points[std::size_t(count - 2)] };
        if (PolygonOrientation(triangle, 3) >= 0)
            return;
        ReversePoints(points.data(), count);
    } else {
        return;
    }
    // Reached for an elliptic arc in either case, but for a star only after a reversal.
    ReplacePoints(points.data(), count);
}

int MakePieChart(CKrdDoc* document, CEntity* circle, std::span<const double> percentages,
    std::span<const COLORREF> colors)
{
    constexpr int kRimPoint = 5;
    const int k = int(percentages.size());
    // Point 5 supplies the radius, so six points are required, along with a colour for each
    // percentage.
    if (!document || !circle || k < 1 || colors.size() < percentages.size()
        || circle->GetPointCount() <= kRimPoint)
        return 0;
    CPoint3D defining[kRimPoint + 1];
    circle->GetPoints(defining, kRimPoint + 1, 0);
    const CPoint3D centre = defining[0];
    double dx = 0.0, dy = 0.0, radius = 0.0;
    PointDelta2D(centre, defining[kRimPoint], &dx, &dy, &radius);

    // q[0] repeats q[k], so the first slice starts where the last ends.
    std::vector<CPoint3D> rim(std::size_t(k) + 1);
    double angle = 0.0;
    for (int i = 1; i <= k; ++i) {
        // The angles add up: 25, 25 and 50 percent end at 90, 180 and 360 degrees.
        angle += kTwoPi * percentages[std::size_t(i - 1)] / 100.0;
        rim[std::size_t(i)] = CPoint3D(
            centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle), centre.z);
    }
    // If the percentages stop short of 100, the first slice still starts at the last end: 25 and
    // 25 make it start at 180 degrees, not at 0.
    rim[0] = rim[std::size_t(k)];

    // The circle is used again at the end for the redraw, so this call must leave the object
    // alive.
    document->SetEntityDeleted(circle->GetID(), 1);
    for (int i = 1; i <= k; ++i) {
        std::vector<CPoint3D> slice { centre, rim[std::size_t(i - 1)], rim[std::size_t(i)] };
        int n = 3;
        GenerateCircleArcPoints(slice, &n, kArcSteps);
        if (n < 1)
            continue;
        slice.resize(std::size_t(n));
        // Copied by value, since the next push_back may move the vector's storage. Going from the
        // arc to the centre and back to this point closes the wedge.
        const CPoint3D first = slice.front();
        slice.push_back(centre);
        slice.push_back(first);
        const int id = document->GetNextEntityID();
        document->AddEntity(kLineType, slice.data(), int(slice.size()), "");
        // An unchanged next ID means no entity was added, so there is nothing to colour under this
        // ID.
        if (id >= document->GetNextEntityID())
            continue;
        const COLORREF color = colors[std::size_t(i - 1)];
        document->SetEntityFillMode(id, 1);
        document->SetEntityColor(id, color);
        document->SetEntityFillColor(id, color, 0);
    }
    circle->InvalidateInViews(nullptr, 1);
    return 1;
}
