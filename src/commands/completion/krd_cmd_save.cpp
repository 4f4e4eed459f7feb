// CKrdCmdSave: the object, the smart-line creation, and the circles, arcs,
// ellipses, polygons, curves and rectangles.
#include "commands/completion/krd_cmd_save.h"

#include "context/app_context.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "geometry/arc_definitions.h"
#include "geometry/arc_points.h"
#include "geometry/line_style_record.h"
#include "geometry/point_arrays.h"
#include "geometry/shape_outlines.h"
#include "geometry/spline_points.h"
#include "geometry/type_codes.h"

#include <algorithm>
#include <climits>
#include <cmath>

IMPLEMENT_DYNCREATE(CKrdCmdSave, CObject)

namespace {

constexpr double kDegree = 3.1415926535898 / 180.0;
// Ten degrees a step, as every tessellated circle and ellipse of a command.
constexpr int kArcSteps = 18;
// The spline's point budget: points per span are this over the control
// points, 1 to 12.
constexpr int kCurveBudget = 200;

constexpr WORD kCircle = 10030;
constexpr WORD kCircle2 = 10074;
constexpr WORD kCircle3 = 10075;
constexpr WORD kArc3 = 10076;
constexpr WORD kArc2 = 10219;
constexpr WORD kArc4 = 10220;
constexpr WORD kArc5 = 10221;
constexpr WORD kQuarterCircle = 10303;
constexpr WORD kSemiCircle = 10304;
constexpr WORD kCircle4 = 10306;
constexpr WORD kArc6 = 10311;

// The points the caller says it has are there.
bool HasPoints(const std::vector<CPoint3D>& points, int count, int needed)
{
    return count >= needed && count <= int(points.size());
}

// Arc-3: centre, beginning and end become centre, beginning, the end of the
// counter-clockwise arc at the beginning's radius and a point along that
// arc, the form the elliptical arc reads.
int DefineArcByCenterStartEnd(std::vector<CPoint3D>& points, int* count)
{
    if (*count < 3)
        return 0;
    std::vector<CPoint3D> arc { points[0], points[1], points[2] };
    int n = 3;
    GenerateCenterArcPoints(arc, &n, kArcSteps);
    if (n < 2)
        return 0;
    const CPoint3D centre = points[0], beginning = points[1];
    const CPoint3D end = arc[std::size_t(n - 1)];
    const CPoint3D along = arc[std::size_t(std::min(3, n - 1))];
    points.resize(std::max<std::size_t>(points.size(), 4));
    points[0] = centre;
    points[1] = beginning;
    points[2] = end;
    points[3] = along;
    *count = 4;
    return 1;
}

} // namespace

int CKrdDoc::IsPatternedLineType(int lineType)
{
    return IsSmartLineType(lineType) ? 1 : 0;
}

CKrdCmdSave::CKrdCmdSave(CKrdDoc* document)
    : m_document(document)
    , m_view(document ? document->GetActiveView() : nullptr)
{
}

int CKrdCmdSave::CreateEntity(int kind, const CPoint3D* points, int count)
{
    if (!m_document || !points || count < 0)
        return 0;
    const CAppContext& app = GetAppContext();
    const signed char lineType = app.GetLineType();
    const LineStyleRecord style = app.GetCustomLineStyle(lineType);
    // The plain creation keeps the line scale as it is; a smart line keeps it
    // in drawing units, which its pattern is drawn in.
    const double unit = m_document->GetDrawingUnit();
    const double scale = unit > 0.0 ? app.GetLineScale() / unit : app.GetLineScale();
    CDrawEntity params;
    params.SetColor(style.color);
    params.SetLineThickness(app.GetLineThickness());
    params.SetLineScale(float(scale));
    params.SetTypeCode(BYTE(kind));
    params.SetGroupKey(0);
    params.SetLayer(BYTE(m_document->GetCurrentLayer()));
    params.SetMark(0);
    params.SetLineType(lineType);
    params.SetFill(params.GetFillName(), 0);
    params.SetLineStyleValue(app.GetOutlineColor(), 0);
    params.SetLineStyleValue(app.GetInlineColor(), 1);
    if (count <= SHRT_MAX) {
        params.SetPointCount(short(count));
        return m_document->AddSmartLineEntity(&params, points);
    }
    // A smart line too long for one entity (its count is 16 bits) goes in
    // lines that continue one another, as a long plain line does; other
    // kinds cannot be cut and are refused.
    if (kind != kLineType)
        return 0;
    const int firstID = m_document->GetNextEntityID();
    for (int start = 0;;) {
        const int length = std::min(count - start, CKrdDoc::kMaxLinePoints);
        params.SetPointCount(short(length));
        if (!m_document->AddSmartLineEntity(&params, points + start))
            break;
        if (start + length >= count)
            return 1;
        start += length - 1;
    }
    // A refused piece takes the ones before it away again.
    for (int id = m_document->GetNextEntityID() - 1; id >= firstID; --id)
        if (CEntity* made = m_document->GetEntity(id))
            made->Delete();
    m_document->SetNextEntityID(firstID);
    return 0;
}

int CKrdCmdSave::AddOutline(int kind, CPoint3D* points, int count)
{
    if (CKrdDoc::IsPatternedLineType(GetAppContext().GetLineType()))
        return CreateEntity(kind, points, count);
    return m_document->AddEntity(kind, points, count, "");
}

int CKrdCmdSave::SaveCircleArc(WORD id, std::vector<CPoint3D>& points, int count, int noPolyline)
{
    if (!m_document || !HasPoints(points, count, 1))
        return 0;
    const CAppContext& app = GetAppContext();
    int n = count;
    int defined = 0;
    switch (id) {
    case kCircle:
        defined = DefineCircleByCenter(points, &n);
        break;
    case kCircle2:
        if (n < 2)
            return 0;
        // The diameter's second end stays the rim point.
        points[0]
            = CPoint3D((points[0].x + points[1].x) / 2.0, (points[0].y + points[1].y) / 2.0, 0.0);
        defined = DefineCircleByCenter(points, &n);
        break;
    case kCircle4:
        points.resize(std::max<std::size_t>(points.size(), 2));
        points[1] = CPoint3D(points[0].x + app.GetCircleRadius(), points[0].y, 0.0);
        n = 2;
        defined = DefineCircleByCenter(points, &n);
        break;
    case kArc4:
        defined = DefineArcByCenterAndEnds(points, &n);
        break;
    case kArc5:
        defined = DefineArcByEndsAndPoint(points, &n);
        break;
    case kArc6:
        defined = DefineArcByTangentRadiusLength(points, &n);
        break;
    case kCircle3:
        defined = DefineArcByThreePoints(id, points, &n);
        break;
    case kArc3:
        // An elliptical arc, by the elliptical arc's create-as option.
        if (!DefineArcByCenterStartEnd(points, &n))
            return 0;
        return SaveEllipse(kEllipticalArcCommand, points, n);
    case kArc2:
        defined = DefineArcByEndsAndRadius(points, &n, app.GetArcRadius());
        break;
    case kQuarterCircle:
        defined = DefineQuarterCircle(points, &n);
        break;
    case kSemiCircle:
        defined = DefineSemiCircle(points, &n);
        break;
    default:
        defined = DefineArcBySpanAngle(points, &n, app.GetArcSpanAngle() * kDegree);
        break;
    }
    if (!defined)
        return 0;
    if (!noPolyline && app.GetCircleCreateAs()) {
        GenerateCircleArcPoints(points, &n, kArcSteps);
        return m_document->AddEntity(kLineType, points.data(), n, "");
    }
    return AddOutline(kCircleArcType, points.data(), n);
}

int CKrdCmdSave::SaveEllipse(WORD id, std::vector<CPoint3D>& points, int count)
{
    if (!m_document || !HasPoints(points, count, 1))
        return 0;
    int n = count;
    if (!NormalizeEllipseDefinition(id, points, &n))
        return 0;
    const CAppContext& app = GetAppContext();
    const bool ellipse = id == kCircleEllipseCommand;
    const int kind = ellipse ? kEllipseType : kEllipseArcType;
    if (ellipse ? app.GetEllipseCreateAs() : app.GetEllipticalArcCreateAs()) {
        if (!GenerateEllipsePoints(kind, points, &n, kArcSteps))
            return 0;
        return m_document->AddEntity(kLineType, points.data(), n, "");
    }
    return AddOutline(kind, points.data(), n);
}

int CKrdCmdSave::SavePolygon(WORD id, std::vector<CPoint3D>& points, int count)
{
    if (!m_document || !HasPoints(points, count, 2))
        return 0;
    const int sides = GetAppContext().GetPolygonSides();
    if (sides < 3)
        return 0;
    points.resize(std::max(points.size(), std::size_t(sides) + 1));
    int n = count;
    if (!GenerateRegularPolygonPoints(id, points.data(), &n, sides))
        return 0;
    return AddOutline(kLineType, points.data(), n);
}

int CKrdCmdSave::SaveCurve(std::vector<CPoint3D>& points, int count)
{
    if (!m_document || !HasPoints(points, count, 1))
        return 0;
    if (!GetAppContext().GetCurveCreateAs())
        return AddOutline(kCurveType, points.data(), count);
    int n = count;
    int resume = 0;
    GenerateCurvePoints(points, &n, &resume, kCurveBudget);
    // Lines hold at most 4,998 points: a longer outline goes in lines that
    // continue one another.
    for (int start = 0;;) {
        const int length = std::min(n - start, CKrdDoc::kMaxLinePoints);
        if (!m_document->AddEntity(kLineType, points.data() + start, length, ""))
            return 0;
        if (start + length >= n)
            return 1;
        start += length - 1;
    }
}

int CKrdCmdSave::SaveBezierCurve(std::vector<CPoint3D>& points, int count)
{
    if (!m_document || !HasPoints(points, count, 0))
        return 0;
    if (count % 2)
        --count;
    if (count < 4)
        return 0;
    return AddOutline(kBezierCurveType, points.data(), count);
}

int CKrdCmdSave::SaveNewBezierCurve(std::vector<CPoint3D>& points, int count)
{
    if (!m_document || !HasPoints(points, count, 0))
        return 0;
    while (count > 0 && count % 3 != 1)
        --count;
    if (count < 4)
        return 0;
    return AddOutline(kNewBezierType, points.data(), count);
}

int CKrdCmdSave::SaveRectangle(std::vector<CPoint3D>& points, int count)
{
    if (!m_document || !HasPoints(points, count, 0))
        return 0;
    if (GetAppContext().GetRectangleTwoPoint() && count > 2)
        count = 2;
    if (count < 2)
        return 0;
    std::vector<CPoint3D> outline;
    int n = 0;
    if (!GenerateBoxOutline(points.data(), count, outline, &n) || n < 5)
        return 0;
    for (int i = 0; i < 5; ++i)
        outline[std::size_t(i)].z = 0.0;
    return AddOutline(kLineType, outline.data(), 5);
}
