// CKrdDoc: Combine Lines: the first selected open path and the open path
// whose end meets it inside the command's box become one line.
#include "context/view_port.h"
#include "document/entity_walker.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "geometry/entity_tessellation.h"
#include "geometry/shape_boxes.h"
#include "geometry/sketch_geometry.h"

#include <algorithm>
#include <vector>

namespace {

constexpr BYTE kSelected = 1;
constexpr double kNearEnds = 10.0; // device units, in x and in y
constexpr int kLineKind = 1;

bool IsJoinableType(BYTE type)
{
    switch (type) {
    case 1:
    case 4:
    case 5:
    case 7:
    case 8:
    case 11:
    case 12:
    case 16:
    case 91:
        return true;
    default:
        return false;
    }
}

bool IsJoinableOpenPath(CEntity& entity)
{
    return IsJoinableType(entity.GetTypeCode()) && !entity.IsClosed();
}

// The start (first) or end point of an open path; false for a closed one
// and for kinds whose ends are not among their points.
bool GetPathEndPoint(CEntity& entity, bool first, CPoint3D& end)
{
    // A closed path has no free end, so it is turned away before its points are read.
    if (entity.IsClosed())
        return false;
    const int n = entity.GetPointCount();
    switch (entity.GetTypeCode()) {
    case 1:
    case 4:
    case 8:
    case 11:
    case 12:
    case 91:
        if (n < 1)
            return false;
        entity.GetPoints(&end, 1, first ? 0 : n - 1);
        return true;
    case 7:
    case 16:
        if (n < 3)
            return false;
        // For these two kinds the ends are points 1 and 2, not the first and last in the list,
        // hence the minimum of three points.
        entity.GetPoints(&end, 1, first ? 1 : 2);
        return true;
    default:
        return false;
    }
}

struct Box {
    double left, bottom, right, top;
    bool Holds(const CPoint3D& p) const
    {
        // The edges count as inside, so an end exactly on the border is held.
        return p.x >= left && p.x <= right && p.y >= bottom && p.y <= top;
    }
};

Box BoxOf(const CPoint3D& a, const CPoint3D& b)
{
    // The two corners may come in any order: (5,1) and (2,4) give left 2, bottom 1, right 5, top
    // 4.
    return { std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y) };
}

double ZoomOf(CKrdDoc& document)
{
    const CViewPort* view = document.GetActiveView();
    // Without an active view the zoom counts as 1, so the join still works.
    return view ? view->GetZoomFactor() : 1.0;
}

// The outline of an entity as it is drawn.
std::vector<CPoint3D> OutlineOf(CEntity& entity, double zoom)
{
    int count = std::max<int>(entity.GetPointCount(), 0);
    // The spare element keeps the buffer from being empty when the entity has no points.
    std::vector<CPoint3D> points(std::size_t(count) + 1);
    entity.GetPoints(points.data(), count, 0);
    TessellateEntity(entity.GetTypeCode(), points, &count, zoom);
    points.resize(std::size_t(std::max(count, 0)));
    return points;
}

} // namespace

// Takes two opposite box corners in points and returns the first match in walk order, not the
// nearest one. Null means no selection, no end of the selected path in the box, or no partner.
CEntity* CKrdDoc::FindJoinCandidate(const CPoint3D* points, int count)
{
    CEntity* first = GetFirstSelectedEntity();
    if (!first || count < 2)
        return nullptr;
    const Box box = BoxOf(points[0], points[1]);
    CPoint3D end;
    // The start is tried before the end, so when both lie in the box the start is the one to be
    // joined.
    if (!GetPathEndPoint(*first, true, end) || !box.Holds(end))
        if (!GetPathEndPoint(*first, false, end) || !box.Holds(end))
            return nullptr;
    const double zoom = ZoomOf(*this);
    CEntityWalker walk(this, m_rootGroup.get(), FALSE, kWalkSkipClosedGroups, nullptr);
    while (CEntity* entity = NextWalkEntity()) {
        if (entity == first || !IsJoinableOpenPath(*entity))
            continue;
        CPoint3D low, high;
        entity->GetExtents(low, high);
        // A cheap rejection before the end test: an entity whose extents miss the box altogether
        // is passed over, even if one of its ends is near.
        if (high.x < box.left || low.x > box.right || high.y < box.bottom || low.y > box.top)
            continue;
        CPoint3D start, last;
        if ((GetPathEndPoint(*entity, true, start) && ArePointsClose(zoom, start, end, kNearEnds))
            || (GetPathEndPoint(*entity, false, last)
                && ArePointsClose(zoom, last, end, kNearEnds)))
            return entity;
    }
    return nullptr;
}

// Returns 1 once the joined line has replaced both paths. Each return of 0 comes before either
// source path is changed.
int CKrdDoc::JoinTwoPaths(CEntity* candidate, const CPoint3D* points, int count)
{
    CEntity* a = GetFirstSelectedEntity();
    if (!a || !candidate || candidate == a || count < 2)
        return 0;
    const double zoom = ZoomOf(*this);
    std::vector<CPoint3D> pathA = OutlineOf(*a, zoom);
    std::vector<CPoint3D> pathB = OutlineOf(*candidate, zoom);
    // Both outlines need two points, since one point of B is dropped at the seam.
    if (pathA.size() < 2 || pathB.size() < 2)
        return 0;
    const Box box = BoxOf(points[0], points[1]);
    // An end of A inside the box that lies within reach of an end of B.
    const auto meet = [&](const CPoint3D& endA, const CPoint3D& endB) {
        return box.Holds(endA) && ArePointsClose(zoom, endA, endB, kNearEnds);
    };
    std::vector<CPoint3D> joined;
    const auto bBeforeA = [&] {
        // B gives up its seam point and A keeps its own, which closes any small gap. With 3 points
        // in A and 4 in B the line gets 6.
        joined.assign(pathB.begin(), pathB.end() - 1);
        joined.insert(joined.end(), pathA.begin(), pathA.end());
    };
    const auto aBeforeB = [&] {
        joined.assign(pathA.begin(), pathA.end());
        joined.insert(joined.end(), pathB.begin() + 1, pathB.end());
    };
    // The first matching pair of ends decides. A keeps its direction and B is reversed where
    // needed: A = P, Q and B = R, S with P near R give S, P, Q.
    if (meet(pathA.front(), pathB.front())) {
        ReversePoints(pathB.data(), int(pathB.size()));
        bBeforeA();
    } else if (meet(pathA.front(), pathB.back())) {
        bBeforeA();
    } else if (meet(pathA.back(), pathB.front())) {
        aBeforeB();
    } else if (meet(pathA.back(), pathB.back())) {
        ReversePoints(pathB.data(), int(pathB.size()));
        aBeforeB();
    } else {
        return 0;
    }
    // The joined line first: the two go only once it stands.
    if (!AddEntity(kLineKind, joined.data(), int(joined.size()), ""))
        return 0;
    // The new line is looked up as the ID just below the next free one, so nothing may be added in
    // between.
    CEntity* line = GetEntity(GetNextEntityID() - 1);
    if (!line)
        return 0;
    const COLORREF color = a->GetColor();
    const BYTE layer = a->GetLayer();
    for (CEntity* source : { a, candidate }) {
        source->InvalidateInViews(nullptr, 1);
        source->SetMark(0);
        SetEntityDeleted(source->GetID(), 1);
    }
    SetEntityDeleted(line->GetID(), 2);
    line->SetColor(color);
    line->SetLayer(layer);
    line->SetMark(kSelected);
    // Runs after the marks are settled: cleared on both sources, set on the new line.
    RebuildSelection();
    line->InvalidateInViews(nullptr, 1);
    return 1;
}
