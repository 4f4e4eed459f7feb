// Circle and arc drawing.
#include "render/arcs.h"

#include "geometry/arc_points.h"
#include "geometry/vector_math.h"
#include "platform/dc.h"
#include "render/line_settings.h"
#include "render/polyline.h"
#include "render/render_view.h"

#include <algorithm>
#include <cmath>

namespace {

// Segments per half turn of a wedge's outer arc.
constexpr int kWedgeSteps = 18;

// The count is tested first, so points[0] and points[1] exist before SameXY reads them. Rejecting
// a start on the centre also keeps the radius from being zero, which DrawWedge divides by.
bool ValidDefinition(const std::vector<CPoint3D>& points, int count)
{
    return count >= 2 && count <= int(points.size()) && !SameXY(points[0], points[1]);
}

bool IsFull(const std::vector<CPoint3D>& points, int count)
{
    return count == 2 || SameXY(points[1], points[2]);
}

CPoint3D ScaledFrom(const CPoint3D& centre, const CPoint3D& p, double s)
{
    return { centre.x + (p.x - centre.x) * s, centre.y + (p.y - centre.y) * s, 0.0 };
}

// A thick arc whose band reaches its centre: the pie of the outer radius.
void DrawWedge(CDC* dc, const CViewPort* view, std::vector<CPoint3D>& points, int count, double r)
{
    // Copied, because GenerateCircleArcPoints replaces the definition in points while the outline
    // still needs the centre.
    const CPoint3D centre = points[0];
    const bool full = IsFull(points, count);
    // The outer radius is r plus half the thickness, written as a factor on r: thickness 10 and r
    // 4 give (5 + 4) / 4 = 2.25, an outer radius of 9.
    const double s = (CurrentLineSettings().lineThickness / 2.0 + r) / r;
    points[1] = ScaledFrom(centre, points[1], s);
    if (count > 2)
        points[2] = full ? points[1] : ScaledFrom(centre, points[2], s);
    int n = count;
    GenerateCircleArcPoints(points, &n, kWedgeSteps);
    std::vector<CPoint3D> outline;
    outline.reserve(std::size_t(n) + 2);
    if (!full || !ViewPortOf(view).GetFillWideLine())
        outline.push_back(centre);
    outline.insert(outline.end(), points.begin(), points.begin() + n);
    // In a partial arc the centre stands at both ends of the outline, which adds the two straight
    // sides of the pie.
    if (!full)
        outline.push_back(centre);
    if (ViewPortOf(view).GetFillWideLine()) {
        std::vector<POINT> device(outline.size());
        ViewPortOf(view).WorldToDevicePoints(outline.data(), device.data(), int(outline.size()));
        dc->Polygon(device.data(), int(device.size()));
        return;
    }
    CurrentLineSettings().lineThickness = 0.0;
    DrawPolyline(dc, view, outline.data(), int(outline.size()));
}

// A plain circle as one GDI ellipse when it fits the device comfortably.
bool DrawAsEllipse(CDC* dc, const CViewPort* view, const std::vector<CPoint3D>& points)
{
    CPoint3D device[2];
    ViewPortOf(view).WorldToDeviceExact(points.data(), device, 2);
    double dx = 0.0, dy = 0.0, r = 0.0;
    PointDelta2D(device[0], device[1], &dx, &dy, &r);
    const double cx = device[0].x, cy = device[0].y;
    // The upper bound on the far edge keeps the int casts below in range. A NaN fails these
    // comparisons, so it ends in the tessellated path too.
    auto fits = [r](double c) { return std::fabs(c) + r > 1.0 && std::fabs(c) + r < 1e8; };
    if (!fits(cx) || !fits(cy) || !(r > 2.0 && r < 1000.0))
        return false;
    // GDI leaves out the right and bottom edges of the rectangle, hence the extra 1: cx 100 and r
    // 10 give left 90 and right 111.
    const RECT rect { int(cx - r + 0.5), int(cy - r + 0.5), int(cx + r + 0.5) + 1,
        int(cy + r + 0.5) + 1 };
    DrawHollowEllipse(dc, view, rect, false);
    return true;
}

} // namespace

void DrawCenterArc(CDC* dc, const CViewPort* view, std::vector<CPoint3D>& points, int count)
{
    if (!dc || !ValidDefinition(points, count))
        return;
    if (points.size() < 3)
        points.resize(3);
    if (count == 2)
        points[2] = points[1];
    CPoint3D device[2];
    // The radius is measured in device units, so the resolution follows the zoom: r 40 gives 50
    // steps, r 8 is raised to 12 and r 200 is held at 100.
    ViewPortOf(view).WorldToDeviceExact(points.data(), device, 2);
    double dx = 0.0, dy = 0.0, r = 0.0;
    PointDelta2D(device[0], device[1], &dx, &dy, &r);
    // NaN radii fall to the finest step rather than out of int range.
    const int steps = int(std::clamp(std::isnan(r) ? 100.0 : 1.25 * r, 12.0, 100.0));
    int n = 3;
    GenerateCenterArcPoints(points, &n, steps);
    DrawPolyline(dc, view, points.data(), n);
}

void DrawCircleArc(CDC* dc, const CViewPort* view, std::vector<CPoint3D>& points, int count)
{
    if (!dc || !ValidDefinition(points, count))
        return;
    const LineSettings& settings = CurrentLineSettings();
    const bool thick = settings.lineThickness > 2.0 / ViewPortOf(view).GetZoomFactor();
    double dx = 0.0, dy = 0.0, r = 0.0;
    PointDelta2D(points[0], points[1], &dx, &dy, &r);
    // Half the thickness at or above r means the band covers the centre, as with thickness 10 and
    // r 4.
    if (thick && settings.lineThickness / 2.0 >= r) {
        DrawWedge(dc, view, points, count, r);
        return;
    }
    const bool styled = thick || settings.dashPattern != 0;
    // Unit aspect is required because DrawAsEllipse measures the radius in one direction only.
    // When it returns false nothing has been drawn yet, and the polyline below takes over.
    if (!styled && IsFull(points, count) && ViewPortOf(view).HasUnitAspect()
        && DrawAsEllipse(dc, view, points))
        return;
    DrawCenterArc(dc, view, points, count);
}
