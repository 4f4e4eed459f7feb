// Entity picking: the candidate of the document's search expanded into the
// polyline that is drawn, the nearest segment and point on it, the kind
// filter, the tolerance and the fallback to a point inside a filled shape.
#include "view/entity_pick.h"

#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/entity.h"
#include "entities/smart_line_entity.h"
#include "geometry/arc_points.h"
#include "geometry/curved_shapes.h"
#include "geometry/line_intersection.h"
#include "geometry/point_arrays.h"
#include "geometry/sketch_geometry.h"
#include "geometry/spline_points.h"
#include "geometry/type_codes.h"
#include "geometry/vector_math.h"
#include "render/dimension_previews.h"
#include "render/render_view.h"
#include "render/selection_handles.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

constexpr double kDefaultPickPixels = 3.0;
constexpr int kArcSteps = 18;
constexpr int kCurveBudget = 200;
constexpr int kMaxCurvePiece = 48;
constexpr double kEdgeTolerancePixels = 0.05;
// Below this many points an open polygon is closed before the inside test.
constexpr int kCloseBelow = 200;

// The kinds the document's search considers unless the caller names its own.
const char kPickableKinds[] = { 1, 3, 4, 16, 24, 31, 70, 90, 26, 11, 12, 75, 74, 77, 80, 76, 81, 79,
    78, 22, 2, 7, 5, 43, 17, 91, 92, 32, 93, 38, 37, 34, 36, 35, 39, 8, 27, 0 };
// Filled kinds a pick may fall back to: hatch, bitmap, symbol.
const char kInsideKinds[] = { 17, 90, 26, 0 };

constexpr int kTextKind = 3;
constexpr int kCurveKind = 4;
constexpr int kHatchKind = 17;
constexpr int kBitmapKind = 90;
constexpr int kSymbolKind = 26;
constexpr int kWholeKind = 32;
constexpr int kFaceKind = 37;
constexpr int kSunKind = 38;
constexpr int kFirstDimensionKind = 74;
constexpr int kLastDimensionKind = 81;
// The flags the document's search and the per-entity test read.
constexpr int kPassedFlags = kPickSkipMarked | kPickSelectedOnly | kPickSegmentEnds
    | kPickSkipListed | kPickEditableOnly | kPickCurveSpans;

// A zoom of zero or less is read as 1, so callers can divide pixel distances by the result.
double ZoomOf(CViewPort* view)
{
    const double zoom = ViewPortOf(view).GetZoomFactor();
    return zoom > 0.0 ? zoom : 1.0;
}

// The port's own document comes first and the view's is the fallback. Callers still test the
// result for null.
CKrdDoc* DocumentOf(CViewPort* view)
{
    CKrdDoc* doc = ViewPortOf(view).GetDocument();
    return doc ? doc : ViewDocument(view);
}

// Distance in the drawing plane: z is ignored, so points that differ only in z count as the same
// place.
double Planar(const CPoint3D& a, const CPoint3D& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

bool Listed(const PickList* list, int key, int segment)
{
    if (!list)
        return false;
    return std::any_of(list->begin(), list->end(),
        [&](const PickPair& pair) { return pair.id == key && pair.segment == segment; });
}

// With kPickKindString the caller's string is the whole filter and the single kind flags are
// ignored; a null string becomes empty. Otherwise each kind flag appends its codes. With no such
// flag the string stays empty, which PickEntity takes as no restriction on the final kind.
std::string KindString(int flags, const char* kinds)
{
    if (flags & kPickKindString)
        return kinds ? std::string(kinds) : std::string();
    std::string codes;
    if (flags & kPickLines)
        codes += '\x01';
    if (flags & kPickArrows)
        codes += '\x18';
    if (flags & kPickCurves)
        codes += "\x04\x0B\x0C\x5B";
    if (flags & kPickCircles)
        codes += '\x10';
    if (flags & (kPickPlanes | kPickClearExtra))
        codes += '\x1F';
    return codes;
}

bool KindListed(const std::string& codes, int kind)
{
    // Every kind above 100 is looked up under the single code '+', so one character in the filter
    // admits them all. A kind of zero or less never matches.
    const int code = kind > 100 ? '+' : kind;
    return code > 0 && code < 256 && codes.find(char(code)) != std::string::npos;
}

// The four corners of the entity's extents and the first again.
void BoxOutline(const CEntity& entity, std::vector<CPoint3D>& points, int* count)
{
    CPoint3D low;
    CPoint3D high;
    entity.GetExtents(low, high);
    // All corners take the low z, so the box is flat even when the extents have depth.
    points.assign(5, CPoint3D());
    points[0] = CPoint3D(low.x, low.y, low.z);
    points[1] = CPoint3D(high.x, low.y, low.z);
    points[2] = CPoint3D(high.x, high.y, low.z);
    points[3] = CPoint3D(low.x, high.y, low.z);
    points[4] = points[0];
    *count = 5;
}

// The four corners of a text box or picture as its box handles stand (the
// first again closes it); the extents' corners while it has too few points
// to span a box.
void BoxCornerOutline(
    const CKrdDoc* doc, const CEntity& entity, std::vector<CPoint3D>& points, int* count)
{
    // A picture needs three stored points to span its box and a text four. With fewer, the handles
    // are not asked for.
    const int needed = entity.GetTypeCode() == kBitmapKind ? 3 : 4;
    if (!doc || entity.GetPointCount() < needed) {
        BoxOutline(entity, points, count);
        return;
    }
    CPoint3D handles[8];
    GetBoxHandlePoints(*doc, entity.GetID(), handles);
    // Of the eight handles only the first four, the corners, form the outline.
    points.assign(handles, handles + 4);
    points.push_back(handles[0]);
    *count = 5;
}

void OwnPoints(const CEntity& entity, std::vector<CPoint3D>& points, int* count)
{
    const int stored = std::max<int>(entity.GetPointCount(), 0);
    // The eight spare entries leave room for generators that write through a raw pointer. The
    // vector is therefore longer than the outline, and only the count tells how many points are
    // valid.
    points.assign(std::size_t(stored) + 8, CPoint3D());
    int got = 0;
    if (stored > 0)
        entity.GetAllPoints(points.data(), &got);
    *count = std::clamp(got, 0, stored);
}

// Points dropped from the end, never below none.
void DropLast(int* count, int n)
{
    *count = std::max(*count - n, 0);
}

// The drawn outline of the entity by its kind. `forHit` takes the per-entity
// test's extra kinds. Returns the kind measuring goes on with.
int ExpandOutline(CViewPort* view, CKrdDoc* doc, CEntity& entity, int kind, bool forHit,
    std::vector<CPoint3D>& points, int* count)
{
    const double zoom = ZoomOf(view);
    // Text and pictures are measured by their box alone, so they return before their stored points
    // are read.
    if (kind == kTextKind || kind == kBitmapKind) {
        BoxCornerOutline(doc, entity, points, count);
        return kind;
    }
    OwnPoints(entity, points, count);
    if (kind >= kFirstDimensionKind && kind <= kLastDimensionKind) {
        // The dimension's lines and arcs, its text box last.
        const auto* stored = dynamic_cast<const CDrawEntity*>(&entity);
        DimensionOutline(
            doc, view, kind, stored ? stored->GetText().GetString() : "", points, count);
        return kind;
    }
    switch (kind) {
    case 2:
    case 5:
    case 7:
        GenerateEllipsePoints(kind, points, count, kArcSteps);
        break;
    case kCurveKind: {
        int resume = 0;
        GenerateCurvePoints(points, count, &resume, kCurveBudget);
        break;
    }
    case 11:
        GenerateBezierPoints(zoom, points, count);
        break;
    case 12:
        GenerateBezierCurvePoints(zoom, points, count, kSmoothBezierChain);
        break;
    case 16:
        GenerateCircleArcPoints(points, count, kArcSteps);
        break;
    case 22:
        // Only the first three points define this arc. Further stored points are cut off before
        // the generator sees them, and with fewer than three the points stay as stored.
        if (*count >= 3) {
            *count = 3;
            GenerateCircleArcPoints(points, count, kArcSteps);
        }
        break;
    case kSymbolKind:
        if (*count >= 3) {
            points.resize(std::max<std::size_t>(points.size(), 8));
            GenerateRectanglePoints(points.data(), count);
        }
        break;
    case kTextArtType:
        if (doc)
            doc->GetGroupOutlinePath(entity.GetID(), points, count);
        break;
    case 9:
    case 10:
    case 24:
    case 70:
        // The last two stored points are not part of the measured line: 6 stored points leave 4,
        // and 1 leaves none.
        DropLast(count, 2);
        break;
    case kHatchKind:
        DropLast(count, 1);
        break;
    default:
        break;
    }
    // The kinds below are expanded only for HitTestEntity. For a pick they stay as their stored
    // points, except kind 91, which ExpandForPick handles itself.
    if (!forHit)
        return kind;
    switch (kind) {
    case 8:
        GenerateSmartSketchPoints(zoom, points, count);
        break;
    case 34:
        GenerateMoonPoints(points, count, 1);
        break;
    case 35:
    case 36:
    case 91:
        GenerateBezierCurvePoints(zoom, points, count, kPiecewiseBezier);
        break;
    case kFaceKind:
    case kSunKind:
        GenerateFaceSunOutline(kind, points, count, view);
        // Measuring goes on as kind 1, so the caller treats the finished outline as a plain
        // polyline.
        return 1;
    default:
        break;
    }
    return kind;
}

// The pick's expansion differs from the per-entity test's only in the
// closed Bezier chain of kind 91.
int ExpandForPick(CViewPort* view, CKrdDoc* doc, CEntity& entity, int kind,
    std::vector<CPoint3D>& points, int* count)
{
    const int measured = ExpandOutline(view, doc, entity, kind, false, points, count);
    // The first call leaves kind 91 unexpanded because forHit is false, so the chain is generated
    // once, here.
    if (kind == 91)
        GenerateBezierCurvePoints(ZoomOf(view), points, count, kPiecewiseBezier);
    return measured;
}

// A curve measured by the spans between its defining points: the segment
// reported is the span's.
int NearestCurveSpan(CViewPort* view, const std::vector<CPoint3D>& points, int count, int defining,
    const CPoint3D& from, CPoint3D* out, double* best, int ends, const PickList* list, int key)
{
    if (defining < 2 || count <= 0)
        return -1;
    // The generated points are shared evenly among the spans. With 80 points and 5 defining points
    // there are 4 spans of 20, starting at 0, 20, 40 and 60. The clamp keeps a piece between 1 and
    // 48 points.
    const int n = std::clamp(count / (defining - 1), 1, kMaxCurvePiece);
    int hit = -1;
    for (int i = 0; i <= defining - 2; ++i) {
        const int start = i * n;
        // When there are fewer points than spans, the later spans have nothing left and the loop
        // ends.
        const int length = std::min(n, count - start);
        if (length <= 0)
            break;
        // All spans share one best distance, so a later span replaces the hit only when it is
        // nearer, and the index left at the end belongs to the nearest span.
        if (NearestPolylineSegment(
                view, points.data() + start, length, from, out, best, ends, list, key)
            >= 0)
            hit = i;
    }
    return hit;
}

} // namespace

PickList ReadPickList(CKrdDoc& doc)
{
    PickList list;
    // The pairs start at index 1 of the block: pair 0 is read from entries 1 and 2, pair 1 from
    // entries 3 and 4. The copy is finished before the block is unlocked, so the list returned
    // does not depend on the lock.
    const int* block = doc.LockPickFilter();
    const int count = doc.GetPickFilterCount();
    for (int i = 0; i < count; ++i)
        list.push_back({ block[1 + 2 * i], block[2 + 2 * i] });
    doc.UnlockPickFilter();
    return list;
}

int NearestPolylineSegment(CViewPort* view, const CPoint3D* points, int count, CPoint3D point,
    CPoint3D* out, double* best, int ends, const PickList* list, int key)
{
    (void)view;
    if (!points || count <= 0)
        return -1;
    int result = -1;
    const double start = Planar(points[0], point);
    // The first point is tried on its own as segment 0, so an outline of a single point can still
    // be hit. A negative best means that nothing has been measured yet, and the first distance is
    // then taken whatever it is.
    if ((start < *best || *best < 0.0) && !Listed(list, key, 0)) {
        *best = start;
        result = 0;
        out[0] = points[0];
    }
    // A distance of exactly zero cannot be improved, so the walk stops there.
    for (int i = 1; i < count && *best != 0.0; ++i) {
        const CPoint3D& a = points[i - 1];
        const CPoint3D& b = points[i];
        // Coincident points span no line to drop a perpendicular on.
        if (a.x == b.x && a.y == b.y)
            continue;
        double fx = 0.0;
        double fy = 0.0;
        const int where = PerpendicularFoot(a.x, a.y, b.x, b.y, point.x, point.y, &fx, &fy);
        double d = 0.0;
        CPoint3D nearest;
        // With a foot on the segment, the distance is measured to it. For the segment (0,0) to
        // (10,0) and the point (4,3), the first point gives 5, then the foot (4,0) gives 3, and
        // segment 0 is reported with that foot.
        if (where != 0) {
            d = std::hypot(point.x - fx, point.y - fy);
            nearest = CPoint3D(fx, fy, 0.0);
        } else {
            // With no foot, the nearer end decides. When no segment has been skipped, a was
            // already covered as the first point or the previous segment's end, and the strict
            // comparison below refuses an equal distance. An improvement here therefore comes from
            // b.
            d = std::min(Planar(point, a), Planar(point, b));
            nearest = b;
        }
        // The comparison is strict, so of two segments equally near the earlier one is kept. A
        // listed segment leaves best untouched and cannot hide a farther one.
        if ((d < *best || *best < 0.0) && !Listed(list, key, i - 1)) {
            *best = d;
            result = i - 1;
            out[0] = nearest;
        }
    }
    // The ends are written only after an improvement, and then the caller's buffer must hold three
    // points. The second index is limited for an outline of one point, where both ends are that
    // point.
    if (ends && result >= 0) {
        out[1] = points[result];
        out[2] = points[std::min(result + 1, count - 1)];
    }
    return result;
}

int IsPointInsidePolygon(CViewPort* view, const CPoint3D* points, int count, double x, double y)
{
    if (!points || count < 2)
        return 0;
    std::vector<CPoint3D> ring(points, points + count);
    // The ring is a copy, so closing it leaves the caller's points alone. From 200 points on, the
    // polygon is used as it is given.
    if (count < kCloseBelow && (ring.back().x != ring.front().x || ring.back().y != ring.front().y))
        ring.push_back(ring.front());
    // The margin is in pixels on screen, so it shrinks in world units as the zoom grows: at zoom 2
    // it is 0.025.
    const double edge = kEdgeTolerancePixels / ZoomOf(view);
    int crossings = 0;
    for (std::size_t i = 1; i < ring.size(); ++i) {
        const CPoint3D& a = ring[i - 1];
        const CPoint3D& b = ring[i];
        // An edge counts only when its ends lie on different sides of x. This passes over vertical
        // edges, which would divide by zero below, and counts a corner shared by two edges once
        // when the outline crosses x there.
        if ((a.x > x) == (b.x > x))
            continue;
        const double yAt = a.y + (x - a.x) * (b.y - a.y) / (b.x - a.x);
        if (std::fabs(yAt - y) < edge)
            return 0;
        // Only edges above the point count. In a square from (0,0) to (10,10), the point (4,3) has
        // the bottom edge at 0 and the top at 10, giving one crossing; an odd number means inside.
        if (yAt > y)
            ++crossings;
    }
    return crossings % 2;
}

void GenerateFaceSunOutline(int kind, std::vector<CPoint3D>& points, int* count, CViewPort* view)
{
    const double zoom = ZoomOf(view);
    constexpr int kGroup = 13;
    if (kind == kFaceKind) {
        // Three full groups and at least one more point are needed, 40 in all. With fewer, the
        // points are left unchanged.
        if (*count < 3 * kGroup + 1)
            return;
        std::vector<CPoint3D> outline;
        for (int g = 0; g < 4; ++g) {
            const int first = g * kGroup;
            // The fourth group takes everything after the first 39 points: with 52 stored points
            // it has 13, with 45 it has 6.
            const int n = g < 3 ? kGroup : *count - 3 * kGroup;
            std::vector<CPoint3D> part(points.begin() + first, points.begin() + first + n);
            int partCount = n;
            GenerateBezierCurvePoints(zoom, part, &partCount, kPiecewiseBezier);
            part.resize(std::size_t(std::max(partCount, 0)));
            // Only the fourth part is closed explicitly, by repeating its first generated point.
            if (g == 3 && !part.empty())
                part.push_back(part.front());
            outline.insert(outline.end(), part.begin(), part.end());
        }
        points = outline;
        *count = int(outline.size());
    } else if (kind == kSunKind) {
        constexpr int kRays = 32;
        if (*count < kRays + kGroup)
            return;
        // The disc's 13 points follow the 32 ray points and must be copied out before the resize
        // cuts them off. Stored points beyond the 45th are not kept.
        std::vector<CPoint3D> disc(points.begin() + kRays, points.begin() + kRays + kGroup);
        int discCount = kGroup;
        GenerateBezierCurvePoints(zoom, disc, &discCount, kPiecewiseBezier);
        disc.resize(std::size_t(std::max(discCount, 0)));
        points.resize(kRays);
        points.insert(points.end(), disc.begin(), disc.end());
        *count = int(points.size());
    }
}

int HitTestEntity(CViewPort* view, CEntity& entity, int flags, CPoint3D* point, double* best,
    double tolerance, int* segment, int* extra, const PickList* list)
{
    (void)tolerance;
    if (!entity.IsOnEditableLayer())
        return 0;
    int kind = entity.GetTypeCode();
    // A grouped entity is measured as its base kind; the offset is taken off before the outline is
    // chosen.
    if (kind > kGroupedTypeOffset)
        kind -= kGroupedTypeOffset;
    std::vector<CPoint3D> points;
    int count = 0;
    if (kind == kDrawItemType)
        BoxOutline(entity, points, &count);
    else
        kind = ExpandOutline(view, DocumentOf(view), entity, kind, true, points, &count);
    count = std::clamp(count, 0, int(points.size()));
    const int ends = flags & kPickSegmentEnds;
    // Results go to a local buffer, so the caller's point changes only on a hit. Its second and
    // third entries are touched only with kPickSegmentEnds, since otherwise the caller may have
    // passed a single point.
    CPoint3D out[3] = { point[0], ends ? point[1] : CPoint3D(), ends ? point[2] : CPoint3D() };
    int hit = -1;
    if (kind == kTextArtType || kind == kDrawItemType) {
        const bool inside = IsPointInsidePolygon(view, points.data(), count, point->x, point->y);
        if (inside && kind == kTextArtType) {
            // Inside the text's outline: as near as can be, so that the
            // search takes it.
            *best = 0.0;
        } else if (!inside && kind == kTextArtType && count > 0) {
            // Outside: measured to the outline (its paths among its
            // edges), closed; the point stays, the object is hit whole.
            std::vector<CPoint3D> ring(points.begin(), points.begin() + count);
            ring.push_back(ring.front());
            // The distance to the outline starts fresh and is compared with the caller's best
            // afterwards. The nearest point found is discarded because the object is hit as a
            // whole.
            double d = -1.0;
            CPoint3D near[3];
            if (NearestPolylineSegment(
                    view, ring.data(), int(ring.size()), *point, near, &d, 0, list, entity.GetID())
                    >= 0
                && (d < *best || *best < 0.0))
                *best = d;
        }
        if (inside) {
            if (segment)
                *segment = -1;
            if (extra && (flags & kPickClearExtra))
                *extra = 0;
        }
        // The result 1 says that the entity was measured, not that it was hit; the caller learns
        // of a hit from best.
        return 1;
    }
    if ((flags & kPickCurveSpans) && kind == kCurveKind)
        hit = NearestCurveSpan(view, points, count, entity.GetPointCount(), *point, out, best, ends,
            list, entity.GetID());
    else
        hit = NearestPolylineSegment(
            view, points.data(), count, *point, out, best, ends, list, entity.GetID());
    if (hit >= 0) {
        point[0] = out[0];
        if (ends) {
            point[1] = out[1];
            point[2] = out[2];
        }
    }
    if (segment)
        *segment = hit;
    if (extra && hit >= 0 && (flags & kPickClearExtra))
        *extra = 0;
    return 1;
}

int PickInsideEntity(
    CViewPort* view, CPoint3D* point, int* segment, int* extra, int flags, const char* kinds)
{
    (void)extra;
    CKrdDoc* doc = DocumentOf(view);
    if (!doc || doc->GetNextEntityID() == 0)
        return -1;
    CEntity* entity
        = doc->FindNearestInGroupFiltered(3, nullptr, *point, 0.0, flags, kinds, nullptr, -1);
    if (!entity)
        return -1;
    // The candidate is recorded before the inside test, so it stays the last picked entity even
    // when this routine returns -1.
    doc->SetLastPickedEntity(entity->GetID());
    int kind = entity->GetTypeCode();
    std::vector<CPoint3D> points;
    int count = 0;
    if (kind == kTextKind || kind == kBitmapKind) {
        BoxOutline(*entity, points, &count);
    } else {
        OwnPoints(*entity, points, &count);
        if (kind == kHatchKind)
            DropLast(&count, 1);
        else if (kind == kSymbolKind && count >= 3)
            GenerateRectanglePoints(points.data(), &count);
    }
    count = std::clamp(count, 0, int(points.size()));
    if (!IsPointInsidePolygon(view, points.data(), count, point->x, point->y))
        return -1;
    double best = -1.0;
    // The search point is copied because the call below writes the outline point into the same
    // variable.
    const CPoint3D from = *point;
    const int hit
        = NearestPolylineSegment(view, points.data(), count, from, point, &best, 0, nullptr, 0);
    if (segment)
        *segment = hit;
    // A null or empty kind string accepts every kind.
    const bool passes = !kinds || !*kinds || std::strchr(kinds, kind) != nullptr;
    return hit >= 0 && passes ? entity->GetID() : -1;
}

int NearestEntityKeyPoint(CViewPort* view, CEntity& entity, CPoint3D* point, double* best)
{
    std::vector<CPoint3D> points;
    int count = 0;
    const int kind = entity.GetTypeCode();
    if (kind == kTextKind || kind == kBitmapKind) {
        BoxOutline(entity, points, &count);
        // Corners, then the middles of the sides.
        for (int i = 0; i < 4; ++i) {
            const CPoint3D& a = points[std::size_t(i)];
            const CPoint3D& b = points[std::size_t(i) + 1];
            points.push_back(CPoint3D((a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2));
        }
        // Nine points stand here: four corners, the first corner again and four middles. Removing
        // the repeat leaves corners at 0 to 3 and middles at 4 to 7.
        points.erase(points.begin() + 4);
        count = 8;
    } else {
        OwnPoints(entity, points, &count);
        switch (kind) {
        case 2:
        case 5:
        case 7:
        case 16:
            // For these kinds at most the first three stored points serve as key points.
            count = std::min(count, 3);
            break;
        case 9:
        case 10:
        case 18:
        case 19:
        case 24:
        case 70:
            DropLast(&count, 2);
            break;
        case kHatchKind:
            DropLast(&count, 1);
            break;
        default:
            break;
        }
    }
    int skipped = -1;
    CKrdDoc* doc = DocumentOf(view);
    constexpr WORD kMovePoint = 10388;
    // While the move-point command runs, the point at the last hit index is left out, so that it
    // cannot attract itself.
    if (doc && doc->GetCurrentCommand() == kMovePoint)
        skipped = doc->GetLastHitRecord()->index;
    int changed = 0;
    // Measured from where the caller stood, not from a key point taken.
    const CPoint3D from = *point;
    for (int i = 0; i < count; ++i) {
        if (i == skipped)
            continue;
        const double d = Planar(points[std::size_t(i)], from);
        // The caller must pass a real starting distance: unlike in the outline routines, a
        // negative best is never improved here.
        if (d < *best) {
            *point = points[std::size_t(i)];
            *best = d;
            changed = 1;
        }
    }
    return changed;
}

int PickEntity(CViewPort* view, CPoint3D* point, int* id, int* segment, int* extra, int flags,
    double tolerance, const char* kinds, int onlyId)
{
    *id = -1;
    CKrdDoc* doc = DocumentOf(view);
    // The tolerance becomes a world distance. The default of 3 pixels at zoom 2 gives a reach of
    // 1.5.
    double reach = (tolerance != 0.0 ? tolerance : kDefaultPickPixels) / ZoomOf(view);
    if (!doc || doc->GetNextEntityID() == 0)
        return 0;
    std::string codes = KindString(flags, kinds);
    *segment = 0;
    const CPoint3D from = point[0];
    double best = -1.0;
    CEntity* candidate = nullptr;
    // A caller that names its own kinds gets no default list; its codes alone go to the search.
    const char* pickable = (flags & kPickKindString) ? nullptr : kPickableKinds;
    doc->FindNearestInGroup(2, nullptr, from, reach, best, candidate,
        (flags & kPassedFlags) | (flags & kPickKindString), pickable, codes.c_str(), onlyId);
    if (!candidate || best < 0.0 || best > reach)
        return 0;
    // The search has already run with the pixel reach. For a smart line, three times its line
    // scale replaces that reach in the final distance test below.
    if (candidate->IsKindOf(RUNTIME_CLASS(CSmartLineEntity)))
        reach = 3.0 * double(candidate->GetLineScale());
    doc->SetLastPickedEntity(candidate->GetID());
    int kind = candidate->GetTypeCode();
    std::vector<CPoint3D> points;
    int count = 0;
    kind = ExpandForPick(view, doc, *candidate, kind, points, &count);
    count = std::clamp(count, 0, int(points.size()));
    const PickList list = (flags & kPickSkipListed) ? ReadPickList(*doc) : PickList();
    // The routines take a null list as nothing to skip, so one is passed unless the flag asks for
    // skipping.
    const PickList* skip = (flags & kPickSkipListed) ? &list : nullptr;
    const int ends = flags & kPickSegmentEnds;
    double nearest = -1.0;
    int hit = -1;
    // These kinds are hit whole: the point stays where it was, and the return comes before the
    // kind filter, the final distance test and the append to the list.
    if (kind == kTextArtType || kind == kDrawItemType || kind == kWholeKind) {
        *id = candidate->GetID();
        *segment = -1;
        return 1;
    }
    // The last four outline points are the text box. With 10 points, 6 to 9 form the box and 0 to
    // 5 remain for the lines. Both passes share one nearest distance, so the lines replace the
    // box's hit only when they are nearer.
    if (kind >= kFirstDimensionKind && kind <= kLastDimensionKind && count >= 4) {
        // The text box of a dimension is tried first as a closed box.
        CPoint3D box[5] = { points[std::size_t(count - 4)], points[std::size_t(count - 3)],
            points[std::size_t(count - 2)], points[std::size_t(count - 1)],
            points[std::size_t(count - 4)] };
        hit = NearestPolylineSegment(
            view, box, 5, from, point, &nearest, ends, skip, candidate->GetID());
        count -= 4;
    }
    if ((flags & kPickCurveSpans) && kind == kCurveKind) {
        const int span = NearestCurveSpan(view, points, count, candidate->GetPointCount(), from,
            point, &nearest, ends, skip, candidate->GetID());
        hit = span >= 0 ? span : hit;
    } else {
        const int s = NearestPolylineSegment(
            view, points.data(), count, from, point, &nearest, ends, skip, candidate->GetID());
        // A result of -1 means the lines brought no improvement, so the hit on the text box is
        // kept.
        hit = s >= 0 ? s : hit;
    }
    if (hit < 0)
        return 0;
    int pickedId = candidate->GetID();
    // Unless the filter admits grouped kinds, ids are walked downward to the closest lower Text
    // Art object, passing over ids without an entity. The pick fails when none is found. The kind
    // is changed too, because the filter below must judge the object reported.
    if (kind > kGroupedTypeOffset && !KindListed(codes, kind)) {
        // A grouped kind stands for the Text Art object beneath it.
        int below = pickedId - 1;
        while (below > 0) {
            CEntity* entity = doc->GetEntity(below);
            if (entity && entity->GetTypeCode() == kTextArtType)
                break;
            --below;
        }
        if (below <= 0)
            return 0;
        pickedId = below;
        kind = kTextArtType;
    }
    if (!codes.empty() && !KindListed(codes, kind))
        return 0;
    if ((flags & kPickClearExtra) && extra)
        *extra = 0;
    *segment = hit;
    // The distance is tested again, now to the point found on the expanded outline, which may lie
    // farther away than the search's own measure.
    if (reach > 0.0 && Planar(from, point[0]) > reach) {
        if (flags & kPickInsideFills) {
            // The point has already moved onto the outline, so it is put back before the test for
            // a filled shape around the click.
            point[0] = from;
            pickedId = PickInsideEntity(view, point, segment, extra, flags, kInsideKinds);
        } else {
            pickedId = -1;
        }
        if (pickedId < 0)
            return 0;
    }
    *id = pickedId;
    // The pair is appended only after every test has passed, with the id and segment that are
    // returned to the caller.
    if (flags & kPickAppendToList)
        doc->AppendPickFilter(pickedId, *segment);
    return 1;
}
