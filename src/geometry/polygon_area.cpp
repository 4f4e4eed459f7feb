// Polygon area and centroid by a triangle fan.
#include "geometry/polygon_area.h"

void PolygonAreaCentroid(const CPoint3D* points, int count, double* area, double* x, double* y)
{
    double twiceArea = 0.0, sx = 0.0, sy = 0.0;
    for (int i = 1; points && i + 1 < count; ++i) {
        const CPoint3D& a = points[0];
        const CPoint3D& b = points[i];
        const CPoint3D& c = points[i + 1];
        const double cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        twiceArea += cross;
        sx += cross * (a.x + b.x + c.x);
        sy += cross * (a.y + b.y + c.y);
    }
    if (area)
        *area = twiceArea / 2.0;
    const bool flat = twiceArea == 0.0;
    if (x)
        *x = flat ? 0.0 : sx / (3.0 * twiceArea);
    if (y)
        *y = flat ? 0.0 : sy / (3.0 * twiceArea);
}
