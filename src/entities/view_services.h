// What the entity classes ask of the views: the document's views, a view's
// transforms and matrix stacks, and the camera record handed to a view. The
// view subsystem installs the real services; entities only pass CKrdView
// pointers through.
#pragma once

#include "geometry/matrix4.h"
#include "geometry/point3d.h"
#include "platform/types.h"

#include <vector>

class CKrdDoc;
class CViewPort;

// The camera a camera group hands to its view, 136 bytes by value.
struct CViewCamera {
    int kind = 0; // 0 the view's own target, 1 a group centre
    int deviceX = 0; // device position of the group centre, kind 1 only
    int deviceY = 0;
    int flag = 1;
    double zoom = 0.0;
    double distance = 0.0;
    double angles[3] = { 0.0, 0.0, 0.0 }; // the group's rotation about x, y, z
    CPoint3D target;
    CPoint3D eyeVector;
    BYTE unused[16] = {};
};
static_assert(sizeof(CViewCamera) == 136);

// What the view-parameter text keeps of one view, and what a section of a
// text read back sets: each `has` flag says the row was there.
struct CViewState {
    int showState = 0; // 1 maximized, 2 minimized
    CRect frame { 0, 0, 0, 0 }; // left, top, width, height as right, bottom
    CSize totalSize { 0, 0 };
    CPoint scrollPosition { 0, 0 };
    double zoom = 1.0;
    CPoint3D target;
    CPoint3D eye;
    double deviceCenterX = 0.0;
    double deviceCenterY = 0.0;
    int scrollBars = 1;
    int tileIndex = -1;
    bool hasFrame = false, hasScroll = false, hasZoom = false, hasTarget = false, hasEye = false,
         hasDeviceCenter = false, hasScrollBars = false;
};

// The defaults stand for a program without views: a document has no active
// view and no views, and a view (which only an installed service can hand
// out) has identity transforms, zoom 1.0, depth scale 1.0 and empty stacks.
class ViewServices {
public:
    virtual ~ViewServices() = default;

    // CKrdDoc::GetActiveView: the view of the document that takes input.
    virtual CViewPort* GetActiveView(const CKrdDoc& document) const;
    // Every view of the document, in the framework's order.
    virtual std::vector<CViewPort*> GetViews(const CKrdDoc& document) const;
    // Repaints the view's invalid area at once.
    virtual void UpdateWindow(CViewPort* view) const;

    virtual double GetZoomFactor(const CViewPort* view) const;
    virtual CPoint3D GetViewTarget(const CViewPort* view) const;
    virtual CPoint3D GetEyeVector(const CViewPort* view) const;
    virtual CPoint3D GetEyePoint(const CViewPort* view) const;
    // CKrdView::ApplyCamera: sets the view's camera and returns the matrix
    // that places a camera group's members.
    virtual void ApplyCamera(CViewPort* view, CViewCamera camera, CMatrix4& matrix) const;
    // World points to device points through the view's cached matrix.
    virtual void WorldToDeviceCached(
        const CViewPort* view, const CPoint3D* in, CPoint3D* out, int count) const;
    // World points to unrounded device points through the view's forward
    // matrix, the scroll position subtracted.
    virtual void WorldToDeviceExact(
        const CViewPort* view, const CPoint3D* in, CPoint3D* out, int count) const;
    // A world length that spans at least 2 device units at the view's scale.
    virtual BOOL IsVisibleSize(const CViewPort* view, double length) const;
    // The rectangle the view is painting; its top-left corner keys the
    // entities' region caches.
    virtual CRect GetPaintRect(const CViewPort* view) const;
    // The view's client rectangle in device units; with no view services
    // every point counts as inside.
    virtual CRect GetClientRect(const CViewPort* view) const;

    virtual CMatrix4 GetForwardMatrix(const CViewPort* view) const;
    virtual CMatrix4 GetInverseMatrix(const CViewPort* view) const;
    // Device scroll position, depth scale and depth offset.
    virtual CPoint GetScrollPosition(const CViewPort* view) const;
    virtual double GetDepthScale(const CViewPort* view) const;
    virtual double GetDepthOffset(const CViewPort* view) const;

    // The view's forward and inverse matrix stacks, whose heads are the
    // transforms in force while drawing. Both always hold as many matrices.
    virtual void PushMatrices(
        CViewPort* view, const CMatrix4& forward, const CMatrix4& inverse) const;
    virtual void PopMatrices(CViewPort* view) const;
    virtual int GetMatrixStackDepth(const CViewPort* view) const;
    // Pops both stacks until each holds at most `depth` matrices.
    virtual void TrimMatrixStacks(CViewPort* view, int depth) const;

    // The view-parameter text. GetViewState reads a view (the default: its
    // zoom, target and eye point). ApplyViewState gives section `section` of
    // a text read back to its view, made for it when the section is not the
    // first (the active view's), and returns that view, null when none
    // could be made. A text written for tiled views gives section -1 and
    // names the view by the state's tile index. The defaults have no views
    // to read or make.
    virtual CViewState GetViewState(const CViewPort* view) const;
    virtual CViewPort* ApplyViewState(CKrdDoc& document, int section, const CViewState& state) const;
    // The client rectangle of the main frame's MDI client.
    virtual CRect GetMdiClientRect() const;
};

// Installs the services entities use from now on; null restores the
// defaults. The services are not owned and must outlive their installation.
void SetViewServices(const ViewServices* services);
const ViewServices& GetViewServices();
