// Arrowheads, control points and point handles of a draw entity.
#include "context/app_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/group.h"
#include "entities/solid_handles.h"
#include "geometry/arc_definitions.h"
#include "geometry/arc_points.h"
#include "geometry/entity_tessellation.h"
#include "geometry/matrix4.h"
#include "geometry/point_arrays.h"
#include "geometry/spline_points.h"
#include "geometry/type_codes.h"
#include "geometry/vector_math.h"
#include "platform/dc.h"
#include "platform/gdi_objects.h"
#include "render/line_settings.h"
#include "render/polyline.h"
#include "render/render_view.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr COLORREF kMarkFill = 0x0200FFFF; // palette-relative yellow
constexpr COLORREF kBezierHandleLine = 0x02C0C0C0; // palette-relative grey
// Handles and marks this far from the device origin are not drawn.
constexpr double kFarDevice = 3000.0;
// Equals the half width of the diamonds in DrawReferencePoints, so the area that can be hit
// matches the mark's extent.
constexpr double kHandleReach = 4.0;
constexpr int kHandleHit = 6;
constexpr int kCircleSteps = 18;

std::vector<CPoint3D> AllPoints(const CEntity& entity)
{
    std::vector<CPoint3D> points(std::size_t(std::max<int>(entity.GetPointCount(), 0)));
    entity.GetPoints(points.data(), int(points.size()), 0);
    return points;
}

// Arrowhead geometry and hit tests get no view from their callers and use the document's active
// one. The result is null without a document.
CViewPort* InputView(const CEntity& entity)
{
    return entity.GetDocument() ? entity.GetDocument()->GetActiveView() : nullptr;
}

// The control points of the type code, in the order the handle test tries them.
std::vector<int> ControlPointIndices(int typeCode, int count)
{
    std::vector<int> indices;
    switch (typeCode) {
    case kEllipseArcType:
        indices = { 1, 2 };
        break;
    case kStarType:
        indices = { 1 };
        break;
    case kMoonType:
        indices = { 0, 2 };
        break;
    case kFaceType:
        // The last point but one: index 41 of 43 points. With a single point this is -1 and is
        // removed below.
        indices = { count - 2 };
        break;
    case kRoundBoxType:
        indices = { 5 };
        break;
    case kClockType:
        // The points at which AddClockLines starts the two hands.
        indices = { 3, 8 };
        break;
    default:
        break;
    }
    // A point the entity lacks is no control point.
    std::erase_if(indices, [count](int i) { return i < 0 || i >= count; });
    return indices;
}

// Must list the same types as the switch in ControlPointIndices. A type missing here is never
// asked for its indices, neither when testing for a hit nor when drawing.
bool HasControlPoints(int typeCode)
{
    const int kinds[]
        = { kEllipseArcType, kStarType, kMoonType, kFaceType, kRoundBoxType, kClockType };
    return std::find(std::begin(kinds), std::end(kinds), typeCode) != std::end(kinds);
}

// Device points through the owner group, or through the view when the entity
// has none; without a view the points pass unchanged.
void ToDevice(CEntity& entity, const CPoint3D* in, CPoint3D* out, int count, CViewPort* view)
{
    std::copy(in, in + count, out);
    if (CGroup* group = entity.GetOwnerGroup())
        group->WorldToDevice(in, out, count, view);
    else
        ViewPortOf(view).WorldToDeviceExact(in, out, count);
}

// A view's device point, rounded half up.
CPoint3D ViewDevicePoint(CViewPort* view, const CPoint3D& world)
{
    CPoint3D device = world;
    ViewPortOf(view).WorldToDeviceExact(&world, &device, 1);
    return CPoint3D(RoundDevice(device.x), RoundDevice(device.y), 0.0);
}

// Tests a square, not a circle, with its border included: an offset of 4 in both x and y still
// hits at a reach of 4.
bool Within(const CPoint3D& a, double x, double y, double reach)
{
    return std::fabs(a.x - x) <= reach && std::fabs(a.y - y) <= reach;
}

bool Far(const CPoint3D& device)
{
    // Written as a negation so that a NaN coordinate, which fails both comparisons, counts as far.
    // Callers test this before casting to int, where a huge or NaN value would be undefined.
    return !(std::fabs(device.x) < kFarDevice && std::fabs(device.y) < kFarDevice);
}

void SetDrag(CKrdDoc* document, int id, int index)
{
    if (document)
        *document->GetControlPointDrag() = { id, index, 0 };
}

// Length and half width of the triangle heads.
void TriangleSize(int style, double s, double* length, double* half)
{
    // For s = 10 the default is length 10 and half width 2, styles 5 and 9 give 15 and 1.5, and
    // styles 10 to 12 give 8.66 and 5, an equilateral triangle of side 10. There the half width
    // must be taken before the length is overwritten.
    double l = s, h = 0.2 * s;
    if (style == 5 || style == 9) {
        l = 1.5 * s;
        h = 0.1 * l;
    } else if (style == 10 || style == 11 || style == 12) {
        h = l / 2.0;
        l = std::sqrt(3.0) * l / 2.0;
    }
    *length = l;
    *half = h;
}

bool IsTriangle(int style)
{
    return style == 1 || style == 4 || style == 5 || (style >= 8 && style <= 12);
}

// Styles 1 and 10 stay open, two strokes meeting at the tip; the other triangles repeat their
// first corner.
bool IsClosedTriangle(int style)
{
    return IsTriangle(style) && style != 1 && style != 10;
}

bool IsFilledHead(int style)
{
    return style == 3 || style == 4 || style == 5 || style == 11;
}

} // namespace

// The end arrowhead goes before the start one, the same choice as in GetArrowheadHandlePoint, so
// that the tip and the handle belong to one head. With no arrowhead or no points the result is the
// origin.
void CDrawEntity::GetArrowTipPoint(CPoint3D* tip) const
{
    if (!tip)
        return;
    if (m_endArrowhead != kNoArrowhead && m_pointCount > 0)
        *tip = PointAt(m_pointCount - 1);
    else if (m_startArrowhead != kNoArrowhead && m_pointCount > 0)
        *tip = PointAt(0);
    else
        *tip = CPoint3D();
}

void CDrawEntity::GetEndSegment(CPoint3D* out, int end) const
{
    if (!out)
        return;
    std::vector<CPoint3D> line = AllPoints(*this);
    int n = int(line.size());
    CViewPort* view = InputView(*this);
    // The head has to follow the drawn outline, so the direction comes from the tessellated points
    // and not from the defining ones. The count n is updated by the call.
    TessellateEntity(m_typeCode, line, &n, view ? ViewPortOf(view).GetZoomFactor() : kNoView);
    if (n < 2) {
        out[0] = out[1] = CPoint3D();
        return;
    }
    // Inner point first, tip second, for both ends: of three points, the end gives 1 and 2, the
    // start gives 1 and 0.
    out[0] = end ? line[std::size_t(n - 2)] : line[1];
    out[1] = end ? line[std::size_t(n - 1)] : line[0];
}

// Builds a triangle head as if the last segment ran along the x axis and then turns it back about
// the inner point a. With a at (0, 0), the tip at (0, 10), size 5 and style 1, the corners (5, 1),
// (10, 0), (5, -1) become (-1, 5), (0, 10), (1, 5). The order of the points matters, since
// GetArrowheadHandlePoint takes the last one as the handle.
int CDrawEntity::GetArrowheadPoints(std::vector<CPoint3D>& points, int end, int circle) const
{
    CViewPort* view = InputView(*this);
    const bool wide = view && ViewPortOf(view).IsVisibleSize(m_lineThickness);
    CPoint3D segment[2];
    GetEndSegment(segment, end);
    const CPoint3D a = segment[0], tip = segment[1];
    double angle = 0.0;
    VectorAngle(tip.x - a.x, tip.y - a.y, &angle);
    CPoint3D rotated[2] = { a, tip };
    RotatePointsXY(rotated, 2, -angle, a);
    const CPoint3D b = rotated[1];
    // The stored size can turn negative, for instance when TransformArrowheadSize gets a matrix
    // that mirrors x.
    const double s = std::fabs(m_arrowheadSize);
    const int style = end ? m_endArrowhead : m_startArrowhead;
    if (style == 2) {
        // A stroke of length s through the tip, at 45 degrees to the line.
        const double turn = angle + std::numbers::pi / 4.0;
        const double dx = s / 2.0 * std::cos(turn), dy = s / 2.0 * std::sin(turn);
        points = { CPoint3D(tip.x + dx, tip.y + dy, 0.0), CPoint3D(tip.x - dx, tip.y - dy, 0.0) };
        return 2;
    }
    if (style == 3 || style == 7) {
        // Centre and two rim points at a quarter of the size: size 10 gives radius 2.5. Without
        // the circle flag these three points are returned as they are, and the last serves as the
        // handle.
        const double r = 0.25 * s;
        points = { CPoint3D(tip.x, tip.y, 0.0), CPoint3D(tip.x + r, tip.y, 0.0),
            CPoint3D(tip.x, tip.y + r, 0.0) };
        int count = 3;
        if (circle && DefineCircleByCenter(points, &count))
            GenerateCircleArcPoints(points, &count, kCircleSteps);
        points.resize(std::size_t(count));
        return count;
    }
    // Other styles return the segment itself, so a handle taken from it lies on the tip.
    if (!IsTriangle(style)) {
        points = { a, tip };
        return 2;
    }
    double length = 0.0, half = 0.0;
    TriangleSize(style, s, &length, &half);
    points
        = { CPoint3D(b.x - length, b.y + half, b.z), b, CPoint3D(b.x - length, b.y - half, b.z) };
    // With length 10, half width 2 and thickness 1, the tip moves out by 10 / 4 = 2.5 and the
    // barbs go from 2 to 3 off the axis. A head of size 0 has no half width, and the test below
    // keeps it from dividing by zero.
    if (wide) {
        const double t = m_lineThickness;
        // The tip moves out so that the edges of the thick outline meet at
        // the line's end, and the barbs widen by the thickness.
        if (half > 0.00001)
            points[1].x += std::fabs(t * length / (2.0 * half));
        points[0].y += t;
        points[2].y -= t;
    }
    // Done after the widening, so the repeated corner matches the moved one, and before the
    // rotation, so both turn together.
    if (IsClosedTriangle(style))
        points.push_back(points[0]);
    RotatePointsXY(points.data(), int(points.size()), angle, a);
    return int(points.size());
}

void CDrawEntity::GetArrowheadHandlePoint(CPoint3D* point) const
{
    if (!point)
        return;
    std::vector<CPoint3D> head;
    // Asks for the head without the circle, because the last point of a generated circle would not
    // be the rim point meant as the handle.
    const int count = GetArrowheadPoints(head, m_endArrowhead != kNoArrowhead ? 1 : 0, 0);
    *point = count > 0 ? head[std::size_t(count - 1)] : CPoint3D();
}

void CDrawEntity::DrawArrowhead(CDC* dc, CViewPort* view, int end)
{
    if (!dc)
        return;
    const int style = end ? m_endArrowhead : m_startArrowhead;
    std::vector<CPoint3D> head;
    const int count = GetArrowheadPoints(head, end, 1);
    if (count < 2)
        return;
    // Filled heads are painted with the brush already selected in dc, which DrawArrowheads sets to
    // the entity's colour. A direct caller has to select one itself.
    if (IsFilledHead(style)) {
        std::vector<POINT> device(static_cast<std::size_t>(count));
        ViewPortOf(view).WorldToDevicePoints(head.data(), device.data(), count);
        dc->Polygon(device.data(), count);
        return;
    }
    // The fill is switched off while the head is drawn as a line, so that the entity's own fill
    // does not apply to it, and is put back afterwards.
    const BYTE fillKind = m_fillKind;
    m_fillKind = 0;
    DrawLinePoints(dc, view, head.data(), count, 0);
    m_fillKind = fillKind;
}

void CDrawEntity::DrawArrowheads(CDC* dc, CViewPort* view)
{
    if (!dc)
        return;
    CBrush brush(m_color);
    CBrush* oldBrush = dc->SelectObject(&brush);
    if (m_endArrowhead != kNoArrowhead)
        DrawArrowhead(dc, view, 1);
    if (m_startArrowhead != kNoArrowhead)
        DrawArrowhead(dc, view, 0);
    // The old brush goes back before the local one is destroyed, as GDI objects must not be
    // deleted while selected.
    dc->SelectObject(oldBrush);
}

void CDrawEntity::SetArrowheadSizeFromPoint(CDC* dc, CViewPort* view, double x, double y)
{
    CPoint3D tip;
    GetArrowTipPoint(&tip);
    double dx = 0.0, dy = 0.0, distance = 0.0;
    Delta2D(tip.x, tip.y, x, y, &dx, &dy, &distance);
    // The size is the distance from the tip: a tip at (10, 0) and a point at (7, 4) give 5.
    m_arrowheadSize = distance;
    NoteExtentsChanged();
    DrawArrowheads(dc, view);
}

void CDrawEntity::TransformArrowheadSize(const CMatrix4& matrix)
{
    CPoint3D size(m_arrowheadSize, 0.0, 0.0);
    size.flag = 1.0;
    m_arrowheadSize = (matrix * size).x;
    NoteExtentsChanged();
}

int CDrawEntity::HitTestArrowheadHandle(int x, int y)
{
    CPoint3D handle;
    GetArrowheadHandlePoint(&handle);
    if (!Within(ViewDevicePoint(InputView(*this), handle), x, y, kHandleReach))
        return 0;
    // The index is one past the last point, so a drag of the arrowhead handle cannot be mistaken
    // for a drag of a real point.
    SetDrag(m_pDocument, m_id, m_pointCount);
    return kHandleHit;
}

bool CDrawEntity::HandlesStayNearScreenRect() const
{
    // False for the entities that can get diamonds from DrawReferencePoints.
    return !HasArrowheads() && !HasControlPoints(m_typeCode);
}

int CDrawEntity::HitTestControlPoints(const CPoint3D& devicePoint)
{
    // Arrowheads decide alone: if their handle is missed, the control points are not tried.
    if (HasArrowheads())
        return HitTestArrowheadHandle(int(devicePoint.x), int(devicePoint.y));
    if (!HasControlPoints(m_typeCode))
        return 0;
    const std::vector<CPoint3D> points = AllPoints(*this);
    std::vector<CPoint3D> device(points.size());
    ToDevice(*this, points.data(), device.data(), int(points.size()), InputView(*this));
    // The first index within reach wins, so where marks overlap the order in ControlPointIndices
    // decides.
    for (const int index : ControlPointIndices(m_typeCode, int(points.size()))) {
        if (Within(device[std::size_t(index)], devicePoint.x, devicePoint.y, kHandleReach)) {
            SetDrag(m_pDocument, m_id, index);
            return kHandleHit;
        }
    }
    return 0;
}

void CDrawEntity::DrawReferencePoints(CDC* dc, CViewPort* view, int flag)
{
    if (!dc)
        return;
    std::vector<CPoint3D> marks;
    if (HasControlPoints(m_typeCode)) {
        for (const int index : ControlPointIndices(m_typeCode, m_pointCount))
            marks.push_back(PointAt(index));
    } else if (HasArrowheads()) {
        marks.resize(1);
        GetArrowheadHandlePoint(&marks[0]);
    }
    if (marks.empty())
        return;
    const CAppContext& host = GetAppContext();
    // With flag set, pen and brush both take the paper colour, which paints over a diamond drawn
    // earlier at the same place.
    CPen pen(PS_SOLID, 1, flag ? host.GetPaperColor() : host.GetSelectPointColor());
    CBrush brush(flag ? host.GetPaperColor() : kMarkFill);
    CPen* oldPen = dc->SelectObject(&pen);
    CBrush* oldBrush = dc->SelectObject(&brush);
    std::vector<CPoint3D> device(marks.size());
    ToDevice(*this, marks.data(), device.data(), int(marks.size()), view);
    for (const CPoint3D& p : device) {
        if (Far(p))
            continue;
        // The casts drop the fraction: x = 100.6 gives left 96, right 104 and middle 100.
        const int left = int(p.x - 4), top = int(p.y - 4);
        const int right = int(p.x + 4), bottom = int(p.y + 4);
        const int mx = (left + right) / 2, my = (top + bottom) / 2;
        const POINT diamond[5]
            = { { mx, top }, { right, my }, { mx, bottom }, { left, my }, { mx, top } };
        dc->Polygon(diamond, 5);
    }
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
}

namespace {

// The Bezier handle lines of a type 91 curve: anchor to handle and handle to
// anchor, skipping the span between two handles.
void DrawBezierHandleLines(CDC* dc, CViewPort* view, std::vector<CPoint3D>& points)
{
    CPen pen(PS_SOLID, 1, kBezierHandleLine);
    CPen* oldPen = dc->SelectObject(&pen);
    LineSettings& settings = CurrentLineSettings();
    // Cleared so that a dash or thickness left from earlier drawing does not carry over to the
    // handle lines.
    settings.dashPattern = 0;
    settings.lineThickness = 0.0;
    const int count = int(points.size());
    for (int i = 0; i < count - 1; i += i % 3 == 0 ? 2 : 1) {
        CPoint3D line[2] = { points[std::size_t(i)], points[std::size_t(i) + 1] };
        DrawPolyline(dc, view, line, 2);
    }
    dc->SelectObject(oldPen);
}

// The points that get a handle: the side midpoints of an ellipse's frame,
// the first three points of arcs, else all points.
std::vector<CPoint3D> HandlePoints(CEntity& entity, CViewPort* view, std::vector<CPoint3D> points)
{
    const int type = entity.GetTypeCode();
    if (type == kEllipseType) {
        CPoint3D frame[9];
        entity.GetSelectionFrame(view, frame, 8);
        return { frame[6], frame[7] };
    }
    // Points past the third are left out for arcs, while shorter arrays pass unchanged.
    if ((type == kBackArcType || type == kEllipseArcType || type == kCircleArcType
            || type == kTextArcType)
        && points.size() > 3)
        points.resize(3);
    return points;
}

} // namespace

void CDrawEntity::DrawPointHandles(CDC* dc, CViewPort* view)
{
    if (!dc)
        return;
    std::vector<CPoint3D> points = AllPoints(*this);
    const CAppContext& host = GetAppContext();
    const COLORREF ink = host.GetSelectPointColor();
    if (m_typeCode == kNewBezierType)
        DrawBezierHandleLines(dc, view, points);
    // Moves the points away, so the Bezier handle lines have to be drawn before this; that also
    // puts the squares on top of them.
    const std::vector<CPoint3D> handles = HandlePoints(*this, view, std::move(points));
    // The selected indices belong to the entity under point editing, so they count only if its ID
    // is this one.
    const bool editing = m_pDocument && m_pDocument->GetPointEditEntityID() == m_id
        && !m_pDocument->GetSelectedPointIndices().empty();
    // A named empty vector lets the reference below bind to either list without copying.
    const std::vector<int> none;
    const std::vector<int>& chosen = editing ? m_pDocument->GetSelectedPointIndices() : none;
    if (PaintsHandlesSolid(dc)) {
        // Squares are collected first and painted in one call, with no pen or brush selected here;
        // the other path draws them one by one.
        SolidSquares squares;
        for (int i = 0; i < int(handles.size()); ++i) {
            const CPoint3D p = ViewDevicePoint(view, handles[std::size_t(i)]);
            if (Far(p))
                continue;
            const bool marked = std::find(chosen.begin(), chosen.end(), i) != chosen.end();
            const int x = int(p.x), y = int(p.y);
            squares.Add(x - 2, y - 2, x + 3, y + 3, ink, marked ? ink : host.GetPaperColor());
        }
        squares.Paint(dc);
        CEntity::DrawPointHandles(dc, view);
        return;
    }
    CPen pen(PS_SOLID, 1, ink);
    CBrush paper(host.GetPaperColor());
    CBrush selected(ink);
    CPen* oldPen = dc->SelectObject(&pen);
    CBrush* oldBrush = dc->SelectObject(&paper);
    for (int i = 0; i < int(handles.size()); ++i) {
        const CPoint3D p = ViewDevicePoint(view, handles[std::size_t(i)]);
        if (Far(p))
            continue;
        const bool marked = std::find(chosen.begin(), chosen.end(), i) != chosen.end();
        dc->SelectObject(marked ? &selected : &paper);
        const int x = int(p.x), y = int(p.y);
        // Rectangle leaves out the right and bottom edge, so x = 100 covers 98 to 102, five pixels
        // centred on the point.
        dc->Rectangle(x - 2, y - 2, x + 3, y + 3);
    }
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
    CEntity::DrawPointHandles(dc, view);
}
