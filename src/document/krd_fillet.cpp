// Fillet, Chamfer and the corner routine behind Round off: the centre of a
// circle of the given radius touching both entities on the picked sides,
// both entities cut or extended to the touching points and an arc or a
// straight line between them.
//
// Everything is worked out on copies of the points before the drawing is
// touched: a corner that cannot be built (no centre, an arc that cannot be
// defined) leaves the drawing as it was. The entities a corner replaces are
// erased through the command's journal, so Undo brings them back; entities
// the same command made before (an earlier corner of Round off line) go for
// good, as nothing outside the command has seen them.
#include "document/krd_fillet.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "geometry/arc_definitions.h"
#include "geometry/line_intersection.h"
#include "geometry/type_codes.h"
#include "geometry/vector_math.h"

#include <algorithm>
#include <cmath>
#include <utility>

// Builds a rounded or bevelled corner between two lines or circle arcs. Corner does the work: it
// finds the touching circle, trims both sides, then swaps the old entities for new ones.
// FilletCorner reaches it from two picks, FilletGivenCorner from ids and segment numbers, and
// RoundOff from one pick on a line, corner by corner. Picked segments count from 0 here, but
// Corner counts them from 1. After a corner, m_last tells what became of each side, and the walk
// along a line reads it to find the next pair. m_made carries over from corner to corner, so one
// object has to serve the whole command.
IMPLEMENT_DYNCREATE(CKrdFillet, CObject)

namespace {

constexpr WORD kChamferCommand = 10324;
constexpr WORD kRoundOffLineCommand = 10629;
constexpr WORD kRoundOffCornersCommand = 10630;
constexpr int kPickLines = 1;
constexpr int kPickCircles = 8;
constexpr int kPickPlanes = 0x10;
constexpr int kSelectedOnly = 0x800;
constexpr BYTE kErased = 1;
constexpr BYTE kCreated = 2;
constexpr double kPi = 3.14159265358979323846;
// Used in drawing units for two tests: whether a tangent point differs enough from the corner in x
// to judge direction by x, and whether a point on an arc lies at the fillet radius from the
// centre.
constexpr double kTangentTolerance = 0.0005;
// Widens the box around the two picks. Picks at the same height give a box of no height, and
// rounding alone would then push a valid crossing out of it.
constexpr double kPickBoxMargin = 0.01;

double AngleOf(double dx, double dy)
{
    double angle = 0.0;
    VectorAngle(dx, dy, &angle);
    return angle;
}

double Distance(const CPoint3D& a, const CPoint3D& b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

CPoint3D Midpoint(const CPoint3D& a, const CPoint3D& b)
{
    return CPoint3D((a.x + b.x) / 2.0, (a.y + b.y) / 2.0, 0.0);
}

CPoint3D Foot(const CPoint3D& a, const CPoint3D& b, const CPoint3D& p)
{
    CPoint3D foot;
    PerpendicularFoot(a.x, a.y, b.x, b.y, p.x, p.y, &foot.x, &foot.y);
    return foot;
}

// An offset curve: a line F-S or a circle about `centre` of `radius`.
struct Offset {
    // Stays false when the offset does not exist, as for a line of no length or an inner circle
    // shrunk to nothing; such an offset yields no candidates.
    bool made = false;
    bool circle = false;
    CPoint3D a, b;
    CPoint3D centre;
    double radius = 0.0;
};

// The two crossings of circles, the one whose distances to the two picks
// add up to less first; false when they do not meet.
bool CirclesMeet(const CPoint3D& c1, double r1, const CPoint3D& c2, double r2,
    const CPoint3D& pick1, const CPoint3D& pick2, CPoint3D& p, CPoint3D& q)
{
    const double d = Distance(c1, c2);
    // Concentric circles are refused here too, as d is a divisor below. The other two tests drop
    // circles too far apart to touch and circles lying one inside the other.
    if (d == 0.0 || d > r1 + r2 || d < std::fabs(r1 - r2))
        return false;
    // a is the distance from c1 to the chord through both crossings, h half of that chord. With
    // radii 5 and 5 and centres (0,0) and (6,0), a = 36 / 12 = 3 and h = 4, so the crossings are
    // (3,4) and (3,-4). For touching circles rounding can make the difference slightly negative,
    // hence the clamp to 0 before the root.
    const double a = (r1 * r1 - r2 * r2 + d * d) / (2.0 * d);
    const double h = std::sqrt(std::max(r1 * r1 - a * a, 0.0));
    const double ux = (c2.x - c1.x) / d, uy = (c2.y - c1.y) / d;
    const CPoint3D m(c1.x + a * ux, c1.y + a * uy, 0.0);
    p = CPoint3D(m.x - h * uy, m.y + h * ux, 0.0);
    q = CPoint3D(m.x + h * uy, m.y - h * ux, 0.0);
    if (Distance(q, pick1) + Distance(q, pick2) < Distance(p, pick1) + Distance(p, pick2))
        std::swap(p, q);
    return true;
}

// The candidates for the centre from a pair of offset curves.
void CollectCentreCandidates(const Offset& first, const Offset& second, const CPoint3D& pick1,
    const CPoint3D& pick2, std::vector<CPoint3D>& out)
{
    if (!first.made || !second.made)
        return;
    CPoint3D p, q;
    if (!first.circle && !second.circle) {
        if (IntersectLines2D(first.a.x, first.a.y, first.b.x, first.b.y, second.a.x, second.a.y,
                second.b.x, second.b.y, &p.x, &p.y, 0)
            >= 0)
            out.push_back(p);
    } else if (first.circle && second.circle) {
        if (CirclesMeet(
                first.centre, first.radius, second.centre, second.radius, pick1, pick2, p, q)) {
            out.push_back(p);
            out.push_back(q);
        }
    } else {
        const Offset& line = first.circle ? second : first;
        const Offset& circle = first.circle ? first : second;
        // IntersectLineWithCircle takes its radius from a rim point, so one is made up to the
        // right of the centre.
        const CPoint3D rim(circle.centre.x + circle.radius, circle.centre.y, 0.0);
        if (CKrdFillet::IntersectLineWithCircle(line.a, line.b, circle.centre, rim, &p, &q)) {
            out.push_back(p);
            out.push_back(q);
        }
    }
}

} // namespace

// One entity of the corner: a line's picked segment or an arc.
struct CKrdFillet::Side {
    int id = -1;
    int type = 0;
    int segment = 0; // s: the segment from point s - 1 to point s
    // For an arc these are the centre, the start and the end, the arc running counterclockwise;
    // for a line, its vertices in order.
    std::vector<CPoint3D> points;
    CPoint3D first, second; // the line's segment ends
    // The result of the trim: the kept part and the cut-off piece.
    std::vector<CPoint3D> kept;
    // Left empty when the tangent point falls outside the entity, which is then extended and loses
    // nothing.
    std::vector<CPoint3D> piece;
    CPoint3D tangent;

    bool IsArc() const { return type == kCircleArcType; }
    const CPoint3D& Centre() const { return points[0]; }
    double Radius() const { return Distance(points[0], points[1]); }
};

CKrdFillet::CKrdFillet() = default;

// The attributes set here are starting values only: Corner overwrites them from the first entity
// before it adds anything.
CKrdFillet::CKrdFillet(CKrdDoc* document)
    : m_document(document)
    , m_view(document ? document->GetActiveView() : nullptr)
{
    const CAppContext& app = GetAppContext();
    m_template.color = app.GetCurrentColor();
    m_template.thickness = app.GetLineThickness();
    m_template.scale = app.GetLineScale();
    m_template.lineType = app.GetLineType();
    m_template.layer = document ? BYTE(document->GetCurrentLayer()) : 0;
}

// Treats p1-p2 as an endless line and returns 1 with two points or 0 with the outputs untouched. A
// line that just touches gives the same point twice. Which point comes first depends on the side
// of the line the centre is on, so callers choose by distance and not by order.
int CKrdFillet::IntersectLineWithCircle(const CPoint3D& p1, const CPoint3D& p2,
    const CPoint3D& centre, const CPoint3D& rim, CPoint3D* first, CPoint3D* second)
{
    if (SameXY(p1, p2))
        return 0;
    const CPoint3D foot = Foot(p1, p2, centre);
    const double d = Distance(foot, centre);
    const double a0 = AngleOf(foot.x - centre.x, foot.y - centre.y);
    const double beta = AngleOf(p2.x - p1.x, p2.y - p1.y);
    double aL = beta;
    if (aL < a0)
        aL += 2.0 * kPi;
    const double r = Distance(centre, rim);
    const double v = r > 0.0 ? d / r : 0.0;
    // d is the distance from the centre to the line, so a ratio above 1 means the line misses the
    // circle; it would also be outside the range of asin.
    if (std::fabs(v) > 1.0 || r <= 0.0)
        return 0;
    const double theta = std::asin(v);
    // Seen from the centre, the crossings lie at theta from the line's direction, turned by half a
    // circle when the line passes on the other side. For the line y = 3 running to the right and a
    // circle of radius 5 about the origin, beta is 0, theta is asin(0.6) = 36.87 degrees, and the
    // points are (4,3) and (-4,3).
    const double alpha = aL < a0 + kPi ? theta + kPi : theta;
    *first = CPoint3D(
        centre.x + r * std::cos(beta + alpha), centre.y + r * std::sin(beta + alpha), 0.0);
    *second = CPoint3D(centre.x + r * std::cos(beta + kPi - alpha),
        centre.y + r * std::sin(beta + kPi - alpha), 0.0);
    return 1;
}

int CKrdFillet::FilletCorner(WORD command, const CPoint3D* points, int count, double distance)
{
    if (!m_document || !points || count < 2)
        return 0;
    CKrdDoc& doc = *m_document;
    // PickEntity is given these copies, while Corner gets the points as they were picked.
    CPoint3D at1 = points[0], at2 = points[1];
    int firstId = -1, firstSegment = 0, secondId = -1, secondSegment = 0;
    if (!doc.PickEntity(
            m_view, at1, &firstId, &firstSegment, kPickLines | kPickCircles, 0.0, nullptr))
        return 0;
    // The second pick also responds to planes, but Corner goes on only with lines and circle arcs,
    // so picking anything else ends with 0.
    if (!doc.PickEntity(m_view, at2, &secondId, &secondSegment,
            kPickLines | kPickCircles | kPickPlanes, 0.0, nullptr))
        return 0;
    // PickEntity numbers a segment by its first point, Corner by its last, hence the 1 added to
    // each.
    return Corner(command, firstId, firstSegment + 1, secondId, secondSegment + 1, points[0],
        points[1], distance);
}

// For callers that know the corner but have no picks. Segment s runs from point s - 1 to point s,
// so valid numbers are 1 to the point count less 1.
int CKrdFillet::FilletGivenCorner(WORD command, const GivenCorner& corner, double distance)
{
    if (!m_document)
        return 0;
    CKrdDoc& doc = *m_document;
    const int n1 = doc.GetEntityPointCount(corner.first);
    const int n2 = doc.GetEntityPointCount(corner.second);
    const int s1 = corner.segmentA, s2 = corner.segmentB;
    if (s1 < 1 || s1 >= n1 || s2 < 1 || s2 >= n2)
        return 0;
    // The picks stand in the middle of the two given segments.
    std::vector<CPoint3D> a(static_cast<std::size_t>(n1)), b(static_cast<std::size_t>(n2));
    doc.GetEntityPoints(corner.first, 0, n1, a.data());
    doc.GetEntityPoints(corner.second, 0, n2, b.data());
    // Corner uses the picks to decide which of the possible circles is wanted. A point inside each
    // segment selects the one between the two segments.
    const CPoint3D pick1 = Midpoint(a[std::size_t(s1 - 1)], a[std::size_t(s1)]);
    const CPoint3D pick2 = Midpoint(b[std::size_t(s2 - 1)], b[std::size_t(s2)]);
    return Corner(command, corner.first, s1, corner.second, s2, pick1, pick2, distance);
}

int CKrdFillet::Corner(WORD command, int firstId, int firstSegment, int secondId, int secondSegment,
    CPoint3D pick1, CPoint3D pick2, double r)
{
    CKrdDoc& doc = *m_document;
    // Cleared before the first test, so a refused corner never leaves the results of the previous
    // one for RoundOffLine to follow.
    m_last[0] = m_last[1] = SideResult {};
    // No arc and no chamfer line come of a distance of 0: nothing to do.
    if (!(r > 0.0))
        return 0;
    const CEntity* firstEntity = doc.GetEntity(firstId);
    const CEntity* secondEntity = doc.GetEntity(secondId);
    if (!firstEntity || !secondEntity || firstEntity->IsErased() || secondEntity->IsErased())
        return 0;

    // Every entity the corner adds takes the first entity's attributes.
    m_template.color = doc.GetEntityColor(firstId);
    m_template.thickness = doc.GetEntityLineThickness(firstId);
    m_template.scale = doc.GetEntityLineScale(firstId);
    m_template.groupKey = doc.GetEntityGroupKey(firstId);
    m_template.layer = doc.GetEntityLayer(firstId);
    m_template.lineType = doc.GetEntityLineType(firstId);

    Side sides[2];
    // Copies an entity's points and checks that it can form a side. False means too few points, a
    // segment out of range, a circle of no radius or a type that is neither line nor arc.
    const auto load = [&](Side& side, int id, int segment) {
        side.id = id;
        side.type = doc.GetEntityType(id);
        const int n = doc.GetEntityPointCount(id);
        side.points.resize(std::size_t(std::max(n, 0)));
        if (n > 0)
            doc.GetEntityPoints(id, 0, n, side.points.data());
        if (side.type == kLineType) {
            // A number one past the last segment is taken as the last segment.
            if (segment == n)
                --segment;
            if (n < 2 || segment < 1 || segment >= n)
                return false;
        } else if (side.type == kCircleArcType) {
            if (n < 3 || SameXY(side.points[0], side.points[1]))
                return false;
        } else {
            return false;
        }
        side.segment = segment;
        return true;
    };
    if (!load(sides[0], firstId, firstSegment) || !load(sides[1], secondId, secondSegment))
        return 0;
    // From here a is the entity with the lower id, whatever the order of the picks. pick1 and
    // pick2 are not swapped along, so nothing below may assume that pick1 lies on a. The
    // attributes were read before this and still come from the entity given first.
    if (sides[1].id < sides[0].id)
        std::swap(sides[0], sides[1]);
    Side& a = sides[0];
    Side& b = sides[1];
    const bool sameEntity = a.id == b.id;
    // With both sides on one line, a has to be the earlier segment: the points between the two are
    // sliced from a.segment to b.segment - 1 further down.
    if (sameEntity && b.segment < a.segment)
        std::swap(a.segment, b.segment);
    for (Side* side : { &a, &b }) {
        if (!side->IsArc()) {
            side->first = side->points[std::size_t(side->segment - 1)];
            side->second = side->points[std::size_t(side->segment)];
        }
    }
    // An arc makes no corner with itself, nor does a segment.
    if (sameEntity && (a.IsArc() || a.segment == b.segment))
        return 0;

    // The corner point: where the two entities (as whole lines and circles)
    // meet, nearest the first pick when there are two such points.
    CPoint3D corner;
    if (!a.IsArc() && !b.IsArc()) {
        if (IntersectLines2D(a.first.x, a.first.y, a.second.x, a.second.y, b.first.x, b.first.y,
                b.second.x, b.second.y, &corner.x, &corner.y, 0)
            < 0)
            return 0;
    } else {
        CPoint3D p, q;
        if (a.IsArc() && b.IsArc()) {
            if (!CirclesMeet(a.Centre(), a.Radius(), b.Centre(), b.Radius(), pick1, pick2, p, q))
                return 0;
        } else {
            const Side& line = a.IsArc() ? b : a;
            const Side& arc = a.IsArc() ? a : b;
            if (!IntersectLineWithCircle(
                    line.first, line.second, arc.Centre(), arc.points[1], &p, &q))
                return 0;
        }
        corner = Distance(q, pick1) < Distance(p, pick1) ? q : p;
    }

    // Offsets at +r and -r of each side, and the centre candidates of the
    // four pairs.
    const auto offset = [](const Side& side, double d) {
        Offset out;
        if (side.IsArc()) {
            const double radius = side.Radius();
            // The scaled radius is simply radius + d. An arc of radius 5 with a fillet of 6 has f
            // = -0.2 on the inner side, so only the outer circle of radius 11 is made.
            const double f = (radius + d) / radius;
            if (f <= 0.0)
                return out;
            out.made = out.circle = true;
            out.centre = side.Centre();
            out.radius = radius * f;
            return out;
        }
        const double dx = side.second.x - side.first.x, dy = side.second.y - side.first.y;
        const double length = std::hypot(dx, dy);
        if (length == 0.0)
            return out;
        // The unit normal to the left of the direction, times d, so positive offsets lie left and
        // negative ones right. The line (0,0)-(10,0) with d = 2 becomes (0,2)-(10,2).
        const double ox = d * -dy / length, oy = d * dx / length;
        out.made = true;
        out.a = CPoint3D(side.first.x + ox, side.first.y + oy, 0.0);
        out.b = CPoint3D(side.second.x + ox, side.second.y + oy, 0.0);
        return out;
    };
    // The centre of a circle touching a side lies r away from it, so it is a crossing of one
    // offset of a with one of b. Two lines give up to four candidates; pairs with an arc can give
    // eight.
    const Offset aPlus = offset(a, r), aMinus = offset(a, -r);
    const Offset bPlus = offset(b, r), bMinus = offset(b, -r);
    std::vector<CPoint3D> candidates;
    CollectCentreCandidates(aPlus, bPlus, pick1, pick2, candidates);
    CollectCentreCandidates(aPlus, bMinus, pick1, pick2, candidates);
    CollectCentreCandidates(aMinus, bPlus, pick1, pick2, candidates);
    CollectCentreCandidates(aMinus, bMinus, pick1, pick2, candidates);
    if (candidates.empty())
        return 0;

    // The centre on the picked sides: the candidate whose ray from the
    // corner crosses the line between the picks; failing that, the one
    // nearest to r from both picks.
    const double angle = AngleOf(pick2.x - pick1.x, pick2.y - pick1.y);
    const auto rotatedY
        = [angle](const CPoint3D& p) { return -p.x * std::sin(angle) + p.y * std::cos(angle); };
    const double loX = std::min(pick1.x, pick2.x) - kPickBoxMargin;
    const double hiX = std::max(pick1.x, pick2.x) + kPickBoxMargin;
    const double loY = std::min(pick1.y, pick2.y) - kPickBoxMargin;
    const double hiY = std::max(pick1.y, pick2.y) + kPickBoxMargin;
    // True when c and p are not on opposite sides of i. Used for x and for y, it keeps crossings
    // ahead of the corner on the ray through the candidate and drops those behind it.
    const auto sameSide
        = [](double c, double p, double i) { return (c >= i && p >= i) || (c <= i && p <= i); };
    int chosen = -1;
    double best = 0.0;
    for (std::size_t k = 0; k < candidates.size(); ++k) {
        const CPoint3D& c = candidates[k];
        CPoint3D p;
        const int res = IntersectLines2D(
            corner.x, corner.y, c.x, c.y, pick1.x, pick1.y, pick2.x, pick2.y, &p.x, &p.y, 0);
        // For lines from (0,0) along both axes, r = 2 and picks (5,0) and (0,5), the candidates
        // are (2,2), (-2,2), (-2,-2) and (2,-2). The line through (2,2) meets the pick line at
        // (2.5,2.5) and is accepted. (-2,-2) gives the same crossing but lies behind the corner,
        // and the other two run parallel to the pick line.
        const bool accepted = res > 0
            || (res == 0 && p.x >= loX && p.x <= hiX && p.y >= loY && p.y <= hiY
                && sameSide(c.x, p.x, corner.x) && sameSide(c.y, p.y, corner.y));
        if (!accepted)
            continue;
        const double m = std::fabs(rotatedY(p) - rotatedY(pick1));
        if (chosen < 0 || m < best) {
            chosen = int(k);
            best = m;
        }
    }
    if (chosen < 0) {
        best = 1e20;
        for (std::size_t k = 0; k < candidates.size(); ++k) {
            const CPoint3D& c = candidates[k];
            // The two misses are added, so a centre exactly r from both picks scores 0. The list
            // is not empty here, which is why a candidate gets chosen.
            const double m = std::fabs(Distance(c, pick1) - r) + std::fabs(Distance(c, pick2) - r);
            if (m < best) {
                best = m;
                chosen = int(k);
            }
        }
    }
    const CPoint3D centre = candidates[std::size_t(chosen)];

    // Each side cut or extended to its tangent point.
    const auto trimLine = [&](Side& side) {
        const CPoint3D& f = side.first;
        const CPoint3D& s = side.second;
        const CPoint3D t = Foot(f, s, centre);
        double u, v;
        // u points from the corner to the tangent point, v from the second end to the first, both
        // along one axis. x serves unless the two points share it, as on a vertical line, where y
        // decides.
        if (std::fabs(t.x - corner.x) > kTangentTolerance) {
            u = t.x - corner.x;
            v = f.x - s.x;
        } else {
            u = t.y - corner.y;
            v = f.y - s.y;
        }
        // Equal signs mean the first end lies further out on the tangent side, so it stays. With
        // the corner at (0,0), the tangent at (2,0) and the line (0,0)-(10,0), u = 2 and v = -10:
        // the second end stays and (2,0)-(0,0) is the cut-off piece.
        const bool keepFirst = (u > 0.0 && v > 0.0) || (u < 0.0 && v < 0.0);
        const CPoint3D& kept = keepFirst ? f : s;
        const CPoint3D& cut = keepFirst ? s : f;
        side.tangent = t;
        side.kept = { kept };
        const double ft = Distance(f, t);
        // Only a tangent point strictly inside the segment cuts something off. Otherwise the line
        // is lengthened to reach it.
        const bool within = t.x >= std::min(f.x, s.x) && t.x <= std::max(f.x, s.x)
            && t.y >= std::min(f.y, s.y) && t.y <= std::max(f.y, s.y) && ft > 0.0
            && ft < Distance(f, s);
        side.piece.clear();
        if (within && !SameXY(t, cut))
            side.piece = { t, cut };
    };
    const auto trimArc = [&](Side& side) {
        const CPoint3D& q = side.Centre();
        const CPoint3D& st = side.points[1];
        const CPoint3D& e = side.points[2];
        const double radius = side.Radius();
        const double d = Distance(centre, q);
        // With both centres in one place there is no direction towards the tangent point, and k
        // would divide by zero.
        if (d == 0.0)
            return false;
        // Touching circles meet on the line through their centres. For an arc of radius 5 about
        // the origin and a fillet centre at (7,0) with r = 2, k = 5/7 and the tangent point is
        // (5,0), at distance 2 from the centre.
        const double k = radius / d;
        CPoint3D t(q.x + (centre.x - q.x) * k, q.y + (centre.y - q.y) * k, 0.0);
        if (std::fabs(Distance(t, centre) - r) > kTangentTolerance)
            t = CPoint3D(q.x - (centre.x - q.x) * k, q.y - (centre.y - q.y) * k, 0.0);
        side.tangent = t;
        const double phiI = AngleOf(corner.x - q.x, corner.y - q.y);
        const double phiT = AngleOf(t.x - q.x, t.y - q.y);
        // True when the corner lies less than half a turn before the tangent point
        // counterclockwise; the start of the arc is then cut off and the end stays. A corner at 10
        // degrees and a tangent at 30 keep the end, and so do 350 and 10, through the second half
        // of the test.
        const bool keepEnd
            = (phiI < phiT && phiT - phiI < kPi) || (phiT < phiI && phiI - phiT > kPi);
        side.kept
            = keepEnd ? std::vector<CPoint3D> { q, t, e } : std::vector<CPoint3D> { q, st, t };
        std::vector<CPoint3D> piece
            = keepEnd ? std::vector<CPoint3D> { q, st, t } : std::vector<CPoint3D> { q, t, e };
        const double start = AngleOf(st.x - q.x, st.y - q.y);
        // Sweep of the arc and position of the tangent point, both measured counterclockwise from
        // the start. An arc from 350 to 80 degrees gives -270, corrected to a sweep of 90.
        double sigma = AngleOf(e.x - q.x, e.y - q.y) - start;
        double tau = AngleOf(t.x - q.x, t.y - q.y) - start;
        if (sigma < 0.0)
            sigma += 2.0 * kPi;
        if (tau < 0.0)
            tau += 2.0 * kPi;
        side.piece.clear();
        // Outside the sweep the arc is extended and nothing is cut off. A circle whose start and
        // end coincide has a sweep of 0, so it leaves no piece either.
        if (tau > 0.0 && tau < sigma)
            side.piece = std::move(piece);
        return true;
    };
    for (Side* side : { &a, &b }) {
        if (side->IsArc()) {
            if (!trimArc(*side))
                return 0;
        } else {
            trimLine(*side);
        }
    }

    // Everything to add, in the order it is added, checked before the
    // drawing changes: an arc that cannot be defined refuses the corner.
    struct Addition {
        int type;
        std::vector<CPoint3D> points;
        // Numbers the sides as sorted, 0 for a and 1 for b, to match the entries of m_last that
        // take the new ids.
        int side; // whose replacement (0, 1), or -1
        int after; // whose after-piece (0, 1), or -1
    };
    std::vector<Addition> additions;
    const auto arcOf = [](std::vector<CPoint3D> three, std::vector<CPoint3D>& out) {
        int n = 3;
        // n goes in as 3 and may come back changed, so the points are resized to it.
        if (!DefineArcByCenterAndEnds(three, &n))
            return false;
        three.resize(std::size_t(n));
        out = std::move(three);
        return true;
    };
    // The parts of a divided line that stay as lines of their own.
    const auto slice = [](const std::vector<CPoint3D>& points, int from, int to) {
        return std::vector<CPoint3D>(points.begin() + from, points.begin() + to + 1);
    };
    // A line of two points has nothing besides its picked segment. For longer ones, the points
    // before the segment and those after it become separate lines, as the whole entity is removed.
    if (!a.IsArc() && a.points.size() > 2) {
        if (a.segment >= 2)
            additions.push_back({ kLineType, slice(a.points, 0, a.segment - 1), -1, -1 });
        // On a shared line a's rest stops where b's segment starts. For neighbouring segments such
        // as 1 and 2 the end is 1, not beyond a.segment, so no middle line is made.
        const int end = sameEntity ? b.segment - 1 : int(a.points.size()) - 1;
        if (end > a.segment)
            additions.push_back(
                { kLineType, slice(a.points, a.segment, end), -1, sameEntity ? -1 : 0 });
    }
    if (!b.IsArc() && b.points.size() > 2) {
        if (!sameEntity && b.segment >= 2)
            additions.push_back({ kLineType, slice(b.points, 0, b.segment - 1), -1, -1 });
        if (int(b.points.size()) - 1 > b.segment)
            additions.push_back(
                { kLineType, slice(b.points, b.segment, int(b.points.size()) - 1), -1, 1 });
    }
    // Adds the trimmed side itself. Side b runs from its kept end to the tangent point and side a
    // from the tangent point outwards, so for two lines and a chamfer the three new lines follow
    // one another head to tail.
    const auto replacement = [&](const Side& side, int index, bool fromKept) {
        if (side.IsArc()) {
            std::vector<CPoint3D> arc;
            if (!arcOf(side.kept, arc))
                return false;
            additions.push_back({ kCircleArcType, std::move(arc), index, -1 });
        } else {
            std::vector<CPoint3D> line = fromKept
                ? std::vector<CPoint3D> { side.kept[0], side.tangent }
                : std::vector<CPoint3D> { side.tangent, side.kept[0] };
            additions.push_back({ kLineType, std::move(line), index, -1 });
        }
        return true;
    };
    const bool leave = GetAppContext().GetLeaveOriginalLines() != 0;
    const auto keptPiece = [&](const Side& side) {
        // The cut-off ends are added only when the option to leave the original lines is on.
        if (!leave || side.piece.empty())
            return true;
        if (side.IsArc()) {
            // A tangent point at the very end of the arc leaves a piece of no length, which is
            // passed over without refusing the corner.
            if (SameXY(side.piece[1], side.piece[2]))
                return true;
            std::vector<CPoint3D> arc;
            if (!arcOf(side.piece, arc))
                return false;
            additions.push_back({ kCircleArcType, std::move(arc), -1, -1 });
        } else {
            additions.push_back({ kLineType, side.piece, -1, -1 });
        }
        return true;
    };
    if (!replacement(b, 1, true) || !keptPiece(b))
        return 0;
    if (command == kChamferCommand) {
        // The given distance is the radius of the touching circle, not the length cut from each
        // line. The two agree at a right angle; at a 60 degree corner a distance of 2 cuts back 2
        // / tan(30) = 3.46. Tangent points that coincide would give a line of no length.
        if (SameXY(b.tangent, a.tangent))
            return 0;
        additions.push_back({ kLineType, { b.tangent, a.tangent }, -1, -1 });
    } else {
        const double a1 = AngleOf(a.tangent.x - centre.x, a.tangent.y - centre.y);
        const double a2 = AngleOf(b.tangent.x - centre.x, b.tangent.y - centre.y);
        // Arcs run counterclockwise, so the start has to be the tangent point from which the other
        // is less than half a turn ahead. With a1 = 270 and a2 = 180 degrees neither test holds,
        // and the arc starts at b and turns 90 degrees to a.
        const bool fromA = (a1 < a2 && a2 - a1 < kPi) || (a2 < a1 && a1 - a2 > kPi);
        std::vector<CPoint3D> arc;
        if (!arcOf({ centre, fromA ? a.tangent : b.tangent, fromA ? b.tangent : a.tangent }, arc))
            return 0;
        additions.push_back({ kCircleArcType, std::move(arc), -1, -1 });
    }
    if (!replacement(a, 0, false) || !keptPiece(a))
        return 0;

    // The drawing changes from here on.
    for (int k = 0; k < 2; ++k) {
        m_last[k].id = sides[k].id;
        m_last[k].segment = sides[k].segment;
    }
    // When both sides belong to one line, it is removed just once.
    RemoveEntity(b.id);
    if (!sameEntity)
        RemoveEntity(a.id);
    for (Addition& addition : additions) {
        const int id = AddFromPoints(addition.type, std::move(addition.points));
        // An entity that could not be added is skipped, and its side keeps the cleared value in
        // m_last.
        if (id < 0)
            continue;
        if (addition.side >= 0)
            m_last[addition.side].replacement = id;
        if (addition.after >= 0)
            m_last[addition.after].after = id;
    }
    doc.SetModifiedFlag(TRUE);
    return 1;
}

int CKrdFillet::AddFromPoints(int type, std::vector<CPoint3D> points)
{
    CKrdDoc& doc = *m_document;
    // AddEntity does not hand back an id, so the next free one is read beforehand and then looked
    // up to confirm that the entity exists.
    const int id = doc.GetNextEntityID();
    if (!doc.AddEntity(type, points.data(), int(points.size()), "") || !doc.GetEntity(id))
        return -1;
    doc.SetEntityColor(id, m_template.color);
    doc.SetEntityLineThickness(id, m_template.thickness);
    doc.SetEntityLineScale(id, m_template.scale);
    doc.SetEntityGroupKey(id, m_template.groupKey);
    doc.SetEntityLayer(id, m_template.layer);
    doc.SetEntityLineType(id, m_template.lineType);
    doc.SetEntityDeleted(id, kCreated);
    // RemoveEntity looks here to tell the command's own entities from those that were there
    // before. The list is not cleared between corners.
    m_made.push_back(id);
    if (CEntity* entity = doc.GetEntity(id))
        entity->InvalidateInViews(nullptr, 0);
    return id;
}

void CKrdFillet::RemoveEntity(int id)
{
    CKrdDoc& doc = *m_document;
    CEntity* entity = doc.GetEntity(id);
    if (!entity)
        return;
    entity->InvalidateInViews(nullptr, 0);
    // Read before the removal, since the entity must not be used after Delete. The selection is
    // rebuilt last, when the entity is already out of the drawing.
    const bool selected = (entity->GetMark() & 1) != 0;
    // What this command made itself goes for good; what was there before
    // is erased through the journal so that Undo brings it back.
    if (std::find(m_made.begin(), m_made.end(), id) != m_made.end()) {
        m_made.erase(std::find(m_made.begin(), m_made.end(), id));
        entity->Delete();
    } else {
        doc.SetEntityDeleted(id, kErased);
    }
    if (selected)
        doc.RebuildSelection();
}

// Looks for a line with an end at the given point and returns the first by id. index gets the
// number of the matching point, 0 or the last, not a segment number; RoundOffLine turns a 0 into
// segment 1.
int CKrdFillet::FindLineMeetingAt(
    int line, const CPoint3D& point, int segment, int kinds, int* found, int* index)
{
    CKrdDoc& doc = *m_document;
    const int next = doc.GetNextEntityID();
    for (int id = 0; id < next; ++id) {
        const CEntity* entity = doc.GetEntity(id);
        if (!entity || entity->GetID() != id || entity->IsErased()
            || entity->GetTypeCode() != kLineType)
            continue;
        if ((kinds & kSelectedOnly) && !(entity->GetMark() & 1))
            continue;
        const int n = doc.GetEntityPointCount(id);
        if (n < 2)
            continue;
        CPoint3D first, last;
        doc.GetEntityPoints(id, 0, 1, &first);
        doc.GetEntityPoints(id, n - 1, 1, &last);
        // The line itself counts only when it is closed, has more than two points and was picked
        // on its first segment. The last point is then reported, which as a segment number means
        // the closing segment.
        if (id != line) {
            if (SameXY(first, point)) {
                *found = id;
                *index = 0;
                return 1;
            }
            if (SameXY(last, point)) {
                *found = id;
                *index = n - 1;
                return 1;
            }
        } else if (n > 2 && segment == 0 && SameXY(first, point) && SameXY(last, point)) {
            *found = id;
            *index = n - 1;
            return 1;
        }
    }
    return 0;
}

int CKrdFillet::RoundOff(WORD command, const CPoint3D* points, int count, double radius)
{
    if (!m_document || !points || count < 1)
        return 0;
    CKrdDoc& doc = *m_document;
    // Only the last of the given points is used as the pick.
    CPoint3D pick = points[count - 1];
    int kinds = kPickLines;
    const bool selection = doc.HasSelection() != FALSE;
    if (selection && GetAppContext().GetUseSelectionOption())
        kinds |= kSelectedOnly;
    if (selection)
        doc.OnSelectionChanged(2, nullptr);
    const int result = RoundOffLine(command, pick, kinds, radius);
    if (selection)
        doc.OnSelectionChanged(0x81, nullptr);
    return result;
}

// Rounds every corner of the picked line for kRoundOffLineCommand, otherwise a single corner near
// the pick. s starts as the number of the segment's first point.
int CKrdFillet::RoundOffLine(WORD command, CPoint3D pick, int kinds, double radius)
{
    CKrdDoc& doc = *m_document;
    CPoint3D at = pick;
    int line = -1, s = -1;
    if (!doc.PickEntity(m_view, at, &line, &s, kinds, 0.0, nullptr)
        || doc.GetEntityType(line) != kLineType)
        return 0;
    const int n = doc.GetEntityPointCount(line);
    std::vector<CPoint3D> pts(std::size_t(std::max(n, 0)));
    if (n > 0)
        doc.GetEntityPoints(line, 0, n, pts.data());
    if (n < 2 || s < 0 || s > n - 2)
        return 0;
    const bool closed = SameXY(pts.front(), pts.back());

    if (command == kRoundOffLineCommand) {
        // A line without corners counts as done, not as a failure.
        if (n < 3)
            return 1;
        // Each corner leaves the segment after it as a line of its own and
        // the rest of the line after that: the next corner joins the two.
        GivenCorner corner { line, line, 1, 2 };
        // The first segment's replacement is set aside, as a closed line needs it again for its
        // last corner.
        int firstPiece = -1;
        int next = -1;
        // A closed line repeats its first point at the end. A square has 5 points and 4 corners,
        // the last at k = 3 = n - 2; an open line of 5 points has 3 corners and never reaches that
        // k.
        const int corners = closed ? n - 1 : n - 2;
        for (int k = 0; k < corners; ++k) {
            if (k == n - 2) {
                // The closing corner: the last segment and the first.
                corner = GivenCorner { next, firstPiece, 1, 1 };
            }
            // The walk stops at the first corner that cannot be built; this routine does not take
            // back those already rounded.
            if (!FilletGivenCorner(command, corner, radius))
                return 0;
            const SideResult* far = nullptr;
            const SideResult* near = nullptr;
            // Corner sorts its sides by id, so the far one, towards the rest of the line, may be
            // in either entry. Id and segment are compared together, because in the first corner
            // both sides have the same id.
            for (int side = 0; side < 2; ++side) {
                const SideResult& r = m_last[side];
                if (r.id == corner.second && r.segment == corner.segmentB)
                    far = &r;
                else
                    near = &r;
            }
            if (!far || !near)
                return 0;
            if (k == 0)
                firstPiece = near->replacement;
            next = far->replacement;
            // The rest of the line is a new entity whose first segment comes next, so both numbers
            // are 1. Without a rest, only the closing corner of a closed line can follow.
            if (far->after >= 0)
                corner = GivenCorner { next, far->after, 1, 1 };
        }
        return 1;
    }

    // Round off corners: the corner at the nearer end of the picked segment,
    // or where the line ends on another.
    if (SameXY(pts[std::size_t(s)], pts[std::size_t(s + 1)]))
        return 0;
    int second = -1, index = 0;
    bool found = false;
    if (s == 0 || s == n - 2) {
        const double d0 = Distance(pick, pts[std::size_t(s)]);
        const double d1 = Distance(pick, pts[std::size_t(s + 1)]);
        // The pick moves exactly onto the nearer end, so that it can be compared with the ends of
        // this line and of others.
        if (d0 != 0.0 && d1 != 0.0)
            pick = d0 < d1 ? pts[std::size_t(s)] : pts[std::size_t(s + 1)];
        if (SameXY(pick, pts.front()) || SameXY(pick, pts.back())) {
            int other = -1, at2 = 0;
            if (FindLineMeetingAt(line, pick, s, kinds, &other, &at2)) {
                found = true;
                // Past this point s and index become segment numbers from 1. For the last segment
                // that is n - 1; a first segment is still 0 and is raised below.
                if (s == n - 2 && other != line)
                    s = n - 1;
                second = other;
                index = at2;
            } else {
                // No line continues from this end, so the search turns back to the corner at the
                // inner end of the last segment. A line of just two points has none and is
                // refused.
                if (s == n - 2 && s > 0)
                    --s;
                if (n < 3)
                    return 0;
            }
        }
    }
    if (!found) {
        // On an inner segment of a longer line, the end nearer to the pick decides. In a line of 5
        // points with s = 1 and the pick near point 2, s becomes 2 and index 3, the two segments
        // that meet at point 2.
        if (n > 3 && s <= n - 2) {
            const double d0 = Distance(pick, pts[std::size_t(s)]);
            const double d1 = Distance(pick, pts[std::size_t(s + 1)]);
            if (d0 != 0.0 && d1 != 0.0 && d1 < d0)
                ++s;
        }
        second = line;
        index = s + 1;
    }
    // The first segment, still 0, becomes 1, and its partner on the same line moves on so that
    // they stay different. A line of 3 points picked on its first segment arrives with s = 0 and
    // index = 1 and leaves with 1 and 2.
    if (s < 1) {
        ++s;
        if (second == line && index == s)
            ++index;
    }
    if (index < 1)
        ++index;
    return FilletGivenCorner(command, GivenCorner { line, second, s, index }, radius);
}
