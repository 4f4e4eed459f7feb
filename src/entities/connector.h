// CConnector and CDimension: draw entities that carry, while they are being
// made, the two end points and what lies at them. A connector routes itself
// from the side of the first object to the side of the second. Once made
// both are plain vector entities: only the CDrawEntity part is stored.
#pragma once

#include "entities/draw_entity.h"
#include "geometry/connector_route.h"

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

    CEntity* m_pStartEntity = nullptr;
    CEntity* m_pEndEntity = nullptr;
    CPoint3D m_ptStart;
    CPoint3D m_ptEnd;
    ConnectorAttach m_attachStart;
    ConnectorAttach m_attachEnd;
};

class CDimension : public CDrawEntity {
    DECLARE_SERIAL(CDimension)

public:
    explicit CDimension(CKrdDoc* document = nullptr);

    int m_nStartEntityId = -1;
    int m_nEndEntityId = -1;
    CPoint3D m_ptStart;
    CPoint3D m_ptEnd;
};
