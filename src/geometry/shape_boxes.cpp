// Box ordering, squaring and stretching, and small point-array routines.
#include "geometry/shape_boxes.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "geometry/polygon_tests.h"

#include <algorithm>
#include <cmath>
#include <utility>

int ReversePoints(CPoint3D* points, int n)
{
    if (n <= 1)
        return 0;
    std::reverse(points, points + n);
    // An odd count leaves its middle point in place: 5 points take 2 swaps.
    return n / 2;
}

void TransformPointInPlace(CPoint3D* point, CMatrix4 matrix)
{
    CPoint3D p = *point;
    // The flag acts as the fourth coordinate of the product, so it must be 1 for a translation to
    // take effect. It is set on a copy and only x, y and z go back, so the point's own flag
    // survives.
    p.flag = 1.0;
    p = matrix * p;
    point->x = p.x;
    point->y = p.y;
    point->z = p.z;
}

CMatrix4 RotationZAboutPoint(CPoint3D centre, double angle)
{
    CMatrix4 toOrigin, rotation, back;
    toOrigin.SetTranslation(-centre.x, -centre.y, -centre.z);
    rotation.SetRotationZ(angle);
    back.SetTranslation(centre.x, centre.y, centre.z);
    // The product applies from right to left: centre to the origin, turn, then back.
    return back * rotation * toOrigin;
}

int IsCounterClockwise3(const CPoint3D& a, const CPoint3D& b, const CPoint3D& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) > 0.0 ? 1 : 0;
}

int MakeCounterClockwise3(CPoint3D* points, int count)
{
    // points[6] is read below, so seven points are the minimum.
    if (count < 7)
        return -1;
    const int turning = IsCounterClockwise3(points[1], points[6], points[2]);
    if (!turning)
        std::swap(points[1], points[2]);
    return turning;
}

void NormalizeBox(CPoint3D* box, double* width, double* height)
{
    // All four extremes are taken before a corner is written, because the old box[0] is still
    // needed for the right and bottom edges. z and the flag stay with their corners.
    const double left = std::min(box[0].x, box[1].x), right = std::max(box[0].x, box[1].x);
    const double top = std::max(box[0].y, box[1].y), bottom = std::min(box[0].y, box[1].y);
    box[0].x = left;
    box[0].y = top;
    box[1].x = right;
    box[1].y = bottom;
    *width = right - left;
    *height = top - bottom;
}

CPoint3D* MakeSquareBox(CPoint3D* box)
{
    double width, height;
    NormalizeBox(box, &width, &height);
    const double side = std::max(width, height);
    // Copying the whole corner also gives box[1] the z and flag of box[0]. A box 4 wide and 10
    // high with its top-left at (0, 10) gets (10, 0) as its second corner.
    box[1] = box[0];
    box[1].x += side;
    box[1].y -= side;
    return box;
}

double GetSquareBoxCenter(CPoint3D* box, CPoint3D* centre)
{
    MakeSquareBox(box);
    const double half = (box[1].x - box[0].x) / 2.0;
    *centre = box[0];
    centre->x += half;
    centre->y -= half;
    return half;
}

int GetBoxSize(const CPoint3D* box, double* width, double* height)
{
    *width = std::fabs(box[1].x - box[0].x);
    *height = std::fabs(box[1].y - box[0].y);
    return *width > 0.00001 && *height > 0.00001 ? 1 : 0;
}

void GetRegularBoxCorners(const CPoint3D* box, CPoint3D* min, CPoint3D* max)
{
    // From (0, 0) towards (6, -2) the side is 4, which gives min (0, -4) and max (4, 0).
    const double side = (std::fabs(box[1].x - box[0].x) + std::fabs(box[1].y - box[0].y)) / 2.0;
    *min = box[0];
    *max = box[0];
    if (box[1].x >= box[0].x)
        max->x = box[0].x + side;
    else
        min->x = box[0].x - side;
    if (box[1].y >= box[0].y)
        max->y = box[0].y + side;
    else
        min->y = box[0].y - side;
}

void GetBoxCorners(int regularShape, const CPoint3D* box, CPoint3D* min, CPoint3D* max)
{
    if (regularShape) {
        GetRegularBoxCorners(box, min, max);
        return;
    }
    *min = box[0];
    *max = box[0];
    min->x = std::min(box[0].x, box[1].x);
    min->y = std::min(box[0].y, box[1].y);
    max->x = std::max(box[0].x, box[1].x);
    max->y = std::max(box[0].y, box[1].y);
}

int CurrentRegularShapeFlag()
{
    return ViewPortOf(GetAppContext().GetCurrentView()).GetRegularShapeFlag();
}

void StretchPointsToBox(
    CPoint3D* points, int count, const CPoint3D* box, double width, double height)
{
    // The box must already be squared, since this one side divides both the width and the height
    // below. With side 8, a target of 8 x 4 gives the factors 1 and 0.5.
    const double side = box[1].x - box[0].x;
    if (side == 0.0)
        return;
    CMatrix4 inY, inX;
    ScaleXYAboutPoint(&inY, box[0], 1.0, height / side);
    ScaleXYAboutPoint(&inX, box[0], width / side, 1.0);
    for (int i = 0; i < count; ++i) {
        TransformPointInPlace(&points[i], inY);
        TransformPointInPlace(&points[i], inX);
    }
}
