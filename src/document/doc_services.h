// What the document asks of the view input code and the main frame, behind
// one narrow interface until those exist. The defaults stand for a program
// without a main frame: nothing is posted or repainted, and the pick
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
};

// Installs the services documents use from now on; null restores the
// defaults. Not owned; must outlive the installation.
void SetDocumentServices(const DocumentServices* services);
const DocumentServices& GetDocumentServices();
