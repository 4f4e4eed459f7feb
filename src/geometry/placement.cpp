// Placement boxes, fit-to-box and drag transforms, lengths with their unit.
#include "geometry/placement.h"

#include <cmath>

namespace {

CMatrix4 Translation(double x, double y, double z)
{
    CMatrix4 m;
    m.SetTranslation(x, y, z);
    return m;
}

// A factor of 0 or less counts as negative.
double WithSignOf(double magnitude, double factor)
{
    return factor > 0.0 ? magnitude : -magnitude;
}

// The factor of the smaller magnitude takes the larger one.
void EqualiseMagnitudes(double* sx, double* sy)
{
    // Each factor keeps its own sign, so 2 and -3 become 3 and -3: the shape scales evenly and
    // still mirrors in y.
    if (std::fabs(*sy) > std::fabs(*sx))
        *sx = WithSignOf(std::fabs(*sy), *sx);
    else
        *sy = WithSignOf(std::fabs(*sx), *sy);
}

} // namespace

CMatrix4 MakeDragTranslation(const CPoint3D& handle, const CPoint3D* points, int count)
{
    if (count < 1)
        return Translation(0.0, 0.0, 0.0);
    const CPoint3D& p = points[count - 1];
    return Translation(p.x - handle.x, p.y - handle.y, 0.0);
}

void GetPictureBoxAtPoint(const PlacementDocument& document, const DeviceMapping& view,
    const CPoint3D& point, CPoint3D* first, CPoint3D* second)
{
    double w = document.pictureWidth, h = document.pictureHeight;
    const double zoom = view.ZoomFactor();
    if (std::fabs(zoom - 1.0) > MachineEpsilon()) {
        w *= zoom;
        h *= zoom;
    }
    // Both corners come from this one rounded device point, so the box keeps its full pixel size
    // wherever the point falls between pixels.
    const CPoint3D d = view.WorldToDevice(point);
    *first = view.DeviceToWorld(d);
    *second = view.DeviceToWorld(CPoint3D(d.x + w, d.y - h, d.z));
}

void GetPlacementBox(const PlacementDocument& document, const DeviceMapping& view,
    const CPoint3D* points, int count, CPoint3D* first, CPoint3D* second, int picture)
{
    if (count < 1)
        return;
    if (picture) {
        GetPictureBoxAtPoint(document, view, points[0], first, second);
        return;
    }
    // The opposite corner gets the same shift as the first: extents (10, 10)-(14, 12) placed at
    // (0, 0) give (0, 0)-(4, 2).
    const CPoint3D& a = document.placementFirst;
    const CPoint3D& p = points[0];
    *first = p;
    *second = document.placementSecond.Offset(p.x - a.x, p.y - a.y, p.z - a.z);
}

CMatrix4 MakeFitToBoxTransform(const PlacementDocument& document, const DeviceMapping& view,
    const CPoint3D* points, int count, int picture)
{
    CMatrix4 identity;
    identity.SetIdentity();
    if (count < 2)
        return identity;
    CPoint3D a, b;
    GetPlacementBox(document, view, points, count, &a, &b, picture);
    const double d = b.x - a.x, f = b.y - a.y;
    // Measured from the box corner rather than points[0], since a picture's corner has been
    // snapped.
    const double e = points[1].x - a.x, g = points[1].y - a.y;
    double sx = 1.0, sy = 1.0;
    if (d != 0.0 && f != 0.0) {
        // With an offset of 0 on either axis both factors stay 1 and the box keeps its size.
        // Otherwise a 4 by 2 box with offset (8, -2) gets 2 and -1, evened out to 2 and -2.
        if (e != 0.0 && g != 0.0) {
            sx = e / d;
            sy = g / f;
        }
        EqualiseMagnitudes(&sx, &sy);
    } else if (d == 0.0) {
        // A box with no width takes both factors from its height, and the last branch does the
        // reverse, so a zero side never divides.
        if (f != 0.0 && g != 0.0)
            sx = sy = g / f;
    } else if (e != 0.0) {
        sx = sy = e / d;
    }
    CMatrix4 scale;
    scale.SetScale(sx, sy, 1.0);
    // Shifting the first corner to the origin and back keeps it fixed while the rest scales.
    return Translation(a.x, a.y, a.z) * scale * Translation(-a.x, -a.y, -a.z);
}

double GetSixPixelWorldLength(const DeviceMapping& view)
{
    const CPoint3D origin = view.DeviceToWorld(CPoint3D(0.0, 0.0, 0.0));
    const CPoint3D six = view.DeviceToWorld(CPoint3D(6.0, 0.0, 0.0));
    // Subtracting the mapped origin removes the view's shift and leaves its scale.
    return six.x - origin.x;
}
