// Views with settable transforms for the entity and document tests. A fake
// view is handed to the code under test as an opaque CKrdView pointer; the
// services installed for a test's lifetime answer for it.
#pragma once

#include "entities/view_services.h"
#include "platform/types.h"

#include <vector>

class CViewPort;

struct FakeView {
    FakeView();
    CViewPort* handle() { return reinterpret_cast<CViewPort*>(this); }

    CMatrix4 forward;
    CMatrix4 inverse;
    CMatrix4 cached; // WorldToDeviceCached: cached * p, divided by w
    double zoom = 1.0;
    CPoint3D target;
    CPoint3D eyeVector;
    CPoint3D eyePoint;
    CPoint scroll;
    CRect paintRect;
    double depthScale = 1.0;
    double depthOffset = 0.0;
    std::vector<CMatrix4> forwardStack;
    std::vector<CMatrix4> inverseStack;
    std::vector<CViewCamera> cameras; // every record ApplyCamera received
    CMatrix4 cameraMatrix; // what ApplyCamera answers
    int updates = 0;
};

class FakeViewServices : public ViewServices {
public:
    FakeViewServices() { SetViewServices(this); }
    ~FakeViewServices() override { SetViewServices(nullptr); }
    FakeViewServices(const FakeViewServices&) = delete;
    FakeViewServices& operator=(const FakeViewServices&) = delete;

    // The active view of every document, and the views UpdateViewWindows
    // reaches.
    FakeView* active = nullptr;
    std::vector<FakeView*> views;

    CViewPort* GetActiveView(const CKrdDoc&) const override
    {
        return active ? active->handle() : nullptr;
    }
    std::vector<CViewPort*> GetViews(const CKrdDoc&) const override;
    void UpdateWindow(CViewPort* view) const override { Of(view).updates++; }
    double GetZoomFactor(const CViewPort* view) const override { return Of(view).zoom; }
    CPoint3D GetViewTarget(const CViewPort* view) const override { return Of(view).target; }
    CPoint3D GetEyeVector(const CViewPort* view) const override { return Of(view).eyeVector; }
    CPoint3D GetEyePoint(const CViewPort* view) const override { return Of(view).eyePoint; }
    void ApplyCamera(CViewPort* view, CViewCamera camera, CMatrix4& matrix) const override;
    void WorldToDeviceCached(
        const CViewPort* view, const CPoint3D* in, CPoint3D* out, int count) const override;
    CMatrix4 GetForwardMatrix(const CViewPort* view) const override { return Of(view).forward; }
    CMatrix4 GetInverseMatrix(const CViewPort* view) const override { return Of(view).inverse; }
    CPoint GetScrollPosition(const CViewPort* view) const override { return Of(view).scroll; }
    CRect GetPaintRect(const CViewPort* view) const override { return Of(view).paintRect; }
    double GetDepthScale(const CViewPort* view) const override { return Of(view).depthScale; }
    double GetDepthOffset(const CViewPort* view) const override { return Of(view).depthOffset; }
    void PushMatrices(
        CViewPort* view, const CMatrix4& forward, const CMatrix4& inverse) const override;
    void PopMatrices(CViewPort* view) const override;
    int GetMatrixStackDepth(const CViewPort* view) const override
    {
        return int(Of(view).forwardStack.size());
    }
    void TrimMatrixStacks(CViewPort* view, int depth) const override;

    static FakeView& Of(const CViewPort* view)
    {
        return *reinterpret_cast<FakeView*>(const_cast<CViewPort*>(view));
    }
};
