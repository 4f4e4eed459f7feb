// The bounding-box hint and the weld of entities into chains: candidates are
// grouped by end points that meet on the screen inside the running command's
// box, and each group's outlines are joined end to end into one line.
#include "entities/krd_chain.h"

#include "context/frame_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/entity_types.h"
#include "entities/group.h"
#include "geometry/entity_tessellation.h"
#include "geometry/sketch_geometry.h"
#include "geometry/spline_points.h"
#include "geometry/type_codes.h"
#include "platform/dialog.h"

#include <algorithm>
#include <cstdlib>

// Joins entities whose end points meet on the screen into single lines. Both Weld overloads reduce
// their input to a candidate list, and WeldCandidates flags those ids and passes them to
// ChainGroups, which sorts them into ordered groups and gives the groups of two or more to
// ChainEntities. The flag byte in the document carries the state between these steps: kCandidate
// means still free to join a group, and both chain marks together mean already part of a line. The
// point and id vectors of the object are working buffers that later calls overwrite. Meeting is
// judged in device units by AreChainPointsConnected, so the outcome depends on the zoom of the
// active view.
IMPLEMENT_SERIAL(CFBoundingBox, CObject, 0)
IMPLEMENT_DYNCREATE(CKrdChain, CObject)

namespace {

constexpr BYTE kSelected = 0x01;
constexpr BYTE kCandidate = 0x04;
constexpr BYTE kChained = 0x80;
// Both bits are needed to count as chained: an entity that is merely selected has 0x01 but not
// 0x81.
constexpr BYTE kChainMarks = kChained | kSelected;
constexpr int kConnectPixels = 10;
constexpr int kMaxGroupMembers = 200;
// Caps the gathering of selected entities in WeldCandidates; ids or points passed in by a caller
// are not counted against it.
constexpr int kMaxCandidates = 4998;
constexpr int kMaxChainPoints = 4999;
constexpr UINT kNoMatchDialog = 4096;
// PickEntity: lines, curves, circles and arcs within 5 device units.
constexpr int kPickKinds = 13;
constexpr double kPickTolerance = 5.0;

bool IsWeldKind(int type)
{
    switch (type) {
    case kLineType:
    case kEllipseType:
    case kCurveType:
    case kBackArcType:
    case kEllipseArcType:
    case kSketchType:
    case kBezierType:
    case kBezierCurveType:
    case kCircleArcType:
    case kNewBezierType:
        return true;
    default:
        return false;
    }
}

// Compares against the whole mask, because testing for a nonzero result would take a plain
// selected entity for a chained one.
bool IsChained(BYTE flags)
{
    return (flags & kChainMarks) == kChainMarks;
}

// Clears before it sets, so a bit named in both arguments ends up set; bits named in neither keep
// their value.
void SetFlagBits(CKrdDoc& document, int id, BYTE set, BYTE clear)
{
    document.SetEntityFlags(id, BYTE((document.GetEntityFlags(id) & ~clear) | set));
}

} // namespace

CFBoundingBox::CFBoundingBox(const CPoint3D& minimum, const CPoint3D& maximum, int margin)
    : m_min(minimum)
    , m_max(maximum)
    , m_margin(margin)
{
}

// The test is not symmetric: P has to lie in the command's box while Q may lie outside it, so
// callers pass the end of the chain built so far as P.
int AreChainPointsConnected(
    const CKrdDoc& document, const CPoint3D& p, const CPoint3D& q, CViewPort* view)
{
    // Without two command points there is no box, so nothing is joined. The
    // buffer is kept, as a weld asks this for every pair of ends it tries.
    static thread_local std::vector<CPoint3D> box;
    if (document.GetCommandPoints(box) < 2)
        return 0;
    // The two command points may have been given in either order, hence min and max. Points on the
    // edge of the box count as inside, and z plays no part.
    const bool insideX = p.x >= std::min(box[0].x, box[1].x) && p.x <= std::max(box[0].x, box[1].x);
    const bool insideY = p.y >= std::min(box[0].y, box[1].y) && p.y <= std::max(box[0].y, box[1].y);
    if (!insideX || !insideY)
        return 0;
    const CPoint3D world[2] = { p, q };
    POINT device[2];
    ViewPortOf(view).WorldToDevicePoints(world, device, 2);
    // Device points (100, 200) and (110, 190) meet, since both differences are 10; (100, 200) and
    // (111, 200) do not.
    return std::abs(device[0].x - device[1].x) <= kConnectPixels
            && std::abs(device[0].y - device[1].y) <= kConnectPixels
        ? 1
        : 0;
}

CKrdChain::CKrdChain() = default;

CKrdChain::CKrdChain(CKrdDoc* document)
    : m_pDocument(document)
{
}

CKrdChain::~CKrdChain() = default;

void CKrdChain::ShowNoMatchDialog()
{
    // The frame's modal flag keeps the idle bar updates and the command gate
    // quiet while the box is up.
    CFrameContext& frame = GetFrameContext();
    // The earlier state is put back afterwards instead of FALSE, so a caller that was already
    // modal stays so.
    const BOOL wasModal = frame.SetModalActive(TRUE);
    CDialog dialog(kNoMatchDialog);
    dialog.DoModal();
    frame.SetModalActive(wasModal);
}

// Replaces the contents of m_entityPoints, so references to the previous member's points are stale
// after the call. A missing entity gives 0 and an empty buffer.
int CKrdChain::TessellateMember(int id, bool expandSketch)
{
    m_entityPoints.clear();
    CEntity* entity = m_pDocument->GetEntity(id);
    if (!entity)
        return 0;
    m_entityPoints.resize(std::size_t(std::max<int>(entity->GetPointCount(), 0)));
    entity->GetPoints(m_entityPoints.data(), int(m_entityPoints.size()), 0);
    int count = int(m_entityPoints.size());
    const int type = entity->GetTypeCode();
    // A sketch is expanded on request: ChainGroups needs just its ends and takes the stored
    // points, while ChainEntities needs the outline itself. Types that cannot be welded keep their
    // stored points in both cases.
    if ((IsWeldKind(type) && type != kSketchType) || (type == kSketchType && expandSketch)) {
        CViewPort* view = m_pDocument->GetActiveView();
        const double zoom = view ? view->GetZoomFactor() : kNoView;
        // The count goes in as the number of stored points and comes back as the number of outline
        // points, which the buffer is then cut to.
        TessellateEntity(WORD(type), m_entityPoints, &count, zoom);
    }
    m_entityPoints.resize(std::size_t(std::max(count, 0)));
    return int(m_entityPoints.size());
}

int CKrdChain::Weld(std::span<const int> ids, int flags, int redraw)
{
    // An empty candidate list is the signal for WeldCandidates to gather the selection. An empty
    // input without kWeldSelection must therefore stop here, or it would weld whatever is
    // selected.
    if (!m_pDocument || (ids.empty() && !(flags & kWeldSelection)))
        return 0;
    std::vector<int> candidates;
    if (!(flags & kWeldSelection))
        candidates.assign(ids.begin(), ids.end());
    return WeldCandidates(std::move(candidates), flags, redraw);
}

int CKrdChain::Weld(std::span<const CPoint3D> points, int flags, int redraw)
{
    if (!m_pDocument || (points.empty() && !(flags & kWeldSelection)))
        return 0;
    std::vector<int> candidates;
    if (!(flags & kWeldSelection)) {
        CViewPort* view = m_pDocument->GetActiveView();
        for (CPoint3D point : points) {
            int id = -1;
            int segment = 0;
            // A point that picks nothing ends the weld before a flag has been touched. Two points
            // on the same entity list its id twice, which does no harm because ChainGroups clears
            // the candidate bit when it takes the id.
            if (!m_pDocument->PickEntity(
                    view, point, &id, &segment, kPickKinds, kPickTolerance, nullptr)
                || id < 0)
                return 0;
            candidates.push_back(id);
        }
    }
    return WeldCandidates(std::move(candidates), flags, redraw);
}

int CKrdChain::WeldCandidates(std::vector<int> candidates, int flags, int redraw)
{
    CKrdDoc& document = *m_pDocument;
    if (candidates.empty()) {
        // The selected top-level lines and curves, without opening groups.
        for (int id : document.GetRootGroup()->GetMemberIDs()) {
            CEntity* entity = id > 0 ? document.GetEntity(id) : nullptr;
            // This filter applies to the selection; ids from a caller skip it, and ChainGroups
            // then turns away groups, entities already chained and entities without points.
            if (!entity || entity->IsErased() || !(entity->GetMark() & kSelected)
                || !IsWeldKind(entity->GetTypeCode()))
                continue;
            if (int(candidates.size()) == kMaxCandidates)
                break;
            candidates.push_back(id);
        }
    }
    m_candidateIds = std::move(candidates);
    // ChainGroups looks at entities with this bit alone, so it has to be set before the call.
    for (int id : m_candidateIds)
        SetFlagBits(document, id, kCandidate, 0);
    if (!m_candidateIds.empty()) {
        if (CEntity* first = document.GetEntity(m_candidateIds.front()))
            first->CopyTo(&m_workingEntity, 0);
    }
    if (flags & kWeldSelection)
        document.OnSelectionChanged(0, nullptr);
    const std::vector<int> ids = m_candidateIds;
    ChainGroups(ids, flags, redraw);
    if (!(flags & kWeldSelection))
        return 1;
    // The weld may have deleted selected members, so the selection is rebuilt before HasSelection
    // is asked. With nothing left selected, the reference points are cleared.
    document.RebuildSelection();
    if (document.HasSelection())
        document.OnSelectionChanged(0, nullptr);
    else
        document.SetReferencePoints(nullptr, 0);
    return 1;
}

void CKrdChain::ChainGroups(std::span<const int> ids, int flags, int redraw)
{
    if (!m_pDocument)
        return;
    CKrdDoc& document = *m_pDocument;
    CViewPort* view = document.GetActiveView();
    bool welded = false;
    // One round builds one group. A round either takes at least one candidate, which loses its
    // bit, or finds none and ends the loop.
    for (;;) {
        m_groupIds.clear();
        CPoint3D start;
        CPoint3D end;
        bool joined = true;
        // Passes repeat while something joins, because a member passed over earlier may meet the
        // new end. With ids A, C, B, where B links A to C, the first pass takes A and B and the
        // second takes C. A pass that merely seeds the group needs no repeat, as the rest of the
        // list was compared with the seed.
        while (joined) {
            joined = false;
            for (int id : ids) {
                // A full group stops growing; the candidates left over keep their bit and can form
                // a further group.
                if (int(m_groupIds.size()) >= kMaxGroupMembers)
                    break;
                const BYTE bits = document.GetEntityFlags(id);
                if (!(bits & kCandidate) || IsChained(bits)
                    || document.GetEntityType(id) == kGroupTypeCode)
                    continue;
                const int n = TessellateMember(id, false);
                if (n < 1)
                    continue;
                const CPoint3D first = m_entityPoints.front();
                const CPoint3D last = m_entityPoints.back();
                if (m_groupIds.empty()) {
                    start = first;
                    end = last;
                    m_groupIds.push_back(id);
                } else if (AreChainPointsConnected(document, start, first, view)) {
                    // The end that met is now inside the chain, so the member's other end becomes
                    // the open one. If the chain starts at (10, 0) and the member runs from (10,
                    // 0) to (0, 0), the new start is (0, 0). Inserting at the front keeps the ids
                    // in chain order.
                    start = last;
                    m_groupIds.insert(m_groupIds.begin(), id);
                } else if (AreChainPointsConnected(document, start, last, view)) {
                    start = first;
                    m_groupIds.insert(m_groupIds.begin(), id);
                } else if (AreChainPointsConnected(document, end, first, view)) {
                    end = last;
                    m_groupIds.push_back(id);
                } else if (AreChainPointsConnected(document, end, last, view)) {
                    end = first;
                    m_groupIds.push_back(id);
                } else {
                    continue;
                }
                if (m_groupIds.size() > 1)
                    joined = true;
                // Applies to the seed as well, so an entity that meets no other is used up and
                // left unwelded.
                SetFlagBits(document, id, 0, kCandidate);
            }
        }
        if (m_groupIds.empty())
            break;
        if (m_groupIds.size() >= 2) {
            welded = true;
            const std::vector<int> group = m_groupIds;
            ChainEntities(group, flags, redraw);
        }
    }
    // Candidates that were passed over, such as groups or entities without points, still have the
    // bit and must not carry it into a later weld.
    for (int id : ids)
        SetFlagBits(document, id, 0, kCandidate);
    // welded records that a group of two or more was found, not that a line was made;
    // ChainEntities shows the message itself when a group yields no outline.
    if (!welded && (flags & kWeldSelection))
        ShowNoMatchDialog();
    if (!(flags & kWeldKeepMembers))
        document.DeleteFlaggedEntities(kChainMarks);
}

int CKrdChain::ChainEntities(std::span<const int> ids, int, int redraw)
{
    if (!m_pDocument || ids.empty())
        return 0;
    CKrdDoc& document = *m_pDocument;
    CViewPort* view = document.GetActiveView();
    m_chainPoints.clear();
    int lastExamined = 0;
    bool chained = true;
    // Members can be added at either end and in either direction, so passes repeat until one adds
    // nothing.
    while (chained) {
        chained = false;
        for (int id : ids) {
            if (IsChained(document.GetEntityFlags(id))
                || document.GetEntityType(id) == kGroupTypeCode)
                continue;
            lastExamined = id;
            const int n = TessellateMember(id, true);
            // The joint is stored once, so a member adds n - 1 points. With 4000 points in the
            // chain, a member of 999 fits (4998) and one of 1000 is skipped.
            if (n < 1 || int(m_chainPoints.size()) + n - 1 > kMaxChainPoints - 1)
                continue;
            const auto& points = m_entityPoints;
            auto& chain = m_chainPoints;
            if (chain.empty()) {
                chain = points;
            } else if (AreChainPointsConnected(document, chain.back(), points.front(), view)) {
                // The chain's own end stands for the joint and the member's matching point is
                // dropped. The reverse iterators in the other branches turn round a member that
                // runs the opposite way.
                chain.insert(chain.end(), points.begin() + 1, points.end());
            } else if (AreChainPointsConnected(document, chain.back(), points.back(), view)) {
                chain.insert(chain.end(), points.rbegin() + 1, points.rend());
            } else if (AreChainPointsConnected(document, chain.front(), points.back(), view)) {
                chain.insert(chain.begin(), points.begin(), points.end() - 1);
            } else if (AreChainPointsConnected(document, chain.front(), points.front(), view)) {
                chain.insert(chain.begin(), points.rbegin(), points.rend() - 1);
            } else {
                continue;
            }
            chained = true;
            // The marks make IsChained true, which keeps later passes and later groups from taking
            // the member again.
            SetFlagBits(document, id, kChainMarks, 0);
            document.SetEntityDeleted(id, 1);
        }
    }

    // Points that lie on the screen within reach of the last one kept go.
    const bool hadPoints = m_chainPoints.size() > 1;
    // Remembered before thinning, so that a chain that shrinks to one point can be told from one
    // that had no outline to begin with; the latter brings up the dialog.
    if (hadPoints) {
        std::vector<CPoint3D> kept { m_chainPoints.front() };
        for (std::size_t i = 1; i < m_chainPoints.size(); ++i) {
            // Measured from the last point kept, not from the neighbour. At device x of 0, 4, 10,
            // 14 and 30 with equal y, the points at 0, 14 and 30 stay. Outside the command's box
            // nothing is thinned, because the test gives 0 there.
            if (!AreChainPointsConnected(document, kept.back(), m_chainPoints[i], view))
                kept.push_back(m_chainPoints[i]);
        }
        m_chainPoints = std::move(kept);
    }
    if (m_chainPoints.size() < 2) {
        if (!hadPoints)
            ShowNoMatchDialog();
        for (int id : ids)
            SetFlagBits(document, id, 0, kChainMarks);
        return 0;
    }

    if (redraw) {
        for (int id : ids) {
            CEntity* member = document.GetEntity(id);
            // redraw selects by flag bit: 0x01 or 0x80 matches the marked members, while bits
            // outside 0x81 are masked off and match nothing.
            if (member && (member->GetMark() & kChainMarks & redraw))
                member->InvalidateInViews(nullptr, 1);
        }
    }
    const int created = document.GetNextEntityID();
    const int result
        = document.AddEntity(kLineType, m_chainPoints.data(), int(m_chainPoints.size()), "");
    // A risen next id shows that an entity was entered, and the line is the one just below it: 57
    // before and 58 after means the line is 57.
    if (result && document.GetNextEntityID() > created) {
        const int line = document.GetNextEntityID() - 1;
        // lastExamined is the last member tried, whether or not it joined. It is set here, because
        // a chain of two or more points needs at least one member examined.
        document.SetEntityColor(line, document.GetEntityColor(lastExamined));
        document.SetEntityLayer(line, document.GetEntityLayer(lastExamined));
        document.SetEntityFlags(line, document.GetEntityFlags(lastExamined));
        document.SetEntityGroupKey(line, document.GetEntityGroupKey(lastExamined));
        if (redraw) {
            if (CEntity* entity = document.GetEntity(line))
                entity->InvalidateInViews(nullptr, 1);
        }
        document.SetEntityDeleted(line, 2);
    }
    return result;
}
