#include "entities/connector.h"

#include "document/entity_walker.h"
#include "document/krd_doc.h"
#include "geometry/type_codes.h"
#include "platform/archive.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <unordered_set>

namespace {

// The schema of the entity classes' current files, and the connector's own
// next to it, which adds the two attachments after the draw entity's part.
constexpr UINT kDrawEntitySchema = 5;
constexpr int kAttachmentSchema = 6;

// Owner chains are climbed no further than the groups climb them.
constexpr int kOwnerChainLimit = 4096;

// Journal states (CKrdDoc::SetEntityDeleted).
constexpr BYTE kJournalCreated = 2;
constexpr BYTE kJournalChanged = 3;

// The stored route is followed by two points the arrowhead reads.
constexpr int kHeadPoints = 2;
// Room for the longest detour.
constexpr int kRouteRoom = 6;

int ReadSide(int side)
{
    return side >= kSideLeft && side <= kSideTop ? side : kSideTop;
}

// Whether an end lies on its place: the same point, but for rounding.
bool SamePlace(const CPoint3D& a, const CPoint3D& b)
{
    const auto near
        = [](double p, double q) { return std::fabs(p - q) <= 1e-7 * (1.0 + std::fabs(q)); };
    return near(a.x, b.x) && near(a.y, b.y);
}

// Whether the entity, or a group it lies in, is among the ids.
bool IsOrLiesIn(const CKrdDoc& document, int id, const std::unordered_set<int>& ids)
{
    const CEntity* entity = id > 0 ? document.GetEntity(id) : nullptr;
    for (int n = 0; entity && n < kOwnerChainLimit; ++n) {
        if (ids.count(entity->GetID()))
            return true;
        const int owner = entity->GetOwnerID();
        entity = owner > 0 ? document.GetEntity(owner) : nullptr;
    }
    return false;
}

int RelinkedId(int stored, const std::vector<std::pair<int, int>>& storedToNew)
{
    const auto found = std::lower_bound(
        storedToNew.begin(), storedToNew.end(), std::pair<int, int>(stored, INT_MIN));
    return found != storedToNew.end() && found->first == stored ? found->second : -1;
}

} // namespace

// The connector's schema reads every field of the draw entity's part too.
static_assert(kAttachmentSchema > int(kDrawEntitySchema));
IMPLEMENT_SERIAL(CConnector, CDrawEntity, VERSIONABLE_SCHEMA | kAttachmentSchema)
IMPLEMENT_SERIAL(CDimension, CDrawEntity, VERSIONABLE_SCHEMA | kDrawEntitySchema)

CConnector::CConnector(CKrdDoc* document)
    : CDrawEntity(document)
{
    m_attachStart.side = kSideBottom;
    m_attachEnd.side = kSideTop;
}

EntityBox CConnector::GetEntityBox(const CEntity& entity)
{
    CPoint3D minimum, maximum;
    entity.GetExtents(minimum, maximum);
    return EntityBox { minimum.x, maximum.y, maximum.x - minimum.x, maximum.y - minimum.y };
}

int CConnector::RoutePath(CPoint3D* out) const
{
    out[0] = m_ptStart;
    out[1] = m_ptEnd;
    CKrdDoc* document = GetDocument();
    if (!document)
        return 2;
    const double margin = document->GetDrawingUnit() / 2.0;
    bool obstructed = false;
    {
        CEntityWalker walk(document, document->GetRootGroup(), FALSE, 1, nullptr);
        while (CEntity* entity = document->NextWalkEntity()) {
            // Connectors never stand in the way.
            if (entity->GetTypeCode() == kConnectorType)
                continue;
            if (!IsRouteClear(out, 2, GetEntityBox(*entity), margin)) {
                obstructed = true;
                break;
            }
        }
    }
    return obstructed ? BuildConnectorDetour(m_attachStart, m_attachEnd, out) : 2;
}

void CConnector::Serialize(CArchive& ar)
{
    CDrawEntity::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_linkStart.entityId << m_attachStart.side << m_linkStart.along << m_linkEnd.entityId
           << m_attachEnd.side << m_linkEnd.along;
        return;
    }
    m_linkStart = m_linkEnd = ConnectorLink {};
    m_storedStart = m_storedEnd = -1;
    if (GetLoadingSchema() < kAttachmentSchema)
        return;
    int startSide = 0, endSide = 0;
    ar >> m_storedStart >> startSide >> m_linkStart.along >> m_storedEnd >> endSide
        >> m_linkEnd.along;
    m_attachStart.side = ReadSide(startSide);
    m_attachEnd.side = ReadSide(endSide);
    for (ConnectorLink* link : { &m_linkStart, &m_linkEnd }) {
        if (!std::isfinite(link->along))
            link->along = 0.5;
        link->along = std::clamp(link->along, 0.0, 1.0);
    }
}

void CConnector::RelinkLoaded(const std::vector<std::pair<int, int>>& storedToNew)
{
    m_linkStart.entityId = m_storedStart > 0 ? RelinkedId(m_storedStart, storedToNew) : -1;
    m_linkEnd.entityId = m_storedEnd > 0 ? RelinkedId(m_storedEnd, storedToNew) : -1;
    m_storedStart = m_storedEnd = -1;
    // A connector is never attached to itself.
    for (ConnectorLink* link : { &m_linkStart, &m_linkEnd })
        if (link->entityId == m_id)
            link->entityId = -1;
}

CEntity* CConnector::CloneIntoDocument(int ownerID, CKrdDoc* document)
{
    if (!document)
        return nullptr;
    auto copy = std::make_unique<CConnector>(document);
    CopyTo(copy.get(), 1);
    copy->m_attachStart = m_attachStart;
    copy->m_attachEnd = m_attachEnd;
    copy->m_ptStart = m_ptStart;
    copy->m_ptEnd = m_ptEnd;
    // Ids name the same objects only in the same document.
    if (document == m_pDocument) {
        copy->m_linkStart = m_linkStart;
        copy->m_linkEnd = m_linkEnd;
    }
    CDrawEntity* created = EnterClone(std::move(copy), ownerID, *document);
    if (created)
        document->SetModifiedFlag(TRUE);
    return created;
}

void CConnector::AttachEnds(const CConnector& made)
{
    m_attachStart = made.m_attachStart;
    m_attachEnd = made.m_attachEnd;
    m_ptStart = made.m_ptStart;
    m_ptEnd = made.m_ptEnd;
    const auto link = [](const CEntity* entity, const ConnectorAttach& attach) {
        ConnectorLink result;
        if (!entity || entity->GetID() <= 0)
            return result;
        result.entityId = entity->GetID();
        result.along = FractionAlongSide(GetEntityBox(*entity), attach.side, attach.x, attach.y);
        return result;
    };
    m_linkStart = link(made.m_pStartEntity, made.m_attachStart);
    m_linkEnd = link(made.m_pEndEntity, made.m_attachEnd);
}

bool CConnector::AttachedPlace(const ConnectorLink& link, int side, CPoint3D& point) const
{
    const CEntity* entity
        = link.entityId > 0 && m_pDocument ? m_pDocument->GetEntity(link.entityId) : nullptr;
    if (!entity || entity == this || entity->IsErased())
        return false;
    PointOnSide(GetEntityBox(*entity), side, link.along, point);
    return true;
}

bool CConnector::FollowAttachedEntities()
{
    const int count = GetPointCount();
    if (count < 2 + kHeadPoints || !m_pDocument)
        return false;
    std::vector<CPoint3D> points(static_cast<std::size_t>(count));
    GetPoints(points.data(), count, 0);
    CPoint3D start = points.front();
    CPoint3D end = points[std::size_t(count - 1 - kHeadPoints)];
    AttachedPlace(m_linkStart, m_attachStart.side, start);
    AttachedPlace(m_linkEnd, m_attachEnd.side, end);
    m_ptStart = start;
    m_ptEnd = end;
    m_attachStart.x = start.x, m_attachStart.y = start.y;
    m_attachEnd.x = end.x, m_attachEnd.y = end.y;
    CPoint3D route[kRouteRoom + kHeadPoints];
    const int n = RoutePath(route);
    route[n] = route[n - 1];
    route[n + 1] = route[n - 1];
    route[n + 1].x += GetArrowheadSize();
    InvalidateInViews(nullptr, 0);
    ReplacePoints(route, n + kHeadPoints);
    SetPointCount(short(n + kHeadPoints));
    RecalcExtents(1, 0);
    InvalidateInViews(nullptr, 0);
    m_pDocument->SetModifiedFlag();
    return true;
}

void CConnector::DetachMovedEnds()
{
    const int count = GetPointCount();
    if (count < 2 + kHeadPoints) {
        m_linkStart.entityId = m_linkEnd.entityId = -1;
        return;
    }
    std::vector<CPoint3D> points(static_cast<std::size_t>(count));
    GetPoints(points.data(), count, 0);
    const auto detach = [this](ConnectorLink& link, int side, const CPoint3D& end) {
        CPoint3D place = end;
        if (link.entityId > 0 && AttachedPlace(link, side, place) && !SamePlace(end, place))
            link.entityId = -1;
    };
    detach(m_linkStart, m_attachStart.side, points.front());
    detach(m_linkEnd, m_attachEnd.side, points[std::size_t(count - 1 - kHeadPoints)]);
}

std::vector<int> FollowChangedEntities(CKrdDoc& document, const std::vector<int>& changed)
{
    std::vector<int>& known = document.GetConnectorIds();
    if (known.empty() || changed.empty())
        return {};
    // The list keeps every id entered with the connector's type code; those
    // that name no connector any more go.
    std::sort(known.begin(), known.end());
    known.erase(std::unique(known.begin(), known.end()), known.end());
    std::erase_if(
        known, [&document](int id) { return !dynamic_cast<CConnector*>(document.GetEntity(id)); });
    std::vector<CConnector*> attached;
    for (const int id : known) {
        auto* connector = static_cast<CConnector*>(document.GetEntity(id));
        if (!connector->IsErased() && connector->IsAttached())
            attached.push_back(connector);
    }
    if (attached.empty())
        return {};
    // What the command changes and makes, read before anything more is
    // journalled (`changed` may be the journal itself). Entities an earlier
    // step of the same command recorded count too: a step may be recorded
    // before its command's change is done (the rotate ribbon's Done), and a
    // connector followed then is followed again in place, its saved copy
    // already in that step.
    std::unordered_set<int> moved, made;
    for (const int id : changed) {
        const CEntity* entity = id > 0 ? document.GetEntity(id) : nullptr;
        if (!entity || entity->IsErased())
            continue;
        if (entity->GetJournalState() == kJournalChanged)
            moved.insert(id);
        else if (entity->GetJournalState() == kJournalCreated)
            made.insert(id);
    }
    std::vector<int> added;
    for (CConnector* connector : attached) {
        const int id = connector->GetID();
        const bool itself = moved.count(id) != 0 || made.count(id) != 0;
        if (!IsOrLiesIn(document, connector->m_linkStart.entityId, moved)
            && !IsOrLiesIn(document, connector->m_linkEnd.entityId, moved)) {
            if (itself)
                connector->DetachMovedEnds();
            continue;
        }
        if (!itself) {
            const std::size_t before = document.GetChangedEntityIDs().size();
            document.SaveEntityForUndo(id);
            const std::vector<int>& journal = document.GetChangedEntityIDs();
            added.insert(added.end(), journal.begin() + std::ptrdiff_t(before), journal.end());
        }
        connector->FollowAttachedEntities();
    }
    return added;
}

CDimension::CDimension(CKrdDoc* document)
    : CDrawEntity(document)
{
}
