// What the drawing routines ask of a view: its zoom, its world-to-device
// transforms and its document's wide-line fill flag. The view subsystem
// installs the real services; the routines only pass CKrdView pointers on.
#pragma once

#include "geometry/point3d.h"
#include "platform/types.h"

class CDC;
class CViewPort;

// What the page drawing reads of the view's document (origin, page size in
// inches, drawing unit, grid, card layout), of the application (paper colour,
// printer margins in inches) and of the main frame (boundary hidden).
struct PageSetup {
    CPoint3D origin;
    double width = 8.5;
    double height = 11.0;
    double drawingUnit = 1.0; // world units per inch
    COLORREF paperColour = RGB(255, 255, 255);
    bool showGrid = false;
    int gridType = 0;
    bool paperBoundaryHidden = false;
    double marginLeft = 0.0;
    double marginRight = 0.0;
    double marginBottom = 0.0;
    double marginTop = 0.0;
    int layoutKind = 0; // 4 and 5 are the folded cards
    int cardPage = 0; // 2 is a card's inside page
};

// The defaults stand for a view at zoom 1.0 that maps world x and y to device
// x and y unchanged, on a document that outlines wide lines.
class RenderViewServices {
public:
    virtual ~RenderViewServices() = default;

    virtual double GetZoomFactor(const CViewPort* view) const;
    // Unrounded device points (x and y; the other fields are copied). The
    // cached transform is the one the view keeps for the drawing pass.
    virtual void WorldToDeviceExact(
        const CViewPort* view, const CPoint3D* in, CPoint3D* out, int count) const;
    virtual void WorldToDeviceCached(
        const CViewPort* view, const CPoint3D* in, CPoint3D* out, int count) const;
    // CKrdView::DeviceToWorld: the inverse of the exact transform.
    virtual CPoint3D DeviceToWorld(const CViewPort* view, const CPoint3D& device) const;
    // Rounded device points for GDI.
    virtual void WorldToDevicePoints(
        const CViewPort* view, const CPoint3D* in, POINT* out, int count) const;
    // CKrdDoc::GetFillWideLine of the view's document: nonzero fills the band
    // of a thick line as one polygon.
    virtual int GetFillWideLine(const CViewPort* view) const;
    // CKrdView::HasUnitAspect: the vertical aspect factor is exactly 1.0, so
    // a circle stays a circle on the device.
    virtual bool HasUnitAspect(const CViewPort* view) const;

    virtual PageSetup GetPageSetup(const CViewPort* view) const;
    // CKrdView::SetPageDeviceRect: where the page lies on the device.
    virtual void SetPageDeviceRect(CViewPort* view, const RECT& rect) const;
    // DrawGrid of the view's document; the default draws nothing.
    virtual void DrawGrid(CDC* dc, CViewPort* view, int gridType) const;
};

// Installs the services the routines use from now on; null restores the
// defaults. The services are not owned and must outlive their installation.
void SetRenderViewServices(const RenderViewServices* services);
const RenderViewServices& GetRenderViewServices();

// floor(v + 0.5) and truncation to int, pinned to +-2^30 (NaN to -2^30) so
// that no value is out of int range.
int RoundDevice(double v);
int TruncateDevice(double v);
