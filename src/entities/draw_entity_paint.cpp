// Painting a draw entity: the order of work in its draw slot, the dispatch on
// its type code and the plain, dashed and wide lines its outlines end in.
#include "entities/draw_entity.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/draw_entity_scratch.h"
#include "entities/group.h"
#include "geometry/entity_tessellation.h"
#include "geometry/offset_corner.h"
#include "geometry/polygon_tests.h"
#include "geometry/shape_outlines.h"
#include "geometry/type_codes.h"
#include "geometry/vector_math.h"
#include "platform/dc.h"
#include "platform/file.h"
#include "raster/dib_utils.h"
#include "render/arrowheads.h"
#include "render/bezier.h"
#include "render/dimension_previews.h"
#include "render/effects.h"
#include "render/hatch.h"
#include "render/line_settings.h"
#include "render/polyline.h"
#include "render/render_view.h"
#include "render/text_output.h"
#include "render/thick_polyline.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

constexpr int kThinLineType = 99; // fill only, no outline
constexpr int kPlotterTechnology = 0;
// A line of at most this many points is drawn from a copy on the stack.
constexpr int kFewLinePoints = 8;

// A line without thickness spans no device units, so the view need not be
// asked (most lines of a drawing are such).
bool IsWideInView(CViewPort* view)
{
    const double thickness = CurrentLineSettings().lineThickness;
    return thickness != 0.0 && ViewPortOf(view).IsVisibleSize(thickness) != FALSE;
}

// Plain thin lines for the marks, dimensions and arrows that draw their own.
void ClearLineStyle()
{
    CurrentLineSettings().dashPattern = 0;
    CurrentLineSettings().lineThickness = 0.0;
}

// Removes consecutive points equal in x and y; returns the count kept.
int DropRepeatedPoints(CPoint3D* points, int count)
{
    int kept = 1;
    for (int i = 1; i < count; ++i)
        if (!SameXY(points[i], points[kept - 1]))
            points[kept++] = points[i];
    return kept;
}

void FillWorldPolygon(CDC* dc, CViewPort* view, const std::vector<CPoint3D>& points, COLORREF color)
{
    if (points.size() < 3)
        return;
    // Kept from call to call: a drawing of many filled wide lines asks for
    // one each.
    static std::vector<POINT> device;
    device.resize(points.size());
    ViewPortOf(view).WorldToDevicePoints(points.data(), device.data(), int(device.size()));
    CBrush brush(color);
    CBrush* oldBrush = dc->SelectObject(&brush);
    dc->Polygon(device.data(), int(device.size()));
    dc->SelectObject(oldBrush);
}

// A picture stored with four or more points is drawn as the upright box of
// its first two side lengths; from then on it keeps two points.
void MakePictureUpright(CEntity& entity, CViewPort* view, std::vector<CPoint3D>& points)
{
    if (entity.GetPointCount() < 4 || points.size() < 4)
        return;
    double dx = 0.0, dy = 0.0, d1 = 0.0, d2 = 0.0;
    Delta2D(points[0].x, points[0].y, points[1].x, points[1].y, &dx, &dy, &d1);
    Delta2D(points[1].x, points[1].y, points[2].x, points[2].y, &dx, &dy, &d2);
    CPoint3D device;
    ViewPortOf(view).WorldToDeviceExact(&points[0], &device, 1);
    const CPoint3D steps[3]
        = { device, CPoint3D(device.x + 1, device.y, 0), CPoint3D(device.x, device.y - 1, 0) };
    CPoint3D world[3];
    ViewPortOf(view).DeviceToWorld(steps, world, 3);
    const CPoint3D& origin = world[0];
    const CPoint3D& right = world[1];
    const CPoint3D& up = world[2];
    double ux = 0.0, uy = 0.0, u = 0.0, vx = 0.0, vy = 0.0, v = 0.0;
    Delta2D(origin.x, origin.y, right.x, right.y, &ux, &uy, &u);
    Delta2D(origin.x, origin.y, up.x, up.y, &vx, &vy, &v);
    if (u > 0.0 && v > 0.0) {
        points[1].x = points[0].x + ux * d1 / u + vx * d2 / v;
        points[1].y = points[0].y + uy * d1 / u + vy * d2 / v;
    }
    // Only the copies become the two corners: the entity keeps its four,
    // which its handles, its file and the next paint read.
}

// The BMP file stretched between two opposite corners. The file is read
// each time; one that is gone or no BMP file draws nothing. Far-off corners
// are clamped to 15,000 device pixels, and a box outside the clip (or
// without width or height) is not painted.
void DrawBitmapFileBox(
    CDC* dc, CViewPort* view, const CString& path, const CPoint3D& first, const CPoint3D& second)
{
    constexpr double kLimit = 15000.0;
    if (!dc || path.IsEmpty())
        return;
    CPoint3D device[2];
    const CPoint3D world[2] = { first, second };
    ViewPortOf(view).WorldToDeviceExact(world, device, 2);
    const double left = std::clamp(std::min(device[0].x, device[1].x), -kLimit, kLimit);
    const double top = std::clamp(std::min(device[0].y, device[1].y), -kLimit, kLimit);
    const double width = std::min(std::fabs(device[1].x - device[0].x), kLimit);
    const double height = std::min(std::fabs(device[1].y - device[0].y), kLimit);
    const CRect destination(int(std::lround(left)), int(std::lround(top)),
        int(std::lround(left + width)), int(std::lround(top + height)));
    if (destination.Width() <= 0 || destination.Height() <= 0)
        return;
    CRect clip;
    CRect meet;
    if (dc->GetClipBox(&clip) == NULLREGION || !meet.IntersectRect(clip, destination))
        return;
    CFile file;
    if (!file.Open(path, CFile::modeRead))
        return;
    HGLOBAL dib = ReadDibFile(file);
    file.Close();
    if (!dib)
        return;
    const void* header = GlobalLock(dib);
    const CRect source(0, 0, int(GetDibWidth(header)), int(std::abs(GetDibHeight(header))));
    GlobalUnlock(dib);
    PaintDib(dc, &destination, dib, &source);
    GlobalFree(dib);
}

} // namespace

void FillInteriorFlat(CDC* dc, CViewPort* view, std::vector<CPoint3D>& points, int count,
    int typeCode, COLORREF fillColor, int erase)
{
    // The entities' own interiors go through FillEntityInterior; this plain
    // solid fill serves the pictures' boxes and the shapes' parts.
    if (!dc || count < 3 || count > int(points.size()))
        return;
    int n = count;
    TessellateEntity(WORD(typeCode), points, &n, ViewPortOf(view).GetZoomFactor());
    if (n < 3)
        return;
    std::vector<POINT> device(std::size_t(n), POINT {});
    ViewPortOf(view).WorldToDevicePoints(points.data(), device.data(), n);
    CBrush brush(erase ? GetAppContext().GetPaperColor() : fillColor);
    CBrush* oldBrush = dc->SelectObject(&brush);
    CGdiObject* oldPen = dc->SelectStockObject(NULL_PEN);
    dc->SetPolyFillMode(WINDING);
    dc->Polygon(device.data(), n);
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
}

void CDrawEntity::Draw(CDC* dc, CViewPort* view, int erase, int noSelection)
{
    if (!dc)
        return;
    LineSettings& settings = CurrentLineSettings();
    settings.dashElement = 0;
    settings.dashCarry = 0.0;
    settings.dashPattern = m_lineType < 0 ? -m_lineType : m_lineType;
    settings.dashUnit = m_lineScale;
    settings.lineThickness = m_lineThickness;
    settings.drawColour = m_color;
    const BOOL savedFillWide = m_pDocument ? m_pDocument->GetFillWideLine() : FALSE;
    if (m_pDocument)
        m_pDocument->SetFillWideLine(GetWideLineFill() == 1 ? TRUE : FALSE);
    // A drawing pass has mostly selected the pen already.
    std::optional<SolidPenLease> pen;
    CPen* oldPen = nullptr;
    if (!PassPen::IsSelected(dc, m_color)) {
        pen.emplace(1, m_color);
        oldPen = dc->SelectObject(&pen->Get());
    }

    if (IsInCookieCut() && !CGroup::IsDrawingCookieCutOutline()) {
        if (!IsRegionCurrent(view))
            BuildScreenRegion(dc, view);
    } else {
        if (m_shadowStyle != 0)
            DrawShadow(dc, view, erase);
        if (!IsRegionCurrent(view))
            BuildScreenRegion(dc, view);
        // Few entities carry a 3-D effect.
        if (m_effectKind != 0)
            DrawEntityEffect(dc, view, *this, erase);
        bool lineWork = true;
        if (HasFillEffect()) {
            DrawFill(dc, view, erase);
            lineWork = m_lineType != kThinLineType;
        }
        if (lineWork)
            DrawByType(dc, view, erase);
    }

    if (pen)
        dc->SelectObject(oldPen);
    if (m_pDocument)
        m_pDocument->SetFillWideLine(savedFillWide);
    // The owner is looked up only for a selected entity: most are not.
    if ((m_mark & 1) && !noSelection) {
        const CGroup* owner = GetOwnerGroup();
        if (!(owner && owner->GetOwnsMembers()))
            DrawSelection(dc, view);
    }
}

void CDrawEntity::DrawByType(CDC* dc, CViewPort* view, int erase)
{
    if (m_typeCode == kLineType && m_pointCount <= kFewLinePoints) {
        // Most entities of a drawing are lines of a few points: their
        // points are copied on the stack, and they draw as the open kinds'
        // lines do.
        CPoint3D points[kFewLinePoints];
        int count = 0;
        GetAllPoints(points, &count);
        DrawLinePoints(dc, view, points, count, 0);
        if (HasArrowheads())
            DrawArrowheads(dc, view);
        return;
    }
    ScratchPoints scratch;
    std::vector<CPoint3D>& points = scratch.Get();
    points.assign(std::max<std::size_t>(m_points.size(), 8), CPoint3D());
    int count = 0;
    GetAllPoints(points.data(), &count);
    if (m_typeCode == kHatchType && dc->IsPrinting()
        && dc->GetDeviceCaps(TECHNOLOGY) == kPlotterTechnology && m_text.Find("WIN_") >= 0)
        return;
    if (DrawOpenKinds(dc, view, points, count))
        return;
    DrawOtherKinds(dc, view, points, count, erase);
}

// The kinds that may carry a 3-D effect and arrowheads; false for the rest.
bool CDrawEntity::DrawOpenKinds(CDC* dc, CViewPort* view, std::vector<CPoint3D>& points, int count)
{
    // The effect copy was drawn before the fill; with one, a closed curve
    // is not outlined again unless it is filled.
    const bool effect = m_effectKind != 0;
    const bool fill = m_fillKind != 0;
    switch (m_typeCode) {
    case kLineType:
    case kStarType:
        DrawLinePoints(dc, view, points.data(), count, 0);
        break;
    case kEllipseType:
    case kBackArcType:
    case kEllipseArcType:
        if (fill || !effect)
            DrawEllipseEntity(dc, view, m_typeCode, points, count);
        if (fill || effect)
            return true;
        break;
    case kCurveType:
        DrawCurveEntity(dc, view, points, count);
        break;
    case kBezierType:
    case kBezierCurveType:
        if (!fill && effect)
            return true;
        if (fill)
            FillClosedKind(dc, view, points, count);
        if (m_typeCode == kBezierType)
            DrawBezier(dc, view, points, count);
        else
            DrawBezierCurveEntity(dc, view, points, count);
        return true;
    case kNewBezierType:
        DrawNewBezierCurve(dc, view, points, count);
        break;
    default:
        return false;
    }
    if (HasArrowheads())
        DrawArrowheads(dc, view);
    return true;
}

void CDrawEntity::DrawOtherKinds(
    CDC* dc, CViewPort* view, std::vector<CPoint3D>& points, int count, int erase)
{
    const BYTE type = m_typeCode;
    if (type == kSketchType || IsSketchShapeType(type)) {
        DrawSketchShape(dc, view, erase);
        if (HasArrowheads())
            DrawArrowheads(dc, view);
    } else if (type == kConnectorType || type == kDimensionType || type == kArrowType) {
        CBrush brush(m_color);
        CBrush* oldBrush = dc->SelectObject(&brush);
        ClearLineStyle();
        // An Arrow is its own form: the shaft, then the size pair, with the
        // head style in the line-type byte (as its explode draws it). A
        // connector or dimension object draws its route as the shaft
        // (style 0: no head of its own) and then its arrowheads.
        if (type == kArrowType) {
            DrawArrowHead(dc, view, points, count, BYTE(m_lineType));
        } else {
            DrawArrowHead(dc, view, points, count, 0);
            DrawArrowheads(dc, view);
        }
        dc->SelectObject(oldBrush);
    } else if (type == kCircleArcType) {
        DrawCircleArcEntity(dc, view, points, count, m_fillKind);
    } else if (type == kUnlistedPolylineType) {
        DrawPolyline(dc, view, points.data(), count);
    } else if (type == kPointMarkType) {
        ClearLineStyle();
        DrawPointMark(dc, view, points, count, m_lineType);
    } else if (type == kPictureType) {
        MakePictureUpright(*this, view, points);
        if (count >= 2)
            DrawBitmapFileBox(dc, view, m_text, points[0], points[1]);
    } else if (type >= kFirstDimensionType && type <= kLastDimensionType) {
        ClearLineStyle();
        // Filled arrowheads take the dimension's colour, as its exploded
        // Arrow pieces do.
        CBrush brush(erase ? GetAppContext().GetPaperColor() : m_color);
        CBrush* oldBrush = dc->SelectObject(&brush);
        DrawDimension(dc, view, points.data(), count, m_text.GetString(), this, type);
        dc->SelectObject(oldBrush);
    } else if (type == kHatchType) {
        // The fill turns the points into device points: they are a copy.
        CKrdHatch hatch(m_pDocument);
        hatch.Hatch(dc, view, points.data(), count, m_text);
    } else if (type == kAttributeType) {
        // The line settings carry its justification, angle and height.
        DrawEntityAttributeText(dc, view, m_text, points.data(), *this);
    } else if (type == kSymbolType && m_pDocument) {
        // The symbol's records, read from the drawing's symbol table.
        CString name = m_text;
        m_pDocument->InsertSymbolFile(dc, view, points.data(), count, 0, name);
    }
}

// The interior of a curve kind that has a fill, below its line.
void CDrawEntity::FillClosedKind(CDC* dc, CViewPort* view, std::vector<CPoint3D> points, int count)
{
    if (!HasFillEffect())
        FillEntityInterior(dc, view, points, count, m_typeCode, *this, 0);
}

void CDrawEntity::DrawOutline(CDC* dc, CViewPort* view, int erase)
{
    m_inProgress = TRUE;
    const BYTE fillKind = m_fillKind;
    const signed char lineType = m_lineType;
    const COLORREF color = m_color;
    const float thickness = m_lineThickness;
    const int shadowStyle = m_shadowStyle;
    SetFillKind(0);
    m_lineType = 0;
    m_shadowStyle = 0;
    m_lineThickness = 0.0f;
    SetColor(GetAppContext().GetRubberColor());
    Draw(dc, view, erase, 1);
    if (CEntity* copy = GetUndoCopy()) {
        CopyAttributesFrom(copy);
    } else {
        // Without an undo copy the attributes come back from before.
        SetFillKind(fillKind);
        m_lineType = lineType;
        SetColor(color);
        m_lineThickness = thickness;
        m_shadowStyle = shadowStyle;
    }
    m_inProgress = FALSE;
}

void CDrawEntity::DrawLinePoints(CDC* dc, CViewPort* view, CPoint3D* points, int count, int mode)
{
    if (!dc || !points || count < 2)
        return;
    const bool outline = m_lineType != kThinLineType;
    const bool fill = m_fillKind != 0 && IsClosed();
    if (CurrentLineSettings().dashPattern != 0) {
        if (fill)
            FillClosedLine(dc, view, points, count);
        if (outline)
            DrawDashedLine(dc, view, points, count, mode);
    } else if (IsWideInView(view)) {
        if (outline)
            DrawWideLine(dc, view, points, count, mode);
    } else {
        if (fill)
            FillClosedLine(dc, view, points, count);
        if (outline)
            DrawThinPolyline(dc, view, points, count, 0);
    }
}

void CDrawEntity::FillClosedLine(CDC* dc, CViewPort* view, const CPoint3D* points, int count)
{
    if (!dc || !points || count < 3 || HasFillEffect())
        return;
    std::vector<CPoint3D> outline(points, points + count);
    int n = count;
    if (IsWideInView(view))
        OffsetClosedPolygon(outline, &n, CurrentLineSettings().lineThickness);
    FillEntityInterior(dc, view, outline, n, kLineType, *this, 0);
}

void CDrawEntity::DrawDashedLine(CDC* dc, CViewPort* view, CPoint3D* points, int count, int mode)
{
    if (!dc || !points || count < 2)
        return;
    const LineSettings& settings = CurrentLineSettings();
    const DashPatternRecord* pattern = GetDashPattern(settings.dashPattern);
    const double zoom = ViewPortOf(view).GetZoomFactor();
    if (pattern && 5.0 / zoom <= settings.dashUnit)
        DrawDashedPolyline(dc, view, points, count);
    else if (IsWideInView(view))
        DrawWideLine(dc, view, points, count, mode);
    else
        DrawClippedPolyline(dc, view, points, count, kExactTransform);
}

void CDrawEntity::DrawWideLine(CDC* dc, CViewPort* view, CPoint3D* points, int count, int)
{
    if (!dc || !points || count < 2)
        return;
    const int oldFillMode = dc->SetPolyFillMode(WINDING);
    const int n = DropRepeatedPoints(points, count);
    if (n >= 2) {
        const bool closed = SameXY(points[0], points[n - 1]);
        // The band's sides serve the fill's edge too, so they are built once.
        static std::vector<CPoint3D> left, right;
        const double half = CurrentLineSettings().lineThickness / 2.0;
        BuildOffsetSide(points, n, closed, half, left);
        BuildOffsetSide(points, n, closed, -half, right);
        if (closed && m_fillKind == 1) {
            const bool rightInside
                = IsPointOutsidePolygon(right.data(), int(right.size()), left[0].x, left[0].y);
            FillWorldPolygon(dc, view, rightInside ? right : left, m_fillColors[0]);
        }
        // The band itself: filled in the line colour or outlined, as the
        // document's wide-line flag (set from this entity) says.
        CBrush brush(m_color);
        CBrush* oldBrush = dc->SelectObject(&brush);
        DrawThickSides(dc, view, left, right, closed);
        dc->SelectObject(oldBrush);
    }
    dc->SetPolyFillMode(oldFillMode);
}

void CDrawEntity::DrawThinPolyline(
    CDC* dc, CViewPort* view, const CPoint3D* points, int count, int cached)
{
    DrawClippedPolyline(dc, view, points, count, cached ? kCachedTransform : kExactTransform);
}
