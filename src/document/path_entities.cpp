// Paths picked in a drawing and the points and lengths along them.
#include "document/path_entities.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "geometry/arc_points.h"
#include "geometry/constants.h"
#include "geometry/path_mapping.h"
#include "geometry/spline_points.h"
#include "geometry/type_codes.h"
#include "geometry/vector_math.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>

// The closing 0 ends the list, because the array goes to the pick without a length. A kind added
// here must come before it.
const char kPathPickKinds[] = { kLineType, kCurveType, kBezierCurveType, kCircleArcType,
    kEllipseType, kEllipseArcType, kBackArcType, kNewBezierType, 0 };

namespace {

constexpr int kPickKindsFlag = 0x80;
// The fineness of circles and ellipses, and the curves' point budget.
constexpr int kArcSteps = 18;
constexpr int kCurveBudget = 200;
// Compared with a cross product of two connections, so it grows with both of their lengths and is
// not an angle.
constexpr double kParallelChords = 1e-6;

// A code above the offset has the offset taken off, so a grouped line is handled as a plain
// kLineType. A code equal to the offset stays as it is.
int BaseType(int code)
{
    return code > kGroupedTypeOffset ? code - kGroupedTypeOffset : code;
}

// Circles, arcs and ellipses, whose points are the centre, the start and
// the end.
bool IsCentredKind(int type)
{
    return type == kCircleArcType || type == kEllipseType || type == kEllipseArcType
        || type == kBackArcType;
}

// The result can still be null when no document is active, so callers test it before the first
// use.
CKrdDoc* DocumentOr(CKrdDoc* document)
{
    return document ? document : GetAppContext().GetActiveDocument();
}

// The entity's attributes and points, the vector sized to hold them.
int FetchPoints(CKrdDoc& doc, int id, std::vector<CPoint3D>& points)
{
    // A negative count is taken as none, since cast to size_t it would ask for an enormous vector.
    const int count = std::max<int>(doc.GetEntityPointCount(id), 0);
    if (count == 0)
        return 0;
    // The vector gets its full size first because GetEntityData writes through the bare pointer.
    // With no points it is left alone, and callers recognise failure by the vector still being
    // empty.
    points.assign(std::size_t(count), CPoint3D());
    CDrawEntity params(&doc);
    doc.GetEntityData(id, &params, points.data(), nullptr, nullptr);
    return BaseType(params.GetTypeCode());
}

// The start and end of a path: the start and end points of a circle, arc
// or ellipse (a circle of two points ends where it starts), else its first
// and last points.
void Chord(int type, const std::vector<CPoint3D>& points, CPoint3D* start, CPoint3D* end)
{
    // `points` must not be empty, as the fallback reads front() and back(). A centred kind with a
    // single point also takes that fallback, and its start and end are then the same.
    if (IsCentredKind(type) && points.size() >= 2) {
        *start = points[1];
        *end = points.size() >= 3 ? points[2] : points[1];
        return;
    }
    *start = points.front();
    *end = points.back();
}

// Centred kinds compare the angle from the start to the pick with the angle from the pick to the
// end. Other kinds compare plain distances: a line from (0,0) to (10,0) picked at (3,0) gives 3
// against 7, so the start. Equal distances also give the start.
int EndNearerPick(int type, const std::vector<CPoint3D>& points, const CPoint3D& pick)
{
    if (IsCentredKind(type) && points.size() >= 2) {
        const CPoint3D& centre = points[0];
        CPoint3D start;
        CPoint3D end;
        Chord(type, points, &start, &end);
        double a0 = 0.0, a1 = 0.0, a2 = 0.0;
        VectorAngle(pick.x - centre.x, pick.y - centre.y, &a0);
        VectorAngle(start.x - centre.x, start.y - centre.y, &a1);
        VectorAngle(end.x - centre.x, end.y - centre.y, &a2);
        double fromStart = 0.0;
        double toEnd = 0.0;
        AngleDifference(a1, a0, &fromStart);
        AngleDifference(a0, a2, &toEnd);
        // Equal angles mean the start, unless the shared angle is more than half a turn.
        return fromStart > toEnd || (fromStart == toEnd && fromStart > kPi) ? kPickedNearEnd
                                                                            : kPickedNearStart;
    }
    double dx = 0.0, dy = 0.0, toFirst = 0.0, toLast = 0.0;
    PointDelta2D(pick, points.front(), &dx, &dy, &toFirst);
    PointDelta2D(pick, points.back(), &dx, &dy, &toLast);
    return toFirst > toLast ? kPickedNearEnd : kPickedNearStart;
}

// Whether the connections a0-b0 and a1-b1 of two chords cross, so that the
// second chord runs against the first.
int Pairing(const CPoint3D& a0, const CPoint3D& a1, const CPoint3D& b0, const CPoint3D& b1)
{
    // Solves A0 + t(B0 - A0) = A1 + s(B1 - A1), where c is zero for parallel connections. With A
    // from (0,0) to (10,0) and B from (10,5) to (0,5), c is -100 and s and t are both 0.5: the
    // connections cross, so B is reversed. With B from (0,5) to (10,5), c is 0 and the paths run
    // the same way.
    const double sx = b0.x - a0.x, sy = b0.y - a0.y; // B0 - A0
    const double ex = b1.x - a1.x, ey = b1.y - a1.y; // B1 - A1
    const double ax = a1.x - a0.x, ay = a1.y - a0.y; // A1 - A0
    const double c = ex * sy - ey * sx;
    if (std::fabs(c) < kParallelChords)
        return kPathsSameWay;
    const double s = (sx * ay - sy * ax) / c;
    const double t = (ay * ex - ax * ey) / c;
    // The bounds are strict, so connections that only touch at an end, as when two paths share an
    // end point, do not count as crossing.
    return s > 0.0 && s < 1.0 && t > 0.0 && t < 1.0 ? kSecondPathReversed : kPathsSameWay;
}

} // namespace

int PickPathEntity(CKrdDoc& document, const CPoint3D& point)
{
    CPoint3D at = point;
    int id = -1;
    int segment = -1;
    // A hit with an id of 0 or less counts as a miss, so callers need only test for a positive id.
    if (!document.PickEntity(document.GetActiveView(), at, &id, &segment, kPickKindsFlag,
            kPathPickTolerance, kPathPickKinds)
        || id <= 0)
        return -1;
    return id;
}

int PickPathEntityEnd(std::vector<CPoint3D>& points, int* id, CKrdDoc* document)
{
    *id = -1;
    CKrdDoc* doc = DocumentOr(document);
    const int found = doc && !points.empty() ? PickPathEntity(*doc, points[0]) : -1;
    // Copied now because `points` is both input and output and is replaced before the nearer end
    // is judged.
    const CPoint3D pick = points.empty() ? CPoint3D() : points[0];
    std::vector<CPoint3D> entity;
    const int type = found > 0 ? FetchPoints(*doc, found, entity) : 0;
    // This one test covers a missing document, an empty input, a pick that hit nothing and an
    // entity without points. `points` keeps the caller's values in each case.
    if (entity.empty()) {
        GetAppContext().SetCommandErrorId(kNoPathLineMessage);
        return 0;
    }
    *id = found;
    points = std::move(entity);
    return EndNearerPick(type, points, pick);
}

int GetPickedPathPoints(std::vector<CPoint3D>& points, int* firstId, int* secondId, int* firstEnd,
    int* pairing, CKrdDoc* document)
{
    *secondId = -1;
    if (points.size() < 2) {
        *firstId = -1;
        GetAppContext().SetCommandErrorId(kNoPathLineMessage);
        return 0;
    }
    // Saved first, because the call below overwrites `points` with the first path.
    const CPoint3D secondPick = points[1];
    const int end = PickPathEntityEnd(points, firstId, document);
    if (end == 0)
        return 0;
    // A nonzero end means a document was already found, so the result can be dereferenced.
    CKrdDoc& doc = *DocumentOr(document);
    const int second = PickPathEntity(doc, secondPick);
    // The second path's points stay here: the caller's array holds the
    // first's, and no shared block is large enough for every entity.
    std::vector<CPoint3D> secondPoints;
    const int secondType = second > 0 ? FetchPoints(doc, second, secondPoints) : 0;
    // At this point `firstId` and `points` already describe the first path, while `firstEnd` and
    // `pairing` have not been written. Callers must go by the return value.
    if (secondPoints.empty()) {
        GetAppContext().SetCommandErrorId(kNoPathLineMessage);
        return 0;
    }
    const int firstType = BaseType(doc.GetEntityType(*firstId));
    CPoint3D a0, a1, b0, b1;
    Chord(firstType, points, &a0, &a1);
    Chord(secondType, secondPoints, &b0, &b1);
    // Swapped before the pairing is judged, so the second path is compared with the first as it
    // runs from its picked end.
    if (end == kPickedNearEnd)
        std::swap(a0, a1);
    // A path of one stored point still needs room for both chord ends.
    if (points.size() < 2)
        points.resize(2);
    // This replaces the path's own first two points, for a circle its centre and start, so the
    // chord has to be read before.
    points[0] = a0;
    points[1] = a1;
    *secondId = second;
    *firstEnd = end;
    *pairing = Pairing(a0, a1, b0, b1);
    return 1;
}

std::vector<CPoint3D> EntityPathOutline(CKrdDoc& document, int id)
{
    const int stored = std::max<int>(document.GetEntityPointCount(id), 0);
    std::vector<CPoint3D> points(static_cast<std::size_t>(stored));
    int count = stored;
    if (count == 0)
        return points;
    document.GetAllEntityPoints(id, points.data(), &count);
    // Keeps the count within the vector before a generator uses it.
    count = std::clamp(count, 0, stored);
    switch (const int type = BaseType(document.GetEntityType(id))) {
    case kCircleArcType:
        GenerateCircleArcPoints(points, &count, kArcSteps);
        break;
    case kEllipseType:
    case kBackArcType:
    case kEllipseArcType:
        GenerateEllipsePoints(type, points, &count, kArcSteps);
        break;
    case kCurveType:
        GenerateCurvePoints(points, &count, nullptr, kCurveBudget);
        break;
    case kBezierCurveType:
    case kNewBezierType:
        GenerateBezierCurvePoints(ViewPortOf(document.GetActiveView()).GetZoomFactor(), points,
            &count, type == kNewBezierType ? kPiecewiseBezier : kSmoothBezierChain);
        break;
    default:
        break;
    }
    // The generators report how many points they made through `count`, and the surplus is cut off
    // here.
    points.resize(std::size_t(std::clamp(count, 0, int(points.size()))));
    for (CPoint3D& point : points)
        point.flag = 0.0;
    return points;
}

int GetEntityPathPoints(int id, int* count, int* pathStart, int* tableStart,
    std::vector<CPoint3D>& buffer, int start, int reverse, int lengthMode, CKrdDoc* document,
    int* messageId)
{
    *messageId = 0;
    *count = 0;
    CKrdDoc* doc = DocumentOr(document);
    if (!doc || start < 0)
        return 0;
    const int type = BaseType(doc->GetEntityType(id));
    // Kinds are sifted before an outline is generated. A back arc can be picked but is not listed
    // here, so it returns 0 without a message.
    switch (type) {
    case kLineType:
    case kCircleArcType:
    case kEllipseType:
    case kEllipseArcType:
    case kCurveType:
    case kBezierCurveType:
    case kNewBezierType:
        break;
    default:
        return 0;
    }
    std::vector<CPoint3D> path = EntityPathOutline(*doc, id);
    const int n = int(path.size());
    if (n == 0)
        return 0;
    const bool generatedCurve
        = type == kCurveType || type == kBezierCurveType || type == kNewBezierType;
    // Generated curves skip only the first limit. With 2,500 entries and start 0, 1,249 points
    // need 2,498 and pass, while 1,250 reach 2,500 and are refused.
    if ((!generatedCurve && n > kMostPathPoints)
        || std::size_t(start) + 2 * std::size_t(n) >= std::size_t(kPathBufferEntries)) {
        *messageId = kTooManyPathPointsMessage;
        return 0;
    }
    // Reversed before the table is filled, so its lengths follow the new direction.
    if (reverse)
        std::reverse(path.begin(), path.end());
    const std::size_t needed = std::size_t(start) + 2 * std::size_t(n);
    // The buffer only grows, and entries before `start` are kept. A two-point path at 0 takes
    // entries 0 and 1 and its table 2 and 3, so a second path can start at 4.
    if (buffer.size() < needed)
        buffer.resize(needed);
    std::copy(path.begin(), path.end(), buffer.begin() + start);
    FillPathLengthTable(buffer, start, n, lengthMode);
    *count = n;
    *pathStart = start;
    *tableStart = start + n;
    return 1;
}
