// CGroup on the screen: its region and the cookie cut drawn from it, its
// screen rectangle, invalidation and hit tests.
#include "entities/group.h"
#include "entities/view_update_batch.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "document/entity_walker.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "platform/dc.h"
#include "platform/gdi_objects.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// The line type that is never drawn as a frame.
constexpr signed char kInvisibleLineType = 99;
// What an empty union of member rectangles starts from.
constexpr CRect kNoRect { 30000, 30000, -30000, -30000 };

// Truncates toward zero and clamps to half the int range, so that right minus left of a fully
// clamped rectangle still fits: 1073741823 + 1073741824 is exactly INT_MAX.
int ToDeviceInt(double value)
{
    // std::clamp hands NaN back unchanged, and converting NaN to int is undefined.
    if (std::isnan(value))
        return 0;
    return int(std::clamp(value, double(INT_MIN / 2), double(INT_MAX / 2)));
}

void Include(CRect& rect, double x, double y)
{
    rect.left = std::min(rect.left, ToDeviceInt(x));
    rect.top = std::min(rect.top, ToDeviceInt(y));
    rect.right = std::max(rect.right, ToDeviceInt(x));
    rect.bottom = std::max(rect.bottom, ToDeviceInt(y));
}

// Takes plain minima and maxima with no test for emptiness, so kNoRect adds nothing to a rectangle
// that lies within plus or minus 30000.
void Unite(CRect& rect, const CRect& other)
{
    rect.left = std::min(rect.left, other.left);
    rect.top = std::min(rect.top, other.top);
    rect.right = std::max(rect.right, other.right);
    rect.bottom = std::max(rect.bottom, other.bottom);
}

// The rectangle two device corners span, whichever way the view turns them.
CRect SpannedRect(const CPoint3D& a, const CPoint3D& b)
{
    // Starting inverted lets the first corner set all four sides. Corners (10, 50) and (40, 20)
    // give left 10, top 20, right 40, bottom 50.
    CRect rect = kNoRect;
    Include(rect, a.x, a.y);
    Include(rect, b.x, b.y);
    return rect;
}

} // namespace

// Runs the document's walk to its end and returns the members in walk order, so that a caller can
// also go through them backwards, as HitTest does. Without a document the list is empty.
std::vector<CEntity*> CGroup::CollectMembers(BOOL includeErased, int flags) const
{
    std::vector<CEntity*> members;
    if (!m_pDocument)
        return members;
    CEntityWalker walk(m_pDocument, const_cast<CGroup*>(this), includeErased, flags, nullptr);
    while (CEntity* member = m_pDocument->NextWalkEntity())
        members.push_back(member);
    return members;
}

int CGroup::IsRegionCurrent(CViewPort* view)
{
    // DrawOutline sets this flag while it draws. The test comes before those for view and handle,
    // so 1 does not promise that a region exists.
    if (m_inProgress)
        return 1;
    if (!m_regionValid || !view || view != m_regionView || !m_region || !m_region->GetSafeHandle())
        return 0;
    return std::fabs(ViewPortOf(view).GetZoomFactor() - m_regionZoom) < 1e-6 ? 1 : 0;
}

// The returned region stays with the group. The cache is recorded only after the build, since
// IsRegionCurrent later compares view and zoom against that record.
CRgn* CGroup::BuildScreenRegion(CDC*, CViewPort* view)
{
    CRgn& region = EnsureRegion();
    BuildFillRegion(&region, view);
    RecordRegionCache(view);
    return &region;
}

int CGroup::BuildFillRegion(CRgn* region, CViewPort* view)
{
    if (!region)
        return 1;
    if (IsCookieCut()) {
        EnsureRegion().SetRectRgn(0, 0, 0, 0);
        region->SetRectRgn(0, 0, 0, 0);
        for (CEntity* member : CollectMembers(FALSE, CKrdDoc::kWalkSkipClosedGroups)) {
            // Walk order matters here: a cut-out adds its area and any other member takes its own
            // away. A cut-out spanning 0 to 100 followed by a member spanning 20 to 40 leaves a
            // hole; in the opposite order the cut-out would cover the hole again.
            if (const CRgn* part = member->MakeRegionCurrent(view); part && part->GetSafeHandle())
                region->CombineRgn(region, part,
                    member->GetFillKind() == CGroup::kCutOutFillKind ? RGN_OR : RGN_DIFF);
        }
        return 1;
    }
    // CombineRgn needs a destination with a handle. A region that already has one keeps its area,
    // and the members are added to it.
    if (!region->GetSafeHandle())
        region->SetRectRgn(0, 0, 0, 0);
    for (CEntity* member : CollectMembers(FALSE, 0)) {
        CRgn part;
        part.SetRectRgn(0, 0, 0, 0);
        member->BuildFillRegion(&part, view);
        region->CombineRgn(region, &part, RGN_OR);
    }
    return 1;
}

// Tests the region as last built, so call MakeRegionCurrent first, as HitTest does. With no region
// the answer is FALSE.
BOOL CGroup::RegionContainsPoint(int x, int y) const
{
    return m_region && m_region->PtInRegion(x, y);
}

int CGroup::HitTest(int x, int y)
{
    CViewPort* view = m_pDocument ? m_pDocument->GetActiveView() : nullptr;
    if (!view)
        return 0;
    // The rectangle from the extents rejects distant points before any region is built or member
    // asked. If GetScreenRect leaves kNoRect as it is, no point lies inside it.
    CRect rect = kNoRect;
    GetScreenRect(&rect, view, 1);
    if (!rect.PtInRect(CPoint(x, y)))
        return 0;
    if (IsCookieCut()) {
        MakeRegionCurrent(view);
        return RegionContainsPoint(x, y) ? 1 : 0;
    }
    const std::vector<CEntity*> members = CollectMembers(FALSE, CKrdDoc::kWalkSkipClosedGroups);
    // DrawMembers draws in walk order, so going backwards asks the member drawn last, and so on
    // top, first.
    for (auto it = members.rbegin(); it != members.rend(); ++it) {
        if ((*it)->HitTest(x, y))
            return 1;
    }
    return 0;
}

// The first nonzero code wins: the group's own handles, then 1 for a point inside a cookie cut's
// region, then the members' handles. A point outside the cut region still reaches the members.
int CGroup::HitTestHandles(const CPoint3D& devicePoint)
{
    if (!m_ownsMembers)
        return 0;
    if (const int code
        = HandleAtPoint(devicePoint, m_pDocument ? m_pDocument->GetActiveView() : nullptr))
        return code;
    if (IsCookieCut()) {
        const int x = ToDeviceInt(devicePoint.x);
        const int y = ToDeviceInt(devicePoint.y);
        const CRgn* region
            = MakeRegionCurrent(m_pDocument ? m_pDocument->GetActiveView() : nullptr);
        CRect box;
        if (region && region->GetRgnBox(&box) != ERROR && box.PtInRect(CPoint(x, y))
            && region->PtInRegion(x, y))
            return 1;
    }
    for (CEntity* member : CollectMembers(FALSE, CKrdDoc::kWalkSkipClosedGroups)) {
        if (const int code = member->HitTestHandles(devicePoint))
            return code;
    }
    return 0;
}

// Only widens the rectangle. The frame's corners, all at the minimum z, are turned in device space
// about the reference point, which travels as the fifth point to get the same mapping. The angle
// is negated: at a quarter turn c is 0 and s is -1, so a corner 10 to the right of the centre
// lands at -10 in y.
void CGroup::IncludeRotatedFrame(
    CRect& rect, const CPoint3D& minimum, const CPoint3D& maximum, CViewPort* view)
{
    CPoint3D corners[5] = { { minimum.x, minimum.y, minimum.z },
        { maximum.x, minimum.y, minimum.z }, { maximum.x, maximum.y, minimum.z },
        { minimum.x, maximum.y, minimum.z }, m_referencePoint };
    CPoint3D device[5];
    WorldToDevice(corners, device, 5, view);
    const CPoint3D& centre = device[4];
    const double c = std::cos(-m_angle);
    const double s = std::sin(-m_angle);
    for (int i = 0; i < 4; ++i) {
        const double dx = device[i].x - centre.x;
        const double dy = device[i].y - centre.y;
        Include(rect, std::floor(centre.x + dx * c - dy * s + 0.5),
            std::floor(centre.y + dx * s + dy * c + 0.5));
    }
}

// With compute set the rectangle comes from the stored extents; otherwise from the cut region's
// box or the members' rectangles. Where no view or region can be had, the caller's rectangle may
// stay untouched, so set it beforehand.
void CGroup::GetScreenRect(CRect* rect, CViewPort* view, int compute)
{
    if (!rect)
        return;
    CViewPort* mapping = view ? view : (m_pDocument ? m_pDocument->GetActiveView() : nullptr);
    if (compute) {
        if (!mapping)
            return;
        const CPoint3D box[2] = { m_extentsMin, m_extentsMax };
        CPoint3D corners[2];
        if (view)
            ViewPortOf(view).WorldToDeviceExact(box, corners, 2);
        else
            WorldToDeviceRounded(box, corners, 2, mapping);
        CRect result = SpannedRect(corners[0], corners[1]);
        // The margin also gives a flat box some area: a line at y 50 becomes 48 to 52, which
        // PtInRect can hit.
        result.InflateRect(2, 2);
        if (HasAngle())
            IncludeRotatedFrame(result, m_frameMin, m_frameMax, mapping);
        *rect = result;
        return;
    }
    if (IsCookieCut()) {
        const CRgn* region = MakeRegionCurrent(mapping);
        CRect box;
        if (region && region->GetRgnBox(&box) != ERROR) {
            box.InflateRect(2, 2);
            *rect = box;
        }
        return;
    }
    CRect result = kNoRect;
    CPoint3D frameMin(kNoExtents, kNoExtents, kNoExtents);
    CPoint3D frameMax(-kNoExtents, -kNoExtents, -kNoExtents);
    for (int id : m_memberIDs) {
        CEntity* member = FindOther(id);
        if (!member || member->IsErased())
            continue;
        // A member that leaves its rectangle untouched then adds nothing to the union.
        CRect part = kNoRect;
        member->GetScreenRect(&part, view, 1);
        Unite(result, part);
        CPoint3D minimum, maximum;
        member->GetFrameBox(minimum, maximum);
        ExtendBoxByPoint(frameMin, frameMax, minimum.x, minimum.y, minimum.z);
        ExtendBoxByPoint(frameMin, frameMax, maximum.x, maximum.y, maximum.z);
    }
    // If no member contributed, the result is still inverted and the frame box still holds its
    // starting values, which must not be rotated in.
    if (HasAngle() && mapping && result.left < result.right && result.top < result.bottom)
        IncludeRotatedFrame(result, frameMin, frameMax, mapping);
    *rect = result;
}

void CGroup::InvalidateInViews(const CPoint3D* box, int update)
{
    if (!m_pDocument)
        return;
    // Must be paired with the reset after the loop, so an early exit added in between has to clear
    // it too.
    m_pDocument->SetUpdatingViews(1);
    for (CViewPort* view : m_pDocument->GetViews()) {
        // The screen rectangle is in client coordinates already; the box's
        // corners come without the scroll position and get it taken off.
        CRect rect = kNoRect;
        GetScreenRect(&rect, view, 1);
        rect.InflateRect(6, 6);
        if (box) {
            CPoint3D corners[2];
            WorldToDeviceRounded(box, corners, 2, view);
            CRect boxRect = SpannedRect(corners[0], corners[1]);
            const CPoint scroll = ViewPortOf(view).GetScrollPosition();
            boxRect.OffsetRect(-scroll.x, -scroll.y);
            boxRect.InflateRect(6, 6);
            Unite(rect, boxRect);
        }
        // Grows each side by the longer dimension, after the box was united so that it is covered
        // too: 100 by 40 becomes 300 by 240.
        if (m_shadowStyle) {
            const int grow = std::max(rect.Width(), rect.Height());
            rect.InflateRect(grow, grow);
        }
        CDrawingRectGathering::InvalidateDrawingRect(m_pDocument, view, rect);
        if (update)
            CViewUpdateBatch::UpdateView(m_pDocument, view);
    }
    m_pDocument->SetUpdatingViews(0);
}

// Paints from back to front: shadow, plain fill, fill effect, frame. The group's fill kind and
// effect decide whether it is filled, while the plain fill and frame colours come from the cut-out
// member. Erasing repeats the same steps with the paper colour.
void CGroup::DrawCookieCut(CDC* dc, CViewPort* view, int erase)
{
    CEntity* cutOut = FindCookieCutMember();
    CRgn* region = cutOut ? MakeRegionCurrent(view) : nullptr;
    if (!dc || !region || !region->GetSafeHandle())
        return;
    if (m_shadowStyle)
        DrawShadow(dc, view, erase);
    const COLORREF paper = GetAppContext().GetPaperColor();
    if (m_fillKind != 0 && !HasFillEffect()) {
        COLORREF fill = cutOut->GetColor();
        if (cutOut->IsKindOf(RUNTIME_CLASS(CDrawEntity)))
            fill = static_cast<const CDrawEntity*>(cutOut)->GetFillColor(0);
        CBrush brush(erase ? paper : fill);
        dc->FillRgn(region, &brush);
    }
    if (HasFillEffect())
        DrawFill(dc, view, erase);
    // Drawn last so that the fill does not cover it. FrameRgn follows the region's whole border,
    // including the edges of holes.
    if (cutOut->GetLineType() != kInvisibleLineType) {
        CBrush frame(erase ? paper : cutOut->GetColor());
        dc->FrameRgn(region, &frame, 1, 1);
    }
}
