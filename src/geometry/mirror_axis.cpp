/*
 * Turns a mirror or flip command id into an axis and a point on it, and picks for each side of a
 * box the index of one outline point. The functions share no state, and ids outside the range fall
 * to axis 0.
 */
#include "geometry/mirror_axis.h"

#include <cmath>
#include <limits>

bool IsMirrorFlipCommand(WORD id)
{
    return id >= 10932 && id <= 10939;
}

bool MirrorKeepsCopy(WORD id)
{
    return id >= 10932 && id <= 10935;
}

int MirrorAxisOf(WORD id)
{
    switch (id) {
    case 10932:
    case 10933:
    case 10936:
    case 10937:
        return 1;
    default:
        return 0;
    }
}

CPoint3D MirrorAxisPoint(WORD id, const CPoint3D& centre, const CPoint3D& cursor)
{
    // Only the coordinate across the axis is averaged: centre (10, 4) and cursor x 30 under 10932
    // give (20, 4, 0).
    CPoint3D k(centre.x, centre.y, 0.0);
    if (MirrorAxisOf(id) == 1)
        k.x = (k.x + cursor.x) / 2.0;
    else
        k.y = (k.y + cursor.y) / 2.0;
    return k;
}

OutlineExtremes FindOutlineExtremePoints(const CPoint3D& reference, const CPoint3D& minimum,
    const CPoint3D& maximum, const CPoint3D* outline, int count)
{
    OutlineExtremes found;
    constexpr double kNone = std::numeric_limits<double>::infinity();
    double top = kNone, bottom = kNone, left = kNone, right = kNone;
    const auto take = [](double distance, int i, double* best, int* index) {
        if (distance < *best) {
            *best = distance;
            *index = i;
        }
    };
    // The tests are not exclusive, so a corner point competes for two sides. A null outline skips
    // the loop.
    for (int i = 0; outline && i < count; ++i) {
        const CPoint3D& p = outline[i];
        if (p.y >= maximum.y)
            take(std::fabs(p.x - reference.x), i, &top, &found.top);
        if (p.y <= minimum.y)
            take(std::fabs(p.x - reference.x), i, &bottom, &found.bottom);
        if (p.x <= minimum.x)
            take(std::fabs(p.y - reference.y), i, &left, &found.left);
        if (p.x >= maximum.x)
            take(std::fabs(p.y - reference.y), i, &right, &found.right);
    }
    return found;
}
