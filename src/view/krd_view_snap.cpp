// Point snapping: gravity, line snap, the intersections, the midpoint, the
// centre of gravity and the grid (point_snap.h), and the view's answer to a
// snap command given from a key (CKrdView::ApplySnapCommand).
#include "view/point_snap.h"

#include "context/frame_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "geometry/arc_points.h"
#include "geometry/polygon_area.h"
#include "geometry/spline_points.h"
#include "geometry/type_codes.h"
#include "geometry/vector_math.h"
#include "platform/profile.h"
#include "view/curve_intersections.h"
#include "view/krd_view.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kUnlimited = 1e30;
// Gravity's reach in device units.
constexpr double kGravityPixels = 6.0;
// How far, in device units, the midpoint and the centre of gravity may lie
// from the cursor in x and in y.
constexpr int kMidpointReach = 10;
constexpr int kCentroidReach = 5;
constexpr int kArcSteps = 18;
constexpr int kCurveBudget = 200;
constexpr WORD kMovePointCommand = 10388;
constexpr WORD kObjectSelectMode = 10000;
constexpr WORD kZoomWindow = 10080;
// The intersection snap's exclusion mark.
constexpr BYTE kExcludedMark = 8;

// Pick flags: lines 1, curves 4, circles 8, planes 0x100, segment ends
// 0x1000; 0x2000 appends the pick to the document's intersection pick list,
// 0x4000 skips the entities it names, 0x400 skips the marked ones.
constexpr int kFirstPickFlags = 0x310D;
// 0x550D is 0x4000 + 0x1000 + 0x400 + 0x100 + 0xD: lines, curves, circles and planes with their
// segment ends, passing over both the entities in the pick list and the marked ones.
constexpr int kNextPickFlags = 0x550D;
// Same as kNextPickFlags without 0x400, so marks play no part in the second click; only the entity
// of the first click is passed over.
constexpr int kSecondClickFlags = 0x510D;
// 0x1109 leaves out bit 4, so the midpoint snap does not pick curves.
constexpr int kMidpointFlags = 0x1109;
constexpr int kAppendToPickList = 0x2000;
constexpr int kSegmentEnds = 0x1000;
// A reach no drawing exceeds: the nearest entity however far it is.
constexpr double kUnlimitedReach = 1e30;
// The grid snap's four drawing units at its step are a few hundred
// candidates at most; more means a step or unit that is no usable number.
constexpr double kMostGridCandidates = 1e6;

// One pick of an entity near a point: its id, type, the picked segment's
// two ends and the point the pick found on the outline.
struct Pick {
    int id = -1;
    int type = 0;
    // Meaningful as a segment only for outlines that have one; SnapPick sets both to the same
    // point when no segment can be found.
    CPoint3D a, b;
    CPoint3D on;
};

// The buffer is sized from GetPointCount before the entity fills it, and the reported count is
// clamped to that size, so the result never grows past what was allocated. A negative count yields
// an empty vector, which callers must expect.
std::vector<CPoint3D> EntityPoints(const CEntity& entity)
{
    std::vector<CPoint3D> points(std::size_t(std::max<int>(entity.GetPointCount(), 0)));
    int count = 0;
    entity.GetAllPoints(points.data(), &count);
    points.resize(std::size_t(std::clamp<int>(count, 0, int(points.size()))));
    return points;
}

// The pick of the nearest entity that the snaps use; the document's pick
// measures answer it.
bool SnapPick(CViewPort& view, const CPoint3D& point, int flags, double tolerance,
    const char* kinds, Pick& pick)
{
    CKrdDoc* document = view.GetDocument();
    if (!document)
        return false;
    // Goes in as the cursor position; whatever the pick leaves here becomes pick.on.
    CPoint3D on = point;
    int id = -1;
    int segment = -1;
    CPoint3D ends[2];
    // A nonzero answer from PickEntity counts as failure. On every failing path `pick` keeps the
    // values it came in with.
    if (!document->PickEntity(&view, on, &id, &segment, flags, tolerance, kinds, ends))
        return false;
    CEntity* entity = document->GetEntity(id);
    if (!entity)
        return false;
    pick.id = id;
    pick.type = entity->GetTypeCode();
    pick.on = on;
    const std::vector<CPoint3D> points = EntityPoints(*entity);
    if ((flags & kSegmentEnds) && segment >= 0) {
        // The segment of the outline as the pick measured it.
        pick.a = ends[0];
        pick.b = ends[1];
    } else if (segment >= 0 && std::size_t(segment) + 1 < points.size()) {
        // Without kSegmentEnds the segment index is taken as an index into the entity's own
        // points: segment 2 runs from points[2] to points[3]. The test above makes sure that the
        // second of them exists.
        pick.a = points[std::size_t(segment)];
        pick.b = points[std::size_t(segment) + 1];
    } else {
        // No usable segment: both ends collapse to the entity's first point, or to the picked
        // point if it has none.
        pick.a = pick.b = points.empty() ? on : points.front();
    }
    // Appended only once the pick has succeeded, so a failed first pick leaves the list as it was.
    if (flags & kAppendToPickList)
        document->AppendPickFilter(id, segment);
    return true;
}

// Where the entities of two picks meet: a line with a circle near the
// circle's pick point, two circles, or two lines extended. `result` comes
// in with the values a line-line attempt keeps.
bool IntersectPicks(const CKrdDoc& document, const Pick& first, const Pick& second,
    const CPoint3D& circlePick, CPoint3D& result)
{
    CPoint3D out;
    // Exactly one circle in the pair: the other pick supplies the line through its a and b,
    // whichever order the two came in. Results that involve a circle get z = 0.
    if (first.type != kCircleArcType && second.type == kCircleArcType)
        return IntersectLineWithCircle(document, first.a, first.b, second.id, circlePick, &out, 1)
            ? (result = CPoint3D(out.x, out.y, 0.0), true)
            : false;
    if (first.type == kCircleArcType && second.type != kCircleArcType)
        return IntersectLineWithCircle(document, second.a, second.b, first.id, circlePick, &out, 1)
            ? (result = CPoint3D(out.x, out.y, 0.0), true)
            : false;
    if (first.type == kCircleArcType)
        return IntersectCircles(document, first.id, second.id, circlePick, circlePick, &out)
            ? (result = CPoint3D(out.x, out.y, 0.0), true)
            : false;
    // Set before the attempt so that z comes from the first pick, as only x and y are overwritten
    // below. When the lines do not meet, `result` is left at first.on, so callers copy it to their
    // point only on success.
    result = first.on;
    if (!IntersectLineSegments(document, first.a, first.b, second.a, second.b, &out))
        return false;
    result.x = out.x;
    result.y = out.y;
    return true;
}

// Within `reach` device units of each other in x and in y.
bool DeviceClose(const CViewPort& view, const CPoint3D& a, const CPoint3D& b, int reach)
{
    CPoint3D da, db;
    view.WorldToDevice(&a, &da, 1);
    view.WorldToDevice(&b, &db, 1);
    // The test is a square, not a circle: with a reach of 10, an offset of 9 in both x and y
    // passes although the distance is about 12.7.
    return std::fabs(da.x - db.x) <= reach && std::fabs(da.y - db.y) <= reach;
}

// The candidate of the grid within `limit` device units of `value`:
// u (i - 2), then every step up to u (i + 2). Never more candidates than
// the span holds: far from the origin a step below the rounding gap of the
// candidate would leave it where it is.
bool SnapGridCoordinate(const CViewPort& view, double& value, double unit, double step, int limit)
{
    // Truncation goes toward zero, and the two units of margin on each side cover either sign.
    // With unit 10, 23 gives i = 2 and the span 0 to 40; -23 gives i = -2 and the span -40 to 0.
    const double i = std::trunc(value / unit);
    const double last = unit * (i + 2.0);
    double candidate = unit * (i - 2.0);
    const double steps = (last - candidate) / step;
    // Written as a negated range so that a NaN quotient fails too. A zero step gives infinity and
    // a negative step a negative quotient; both stop here, before the conversion to int.
    if (!(steps >= 0.0 && steps < kMostGridCandidates))
        return false;
    // One more than the quotient, which may round down.
    const int most = int(steps) + 2;
    // For a span of 40 and a step of 2.5 the quotient is 16, which means 17 candidates with both
    // ends; `most` is 18 and the test against `last` ends the loop.
    for (int k = 0; k < most && candidate <= last; ++k, candidate += step) {
        // Candidates run upward and the first one within the limit wins, not the nearest, so the
        // caller has to keep the limit small against the step.
        if (DeviceLengthOf(view, candidate - value) <= limit) {
            // A value already on a grid position counts as not moved.
            const bool moved = candidate != value;
            value = candidate;
            return moved;
        }
    }
    return false;
}

// The Intersect-2 first click, kept until the second.
Pick g_firstClick;

} // namespace

// Replaces `point` with the nearest candidate strictly inside the reach, drawn from the points of
// the nearest visible entity and the points of the running command. Returns 1 if one was taken,
// otherwise 0 with `point` unchanged.
int SnapGravity(CViewPort& view, CPoint3D& point, BOOL unlimited)
{
    CKrdDoc* document = view.GetDocument();
    if (!document)
        return 0;
    const double zoom = view.GetZoomFactor();
    // Dividing by the zoom turns device units into drawing units: at zoom 2 the reach of 6 becomes
    // 3. A zoom that is not positive is treated as 1.
    const double reach = unlimited ? kUnlimited : kGravityPixels / (zoom > 0.0 ? zoom : 1.0);
    // While a point is being moved, its index is left out below; otherwise the point could snap to
    // its own position.
    const int excluded = document->GetCurrentCommand() == kMovePointCommand
        ? document->GetLastHitRecord()->index
        : -1;
    const bool handlesShown = document->GetHandlePoints()->count != 0 && document->HasSelection();
    if (!document->HasWalkEntity() && document->GetInputPointCount() == 0 && !handlesShown)
        return 0;

    // Distances are measured from this copy because `consider` overwrites `point` as it goes. On
    // equal distances the earlier candidate stays.
    const CPoint3D incoming = point;
    double best = reach;
    bool taken = false;
    auto consider = [&](const CPoint3D& candidate) {
        const double d = std::hypot(candidate.x - incoming.x, candidate.y - incoming.y);
        if (d < best) {
            best = d;
            point = candidate;
            taken = true;
        }
    };
    double nearest = reach;
    CEntity* entity = nullptr;
    document->FindNearestVisibleInGroup(nullptr, incoming, reach, nearest, entity);
    if (entity && nearest < reach) {
        // Recorded as soon as an entity is in reach, even if none of its points turns out close
        // enough to snap to.
        document->SetLastPickedEntity(entity->GetID());
        const std::vector<CPoint3D> points = EntityPoints(*entity);
        for (std::size_t i = 0; i < points.size(); ++i) {
            if (int(i) != excluded)
                consider(points[i]);
        }
    }
    // These compete with the entity's points through the same `best`, so a command point wins only
    // if it is strictly nearer.
    if (document->GetInputPointCount() > 0) {
        std::vector<CPoint3D> commandPoints;
        document->GetCommandPoints(commandPoints);
        for (const CPoint3D& p : commandPoints)
            consider(p);
    }
    return taken ? 1 : 0;
}

int SnapToLine(CViewPort& view, CPoint3D& point, double reach)
{
    Pick pick;
    if (!SnapPick(view, point, 0, reach, nullptr, pick))
        return 0;
    point = pick.on;
    return 1;
}

// Picks the nearest entity, then tries further entities as its partner until a pair meets. `point`
// changes only on success.
int SnapIntersection(CViewPort& view, CPoint3D& point)
{
    CKrdDoc* document = view.GetDocument();
    if (!document)
        return 0;
    // Marks left over from elsewhere would make the second pick pass over entities that were never
    // tried.
    document->DeselectAll(kExcludedMark);
    Pick first;
    if (!SnapPick(view, point, kFirstPickFlags, kUnlimited, nullptr, first))
        return 0;
    CPoint3D result = point;
    for (;;) {
        Pick second;
        if (!SnapPick(view, point, kNextPickFlags, kUnlimited, nullptr, second)) {
            document->DeselectAll(kExcludedMark);
            document->ClearPickFilter();
            return 0;
        }
        document->ClearPickFilter();
        // The circle's own pick point decides near which place the intersection is sought. With a
        // line first and a circle second that is second.on; in the other cases first.on serves,
        // for two circles as well.
        const CPoint3D& circlePick
            = second.type == kCircleArcType && first.type != kCircleArcType ? second.on : first.on;
        if (IntersectPicks(*document, first, second, circlePick, result))
            break;
        CEntity* missed = document->GetEntity(second.id);
        if (!missed) {
            document->DeselectAll(kExcludedMark);
            return 0;
        }
        // The bit is added to the marks the entity already has. kNextPickFlags then passes over
        // this entity on the next round, which is what lets the loop advance and finally run out
        // of partners.
        missed->SetMark(BYTE(missed->GetMark() | kExcludedMark));
    }
    point = result;
    document->DeselectAll(kExcludedMark);
    return 1;
}

// Called once per click, with the length of the document's pick list as the state: 0 means first
// click, 1 means second. The first click returns 1 without changing `point`.
int SnapIntersectionTwoPicks(CViewPort& view, CPoint3D& point)
{
    CKrdDoc* document = view.GetDocument();
    if (!document)
        return 0;
    const int pairs = document->GetPickFilterCount();
    if (pairs == 0) {
        Pick first;
        if (!SnapPick(view, point, kFirstPickFlags, kUnlimited, nullptr, first))
            return 0;
        g_firstClick = first;
        return 1;
    }
    if (pairs != 1)
        return 0;
    Pick second;
    const bool found = SnapPick(view, point, kSecondClickFlags, kUnlimited, nullptr, second);
    // Cleared whether or not the second pick succeeded, so the next call starts again with a first
    // click.
    document->ClearPickFilter();
    if (!found)
        return 0;
    CPoint3D result = point;
    if (!IntersectPicks(*document, g_firstClick, second, second.on, result))
        return 0;
    point = CPoint3D(result.x, result.y, 0.0);
    return 1;
}

// The pick itself reaches practically any distance; the DeviceClose test at the end is what limits
// the snap.
int SnapMidpoint(CViewPort& view, CPoint3D& point)
{
    CKrdDoc* document = view.GetDocument();
    Pick pick;
    if (!document || !SnapPick(view, point, kMidpointFlags, 1e10, nullptr, pick))
        return 0;
    CPoint3D middle;
    CEntity* entity = document->GetEntity(pick.id);
    const std::vector<CPoint3D> points = entity ? EntityPoints(*entity) : std::vector<CPoint3D>();
    // A circle or arc stores its centre first, then its start and end. With only two points the
    // start doubles as the end, which makes it a full circle.
    if (pick.type == kCircleArcType && points.size() >= 2) {
        const CPoint3D& c = points[0];
        const CPoint3D& s = points[1];
        const CPoint3D& e = points.size() >= 3 ? points[2] : points[1];
        if (s.x != e.x || s.y != e.y) {
            const double r = std::hypot(s.x - c.x, s.y - c.y);
            double a1 = 0.0, a2 = 0.0;
            VectorAngle(s.x - c.x, s.y - c.y, &a1);
            VectorAngle(e.x - c.x, e.y - c.y, &a2);
            double m = (a1 + a2) / 2.0;
            // The plain mean lies on the wrong side when the arc passes the zero angle, so half a
            // turn is added. From a1 = 3 pi / 2 to a2 = pi / 2 the mean is pi, and adding pi gives
            // 2 pi, the middle of the arc.
            if (!(a2 > a1))
                m += kPi;
            middle = CPoint3D(c.x + r * std::cos(m), c.y + r * std::sin(m), 0.0);
        } else {
            // A full circle has no middle between its ends, so the point opposite the start is
            // used: centre (5, 5) and start (8, 5) give (2, 5).
            middle = CPoint3D(2.0 * c.x - s.x, 2.0 * c.y - s.y, 0.0);
        }
    } else {
        middle = CPoint3D((pick.a.x + pick.b.x) / 2.0, (pick.a.y + pick.b.y) / 2.0, 0.0);
    }
    if (!DeviceClose(view, middle, point, kMidpointReach))
        return 0;
    point = middle;
    return 1;
}

// Turns the picked entity into a list of outline points, takes the centroid of that polygon and
// accepts it only close to the cursor.
int SnapCenterOfGravity(CViewPort& view, CPoint3D& point)
{
    static const char kKinds[] = { 16, 2, 7, 5, 11, 1, 27, 0 };
    CKrdDoc* document = view.GetDocument();
    Pick pick;
    if (!document || !SnapPick(view, point, 0x80, kUnlimited, kKinds, pick))
        return 0;
    CEntity* entity = document->GetEntity(pick.id);
    if (!entity)
        return 0;
    std::vector<CPoint3D> points = EntityPoints(*entity);
    int n = int(points.size());
    // Curved types are replaced by generated points, with `n` updated to their number; other types
    // keep their stored points as the outline.
    switch (pick.type) {
    case kEllipseType:
    case kBackArcType:
    case kEllipseArcType:
        GenerateEllipsePoints(pick.type, points, &n, kArcSteps);
        break;
    case kCircleArcType:
        GenerateCircleArcPoints(points, &n, kArcSteps);
        break;
    case kBezierType:
        GenerateBezierPoints(view.GetZoomFactor(), points, &n);
        break;
    case kCurveType:
        GenerateCurvePoints(points, &n, nullptr, kCurveBudget);
        break;
    default:
        break;
    }
    // The generators report through `n`, so it is bounded by the vector before being used as a
    // loop limit.
    n = std::clamp(n, 0, int(points.size()));
    std::vector<CPoint3D> outline;
    for (int i = 0; i < n; ++i) {
        // Drops consecutive repeats in x and y, so the size tests below count distinct successive
        // points.
        if (outline.empty() || outline.back().x != points[std::size_t(i)].x
            || outline.back().y != points[std::size_t(i)].y)
            outline.push_back(points[std::size_t(i)]);
    }
    CPoint3D result = pick.on;
    if (outline.size() > 2) {
        // The polygon is closed by repeating its first point, unless the outline already ends
        // there.
        if (outline.back().x != outline.front().x || outline.back().y != outline.front().y)
            outline.push_back(outline.front());
        double area = 0.0;
        PolygonAreaCentroid(outline.data(), int(outline.size()), &area, &result.x, &result.y);
    } else if (outline.size() == 2) {
        result.x = (outline[0].x + outline[1].x) / 2.0;
        result.y = (outline[0].y + outline[1].y) / 2.0;
    } else if (outline.size() == 1) {
        result = outline[0];
    } else {
        return 0;
    }
    if (!DeviceClose(view, result, point, kCentroidReach))
        return 0;
    point = result;
    return 1;
}

// The product is truncated to a whole percent first, so zoom 1.009 still gives 8 while 1.5 gives
// 16. The result is never zero, and callers divide by it.
int GetGridSubdivisions(const CViewPort& view)
{
    const int percent = int(view.GetZoomFactor() * 100.0);
    if (percent <= 100)
        return 8;
    if (percent <= 200)
        return 16;
    if (percent <= 400)
        return 32;
    if (percent <= 800)
        return 64;
    return 96;
}

// Both ends are converted and rounded before subtracting, so an offset of the view cancels out.
// The length is laid along x, and SnapToGrid relies on the same measure for y.
int DeviceLengthOf(const CViewPort& view, double length)
{
    const CPoint3D world[2] = { CPoint3D(length, 0.0, 0.0), CPoint3D(0.0, 0.0, 0.0) };
    CPoint3D device[2];
    view.WorldToDevice(world, device, 2);
    return int(std::fabs(std::floor(device[0].x + 0.5) - std::floor(device[1].x + 0.5)));
}

double GetGridSnapStep(CKrdDoc& document)
{
    const CViewPort& view = ViewPortOf(document.GetActiveView());
    const double zoom = view.GetZoomFactor() > 0.0 ? view.GetZoomFactor() : 1.0;
    double step = document.GetDrawingUnit() / GetGridSubdivisions(view);
    // Doubling would never lift a zero or negative step over the minimum, so the loop must not be
    // entered with one.
    if (step <= 0.0)
        return step;
    // Keeps the step at 3 / zoom or more. With unit 10 and zoom 1 it starts at 10 / 8 = 1.25 and
    // doubles to 2.5, then 5.
    while (3.0 / zoom > step)
        step *= 2.0;
    return step;
}

BOOL IsOutsidePaper(CKrdDoc& document, double x, double y)
{
    if (GetFrameContext().GetNoPaperBoundary())
        return FALSE;
    const CPoint3D& origin = *document.GetOriginPoint();
    const double unit = document.GetDrawingUnit();
    // Page sizes count drawing units, and the edges belong to the paper: origin 0, unit 10 and
    // width 20 accept x from 0 to 200.
    const bool inside = origin.x <= x && x <= origin.x + unit * document.GetPageWidth()
        && origin.y <= y && y <= origin.y + unit * document.GetPageHeight();
    return inside ? FALSE : TRUE;
}

int SnapToGrid(CKrdDoc& document, CPoint3D& point)
{
    const WORD command = document.GetCurrentCommand();
    const int pixels = document.GetSnapGridPixels();
    if (!document.GetShowGrid() || IsOutsidePaper(document, point.x, point.y)
        || command == kObjectSelectMode || command == kZoomWindow || pixels <= 1)
        return 0;
    const double unit = document.GetDrawingUnit();
    if (!(unit > 0.0))
        return 0;
    const CViewPort& view = ViewPortOf(document.GetActiveView());
    const double step = GetGridSnapStep(document);
    const int stepLength = DeviceLengthOf(view, unit / GetGridSubdivisions(view));
    // Half a subdivision at most, using the spacing before GetGridSnapStep doubles it. A
    // subdivision of 7 device units and a setting of 5 pixels give a limit of 3.
    const int limit = std::min(pixels, stepLength / 2);
    // Each axis snaps on its own, so a point may be moved in x while y stays free.
    const bool movedX = SnapGridCoordinate(view, point.x, unit, step, limit);
    const bool movedY = SnapGridCoordinate(view, point.y, unit, step, limit);
    return movedX || movedY ? 1 : 0;
}

// Every Move command runs the same routine as its counterpart; the difference lies only in
// SnapCommandClicks. `unlimited` affects gravity and line snap alone.
int RunSnapRoutine(CViewPort& view, WORD command, CPoint3D& point, BOOL unlimited)
{
    switch (command) {
    case snap_id::kGravity:
    case snap_id::kGravityMove:
        return SnapGravity(view, point, unlimited);
    case snap_id::kLineSnap:
    case snap_id::kLineSnapMove:
        return SnapToLine(view, point, unlimited ? kUnlimitedReach : 0.0);
    case snap_id::kIntersect1:
    case snap_id::kIntersect1Move:
        return SnapIntersection(view, point);
    case snap_id::kIntersect2:
    case snap_id::kIntersect2Move:
        return SnapIntersectionTwoPicks(view, point);
    case snap_id::kMidpoint:
    case snap_id::kMidpointMove:
        return SnapMidpoint(view, point);
    case snap_id::kCenterOfGravity:
    case snap_id::kCenterOfGravityMove:
        return SnapCenterOfGravity(view, point);
    case snap_id::kSnapGrid:
        if (CKrdDoc* document = view.GetDocument())
            return SnapToGrid(*document, point);
        return 0;
    default:
        return 0;
    }
}

bool SnapCommandClicks(WORD command)
{
    switch (command) {
    case snap_id::kGravity:
    case snap_id::kLineSnap:
    case snap_id::kIntersect1:
    case snap_id::kIntersect2:
    case snap_id::kMidpoint:
        return true;
    // The Move commands, the centre of gravity and the grid end up here: they place the cursor
    // without a click.
    default:
        return false;
    }
}

int CKrdView::ApplySnapCommand(WORD command)
{
    // A copy, so a snap that finds nothing leaves the view's current point alone, and neither a
    // click nor a cursor move follows.
    CPoint3D point = GetCurrentPoint();
    if (!RunSnapRoutine(*this, command, point))
        return 0;
    if (SnapCommandClicks(command))
        SimulateClick(point, MK_LBUTTON);
    else
        MoveCursorToPoint(point);
    return 1;
}
