// Contour offset: the closed contour at a fixed distance beside a closed
// contour, on the left of its direction of travel, made as line objects; and
// the small contour utilities the text outline uses.
//
// The offset is built in a private buffer first: every segment moves
// sideways by the distance; corners that turn right (away from the offset
// side) get a mitre, corners that turn left are bridged. Where the raw
// outline crosses itself it is cut, and the parts that come nearer to the
// contour than the distance (the trimmed-off ends at left turns, the loops
// that a narrow notch makes) are removed. What is left is chained into
// polylines, closed where it closes.
#include "commands/exec/krd_cmd_exec.h"

#include "commands/exec/contour_pieces.h"
#include "document/krd_doc.h"
#include "geometry/offset_segments.h"
#include "geometry/polygon_tests.h"
#include "geometry/type_codes.h"

#include <algorithm>
#include <cmath>

namespace {

using contour_pieces::CrossParameters;
using contour_pieces::Polyline;
using contour_pieces::SegmentDistance;

constexpr double kSamePoint = 1e-5;
constexpr double kNoTurn = 1e-6;

// The turn at b between a and c, with values too small to tell counting as
// none.
double Turn(const CPoint3D& a, const CPoint3D& b, const CPoint3D& c)
{
    const double t = TurnOf(a, b, c);
    return std::fabs(t) < kNoTurn ? 0.0 : t;
}

CPoint3D PlanePoint(double x, double y)
{
    return CPoint3D(x, y, 0.0);
}

double ContourDistance(const CPoint3D& p, const Polyline& contour)
{
    double nearest = 1e300;
    for (std::size_t i = 0; i + 1 < contour.size(); ++i)
        nearest = std::min(nearest, SegmentDistance(p, contour[i], contour[i + 1]));
    return nearest;
}

// The segment a-b moved sideways to its left by the distance.
void OffsetSegment(const CPoint3D& a, const CPoint3D& b, double d, CPoint3D& outA, CPoint3D& outB)
{
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    const double nx = -(b.y - a.y) / length * d;
    const double ny = (b.x - a.x) / length * d;
    outA = PlanePoint(a.x + nx, a.y + ny);
    outB = PlanePoint(b.x + nx, b.y + ny);
}

// The mitre of a corner that turns away from the offset side: the corner,
// the two offset ends and the mitre point. What lies inside it (away from
// its sides) is covered by the offset outline.
struct Mitre {
    CPoint3D points[5];
};

bool IsInsideMitre(const Mitre& mitre, const CPoint3D& p, double margin)
{
    if (IsPointOutsidePolygon(mitre.points, 5, p.x, p.y))
        return false;
    for (int i = 0; i < 4; ++i) {
        if (SegmentDistance(p, mitre.points[i], mitre.points[i + 1]) <= margin)
            return false;
    }
    return true;
}

} // namespace

int CKrdCmdExec::ContourOrientation(const CPoint3D* points, int count)
{
    double sum = 0.0;
    for (int i = 0; i < count; ++i) {
        const CPoint3D& a = points[i];
        const CPoint3D& b = points[(i + 1) % count];
        sum += (a.x - b.x) * (a.y + b.y);
    }
    return sum > 0.0 ? 1 : (sum < 0.0 ? -1 : 0);
}

void CKrdCmdExec::SortAlongSegment(CPoint3D start, CPoint3D* points, int count)
{
    if (count < 2)
        return;
    const double angle = std::atan2(start.y - points[1].y, start.x - points[1].x);
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    // Turned so that the ray from the start through the second point runs
    // along -x: larger x first is then nearer the start first.
    for (int i = 0; i < count; ++i) {
        const double dx = points[i].x - start.x;
        const double dy = points[i].y - start.y;
        points[i].x = start.x + dx * c + dy * s;
        points[i].y = start.y - dx * s + dy * c;
    }
    std::stable_sort(
        points, points + count, [](const CPoint3D& a, const CPoint3D& b) { return a.x > b.x; });
    for (int i = 0; i < count; ++i) {
        const double dx = points[i].x - start.x;
        const double dy = points[i].y - start.y;
        points[i].x = start.x + dx * c - dy * s;
        points[i].y = start.y + dx * s + dy * c;
    }
}

int CKrdCmdExec::OffsetContourGeometry(
    const CPoint3D* points, int count, double distance, std::vector<std::vector<CPoint3D>>& pieces)
{
    pieces.clear();
    // Points that repeat their predecessor would give segments of no length.
    Polyline contour(points, points + std::max(count, 0));
    for (std::size_t i = contour.size(); i-- > 1;) {
        if (std::fabs(contour[i].x - contour[i - 1].x) < kSamePoint
            && std::fabs(contour[i].y - contour[i - 1].y) < kSamePoint)
            contour.erase(contour.begin() + std::ptrdiff_t(i));
    }
    if (contour.size() >= 2 && std::fabs(contour.front().x - contour.back().x) < kSamePoint
        && std::fabs(contour.front().y - contour.back().y) < kSamePoint)
        contour.pop_back();
    // Fewer than three corners enclose nothing to offset.
    const int m = int(contour.size());
    if (m < 3 || !(distance > 0.0))
        return 0;
    for (CPoint3D& point : contour)
        point.z = 0.0;

    // Each corner between segment i - 1 and segment i: a mitre where it turns
    // right, both offset ends (bridged) where it turns left or folds back.
    std::vector<CPoint3D> from(static_cast<std::size_t>(m));
    std::vector<CPoint3D> to(static_cast<std::size_t>(m));
    for (int i = 0; i < m; ++i) {
        OffsetSegment(contour[std::size_t(i)], contour[std::size_t((i + 1) % m)], distance,
            from[std::size_t(i)], to[std::size_t(i)]);
    }
    Polyline raw;
    std::vector<Mitre> mitres;
    for (int i = 0; i < m; ++i) {
        const int before = (i + m - 1) % m;
        const CPoint3D& a = contour[std::size_t(before)];
        const CPoint3D& b = contour[std::size_t(i)];
        const CPoint3D& c = contour[std::size_t((i + 1) % m)];
        const double turn = Turn(a, b, c);
        const bool forward = (b.x - a.x) * (c.x - b.x) + (b.y - a.y) * (c.y - b.y) > 0.0;
        double t = 0.0;
        double u = 0.0;
        if (turn < 0.0
            && CrossParameters(from[std::size_t(before)], to[std::size_t(before)],
                from[std::size_t(i)], to[std::size_t(i)], t, u)) {
            const CPoint3D& p = from[std::size_t(before)];
            const CPoint3D& q = to[std::size_t(before)];
            raw.push_back(PlanePoint(p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)));
            mitres.push_back({ { PlanePoint(b.x, b.y), q, raw.back(), from[std::size_t(i)],
                PlanePoint(b.x, b.y) } });
        } else if (turn == 0.0 && forward) {
            raw.push_back(from[std::size_t(i)]);
        } else {
            raw.push_back(to[std::size_t(before)]);
            raw.push_back(from[std::size_t(i)]);
        }
    }
    raw.push_back(raw.front());
    const int n = int(raw.size());
    if (n < 4)
        return 0;

    // Cut every segment where another, not next to it, crosses it.
    const int segments = n - 1;
    std::vector<std::vector<double>> cuts(static_cast<std::size_t>(segments));
    for (int k = 0; k < segments; ++k) {
        const CPoint3D& a = raw[std::size_t(k)];
        const CPoint3D& b = raw[std::size_t(k + 1)];
        for (int j = k + 2; j < segments; ++j) {
            if (k == 0 && j == segments - 1)
                continue;
            const CPoint3D& c = raw[std::size_t(j)];
            const CPoint3D& d = raw[std::size_t(j + 1)];
            if (std::max(a.x, b.x) < std::min(c.x, d.x) || std::max(c.x, d.x) < std::min(a.x, b.x)
                || std::max(a.y, b.y) < std::min(c.y, d.y)
                || std::max(c.y, d.y) < std::min(a.y, b.y))
                continue;
            double t = 0.0;
            double u = 0.0;
            if (!CrossParameters(a, b, c, d, t, u) || t < 0.0 || t > 1.0 || u < 0.0 || u > 1.0)
                continue;
            cuts[std::size_t(k)].push_back(t);
            cuts[std::size_t(j)].push_back(u);
        }
    }

    // Keep the parts that stay the distance away from the contour, lie on
    // its left and outside the mitres of other corners, chained in the order
    // of the raw outline.
    Polyline closed = contour;
    closed.push_back(contour.front());
    const double tolerance = 1e-7 * std::max(1.0, distance);
    // The right of a clockwise contour is its inside.
    const bool insideIsRight
        = CKrdCmdExec::ContourOrientation(closed.data(), int(closed.size())) < 0;
    const auto onTheLeft = [&](const CPoint3D& p) {
        if (ContourDistance(p, closed) < distance - tolerance)
            return false;
        const bool inside = !IsPointOutsidePolygon(closed.data(), int(closed.size()), p.x, p.y);
        if (inside == insideIsRight)
            return false;
        return std::none_of(mitres.begin(), mitres.end(),
            [&](const Mitre& mitre) { return IsInsideMitre(mitre, p, tolerance); });
    };
    std::vector<Polyline> kept;
    Polyline current;
    for (int k = 0; k < segments; ++k) {
        const CPoint3D& a = raw[std::size_t(k)];
        const CPoint3D& b = raw[std::size_t(k + 1)];
        std::vector<double>& at = cuts[std::size_t(k)];
        at.push_back(0.0);
        at.push_back(1.0);
        std::sort(at.begin(), at.end());
        contour_pieces::KeepParts(a, b, at, onTheLeft, current, kept);
    }
    if (!current.empty())
        kept.push_back(std::move(current));
    // An outline cut at a loop's crossing comes back as one polyline.
    pieces = contour_pieces::Chain(std::move(kept), false);
    return 1;
}

int CKrdCmdExec::OffsetContourSide(std::vector<CPoint3D>& points, int count, int* lastId,
    int outside, double distance, int index, std::vector<int>* created)
{
    count = std::clamp(count, 0, int(points.size()));
    if (!outside)
        std::reverse(points.begin(), points.begin() + count);
    return OffsetContour(points, count, lastId, outside, distance, index, created);
}

int CKrdCmdExec::OffsetContour(std::vector<CPoint3D>& points, int count, int* lastId, int outside,
    double distance, int index, std::vector<int>* created)
{
    (void)outside;
    (void)index;
    if (!m_document)
        return 0;
    std::vector<Polyline> pieces;
    if (!OffsetContourGeometry(
            points.data(), std::clamp(count, 0, int(points.size())), distance, pieces))
        return 0;
    for (Polyline& piece : pieces) {
        if (piece.size() < 2)
            continue;
        const int id = m_document->GetNextEntityID();
        m_document->AddEntity(kLineType, piece.data(), int(piece.size()), "");
        if (m_document->GetNextEntityID() == id)
            return 0;
        if (lastId)
            *lastId = id;
        if (created)
            created->push_back(id);
    }
    return 1;
}
