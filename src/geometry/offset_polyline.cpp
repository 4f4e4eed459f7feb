// The contour algorithm shared by offset polylines and contour outlines:
// classify the turns, offset runs with the right primitive, join and close
// them, and cut the loops out of a closed result.
#include "geometry/offset_polyline.h"

#include "geometry/offset_segments.h"
#include "geometry/segment_box_tree.h"
#include "geometry/segment_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace {

using Points = std::vector<CPoint3D>;

// A closed input whose last point lies this near its first needs no closing
// point; crossing segments whose cross product is below it count as parallel.
constexpr double kTiny = 1e-6;
constexpr double kCrossLow = 1e-6;
constexpr double kCrossHigh = 1.000001;

// The turn at b, or 0 when the corner a-b-c is straight.
double TurnAtCorner(const CPoint3D& a, const CPoint3D& b, const CPoint3D& c)
{
    const double turn = TurnOf(a, b, c);
    const double ab = std::hypot(b.x - a.x, b.y - a.y);
    const double bc = std::hypot(c.x - b.x, c.y - b.y);
    return IsStraightTurn(turn, ab, bc) ? 0.0 : turn;
}

bool SamePlace(const CPoint3D& a, const CPoint3D& b, double tolerance)
{
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance;
}

class ContourBuilder {
public:
    ContourBuilder(Points source, bool closed, double distance, int side)
        : m_p(std::move(source))
        , m_closed(closed)
        , m_side(side)
        , m_d(side ? distance : -distance)
    {
    }

    // The pieces of the contour, empty when it collapses.
    std::vector<Points> Build();

private:
    double TurnAt(int k) const { return TurnAtCorner(m_p[k - 1], m_p[k], m_p[k + 1]); }
    void Classify();
    // Built on first use: most offsets never ask.
    const SegmentBoxTree* SourceBoxes()
    {
        if (!m_sourceBoxes)
            m_sourceBoxes.emplace(m_p.data(), static_cast<int>(m_p.size()) - 2);
        return &*m_sourceBoxes;
    }
    void OffsetRun(int first, int last, bool outer);
    void OffsetRuns();
    bool CloseRing();
    std::vector<Points> CutLoops(const Points& ring) const;

    Points m_p;
    bool m_closed;
    int m_side;
    double m_d;
    bool m_mixed = false;
    bool m_allLeft = false;
    bool m_firstRunLeft = false;
    double m_startTurn = 0.0;
    Points m_buffer;
    // Boxes over the source once it is in its final order, for the joins'
    // tests of which offset points come too near it.
    std::optional<SegmentBoxTree> m_sourceBoxes;
};

void ContourBuilder::Classify()
{
    const int n = static_cast<int>(m_p.size());
    if (n < 3)
        return;
    if (!m_closed) {
        for (int i = 0; i + 3 < n; ++i) {
            const double a = TurnAt(i + 1), b = TurnAt(i + 2);
            if (b != 0.0 && (a > 0.0) != (b > 0.0)) {
                m_mixed = true;
                m_firstRunLeft = a > 0.0;
                return;
            }
        }
        m_allLeft = TurnAt(n - 2) > 0.0;
        return;
    }
    // The polygon is to start at the first vertex, from the present start on,
    // where the turning changes: a left turn between two that are not both
    // left, or the other way round. A polygon without one is convex; it then
    // starts at its second vertex.
    const int m = n - 1;
    std::vector<double> turns(m);
    for (int k = 0; k < m; ++k)
        turns[k] = TurnAtCorner(m_p[(k + m - 1) % m], m_p[k], m_p[(k + 1) % m]);
    int start = -1;
    for (int k = 0; k < m && start < 0; ++k) {
        const double before = turns[(k + m - 1) % m], after = turns[(k + 1) % m];
        if ((turns[k] > 0.0) != (before > 0.0 && after > 0.0))
            start = k;
    }
    if (start < 0) {
        m_allLeft = turns[m - 1] > 0.0;
        start = 1 % m;
    } else {
        m_mixed = true;
        m_startTurn = turns[start];
        m_firstRunLeft = turns[(start + 1) % m] > 0.0;
    }
    if (start == 0 && m_mixed)
        return;
    std::rotate(m_p.begin(), m_p.begin() + start, m_p.end() - 1);
    m_p[n - 1] = m_p[0];
}

void ContourBuilder::OffsetRun(int first, int last, bool outer)
{
    const int count = last - first + 1;
    Points piece(count);
    int made = 0;
    if (outer)
        OffsetSegments(&m_p[first], piece.data(), count, &made, m_d);
    else
        OffsetAndTrimSegments(&m_p[first], piece.data(), count, &made, m_d);
    if (made < 2)
        return;
    for (int i = 0; i < made; ++i) {
        piece[i].z = 0.0;
        piece[i].flag = outer ? kOuterOffsetCode : kInnerOffsetCode;
    }
    int start = static_cast<int>(m_buffer.size());
    m_buffer.insert(m_buffer.end(), piece.begin(), piece.begin() + made);
    if (start == 0)
        return;
    int joined = made;
    JoinOffsetSegmentsMitred(m_p.data(), static_cast<int>(m_p.size()), m_buffer.data(), &start,
        &joined, kJoinToPrevious, 0, m_d, SourceBoxes());
    m_buffer.resize(start + joined);
}

// Left runs lie inside their corners for a left-side contour and are
// trimmed; right runs are mitred. The right side swaps the two.
void ContourBuilder::OffsetRuns()
{
    const int n = static_cast<int>(m_p.size());
    const bool leftOuter = m_side == kContourRight;
    bool left = m_firstRunLeft;
    for (int r = 0;;) {
        int next;
        if (left) {
            int j = r;
            while (j < n - 2 && TurnAt(j + 1) > 0.0)
                ++j;
            if (j == n - 2)
                j = n - 1;
            j = std::max(j, r + 1);
            OffsetRun(r, j, leftOuter);
            next = j;
        } else {
            int j = r + 2;
            double last = TurnAt(r + 1);
            for (; last <= 0.0 && j + 1 < n; ++j)
                last = TurnAt(j);
            // With no left turn ahead the run takes the last segment too: a
            // run of its own would meet this one outside the corner, where
            // the join looks for no mitre.
            if (last <= 0.0)
                j = n;
            OffsetRun(r, j - 1, !leftOuter);
            next = j - 1;
        }
        if (next >= n - 1)
            return;
        if (n - next == 2) {
            OffsetRun(next, n - 1, !leftOuter);
            return;
        }
        left = TurnAt(next + 1) > 0.0;
        r = next;
    }
}

bool ContourBuilder::CloseRing()
{
    int start = 0, count = static_cast<int>(m_buffer.size());
    if (count < 4)
        return false;
    const int sourceCount = static_cast<int>(m_p.size());
    if (m_mixed)
        JoinOffsetSegmentsMitred(m_p.data(), sourceCount, m_buffer.data(), &start, &count,
            kCloseContour, m_startTurn <= 0.0, m_d, SourceBoxes());
    else
        JoinOffsetSegments(
            m_p.data(), sourceCount, m_buffer.data(), &start, &count, m_d, SourceBoxes());
    if (count < 4)
        return false;
    m_buffer.erase(m_buffer.begin() + start + count, m_buffer.end());
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + start);
    return true;
}

std::vector<Points> ContourBuilder::Build()
{
    if (m_p.size() < 2)
        return {};
    if (m_closed && !SamePlace(m_p.front(), m_p.back(), kTiny))
        m_p.push_back(m_p.front());
    Classify();
    const int n = static_cast<int>(m_p.size());
    if (m_mixed) {
        OffsetRuns();
    } else {
        const bool allRight = !m_allLeft;
        OffsetRun(0, n - 1, allRight == (m_side == kContourLeft));
    }
    if (!m_closed)
        return m_buffer.size() >= 2 ? std::vector<Points> { m_buffer } : std::vector<Points> {};
    if (!CloseRing())
        return {};
    return CutLoops(m_buffer);
}

// The marks a segment collects from the other segments crossing it.
struct SegmentCuts {
    int found = 0;
    double s[3] = {};
    CPoint3D x[3];
    bool keepStart = false;
    bool keepMiddle1 = false;
    bool keepMiddle2 = false;
    bool keepEnd = false;
};

// Records one crossing at position s along the segment from `from` to `to`;
// side(p) > 0 puts p on the outer side of the crossing segment. Returns true
// when the next crossing segment is to be passed over.
template <typename Side>
bool AddCut(SegmentCuts& c, double s, const CPoint3D& x, const CPoint3D& from, const CPoint3D& to,
    Side side)
{
    if (c.found == 0) {
        c.s[0] = s;
        c.x[0] = x;
        (side(from) <= 0.0 ? c.keepStart : c.keepEnd) = true;
        c.found = 1;
    } else if (c.found == 1) {
        if (s < c.s[0]) {
            c.s[1] = c.s[0];
            c.x[1] = c.x[0];
            c.s[0] = s;
            c.x[0] = x;
            c.keepStart = side(from) <= 0.0;
            c.keepMiddle1 = !c.keepStart;
        } else {
            c.s[1] = s;
            c.x[1] = x;
            c.keepEnd = side(to) < 0.0;
            c.keepMiddle1 = !c.keepEnd;
        }
        c.found = 2;
    } else if (c.found == 2) {
        if (s < c.s[0]) {
            // A third crossing ahead of both shifts the others on and does not
            // count, so that a later one still can.
            c.s[2] = c.s[1];
            c.x[2] = c.x[1];
            c.s[1] = c.s[0];
            c.x[1] = c.x[0];
            c.s[0] = s;
            c.x[0] = x;
            c.keepMiddle2 = c.keepMiddle1;
            c.keepStart = side(from) <= 0.0;
            c.keepMiddle1 = !c.keepStart;
            return true;
        }
        if (s < c.s[1]) {
            c.s[2] = c.s[1];
            c.x[2] = c.x[1];
            c.s[1] = s;
            c.x[1] = x;
            c.keepMiddle2 = side(c.x[0]) >= 0.0;
            c.keepMiddle1 = !c.keepMiddle2;
        } else {
            c.s[2] = s;
            c.x[2] = x;
            c.keepMiddle2 = side(to) >= 0.0;
            c.keepEnd = !c.keepMiddle2;
        }
        c.found = 3;
    }
    return false;
}

bool BoxesOverlap(const CPoint3D& a, const CPoint3D& b, const CPoint3D& c, const CPoint3D& d)
{
    return std::max(a.x, b.x) >= std::min(c.x, d.x) && std::max(c.x, d.x) >= std::min(a.x, b.x)
        && std::max(a.y, b.y) >= std::min(c.y, d.y) && std::max(c.y, d.y) >= std::min(a.y, b.y);
}

std::vector<Points> ContourBuilder::CutLoops(const Points& t) const
{
    const int c = static_cast<int>(t.size());
    const double sign = m_side == kContourLeft ? 1.0 : -1.0;
    std::vector<Points> pieces;
    int r = 0;
    bool open = true;
    // Only segments that share a grid cell can cross; they are taken in
    // order along the outline, as the marks depend on it.
    const SegmentGrid grid(t.data(), c);
    std::vector<int> near;
    for (int i = 0; i + 1 < c; ++i) {
        SegmentCuts cuts;
        const double dx = t[i + 1].x - t[i].x, dy = t[i + 1].y - t[i].y;
        // A third crossing ahead of the other two passes over the segment
        // right after the one that made it.
        int passOver = -1;
        grid.Candidates(i, near);
        for (const int j : near) {
            if (cuts.found == 3)
                break;
            if (j == passOver)
                continue;
            if (std::abs(i - j) <= 1 || (i == 0 && j == c - 2) || (j == 0 && i == c - 2))
                continue;
            if (!BoxesOverlap(t[i], t[i + 1], t[j], t[j + 1]))
                continue;
            const double ex = t[j].x - t[j + 1].x, ey = t[j].y - t[j + 1].y;
            const double cross = dx * ey - dy * ex;
            if (std::fabs(cross) < kTiny)
                continue;
            const double wx = t[j].x - t[i].x, wy = t[j].y - t[i].y;
            const double s = (wx * ey - wy * ex) / cross;
            const double u = (dx * wy - dy * wx) / cross;
            if (s < kCrossLow || s > kCrossHigh || u < kCrossLow || u > kCrossHigh)
                continue;
            const CPoint3D x(t[i].x + s * dx, t[i].y + s * dy, 0.0);
            auto side = [&](const CPoint3D& p) { return sign * TurnOf(t[j + 1], t[j], p); };
            if (AddCut(cuts, s, x, t[i], t[i + 1], side))
                passOver = j + 1;
        }
        if (cuts.found == 0)
            continue;
        if (cuts.keepStart) {
            Points piece(t.begin() + r, t.begin() + i + 1);
            piece.push_back(cuts.x[0]);
            pieces.push_back(std::move(piece));
            open = false;
        }
        if (cuts.keepMiddle1) {
            pieces.push_back({ cuts.x[0], cuts.x[1] });
            open = false;
        }
        if (cuts.keepMiddle2) {
            pieces.push_back({ cuts.x[1], cuts.x[2] });
            open = false;
        }
        if (cuts.keepEnd) {
            pieces.push_back({ cuts.x[cuts.found - 1], t[i + 1] });
            open = true;
        }
        r = i + 1;
    }
    if (open && c - r >= 2)
        pieces.emplace_back(t.begin() + r, t.end());
    return pieces;
}

} // namespace

int OffsetPolyline(
    const CPoint3D* points, int count, std::vector<CPoint3D>& result, int closed, double distance)
{
    if (!points || count < 2)
        return 0;
    ContourBuilder builder(Points(points, points + count), closed != 0, std::fabs(distance),
        distance < 0.0 ? kContourRight : kContourLeft);
    const std::vector<Points> pieces = builder.Build();
    if (pieces.empty())
        return 0;
    // The pieces follow each other in one array; a point that repeats the one
    // before it (where a piece continues the last, or at a join) is left out.
    result.clear();
    for (const Points& piece : pieces) {
        for (const CPoint3D& p : piece) {
            if (result.empty() || !SamePlace(result.back(), p, 0.0))
                result.push_back(p);
        }
    }
    return 1;
}

void MakeContourOutline(const ContourSink& emit, const CPoint3D* points, int count, int closed,
    double distance, int side, int reverse)
{
    if (!points || count < 2)
        return;
    Points ordered(points, points + count);
    if (reverse)
        std::reverse(ordered.begin(), ordered.end());
    // A point goes when it lies within 1e-5 of its neighbour before it in the
    // input, whether or not that neighbour stays.
    Points source;
    source.reserve(ordered.size());
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        const bool repeat = i > 0 && std::fabs(ordered[i].x - ordered[i - 1].x) < 1e-5
            && std::fabs(ordered[i].y - ordered[i - 1].y) < 1e-5;
        if (!repeat)
            source.push_back(ordered[i]);
    }
    ContourBuilder builder(std::move(source), closed != 0, distance, side ? 1 : 0);
    for (const Points& piece : builder.Build())
        emit(piece.data(), static_cast<int>(piece.size()));
}
