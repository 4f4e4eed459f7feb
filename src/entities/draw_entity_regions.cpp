// CDrawEntity on the screen: its cached device region, its screen rectangle,
// invalidation, hit tests and its outline as an image-map area.
#include "entities/draw_entity.h"
#include "entities/view_update_batch.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/draw_entity_scratch.h"
#include "entities/group.h"
#include "geometry/arc_definitions.h"
#include "geometry/arc_points.h"
#include "geometry/curved_shapes.h"
#include "geometry/entity_tessellation.h"
#include "geometry/point_arrays.h"
#include "geometry/sketch_geometry.h"
#include "geometry/spline_points.h"
#include "geometry/type_codes.h"
#include "platform/cstring.h"
#include "platform/dc.h"
#include "platform/gdi_objects.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr CRect kNoRect { 30000, 30000, -30000, -30000 };
// The Circle command, whose definition the clock's rim follows.
constexpr int kCircleCommand = 10200;
// The sun's rays come first, its disc in the 13 points after them.
constexpr int kSunRays = 32;
constexpr int kSunDisc = 13;
// The face's head is its first 13 points; a sketch's outline needs room.
constexpr int kFaceHead = 13;
constexpr std::size_t kSketchRoom = 5000;
// A line of at most this many points finds its screen rectangle on the stack.
constexpr int kFewPoints = 8;

int ToDeviceInt(double value)
{
    if (std::isnan(value))
        return 0;
    return int(std::clamp(value, double(INT_MIN / 2), double(INT_MAX / 2)));
}

void Include(CRect& rect, int x, int y)
{
    rect.left = std::min(rect.left, x);
    rect.top = std::min(rect.top, y);
    rect.right = std::max(rect.right, x);
    rect.bottom = std::max(rect.bottom, y);
}

// Unites like UnionRect, but an empty side leaves the other as it is.
void Unite(CRect& rect, const CRect& other)
{
    if (other.IsRectEmpty())
        return;
    if (rect.IsRectEmpty()) {
        rect = other;
        return;
    }
    Include(rect, other.left, other.top);
    Include(rect, other.right, other.bottom);
}

double ZoomOf(CViewPort* view)
{
    return view ? ViewPortOf(view).GetZoomFactor() : kNoView;
}

// The entity's points with room to spare for the tessellation, the room
// zeroed; `spare` false keeps no more room than a line's.
void CopyPointsInto(const CEntity& entity, std::vector<CPoint3D>& points, int* count,
    bool spare = true)
{
    const int stored = std::max<int>(entity.GetPointCount(), 0);
    spare = spare && entity.GetTypeCode() != kLineType;
    points.assign(std::size_t(stored) + (spare ? 1000 : 1), CPoint3D());
    entity.GetAllPoints(points.data(), count);
}

std::vector<CPoint3D> CopyPoints(const CEntity& entity, int* count)
{
    std::vector<CPoint3D> points;
    CopyPointsInto(entity, points, count);
    return points;
}

// The sun's disc: the 13 points after the rays, tessellated, at the front.
void SunDisc(std::vector<CPoint3D>& points, int* count, double zoom)
{
    if (*count < kSunRays + kSunDisc) {
        *count = 0;
        return;
    }
    std::vector<CPoint3D> disc(points.begin() + kSunRays, points.begin() + kSunRays + kSunDisc);
    int n = kSunDisc;
    GenerateBezierCurvePoints(zoom, disc, &n, kPiecewiseBezier);
    points.assign(disc.begin(), disc.begin() + n);
    *count = n;
}

// The clock's rim: the circle through its first three points.
void ClockRim(std::vector<CPoint3D>& points, int* count)
{
    *count = std::min(*count, 3);
    NormalizeEllipseDefinition(kCircleCommand, points, count);
    GenerateEllipsePoints(kEllipseType, points, count, 18);
}

// World points to client device points, unrounded: through the owner group
// when there is one, else through the view alone. `device` holds `count`.
void ToDeviceExact(
    CEntity& entity, const CPoint3D* world, int count, CViewPort* view, CPoint3D* device)
{
    if (count <= 0)
        return;
    if (CGroup* owner = entity.GetOwnerGroup())
        owner->WorldToDevice(world, device, count, view);
    else if (view)
        ViewPortOf(view).WorldToDeviceExact(world, device, count);
    else
        std::copy(world, world + count, device);
}

void ToDeviceExact(CEntity& entity, const CPoint3D* world, int count, CViewPort* view,
    std::vector<CPoint3D>& device)
{
    device.assign(std::size_t(std::max(count, 0)), CPoint3D());
    ToDeviceExact(entity, world, count, view, device.data());
}

// The same truncated to whole device units.
std::vector<POINT> ToDevice(CEntity& entity, const CPoint3D* world, int count, CViewPort* view)
{
    ScratchPoints scratch;
    std::vector<CPoint3D>& device = scratch.Get();
    ToDeviceExact(entity, world, count, view, device);
    std::vector<POINT> points(device.size());
    for (std::size_t i = 0; i < device.size(); ++i)
        points[i] = POINT { ToDeviceInt(device[i].x), ToDeviceInt(device[i].y) };
    return points;
}

// The region of a closed polyline; empty for fewer than three points.
void PolygonRegion(CRgn& region, const std::vector<POINT>& points)
{
    region.DeleteObject();
    if (points.size() < 3 || !region.CreatePolygonRgn(points.data(), int(points.size()), ALTERNATE))
        region.SetRectRgn(0, 0, 0, 0);
}

// Built regions are united into the target only, so a region built for a
// caller leaves the entity's cached one alone.
void Deliver(CRgn& built, CRgn* region)
{
    if (region)
        region->CombineRgn(region, &built, RGN_OR);
}

// The rectangle two device corners span, whichever way the view turns them.
CRect SpannedRect(const POINT& a, const POINT& b)
{
    CRect rect = kNoRect;
    Include(rect, a.x, a.y);
    Include(rect, b.x, b.y);
    return rect;
}

// The outline a shape's region follows, by type, over its points (a moon's
// already normalised), and whether it is a Bezier chain.
void ShapeOutline(
    CEntity& entity, CViewPort* view, std::vector<CPoint3D>& points, int* count, int* bezier)
{
    *bezier = 1;
    switch (entity.GetTypeCode()) {
    case kSketchType:
        points.resize(std::max<std::size_t>(points.size(), kSketchRoom));
        GenerateSmartSketchPoints(ZoomOf(view), points, count);
        *bezier = 0;
        break;
    case kMoonType:
        if (*count < 4 || !GenerateMoonPoints(points, count, 0))
            *count = 0;
        break;
    case kFaceType:
        *count = std::min(*count, kFaceHead);
        break;
    case kRoundBoxType:
        *count = *count >= 6 ? 6 : 0;
        if (*count && !GenerateRoundBoxPoints(points, count))
            *count = 0;
        *bezier = 0;
        break;
    case kClockType:
        if (!entity.IsInCookieCut()) {
            ClockRim(points, count);
            *bezier = 0;
        }
        break;
    default:
        break;
    }
}

} // namespace

int CDrawEntity::IsRegionCurrent(CViewPort* view)
{
    // FIXME: the entity the running command remembers also counts as current
    // once the document keeps its command state.
    if (m_inProgress)
        return 1;
    if (!m_regionValid || !view || view != m_regionView || !m_region || !m_region->GetSafeHandle())
        return 0;
    return std::fabs(ViewPortOf(view).GetZoomFactor() - m_regionZoom) < 1e-6 ? 1 : 0;
}

CRgn* CDrawEntity::BuildScreenRegion(CDC*, CViewPort* view)
{
    if (!IsClosed())
        return nullptr;
    CRgn& region = EnsureRegion();
    BuildFillRegion(&region, view);
    RecordRegionCache(view);
    return &region;
}

int CDrawEntity::AddCircleRegion(CRgn* region, CViewPort* view)
{
    if (m_pointCount != 7 || int(m_points.size()) < 7 || !region || !view)
        return 0;
    const double d5 = std::hypot(m_points[5].x - m_points[0].x, m_points[5].y - m_points[0].y);
    const double d6 = std::hypot(m_points[6].x - m_points[0].x, m_points[6].y - m_points[0].y);
    if (!(std::fabs(d6 - d5) < 0.0001 * d5))
        return 0;
    const CPoint3D world[2] = { m_points[0], m_points[5] };
    CPoint3D device[2];
    ViewPortOf(view).WorldToDeviceExact(world, device, 2);
    const double x = device[0].x;
    const double y = device[0].y;
    const double r = std::hypot(device[1].x - x, device[1].y - y);
    const auto within = [](double v) { return v > 1.0 && v < 1e8; };
    if (!within(std::fabs(x) + r) || !within(std::fabs(y) + r) || !(r > 2.0 && r < 1000.0))
        return 0;
    CRgn circle;
    circle.CreateEllipticRgn(
        int(x - r + 0.5), int(y - r + 0.5), int(x + r + 0.5) + 1, int(y + r + 0.5) + 1);
    region->CombineRgn(region, &circle, RGN_OR);
    return 1;
}

void CDrawEntity::BuildShapeRegion(CViewPort* view, CRgn* region)
{
    int count = 0;
    std::vector<CPoint3D> points = CopyPoints(*this, &count);
    if (m_typeCode == kMoonType && count >= 4)
        NormalizeMoonPoints(points, count);
    int bezier = 1;
    ShapeOutline(*this, view, points, &count, &bezier);
    // The shape drawing adds its outline to the cached region, so a region
    // built for a caller is made there and the cache put back afterwards.
    CRgn& cached = EnsureRegion();
    CRgn kept;
    const bool apart = region && region != &cached;
    const bool hadCache = apart && cached.GetSafeHandle();
    if (hadCache)
        kept.CopyRgn(&cached);
    cached.DeleteObject();
    cached.SetRectRgn(0, 0, 0, 0);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    DrawShapePoints(&dc, view, points.data(), count, bezier, 1);
    if (!apart)
        return;
    region->CombineRgn(region, &cached, RGN_OR);
    cached.DeleteObject();
    if (hadCache)
        cached.CopyRgn(&kept);
}

int CDrawEntity::BuildFillRegion(CRgn* region, CViewPort* view)
{
    if (!IsClosed() || !region)
        return 0;
    EnsureRegion();
    region->DeleteObject();
    region->SetRectRgn(0, 0, 0, 0);
    if (m_typeCode == kEllipseType && AddCircleRegion(region, view))
        return 1;
    if (m_typeCode == kSketchType || IsSketchShapeType(m_typeCode)) {
        BuildShapeRegion(view, region);
        return 1;
    }
    int count = 0;
    std::vector<CPoint3D> points = CopyPoints(*this, &count);
    switch (m_typeCode) {
    case kEllipseType:
    case kCurveType:
    case kEllipseArcType:
    case kBezierCurveType:
    case kCircleArcType:
    case kNewBezierType:
        TessellateEntity(m_typeCode, points, &count, ZoomOf(view));
        break;
    default:
        break;
    }
    CRgn built;
    PolygonRegion(built, ToDevice(*this, points.data(), count, view));
    Deliver(built, region);
    return region->GetSafeHandle() ? 1 : 0;
}

void CDrawEntity::GetArrowheadScreenRect(CRect* rect, CViewPort* view, int)
{
    if (!rect)
        return;
    CRect result(0, 0, 0, 0);
    for (int end : { 1, 0 }) {
        if ((end ? m_endArrowhead : m_startArrowhead) == kNoArrowhead)
            continue;
        std::vector<CPoint3D> world;
        const int count = GetArrowheadPoints(world, end, 1);
        const std::vector<POINT> device
            = ToDevice(*this, world.data(), std::min(count, int(world.size())), view);
        CRect box(0, 0, 0, 0);
        if (device.size() == 2) {
            box = SpannedRect(device[0], device[1]);
            box.InflateRect(2, 2);
        } else if (device.size() > 2) {
            CRgn head;
            PolygonRegion(head, device);
            head.GetRgnBox(&box);
        }
        Unite(result, box);
    }
    if (!result.IsRectEmpty())
        *rect = result;
}

namespace {

// The extents box on the device, grown by 2.
CRect ExtentsRect(CEntity& entity, CViewPort* view)
{
    CPoint3D minimum, maximum;
    entity.GetExtents(minimum, maximum);
    const CPoint3D corners[2] = { minimum, maximum };
    // Asked several times of every entity a change touches: the corners are
    // turned on the stack.
    CPoint3D device[2] = { CPoint3D(), CPoint3D() };
    ToDeviceExact(entity, corners, 2, view, device);
    CRect rect = SpannedRect(POINT { ToDeviceInt(device[0].x), ToDeviceInt(device[0].y) },
        POINT { ToDeviceInt(device[1].x), ToDeviceInt(device[1].y) });
    rect.InflateRect(2, 2);
    return rect;
}

// The tessellated outline's box on the device, grown by 2. A redraw asks
// this of every entity, so it works in borrowed buffers.
CRect OutlineRect(CEntity& entity, CViewPort* view)
{
    CRect rect = kNoRect;
    int count = 0;
    const BYTE type = entity.GetTypeCode();
    if (type == kLineType && entity.GetPointCount() <= kFewPoints) {
        // Most entities of a drawing are lines of two points: their outline
        // is their points, turned on the stack.
        CPoint3D world[kFewPoints];
        CPoint3D device[kFewPoints];
        entity.GetAllPoints(world, &count);
        ToDeviceExact(entity, world, count, view, device);
        for (int i = 0; i < count; ++i)
            Include(rect, ToDeviceInt(device[i].x), ToDeviceInt(device[i].y));
        rect.InflateRect(2, 2);
        return rect;
    }
    ScratchPoints outline;
    std::vector<CPoint3D>& points = outline.Get();
    // Only the tessellation below needs room past the stored points.
    CopyPointsInto(entity, points, &count, !TessellationKeepsPoints(type));
    if (type == kPointMarkType || (type >= kFirstDimensionType && type <= kLastDimensionType)) {
        // Their extents already hold what they draw.
        CPoint3D minimum, maximum;
        entity.GetExtents(minimum, maximum);
        points.assign({ minimum, maximum });
        count = 2;
    } else if (type == kNewBezierType && count > 0) {
        const std::vector<CPoint3D> controls(points.begin(), points.begin() + count);
        TessellateEntity(type, points, &count, ZoomOf(view));
        if (GetAppContext().GetPointSelectMode()) {
            points.resize(std::size_t(count));
            points.insert(points.end(), controls.begin(), controls.end());
            count = int(points.size());
        }
    } else if (count > 0) {
        TessellateEntity(type, points, &count, ZoomOf(view));
    }
    ScratchPoints onDevice;
    std::vector<CPoint3D>& device = onDevice.Get();
    ToDeviceExact(entity, points.data(), count, view, device);
    for (const CPoint3D& p : device)
        Include(rect, ToDeviceInt(p.x), ToDeviceInt(p.y));
    rect.InflateRect(2, 2);
    return rect;
}

} // namespace

void CDrawEntity::GetScreenRect(CRect* rect, CViewPort* view, int extents)
{
    if (!rect)
        return;
    if (!extents && IsClosed()) {
        ComputeScreenRect(rect, view, 0);
        return;
    }
    CRect result = extents ? ExtentsRect(*this, view) : OutlineRect(*this, view);
    if (HasArrowheads()) {
        // The heads are added to the line's rectangle, never put in its place.
        CRect heads = result;
        GetArrowheadScreenRect(&heads, view, extents);
        Unite(result, heads);
    }
    if (!extents && m_shadowStyle && view)
        MakeRegionCurrent(view);
    FinishScreenRect(result, view);
    *rect = result;
}

void CDrawEntity::ComputeScreenRect(CRect* rect, CViewPort* view, int extents)
{
    if (!rect)
        return;
    if (!extents && view && !IsRegionCurrent(view))
        BuildScreenRegion(nullptr, view);
    CRect result;
    if (view && IsRegionCurrent(view) && m_region->GetRgnBox(&result) != ERROR) {
        result.InflateRect(2, 2);
    } else if (extents) {
        *rect = ExtentsRect(*this, view);
        IncludeShadowRect(*rect, view);
        return;
    } else {
        result = OutlineRect(*this, view);
    }
    FinishScreenRect(result, view);
    *rect = result;
}

void CDrawEntity::FinishScreenRect(CRect& rect, CViewPort* view)
{
    if (HasAngle()) {
        CPoint3D corners[5] = { m_frameMin, { m_frameMax.x, m_frameMin.y, 0.0 }, m_frameMax,
            { m_frameMin.x, m_frameMax.y, 0.0 }, m_referencePoint };
        const std::vector<POINT> device = ToDevice(*this, corners, 5, view);
        for (int i = 0; i < 5; ++i)
            corners[i] = CPoint3D(device[std::size_t(i)].x, device[std::size_t(i)].y, 0.0);
        RotatePointsXY(corners, 4, -m_angle, corners[4]);
        for (int i = 0; i < 4; ++i)
            Include(rect, ToDeviceInt(corners[i].x), ToDeviceInt(corners[i].y));
    }
    IncludeShadowRect(rect, view);
}

void CDrawEntity::IncludeShadowRect(CRect& rect, CViewPort* view)
{
    if (!m_shadowStyle || !view)
        return;
    CRect shadow(0, 0, 0, 0);
    RenderShadow(nullptr, view, 0, &shadow);
    Unite(rect, shadow);
}

void CDrawEntity::InvalidateInViews(const CPoint3D* box, int update)
{
    if (!m_pDocument)
        return;
    // Whatever changed how the entity looks may have changed where it is.
    NoteExtentsChanged();
    m_pDocument->SetUpdatingViews(1);
    for (CViewPort* view : m_pDocument->GetViews()) {
        // Both rectangles are client coordinates already: the conversion has
        // taken the scroll position off.
        CRect rect = kNoRect;
        GetScreenRect(&rect, view, 1);
        rect.InflateRect(6, 6);
        if (box) {
            const std::vector<POINT> corners = ToDevice(*this, box, 2, view);
            CRect boxRect = SpannedRect(corners[0], corners[1]);
            boxRect.InflateRect(6, 6);
            Unite(rect, boxRect);
        }
        if (Get3DEffect() != 0) {
            // The extents leave a 3-D effect out (a Text Art object's effect
            // is pushed from their middle): its far copy lies where the
            // effect's offset moves the entity, shrunk toward it at most.
            const CPoint3D ends[2]
                = { CPoint3D(0, 0, 0), CPoint3D(Get3DEffectOffsetX(), Get3DEffectOffsetY(), 0) };
            const std::vector<POINT> offset = ToDevice(*this, ends, 2, view);
            CRect moved = rect;
            moved.OffsetRect(offset[1].x - offset[0].x, offset[1].y - offset[0].y);
            Unite(rect, moved);
        }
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

void CDrawEntity::EraseFromViews()
{
    BeforeWalkedChange();
    m_erased = TRUE;
    InvalidateInViews(nullptr, 1);
    m_erased = FALSE;
}

int CDrawEntity::HitTest(int x, int y)
{
    const CRuntimeClass* item = DrawItemEntityClass();
    if (item && IsKindOf(item))
        return CEntity::HitTest(x, y);
    CViewPort* view = m_pDocument ? m_pDocument->GetActiveView() : nullptr;
    if (view) {
        CRect rect = kNoRect;
        GetScreenRect(&rect, view, 1);
        if (!rect.PtInRect(CPoint(x, y)))
            return 0;
    }
    CPoint3D point(x, y, 0.0);
    if (IsClosed() && m_fillKind != 0) {
        const CRgn* region = MakeRegionCurrent(view);
        if (region && region->PtInRegion(x, y))
            return 1;
        return IsWideLine(view) ? HitTestWideLine(point, view) : 0;
    }
    const double zoom = view ? ViewPortOf(view).GetZoomFactor() : 1.0;
    const double tolerance = zoom > 0.0 ? 8.0 / zoom : 8.0;
    double distance = -1.0;
    HitTestDistance(view, point, &distance, tolerance);
    return distance >= 0.0 && distance < tolerance ? 1 : 0;
}

int CDrawEntity::HitTestHandles(const CPoint3D& devicePoint)
{
    if (const int code = HitTestControlPoints(devicePoint))
        return code;
    return CEntity::HitTestHandles(devicePoint);
}

void CDrawEntity::WriteImageMapArea(CStdioFile* file, int xOrigin, int yOrigin, CViewPort* view)
{
    const CString link = GetHyperlinkTarget();
    if (!file || link.IsEmpty())
        return;
    int count = 0;
    std::vector<CPoint3D> points = CopyPoints(*this, &count);
    switch (m_typeCode) {
    case kEllipseType:
    case kCurveType:
    case kEllipseArcType:
    case kSketchType:
    case kBezierCurveType:
    case kCircleArcType:
    case kMoonType:
    case kCloudType:
    case kHeartType:
    case kFaceType:
    case kNewBezierType:
        TessellateEntity(m_typeCode, points, &count, ZoomOf(view));
        break;
    case kSunType:
        SunDisc(points, &count, ZoomOf(view));
        break;
    default:
        break;
    }
    // The last point closes the outline and is left out.
    if (count < 2)
        return;
    const std::vector<POINT> device = ToDevice(*this, points.data(), count, view);
    CString coords;
    for (int i = 0; i + 1 < count; ++i) {
        CString pair;
        pair.Format(i + 2 < count ? " %d, %d, " : " %d, %d",
            int(device[std::size_t(i)].x - xOrigin), int(device[std::size_t(i)].y - yOrigin));
        coords += pair;
    }
    WriteImageMapLine(file, "poly", coords, link);
}
