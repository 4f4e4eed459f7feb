// CViewPort: what a view answers to the code that draws, measures and picks
// for it. Every layer that asks a view something takes the CViewPort* it
// works for; CKrdView (view/krd_view.h) is the one real view, tests use a
// plain TestViewPort. Plain types only, so that geometry can include it.
#pragma once

#include "geometry/matrix4.h"
#include "geometry/point3d.h"
#include "platform/types.h"

// The camera record a camera group hands to its view; the view builds the
// matrix that places the group's members from it. Callers fill every field.
struct CViewCamera {
    int kind = 0; // 1 uses the given device centre, 0 the view's own
    int deviceX = 0; // the given device centre, kind 1 only
    int deviceY = 0;
    int flag = 1; // projection; always parallel
    double zoom = 0.0;
    double distance = 0.0;
    double angles[3] = { 0.0, 0.0, 0.0 }; // rotation about x, y, z
    CPoint3D target;
    CPoint3D eyeVector;
    BYTE unused[16] = {};
};
static_assert(sizeof(CViewCamera) == 136);

class CViewPort {
public:
    virtual ~CViewPort() = default;

    // Zoom factor (1.0 = 100 %) and camera.
    virtual double GetZoomFactor() const = 0;
    virtual CPoint3D* GetViewTarget(CPoint3D* out) const = 0;
    virtual CPoint3D* GetEyeVector(CPoint3D* out) const = 0;
    virtual void GetDeviceCenter(double* x, double* y) const = 0;
    virtual double GetDepthScale() const = 0;
    virtual double GetDepthOffset() const = 0;
    // The matrix that places a camera group's members; the view's own fields
    // stay as they are.
    virtual void BuildCameraMatrix(CViewCamera camera, CMatrix4& out) const = 0;

    // World to device: rounded with depth (floor(v + 0.5)), rounded to
    // POINTs, exact (matrix depth), and exact through the cached matrix.
    virtual void WorldToDevice(const CPoint3D* in, CPoint3D* out, int n) const = 0;
    virtual int WorldToDevicePoints(const CPoint3D* in, POINT* out, int n) const = 0;
    virtual int WorldToDeviceExact(const CPoint3D* in, CPoint3D* out, int n) const = 0;
    virtual int WorldToDeviceCached(const CPoint3D* in, CPoint3D* out, int n) const = 0;
    // Device to world: a POINT at the current depth, a device point whose z
    // is a matrix depth, device points with device depth (as WorldToDevice
    // gives), the cached inverse at the current depth. Each writes x, y, z.
    virtual void DevicePointToWorld(POINT in, CPoint3D* out) const = 0;
    virtual void DeviceDoubleToWorld(const CPoint3D& in, CPoint3D* out) const = 0;
    virtual int DeviceToWorld(const CPoint3D* in, CPoint3D* out, int n) const = 0;
    virtual int DeviceToWorldCached(const CPoint3D* in, CPoint3D* out, int n) const = 0;
};
