// The weld of a closed polyline with a circle or an ellipse, of two circles
// and of an ellipse with an ellipse or a circle: the kept stretches of each
// outline become polyline pieces, circular arcs and elliptic arcs, gathered
// in one welded group.
#include "document/krd_merge.h"

#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "geometry/ellipse_axes.h"
#include "geometry/ellipse_ratio.h"
#include "geometry/type_codes.h"
#include "geometry/vector_math.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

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

// A circle, or an ellipse worked on in its circle space: turned onto its
// first axis about the centre, the second axis stretched to the first, so
// that it is the circle of its first semi-axis. A circle's points are its
// own in both spaces.
struct Conic {
    bool ellipse = false;
    CPoint3D centre;
    double radius = 0.0;
    double sine = 0.0;
    double cosine = 1.0;
    double ratio = 1.0;
    // The circle in circle space: its centre and a point on it.
    std::vector<CPoint3D> circle;
    // An ellipse's definition for its arcs: centre, start, end, its points
    // 3 and 4, the ends of its two axes.
    std::vector<CPoint3D> definition;

    CPoint3D In(const CPoint3D& p) const
    {
        if (!ellipse)
            return p;
        CPoint3D q = p;
        double factor = 0.0;
        EllipseToCircleSpace(centre, &q, sine, cosine, ratio, &factor);
        return q;
    }
    CPoint3D Out(const CPoint3D& p) const
    {
        if (!ellipse)
            return p;
        CPoint3D q = p;
        CircleToEllipseSpace(centre, &q, sine, cosine, ratio);
        return q;
    }
    // The angle about the centre in circle space: the order along the
    // outline, counter-clockwise.
    double AngleOf(const CPoint3D& p) const { return AngleAbout(centre, In(p)); }
    // On the outline or inside it.
    bool Inside(const CPoint3D& p) const
    {
        const CPoint3D q = In(p);
        return radius - std::hypot(q.x - centre.x, q.y - centre.y) > -1e-12;
    }
    // The point halfway along the counter-clockwise arc from start to end.
    CPoint3D ArcMidpoint(const CPoint3D& start, const CPoint3D& end) const
    {
        if (start.x == end.x && start.y == end.y)
            return ::ArcMidpoint(centre, start, end);
        return Out(::ArcMidpoint(centre, In(start), In(end)));
    }
    // The point at an angle of circle space.
    CPoint3D At(double angle) const
    {
        return Out(CPoint3D(
            centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle), 0.0));
    }
};

// The conic of a circle (type 16) or an ellipse (type 2); false for an
// ellipse whose axes cannot be read.
bool ReadConic(int type, const std::vector<CPoint3D>& points, Conic& conic)
{
    if (points.size() < 2)
        return false;
    conic = Conic {};
    conic.centre = CPoint3D(points[0].x, points[0].y, 0.0);
    if (type != kEllipseType) {
        conic.radius = Radius(points);
        conic.circle = points;
        return conic.radius > 0.0;
    }
    if (points.size() < 3)
        return false;
    std::vector<CPoint3D> fitted = points;
    int count = int(fitted.size());
    if (fitted.size() < 7)
        fitted.resize(7);
    if (count == 4) {
        fitted[5] = fitted[3];
        count = 6;
    }
    EllipseAxes axes;
    if (FitEllipseAxes(fitted, std::min(count, 7), &axes) != EllipseFit::kFitted || !(axes.a > 0.0)
        || !(axes.ratio > 0.0) || !std::isfinite(axes.ratio))
        return false;
    conic.ellipse = true;
    conic.radius = axes.a;
    conic.sine = axes.sine;
    conic.cosine = axes.cosine;
    conic.ratio = axes.ratio;
    conic.circle = { conic.centre, CPoint3D(conic.centre.x + axes.a, conic.centre.y, 0.0) };
    conic.definition.assign(fitted.begin(), fitted.begin() + 7);
    conic.definition[0] = conic.centre;
    if (count < 7) {
        conic.definition[5] = conic.At(0.0);
        conic.definition[6] = conic.At(std::numbers::pi / 2.0);
    }
    return true;
}

// The meeting places of two conics, in order along the first from the
// start of its circle space's turn: where the second's measure of the
// first's outline changes sign, found in steps and then halved down to the
// rounding. Places where the two only touch are not crossings.
std::vector<CPoint3D> ConicCrossings(const Conic& first, const Conic& second)
{
    constexpr int kSteps = 720;
    constexpr double kTurn = 2.0 * std::numbers::pi;
    const auto measure = [&](double angle) {
        const CPoint3D q = second.In(first.At(angle));
        return std::hypot(q.x - second.centre.x, q.y - second.centre.y) - second.radius;
    };
    std::vector<CPoint3D> found;
    double a0 = 0.0;
    double m0 = measure(a0);
    for (int k = 1; k <= kSteps; ++k) {
        const double a1 = k == kSteps ? kTurn : kTurn * k / kSteps;
        const double m1 = k == kSteps ? measure(0.0) : measure(a1);
        if ((m0 < 0.0) != (m1 < 0.0)) {
            double lo = a0, hi = a1, mlo = m0;
            for (int i = 0; i < 80 && hi - lo > 0.0; ++i) {
                const double mid = (lo + hi) / 2.0;
                if (mid <= lo || mid >= hi)
                    break;
                const double mm = measure(mid);
                if ((mm < 0.0) == (mlo < 0.0)) {
                    lo = mid;
                    mlo = mm;
                } else {
                    hi = mid;
                }
            }
            const CPoint3D p = first.At((lo + hi) / 2.0);
            found.push_back(CPoint3D(p.x, p.y, 0.0));
        }
        a0 = a1;
        m0 = m1;
    }
    return found;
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

int CKrdMerge::AddEllipticArc(const Outline& ellipse, const CPoint3D& start, const CPoint3D& end)
{
    Conic conic;
    if (!ReadConic(kEllipseType, ellipse.points, conic))
        return 0;
    CKrdDoc& doc = *m_document;
    std::vector<CPoint3D> points = conic.definition;
    points[1] = CPoint3D(start.x, start.y, 0.0);
    points[2] = CPoint3D(end.x, end.y, 0.0);
    CDrawEntity params(&doc);
    ellipse.entity->CopyTo(&params, 0);
    params.SetTypeCode(kEllipseArcType);
    params.SetMark(0);
    params.SetPointCount(short(points.size()));
    const int before = doc.GetNextEntityID();
    if (!doc.AddEntityFromParams(&params, "", points.data()) || doc.GetNextEntityID() == before)
        return 0;
    const int id = doc.GetNextEntityID() - 1;
    m_pieces.push_back(id);
    return id;
}

int CKrdMerge::AddConicArc(
    const Outline& outline, const CPoint3D& start, const CPoint3D& end, int feedback)
{
    return outline.type == kEllipseType ? AddEllipticArc(outline, start, end)
                                        : AddArc(outline, start, end, feedback);
}

int CKrdMerge::MergePolylineConic(WORD command, int feedback)
{
    Conic conic;
    if (m_first.points.size() < 2 || !ReadConic(m_second.type, m_second.points, conic))
        return 0;
    const CPoint3D centre = conic.centre;
    const double r = conic.radius;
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
        const double angle = conic.AngleOf(p);
        const auto at = std::upper_bound(around.begin(), around.end(), angle,
            [&](double value, const CPoint3D& q) { return value < conic.AngleOf(q); });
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
        // The segment meets the circle of circle space where the outline
        // meets the conic, at the same places along it.
        const CPoint3D c0 = conic.In(p0);
        const CPoint3D c1 = conic.In(p1);
        const double cx = c1.x - c0.x;
        const double cy = c1.y - c0.y;
        const double fx = c0.x - centre.x;
        const double fy = c0.y - centre.y;
        const double qa = cx * cx + cy * cy;
        const double qb = 2.0 * (fx * cx + fy * cy);
        const double qc = fx * fx + fy * fy - r * r;
        const double disc = qb * qb - 4.0 * qa * qc;
        if (qa > 0.0 && disc >= 0.0) {
            const double root = std::sqrt(disc);
            const double t1 = (-qb - root) / (2.0 * qa);
            const double t2 = (-qb + root) / (2.0 * qa);
            const double dx = p1.x - p0.x;
            const double dy = p1.y - p0.y;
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
    if (!conic.ellipse) {
        MarkInside(a, conic.circle, true, false);
    } else {
        // Inside the ellipse is inside its circle in circle space, where
        // the midpoints between the nodes are the same midpoints.
        WeldNodeList mapped = a;
        for (WeldNode& node : mapped)
            node.point = conic.In(node.point);
        MarkInside(mapped, conic.circle, true, false);
        auto from = mapped.begin();
        for (WeldNode& node : a)
            node.dropped = (from++)->dropped;
    }
    MakePieces(a, m_first, feedback);
    CPoint3D previous = around.back();
    for (const CPoint3D& next : around) {
        const CPoint3D mid = conic.ArcMidpoint(previous, next);
        if (!PointInOutline(m_first.points, mid))
            AddConicArc(m_second, previous, next, feedback);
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

int CKrdMerge::MergeEllipse(WORD command, int feedback)
{
    Conic first;
    Conic second;
    if (!ReadConic(m_first.type, m_first.points, first)
        || !ReadConic(m_second.type, m_second.points, second))
        return 0;
    std::vector<CPoint3D> crossings = ConicCrossings(first, second);
    if (crossings.empty()) {
        if (feedback && command == kWeldTwo)
            ShowMessage(kNoCrossingMessage);
        return 0;
    }
    MarkSources(m_first, feedback);
    MarkSources(m_second, feedback);
    // Each outline keeps the arcs between its crossings whose middles lie
    // outside the other, taken counter-clockwise along it.
    const auto keepArcs = [&](const Outline& outline, const Conic& own, const Conic& other,
                              const std::vector<CPoint3D>& along) {
        CPoint3D previous = along.back();
        for (const CPoint3D& next : along) {
            if (!other.Inside(own.ArcMidpoint(previous, next)))
                AddConicArc(outline, previous, next, feedback);
            previous = next;
        }
    };
    keepArcs(m_first, first, second, crossings);
    std::stable_sort(crossings.begin(), crossings.end(), [&](const CPoint3D& p, const CPoint3D& q) {
        return second.AngleOf(p) < second.AngleOf(q);
    });
    keepArcs(m_second, second, first, crossings);
    if (m_pieces.empty())
        return 0;
    return GroupResult();
}
