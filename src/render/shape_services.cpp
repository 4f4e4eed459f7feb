// The default services of the shape drawers.
#include "render/shape_services.h"

#include "render/smart_line.h"
#include "geometry/app_context.h"

namespace {

// Holds the services the shape drawers ask for, with a default set in place from the start.
// SetShapeDrawServices replaces the set, and GetShapeDrawServices and CurrentLineTypeChoice go
// through whichever is current. The defaults read the line type from the application, pass smart
// lines to the program's drawer and answer 0, null or nothing for the rest.
const ShapeDrawServices g_defaults;
const ShapeDrawServices* g_services = &g_defaults;

} // namespace

LineTypeChoice ShapeDrawServices::GetCurrentLineType() const
{
    const CAppContext& app = GetAppContext();
    return { app.GetLineType(), app.GetLineThickness(), false };
}

// The call inside is qualified with :: because the plain name would find this member instead.
int ShapeDrawServices::DrawSmartLine(int lineType, int typeCode, CPoint3D* points, int count,
    const CViewPort* view, CDC* dc, double thickness) const
{
    // The smart-line drawer hands the view on to entity draw slots, which
    // take it unqualified; none of them changes it.
    return ::DrawSmartLine(
        lineType, typeCode, points, count, const_cast<CViewPort*>(view), dc, thickness, 0, 1);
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
    // The pointer is kept, not the object, so the services must outlive their use; null brings the
    // defaults back.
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
