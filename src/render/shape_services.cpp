// The default services of the shape drawers.
#include "render/shape_services.h"

#include "geometry/app_context.h"

namespace {

const ShapeDrawServices g_defaults;
const ShapeDrawServices* g_services = &g_defaults;

} // namespace

LineTypeChoice ShapeDrawServices::GetCurrentLineType() const
{
    const CAppContext& app = GetAppContext();
    return { app.GetLineType(), app.GetLineThickness(), false };
}

int ShapeDrawServices::DrawSmartLine(int, int, CPoint3D*, int, const CKrdView*, CDC*, double) const
{
    return 0;
}

int ShapeDrawServices::BuildParallelPreview(
    int, std::vector<CPoint3D>&, int*, int*, CDC*, const CKrdView*) const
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

CKrdDoc* ShapeDrawServices::GetViewDocument(const CKrdView*) const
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
