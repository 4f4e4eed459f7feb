// Fill at a point. The drawn lines are cut at every crossing into a plane
// graph; the faces of that graph are the areas the lines close, and the
// smallest face around the point is hatched, with the pieces of drawing that
// stand free inside it as islands. Curves take part as the lines they are
// drawn as, built for the search only: the drawing is left as it was.
#include "render/fill_at_point.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "geometry/entity_tessellation.h"
#include "geometry/spline_points.h"
#include "geometry/type_codes.h"
#include "render/hatch.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <numeric>
#include <set>
#include <unordered_map>
#include <utility>

IMPLEMENT_DYNCREATE(CHatchFill, CObject)

namespace {

constexpr BYTE kLayerVisible = 2;
constexpr BYTE kSelectedFlag = 1;
// The search's tolerance, the thinning distance and the longest gap it
// closes, in pixels of the active view.
constexpr double kTolerancePixels = 0.05;
constexpr double kThinningPixels = 0.25;
constexpr double kGapPixels = 1.0;

struct P2 {
    double x = 0.0;
    double y = 0.0;
};

P2 operator-(P2 a, P2 b)
{
    return { a.x - b.x, a.y - b.y };
}

double Cross(P2 a, P2 b)
{
    return a.x * b.y - a.y * b.x;
}

double Dot(P2 a, P2 b)
{
    return a.x * b.x + a.y * b.y;
}

bool Near(P2 a, P2 b, double t)
{
    return std::abs(a.x - b.x) < t && std::abs(a.y - b.y) < t;
}

// The distance from q to the segment a-b, and where along it (0..1) the
// nearest point lies.
double SegmentDistance(P2 a, P2 b, P2 q, double* along)
{
    const P2 d = b - a;
    const double length2 = Dot(d, d);
    double s = length2 > 0.0 ? Dot(q - a, d) / length2 : 0.0;
    s = std::clamp(s, 0.0, 1.0);
    if (along)
        *along = s;
    const P2 nearest { a.x + s * d.x, a.y + s * d.y };
    return std::hypot(q.x - nearest.x, q.y - nearest.y);
}

struct Segment {
    P2 a, b;
    int path = 0;
    std::vector<double> cuts; // where along it (0..1) the segment is cut
};

bool BoxesMeet(const Segment& s, const Segment& r, double t)
{
    return std::max(s.a.x, s.b.x) >= std::min(r.a.x, r.b.x) - t
        && std::min(s.a.x, s.b.x) <= std::max(r.a.x, r.b.x) + t
        && std::max(s.a.y, s.b.y) >= std::min(r.a.y, r.b.y) - t
        && std::min(s.a.y, s.b.y) <= std::max(r.a.y, r.b.y) + t;
}

// Where two segments cross or touch, both cut there; segments that overlap
// along one line are cut at each other's ends.
void CutAtMeeting(Segment& s, Segment& r, double t)
{
    const P2 d = s.b - s.a, e = r.b - r.a;
    const double denominator = Cross(d, e);
    const double ls = std::hypot(d.x, d.y), lr = std::hypot(e.x, e.y);
    if (std::abs(denominator) > 1e-12 * ls * lr) {
        const double u = Cross(r.a - s.a, e) / denominator;
        const double v = Cross(r.a - s.a, d) / denominator;
        const double su = t / ls, sv = t / lr;
        if (u >= -su && u <= 1.0 + su && v >= -sv && v <= 1.0 + sv) {
            s.cuts.push_back(std::clamp(u, 0.0, 1.0));
            r.cuts.push_back(std::clamp(v, 0.0, 1.0));
        }
    }
    // Ends lying on the other segment (touching, and overlaps).
    double along = 0.0;
    for (const P2 end : { r.a, r.b })
        if (SegmentDistance(s.a, s.b, end, &along) < t)
            s.cuts.push_back(along);
    for (const P2 end : { s.a, s.b })
        if (SegmentDistance(r.a, r.b, end, &along) < t)
            r.cuts.push_back(along);
}

// The points of the graph: points closer than the tolerance are one.
class PointIndex {
public:
    explicit PointIndex(double t)
        : m_t(t)
    {
    }
    int Find(P2 p)
    {
        const std::int64_t cx = Cell(p.x), cy = Cell(p.y);
        for (std::int64_t i = cx - 1; i <= cx + 1; ++i)
            for (std::int64_t j = cy - 1; j <= cy + 1; ++j) {
                const auto found = m_cells.find(Key(i, j));
                if (found == m_cells.end())
                    continue;
                for (const int index : found->second)
                    if (Near(points[std::size_t(index)], p, m_t))
                        return index;
            }
        points.push_back(p);
        const int index = int(points.size()) - 1;
        m_cells[Key(cx, cy)].push_back(index);
        return index;
    }
    std::vector<P2> points;

private:
    std::int64_t Cell(double v) const
    {
        const double cell = std::floor(v / m_t);
        return std::int64_t(std::clamp(cell, -4e18, 4e18));
    }
    static std::pair<std::int64_t, std::int64_t> Key(std::int64_t i, std::int64_t j)
    {
        return { i, j };
    }
    double m_t;
    std::map<std::pair<std::int64_t, std::int64_t>, std::vector<int>> m_cells;
};

struct Edge {
    int from, to, path;
};

struct Cycle {
    std::vector<int> vertices;
    std::set<int> paths;
    double area = 0.0; // above 0 when counter-clockwise
};

// The faces of the plane graph the boundaries make, each as the cycle of
// points round it with the face on its left: an area's outline runs
// counter-clockwise, the outer edge of a piece of drawing clockwise.
class PlaneGraph {
public:
    PlaneGraph(const std::vector<std::vector<P2>>& paths, double t)
        : m_index(t)
    {
        std::vector<Segment> segments;
        for (std::size_t p = 0; p < paths.size(); ++p)
            for (std::size_t i = 0; i + 1 < paths[p].size(); ++i)
                if (!Near(paths[p][i], paths[p][i + 1], t))
                    segments.push_back({ paths[p][i], paths[p][i + 1], int(p), { 0.0, 1.0 } });
        // Cut in x order, so that only segments whose x ranges meet are tried.
        std::vector<std::size_t> order(segments.size());
        std::iota(order.begin(), order.end(), std::size_t(0));
        auto left = [&](std::size_t i) { return std::min(segments[i].a.x, segments[i].b.x); };
        std::sort(order.begin(), order.end(),
            [&](std::size_t i, std::size_t j) { return left(i) < left(j); });
        for (std::size_t k = 0; k < order.size(); ++k) {
            Segment& s = segments[order[k]];
            const double right = std::max(s.a.x, s.b.x) + t;
            for (std::size_t m = k + 1; m < order.size() && left(order[m]) <= right; ++m) {
                Segment& r = segments[order[m]];
                if (BoxesMeet(s, r, t))
                    CutAtMeeting(s, r, t);
            }
        }
        std::set<std::pair<int, int>> seen;
        for (Segment& s : segments) {
            std::sort(s.cuts.begin(), s.cuts.end());
            int previous = -1;
            for (const double c : s.cuts) {
                const int v
                    = m_index.Find({ s.a.x + c * (s.b.x - s.a.x), s.a.y + c * (s.b.y - s.a.y) });
                if (previous >= 0 && v != previous
                    && seen.insert({ std::min(v, previous), std::max(v, previous) }).second)
                    m_edges.push_back({ previous, v, s.path });
                previous = v;
            }
        }
        PruneLooseEnds();
        BuildFaces();
    }

    const std::vector<P2>& Points() const { return m_index.points; }
    const std::vector<Cycle>& Cycles() const { return m_cycles; }

private:
    // Lines that end in the open bound no area.
    void PruneLooseEnds()
    {
        const std::size_t n = m_index.points.size();
        std::vector<int> degree(n, 0);
        std::vector<std::vector<int>> at(n);
        for (std::size_t e = 0; e < m_edges.size(); ++e) {
            ++degree[std::size_t(m_edges[e].from)];
            ++degree[std::size_t(m_edges[e].to)];
            at[std::size_t(m_edges[e].from)].push_back(int(e));
            at[std::size_t(m_edges[e].to)].push_back(int(e));
        }
        std::vector<bool> gone(m_edges.size(), false);
        std::vector<int> loose;
        for (std::size_t v = 0; v < n; ++v)
            if (degree[v] == 1)
                loose.push_back(int(v));
        while (!loose.empty()) {
            const int v = loose.back();
            loose.pop_back();
            for (const int e : at[std::size_t(v)]) {
                if (gone[std::size_t(e)])
                    continue;
                gone[std::size_t(e)] = true;
                const Edge& edge = m_edges[std::size_t(e)];
                const int other = edge.from == v ? edge.to : edge.from;
                --degree[std::size_t(v)];
                if (--degree[std::size_t(other)] == 1)
                    loose.push_back(other);
            }
        }
        std::vector<Edge> kept;
        for (std::size_t e = 0; e < m_edges.size(); ++e)
            if (!gone[e])
                kept.push_back(m_edges[e]);
        m_edges.swap(kept);
    }

    void BuildFaces()
    {
        // Half-edge 2e runs from -> to, 2e + 1 back.
        const std::size_t n = m_index.points.size();
        std::vector<std::vector<int>> out(n);
        auto from = [&](int h) {
            const Edge& e = m_edges[std::size_t(h / 2)];
            return h % 2 ? e.to : e.from;
        };
        auto to = [&](int h) { return from(h ^ 1); };
        auto angle = [&](int h) {
            const P2 d = m_index.points[std::size_t(to(h))] - m_index.points[std::size_t(from(h))];
            return std::atan2(d.y, d.x);
        };
        for (int h = 0; h < int(m_edges.size() * 2); ++h)
            out[std::size_t(from(h))].push_back(h);
        std::vector<int> position(m_edges.size() * 2, 0);
        for (auto& list : out) {
            std::sort(list.begin(), list.end(), [&](int a, int b) { return angle(a) < angle(b); });
            for (std::size_t i = 0; i < list.size(); ++i)
                position[std::size_t(list[i])] = int(i);
        }
        std::vector<bool> used(m_edges.size() * 2, false);
        for (int start = 0; start < int(used.size()); ++start) {
            if (used[std::size_t(start)])
                continue;
            Cycle cycle;
            int h = start;
            while (!used[std::size_t(h)]) {
                used[std::size_t(h)] = true;
                cycle.vertices.push_back(from(h));
                cycle.paths.insert(m_edges[std::size_t(h / 2)].path);
                // Next round the face: the edge just clockwise of the way back.
                const auto& list = out[std::size_t(to(h))];
                const int back = position[std::size_t(h ^ 1)];
                h = list[std::size_t((back + int(list.size()) - 1) % int(list.size()))];
            }
            double area = 0.0;
            for (std::size_t i = 0; i < cycle.vertices.size(); ++i) {
                const P2 a = m_index.points[std::size_t(cycle.vertices[i])];
                const P2 b
                    = m_index.points[std::size_t(cycle.vertices[(i + 1) % cycle.vertices.size()])];
                area += Cross(a, b);
            }
            cycle.area = area / 2.0;
            m_cycles.push_back(std::move(cycle));
        }
    }

    PointIndex m_index;
    std::vector<Edge> m_edges;
    std::vector<Cycle> m_cycles;
};

// Even-odd, a point within the tolerance of an edge being outside.
bool Inside(const std::vector<P2>& polygon, P2 q, double t)
{
    bool inside = false;
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const P2 a = polygon[i], b = polygon[j];
        if (SegmentDistance(a, b, q, nullptr) < t)
            return false;
        if ((a.y > q.y) != (b.y > q.y) && q.x < (b.x - a.x) * (q.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

std::vector<P2> PointsOf(const PlaneGraph& graph, const Cycle& cycle)
{
    std::vector<P2> points;
    points.reserve(cycle.vertices.size());
    for (const int v : cycle.vertices)
        points.push_back(graph.Points()[std::size_t(v)]);
    return points;
}

// The smallest area outline (counter-clockwise cycle) around q, or -1.
int SmallestAround(const PlaneGraph& graph, P2 q, double t)
{
    int best = -1;
    for (std::size_t c = 0; c < graph.Cycles().size(); ++c) {
        const Cycle& cycle = graph.Cycles()[c];
        if (cycle.area <= 0.0
            || (best >= 0 && cycle.area >= graph.Cycles()[std::size_t(best)].area))
            continue;
        if (Inside(PointsOf(graph, cycle), q, t))
            best = int(c);
    }
    return best;
}

// Drops the points that lie within `distance` of the line of their
// neighbours, the neighbours being far enough apart to give it a direction.
void Thin(std::vector<P2>& ring, double distance)
{
    for (std::size_t i = 1; i + 1 < ring.size();) {
        const P2 a = ring[i - 1], b = ring[i + 1];
        if (std::hypot(b.x - a.x, b.y - a.y) >= 2.0 * distance
            && SegmentDistance(a, b, ring[i], nullptr) < distance)
            ring.erase(ring.begin() + std::ptrdiff_t(i));
        else
            ++i;
    }
}

std::size_t Total(const std::vector<P2>& outline, const std::vector<std::vector<P2>>& islands)
{
    std::size_t n = outline.size() + 1;
    for (const auto& island : islands)
        n += island.size() + 2;
    return n;
}

std::vector<CPoint3D> SearchRegion(
    const std::vector<std::vector<P2>>& paths, P2 q, double t, double thinning)
{
    const PlaneGraph graph(paths, t);
    const int found = SmallestAround(graph, q, t);
    if (found < 0)
        return {};
    const Cycle& region = graph.Cycles()[std::size_t(found)];
    std::vector<P2> outline = PointsOf(graph, region);
    // The outer edges of the pieces standing free inside: the smallest area
    // just outside each one's leftmost point is the region itself.
    std::vector<std::vector<P2>> islands;
    for (const Cycle& cycle : graph.Cycles()) {
        if (cycle.area >= 0.0)
            continue;
        std::vector<P2> ring = PointsOf(graph, cycle);
        const auto leftmost
            = std::min_element(ring.begin(), ring.end(), [](P2 a, P2 b) { return a.x < b.x; });
        if (SmallestAround(graph, { leftmost->x - 2.0 * t, leftmost->y }, t) == found)
            islands.push_back(std::move(ring));
    }
    for (int pass = 0; pass < 2 && Total(outline, islands) > std::size_t(kMostRegionPoints);
         ++pass) {
        // A ring is thinned as an open run closed on its first point.
        auto thinRing = [thinning](std::vector<P2>& ring) {
            ring.push_back(ring.front());
            Thin(ring, thinning);
            ring.pop_back();
        };
        if (pass == 0)
            thinRing(outline);
        else
            for (auto& island : islands)
                thinRing(island);
    }
    if (outline.size() < 3 || Total(outline, islands) > std::size_t(kMostRegionPoints))
        return {};
    std::vector<CPoint3D> result;
    auto put = [&result](P2 p) { result.emplace_back(p.x, p.y, 0.0); };
    for (const P2 p : outline)
        put(p);
    put(outline.front());
    for (const auto& island : islands) {
        for (const P2 p : island)
            put(p);
        put(island.front());
        put(outline.front());
    }
    return result;
}

std::vector<P2> Flat(const std::vector<CPoint3D>& points)
{
    std::vector<P2> flat;
    flat.reserve(points.size());
    for (const CPoint3D& p : points)
        if (std::isfinite(p.x) && std::isfinite(p.y))
            flat.push_back({ p.x, p.y });
    return flat;
}

// The boundary nearest to q along the four axis directions: the one a gap
// of which may keep the area from closing. -1 when none lies in any of them.
int NearestAlongAxes(const std::vector<std::vector<P2>>& paths, P2 q)
{
    constexpr double kFar = 1e10;
    const P2 ends[4] = { { kFar, q.y }, { -kFar, q.y }, { q.x, kFar }, { q.x, -kFar } };
    int nearest = -1;
    double best = std::numeric_limits<double>::infinity();
    for (const P2 end : ends) {
        const P2 ray = end - q;
        for (std::size_t p = 0; p < paths.size(); ++p)
            for (std::size_t i = 0; i + 1 < paths[p].size(); ++i) {
                const P2 a = paths[p][i], e = paths[p][i + 1] - a;
                const double denominator = Cross(ray, e);
                if (denominator == 0.0)
                    continue;
                const double u = Cross(a - q, e) / denominator;
                const double v = Cross(a - q, ray) / denominator;
                if (u < 0.0 || u > 1.0 || v < 0.0 || v > 1.0)
                    continue;
                const double distance = u * std::hypot(ray.x, ray.y);
                if (distance < best) {
                    best = distance;
                    nearest = int(p);
                }
            }
    }
    return nearest;
}

} // namespace

std::vector<CPoint3D> FindFillRegion(const std::vector<FillBoundary>& boundaries, double x,
    double y, double tolerance, double thinning)
{
    std::vector<std::vector<P2>> paths;
    paths.reserve(boundaries.size());
    for (const FillBoundary& boundary : boundaries)
        paths.push_back(Flat(boundary.points));
    return SearchRegion(paths, { x, y }, tolerance, thinning);
}

CHatchFill::CHatchFill(CKrdDoc* document)
    : m_document(document)
{
    const double zoom = document ? ViewPortOf(document->GetActiveView()).GetZoomFactor() : 1.0;
    if (zoom > 0.0 && std::isfinite(zoom))
        m_zoom = zoom;
}

std::vector<FillBoundary> CHatchFill::CollectBoundaries() const
{
    CKrdDoc& doc = *m_document;
    const bool selectedOnly = doc.HasSelection() && GetAppContext().GetUseSelectionOption();
    CViewPort* view = doc.GetActiveView();
    const double zoom = view ? m_zoom : kNoView;
    std::vector<FillBoundary> boundaries;
    doc.BeginEntityWalk(doc.GetRootGroup(), FALSE, 0, nullptr, FALSE);
    while (CEntity* entity = doc.NextWalkEntity()) {
        const int id = entity->GetID();
        const WORD type = entity->GetTypeCode();
        const bool curve = type == kCircleArcType || type == kCurveType || type == kBezierType
            || type == kBezierCurveType || type == kEllipseType || type == kEllipseArcType
            || type == kBackArcType || type == kNewBezierType;
        if (type != kLineType && !curve)
            continue;
        if (selectedOnly ? !(doc.GetEntityFlags(id) & kSelectedFlag)
                         : !(doc.GetLayerFlags(doc.GetEntityLayer(id)) & kLayerVisible))
            continue;
        int count = entity->GetPointCount();
        if (count < 2)
            continue;
        FillBoundary boundary;
        boundary.points.resize(std::size_t(count));
        entity->GetPoints(boundary.points.data(), count, 0);
        if (curve) {
            // The curve as the line it is drawn as, for this search only.
            TessellateEntity(type, boundary.points, &count, zoom);
            if (count < 2)
                continue;
            boundary.points.resize(std::size_t(count));
        } else {
            boundary.id = id;
        }
        boundaries.push_back(std::move(boundary));
    }
    doc.EndEntityWalk(nullptr);
    return boundaries;
}

int CHatchFill::FillAtPoint(CPoint3D point)
{
    if (!m_document)
        return 0;
    const double t = kTolerancePixels / m_zoom;
    const double thinning = kThinningPixels / m_zoom;
    std::vector<FillBoundary> boundaries = CollectBoundaries();
    std::vector<std::vector<P2>> paths;
    paths.reserve(boundaries.size());
    for (const FillBoundary& boundary : boundaries)
        paths.push_back(Flat(boundary.points));
    const P2 q { point.x, point.y };
    std::vector<CPoint3D> region = SearchRegion(paths, q, t, thinning);

    if (region.empty()) {
        // A line whose ends all but meet is taken as closed, and closed in
        // the drawing (for Undo to open again) when that makes the area.
        const int nearest = NearestAlongAxes(paths, q);
        if (nearest >= 0 && !paths[std::size_t(nearest)].empty()) {
            std::vector<P2>& path = paths[std::size_t(nearest)];
            const P2 first = path.front(), last = path.back();
            const double gap = std::hypot(last.x - first.x, last.y - first.y);
            if (gap > 0.0 && gap < kGapPixels / m_zoom) {
                path.back() = first;
                region = SearchRegion(paths, q, t, thinning);
                const FillBoundary& boundary = boundaries[std::size_t(nearest)];
                if (!region.empty() && boundary.id > 0) {
                    CPoint3D closing = boundary.points.back();
                    closing.x = first.x;
                    closing.y = first.y;
                    m_document->SaveEntityForUndo(boundary.id);
                    m_document->SetEntityPoints(
                        &closing, 1, boundary.id, int(boundary.points.size()) - 1, 0);
                }
            }
        }
    }
    const int n = int(region.size());
    if (n == 0) {
        GetAppContext().SetCommandErrorId(kNoHatchAreaString);
        return 0;
    }
    if (n <= 2 || n > kMostRegionPoints)
        return 0;
    region.resize(std::size_t(n) + 2);
    CKrdHatch hatch(m_document);
    return hatch.CreateHatchEntity(region.data(), n);
}
