// Drawing the draw-entity kinds with geometry of their own: spline and Bezier
// curves, ellipses and elliptic arcs, circles and arcs, sketches and the
// ready-made shapes.
#include "entities/draw_entity.h"

#include "context/view_port.h"
#include "entities/group.h"
#include "geometry/arc_definitions.h"
#include "geometry/arc_points.h"
#include "geometry/curved_shapes.h"
#include "geometry/ellipse_axes.h"
#include "geometry/entity_tessellation.h"
#include "geometry/point_arrays.h"
#include "geometry/sketch_geometry.h"
#include "geometry/spline_points.h"
#include "geometry/type_codes.h"
#include "geometry/vector_math.h"
#include "platform/dc.h"
#include "platform/sys_colors.h"
#include "render/arcs.h"
#include "render/bezier.h"
#include "render/effects.h"
#include "render/line_settings.h"
#include "render/polyline.h"
#include "render/render_view.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// Both the elliptic arc generator and the circle arc in SnapArcEnd get this step count.
constexpr int kEllipseSteps = 18;
// An axis ratio this close to 1 is drawn as a circle: 1.00005 goes to the circle code, 1.001 stays
// an ellipse.
constexpr double kCircleRatio = 1e-4;
constexpr int kCurveBudget = 4998;
// GetAllPoints writes through a bare pointer and cannot grow the buffer, so the shape code sizes
// it beforehand as m_points plus this room.
constexpr int kShapeOutlineRoom = 1000;
// Points of the stored shapes: the face's three 13-point ellipses and its
// mouth, the sun's eight 4-point rays and its disc.
constexpr int kFacePoints = 42;
// Eight rays of 4 points fill indices 0 to 31 and the disc takes the last 13, so 32 + 13 = 45; the
// face's 42 is 3 x 13 + 3 in the same way.
constexpr int kSunPoints = 45;
constexpr int kEllipsePoints = 13;
// Centre at 0, rim point at 1, then two five-point polygons at 3 and 8, which makes index 12 the
// last one read.
constexpr int kClockPoints = 13;
constexpr double kPi = 3.14159265358979323846;
constexpr COLORREF kPaletteRelative = 0x02000000;

// The drawing targets are true-colour images, so a colour is its own
// nearest device colour once the palette flag is dropped.
bool SameDeviceColor(COLORREF a, COLORREF b)
{
    // The mask keeps the three colour bytes, so 0x020000FF and 0x000000FF count as the same red.
    return (a & 0x00FFFFFF) == (b & 0x00FFFFFF);
}

// The thickness comes from the current line settings, not from an entity, so the answer depends on
// what is set at the time of the call.
bool IsVisibleWidth(CViewPort* view)
{
    return ViewPortOf(view).IsVisibleSize(CurrentLineSettings().lineThickness) != FALSE;
}

double ZoomOf(CViewPort* view)
{
    return ViewPortOf(view).GetZoomFactor();
}

double AngleOf(double dx, double dy)
{
    double angle = 0.0;
    VectorAngle(dx, dy, &angle);
    return angle;
}

// The angle of p on the ellipse: in the axis frame, y scaled back by k.
double EllipseAngle(const CPoint3D& c, const CPoint3D& p, const EllipseAxes& axes)
{
    const double rx = p.x - c.x, ry = p.y - c.y;
    const double x = rx * axes.cosine + ry * axes.sine;
    const double y = ry * axes.cosine - rx * axes.sine;
    // Dividing by the ratio turns the ellipse into a circle before the angle is taken. With
    // semi-axes 10 and 5 the ratio is 0.5, and the point (7.07, 3.54) becomes (7.07, 7.07), which
    // lies at 45 degrees. The ratio must not be zero; DrawEllipseEntity checks that before it
    // calls.
    return AngleOf(x, y / axes.ratio);
}

// Device radius of a circle of centre and rim point, and the centre.
double DeviceRadius(CViewPort* view, const CPoint3D& centre, const CPoint3D& rim, CPoint3D* at)
{
    CPoint3D in[2] = { centre, rim }, out[2];
    ViewPortOf(view).WorldToDeviceExact(in, out, 2);
    *at = out[0];
    // The distance is measured after the conversion, so with unequal x and y scales it holds just
    // for the direction of the rim point. That is why DrawCircleArcEntity asks for a unit aspect
    // before it draws a GDI ellipse of this radius.
    return std::hypot(out[1].x - out[0].x, out[1].y - out[0].y);
}

RECT EllipseRect(const CPoint3D& c, double r)
{
    // Adding a half before truncating rounds positive coordinates. GDI leaves out the right and
    // bottom edge of the rectangle, hence the extra 1: centre 10 and radius 5 give left 5 and
    // right 16.
    return { TruncateDevice(c.x - r + 0.5), TruncateDevice(c.y - r + 0.5),
        TruncateDevice(c.x + r + 0.5) + 1, TruncateDevice(c.y + r + 0.5) + 1 };
}

// A thin full circle as one GDI ellipse when it fits the device; false when
// it must be drawn as a polyline.
bool DrawCircleGdi(CDC* dc, CViewPort* view, const std::vector<CPoint3D>& points, CBrush* brush)
{
    CPoint3D c;
    const double r = DeviceRadius(view, points[0], points[1], &c);
    // The upper limit keeps the edge coordinates well inside the range of an int. A comparison
    // with NaN is false, so a centre or radius that is not a number is refused as well.
    auto fits = [r](double v) { return std::fabs(v) + r > 1.0 && std::fabs(v) + r < 1e8; };
    if (!fits(c.x) || !fits(c.y) || !(r > 2.0 && r < 1000.0))
        return false;
    const RECT rect = EllipseRect(c, r);
    // Without a brush the circle is filled with whatever brush the context has selected already. A
    // brush passed in is deselected again before returning, because the caller's brush object is
    // destroyed soon after.
    CGdiObject* old = brush ? dc->SelectObject(brush) : nullptr;
    dc->Ellipse(&rect);
    if (old)
        dc->SelectObject(old);
    return true;
}

// Neither call uses or moves the current position, so inside a path each one starts a figure of
// its own. PolyBezier needs a start point plus three per segment: 4 points make one segment, 13
// make four.
void AddFigure(CDC* dc, const POINT* points, int count, bool bezier)
{
    if (bezier)
        dc->PolyBezier(points, count);
    else
        dc->Polyline(points, count);
}

} // namespace

COLORREF ContrastColor(COLORREF color)
{
    const int r = int(color & 0xFF), g = int((color >> 8) & 0xFF), b = int((color >> 16) & 0xFF);
    return RGB(255 - r, 255 - b, 255 - g) | kPaletteRelative;
}

void CDrawEntity::DrawCurveEntity(
    CDC* dc, CViewPort* view, std::vector<CPoint3D>& points, int count)
{
    if (!dc || count < 2 || count > int(points.size()))
        return;
    // Two points are a straight line and need no curve generation.
    if (count <= 2) {
        DrawPolyline(dc, view, points.data(), count);
        return;
    }
    int n = count;
    // The curve replaces the control points in the caller's vector, and n becomes the new count.
    // Take points.data() after this call, as growing the vector may move its storage.
    GenerateCurvePoints(points, &n, nullptr, kCurveBudget);
    DrawLinePoints(dc, view, points.data(), n, 0);
}

void CDrawEntity::DrawBezierCurveEntity(
    CDC* dc, CViewPort* view, std::vector<CPoint3D>& points, int count)
{
    // The entity's own line, never the tool's smart line.
    DrawSmoothBezierCurve(dc, view, points, count, LineTypeChoice { m_lineType, m_lineThickness });
}

void CDrawEntity::DrawNewBezierCurve(
    CDC* dc, CViewPort* view, std::vector<CPoint3D>& points, int count)
{
    if (!dc || count < 2 || count > int(points.size()))
        return;
    // A plain thin line can be drawn as a Bezier curve directly. Other line types and visible
    // widths take the path below, where the curve is turned into points first and DrawLinePoints
    // draws those.
    if (m_lineType == 0 && !IsVisibleWidth(view)) {
        if (m_fillKind != 0 && !HasFillEffect()) {
            // The interior fill of an entity holding nothing but this one's
            // type, point count and first fill colour: its rows in that
            // colour, whatever this entity's own fill kind.
            CDrawEntity interior;
            interior.SetTypeCode(BYTE(m_typeCode));
            interior.SetPointCount(short(count));
            interior.SetFillColor(m_fillColors[0], 0);
            // The fill gets a copy because the control points are still needed for the curve. It
            // comes before the curve so that it does not paint over the line.
            std::vector<CPoint3D> outline(points.begin(), points.begin() + count);
            FillEntityInterior(dc, view, outline, count, m_typeCode, interior, 0);
        }
        ::DrawBezierCurve(dc, view, points, count, LineTypeChoice {});
        return;
    }
    int n = count;
    GenerateBezierCurvePoints(ZoomOf(view), points, &n, kPiecewiseBezier);
    DrawLinePoints(dc, view, points.data(), n, 0);
}

// Takes two to seven points, with the centre first. Two points are a circle given by centre and
// rim; larger counts are brought to the layout FitEllipseAxes expects, and a ratio near 1 is
// handed on to the circle code. The points are working storage and are overwritten on the way.
void CDrawEntity::DrawEllipseEntity(
    CDC* dc, CViewPort* view, int typeCode, std::vector<CPoint3D>& points, int count)
{
    if (!dc || count < 2 || count > 7 || count > int(points.size()))
        return;
    if (count == 2) {
        DrawCircleArc(dc, view, points, 2);
        return;
    }
    // An arc whose start and end coincide has no extent and is skipped, while a full ellipse may
    // have them equal.
    if (count < 7 && typeCode != kEllipseType && SameXY(points[1], points[2]))
        return;
    // The code below writes up to index 6, whatever size the caller's vector has.
    points.resize(std::max<std::size_t>(points.size(), 7));
    // The shorter forms are widened by two: 4 points become 6 with point 3 copied to 5, and 5
    // become 7 with point 4 also copied to 6.
    if (count == 4 || count == 5) {
        points[5] = points[3];
        if (count == 5)
            points[6] = points[4];
        count += 2;
    }
    EllipseAxes axes;
    if (FitEllipseAxes(points, count, &axes) != EllipseFit::kFitted)
        return;
    // DrawCircleArcEntity reads centre, start and end. A full ellipse therefore gets an end equal
    // to its start, which means a full circle there, and a back arc has its ends swapped so that
    // the other part of the circle is drawn.
    if (std::fabs(axes.ratio - 1.0) < kCircleRatio) {
        if (typeCode == kEllipseType)
            points[2] = points[1];
        else if (typeCode == kBackArcType)
            std::swap(points[1], points[2]);
        // After the swap the end of a back arc is the entity's stored point 1, so that is the one
        // to update.
        SnapArcEnd(points.data(), typeCode == kBackArcType ? 1 : 2);
        DrawCircleArcEntity(dc, view, points, 3, m_fillKind);
        return;
    }
    // Written as a negation so that NaN is refused along with zero and negative ratios;
    // EllipseAngle divides by this value.
    if (!(axes.ratio > 0.0))
        return;
    const CPoint3D c = points[0];
    const double start = count < 6 ? 0.0 : EllipseAngle(c, points[1], axes);
    // Equal start and end angles stand for the whole ellipse.
    const double end = typeCode == kEllipseType ? start : EllipseAngle(c, points[2], axes);
    int n = 0;
    GenerateEllipticArcPoints(axes.a, typeCode == kBackArcType ? 1 : 0, axes.ratio, start, end, c.x,
        c.y, 0.0, axes.cosine, axes.sine, points, &n, kEllipseSteps);
    if (n < 2)
        return;
    // Drawing changes the entity here: stored points 1 and 2 move to the first and last generated
    // points, so they lie on the curve that is drawn.
    if (typeCode == kEllipseArcType) {
        SetPoints(&points[0], 1, 1);
        SetPoints(&points[std::size_t(n) - 1], 1, 2);
    }
    DrawLinePoints(dc, view, points.data(), n, 0);
}

void CDrawEntity::SnapArcEnd(const CPoint3D* points, int index)
{
    // The generator overwrites its input, so it works on a copy and the caller can still draw from
    // the original three points. Its last point becomes the stored point at index. A zero radius
    // leaves the entity as it was.
    std::vector<CPoint3D> arc(points, points + 3);
    if (SameXY(arc[0], arc[1]))
        return;
    int n = 3;
    GenerateCircleArcPoints(arc, &n, kEllipseSteps);
    SetPoints(&arc[std::size_t(n) - 1], 1, index);
}

void CDrawEntity::DrawCircleArcEntity(
    CDC* dc, CViewPort* view, std::vector<CPoint3D>& points, int count, int fillKind)
{
    if (!dc || count < 2 || count > int(points.size()) || SameXY(points[0], points[1]))
        return;
    points.resize(std::max<std::size_t>(points.size(), 3));
    // Centre and rim alone mean a full circle, expressed as an arc that ends where it starts.
    if (count == 2) {
        points[2] = points[1];
        count = 3;
    }
    const LineSettings& settings = CurrentLineSettings();
    const bool wide = IsVisibleWidth(view);
    const bool full = SameXY(points[1], points[2]);
    if (settings.dashPattern != 0 || wide) {
        const double r = std::hypot(points[1].x - points[0].x, points[1].y - points[0].y);
        // Half the line width lies inside the radius. With thickness 12 and radius 6 the band just
        // reaches the centre and a filled shape is drawn; with radius 7 a hole remains and the
        // outline is drawn as a line.
        if (wide && settings.lineThickness / 2.0 >= r) {
            // The band reaches the centre: a disc or pie in the line colour.
            CBrush brush(m_color);
            CBrush* old = dc->SelectObject(&brush);
            DrawCircleArc(dc, view, points, count);
            dc->SelectObject(old);
        } else {
            // Arcs come this way too: with three points passed, the end point is kept and just the
            // part between start and end is drawn.
            DrawFullCircle(dc, view, points, count);
        }
        return;
    }
    // A single device radius describes the circle correctly when both axes have the same scale;
    // other cases go on to the arc code below.
    if (full && ViewPortOf(view).HasUnitAspect()) {
        CBrush solid(m_fillColors[0]);
        CBrush hollow;
        hollow.CreateStockObject(NULL_BRUSH);
        // Fill kind 1 uses the first fill colour and the four kinds listed next leave the inside
        // empty. For other kinds the pointer stays null, and the brush already in the context
        // fills the circle.
        CBrush* brush = fillKind == 1 ? &solid : nullptr;
        if (fillKind == 0 || fillKind == 2 || fillKind == 101 || fillKind == 102)
            brush = &hollow;
        if (DrawCircleGdi(dc, view, points, brush))
            return;
    }
    if (full && fillKind == 1) {
        // Too small or too large for one GDI ellipse: filled all the same.
        std::vector<CPoint3D> outline(points.begin(), points.begin() + 3);
        FillInteriorFlat(dc, view, outline, 3, 16, m_fillColors[0], 0);
    }
    // Reached by arcs, by views without a unit aspect and by circles that DrawCircleGdi refused.
    // It follows the fill so that the outline stays on top.
    DrawCenterArc(dc, view, points, count);
}

void CDrawEntity::DrawFullCircle(CDC* dc, CViewPort* view, std::vector<CPoint3D>& points, int count)
{
    if (!dc || count < 2 || count > int(points.size()) || SameXY(points[0], points[1]))
        return;
    points.resize(std::max<std::size_t>(points.size(), 3));
    if (count == 2)
        points[2] = points[1];
    CPoint3D centre;
    const double r = DeviceRadius(view, points[0], points[1], &centre);
    // The number of steps follows the size on the device: radius 4 gives 5, raised to 12; radius
    // 40 gives 50; radius 200 gives 250, cut to 100. NaN is replaced first because clamp would let
    // it through and its conversion to int is undefined.
    const int steps = int(std::clamp(std::isnan(r) ? 100.0 : 1.25 * r, 12.0, 100.0));
    int n = 3;
    GenerateCenterArcPoints(points, &n, steps);
    DrawLinePoints(dc, view, points.data(), n, 0);
}

// Needs at least four points, which DrawSketchShape checks. The shape is turned about point 3
// until the line to point 1 is level, points 0 and 2 are moved to the middle between them, and it
// is turned back. With point 3 at (0, 0) and point 1 at (10, 0), both get x = 5 and keep their y.
void CDrawEntity::NormalizeMoonPoints(std::vector<CPoint3D>& points, int count)
{
    // A copy, because point 3 is itself part of the array being rotated.
    const CPoint3D tip = points[3];
    const double angle = AngleOf(points[1].x - tip.x, points[1].y - tip.y);
    RotatePointsXY(points.data(), count, -angle, tip);
    points[2].x = (points[1].x + points[3].x) / 2.0;
    points[0].x = points[2].x;
    RotatePointsXY(points.data(), count, angle, tip);
    // The adjusted points are stored in the entity, so drawing a moon also corrects its geometry.
    ReplacePoints(points.data(), count);
    SetPointCount(short(count));
}

void CDrawEntity::DrawFaceMouth(CDC* dc, CViewPort* view, const CPoint3D* mouth)
{
    std::vector<CPoint3D> arc(mouth, mouth + 3);
    int n = 3;
    if (!DefineArcByThreePoints(kArc3Command, arc, &n))
        return;
    CPen contrast;
    CPen* old = nullptr;
    // A mouth in the colour of the filled face would not show, so it gets a contrasting pen for
    // this one arc. The pen object is declared outside the block to outlive its selection.
    if (m_fillKind != 0 && SameDeviceColor(m_color, m_fillColors[0])) {
        contrast.CreatePen(PS_SOLID, 1, ContrastColor(m_fillColors[0]));
        old = dc->SelectObject(&contrast);
    }
    // Fill kind 0 keeps the arc hollow, whatever the fill of the face.
    DrawCircleArcEntity(dc, view, arc, 3, 0);
    if (old)
        dc->SelectObject(old);
}

void CDrawEntity::DrawSketchShape(CDC* dc, CViewPort* view, int mode)
{
    if (!dc)
        return;
    CBrush brush(m_fillColors[0]);
    CPen pen(PS_SOLID, 1, m_color);
    CBrush* oldBrush = dc->SelectObject(&brush);
    CPen* oldPen = dc->SelectObject(&pen);
    std::vector<CPoint3D> points(m_points.size() + kShapeOutlineRoom);
    int count = 0;
    GetAllPoints(points.data(), &count);
    // Visible widths are drawn from generated line points instead of GDI figures. The clock is
    // left out because its parts are filled polygons and squares rather than a line.
    if (IsWideLine(view) && m_typeCode != kClockType) {
        DrawShapeOutlines(dc, view, mode);
    } else if (m_typeCode == kFaceType && count >= kFacePoints) {
        DrawShapePoints(dc, view, points.data(), kEllipsePoints, 1, 0);
        CBrush face(GetSysColor(COLOR_BTNFACE));
        // This brush lives just to the end of the branch, so the fill brush must be selected again
        // before then; GDI cannot delete an object that is still selected.
        dc->SelectObject(&face);
        DrawShapePoints(dc, view, &points[13], kEllipsePoints, 1, 0);
        DrawShapePoints(dc, view, &points[26], kEllipsePoints, 1, 0);
        dc->SelectObject(&brush);
        // The mouth is the last three points, counted from the end: index 39 when there are 42.
        DrawFaceMouth(dc, view, &points[std::size_t(count) - 3]);
    } else if (m_typeCode == kSunType && count >= kSunPoints) {
        for (int ray = 0; ray < 8; ++ray)
            DrawShapePoints(dc, view, &points[std::size_t(ray) * 4], 4, 0, 0);
        DrawShapePoints(dc, view, &points[std::size_t(count) - 13], kEllipsePoints, 1, 0);
    } else if (m_typeCode == kClockType) {
        DrawClockFace(dc, view, points.data(), count, m_fillKind, m_color, m_fillColors[0]);
    } else {
        // In this branch n = 0 means nothing to draw. DrawShapePoints returns on fewer than two
        // points, so failed generators and unknown types still reach the lines that restore the
        // pen and brush. Clouds and hearts keep their stored points as Bezier control points.
        int n = count, bezier = 1;
        if (m_typeCode == kSketchType) {
            GenerateSmartSketchPoints(ZoomOf(view), points, &n);
            bezier = 0;
        } else if (m_typeCode == kMoonType) {
            if (count < 4)
                n = 0;
            else
                NormalizeMoonPoints(points, count);
            if (n && !GenerateMoonPoints(points, &n, 0))
                n = 0;
        } else if (m_typeCode == kRoundBoxType) {
            n = count >= 6 ? 6 : 0;
            if (n && !GenerateRoundBoxPoints(points, &n))
                n = 0;
            bezier = 0;
        } else if (m_typeCode != kCloudType && m_typeCode != kHeartType) {
            n = 0;
        }
        DrawShapePoints(dc, view, points.data(), n, bezier, 0);
    }
    // Both must be out of the context before the local pen and brush are destroyed.
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
}

void CDrawEntity::DrawShapeOutlines(CDC* dc, CViewPort* view, int)
{
    std::vector<CPoint3D> points(m_points.size() + kShapeOutlineRoom);
    int count = 0;
    GetAllPoints(points.data(), &count);
    // m_typeCode is set to 1 while the generated lines are drawn, so the tests below use this
    // copy. The last line puts the type back; a new return in between would leave the entity with
    // the wrong type.
    const BYTE typeCode = m_typeCode;
    if (typeCode == kSunType && count >= kSunPoints) {
        m_typeCode = 1;
        for (int ray = 0; ray < 8; ++ray) {
            std::vector<CPoint3D> piece(&points[std::size_t(ray) * 4], &points[ray * 4 + 4]);
            DrawLinePoints(dc, view, piece.data(), 4, 0);
        }
        // The disc moves to the front, where TessellateEntity reads its input. With at least 45
        // points the source starts at 32 or later, so the two ranges do not overlap.
        std::copy(points.begin() + count - 13, points.begin() + count, points.begin());
        int n = kEllipsePoints;
        TessellateEntity(kNewBezierType, points, &n, ZoomOf(view));
        DrawLinePoints(dc, view, points.data(), n, 0);
    } else if (typeCode == kFaceType && count >= kFacePoints) {
        std::vector<CPoint3D> part(&points[0], &points[13]);
        // The type stays unchanged in this branch, since DrawNewBezierCurve passes m_typeCode on
        // to the interior fill.
        DrawNewBezierCurve(dc, view, part, kEllipsePoints);
        CBrush face(GetSysColor(COLOR_BTNFACE));
        CBrush* old = dc->SelectObject(&face);
        for (int first : { 13, 26 }) {
            part.assign(&points[std::size_t(first)], &points[std::size_t(first) + 13]);
            DrawNewBezierCurve(dc, view, part, kEllipsePoints);
        }
        dc->SelectObject(old);
        DrawFaceMouth(dc, view, &points[std::size_t(count) - 3]);
    } else if (typeCode != kSunType && typeCode != kFaceType) {
        int n = count;
        // Tessellation needs the real type, so the switch to 1 comes after it.
        TessellateEntity(typeCode, points, &n, ZoomOf(view));
        m_typeCode = 1;
        DrawLinePoints(dc, view, points.data(), n, 0);
    }
    m_typeCode = typeCode;
}

// Through the owner group, as the entity's regions and rectangles are made,
// so every figure of a shape lands in the same client coordinates.
void CDrawEntity::ShapeToDevice(CViewPort* view, const CPoint3D* in, CPoint3D* out, int count)
{
    if (CGroup* owner = GetOwnerGroup(); owner && view)
        owner->WorldToDevice(in, out, count, view);
    else
        ViewPortOf(view).WorldToDeviceExact(in, out, count);
}

// With region nonzero the figure is added to the entity's cached region and nothing is drawn.
// Otherwise it is drawn with the pen and brush the caller has selected, filled if the entity is
// closed and has a plain fill.
void CDrawEntity::DrawShapePoints(
    CDC* dc, CViewPort* view, const CPoint3D* points, int count, int bezier, int region)
{
    if (!dc || !points || count < 2)
        return;
    std::vector<CPoint3D> exact(std::size_t(count), CPoint3D {});
    ShapeToDevice(view, points, exact.data(), count);
    std::vector<POINT> device(std::size_t(count), POINT {});
    for (int i = 0; i < count; ++i)
        device[std::size_t(i)]
            = { RoundDevice(exact[std::size_t(i)].x), RoundDevice(exact[std::size_t(i)].y) };
    if (region) {
        AddShapeRegion(dc, view, device, points, bezier != 0);
        return;
    }
    if (m_fillKind == 0 || !IsClosed() || HasFillEffect()) {
        AddFigure(dc, device.data(), count, bezier != 0);
        return;
    }
    // Polyline and PolyBezier do not fill by themselves. Recording them as a path lets the brush
    // fill the figure, and one that is still open is closed for that.
    dc->BeginPath();
    AddFigure(dc, device.data(), count, bezier != 0);
    dc->EndPath();
    // Line type 99 gets the fill without an outline.
    if (m_lineType == 99)
        dc->FillPath();
    else
        dc->StrokeAndFillPath();
}

void CDrawEntity::AddShapeRegion(
    CDC* dc, CViewPort* view, const std::vector<POINT>& device, const CPoint3D* world, bool bezier)
{
    const int count = int(device.size());
    // The count matters because AddClockCutFigures reads up to device index 12.
    const bool clockCut = m_typeCode == kClockType && IsInCookieCut() && count >= kClockPoints;
    CRgn piece;
    // Curves and shapes of several figures need a path to become a region; a single outline of
    // straight lines can be made into a polygon region directly.
    if (m_typeCode == kSunType || clockCut || bezier) {
        dc->BeginPath();
        if (m_typeCode == kSunType && count >= kSunPoints) {
            for (int ray = 0; ray < 8; ++ray)
                dc->Polyline(&device[std::size_t(ray) * 4], 4);
            AddFigure(dc, &device[std::size_t(count) - 13], kEllipsePoints, bezier);
        } else if (clockCut) {
            AddClockCutFigures(dc, view, device, world);
        } else {
            AddFigure(dc, device.data(), count, bezier);
        }
        dc->CloseFigure();
        dc->EndPath();
        // Like every region of an entity, in client coordinates: the device
        // points have the scroll position taken off already.
        if (!piece.CreateFromPath(dc))
            return;
    } else if (!piece.CreatePolygonRgn(device.data(), count, WINDING)) {
        return;
    }
    CRgn& cached = EnsureRegion();
    // A region without a handle starts out empty. Combining with OR then gives the first piece
    // itself, and later calls add theirs to it.
    if (!cached.GetSafeHandle())
        cached.SetRectRgn(0, 0, 0, 0);
    cached.CombineRgn(&cached, &piece, RGN_OR);
}

void CDrawEntity::AddClockCutFigures(
    CDC* dc, CViewPort* view, const std::vector<POINT>& device, const CPoint3D* world)
{
    dc->Polyline(&device[3], 5);
    dc->Polyline(&device[8], 5);
    const double r = std::hypot(world[1].x - world[0].x, world[1].y - world[0].y);
    for (int k = 0; k < 12; ++k) {
        // Each mark is placed in world units, 30 degrees apart, and goes through the same
        // conversion as the device points. For k = 3 it lies at the centre's x and r further along
        // y.
        CPoint3D mark(
            world[0].x + r * std::cos(k * kPi / 6), world[0].y + r * std::sin(k * kPi / 6), 0.0);
        CPoint3D at;
        ShapeToDevice(view, &mark, &at, 1);
        const int x = RoundDevice(at.x), y = RoundDevice(at.y);
        // The square reaches 4 device units each way from its mark, so its size does not depend on
        // the zoom.
        const POINT square[5] = { { x - 4, y - 4 }, { x + 4, y - 4 }, { x + 4, y + 4 },
            { x - 4, y + 4 }, { x - 4, y - 4 } };
        dc->Polyline(square, 5);
    }
}

void DrawWorldPolygon(CDC* dc, CViewPort* view, const CPoint3D* points, int count)
{
    if (!dc || !points || count < 3)
        return;
    // Fewer than three points have no area and are skipped. The polygon closes itself and takes
    // the pen and brush the context has at the moment.
    std::vector<POINT> device(std::size_t(count), POINT {});
    ViewPortOf(view).WorldToDevicePoints(points, device.data(), count);
    dc->Polygon(device.data(), count);
}

void DrawWorldSquare(CDC* dc, CViewPort* view, double x, double y, double half)
{
    // The half size is in world units, so the square scales with the view: x = 100 and half = 8
    // span 92 to 108. The fifth point repeats the first.
    const CPoint3D square[5] = { { x - half, y - half, 0.0 }, { x + half, y - half, 0.0 },
        { x + half, y + half, 0.0 }, { x - half, y + half, 0.0 }, { x - half, y - half, 0.0 } };
    DrawWorldPolygon(dc, view, square, 5);
}

void DrawClockFace(CDC* dc, CViewPort* view, const CPoint3D* points, int count, int fillKind,
    COLORREF color, COLORREF fillColor)
{
    if (!dc || !points || count < kClockPoints)
        return;
    if (fillKind == 1) {
        // The hands and marks would vanish on a disc of their own colour. The parameter is changed
        // before the brush below is made from it, so they take the contrasting colour.
        if (SameDeviceColor(color, fillColor))
            color = ContrastColor(fillColor);
        CBrush discBrush(fillColor);
        // A pen in the fill colour gives the disc no visible edge. It is selected for the disc
        // alone; the polygons and squares are outlined with the caller's pen.
        CPen discPen(PS_SOLID, 1, fillColor);
        CBrush* oldBrush = dc->SelectObject(&discBrush);
        CPen* oldPen = dc->SelectObject(&discPen);
        CPoint3D c;
        const double r = DeviceRadius(view, points[0], points[1], &c);
        const RECT rect = EllipseRect(c, r);
        dc->Ellipse(&rect);
        dc->SelectObject(oldPen);
        dc->SelectObject(oldBrush);
    }
    CBrush brush(color);
    CBrush* oldBrush = dc->SelectObject(&brush);
    DrawWorldPolygon(dc, view, &points[3], 5);
    DrawWorldPolygon(dc, view, &points[8], 5);
    const double r = std::hypot(points[1].x - points[0].x, points[1].y - points[0].y);
    for (int k = 0; k < 12; ++k)
        DrawWorldSquare(dc, view, points[0].x + r * std::cos(k * kPi / 6),
            points[0].y + r * std::sin(k * kPi / 6), 8.0);
    dc->SelectObject(oldBrush);
}

void DrawBackArcGdi(CDC* dc, CViewPort* view, const CEntity& entity)
{
    constexpr int kMostPoints = 500;
    std::vector<CPoint3D> points(kMostPoints);
    // The count is capped at the size of the buffer, since GetPoints writes through a bare
    // pointer.
    const int count = std::min<int>(entity.GetPointCount(), kMostPoints);
    entity.GetPoints(points.data(), count, 0);
    int n = count;
    DefineEllipseByTwoPoints(kBackArcType, points, &n);
    if (!dc || n < 4)
        return;
    CPoint3D device[4];
    ViewPortOf(view).WorldToDeviceExact(points.data(), device, 4);
    int x[4], y[4];
    for (int i = 0; i < 4; ++i) {
        x[i] = TruncateDevice(device[i].x);
        y[i] = TruncateDevice(device[i].y);
    }
    // Points 2 and 3 are opposite corners of the bounding rectangle, and points 0 and 1 give the
    // directions in which the arc starts and ends. GDI draws from the first to the second in the
    // context's arc direction, so exchanging them would draw the other part of the ellipse.
    dc->Arc(x[2], y[2], x[3], y[3], x[0], y[0], x[1], y[1]);
}
