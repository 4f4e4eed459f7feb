// CConnector and CDimension: draw entities that carry, while they are being
// made, the two end points and what lies at them. A connector routes itself
// from the side of the first object to the side of the second. A stored
// connector stays attached to the objects its ends were snapped to: when one
// of them changes, the connector routes itself again in the same undo step,
// and the attachments are saved with it. A dimension object is a plain
// vector entity once made.
#pragma once

#include "entities/draw_entity.h"
#include "geometry/connector_route.h"

#include <utility>
#include <vector>

// What one end of a stored connector is attached to: the object's id (-1
// for a free end) and where on the attachment's side of its box the end
// sits, as a fraction of the side (FractionAlongSide).
struct ConnectorLink {
    int entityId = -1;
    double along = 0.5;
};

class CConnector : public CDrawEntity {
    DECLARE_SERIAL(CConnector)

public:
    explicit CConnector(CKrdDoc* document = nullptr);

    // The route from the start to the end: the straight line (2 points)
    // unless the box of some entity other than a connector, shrunk by half
    // a drawing unit, is in its way; then a detour of 3 to 6 points. `out`
    // needs room for six; only x and y of the detour's points are written.
    int RoutePath(CPoint3D* out) const;
    // The entity's extents as a box.
    static EntityBox GetEntityBox(const CEntity& entity);

    void Serialize(CArchive& ar) override;
    // A connector again, attached as this one is when it goes into the same
    // document (an undo copy puts the attachments back with the points).
    CEntity* CloneIntoDocument(int ownerID, CKrdDoc* document) override;

    // The stored connector takes over the ends that `made` (the temporary
    // the builder snapped) found on objects.
    void AttachEnds(const CConnector& made);
    bool IsAttached() const { return m_linkStart.entityId > 0 || m_linkEnd.entityId > 0; }
    // Each attached end goes to its place on its object's side as the
    // object stands now (a free end, or one whose object is gone or erased,
    // stays where the route has it) and the route is made again, with the
    // two points the arrowhead reads after it. Nothing changes, false, when
    // the connector holds no route.
    bool FollowAttachedEntities();
    // Drops the attachment of each end that no longer lies on its object's
    // side: the connector itself was moved or reshaped away from it.
    void DetachMovedEnds();
    // After a read: the attached objects' ids as stored are turned into the
    // ids the reader gave them (pairs of stored and new id, sorted); an end
    // whose object was not read with it is free.
    void RelinkLoaded(const std::vector<std::pair<int, int>>& storedToNew);

    CEntity* m_pStartEntity = nullptr;
    CEntity* m_pEndEntity = nullptr;
    CPoint3D m_ptStart;
    CPoint3D m_ptEnd;
    ConnectorAttach m_attachStart;
    ConnectorAttach m_attachEnd;
    ConnectorLink m_linkStart;
    ConnectorLink m_linkEnd;

private:
    // The end's place on its object's side, when the object is there.
    bool AttachedPlace(const ConnectorLink& link, int side, CPoint3D& point) const;

    // The ids as read, until the reader relinks them.
    int m_storedStart = -1;
    int m_storedEnd = -1;
};

// The connectors of the document attached to the entities that `changed`
// journals as changed follow them: each is saved for undo (unless the same
// journal changed it already) and routed again. A connector the journal
// changed or made while its objects stayed where they were loses the
// attachment of each end moved off them. Answers the ids to add to the undo
// step that `changed` becomes (the connectors and their saved copies).
std::vector<int> FollowChangedEntities(CKrdDoc& document, const std::vector<int>& changed);

class CDimension : public CDrawEntity {
    DECLARE_SERIAL(CDimension)

public:
    explicit CDimension(CKrdDoc* document = nullptr);

    int m_nStartEntityId = -1;
    int m_nEndEntityId = -1;
    CPoint3D m_ptStart;
    CPoint3D m_ptEnd;
};
