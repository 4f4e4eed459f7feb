// Rubber-band previews of the drawing commands.
#include "render/command_previews.h"

#include "context/app_context.h"
#include "document/krd_doc.h"
#include "geometry/arc_definitions.h"
#include "geometry/arc_points.h"
#include "geometry/point_arrays.h"
#include "geometry/shape_outlines.h"
#include "geometry/type_codes.h"
#include "geometry/vector_math.h"
#include "platform/dc.h"
#include "platform/gdi_objects.h"
#include "render/arcs.h"
#include "render/bezier.h"
#include "render/curves.h"
#include "render/polyline.h"
#include "render/render_view.h"
#include "render/smart_line.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace {

constexpr int kArcSteps = 18;
constexpr double kDegree = 3.1415926535898 / 180.0;
constexpr double kTinyComponent = 0.0001;

// Reflects p through the anchor: anchor (5, 5) and p (7, 6) give (3, 4). The previews use it to
// find the handle opposite a given one; z is dropped to 0.
CPoint3D Mirror(const CPoint3D& anchor, const CPoint3D& p)
{
    return { 2.0 * anchor.x - p.x, 2.0 * anchor.y - p.y, 0.0 };
}

CPoint3D Midpoint(const CPoint3D& a, const CPoint3D& b)
{
    return { (a.x + b.x) / 2.0, (a.y + b.y) / 2.0, 0.0 };
}

// A pen of width 1 for one construction line or handle, the caller's raster
// operation kept.
class ScopedPen {
public:
    ScopedPen(CDC* dc, int style, COLORREF colour)
        : m_dc(dc)
    {
        m_pen.CreatePen(style, 1, colour);
        // The previous pen is remembered so that the destructor can select it back; the context
        // must therefore outlive this object.
        m_old = dc->SelectObject(&m_pen);
    }
    // The body runs before m_pen is destroyed, so the pen is already out of the context when its
    // GDI object is deleted.
    ~ScopedPen() { m_dc->SelectObject(m_old); }
    // A copy would select the old pen back a second time, so copying is ruled out.
    ScopedPen(const ScopedPen&) = delete;
    ScopedPen& operator=(const ScopedPen&) = delete;

private:
    CDC* m_dc;
    CPen m_pen;
    CPen* m_old = nullptr;
};

void DrawSegment(CDC* dc, const CViewPort* view, const CPoint3D& a, const CPoint3D& b)
{
    CPoint3D line[2] = { a, b };
    DrawPolyline(dc, view, line, 2);
}

// Returns what DrawPatternedLine reports for a patterned line type, otherwise 1. The type code
// matters only in the patterned case.
int DrawWithLineType(CDC* dc, const CViewPort* view, int typeCode, CPoint3D* points, int count)
{
    const LineTypeChoice line = CurrentLineTypeChoice();
    if (line.patterned)
        return DrawPatternedLine(line, typeCode, points, count, view, dc);
    DrawPolyline(dc, view, points, count);
    return 1;
}

// The definition step of each circle command, in place.
int DefineFromCommand(int command, std::vector<CPoint3D>& points, int* count)
{
    // The helpers rewrite points and count into a circle or arc definition; a result of 0 makes
    // DrawArcFromCommandPoints draw nothing.
    switch (command) {
    case kCommandCircle:
        return DefineCircleByCenter(points, count);
    case kCommandCircle2:
        // The two points are the ends of a diameter: (0, 0) and (10, 0) become centre (5, 0) with
        // (10, 0) on the circle, a radius of 5.
        points[0] = Midpoint(points[0], points[1]);
        return DefineCircleByCenter(points, count);
    case kCommandArc:
        // The span angle is kept in degrees and the helper takes radians, so 90 is passed as about
        // 1.5708.
        return DefineArcBySpanAngle(points, count, GetAppContext().GetArcSpanAngle() * kDegree);
    case kCommandCircle3:
    case kCommandArc3:
        return DefineArcByThreePoints(command, points, count);
    case kCommandArc2:
        return DefineArcByEndsAndRadius(points, count, GetAppContext().GetArcRadius());
    case kCommandArc4:
        return DefineArcByCenterAndEnds(points, count);
    case kCommandArc5:
        return DefineArcByEndsAndPoint(points, count);
    case kCommandQuarterCircle:
        return DefineQuarterCircle(points, count);
    case kCommandSemiCircle:
        return DefineSemiCircle(points, count);
    case kCommandCircle4:
        // The radius comes from the application context, so the second point is replaced by one at
        // that distance to the right of the centre, wherever the cursor is.
        points[1] = { points[0].x + GetAppContext().GetCircleRadius(), points[0].y, 0.0 };
        *count = 2;
        return DefineCircleByCenter(points, count);
    case kCommandArc6:
        return DefineArcByTangentRadiusLength(points, count);
    default:
        return 1;
    }
}

// Not owned: the table must stay alive while it is set. Without one, the parallel, tangent and
// perpendicular previews draw nothing. The parallel, tangentCircle and perpendicular entries are
// called without a null test, so a table has to fill them; tangentLine may be null.
const PreviewBuilders* g_builders = nullptr;

double DirectionAngle(double dx, double dy)
{
    double angle = 0.0;
    VectorAngle(dx, dy, &angle);
    return angle;
}

} // namespace

// Returns the previous table, so a caller can put it back later; passing null switches the
// dependent previews off.
const PreviewBuilders* SetPreviewBuilders(const PreviewBuilders* builders)
{
    return std::exchange(g_builders, builders);
}

void DrawSmoothBezierFeedback(
    CDC* dc, const CViewPort* view, std::vector<CPoint3D>& points, int count)
{
    if (!dc || count < 4 || count > int(points.size()))
        return;
    {
        const ScopedPen pen(dc, PS_DASH, GetAppContext().GetPointColor());
        // The last two anchor and handle pairs: a count of 8 gives k = 2 and 3, points 4 to 7. The
        // minimum count of 4 keeps k from going below 0. Each line runs from the handle through
        // its anchor to the mirrored handle.
        for (int k = count / 2 - 2; k <= count / 2 - 1; ++k) {
            const CPoint3D& anchor = points[2 * k];
            const CPoint3D& handle = points[2 * k + 1];
            DrawSegment(dc, view, handle, Mirror(anchor, handle));
        }
    }
    // Drawn last, because it overwrites points, and outside the block above, so that the dashed
    // pen is no longer selected.
    DrawSmoothBezierCurve(dc, view, points, count, CurrentLineTypeChoice());
}

void DrawBezierCurveFeedback(
    CDC* dc, const CViewPort* view, std::vector<CPoint3D>& points, int count)
{
    if (!dc || count < 2 || count > int(points.size()))
        return;
    // Held in an optional so that the grey pen can be released before the curve itself is drawn,
    // which happens at a different place in each branch.
    std::optional<ScopedPen> pen(std::in_place, dc, PS_SOLID, kConstructionGrey);
    if (count <= 3) {
        DrawSegment(dc, view, points[0], points[1]);
        pen.reset();
        if (count == 3) {
            points.resize(std::max<std::size_t>(points.size(), 4));
            // With three points the end is not placed yet, so the second handle also serves as the
            // end point and a full cubic can be shown. Two points give the construction line
            // alone.
            points[3] = points[2];
            DrawBezierCurve(dc, view, points, 4, CurrentLineTypeChoice());
        }
        return;
    }
    // Here the last point is the handle that leaves the newest anchor. With 5 points, point 4 is
    // that handle and point 3 the anchor, so point 2, the handle arriving there, becomes the
    // mirror image of point 4 and the joint is smooth.
    if (count % 3 == 2) {
        CPoint3D& last = points[count - 1];
        CPoint3D& anchor = points[count - 2];
        last.z = anchor.z = 0.0;
        points[count - 3] = Mirror(anchor, last);
        DrawSegment(dc, view, last, points[count - 3]);
        // The mirrored handle is also written to the document's command points, so that the stored
        // curve agrees with the preview, and its marker is drawn in each view of the document.
        if (CKrdDoc* document = ViewDocument(view)) {
            document->SetCommandPoint(points[count - 3], count - 3);
            for (CViewPort* shown : document->GetViews())
                shown->DrawPointMarker(points[count - 3]);
        }
    }
    pen.reset();
    // One point short of a whole number of cubics: with 6 points the last is repeated as point 6,
    // making 7, two cubics. The vector may have to grow for it.
    if (count % 3 == 0) {
        points.resize(std::max<std::size_t>(points.size(), std::size_t(count) + 1));
        points[count] = points[count - 1];
        ++count;
    }
    // Rounds down to 3n + 1 points: 7 stays 7, while 5 becomes 4, which leaves out the handle of a
    // segment not yet begun.
    DrawBezierCurve(dc, view, points, (count - 1) / 3 * 3 + 1, CurrentLineTypeChoice());
}

int DrawArcFromCommandPoints(
    CDC* dc, const CViewPort* view, int command, std::vector<CPoint3D>& points, int count)
{
    if (!dc || count < 2 || count > int(points.size()))
        return 0;
    int n = count;
    if (!DefineFromCommand(command, points, &n))
        return 0;
    // From here on points holds the tessellated arc and n its length, which is why it is drawn as
    // a line type and not as a circle arc.
    GenerateCircleArcPoints(points, &n, kArcSteps);
    return DrawWithLineType(dc, view, kLineType, points.data(), n);
}

void DrawEllipseFeedback(
    CDC* dc, const CViewPort* view, int command, std::vector<CPoint3D>& points, int count)
{
    if (!dc || count < 2 || count > int(points.size()))
        return;
    if (command == kCommandCircleEllipse) {
        const LineTypeChoice line = CurrentLineTypeChoice();
        // Two points are a centre and a point on the circle. A patterned line gets this definition
        // with the circle type code, a plain one goes through DrawCircleArc; a third point turns
        // the shape into an ellipse.
        if (count == 2 && line.patterned)
            DrawWithLineType(dc, view, kCircleArcType, points.data(), 2);
        else if (count == 2)
            DrawCircleArc(dc, view, points, 2);
        else
            DrawEllipseEntity(dc, view, kEllipseType, points, count, line);
        return;
    }
    {
        // The block ends the life of the grey pen, so the arc below is drawn with the caller's pen
        // again.
        const ScopedPen pen(dc, PS_SOLID, kConstructionGrey);
        DrawSegment(dc, view, points[0], points[count - 1]);
    }
    if (count < 3)
        return;
    // The fifth point is forced onto the perpendicular to the direction from point 0 to point 3.
    // The points are turned until that direction lies along x, point 4 takes the x of point 0, and
    // the turn is undone. With points 0 and 3 at (0, 0) and (5, 0), a point 4 at (2, 3) becomes
    // (0, 3).
    if (count == 5) {
        const double angle = DirectionAngle(points[3].x - points[0].x, points[3].y - points[0].y);
        RotatePointsAboutOrigin(points.data(), 5, -angle);
        points[4].x = points[0].x;
        RotatePointsAboutOrigin(points.data(), 5, angle);
    }
    DrawEllipseEntity(dc, view, kEllipseArcType, points, count, CurrentLineTypeChoice());
}

void DrawParallelFeedback(
    CDC* dc, const CViewPort* view, int command, std::vector<CPoint3D>& points, int count)
{
    if (!dc || count < 2 || count > int(points.size()))
        return;
    CKrdDoc* document = ViewDocument(view);
    int n = count, typeCode = 0;
    // The order matters: the document is dereferenced and the table used only after both are known
    // to exist. The builder replaces points and reports the new count and the entity type.
    if (!document || !g_builders
        || !g_builders->parallel(*document, command, points, &n, &typeCode, dc, view))
        return;
    // The count now comes from the builder, so it is checked against the vector again before it is
    // used.
    if (n > int(points.size()))
        return;
    // Circles and both ellipse types are turned into polyline points here; a result of another
    // type is not drawn.
    if (typeCode == kCircleArcType)
        GenerateCircleArcPoints(points, &n, kArcSteps);
    else if (typeCode != kEllipseType && typeCode != kEllipseArcType)
        return;
    else if (!GenerateEllipsePoints(typeCode, points, &n, kArcSteps))
        return;
    DrawPolyline(dc, view, points.data(), n);
}

void DrawTangentCircleFeedback(
    CDC* dc, const CViewPort* view, int command, std::vector<CPoint3D>& points, int count)
{
    // The count needs no minimum here, but the vector must hold two points, because the resulting
    // circle is read from points[0] and points[1] whatever the count is.
    if (!dc || count > int(points.size()) || points.size() < 2)
        return;
    CKrdDoc* document = ViewDocument(view);
    if (!document || !g_builders || !g_builders->tangentCircle(*document, command, points, count))
        return;
    // Two points, centre and one on the circle, stand for a full circle.
    int n = 2;
    GenerateCircleArcPoints(points, &n, kArcSteps);
    DrawPolyline(dc, view, points.data(), n);
}

void DrawPerpendicularFeedback(
    CDC* dc, const CViewPort* view, int command, std::vector<CPoint3D>& points, int count)
{
    if (!dc || count < 2 || count > int(points.size()))
        return;
    CKrdDoc* document = ViewDocument(view);
    // The builder changes the points in place and cannot change the count, so the same number of
    // points is drawn afterwards.
    if (document && g_builders && g_builders->perpendicular(*document, command, points, count))
        DrawPolyline(dc, view, points.data(), count);
}

void DrawTangentLineFeedback(
    CDC* dc, const CViewPort* view, int command, std::vector<CPoint3D>& points, int count)
{
    if (!dc || count < 2 || count > int(points.size()))
        return;
    CKrdDoc* document = ViewDocument(view);
    // The finished tangent is a line between the first two points, so 2 is passed even when the
    // command has collected more.
    if (document && g_builders && g_builders->tangentLine
        && g_builders->tangentLine(*document, command, points, count))
        DrawPolyline(dc, view, points.data(), 2);
}

void DrawBoxFeedback(CDC* dc, const CViewPort* view, const std::vector<CPoint3D>& points, int count)
{
    if (!dc || count < 2 || count > int(points.size()))
        return;
    std::vector<CPoint3D> outline;
    int n = 0;
    // Fewer than five points are not passed on, since DrawBoxOutline is declared to take a
    // five-point outline.
    if (GenerateBoxOutline(points.data(), count, outline, &n) && n >= 5)
        DrawBoxOutline(dc, view, outline.data());
}

// Turns the box until its sides are parallel to the axes, reduces it to the sides that can be seen
// on the device, and turns the result back. A box too thin to show two separate sides is thus
// drawn as one line, not as two on top of each other.
void DrawBoxOutline(CDC* dc, const CViewPort* view, const CPoint3D outline[5])
{
    if (!dc)
        return;
    double dx = outline[1].x - outline[0].x, dy = outline[1].y - outline[0].y;
    // A first side of almost no length gives no usable direction, so the second side is taken. If
    // that is tiny as well, the angle stays 0.
    if (std::fabs(dx) < kTinyComponent && std::fabs(dy) < kTinyComponent) {
        dx = outline[2].x - outline[1].x;
        dy = outline[2].y - outline[1].y;
    }
    const bool turned = std::fabs(dx) >= kTinyComponent || std::fabs(dy) >= kTinyComponent;
    const double angle = turned ? DirectionAngle(dx, dy) : 0.0;
    CPoint3D corners[4] = { outline[0], outline[1], outline[2], outline[3] };
    RotatePointsAboutOrigin(corners, 4, -angle);
    CPoint3D low = corners[0], high = corners[0];
    for (const CPoint3D& p : corners) {
        low.x = std::min(low.x, p.x);
        low.y = std::min(low.y, p.y);
        high.x = std::max(high.x, p.x);
        high.y = std::max(high.y, p.y);
    }
    CPoint3D world[2] = { low, high }, device[2];
    ViewPortOf(view).WorldToDeviceExact(world, device, 2);
    // A side counts only if its two ends differ after TruncateDevice; otherwise both edges would
    // fall on the same device position.
    const bool wide = TruncateDevice(device[0].x) != TruncateDevice(device[1].x);
    const bool tall = TruncateDevice(device[0].y) != TruncateDevice(device[1].y);
    // At most five points are written: the full box uses all five and closes on its first corner,
    // a flat one leaves two, low and the far end.
    CPoint3D reduced[5] = { low };
    int n = 1;
    if (wide)
        reduced[n++] = CPoint3D(high.x, low.y, low.z);
    if (tall)
        reduced[n++] = high;
    if (wide && tall) {
        reduced[n++] = CPoint3D(low.x, high.y, low.z);
        reduced[n++] = low;
    }
    // A box with no visible extent would leave a single point and so no line; a second point is
    // added 1 / zoom to the right, 0.25 world units at a zoom of 4.
    if (!wide && !tall)
        reduced[n++] = CPoint3D(low.x + 1.0 / ViewPortOf(view).GetZoomFactor(), low.y, low.z);
    RotatePointsAboutOrigin(reduced, n, angle);
    const CKrdDoc* document = ViewDocument(view);
    // Only the rectangle command shows the current line type; a box drawn for another command,
    // such as the text box, gets a plain outline.
    if (document && document->GetCurrentCommand() == kCommandRectangle)
        DrawWithLineType(dc, view, kLineType, reduced, n);
    else
        DrawPolyline(dc, view, reduced, n);
}

void DrawStarFeedback(
    CDC* dc, const CViewPort* view, const std::vector<CPoint3D>& points, int count)
{
    if (!dc || count < 2 || count > int(points.size()))
        return;
    // The generator gets its own copy of the two corners, as the caller's points are const.
    CPoint3D box[2] = { points[0], points[1] };
    std::vector<CPoint3D> star;
    int n = 0;
    if (GenerateStarPoints(box, star, &n))
        DrawPolyline(dc, view, star.data(), n);
}

void DrawFourPointStarFeedback(
    CDC* dc, const CViewPort* view, std::vector<CPoint3D>& points, int count)
{
    if (!dc || count < 2 || count > int(points.size()))
        return;
    CPoint3D& a = points[0];
    CPoint3D& b = points[1];
    // Both corners are worked out before either is stored, because a and b refer to the points
    // being replaced. The first becomes the one with the smaller x and larger y: (0, 0) and (4, 3)
    // turn into (0, 3) and (4, 0), and the caller sees this order too.
    const CPoint3D first(std::min(a.x, b.x), std::max(a.y, b.y), a.z);
    const CPoint3D second(std::max(a.x, b.x), std::min(a.y, b.y), b.z);
    a = first;
    b = second;
    CPoint3D box[2] = { a, b };
    std::vector<CPoint3D> star;
    int n = 0;
    if (GenerateFourPointStarPoints(box, star, &n))
        DrawPolyline(dc, view, star.data(), n);
}

// True means that the command has a preview here, not that something was drawn: a null context or
// too few points still give true. Several of the previews overwrite points, so a caller that needs
// the originals has to pass a copy.
bool DrawDrawingCommandPreview(
    CDC* dc, const CViewPort* view, int command, std::vector<CPoint3D>& points, int count)
{
    switch (command) {
    case kCommandBezierCurve:
        DrawSmoothBezierFeedback(dc, view, points, count);
        return true;
    case kCommandNewBezierCurve:
        DrawBezierCurveFeedback(dc, view, points, count);
        return true;
    case kCommandCircle:
    case kCommandArc:
    case kCommandCircle2:
    case kCommandCircle3:
    case kCommandArc2:
    case kCommandArc4:
    case kCommandArc5:
    case kCommandQuarterCircle:
    case kCommandSemiCircle:
    case kCommandCircle4:
    case kCommandArc6:
        DrawArcFromCommandPoints(dc, view, command, points, count);
        return true;
    case kCommandCircleEllipse:
    case kCommandEllipticalArc:
        DrawEllipseFeedback(dc, view, command, points, count);
        return true;
    case kCommandParallelByDistance:
    case kCommandParallel:
        DrawParallelFeedback(dc, view, command, points, count);
        return true;
    case kCommandCircleTangent:
    case kCommandCircleTangent3:
        DrawTangentCircleFeedback(dc, view, command, points, count);
        return true;
    case kCommandPerpendicular1:
    case kCommandPerpendicular2:
        DrawPerpendicularFeedback(dc, view, command, points, count);
        return true;
    case kCommandTangentToCircle:
    case kCommandTangentFromCircle:
    case kCommandTangentBetweenCircles:
        DrawTangentLineFeedback(dc, view, command, points, count);
        return true;
    case kCommandRectangle:
    case kCommandTextBox:
        DrawBoxFeedback(dc, view, points, count);
        return true;
    case kCommandStar:
        DrawStarFeedback(dc, view, points, count);
        return true;
    case kCommandFourPointStar:
        DrawFourPointStarFeedback(dc, view, points, count);
        return true;
    default:
        return false;
    }
}
