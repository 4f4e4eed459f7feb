// The default view services of the drawing routines.
#include "render/render_view.h"

#include <cmath>

namespace {

const RenderViewServices g_defaults;
const RenderViewServices* g_services = &g_defaults;

} // namespace

double RenderViewServices::GetZoomFactor(const CViewPort*) const
{
    return 1.0;
}

void RenderViewServices::WorldToDeviceExact(
    const CViewPort*, const CPoint3D* in, CPoint3D* out, int count) const
{
    for (int i = 0; i < count; ++i)
        out[i] = in[i];
}

void RenderViewServices::WorldToDeviceCached(
    const CViewPort* view, const CPoint3D* in, CPoint3D* out, int count) const
{
    WorldToDeviceExact(view, in, out, count);
}

CPoint3D RenderViewServices::DeviceToWorld(const CViewPort*, const CPoint3D& device) const
{
    return device;
}

void RenderViewServices::WorldToDevicePoints(
    const CViewPort* view, const CPoint3D* in, POINT* out, int count) const
{
    for (int i = 0; i < count; ++i) {
        CPoint3D device;
        WorldToDeviceExact(view, &in[i], &device, 1);
        out[i] = POINT { RoundDevice(device.x), RoundDevice(device.y) };
    }
}

int RenderViewServices::GetFillWideLine(const CViewPort*) const
{
    return 0;
}

bool RenderViewServices::HasUnitAspect(const CViewPort*) const
{
    return true;
}

PageSetup RenderViewServices::GetPageSetup(const CViewPort*) const
{
    return {};
}

void RenderViewServices::SetPageDeviceRect(CViewPort*, const RECT&) const
{
}

void RenderViewServices::DrawGrid(CDC*, CViewPort*, int) const
{
}

void SetRenderViewServices(const RenderViewServices* services)
{
    g_services = services ? services : &g_defaults;
}

const RenderViewServices& GetRenderViewServices()
{
    return *g_services;
}

int RoundDevice(double v)
{
    return TruncateDevice(std::floor(v + 0.5));
}

int TruncateDevice(double v)
{
    // Out-of-range and NaN values are pinned rather than left undefined.
    constexpr double kLimit = 1 << 30;
    if (!(v > -kLimit))
        return -(1 << 30);
    return v < kLimit ? int(v) : (1 << 30);
}
