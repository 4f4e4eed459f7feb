// The defaults of the view services and their installation.
#include "entities/view_services.h"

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

CKrdView* ViewServices::GetActiveView(const CKrdDoc&) const
{
    return nullptr;
}

std::vector<CKrdView*> ViewServices::GetViews(const CKrdDoc&) const
{
    return {};
}

void ViewServices::UpdateWindow(CKrdView*) const
{
}

double ViewServices::GetZoomFactor(const CKrdView*) const
{
    return 1.0;
}

CPoint3D ViewServices::GetViewTarget(const CKrdView*) const
{
    return {};
}

CPoint3D ViewServices::GetEyeVector(const CKrdView*) const
{
    return { 0.0, 0.0, 1.0 };
}

CPoint3D ViewServices::GetEyePoint(const CKrdView*) const
{
    return { 0.0, 0.0, 1.0 };
}

void ViewServices::ApplyCamera(CKrdView*, CViewCamera, CMatrix4& matrix) const
{
    matrix = Identity();
}

void ViewServices::WorldToDeviceCached(
    const CKrdView*, const CPoint3D* in, CPoint3D* out, int count) const
{
    for (int i = 0; i < count; ++i)
        out[i] = in[i];
}

CMatrix4 ViewServices::GetForwardMatrix(const CKrdView*) const
{
    return Identity();
}

CMatrix4 ViewServices::GetInverseMatrix(const CKrdView*) const
{
    return Identity();
}

CPoint ViewServices::GetScrollPosition(const CKrdView*) const
{
    return {};
}

double ViewServices::GetDepthScale(const CKrdView*) const
{
    return 1.0;
}

double ViewServices::GetDepthOffset(const CKrdView*) const
{
    return 0.0;
}

void ViewServices::PushMatrices(CKrdView*, const CMatrix4&, const CMatrix4&) const
{
}

void ViewServices::PopMatrices(CKrdView*) const
{
}

int ViewServices::GetMatrixStackDepth(const CKrdView*) const
{
    return 0;
}

void ViewServices::TrimMatrixStacks(CKrdView*, int) const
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
