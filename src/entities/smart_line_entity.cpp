// CSmartLineEntity: drawing by type code with the smart-line pattern, the
// filled band and pieces, closed interiors, the screen rectangle, the undo
// copy and the default name.
#include "entities/smart_line_entity.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/draw_entity_scratch.h"
#include "entities/group.h"
#include "geometry/entity_tessellation.h"
#include "geometry/offset_polyline.h"
#include "geometry/point_arrays.h"
#include "geometry/shape_boxes.h"
#include "geometry/smart_line_pieces.h"
#include "geometry/type_codes.h"
#include "geometry/vector_math.h"
#include "platform/dc.h"
#include "platform/gdi_objects.h"
#include "render/arcs.h"
#include "render/bezier.h"
#include "render/effects.h"
#include "render/line_settings.h"
#include "render/polyline.h"
#include "render/smart_line.h"
#include "render/thick_polyline.h"

#include <algorithm>
#include <cmath>

// Draws an entity's outline either plainly or as a smart-line pattern, and also supplies its
// interior fill, bounding boxes, copy and default name. Draw loads the shared line settings from
// the entity's fields, fetches the points and picks a routine by type code. Patterned outlines go
// to DrawPattern, which hands custom patterns on whole and builds the built-in ones in layers:
// interior, bands, then pieces. The helpers draw with whatever pen, brush and line settings are
// current, so the order of those assignments matters. DrawOutline goes round the patterns by
// altering the entity's own fields for one base-class draw.
IMPLEMENT_SERIAL(CSmartLineEntity, CDrawEntity, VERSIONABLE_SCHEMA | 5)

namespace {

constexpr int kRoad = 1;
constexpr int kRailroad = 2;
constexpr int kRiver = 3;
constexpr int kFilm = 4;
constexpr int kPulse = 5;
constexpr int kStar = 6;
constexpr int kChain = 7;
constexpr int kLightning = 8;
constexpr int kPeople = 9;
constexpr int kPlotterTechnology = 0;
constexpr COLORREF kFilmEdgeColor = 0x00FFFF00;
constexpr COLORREF kRoadCentreColor = 0x0200FFFF;

// The thickness lives in settings shared by the line routines, so the zero stays in force until
// some later code sets another value.
void ResetThickness()
{
    CurrentLineSettings().lineThickness = 0.0;
}

// The vector may be longer than the part in use, so the length comes from count. Fewer than two
// points make no line and draw nothing.
void DrawClipped(CDC* dc, CViewPort* view, const std::vector<CPoint3D>& points, int count)
{
    if (count >= 2)
        DrawClippedPolyline(dc, view, points.data(), count, kExactTransform);
}

// The band `width` wide about the path as one closed polygon, filled.
void FillBand(CDC* dc, CViewPort* view, const std::vector<CPoint3D>& path, int count, double width,
    COLORREF color, int erase)
{
    // The path may hold more than count points, so just that leading part is copied; the path must
    // have at least count of them. An outline of fewer than three points encloses nothing and is
    // not filled.
    std::vector<CPoint3D> points(path.begin(), path.begin() + count);
    std::vector<CPoint3D> outline;
    int n = 0;
    BuildWidePolylineOutline(points.data(), count, width, outline, &n);
    if (n >= 3)
        FillInteriorFlat(dc, view, outline, n, kLineType, color, erase);
}

// A thick polyline filled with a solid brush (the document's fill flag is
// set while a pattern draws).
void DrawFilledThick(CDC* dc, CViewPort* view, std::vector<CPoint3D> points, int count,
    double thickness, COLORREF color)
{
    if (count < 2)
        return;
    // This thickness is left in the shared settings on return. Code that draws a thin line
    // afterwards has to set it back, as DrawBands does for the road's centre lines.
    CurrentLineSettings().lineThickness = thickness;
    CBrush brush(color);
    CBrush* old = dc->SelectObject(&brush);
    DrawThickPolyline(dc, view, points.data(), count);
    // The brush is local, so it has to leave the device context before it is destroyed at the end
    // of the function.
    dc->SelectObject(old);
}

} // namespace

CSmartLineEntity::CSmartLineEntity(CKrdDoc* document)
    : CDrawEntity(document)
{
}

void CSmartLineEntity::Draw(CDC* dc, CViewPort* view, int erase, int noSelection)
{
    if (!dc)
        return;
    // A hatch whose text contains "WIN_" is left out when the printing device is a plotter; on
    // other printers and on the screen it is drawn.
    if (m_typeCode == kHatchType && dc->IsPrinting()
        && dc->GetDeviceCaps(TECHNOLOGY) == kPlotterTechnology && GetText().Find("WIN_") >= 0)
        return;
    LineSettings& settings = CurrentLineSettings();
    // Clearing the element and carry starts the dash cycle afresh instead of where the previous
    // line stopped. A negative line type is a dash pattern: -3 selects dash pattern 3. Zero and
    // positive types, the smart lines among them, set none.
    settings.dashElement = 0;
    settings.dashCarry = 0.0;
    settings.dashPattern = m_lineType < 0 ? -m_lineType : 0;
    settings.dashUnit = m_lineScale;
    settings.lineThickness = m_lineThickness;
    settings.drawColour = m_color;
    SolidPenLease pen(1, m_color);
    CPen* oldPen = dc->SelectObject(&pen.Get());
    // The screen region is rebuilt just when it is out of date for this view.
    if (!IsRegionCurrent(view))
        BuildScreenRegion(dc, view);

    ScratchPoints scratch;
    std::vector<CPoint3D>& points = scratch.Get();
    // GetAllPoints writes through a bare pointer and cannot enlarge the vector, so the room has to
    // be there beforehand: one slot per stored point and at least eight.
    points.assign(std::max<std::size_t>(m_points.size(), 8), CPoint3D());
    int count = 0;
    GetAllPoints(points.data(), &count);
    // The effect is drawn before the outline, which therefore lands on top of it.
    DrawEntityEffect(dc, view, *this, erase);
    const bool plain = m_lineType == 0;
    const int type = m_typeCode;
    // Resetting clears the thickness in the shared settings, not in the entity. DrawPattern still
    // takes m_lineThickness when it works out the pattern size. The Bezier types pass false and
    // keep the thickness set above.
    auto pattern = [&](bool reset) {
        if (reset)
            ResetThickness();
        DrawPattern(type, points.data(), count, view, dc, erase);
    };
    if (type == kLineType || type == kStarType) {
        if (plain)
            DrawPolyline(dc, view, points.data(), count);
        else
            pattern(true);
    } else if (type == kEllipseType || type == kBackArcType || type == kEllipseArcType) {
        if (plain)
            DrawEllipseEntity(dc, view, type, points, count);
        else
            pattern(true);
    } else if (type == kCurveType) {
        if (plain)
            DrawCurveEntity(dc, view, points, count);
        else
            pattern(true);
    } else if (type == kSketchType || IsSketchShapeType(type)) {
        pattern(true);
    } else if (type == kBezierType) {
        if (plain)
            DrawBezier(dc, view, points, count);
        else
            pattern(false);
    } else if (type == kBezierCurveType) {
        // A 3-D effect or a fill takes precedence over the pattern here: a curve with line type 1
        // and fill kind 1 is filled and drawn as an ordinary curve, not as a road.
        if (plain || Get3DEffect() != 0 || m_fillKind != 0) {
            if (m_fillKind != 0 && !HasFillEffect())
                FillEntityInterior(dc, view, points, count, type, *this, erase);
            // The fill was given the same scratch buffer and count, so the points are fetched
            // again before the curve itself is drawn.
            GetAllPoints(points.data(), &count);
            DrawBezierCurveEntity(dc, view, points, count);
        } else {
            pattern(false);
        }
    } else if (type == kCircleArcType) {
        if (plain)
            DrawCircleArcEntity(dc, view, points, count, m_fillKind);
        else
            pattern(true);
    } else if (type == kNewBezierType) {
        if (plain)
            DrawNewBezierCurve(dc, view, points, count);
        else
            pattern(false);
    } else {
        // Arrows, marks, dimensions, texts, hatches, symbols and pictures
        // draw as any draw entity does, whatever the line type.
        DrawOtherKinds(dc, view, points, count, erase);
    }
    // The caller's pen goes back before the selection is drawn and before the leased pen is given
    // up.
    dc->SelectObject(oldPen);
    // A member of a group that owns its members shows no selection of its own, even with its mark
    // bit set.
    const CGroup* owner = GetOwnerGroup();
    if ((m_mark & 1) && !noSelection && !(owner && owner->GetOwnsMembers()))
        DrawSelection(dc, view);
}

int CSmartLineEntity::DrawPattern(
    int typeCode, const CPoint3D* points, int count, CViewPort* view, CDC* dc, int erase)
{
    if (!dc)
        return 0;
    // The document's flag is forced on for the pattern and put back at the end. A return added in
    // between would have to restore both the flag and the pen.
    const BOOL savedFillWide = m_pDocument ? m_pDocument->GetFillWideLine() : FALSE;
    if (m_pDocument)
        m_pDocument->SetFillWideLine(TRUE);
    CPen pen(PS_SOLID, 1, m_color);
    CPen* oldPen = dc->SelectObject(&pen);
    int result = 1;
    if (IsCustomSmartLineType(m_lineType)) {
        result = DrawCustomSmartLine(m_lineType, typeCode, points, count, view, dc);
    } else {
        double width = 0.0, height = 0.0;
        GetSmartLinePatternSize(m_pDocument, m_lineType, &width, &height, m_lineThickness);
        int strokes = 1;
        GetSmartLineStrokeCount(m_lineType, &strokes);
        // The interior goes first so that the bands and pieces cover its edge.
        if (IsClosed())
            FillInterior(view, dc, erase);
        // The path holds the whole outline, however long it is.
        std::vector<CPoint3D> path(std::size_t(std::max<int>(m_pointCount, 0)) + 4);
        // A negative result from GetPoints counts as no points. Tessellation receives the vector
        // and n by reference, so n has to be read afterwards for the current length.
        int n = std::max(GetPoints(path.data(), m_pointCount, 0), 0);
        TessellateEntity(WORD(m_typeCode), path, &n, ViewPortOf(view).GetZoomFactor());
        // The path is closed when its ends coincide in x and y. Testing n first also keeps path[n
        // - 1] from being read on an empty path.
        const bool closed = n > 2 && SameXY(path[0], path[std::size_t(n - 1)]);
        if (m_lineType >= kRoad && m_lineType <= kPulse)
            DrawBands(dc, view, path, n, closed, height);
        // Pieces come after the bands to lie on top of them, and also because DrawPieces
        // overwrites the path it is given.
        DrawPieces(dc, view, path, n, closed, width, height, strokes);
    }
    dc->SelectObject(oldPen);
    if (m_pDocument)
        m_pDocument->SetFillWideLine(savedFillWide);
    return result;
}

void CSmartLineEntity::DrawBands(CDC* dc, CViewPort* view, const std::vector<CPoint3D>& path,
    int count, bool closed, double height)
{
    const int type = m_lineType;
    // The base band is twice this. With height 4 a pulse gets a band 8 wide and the other types
    // one 6 wide. A river then gets a second band 4 wide over it, leaving 1 of the first colour
    // showing on each side.
    const double half = type == kPulse ? height : 0.75 * height;
    FillBand(dc, view, path, count, 2 * half, GetLineStyleValue(0), 0);
    if (type == kRiver)
        FillBand(dc, view, path, count, height, GetLineStyleValue(1), 0);
    std::vector<CPoint3D> points(path.begin(), path.begin() + count);
    std::vector<CPoint3D> left, right;
    int leftCount = 0, rightCount = 0;
    OffsetPolylineLeft(points.data(), count, height, left, &leftCount);
    // The left offset was given a writable pointer to this copy, so the right one starts from a
    // fresh copy of the path.
    points.assign(path.begin(), path.begin() + count);
    OffsetPolylineRight(points.data(), count, height, right, &rightCount);
    // An edge with fewer than two points is skipped. A pulse matches none of the branches below,
    // so its edges are not drawn and it gets just its band here.
    for (int side = 0; side < 2; ++side) {
        const std::vector<CPoint3D>& edge = side == 0 ? left : right;
        const int n = side == 0 ? leftCount : rightCount;
        if (n < 2)
            continue;
        if (type == kRailroad) {
            DrawFilledThick(dc, view, edge, n, 3.0, m_color);
        } else if (type == kFilm) {
            // A dash pattern of one element is all dash: a solid band.
            CPen edgePen(PS_SOLID, 1, kFilmEdgeColor);
            CPen* old = dc->SelectObject(&edgePen);
            DrawFilledThick(dc, view, edge, n, 5.0, kFilmEdgeColor);
            dc->SelectObject(old);
        } else if (type == kRoad || type == kRiver) {
            DrawClipped(dc, view, edge, n);
        }
    }
    if (type != kRoad)
        return;
    CPen centrePen(PS_SOLID, 1, kRoadCentreColor);
    CPen* old = dc->SelectObject(&centrePen);
    LineSettings& settings = CurrentLineSettings();
    // The centre colour is set in the pen and in the shared settings, and stays in the settings
    // afterwards. DrawPieces returns at once for a road, and Draw loads the colour again for the
    // next entity.
    settings.drawColour = kRoadCentreColor;
    settings.lineThickness = 0.0;
    std::vector<CPoint3D> offset;
    if (OffsetPolyline(path.data(), count, offset, closed ? 1 : 0, height / 25))
        DrawClipped(dc, view, offset, int(offset.size()));
    // Offsetting the reversed path with the same arguments puts the second line on the other side,
    // which gives the road its double centre line. With height 50 both calls pass 2.
    std::vector<CPoint3D> reversed(path.begin(), path.begin() + count);
    ReversePoints(reversed.data(), count);
    // The second line starts its own dash cycle instead of continuing the first one's.
    settings.dashElement = 0;
    settings.dashCarry = 0.0;
    offset.clear();
    if (OffsetPolyline(reversed.data(), count, offset, closed ? 1 : 0, height / 25)
        && offset.size() >= 2) {
        // The dash of one 16-unit element covers its whole cycle, so the
        // line comes out solid, as the pattern is.
        DrawClipped(dc, view, offset, int(offset.size()));
    }
    dc->SelectObject(old);
}

void CSmartLineEntity::DrawPieces(CDC* dc, CViewPort* view, std::vector<CPoint3D>& path, int count,
    bool closed, double width, double height, int strokes)
{
    const int type = m_lineType;
    // A road consists of its bands alone. The count test also protects the access to path[0]
    // below.
    if (count < 1 || type == kRoad)
        return;
    // Stations: the first point and each later one a pattern width on.
    int stations = 1;
    path[0].flag = 0.0;
    // Stations are packed into the front of the same vector; the write position never passes the
    // read position. With width 10 and points at x = 0, 4, 9, 12, 20 and 25, the stations are 0,
    // 12 and 25. Distance is measured from the last station kept, so a final point closer than the
    // width is dropped.
    for (int i = 1; i < count; ++i) {
        CPoint3D p = path[std::size_t(i)];
        p.z = 0.0;
        if (PointDistance3D(path[std::size_t(stations - 1)], p) >= width) {
            p.flag = 0.0;
            path[std::size_t(stations++)] = p;
        }
    }
    const bool fillPieces = GetWideLineFill() == 1;
    // The callback draws one stroke of one piece, and the stroke number tells the parts apart.
    // Railroad strokes, and those of people after the first, become thick lines. The rest are thin
    // outlines, filled beforehand for stars, lightning and the first stroke of people when
    // wide-line fill is on.
    LaySmartLinePieces(dc, view, type, strokes, path, stations, closed, width, height, 0,
        [&](int stroke, const std::vector<CPoint3D>& piece, int n) {
            if (type == kRailroad || (type == kPeople && stroke > 0)) {
                DrawFilledThick(dc, view, piece, n, type == kRailroad ? 4.0 : 2.0, m_color);
                return;
            }
            if (fillPieces
                && (type == kStar || type == kLightning || (type == kPeople && stroke == 0))) {
                std::vector<CPoint3D> interior(piece.begin(), piece.begin() + n);
                FillInteriorFlat(dc, view, interior, n, kLineType, GetLineStyleValue(1), 0);
            }
            DrawClipped(dc, view, piece, n);
        });
}

void CSmartLineEntity::FillInterior(CViewPort* view, CDC* dc, int erase)
{
    if (m_fillKind == 0 || !dc)
        return;
    // A fill effect has its own routine, which replaces the whole switch below.
    if (HasFillEffect()) {
        DrawFill(dc, view, erase);
        return;
    }
    ScratchPoints scratch;
    std::vector<CPoint3D>& points = scratch.Get();
    points.assign(std::max<std::size_t>(m_points.size(), 8), CPoint3D());
    int count = 0;
    GetAllPoints(points.data(), &count);
    switch (m_typeCode) {
    case kLineType:
    case kStarType:
    case kEllipseType:
    case kBackArcType:
    case kEllipseArcType:
    case kCurveType:
    case kNewBezierType:
        FillEntityInterior(dc, view, points, count, m_typeCode, *this, erase);
        break;
    case kCircleArcType: {
        // Erasing paints the interior in the paper colour. FillCircleEntity picks no colour
        // itself, so the brush must be selected before the call.
        CBrush brush(erase ? GetAppContext().GetPaperColor() : GetFillColor(0));
        CBrush* old = dc->SelectObject(&brush);
        FillCircleEntity(dc, view, points, count, m_fillKind);
        dc->SelectObject(old);
        break;
    }
    default:
        if (m_typeCode == kSketchType || IsSketchShapeType(m_typeCode))
            DrawSketchShape(dc, view, erase);
        break;
    }
}

void FillCircleEntity(
    CDC* dc, CViewPort* view, std::vector<CPoint3D>& points, int count, int fillKind)
{
    if (!dc || count < 2 || count > int(points.size()))
        return;
    // Two points are a centre and a point on the circle. With more, the circle is full when the
    // second and third points coincide, that is, when the arc ends where it starts.
    const bool full = count == 2 || (count > 2 && SameXY(points[1], points[2]));
    const CViewPort& services = ViewPortOf(view);
    // The device shape is round just when both axes have the same scale, since a single radius is
    // used for both.
    if (full && services.HasUnitAspect()) {
        CPoint3D device[2];
        services.WorldToDeviceExact(points.data(), device, 2);
        const double r = std::hypot(device[1].x - device[0].x, device[1].y - device[0].y);
        const double cx = device[0].x, cy = device[0].y;
        // The upper bound keeps the coordinates well inside the range of int for the casts below.
        // Circles with a device radius up to 2 or from 1000 on go to DrawCenterArc instead.
        auto fits = [r](double v) { return std::fabs(v) + r > 1.0 && std::fabs(v) + r < 1e8; };
        if (fits(cx) && fits(cy) && r > 2.0 && r < 1000.0) {
            CBrush hollow;
            hollow.CreateStockObject(NULL_BRUSH);
            // When the low byte of the fill kind is 0, a null brush leaves just the pen's outline.
            // Otherwise old stays null and the caller's brush does the filling.
            CGdiObject* old = (fillKind & 0xFF) ? nullptr : dc->SelectObject(&hollow);
            // Adding 0.5 rounds to the nearest pixel, and the extra 1 is there because GDI leaves
            // out the right and bottom edges. Centre (100, 50) with radius 10 gives 90, 40, 111,
            // 61.
            const RECT rect { int(cx - r + 0.5), int(cy - r + 0.5), int(cx + r + 0.5) + 1,
                int(cy + r + 0.5) + 1 };
            dc->Ellipse(&rect);
            if (old)
                dc->SelectObject(old);
            return;
        }
    }
    DrawCenterArc(dc, view, points, count);
}

void CSmartLineEntity::DrawOutline(CDC* dc, CViewPort* view, int erase)
{
    // The entity's own fields are changed for the length of this draw, and m_inProgress is set for
    // the same span.
    m_inProgress = TRUE;
    const BYTE fillKind = m_fillKind;
    const signed char lineType = m_lineType;
    const int shadowStyle = m_shadowStyle;
    const COLORREF color = m_color;
    const float thickness = m_lineThickness;
    SetFillKind(0);
    m_lineType = 0;
    m_shadowStyle = 0;
    // The thickness is the pattern's scale: the outline is drawn thin.
    m_lineThickness = 0.0f;
    SetColor(GetAppContext().GetRubberColor());
    // The qualified call avoids this class's Draw, and the last argument suppresses the selection
    // marks.
    CDrawEntity::Draw(dc, view, erase, 1);
    // With an undo copy, the attributes are taken from that copy and the saved locals go unused.
    // Without one, the locals put back each field changed above.
    if (CEntity* copy = GetUndoCopy()) {
        CopyAttributesFrom(copy);
    } else {
        SetFillKind(fillKind);
        m_lineType = lineType;
        m_shadowStyle = shadowStyle;
        SetColor(color);
        m_lineThickness = thickness;
    }
    m_inProgress = FALSE;
}

void CSmartLineEntity::DrawReferencePoints(CDC*, CViewPort*, int)
{
}

void CSmartLineEntity::SetLineStyle(signed char lineType, const LineStyleRecord* style,
    int keepThickness, int setFillWide, int fillWide)
{
    CDrawEntity::SetLineStyle(lineType, style, keepThickness, setFillWide, fillWide);
}

void CSmartLineEntity::GetScreenRect(CRect* rect, CViewPort* view, int compute)
{
    if (!rect || !compute)
        return;
    CGroup* group = GetTransformGroup();
    auto toDevice = [&](const CPoint3D* in, CPoint3D* out, int n, bool rounded) {
        if (group && rounded)
            group->WorldToDeviceRounded(in, out, n, view);
        else if (group)
            group->WorldToDevice(in, out, n, view);
        else
            ViewPortOf(view).WorldToDeviceExact(in, out, n);
    };
    CPoint3D box[2] = { m_extentsMin, m_extentsMax };
    CPoint3D device[2];
    toDevice(box, device, 2, true);
    // Device y grows downwards, so the minimum corner supplies the bottom and the maximum corner
    // the top. Corners at (10, 90) and (50, 20) give left 8, top 18, right 52, bottom 92.
    CRect result(
        int(device[0].x - 2), int(device[1].y - 2), int(device[1].x + 2), int(device[0].y + 2));
    if (HasAngle()) {
        CPoint3D corners[5] = { m_frameMin, { m_frameMax.x, m_frameMin.y, 0.0 }, m_frameMax,
            { m_frameMin.x, m_frameMax.y, 0.0 }, m_referencePoint };
        CPoint3D projected[5];
        toDevice(corners, projected, 5, false);
        // The frame corners are turned after projection, about the projected reference point. The
        // angle is negated because the downward device y reverses the sense of rotation. The
        // result can just grow the box, never shrink it.
        RotatePointsXY(projected, 4, -m_angle, projected[4]);
        for (int i = 0; i < 4; ++i) {
            const int x = int(projected[i].x);
            const int y = int(projected[i].y);
            result.left = std::min<int>(result.left, x);
            result.right = std::max<int>(result.right, x);
            result.top = std::min<int>(result.top, y);
            result.bottom = std::max<int>(result.bottom, y);
        }
    }
    *rect = result;
}

void CSmartLineEntity::GetOutlineScreenBox(CRect* rect, CViewPort* view)
{
    if (!rect)
        return;
    std::vector<CPoint3D> outline;
    int count = 0, second = 0;
    GetWideLineOutline(outline, &count, &second, view);
    if (count < 3)
        return;
    std::vector<CPoint3D> device(static_cast<std::size_t>(count));
    if (CGroup* group = GetTransformGroup())
        group->WorldToDevice(outline.data(), device.data(), count, view);
    else
        ViewPortOf(view).WorldToDeviceExact(outline.data(), device.data(), count);
    std::vector<POINT> points(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        points[std::size_t(i)]
            = POINT { int(device[std::size_t(i)].x + 0.5), int(device[std::size_t(i)].y + 0.5) };
    // The polygon region serves just to obtain its bounding box. If it cannot be created, the
    // rectangle keeps its former contents.
    CRgn region;
    if (region.CreatePolygonRgn(points.data(), count, ALTERNATE))
        region.GetRgnBox(rect);
}

int CSmartLineEntity::Duplicate(int ownerID)
{
    if (!m_pDocument)
        return 0;
    auto copy = std::make_unique<CSmartLineEntity>(m_pDocument);
    CopyTo(copy.get(), 1);
    // CopyTo is handed the base data, so the pattern entity id is carried over separately.
    copy->m_patternEntityID = m_patternEntityID;
    copy->m_ownerID = ownerID;
    const int id = m_pDocument->GetNextEntityID();
    copy->m_id = id;
    m_undoCopyID = id;
    // When registration fails, the undo id is cleared and the unique_ptr deletes the copy. After
    // success the pointer is released, since the document then holds the entity.
    if (!m_pDocument->RegisterEntity(id, copy.get())) {
        m_undoCopyID = -1;
        return 0;
    }
    copy.release();
    // An owner id that finds no entity is accepted: the copy is registered but joins no group.
    if (CEntity* owner = m_pDocument->GetEntity(ownerID))
        owner->AddMember(id);
    m_pDocument->SetModifiedFlag(TRUE);
    return id;
}

CString CSmartLineEntity::GetName()
{
    if (!m_name.IsEmpty())
        return m_name;
    // The order must follow the line type numbers, as type - 1 is the index. Type 10 with id 7
    // gives "SmartLine - Drawing File 7"; a type of 0, below 0 or past the end of the table gives
    // "Drawing File 7".
    static constexpr const char* kFormats[]
        = { "Road %d", "RailRoad %d", "River %d", "Film%d", "Pulse %d", "Star Line Type%d",
              "Chain %d", "Lightning %d", "People %d", "SmartLine - Drawing File %d",
              "DNA - unavailable %d", "Wheat - unavailable %d", "Rose - unavailable %d" };
    const int type = m_lineType;
    const char* format
        = type >= 1 && type <= int(std::size(kFormats)) ? kFormats[type - 1] : "Drawing File %d";
    // The generated name is not stored in m_name, so it follows the id if that changes.
    CString name;
    name.Format(format, m_id);
    return name;
}
