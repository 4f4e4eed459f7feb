// The Connector command's rubber band and the builders of the temporary
// connector and dimension objects between two points set on or near
// objects.
#pragma once

#include "geometry/point3d.h"

#include <memory>
#include <vector>

class CConnector;
class CDC;
class CDimension;
class CEntity;
class CViewPort;

// The first entity of the drawing's walk whose screen rectangle in the view,
// grown by 16 pixels on every side, holds the point; null when none does.
CEntity* FindEntityNearPoint(CViewPort* view, const CPoint3D& point);

// A connector from `start` to `end` for the view's drawing: none when the
// two lie within 5 pixels of each other in x and y or no object is near the
// start. Each end found near an object (the end's only when it is another
// object) is snapped onto the side of the object's box within half a drawing
// unit and records the side; otherwise the start leaves downwards and the
// end enters from above. The arrowhead kind is the Arrow command's.
std::unique_ptr<CConnector> CreateConnectorBetween(
    CViewPort* view, const CPoint3D& start, const CPoint3D& end);
// As a connector, without snapping: the points stay, the objects' ids are
// kept.
std::unique_ptr<CDimension> CreateDimensionBetween(
    CViewPort* view, const CPoint3D& start, const CPoint3D& end);

// The route of the connector from the first to the last point, with a
// filled head at its end.
void DrawConnectorFeedback(
    CDC* dc, CViewPort* view, const std::vector<CPoint3D>& points, int count);
