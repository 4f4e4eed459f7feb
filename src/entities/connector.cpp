#include "entities/connector.h"

#include "document/entity_walker.h"
#include "document/krd_doc.h"
#include "geometry/type_codes.h"

IMPLEMENT_SERIAL(CConnector, CDrawEntity, 0)
IMPLEMENT_SERIAL(CDimension, CDrawEntity, 0)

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

CDimension::CDimension(CKrdDoc* document)
    : CDrawEntity(document)
{
}
