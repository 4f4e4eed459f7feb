// The running command's rubber band, point markers and the drawing cursor.
#include "view/command_feedback.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "geometry/arc_definitions.h"
#include "geometry/arc_points.h"
#include "geometry/bezier_arcs.h"
#include "geometry/placement.h"
#include "geometry/point_arrays.h"
#include "geometry/shape_boxes.h"
#include "geometry/shape_outlines.h"
#include "geometry/type_codes.h"
#include "platform/dc.h"
#include "platform/gdi_objects.h"
#include "render/command_previews.h"
#include "render/curves.h"
#include "render/edit_previews.h"
#include "render/line_settings.h"
#include "render/polyline.h"
#include "render/smart_line.h"
#include "text/kd_text.h"
#include "view/selection_move_feedback.h"

#include <cmath>
#include <vector>

namespace {

// The commands whose band is a thin polyline through all points: Line,
// Arrow, Hatch, Area and Dimension.
bool IsPolylineBand(WORD command)
{
    switch (command) {
    case 10025:
    case 10018:
    case 10045:
    case 10425:
    case 10153:
        return true;
    default:
        return false;
    }
}

// The commands that span a window with two points: Object Select Mode, Zoom
// Window (two ids), Copy Image, Join Endpoints, Save Bitmap, Combine Lines,
// Section Cutoff, Section Delete, Auto Trace and the weld window.
bool IsBoxBand(WORD command)
{
    switch (command) {
    case 10000:
    case 10080:
    case 10944:
    case 10131:
    case 10195:
    case 10208:
    case 10302:
    case 10312:
    case 10313:
    case 10485:
    case 10671:
    case 10912:
        return true;
    default:
        return false;
    }
}

int RoundToPixel(double value)
{
    return int(std::floor(value + 0.5));
}

// The bands the view draws itself, beside the plain polylines and boxes.
constexpr WORD kCurve = 10026;
constexpr WORD kArc3 = 10076;
constexpr WORD kPolygon = 10077;
constexpr WORD kPolygon2 = 10078;
constexpr WORD kCircularArray = 10134;
constexpr WORD kOrthoLine = 10211;
constexpr WORD kSemiCircle = 10304;
constexpr WORD kArray = 10392;
constexpr WORD kMoon = 10731;
constexpr WORD kSun = 10732;
constexpr WORD kCloud = 10752;
constexpr WORD kHeart = 10956;
constexpr WORD kFace = 10957;
constexpr WORD kPaste = 57637;

constexpr int kArcSteps = 18;
constexpr double kPi = 3.1415926535898;
// The light grey of the Arc-3 radius line.
constexpr COLORREF kRadiusLineColour = 0x02C8C8C8;
// The points of the Sun's disc and of each Face chain.
constexpr int kRoundPartPoints = 13;

// A polyline in the current line type: patterned types through the smart
// line drawer, every other one thin.
void DrawPlainPolyline(CDC* dc, CViewPort* view, CPoint3D* points, int count)
{
    const LineTypeChoice line = CurrentLineTypeChoice();
    if (line.patterned)
        DrawPatternedLine(line, kLineType, points, count, view, dc);
    else
        DrawPolyline(dc, view, points, count);
}

// Cubic Bezier control points in device units, the last replaced by the
// first when `closeChain` is set.
void DrawBezierPoints(CDC* dc, CViewPort* view, const CPoint3D* points, int count, bool closeChain)
{
    if (count < 4)
        return;
    std::vector<POINT> device(static_cast<std::size_t>(count));
    ViewPortOf(view).WorldToDevicePoints(points, device.data(), count);
    if (closeChain)
        device.back() = device.front();
    dc->PolyBezier(device.data(), count);
}

// The square's sides of Ortho Line: the cursor takes the previous point's y
// when it lies farther across than up, else its x.
void SquareLastPoint(std::vector<CPoint3D>& points, int count)
{
    if (count < 2)
        return;
    const CPoint3D& previous = points[std::size_t(count - 2)];
    CPoint3D& last = points[std::size_t(count - 1)];
    if (std::fabs(last.x - previous.x) >= std::fabs(last.y - previous.y))
        last.y = previous.y;
    else
        last.x = previous.x;
}

void DrawPolygonBand(CDC* dc, CViewPort* view, WORD command, std::vector<CPoint3D>& points, int n)
{
    const int sides = GetAppContext().GetPolygonSides();
    if (sides < 3)
        return;
    points.resize(std::max<std::size_t>(points.size(), std::size_t(sides) + 2));
    int count = n;
    if (GenerateRegularPolygonPoints(command, points.data(), &count, sides))
        DrawPlainPolyline(dc, view, points.data(), count);
}

// Arc-3 takes the centre, the start and the end: a grey radius line from
// the centre to the last point, and the arc once the end is known.
void DrawArc3Band(CDC* dc, CViewPort* view, std::vector<CPoint3D>& points, int n)
{
    if (n < 2)
        return;
    const CPoint3D centre = points[0];
    int count = n;
    if (count == 3)
        GenerateCircleArcPoints(points, &count, kArcSteps);
    if (count < 1)
        return;
    {
        CPen grey(PS_SOLID, 1, kRadiusLineColour);
        CPen* old = dc->SelectObject(&grey);
        CPoint3D radius[2] = { centre, points[std::size_t(count - 1)] };
        DrawPolyline(dc, view, radius, 2);
        dc->SelectObject(old);
    }
    if (count > 2)
        DrawPlainPolyline(dc, view, points.data(), count);
}

// The crescent of Moon as a closed Bezier chain: the outer arc through the
// box's left side and a point d to the right, the inner one back through a
// point d / 2 to the right.
void DrawMoonBand(CDC* dc, CViewPort* view, const std::vector<CPoint3D>& points, int n)
{
    if (n < 2)
        return;
    CPoint3D box[2] = { points[0], points[1] };
    double w = 0.0, h = 0.0;
    NormalizeBox(box, &w, &h);
    const double d = w != h ? (w + h) / 2.0 : w;
    const double x0 = box[0].x, y0 = box[0].y, z = box[0].z;
    const auto arc = [&](double middleX, std::vector<CPoint3D>& out, int* outCount) {
        std::vector<CPoint3D> three { { x0, y0, z }, { middleX, y0 - d / 2.0, z },
            { x0, y0 - d, z } };
        int count = 3;
        *outCount = 0;
        if (DefineArcByThreePoints(kArc3Command, three, &count) && count >= 3)
            ArcToBezierChain(three[1], three[2], three[0], out, outCount);
    };
    std::vector<CPoint3D> outer, inner;
    int outerCount = 0, innerCount = 0;
    arc(x0 + d, outer, &outerCount);
    arc(x0 + d / 2.0, inner, &innerCount);
    if (outerCount < 1)
        return;
    outer.resize(std::size_t(outerCount));
    for (int i = innerCount - 2; i >= 0; --i)
        outer.push_back(inner[std::size_t(i)]);
    DrawBezierPoints(dc, view, outer.data(), int(outer.size()), true);
}

void DrawSunBand(CDC* dc, CViewPort* view, const std::vector<CPoint3D>& points, int n)
{
    if (n < 2)
        return;
    CPoint3D box[2] = { points[0], points[1] };
    double w = 0.0, h = 0.0;
    if (!GetBoxSize(box, &w, &h))
        return;
    std::vector<CPoint3D> sun;
    int count = 0;
    if (!GenerateSunPoints(box, sun, &count) || count < kRoundPartPoints)
        return;
    const int rays = count - kRoundPartPoints;
    for (int i = 0; i + 4 <= rays; i += 4)
        DrawPolyline(dc, view, &sun[std::size_t(i)], 4);
    DrawBezierPoints(dc, view, &sun[std::size_t(rays)], kRoundPartPoints, false);
}

void DrawHeartBand(CDC* dc, CViewPort* view, const std::vector<CPoint3D>& points, int n)
{
    if (n < 2)
        return;
    CPoint3D box[2] = { points[0], points[1] };
    double w = 0.0, h = 0.0;
    if (!GetBoxSize(box, &w, &h))
        return;
    std::vector<CPoint3D> heart;
    int count = 0;
    if (GenerateHeartPoints(box, heart, &count))
        DrawBezierPoints(dc, view, heart.data(), count, true);
}

// The head and eyes as three Bezier chains, then the mouth as the arc
// through its three corners.
void DrawFaceBand(CDC* dc, CViewPort* view, const std::vector<CPoint3D>& points, int n)
{
    if (n < 2)
        return;
    CPoint3D box[2] = { points[0], points[1] };
    std::vector<CPoint3D> face;
    int count = 0;
    if (!GenerateFacePoints(box, face, &count) || count < 3 * kRoundPartPoints + 3)
        return;
    for (int chain = 0; chain < 3; ++chain)
        DrawBezierPoints(
            dc, view, &face[std::size_t(chain * kRoundPartPoints)], kRoundPartPoints, false);
    std::vector<CPoint3D> mouth(
        face.begin() + 3 * kRoundPartPoints, face.begin() + 3 * kRoundPartPoints + 3);
    mouth.resize(64);
    DrawArcFromCommandPoints(dc, view, kArc3, mouth, 3);
}

// Ten semicircles over the neighbouring points of an ellipse of three
// quarters of the box.
void DrawCloudBand(CDC* dc, CViewPort* view, std::vector<CPoint3D>& points, int n)
{
    if (n < 2)
        return;
    CPoint3D box[2] = { points[0], points[1] };
    double w = 0.0, h = 0.0;
    NormalizeBox(box, &w, &h);
    if (ViewPortOf(view).GetRegularShapeFlag())
        w = h = (w + h) / 2.0;
    const double a = w / 2.0, b = h / 2.0;
    const CPoint3D centre(box[0].x + a, box[0].y - b, box[0].z);
    const double ra = 3.0 * a / 4.0, rb = 3.0 * b / 4.0;
    CPoint3D cloud[11];
    for (int i = 0; i < 10; ++i) {
        const double t = i < 3 ? i * kPi / 4.0 : i < 6 ? (i + 1) * kPi / 6.0 : (i - 10) * kPi / 6.0;
        cloud[i] = CPoint3D(centre.x + ra * std::cos(t), centre.y + rb * std::sin(t), centre.z);
    }
    cloud[10] = cloud[0];
    std::vector<CPoint3D> work;
    for (int i = 0; i < 10; ++i) {
        work.assign(points.begin(), points.end());
        work[0] = cloud[i];
        work[1] = cloud[i + 1];
        DrawArcFromCommandPoints(dc, view, kSemiCircle, work, n);
    }
}

// The placement routines' questions answered by a view.
class ViewMapping : public DeviceMapping {
public:
    explicit ViewMapping(CViewPort* view)
        : m_view(ViewPortOf(view))
    {
    }
    double ZoomFactor() const override { return m_view.GetZoomFactor(); }
    CPoint3D WorldToDevice(const CPoint3D& world) const override
    {
        CPoint3D device;
        m_view.WorldToDevice(&world, &device, 1);
        device.x = RoundToPixel(device.x);
        device.y = RoundToPixel(device.y);
        return device;
    }
    CPoint3D DeviceToWorld(const CPoint3D& device) const override
    {
        CPoint3D world;
        m_view.DeviceToWorld(&device, &world, 1);
        return world;
    }

private:
    const CViewPort& m_view;
};

// Paste: the box of the clipboard's drawing (the document's placement
// record) hangs at the cursor by its lower corner; a second point sizes it,
// to the square of the drawing's proportions while Shift is held.
void DrawPasteBand(
    CDC* dc, CViewPort* view, CKrdDoc& document, std::vector<CPoint3D>& points, int n)
{
    if (n < 1)
        return;
    const CHandleRecord& record = *document.GetPlacementRecord();
    PlacementDocument placed;
    placed.placementFirst = record.corners[0];
    placed.placementSecond = record.corners[1];
    const ViewMapping mapping(view);
    CPoint3D a, b;
    GetPlacementBox(placed, mapping, points.data(), n, &a, &b, 0);
    CPoint3D box[5] = { { a.x, b.y, a.z }, b, { b.x, a.y, a.z }, a, { a.x, b.y, a.z } };
    if (n == 1) {
        DrawPolyline(dc, view, box, 5);
        return;
    }
    if (!ViewPortOf(view).GetRegularShapeFlag()) {
        DrawBoxFeedback(dc, view, points, n);
        return;
    }
    const CMatrix4 fit = MakeFitToBoxTransform(placed, mapping, points.data(), n, 0);
    for (CPoint3D& corner : box)
        TransformPointInPlace(&corner, fit);
    DrawPolyline(dc, view, box, 5);
}

// The bands of the commands the view draws beyond the rendering layer's
// previews; false for any other command.
bool DrawViewBand(
    CDC* dc, CViewPort* view, CKrdDoc& document, WORD command, std::vector<CPoint3D>& points, int n)
{
    switch (command) {
    case kOrthoLine:
        SquareLastPoint(points, n);
        if (n >= 2)
            DrawPlainPolyline(dc, view, points.data(), n);
        return true;
    case kPolygon:
    case kPolygon2:
        DrawPolygonBand(dc, view, command, points, n);
        return true;
    case kCurve:
        DrawCurve(dc, view, points, n, LineTypeChoice {});
        return true;
    case kArc3:
        DrawArc3Band(dc, view, points, n);
        return true;
    case kArray:
        DrawArrayFeedback(dc, view, document, points.data(), n);
        return true;
    case kCircularArray:
        DrawCircularArrayFeedback(dc, view, document, points.data(), n);
        return true;
    case kMoon:
        DrawMoonBand(dc, view, points, n);
        return true;
    case kSun:
        DrawSunBand(dc, view, points, n);
        return true;
    case kHeart:
        DrawHeartBand(dc, view, points, n);
        return true;
    case kFace:
        DrawFaceBand(dc, view, points, n);
        return true;
    case kCloud:
        DrawCloudBand(dc, view, points, n);
        return true;
    case 10113: // Text Arc
        DrawTextArcCommandBand(dc, view, document, points.data(), n);
        return true;
    case kPaste:
        DrawPasteBand(dc, view, document, points, n);
        return true;
    default:
        return false;
    }
}

} // namespace

COLORREF FeedbackPenColour(COLORREF wanted, COLORREF paper)
{
    const COLORREF ground = paper & 0xFFFFFF;
    COLORREF shown = wanted & 0xFFFFFF;
    if (shown == ground)
        shown = ~ground & 0xFFFFFF;
    return 0x02000000 | (~(shown ^ ground) & 0xFFFFFF);
}

void DrawCommandFeedback(CDC* dc, CViewPort* view, CKrdDoc& document, WORD command,
    const CPoint3D* cursor, int minimumCount)
{
    if (!dc)
        return;
    std::vector<CPoint3D> points;
    const int count = document.GetCommandPoints(points);
    if (count <= minimumCount)
        return;
    LineSettings& settings = CurrentLineSettings();
    settings.dashPattern = 0;
    settings.lineThickness = 0.0;
    if (cursor && (points.empty() || points.back().x != cursor->x || points.back().y != cursor->y))
        points.push_back(*cursor);
    const int n = int(points.size());
    // Previews may write past the points they are given.
    points.resize(std::max<std::size_t>(points.size() + 8, 16));
    if (IsSelectionMoveCommand(command)) {
        DrawMoveFeedback(dc, view, document, command, points.data(), n);
    } else if (IsPolylineBand(command)) {
        if (n >= 2)
            DrawPolyline(dc, view, points.data(), n);
    } else if (IsBoxBand(command)) {
        DrawBoxFeedback(dc, view, points, n);
    } else if (!DrawViewBand(dc, view, document, command, points, n)) {
        DrawDrawingCommandPreview(dc, view, command, points, n);
    }
}

void DrawPointCross(CDC* dc, CViewPort* view, const CPoint3D& point)
{
    CPoint3D device;
    ViewPortOf(view).WorldToDeviceExact(&point, &device, 1);
    const int x = RoundToPixel(device.x);
    const int y = RoundToPixel(device.y);
    const CPoint scroll = ViewPortOf(view).GetScrollPosition();
    if (!ViewPortOf(view).GetClientRect().PtInRect(CPoint(x - scroll.x, y - scroll.y)))
        return;
    dc->MoveTo(x - 3, y);
    dc->LineTo(x + 4, y);
    dc->MoveTo(x, y - 3);
    dc->LineTo(x, y);
    dc->MoveTo(x, y + 1);
    dc->LineTo(x, y + 4);
}

namespace {

constexpr WORD kDigitizerTracing = 10600;

// The drawing cursor's device point and pen, or false when no cursor shows:
// the document hides it, the tablet traces, or the point lies outside the
// client area.
bool CursorPlace(CViewPort* view, const CPoint3D& point, CPoint& at)
{
    const CViewPort& port = ViewPortOf(view);
    if (const CKrdDoc* doc = port.GetDocument();
        doc && (doc->IsCursorHidden() || doc->GetCurrentCommand() == kDigitizerTracing))
        return false;
    CPoint3D device;
    port.WorldToDeviceExact(&point, &device, 1);
    at = CPoint(RoundToPixel(device.x), RoundToPixel(device.y));
    const CPoint scroll = port.GetScrollPosition();
    return port.GetClientRect().PtInRect(CPoint(at.x - scroll.x, at.y - scroll.y)) != FALSE;
}

class CursorPen {
public:
    explicit CursorPen(CDC* dc)
        : m_dc(dc)
        , m_pen(PS_SOLID, 1,
              FeedbackPenColour(GetAppContext().GetCursorColor(), GetAppContext().GetPaperColor()))
        , m_old(dc->SelectObject(&m_pen))
    {
    }
    ~CursorPen() { m_dc->SelectObject(m_old); }
    CursorPen(const CursorPen&) = delete;
    CursorPen& operator=(const CursorPen&) = delete;

private:
    CDC* m_dc;
    CPen m_pen;
    CPen* m_old;
};

// The cross hair over the whole client area; its centre pixel is drawn
// once, as in the small cross, so that it shows under the XOR drawing.
void DrawCrossHair(CDC* dc, CViewPort* view, CPoint at)
{
    const CPoint scroll = ViewPortOf(view).GetScrollPosition();
    CRect client = ViewPortOf(view).GetClientRect();
    client.OffsetRect(scroll.x, scroll.y);
    dc->MoveTo(client.left, at.y);
    dc->LineTo(client.right + 1, at.y);
    dc->MoveTo(at.x, client.top);
    dc->LineTo(at.x, at.y);
    dc->MoveTo(at.x, at.y + 1);
    dc->LineTo(at.x, client.bottom + 1);
}

} // namespace

namespace {

// The drawing cursor at `point` in the cursor's pen: the long cross hair when
// the application asks for it, else the small figure `shape` draws around
// the pixel it is given.
template <class Shape>
void DrawCursorFigure(CDC* dc, CViewPort* view, const CPoint3D& point, Shape shape)
{
    CPoint at;
    if (!dc || !CursorPlace(view, point, at))
        return;
    CursorPen pen(dc);
    if (GetAppContext().GetCrosshair())
        DrawCrossHair(dc, view, at);
    else
        shape(at);
}

} // namespace

void DrawCursorPlus(CDC* dc, CViewPort* view, const CPoint3D& point)
{
    DrawCursorFigure(dc, view, point, [dc](CPoint at) {
        dc->MoveTo(at.x - 7, at.y);
        dc->LineTo(at.x + 8, at.y);
        dc->MoveTo(at.x, at.y - 7);
        dc->LineTo(at.x, at.y);
        dc->MoveTo(at.x, at.y + 1);
        dc->LineTo(at.x, at.y + 8);
    });
}

void DrawCursorX(CDC* dc, CViewPort* view, const CPoint3D& point)
{
    DrawCursorFigure(dc, view, point, [dc](CPoint at) {
        // Four strokes from 8 units out towards the centre, which stays clear.
        for (const int dx : { -1, 1 })
            for (const int dy : { -1, 1 }) {
                dc->MoveTo(at.x + 8 * dx, at.y + 8 * dy);
                dc->LineTo(at.x + dx, at.y + dy);
            }
    });
}
