/*
 * Draws previews of shapes that are still being dragged out, each from the command's points and
 * only once there are two. Most routines compute an outline into local storage and draw it at
 * once. DrawSolidPrimitiveFeedback differs: it reshapes the entity the command started in the
 * document, and may rewrite the caller's points on the way.
 */
#include "view/shape_feedback.h"

#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/grid_entity.h"
#include "geometry/shape_boxes.h"
#include "geometry/shape_feedback.h"
#include "geometry/sketch_geometry.h"
#include "geometry/smart_line_pieces.h"
#include "geometry/type_codes.h"
#include "render/curves.h"
#include "render/line_settings.h"
#include "render/polyline.h"
#include "view/krd_view.h"

namespace {

constexpr WORD kSphere = 10676;
constexpr WORD kHemisphere = 10677;
constexpr WORD kDonut = 10678;

} // namespace

void DrawLightningFeedback(CDC* dc, CViewPort* view, const std::vector<CPoint3D>& points, int count)
{
    if (!dc || count < 2)
        return;
    std::vector<CPoint3D> bolt;
    int n = 0;
    // The bolt is spanned by the first two points, whatever the count.
    if (GenerateLightningBoltPoints(points.data(), 2, bolt, &n) && n > 0)
        DrawPolyline(dc, view, bolt.data(), n);
}

void DrawRoundBoxFeedback(CDC* dc, CViewPort* view, const std::vector<CPoint3D>& points, int count)
{
    if (!dc || count < 2)
        return;
    CPoint3D minimum, maximum;
    GetBoxCorners(ViewPortOf(view).GetRegularShapeFlag(), points.data(), &minimum, &maximum);
    const RoundBoxOutline outline = GetRoundBoxOutline(minimum, maximum);
    std::vector<CPoint3D> arc;
    for (const auto& corner : outline.arcs) {
        // The drawing call takes a vector, so each corner's three arc points are copied into one
        // that is reused.
        arc.assign(corner, corner + 3);
        DrawEllipseEntity(dc, view, kEllipseArcType, arc, 3, LineTypeChoice {});
    }
    for (const auto& side : outline.sides) {
        CPoint3D line[2] = { side[0], side[1] };
        DrawPolyline(dc, view, line, 2);
    }
}

void DrawClockFeedback(CDC* dc, CViewPort* view, const std::vector<CPoint3D>& points, int count)
{
    if (!dc || count < 2)
        return;
    CPoint3D box[2] = { points[0], points[1] };
    ClockOutline clock = GetClockOutline(box);
    for (auto& hand : clock.hands)
        DrawPolyline(dc, view, hand, 5);
    for (auto& tick : clock.ticks)
        DrawPolyline(dc, view, tick, 5);
}

// Two parts are drawn: the sketch through the points already entered, then the live piece up to
// the last point. The first works on a fetched list, which the generator may replace along with
// its count.
void DrawSmartSketchFeedback(
    CDC* dc, CViewPort* view, CKrdDoc& document, const std::vector<CPoint3D>& points, int count)
{
    if (!dc || count <= 1)
        return;
    const double zoom = ViewPortOf(view).GetZoomFactor();
    if (document.GetInputPointCount() > 0) {
        std::vector<CPoint3D> sketch;
        int n = document.GetCommandPoints(sketch);
        GenerateSmartSketchPoints(zoom, sketch, &n);
        if (n > 1)
            DrawPolyline(dc, view, sketch.data(), n);
    }
    // The samples belong to CKrdView, so with another kind of view, or before the first sample,
    // only the entered part is shown.
    const auto* krdView = dynamic_cast<const CKrdView*>(view);
    if (!krdView || krdView->GetSketchSamples().empty())
        return;
    // The newest sample is the middle point of an arc between the last two points. When that arc
    // is flat at this zoom, the three points are drawn as they are, joined by straight lines.
    std::vector<CPoint3D> piece { points[std::size_t(count - 2)],
        krdView->GetSketchSamples().back(), points[std::size_t(count - 1)] };
    int n = 3;
    if (!IsThreePointArcFlat(zoom, piece.data()))
        GenerateSmartSketchPoints(zoom, piece, &n);
    if (n > 1)
        DrawPolyline(dc, view, piece.data(), n);
}

void DrawSolidPrimitiveFeedback(CDC* dc, CViewPort* view, CKrdDoc& document, WORD command,
    std::vector<CPoint3D>& points, int count)
{
    if (!dc || count < 2)
        return;
    if (command == kSphere || command == kHemisphere) {
        MakeSquareBox(points.data());
    } else if (command == kDonut) {
        CPoint3D minimum, maximum;
        GetBoxCorners(ViewPortOf(view).GetRegularShapeFlag(), points.data(), &minimum, &maximum);
        // Corners are put in a fixed order, upper left then lower right, whichever way the drag
        // went; each z is kept. A box from (4, 2) to (10, 8) gives (4, 8) and (10, 2).
        points[0] = CPoint3D(minimum.x, maximum.y, points[0].z);
        points[1] = CPoint3D(maximum.x, minimum.y, points[1].z);
    }
    const int id = document.GetCommandStartId();
    // A negative id means there is no entity to shape. The cast below likewise ends the drawing
    // when the id is not that of a grid solid.
    if (id < 0)
        return;
    auto* solid = dynamic_cast<C3DGridEntity*>(document.GetEntity(id));
    if (!solid)
        return;
    // The solid is rebuilt from the current points before each drawing, and it keeps that shape
    // after the call.
    solid->BuildPrimitive(points.data(), count);
    solid->DrawOutline(dc, view, 0);
}
