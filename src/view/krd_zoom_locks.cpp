// The zoom object's fixed angle of the next point taken from a line or from
// two points, and the display switches that erase and redraw entities of
// chosen kinds: the crosshair, filled wide lines, the attribute display and
// the page boundaries.
#include "view/krd_zoom.h"

#include "context/app_context.h"
#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "entities/group.h"
#include "geometry/type_codes.h"
#include "geometry/vector_math.h"
#include "platform/dc.h"
#include "render/line_settings.h"
#include "render/page_boundary.h"
#include "view/krd_view.h"

#include <vector>

namespace {

constexpr int kLastAngleLock = 2048;
// Lines, with the hit segment's two ends.
constexpr int kLinePickKinds = 0x1001;
constexpr double kLinePickTolerance = 20.0;
constexpr double kDegreesPerRadian = 180.0 / 3.1415926535898;
constexpr BYTE kVisibleLayer = 2;

// The first view of the drawing that has its window: drawing an entity
// through it draws it into every view.
CKrdView* FirstWindowView(CKrdDoc& document)
{
    for (CViewPort* port : document.GetViews())
        if (auto* view = dynamic_cast<CKrdView*>(port); view && view->HasWindow())
            return view;
    return nullptr;
}

bool OnVisibleLayer(const CKrdDoc& document, const CEntity& entity)
{
    return (document.GetLayerFlags(entity.GetLayer()) & kVisibleLayer) != 0;
}

// The top-level entities of the drawing (a snapshot: drawing them changes
// nothing in the list).
std::vector<CEntity*> TopLevelEntities(const CKrdDoc& document)
{
    std::vector<CEntity*> list;
    if (CGroup* root = document.GetRootGroup())
        for (int id : root->GetMemberIDs())
            if (CEntity* entity = document.GetEntity(id); entity && !entity->IsErased())
                list.push_back(entity);
    return list;
}

bool IsWidePath(const CKrdDoc& document, const CEntity& entity)
{
    return OnVisibleLayer(document, entity) && IsPathEntityType(entity.GetTypeCode())
        && entity.GetLineThickness() != 0.0f;
}

} // namespace

void CKrdZoom::StoreFixedAngle(const CPoint3D* points, int count, BOOL fromLine, double offset)
{
    if (!m_document || !points || count < 1)
        return;
    CPoint3D from;
    CPoint3D to;
    if (fromLine) {
        CViewPort* view = m_document->GetActiveView();
        CPoint3D at = points[0];
        int id = -1;
        int segment = 0;
        // The direction runs from the first end of the picked segment to its
        // second, as the pick hands them back.
        CPoint3D ends[2];
        if (!view
            || !m_document->PickEntity(
                view, at, &id, &segment, kLinePickKinds, kLinePickTolerance, nullptr, ends)
            || segment < 0)
            return;
        from = ends[0];
        to = ends[1];
    } else {
        if (count < 2)
            return;
        from = points[0];
        to = points[1];
    }
    double radians = 0.0;
    VectorAngle(to.x - from.x, to.y - from.y, &radians);
    CFrameContext& frame = GetFrameContext();
    frame.SetLastAngle(radians * kDegreesPerRadian + offset);
    frame.SetAngleLockMode(kLastAngleLock);
}

void CKrdZoom::SameAngleAsLine(const CPoint3D* points, int count)
{
    StoreFixedAngle(points, count, TRUE, 0.0);
}

void CKrdZoom::AngleAwayFromLine(const CPoint3D* points, int count)
{
    StoreFixedAngle(points, count, TRUE, GetAppContext().GetAngleAwayOffset());
}

void CKrdZoom::SameAngleAsTwoPoints(const CPoint3D* points, int count)
{
    StoreFixedAngle(points, count, FALSE, 0.0);
}

void CKrdZoom::AngleAwayFromTwoPoints(const CPoint3D* points, int count)
{
    StoreFixedAngle(points, count, FALSE, GetAppContext().GetAngleAwayOffset());
}

void CKrdZoom::ToggleCrosshair()
{
    CAppContext& app = GetAppContext();
    app.SetCrosshair(app.GetCrosshair() ? 0 : 1);
}

void CKrdZoom::ToggleFillWideLines()
{
    if (!m_document)
        return;
    CKrdDoc& doc = *m_document;
    const std::vector<CEntity*> entities = TopLevelEntities(doc);
    CKrdView* view = FirstWindowView(doc);
    if (view)
        for (CEntity* entity : entities)
            if (IsWidePath(doc, *entity))
                view->RedrawEntity(entity->GetID(), 1);
    doc.SetFillWideLine(!doc.GetFillWideLine());
    if (view)
        for (CEntity* entity : entities)
            if (IsWidePath(doc, *entity))
                view->RedrawEntity(entity->GetID(), 0);
}

void CKrdZoom::ToggleAttributeDisplay()
{
    if (!m_document)
        return;
    const BYTE types[] = { 0, BYTE(kAttributeType), 0 };
    if (m_document->GetShowAttribute()) {
        RedrawEntityTypes(types, 2);
        m_document->SetShowAttribute(FALSE, FALSE);
    } else {
        m_document->SetShowAttribute(TRUE, FALSE);
        RedrawEntityTypes(types, 1);
    }
}

void CKrdZoom::RedrawEntityTypes(const BYTE* types, int flags)
{
    if (!m_document || !types)
        return;
    if (flags & 4)
        DrawPageBoundaries(flags);
    CKrdView* view = FirstWindowView(*m_document);
    if (!view)
        return;
    for (CEntity* entity : TopLevelEntities(*m_document)) {
        if (!OnVisibleLayer(*m_document, *entity))
            continue;
        bool listed = false;
        for (const BYTE* t = types + 1; *t; ++t)
            if (*t == entity->GetTypeCode()) {
                listed = true;
                break;
            }
        if (listed)
            view->RedrawEntity(entity->GetID(), flags & 2);
    }
}

void CKrdZoom::DrawPageBoundaries(int flags)
{
    if (!m_document || m_document->IsCreatedNew())
        return;
    for (CViewPort* port : m_document->GetViews()) {
        auto* view = dynamic_cast<CKrdView*>(port);
        if (!view || !view->HasWindow())
            continue;
        CClientDC dc(view);
        view->OnPrepareDC(&dc);
        // The drawing pass clips its lines to the client area, in the
        // view's scrolled coordinates.
        CRect client;
        view->GetClientRect(&client);
        client.OffsetRect(view->GetScrollPosition());
        LineClipRect() = DeviceClipRect { double(client.left), double(client.top),
            double(client.right), double(client.bottom) };
        DrawPageBoundary(&dc, view, flags & 1);
    }
}
