// What the document asks of the view input code, the main frame and the
// entity drawing code, behind one narrow interface until those exist. The
// defaults stand for a program without a main frame: nothing is posted, the
// redraw is the document's own, entities have no screen regions, and the pick
// measures run on the entity's own points in world units.
#pragma once

#include "geometry/point3d.h"
#include "platform/types.h"

class CEntity;
class CKrdDoc;
class CKrdView;

class DocumentServices {
public:
    virtual ~DocumentServices() = default;

    // HitTestEntity: the world distance from the point to the entity's
    // outline, -1 when it is farther than the tolerance. The default takes
    // the polyline through the entity's points.
    virtual double HitTestEntity(
        CKrdView* view, CEntity& entity, const CPoint3D& point, double tolerance) const;
    // NearestKeyPointDistance: the distance to the nearest of the entity's
    // points; -1 for an entity without points.
    virtual double NearestKeyPointDistance(
        CKrdView* view, CEntity& entity, const CPoint3D& point) const;
    // CKrdView::DrawPointMarker on the active view, for a collected point.
    virtual void DrawPointMarker(CKrdView* view, const CPoint3D& point) const;
    // The selection count message (10546) to the main frame; `document` is
    // null unless the document was made outside the New and Open commands.
    virtual void PostSelectionCount(int count, CKrdDoc* document) const;
    // Repaints the coordinate bar's layer list when the bar exists.
    virtual void InvalidateLayerList() const;
    // CKrdDoc::RedrawVisibleEntities: redraws the entities the filter byte
    // picks (0x24: the selected ones whose selection changed) in every view;
    // mode 1 draws them in their own colours. The default hands the filter
    // byte with no type codes to the document's redraw.
    virtual void RedrawVisibleEntities(CKrdDoc& document, int mode, BYTE filter) const;
    // CKrdView::DeviceToWorld; without views device and world coincide.
    virtual CPoint3D DeviceToWorld(CKrdView* view, const CPoint3D& device) const;
    // The device point lies in the entity's cached screen region; FALSE for
    // an entity without one, which is every entity until regions are drawn.
    virtual BOOL PointInEntityRegion(CKrdView* view, CEntity& entity, CPoint point) const;
    // CEntity::IsWideLine and CEntity::HitTestWideLine together: the entity
    // draws as a wide line and the device point lies within half its width.
    virtual BOOL HitTestWideLine(CKrdView* view, CEntity& entity, CPoint point) const;

    // The selection handles of a view: its handle frame (the corners of its
    // handle record, rounded), its handle-dragged flag, which the call
    // clears, the invalidation of a drawing rectangle and the recalculation
    // of the frame (CKrdView::RecalcHandleFrame).
    virtual CRect GetHandleFrame(CKrdView* view) const;
    virtual BOOL TakeHandleDragged(CKrdView* view) const;
    virtual void InvalidateDrawingRect(CKrdView* view, const CRect& rect) const;
    virtual void RecalcHandleFrame(CKrdView* view) const;
};

// Installs the services documents use from now on; null restores the
// defaults. Not owned; must outlive the installation.
void SetDocumentServices(const DocumentServices* services);
const DocumentServices& GetDocumentServices();
