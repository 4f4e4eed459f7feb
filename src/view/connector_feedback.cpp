/*
 * Builds temporary connectors and dimensions between two picked points, and draws the connector as
 * a rubber band. Both builders give up when the points nearly coincide on screen or no object lies
 * near the start, so callers must expect null. The connector moves its ends onto object boxes
 * where it can, while the dimension keeps the raw points and stores ids. Both builders are also
 * registered with the command completion during static initialisation, so the band and the
 * finished connector come from the same function.
 */
#include "view/connector_feedback.h"

#include "commands/completion/krd_cmd_save.h"
#include "context/app_context.h"
#include "context/view_port.h"
#include "document/entity_walker.h"
#include "document/krd_doc.h"
#include "entities/connector.h"
#include "geometry/sketch_geometry.h"
#include "geometry/type_codes.h"
#include "platform/gdi_objects.h"
#include "render/arrowheads.h"

#include <cmath>

namespace {

// How near (device units) a point must lie to an object's screen rectangle.
constexpr int kNearObject = 16;
// Two points closer than this (device units, in x and in y) make nothing.
constexpr double kSamePlace = 5.0;
// The band's head: filled, option 0, 2.5 world units.
constexpr int kBandHeadStyle = 4;
constexpr double kBandHeadSize = 2.5;
// Room for the longest route.
constexpr std::size_t kRoutePoints = 6;

CKrdDoc* DocumentOf(CViewPort* view)
{
    return ViewPortOf(view).GetDocument();
}

// The completion of Connector and Dimension builds what the band shows.
constexpr ConnectorBuilders kBuilders { &CreateConnectorBetween, &CreateDimensionBetween };
// The comma expression is there for its side effect: it registers the builders, and the bool
// merely gives the initialiser a value.
const bool g_installed = (SetConnectorBuilders(&kBuilders), true);

} // namespace

CEntity* FindEntityNearPoint(CViewPort* view, const CPoint3D& point)
{
    CKrdDoc* document = DocumentOf(view);
    if (!document)
        return nullptr;
    CPoint3D device;
    ViewPortOf(view).WorldToDevice(&point, &device, 1);
    const CPoint at(int(device.x), int(device.y));
    // The loop asks the document for entities and not this object, so the walker has to stay in
    // scope around it.
    CEntityWalker walk(document, document->GetRootGroup(), FALSE, 0, nullptr);
    while (CEntity* entity = document->NextWalkEntity()) {
        CRect rect;
        entity->GetScreenRect(&rect, view, 1);
        rect.InflateRect(kNearObject, kNearObject);
        // PtInRect leaves out the right and bottom edges: a rectangle from 100 to 200 grows to 84
        // to 216 and accepts 84 through 215.
        if (rect.PtInRect(at))
            return entity;
    }
    return nullptr;
}

std::unique_ptr<CConnector> CreateConnectorBetween(
    CViewPort* view, const CPoint3D& start, const CPoint3D& end)
{
    CKrdDoc* document = DocumentOf(view);
    if (!document || ArePointsClose(ViewPortOf(view).GetZoomFactor(), start, end, kSamePlace))
        return nullptr;
    auto connector = std::make_unique<CConnector>(document);
    CPoint3D first = start, second = end;
    // These attachments use the raw points and stand unless a snap below replaces them; the entity
    // pointers are set only together with a snap.
    connector->m_attachStart = ConnectorAttach { kSideBottom, start.x, start.y };
    connector->m_attachEnd = ConnectorAttach { kSideTop, end.x, end.y };
    const double limit = document->GetDrawingUnit() / 2.0;
    CEntity* startEntity = FindEntityNearPoint(view, start);
    if (!startEntity)
        return nullptr;
    CPoint3D minimum, maximum;
    startEntity->GetExtents(minimum, maximum);
    if (const int side = SnapPointToBoxSide(first, minimum, maximum, limit); side >= 0) {
        connector->m_attachStart = ConnectorAttach { side, first.x, first.y };
        connector->m_pStartEntity = startEntity;
    }
    CEntity* endEntity = FindEntityNearPoint(view, end);
    // When both ends find the same object, only the start can attach to it.
    if (endEntity && endEntity->GetID() != startEntity->GetID()) {
        endEntity->GetExtents(minimum, maximum);
        if (const int side = SnapPointToBoxSide(second, minimum, maximum, limit); side >= 0) {
            connector->m_attachEnd = ConnectorAttach { side, second.x, second.y };
            connector->m_pEndEntity = endEntity;
        }
    }
    connector->SetTypeCode(BYTE(kArrowType));
    connector->m_ptStart = first;
    connector->m_ptEnd = second;
    connector->SetLineType(static_cast<signed char>(GetAppContext().GetArrowHeadType()));
    return connector;
}

std::unique_ptr<CDimension> CreateDimensionBetween(
    CViewPort* view, const CPoint3D& start, const CPoint3D& end)
{
    CKrdDoc* document = DocumentOf(view);
    if (!document || ArePointsClose(ViewPortOf(view).GetZoomFactor(), start, end, kSamePlace))
        return nullptr;
    CEntity* startEntity = FindEntityNearPoint(view, start);
    if (!startEntity)
        return nullptr;
    auto dimension = std::make_unique<CDimension>(document);
    dimension->m_nStartEntityId = startEntity->GetID();
    // Unlike the connector, a dimension may record the same object at both ends.
    if (CEntity* endEntity = FindEntityNearPoint(view, end))
        dimension->m_nEndEntityId = endEntity->GetID();
    dimension->SetTypeCode(BYTE(kArrowType));
    dimension->m_ptStart = start;
    dimension->m_ptEnd = end;
    dimension->SetLineType(static_cast<signed char>(GetAppContext().GetArrowHeadType()));
    return dimension;
}

void DrawConnectorFeedback(CDC* dc, CViewPort* view, const std::vector<CPoint3D>& points, int count)
{
    if (!dc || count < 1)
        return;
    // The caller must keep count within the vector's size. With a count of 1 both ends are the
    // same point and the builder returns null.
    const std::unique_ptr<CConnector> connector
        = CreateConnectorBetween(view, points.front(), points[std::size_t(count - 1)]);
    if (!connector)
        return;
    std::vector<CPoint3D> route(kRoutePoints);
    // RoutePath writes through a bare pointer and is told no size, so kRoutePoints must cover its
    // longest route.
    const int n = connector->RoutePath(route.data());
    DrawArrowHeadShape(dc, view, route, n, kBandHeadStyle, kBandHeadSize);
}
