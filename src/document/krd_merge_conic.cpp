// The weld of a closed polyline with a circle and of two circles: the kept
// stretches of each outline become polyline pieces and circular arcs,
// gathered in one welded group.
#include "document/krd_merge.h"

#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "geometry/type_codes.h"
#include "geometry/vector_math.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr WORD kWeldTwo = 10473;
constexpr UINT kNoCrossingMessage = 64389;

double Radius(const std::vector<CPoint3D>& circle)
{
    return std::hypot(circle[1].x - circle[0].x, circle[1].y - circle[0].y);
}

double AngleAbout(const CPoint3D& centre, const CPoint3D& p)
{
    double angle = 0.0;
    VectorAngle(p.x - centre.x, p.y - centre.y, &angle);
    return angle;
}

// The point halfway along the counter-clockwise arc from start to end; the
// point opposite the start when the two are the same.
CPoint3D ArcMidpoint(const CPoint3D& centre, const CPoint3D& start, const CPoint3D& end)
{
    if (start.x == end.x && start.y == end.y)
        return CPoint3D(2.0 * centre.x - start.x, 2.0 * centre.y - start.y, 0.0);
    const double r = std::hypot(start.x - centre.x, start.y - centre.y);
    const double a1 = AngleAbout(centre, start);
    const double a2 = AngleAbout(centre, end);
    double mid = (a1 + a2) / 2.0;
    if (a2 <= a1)
        mid += std::numbers::pi;
    return CPoint3D(centre.x + r * std::cos(mid), centre.y + r * std::sin(mid), 0.0);
}

bool InsideCircle(const std::vector<CPoint3D>& circle, const CPoint3D& p)
{
    const double r2 = std::hypot(p.x - circle[0].x, p.y - circle[0].y);
    return Radius(circle) - r2 > -1e-12;
}

} // namespace

int CKrdMerge::AddArc(const Outline& circle, const CPoint3D& start, const CPoint3D& end, int)
{
    CKrdDoc& doc = *m_document;
    const CPoint3D points[3] = { CPoint3D(circle.points[0].x, circle.points[0].y, 0.0),
        CPoint3D(start.x, start.y, 0.0), CPoint3D(end.x, end.y, 0.0) };
    CDrawEntity params(&doc);
    circle.entity->CopyTo(&params, 0);
    params.SetTypeCode(kCircleArcType);
    params.SetMark(0);
    params.SetPointCount(3);
    const int before = doc.GetNextEntityID();
    if (!doc.AddEntityFromParams(&params, "", points) || doc.GetNextEntityID() == before)
        return 0;
    const int id = doc.GetNextEntityID() - 1;
    m_pieces.push_back(id);
    return id;
}

int CKrdMerge::MergePolylineCircle(WORD command, int feedback)
{
    const std::vector<CPoint3D>& circle = m_second.points;
    if (circle.size() < 2 || m_first.points.size() < 2)
        return 0;
    const CPoint3D centre = circle[0];
    const double r = Radius(circle);
    WeldNodeList a;
    for (std::size_t i = 0; i < m_first.points.size(); ++i) {
        WeldNode node;
        node.vertex = int(i);
        node.point = m_first.points[i];
        a.push_back(node);
    }
    // The meeting places in order of their angle about the centre.
    std::vector<CPoint3D> around;
    const auto addAround = [&](const CPoint3D& p) {
        const double angle = AngleAbout(centre, p);
        const auto at = std::upper_bound(around.begin(), around.end(), angle,
            [&](double value, const CPoint3D& q) { return value < AngleAbout(centre, q); });
        around.insert(at, p);
    };
    const auto crossing = [](const CPoint3D& p) {
        WeldNode node;
        node.crossing = 1;
        node.point = CPoint3D(p.x, p.y, 0.0);
        return node;
    };
    bool found = false;
    for (auto a0 = a.begin(); a0 != a.end();) {
        const auto a1 = std::next(a0);
        if (a1 == a.end())
            break;
        const CPoint3D p0 = a0->point;
        const CPoint3D p1 = a1->point;
        const double dx = p1.x - p0.x;
        const double dy = p1.y - p0.y;
        const double fx = p0.x - centre.x;
        const double fy = p0.y - centre.y;
        const double qa = dx * dx + dy * dy;
        const double qb = 2.0 * (fx * dx + fy * dy);
        const double qc = fx * fx + fy * fy - r * r;
        const double disc = qb * qb - 4.0 * qa * qc;
        if (qa > 0.0 && disc >= 0.0) {
            const double root = std::sqrt(disc);
            const double t1 = (-qb - root) / (2.0 * qa);
            const double t2 = (-qb + root) / (2.0 * qa);
            const CPoint3D p(p0.x + t1 * dx, p0.y + t1 * dy, 0.0);
            const CPoint3D q(p0.x + t2 * dx, p0.y + t2 * dy, 0.0);
            const bool pOn = IsPointBetween(p0, p1, p.x, p.y) != 0;
            const bool qOn = IsPointBetween(p0, p1, q.x, q.y) != 0;
            if (pOn) {
                InsertCrossingNode(a, a1, crossing(p));
                addAround(p);
                found = true;
            }
            if (pOn && qOn) {
                // The stretch between the two places lies inside the circle
                // and must break the piece.
                CPoint3D m;
                Midpoint2D(p, q, &m);
                InsertCrossingNode(a, a1, crossing(m));
            }
            if (qOn) {
                InsertCrossingNode(a, a1, crossing(q));
                addAround(q);
                found = true;
            }
        }
        a0 = a1;
    }
    if (!found) {
        if (feedback && command == kWeldTwo)
            ShowMessage(kNoCrossingMessage);
        return 0;
    }
    MarkSources(m_first, feedback);
    MarkSources(m_second, feedback);
    MarkInside(a, circle, true, false);
    MakePieces(a, m_first, feedback);
    CPoint3D previous = around.back();
    for (const CPoint3D& next : around) {
        const CPoint3D mid = ArcMidpoint(centre, previous, next);
        if (!PointInOutline(m_first.points, mid))
            AddArc(m_second, previous, next, feedback);
        previous = next;
    }
    if (m_pieces.empty())
        return 0;
    return GroupResult();
}

int CKrdMerge::MergeCircles(WORD command, int feedback)
{
    const std::vector<CPoint3D>& one = m_first.points;
    const std::vector<CPoint3D>& two = m_second.points;
    if (one.size() < 2 || two.size() < 2)
        return 0;
    const double r1 = Radius(one);
    const double r2 = Radius(two);
    const double dx = two[0].x - one[0].x;
    const double dy = two[0].y - one[0].y;
    const double d = std::hypot(dx, dy);
    if (d <= 0.0 || d > r1 + r2 || d < std::fabs(r1 - r2)) {
        if (feedback && command == kWeldTwo)
            ShowMessage(kNoCrossingMessage);
        return 0;
    }
    const double along = (r1 * r1 - r2 * r2 + d * d) / (2.0 * d);
    const double h = std::sqrt(std::max(0.0, r1 * r1 - along * along));
    const double mx = one[0].x + along * dx / d;
    const double my = one[0].y + along * dy / d;
    const CPoint3D p1(mx - h * dy / d, my + h * dx / d, 0.0);
    const CPoint3D p2(mx + h * dy / d, my - h * dx / d, 0.0);
    MarkSources(m_first, feedback);
    MarkSources(m_second, feedback);
    // Each circle keeps the arc whose middle lies outside the other.
    if (!InsideCircle(two, ArcMidpoint(one[0], p1, p2)))
        AddArc(m_first, p1, p2, feedback);
    else
        AddArc(m_first, p2, p1, feedback);
    if (!InsideCircle(one, ArcMidpoint(two[0], p1, p2)))
        AddArc(m_second, p1, p2, feedback);
    else
        AddArc(m_second, p2, p1, feedback);
    if (m_pieces.size() != 2)
        return 0;
    return GroupResult();
}
