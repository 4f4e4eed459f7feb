// The cookie cutter: the selected closed shape stamped at a point cuts the
// shapes under the stamp. A closed shape becomes a cookie-cut group of its
// copy and the cutter's copy (drawn as its area less the cutter's); an open
// one loses its pieces inside the stamp.
#include "commands/exec/exec_lines_support.h"
#include "commands/exec/krd_cmd_exec.h"

#include "context/app_context.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/entity.h"
#include "entities/entity_types.h"
#include "entities/group.h"
#include "geometry/polygon_tests.h"
#include "geometry/type_codes.h"

#include <algorithm>
#include <vector>

using namespace exec_lines;

namespace {

// Cuts shapes with a moved copy of the first listed entity. CookieCut turns the clicked point into
// an offset, moves the cutter's outline by it and collects the ids of the shapes it meets before
// it creates anything. Open shapes then go to CutOpenShape, which replaces them with line or arc
// pieces. Closed ones get a cutter copy of their own from MakeCutterCopy, which
// AddCutterToCookieGroup puts into a new or existing cookie-cut group. Changes are journaled
// through the kCreated and kErased marks, or by saving a group that is altered in place. The two
// fill kinds here mark the roles of cut-out shape and cutter.
constexpr BYTE kCutOutFill = 98;
constexpr BYTE kCutterFill = 99;

// Starts inverted, so the first Add sets all four limits and a box without points meets no other
// box. Boxes that only share an edge count as meeting.
struct Box {
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    void Add(const CPoint3D& p)
    {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    bool Meets(const Box& o) const
    {
        return minX <= o.maxX && o.minX <= maxX && minY <= o.maxY && o.minY <= maxY;
    }
};

Box BoxOf(const std::vector<CPoint3D>& points)
{
    Box box;
    for (const CPoint3D& p : points)
        box.Add(p);
    return box;
}

// Takes the signs of four cross products: each segment must have its ends on opposite sides of the
// other's line. A zero product means that an end lies on that line, so touching or collinear
// segments do not count. For (0,0)-(2,2) and (0,2)-(2,0) the products are -4, 4, 4 and -4, which
// is a crossing.
bool SegmentsCross(const CPoint3D& a, const CPoint3D& b, const CPoint3D& c, const CPoint3D& d)
{
    const auto side = [](const CPoint3D& p, const CPoint3D& q, const CPoint3D& r) {
        return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
    };
    const double d1 = side(c, d, a), d2 = side(c, d, b);
    const double d3 = side(a, b, c), d4 = side(a, b, d);
    return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0)) && d1 != 0 && d2 != 0 && d3 != 0
        && d4 != 0;
}

// Whether the areas of two closed outlines overlap: their sides cross, or
// one lies inside the other.
bool AreasMeet(const std::vector<CPoint3D>& a, const std::vector<CPoint3D>& b)
{
    if (a.size() < 3 || b.size() < 3 || !BoxOf(a).Meets(BoxOf(b)))
        return false;
    for (std::size_t i = 1; i < a.size(); ++i)
        for (std::size_t j = 1; j < b.size(); ++j)
            if (SegmentsCross(a[i - 1], a[i], b[j - 1], b[j]))
                return true;
    // With no sides crossing, one outline is either wholly inside the other or apart from it, so
    // testing one point of each is enough.
    return !IsPointOutsidePolygon(b.data(), int(b.size()), a[0].x, a[0].y)
        || !IsPointOutsidePolygon(a.data(), int(a.size()), b[0].x, b[0].y);
}

// The outline of a shape as a cutter or target sees it: a cookie-cut group
// by its cut-out member.
std::vector<CPoint3D> AreaOutline(CKrdDoc& doc, CEntity& entity)
{
    // Only the cut-out member's outline is used, so holes already cut in the group play no part in
    // the hit test. Without such a member the group's own outline serves.
    if (entity.IsCookieCut())
        if (CEntity* base = static_cast<CGroup&>(entity).FindCookieCutMember())
            return OutlineOf(doc, *base);
    return OutlineOf(doc, entity);
}

} // namespace

// Cookie-cut groups are accepted before the type test, because their group type code would fail
// the upper limit there. Null and erased entities give 0.
int CKrdCmdExec::CanBeCookieCut(CEntity* entity)
{
    if (!entity || entity->IsErased())
        return 0;
    if (entity->IsCookieCut())
        return 1;
    const int type = entity->GetTypeCode();
    return entity->IsKindOf(RUNTIME_CLASS(CDrawEntity)) && type != kDrawItemType
        && type != kPictureType && type < kGroupTypeCode;
}

// Returns the id of a new copy moved by the offset, or 0 when it could not be made. The caller
// either hands the copy to a cookie-cut group or leaves it standing as the kept cookie.
int CKrdCmdExec::MakeCutterCopy(CEntity& cutter, const CPoint3D& offset)
{
    CKrdDoc& doc = *m_document;
    if (cutter.IsCookieCut()) {
        // A cookie-cut group cuts with a copy of itself and its members.
        CDrawEntity params(&doc);
        cutter.CopyTo(&params, 0);
        params.SetTypeCode(BYTE(kGroupTypeCode));
        params.SetMark(0);
        CGroup* group = doc.AddGroup(&params, nullptr);
        if (!group)
            return 0;
        group->SetOwnsMembers(1);
        group->SetCookieCut(1);
        // Only the group is given the cutter fill; the fill kinds of its members are not changed
        // here.
        group->SetFill(cutter.GetFillName(), kCutterFill);
        const int id = group->GetID();
        doc.SetEntityDeleted(id, kCreated);
        const std::vector<int> members = static_cast<CGroup&>(cutter).GetMemberIDs();
        for (const int member : members) {
            CEntity* source = doc.GetEntity(member);
            if (!source || source->IsErased())
                continue;
            if (CEntity* copy = source->CloneIntoDocument(id, &doc)) {
                copy->Move(offset, 1);
                copy->SetMark(0);
                copy->InvalidateRegionCache();
            }
        }
        group->InvalidateRegionCache();
        group->RecalcExtents(1, 0);
        return id;
    }
    // A plain copy starts out in the root group; AddCutterToCookieGroup takes it out of there when
    // it becomes a member.
    CEntity* copy = cutter.CloneIntoDocument(doc.GetRootGroup()->GetID(), &doc);
    if (!copy)
        return 0;
    const int id = copy->GetID();
    doc.SetEntityDeleted(id, kCreated);
    copy->Move(offset, 0);
    copy->SetMark(0);
    copy->SetFillKind(kCutterFill);
    copy->InvalidateRegionCache();
    return id;
}

// Replaces the shape with the pieces that the cutter leaves. It returns 0 and changes nothing when
// the outlines do not cross, and 1 once the shape is erased, even if no piece was kept.
int CKrdCmdExec::CutOpenShape(CEntity& shape, const std::vector<CPoint3D>& cutter)
{
    CKrdDoc& doc = *m_document;
    const std::vector<CPoint3D> outline = OutlineOf(doc, shape);
    std::vector<CPoint3D> split;
    std::vector<int> cuts;
    if (outline.size() < 2
        || !SplitPolylineAtIntersections(
            outline.data(), int(outline.size()), cutter.data(), int(cutter.size()), split, cuts)
        || cuts.empty())
        return 0;
    const auto outside = [&](const CPoint3D& p) {
        return IsPointOutsidePolygon(cutter.data(), int(cutter.size()), p.x, p.y) != 0;
    };
    CDrawEntity params(&doc);
    // At least one element, so that the call below gets a real buffer even for a shape without
    // points.
    std::vector<CPoint3D> stored(std::size_t(std::max<int>(shape.GetPointCount(), 1)));
    doc.GetEntityData(shape.GetID(), &params, stored.data(), nullptr, nullptr);
    // The pieces take over the shape's attributes, but as open lines or arcs they get fill kind 0.
    params.SetFill(params.GetFillName(), 0);
    std::vector<int> made;
    if (shape.GetTypeCode() == kEllipseArcType && shape.GetPointCount() >= 3) {
        // An elliptic arc is split at its last crossing into two arcs, both
        // kept.
        const std::vector<CPoint3D> arc = ReadPoints(shape);
        const CPoint3D& cut = split[std::size_t(cuts.back())];
        std::vector<CPoint3D> before = arc, after = arc;
        // The first arc ends at the cut and the second starts there; the remaining points stay
        // those of the original. Clearing the cuts afterwards keeps the loop below from adding
        // line pieces as well.
        before[2].x = cut.x, before[2].y = cut.y, before[2].z = cut.z;
        after[1].x = cut.x, after[1].y = cut.y, after[1].z = cut.z;
        AddPiece(doc, params, kEllipseArcType, before, &made);
        AddPiece(doc, params, kEllipseArcType, after, &made);
        cuts.clear();
    }
    int from = 0;
    for (const int to : cuts) {
        // A cut at the same index as the one before, or at the very start, would give a piece of
        // no length.
        if (to > from) {
            // The ends of a piece may lie on the cutter's outline, where inside and outside are
            // undecided, so a point between them is tested. From 3 to 4 it is the midpoint of the
            // two; from 4 to 9 it is split point 4 + 6 / 2 = 7.
            const CPoint3D test = to - from <= 2
                ? CPoint3D((split[std::size_t(from)].x + split[std::size_t(to)].x) / 2,
                    (split[std::size_t(from)].y + split[std::size_t(to)].y) / 2, 0.0)
                : split[std::size_t(from + (to - from + 1) / 2)];
            if (outside(test))
                AddPiece(doc, params, kLineType,
                    std::vector<CPoint3D>(split.begin() + from, split.begin() + to + 1), &made);
        }
        from = to;
    }
    const int last = int(split.size()) - 1;
    // The tail after the last cut is judged by the shape's own end point, which is no crossing
    // unless the cut falls there, and then last equals from and nothing is added.
    if (shape.GetTypeCode() != kEllipseArcType && last > from && outside(split.back()))
        AddPiece(doc, params, kLineType, std::vector<CPoint3D>(split.begin() + from, split.end()),
            &made);
    shape.InvalidateInViews(nullptr, 0);
    doc.SetEntityDeleted(shape.GetID(), kErased);
    for (const int id : made)
        doc.SetEntityDeleted(id, kCreated);
    return 1;
}

// Builds a group from the shape's attributes, with a clone of the shape as the member to be cut.
// The shape is erased only after the clone exists, so a failed clone leaves it in the drawing.
CGroup* CKrdCmdExec::MakeCookieGroup(CEntity& shape, int cutterCopy)
{
    CKrdDoc& doc = *m_document;
    CDrawEntity params(&doc);
    std::vector<CPoint3D> stored(std::size_t(std::max<int>(shape.GetPointCount(), 1)));
    doc.GetEntityData(shape.GetID(), &params, stored.data(), nullptr, nullptr);
    params.SetTypeCode(BYTE(kGroupTypeCode));
    params.SetMark(0);
    CGroup* group = doc.AddGroup(&params, nullptr);
    if (!group)
        return nullptr;
    const int groupId = group->GetID();
    doc.SetEntityDeleted(groupId, kCreated);
    CEntity* base = shape.CloneIntoDocument(groupId, &doc);
    if (!base)
        return nullptr;
    shape.InvalidateInViews(nullptr, 0);
    doc.SetEntityDeleted(shape.GetID(), kErased);
    doc.SetEntityDeleted(base->GetID(), kCreated);
    group->SetOwnsMembers(1);
    group->SetCookieCut(1);
    // The group carries the shape's real fill, since the fill kind of the base member is
    // overwritten with the cut-out mark just below.
    group->SetFill(shape.GetFillName(), shape.GetFillKind());
    group->SetAngle(shape.GetAngle());
    base->SetFillKind(kCutOutFill);
    AddCutterToCookieGroup(cutterCopy, *group);
    return group;
}

void CKrdCmdExec::AddCutterToCookieGroup(int cutterCopy, CGroup& group)
{
    CKrdDoc& doc = *m_document;
    CEntity* copy = doc.GetEntity(cutterCopy);
    if (!copy)
        return;
    // The copy leaves its former group first, so that its id is not listed in two groups, and that
    // group's extents shrink accordingly.
    if (CGroup* owner = copy->GetOwnerGroup()) {
        owner->RemoveChildID(cutterCopy);
        owner->RecalcExtents(1, 0);
    }
    copy->SetOwnerID(group.GetID());
    group.AddMember(cutterCopy);
    group.InvalidateRegionCache();
    group.RecalcExtents(1, 0);
    group.InvalidateInViews(nullptr, 0);
}

int CKrdCmdExec::CookieCut(WORD command, const CPoint3D* points, int count)
{
    (void)command;
    if (!m_document || !points || count < 1)
        return 0;
    CKrdDoc& doc = *m_document;
    const CPoint3D handle = m_handles ? m_handles->points[0] : CPoint3D();
    // With the handle at (10,10) and a click at (25,4) the offset is (15,-6). Without handles it
    // is measured from the origin.
    const CPoint3D offset(points[0].x - handle.x, points[0].y - handle.y, points[0].z - handle.z);
    CEntity* cutter = doc.GetFirstListedEntity();
    // Nothing listed (an embedded item alone), or a cutter that cannot cut.
    if (!CanBeCookieCut(cutter))
        return 0;
    // An open cutter has no area to cut with.
    if (!cutter->IsClosed())
        return 0;
    // The id is kept because the cutter is fetched afresh for each copy, while entities are being
    // added and erased.
    const int cutterId = cutter->GetID();
    std::vector<CPoint3D> stamp = AreaOutline(doc, *cutter);
    for (CPoint3D& p : stamp) {
        p.x += offset.x;
        p.y += offset.y;
    }
    if (stamp.size() < 3)
        return 0;
    const Box stampBox = BoxOf(stamp);

    // The shapes the stamp touches, before anything is made.
    std::vector<int> targets;
    doc.BeginEntityWalk(doc.GetRootGroup(), FALSE, CKrdDoc::kWalkSkipClosedGroups, nullptr, FALSE);
    while (CEntity* entity = doc.NextWalkEntity()) {
        if (!CanBeCookieCut(entity) || entity->IsInCookieCut())
            continue;
        const std::vector<CPoint3D> outline = AreaOutline(doc, *entity);
        // For an open shape overlapping boxes are enough here; CutOpenShape decides later whether
        // the outlines really cross.
        const bool hit
            = entity->IsClosed() ? AreasMeet(outline, stamp) : BoxOf(outline).Meets(stampBox);
        if (hit)
            targets.push_back(entity->GetID());
    }
    doc.EndEntityWalk(nullptr);
    if (targets.empty())
        return 0;

    const bool keep = GetAppContext().GetKeepCookie() != 0;
    bool touched = false;
    CGroup* last = nullptr;
    for (const int id : targets) {
        CEntity* shape = doc.GetEntity(id);
        // Reset for each target, so after the loop it is set only if the final target was a closed
        // shape that was cut.
        last = nullptr;
        if (!shape)
            continue;
        if (!shape->IsClosed()) {
            // The call stands before the || so that it still runs once an earlier target has set
            // the flag.
            touched = CutOpenShape(*shape, stamp) != 0 || touched;
            continue;
        }
        // Each closed target needs its own copy, as a copy can belong to one group only.
        const int copy = MakeCutterCopy(*doc.GetEntity(cutterId), offset);
        if (!copy)
            continue;
        if (shape->IsCookieCut()) {
            // An existing group is changed in place, so its old state is saved first, and the
            // pointer is fetched again after the save.
            doc.SaveEntityForUndo(id);
            shape = doc.GetEntity(id);
            AddCutterToCookieGroup(copy, static_cast<CGroup&>(*shape));
            last = static_cast<CGroup*>(shape);
        } else {
            last = MakeCookieGroup(*shape, copy);
        }
        touched = touched || last != nullptr;
    }
    // The cookie is made once something was cut, so that a stamp that cut
    // nothing leaves nothing behind.
    const int cookie = keep && touched ? MakeCutterCopy(*doc.GetEntity(cutterId), offset) : 0;
    if (cookie) {
        CEntity* made = doc.GetEntity(cookie);
        if (last && made) {
            // The cookie takes the look of the material it was cut from.
            if (CEntity* base = last->FindCookieCutMember()) {
                made->SetColor(base->GetColor());
                doc.SetEntityFillColor(cookie, doc.GetFillColor(base->GetID(), 0), 0);
                // Replaces the cutter fill that MakeCutterCopy set. The name comes from the base
                // but the kind from the group, because the base's kind is only the cut-out mark.
                made->SetFill(base->GetFillName(), last->GetFillKind());
            }
            doc.DeselectAll(0);
            made->SetMark(1);
            doc.RebuildSelection();
        }
        if (made)
            made->InvalidateInViews(nullptr, 0);
    }
    if (!touched)
        return 0;
    doc.SetModifiedFlag(TRUE);
    return 1;
}
