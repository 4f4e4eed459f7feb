// The running command's rubber band, point markers and the drawing cursor.
#include "view/command_feedback.h"

#include "commands/exec/krd_cmd_exec.h"
#include "context/app_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "geometry/arc_definitions.h"
#include "geometry/arc_points.h"
#include "geometry/bezier_arcs.h"
#include "geometry/placement.h"
#include "geometry/point_arrays.h"
#include "geometry/shape_boxes.h"
#include "geometry/shape_feedback.h"
#include "geometry/shape_outlines.h"
#include "geometry/type_codes.h"
#include "platform/dc.h"
#include "platform/gdi_objects.h"
#include "render/command_previews.h"
#include "render/curves.h"
#include "render/dimension_previews.h"
#include "render/edit_previews.h"
#include "render/line_settings.h"
#include "render/polyline.h"
#include "render/smart_line.h"
#include "text/kd_text.h"
#include "view/connector_feedback.h"
#include "view/handle_bands.h"
#include "view/krd_view.h"
#include "view/move_feedback.h"
#include "view/point_constraint.h"
#include "view/selection_move_feedback.h"
#include "view/shape_feedback.h"
#include "view/text_previews.h"

#include <algorithm>
#include <cmath>
#include <string>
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

// The dimension commands, previewed by the dimension engine: Balloon,
// Pullout and the dimensions.
bool IsDimensionPreview(WORD command)
{
    switch (command) {
    case 10014:
    case 10015:
    case 10069:
    case 10120:
    case 10121:
    case 10161:
    case 10162:
    case 10172:
    case 10178:
    case 10179:
    case 10180:
    case 10181:
    case 10316:
    case 10590:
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
constexpr WORD kLoadSymbol = 10357;
constexpr WORD kTextArt = 10838;
constexpr WORD kLoadBitmap = 10209;
constexpr WORD kAcquire = 10511;
constexpr WORD kInsertPicture = 10855;
constexpr WORD kInsertClipArt = 10856;
constexpr WORD kObjectSelect = 10000;
constexpr WORD kPan = 10041;
constexpr WORD kConnector = 10151;
constexpr WORD kRoundBox = 11146;
constexpr WORD kClock = 11195;
constexpr WORD kSmartSketch = 10998;
constexpr WORD kSolidBox = 10673;
constexpr WORD kCone = 10674;
constexpr WORD kCylinder = 10675;
constexpr WORD kSphere = 10676;
constexpr WORD kHemisphere = 10677;
constexpr WORD kDonut = 10678;
constexpr WORD kTrimDoubleLines = 10016;
constexpr WORD kStretch = 10196;
constexpr WORD kTextToLeft = 10459;
constexpr WORD kTextToRight = 10460;
constexpr WORD kTextToCenter = 10461;
constexpr WORD kZoomText = 10462;
constexpr WORD kScaleText = 10463;
constexpr WORD kExtend = 10428;
constexpr WORD kAddPoint = 10627;
constexpr WORD kLightning = 10730;
constexpr WORD kBearing = 10086;
constexpr WORD kAttribute = 10114;
constexpr WORD kRotate = 10171;
constexpr WORD kFreehandRotate = 10185;
constexpr WORD kSlant = 10299;
constexpr WORD kShadow = 10471;
constexpr WORD kWireframeEffect = 10482;
constexpr WORD kSolidEffect = 10483;
constexpr WORD kGradientEffect = 10484;
constexpr WORD kWrapAroundGrid = 10952;
constexpr WORD kCookieCutter = 10965;

constexpr int kArcSteps = 18;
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

// The crescent of Moon as a closed Bezier chain.
void DrawMoonBand(CDC* dc, CViewPort* view, const std::vector<CPoint3D>& points, int n)
{
    if (n < 2)
        return;
    const CPoint3D box[2] = { points[0], points[1] };
    std::vector<CPoint3D> moon;
    int count = 0;
    if (GenerateMoonFeedbackBezier(box, moon, &count) && count > 0)
        DrawBezierPoints(dc, view, moon.data(), count, true);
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
    const CPoint3D box[2] = { points[0], points[1] };
    CPoint3D cloud[11];
    GenerateCloudFeedbackPoints(box, ViewPortOf(view).GetRegularShapeFlag(), cloud);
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

// Load Symbol, Text Art, Paste and the pictures: the box of the material
// (the document's placement record, or the picture at its pixel size) hangs
// at the cursor by its first corner; a second point sizes it, keeping the
// material's proportions while Shift is held.
void DrawPlacementFeedback(
    CDC* dc, CViewPort* view, CKrdDoc& document, std::vector<CPoint3D>& points, int n, int picture)
{
    if (n < 1)
        return;
    const CHandleRecord& record = *document.GetPlacementRecord();
    PlacementDocument placed;
    placed.placementFirst = record.corners[0];
    placed.placementSecond = record.corners[1];
    placed.pictureWidth = document.GetPictureRect().Width();
    placed.pictureHeight = document.GetPictureRect().Height();
    const ViewMapping mapping(view);
    CPoint3D a, b;
    GetPlacementBox(placed, mapping, points.data(), n, &a, &b, picture);
    CPoint3D box[5] = { { a.x, b.y, a.z }, b, { b.x, a.y, a.z }, a, { a.x, b.y, a.z } };
    if (n == 1) {
        DrawPolyline(dc, view, box, 5);
        return;
    }
    if (!ViewPortOf(view).GetRegularShapeFlag()) {
        DrawBoxFeedback(dc, view, points, n);
        return;
    }
    const CMatrix4 fit = MakeFitToBoxTransform(placed, mapping, points.data(), n, picture);
    for (CPoint3D& corner : box)
        TransformPointInPlace(&corner, fit);
    DrawPolyline(dc, view, box, 5);
}

// A picture about to be placed, at the cursor: its pixel size on the screen
// (scaled by a zoom other than 1), never thinner than two units.
void DrawPictureBoxAtCursor(CDC* dc, CViewPort* view, CKrdDoc& document, const CPoint3D& point)
{
    const CViewPort& port = ViewPortOf(document.GetActiveView() ? document.GetActiveView() : view);
    double width = document.GetPictureRect().Width();
    double height = document.GetPictureRect().Height();
    const double zoom = port.GetZoomFactor();
    if (std::fabs(zoom - 1.0) > MachineEpsilon()) {
        width *= zoom;
        height *= zoom;
    }
    CPoint3D p;
    ViewPortOf(view).WorldToDevice(&point, &p, 1);
    double qx = std::min(p.x + width, 30000.0);
    double qy = std::max(p.y - height, -30000.0);
    if (qx == p.x)
        qx += 2.0;
    if (qy == p.y)
        qy -= 2.0;
    // A point far outside the device range must not overflow the integers.
    const auto device = [](double v) { return int(std::clamp(v, -1.0e9, 1.0e9)); };
    const int px = device(p.x), py = device(p.y), ix = device(qx), iy = device(qy);
    dc->MoveTo(px, py);
    dc->LineTo(ix, py);
    dc->LineTo(ix, iy);
    dc->LineTo(px, iy);
    dc->LineTo(px, py);
}

// Pan: the window's picture follows the cursor. It moves by the device
// distance from the view's current point to the cursor, without a repaint
// (the drawing is drawn anew where the pan ends); the erase, at the
// current point itself, moves nothing.
void ScrollViewForPan(CDC* dc, CKrdView& view, const CPoint3D& cursor)
{
    const CPoint3D world[2] = { view.GetCurrentPoint(), cursor };
    POINT device[2] {};
    view.WorldToDevicePoints(world, device, 2);
    dc->LPtoDP(device, 2);
    const int kept = view.GetNoRedraw();
    view.SetNoRedraw(1);
    view.ScrollWindow(device[1].x - device[0].x, device[1].y - device[0].y);
    view.UpdateWindow();
    view.SetNoRedraw(kept);
}

void DrawPanBand(
    CDC* dc, CViewPort* view, CKrdDoc& document, const std::vector<CPoint3D>& points, int n)
{
    auto* active = dynamic_cast<CKrdView*>(document.GetActiveView());
    if (n < 2 || !active || active != dynamic_cast<CKrdView*>(view))
        return;
    const CPoint3D current = active->GetCurrentPoint();
    if (points[1].x != current.x || points[1].y != current.y)
        ScrollViewForPan(dc, *active, points[1]);
}

// The bands of the commands the view draws beyond the rendering layer's
// previews; false for any other command.
bool DrawViewBand(
    CDC* dc, CViewPort* view, CKrdDoc& document, WORD command, std::vector<CPoint3D>& points, int n)
{
    switch (command) {
    case kPan:
        DrawPanBand(dc, view, document, points, n);
        return true;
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
    case kRoundBox:
        DrawRoundBoxFeedback(dc, view, points, n);
        return true;
    case kClock:
        DrawClockFeedback(dc, view, points, n);
        return true;
    case kSmartSketch:
        DrawSmartSketchFeedback(dc, view, document, points, n);
        return true;
    case kConnector:
        DrawConnectorFeedback(dc, view, points, n);
        return true;
    case kSolidBox:
    case kCone:
    case kCylinder:
    case kSphere:
    case kHemisphere:
    case kDonut:
        DrawSolidPrimitiveFeedback(dc, view, document, command, points, n);
        return true;
    case 10113: // Text Arc
        DrawTextArcCommandBand(dc, view, document, points.data(), n);
        return true;
    case 10314: // Text Block
        DrawTextBlockCommandBand(dc, view, document, points.data(), n);
        return true;
    case kPaste:
    case kLoadSymbol:
    case kTextArt:
        DrawPlacementFeedback(dc, view, document, points, n, 0);
        return true;
    case kLoadBitmap:
    case kAcquire:
    case kInsertPicture:
    case kInsertClipArt:
        if (n == 1)
            DrawPictureBoxAtCursor(dc, view, document, points[0]);
        else if (ViewPortOf(view).GetRegularShapeFlag())
            DrawPlacementFeedback(dc, view, document, points, n, 1);
        else
            DrawBoxFeedback(dc, view, points, n);
        return true;
    default:
        return false;
    }
}

// The text a text command carries in its record.
std::string CommandText(const CKrdDoc& document)
{
    std::string text;
    document.GetCommandFilePath(text);
    return text;
}

// The rows of the edit, transform and text commands: false for any other.
bool DrawEditBand(
    CDC* dc, CViewPort* view, CKrdDoc& document, WORD command, std::vector<CPoint3D>& points, int n)
{
    switch (command) {
    case kTrimDoubleLines:
    case kStretch:
        DrawBoxFeedback(dc, view, points, std::min(n, 2));
        return true;
    case kTextToLeft:
    case kTextToRight:
    case kTextToCenter:
        if (n <= 2)
            DrawBoxFeedback(dc, view, points, n);
        return true;
    case kZoomText:
    case kScaleText: {
        if (n <= 2) {
            DrawBoxFeedback(dc, view, points, n);
            return true;
        }
        // From the third point on: the text's box where the cursor takes it,
        // and the line from the first reference point to the cursor.
        CKrdCmdExec exec(&document);
        exec.ScaleTextArt(command, points, 3, 1);
        if (n >= 4 && exec.ScaleTextArt(command, points, n, 1)) {
            const std::size_t at = std::size_t(n);
            std::vector<CPoint3D> box = { points[at + 1], points[at + 2] };
            DrawBoxFeedback(dc, view, box, 2);
            DrawPolyline(dc, view, points.data() + at + 3, 2);
        }
        return true;
    }
    case kExtend: {
        CKrdCmdExec exec(&document);
        if (exec.Extend(command, points.data(), n, 1))
            DrawPolyline(dc, view, points.data(), 2);
        return true;
    }
    case kAddPoint:
        return true;
    case kLightning:
        DrawLightningFeedback(dc, view, points, n);
        return true;
    case kBearing:
        PreviewTextCommand(dc, view, points, n, CommandText(document));
        return true;
    case kAttribute: {
        if (n > 2)
            DrawPolyline(dc, view, points.data() + 1, n - 1);
        PreviewTextCommand(dc, view, points, 1, CommandText(document));
        return true;
    }
    case kRotate:
        if (document.GetInputPointCount() >= 1)
            DrawRotateFeedback(dc, view, document, points.data(), n);
        return true;
    case kFreehandRotate:
        DrawRotateFeedback(dc, view, document, points.data(), n);
        return true;
    case kSlant:
        DrawSlantFeedback(dc, view, document, points.data(), n);
        return true;
    case kShadow:
    case kWireframeEffect:
    case kSolidEffect:
    case kGradientEffect:
        DrawEffectFeedback(dc, view, document, points.data(), n);
        return true;
    case kWrapAroundGrid:
    case kCookieCutter:
        if (GetAppContext().GetDragBitmap())
            DrawDragImageFeedback(dc, view, document, points.data(), n);
        return true;
    default:
        if (IsDimensionPreview(command)) {
            PreviewDimension(dc, view, command, points.data(), n);
            return true;
        }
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

namespace {

// Step 3 of the band: the line routines clip to the device context's clip box
// grown by a unit, or to a square of 3000 units about the origin when the
// clip region is not one rectangle. The rectangle the view had is put back.
class FeedbackClip {
public:
    explicit FeedbackClip(CDC* dc)
        : m_kept(LineClipRect())
    {
        RECT box {};
        if (dc->GetClipBox(&box) != SIMPLEREGION)
            box = RECT { -3000, -3000, 3000, 3000 };
        LineClipRect() = DeviceClipRect { double(box.left - 1), double(box.top - 1),
            double(box.right + 1), double(box.bottom + 1) };
    }
    ~FeedbackClip() { LineClipRect() = m_kept; }
    FeedbackClip(const FeedbackClip&) = delete;
    FeedbackClip& operator=(const FeedbackClip&) = delete;

private:
    DeviceClipRect m_kept;
};

} // namespace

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
    const FeedbackClip clip(dc);
    if (cursor && (points.empty() || points.back().x != cursor->x || points.back().y != cursor->y))
        points.push_back(*cursor);
    const int n = int(points.size());
    if (command != kObjectSelect && n >= 2) {
        CPoint3D last = points.back();
        const double z = last.z;
        if (ConstrainPointToLocks(points.data(), n - 1, last, CurrentPointLocks(document))
            != LockResult::Unchanged) {
            last.z = z;
            points.back() = last;
        }
    }
    // Previews may write past the points they are given; each sizes what it
    // needs beyond that from its input.
    points.resize(std::max<std::size_t>(points.size() + 8, 16));
    if (DrawHandleBand(dc, view, document, command, points.data(), n)
        || DrawMirrorBand(dc, view, document, command, points.data(), n)) {
        // Frame handles, Mirror, Flip, Pulse, Film and Move Point.
    } else if (IsSelectionMoveCommand(command)) {
        DrawMoveFeedback(dc, view, document, command, points.data(), n);
    } else if (IsPolylineBand(command)) {
        if (n >= 2)
            DrawPolyline(dc, view, points.data(), n);
    } else if (IsBoxBand(command)) {
        DrawBoxFeedback(dc, view, points, n);
    } else if (!DrawViewBand(dc, view, document, command, points, n)
        && !DrawEditBand(dc, view, document, command, points, n)) {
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
