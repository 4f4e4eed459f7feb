/*
 * Draws the cursor-following preview for four mirroring commands and hands Move Point on to its
 * own routine. DrawMirrorBand picks the branch by command id. The Mirror and Flip branch works on
 * the document's entities themselves: each draw reloads their points from the command's saved
 * copies, mirrors them and leaves them mirrored, so those copies must exist first. The Pulse and
 * Film branch works on a flattened outline held in a local vector and leaves the entity alone.
 */
#include "view/move_feedback.h"

#include "commands/exec/exec_matrices.h"
#include "document/entity_walker.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "entities/group.h"
#include "geometry/mirror_axis.h"
#include "geometry/type_codes.h"
#include "render/move_point.h"
#include "render/polyline.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

constexpr BYTE kSelectedBit = 1;
constexpr double kHalfTurn = 3.1415926535898;
constexpr WORD kPulse = 10996;
constexpr WORD kFilm = 10997;

// The selected entities that the running command saved a copy of: only
// they can be turned and put back.
std::vector<CEntity*> SelectedWithCopies(CKrdDoc& document, CViewPort* view)
{
    // The undo copy is a condition here because DrawMirrorFeedback reloads every returned entity
    // from it.
    const auto taken = [&document](const CEntity* entity) {
        return (entity->GetMark() & kSelectedBit) && !entity->IsErased()
            && entity->GetTypeCode() != kUnlistedPolylineType && document.CommandUndoCopy(*entity);
    };
    std::vector<CEntity*> selected;
    if (document.CollectMarkedRootMembers(selected, false, true)) {
        std::erase_if(selected, [&](const CEntity* entity) { return !taken(entity); });
        // This path runs no walker, so the view transform is dropped by hand.
        if (view)
            CGroup::ForgetViewTransform();
        return selected;
    }
    CEntityWalker walk(
        &document, document.GetRootGroup(), FALSE, CKrdDoc::kWalkSkipClosedGroups, view);
    // The document hands out the entities while `walk` is in scope. They are gathered first and
    // altered by the caller afterwards, so the walk is over before any points change.
    while (CEntity* entity = document.NextWalkEntity())
        if (taken(entity))
            selected.push_back(entity);
    return selected;
}

// Mirroring reverses an elliptic arc's sense: its start and end change
// places so that it still covers the same part of its ellipse.
void SwapArcEnds(CEntity& arc)
{
    int count = std::max<int>(arc.GetPointCount(), 0);
    // Point 0 stays put and points 1 and 2 are the ends, so fewer than three leaves nothing to
    // swap. The test is repeated below because GetAllPoints may change the count.
    if (count < 3)
        return;
    std::vector<CPoint3D> points(static_cast<std::size_t>(count));
    arc.GetAllPoints(points.data(), &count);
    if (count < 3)
        return;
    std::swap(points[1], points[2]);
    arc.ReplacePoints(points.data(), count);
}

void DrawLine(CDC* dc, CViewPort* view, const CPoint3D& a, const CPoint3D& b)
{
    CPoint3D line[2] = { a, b };
    DrawPolyline(dc, view, line, 2);
}

} // namespace

void DrawMirrorFeedback(
    CDC* dc, CViewPort* view, CKrdDoc& document, WORD id, const CPoint3D* list, int count)
{
    if (!dc || !list || count < 1 || !IsMirrorFlipCommand(id))
        return;
    CEntity* first = document.GetFirstSelectedEntity();
    // Measured on the saved copy, since the live entity may still hold the mirrored points of the
    // last draw and the axis would then shift from one draw to the next. If the first selected
    // entity has no copy, nothing is drawn for the others either.
    const CEntity* copy = first ? document.CommandUndoCopy(*first) : nullptr;
    if (!copy)
        return;
    CPoint3D low, high;
    copy->GetExtents(low, high);
    const CPoint3D centre((low.x + high.x) / 2.0, (low.y + high.y) / 2.0, 0.0);
    const CPoint3D axis = MirrorAxisPoint(id, centre, list[count - 1]);
    // Half a turn about an axis lying in the drawing plane gives the mirror image in x and y. With
    // the centre at x = 10 and the cursor at x = 30, a vertical axis stands at 20 and the centre
    // lands on 30, under the cursor.
    const CMatrix4 mirror = MakeAxisRotation(axis, kHalfTurn, MirrorAxisOf(id));
    for (CEntity* entity : SelectedWithCopies(document, view)) {
        // Reloading comes before the transform so that successive draws don't add up. It also
        // brings back the arc's own point order, so the swap below is made once per draw.
        entity->CopyPointsFrom(entity->GetUndoCopyID());
        entity->TransformPoints(mirror, 0, 0);
        if (entity->GetTypeCode() == kEllipseArcType)
            SwapArcEnds(*entity);
        entity->DrawOutline(dc, view, 0);
    }
}

void DrawPulseFilmFeedback(
    CDC* dc, CViewPort* view, CKrdDoc& document, WORD id, const CPoint3D* list, int count)
{
    if (!dc || !list || count < 1 || (id != kPulse && id != kFilm))
        return;
    // Element 0 of the selection list is its length and the ids follow, so element 1 is read only
    // when the length is positive.
    const int firstID = document.LockSelectionList()[0] > 0 ? document.LockSelectionList()[1] : 0;
    const CEntity* entity = firstID > 0 ? document.GetEntity(firstID) : nullptr;
    // A cookie-cut group's outline is an entity of its own, which a band
    // must not add to the drawing: it shows nothing.
    if (!entity || entity->IsCookieCut() || !IsOutlineEntity(*entity))
        return;
    std::vector<CPoint3D> outline;
    int n = 0;
    GetFlatOutline(*entity, outline, &n, view);
    // The count indexes `outline` below, so it is held within the vector's size.
    n = std::clamp(n, 0, int(outline.size()));
    if (n < 1)
        return;
    CPoint3D low, high;
    entity->GetExtents(low, high);
    const CPoint3D& p = list[0];
    const bool pulse = id == kPulse;
    // Only one coordinate places the axis: x for Pulse's vertical one, y for Film's horizontal
    // one. The other is the middle of the object and has no effect on the image.
    const CPoint3D axis = pulse ? CPoint3D(p.x, (low.y + high.y) / 2.0, 0.0)
                                : CPoint3D((low.x + high.x) / 2.0, p.y, 0.0);
    const OutlineExtremes ends = FindOutlineExtremePoints(p, low, high, outline.data(), n);
    const int first = pulse ? ends.top : ends.left;
    const int second = pulse ? ends.bottom : ends.right;
    // Copied before the outline is mirrored in place; afterwards the same indexes give the images.
    // With Pulse's axis at x = 10, an extreme point (4, 7) is joined to (16, 7).
    const CPoint3D a = outline[std::size_t(first)], b = outline[std::size_t(second)];
    TransformPoints(MakeAxisRotation(axis, kHalfTurn, pulse ? 1 : 0), outline.data(), n);

    if (pulse)
        DrawLine(dc, view, CPoint3D(axis.x, high.y, 0.0), CPoint3D(axis.x, low.y, 0.0));
    else
        DrawLine(dc, view, CPoint3D(high.x, axis.y, 0.0), CPoint3D(low.x, axis.y, 0.0));
    DrawPolyline(dc, view, outline.data(), n);
    DrawLine(dc, view, a, outline[std::size_t(first)]);
    DrawLine(dc, view, b, outline[std::size_t(second)]);
}

// True means the command was recognised, not that something was drawn: the Mirror and Pulse
// routines may return early. Move Point without a device context or points gives false.
bool DrawMirrorBand(
    CDC* dc, CViewPort* view, CKrdDoc& document, WORD id, const CPoint3D* list, int count)
{
    if (IsMirrorFlipCommand(id))
        DrawMirrorFeedback(dc, view, document, id, list, count);
    else if (id == kPulse || id == kFilm)
        DrawPulseFilmFeedback(dc, view, document, id, list, count);
    else if (id == kCommandMovePoint && dc && list && count > 0)
        DrawMovePointFeedback(dc, view, document, list[count - 1]);
    else
        return false;
    return true;
}
