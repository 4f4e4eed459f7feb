// The few values geometry asks of the application and the current view,
// behind a narrow interface so that geometry never includes their headers.
#pragma once

class CViewPort;

// The view and document questions of geometry; the application's settings
// are asked of CAppContext. The view installs its own host; until then (and
// in tests without a fake) the defaults below answer: no current view,
// inches, and shapes stretched to their box.
class GeometryHost {
public:
    virtual ~GeometryHost() = default;

    // The view of the current document that takes input; null when none is
    // current. Its zoom sets the tolerances of the line intersections.
    virtual const CViewPort* CurrentView() const { return nullptr; }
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
