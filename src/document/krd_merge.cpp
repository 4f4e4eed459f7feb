// Weld: the command object, the preparation of the two outlines, the checks
// and messages, and what becomes of the sources and of the helpers made on
// the way.
#include "document/krd_merge.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/entity_types.h"
#include "entities/group.h"
#include "geometry/entity_tessellation.h"
#include "geometry/spline_points.h"
#include "geometry/type_codes.h"
#include "platform/resources.h"

#include <algorithm>
#include <cmath>

// Replaces two overlapping closed outlines by one. Weld finds the two entities, turns key groups
// and curves into temporary polylines, puts the pair in a fixed order of kinds and calls the merge
// for that pair. Finish then removes sources and helpers, or Fail takes back what was made. Both
// tell old from new by m_startId, the first id the weld could hand out, and the sources by the
// weld mark. WeldGroup repeats this over pairs in a rectangle, and m_made carries earlier results
// from one weld to the next.
IMPLEMENT_DYNCREATE(CKrdMerge, CObject)

namespace {

constexpr WORD kWeldTwo = 10473;
constexpr WORD kWeed = 10476;
constexpr WORD kWeldGroup = 10671;
constexpr BYTE kWeldMark = 0x40;
// Two bits that count together: the test in WeldGroup takes an entity as temporary when both are
// set.
constexpr BYTE kTemporaryMarks = 0x81;
constexpr UINT kNotClosedMessage = 64388;
constexpr UINT kFailedMessage = 64045;
constexpr int kPickByKinds = 0x80;
constexpr double kPickReach = 20.0;
constexpr int kCurveBudget = 200;

// Weld Two picks circles and arcs, ellipses, lines, New Bezier Curves and
// curves.
const char kWeldKinds[] = { char(kCircleArcType), char(kEllipseType), char(kLineType),
    char(kNewBezierType), char(kCurveType), 0 };

// Clearing comes before setting, so a bit given in both masks ends up set. Mark 0x41 with set 0x81
// and clear 0x40 becomes 0x81.
void SetMarkBits(CEntity& entity, BYTE set, BYTE clear)
{
    entity.SetMark(BYTE((entity.GetMark() & ~clear) | set));
}

// The buffer is sized by the entity's point count and then cut to the number really delivered; an
// entity without points gives an empty vector.
std::vector<CPoint3D> PointsOf(const CEntity& entity)
{
    std::vector<CPoint3D> points(std::size_t(std::max<int>(entity.GetPointCount(), 0)));
    int n = 0;
    if (!points.empty())
        entity.GetAllPoints(points.data(), &n);
    points.resize(std::size_t(std::max(n, 0)));
    return points;
}

} // namespace

CKrdMerge::CKrdMerge() = default;

CKrdMerge::CKrdMerge(CKrdDoc* document)
    : m_document(document)
    , m_view(document ? document->GetActiveView() : nullptr)
{
}

CKrdMerge::~CKrdMerge() = default;

void CKrdMerge::ShowMessage(UINT id)
{
    AfxMessageBox(id, MB_OK);
}

// Dividing by the zoom keeps the joining distance constant on screen: 0.025 drawing units at zoom
// 2, 0.005 at zoom 10. The floor of 1e-9 also serves a zoom that is not positive.
double CKrdMerge::Tolerance() const
{
    const double zoom = ViewPortOf(m_view).GetZoomFactor();
    return zoom > 0.0 ? std::max(0.05 / zoom, 1e-9) : 1e-9;
}

int CKrdMerge::IsClosedOutline(int type, const std::vector<CPoint3D>& points)
{
    const std::size_t n = points.size();
    switch (type) {
    case kLineType: {
        if (n < 2)
            return 0;
        const double dx = std::fabs(points[0].x - points[n - 1].x);
        const double dy = std::fabs(points[0].y - points[n - 1].y);
        // The product rejects a gap that is wide in both directions: 0.09 by 0.09 gives 0.0081 and
        // is open, 0.09 by 0.01 gives 0.0009 and is closed.
        return dx < 0.1 && dy < 0.1 && dx * dy < 0.001 ? 1 : 0;
    }
    case kEllipseType:
        return 1;
    case kCircleArcType:
        if (n < 3)
            return n == 2 ? 1 : 0; // two points define a full circle
        // Points 1 and 2 are the ends of the arc; the circle is full when they coincide.
        return std::fabs(points[1].x - points[2].x) < 0.0001
                && std::fabs(points[1].y - points[2].y) < 0.0001
            ? 1
            : 0;
    default:
        return 0;
    }
}

// Reloads all that depends on the id, so it must follow every change of outline.id. An unknown id
// leaves type 0 and no points. The curve fields are not touched.
void CKrdMerge::ReadOutline(Outline& outline)
{
    outline.entity = m_document->GetEntity(outline.id);
    outline.type = outline.entity ? outline.entity->GetTypeCode() : 0;
    outline.key = outline.entity ? outline.entity->GetGroupKey() : 0;
    outline.points = outline.entity ? PointsOf(*outline.entity) : std::vector<CPoint3D>();
}

// The members of a key group joined end to end into one polyline, which
// stands for the group from now on.
int CKrdMerge::PrepareKeyGroup(Outline& outline, int)
{
    if (outline.key == 0)
        return 1;
    std::vector<int> ids;
    {
        m_document->BeginEntityWalk(m_document->GetRootGroup(), FALSE, 0, nullptr, FALSE);
        while (CEntity* entity = m_document->NextWalkEntity()) {
            if (entity->GetGroupKey() == outline.key && entity->GetTypeCode() != kGroupTypeCode)
                ids.push_back(entity->GetID());
        }
        m_document->EndEntityWalk(nullptr);
    }
    // A key with a single member needs no joining; the outline stays the entity it was.
    if (ids.size() < 2)
        return 1;
    const double zoom = ViewPortOf(m_view).GetZoomFactor();
    std::vector<std::vector<CPoint3D>> parts;
    for (const int id : ids) {
        CEntity* member = m_document->GetEntity(id);
        std::vector<CPoint3D> points = PointsOf(*member);
        int n = int(points.size());
        // Arcs and curves among the members become point runs here, since the chain can join
        // nothing but points. A member left with fewer than two points is dropped.
        TessellateEntity(member->GetTypeCode(), points, &n, m_view ? zoom : kNoView);
        points.resize(std::size_t(std::max(n, 0)));
        if (points.size() >= 2)
            parts.push_back(std::move(points));
    }
    if (parts.empty())
        return 0;
    std::vector<bool> used(parts.size(), false);
    std::vector<CPoint3D> chain = GrowChain(parts, 0, used);
    // One member that does not connect refuses the whole group. The upper limit is the largest
    // value of the short that SetPointCount takes.
    if (std::find(used.begin(), used.end(), false) != used.end() || chain.size() > 32767)
        return 0;
    CDrawEntity params(m_document);
    // The polyline inherits the attributes of the last member found; type, mark and point count
    // are then replaced.
    m_document->GetEntity(ids.back())->CopyTo(&params, 0);
    params.SetTypeCode(kLineType);
    params.SetMark(0);
    params.SetPointCount(short(chain.size()));
    // An add counts as done when the next id has moved on as well; the new entity is then the one
    // just below it.
    const int before = m_document->GetNextEntityID();
    if (!m_document->AddEntityFromParams(&params, "", chain.data())
        || m_document->GetNextEntityID() == before)
        return 0;
    outline.id = m_document->GetNextEntityID() - 1;
    ReadOutline(outline);
    return 1;
}

// A curve is welded as the polyline it is drawn as; its pieces become curves
// again afterwards.
int CKrdMerge::PrepareCurve(Outline& outline)
{
    if (outline.type != kCurveType && outline.type != kNewBezierType)
        return 1;
    // The original curve is noted before id and type change to those of the polyline copy.
    outline.curveType = outline.type;
    outline.curveId = outline.id;
    std::vector<CPoint3D> points = outline.points;
    int n = int(points.size());
    if (outline.type == kCurveType) {
        GenerateCurvePoints(points, &n, nullptr, kCurveBudget);
    } else {
        const double zoom = ViewPortOf(m_view).GetZoomFactor();
        GenerateBezierCurvePoints(zoom, points, &n, kPiecewiseBezier);
    }
    if (n < 2 || n > 32767)
        return 0;
    const int before = m_document->GetNextEntityID();
    if (!m_document->AddEntity(kLineType, points.data(), n, "")
        || m_document->GetNextEntityID() == before)
        return 0;
    const int curveType = outline.curveType;
    const int curveId = outline.curveId;
    outline.id = m_document->GetNextEntityID() - 1;
    ReadOutline(outline);
    outline.curveType = curveType;
    outline.curveId = curveId;
    return 1;
}

int CKrdMerge::Weld(
    WORD command, const CPoint3D* points, const int* count, int feedback, int id1, int id2)
{
    // Cleared before the first check, so a refused weld does not leave the previous result to be
    // read.
    m_resultId = 0;
    m_pieces.clear();
    if (!m_document || !count || *count != 2 || !points)
        return 0;
    if (command != kWeldTwo && command != kWeed && command != kWeldGroup)
        return 0;
    CKrdDoc& doc = *m_document;
    if (command == kWeldTwo) {
        // Picking works on copies, which keeps the caller's points as they were. The ids found
        // replace those passed in.
        CPoint3D first = points[0];
        CPoint3D second = points[1];
        int segment = 0;
        if (!doc.PickEntity(m_view, first, &id1, &segment, kPickByKinds, kPickReach, kWeldKinds)
            || !doc.PickEntity(
                m_view, second, &id2, &segment, kPickByKinds, kPickReach, kWeldKinds))
            return 0;
    }
    // Also refuses the default ids of 0. Up to here nothing has been made or marked, so a plain
    // return is enough; after m_startId is set, a refusal has to go through Fail.
    if (id1 == id2 || id1 <= 0 || id2 <= 0)
        return 0;
    m_first = Outline {};
    m_second = Outline {};
    m_first.id = id1;
    m_second.id = id2;
    ReadOutline(m_first);
    ReadOutline(m_second);
    if (!m_first.entity || !m_second.entity || m_first.entity->IsErased()
        || m_second.entity->IsErased())
        return 0;
    // Must be taken before the preparation adds its first polyline, or that helper would pass for
    // an entity of the drawing. Old weld marks go too, as Finish removes whatever bears one.
    m_startId = doc.GetNextEntityID();
    doc.DeselectAll(kWeldMark);

    // What is made from here on is the weld's own and goes again when the
    // weld does not come about.
    if (!PrepareKeyGroup(m_first, feedback) || !PrepareKeyGroup(m_second, feedback)
        || !PrepareCurve(m_first) || !PrepareCurve(m_second)) {
        Fail(command, m_startId);
        return 0;
    }
    // Sorting by rank halves the mixed cases: a circle given with a line is swapped to line and
    // circle, a circle with an ellipse to ellipse and circle.
    const auto rank = [](int type) {
        return type == kLineType ? 0 : type == kEllipseType ? 1 : type == kCircleArcType ? 2 : 3;
    };
    if (rank(m_second.type) < rank(m_first.type))
        std::swap(m_first, m_second);

    // Tested after the preparation, so four open lines sharing a key can pass as one closed
    // polyline.
    if (!IsClosedOutline(m_first.type, m_first.points)
        || !IsClosedOutline(m_second.type, m_second.points)) {
        if (feedback && command == kWeldTwo)
            ShowMessage(kNotClosedMessage);
        Fail(command, m_startId);
        return 0;
    }

    int merged = 0;
    // Lines, ellipses and circles are the types that pass the closed test, and in rank order these
    // four branches cover all six pairs of them.
    if (m_first.type == kLineType && m_second.type == kLineType)
        merged = MergePolylines(command, feedback);
    else if (m_first.type == kLineType
        && (m_second.type == kCircleArcType || m_second.type == kEllipseType))
        merged = MergePolylineConic(command, feedback);
    else if (m_first.type == kCircleArcType && m_second.type == kCircleArcType)
        merged = MergeCircles(command, feedback);
    else if (m_first.type == kEllipseType)
        merged = MergeEllipse(command, feedback);
    if (!merged) {
        if (command == kWeldTwo)
            ShowMessage(kFailedMessage);
        Fail(command, m_startId);
        return 0;
    }
    Finish(command);
    // Remembered so that a later weld of this object that uses up this result deletes it outright
    // instead of through the journal.
    m_made.push_back(m_resultId);
    return 1;
}

// The sources go through the journal (Undo brings them back); what served
// only the weld goes for good.
void CKrdMerge::Finish(WORD)
{
    CKrdDoc& doc = *m_document;
    // Gathered first and handled after the walk has ended, so that no entity is deleted while the
    // walk stands on it.
    std::vector<CEntity*> marked;
    doc.BeginEntityWalk(doc.GetRootGroup(), FALSE, 0, nullptr, FALSE);
    while (CEntity* entity = doc.NextWalkEntity()) {
        if (entity->GetMark() & kWeldMark)
            marked.push_back(entity);
    }
    doc.EndEntityWalk(nullptr);
    for (CEntity* entity : marked) {
        SetMarkBits(*entity, 0, kWeldMark);
        const bool ownResult
            = std::find(m_made.begin(), m_made.end(), entity->GetID()) != m_made.end();
        // With m_startId 50, source 12 is erased through the journal, 45 from an earlier weld is
        // deleted for good, and marked helper 52 gets the temporary marks for the sweep below. The
        // result must therefore not carry the weld mark.
        if (entity->GetID() < m_startId && ownResult) {
            entity->InvalidateInViews(nullptr, 0);
            entity->Delete();
        } else if (entity->GetID() < m_startId) {
            entity->InvalidateInViews(nullptr, 0);
            doc.SetEntityDeleted(entity->GetID(), 1);
        } else {
            SetMarkBits(*entity, kTemporaryMarks, 0);
        }
    }
    doc.DeleteFlaggedEntities(kTemporaryMarks);
    if (CEntity* result = doc.GetEntity(m_resultId))
        result->InvalidateInViews(nullptr, 0);
}

// Everything the weld made goes, and the marks it set are taken off.
void CKrdMerge::Fail(WORD, int startId)
{
    CKrdDoc& doc = *m_document;
    // Runs from the newest id down to startId; ids that no longer lead to an entity are skipped.
    // Entities older than the weld are not deleted.
    for (int id = doc.GetNextEntityID() - 1; id >= startId; --id) {
        if (CEntity* made = doc.GetEntity(id)) {
            made->InvalidateInViews(nullptr, 0);
            made->Delete();
        }
    }
    doc.DeselectAll(kWeldMark);
    m_pieces.clear();
    m_resultId = 0;
}

int CKrdMerge::WeldGroup(WORD command, const CPoint3D* points, const int* count, int)
{
    if (!m_document || command != kWeldGroup || !count || *count != 2 || !points)
        return 0;
    CKrdDoc& doc = *m_document;
    // The two points may be any opposite corners of the rectangle.
    const double minX = std::min(points[0].x, points[1].x);
    const double maxX = std::max(points[0].x, points[1].x);
    const double minY = std::min(points[0].y, points[1].y);
    const double maxY = std::max(points[0].y, points[1].y);
    // Clears away entities already flagged as temporary, before the list is collected.
    doc.DeleteFlaggedEntities(kTemporaryMarks);
    std::vector<int> list;
    doc.BeginEntityWalk(doc.GetRootGroup(), FALSE, 0, nullptr, FALSE);
    while (CEntity* entity = doc.NextWalkEntity()) {
        CPoint3D low;
        CPoint3D high;
        entity->GetExtents(low, high);
        // An entity has to lie wholly inside; touching the border is allowed.
        if (minX <= low.x && minY <= low.y && high.x <= maxX && high.y <= maxY)
            list.push_back(entity->GetID());
    }
    doc.EndEntityWalk(nullptr);
    // Looked up afresh for each pair, because an earlier weld may have removed an entity whose id
    // is still in the list.
    const auto usable = [&doc](int id) {
        const CEntity* entity = doc.GetEntity(id);
        return entity && !entity->IsErased()
            && (entity->GetMark() & kTemporaryMarks) != kTemporaryMarks;
    };
    for (std::size_t a = 0; a < list.size(); ++a) {
        for (std::size_t b = a + 1; b < list.size(); ++b) {
            const int first = list[a];
            const int second = list[b];
            if (first == second || !usable(first) || !usable(second))
                continue;
            // Two members of one key group are parts of the same outline, which PrepareKeyGroup
            // would join twice, so they are not welded to each other.
            const WORD key = doc.GetEntityGroupKey(first);
            if (key != 0 && doc.GetEntityGroupKey(second) == key)
                continue;
            // Feedback is on, yet no message appears, as Weld shows its messages for Weld Two
            // alone.
            if (Weld(kWeldGroup, points, count, 1, first, second) == 1) {
                // Slot a goes on with the result against the rest of the list. From ids 3, 5, 8,
                // welding 3 and 5 into 20 leaves 20, 20, 8, and 20 is tried with 8 next. Equal
                // slots are skipped above.
                list[a] = m_resultId;
                list[b] = m_resultId;
            }
        }
    }
    doc.DeleteFlaggedEntities(kTemporaryMarks);
    return 1;
}

// Makes a new group with the current colour and layer and moves the given entities into it. Ids
// without an entity are passed over, and a null list gives a group without members. Null when the
// group cannot be added.
CGroup* CKrdDoc::GroupEntities(const int* ids, int count)
{
    CDrawEntity params(this);
    params.SetTypeCode(BYTE(kGroupTypeCode));
    params.SetColor(GetAppContext().GetCurrentColor());
    params.SetLayer(BYTE(m_currentLayer));
    params.SetMark(0);
    CGroup* group = AddGroup(&params, nullptr);
    if (!group)
        return nullptr;
    const int groupId = group->GetID();
    for (int i = 0; ids && i < count; ++i) {
        CEntity* entity = GetEntity(ids[i]);
        if (!entity || entity == group)
            continue;
        // The old owner lets go of the entity first, or two groups would list the same member; its
        // extents then shrink to what remains.
        if (CGroup* owner = entity->GetOwnerGroup()) {
            owner->RemoveChildID(ids[i]);
            owner->RecalcExtents(1, 0);
        }
        // Membership is held on both sides, the owner id in the entity and the member id in the
        // group, and the two must change together.
        entity->SetOwnerID(groupId);
        group->AddMember(ids[i]);
    }
    group->SetOwnsMembers(1);
    // Done after the loop, since cache, extents and reference point depend on the finished set of
    // members.
    group->InvalidateRegionCache();
    group->RecalcExtents(1, 0);
    group->CenterReferencePoint();
    group->SetUserGroup(1);
    return group;
}
