// Placing inserted material (symbols, pasted entities, text art, pictures) at
// the cursor and sizing it to a second point; drag translations; lengths with
// the document's unit suffix.
#pragma once

#include "geometry/matrix4.h"
#include "geometry/point3d.h"
#include "platform/cstring.h"

// The active view's mapping between world and device points.
class DeviceMapping {
public:
    virtual ~DeviceMapping() = default;
    virtual double ZoomFactor() const = 0;
    // x and y rounded to whole device units, z the depth.
    virtual CPoint3D WorldToDevice(const CPoint3D& world) const = 0;
    virtual CPoint3D DeviceToWorld(const CPoint3D& device) const = 0;
};

// What the inserting command left in the document.
struct PlacementDocument {
    // Extents of the material to be placed: first corner, opposite corner.
    CPoint3D placementFirst;
    CPoint3D placementSecond;
    // Pixel size of the picture about to be placed.
    int pictureWidth = 0;
    int pictureHeight = 0;
};

// The translation that takes the document's first drawing handle to the last
// of the points; the identity for no points.
CMatrix4 MakeDragTranslation(const CPoint3D& handle, const CPoint3D* points, int count);

// The picture's box with its first corner at `point` (snapped to a device
// pixel), sized from its pixel size, scaled by the zoom when that is not 1.
void GetPictureBoxAtPoint(const PlacementDocument& document, const DeviceMapping& view,
    const CPoint3D& point, CPoint3D* first, CPoint3D* second);

// The picture's box (picture set) or the document's placement box moved so
// that its first corner lies on points[0]. Nothing for count < 1.
void GetPlacementBox(const PlacementDocument& document, const DeviceMapping& view,
    const CPoint3D* points, int count, CPoint3D* first, CPoint3D* second, int picture);

// Scales the placed box about its first corner so that its size follows the
// second point, uniformly in magnitude, mirrored per axis when the second
// point lies on the other side; the identity for count < 2 or a degenerate
// box or offset.
CMatrix4 MakeFitToBoxTransform(const PlacementDocument& document, const DeviceMapping& view,
    const CPoint3D* points, int count, int picture);

// World length of six device pixels along x.
double GetSixPixelWorldLength(const DeviceMapping& view);
