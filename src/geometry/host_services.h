// The few values geometry asks of the application and the current view,
// behind a narrow interface so that geometry never includes their headers.
#pragma once

class CViewPort;

// The application installs its own host; until then (and in tests without a
// fake) the defaults below answer: no current view, polygon orientation 0 (the second point of
// Polygon-2 is a vertex), shapes stretched to their box and five-pointed stars.
class GeometryHost {
public:
    virtual ~GeometryHost() = default;

    // The view of the current document that takes input; null when none is
    // current. Its zoom sets the tolerances of the line intersections.
    virtual const CViewPort* CurrentView() const { return nullptr; }
    // The Polygon-2 orientation option: 1 reads the second point as the
    // midpoint of a side.
    virtual int PolygonOrientation() const { return 0; }
    // Radius and length settings of the Arc-6 command, in drawing units.
    virtual double ArcRadius() const { return 10.0; }
    virtual double ArcLength() const { return 10.0; }
    // Length unit of the current document: 1 centimetres, 2 millimetres, any
    // other value (and no document) inches.
    virtual int CurrentLengthUnit() const { return 0; }
    // The active view's regular-shape flag (Shift held during a shape
    // command): 1 keeps shapes square, 0 stretches them to their box.
    virtual int RegularShapeFlag() const { return 0; }
    // Points of the Star shape.
    virtual int StarPointCount() const { return 5; }
};

// Installs the host geometry asks from now on; null restores the defaults.
// The host is not owned and must outlive its installation.
void SetGeometryHost(const GeometryHost* host);
const GeometryHost& GetGeometryHost();
