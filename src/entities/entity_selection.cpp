// The selection frame of an entity: its device corners, handles and their
// codes, the reference-point marks, and the frame and wide-line hit tests.
#include "context/app_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "entities/group.h"
#include "entities/solid_handles.h"
#include "geometry/point_arrays.h"
#include "geometry/sketch_geometry.h"
#include "geometry/vector_math.h"
#include "platform/dc.h"
#include "platform/kept_ink.h"
#include "platform/gdi_objects.h"
#include "render/polyline.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>

namespace {

// Draws the handles of a selected entity and tests points against its handles, frame and outline.
// UpdateScreenFrame stores the frame's device corners, without the entity's angle, in
// m_deviceFrame; drawing, GetSelectionFrame and HandleAtPoint all read them, so they must be
// refreshed after the view or the entity changes. Drawing turns the corners by the angle, while
// the hit tests turn the tested point back instead. While Slant runs, double arrows on the edges
// replace the squares, and hit testing changes with them.
constexpr WORD kSlantCommand = 10299;
// Edges shorter than this get no midpoint handle.
constexpr int kEdgeHandleMinimum = 15;
constexpr double kNoHit = 100000.0;
constexpr signed char kInvisibleLineType = 99;

bool SlantRunning(const CKrdDoc* document)
{
    return document && document->GetCurrentCommand() == kSlantCommand;
}

// Tests a square, not a circle, with its border included: a tolerance of 4 accepts 9 by 9
// positions around the handle.
bool Near(int x, int y, const CPoint& handle, int tolerance)
{
    return std::abs(handle.x - x) <= tolerance && std::abs(handle.y - y) <= tolerance;
}

CPoint Midpoint(const CPoint& a, const CPoint& b)
{
    return CPoint((a.x + b.x) / 2, (a.y + b.y) / 2);
}

// The frame handles' pen and brushes, kept for the colours they were made
// with: made for every selected entity they cost as much as a tenth of
// drawing the handles of 10,000 lines.
CPen& HandlePen(COLORREF colour)
{
    static auto* pens = new KeptInk<CPen, 1>;
    return pens->For(colour, [](COLORREF c) { return new CPen(PS_SOLID, 1, c); });
}

// The first selected entity's brush and the others', in turn.
CBrush& HandleBrush(COLORREF colour)
{
    static auto* brushes = new KeptInk<CBrush, 2>;
    return brushes->For(colour, [](COLORREF c) { return new CBrush(c); });
}

// The point handles' two brushes, the paper's and the first point's, each
// kept apart so that neither replaces the other while it is selected.
CBrush& PointHandleBrush(int which, COLORREF colour)
{
    static auto* brushes = new KeptInk<CBrush, 1>[2];
    return brushes[which].For(colour, [](COLORREF c) { return new CBrush(c); });
}

// An entity inside a group is measured in the group's coordinates, so the group's own conversion
// must be used where there is one.
CPoint3D DeviceToWorldThrough(CGroup* group, const CPoint3D& device, CViewPort* view)
{
    if (!group)
        return ViewPortOf(view).DeviceToWorldPoint(device);
    CPoint3D world = device;
    group->DeviceToWorld(&device, &world, 1, view);
    return world;
}

// The eight points of the double arrow drawn across the middle of an edge
// while Slant runs: shaft, then the arrowheads at its start and its end.
void SlantMarkerPoints(const CPoint3D& first, const CPoint3D& second, CPoint3D* out)
{
    // The edge is turned level about its first point, the marker is laid out around its middle,
    // and the marker is turned back. For an edge from (0,0) to (100,0) the middle is (50,0), the
    // shaft runs from (40,3) to (60,3), and the first arrowhead is (43,0), (40,3), (43,6).
    double angle = 0.0;
    VectorAngle(second.x - first.x, second.y - first.y, &angle);
    CPoint3D ends[2] = { first, second };
    RotatePointsXY(ends, 2, -angle, first);
    const CPoint3D m = MidPoint(ends[0], ends[1]);
    const double offsets[8][2] = { { -10, 3 }, { 10, 3 }, { -7, 0 }, { -10, 3 }, { -7, 6 },
        { 7, 0 }, { 10, 3 }, { 7, 6 } };
    for (int i = 0; i < 8; ++i)
        out[i] = CPoint3D(m.x + offsets[i][0], m.y + offsets[i][1], 0.0);
    RotatePointsXY(out, 8, angle, first);
}

void DrawSlantMarkersDirect(CDC* dc, const CPoint3D& first, const CPoint3D& second)
{
    CPoint3D marker[8];
    SlantMarkerPoints(first, second, marker);
    POINT p[8];
    for (int i = 0; i < 8; ++i)
        p[i] = { int(marker[i].x + 0.5), int(marker[i].y + 0.5) };
    dc->Polyline(p, 2);
    dc->Polyline(p + 2, 3);
    dc->Polyline(p + 5, 3);
}

// Rectangle leaves out its right and bottom edges, so the square is 7 pixels wide: for p.x = 100
// it covers 96 to 102.
void DrawHandleSquare(CDC* dc, const CPoint& p)
{
    dc->Rectangle(p.x - 4, p.y - 4, p.x + 3, p.y + 3);
}

constexpr int kMostHandles = 8;

// The handle squares as solid rectangles in one call (solid_handles.h):
// the pixels of DrawHandleSquare. A selection of thousands draws its
// handles without a pen and a brush selected for each entity and each
// square's pieces painted apart; the rectangles stay on the stack. False,
// drawing nothing, where the context does not paint them so.
bool FillHandleSquares(CDC* dc, const CPoint* centres, int count, COLORREF border, COLORREF inside)
{
    // The arrays below hold two rectangles for each square, 16 for eight handles; a larger count
    // would overrun them, so it is refused and the caller has to draw another way.
    if (count > kMostHandles || !PaintsHandlesSolid(dc))
        return false;
    RECT rects[2 * kMostHandles];
    COLORREF colours[2 * kMostHandles];
    for (int i = 0; i < count; ++i) {
        const CPoint& p = centres[i];
        SolidSquare(
            p.x - 4, p.y - 4, p.x + 3, p.y + 3, border, inside, rects + 2 * i, colours + 2 * i);
    }
    dc->FillSolidRects(rects, colours, 2 * count);
    return true;
}

} // namespace

// The cast relies on only a CGroup answering true to GetGroupOwnsMembers. Such a group uses its
// own transform, any other entity that of its owner, which may be null.
CGroup* CEntity::GetTransformGroup()
{
    if (GetGroupOwnsMembers())
        return static_cast<CGroup*>(this);
    return GetOwnerGroup();
}

CPoint3D CEntity::ReferencePointOnDevice(CViewPort* view)
{
    CPoint3D device = m_referencePoint;
    if (CGroup* group = GetTransformGroup())
        group->WorldToDevice(&m_referencePoint, &device, 1, view);
    return CPoint3D(device.x, device.y, 0.0);
}

// The corner order, min-min, max-min, max-max, min-max, is what the edge tests and handle codes
// count on. Without a transform group the previous m_deviceFrame stays. Coordinates are cut to
// whole pixels, so 12.9 becomes 12.
void CEntity::UpdateScreenFrame(CViewPort* view)
{
    CGroup* group = GetTransformGroup();
    if (!group)
        return;
    const CPoint3D corners[4]
        = { { m_frameMin.x, m_frameMin.y, 0.0 }, { m_frameMax.x, m_frameMin.y, 0.0 },
              { m_frameMax.x, m_frameMax.y, 0.0 }, { m_frameMin.x, m_frameMax.y, 0.0 } };
    CPoint3D device[4] = { corners[0], corners[1], corners[2], corners[3] };
    group->WorldToDevice(corners, device, 4, view);
    for (int i = 0; i < 4; ++i)
        m_deviceFrame[i] = CPoint(int(device[i].x), int(device[i].y));
}

// The array needs room for five points even when count is smaller, and for nine once count is 5 or
// more: four corners, the first corner again, then the edge midpoints. The rotation comes before
// the conversion to world because its pivot is a device point.
void CEntity::GetSelectionFrame(CViewPort* view, CPoint3D* points, int count)
{
    if (!points)
        return;
    for (int i = 0; i < 4; ++i)
        points[i] = CPoint3D(m_deviceFrame[i].x, m_deviceFrame[i].y, 0.0);
    if (HasAngle())
        RotatePointsXY(points, 4, -m_angle, ReferencePointOnDevice(view));
    for (int i = 0; i < 4; ++i)
        points[i] = ViewPortOf(view).DeviceToWorldPoint(points[i]);
    points[4] = points[0];
    if (count < 5)
        return;
    for (int i = 0; i < 4; ++i)
        points[5 + i] = MidPoint(points[i], points[i + 1]);
}

void CEntity::DrawSelection(CDC* dc, CViewPort* view)
{
    if (!dc)
        return;
    UpdateScreenFrame(view);
    if (GetAppContext().GetPointSelectMode()) {
        DrawPointHandles(dc, view);
        if (HasArrowheads())
            DrawReferencePoints(dc, view, 0);
        return;
    }
    CPoint3D corners[4];
    for (int i = 0; i < 4; ++i)
        corners[i] = CPoint3D(m_deviceFrame[i].x, m_deviceFrame[i].y, 0.0);
    if (HasAngle())
        RotatePointsXY(corners, 4, -m_angle, ReferencePointOnDevice(view));
    CPoint rotated[4];
    for (int i = 0; i < 4; ++i)
        rotated[i] = CPoint(int(corners[i].x), int(corners[i].y));
    DrawFrameHandles(rotated, dc, view);
    // Corners 0 and 2 are opposite, so these are the frame's width and height. A frame of 40 by 12
    // gets handles but no reference marks.
    if (std::abs(m_deviceFrame[0].x - m_deviceFrame[2].x) > kEdgeHandleMinimum
        && std::abs(m_deviceFrame[0].y - m_deviceFrame[2].y) > kEdgeHandleMinimum)
        DrawReferencePoints(dc, view, 0);
}

void CEntity::DrawFrameHandles(const CPoint* corners, CDC* dc, CViewPort*)
{
    if (!corners || !dc)
        return;
    const CAppContext& host = GetAppContext();
    const bool first = m_pDocument && m_pDocument->GetFirstSelectedEntity() == this;
    const COLORREF border = host.GetSelectPointColor();
    const COLORREF inside = first ? RGB(0, 255, 0) : host.GetPaperColor();
    const bool slant = SlantRunning(m_pDocument);
    // The squares on the corners, each followed by the one on the middle of
    // its edge where the edge is long enough.
    CPoint squares[kMostHandles];
    int count = 0;
    if (!slant) {
        const CPoint* f = m_deviceFrame;
        // Lengths come from the unrotated frame, where each edge runs along one axis and a single
        // difference is enough; the squares go on the rotated corners. A 40 by 12 frame passes for
        // edges 0 and 2 only, giving six squares.
        const bool edges[4] = { std::abs(f[0].x - f[1].x) > kEdgeHandleMinimum,
            std::abs(f[1].y - f[2].y) > kEdgeHandleMinimum,
            std::abs(f[3].x - f[2].x) > kEdgeHandleMinimum,
            std::abs(f[3].y - f[0].y) > kEdgeHandleMinimum };
        for (int i = 0; i < 4; ++i) {
            squares[count++] = corners[i];
            if (edges[i])
                squares[count++] = Midpoint(corners[i], corners[(i + 1) % 4]);
        }
        if (FillHandleSquares(dc, squares, count, border, inside))
            return;
    }
    CPen* oldPen = dc->SelectObject(&HandlePen(border));
    CBrush* oldBrush = dc->SelectObject(&HandleBrush(inside));
    if (slant) {
        for (int i = 0; i < 4; ++i) {
            const CPoint& a = corners[i];
            const CPoint& b = corners[(i + 1) % 4];
            DrawSlantMarkersDirect(dc, CPoint3D(a.x, a.y, 0.0), CPoint3D(b.x, b.y, 0.0));
        }
    } else {
        for (int i = 0; i < count; ++i)
            DrawHandleSquare(dc, squares[i]);
    }
    // The kept pen and brush are shared between calls and may be replaced for another colour, so
    // they must not stay selected in the context.
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
}

// Works on the world-coordinate frame, so the marker's offsets are world units here and pixels in
// DrawSlantMarkersDirect. The closing point frame[4] lets the last edge use i + 1 without
// wrapping.
void CEntity::DrawSlantMarkers(CDC* dc, CViewPort* view)
{
    if (!dc)
        return;
    // Room for the corners, the closing point and the edge midpoints.
    CPoint3D frame[9];
    GetSelectionFrame(view, frame, 9);
    for (int i = 0; i < 4; ++i) {
        CPoint3D marker[8];
        SlantMarkerPoints(frame[i], frame[i + 1], marker);
        DrawPolyline(dc, view, marker, 2);
        DrawPolyline(dc, view, marker + 2, 3);
        DrawPolyline(dc, view, marker + 5, 3);
    }
}

void CEntity::DrawPointHandles(CDC* dc, CViewPort* view)
{
    if (!dc || !m_pDocument)
        return;
    const CHandleRecord& record = *m_pDocument->GetHandlePoints();
    const int count = std::min(std::max(record.count, 0), 4);
    CRect client = ViewPortOf(view).GetClientRect();
    dc->DPtoLP(&client);
    const CAppContext& host = GetAppContext();
    const COLORREF color = host.GetSelectPointColor();
    CBrush& paper = PointHandleBrush(0, host.GetPaperColor());
    CBrush& inner = PointHandleBrush(1, color);
    CPen* oldPen = dc->SelectObject(&HandlePen(color));
    CBrush* oldBrush = dc->SelectObject(&paper);
    // Where the context allows, the squares are solid rectangles; the
    // crosses are lines of the pen either way.
    const bool solid = PaintsHandlesSolid(dc);
    SolidSquares squares;
    for (int i = 0; i < count; ++i) {
        CPoint3D device;
        ViewPortOf(view).WorldToDeviceExact(&record.points[i], &device, 1);
        const int x = int(device.x);
        const int y = int(device.y);
        if (!client.PtInRect(CPoint(x, y)))
            continue;
        if (solid) {
            squares.Add(x - 5, y - 5, x + 6, y + 6, color, host.GetPaperColor());
            if (i == 0)
                squares.Add(x - 3, y - 3, x + 4, y + 4, color, color);
            // Painted at once rather than after the loop, so that this point's cross lands on top
            // of its square.
            squares.Paint(dc);
        } else {
            // The first point leaves the inner brush selected, so the paper brush has to be put
            // back for the next one.
            dc->SelectObject(&paper);
            dc->Rectangle(x - 5, y - 5, x + 6, y + 6);
            if (i == 0) {
                dc->SelectObject(&inner);
                dc->Rectangle(x - 3, y - 3, x + 4, y + 4);
            }
        }
        if (i == 1) {
            // LineTo leaves out its end pixel; ending at y + 9 makes the line reach 8 pixels on
            // both sides of the point.
            dc->MoveTo(x, y - 8);
            dc->LineTo(x, y + 9);
            dc->MoveTo(x - 8, y);
            dc->LineTo(x + 9, y);
        } else if (i == 2) {
            dc->MoveTo(x - 8, y - 8);
            dc->LineTo(x + 9, y + 9);
            dc->MoveTo(x + 8, y - 8);
            dc->LineTo(x - 9, y + 9);
        }
    }
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
}

// Turns the point by m_angle, opposite to the drawing, so that it can be compared with the
// unrotated m_deviceFrame. Codes run around the frame from corner 0: corners are 7, 9, 11 and 13,
// the midpoints between them 8, 10, 12 and 14. 1 means the middle of a short edge and 0 no handle.
int CEntity::HandleAtPoint(const CPoint3D& devicePoint, CViewPort* view)
{
    CPoint3D point(devicePoint.x, devicePoint.y, 0.0);
    if (HasAngle())
        RotatePointsXY(&point, 1, m_angle, ReferencePointOnDevice(view));
    const int x = int(point.x);
    const int y = int(point.y);
    const bool slant = SlantRunning(m_pDocument);
    const int tolerance = slant ? 8 : 4;
    const CPoint* f = m_deviceFrame;
    if (!slant) {
        // On a small frame the squares overlap and the first match wins, so corner 0 goes before
        // its opposite, corner 2, which answers 7 + 2 * 2 = 11.
        const int order[4] = { 0, 2, 1, 3 };
        for (const int corner : order) {
            if (Near(x, y, f[corner], tolerance))
                return 7 + 2 * corner;
        }
    }
    const bool tallEnough = std::abs(f[0].y - f[2].y) > kEdgeHandleMinimum;
    const bool wideEnough = std::abs(f[0].x - f[2].x) > kEdgeHandleMinimum;
    // Edges 3-0, 0-1, 1-2, 2-3 and the code and size test of each.
    const struct {
        int from, to, code;
        bool large;
    } edges[4] = { { 3, 0, 14, tallEnough }, { 0, 1, 8, wideEnough }, { 1, 2, 10, tallEnough },
        { 2, 3, 12, wideEnough } };
    for (const auto& edge : edges) {
        if (!Near(x, y, Midpoint(f[edge.from], f[edge.to]), tolerance))
            continue;
        if (edge.large)
            return edge.code;
        // A short edge has no midpoint square, so its middle counts as a plain hit on the entity.
        // Under Slant the remaining edges are still tried.
        if (!slant)
            return 1;
    }
    return 0;
}

int CEntity::HitTestHandles(const CPoint3D& devicePoint)
{
    CViewPort* view = m_pDocument ? m_pDocument->GetActiveView() : nullptr;
    const int code = HandleAtPoint(devicePoint, view);
    // While Slant runs, only the edge markers count; otherwise a point inside the frame but off
    // the handles answers 1.
    if (code != 0 || SlantRunning(m_pDocument))
        return code;
    return HitTest(int(devicePoint.x), int(devicePoint.y)) ? 1 : 0;
}

int CEntity::HitTest(int x, int y)
{
    CViewPort* view = m_pDocument ? m_pDocument->GetActiveView() : nullptr;
    CPoint3D world = ViewPortOf(view).DeviceToWorldPoint(CPoint3D(x, y, 0.0));
    // In world coordinates the point is turned by -m_angle, whereas HandleAtPoint turns a device
    // point by +m_angle; the two signs must be kept in step.
    if (HasAngle())
        RotatePointsXY(&world, 1, -m_angle, m_referencePoint);
    return m_frameMin.x <= world.x && world.x <= m_frameMax.x && m_frameMin.y <= world.y
            && world.y <= m_frameMax.y
        ? 1
        : 0;
}

int CEntity::HitTestWideLine(const CPoint3D& devicePoint, CViewPort* view)
{
    const CPoint3D world = DeviceToWorldThrough(GetOwnerGroup(), devicePoint, view);
    const double half = GetHalfLineWidth();
    const double distance = CKrdDoc::HitTestEntity(view, *this, world, half);
    // A negative distance means no hit. With a half width of 3, a distance of 2.5 hits, while 3.5
    // and -1 do not.
    return distance >= 0.0 && distance <= half ? 1 : 0;
}

// On an editable layer, point comes in as device coordinates and is overwritten with world ones,
// so the caller must not pass it on as a device point again. Distance may be null. It receives -1
// when the layer is not editable and kNoHit for the invisible line type, both with a result of 0.
int CEntity::HitTestDistance(CViewPort* view, CPoint3D& point, double* distance, double tolerance)
{
    double found = -1.0;
    int hit = 0;
    if (m_lineType == kInvisibleLineType) {
        found = kNoHit;
    } else if (IsOnEditableLayer()) {
        CViewPort* active = m_pDocument ? m_pDocument->GetActiveView() : nullptr;
        point = DeviceToWorldThrough(GetOwnerGroup(), point, active);
        const bool wide = IsWideLine(view);
        const double limit = wide ? GetHalfLineWidth() : tolerance;
        found = CKrdDoc::HitTestEntity(view, *this, point, limit);
        hit = found >= 0.0 && found <= limit ? 1 : 0;
        // Anywhere within a wide line's stroke counts as exactly on it, however far from the
        // centre line.
        if (hit && wide)
            found = 0.0;
    }
    if (distance)
        *distance = found;
    return hit;
}

// A style at either end is enough, but there must also be two points and a size of at least 0.01.
BOOL CEntity::HasArrowheads() const
{
    const bool styled = m_startArrowhead != kNoArrowhead || m_endArrowhead != kNoArrowhead;
    return m_pointCount >= 2 && m_typeCode != 33 && styled && m_arrowheadSize >= 0.01 ? TRUE
                                                                                      : FALSE;
}
