// The few values geometry asks of the application and the current view,
// behind a narrow interface so that geometry never includes their headers.
#pragma once

// The view and document questions of geometry; the application's settings
// are asked of CAppContext. The view installs its own host; until then (and
// in tests without a fake) the defaults below answer: zoom 1.0 as if a view
// at 100 % were current, inches, and shapes stretched to their box.
class GeometryHost {
public:
    virtual ~GeometryHost() = default;

    // Zoom factor of the current view (1.0 = 100 %); 1.0 when no view is current.
    virtual double CurrentZoomFactor() const { return 1.0; }
    // Length unit of the current document: 1 centimetres, 2 millimetres, any
    // other value (and no document) inches.
    virtual int CurrentLengthUnit() const { return 0; }
    // The active view's regular-shape flag (Shift held during a shape
    // command): 1 keeps shapes square, 0 stretches them to their box.
    virtual int RegularShapeFlag() const { return 0; }
};

// Installs the host geometry asks from now on; null restores the defaults.
// The host is not owned and must outlive its installation.
void SetGeometryHost(const GeometryHost* host);
const GeometryHost& GetGeometryHost();
