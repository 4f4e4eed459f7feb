// Arrowheads and point marks.
#include "render/arrowheads.h"

#include "document/krd_doc.h"
#include "geometry/arc_definitions.h"
#include "geometry/arc_points.h"
#include "geometry/type_codes.h"
#include "geometry/vector_math.h"
#include "platform/dc.h"
#include "render/arcs.h"
#include "render/polyline.h"
#include "render/render_view.h"

#include <cmath>

namespace {

constexpr int kCircleSteps = 18;
constexpr double kEighthTurn = 0.78539816339745;
constexpr double kMinArrowSize = 0.01;

enum class HeadKind { kOpen, kClosed, kFilled, kHollowCircle, kFilledCircle, kNone };

// Proportions of a head, independent of its size: EmitHead multiplies both factors by the size in
// world units. The circle kinds leave them at 0, since EmitCircleHead derives its radius from the
// size alone.
struct HeadStyle {
    HeadKind kind;
    double length; // times the size
    double halfWidth; // times the size
};

// Style 2 has no entry and comes back as kNone, so EmitHead has to treat the slash before it tests
// the kind. Style 6 and unknown numbers end in the same default and get no head.
HeadStyle StyleOf(int style)
{
    switch (style) {
    case 1:
        return { HeadKind::kOpen, 1.0, 0.2 };
    case 3:
        return { HeadKind::kFilledCircle, 0.0, 0.0 };
    case 4:
        return { HeadKind::kFilled, 1.0, 0.2 };
    case 5:
        return { HeadKind::kFilled, 1.5, 0.15 };
    case 7:
        return { HeadKind::kHollowCircle, 0.0, 0.0 };
    case 8:
        return { HeadKind::kClosed, 1.0, 0.2 };
    case 9:
        return { HeadKind::kClosed, 1.5, 0.15 };
    case 10:
        // The half width is the tangent of 30 degrees, so a head of length 1 opens 30 degrees to
        // each side of the line, 60 in all.
        return { HeadKind::kOpen, 1.0, 0.57735 };
    case 11:
        return { HeadKind::kFilled, 1.0, 0.57735 };
    case 12:
        return { HeadKind::kClosed, 1.0, 0.57735 };
    default:
        return { HeadKind::kNone, 0.0, 0.0 };
    }
}

// Exploded pieces are outlines: the filled styles become their hollow kin.
int HollowStyle(int style)
{
    switch (style) {
    case 3:
        return 7;
    case 4:
        return 8;
    case 5:
        return 9;
    case 11:
        return 12;
    default:
        return style;
    }
}

// A view without a document drops the piece silently; the callers get no sign of it.
void AddPiece(const CViewPort* view, int type, CPoint3D* points, int count)
{
    if (CKrdDoc* document = ViewDocument(view))
        document->AddEntity(type, points, count, "");
}

// Draws or explodes one polyline piece.
void EmitPolyline(CDC* dc, const CViewPort* view, CPoint3D* points, int count)
{
    if (dc)
        DrawPolyline(dc, view, points, count);
    else
        AddPiece(view, kLineType, points, count);
}

// Needs a context: dc is used without a test. An explode stays away from here because
// DrawArrowHeadShape has already swapped the filled styles for hollow ones.
void FillPolygon(CDC* dc, const CViewPort* view, const CPoint3D* points, int count)
{
    std::vector<POINT> device(static_cast<std::size_t>(count));
    ViewPortOf(view).WorldToDevicePoints(points, device.data(), count);
    dc->Polygon(device.data(), count);
}

// The circle head of radius s / 4 about the tip.
void EmitCircleHead(CDC* dc, const CViewPort* view, const CPoint3D& tip, double s, bool filled)
{
    // The centre, then one point to the right and one above, each s / 4 away: size 8 gives a
    // radius of 2. If DefineCircleByCenter refuses them, no head is drawn.
    std::vector<CPoint3D> circle { tip, { tip.x + s / 4.0, tip.y, 0.0 },
        { tip.x, tip.y + s / 4.0, 0.0 } };
    int n = 3;
    if (!DefineCircleByCenter(circle, &n))
        return;
    if (!dc) {
        AddPiece(view, kCircleArcType, circle.data(), n);
    } else if (filled) {
        // Polygon needs the points of the outline, so the filled head is tessellated here, while
        // DrawCircleArc takes the definition and picks its own way of drawing.
        GenerateCircleArcPoints(circle, &n, kCircleSteps);
        FillPolygon(dc, view, circle.data(), n);
    } else {
        DrawCircleArc(dc, view, circle, n);
    }
}

void EmitHead(CDC* dc, const CViewPort* view, std::vector<CPoint3D>& points, int style,
    const CPoint3D& tip, double ux, double uy, double s)
{
    // The unit direction of the line turned a quarter turn to the left; it spreads the base of the
    // head to both sides.
    const double nx = -uy, ny = ux;
    const HeadStyle head = StyleOf(style);
    // The slash is a stroke of length s centred on the tip, an eighth turn from the line. For a
    // line along x and size 10 its ends lie about 3.54 from the tip in x and in y.
    if (style == 2) {
        double angle = 0.0;
        VectorAngle(ux, uy, &angle);
        angle += kEighthTurn;
        const double hx = s / 2.0 * std::cos(angle), hy = s / 2.0 * std::sin(angle);
        points[0] = { tip.x + hx, tip.y + hy, 0.0 };
        points[1] = { tip.x - hx, tip.y - hy, 0.0 };
        EmitPolyline(dc, view, points.data(), 2);
        return;
    }
    if (head.kind == HeadKind::kNone)
        return;
    if (head.kind == HeadKind::kHollowCircle || head.kind == HeadKind::kFilledCircle) {
        EmitCircleHead(dc, view, tip, s, head.kind == HeadKind::kFilledCircle);
        return;
    }
    // The base lies behind the tip along the line. With the tip at (0, 0), direction (1, 0), style
    // 4 and size 10, the corners are (-10, 2), the tip and (-10, -2).
    const double bx = tip.x - head.length * s * ux, by = tip.y - head.length * s * uy;
    const double w = head.halfWidth * s;
    points[0] = { bx + w * nx, by + w * ny, 0.0 };
    points[1] = { tip.x, tip.y, 0.0 };
    points[2] = { bx - w * nx, by - w * ny, 0.0 };
    // Repeating the first corner closes the outline; the open head leaves this point out by
    // passing a count of 3.
    points[3] = points[0];
    if (head.kind == HeadKind::kOpen)
        EmitPolyline(dc, view, points.data(), 3);
    else if (head.kind == HeadKind::kClosed)
        EmitPolyline(dc, view, points.data(), 4);
    else
        FillPolygon(dc, view, points.data(), 4);
}

} // namespace

int DrawArrowHeadShape(CDC* dc, const CViewPort* view, std::vector<CPoint3D>& points, int count,
    int style, double size)
{
    if (count < 2 || count > int(points.size()))
        return 0;
    // The polyline has to go out first, because EmitHead writes the head's corners over the start
    // of the same vector.
    EmitPolyline(dc, view, points.data(), count);
    if (!dc)
        style = HollowStyle(style);
    if (style < 1 || style > 12)
        return 1;
    // Both are copies, since the resize below may move the storage and EmitHead overwrites the
    // first four points while it still uses the tip.
    const CPoint3D before = points[count - 2], tip = points[count - 1];
    double dx = 0.0, dy = 0.0, distance = 0.0;
    Delta2D(before.x, before.y, tip.x, tip.y, &dx, &dy, &distance);
    // When the last two points coincide there is no direction to divide out, and the head points
    // along positive x.
    const double ux = distance > 0.0 ? dx / distance : 1.0;
    const double uy = distance > 0.0 ? dy / distance : 0.0;
    if (points.size() < 4)
        points.resize(4);
    EmitHead(dc, view, points, style, tip, ux, uy, size);
    return 1;
}

int DrawArrowHead(
    CDC* dc, const CViewPort* view, std::vector<CPoint3D>& points, int count, int style)
{
    if (count < 4 || count > int(points.size()))
        return 0;
    double dx = 0.0, dy = 0.0, size = 0.0;
    PointDelta2D(points[count - 2], points[count - 1], &dx, &dy, &size);
    // Style 0 is below the range DrawArrowHeadShape accepts for heads, so the polyline is still
    // drawn, without a head.
    if (size < kMinArrowSize)
        style = 0;
    // The last two points only carry the size and are left out of the polyline; the minimum count
    // of 4 leaves at least two points for it.
    return DrawArrowHeadShape(dc, view, points, count - 2, style, size);
}

int DrawPointMark(
    CDC* dc, const CViewPort* view, std::vector<CPoint3D>& points, int count, int style)
{
    if (count < 3 || count > int(points.size()))
        return 0;
    double dx = 0.0, dy = 0.0, size = 0.0;
    PointDelta2D(points[1], points[2], &dx, &dy, &size);
    points[0].z = 0.0;
    // The size has been read, so points[1] can be reused as the corner of a box that gives the
    // mark's width and height in device units.
    points[1] = { points[0].x + size, points[0].y + size, 0.0 };
    POINT device[2];
    ViewPortOf(view).WorldToDevicePoints(points.data(), device, 2);
    const double cx = device[0].x, cy = device[0].y;
    const double w = device[1].x - cx, h = device[1].y - cy;
    // Rounding to whole device units makes the arms on both sides of the centre equally long: a
    // width of 21 gives H = 11 and X = 6. A negative height does no harm, as V and Y are used with
    // both signs.
    const double H = std::floor(w / 2.0 + 0.5), V = std::floor(h / 2.0 + 0.5);
    const double X = std::floor(0.3 * w + 0.5), Y = std::floor(0.3 * h + 0.5);
    // The offsets are chosen in device units, but EmitPolyline and the entities of an explode take
    // world coordinates, so each corner is converted back.
    auto world = [&](double x, double y) {
        const CPoint3D device(x, y, 0.0);
        CPoint3D out;
        ViewPortOf(view).DeviceToWorld(&device, &out, 1);
        return out;
    };
    CPoint3D bar[2] = { world(cx - H, cy), world(cx + H, cy) };
    EmitPolyline(dc, view, bar, 2);
    bar[0] = world(cx, cy + V);
    bar[1] = world(cx, cy - V);
    EmitPolyline(dc, view, bar, 2);
    if (style == 2 || style == 4) {
        CPoint3D square[5] = { world(cx - X, cy - Y), world(cx + X, cy - Y), world(cx + X, cy + Y),
            world(cx - X, cy + Y), world(cx - X, cy - Y) };
        EmitPolyline(dc, view, square, 5);
    }
    if (style == 3 || style == 4) {
        const CPoint3D centre = world(cx, cy);
        // The radius of 0.3 times the size matches the half side of the square, which is 0.3 of
        // the width before rounding.
        std::vector<CPoint3D> circle { centre, { centre.x + 0.3 * size, centre.y, 0.0 } };
        int n = 2;
        if (dc)
            DrawCircleArc(dc, view, circle, 2);
        else if (DefineCircleByCenter(circle, &n))
            AddPiece(view, kCircleArcType, circle.data(), n);
    }
    return 1;
}
