// A plain view for the tests: every answer is a field the test sets, and
// what the code under test tells the view is recorded. World to device goes
// through `forward` (the scroll position subtracted), device to world
// through `inverse`; both are the identity until a test sets them.
#pragma once

#include "context/view_port.h"

#include <functional>
#include <set>
#include <utility>
#include <vector>

class TestViewPort : public CViewPort {
public:
    TestViewPort();

    CViewPort* handle() { return this; }
    // Device y = height - world y, both ways.
    void FlipY(double height);

    double GetZoomFactor() const override { return zoom; }
    CPoint3D* GetViewTarget(CPoint3D* out) const override;
    CPoint3D* GetEyeVector(CPoint3D* out) const override;
    void GetDeviceCenter(double* x, double* y) const override;
    double GetDepthScale() const override { return depthScale; }
    double GetDepthOffset() const override { return depthOffset; }
    // Records the camera and answers cameraMatrix.
    void BuildCameraMatrix(CViewCamera camera, CMatrix4& out) const override;
    void WorldToDevice(const CPoint3D* in, CPoint3D* out, int n) const override;
    int WorldToDevicePoints(const CPoint3D* in, POINT* out, int n) const override;
    int WorldToDeviceExact(const CPoint3D* in, CPoint3D* out, int n) const override;
    // Through `cached`.
    int WorldToDeviceCached(const CPoint3D* in, CPoint3D* out, int n) const override;
    void DevicePointToWorld(POINT in, CPoint3D* out) const override;
    void DeviceDoubleToWorld(const CPoint3D& in, CPoint3D* out) const override;
    int DeviceToWorld(const CPoint3D* in, CPoint3D* out, int n) const override;
    int DeviceToWorldCached(const CPoint3D* in, CPoint3D* out, int n) const override;
    // The device length of a world x step through `forward`.
    BOOL IsVisibleSize(double length) const override;
    CPoint3D GetEyePoint() const override { return eyePoint; }
    CMatrix4 GetForwardMatrix() const override { return forward; }
    CMatrix4 GetInverseMatrix() const override { return inverse; }
    void PushMatrices(const CMatrix4& f, const CMatrix4& i) override;
    void PopMatrices() override;
    int GetMatrixStackDepth() const override { return int(forwardStack.size()); }
    void TrimMatrixStacks(int depth) override;
    CRect* GetPaintRect(CRect* out) const override;
    CRect GetClientRect() const override { return clientRect; }
    CPoint GetScrollPosition() const override { return scroll; }
    void UpdateWindow() override { ++updates; }
    CViewState GetViewState() const override;
    int GetFillWideLine() const override { return fillWideLine; }
    bool HasUnitAspect() const override { return unitAspect; }
    PageSetup GetPageSetup() const override { return page; }
    void SetPageDeviceRect(const RECT& rect) override { pageRect = rect; }
    void DrawGrid(CDC*, int) override { ++gridCalls; }
    // Through `inRegion` and `wideLineHit`, by entity id.
    BOOL PointInEntityRegion(CEntity& entity, CPoint point) override;
    BOOL HitTestWideLine(CEntity& entity, CPoint point) override;
    void DrawPointMarker(const CPoint3D& point) override { markers.push_back(point); }
    CRect GetHandleFrame() const override { return handleFrame; }
    BOOL TakeHandleDragged() override;
    void InvalidateDrawingRect(const CRect& rect) override { invalidated.push_back(rect); }
    void RecalcHandleFrame() override { ++handleRecalcs; }
    // Records the pick and answers `pickedId`.
    int PickEntity(const CPoint3D& point, const char* kinds, int flags, double tolerance) override;
    CPoint3D GetCurrentPoint() const override { return currentPoint; }
    CBitmap* GetCacheBitmap() const override { return cacheBitmap; }
    CPoint3D GetCacheBitmapAnchor() const override { return cacheBitmapAnchor; }
    CKrdDoc* GetDocument() const override { return document; }
    CRect GetScrollBitmapRect() const override { return scrollBitmapRect; }
    int GetRegularShapeFlag() const override { return regularShape; }
    BOOL IsControlKeyDown() const override { return controlDown; }
    int GetDragCommand() const override { return dragCommand; }
    MouseDrag GetLastDrag() const override { return lastDrag; }
    // Records the entity's id and the highlight flag.
    void DrawEntityInWindow(CEntity& entity, BOOL highlight) override;

    double zoom = 1.0;
    CMatrix4 forward;
    CMatrix4 inverse;
    CMatrix4 cached;
    CPoint3D target;
    CPoint3D eyeVector;
    CPoint3D eyePoint;
    double centerX = 0.0, centerY = 0.0;
    CPoint scroll;
    CRect paintRect;
    CRect clientRect;
    double depthScale = 1.0;
    double depthOffset = 0.0;
    std::vector<CMatrix4> forwardStack;
    std::vector<CMatrix4> inverseStack;
    mutable std::vector<CViewCamera> cameras; // every record the view was given
    CMatrix4 cameraMatrix;
    int updates = 0;
    int fillWideLine = 0;
    bool unitAspect = true;
    PageSetup page;
    RECT pageRect {};
    int gridCalls = 0;
    std::set<int> inRegion; // ids whose screen region holds every point
    std::set<int> wideLineHit; // ids hit as wide lines at every point
    std::vector<CPoint3D> markers;
    CKrdDoc* document = nullptr; // the document the view shows
    CRect handleFrame { 0, 0, 0, 0 };
    BOOL dragged = FALSE;
    std::vector<CRect> invalidated;
    int handleRecalcs = 0;
    int pickedId = 0;
    int picks = 0;
    CPoint3D currentPoint;
    CBitmap* cacheBitmap = nullptr;
    CPoint3D cacheBitmapAnchor;
    CRect scrollBitmapRect { 0, 0, 0, 0 };
    int regularShape = 0;
    BOOL controlDown = FALSE;
    int dragCommand = 0;
    MouseDrag lastDrag;
    std::vector<std::pair<int, bool>> drawnInWindow; // id, highlighted
    // Called after each entity drawn into the window.
    std::function<void()> afterWindowDraw;
};

// A view that hands out a fixed state, as the main frame's views do for
// the drawing file's VIEWING text and the view files.
class StateView : public TestViewPort {
public:
    explicit StateView(const CViewState& state)
        : m_state(state)
    {
    }
    CViewState GetViewState() const override { return m_state; }

private:
    const CViewState& m_state;
};
