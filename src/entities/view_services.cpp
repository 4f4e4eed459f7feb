// The defaults of the view services and their installation.
#include "entities/view_services.h"

#include <cmath>

namespace {

CMatrix4 Identity()
{
    CMatrix4 m;
    m.SetIdentity();
    return m;
}

const ViewServices g_defaultServices {};
const ViewServices* g_services = &g_defaultServices;

} // namespace

CViewPort* ViewServices::GetActiveView(const CKrdDoc&) const
{
    return nullptr;
}

std::vector<CViewPort*> ViewServices::GetViews(const CKrdDoc&) const
{
    return {};
}

void ViewServices::UpdateWindow(CViewPort*) const
{
}

double ViewServices::GetZoomFactor(const CViewPort*) const
{
    return 1.0;
}

CPoint3D ViewServices::GetViewTarget(const CViewPort*) const
{
    return {};
}

CPoint3D ViewServices::GetEyeVector(const CViewPort*) const
{
    return { 0.0, 0.0, 1.0 };
}

CPoint3D ViewServices::GetEyePoint(const CViewPort*) const
{
    return { 0.0, 0.0, 1.0 };
}

void ViewServices::ApplyCamera(CViewPort*, CViewCamera, CMatrix4& matrix) const
{
    matrix = Identity();
}

void ViewServices::WorldToDeviceCached(
    const CViewPort*, const CPoint3D* in, CPoint3D* out, int count) const
{
    for (int i = 0; i < count; ++i)
        out[i] = in[i];
}

void ViewServices::WorldToDeviceExact(
    const CViewPort* view, const CPoint3D* in, CPoint3D* out, int count) const
{
    const CMatrix4 forward = GetForwardMatrix(view);
    const CPoint scroll = GetScrollPosition(view);
    for (int i = 0; i < count; ++i) {
        CPoint3D p(in[i].x, in[i].y, in[i].z);
        p.flag = 1.0;
        p = forward * p;
        if (p.flag != 0.0 && p.flag != 1.0) {
            p.x /= p.flag;
            p.y /= p.flag;
            p.z /= p.flag;
        }
        const double flag = in[i].flag;
        out[i] = CPoint3D(p.x - scroll.x, p.y - scroll.y, p.z);
        out[i].flag = flag;
    }
}

BOOL ViewServices::IsVisibleSize(const CViewPort* view, double length) const
{
    // The device length of a world x step of that length.
    CPoint3D step(length, 0.0, 0.0);
    step.flag = 0.0;
    const CPoint3D device = GetForwardMatrix(view) * step;
    return std::hypot(device.x, device.y) >= 2.0 ? TRUE : FALSE;
}

CRect ViewServices::GetPaintRect(const CViewPort*) const
{
    return {};
}

CViewState ViewServices::GetViewState(const CViewPort* view) const
{
    CViewState state;
    state.zoom = GetZoomFactor(view);
    state.target = GetViewTarget(view);
    state.eye = GetEyePoint(view);
    return state;
}

CViewPort* ViewServices::ApplyViewState(CKrdDoc&, int, const CViewState&) const
{
    return nullptr;
}

CRect ViewServices::GetMdiClientRect() const
{
    return CRect(0, 0, 1024, 768);
}

CRect ViewServices::GetClientRect(const CViewPort*) const
{
    constexpr int kFar = 1 << 28;
    return CRect(-kFar, -kFar, kFar, kFar);
}

CMatrix4 ViewServices::GetForwardMatrix(const CViewPort*) const
{
    return Identity();
}

CMatrix4 ViewServices::GetInverseMatrix(const CViewPort*) const
{
    return Identity();
}

CPoint ViewServices::GetScrollPosition(const CViewPort*) const
{
    return {};
}

double ViewServices::GetDepthScale(const CViewPort*) const
{
    return 1.0;
}

double ViewServices::GetDepthOffset(const CViewPort*) const
{
    return 0.0;
}

void ViewServices::PushMatrices(CViewPort*, const CMatrix4&, const CMatrix4&) const
{
}

void ViewServices::PopMatrices(CViewPort*) const
{
}

int ViewServices::GetMatrixStackDepth(const CViewPort*) const
{
    return 0;
}

void ViewServices::TrimMatrixStacks(CViewPort*, int) const
{
}

void SetViewServices(const ViewServices* services)
{
    g_services = services ? services : &g_defaultServices;
}

const ViewServices& GetViewServices()
{
    return *g_services;
}
