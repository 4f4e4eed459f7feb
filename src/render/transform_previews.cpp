// Handle-frame, dragged-picture, rotation and effect previews: the edit
// previews that move or turn the selection as a whole.
#include "context/app_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "entities/group.h"
#include "entities/transformed_feedback.h"
#include "geometry/handle_transform.h"
#include "geometry/shape_boxes.h"
#include "geometry/type_codes.h"
#include "geometry/vector_math.h"
#include "platform/dc.h"
#include "platform/gdi_objects.h"
#include "render/command_previews.h"
#include "render/edit_previews.h"
#include "render/polyline.h"
#include "render/render_view.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTwoPi = 6.2831853071796;
constexpr double kRadiansToDegrees = 57.295779513082195;
constexpr double kDegreesToRadians = 0.017453292519943334;
constexpr int kPickFlags = 0x80;
constexpr double kPickTolerance = 20.0;
// The kinds the effects apply to, as the pick's type-code string.
constexpr char kEffectKinds[] = { 1, 4, 12, 16, 2, 7, 43, 91, 0 };

// Brings the angle to at most one turn; what is not finite stays.
double ReduceToTurn(double angle)
{
    // Takes off as many whole turns as needed in one step. An angle of 15.0 exceeds one turn by
    // 8.72, which is 1.39 turns, so two turns come off and 2.43 is left. Exactly one turn and
    // negative angles pass unchanged.
    if (std::isfinite(angle) && angle > kTwoPi)
        angle -= std::ceil((angle - kTwoPi) / kTwoPi) * kTwoPi;
    return angle;
}

void DrawConstructionLine(CDC* dc, CViewPort* view, const CPoint3D& from, const CPoint3D& to)
{
    CPen pen(PS_SOLID, 1, kConstructionGrey);
    CPen* old = dc->SelectObject(&pen);
    CPoint3D line[2] = { from, to };
    DrawPolyline(dc, view, line, 2);
    // The pen is a local, so the old one must be selected again before it is destroyed.
    dc->SelectObject(old);
}

// Turns the selection about the rotation centre by the angle between two directions: centre to
// points[0] and centre to points[1]. Both points must exist, which DrawRotateFeedback checks.
void DrawAnglePreview(CDC* dc, CViewPort* view, CKrdDoc& document, const CPoint3D* points)
{
    const CPoint3D c = document.GetRotationCenter();
    DrawConstructionLine(dc, view, c, points[1]);
    double to = 0.0, from = 0.0;
    VectorAngle(points[1].x - c.x, points[1].y - c.y, &to);
    VectorAngle(points[0].x - c.x, points[0].y - c.y, &from);
    // The difference is snapped, not the two directions, so the steps count from where the drag
    // began.
    const double angle = SnapRotateAngle(to - from);
    const CMatrix4 turn = RotationZAboutPoint(c, angle);
    if (document.GetRememberedEntityFlag())
        DrawEntityTransformed(dc, view, document.GetRememberedEntity(), turn);
    else
        DrawFirstSelectedTransformed(dc, view, document, turn);

    const CEntity* first = document.GetFirstSelectedEntity();
    // The reading adds the first entity's own angle to the turn, and only the reading is reduced.
    // An entity at 350 degrees turned by 30 shows 20, while the matrix above still holds the turn
    // of 30.
    const double shown = ReduceToTurn(angle + (first ? first->GetAngle() : 0.0));
    const double degrees = shown * kRadiansToDegrees;
    CAppContext& app = GetAppContext();
    app.SetRotateAngle(degrees);
    // The ribbon gets the opposite sign when the angle is not mathematical; the value stored in
    // the line before keeps its sign.
    app.SetCommandRibbonAngle(document, app.IsMathematicalAngle() ? degrees : -degrees);
}

// The outline where it is now; the group then turns for the next call.
void DrawFreehandPreview(CDC* dc, CViewPort* view, CKrdDoc& document)
{
    CEntity* first = document.GetFirstSelectedEntity();
    if (!first)
        return;
    first->DrawOutline(dc, view, 0);
    auto* group = dynamic_cast<CGroup*>(first);
    const MouseDrag drag = ViewPortOf(view).GetLastDrag();
    // An entity that is not a group, or a view without a drag, gets the outline alone.
    if (!group || !(drag.vertical || drag.horizontal))
        return;
    double angles[3] = { group->GetRotation(0), group->GetRotation(1), group->GetRotation(2) };
    // A vertical drag wins when both flags are set. It changes angle 0, a horizontal one angle 1,
    // and angle 2 goes back as it was.
    if (drag.vertical)
        angles[0] += FreehandRotateStep(drag.verticalValue);
    else
        angles[1] += FreehandRotateStep(drag.horizontalValue);
    // This changes the group itself, so each call with a drag adds one more step. Calling the
    // preview twice turns the group twice.
    group->SetRotation(angles[0], angles[1], angles[2]);
    group->UpdateTransform(nullptr);
}

// Moved by the offset, then drawn towards M by min(1, unit / offset length)
// when the effect is scaled.
CPoint3D OffsetPoint(const CPoint3D& p, const CPoint3D& m, float ox, float oy, double scale)
{
    // With m.x 10, p.x 14, ox 6 and scale 0.5 the result is 10 + (14 + 6 - 10) * 0.5 = 15. A scale
    // of 1 is the plain move, and z is not moved.
    return { m.x + (p.x + ox - m.x) * scale, m.y + (p.y + oy - m.y) * scale, p.z };
}

} // namespace

void DrawHandleFrameFeedback(
    CDC* dc, CViewPort* view, CKrdDoc& document, const CPoint3D* points, int count)
{
    if (!dc || (!points && count > 0))
        return;
    CHandleRecord& record = *document.GetHandlePoints();
    CPoint3D frame[8] = {};
    // The frame has eight slots: a larger count is cut to eight and a negative one becomes zero,
    // so the copy stays within the array.
    int n = std::clamp(count, 0, 8);
    std::copy(points, points + n, frame);
    // No point yet: the first handle stands for itself, so the frame stays.
    if (n == 0)
        frame[0] = record.points[0];
    const HandleFrame handles { record.corners, record.count, record.points };
    // The same array goes in with the handle points and is drawn from afterwards. Five entries are
    // drawn whatever n holds by then: four corners and the return to the first.
    ComputeHandleTransform(handles, frame, &n, 0, GetAppContext().GetScaleMode());
    DrawPolyline(dc, view, frame, 5);
}

// Draws the cached picture of the selection at the dragged place. Without a picture, or with other
// than exactly one point, it falls back to the handle frame.
void DrawDragImageFeedback(
    CDC* dc, CViewPort* view, CKrdDoc& document, const CPoint3D* points, int count)
{
    CBitmap* picture = ViewPortOf(view).GetCacheBitmap();
    if (!dc || !picture || !points || count != 1) {
        DrawHandleFrameFeedback(dc, view, document, points, count);
        return;
    }
    // The shift is the device distance from the anchor to the dragged point. With the point at
    // 130, the anchor at 100 and rect.left at 20, the picture lands at 50.
    const CPoint3D world[2] = { points[0], ViewPortOf(view).GetCacheBitmapAnchor() };
    CPoint3D device[2];
    ViewPortOf(view).WorldToDeviceExact(world, device, 2);
    const CRect rect = ViewPortOf(view).GetScrollBitmapRect();
    CDC memory;
    memory.CreateCompatibleDC(dc);
    CBitmap* old = memory.SelectObject(picture);
    // SRCINVERT combines by exclusive or, so the same picture drawn again at the same place brings
    // the old pixels back.
    dc->BitBlt(rect.left + TruncateDevice(device[0].x - device[1].x),
        rect.top + TruncateDevice(device[0].y - device[1].y), rect.Width(), rect.Height(), &memory,
        0, 0, SRCINVERT);
    // The picture belongs to the view, so it is taken out of the memory context before that
    // context is destroyed.
    memory.SelectObject(old);
}

void DrawRotateFeedback(
    CDC* dc, CViewPort* view, CKrdDoc& document, const CPoint3D* points, int count)
{
    if (!dc || !document.GetFirstListedEntity() || document.GetInputPointCount() < 1)
        return;
    if (document.GetCurrentCommand() != kCommandRotate)
        DrawFreehandPreview(dc, view, document);
    else if (points && count >= 2)
        DrawAnglePreview(dc, view, document, points);
}

// Turns a drag distance into a step against its sign, in radians. Below 4.0 each half unit adds a
// degree: 1.2 gives floor(2.4) + 1 = 3 degrees and 3.9 gives 8. From 4.0 on the step is 15
// degrees.
double FreehandRotateStep(double value)
{
    const double a = std::fabs(value);
    // Written as a negated test so that a NaN gives no turn, just as zero does.
    if (!(a > 0.0))
        return 0.0;
    const double degrees = a < 4.0 ? std::floor(a / 0.5) + 1.0 : 15.0;
    return -std::copysign(degrees * kDegreesToRadians, value);
}

// Uses points[0] as the pick position and then overwrites points[0] to points[4], so the array
// needs room for five points even when count is 1.
void DrawEffectFeedback(CDC* dc, CViewPort* view, CKrdDoc& document, CPoint3D* points, int count)
{
    if (!dc || !points || count < 1)
        return;
    int id = ViewPortOf(view).PickEntity(points[0], kEffectKinds, kPickFlags, kPickTolerance);
    const CEntity* entity = id > 0 ? document.GetEntity(id) : nullptr;
    // When the pick is a group type, the ids below it are tried in turn: from a group at 12 to 11,
    // then 10. An id without an entity ends the search with nothing drawn. The id found here also
    // selects the extents below.
    while (entity && entity->GetTypeCode() >= kFirstGroupType)
        entity = --id > 0 ? document.GetEntity(id) : nullptr;
    CPoint3D low, high;
    if (!entity || !document.GetEntityExtents(id, &low, &high))
        return;
    const CPoint3D m = { (low.x + high.x) / 2, (low.y + high.y) / 2, 0.0 };
    // The first corner is repeated in the fifth slot so that five points draw a closed box.
    points[0] = points[4] = low;
    points[1] = { high.x, low.y, low.z };
    points[2] = high;
    points[3] = { low.x, high.y, low.z };

    const CPoint3D current = ViewPortOf(view).GetCurrentPoint();
    CPoint3D start;
    document.GetCommandPoint(&start, 0);
    const float ox = float(current.x - start.x), oy = float(current.y - start.y);
    // The shadow command ignores the 3D option and shows the plain offset.
    const int scaled
        = document.GetCurrentCommand() == kCommandShadow ? 0 : GetAppContext().Get3DEffectOption();
    const double length = std::hypot(double(ox), double(oy));
    const double unit = ViewPortOf(view).GetPageSetup().drawingUnit;
    // With a unit of 10 and an offset of length 40 the scale is 0.25; an offset shorter than the
    // unit keeps 1. The length test also keeps a zero offset out of the division.
    const double scale = scaled && length > 0.0 ? std::min(1.0, unit / length) : 1.0;
    CPoint3D near[5], far[5];
    for (int i = 0; i < 5; ++i) {
        near[i] = points[i];
        far[i] = OffsetPoint(points[i], m, ox, oy, scale);
    }
    DrawPolyline(dc, view, near, 5);
    DrawPolyline(dc, view, far, 5);
    // Four edges are enough, because the fifth point is the first one again.
    for (int i = 0; i < 4; ++i) {
        CPoint3D edge[2] = { points[i], far[i] };
        DrawPolyline(dc, view, edge, 2);
    }
}
