// CKrdDoc: which selection handle lies under a press in a view, the command a
// press there starts, and the pick outline of a Text Art object.
#include "document/krd_doc.h"

#include "context/app_context.h"
#include "document/entity_walker.h"
#include "entities/draw_entity.h"
#include "entities/entity_types.h"
#include "entities/text_entity.h"
#include "geometry/spline_points.h"
#include "geometry/type_codes.h"
#include "geometry/vector_math.h"
#include "render/render_view.h"
#include "render/selection_handles.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

// A Text Art control line carries its kind's code plus this.
constexpr int kControlLineOffset = 100;

// Reaches in device units.
constexpr int kReferenceReach = 5;
constexpr int kArrowheadReach = 4;
constexpr double kLinePickPixels = 3.0;
constexpr double kOutlinePixels = 8.0;
// A frame handle answers within 8 device units of its corner, turned with
// the entity (about 11.3); the search around a press reaches past that.
constexpr int kHandleTestReach = 16;
// Fewer selected entities are tested one by one.
constexpr std::size_t kNarrowedHandleTest = 64;
// The pick of a single selected line: selected entities only.
constexpr int kLinePickFlags = 0x10800;

constexpr int kLeftButton = 1;
constexpr int kSlantCommand = 10299;
constexpr int kMovePointCommand = 10388;
constexpr int kAddPointCommand = 10627;
constexpr int kMidpointSnap = 15438;

// Three quarters of a turn: added to the backward direction of a control
// line it points to the left of the line.
constexpr double kThreeQuarterTurn = 4.7123889803847;
constexpr double kOffsetGrowth = 1.1;

struct HandleHit {
    int code = kHitNothing;
    int id = -1;
    int index = -1;
    int member = 0;
    CPoint3D point;
};

struct Press {
    CKrdDoc& doc;
    CViewPort* view;
    CPoint3D world;
    POINT device;
};

POINT ToDevice(CViewPort* view, const CPoint3D& world)
{
    POINT device {};
    ViewPortOf(view).WorldToDevicePoints(&world, &device, 1);
    return device;
}

bool Within(POINT a, POINT b, int reach)
{
    return std::llabs(static_cast<long long>(a.x) - b.x) <= reach
        && std::llabs(static_cast<long long>(a.y) - b.y) <= reach;
}

std::vector<CPoint3D> PointsOf(const CEntity& entity)
{
    std::vector<CPoint3D> points(std::size_t(std::max<int>(entity.GetPointCount(), 0)));
    int count = 0;
    entity.GetAllPoints(points.data(), &count);
    points.resize(std::size_t(std::clamp<int>(count, 0, int(points.size()))));
    return points;
}

bool IsLineType(int code)
{
    return code == kLineType || code == kCurveType || code == kHatchType || code == kArrowType;
}

// How many of the first points of an entity of this code are handles; a
// Text Art control line also counts a text arc among the three-point kinds.
int HandlePointCount(int code, int n, bool controlLine)
{
    switch (code) {
    case kEllipseType:
    case kBackArcType:
    case kEllipseArcType:
    case kCircleArcType:
        return std::min(n, 3);
    case kTextArcType:
        return controlLine ? std::min(n, 3) : n;
    case kConnectorType:
    case kDimensionType:
    case kArrowType:
    case kPointMarkType:
        return std::max(n - 2, 0);
    case kHatchType:
        return std::max(n - 1, 0);
    default:
        return n;
    }
}

// The member count of a Text Art object, kept in its line-thickness float;
// a value that cannot be a count of its members names none.
int ControlLineCount(const CKrdDoc& doc, const CEntity& art)
{
    return GetTextArtMemberCount(doc, art);
}

// A control line as the text follows it: a curve by its curve points, any
// other kind by its own points.
std::vector<CPoint3D> DrawnControlLine(const CEntity& line)
{
    constexpr int kCurveBudget = 200;
    std::vector<CPoint3D> points = PointsOf(line);
    if (line.GetTypeCode() - kControlLineOffset == kCurveType && points.size() >= 2) {
        int count = int(points.size());
        GenerateCurvePoints(points, &count, nullptr, kCurveBudget);
        points.resize(std::size_t(std::clamp<int>(count, 0, int(points.size()))));
    }
    return points;
}

std::vector<CPoint3D> ControlLineHandles(const CEntity& line)
{
    std::vector<CPoint3D> points = PointsOf(line);
    const int code = line.GetTypeCode() - kControlLineOffset;
    points.resize(std::size_t(HandlePointCount(code, int(points.size()), true)));
    return points;
}

// The handle points of one selected entity, as the listed pass (which takes
// an ellipse's axis handles from its frame) or the walk sees them.
std::vector<CPoint3D> HandlePoints(const Press& press, CEntity& entity, bool listed)
{
    const int code = entity.GetTypeCode();
    if (code == kPictureType) {
        std::vector<CPoint3D> box(8);
        GetBoxHandlePoints(press.doc, entity.GetID(), box.data());
        return box;
    }
    if (code == kGroupTypeCode || code == kTextArtType)
        return {};
    if (code == kEllipseType && listed) {
        CPoint3D frame[9];
        entity.GetSelectionFrame(press.view, frame, 9);
        return { frame[5], frame[6] };
    }
    std::vector<CPoint3D> points = PointsOf(entity);
    points.resize(std::size_t(HandlePointCount(code, int(points.size()), false)));
    return points;
}

// The first of the points within 3 device units of the press; -1 for none.
int NearPoint(const Press& press, const std::vector<CPoint3D>& points)
{
    int index = -1;
    FindPointHandle(
        press.device.x, press.device.y, press.view, points.data(), int(points.size()), &index);
    return index;
}

int PointHitCode(int code, int index, bool listed)
{
    if (code == kPictureType)
        return BoxHandleHitCode(index);
    if (code == kEllipseType && listed)
        return index == 0 ? 8 : 10;
    return kHitEntityPoint;
}

// A press near the outline of control line `member` of the Text Art object.
bool HitControlOutline(
    const Press& press, const CEntity& art, CEntity& line, int member, HandleHit& hit)
{
    const double zoom = ViewPortOf(press.view).GetZoomFactor();
    const double tolerance = zoom > 0.0 ? kOutlinePixels / zoom : kOutlinePixels;
    const BYTE code = line.GetTypeCode();
    // The outline is measured as the kind the control line stands for.
    if (code > kControlLineOffset)
        line.SetTypeCode(BYTE(code - kControlLineOffset));
    const double distance = CKrdDoc::HitTestEntity(press.view, line, press.world, tolerance);
    CPoint3D onLine = press.world;
    const int segment = CKrdDoc::NearestSegment(press.view, line, onLine);
    line.SetTypeCode(code);
    if (distance < 0.0 || distance > tolerance || segment < 0)
        return false;
    hit = { kHitInnerSegment, art.GetID(), segment + 1, member, onLine };
    return true;
}

// Control points, then outlines, of a Text Art object. The listed pass tests
// each control line on its own; the walk tests all control points as one
// list.
bool HitTextArt(const Press& press, CEntity& art, bool listed, HandleHit& hit)
{
    const int members = ControlLineCount(press.doc, art);
    std::vector<CPoint3D> gathered;
    for (int j = 1; j <= members; ++j) {
        CEntity* line = GetTextArtMember(press.doc, art, j);
        if (!line)
            continue;
        const std::vector<CPoint3D> points = ControlLineHandles(*line);
        if (!listed) {
            gathered.insert(gathered.end(), points.begin(), points.end());
            continue;
        }
        const int index = NearPoint(press, points);
        if (index >= 0) {
            hit = { kHitEntityPoint, art.GetID(), index, j, points[std::size_t(index)] };
            return true;
        }
        if (HitControlOutline(press, art, *line, j, hit))
            return true;
    }
    if (listed)
        return false;
    const int index = NearPoint(press, gathered);
    if (index >= 0) {
        hit = { kHitEntityPoint, art.GetID(), index, 0, gathered[std::size_t(index)] };
        return true;
    }
    for (int j = 1; j <= members; ++j) {
        CEntity* line = GetTextArtMember(press.doc, art, j);
        if (line && HitControlOutline(press, art, *line, j, hit))
            return true;
    }
    return false;
}

// The selected entities whose handles count: the listed ones in list order
// while fewer than 200 are selected, else those of a walk of the root group.
std::vector<CEntity*> SelectedForHandles(CKrdDoc& doc, bool* listed)
{
    std::vector<CEntity*> entities;
    const int* block = doc.LockSelectionList();
    const int count = block[0];
    *listed = count < CKrdDoc::kMaxListedSelection;
    if (*listed) {
        for (int i = 1; i <= count; ++i) {
            if (CEntity* entity = block[i] > 0 ? doc.GetEntity(block[i]) : nullptr)
                entities.push_back(entity);
        }
    }
    doc.UnlockSelectionList();
    if (!*listed) {
        if (doc.CollectMarkedRootMembers(entities, false, true))
            return entities;
        CEntityWalker walk(&doc, doc.GetRootGroup(), FALSE, 0, nullptr);
        while (CEntity* entity = doc.NextSelectedWalkEntity())
            entities.push_back(entity);
    }
    return entities;
}

// Steps over the selected entities: their handle points first, then the
// control lines of Text Art objects.
bool HitSelectedHandles(const Press& press, HandleHit& hit)
{
    bool listed = true;
    const std::vector<CEntity*> entities = SelectedForHandles(press.doc, &listed);
    for (CEntity* entity : entities) {
        if (entity->GetTypeCode() >= kFirstGroupType)
            continue;
        const std::vector<CPoint3D> points = HandlePoints(press, *entity, listed);
        const int index = NearPoint(press, points);
        if (index < 0)
            continue;
        hit = { PointHitCode(entity->GetTypeCode(), index, listed), entity->GetID(), index, 0,
            points[std::size_t(index)] };
        return true;
    }
    for (CEntity* entity : entities) {
        if (entity->GetTypeCode() == kTextArtType && HitTextArt(press, *entity, listed, hit))
            return true;
    }
    return false;
}

// A single selected line: a point handle, else the segment under the press.
bool HitSingleLine(const Press& press, CEntity& line, HandleHit& hit)
{
    // The pick answers only with an entity whose extents come within its
    // reach of the point: a line farther away needs no pick (a move over
    // another line asks this at every step).
    const double zoom = ViewPortOf(press.view).GetZoomFactor();
    if (!line.ExtentsContainPoint(
            press.world.x, press.world.y, kLinePickPixels / (zoom > 0.0 ? zoom : 1.0)))
        return false;
    CPoint3D onLine = press.world;
    int picked = -1;
    int segment = -1;
    const BOOL found = press.doc.PickEntity(
        press.view, onLine, &picked, &segment, kLinePickFlags, kLinePickPixels, nullptr);
    if (!found || picked != line.GetID())
        return false;
    std::vector<CPoint3D> points = PointsOf(line);
    const int n = HandlePointCount(line.GetTypeCode(), int(points.size()), false);
    points.resize(std::size_t(n));
    int index = -1;
    const int code
        = FindPointHandle(press.device.x, press.device.y, press.view, points.data(), n, &index);
    if (code != kHitNothing) {
        hit = { code, line.GetID(), index, 0, points[std::size_t(index)] };
        return true;
    }
    if (n < 2)
        return false;
    segment = std::clamp(segment, 0, n - 2);
    const bool inner = segment != 0 && segment != n - 2;
    hit = { inner ? kHitInnerSegment : kHitEndSegment, line.GetID(), 0, 0, onLine };
    if (n == 2) {
        const double toFirst = std::hypot(onLine.x - points[0].x, onLine.y - points[0].y);
        const double toSecond = std::hypot(onLine.x - points[1].x, onLine.y - points[1].y);
        hit.index = toSecond < toFirst ? 1 : 0;
    } else {
        hit.index = segment == 0 ? 0 : segment + 1;
    }
    return true;
}

// The frame-handle test of the single selected entity, or of the first of
// several that answers; the entity that answered, null for none.
int FrameHandleHit(CKrdDoc& doc, CEntity* single, const CPoint3D& device, CEntity** answered)
{
    if (single) {
        *answered = single;
        return single->HitTestWorld(device);
    }
    std::vector<CEntity*> marked;
    if (doc.CollectMarkedRootMembers(marked, false, true)) {
        // Of a large selection, a plain entity answers only near its screen
        // rectangle: the index names those (a move over a million selected
        // lines would test each).
        std::optional<std::vector<int>> near;
        if (marked.size() > kNarrowedHandleTest) {
            const int x = int(device.x);
            const int y = int(device.y);
            near = doc.CollectRootCandidates(nullptr, doc.GetActiveView(),
                CRect(x - kHandleTestReach, y - kHandleTestReach, x + kHandleTestReach,
                    y + kHandleTestReach));
            if (near)
                std::sort(near->begin(), near->end());
        }
        for (CEntity* entity : marked) {
            if (near && entity->GetRuntimeClass() == RUNTIME_CLASS(CDrawEntity)
                && static_cast<const CDrawEntity*>(entity)->HandlesStayNearScreenRect()
                && !std::binary_search(near->begin(), near->end(), entity->GetID()))
                continue;
            if (const int code = entity->HitTestWorld(device)) {
                *answered = entity;
                return code;
            }
        }
        *answered = nullptr;
        return kHitNothing;
    }
    CEntityWalker walk(&doc, doc.GetRootGroup(), FALSE, CKrdDoc::kWalkSkipClosedGroups, nullptr);
    while (CEntity* entity = doc.NextSelectedWalkEntity()) {
        if (const int code = entity->HitTestWorld(device)) {
            *answered = entity;
            return code;
        }
    }
    *answered = nullptr;
    return kHitNothing;
}

// A Text Art control point that is neither end of its control line.
bool IsTextArtInnerPoint(const CKrdDoc& doc, const CEntity* art, int index, int member)
{
    if (!art || art->GetTypeCode() != kTextArtType || member < 1)
        return false;
    const CEntity* line = GetTextArtMember(doc, *art, member);
    return line && index > 0 && index < line->GetPointCount() - 1;
}

// The band of a one-line Text Art object: the control line, then points
// offset to its left at distances growing by a tenth from point to point,
// in reverse order.
void AppendOffsetBand(
    const std::vector<CPoint3D>& line, double distance, std::vector<CPoint3D>& out)
{
    const std::size_t n = line.size();
    if (n < 2)
        return;
    std::vector<CPoint3D> offsets;
    for (std::size_t i = 0; i < n; ++i) {
        const CPoint3D& from = i + 1 < n ? line[i + 1] : line[i];
        const CPoint3D& to = i + 1 < n ? line[i] : line[i - 1];
        double angle = 0.0;
        VectorAngle(to.x - from.x, to.y - from.y, &angle);
        angle += kThreeQuarterTurn;
        distance *= kOffsetGrowth;
        offsets.emplace_back(line[i].x + distance * std::cos(angle),
            line[i].y + distance * std::sin(angle), line[i].z);
    }
    out.insert(out.end(), line.begin(), line.end());
    out.insert(out.end(), offsets.rbegin(), offsets.rend());
}

} // namespace

int CKrdDoc::HitTestSelectionHandle(
    CViewPort* view, CPoint3D* point, int* id, int* index, int* member)
{
    *id = -1;
    *index = -1;
    *member = 0;
    CEntity* first = HasSelection() ? GetFirstSelectedEntity() : nullptr;
    if (!first)
        return kHitNothing;
    const int count = m_selection[0];
    if (count == 1)
        *id = m_selection[1];
    const Press press { *this, view, *point, ToDevice(view, *point) };
    const CPoint3D device(press.device.x, press.device.y, 0.0);

    if (!GetAppContext().GetPointSelectMode()) {
        CEntity* answered = nullptr;
        const int code = FrameHandleHit(*this, count == 1 ? first : nullptr, device, &answered);
        m_hitEntityId = answered ? answered->GetID() : -1;
        return code;
    }
    m_hitEntityId = first->GetID();
    const CHandleRecord& record = m_handles[0];
    if (record.count > 0 && Within(ToDevice(view, record.points[0]), press.device, kReferenceReach))
        return kHitReference;
    if (first->HasArrowheads() && first->IsKindOf(RUNTIME_CLASS(CDrawEntity))) {
        CPoint3D handle;
        static_cast<CDrawEntity*>(first)->GetArrowheadHandlePoint(&handle);
        if (Within(ToDevice(view, handle), press.device, kArrowheadReach)) {
            m_lastHit.id = *id = first->GetID();
            m_lastHit.index = *index = first->GetPointCount();
            m_lastHit.kind = 0;
            return kHitEntityPoint;
        }
    }
    // The handle points are gathered in growing work arrays: a selection has
    // no limit on the number of its handles.
    HandleHit hit;
    const bool found
        = (count == 1 && IsLineType(first->GetTypeCode()) && HitSingleLine(press, *first, hit))
        || HitSelectedHandles(press, hit);
    if (!found)
        return kHitNothing;
    *point = hit.point;
    *id = hit.id;
    *index = hit.index;
    *member = hit.member;
    m_hitEntityId = hit.id;
    return hit.code;
}

int CKrdDoc::TrackSelectionHandle(CViewPort* view, const CPoint3D& point, int keyFlags)
{
    CPoint3D pressed = point;
    int id = -1;
    int index = -1;
    int member = 0;
    const int hit = HitTestSelectionHandle(view, &pressed, &id, &index, &member);
    CEntity* entity = GetHitEntity();
    const bool pointSelect = GetAppContext().GetPointSelectMode() != 0;
    if (hit == kHitReference && (keyFlags & kLeftButton))
        RecordSelectionMoveBox();
    if (pointSelect && hit != kHitReference) {
        // The arrowhead size handle keeps the record its test wrote.
        if (hit != kHitNothing && entity && entity->HasArrowheads()
            && index == entity->GetPointCount())
            return kMovePointCommand;
        m_lastHit.points[0] = pressed;
        m_lastHit.index = index;
        m_lastHit.kind = member;
        m_lastHit.id = id;
    }
    HandleHitContext context;
    if (entity) {
        context.typeCode = entity->GetTypeCode();
        context.isDrawEntity = entity->IsKindOf(RUNTIME_CLASS(CDrawEntity));
        context.isOpen = entity->IsClosed() == 0;
    }
    context.textArtInnerPoint
        = hit == kHitEntityPoint && IsTextArtInnerPoint(*this, entity, index, member);
    context.slantRunning = m_currentCommand == kSlantCommand;
    context.solidHandles = m_solidHandles != 0;
    const int command = SelectionHandleCommand(hit, keyFlags, context);
    if (pointSelect && command == kAddPointCommand
        && GetAppContext().GetCurrentSnapCommand() == kMidpointSnap) {
        CPoint3D snapped = m_lastHit.points[0];
        if (SnapMidpoint(view, snapped))
            m_lastHit.points[0] = snapped;
    }
    return command;
}

void CKrdDoc::RecordSelectionMoveBox()
{
    CPoint3D low;
    CPoint3D high;
    CEntity* first = GetFirstSelectedEntity();
    if (m_selection[0] == 1 && first && first->GetTypeCode() == kPictureType) {
        CPoint3D box[8];
        GetBoxHandlePoints(*this, first->GetID(), box);
        low = high = box[0];
        for (int i = 1; i < 4; ++i) {
            low = CPoint3D(std::min(low.x, box[i].x), std::min(low.y, box[i].y), 0.0);
            high = CPoint3D(std::max(high.x, box[i].x), std::max(high.y, box[i].y), 0.0);
        }
    } else {
        GetDrawingExtents(&low, &high, TRUE, TRUE, FALSE);
    }
    const CHandleRecord& current = m_handles[0];
    CHandleRecord& move = m_handles[3];
    move.count = std::clamp(current.count, 0, 4);
    move.corners[0] = CPoint3D(0.0, 0.0, 0.0);
    move.corners[1] = CPoint3D(high.x - low.x, high.y - low.y, 0.0);
    for (int i = 0; i < move.count; ++i) {
        move.points[i] = current.points[i];
        move.points[i].x -= low.x;
        move.points[i].y -= low.y;
    }
}

void CKrdDoc::GetGroupOutlinePath(int id, std::vector<CPoint3D>& points, int* count)
{
    points.clear();
    *count = 0;
    CEntity* art = id > 0 ? GetEntity(id) : nullptr;
    if (!art || art->GetTypeCode() != kTextArtType)
        return;
    const int n = ControlLineCount(*this, *art);
    if (n != 1 && n != 2 && n != 4)
        return;
    std::vector<std::vector<CPoint3D>> lines;
    for (int j = 1; j <= n; ++j) {
        CEntity* line = GetTextArtMember(*this, *art, j);
        if (!line)
            return;
        lines.push_back(DrawnControlLine(*line));
    }
    if (n == 2) {
        points.assign(lines[0].rbegin(), lines[0].rend());
        points.insert(points.end(), lines[1].begin(), lines[1].end());
    } else if (n == 4) {
        for (const int k : { 0, 2, 1, 3 })
            points.insert(points.end(), lines[std::size_t(k)].begin(), lines[std::size_t(k)].end());
    } else {
        // FIXME: the band should enclose the text as the text engine lays it
        // out along the line; until that exists the current text size sets
        // its width.
        AppendOffsetBand(lines[0], GetAppContext().GetTextSize(), points);
    }
    *count = int(points.size());
}
