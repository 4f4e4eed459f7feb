// CKrdCmdSave: tangent lines, circles tangent to two or three lines or
// circles, and perpendicular lines. The workers serve the completion and the
// rubber band alike, so they only read the drawing: every construction is
// worked out in the plane (geometry/tangent_constructions.h), never with
// entities made and deleted again.
#include "commands/completion/krd_cmd_save.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "geometry/ellipse_ratio.h"
#include "geometry/tangent_constructions.h"
#include "geometry/type_codes.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kFullTurn = 6.2831853071796;
// Pick reach of the tangent commands, in device units.
constexpr double kTangentPickReach = 20.0;

// Failure reasons.
constexpr int kNoCircleOrEllipse = 64369;
constexpr int kNoCircle = 64370;
constexpr int kTwoCirclesNeeded = 64371;
constexpr int kNothingToTouch = 64372;
constexpr int kOneCircleOnly = 64373;

// The command id under which a finished tangent circle is saved; by then it is an ordinary centre
// and rim point.
constexpr WORD kCircleCommand = 10030;
constexpr WORD kCircleTangentCommand = 10201;
constexpr WORD kPerpendicular1Command = 10203;

// Type codes as the pick reads them.
constexpr char kRoundKinds[]
    = { char(kCircleArcType), char(kEllipseType), char(kEllipseArcType), char(kBackArcType), 0 };
// The closing 0 ends each list, as in a C string, because the pick receives only a pointer.
constexpr char kCircleKinds[] = { char(kCircleArcType), 0 };
constexpr char kLineAndCircleKinds[] = { char(kLineType), char(kCircleArcType), 0 };
constexpr char kLineKinds[] = { char(kLineType), 0 };

// The entity a tangent command picked at its first point, kept so that every
// later evaluation of the command (the rubber band and the completion) works
// on the same entity: its id, the pick point on it, the segment and the first
// point the pick was made at. The running command's first pick slot holds it.
using CPickRecord = CommandPick;

bool HasPoints(const std::vector<CPoint3D>& points, int count, int needed)
{
    // Tests the count against the vector as well as against the need: a count of 3 with two stored
    // points fails even when two would do.
    return count >= needed && count <= int(points.size());
}

double Distance(const CPoint3D& a, const CPoint3D& b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

void Fail(int reason)
{
    // Only records the reason; the caller still has to return 0 itself. Several refusals in the
    // workers return 0 without a reason.
    GetAppContext().SetCommandErrorId(reason);
}

// The defining points of an entity.
std::vector<CPoint3D> DefiningPoints(const CEntity& entity)
{
    // Sized by the entity's own count and then cut to what GetPoints delivered. The floors of 0
    // keep a negative count from becoming a huge size, and an empty result makes the readers below
    // refuse.
    std::vector<CPoint3D> points(std::size_t(std::max<int>(entity.GetPointCount(), 0)));
    if (!points.empty())
        points.resize(
            std::size_t(std::max(0, entity.GetPoints(points.data(), int(points.size()), 0))));
    return points;
}

// The circle of a type-16 entity (an arc counts as its whole circle).
bool ReadCircle(const CKrdDoc& document, int id, PlaneCircle* circle)
{
    // Drops the heights before measuring: points (0, 0, 5) and (3, 4, 0) give centre (0, 0) and
    // radius 5. `circle` is meaningful only when the result is true.
    const CEntity* entity = document.GetEntity(id);
    if (!entity || entity->GetTypeCode() != kCircleArcType)
        return false;
    const std::vector<CPoint3D> points = DefiningPoints(*entity);
    if (points.size() < 2)
        return false;
    circle->centre = CPoint3D(points[0].x, points[0].y, 0.0);
    circle->radius = Distance(points[0], points[1]);
    return std::isfinite(circle->radius);
}

// The two points of the picked segment of a line.
bool ReadSegment(const CKrdDoc& document, int id, int segment, CPoint3D ends[2])
{
    const CEntity* entity = document.GetEntity(id);
    if (!entity || entity->GetTypeCode() != kLineType)
        return false;
    const std::vector<CPoint3D> points = DefiningPoints(*entity);
    if (points.size() < 2)
        return false;
    // A line of four points has segments 0 to 2; an index of -1 becomes 0 and 7 becomes 2, so
    // first + 1 stays inside the vector.
    const std::size_t first = std::size_t(std::clamp(segment, 0, int(points.size()) - 2));
    ends[0] = CPoint3D(points[first].x, points[first].y, 0.0);
    ends[1] = CPoint3D(points[first + 1].x, points[first + 1].y, 0.0);
    // A segment whose ends coincide has no direction to be tangent or perpendicular to, and is
    // refused.
    return ends[0].x != ends[1].x || ends[0].y != ends[1].y;
}

// The pick kept in the running command's first pick slot, when it names an
// entity of the drawing and was made at this first point. A command kept
// running clears its points but not its picks: the pick of a run before,
// made at another first point, is not this run's.
bool ReadKeptPick(const CKrdDoc& document, const CPoint3D& first, CPickRecord* pick)
{
    // The match works because the workers store the unsnapped first point in `secondPoint`.
    // Callers must therefore ask with the first point as it was collected, not with the snapped
    // one.
    CPickRecord picks[CCommandRecord::kPickCount];
    if (document.GetCommandPicks(picks) < 1 || !document.GetEntity(picks[0].entityId)
        || !SameXY(picks[0].secondPoint, first))
        return false;
    *pick = picks[0];
    return true;
}

// The ellipse mapping of Tangent to a Circle and Tangent from a Circle: an
// ellipse, elliptic arc or back arc becomes the circle of its major radius.
struct RoundSpace {
    // Without a mapping, In and Out leave a point alone, so the workers can call them for circles
    // and ellipses alike. Points that are compared or measured together must all have gone through
    // In, and results through Out before they reach the drawing.
    bool mapped = false;
    double sine = 0.0, cosine = 1.0, ratio = 1.0;
    CPoint3D centre;

    void In(CPoint3D* p) const
    {
        double factor = 0.0;
        if (mapped)
            EllipseToCircleSpace(centre, p, sine, cosine, ratio, &factor);
    }
    void Out(CPoint3D* p) const
    {
        if (mapped)
            CircleToEllipseSpace(centre, p, sine, cosine, ratio);
    }
};

// The round entity's defining points with point 1 (and the arc's end in
// point 2) brought into its circle space.
bool ReadRound(
    const CKrdDoc& document, int id, std::vector<CPoint3D>& points, int* type, RoundSpace* space)
{
    // Delivers the round entity in circle space, so that the distance from point 0 to point 1 is
    // the radius to use. Point 0 is the centre of the mapping and is not mapped itself.
    const CEntity* entity = document.GetEntity(id);
    if (!entity)
        return false;
    points = DefiningPoints(*entity);
    *type = entity->GetTypeCode();
    if (points.size() < 2)
        return false;
    space->centre = points[0];
    if (*type != kCircleArcType) {
        double ratio = 1.0, sine = 0.0, cosine = 1.0;
        GetEllipseParameters(*type, points, int(points.size()), &ratio, &sine, &cosine);
        // A ratio of 1 is a true circle and needs no mapping; zero, negative or infinite ratios
        // cannot be used, and the points then stay as they are.
        if (ratio != 1.0 && ratio > 0.0 && std::isfinite(ratio)) {
            space->mapped = true;
            space->ratio = ratio;
            space->sine = sine;
            space->cosine = cosine;
            // In does nothing until `mapped` and the parameters are set, so these calls must come
            // after them.
            space->In(&points[1]);
            if (points.size() > 2)
                space->In(&points[2]);
        }
    }
    return true;
}

// Whether the angle of `point` about the centre lies on the arc from
// `start` counter-clockwise to `end`.
bool OnArc(const CPoint3D& centre, CPoint3D start, CPoint3D end, const CPoint3D& point)
{
    // Brings an angle into the range from 0 to a full turn. For an arc from 350 to 20 degrees the
    // end becomes 380; a point at 10 becomes 370 and lies on it, one at 30 becomes 390 and does
    // not.
    auto angle = [&](const CPoint3D& p) {
        double a = std::atan2(p.y - centre.y, p.x - centre.x);
        return a < 0.0 ? a + kFullTurn : a;
    };
    const double as = angle(start);
    double ae = angle(end), at = angle(point);
    if (ae < as)
        ae += kFullTurn;
    if (at < as)
        at += kFullTurn;
    return at <= ae;
}

} // namespace

// The one way the workers here find entities. `point` is handed on by reference, so callers pass a
// copy when they still need the point as clicked. Both ids stay -1 when there is no document.
BOOL CKrdCmdSave::PickConstructionEntity(
    CPoint3D& point, const char* kinds, double tolerance, BOOL selectedOnly, int* id, int* segment)
{
    *id = -1;
    *segment = -1;
    if (!m_document)
        return FALSE;
    int flags = 0x80;
    // The pick is narrowed to the selection only when the caller asks for it, something is
    // selected and the user's option is on; otherwise the flag stays out.
    if (selectedOnly && m_document->HasSelection() && GetAppContext().GetUseSelectionOption())
        flags |= 0x800;
    return m_document->PickEntity(m_view, point, id, segment, flags, tolerance, kinds);
}

// Replaces point 1 with the place where a line from point 0 touches the picked round entity. The
// work is done in circle space and only the result is mapped back. `points` is written at the very
// end, so a refusal leaves it as it was.
int CKrdCmdSave::ComputeTangentToCircle(std::vector<CPoint3D>& points, int count)
{
    if (!HasPoints(points, count, 2))
        return 0;
    const CPoint3D start = points[0];
    CPoint3D pick = points[1];
    int id = -1, segment = -1;
    if (!PickConstructionEntity(pick, kRoundKinds, kTangentPickReach, TRUE, &id, &segment)) {
        Fail(kNoCircleOrEllipse);
        return 0;
    }
    std::vector<CPoint3D> round;
    int type = 0;
    RoundSpace space;
    if (!ReadRound(*m_document, id, round, &type, &space))
        return 0;
    CPoint3D s = start, k = points[1];
    space.In(&s);
    space.In(&k);
    const PlaneCircle circle { round[0], Distance(round[0], round[1]) };
    CPoint3D first, second;
    // Gives no points when none can be drawn, as from a start inside the circle.
    if (!TangentPointsFromPoint(circle, s, &first, &second))
        return 0;
    // The click decides between the two touching points. For radius 5 about the origin and a start
    // at (10, 0) they are (2.5, 4.33) and (2.5, -4.33). If the upper one is `first`, a click at
    // (3, 4) is 0.6 away and takes it, while (3, -4) is 8.3 away and takes the other.
    CPoint3D touch = Distance(k, first) <= circle.radius ? first : second;
    // An arc must hold the chosen point; the other one is not tried.
    if (type != kEllipseType && round.size() > 2 && !SameXY(round[1], round[2])) {
        CPoint3D from = round[1], to = round[2];
        // OnArc expects a counter-clockwise arc; a back arc has its ends stored the other way
        // round.
        if (type == kBackArcType)
            std::swap(from, to);
        if (!OnArc(round[0], from, to, touch))
            return 0;
    }
    // Only the touching point comes back from circle space; the start was mapped as a copy, so the
    // original can be written out unchanged.
    space.Out(&touch);
    points[0] = start;
    points[1] = CPoint3D(touch.x, touch.y, 0.0);
    return 1;
}

// Draws from a fixed place on the round entity to the foot of the end point on the tangent there.
// The first evaluation picks and stores that place; later ones with the same first point reuse it,
// so the line does not jump to another entity while the end moves. `points` is overwritten with
// the result, so each evaluation needs the collected points anew.
int CKrdCmdSave::ComputeTangentFromCircle(std::vector<CPoint3D>& points, int count)
{
    if (!HasPoints(points, count, 2) || !m_document)
        return 0;
    CPoint3D pick = points[0];
    const CPoint3D end = points[1];
    CPickRecord kept;
    int id = -1;
    if (ReadKeptPick(*m_document, points[0], &kept)) {
        id = kept.entityId;
        pick = kept.pickPoint;
    } else {
        int segment = -1;
        if (!PickConstructionEntity(pick, kRoundKinds, kTangentPickReach, TRUE, &id, &segment)) {
            Fail(kNoCircleOrEllipse);
            return 0;
        }
        const CEntity* entity = m_document->GetEntity(id);
        const std::vector<CPoint3D> defining
            = entity ? DefiningPoints(*entity) : std::vector<CPoint3D>();
        if (defining.size() < 2)
            return 0;
        const double r = Distance(defining[0], defining[1]);
        const double away = Distance(defining[0], pick);
        // A click exactly on the centre gives no direction, and the scaling below would divide by
        // zero.
        if (!(r > 0.0) || !(away > 0.0))
            return 0;
        // The place on the circle in the pick's direction.
        pick = CPoint3D(defining[0].x + (pick.x - defining[0].x) * r / away,
            defining[0].y + (pick.y - defining[0].y) * r / away, 0.0);
        CPickRecord record;
        record.entityId = id;
        record.pickPoint = pick;
        record.segmentIndex = segment;
        // The first point as collected, not the snapped `pick`: ReadKeptPick compares against this
        // one to recognise the same run.
        record.secondPoint = points[0];
        m_document->SetCommandPick(0, record);
    }
    std::vector<CPoint3D> round;
    int type = 0;
    RoundSpace space;
    if (!ReadRound(*m_document, id, round, &type, &space))
        return 0;
    CPoint3D t = pick, e = end;
    space.In(&t);
    space.In(&e);
    const double r = Distance(round[0], round[1]);
    const double d = Distance(round[0], e);
    // For a positive radius the second test means d > r, so the end must lie outside the circle:
    // with r 5 a distance of 10 gives 2.5 < 5 and passes, while 4 gives 6.25 and is refused. A
    // zero radius fails as well.
    if (!(d > 0.0) || !(r * r / d < r))
        return 0;
    // The tangent at t; the foot of e on it. In circle space the tangent
    // point lies on the circle of the major radius.
    const double tx = t.x - round[0].x, ty = t.y - round[0].y;
    const double length = std::hypot(tx, ty);
    if (!(length > 0.0))
        return 0;
    // Puts t exactly on the circle, because the stored place was scaled before the mapping.
    t = CPoint3D(round[0].x + tx * r / length, round[0].y + ty * r / length, 0.0);
    // Unit direction of the tangent, a quarter turn from the radius. For t (3, 4) on radius 5 it
    // is (-0.8, 0.6); an end at (10, 0) gives `along` -8 and the foot (9.4, -0.8).
    const double ux = -ty / length, uy = tx / length;
    const double along = (e.x - t.x) * ux + (e.y - t.y) * uy;
    CPoint3D foot(t.x + along * ux, t.y + along * uy, 0.0);
    space.Out(&t);
    space.Out(&foot);
    points[0] = CPoint3D(t.x, t.y, 0.0);
    points[1] = CPoint3D(foot.x, foot.y, 0.0);
    return 1;
}

// Joins two different circles by the common tangent nearest to the clicks. An arc counts as its
// whole circle, so the touching point is not tested against the arc's ends.
int CKrdCmdSave::ComputeTangentBetweenCircles(std::vector<CPoint3D>& points, int count)
{
    if (!HasPoints(points, count, 2) || !m_document)
        return 0;
    for (int i = 0; i < std::min(3, int(points.size())); ++i)
        points[std::size_t(i)].z = 0.0;
    const CPoint3D a = points[0], b = points[1];
    // The pick gets copies, because the clicked points a and b are still needed below to choose
    // among the tangents.
    CPoint3D pickA = a, pickB = b;
    int idA = -1, idB = -1, segment = -1;
    if (!PickConstructionEntity(pickA, kCircleKinds, kTangentPickReach, TRUE, &idA, &segment)) {
        Fail(kNoCircle);
        return 0;
    }
    if (!PickConstructionEntity(pickB, kCircleKinds, kTangentPickReach, TRUE, &idB, &segment)) {
        Fail(kNoCircle);
        return 0;
    }
    if (idA == idB) {
        Fail(kTwoCirclesNeeded);
        return 0;
    }
    PlaneCircle first, second;
    if (!ReadCircle(*m_document, idA, &first) || !ReadCircle(*m_document, idB, &second))
        return 0;
    CPoint3D t1, t2;
    if (!NearestCommonTangent(first, second, a, b, &t1, &t2))
        return 0;
    points[0] = t1;
    points[1] = t2;
    return 1;
}

// The worker rewrites the first two points as the finished line, which is then added as it stands.
// The result is AddEntity's own, unlike SavePerpendicular, which returns 1 once the line is worked
// out.
int CKrdCmdSave::SaveTangentToCircle(std::vector<CPoint3D>& points, int count)
{
    if (!ComputeTangentToCircle(points, count))
        return 0;
    return m_document->AddEntity(kLineType, points.data(), 2, "");
}

int CKrdCmdSave::SaveTangentFromCircle(std::vector<CPoint3D>& points, int count)
{
    if (!ComputeTangentFromCircle(points, count))
        return 0;
    return m_document->AddEntity(kLineType, points.data(), 2, "");
}

int CKrdCmdSave::SaveTangentBetweenCircles(std::vector<CPoint3D>& points, int count)
{
    if (!ComputeTangentBetweenCircles(points, count))
        return 0;
    return m_document->AddEntity(kLineType, points.data(), 2, "");
}

// Finds the circle of the current radius setting that touches two picked lines or circles, and
// returns its centre and a rim point in the first two places. The first entity is kept as in
// ComputeTangentFromCircle, while the second is picked again on each evaluation and so follows the
// cursor.
int CKrdCmdSave::ComputeCircleTangentToTwo(std::vector<CPoint3D>& points, int count)
{
    if (!HasPoints(points, count, 2) || !m_document)
        return 0;
    const double radius = GetAppContext().GetCircleRadius();
    CPoint3D a = points[0], b = points[1];
    a.z = b.z = 0.0;
    // Saved before the second pick, which receives b by reference; the constructions with circles
    // use the clicked place to choose a solution.
    const CPoint3D reference = b;
    int idA = -1, segmentA = -1;
    CPickRecord kept;
    if (ReadKeptPick(*m_document, points[0], &kept)) {
        idA = kept.entityId;
        a = kept.pickPoint;
        segmentA = kept.segmentIndex;
    } else {
        if (!PickConstructionEntity(
                a, kLineAndCircleKinds, kTangentPickReach, TRUE, &idA, &segmentA)) {
            Fail(kNothingToTouch);
            return 0;
        }
        CPickRecord record;
        record.entityId = idA;
        record.pickPoint = a;
        record.segmentIndex = segmentA;
        record.secondPoint = points[0];
        m_document->SetCommandPick(0, record);
    }
    int idB = -1, segmentB = -1;
    if (!PickConstructionEntity(b, kLineAndCircleKinds, kTangentPickReach, TRUE, &idB, &segmentB)) {
        Fail(kNothingToTouch);
        return 0;
    }
    const CEntity* entityA = m_document->GetEntity(idA);
    const CEntity* entityB = m_document->GetEntity(idB);
    if (!entityA || !entityB)
        return 0;
    const bool circleA = entityA->GetTypeCode() == kCircleArcType;
    const bool circleB = entityB->GetTypeCode() == kCircleArcType;
    // Only a circle is refused when picked twice. Two segments of one line entity are allowed, as
    // at the corner of a polyline.
    if (idA == idB && circleA) {
        Fail(kOneCircleOnly);
        return 0;
    }
    TangentCircleResult result;
    int made = 0;
    if (!circleA && !circleB) {
        CPoint3D line1[2], line2[2];
        if (!ReadSegment(*m_document, idA, segmentA, line1)
            || !ReadSegment(*m_document, idB, segmentB, line2))
            return 0;
        made = CircleTangentToTwoLines(
            a, b, line1[0], line1[1], line2[0], line2[1], radius, &result);
    } else if (circleA && circleB) {
        PlaneCircle first, second;
        if (!ReadCircle(*m_document, idA, &first) || !ReadCircle(*m_document, idB, &second))
            return 0;
        made = CircleTangentToTwoCircles(first, second, radius, reference, b, &result);
    } else {
        PlaneCircle circle;
        CPoint3D line[2];
        // The picks may come in either order; the circle flag sorts out which id, and which
        // segment, belongs to the line.
        if (!ReadCircle(*m_document, circleA ? idA : idB, &circle)
            || !ReadSegment(*m_document, circleA ? idB : idA, circleA ? segmentB : segmentA, line))
            return 0;
        made = CircleTangentToLineCircle(circle, line[0], line[1], radius, reference, &result);
    }
    if (!made)
        return 0;
    points[0] = result.centre;
    points[1] = result.rim;
    return 1;
}

// Finds the circle touching three picked entities. The picks are sorted by how many are circles,
// and each mixture has its own construction. Nothing is kept between evaluations, and a refusal
// returns 0 without setting a reason.
int CKrdCmdSave::ComputeCircleTangentToThree(std::vector<CPoint3D>& points, int count)
{
    if (!HasPoints(points, count, 3) || !m_document)
        return 0;
    CPoint3D picks[3];
    int ids[3], segments[3];
    bool circle[3];
    for (int i = 0; i < 3; ++i) {
        picks[i] = points[std::size_t(i)];
        picks[i].z = 0.0;
        if (!PickConstructionEntity(
                picks[i], kLineAndCircleKinds, kTangentPickReach, TRUE, &ids[i], &segments[i]))
            return 0;
        picks[i].z = 0.0;
        const CEntity* entity = m_document->GetEntity(ids[i]);
        if (!entity)
            return 0;
        circle[i] = entity->GetTypeCode() == kCircleArcType;
    }
    TangentCircleResult result;
    int made = 0;
    const int circles = int(circle[0]) + int(circle[1]) + int(circle[2]);
    if (circles == 3) {
        if (ids[0] == ids[1] || ids[0] == ids[2] || ids[1] == ids[2])
            return 0;
        PlaneCircle round[3];
        for (int i = 0; i < 3; ++i)
            if (!ReadCircle(*m_document, ids[i], &round[i]))
                return 0;
        made = CircleTangentToThreeCircles(round, picks, &result);
    } else if (circles == 2) {
        int line = 0;
        // Stops inside the array, since with two circles exactly one entry is false. For circle,
        // line, circle it finds 1, and the next two lines then choose 0 and 2.
        while (circle[line])
            ++line;
        const int first = line == 0 ? 1 : 0;
        const int second = line == 2 ? 1 : 2;
        if (ids[first] == ids[second])
            return 0;
        PlaneCircle a, b;
        CPoint3D ends[2];
        if (!ReadCircle(*m_document, ids[first], &a) || !ReadCircle(*m_document, ids[second], &b)
            || !ReadSegment(*m_document, ids[line], segments[line], ends))
            return 0;
        made = CircleTangentToLineTwoCircles(ends, a, b, picks, &result);
    } else if (circles == 1) {
        int round = 0;
        while (!circle[round])
            ++round;
        const int first = round == 0 ? 1 : 0;
        const int second = round == 2 ? 1 : 2;
        // Two segments of the same line entity are fine; the same segment twice would leave only
        // two things to touch.
        if (ids[first] == ids[second] && segments[first] == segments[second])
            return 0;
        PlaneCircle c;
        CPoint3D lineA[2], lineB[2];
        if (!ReadCircle(*m_document, ids[round], &c)
            || !ReadSegment(*m_document, ids[first], segments[first], lineA)
            || !ReadSegment(*m_document, ids[second], segments[second], lineB))
            return 0;
        made = CircleTangentToTwoLinesCircle(lineA, lineB, c, picks, &result);
    } else {
        if ((ids[2] == ids[0] && segments[2] == segments[0])
            || (ids[2] == ids[1] && segments[2] == segments[1]))
            return 0;
        CPoint3D lines[3][2];
        for (int i = 0; i < 3; ++i)
            if (!ReadSegment(*m_document, ids[i], segments[i], lines[i]))
                return 0;
        made = CircleTangentToThreeLines(picks, lines, &result);
    }
    if (!made)
        return 0;
    points[0] = result.centre;
    points[1] = result.rim;
    return 1;
}

int CKrdCmdSave::SaveTangentCircle(WORD id, std::vector<CPoint3D>& points, int count)
{
    // Any id other than the two-entity command is treated as the three-entity one, so the caller
    // must pass only tangent circle commands.
    const int made = id == kCircleTangentCommand ? ComputeCircleTangentToTwo(points, count)
                                                 : ComputeCircleTangentToThree(points, count);
    if (!made)
        return 0;
    // The worker has left centre and rim in the first two places, so the count is 2 even when
    // three points were collected.
    return SaveCircleArc(kCircleCommand, points, 2, 0);
}

// Replaces point 1 with the foot of the perpendicular from point 0. For a line from (0, 0) to (10,
// 0) and a start at (4, 7) the foot is (4, 0). The click only says which segment is meant.
int CKrdCmdSave::ComputePerpendicularTo(std::vector<CPoint3D>& points, int count)
{
    if (!HasPoints(points, count, 2) || !m_document)
        return 0;
    const CPoint3D start = points[0];
    CPoint3D pick = points[1];
    int id = -1, segment = -1;
    CPoint3D line[2];
    if (!PickConstructionEntity(pick, kLineKinds, 0.0, FALSE, &id, &segment)
        || !ReadSegment(*m_document, id, segment, line))
        return 0;
    const CPoint3D foot = PlanePerpendicularFoot(line[0], line[1], start);
    points[0] = start;
    points[1] = CPoint3D(foot.x, foot.y, 0.0);
    return 1;
}

// Starts at the picked place on the line and goes out by the current length setting, to the side
// where the second point lies. That point gives only the side, not the length.
int CKrdCmdSave::ComputePerpendicularFrom(std::vector<CPoint3D>& points, int count)
{
    if (!HasPoints(points, count, 2) || !m_document)
        return 0;
    const double length = GetAppContext().GetPerpendicularLength();
    const CPoint3D side = points[1];
    CPoint3D k = points[0];
    int id = -1, segment = -1;
    CPoint3D line[2];
    if (!PickConstructionEntity(k, kLineKinds, 0.0, FALSE, &id, &segment)
        || !ReadSegment(*m_document, id, segment, line))
        return 0;
    CPoint3D end;
    // A level line is handled apart, because the slope below divides by the difference in y. The
    // perpendicular is then vertical, and side.y decides between up and down.
    if (std::fabs(line[0].y - line[1].y) <= 0.0005) {
        end = CPoint3D(k.x, line[0].y < side.y ? k.y + length : k.y - length, 0.0);
    } else {
        // Slope of the perpendicular, not of the line. For (0, 0) to (3, 4) it is -0.75 and the
        // norm 1.25, so a length of 5 moves by (4, -3), at right angles to the line.
        const double slope = (line[1].x - line[0].x) / (line[0].y - line[1].y);
        if (std::fabs(slope) < 0.0005) {
            end = CPoint3D(line[0].x < side.x ? k.x + length : k.x - length, k.y, 0.0);
        } else {
            const double norm = std::sqrt(1.0 + slope * slope);
            const CPoint3D back(k.x - length / norm, k.y - length * slope / norm, 0.0);
            const CPoint3D ahead(k.x + length / norm, k.y + length * slope / norm, 0.0);
            // Of the two possible ends the one nearer to the second point is taken; at equal
            // distance it is `ahead`.
            end = Distance(back, side) < Distance(ahead, side) ? back : ahead;
        }
    }
    points[0] = CPoint3D(k.x, k.y, 0.0);
    points[1] = end;
    return 1;
}

int CKrdCmdSave::SavePerpendicular(WORD id, std::vector<CPoint3D>& points, int count)
{
    // Any id other than kPerpendicular1Command is worked out as a perpendicular from the line.
    const int made = id == kPerpendicular1Command ? ComputePerpendicularTo(points, count)
                                                  : ComputePerpendicularFrom(points, count);
    if (!made)
        return 0;
    m_document->AddEntity(kLineType, points.data(), 2, "");
    return 1;
}
