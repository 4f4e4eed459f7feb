// The default services of the shape drawers.
#include "render/shape_services.h"

namespace {

const ShapeDrawServices g_defaults;
const ShapeDrawServices* g_services = &g_defaults;

} // namespace

LineTypeChoice ShapeDrawServices::GetCurrentLineType() const
{
    return {};
}

int ShapeDrawServices::DrawSmartLine(int, int, CPoint3D*, int, const CViewPort*, CDC*, double) const
{
    return 0;
}

COLORREF ShapeDrawServices::GetPointColor() const
{
    return RGB(255, 0, 0);
}

double ShapeDrawServices::GetFixedCircleRadius() const
{
    return 1.0;
}

double ShapeDrawServices::GetArcSpanAngle() const
{
    return 90.0;
}

int ShapeDrawServices::BuildParallelPreview(
    int, std::vector<CPoint3D>&, int*, int*, CDC*, const CViewPort*) const
{
    return 0;
}

int ShapeDrawServices::BuildTangentCircle(int, std::vector<CPoint3D>&, int) const
{
    return 0;
}

int ShapeDrawServices::BuildPerpendicular(int, std::vector<CPoint3D>&, int) const
{
    return 0;
}

int ShapeDrawServices::GetCurrentCommand() const
{
    return 0;
}

void ShapeDrawServices::SetCommandPoint(int, const CPoint3D&) const
{
}

void ShapeDrawServices::DrawPointMarkerInAllViews(const CPoint3D&) const
{
}

CKrdDoc* ShapeDrawServices::GetViewDocument(const CViewPort*) const
{
    return nullptr;
}

void SetShapeDrawServices(const ShapeDrawServices* services)
{
    g_services = services ? services : &g_defaults;
}

const ShapeDrawServices& GetShapeDrawServices()
{
    return *g_services;
}

LineTypeChoice CurrentLineTypeChoice()
{
    return g_services->GetCurrentLineType();
}
