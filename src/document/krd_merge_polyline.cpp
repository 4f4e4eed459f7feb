// The weld of two closed polylines: the node lists of the two outlines, the
// places where they meet, the stretches of each that lie inside the other,
// and the pieces that are left.
#include "document/krd_merge.h"

#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/group.h"
#include "geometry/line_intersection.h"
#include "geometry/type_codes.h"
#include "geometry/vector_math.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Set with a bitwise or, so the other bits of an entity's mark survive.
constexpr BYTE kWeldMark = 0x40;
constexpr double kSameDirection = 1e-8;

WeldNode CrossingAt(double x, double y)
{
    WeldNode node;
    node.crossing = 1;
    node.point = CPoint3D(x, y, 0.0);
    return node;
}

WeldNode CrossingAt(const CPoint3D& p)
{
    return CrossingAt(p.x, p.y);
}

WeldNode CrossingBetween(const CPoint3D& p, const CPoint3D& q)
{
    CPoint3D m;
    CKrdMerge::Midpoint2D(p, q, &m);
    return CrossingAt(m);
}

WeldNodeList BuildList(const std::vector<CPoint3D>& points)
{
    WeldNodeList list;
    for (std::size_t i = 0; i < points.size(); ++i) {
        WeldNode node;
        node.vertex = int(i);
        node.point = points[i];
        list.push_back(node);
    }
    return list;
}

} // namespace

// Tells whether (x, y) lies on the segment, by direction and distance from first. The test is
// one-sided: the distance must be strictly shorter than to second, so second itself does not
// count. From (0, 0) to (10, 0), the point (4, 0) gives 1, while (10, 0) and (12, 0) give 0.
int IsPointBetween(const CPoint3D& first, const CPoint3D& second, double x, double y)
{
    double dx = 0.0;
    double dy = 0.0;
    double toPoint = 0.0;
    double toSecond = 0.0;
    Delta2D(first.x, first.y, x, y, &dx, &dy, &toPoint);
    double pointAngle = 0.0;
    VectorAngle(dx, dy, &pointAngle);
    Delta2D(first.x, first.y, second.x, second.y, &dx, &dy, &toSecond);
    double secondAngle = 0.0;
    VectorAngle(dx, dy, &secondAngle);
    if (!(toPoint < toSecond))
        return 0;
    // Directions just either side of angle zero differ by almost a full turn, yet are the same
    // direction.
    const double turn = std::fabs(pointAngle - secondAngle);
    return turn < kSameDirection || turn > 2.0 * std::numbers::pi - kSameDirection ? 1 : 0;
}

// Puts a crossing into the segment that ends at `at`, keeping the crossings in order along it. It
// walks back from the end until the node before is no crossing or the new point falls between the
// two. With crossings at 3 and 7 on a segment from 0 to 10, a new one at 5 passes 7 and goes in
// before it. The merge loops hold iterators across these calls, so the list type must keep them
// valid on insertion.
void InsertCrossingNode(WeldNodeList& list, WeldNodeList::iterator at, const WeldNode& node)
{
    WeldNodeList::iterator c = at;
    for (;;) {
        if (c == list.begin()) {
            list.insert(c, node);
            return;
        }
        const WeldNodeList::iterator p = std::prev(c);
        if (!p->crossing || IsPointBetween(c->point, p->point, node.point.x, node.point.y)) {
            list.insert(c, node);
            return;
        }
        c = p;
    }
}

void CKrdMerge::Midpoint2D(const CPoint3D& p, const CPoint3D& q, CPoint3D* out)
{
    out->x = (p.x + q.x) / 2.0;
    out->y = (p.y + q.y) / 2.0;
}

// Even-odd test: counts the edges that pass above the point and returns 1 for an odd count. A
// point found on an edge is inside at once. For the square (0, 0) to (4, 4) and the point (2, 1),
// only the top edge lies above, so the result is 1. An open outline is closed on a copy.
int CKrdMerge::PointInOutline(const std::vector<CPoint3D>& outline, const CPoint3D& point)
{
    if (outline.empty())
        return 0;
    const double x = point.x;
    const double y = point.y;
    std::vector<CPoint3D> closed = outline;
    if (closed.front().x != closed.back().x || closed.front().y != closed.back().y)
        closed.push_back(closed.front());
    int crossings = 0;
    for (std::size_t i = 1; i < closed.size(); ++i) {
        const CPoint3D& a = closed[i - 1];
        const CPoint3D& b = closed[i];
        if (IsPointBetween(a, b, x, y))
            return 1;
        // A corner exactly at x belongs to the left side, so an outline passing through it is
        // counted once, not twice. A vertical edge has both ends on one side, which also keeps the
        // division below from a zero divisor.
        const bool aLeft = a.x - x <= 0.0;
        const bool bLeft = b.x - x <= 0.0;
        if (aLeft != bLeft) {
            const double at = a.y + (x - a.x) * (b.y - a.y) / (b.x - a.x);
            if (at > y)
                ++crossings;
        }
    }
    return crossings % 2;
}

// Marks what the outline was made from: the entities that share its group key or, without a key,
// its source curve, and then the outline's own entity. The merges call it only after a meeting
// place is found, so a weld without one leaves the marks alone.
void CKrdMerge::MarkSources(const Outline& outline, int feedback)
{
    CKrdDoc& doc = *m_document;
    if (outline.key != 0) {
        doc.BeginEntityWalk(doc.GetRootGroup(), FALSE, 0, nullptr, FALSE);
        while (CEntity* entity = doc.NextWalkEntity()) {
            if (entity->GetGroupKey() == outline.key)
                entity->SetMark(BYTE(entity->GetMark() | kWeldMark));
        }
        doc.EndEntityWalk(nullptr);
    } else if (outline.curveId > 0) {
        if (CEntity* curve = doc.GetEntity(outline.curveId))
            curve->SetMark(BYTE(curve->GetMark() | kWeldMark));
    }
    if (CEntity* entity = doc.GetEntity(outline.id)) {
        entity->SetMark(BYTE(entity->GetMark() | kWeldMark));
        if (feedback)
            entity->InvalidateInViews(nullptr, 1);
    }
}

// Judges each stretch between neighbouring nodes by its midpoint, which can stand for the whole
// stretch because the outlines' meeting places are nodes already. A stretch inside drops its end
// node and a following stretch outside takes that back, so a node between two inside stretches
// stays dropped while a crossing that leads outside is kept.
void CKrdMerge::MarkInside(
    WeldNodeList& list, const std::vector<CPoint3D>& other, bool circle, bool insertBreaks)
{
    if (list.size() < 2)
        return;
    const auto inside = [&](const CPoint3D& m) {
        if (!circle)
            return PointInOutline(other, m) != 0;
        double dx = 0.0;
        double dy = 0.0;
        double r1 = 0.0;
        double r2 = 0.0;
        Delta2D(other[0].x, other[0].y, other[1].x, other[1].y, &dx, &dy, &r1);
        Delta2D(other[0].x, other[0].y, m.x, m.y, &dx, &dy, &r2);
        // The small allowance counts a point on the circle as inside, as PointInOutline does for a
        // point on an edge.
        return r1 - r2 > -1e-12;
    };
    WeldNodeList::iterator p = list.begin();
    for (WeldNodeList::iterator c = std::next(p); c != list.end(); p = c, ++c) {
        CPoint3D m;
        Midpoint2D(p->point, c->point, &m);
        if (inside(m)) {
            // Two crossings with no vertex between them may both be kept, and the piece would then
            // run straight through the inside stretch. A dropped node between them forces the cut.
            // The conic weld passes false because it has already put a midpoint there.
            if (insertBreaks && p->crossing && c->crossing) {
                WeldNode breakNode;
                breakNode.dropped = 1;
                breakNode.point = CPoint3D(m.x, m.y, 0.0);
                list.insert(c, breakNode);
            }
            if (p == list.begin())
                p->dropped = 1;
            c->dropped = 1;
        } else {
            p->dropped = 0;
        }
    }
}

// Cuts the list at its dropped nodes and hands each run of kept nodes to AddPiece. Points that
// repeat the one before are skipped, and a run of fewer than two points makes no piece.
void CKrdMerge::MakePieces(WeldNodeList& list, const Outline& outline, int feedback)
{
    if (list.empty())
        return;
    std::vector<CPoint3D> piece;
    const auto append = [&piece](const CPoint3D& p) {
        if (piece.empty() || piece.back().x != p.x || piece.back().y != p.y)
            piece.push_back(CPoint3D(p.x, p.y, 0.0));
    };
    const auto flush = [&] {
        if (piece.size() >= 2)
            AddPiece(outline, piece, feedback);
        piece.clear();
    };
    // Example: of nodes 0 to 4, where 4 repeats 0 and 2 is dropped, nodes 3 and 4 are taken first
    // and the loop below adds 1, giving the single piece 3, 4, 1.
    if (!list.front().dropped) {
        // The piece through the closing point starts after the last dropped
        // node and goes on from the first.
        for (auto r = std::prev(list.end()); r != list.begin(); --r) {
            if (!r->dropped)
                continue;
            for (auto t = std::next(r); t != list.end(); ++t) {
                append(t->point);
                t->taken = 1;
            }
            break;
        }
    }
    for (WeldNode& node : list) {
        // Reached the nodes already used for the piece through the closing point; what is still
        // gathered is flushed after the loop.
        if (node.taken)
            break;
        if (node.dropped) {
            flush();
            continue;
        }
        append(node.point);
    }
    flush();
}

// Makes one entity of the piece: a curve or Bezier source is rebuilt as its own kind, anything
// else becomes a line with the source's properties. Only a piece that was really added enters
// m_pieces; a failure returns 0 and the others go on.
int CKrdMerge::AddPiece(const Outline& outline, const std::vector<CPoint3D>& piece, int feedback)
{
    CKrdDoc& doc = *m_document;
    int id = 0;
    if (outline.curveType == kCurveType) {
        id = RebuildCurvePiece(outline, piece);
    } else if (outline.curveType == kNewBezierType) {
        id = RebuildBezierPiece(outline, piece);
    } else if (piece.size() <= 32767) {
        CDrawEntity params(&doc);
        outline.entity->CopyTo(&params, 0);
        params.SetTypeCode(kLineType);
        params.SetMark(0);
        params.SetPointCount(short(piece.size()));
        const int before = doc.GetNextEntityID();
        if (doc.AddEntityFromParams(&params, "", piece.data()) && doc.GetNextEntityID() > before)
            id = doc.GetNextEntityID() - 1;
    }
    if (id > 0) {
        m_pieces.push_back(id);
        if (feedback)
            if (CEntity* made = doc.GetEntity(id))
                made->InvalidateInViews(nullptr, 0);
    }
    return id;
}

// Finds the meeting places of all segment pairs and enters them in both lists, then drops the
// inside stretches and builds the pieces from the rest. Plain polylines are joined into closed
// lines; if either outline came from a curve, the pieces are grouped instead.
int CKrdMerge::MergePolylines(WORD command, int feedback)
{
    WeldNodeList a = BuildList(m_first.points);
    WeldNodeList b = BuildList(m_second.points);
    bool found = false;
    if (a.size() < 2 || b.size() < 2)
        return 0;
    for (auto a0 = a.begin(); a0 != a.end();) {
        // The end node is fetched before anything is inserted in front of it, so the crossings
        // added to a in this pass are stepped over. Those added to b do split its segments for the
        // next segment of a.
        const auto a1 = std::next(a0);
        if (a1 == a.end())
            break;
        const CPoint3D pa0 = a0->point;
        const CPoint3D pa1 = a1->point;
        for (auto b0 = b.begin(); b0 != b.end();) {
            const auto b1 = std::next(b0);
            if (b1 == b.end())
                break;
            const CPoint3D pb0 = b0->point;
            const CPoint3D pb1 = b1->point;
            double x = 0.0;
            double y = 0.0;
            const int r = IntersectLines2D(
                pa0.x, pa0.y, pa1.x, pa1.y, pb0.x, pb0.y, pb1.x, pb1.y, &x, &y, 1);
            constexpr int kEnds
                = kIntersectAtPoint1 | kIntersectAtPoint2 | kIntersectAtPoint3 | kIntersectAtPoint4;
            if (r > 0 && (r & 1)) {
                // A crossing within both segments goes into both lists. Where a segment's end
                // touches the other, only its second end is entered, since that vertex is also the
                // first end of the next segment and would otherwise come in twice. The vertex
                // itself is used rather than the computed x, y.
                if (!(r & kEnds))
                    InsertCrossingNode(a, a1, CrossingAt(x, y));
                else if (r & kIntersectAtPoint4)
                    InsertCrossingNode(a, a1, CrossingAt(pb1));
                if (!(r & kEnds))
                    InsertCrossingNode(b, b1, CrossingAt(x, y));
                else if (r & kIntersectAtPoint2)
                    InsertCrossingNode(b, b1, CrossingAt(pa1));
                found = true;
            } else if (r < -1) {
                // The segments lie on one line and overlap: the shared
                // stretch is marked off on both.
                const int s = -r;
                found = true;
                // Each end that lies on the other segment is entered there, with a midpoint
                // towards that segment's second end so the parts can be judged separately. For a
                // from 0 to 6 and b from 4 to 10, b receives 6 and 8, a receives 4 and 5.
                if (s & kIntersectAtPoint1) {
                    InsertCrossingNode(b, b1, CrossingAt(pa0));
                    InsertCrossingNode(b, b1, CrossingBetween(pb1, pa0));
                }
                if (s & kIntersectAtPoint2) {
                    InsertCrossingNode(b, b1, CrossingAt(pa1));
                    InsertCrossingNode(b, b1, CrossingBetween(pb1, pa1));
                }
                if (s & kIntersectAtPoint3) {
                    InsertCrossingNode(a, a1, CrossingAt(pb0));
                    InsertCrossingNode(a, a1, CrossingBetween(pa1, pb0));
                }
                if (s & kIntersectAtPoint4) {
                    InsertCrossingNode(a, a1, CrossingAt(pb1));
                    InsertCrossingNode(a, a1, CrossingBetween(pa1, pb1));
                }
                // One segment lies wholly within the other and gets a node at its middle, as it
                // has no other between its ends that could be dropped.
                if ((s & kIntersectAtPoint1) && (s & kIntersectAtPoint2))
                    InsertCrossingNode(a, a1, CrossingBetween(pa0, pa1));
                if ((s & kIntersectAtPoint3) && (s & kIntersectAtPoint4))
                    InsertCrossingNode(b, b1, CrossingBetween(pb0, pb1));
            }
            b0 = b1;
        }
        a0 = a1;
    }
    if (!found) {
        if (feedback && command == 10473)
            ShowMessage(64389);
        return 0;
    }
    MarkSources(m_first, feedback);
    MarkSources(m_second, feedback);
    // Each list is tested against the other outline's original points, not its node list, so the
    // order of the two calls does not matter. Both must come before MakePieces, which reads the
    // dropped flags.
    MarkInside(a, m_second.points, false, true);
    MarkInside(b, m_first.points, false, true);
    MakePieces(a, m_first, feedback);
    MakePieces(b, m_second, feedback);
    if (m_pieces.empty())
        return 0;
    if (m_first.curveType == 0 && m_second.curveType == 0)
        return JoinPieces(feedback);
    return GroupResult();
}

// Extends parts[start] at either end with unused parts until a full pass adds none. A part that
// meets the chain with the wrong end is turned round: a chain ending at B takes a part from C to B
// as B to C. The shared point is left out each time. Every part must have at least one point, and
// `used` carries over between calls so that no part lands in two chains.
std::vector<CPoint3D> CKrdMerge::GrowChain(const std::vector<std::vector<CPoint3D>>& parts,
    std::size_t start, std::vector<bool>& used) const
{
    const double reach = Tolerance();
    // Compares each axis on its own, so the reach is a square, not a circle.
    const auto meet = [reach](const CPoint3D& p, const CPoint3D& q) {
        return std::fabs(p.x - q.x) <= reach && std::fabs(p.y - q.y) <= reach;
    };
    used[start] = true;
    std::vector<CPoint3D> chain = parts[start];
    for (bool joined = true; joined;) {
        joined = false;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            if (used[i])
                continue;
            const auto& part = parts[i];
            if (meet(chain.back(), part.front()))
                chain.insert(chain.end(), part.begin() + 1, part.end());
            else if (meet(chain.back(), part.back()))
                chain.insert(chain.end(), part.rbegin() + 1, part.rend());
            else if (meet(chain.front(), part.back()))
                chain.insert(chain.begin(), part.begin(), part.end() - 1);
            else if (meet(chain.front(), part.front()))
                chain.insert(chain.begin(), part.rbegin(), part.rend() - 1);
            else
                continue;
            used[i] = true;
            joined = true;
        }
    }
    return chain;
}

// Reads the pieces back from the document, chains them end to end and adds each chain as one line.
// The pieces are deleted only after all lines exist, because the first piece still supplies the
// properties.
int CKrdMerge::JoinPieces(int)
{
    CKrdDoc& doc = *m_document;
    std::vector<std::vector<CPoint3D>> parts;
    for (const int id : m_pieces) {
        CEntity* piece = doc.GetEntity(id);
        std::vector<CPoint3D> points(std::size_t(std::max<int>(piece->GetPointCount(), 0)));
        int n = 0;
        if (!points.empty())
            piece->GetAllPoints(points.data(), &n);
        points.resize(std::size_t(std::max(n, 0)));
        parts.push_back(std::move(points));
    }
    std::vector<std::vector<CPoint3D>> chains;
    std::vector<bool> used(parts.size(), false);
    for (std::size_t start = 0; start < parts.size(); ++start)
        if (!used[start])
            chains.push_back(GrowChain(parts, start, used));
    CDrawEntity params(&doc);
    doc.GetEntity(m_pieces.front())->CopyTo(&params, 0);
    params.SetTypeCode(kLineType);
    params.SetMark(0);
    std::vector<int> lines;
    for (const auto& chain : chains) {
        if (chain.size() > 32767)
            return 0;
        params.SetPointCount(short(chain.size()));
        const int before = doc.GetNextEntityID();
        if (!doc.AddEntityFromParams(&params, "", chain.data()) || doc.GetNextEntityID() == before)
            return 0;
        lines.push_back(doc.GetNextEntityID() - 1);
    }
    // The pieces served only to be joined.
    for (const int id : m_pieces)
        if (CEntity* piece = doc.GetEntity(id))
            piece->Delete();
    // GroupResult groups whatever m_pieces holds, so the deleted pieces must give way to the new
    // lines first.
    m_pieces = lines;
    if (lines.size() == 1) {
        m_resultId = lines.front();
        doc.SetEntityDeleted(m_resultId, 2);
        return 1;
    }
    // A union with holes: its outlines go together.
    return GroupResult();
}

// Groups the entities in m_pieces and makes the group the result; returns 0, with m_resultId
// untouched, when no group could be made.
int CKrdMerge::GroupResult()
{
    CKrdDoc& doc = *m_document;
    CGroup* group = doc.GroupEntities(m_pieces.data(), int(m_pieces.size()));
    if (!group)
        return 0;
    m_resultId = group->GetID();
    doc.SetEntityDeleted(m_resultId, 2);
    group->SetUserGroup(1);
    return 1;
}
